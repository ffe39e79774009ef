// The MDI preview of a report handed over on the heap: the pages appear while its worker still
// writes them, and the view deletes its report exactly once, whichever way it goes (closed
// after the run, closed while the report runs, refused because the same preview is open).
#include "tvframelib/print/EktReportMdi.h"

#include "tvframelib/print/PrintResource.h"
#include "tvframelib/print/TextPrnManager.h"
#include "tvframelib/print/tests/ReportFixture.h"

#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Path.h"
#include "tests/support/AdoTestDb.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>
#include <gtest/gtest.h>

namespace {

using tv::test::StockReport;

// A stock report that holds its run at one record until the test lets it go on.
class GatedReport : public StockReport {
public:
    GatedReport(_ConnectionPtr connection, std::atomic<int>* destroyed) : StockReport(connection, destroyed) {}
    // Runs on the report's worker thread while the test thread reads `reached`, hence the atomics.
    // The loop also ends on `m_bStop`: the cancel and frame-close tests never set `release`, so
    // without that check their worker would stay here and the view would wait for it in vain.
    BOOL PrintLine(int bLast) override
    {
        if (GetLineNum() + 1 == holdAt) {
            reached = true;
            while (!release && !m_bStop)
                Sleep(5);
        }
        return StockReport::PrintLine(bLast);
    }
    // A plain int, so it has to be set before Preview starts the worker that reads it.
    int holdAt = 0;
    std::atomic<bool> reached{false};
    std::atomic<bool> release{false};
};

// Tests give up ownership of a report once it goes through Preview. They follow its end through
// `m_destroyed`, which starts at 0 for each test and can still be read after the report is gone.
class PrintPreviewMdi : public tv::test::ItemsDbTest {
protected:
    void SetUp() override
    {
        ItemsDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the inserts use the database.
        if (IsSkipped())
            return;
        // The one argument fills all three places, padded to three digits: i = 7 gives code Κ007,
        // name "είδος 007" and the number 007, stored as 7. The padding keeps the codes in numeric
        // order when they are sorted as text.
        for (int i = 1; i <= 70; ++i)  // 31 lines a page: three pages
            Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('Κ%1', 'είδος %1', %1)").arg(i, 3, 10, QLatin1Char('0')));
        m_oldDispatcher = tv::print::PrintOutDispatcher();
    }
    void TearDown() override
    {
        tv::print::SetPrintOutDispatcher(m_oldDispatcher);
        ItemsDbTest::TearDown();
    }
    // The id ends up in the view's FVUID and caption, and it decides what counts as the same
    // preview: two reports with the default id collide, one with another id opens beside them.
    GatedReport* HeapReport(const char* id = "Αποθήκη")
    {
        auto* report = new GatedReport(Connection(), &m_destroyed);
        report->m_bOnHeap = TRUE;
        report->m_strReportId = id;
        report->m_strViewTitle = "Κίνηση αποθήκης";
        return report;
    }
    // Returns while the report may still be running, so callers wait for its progress themselves.
    // After FALSE the report may already be deleted and its pointer must not be used.
    BOOL Preview(GatedReport* report)
    {
        return m_manager.PrintOut(report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_PREVIEW, FALSE, FALSE, CString(), CString());
    }
    // Previews `report` held on its page 2, once page 1 is shown; null when that fails.
    CEktReportMdi* OpenHeld(GatedReport* report)
    {
        report->holdAt = 40;
        if (!Preview(report))
            return nullptr;
        CEktReportMdi* view = ViewOf(report);
        // Both conditions are needed: `reached` only tells that the worker is at record 40, while
        // `m_bFirstPage` tells that the view has taken page 1. The wait has to run the message
        // loop so that the view can work on this thread.
        if (!view || tv::WaitWithMessageLoop([&] { return report->reached.load() && !view->m_bFirstPage; }, 10000) != WAIT_OBJECT_0)
            return nullptr;
        return view;
    }
    static CEktReportMdi* ViewOf(GatedReport* report) { return dynamic_cast<CEktReportMdi*>(report->GetViewWnd()); }
    QStringList TempFiles() const { return tv::test::TempDrives::FilesUnder(QStringLiteral("C:\\Temp")); }
    // Takes the window handle because the view object may no longer exist. Callers fetch the
    // handle before they close anything.
    static bool Gone(HWND window) { return !::IsWindow(window); }

