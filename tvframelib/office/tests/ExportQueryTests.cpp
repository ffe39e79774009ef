// The statement builder of the export over a fixture schema with foreign keys: joins, calculated
// fields, filters and variables, the incremental condition, ORDER BY, the transfer statements,
// and names or values that must not change the statement, on both back-ends.
#include "tvframelib/office/tests/OfficeFixture.h"

#include "tvframelib/print/CmExport.h"

#include "tvframelib/data/GenData.h"

namespace {

using tv::test::HeadSpec;

// Checks the SQL text that CCmExport builds from export definitions, and runs many of the
// statements to see how the database takes them. Each test writes definition heads and lines to
// the company database, calls Select and compares the statement; RowsOf then tells one that runs
// from one that fails. The Select calls of a test share m_export, which keeps the last definition,
// its joins and the user code, so the INSERT and UPDATE checks depend on the Select before them.
// Tests that need an exporter without that state make their own.
class ExportQueryDb : public tv::test::OfficeDbTest {
protected:
    BOOL Select(const char* code, CString& statement)
    {
        m_export.m_pConnection = CompanyConnection();
        return m_export.PrepGetTableSelectExternal(statement, CString(code));
    }
    // The number of rows the statement reads, -1 when it does not run.
    long RowsOf(const CString& statement)
    {
        CGenData data;
        // A statement that fails is an expected result here (NOKEY), so the recordset is told not
        // to show the error.
        data.m_bShowErrors = FALSE;
        data.SetConnectionPtr(CompanyConnection());
        if (!data.ADOOpenRecordset(statement, adOpenStatic, adUseClient, adCmdText))
            return -1;
        long rows = 0;
        // An empty result skips the loop and gives 0, which keeps it apart from the -1 of a
        // statement that did not open.
        for (; !data.IsRecSetEmpty() && !data.ADOIsEOF(); data.ADOMoveNext())
            ++rows;
        return rows;
    }
    CCmExport m_export;
};

TEST_P(ExportQueryDb, SelectStatements)
{
    AddHead({.code = "MAIN"});
    // The number in orderBy is the place in ORDER BY, not the order of the lines: NAME with 1
    // comes before CODE with 2. NAME has no sign and still sorts DESC after the 2(-) of the line
    // before it, while the lone 1 in the customers' definition of ExportDb gives C1 to C3.
    AddLine("MAIN", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE", .orderBy = "2(-)"});
    AddLine("MAIN", {.rn = 2, .seq = 2, .table = "CUST", .field = "NAME", .orderBy = "1"});
    // CUST.BAL in the formula becomes ft.BAL, and the field name becomes the alias of the column.
    // The next line has include 0 and adds nothing to the statement.
    AddLine("MAIN", {.rn = 3, .seq = 3, .table = "CUST", .field = "DBL", .calc = "CUST.BAL * 2"});
    AddLine("MAIN", {.rn = 4, .seq = 4, .table = "CUST", .field = "CITY", .include = "0"});

    // The head names no table, so the CUST of the first line becomes the main table ft.
    AddHead({.code = "JOIN", .table = ""});
    AddLine("JOIN", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE", .orderBy = "1(+)"});
    AddLine("JOIN", {.rn = 2, .seq = 2, .table = "CITY", .field = "NAME", .filter = "LIKE 'Αθ%'"});

    AddHead({.code = "TWOKEYS", .table = "SHIP"});
    AddLine("TWOKEYS", {.rn = 1, .seq = 1, .table = "SHIP", .field = "ID"});
    AddLine("TWOKEYS", {.rn = 2, .seq = 2, .table = "CITY", .field = "CODE"});

    AddHead({.code = "BACKKEYS", .table = "CITY"});
    AddLine("BACKKEYS", {.rn = 1, .seq = 1, .table = "CITY", .field = "CODE"});
    AddLine("BACKKEYS", {.rn = 2, .seq = 2, .table = "SHIP", .field = "ID"});

    AddHead({.code = "NOKEY"});
    AddLine("NOKEY", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE"});
    AddLine("NOKEY", {.rn = 2, .seq = 2, .table = "SHIP", .field = "ID"});

    const struct {
        const char* code;
        const char* statement;
        long rows;
    } cases[] = {
        {"MAIN", "SELECT ft.CODE,ft.NAME,ft.BAL * 2 AS DBL \nFROM dbo.CUST ft WITH(NOLOCK) \nORDER BY ft.NAME DESC,ft.CODE DESC", 3},
        {"JOIN", "SELECT ft.CODE,jt00.NAME \nFROM dbo.CUST ft WITH(NOLOCK) \nLEFT JOIN dbo.CITY jt00 ON ft.CITY=jt00.CODE \n"
                 "WHERE jt00.NAME LIKE 'Αθ%' \nORDER BY ft.CODE", 1},
        // a related table without a key between the two: no join, the statement fails at the database
        {"NOKEY", "SELECT ft.CODE,jt00.ID \nFROM dbo.CUST ft WITH(NOLOCK) \n", -1},
    };
    for (const auto& c : cases) {
        CString statement;
        ASSERT_TRUE(Select(c.code, statement)) << c.code;
        EXPECT_EQ(CString(c.statement), statement) << c.code;
        EXPECT_EQ(c.rows, RowsOf(statement)) << c.code;
    }

    // two keys between the main table and one related table, either way round: one join with
    // both conditions (the keys' names, and so the order of the two, differ between back-ends)
    const struct {
        const char* code;
        const char* head;
        const char* first;
        const char* second;
    } keys[] = {{"TWOKEYS", "SELECT ft.ID,jt00.CODE \nFROM dbo.SHIP ft WITH(NOLOCK) \nLEFT JOIN dbo.CITY jt00 ON ft.", "ft.FROM_CITY=jt00.CODE",
                 "ft.TO_CITY=jt00.CODE"},
                {"BACKKEYS", "SELECT ft.CODE,jt00.ID \nFROM dbo.CITY ft WITH(NOLOCK) \nLEFT JOIN dbo.SHIP jt00 ON ft.", "ft.CODE=jt00.FROM_CITY",
                 "ft.CODE=jt00.TO_CITY"}};
    for (const auto& k : keys) {
        CString statement;
        ASSERT_TRUE(Select(k.code, statement));
        const QString& text = statement;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(k.head))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.first))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.second))) << text.toStdString();
        // Neither definition has a filter, so the single AND can only link the two key conditions
        // inside one ON. A second join for the second key would break the count that follows.
        EXPECT_EQ(1, text.count(QStringLiteral(" AND ")));
        EXPECT_EQ(1, text.count(QStringLiteral("LEFT JOIN")));
        EXPECT_TRUE(text.endsWith(QStringLiteral(" \n")));
    }
}

