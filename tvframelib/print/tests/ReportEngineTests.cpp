// The report engine over a recordset on both back-ends: the print file's bytes (set-up and
// reset sequences, CR LF, form feeds, OEM text), the companion file, the export, the hooks'
// order and their FALSE, a stop in the middle of a run, and the page rules.
#include "tvframelib/print/tests/PrintTestSupport.h"
#include "tvframelib/print/tests/ReportFixture.h"

#include "tests/support/AdoTestDb.h"
#include "tests/support/TempDrives.h"

#include "platform/win32/Path.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using tv::test::StockReport;

// The quantities add up to 10 + 5 + 7 + 3 = 25, the total the report footer prints.
const tv::test::Item kItems[] = {{"Α01", "ασπιρίνη", 10}, {"Α02", "DEPON", 5}, {"Β01", "panadol", 7}, {"Β02", "ζάντακ", 3}};
const char* const kTitle = "  Κωδ    Περιγραφή   Ποσ";
// Each column is a blank and then its value, padded to widths 5, 12 and 4 with the quantity
// aligned right. The labels in kTitle are centred in the same widths.
const char* const kRows[] = {" Α01   ασπιρίνη       10", " Α02   DEPON           5", " Β01   panadol         7", " Β02   ζάντακ          3"};

QByteArray Oem(const char* text) { return ToOem(CString(text)); }

class ReportEngine : public tv::test::ItemsDbTest {
protected:
    void SetUp() override
    {
        ItemsDbTest::SetUp();
        if (IsSkipped())
            return;
        for (const auto& item : kItems)
            AddItem(item);
    }
    // A report writing C:\Print\out.txt for the printer EPSON, five lines a page.
    void Prepare(StockReport& report, UINT mode = ID_PRINTOUT_FILE)
    {
        report.m_nOutputMode = mode;
        report.m_strPrinterCode = "EPSON";
        report.m_strFileName = "C:\\Print\\out.txt";
        report.m_strXnfFileName = "C:\\Print\\out.XNF";
        // The export gets a page length the four items can't reach, so no page break falls among
        // its rows.
        report.m_nLinesPerPage = mode == ID_PRINTOUT_EXPORT ? 65535 : 5;
        m_drives.Write(QStringLiteral("C:\\Print\\keep"), QByteArray());
    }
    QByteArray Out() const { return m_drives.Read(QStringLiteral("C:\\Print\\out.txt")); }
};

TEST_P(ReportEngine, WritesPagesWithTheSequencesOfThePrinterAndFormFeeds)
{
    StockReport report(Connection());
    Prepare(report);
    ASSERT_TRUE(report.DoPreparePrint());
    // Five lines fill page 1: title, report header and three rows. The reset sequence goes in
    // front of the CR LF of the page's last line, then the form feed follows. On the last page the
    // total already has its CR LF, so the reset stands on a line of its own.
    const QByteArray expected = QByteArray(tv::test::kSetup) + Oem(kTitle) + "\r\n" + Oem("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ") + "\r\n" + Oem(kRows[0]) +
                                "\r\n" + Oem(kRows[1]) + "\r\n" + Oem(kRows[2]) + tv::test::kReset + "\r\n\f" + tv::test::kSetup + Oem(kTitle) +
                                "\r\n" + Oem(kRows[3]) + "\r\n" + Oem("ΣΥΝΟΛΟ25") + "\r\n" + tv::test::kReset + "\r\n\f";
    EXPECT_EQ(expected, Out());
    // The log follows the order in which the hooks are entered, not the order in the file: RH
    // comes before PH1 although the title is printed above the report header. The last page ends
    // with RF and logs no PF.
    EXPECT_EQ((QStringList{"RH", "PH1", "L1", "L2", "L3", "PF", "L4", "PH2", "RF"}), report.calls);
    EXPECT_EQ(2, report.GetPageNum());
    // The line number counts the four records of the run; page 2 alone has three printed lines,
    // the title, one row and the total.
    EXPECT_EQ(4, report.GetLineNum());
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\out.XNF"))));  // only the preview has one

    // Windows text (not OEM), no form feeds, no definition: 1253 bytes, no 0x0C anywhere.
    StockReport ansi(Connection());
    Prepare(ansi);
    // This must come after Prepare, which sets the code to EPSON.
    ansi.m_strPrinterCode.Empty();
    ansi.m_bOEM = FALSE;
    ansi.m_bFormFeed = FALSE;
    ASSERT_TRUE(ansi.DoPreparePrint());
    EXPECT_TRUE(Out().startsWith(ToAnsi(CString(kTitle)) + "\r\n" + ToAnsi(CString("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ")) + "\r\n"));
    EXPECT_FALSE(Out().contains('\f'));
    // The CR LF of the closing reset line is written even when there is neither a reset sequence
    // nor a form feed, hence the two line ends after the total.
    EXPECT_TRUE(Out().endsWith(ToAnsi(CString("ΣΥΝΟΛΟ25")) + "\r\n\r\n"));
}

