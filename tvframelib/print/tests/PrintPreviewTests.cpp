// The print preview on a print file: paging, zoom, search, the line messages to the owner,
// the file errors, and a running report's hand-off of pages.
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/PrintResource.h"
#include "tvframelib/print/tests/PrintTestSupport.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Path.h"
#include "platform/win32/Sync.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/lists/ListsIds.h"

#include <QtCore/QFile>

#include <atomic>
#include <gtest/gtest.h>

namespace {

// Answers every message box with OK and keeps its text.
class RecordedBoxes {
public:
    // Installs a responder that writes into this object, so the object must stay in place and
    // alive until its destructor runs.
    RecordedBoxes()
    {
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& request) {
            texts << QString(request.text);
            return IDOK;
        });
    }
    // Puts an empty responder in place instead of the one that was there before, so two of these
    // must not overlap: the end of the inner one would also silence the outer one.
    ~RecordedBoxes() { tv::SetMessageBoxResponder({}); }
    QStringList texts;
};

// The owner window of a preview: keeps the line messages it receives.
class RecordingOwner : public CDialog {
public:
    // Takes the three line messages and answers 0; everything else goes on to CDialog, so the
    // window still behaves as an ordinary dialog.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TARVO_REPENTER || message == WM_TARVO_REPCTRLENTER || message == WM_TARVO_REPLINEINFO) {
            // Keeps the message as its hexadecimal distance from WM_APP, a colon and the text.
            // lParam is read as a zero-terminated UTF-16 string and copied here, so the sender's
            // buffer has to live only as long as the call.
            received << QStringLiteral("%1:%2").arg(message - WM_APP, 0, 16).arg(QString::fromUtf16(reinterpret_cast<LPCTSTR>(lParam)));
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    QStringList received;
};

// Holds a preview that has no window yet. A test first sets what it needs on m_preview, such as a
// report, an owner or a first page, and then calls Open.
class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.MapDrive(u'C');
        tv::test::UseFixturePrinter();
        m_drives.Write(QStringLiteral("C:\\Print\\report.txt"), tv::test::PrintFileBytes(tv::test::FixturePages()));
        m_drives.Write(QStringLiteral("C:\\Print\\report.XNF"), tv::test::CompanionBytes(tv::test::FixturePages()));
    }
    // A test may have closed the preview already, so the window is destroyed only if it still
    // exists. The printer definitions are static session data and would otherwise be seen by the
    // next test.
    void TearDown() override
    {
        if (m_preview.GetSafeHwnd())
            m_preview.DestroyWindow();
        CTVSession::m_saPrtSetup.RemoveAll();
    }
    // Sets the fields before the window is created, because creation itself loads the file: the
    // page count and the list are ready when Open returns. The companion path is the same whatever
    // file is named. A failed assertion ends Open only, not the test that called it.
    void Open(const char* file = "C:\\Print\\report.txt")
    {
        m_preview.m_strFileName = file;
        m_preview.m_strXnfFileName = "C:\\Print\\report.XNF";
        m_preview.m_strPrinterCode = "EPSON";
        m_preview.m_strTitle = "Κίνηση αποθήκης";
        m_preview.m_File.m_nOpenRetryMs = 0;
        ASSERT_TRUE(m_preview.CreateIndirect(PrintTemplate(IDD_EKTREPORT)));
    }
    // The status the preview shows whenever the pointer rests on no bar button.
    QString Status()
    {
        CString idle;
        m_preview.GetIdleMessage(idle);
        return QString(idle);
    }
    // Trims both ends, so the tests compare the text of a row without its padding.
    QString Line(int row) { return QString(m_preview.m_List.GetItemText(row, 0)).trimmed(); }
    // SendMessage returns after the command has been handled, so a test can check the page or the
    // list on its next line.
    void Command(UINT id) { m_preview.SendMessage(WM_COMMAND, id); }

    // Declared before m_preview, so it is destroyed after it and the mapped drive outlives the
    // preview.
    tv::test::TempDrives m_drives;
    CEktReport m_preview;
};

