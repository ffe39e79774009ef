// T-SQL that must answer on both back-ends as SQL Server answers it: text comparisons of any
// operand under the case-insensitive, blank-padded collation, identities that are not the key,
// refused column sizes, temporary tables, unknown procedures, object functions and catalogue
// views, and names that spell out the connection's own server and database.
#include "platform/ado/Ado.h"
#include "platform/ado/TsqlFunctions.h"
#include "platform/ado/TsqlTokens.h"
#include "platform/ado/tests/RecordsetTestSupport.h"
#include "tests/support/AdoTestDb.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each test runs against a real connection of every back-end registered with
// TV_INSTANTIATE_BACKENDS, and both must give the same answer. Statements go through Query, and
// FirstColumn reduces the rows to one string such as "1|2", so that a whole expected result fits
// in one table entry; an empty string stands for no rows. ErrorText turns a raised error into its
// description, so refusals and successes are compared as plain texts too. Tables are made with
// Exec or ErrorText before they are queried, and order matters wherever a test uses one table name
// again.
class AdoTsql : public tv::test::AdoBackendTest {
protected:
    // The cursor is static because some tests ask GetRecordCount for the exact number of rows,
    // which a forward-only cursor does not give.
    static _RecordsetPtr Query(_ConnectionPtr c, const QString& sql) { return OpenQuery(c, sql, adOpenStatic, adLockReadOnly); }
    // The first column of every row, as text, joined by '|'.
    static QString Column(_ConnectionPtr c, const QString& sql) { return FirstColumn(Query(c, sql)); }
    // Reads from the current row to the end and leaves the recordset there, so a caller that wants
    // the rows again must move back first.
    static QString FirstColumn(_RecordsetPtr rs)
    {
        QStringList values;
        for (; !rs->GetEOF(); rs->MoveNext())
            values << ValueText(rs->GetFields()->ItemAt(0)->GetValue());
        return values.join(u'|');
    }
    // Checks that `sql` answers `answer` (as Column gives it); a raised error fails the check.
    static void ExpectAnswer(_ConnectionPtr c, const QString& sql, const QString& answer)
    {
        // The table-driven tests all fail on the same line here, so the trace is what tells which
        // statement was being run.
        SCOPED_TRACE(sql.toStdString());
        // A raised error is caught per statement and recorded as a non-fatal failure, so one bad
        // case does not keep the rest of a table from running.
        try {
            EXPECT_EQ(answer, Column(c, sql));
        } catch (const _com_error& e) {
            ADD_FAILURE() << e.Description().qt().toStdString();
        }
    }
    // The first column of the rows `sql` gives with one text bound to its '?', joined by '|'.
    static QString BoundColumn(_ConnectionPtr c, const QString& sql, const QString& value)
    {
        _CommandPtr cmd;
        cmd.CreateInstance();
        cmd->PutRefActiveConnection(c);
        cmd->PutCommandText(_bstr_t(sql));
        // The text is bound rather than spliced into the statement, so it takes another way to the
        // back-end than a literal does. The declared size of 50 is an upper bound that every
        // pattern used here stays well under.
        cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("p"), adVarChar, adParamInput, 50, _variant_t(_bstr_t(value))));
        return FirstColumn(cmd->Execute(nullptr, nullptr, adCmdText));
    }
    // The description of the error a statement raises; empty when it runs.
    static QString ErrorText(_ConnectionPtr c, const QString& sql)
    {
        try {
            // adExecuteNoRecords drops any rows, which lets the same helper run CREATE, INSERT and
            // DROP as well as a plain SELECT.
            c->Execute(_bstr_t(sql), nullptr, adExecuteNoRecords);
        } catch (const _com_error& e) {
            return e.Description().qt();
        }
        return QString();
    }
};