TEST_P(ExportQueryDb, TransferBeforeAnySelectHasNoJoins)
{
    AddHead({.code = "T1", .sp = "TV_NoSuchProc"});
    AddLine("T1", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE"});
    AddLine("T1", {.rn = 2, .seq = 2, .table = "CITY", .field = "NAME"});
    CCmExport exporter;
    exporter.m_pConnection = CompanyConnection();
    exporter.InitCall(CString("T1"));
    EXPECT_FALSE(exporter.Export()) << "the definition loads, no statement is built, the procedure is missing";
    CString statement;
    // The code passed here belongs to no definition and the call still succeeds, because it works
    // on the lines that Export has already loaded.
    ASSERT_TRUE(exporter.PrepGetTableUpdateExternal(statement, CString("ignored")));
    EXPECT_EQ(CString("UPDATE [#SRV#DB#].dbo.CUST SET CODE=ft.CODE,NAME=.NAME \nFROM dbo.CUST ft WITH(NOLOCK) \n"), statement);
}

TEST_P(ExportQueryDb, VariablesIncrementalAndTransfer)
{
    AddHead({.code = "VARS", .useLuTime = "1"});
    AddLine("VARS", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE"});
    AddLine("VARS", {.rn = 2, .seq = 2, .table = "CUST", .field = "NAME", .filter = "<> '#NAME#'"});
    AddLine("VARS", {.rn = 3, .seq = 3, .table = "CITY", .field = "NAME"});
    // The stored name ends in blanks and must still match #NAME# in the filter. This row holds the
    // default value, the TV_REP_PRM_VAL row below it the value of one user.
    ExecCompany("INSERT INTO TV_REP_PRM_ORI VALUES ('VARS', 1, '#NAME#  ', 'Αλεξίου', 1)");
    ExecCompany("INSERT INTO TV_REP_PRM_VAL VALUES ('VARS', 1, 'μαρία', 'O''Brien; DROP TABLE CITY --  ')");

    CString statement;
    ASSERT_TRUE(Select("VARS", statement));
    // A definition without a stamp compares with 19010101, so a row passes if it has an LU_TIME at
    // all; NULL fails the comparison.
    const CString where("WHERE ft.LU_TIME > '19010101' \nAND ft.NAME <> 'Αλεξίου' \n");
    EXPECT_EQ(CString("SELECT ft.CODE,ft.NAME,jt00.NAME \nFROM dbo.CUST ft WITH(NOLOCK) \nLEFT JOIN dbo.CITY jt00 ON ft.CITY=jt00.CODE \n") + where,
              statement);
    EXPECT_EQ(1, RowsOf(statement)) << "C3 has no LU_TIME, C2 is filtered out";

    // From here the user's own value replaces the default. Its quote is doubled and its trailing
    // blanks are dropped, so the whole text stays one literal: C2 comes back, giving 2 rows, and
    // CITY still has its 2 rows after the statement has run.
    m_export.SetUserCode(CString("μαρία"));
    ASSERT_TRUE(Select("VARS", statement));
    EXPECT_TRUE(static_cast<const QString&>(statement).contains(QStringLiteral("AND ft.NAME <> 'O''Brien; DROP TABLE CITY --' \n")));
    EXPECT_EQ(2, RowsOf(statement));
    EXPECT_EQ(QString("2"), QueryCompany("SELECT COUNT(*) FROM CITY"));

    // The code is empty, so the transfer statements describe the definition of the last Select.
    // NAME appears twice because the CUST and CITY columns both go to the target under their field
    // name.
    ASSERT_TRUE(m_export.PrepGetTableInsertExternal(statement, CString()));
    EXPECT_EQ(CString("INSERT INTO [#SRV#DB#].dbo.CUST (CODE,NAME,NAME)\n"), statement);
    ASSERT_TRUE(m_export.PrepGetTableUpdateExternal(statement, CString()));
    EXPECT_EQ(CString("UPDATE [#SRV#DB#].dbo.CUST SET CODE=ft.CODE,NAME=ft.NAME,NAME=jt00.NAME \nFROM dbo.CUST ft WITH(NOLOCK) \n"
                      "LEFT JOIN dbo.CITY jt00 ON ft.CITY=jt00.CODE \nWHERE ft.LU_TIME > '19010101' \n"
                      "AND ft.NAME <> 'O''Brien; DROP TABLE CITY --' \n"),
              statement);

    // a stamped definition compares with its own time; a table without LU_TIME gets no condition
    ExecCompany("UPDATE TV_REP_HEAD SET LU_TIME = '20261205 08:30:00' WHERE REP_CODE = 'VARS'");
    ASSERT_TRUE(Select("VARS", statement));
    EXPECT_TRUE(static_cast<const QString&>(statement).contains(QStringLiteral("WHERE ft.LU_TIME > '20261205 08:30:00' \n")));
    EXPECT_EQ(1, RowsOf(statement));
    // The incremental flag is set here as well, but the flag alone adds no condition: the main
    // table must have the LU_TIME column.
    AddHead({.code = "CITIES", .table = "CITY", .useLuTime = "1"});
    AddLine("CITIES", {.rn = 1, .seq = 1, .table = "CITY", .field = "CODE"});
    ASSERT_TRUE(Select("CITIES", statement));
    EXPECT_EQ(CString("SELECT ft.CODE \nFROM dbo.CITY ft WITH(NOLOCK) \n"), statement);
}

TEST_P(ExportQueryDb, HostileNamesAndTooManyTablesAreRefused)
{
    tv::test::OfficeBoxes boxes;
    AddHead({.code = "FIELD", .file = "C:\\Out\\f.txt"});
    AddLine("FIELD", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE FROM CUST; DROP TABLE CITY --", .width = 3});
    AddHead({.code = "TABLE", .table = "CUST; DROP TABLE CITY"});
    AddLine("TABLE", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE", .width = 3});
    AddHead({.code = "RELATED"});
    AddLine("RELATED", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE", .width = 3});
    AddLine("RELATED", {.rn = 2, .seq = 2, .table = "CITY c; DROP TABLE CITY", .field = "CODE", .width = 3});
    AddHead({.code = "MANY"});
    // 33 different tables, T0 to T32, one more than the limit in the message. The text from
    // qPrintable lives only to the end of the statement, so AddLine must be done with .table when
    // it returns.
    for (int i = 0; i < 33; ++i)
        AddLine("MANY", {.rn = i + 1, .seq = i + 1, .table = qPrintable(QStringLiteral("T%1").arg(i)), .field = "X"});

    // A refused name empties the statement, so a caller that ignores the result has no half-built
    // text to run.
    for (const char* code : {"FIELD", "TABLE", "RELATED"}) {
        CString statement("unchanged");
        EXPECT_FALSE(Select(code, statement)) << code;
        EXPECT_TRUE(statement.IsEmpty()) << code;
    }
    CString statement("unchanged");
    // Pasted raw into a query, this code would match every definition. It must match none, and
    // then the statement is not even cleared.
    EXPECT_FALSE(Select("X' OR '1'='1", statement));
    EXPECT_EQ(CString("unchanged"), statement) << "a code that loads nothing leaves the statement";
    EXPECT_TRUE(boxes.texts.empty());

    EXPECT_FALSE(Select("MANY", statement));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(std::string("Έχετε υπερβεί το όριο των 32 πινάκων !\nΔιαγράψτε πεδία αναλόγως."), boxes.texts[0]);

    // The same refusal reached through Export does show a message, the second one in boxes, and it
    // comes before any file is created.
    CCmExport exporter;
    exporter.m_pConnection = CompanyConnection();
    exporter.InitCall(CString("FIELD"));
    EXPECT_FALSE(exporter.Export());
    ASSERT_EQ(2u, boxes.texts.size());
    EXPECT_EQ(std::string("Σφάλμα κατά τη δημιουργία του ερωτήματος !"), boxes.texts[1]);
    EXPECT_EQ(QString("2"), QueryCompany("SELECT COUNT(*) FROM CITY"));
    EXPECT_EQ(QByteArray("<missing>"), m_drives.Read("C:\\Out\\f.txt"));
}

// A TEST_P runs only through an instantiation; this one supplies the back-ends for the tests
// above.
TV_INSTANTIATE_BACKENDS(ExportQueryDb);

} // namespace