TEST_F(PrintPreview, ShowsTheFileAtOncePagesThroughItAndKeepsIt)
{
    Open();
    EXPECT_FALSE(m_preview.m_bWaiting);
    CString title;
    m_preview.GetWindowText(title);
    EXPECT_EQ(QStringLiteral("Προεπισκόπηση Εκτύπωσης"), QString(title));
    EXPECT_EQ(3, m_preview.GetPageCount());
    // Page 1 has three printed lines. The fourth row is the empty text between the last line break
    // and the form feed of page 2.
    ASSERT_EQ(4, m_preview.m_List.GetItemCount());
    EXPECT_EQ(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ"), Line(0));
    // In the file this line stands between the compressed-print codes and ends with the reset
    // sequence; the match shows that all of them were stripped.
    EXPECT_EQ(QStringLiteral("ασπιρίνη 500"), Line(2));
    EXPECT_EQ(QStringLiteral("Σελίδα 1 / 3\nΚίνηση αποθήκης"), Status());

    // Each row gives the page expected after its command, and starts from the page the row before
    // left. From page 1: next 2, end 3, next stays at 3, previous 2, begin 1, previous stays at 1,
    // print leaves 1.
    const struct {
        UINT command;
        int page;
    } steps[] = {{ID_EKT_NEXTPAGE, 2}, {ID_EKT_END, 3}, {ID_EKT_NEXTPAGE, 3}, {ID_EKT_PREVPAGE, 2},
                 {ID_EKT_BEGIN, 1},    {ID_EKT_PREVPAGE, 1}, {ID_EKT_PRINT, 1}};
    for (const auto& s : steps) {
        Command(s.command);
        EXPECT_EQ(s.page, m_preview.m_nCurPage) << s.command;
    }
    EXPECT_TRUE(m_preview.IsCommandDisabled(ID_EKT_PRINT));  // nothing to print again without a report
    // PageDown and PageUp pressed in the list page the preview; other keys stay the list's.
    EXPECT_EQ(1, m_preview.SendMessage(WM_GLL_KEYFIRST, VK_NEXT, 0));
    // The answer 1 means the preview used the key itself; 0 leaves the key to the list.
    EXPECT_EQ(2, m_preview.m_nCurPage);
    EXPECT_EQ(QStringLiteral("DEPON 500MG"), Line(1));
    EXPECT_EQ(QStringLiteral("Σελίδα 2 / 3\nΚίνηση αποθήκης"), Status());
    // With 1 as lParam the same key is not taken and the page stays 2, which is why the VK_PRIOR
    // below ends on page 1.
    EXPECT_EQ(0, m_preview.SendMessage(WM_GLL_KEYFIRST, VK_NEXT, 1));
    EXPECT_EQ(0, m_preview.SendMessage(WM_GLL_KEYFIRST, VK_DOWN, 0));
    EXPECT_EQ(1, m_preview.SendMessage(WM_GLL_KEYFIRST, VK_PRIOR, 0));
    EXPECT_EQ(1, m_preview.m_nCurPage);

    // Enter never closes it; Esc does, and the file stays.
    m_preview.SendMessage(WM_COMMAND, IDOK);
    EXPECT_TRUE(m_preview.IsWindowVisible());
    m_preview.SendMessage(WM_COMMAND, IDCANCEL);
    // This preview has no report. One that belongs to a report removes its files on closing, as
    // the test of the running report shows.
    EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\report.txt"))));
}

TEST_F(PrintPreview, TheFirstPageAskedForIsCappedAtThePageCount)
{
    // Has to be set before Open, since the page is chosen while the file loads. 9 is more than the
    // three pages of the file, so page 3 is shown.
    m_preview.m_nFirstPage = 9;
    Open();
    EXPECT_EQ(3, m_preview.m_nCurPage);
    EXPECT_EQ(QStringLiteral("Τρίτη σελίδα"), Line(0));
}

TEST_F(PrintPreview, ZoomGoesFromNineToTwentyFiveInStepsOfTwo)
{
    Open();
    // Goes through m_pFont on each call, so it reads the font in use at that moment, also after a
    // zoom.
    auto face = [&] {
        LOGFONT lf = {};
        m_preview.m_pFont->GetLogFont(&lf);
        return QString::fromUtf16(lf.lfFaceName);
    };
    EXPECT_EQ(QStringLiteral("Courier"), face());
    // Seven steps of two make 14, enough to reach 25 from a start of 11 or more; a step at the
    // limit changes nothing.
    for (int i = 0; i < 7; ++i)
        Command(ID_EKT_ZOOMIN);
    // Heights are negative, as LOGFONT takes them for a character height, so larger text has the
    // smaller number.
    EXPECT_EQ(-25, m_preview.m_nFontHeight);
    EXPECT_TRUE(m_preview.IsCommandDisabled(ID_EKT_ZOOMIN));
    EXPECT_EQ(QStringLiteral("Courier New"), face());
    // From 25 down to 9 takes eight steps, so the ninth command meets the limit and must leave the
    // height at 9.
    for (int i = 0; i < 9; ++i)
        Command(ID_EKT_ZOOMOUT);
    EXPECT_EQ(-9, m_preview.m_nFontHeight);
    EXPECT_TRUE(m_preview.IsCommandDisabled(ID_EKT_ZOOMOUT));
    EXPECT_FALSE(m_preview.IsCommandDisabled(ID_EKT_ZOOMIN));
    // Two steps up from 9 give 13. The face goes with the size: Courier here and at the opening
    // size, Courier New at 25.
    Command(ID_EKT_ZOOMIN);
    Command(ID_EKT_ZOOMIN);
    EXPECT_EQ(-13, m_preview.m_nFontHeight);
    EXPECT_EQ(QStringLiteral("Courier"), face());
    // Zooming must lose neither the page nor any of its four rows.
    EXPECT_EQ(1, m_preview.m_nCurPage);
    EXPECT_EQ(4, m_preview.m_List.GetItemCount());
}

TEST_F(PrintPreview, SearchFindsTextOnLaterPagesWrapsAndSaysWhenItIsNowhere)
{
    Open();
    RecordedBoxes boxes;
    // The text is trimmed and put in capitals before it is kept, so "depon  " becomes "DEPON" and
    // is found in "DEPON 500MG", the second row of page 2.
    EXPECT_TRUE(m_preview.Search(CString("depon  ")));
    EXPECT_EQ(CString("DEPON"), m_preview.m_strSearch);
    EXPECT_EQ(2, m_preview.m_nCurPage);
    EXPECT_EQ(1, m_preview.m_List.GetFocusedItem());
    // The same page again from the line after the mark, then the next pages, then page 1.
    EXPECT_TRUE(m_preview.Search(CString("σελίδα")));
    // The mark is on row 1 of page 2. The word also stands in row 0 of that page, but that is
    // before the mark, so the hit is row 0 of page 3.
    EXPECT_EQ(3, m_preview.m_nCurPage);
    EXPECT_EQ(0, m_preview.m_List.GetFocusedItem());
    EXPECT_TRUE(m_preview.Search(CString("φαρμακειου")));
    // Page 3 is the last one, so the search goes around to page 1. The text was typed in small
    // letters and stands in capitals in the file.
    EXPECT_EQ(1, m_preview.m_nCurPage);
    EXPECT_EQ(0, m_preview.m_List.GetFocusedItem());
    Command(ID_EKT_FINDNEXT);  // the only hit is the focused line: around to it again
    EXPECT_EQ(1, m_preview.m_nCurPage);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(m_preview.Search(CString("ibuprofen")));
    EXPECT_EQ(QStringList{QStringLiteral("Δε βρέθηκε το δοσμένο κείμενο.")}, boxes.texts);
    // Spaces alone leave nothing to look for: the search fails without a message, so the count of
    // boxes stays at the one from the text that was not found.
    EXPECT_FALSE(m_preview.Search(CString("   ")));
    EXPECT_EQ(1, boxes.texts.size());
}

TEST_F(PrintPreview, TheFindDialogSearchesWithItsTextOnOk)
{
    Open();
    // Command does not return until the find dialog is closed, so the hook must be in place before
    // it and must confirm the dialog itself. A failed ASSERT_NE leaves the hook only.
    tv::SetModalHook([](CDialog* shown) {
        auto* find = dynamic_cast<CEktReportFind*>(shown);
        ASSERT_NE(nullptr, find);
        CString title;
        find->GetWindowText(title);
        EXPECT_EQ(QStringLiteral("Αναζήτηση"), QString(title));
        EXPECT_TRUE(find->m_edText.GetWindowTextLength() == 0);
        find->m_edText.SetWindowText(CString("panadol"));
        find->SendMessage(WM_COMMAND, IDOK);
    });
    Command(ID_EKT_FIND);
    // The hook is shared by all dialogs, so it is taken away before a later one is shown.
    tv::SetModalHook({});
    // The search starts on page 1, finds nothing there or on page 2, and stops at "panadol extra"
    // in the second row of page 3.
    EXPECT_EQ(3, m_preview.m_nCurPage);
    EXPECT_EQ(1, m_preview.m_List.GetFocusedItem());
}

TEST_F(PrintPreview, LineCommandsSendTheCompanionTextToTheOwner)
{
    RecordingOwner owner;
    // The owner needs a real window to receive messages; the find dialog's template is used just
    // to create one.
    ASSERT_TRUE(owner.CreateIndirect(PrintTemplate(IDD_EKTREPORT_FIND)));
    m_preview.m_pOwner = &owner;
    Open();
    Command(ID_EKT_NEXTPAGE);
    // Rows count from 0, as do the line numbers in the companion file, so row 2 of page 2 belongs
    // to "info 2.2".
    m_preview.m_List.SetFocusedItem(2);
    Command(ID_EKT_ENTER);
    m_preview.m_List.SetFocusedItem(0);
    Command(ID_EKT_CTRLENTER);
    m_preview.m_List.SetFocusedItem(3);  // the line before the next page's form feed has none
    Command(ID_EKT_ENTER);
    // Two messages for three commands: the empty last row has no companion text, so nothing is
    // sent for it. The companion file puts the form feed in front of a page's first line, so the
    // text for row 0 arrives with it.
    EXPECT_EQ((QStringList{QStringLiteral("36:info 2.2"), QStringLiteral("46:\finfo 2.0")}), owner.received);
    EXPECT_TRUE(m_preview.IsCommandDisabled(ID_EKT_LINEINFO));  // no report with line information
    owner.DestroyWindow();
}

TEST_F(PrintPreview, MissingEmptyAndUnnamedFilesGiveAClearResult)
{
    {
        RecordedBoxes boxes;
        // With no file name the window is still created, but one message is shown. The inner block
        // takes the responder away again before the other cases.
        CEktReport unnamed;
        ASSERT_TRUE(unnamed.CreateIndirect(PrintTemplate(IDD_EKTREPORT)));
        EXPECT_EQ(QStringList{QStringLiteral("Internal error.\nFailed to open file.")}, boxes.texts);
        unnamed.DestroyWindow();
    }
    Open("C:\\Print\\missing.txt");
    // A file that is not there gives one page without rows, so paging has a valid page to stay on.
    // An empty file below gives the same.
    EXPECT_EQ(1, m_preview.GetPageCount());
    EXPECT_EQ(0, m_preview.m_List.GetItemCount());
    Command(ID_EKT_NEXTPAGE);
    EXPECT_EQ(1, m_preview.m_nCurPage);
    m_preview.DestroyWindow();

    m_drives.Write(QStringLiteral("C:\\Print\\empty.txt"), QByteArray());
    CEktReport empty;
    empty.m_strFileName = "C:\\Print\\empty.txt";
    ASSERT_TRUE(empty.CreateIndirect(PrintTemplate(IDD_EKTREPORT)));
    EXPECT_EQ(1, empty.GetPageCount());
    EXPECT_EQ(0, empty.m_List.GetItemCount());
    empty.DestroyWindow();
}

// A report that writes its pages when the test lets it, as the engine hands them over.
class SteppedReport : public IPreviewReport {
public:
    BOOL IsPreview() const override { return TRUE; }
    void SetViewWnd(CWnd* view) override { m_view = view; }
    CWnd* GetViewWnd() const override { return m_view; }
    int GetViewState() const override { return 1; }
    // Blocks until the test sets release or stop, and returns TRUE in both cases. Open returns
    // while this loop still waits, so it must not run on the thread of the test.
    BOOL DoPreparePrint() override
    {
        while (!release && !stop)
            Sleep(1);
        return TRUE;
    }
    // Only raises the flag, so the caller is not held up; the loop in DoPreparePrint ends at its
    // next look.
    void RequestStop() override { stop = true; }

    // Both flags are atomic because the loop reads them while the test's thread sets them.
    std::atomic<bool> release{false};
    std::atomic<bool> stop{false};
    CWnd* m_view = nullptr;
};

TEST_F(PrintPreview, ARunningReportHandsOverPagesAndACancelWaitsForItsEnd)
{
    SteppedReport report;
    m_preview.m_pReport = &report;
    // Replaces the three pages with an empty file, the state before a report has written anything,
    // so the preview has only its waiting line to show.
    m_drives.Write(QStringLiteral("C:\\Print\\report.txt"), QByteArray());
    Open();
    EXPECT_TRUE(m_preview.m_bWaiting);
    EXPECT_EQ(&m_preview, report.GetViewWnd());
    ASSERT_EQ(1, m_preview.m_List.GetItemCount());
    EXPECT_EQ(QStringLiteral("Παρακαλώ περιμένετε . . . δημιουργία αρχείου."), Line(0));
    EXPECT_TRUE(m_preview.IsCommandDisabled(ID_EKT_NEXTPAGE));
    m_preview.SendMessage(WM_COMMAND, IDCANCEL);  // before the first page: ignored
    EXPECT_FALSE(report.stop);

    const auto pages = tv::test::FixturePages();
    // Only the first page and no closing form feed, as the file looks while the report is still
    // writing.
    m_drives.Write(QStringLiteral("C:\\Print\\report.txt"), tv::test::PrintFileBytes({pages[0]}, false));
    // An auto-reset event that starts unset: only the preview can have set it when it is checked.
    HANDLE page = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(1, m_preview.SendMessage(WM_TARVO_PRNVIEWOPEN, 1, reinterpret_cast<LPARAM>(page)));
    // The wait has a timeout of 0, since the message has been handled by now and the event must be
    // set already.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(page, 0));
    CloseHandle(page);
    EXPECT_EQ(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ"), Line(0));
    EXPECT_EQ(QStringLiteral("Παρακαλώ περιμένετε . . . επεξεργασία στοιχείων. : (1/1)\nΚίνηση αποθήκης"), Status());
    EXPECT_FALSE(m_preview.IsCommandDisabled(ID_EKT_LINEINFO));
    Command(ID_EKT_NEXTPAGE);  // enabled, but the report still runs
    EXPECT_EQ(1, m_preview.m_nCurPage);

    // The whole file must be there before the cancel, because the preview reads it again when the
    // report ends and then counts three pages.
    m_drives.Write(QStringLiteral("C:\\Print\\report.txt"), tv::test::PrintFileBytes(pages));
    m_preview.SendMessage(WM_COMMAND, IDCANCEL);  // while it runs: the report is told to stop
    EXPECT_TRUE(report.stop);
    EXPECT_TRUE(m_preview.m_bCloseWhenComplete);
    // The preview is not closed yet: the report's end is handled only when the message loop below
    // runs.
    EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\report.txt"))));

    // Its end message completes the preview, which then closes and removes both files.
    EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\report.txt"))); }, 5000));
    // The window is gone by now, but the object still holds what it read last: all three pages,
    // from the reload at the end.
    EXPECT_FALSE(m_preview.m_bWaiting);
    EXPECT_EQ(3, m_preview.GetPageCount());
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\report.XNF"))));
}

} // namespace

namespace {

TEST_F(PrintPreview, AReportThatEndsBeforeItsFirstPageIsShownInFullWhenItEnds)
{
    SteppedReport report;
    // Set before Open, so DoPreparePrint returns at once and no page is handed over while the
    // report runs.
    report.release = true;
    m_preview.m_pReport = &report;
    Open();
    EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !m_preview.m_bWaiting; }, 5000));
    EXPECT_FALSE(m_preview.m_bFirstPage);
    EXPECT_EQ(3, m_preview.GetPageCount());
    EXPECT_EQ(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ"), Line(0));
    EXPECT_EQ(QStringLiteral("Σελίδα 1 / 3\nΚίνηση αποθήκης"), Status());
    // After the report has ended, printing and line information are available too. Both are
    // disabled in a preview opened on a file alone.
    for (UINT id : {ID_EKT_NEXTPAGE, ID_EKT_PREVPAGE, ID_EKT_BEGIN, ID_EKT_END, ID_EKT_FIND, ID_EKT_PRINT, ID_EKT_LINEINFO})
        EXPECT_FALSE(m_preview.IsCommandDisabled(id)) << id;
    Command(ID_EKT_END);
    EXPECT_EQ(3, m_preview.m_nCurPage);
}

