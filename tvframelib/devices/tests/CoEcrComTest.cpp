// The cash-register control's registration through its plug-in in the program folder.
#include "tvframelib/devices/CoEcrCom.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/ComRegistry.h"
#include "platform/win32/Path.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CoEcrComTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TV_CLASS_REGISTRY", (dir.path() + QStringLiteral("/classes.ini")).toUtf8());
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            boxes << r.text.qt();
            return IDOK;
        });
    }
    void TearDown() override
    {
        qunsetenv("TV_CLASS_REGISTRY");
        qunsetenv("TV_TEST_COECRCOM_FAIL");
        tv::SetProgramFile(QString());
        tv::SetMessageBoxResponder({});
    }
    // The program seen as living in `folder` (native).
    static void ProgramIn(const QString& folder) { tv::SetProgramFile(folder + QStringLiteral("/Pharmacy.exe")); }

    QTemporaryDir dir;
    QStringList boxes;
};

TEST_F(CoEcrComTest, RegisteringWritesTheProgIdAndMayBeRepeated)
{
    EXPECT_FALSE(CCoEcrCom::IsCtrlRegistered());
    EXPECT_TRUE(CCoEcrCom::RegisterCtrl());
    EXPECT_TRUE(CCoEcrCom::IsCtrlRegistered());
    QString classId;
    EXPECT_EQ(tv::ClassIdFromProgId(QStringLiteral("coecrcom.coecrcomctrl.1"), &classId), S_OK);
    EXPECT_EQ(classId, QStringLiteral("{6C1E2A40-5B7D-4E8A-9F13-2D4C6B8A0E71}"));
    EXPECT_TRUE(CCoEcrCom::RegisterCtrl());
    EXPECT_TRUE(CCoEcrCom::IsCtrlRegistered());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(CoEcrComTest, FailuresAreOnlyTheResult)
{
    struct Case {
        const char* name;
        QString folder;   // the program folder; empty: the test program's own
        bool failingEntry;
    } cases[] = {
        {"no plug-in in the program folder", dir.path(), false},
        {"a plug-in without its registration entry",
         QCoreApplication::applicationDirPath() + QStringLiteral("/noentry"), false},
        {"a registration that fails", QString(), true},
    };
    // The current folder holds a plug-in of that name: only the program folder counts.
    const QString current = QDir::currentPath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.folder.isEmpty())
            ProgramIn(c.folder);
        if (c.failingEntry)
            qputenv("TV_TEST_COECRCOM_FAIL", "1");
        EXPECT_FALSE(CCoEcrCom::RegisterCtrl());
        EXPECT_FALSE(CCoEcrCom::IsCtrlRegistered());
        tv::SetProgramFile(QString());
        qunsetenv("TV_TEST_COECRCOM_FAIL");
    }
    QDir::setCurrent(current);
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
