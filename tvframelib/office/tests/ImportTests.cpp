// The definition-driven import: text files (fixed-width, delimited, OEM) and the range IMPORT of
// a workbook into the temporary table, the stored procedure's call, and files or rows that are
// refused without leaving anything half stored, on both back-ends.
#include "tvframelib/office/tests/OfficeFixture.h"

#include "tvframelib/office/CmImport.h"

#include "platform/ado/Ado.h"
#include "platform/win32/Locale.h"

#include <QtCore/QFile>

namespace {

using tv::test::HeadSpec;
using tv::test::LineSpec;

// What the import procedure was called with.
std::vector<std::vector<QString>> g_calls;

class ImportDb : public tv::test::OfficeDbTest {
protected:
    void SetUp() override
    {
        OfficeDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_calls.clear();
        // moves the imported rows into IMPORTED, as an application's procedure would
        tv::ado::RegisterProcedure("TV_TestImport", [](_Connection& c, const std::vector<_variant_t>& in) {
            std::vector<QString> call;
            for (const _variant_t& v : in)
            {
                _variant_t text(v);
                if (!v.IsNullOrEmpty())
                    text.ChangeType(VT_BSTR);
                call.push_back(v.IsNullOrEmpty() ? QString() : QString(CString(text.BstrText())));
            }
            g_calls.push_back(call);
            const QString table = call.empty() ? QString() : call[0];
            if (!tv::office::IsSqlIdentifier(CString(table)))
                return tv::ado::ExecResult{};
            return c.Run(QStringLiteral("INSERT INTO IMPORTED (ID, CODE, NAME, BAL, SRC) SELECT ID, CODE, NAME, BAL, SRC FROM ") + table, {}, 30);
        });
        ExecCompany("CREATE TABLE IMPORTED (ID int NULL, CODE varchar(10) NULL, NAME varchar(20) NULL, BAL float NULL, SRC varchar(5) NULL)");
        QDir().mkpath(tv::NativePath(QStringLiteral("C:\\In")));
    }
    // CODE (3), NAME (4), BAL (6, numeric, decimal comma), SRC (default "TXT"), ID (identity)
    void AddDefinition(HeadSpec head, const char* mask = "9,99")
    {
        head.sp = "TV_TestImport";
        AddHead(head);
        AddLine(head.code, {.rn = 1, .seq = 1, .field = "CODE", .width = 3});
        AddLine(head.code, {.rn = 2, .seq = 2, .field = "NAME", .width = 4});
        AddLine(head.code, {.rn = 3, .seq = 3, .field = "BAL", .width = 6, .numeric = "1", .mask = mask});
        AddLine(head.code, {.rn = 4, .seq = 4, .field = "SRC", .width = 5, .defValue = " \"TXT\" "});
        AddLine(head.code, {.rn = 5, .seq = 5, .field = "ID", .width = 0, .identity = "1"});
    }
    BOOL Run(CCmImport& importer, const char* code)
    {
        importer.m_pConnection = CompanyConnection();
        importer.InitCall(CString(code));
        return importer.Import();
    }
    // The imported rows "ID|CODE|NAME|BAL|SRC" in ID order, the balance in its shortest form.
    QStringList Imported()
    {
        QStringList rows;
        const int count = QueryCompany("SELECT COUNT(*) FROM IMPORTED").toInt();
        for (int id = 1; id <= count; ++id) {
            const auto column = [&](const char* name) { return QueryCompany(QStringLiteral("SELECT %1 FROM IMPORTED WHERE ID = %2").arg(name).arg(id)); };
            rows << QStringLiteral("%1|%2|%3|%4|%5").arg(id).arg(column("CODE"), column("NAME"), QString::number(column("BAL").toDouble(), 'g', 7), column("SRC"));
        }
        return rows;
    }
    QString TablesNamedLike(const char* prefix)
    {
        return QueryCompany(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'U' AND name LIKE '%1%'").arg(prefix));
    }
};

TEST_P(ImportDb, TextFilesIntoTheTemporaryTable)
{
    tv::test::OfficeBoxes boxes;
    const struct {
        const char* delimiter;
        const char* dos;
        const char* mask;
        BOOL noFill;
        QByteArray file;
        QStringList rows;
        std::vector<std::string> boxes;
    } cases[] = {
        // fixed width 3 + 4 + 6: a short line is filled with blanks
        {"Π", "0", "9,99", FALSE, "K1 \xC1\xE2\xE3\xE4 12,50\r\nK2 Ab\r\nK3 xyz   1,50\x1A" "K4 ignored after Ctrl-Z\r\n",
         {"1|K1 |Αβγδ|12.5|TXT", "2|K2 |Ab  |0|TXT", "3|K3 |xyz |1.5|TXT"}, {}},
        // the same with the no-fill flag: the short line is refused by its number, the rest stored
        {"Π", "0", "9,99", TRUE, "K1 \xC1\xE2\xE3\xE4 12,50\r\nK2 Ab\r\nK3 xyz   1,50\r\n",
         {"1|K1 |Αβγδ|12.5|TXT", "2|K3 |xyz |1.5|TXT"}, {"Πρόβλημα\nΜικρότερο μήκος Γραμμής.\nΓραμμή αρχείου: 2"}},
        // tab-separated in code page 737, a mask without a comma reads 12,50 as 12
        {"Τ", "1", "999", FALSE, "K1 \t\x80\x99\x9A\x9B\t 12,50\r\n", {"1|K1 |Αβγδ|12|TXT"}, {}},
    };
    for (const auto& c : cases) {
        ExecCompany("DELETE FROM IMPORTED");
        ExecCompany("DELETE FROM TV_REP_LINES");
        ExecCompany("DELETE FROM TV_REP_HEAD");
        boxes.texts.clear();
        AddDefinition({.code = "IMP", .file = "C:\\In\\data.txt", .delimiter = c.delimiter, .dos = c.dos}, c.mask);
        ASSERT_TRUE(m_drives.Write("C:\\In\\data.txt", c.file));
        CCmImport importer;
        importer.m_bNoFill = c.noFill;
        ASSERT_TRUE(Run(importer, "IMP")) << c.delimiter;
        EXPECT_EQ(c.rows, Imported()) << c.delimiter;
        EXPECT_EQ(c.boxes, boxes.texts) << c.delimiter;
        ASSERT_EQ(1u, g_calls.size());
        EXPECT_EQ(std::vector<QString>({"TV_Import"}), g_calls[0]);
        g_calls.clear();
        EXPECT_EQ(QString("0"), TablesNamedLike("TV_Import")) << "the temporary table is dropped";
    }
}

TEST_P(ImportDb, WorkbookRangeArgumentsAndTakenName)
{
    QFile fixture(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/import.xlsx"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // A workbook is known by its content, whatever its name says.
    ASSERT_TRUE(m_drives.Write("C:\\In\\BOOK.txt", fixture.readAll()));
    AddDefinition({.code = "XLS", .file = "?"});
    tv::SetFileDialogResponder([](const CFileDialog& d) {
        EXPECT_TRUE(d.IsOpenDialog());
        return CString("C:\\In\\BOOK.txt");
    });
    // a view holds the name: the table is made under the next free numbered name
    ExecCompany("CREATE VIEW TV_Import AS SELECT CODE FROM CITY");
    CCmImport importer;
    importer.m_strSPArgs = CString("'x', 2");
    ASSERT_TRUE(Run(importer, "XLS"));
    // each cell is cut to its field's width before its blanks go: "  K1 " gives "K", 1234.75 gives 1234.7
    EXPECT_EQ(QStringList({"1|K|Παπα|12.5|TXT", "2|K2|Αλεξ|1234.7|TXT", "3|K3||3|TXT"}), Imported());
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(std::vector<QString>({"TV_Import1", "x", "2"}), g_calls[0]);
    EXPECT_EQ(QString("0"), TablesNamedLike("TV_Import"));
}

TEST_P(ImportDb, BadFilesRowsAndDefinitionsStoreNothing)
{
    tv::test::OfficeBoxes boxes;
    ASSERT_TRUE(m_drives.Write("C:\\In\\data.txt", "K1 abcd 1,00\r\nK1 dupl 2,00\r\n"));
    ASSERT_TRUE(m_drives.Write("C:\\In\\bad.xlsx", QByteArray("PK\x03\x04", 4) + "not a package"));
    ASSERT_TRUE(m_drives.Write("C:\\In\\old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')));
    AddDefinition({.code = "MISSING", .file = "C:\\In\\none.txt"});
    AddDefinition({.code = "DAMAGED", .file = "C:\\In\\bad.xlsx"});
    AddDefinition({.code = "BINARY", .file = "C:\\In\\old.xls"});
    AddDefinition({.code = "EXCEL", .file = "C:\\In\\data.txt", .type = "2"});
    AddDefinition({.code = "DUPL", .file = "C:\\In\\data.txt"});
    AddHead({.code = "FIELD", .file = "C:\\In\\data.txt", .sp = "TV_TestImport"});
    AddLine("FIELD", {.rn = 1, .seq = 1, .field = "CODE VARCHAR(3)); DROP TABLE CITY; --", .width = 3});
    AddHead({.code = "DEFAULT", .file = "C:\\In\\data.txt", .sp = "TV_TestImport"});
    AddLine("DEFAULT", {.rn = 1, .seq = 1, .field = "CODE", .width = 3, .defValue = "1)); DROP TABLE CITY; --"});
    AddLine("DEFAULT", {.rn = 2, .seq = 2, .field = "NAME", .width = 3});
    AddHead({.code = "NOLINES", .file = "C:\\In\\data.txt", .sp = "TV_TestImport"});
    AddHead({.code = "NOFIELDS", .file = "C:\\In\\data.txt", .sp = "TV_TestImport"});
    AddLine("NOFIELDS", {.rn = 1, .seq = 1, .field = "ID", .identity = "1"});

    // the caller's own table with a key: the second row of the file breaks it
    ExecCompany("CREATE TABLE MYROWS (CODE varchar(3) NOT NULL PRIMARY KEY, NAME varchar(4) NULL, BAL float NULL)");
    const struct {
        const char* code;
        const char* table;
        std::vector<std::string> boxes;
    } cases[] = {{"MISSING", "TV_Import", {"Δέν βρέθηκε το Αρχείο !"}},
                 {"DAMAGED", "TV_Import", {"Δέν βρέθηκε το Αρχείο !"}},
                 {"BINARY", "TV_Import", {"Το αρχείο είναι βιβλίο εργασίας Excel 97-2003 (.xls, δυαδική μορφή), που δεν διαβάζεται.\n"
                                          "Αποθηκεύστε το στο Excel ως βιβλίο εργασίας Excel (.xlsx)."}},
                 {"EXCEL", "TV_Import", {}},
                 // the database's own report of the broken row
                 {"DUPL", "MYROWS", {"Cannot insert duplicate key"}},
                 {"FIELD", "TV_Import", {}},
                 {"DEFAULT", "TV_Import", {}},
                 {"NOLINES", "TV_Import", {}},
                 {"NOFIELDS", "TV_Import", {}},
                 {"X' OR '1'='1", "TV_Import", {}}};
    for (const auto& c : cases) {
        boxes.texts.clear();
        CCmImport importer;
        importer.m_strTmpTable = CString(c.table);
        importer.m_bDropTable = FALSE;
        EXPECT_FALSE(Run(importer, c.code)) << c.code;
        ASSERT_EQ(c.boxes.size(), boxes.texts.size()) << c.code;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_NE(std::string::npos, boxes.texts[i].find(c.boxes[i])) << c.code << ": " << boxes.texts[i];
        EXPECT_EQ(QString("0"), QueryCompany("SELECT COUNT(*) FROM dbo.sysobjects WHERE xtype = 'U' AND name LIKE 'TV_Import%'"))
            << c.code << ": the run's own table goes with a failed run too";
    }
    EXPECT_TRUE(g_calls.empty()) << "the procedure is never called after a failed read";
    EXPECT_EQ(QString("0"), QueryCompany("SELECT COUNT(*) FROM MYROWS")) << "nothing of the broken file stays";
    EXPECT_EQ(QString("0"), QueryCompany("SELECT COUNT(*) FROM IMPORTED"));
    EXPECT_EQ(QString("2"), QueryCompany("SELECT COUNT(*) FROM CITY"));

    // the same file without its duplicate goes into the caller's table, which stays
    ASSERT_TRUE(m_drives.Write("C:\\In\\data.txt", "K1 abcd 1,00\r\nK2 efgh 2,50\r\n"));
    CCmImport importer;
    importer.m_strTmpTable = CString("MYROWS");
    importer.m_bDropTable = FALSE;
    EXPECT_FALSE(Run(importer, "DUPL")) << "the procedure fails on a table without ID; the import answers its result";
    EXPECT_EQ(QString("2"), QueryCompany("SELECT COUNT(*) FROM MYROWS"));
    EXPECT_EQ(2.5, QueryCompany("SELECT BAL FROM MYROWS WHERE CODE = 'K2 '").toDouble());
}

// A commit that the database refuses fails the import: of a text file and of a workbook alike,
// no row stays, the procedure never runs, and the connection is left without a transaction.
TEST_P(ImportDb, ARefusedCommitFailsTheImport)
{
    QFile workbook(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/import.xlsx"));
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    ASSERT_TRUE(m_drives.Write("C:\\In\\BOOK.xls", workbook.readAll()));
    ASSERT_TRUE(m_drives.Write("C:\\In\\data.txt", "K1 abcd  1,00\r\nK2 efgh  2,00\r\n"));
    // the reference to a code that is not there is checked only when the rows are committed
    ExecCompany("CREATE TABLE CODES (CODE varchar(4) NOT NULL PRIMARY KEY)");
    ExecCompany("CREATE TABLE LINKED (CODE varchar(4) NULL REFERENCES CODES (CODE) DEFERRABLE INITIALLY DEFERRED, NAME varchar(4) NULL, BAL float NULL)");
    AddDefinition({.code = "TXT", .file = "C:\\In\\data.txt"});
    AddDefinition({.code = "XLS", .file = "C:\\In\\BOOK.xls"});
    for (const char* code : {"TXT", "XLS"}) {
        tv::test::OfficeBoxes boxes;
        CCmImport importer;
        importer.m_strTmpTable = CString("LINKED");
        importer.m_bDropTable = FALSE;
        EXPECT_FALSE(Run(importer, code)) << code;
        EXPECT_EQ(1u, boxes.texts.size()) << code << ": the database's refusal is shown";
        EXPECT_EQ(0, importer.m_GenData.GetTransactionCount()) << code;
    }
    EXPECT_TRUE(g_calls.empty()) << "the procedure never runs over a table without the rows";
    EXPECT_EQ(QString("0"), QueryCompany("SELECT COUNT(*) FROM LINKED"));
}

TEST_P(ImportDb, CallersTableTakesDatesAndTrimmedTexts)
{
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    ExecCompany("CREATE TABLE VISITS (CODE varchar(5) NULL, DAY datetime NULL, NOTE varchar(10) NULL)");
    AddHead({.code = "VIS", .file = "C:\\In\\visits.txt", .sp = "TV_TestImport", .delimiter = ";"});
    AddLine("VIS", {.rn = 1, .seq = 1, .field = "CODE", .width = 3});
    AddLine("VIS", {.rn = 2, .seq = 2, .field = "DAY", .width = 8});
    AddLine("VIS", {.rn = 3, .seq = 3, .field = "NOTE", .width = 4});
    AddLine("VIS", {.rn = 4, .seq = 4, .field = "OTHER", .width = 2});
    ASSERT_TRUE(m_drives.Write("C:\\In\\visits.txt", "K1 ;20261205;ab  ;zz\r\nK2 ;        ;cd  ;zz\r\n"));
    CCmImport importer;
    importer.m_strTmpTable = CString("VISITS");
    importer.m_bDropTable = FALSE;
    Run(importer, "VIS");   // the test procedure finds no ID column: only the rows matter here
    EXPECT_EQ(QString("2"), QueryCompany("SELECT COUNT(*) FROM VISITS"));
    EXPECT_EQ(QString("1"), QueryCompany("SELECT COUNT(*) FROM VISITS WHERE CODE = 'K1' AND NOTE = 'ab' AND DAY >= '20261205'"));
    EXPECT_TRUE(QueryCompany("SELECT CONVERT(varchar(30), DAY, 120) FROM VISITS WHERE CODE = 'K1'").startsWith(QStringLiteral("2026-12-05")));
    EXPECT_EQ(QString("1"), QueryCompany("SELECT COUNT(*) FROM VISITS WHERE CODE = 'K2' AND DAY IS NULL"));
}

TEST_P(ImportDb, OnlyTextDefinitionsImport)
{
    ASSERT_TRUE(m_drives.Write("C:\\In\\data.txt", "K1 abcd  1,00\r\n"));
    for (const char* type : {"", "1", "2", "0"}) {
        ExecCompany("DELETE FROM TV_REP_LINES");
        ExecCompany("DELETE FROM TV_REP_HEAD");
        AddDefinition({.code = "IMP", .file = "C:\\In\\data.txt", .type = type});
        CCmImport importer;
        EXPECT_EQ(*type == '0', Run(importer, "IMP") == TRUE) << type;
    }
    EXPECT_EQ(QString("1"), QueryCompany("SELECT COUNT(*) FROM IMPORTED"));
}

TV_INSTANTIATE_BACKENDS(ImportDb);

} // namespace
