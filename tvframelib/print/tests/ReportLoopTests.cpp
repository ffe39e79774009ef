// The report engine's other two record loops: the rows of a report list in display order, and
// a loop without records that the report ends itself; column-definition rows and scripts.
#include "tvframelib/print/Print2Txt.h"
#include "tvframelib/print/PrintResource.h"

#include "platform/mfc/MsgBox.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/print/EktReport.h"

#include <gtest/gtest.h>

namespace {

class FileReport : public CPrint2Txt {
public:
    explicit FileReport(tv::test::TempDrives& drives) : m_drives(drives)
    {
        m_drives.MapDrive(u'C');
        m_strFileName = "C:\\out.txt";
        m_nLinesPerPage = 4;
    }
    QString Text() const { return QString(FromOem(m_drives.Read(QStringLiteral("C:\\out.txt")))); }
    tv::test::TempDrives& m_drives;
};

TEST(ReportLoops, AReportListPrintsItsRowsInDisplayOrderUnderItsTitles)
{
    tv::test::TempDrives drives;
    CDialog parent;
    ASSERT_TRUE(parent.CreateIndirect(PrintTemplate(IDD_EKTREPORT_FIND)));
    CGLListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 1001));
    list.InsertColumnEx(0, CString("Κωδ"));
    list.InsertColumnEx(1, CString("Περιγραφή"));
    list.InsertColumnEx(2, CString(""));
    const char* rows[][3] = {{"Α1", "ασπιρίνη", "x"}, {"Α2", "depon", "y"}, {"Α3", "ζάντακ", "z"}};
    for (int r = 0; r < 3; ++r) {
        list.InsertItem(r, CString(rows[r][0]));
        list.SetItemText(r, 1, CString(rows[r][1]));
        list.SetItemText(r, 2, CString(rows[r][2]));
    }
    int order[] = {1, 0, 2};
    list.SetColumnOrderArray(3, order);

    FileReport report(drives);
    report.m_bPrintRepHeader = FALSE;
    report.m_bFormFeed = FALSE;
    ASSERT_TRUE(report.Execute(&list));
    // Two lines of titles and two rows a page; a column without a title adds no underline.
    const QString page = QStringLiteral(" Περιγραφή Κωδ \r\n-------- -- \r\n");
    EXPECT_EQ(page + QStringLiteral(" ασπιρίνη Α1 x\r\n depon Α2 y\r\n") + page + QStringLiteral(" ζάντακ Α3 z\r\n\r\n"), report.Text());
    EXPECT_EQ(2, report.GetPageNum());
    list.DestroyWindow();
    parent.DestroyWindow();
}

// Counts to `last` in loop mode 3, the way a report without records ends itself.
class CountingReport : public FileReport {
public:
    using FileReport::FileReport;
    BOOL Print() override { return Execute(); }
    BOOL PrintPageHeader() override { return TRUE; }
    BOOL PrintLine(int bLast) override { return WriteLine(CString(bLast ? "τέλος" : "γραμμή ") + CString(QString::number(m_n))); }
    BOOL PrintMoveNext() override
    {
        if (++m_n > last)
            m_bContinue = FALSE;
        return m_n != failAt;
    }
    int m_n = 1;
    int last = 3;
    int failAt = 0;
};

TEST(ReportLoops, ALoopWithoutRecordsRunsUntilTheReportEndsIt)
{
    tv::test::TempDrives drives;
    CountingReport report(drives);
    report.m_nLinesPerPage = 10;
    report.m_bLastLineCall = TRUE;
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(QStringLiteral("γραμμή 1\r\nγραμμή 2\r\nγραμμή 3\r\nτέλος4\r\n\r\n\f"), report.Text());
    EXPECT_EQ(4, report.GetLineNum());

    CountingReport failing(drives);
    failing.failAt = 2;
    EXPECT_FALSE(failing.DoPreparePrint());
    EXPECT_EQ(QStringLiteral("γραμμή 1\r\n"), failing.Text());

    CountingReport stopped(drives);
    stopped.m_bContinue = FALSE;
    EXPECT_FALSE(stopped.Execute());  // nothing to run
}