TEST_P(ReportEngine, ThePreviewModeWritesTheCompanionFileLineForLine)
{
    StockReport report(Connection());
    Prepare(report, ID_PRINTOUT_PREVIEW);
    report.m_bXnfFile = TRUE;
    ASSERT_TRUE(report.DoPreparePrint());
    // Each printed line has one line in the companion file, here a tag or the item's code, and the
    // form feeds fall at the same page ends. Its text is in the Windows code page while the print
    // file is in the OEM one.
    QByteArray xnf = "title\r\nhead\r\n" + ToAnsi(CString("Α01")) + "\r\n" + ToAnsi(CString("Α02")) + "\r\n" + ToAnsi(CString("Β01")) +
                     "\r\n\ftitle\r\n" + ToAnsi(CString("Β02")) + "\r\ntotal\r\n\f";
    EXPECT_EQ(xnf, m_drives.Read(QStringLiteral("C:\\Print\\out.XNF")));
    // The preview loads no printer definition: no control sequences, the same pages.
    EXPECT_TRUE(Out().startsWith(Oem(kTitle) + "\r\n"));
    EXPECT_EQ(2, Out().count('\f'));
}

TEST_P(ReportEngine, TheExportDropsHeaderLinesAndSeparatesColumnsByTabs)
{
    StockReport report(Connection());
    Prepare(report, ID_PRINTOUT_EXPORT);
    report.m_bXnfFile = TRUE;  // never outside the preview
    ASSERT_TRUE(report.DoPreparePrint());
    QByteArray expected;
    // The tab replaces the blank before each column, the first included, but the values keep their
    // padding to the field width.
    for (const char* row : {"\tΑ01  \tασπιρίνη    \t  10", "\tΑ02  \tDEPON       \t   5", "\tΒ01  \tpanadol     \t   7", "\tΒ02  \tζάντακ      \t   3"})
        expected += Oem(row) + "\r\n";
    // The total is still written, while the title, the report header, the printer's sequences and
    // the form feeds are absent even though a printer code is set.
    EXPECT_EQ(expected + Oem("ΣΥΝΟΛΟ25") + "\r\n", Out());
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\out.XNF"))));
}

TEST_P(ReportEngine, AHookThatFailsEndsTheRunAtOnceAndAStopEndsTheRecords)
{
    StockReport failing(Connection());
    Prepare(failing);
    // The second record's hook is logged and then fails, so L2 is in the calls but its row is not
    // in the file.
    failing.failAt = 2;
    EXPECT_FALSE(failing.DoPreparePrint());
    EXPECT_EQ((QStringList{"RH", "PH1", "L1", "L2"}), failing.calls);  // no footer, no eject
    // The output stops after the first row, without the reset sequence or a form feed.
    EXPECT_EQ(QByteArray(tv::test::kSetup) + Oem(kTitle) + "\r\n" + Oem("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ") + "\r\n" + Oem(kRows[0]) + "\r\n", Out());
    // Windows refuses to delete a file that is open without delete sharing, so the removal shows
    // that a failed run also releases its file. It also means the bytes checked below can't be
    // left over from this run.
    EXPECT_TRUE(QFile::remove(tv::NativePath(QStringLiteral("C:\\Print\\out.txt"))));  // closed

    // A stop asked for while record 2 is printed: its line and every later write fail.
    StockReport stopped(Connection());
    Prepare(stopped);
    stopped.stopAt = 2;
    EXPECT_FALSE(stopped.DoPreparePrint());
    EXPECT_EQ((QStringList{"RH", "PH1", "L1", "L2"}), stopped.calls);
    EXPECT_FALSE(stopped.m_bContinue);
    EXPECT_FALSE(Out().contains(Oem(kRows[1])));
}

TEST_P(ReportEngine, PageFootersFillTheEndOfEachPageAndEjectPadsTheLastOne)
{
    StockReport report(Connection());
    Prepare(report);
    // One of the six lines is kept for the footer. Page 1 is therefore the title, four rows and
    // the footer, with no room left for the total.
    report.m_nLinesPerPage = 6;
    report.m_nPageFooterLines = 1;
    report.m_bPrintRepHeader = FALSE;
    ASSERT_TRUE(report.DoPreparePrint());
    const QByteArray foot = Oem("--- συνέχεια ---") + tv::test::kReset + "\r\n\f";
    const QByteArray page1 = QByteArray(tv::test::kSetup) + Oem(kTitle) + "\r\n" + Oem(kRows[0]) + "\r\n" + Oem(kRows[1]) + "\r\n" +
                             Oem(kRows[2]) + "\r\n" + Oem(kRows[3]) + "\r\n" + foot;
    // Page 2: the total, then empty lines up to the footer.
    const QByteArray page2 = QByteArray(tv::test::kSetup) + Oem(kTitle) + "\r\n" + Oem("ΣΥΝΟΛΟ25") + "\r\n\r\n\r\n\r\n" + foot;
    EXPECT_EQ(page1 + page2, Out());
    EXPECT_EQ(2, report.GetPageNum());
}