TEST_P(AdoTsql, TextComparesAsSqlServerWhateverTheOperand)
{
    // The three rows differ in what they exercise: row 1 is Greek and its NAME ends in a blank,
    // row 2 is plain Latin in lower case, and row 3 has a NULL USERNAME that only ISNULL can bring
    // into a comparison.
    Exec("CREATE TABLE USERS (USERNAME varchar(25) NULL, NAME varchar(20) NULL, N int NULL)");
    Exec("INSERT INTO USERS VALUES ('Μαρία', 'Άννα ', 1)");
    Exec("INSERT INTO USERS VALUES ('admin', 'bob', 2)");
    Exec("INSERT INTO USERS VALUES (NULL, 'Carl', 3)");
    _ConnectionPtr c = Connection();
    const struct {
        // The condition is put into one SELECT over USERS. For example, BETWEEN 'A' AND 'B' finds
        // only row 2: 'admin' lies between the two whatever its case, the empty text of row 3
        // comes before 'A', and Greek letters sort after the Latin ones. LIKE '[^a]%' leaves row 3
        // out although it has no 'a', because a NULL matches neither LIKE nor NOT LIKE.
        const char* where;
        const char* found;  // N of the rows found, in order
    } cases[] = {
        {"ISNULL(USERNAME,'') = 'μαρία'", "1"},
        {"ISNULL(USERNAME, '') = 'ADMIN  '", "2"},
        {"ISNULL(USERNAME, '') = ''", "3"},
        {"USERNAME + '-' + NAME = 'ΜΑΡΊΑ-άννα'", "1"},
        {"NAME IN ('άννα', 'x')", "1"},
        {"NAME NOT IN ('ΆΝΝΑ ', 'BOB')", "3"},
        {"ISNULL(NAME, '') = 'ΑΝΝΑ'", ""},  // accents count
        {"ISNULL(NAME, '') IN ('BOB  ')", "2"},
        {"ISNULL(USERNAME, '') BETWEEN 'A' AND 'B'", "2"},
        {"ISNULL(USERNAME, '') > 'ZZZ'", "1"},
        {"EXISTS (SELECT * FROM USERS U2 WHERE U2.NAME + '  ' = USERS.NAME AND U2.N = USERS.N)", "1|2|3"},
        {"USERNAME LIKE '[mμ]%'", "1"},
        {"USERNAME LIKE '[^a]%'", "1"},
        {"USERNAME NOT LIKE '[a-c]%'", "1"},
        {"NAME LIKE '[a-c]_[b]'", "2"},
        {"NAME LIKE '[.]%'", ""},
        {"N LIKE '2%'", "2"},  // a number compares as its text
        {"N NOT LIKE '[12]'", "3"},
        {"ISNULL(N, 0) LIKE '3'", "3"},
    };
    // ORDER BY N fixes the order of the rows, without which an expected "1|2|3" could not be
    // compared as text.
    for (const auto& k : cases)
        ExpectAnswer(c, QStringLiteral("SELECT N FROM USERS WHERE %1 ORDER BY N").arg(QString::fromUtf8(k.where)), QString::fromUtf8(k.found));
    // the login's question with the name typed in other letters, through a bound value
    _CommandPtr cmd;
    cmd.CreateInstance();
    cmd->PutRefActiveConnection(c);
    cmd->PutCommandText(_bstr_t("SELECT N FROM USERS WHERE ISNULL(USERNAME,'') = ?"));
    cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("u"), adVarChar, adParamInput, 25, _variant_t("ADMIN")));
    _RecordsetPtr found = cmd->Execute(nullptr, nullptr, adCmdText);
    // A fatal check, since reading a field with no current row would raise an error instead of
    // reporting the missing row.
    ASSERT_FALSE(found->GetEOF());
    EXPECT_EQ(2, found->GetFields()->ItemAt(0)->GetValue().lVal);
    // a bound pattern reads as a written one: sets, ranges, and no escape character of its own
    const struct {
        const char* sql;
        // Several patterns would find rows if they were handed on as regular expressions: "[.]%"
        // must need a real dot, "(c)%" must need real parentheses and so miss Carl, and the
        // backslash in "\b%" must stand for itself and so miss bob.
        const char* pattern;
        const char* found;
    } bound[] = {
        {"SELECT N FROM USERS WHERE USERNAME LIKE ? ORDER BY N", "[mμ]%", "1"},
        {"SELECT N FROM USERS WHERE USERNAME LIKE ? ORDER BY N", "[^a]%", "1"},
        {"SELECT N FROM USERS WHERE NAME NOT LIKE ? ORDER BY N", "[a-c]%", "1"},
        {"SELECT N FROM USERS WHERE NAME LIKE ? ORDER BY N", "[a-c]_[b]", "2"},
        {"SELECT N FROM USERS WHERE ISNULL(USERNAME, '') LIKE ? ORDER BY N", "ADM_N", "2"},
        {"SELECT N FROM USERS WHERE NAME LIKE ? ORDER BY N", "%", "1|2|3"},
        {"SELECT N FROM USERS WHERE NAME LIKE ? ORDER BY N", "\\b%", ""},
        {"SELECT N FROM USERS WHERE NAME LIKE ? ORDER BY N", "[.]%", ""},
        {"SELECT N FROM USERS WHERE NAME LIKE ? ORDER BY N", "(c)%", ""},
        {"SELECT N FROM USERS WHERE N LIKE ? ORDER BY N", "3%", "3"},
        {"SELECT N FROM USERS WHERE N NOT LIKE ? ORDER BY N", "[12]", "3"},
    };
    // Errors are caught inside the loop for the same reason as in ExpectAnswer, which cannot be
    // used here because it binds no value.
    for (const auto& k : bound) {
        SCOPED_TRACE(k.pattern);
        try {
            EXPECT_EQ(QString::fromUtf8(k.found), BoundColumn(c, QString::fromUtf8(k.sql), QString::fromUtf8(k.pattern)));
        } catch (const _com_error& e) {
            ADD_FAILURE() << e.Description().qt().toStdString();
        }
    }
    // an expression sorts as its texts compare, not by their codes, also when named by its alias
    EXPECT_EQ(QStringLiteral("bob|Carl|Άννα "), Column(c, "SELECT NAME FROM USERS ORDER BY ISNULL(NAME, '')"));
    // By character codes 'C' (67) comes before 'b' (98), so Carl would lead; bob first shows that
    // case is set aside. ORDER BY also spells the alias in other letters than the select list
    // does, so the alias must be matched without regard to case.
    EXPECT_EQ(QStringLiteral("bob|Carl|Άννα "), Column(c, "SELECT ISNULL(NAME, '') AS SORTNAME FROM USERS ORDER BY sortname"));
    // The alias stands without AS and in brackets, and it names an expression rather than a
    // column, so the sort has to reach through it to the text it stands for.
    EXPECT_EQ(QStringLiteral("Άννα |Carl|bob"), Column(c, "SELECT NAME + '' [K] FROM USERS ORDER BY [K] DESC"));
    // TOP 3 keeps all three rows, so only the order is tested. DESC belongs to the first key
    // alone, and N would merely settle ties.
    EXPECT_EQ(QStringLiteral("Άννα |Carl|bob"), Column(c, "SELECT TOP 3 NAME FROM USERS ORDER BY ISNULL(NAME, '') + '' DESC, N"));
}