TEST(ReportLoops, WithoutPageHeadersAPageStartsAtPositionZeroAndHoldsOneLineMore)
{
    tv::test::TempDrives drives;
    const struct {
        BOOL graphics;
        const char* expected;
    } cases[] = {{FALSE, "γραμμή 1\r\n<γραμμή 2\r\nγραμμή 3>\r\n\fγραμμή 4\r\n>\r\n\f"},
                 {TRUE, "<γραμμή 1\r\nγραμμή 2\r\nγραμμή 3>\r\n\f<γραμμή 4\r\n>\r\n\f"}};
    for (const auto& c : cases) {
        CountingReport report(drives);
        report.last = 4;
        report.m_nLinesPerPage = 2;
        report.m_bPrintPageHeader = FALSE;
        report.m_bGraphics = c.graphics;
        report.m_strSetup = "<";
        report.m_strReset = ">";
        ASSERT_TRUE(report.Execute());
        EXPECT_EQ(QString::fromUtf8(c.expected), report.Text()) << c.graphics;
    }
}

// Counts lines under a page header of two lines (the page's number and a rule) and above a
// page footer of one.
class PagedCountingReport : public CountingReport {
public:
    explicit PagedCountingReport(tv::test::TempDrives& drives) : CountingReport(drives)
    {
        m_nLinesPerPage = 7;
        m_nPageFooterLines = 1;
        m_strSetup = "<";
        m_strReset = ">";
        last = 22;  // four lines a page: the sixth page holds two and is filled up
    }
    BOOL PrintPageHeader() override
    {
        return WriteLine(CString("ΣΕΛΙΔΑ ") + CString(QString::number(GetPageNum() + 1))) && WriteLine(CString("-----"));
    }
    BOOL PrintPageFooter() override { return WriteLine(CString("συνέχεια")); }
};

TEST(ReportLoops, APageRangeWritesThoseOfTheWholeReportsPages)
{
    // The pages of a range are the whole report's pages: those outside it are laid out as they
    // would be printed, headers and footers included, and nothing of them is written.
    tv::test::TempDrives drives;
    const auto run = [&](int from, int to) {
        PagedCountingReport report(drives);
        report.m_nFromPage = from;
        report.m_nToPage = to;
        EXPECT_TRUE(report.Execute());
        EXPECT_EQ(6, report.GetPageNum()) << "every page is counted";
        return report.Text();
    };
    QStringList pages = run(0, 0).split(u'\f');
    ASSERT_EQ(pages.takeLast(), QString());
    ASSERT_EQ(6, pages.size());
    EXPECT_EQ(QStringLiteral("<ΣΕΛΙΔΑ 3\r\n-----\r\nγραμμή 9\r\nγραμμή 10\r\nγραμμή 11\r\nγραμμή 12\r\nσυνέχεια>\r\n"), pages[2]);
    const struct {
        int from;
        int to;
        int first;  // the whole report's pages written, counted from 0
        int count;
    } cases[] = {{1, 2, 1, 2}, {0, 0, 0, 6}, {4, 0, 4, 2}, {5, 5, 5, 1}, {3, 3, 3, 1}};
    for (const auto& c : cases) {
        QString expected;
        for (const QString& page : pages.mid(c.first, c.count))
            expected += page + QStringLiteral("\f");
        EXPECT_EQ(expected, run(c.from, c.to)) << c.from << "-" << c.to;
    }
}

TEST(ReportLoops, PageBuffersHoldTheFramedLinesUntilThePageIsWritten)
{
    tv::test::TempDrives drives;
    FileReport report(drives);
    report.m_bPrintPageHeader = FALSE;
    report.m_bBufferPage = TRUE;
    report.m_bBuffers = TRUE;
    report.m_nMainEmptyLines = 1;
    report.m_nLinesPerPage = 20;
    ASSERT_TRUE(report.OpenFile());
    EXPECT_TRUE(report.WriteLine(CString("κύρια"), CString(), TRUE, CString("αντίγραφο")));
    EXPECT_TRUE(report.WriteEmptyLines(1, CPrint2Txt::SectionDetail));
    EXPECT_EQ(CString("\n\n"), report.m_strBuffer);  // two empty lines collected
    EXPECT_TRUE(report.m_File.GetLength() == 0);
    EXPECT_TRUE(report.WriteDataOfPage());
    EXPECT_EQ(CString(), report.m_strPageBuffer);
    report.CloseFile();
    EXPECT_EQ(QStringLiteral("κύρια\r\n\r\n\r\nαντίγραφο\r\n\r\n"), report.Text());
}

