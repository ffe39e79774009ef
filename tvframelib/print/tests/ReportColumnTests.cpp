// Report columns and values by output mode, the slicing and classification helpers, the
// standard page header, variables of header lines and the list-mode hooks.
#include "tvframelib/print/Print2Txt.h"

#include "platform/win32/Clock.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace {

// Opens the engine's protected counters to the tests.
class ProbeReport : public CPrint2Txt {
public:
    using CPrint2Txt::m_mapColumns;
    using CPrint2Txt::m_nPage;
    using CPrint2Txt::m_nPageRecords;
    using CPrint2Txt::m_nRecords;
};

// The alignment is 0 for left, 1 for centre and 2 for right, as the padding cases below show.
CPrint2Txt::FLDINFO Field(int width, int align)
{
    CPrint2Txt::FLDINFO f;
    f.nWidth = width;
    f.nAlign = align;
    return f;
}

TEST(ReportColumns, AColumnIsItsSeparatorAndValueByOutputMode)
{
    // The mode decides what stands before the value. The export puts a tab in place of the given
    // separator unless it goes to Word, while the e-mail and Crystal preview modes yield nothing,
    // not even the value.
    const struct {
        UINT mode;
        BOOL xls, word;
        const char* expected;
    } cases[] = {{ID_PRINTOUT_PREVIEW, FALSE, FALSE, "|abc"},  {ID_PRINTOUT_DOTMATRIX, FALSE, FALSE, "|abc"},
                 {ID_PRINTOUT_GRAPHIC, FALSE, FALSE, "|abc"},  {ID_PRINTOUT_FILE, FALSE, FALSE, "|abc"},
                 {ID_PRINTOUT_EXPORT, FALSE, FALSE, "\tabc"},  {ID_PRINTOUT_EXPORT, FALSE, TRUE, "|abc"},
                 {ID_PRINTOUT_EMAIL, FALSE, FALSE, ""},        {ID_PRINTOUT_CRYSTAL_PREVIEW, FALSE, FALSE, ""}};
    for (const auto& c : cases) {
        ProbeReport report;
        report.m_nOutputMode = c.mode;
        report.m_bToWord = c.word;
        EXPECT_EQ(CString(c.expected), report.AddColumn(CString("abc"), 1, CString("|"))) << c.mode;
    }
    ProbeReport report;
    // With 0 as the second argument the separator is left out and the value stays.
    EXPECT_EQ(CString("abc"), report.AddColumn(CString("abc"), 0, CString("|")));
    // Keyed columns: only a key switched on with "1" prints, a "0" adds not even its separator.
    CPrint2Txt::LoadMap(CString("QTY 1, PRICE 0 ,ΠΕΡ 1"), report.m_mapColumns);
    // The blanks around the keys and commas of the list are not part of the keys, so QTY, PRICE
    // and ΠΕΡ are found as written here.
    EXPECT_EQ(CString(" 5"), report.AddColumn(CString("QTY"), CString("5"), 1, CString(" ")));
    EXPECT_EQ(CString(" Χ"), report.AddColumn(CString("ΠΕΡ"), CString("Χ"), 1, CString(" ")));
    EXPECT_EQ(CString(), report.AddColumn(CString("PRICE"), CString("9"), 1, CString(" ")));
    // A key the map does not hold behaves like one switched off.
    EXPECT_EQ(CString(), report.AddColumn(CString("MISSING"), CString("9"), 1, CString(" ")));
}

