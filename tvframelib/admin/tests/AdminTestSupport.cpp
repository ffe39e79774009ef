#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/data/GenData.h"

namespace tv::test {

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
