#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/data/GenData.h"

#include "platform/win32/Path.h"

#include <QtCore/QDir>

namespace tv::test {

PrintDrive::PrintDrive() : m_oldTmp(qgetenv("TMP"))
{
    m_drives.MapDrive(u'C');
    QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Temp")));
    QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Print")));
    qputenv("TMP", "C:\\Temp");
}

PrintDrive::~PrintDrive()
{
    qputenv("TMP", m_oldTmp);
}

QString PrintDrive::Text(const QString& path) const
{
    return QString(FromOem(m_drives.Read(path)));
}

QString AdminDbTest::Rows(const _ConnectionPtr& connection, const QString& sql)
{
    CGenData rows;
    rows.SetConnectionPtr(connection);
    EXPECT_TRUE(rows.ADOOpenRecordset(CString(sql))) << sql.toStdString();
    QStringList all;
    for (; !rows.IsRecSetEmpty() && !rows.ADOIsEOF(); rows.ADOMoveNext()) {
        QStringList columns;
        for (int i = 0; i < rows.GetFieldCount(); ++i)
            columns << rows.GetStrField(i).qt().trimmed();
        all << columns.join(QLatin1Char(','));
    }
    rows.ADOCloseRecordset();
    return all.join(QLatin1Char('|'));
}

} // namespace tv::test