TEST_F(PrintPreview, PagesBeyondTheIndexAreNeverShown)
{
    QByteArray bytes;
    // Writes 20 pages more than the reader's limit, each with its number as text: "p1", then
    // "\fp2" and so on.
    for (int page = 1; page <= CPrintFileReader::kMaxPages + 20; ++page)
        bytes += (page > 1 ? "\fp" : "p") + QByteArray::number(page) + "\r\n";
    m_drives.Write(QStringLiteral("C:\\Print\\report.txt"), bytes + "\f");
    Open();
    EXPECT_EQ(CPrintFileReader::kMaxPages, m_preview.GetPageCount());
    Command(ID_EKT_END);
    // The last page that can be reached is the one at the limit, not the last one in the file,
    // which is p16404. The literal goes with the value of kMaxPages and must change with it.
    EXPECT_EQ(QStringLiteral("p16384"), Line(0));
    Command(ID_EKT_NEXTPAGE);
    EXPECT_EQ(CPrintFileReader::kMaxPages, m_preview.m_nCurPage);
}

} // namespace

namespace {

// The output dispatcher as the preview reaches it: keeps every call.
class RecordingDispatcher : public IPrintOutDispatcher {
public:
    // Prints nothing and reports success. The two pointers are kept as 1 or 0, equal to the
    // expected ones or not, so a call can be compared as plain text. The last field joins the
    // printer code and the output path; "[]" means that both were empty.
    BOOL PrintOut(IPreviewReport* report, UINT reportId, BOOL interactive, CWnd* callingWnd, BOOL askMode, UINT outputMode, BOOL askCopies,
                  BOOL reportFile, const CString& printerCode, const CString& outputPath) override
    {
        calls << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 [%9]")
                     .arg(report == expectedReport)
                     .arg(reportId)
                     .arg(interactive)
                     .arg(callingWnd == expectedOwner)
                     .arg(askMode)
                     .arg(outputMode)
                     .arg(askCopies)
                     .arg(reportFile)
                     .arg(QString(printerCode) + QString(outputPath));
        return TRUE;
    }
    IPreviewReport* expectedReport = nullptr;
    CWnd* expectedOwner = nullptr;
    QStringList calls;
};

TEST_F(PrintPreview, PrintingAgainHandsTheReportToTheDispatcherInTheChosenMode)
{
    SteppedReport report;
    report.release = true;
    m_preview.m_pReport = &report;
    Open();
    // Asserted, because the print command is disabled as long as the report runs.
    ASSERT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !m_preview.m_bWaiting; }, 5000));
    RecordingDispatcher dispatcher;
    dispatcher.expectedReport = &report;
    dispatcher.expectedOwner = &m_preview;
    // The dispatcher is shared and the one put in here is a local object, so the former one is
    // kept and put back before the test ends.
    IPrintOutDispatcher* const session = tv::print::PrintOutDispatcher();
    tv::print::SetPrintOutDispatcher(&dispatcher);
    QStringList items;
    UINT choice = 0;
    // Reads choice through a reference when the menu opens, so one responder serves both commands:
    // first 0, no choice, then the graphics mode.
    tv::SetPopupMenuResponder([&](CMenu* menu) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            items << QString(text);
        }
        return choice;
    });
    Command(ID_EKT_PRINT);  // the menu closed without a choice
    choice = ID_EKT_MODE_GRAPHICS;
    Command(ID_EKT_PRINT);
    tv::SetPopupMenuResponder({});
    tv::print::SetPrintOutDispatcher(session);
    // The menu opened twice and its texts were collected both times, so only the first three are
    // compared.
    EXPECT_EQ((QStringList{QStringLiteral("&1 Εκτύπωση σε DOT-MATRIX"), QStringLiteral("&2 Γραφική εκτύπωση/Αποστολή Fax"),
                           QStringLiteral("&3 Εκτύπωση με Crystal Report")}),
              items.mid(0, 3));
    // There is one call, so the menu closed without a choice printed nothing. It carries this
    // report with id 5000, the preview as the calling window and the chosen mode 60688, and asks
    // for neither mode nor copies.
    EXPECT_EQ(QStringList{QStringLiteral("1 5000 1 1 0 60688 0 0 []")}, dispatcher.calls);
    EXPECT_EQ(CString("Εκτύπωση..."), m_preview.m_strWaitText2);
}

} // namespace
