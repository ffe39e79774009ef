// The definition-driven export: loading a definition, the text and XML files byte for byte,
// the stamp of LU_TIME, and the failures that leave no file, on both back-ends.
#include "tvframelib/office/tests/OfficeFixture.h"

#include "tvframelib/print/CmExport.h"

#include "tvframelib/data/GenData.h"

#include "platform/ado/Ado.h"
#include "platform/office/XlsxReader.h"

namespace {

using tv::test::HeadSpec;
using tv::test::LineSpec;

// Runs exports from definition to finished file and compares the result with exact bytes or cells.
// The plain tests check the helpers for delimiters, names and code points without a database. The
// ExportDb tests write a definition, let Run connect, load and export it, then look at the file,
// the record count and the LU_TIME of the head. Run takes the exporter from the caller, so
// settings made before it and state left after it belong to the test.
TEST(ExchangeDefinition, DelimiterCodesAndIdentifiers)
{
    const struct {
        const char* code;
        // Τ gives a tab, Κ a blank and Π no delimiter at all; other text stands for itself, even
        // two characters as in ||. Trailing blanks are dropped before the code is read, so a blank
        // delimiter can be had only through Κ.
        const char* delimiter;
    } delimiters[] = {{"Τ", "\t"}, {"Τ ", "\t"}, {"Κ", " "}, {"Π", ""}, {";", ";"}, {"; ", ";"}, {"", ""}, {"||", "||"}};
    for (const auto& c : delimiters)
        EXPECT_EQ(CString(c.delimiter), tv::office::DecodeDelimiter(CString(c.code))) << c.code;

    // A name starts with a letter, Greek included, or an underscore; digits and # may follow. Dots
    // and brackets are refused, so a table name cannot carry its schema.
    const struct {
        const char* name;
        BOOL ok;
    } names[] = {{"CUST", TRUE},        {"_x1", TRUE},          {"ΠΕΛΑΤΕΣ", TRUE},   {"TV_Import#1", TRUE}, {"", FALSE},
                 {"1ABC", FALSE},       {"A B", FALSE},         {"A;DROP", FALSE},   {"A--", FALSE},        {"[A]", FALSE},
                 {"dbo.CUST", FALSE},   {"A'B", FALSE},         {"A)", FALSE}};
    for (const auto& c : names)
        EXPECT_EQ(c.ok, tv::office::IsSqlIdentifier(CString(c.name))) << c.name;

    // A procedure name may have one to three parts with dots between them, and no part may be
    // empty: db.dbo.TV_Proc passes, while a.b.c.d and dbo..P do not.
    const struct {
        const char* name;
        BOOL ok;
    } procedures[] = {{"TV_Proc", TRUE}, {"dbo.TV_Proc", TRUE}, {"db.dbo.TV_Proc", TRUE}, {"a.b.c.d", FALSE},
                      {"dbo..P", FALSE}, {"P;DROP", FALSE}, {"P 'x'", FALSE}, {"", FALSE}};
    for (const auto& c : procedures)
        EXPECT_EQ(c.ok, tv::office::IsSqlProcedureName(CString(c.name))) << c.name;
}

class ExportDb : public tv::test::OfficeDbTest {
protected:
    // The customers' definition: code, name (Greek) and balance.
    void AddCustomers(HeadSpec head)
    {
        AddHead(head);
        AddLine(head.code, {.rn = 11, .seq = 1, .table = "CUST", .field = "CODE", .width = 4, .justify = "L", .orderBy = "1"});
        AddLine(head.code, {.rn = 12, .seq = 2, .table = "CUST", .field = "NAME", .width = 20, .justify = "L"});
        AddLine(head.code, {.rn = 13, .seq = 3, .table = "CUST", .field = "BAL", .width = 10, .justify = "R", .numeric = "1", .mask = "999,999.99"});
        // Include 0 keeps CITY out of the output, so the files made from this definition have
        // three columns.
        AddLine(head.code, {.rn = 14, .seq = 4, .table = "CUST", .field = "CITY", .width = 3, .justify = "L", .include = "0"});
    }
    BOOL Run(const char* code, CCmExport& exporter)
    {
        // The connection is set first, because the definition itself is read from the company
        // database.
        exporter.m_pConnection = CompanyConnection();
        exporter.InitCall(CString(code));
        return exporter.Export();
    }
    // Gives an empty string both for a head without a stamp and for a code that has no head, which
    // the MISSING case relies on.
    QString LuTime(const char* code) { return QueryCompany(QStringLiteral("SELECT LU_TIME FROM TV_REP_HEAD WHERE REP_CODE = '%1'").arg(code)); }
};

TEST_P(ExportDb, TextFilesAreWrittenByteForByte)
{
    // The three customers' names in 1253 and in 737 (Α..Ω from 0x80, α..ω from 0x98, ό 0xE6, ί 0xE5).
    const QByteArray ansi[] = {"\xD0\xE1\xF0\xE1\xE4\xFC\xF0\xEF\xF5\xEB\xEF\xF2 & \xD3\xE9\xE1", "\xC1\xEB\xE5\xEE\xDF\xEF\xF5",
                               "\xCD\xDF\xEA\xEF\xF5"};
    const QByteArray oem[] = {"\x8F\x98\xA7\x98\x9B\xE6\xA7\xA6\xAC\xA2\xA6\xAA & \x91\xA0\x98", "\x80\xA2\x9C\xA5\xE5\xA6\xAC",
                              "\x8C\xE5\xA1\xA6\xAC"};
    const char* codes[] = {"C1", "C2", "C3"};
    const char* balances[] = {"12.50", "1,234.75", "0.00"};
    // code (4, left), name (20, left), balance (10, right) joined by the delimiter
    const auto file = [&](const QByteArray& delimiter, const QByteArray* names) {
        QByteArray bytes;
        for (int i = 0; i < 3; ++i) {
            const QByteArray code(codes[i]);
            const QByteArray balance(balances[i]);
            bytes += code + QByteArray(4 - code.size(), ' ') + delimiter + names[i] + QByteArray(20 - names[i].size(), ' ') + delimiter +
                     QByteArray(10 - balance.size(), ' ') + balance + "\r\n";
        }
        return bytes;
    };
    struct Case {
        const char* delimiter;
        const char* dos;
        QByteArray expected;
    };
    const Case cases[] = {{"Π", "0", file("", ansi)}, {";", "0", file(";", ansi)}, {"Τ", "1", file("\t", oem)}};
    for (const Case& c : cases) {
        // The cases share the code EXP1. Writing the head anew also removes the last stamp, so the
        // LU_TIME check below proves something about this run.
        ExecCompany("DELETE FROM TV_REP_LINES");
        ExecCompany("DELETE FROM TV_REP_HEAD");
        AddCustomers({.delimiter = c.delimiter, .dos = c.dos});
        CCmExport exporter;
        ASSERT_TRUE(Run("EXP1", exporter)) << c.delimiter;
        EXPECT_EQ(3, exporter.GetRecsExported());
        // Compared as hex, so a mismatch in Greek bytes or blanks can be read in the test output.
        EXPECT_EQ(c.expected.toHex(' ').toStdString(), m_drives.Read("C:\\Out\\exp.txt").toHex(' ').toStdString()) << c.delimiter;
        EXPECT_FALSE(LuTime("EXP1").isEmpty()) << "LU_TIME is stamped after a successful export";
    }
}

TEST_P(ExportDb, DefaultsBlankJustificationAndCallerFile)
{
    // The ? asks for the file name at run time; SetFileName answers it beforehand.
    AddHead({.file = "?", .delimiter = ";"});
    AddLine("EXP1", {.rn = 1, .seq = 1, .table = "CUST", .field = "CODE", .width = 3, .orderBy = "1"});
    // A blank justification writes nothing for the column, not even its 5 blanks, but its
    // delimiter stays: hence the two semicolons in a row.
    AddLine("EXP1", {.rn = 2, .seq = 2, .table = "CUST", .field = "NAME", .width = 5, .justify = ""});
    // The default value loses its outer blanks and its quotes and is written in all three rows. GR
    // centred in 4 gives one blank on each side.
    AddLine("EXP1", {.rn = 3, .seq = 3, .table = "CUST", .field = "CITY", .width = 4, .justify = "C", .defValue = " \"GR\" "});
    CCmExport exporter;
    exporter.SetFileName(CString("C:\\Out\\mine.txt"));
    ASSERT_TRUE(Run("EXP1", exporter));
    EXPECT_EQ(QByteArray("C1 ;; GR \r\nC2 ;; GR \r\nC3 ;; GR \r\n"), m_drives.Read("C:\\Out\\mine.txt"));
}

TEST_P(ExportDb, FailuresLeaveNoFileAndNoStamp)
{
    tv::test::OfficeBoxes boxes;
    AddCustomers({.code = "ASK", .file = "?"});
    AddCustomers({.code = "NONE", .file = "C:\\Out\\none.txt"});
    // A further line whose filter matches no customer. The doubled quotes store the condition as =
    // 'NOBODY'.
    ExecCompany("INSERT INTO TV_REP_LINES (REP_CODE, RN_TV_REP_LINES, SEIRA_TAX, TABLE_NAME, FIELD_NAME, COL_LENGTH, FILTER_CONDTN) "
                "VALUES ('NONE', 20, 9, 'CUST', 'CODE', 1, '= ''NOBODY''')");
    AddCustomers({.code = "HTML", .file = "C:\\Out\\html.txt", .type = "3"});
    AddCustomers({.code = "SEVEN", .file = "C:\\Out\\seven.txt", .type = "7"});
    AddHead({.code = "NOLINES"});
    // A workbook under a plain file cannot be saved.
    AddCustomers({.code = "NOSAVE", .file = "C:\\Out\\plain\\c.xlsx", .type = "2"});
    QFile plain(tv::NativePath(QStringLiteral("C:\\Out\\plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    // An empty path from the responder stands for a cancelled dialog, which ends the ASK export
    // with FALSE.
    tv::SetFileDialogResponder([](const CFileDialog& d) {
        EXPECT_FALSE(d.IsOpenDialog());
        return CString();
    });
    const struct {
        const char* code;
        BOOL result;
        bool stamped;
        const char* file;
    } cases[] = {{"ASK", FALSE, false, ""},
                 {"NONE", FALSE, false, "C:\\Out\\none.txt"},
                 {"HTML", FALSE, false, "C:\\Out\\html.txt"},
                 {"SEVEN", TRUE, true, "C:\\Out\\seven.txt"},
                 {"NOLINES", FALSE, false, "C:\\Out\\exp.txt"},
                 {"NOSAVE", FALSE, false, ""},
                 {"MISSING", FALSE, false, ""}};
    for (const auto& c : cases) {
        CCmExport exporter;
        exporter.m_strSPArgs = CString("1");
        EXPECT_EQ(c.result, Run(c.code, exporter)) << c.code;
        EXPECT_EQ(c.stamped, !LuTime(c.code).isEmpty()) << c.code;
        // An empty name skips the file check, for cases with no path to look at or, as in NOSAVE,
        // a path that cannot exist.
        if (*c.file) {
            EXPECT_EQ(QByteArray("<missing>"), m_drives.Read(QString::fromUtf8(c.file))) << c.code;
        }
    }
    // GetNoData lets a caller tell an export without rows from other failures, which also return
    // FALSE.
    CCmExport empty;
    Run("NONE", empty);
    EXPECT_TRUE(empty.GetNoData());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_P(ExportDb, XmlFromAProcedureWithControlColumns)
{
    // The row with XML_HDR_ROW 1 carries the column titles, and ORDER BY 1 DESC puts it first. Any
    // argument makes the procedure leave out C3, so the count of 2 shows that m_strSPArgs arrived.
    tv::ado::RegisterProcedure("TV_TestXmlRows", [](_Connection& c, const std::vector<_variant_t>& in) {
        const QString where = in.empty() ? QString() : QStringLiteral(" WHERE CODE <> 'C3'");
        return c.Run(QStringLiteral("SELECT 1 AS XML_HDR_ROW, 'Item' AS XML_TAG_REC_TAG, 1 AS XML_TAG_REC_NO, 'Κωδικός' AS CODE, 'Όνομα' AS NAME "
                                    "UNION ALL SELECT 0, 'Item', 1, CODE, NAME FROM CUST") +
                         where + QStringLiteral(" ORDER BY 1 DESC, 4"),
                     {}, 30);
    });
    AddHead({.code = "XML1", .perigr = "Πελάτες", .file = "C:\\Out\\c.xml", .sp = "TV_TestXmlRows", .table = "", .type = "1"});
    // Only CODE is defined, yet NAME is exported too: with a procedure the columns come from its
    // result.
    AddLine("XML1", {.rn = 1, .seq = 1, .field = "CODE", .width = 5});
    CCmExport exporter;
    exporter.m_strSPArgs = CString("'x'");
    ASSERT_TRUE(Run("XML1", exporter));
    // Export uses up the arguments, so they must be set again before another run of the same
    // object.
    EXPECT_TRUE(exporter.m_strSPArgs.IsEmpty());
    EXPECT_EQ(2, exporter.GetRecsExported());
    // The description of the head is the root element and XML_TAG_REC_TAG names each record. Num
    // counts the records, 1 and 2, although XML_TAG_REC_NO is 1 in both rows.
    const QByteArray expected = QStringLiteral("<Πελάτες>\r\n  <Item Num=\"1\">\r\n    <CODE>C1</CODE>\r\n    <NAME>Παπαδόπουλος &amp; Σια</NAME>\r\n"
                                               "  </Item>\r\n  <Item Num=\"2\">\r\n    <CODE>C2</CODE>\r\n    <NAME>Αλεξίου</NAME>\r\n  </Item>\r\n"
                                               "</Πελάτες>\r\n")
                                    .toUtf8();
    EXPECT_EQ(expected, m_drives.Read("C:\\Out\\c.xml"));
    // The three control columns are left out of the name and text arrays, so CODE is at 0 and NAME
    // at 1.
    ASSERT_EQ(2, exporter.m_saXMLColNames.GetSize());
    EXPECT_EQ(CString("NAME"), exporter.m_saXMLColNames[1]);
    EXPECT_EQ(CString("Όνομα"), exporter.m_saXMLColTexts[1]);

    // The MS-DOS flag of the definition leaves the UTF-8 lines as they are.
    AddHead({.code = "XML2", .perigr = "Πελάτες", .file = "C:\\Out\\d.xml", .sp = "TV_TestXmlRows", .dos = "1", .table = "", .type = "1"});
    AddLine("XML2", {.rn = 2, .seq = 1, .field = "CODE", .width = 5});
    CCmExport dos;
    dos.m_strSPArgs = CString("'x'");
    ASSERT_TRUE(Run("XML2", dos));
    EXPECT_EQ(expected, m_drives.Read("C:\\Out\\d.xml"));
}

TEST_P(ExportDb, ExcelWorkbookWithAndWithoutTitles)
{
    for (const BOOL titles : {FALSE, TRUE}) {
        ExecCompany("DELETE FROM TV_REP_LINES");
        ExecCompany("DELETE FROM TV_REP_HEAD");
        AddCustomers({.file = "C:\\Out\\c.xlsx", .type = "2"});
        CCmExport exporter;
        // Set before Run, and it must outlast the loading of the definition there.
        exporter.m_Head.bColTitles = titles;
        ASSERT_TRUE(Run("EXP1", exporter));
        EXPECT_EQ(3, exporter.GetRecsExported());
        std::vector<QStringList> rows;
        QString error;
        ASSERT_TRUE(tv::office::ReadSheetCells(tv::NativePath(QStringLiteral("C:\\Out\\c.xlsx")), 0, rows, error)) << error.toStdString();
        // Cells hold the plain values: 1234.75 without the mask's comma, and codes without padding
        // to the column width. The titles are the field names.
        std::vector<QStringList> expected{{"C1", "Παπαδόπουλος & Σια", "12.5"}, {"C2", "Αλεξίου", "1234.75"}, {"C3", "Νίκου", "0"}};
        if (titles)
            expected.insert(expected.begin(), QStringList({"CODE", "NAME", "BAL"}));
        const auto joined = [](const std::vector<QStringList>& table) {
            QStringList lines;
            for (const QStringList& row : table)
                lines << row.join(u'|');
            return lines.join(u'/').toStdString();
        };
        EXPECT_EQ(joined(expected), joined(rows)) << "titles " << titles;
    }
}

// One exporter goes through three runs, so anything left from a workbook, such as its row position
// or columns, would show in the next file. The type is changed in the database, and each Run loads
// the definition again.
TEST_P(ExportDb, OneExporterRunsExcelTextAndExcelAgain)
{
    AddCustomers({.file = "C:\\Out\\c.xlsx", .type = "2"});
    CCmExport exporter;
    const auto cells = [](const char* file) {
        std::vector<QStringList> rows;
        QString error;
        EXPECT_TRUE(tv::office::ReadSheetCells(tv::NativePath(QString::fromUtf8(file)), 0, rows, error)) << error.toStdString();
        QStringList lines;
        for (const QStringList& row : rows)
            lines << row.join(u'|');
        return lines.join(u'/').toStdString();
    };
    const std::string expected = "C1|Παπαδόπουλος & Σια|12.5/C2|Αλεξίου|1234.75/C3|Νίκου|0";
    ASSERT_TRUE(Run("EXP1", exporter));
    EXPECT_EQ(expected, cells("C:\\Out\\c.xlsx"));

    // A text export of the same object writes its text file, not a workbook.
    ExecCompany("UPDATE TV_REP_HEAD SET FL_TYPE = '0'");
    // The name set by the caller wins over the file in the head, even where that is a full path
    // and not ?.
    exporter.SetFileName(CString("C:\\Out\\again.txt"));
    ASSERT_TRUE(Run("EXP1", exporter));
    const QByteArray text = m_drives.Read("C:\\Out\\again.txt");
    EXPECT_TRUE(text.startsWith("C1  ")) << text.constData();
    EXPECT_EQ(3, text.count("\r\n"));

    // A second workbook starts at its first row with the columns registered once.
    ExecCompany("UPDATE TV_REP_HEAD SET FL_TYPE = '2'");
    exporter.SetFileName(CString("C:\\Out\\again.xlsx"));
    ASSERT_TRUE(Run("EXP1", exporter));
    EXPECT_EQ(expected, cells("C:\\Out\\again.xlsx"));
    // The count is not reset between runs: three exports of 3 records give 9.
    EXPECT_EQ(9, exporter.GetRecsExported());
}

TV_INSTANTIATE_BACKENDS(ExportDb);

// The four code points need one to four UTF-8 bytes. For 0x3A9 the upper bits 01110 go into CE and
// the lower six, 101001, into A9.
TEST(ExportCodePoints, Utf8AndHex)
{
    EXPECT_EQ(QByteArray("A"), CCmExport::GetUTF8Value(0x41));
    EXPECT_EQ(QByteArray("\xCE\xA9"), CCmExport::GetUTF8Value(0x3A9));
    EXPECT_EQ(QByteArray("\xE2\x82\xAC"), CCmExport::GetUTF8Value(0x20AC));
    EXPECT_EQ(QByteArray("\xF0\x9F\x98\x80"), CCmExport::GetUTF8Value(0x1F600));
    EXPECT_EQ(CString("%E2%82%AC"), CCmExport::GetUrlEncodedStringUtf8(0x20AC));
    EXPECT_EQ(CString("0F"), CCmExport::decToHex(15, 16));
    // A negative char counts as its byte value, so -1 is 255: FF in base 16 and eight ones in base
    // 2. Short results are filled with zeros to two digits, as in 0F and 00.
    EXPECT_EQ(CString("FF"), CCmExport::decToHex(static_cast<char>(-1), 16));
    EXPECT_EQ(CString("11111111"), CCmExport::decToHex(static_cast<char>(-1), 2));
    EXPECT_EQ(CString("00"), CCmExport::decToHex(0, 10));
}

} // namespace