TEST_P(AdoTsql, IdentitiesThatAreNotTheKeyAreNumbered)
{
    _ConnectionPtr c = Connection();
    // The first identity has no key at all, the second is a decimal that is also the primary key,
    // and the third sits in a temporary table with a seed of 10 and a step of 5, which gives 10,
    // 15 and 20.
    const char* const tables[] = {
        "CREATE TABLE UD_Tbl (DESCR varchar(200) DEFAULT ' ', LEVEL int DEFAULT 0, RN int IDENTITY(1,1))",
        "CREATE TABLE UD_Tbl (RN decimal(18,0) IDENTITY (1, 1) NOT NULL, DESCR varchar(200) NULL, CONSTRAINT PK_UD PRIMARY KEY (RN))",
        "CREATE TABLE #UD_Tbl (DESCR varchar(200) NULL, RN decimal(18,0) IDENTITY(10,5) NOT NULL)",
    };
    const char* const numbers[] = {"1|2|3", "1|2|3", "10|15|20"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(tables[k]);
        // Only the third statement creates a temporary table, and its '#' is part of the name in
        // every later statement.
        const QString table = k == 2 ? QStringLiteral("#UD_Tbl") : QStringLiteral("UD_Tbl");
        // Fatal, because the inserts and the numbers below mean nothing without the table.
        ASSERT_EQ(QString(), ErrorText(c, QString::fromUtf8(tables[k])));
        // The texts are inserted in the same order in which they sort, so ORDER BY DESCR below
        // lists the identities in the order they were given out.
        for (const char* descr : {"α", "β", "γ"})
            ASSERT_EQ(QString(), ErrorText(c, QStringLiteral("INSERT INTO %1 (DESCR) VALUES ('%2')").arg(table, QString::fromUtf8(descr))));
        EXPECT_EQ(QString::fromLatin1(numbers[k]), Column(c, QStringLiteral("SELECT RN FROM %1 ORDER BY DESCR").arg(table)));
        if (k == 0) {
            // a row added through a recordset reads its number back
            _RecordsetPtr rs;
            rs.CreateInstance();
            // The SELECT includes RN so that the new row has a field to bring its number back in,
            // and the optimistic lock makes the recordset updatable, which AddNew requires.
            rs->Open(tv::test::Text("SELECT DESCR, RN FROM UD_Tbl"), c, adOpenStatic, adLockOptimistic, adCmdText);
            rs->AddNew();
            rs->GetFields()->GetItem(tv::test::Text("DESCR"))->PutValue(tv::test::Text("δ"));
            // The row is sent to the table only here, so RN has to be read after this call. The
            // inserts above used 1 to 3, so the new row must get 4.
            rs->Update();
            EXPECT_EQ(QStringLiteral("4"), ValueText(rs->GetFields()->GetItem(tv::test::Text("RN"))->GetValue()));
        }
        // The next round creates a table of the same name, so this one must be gone. The recordset
        // of the first round was declared in the inner block and is released before the DROP.
        EXPECT_EQ(QString(), ErrorText(c, QStringLiteral("DROP TABLE %1").arg(table)));
    }
}

TEST_P(AdoTsql, ColumnsOfSizeZeroAreRefused)
{
    _ConnectionPtr c = Connection();
    // The forms differ in type and spacing: no blank before the size, a blank and a line break,
    // and a decimal whose precision is zero.
    for (const char* sql : {"CREATE TABLE Z (A int, B varchar(0))", "CREATE TABLE Z (A int,\nB char (0) NULL)", "CREATE TABLE Z (A decimal(0, 0))"}) {
        const QString error = ErrorText(c, QString::fromLatin1(sql));
        // Only the end is compared, because the message starts with the number of the line at
        // fault, which differs between the statements.
        EXPECT_TRUE(error.endsWith(QLatin1String("A length or precision of 0 is invalid."))) << sql << ": " << error.toStdString();
        // A refused statement must leave no table behind, not even one with the columns that were
        // valid. The next round relies on this too, as it uses the name Z again.
        EXPECT_EQ(QStringLiteral("0"), Column(c, "SELECT COUNT(*) FROM sysobjects WHERE name = 'Z'")) << sql;
    }
    // The full text is checked once: the zero size stands after the line break, so the line
    // reported is 2 and not 1.
    EXPECT_EQ(QStringLiteral("Line 2: A length or precision of 0 is invalid."), ErrorText(c, "CREATE TABLE Z (A int,\nB char (0) NULL)"));
}