    CTextPrnManager m_manager;
    std::atomic<int> m_destroyed{0};
    IPrintOutDispatcher* m_oldDispatcher = nullptr;
};

TEST_P(PrintPreviewMdi, PagesAppearWhileTheWorkerWritesAndTheViewDeletesItsReportOnClose)
{
    GatedReport* report = HeapReport();
    report->holdAt = 40;  // on page 2: page 1 has been handed over
    ASSERT_TRUE(Preview(report));
    EXPECT_EQ(0, m_destroyed) << "the view owns the report now";
    EXPECT_FALSE(report->m_bDeleteByPrintOut);
    CEktReportMdi* view = ViewOf(report);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(CString("CEktReportMdi_CPrint2Txt_Αποθήκη"), view->GetFVUID());
    EXPECT_EQ(CString("Προεπισκόπηση Εκτύπωσης - Αποθήκη"), view->GetDefCaption());
    EXPECT_EQ(CString("Κίνηση αποθήκης"), view->m_strTitle);
    EXPECT_EQ(100, view->m_File.m_nOpenRetryMs);

    ASSERT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return report->reached.load() && !view->m_bFirstPage; }, 10000));
    // Page 1 is shown while the report still runs; paging waits for its end.
    EXPECT_TRUE(view->m_bWaiting);
    EXPECT_TRUE(QString(view->m_List.GetItemText(0, 0)).trimmed().startsWith(QStringLiteral("Κωδ")));  // the column titles
    EXPECT_EQ(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ"), QString(view->m_List.GetItemText(1, 0)).trimmed());
    EXPECT_FALSE(view->Commands().IsDisabled(ID_EKT_NEXTPAGE));
    EXPECT_TRUE(view->Commands().IsDisabled(60684));
    // The command is enabled during the run but has no effect yet, so the view stays on page 1.
    view->SendMessage(WM_COMMAND, ID_EKT_NEXTPAGE);
    EXPECT_EQ(1, view->m_nCurPage);

    report->release = true;
    ASSERT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !view->m_bWaiting; }, 10000));
    EXPECT_EQ(3, view->GetPageCount());
    view->SendMessage(WM_COMMAND, ID_EKT_END);
    // Page 1 holds the column titles, the heading and 29 records, page 2 the titles and 30 more.
    // That makes 59, so record 60 is the first on page 3, in row 1.
    EXPECT_EQ(QStringLiteral("Κ060  είδος 060      60"), QString(view->m_List.GetItemText(1, 0)).trimmed());

    const HWND window = view->GetSafeHwnd();
    view->SendMessage(WM_COMMAND, IDCANCEL);
    ASSERT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return Gone(window); }, 5000));
    EXPECT_EQ(1, m_destroyed);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
}

TEST_P(PrintPreviewMdi, ACancelWhileTheReportRunsClosesTheViewOnceTheReportHasStopped)
{
    GatedReport* report = HeapReport();
    CEktReportMdi* view = OpenHeld(report);
    ASSERT_NE(nullptr, view);
    const HWND window = view->GetSafeHwnd();
    view->SendMessage(WM_COMMAND, IDCANCEL);
    // The cancel only marks the view for closing and asks the report to stop; the held worker
    // leaves its loop through `m_bStop`, and the window goes after that.
    EXPECT_TRUE(view->m_bCloseWhenComplete);
    EXPECT_TRUE(report->m_bStop);
    ASSERT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return Gone(window); }, 10000));
    EXPECT_EQ(1, m_destroyed);
}

TEST_P(PrintPreviewMdi, ASecondPreviewOfTheSameReportIsRefusedAndItsReportDeleted)
{
    GatedReport* first = HeapReport();
    first->release = true;
    ASSERT_TRUE(Preview(first));
    CEktReportMdi* view = ViewOf(first);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !view->m_bWaiting; }, 10000));

    GatedReport* twin = HeapReport();
    twin->release = true;
    EXPECT_FALSE(Preview(twin));
    // The first report is still alive in its open view, so the single deletion counted here is the
    // twin's.
    EXPECT_EQ(1, m_destroyed) << "the refused view took its report with it";

    GatedReport* other = HeapReport("Πωλήσεις");
    other->release = true;
    ASSERT_TRUE(Preview(other));
    CEktReportMdi* second = ViewOf(other);
    ASSERT_NE(nullptr, second);
    ASSERT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !second->m_bWaiting; }, 10000));

    // Closed through their frames, as the main window closes them.
    for (CEktReportMdi* open : {view, second}) {
        const HWND window = open->GetSafeHwnd();
        open->GetParentFrame()->SendMessage(WM_CLOSE);
        EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return Gone(window); }, 5000));
    }
    // The twin, deleted on refusal, plus the two reports whose views were closed here.
    EXPECT_EQ(3, m_destroyed);
}

TEST_P(PrintPreviewMdi, AViewClosedByItsFrameWhileTheReportRunsStopsItFirst)
{
    GatedReport* report = HeapReport();
    CEktReportMdi* view = OpenHeld(report);
    ASSERT_NE(nullptr, view);
    const HWND window = view->GetSafeHwnd();
    // The view may be gone when this returns, so only the saved handle is used from here on.
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return Gone(window); }, 10000));
    EXPECT_EQ(1, m_destroyed);
}

TV_INSTANTIATE_BACKENDS(PrintPreviewMdi);

} // namespace