TEST_P(ReportEngine, AnEmptyRecordsetGivesHeaderAndFooterOrAnEmptyFile)
{
    Exec(QStringLiteral("DELETE FROM ITEMS"));
    StockReport report(Connection());
    Prepare(report);
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(QByteArray(tv::test::kSetup) + Oem(kTitle) + "\r\n" + Oem("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ") + "\r\n" + Oem("ΣΥΝΟΛΟ0") + "\r\n" +
                  tv::test::kReset + "\r\n\f",
              Out());
    // Without records the page header still appears, because the report header has to be printed
    // on some page.
    EXPECT_EQ((QStringList{"RH", "PH1", "RF"}), report.calls);

    StockReport silent(Connection());
    Prepare(silent);
    silent.m_bPrintRepHeader = FALSE;
    silent.m_bPrintRepFooter = FALSE;
    ASSERT_TRUE(silent.DoPreparePrint());
    // The same path held the previous report, so the empty result also shows that a run starts the
    // file afresh. No line is printed, so no page is opened, and even the printer's set-up
    // sequence is missing.
    EXPECT_EQ(QByteArray(), Out());
    EXPECT_EQ(0, silent.GetPageNum());
}

TEST_P(ReportEngine, ValueRowsFieldVariablesAndPicturesFromARecordset)
{
    Exec(QStringLiteral("CREATE TABLE VALS (N int, ORI_CODE varchar(5), KPP_ORI_PED varchar(3), VALUE_PED varchar(20), AMOUNT float)"));
    Exec(QStringLiteral("INSERT INTO VALS VALUES (1, 'A', '1', '12,50', 1234567.5)"));
    Exec(QStringLiteral("INSERT INTO VALS VALUES (2, 'A', '2', '01/02/2026', 2)"));
    Exec(QStringLiteral("INSERT INTO VALS VALUES (3, 'B', '1', '9', 3)"));
    // This row repeats code A and value 1 after the rows of B. Its 99 must not replace the 12,50
    // of the first run.
    Exec(QStringLiteral("INSERT INTO VALS VALUES (4, 'A', '1', '99', 4)"));
    StockReport report(Connection());
    report.m_GenData.SetConnectionPtr(Connection());
    // ORDER BY N keeps the two runs of A apart, and a static cursor can move backwards as well as
    // forwards.
    ASSERT_TRUE(report.m_GenData.ADOOpenRecordset(CString("SELECT ORI_CODE, KPP_ORI_PED, VALUE_PED, AMOUNT FROM VALS ORDER BY N"), adOpenStatic));

    CString line("Κωδ @ORI_CODE τιμή @VALUE_PED τέλος @AMOUNT");
    report.ParseFlds(&line, report.m_GenData.GetRecordsetPtr().GetInterfacePtr());
    EXPECT_EQ(CString("Κωδ A τιμή 12,50 τέλος @AMOUNT"), line);  // a variable without a blank after it stays

    int len = 0;
    CString picture("9.99");
    report.GetMaxColLen(CString("AMOUNT"), len, picture);
    // The picture grows to fit the largest amount: 1234567.5 is printed as 1,234,567.50, which
    // takes 12 characters.
    EXPECT_EQ(CString("9,999,999.99"), picture);
    EXPECT_EQ(12, len);
    len = 3;
    report.GetMaxColLen(CString("VALUE_PED"), len);
    // The length passed in is raised to the longest value, the 10 characters of 01/02/2026 in the
    // second row.
    EXPECT_EQ(10, len);

    // Only the first run of a code's rows counts; the rows end after it.
    CStringList defs;
    defs.AddTail(CString("#COL_LENGTH=[12]KPP_ORI_PED=[2]#FL_TYPE=[DATE]"));
    defs.AddTail(CString("#COL_LENGTH=[6]KPP_ORI_PED=[1]#FL_TYPE=[NUMERIC]"));
    defs.AddTail(CString("#COL_LENGTH=[3]KPP_ORI_PED=[7]#FL_TYPE=[CHARACTER]"));
    // The definitions set the order of the columns, not the rows. Each gives a blank and its
    // width: 12 with the date centred, 6 with one blank before 12,50, and 3 left empty because A
    // has no row for 7. That makes 13 + 7 + 4 = 24 characters.
    EXPECT_EQ(CString("  01/02/2026   12,50    "), report.SetOriPedLine(&report.m_GenData, defs, CString("A")));
    // The call leaves the recordset on the first row after the run, so a caller can go on with the
    // next code from there.
    EXPECT_EQ(CString("B"), report.m_GenData.GetStrField(CString("ORI_CODE")));
    // A code without rows gives an empty string, not a line of blanks.
    EXPECT_EQ(CString(), report.SetOriPedLine(&report.m_GenData, defs, CString("Z")));
}

TV_INSTANTIATE_BACKENDS(ReportEngine);

} // namespace