TEST(ReportLoops, BoxPlaceholdersBecomeBoxCharactersBlanksOrStayForAWindowsPrinter)
{
    tv::test::TempDrives drives;
    const QByteArray line("\x0e\x11\x1f|\x1e");  // corner, line, corner, text, vertical line
    const struct {
        BOOL oem, graphics;
        QByteArray expected;
    } cases[] = {{TRUE, FALSE, QByteArray("\xda\xc4\xbf|\xb3\r\n")},
                 {FALSE, FALSE, QByteArray("   |\x20\r\n")},
                 {TRUE, TRUE, line + "\r\n"}};
    for (const auto& c : cases) {
        FileReport report(drives);
        report.m_bOEM = c.oem;
        report.m_bGraphics = c.graphics;
        report.m_bPrintPageHeader = FALSE;
        ASSERT_TRUE(report.OpenFile());
        EXPECT_TRUE(report.WriteLine(FromAnsi(line)));
        report.CloseFile();
        EXPECT_EQ(c.expected, drives.Read(QStringLiteral("C:\\out.txt"))) << c.oem << c.graphics;
        // the line writer's conversion is the main script's: a Windows-printer line turns its
        // graphics switch on, so its own box keywords give blanks from then on
        EXPECT_EQ(c.graphics, report.m_Script.IsGraphics()) << c.oem << c.graphics;
    }

    // A form line of the report's own script: Greek text goes to OEM bytes, its box keywords to
    // box characters, and a line after a Windows-printer line keeps its placeholders.
    FileReport report(drives);
    report.m_bPrintPageHeader = FALSE;
    ASSERT_TRUE(report.OpenFile());
    const CString form = report.m_Script.Evaluate(CString("#LV Ωμέγα #LV"), 0, 0);
    EXPECT_TRUE(report.WriteLine(form));
    report.m_bGraphics = TRUE;
    EXPECT_TRUE(report.WriteLine(form));
    report.m_bGraphics = FALSE;
    EXPECT_TRUE(report.WriteLine(form));
    report.CloseFile();
    ASSERT_EQ(2, QString(form).count(QChar(30)));
    ASSERT_TRUE(QString(form).contains(QStringLiteral("Ωμέγα")));
    QByteArray boxed = ToOem(form);
    boxed.replace('\x1e', '\xb3');
    const QByteArray placeholders = ToOem(form);
    EXPECT_EQ(boxed + "\r\n" + placeholders + "\r\n" + placeholders + "\r\n", drives.Read(QStringLiteral("C:\\out.txt")));
}

TEST(ReportLoops, ScriptsAndColumnDefinitionRows)
{
    tv::test::TempDrives drives;
    FileReport report(drives);
    report.m_nOutputMode = ID_PRINTOUT_FILE;
    CStringList defs;
    defs.AddTail(CString("#COL_HEADER=[Ημ/νία]#COL_LENGTH=[10]KPP_ORI_PED=[2]#FL_TYPE=[DATE]"));
    defs.AddTail(CString("#COL_HEADER=[Ποσό]#COL_LENGTH=[6]KPP_ORI_PED=[1]#FL_TYPE=[NUMERIC]#FL_MASK_TYPE=[999]"));
    defs.AddTail(CString("#COL_HEADER=[Άλλο]#COL_LENGTH=[4]KPP_ORI_PED=[3]#FL_TYPE=[MEMO]"));
    EXPECT_EQ(CString("   Ημ/νία    Ποσό  Άλλο"), report.SetOriPedHeader(defs, CString()));
    EXPECT_EQ(CString(" ========== ====== ===="), report.SetOriPedHeader(defs, CString("=")));

    drives.Write(QStringLiteral("C:\\script.txt"), ToAnsi(CString("Αρχή @PAGE\r\nτέλος\r\n")));
    CString text("πριν");
    report.LoadScript(text, CString("C:\\script.txt"));
    EXPECT_EQ(CString("πριν\nΑρχή @PAGE\nτέλος"), text);
    QStringList boxes;
    tv::SetMessageBoxResponder([&](const tv::MessageBoxRequest& request) {
        boxes << QString(request.text);
        return IDOK;
    });
    report.LoadScript(text, CString("C:\\missing.txt"));
    tv::SetMessageBoxResponder({});
    EXPECT_EQ(QStringList{QStringLiteral("Το αρχείο δεν μπορεί να ανοίξει.")}, boxes);
    EXPECT_EQ(CString("πριν\nΑρχή @PAGE\nτέλος"), text);
}

} // namespace