TEST_P(AdoTsql, TemporaryTablesAnswerWithTheirDeclaredNames)
{
    _ConnectionPtr c = Connection();
    // The names mix upper and lower case on purpose. PostgreSQL folds unquoted names to lower
    // case, so the declared spelling has to be brought back for the fields below.
    ASSERT_EQ(QString(), ErrorText(c, "CREATE TABLE #Work (Kodikos varchar(10) NOT NULL, PoSo int NULL)"));
    ASSERT_EQ(QString(), ErrorText(c, "INSERT INTO #Work VALUES ('α  ', 3)"));
    // The stored text is a lower-case alpha with two trailing blanks and the one asked for is a
    // bare capital, so the row is found only if both case and trailing blanks are ignored in a
    // temporary table as well.
    _RecordsetPtr rs = Query(c, "SELECT * FROM #Work WHERE Kodikos = 'Α'");
    ASSERT_EQ(1, rs->GetRecordCount());
    EXPECT_EQ(QStringLiteral("Kodikos"), rs->GetFields()->ItemAt(0)->GetName().qt());
    EXPECT_EQ(QStringLiteral("PoSo"), rs->GetFields()->ItemAt(1)->GetName().qt());
}

TEST_P(AdoTsql, ColumnAliasesWrittenAsTextsNameTheirColumns)
{
    _ConnectionPtr c = Connection();
    ASSERT_EQ(QString(), ErrorText(c, "CREATE TABLE P (ID int NOT NULL PRIMARY KEY, QTY int NULL)"));
    ASSERT_EQ(QString(), ErrorText(c, "INSERT INTO P (ID, QTY) VALUES (1, 2)"));
    // Five ways to name a column: before an equals sign, after AS, as a national text without AS,
    // in double quotes with a blank inside, and around a subquery. Within the subquery 'x' = 1 is
    // again an alias and not a comparison, so its value is 1.
    _RecordsetPtr rs = Query(c, "SELECT 'Posotita' = QTY, QTY AS 'Total', QTY N'Σύνολο', ID AS \"Kod ID\", (SELECT 'x' = 1) AS 'Sub' FROM P");
    ASSERT_EQ(1, rs->GetRecordCount());
    const QString names[] = {QStringLiteral("Posotita"), QStringLiteral("Total"), QStringLiteral("Σύνολο"), QStringLiteral("Kod ID"), QStringLiteral("Sub")};
    const QString values[] = {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")};
    // Names and values are checked by position. ID is 1 and QTY is 2, so a column that took the
    // other's place would show in its value.
    for (long k = 0; k < 5; ++k) {
        EXPECT_EQ(names[k], rs->GetFields()->ItemAt(k)->GetName().qt());
        EXPECT_EQ(values[k], ValueText(rs->GetFields()->ItemAt(k)->GetValue()));
    }
}

TEST_P(AdoTsql, AnUnknownProcedureIsNotFound)
{
    _ConnectionPtr c = Connection();
    const struct {
        // The call is written with EXEC, with execute and a schema, as a bare name that opens the
        // statement, and in brackets with its argument in parentheses. The message gives the name
        // without schema or brackets each time.
        const char* sql;
        const char* name;
    } cases[] = {
        {"EXEC TV_Nope 'a', 1", "TV_Nope"},
        {"execute dbo.TV_Nope", "TV_Nope"},
        {"TV_Nope 'a'", "TV_Nope"},
        {"[dbo].[TV_Nope] (1)", "TV_Nope"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(QStringLiteral("Could not find stored procedure '%1'.").arg(QString::fromLatin1(k.name)), ErrorText(c, QString::fromLatin1(k.sql)))
            << k.sql;
    // A bare word at the start can be a procedure call, so these two make sure that leading
    // blanks, lower case or a comment do not make a SELECT look like one.
    EXPECT_EQ(QString(), ErrorText(c, "  select 1"));
    EXPECT_EQ(QString(), ErrorText(c, "-- a note\nSELECT 1"));
}

TEST_P(AdoTsql, ObjectFunctionsAndCatalogueViewsOfColumnsAndKeys)
{
    Exec("CREATE TABLE PARENT (ID int NOT NULL PRIMARY KEY, NAME varchar(10) NULL)");
    // PID is the second column of CHILD and refers to the first column of PARENT, so the catalogue
    // must give fkey 2 and rkey 1 for this key, and keyno 1 because it has a single column.
    Exec("CREATE TABLE CHILD (CID int NOT NULL PRIMARY KEY, PID int NULL, CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (PID) REFERENCES PARENT (ID))");
    Exec("CREATE VIEW V_PARENT AS SELECT ID FROM PARENT");
    _ConnectionPtr c = Connection();
    const struct {
        // Objects are asked for in other letters than they were created with, such as 'parent' for
        // PARENT. Ordering by name descending gives V_PARENT, PARENT, CHILD, hence "V|U|U", and
        // columns ordered the same way give PID before CID, hence "2|1".
        const char* sql;
        const char* answer;
    } cases[] = {
        {"SELECT COUNT(*) FROM dbo.sysobjects WHERE id = object_id(N'[dbo].[parent]') AND OBJECTPROPERTY(id, N'IsUserTable') = 1", "1"},
        {"SELECT COUNT(*) FROM dbo.sysobjects WHERE id = object_id(N'dbo.NOPE')", "0"},
        {"SELECT OBJECTPROPERTY(OBJECT_ID('PARENT'), 'IsView')", "0"},
        {"SELECT OBJECTPROPERTY(OBJECT_ID('v_parent'), 'IsView')", "1"},
        {"SELECT c.name FROM syscolumns c WHERE c.id = OBJECT_ID('CHILD') ORDER BY c.colid", "CID|PID"},
        {"SELECT COUNT(*) FROM sysforeignkeys f JOIN syscolumns c ON c.id = f.fkeyid AND c.colid = f.fkey "
         "WHERE f.rkeyid = OBJECT_ID('PARENT') AND c.name = 'pid' AND f.keyno = 1",
         "1"},
        {"SELECT r.name FROM sysforeignkeys f JOIN syscolumns r ON r.id = f.rkeyid AND r.colid = f.rkey", "ID"},
        {"SELECT o.xtype FROM sysforeignkeys f JOIN sysobjects o ON o.id = f.constid AND o.parent_obj = f.fkeyid", "F"},
        // sorted, whatever the view and the column sorted by
        {"SELECT keyno FROM sysforeignkeys ORDER BY keyno", "1"},
        {"SELECT f.fkey FROM sysforeignkeys f WHERE f.fkeyid = OBJECT_ID('CHILD') ORDER BY f.constid, f.keyno", "2"},
        {"SELECT o.xtype FROM sysobjects o WHERE o.xtype IN ('U', 'V') ORDER BY o.name DESC", "V|U|U"},
        {"SELECT o.xtype FROM sysobjects o WHERE o.xtype = 'F' ORDER BY o.id", "F"},
        {"SELECT c.colid FROM syscolumns c WHERE c.id = OBJECT_ID('CHILD') ORDER BY c.name DESC", "2|1"},
        {"SELECT r.name FROM sysforeignkeys f JOIN syscolumns r ON r.id = f.rkeyid AND r.colid = f.rkey ORDER BY r.name", "ID"},
    };
    for (const auto& k : cases)
        ExpectAnswer(c, QString::fromUtf8(k.sql), QString::fromUtf8(k.answer));
    // the keys between two tables from both sides, joined through all three views and sorted
    const QString from = QStringLiteral(
        "FROM dbo.sysforeignkeys k INNER JOIN dbo.sysobjects o ON o.id = k.constid "
        "INNER JOIN dbo.sysobjects f ON f.id = k.fkeyid INNER JOIN dbo.sysobjects r ON r.id = k.rkeyid "
        "INNER JOIN dbo.syscolumns fc ON fc.id = k.fkeyid AND fc.colid = k.fkey "
        "INNER JOIN dbo.syscolumns rc ON rc.id = k.rkeyid AND rc.colid = k.rkey ");
    // The first half finds keys in which the table is the child and the second those in which it
    // is the parent, with the two table names swapped. For CHILD only the first half has a row, so
    // the answer is a single "1" and not "1|1".
    const QString keys = QStringLiteral("SELECT k.keyno AS KEYNO, o.name AS FK_NAME, r.name AS PK_TABLE_NAME, f.name AS FK_TABLE_NAME ") + from +
                         QStringLiteral("WHERE o.xtype = 'F' AND f.name = ? UNION ALL SELECT k.keyno, o.name, f.name, r.name ") + from +
                         QStringLiteral("WHERE o.xtype = 'F' AND r.name = ?");
    // The sort applies to the whole union: not at all, by the aliases that the first SELECT gives
    // its columns, or by column position. The answer must be the same each time.
    for (const char* order : {"", " ORDER BY FK_NAME, PK_TABLE_NAME, FK_TABLE_NAME, KEYNO", " ORDER BY 1"}) {
        SCOPED_TRACE(order);
        _CommandPtr cmd;
        cmd.CreateInstance();
        cmd->PutRefActiveConnection(c);
        cmd->PutCommandText(_bstr_t(keys + QString::fromUtf8(order)));
        cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("f"), adVarChar, adParamInput, 128, _variant_t("child")));
        // Parameters are matched to the '?' marks by position, so this one, appended second, goes
        // to r.name in the second half.
        cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("r"), adVarChar, adParamInput, 128, _variant_t("CHILD")));
        EXPECT_EQ(QStringLiteral("1"), FirstColumn(cmd->Execute(nullptr, nullptr, adCmdText)));
        // The same query with its values written out must agree with the bound one. replace
        // changes the string it is called on, so it works on a copy and keeps the '?' marks in
        // keys for the next round.
        EXPECT_EQ(QStringLiteral("1"), Column(c, QString(keys).replace(u'?', QLatin1String("'CHILD'")) + QString::fromUtf8(order)));
    }
}

