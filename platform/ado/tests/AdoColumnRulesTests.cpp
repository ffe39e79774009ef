// Column rules on the roads the statement tables cannot take (data/sqlserver/dates-*.steps and
// texts-length-*.steps take the rest): a recordset's AddNew/Update and field writes of dates,
// held as SQL Server holds them (datetime in ticks of 1/300 s, smalldatetime to the minute,
// within their ranges: Transact-SQL reference, datetime and smalldatetime), a bound text with
// blanks beyond its column's length (cut silently under ANSI_PADDING, as SQL Server does), and
// a database written before the rules, whose tables get them when it is opened.
#include "platform/ado/Ado.h"
#include "platform/ado/tests/RecordsetTestSupport.h"
#include "tests/support/AdoTestDb.h"

#include <gtest/gtest.h>

namespace {

class AdoColumnRules : public tv::test::AdoTableTest {
protected:
    AdoColumnRules()
        : AdoTableTest("CREATE TABLE D (ID int NOT NULL PRIMARY KEY, D datetime NULL, S smalldatetime NULL, V varchar(5) NULL)")
    {
    }
    // The first column of every row of `sql`, as text ("yyyy-mm-dd hh:mm:ss.zzz" for a date), joined by '|'.
    QString Answer(const QString& sql) { return FirstColumn(sql).join(u'|'); }
    void AddRow(long id, const char* column, const _variant_t& value) { AdoTableTest::AddRow(QStringLiteral("D"), id, column, value); }
    static _variant_t Date(const char* text)
    {
        return _variant_t(tv::ado::DateFromQt(QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))), VT_DATE);
    }
};

TEST_P(AdoColumnRules, AddNewHoldsDatesAsTheirTypes)
{
    const struct {
        long id;
        const char* column;
        const char* written;
        const char* held;
    } cases[] = {
        {1, "D", "2026-12-17 10:20:30.001", "2026-12-17 10:20:30.000"},
        {2, "D", "2026-12-17 10:20:30.005", "2026-12-17 10:20:30.007"},
        {3, "D", "2026-12-31 23:59:59.999", "2027-01-01 00:00:00.000"},
        {4, "S", "2000-05-08 12:35:29.998", "2000-05-08 12:35:00.000"},
        {5, "S", "2000-05-08 12:35:29.999", "2000-05-08 12:36:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        try {
            AddRow(c.id, c.column, Date(c.written));
            EXPECT_EQ(QLatin1String(c.held), Answer(QStringLiteral("SELECT %1 FROM D WHERE ID = %2").arg(QLatin1String(c.column)).arg(c.id)));
        } catch (const _com_error& e) {
            ADD_FAILURE() << e.Description().qt().toStdString();
        }
    }
}

TEST_P(AdoColumnRules, AddNewOfADateOutsideItsRangeStoresNothing)
{
    const struct {
        const char* column;
        const char* written;
        const char* type;
    } cases[] = {
        {"D", "1752-12-31 23:59:59.997", "datetime"},
        {"S", "1899-12-31 23:59:00.000", "smalldatetime"},
        {"S", "2079-06-06 23:59:30.000", "smalldatetime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        try {
            AddRow(9, c.column, Date(c.written));
            ADD_FAILURE() << "stored";
        } catch (const _com_error& e) {
            EXPECT_TRUE(e.Description().qt().contains(QStringLiteral("data type to a %1 data type resulted in an out-of-range value.").arg(QLatin1String(c.type))))
                << e.Description().qt().toStdString();
        }
        EXPECT_EQ(QStringLiteral("0"), Answer("SELECT COUNT(*) FROM D"));
    }
}

TEST_P(AdoColumnRules, BoundTextKeepsBlanksToTheLengthAndCutsTheRest)
{
    auto bound = [&](const char* sql, const QString& text) {
        _CommandPtr cmd;
        cmd.CreateInstance();
        cmd->PutRefActiveConnection(connection);
        cmd->PutCommandText(_bstr_t(sql));
        cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("p"), adVarChar, adParamInput, 20, _variant_t(text)));
        cmd->Execute(nullptr, nullptr, adCmdText);
    };
    bound("INSERT INTO D (ID, V) VALUES (1, ?)", QStringLiteral("abc       "));
    EXPECT_EQ(QStringLiteral("abc  |"), Answer("SELECT V + '|' FROM D WHERE ID = 1"));
    try {
        bound("UPDATE D SET V = ? WHERE ID = 1", QStringLiteral("abcd    e"));
        ADD_FAILURE() << "stored";
    } catch (const _com_error& e) {
        EXPECT_EQ(QStringLiteral("String or binary data would be truncated."), e.Description().qt());
    }
    EXPECT_EQ(QStringLiteral("abc  |"), Answer("SELECT V + '|' FROM D WHERE ID = 1"));
}

TEST_P(AdoColumnRules, TablesOfAnOlderDatabaseGetTheRulesWhenItOpens)
{
    // a database written before the rules: the table's date rule taken away past the layer
    Exec(IsPostgres() ? "DROP TRIGGER tv_dates ON D" : "DROP TRIGGER tv_rule_D_D_i; DROP TRIGGER tv_rule_D_D_u");
    connection = Connection();
    AddRow(1, "D", Date("2026-12-17 10:20:30.001"));
    EXPECT_EQ(QStringLiteral("2026-12-17 10:20:30.000"), Answer("SELECT D FROM D WHERE ID = 1"));
}

TV_INSTANTIATE_BACKENDS(AdoColumnRules);

} // namespace
