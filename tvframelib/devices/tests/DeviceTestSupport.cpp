#include "tvframelib/devices/tests/DeviceTestSupport.h"

#include "platform/win32/Path.h"

#include <QtCore/QFile>

namespace devtest {

DEVICE_DEADLINES ShortDeadlines()
{
    DEVICE_DEADLINES d;
    d.dwReply = 500;
    d.dwBusy = 600;
    d.dwEnquiryPause = 300;
    return d;
}

void ForgetTestPort()
{
    tv::SetPortTarget(QStringLiteral("COM%1").arg(TestPort), QString());
}

void ExpectGolden(const char* name, const QByteArray& actual)
{
    const QString path = qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/") + QString::fromUtf8(name);
    QFile file(path);
    if (qEnvironmentVariableIsSet("TV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "golden " << name;
    EXPECT_EQ(actual.toStdString(), file.readAll().toStdString()) << "golden " << name;
}

} // namespace devtest