TEST_P(AdoTsql, DatesCompareWithDateLiteralsAsDatetimesAtMidnight)
{
    Exec("CREATE TABLE LOG (N int NOT NULL PRIMARY KEY, LU_TIME datetime NULL)");
    // The rows lie around midnight of 6 December: one on the day before, one exactly at midnight,
    // one at eight that morning, and one NULL that no comparison may find.
    Exec("INSERT INTO LOG VALUES (1, '2026-12-05 10:30:00')");
    Exec("INSERT INTO LOG VALUES (2, '20261206')");
    Exec("INSERT INTO LOG VALUES (3, '2026-12-06 08:00:00')");
    Exec("INSERT INTO LOG VALUES (4, NULL)");
    _ConnectionPtr c = Connection();
    const struct {
        // A literal without a time means midnight, so BETWEEN '20261205' AND '20261206' takes rows
        // 1 and 2 but not row 3, which is eight hours past the upper bound. Compared as text,
        // '2026-12-06 00:00:00' would be greater than '2026-12-06' and row 2 would be lost from
        // the <= and = cases.
        const char* where;
        const char* found;  // N of the rows found, in order
    } cases[] = {
        {"LU_TIME < '20261206'", "1"},
        {"LU_TIME < '2026-12-06'", "1"},
        {"LU_TIME <= '20261206'", "1|2"},
        {"LU_TIME <= '2026-12-06'", "1|2"},
        {"LU_TIME > '20261206'", "3"},
        {"LU_TIME >= '2026-12-06'", "2|3"},
        {"LU_TIME = '20261206'", "2"},
        {"LU_TIME = '2026-12-06'", "2"},
        {"LU_TIME <> '20261206'", "1|3"},
        {"'20261206' > LU_TIME", "1"},
        {"LU_TIME BETWEEN '20261205' AND '20261206'", "1|2"},
        {"LU_TIME BETWEEN '2026-12-05' AND '2026-12-06'", "1|2"},
        {"LU_TIME NOT BETWEEN '20261205' AND '20261206'", "3"},
        {"LU_TIME < '20261205 10:31'", "1"},
        {"LU_TIME >= '2026-12-05 10:30:00.000'", "1|2|3"},
        {"LU_TIME > '2026-12-06 07:59:59'", "3"},
        {"LU_TIME IN ('20261206', '2026-12-05 10:30')", "1|2"},
    };
    for (const auto& k : cases)
        ExpectAnswer(c, QStringLiteral("SELECT N FROM LOG WHERE %1 ORDER BY N").arg(QString::fromUtf8(k.where)), QString::fromUtf8(k.found));
    ExpectAnswer(c, "SELECT COUNT(*) FROM LOG WHERE LU_TIME < '20261206'", "1");
    // the day written without dashes is stored as that day, and read back as a date
    _RecordsetPtr day = Query(c, "SELECT LU_TIME FROM LOG WHERE N = 2");
    const FieldPtr at = day->GetFields()->ItemAt(0);
    EXPECT_EQ(adDBTimeStamp, at->GetType());
    const _variant_t v = at->GetValue();
    // Fatal, because the date member of the variant holds a meaningful value only when its type is
    // VT_DATE.
    ASSERT_EQ(VT_DATE, v.vt);
    // A VT_DATE counts days from 30 December 1899, with the time of day as the fraction, so a
    // whole number means midnight.
    EXPECT_DOUBLE_EQ(46362.0, v.date);  // 2026-12-06 00:00
    ExpectAnswer(c, "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'LOG' AND COLUMN_NAME = 'LU_TIME'", "datetime");
    // a text column keeps comparing as text
    Exec("CREATE TABLE CODES (CODE varchar(10) NOT NULL PRIMARY KEY)");
    Exec("INSERT INTO CODES VALUES ('20261206')");
    ExpectAnswer(c, "SELECT COUNT(*) FROM CODES WHERE CODE = '20261206'", "1");
    // Both spellings mean the same day but are different texts. The type of the column, not the
    // look of the literal, decides whether dates are compared.
    ExpectAnswer(c, "SELECT COUNT(*) FROM CODES WHERE CODE = '2026-12-06'", "0");
}