TEST(ReportColumns, ValuesArePaddedOrCutToTheFieldWidth)
{
    // When centring leaves an odd number of blanks, the extra one goes to the left: "ab" in 5 gets
    // two before and one after. Text that is too long loses its end even when aligned right, and a
    // zero or negative width gives an empty string.
    const struct {
        const char* text;
        int width, align;
        const char* expected;
    } cases[] = {{"ab", 5, 0, "ab   "},      {"ab", 5, 2, "   ab"},   {"ab", 5, 1, "  ab "},  {"αβγδεζ", 4, 0, "αβγδ"},
                 {"αβγδεζ", 4, 2, "αβγδ"},   {"x", 0, 0, ""},          {"x", -3, 2, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CString(c.expected), CPrint2Txt::Pad(CString(c.text), Field(c.width, c.align))) << c.text << " " << c.width;

    ProbeReport report;
    CPrint2Txt::FLDINFO f = Field(6, 0);
    f.strPrnLabel = "Ποσ";
    // The header is centred although the field is aligned left: one separator blank, then two
    // blanks, the label and one blank fill the width of 6.
    EXPECT_EQ(CString("   Ποσ "), report.AddColumnHeader(f));
    // The rule lines carry the same leading blank as the header, 7 characters in all, so the
    // columns stay in line.
    EXPECT_EQ(CString(" ------"), report.AddColumnDash(f));
    EXPECT_EQ(CString(" ======"), report.AddColumnChar(f, CString("=")));
    EXPECT_EQ(CString("      "), report.GetDateFieldValue(f, SYSTEMTIME{}));  // the empty date prints as blanks
}

TEST(ReportColumns, ValueLinesAndSlices)
{
    const CString two("πρώτη\nδεύτερη\n");
    EXPECT_EQ(CString("πρώτη"), CPrint2Txt::GetValueLine(two, 0));
    EXPECT_EQ(CString("δεύτερη"), CPrint2Txt::GetValueLine(two, 1));
    // The line break at the end of the text does not open a third line with content; an index past
    // the end or below zero gives an empty string.
    EXPECT_EQ(CString(), CPrint2Txt::GetValueLine(two, 2));
    EXPECT_EQ(CString(), CPrint2Txt::GetValueLine(two, -1));
    // With a width the text is cut into slices counted from 0, and slice 1 starts at 1 * 3 = 3.
    // Ten characters give slices 0 to 3, the last holding only "j".
    EXPECT_EQ(CString("def"), CPrint2Txt::GetValueLine(CString("abcdefghij"), 3, 1));
    EXPECT_EQ(CString("j"), CPrint2Txt::GetValueLine(CString("abcdefghij"), 3, 3));
    EXPECT_EQ(CString(), CPrint2Txt::GetValueLine(CString("abcdefghij"), 3, 4));
    // A width of 0 is answered with an empty string.
    EXPECT_EQ(CString(), CPrint2Txt::GetValueLine(CString("abc"), 0, 0));
}

TEST(ReportColumns, VariantsAreClassifiedByKind)
{
    EXPECT_EQ(1, CPrint2Txt::VarValue(_variant_t(-7L)).nType);
    EXPECT_EQ(-7, CPrint2Txt::VarValue(_variant_t(-7L)).lVal);
    // A BYTE is classed as unsigned, so 200 stays 200 and does not turn into -56.
    EXPECT_EQ(2, CPrint2Txt::VarValue(_variant_t(BYTE(200))).nType);
    EXPECT_EQ(200u, CPrint2Txt::VarValue(_variant_t(BYTE(200))).ulVal);
    EXPECT_EQ(5, CPrint2Txt::VarValue(_variant_t(1.5f)).nType);
    EXPECT_DOUBLE_EQ(2.25, CPrint2Txt::VarValue(_variant_t(2.25)).dblVal);
    EXPECT_EQ(CString("κείμενο"), CPrint2Txt::VarValue(_variant_t("κείμενο")).strVal);
    // A true variant holds VARIANT_TRUE, which is -1, so comparing the value with 1 would fail.
    EXPECT_EQ(-1, CPrint2Txt::VarValue(_variant_t(true)).boolVal);
    EXPECT_EQ(8, CPrint2Txt::VarValue(_variant_t(true)).nType);
    const CPrint2Txt::VarResult none = CPrint2Txt::VarValue(_variant_t::Null());
    EXPECT_EQ(0, none.nType);
    EXPECT_EQ(CString(), none.strVal);
}

TEST(ReportHeaders, TheStandardHeaderAndTheCounterVariables)
{
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    // The clock is fixed so that the printed date and time can be compared as text. The source is
    // global and is reset at the end of the test.
    tv::SetClockSource([] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)); });
    ProbeReport report;
    report.m_strTitle = "Κατάσταση";
    report.m_strFileName = "C:\\out.txt";
    report.m_nLinesPerPage = 10;
    report.m_bPrintPageHeader = FALSE;  // the header's own line only
    ASSERT_TRUE(report.OpenFile());
    EXPECT_TRUE(report.PrintStandardPageHeader());
    // The first header was written without a line width and holds only title and page. With 60 the
    // date and time are added and the line is filled to exactly that width.
    report.m_nLineWidth = 60;
    EXPECT_TRUE(report.PrintStandardPageHeader());
    // The file is closed before its bytes are read back.
    report.CloseFile();
    const QStringList lines = QString(FromOem(drives.Read(QStringLiteral("C:\\out.txt")))).split(QStringLiteral("\r\n"));
    EXPECT_EQ(QStringLiteral("Κατάσταση - Σελ.     1"), lines.value(0));
    EXPECT_EQ(60, lines.value(1).size());
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("Κατάσταση - Σελ.     1"))) << lines.value(1).toStdString();
    EXPECT_TRUE(lines.value(1).endsWith(QStringLiteral(" 14:05 - Σελ.     1"))) << lines.value(1).toStdString();

    // The page counter holds the pages already finished, so @PAGE prints 2 + 1 = 3; the header
    // above likewise shows page 1 with the counter untouched.
    report.m_nPage = 2;
    report.m_nPageRecords = 4;
    report.m_nRecords = 24;
    CString line("@PDATE @PTIME σελ.@PAGE @LLINE/@PLINE @page");
    report.ParseLine(&line);
    // @LINE is the record within the page and @PLINE the record within the run. @PTIME separates
    // with slashes, unlike the header's 14:05, and names are case-sensitive, so @page stays.
    EXPECT_EQ(CString("09/03/26 14/05/07 σελ.3 4/24 @page"), line);
    tv::SetClockSource({});
}

} // namespace