TEST_P(AdoTsql, NamesOfTheOwnServerAndDatabaseAreOwnObjects)
{
    Exec("CREATE TABLE PARENT (ID int NOT NULL PRIMARY KEY)");
    Exec("INSERT INTO PARENT VALUES (4)");
    _ConnectionPtr c = Connection();
    // The names are taken from the live connection, so the test holds whatever server and database
    // it runs on.
    const QString db = c->GetDefaultDatabase().qt();
    const QString server = Column(c, "SELECT @@SERVERNAME");
    // Three parts with the schema, three parts with the schema left empty and the database in
    // capitals, and four parts that start with the server. All must lead to the PARENT table
    // holding 4.
    for (const QString& name : {QStringLiteral("%1.dbo.PARENT").arg(db), QStringLiteral("[%1]..[PARENT]").arg(db.toUpper()),
                                QStringLiteral("[%1].[%2].[dbo].PARENT").arg(server, db)})
        ExpectAnswer(c, QStringLiteral("SELECT ID FROM %1").arg(name), QStringLiteral("4"));
    // Another database's name must raise an error. Dropping the prefix without comparing it would
    // quietly read the own PARENT instead.
    EXPECT_FALSE(ErrorText(c, QStringLiteral("SELECT * FROM %1_other.dbo.PARENT").arg(db)).isEmpty());
    // the catalogue views too, named through the own database
    for (const QString& name : {QStringLiteral("%1.dbo.sysobjects").arg(db), QStringLiteral("[%1]..SYSOBJECTS").arg(db.toUpper()),
                                QStringLiteral("[%1].%2.dbo.sysobjects").arg(server, db)})
        ExpectAnswer(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE name = 'parent' AND xtype = 'U'").arg(name), QStringLiteral("1"));
}

// Parameterised tests run only once their suite is instantiated, here with the back-ends as
// parameters. The suites below are plain tests that work on text alone and need no connection.
TV_INSTANTIATE_BACKENDS(AdoTsql);

// Where a name followed by '(' is a call, in shapes of statement that the statement tables
// cannot run on both back-ends: the refusal names the first call the layer does not bridge;
// no refusal where no such call stands.
TEST(TsqlCalls, OnlyCallsOfFunctionsTheLayerDoesNotBridgeAreRefused)
{
    const struct {
        // The first group holds names before '(' that are no calls: column lists of derived
        // tables, INSERT and indexes, sizes of types, and a procedure that opens a statement. In
        // the second, lower and upper pass and julianday is named, as the first call that is not
        // bridged.
        const char* sql;
        const char* refused;  // the name in the refusal; empty: none
    } kCases[] = {
        {"SELECT D.K FROM (SELECT ID, N FROM T) AS D (K, L)", ""},
        {"SELECT D.K FROM (SELECT ID, N FROM T) D (K, L)", ""},
        {"DECLARE @a decimal(10,2), @b nvarchar(40)", ""},
        {"CREATE PROCEDURE P @a varchar(10), @b numeric(5,1) AS SELECT 1", ""},
        {"ALTER TABLE T ADD C nchar(3) NULL", ""},
        {"ALTER TABLE T ALTER COLUMN C float(24)", ""},
        {"INSERT T (A, B) VALUES (1, 2)", ""},
        {"INSERT INTO [dbo].[T] (A) SELECT LEN(N) FROM T", ""},
        {"CREATE UNIQUE NONCLUSTERED INDEX IX ON dbo.T (A, B)", ""},
        {"SELECT CONVERT(decimal(10,2), A), CAST(A AS float(53)) FROM T", ""},
        {"TV_GetSubsys (1, 'a')", ""},
        {"SELECT 1; TV_GetSubsys (1)", ""},
        {"SELECT TOP 3 WITH TIES A FROM T ORDER BY A", ""},
        {"SELECT A FROM T WHERE A IN (1, 2) AND EXISTS (SELECT 1) AND B = ANY (SELECT 1)", ""},
        {"SELECT 'REVERSE(N)' /* REVERSE(N) */, [REVERSE] FROM T", ""},
        {"SELECT TOP 10 PERCENT REVERSE(N) FROM T", "REVERSE"},
        {"SELECT TOP 2 WITH TIES instr(N, 'a') FROM T ORDER BY 1", "instr"},
        {"SELECT DISTINCT typeof(A) FROM T", "typeof"},
        {"SELECT A FROM T t CROSS APPLY dbo.F(t.A)", "dbo.F"},
        {"SELECT A FROM T WHERE NOT ifnull(A, 0) = 1", "ifnull"},
        {"SELECT CASE WHEN A = 1 THEN now() ELSE GETDATE() END FROM T", "now"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY A) FROM T", "ROW_NUMBER"},
        {"SELECT [random]() FROM T", "[random]"},
        {"SELECT A FROM T ORDER BY A, lower(B), upper (C), julianday (D)", "julianday"},
        {"WITH X (K) AS (SELECT 1), Y (M) AS (SELECT substr('ab', 1, 1)) SELECT K FROM X", "substr"},
    };
    for (const auto& k : kCases) {
        const QString error = tv::ado::UnbridgedCallError(tv::ado::tsql::Tokenize(QString::fromLatin1(k.sql)));
        // Only the first character is tested, so an empty name stands for no refusal. A name is
        // expected just as the statement writes it, with its schema or brackets, as in 'dbo.F' and
        // '[random]'.
        const QString expected = *k.refused ? QStringLiteral("'%1' is not a recognized built-in function name.").arg(QLatin1String(k.refused)) : QString();
        EXPECT_EQ(expected, error) << k.sql;
    }
}

// A word that PostgreSQL or SQLite reserves and T-SQL does not goes quoted where T-SQL reads a
// name, and stays as it stands where it is a keyword, a type, a date part or a function, in
// shapes the statement tables cannot all run on both back-ends. The words of each case marked
// with '^' are names; no other word may change.
TEST(TsqlNames, WordsOnlyABackEndReservesAreQuotedWhereTheyStandAsNames)
{
    // The same word can be marked in one place and not in another: ISNULL is a name when compared
    // with 1 but a function before '(', and OFFSET is a keyword in OFFSET 1 ROWS.
    const char* const kCases[] = {
        "SELECT ^LIMIT, t.^OFFSET, ^ANALYSE ^TRUE FROM ^USING t WHERE ^ISNULL = 1 ORDER BY ^ILIKE DESC",
        "SELECT CAST(^LIMIT AS time), CONVERT(int, ^DAY), DATEADD(day, 1, ^TIME), DATEPART(year, ^YEAR) FROM T",
        "SELECT ISNULL(^NATURAL, 0), COALESCE(^LIMIT, 1), LEFT(^ONLY, 2) FROM T",
        "SELECT TOP 3 WITH TIES ^LIMIT FROM T ORDER BY ^LIMIT OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY",
        "SELECT ROW_NUMBER() OVER (ORDER BY A ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) FROM T",
        "WITH ^LIMIT (^OFFSET) AS (SELECT 1) SELECT ^OFFSET FROM ^LIMIT",
        "INSERT INTO ^RETURNING (^LIMIT, ^NOTNULL) VALUES (1, 2)",
        "UPDATE T SET ^LIMIT = ^OFFSET + 1, ^TIME = NULL WHERE ^DAY BETWEEN 1 AND ^MONTH",
        "SELECT d.^LIMIT FROM (SELECT A AS ^LIMIT FROM T) AS d JOIN U ^ANALYZE ON ^ANALYZE.A = d.^LIMIT",
        "SELECT 1 FROM T WITH (NOLOCK) WHERE A IS NOT NULL AND B LIKE 'x' ESCAPE '!'",
    };
    for (const char* marked : kCases) {
        QString sql = QString::fromLatin1(marked);
        QStringList names;
        for (qsizetype at = sql.indexOf(u'^'); at >= 0; at = sql.indexOf(u'^', at)) {
            // The mark is removed before the word is read. Otherwise the text from this position
            // would begin with '^', which is no word character, and section would return an empty
            // first part. For "^LIMIT, t.^OFFSET" the first round gives LIMIT, and the search then
            // goes on from the same position to the next mark.
            sql.remove(at, 1);
            names << sql.mid(at).section(QRegularExpression(QStringLiteral("\\W")), 0, 0);
        }
        const std::vector<tv::ado::tsql::Token> t = tv::ado::tsql::Tokenize(sql);
        QStringList quoted;
        // WordFor returns the text to write for a word, so a result that differs from the token
        // means the word was changed.
        for (int i = 0; i < static_cast<int>(t.size()); ++i)
            if (t[static_cast<size_t>(i)].kind == tv::ado::tsql::Tok::Word &&
                tv::ado::tsql::WordFor(t, i, tv::ado::BackendKind::PostgreSQL) != t[static_cast<size_t>(i)].text)
                quoted << t[static_cast<size_t>(i)].text;
        // Comparing the lists checks order and repetition too: a word marked twice must be changed
        // twice, and one changed without a mark makes the lists differ.
        EXPECT_EQ(names, quoted) << marked;
    }
}

// One fold tells names apart as Greek_CI_AS does: case aside (final sigma as sigma), accents
// kept; each back-end is given the folded form of a name beyond ASCII, quoted so that no
// character of it escapes.
TEST(TsqlNames, NamesFoldAsTheDatabaseCollationComparesThem)
{
    using tv::ado::tsql::NameFor;
    using tv::ado::tsql::SameName;
    // Lower-casing letter by letter turns the last capital into a plain sigma, while the written
    // word ends in the final form, so the two match only if both sigmas fold to one.
    EXPECT_TRUE(SameName(QStringLiteral("ΠΟΣΟΣ"), QStringLiteral("ποσος")));
    EXPECT_TRUE(SameName(QStringLiteral("Ποσος"), QStringLiteral("ποσοσ")));
    EXPECT_TRUE(SameName(QStringLiteral("Όνομα"), QStringLiteral("όΝΟΜΑ")));
    EXPECT_FALSE(SameName(QStringLiteral("Όνομα"), QStringLiteral("Ονομα")));
    // One name is the beginning of the other, so a comparison that stopped at the shorter length
    // would take them for the same.
    EXPECT_FALSE(SameName(QStringLiteral("ΑΒ"), QStringLiteral("ΑΒΓ")));
    const struct {
        const char* name;
        // A ']' in the name rules out brackets, so such a name goes in double quotes with each
        // inner quote doubled. SQLite ignores case only for ASCII letters, which is why [LIMIT]
        // may keep its capitals while Greek names must be given folded.
        const char* sqlite;
        // PostgreSQL compares quoted names exactly and folds unquoted ones to lower case, so a
        // quoted name is given in lower case to agree with the same name unquoted.
        const char* postgres;
    } kCases[] = {
        {"Orders", "Orders", "Orders"},  // ASCII names as today
        {"LIMIT", "[LIMIT]", "\"limit\""},
        {"Order Lines", "[Order Lines]", "\"order lines\""},
        {"ΠΟΣΟΣ", "[ποσοσ]", "\"ποσοσ\""},
        {"Κωδ]\"x", "\"κωδ]\"\"x\"", "\"κωδ]\"\"x\""},
        {"#Temp\"x", "\"#temp\"\"x\"", "\"#temp\"\"x\""},
    };
    for (const auto& k : kCases) {
        EXPECT_EQ(QString::fromUtf8(k.sqlite), NameFor(QString::fromUtf8(k.name), tv::ado::BackendKind::SQLite)) << k.name;
        EXPECT_EQ(QString::fromUtf8(k.postgres), NameFor(QString::fromUtf8(k.name), tv::ado::BackendKind::PostgreSQL)) << k.name;
    }
}

} // namespace
