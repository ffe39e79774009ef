// The progress window (percentages, texts, cancel, pumping, the kept position, modal use, a
// worker) and the counter with its estimate of the time left.
#include "tvframelib/controls/ProgressWnd.h"

#include "RecordingOwner.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QWidget>
#include <climits>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

namespace {

CString Caption(CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text;
}

TEST(ProgressPercent, IsMeasuredFromTheLowerEndAndNeverDividesByZero)
{
    struct Case {
        int pos, lower, upper, percent;
    };
    // The result is (pos - lower) * 100 / (upper - lower), cut to a whole number: 2000000000 of
    // 2100000000 is 95.2 and gives 95, and -5 in -10..10 is 5 of 20 and gives 25. A product of
    // 2000000000 and 100 does not fit in an int, and an empty or reversed range has to give 0
    // before anything is divided.
    const Case cases[] = {
        {50, 0, 100, 50},
        {20, 10, 30, 50},     // from the lower end, not pos * 100 / range
        {10, 10, 30, 0},
        {5, 0, 0, 0},         // empty range
        {5, 10, 5, 0},        // reversed range
        {2000000000, 0, 2100000000, 95},   // no overflow on the way
        {-5, -10, 10, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProgressWnd::Percent(c.pos, c.lower, c.upper), c.percent) << c.pos << " " << c.lower << " " << c.upper;
}

class ProgressWndTest : public ::testing::Test {
protected:
    // The modal test points this static at a local window. Clearing it here also covers a test
    // that a failed ASSERT ends early.
    void TearDown() override { CTVSession::m_pTVMainWnd = nullptr; }
};

TEST_F(ProgressWndTest, CaptionShowsThePercentageOfTheRange)
{
    CProgressWnd wnd;
    // Switched off before Create, because a persistent window takes its place from the
    // application's profile and writes it back at the end. PositionIsKeptInTheProfile covers that
    // behaviour.
    wnd.SetPersistent(FALSE);
    ASSERT_TRUE(wnd.Create(nullptr, u"Εισαγωγή"));
    EXPECT_EQ(Caption(wnd), CString("Εισαγωγή"));
    // The third argument is the step. In 10..30, position 20 is 10 of 20, or 50%; one step of 5
    // leads to 25 and 75%; and -15 leads back to 10 and 0%. StepIt and OffsetPos return the
    // position before the move, hence 20 and 25 below.
    wnd.SetRange(10, 30, 5);
    wnd.SetPos(20);
    EXPECT_EQ(Caption(wnd), CString("Εισαγωγή [50%]"));
    EXPECT_EQ(wnd.StepIt(), 20);
    EXPECT_EQ(wnd.GetPos(), 25);
    EXPECT_EQ(Caption(wnd), CString("Εισαγωγή [75%]"));
    EXPECT_EQ(wnd.OffsetPos(-15), 25);
    EXPECT_EQ(Caption(wnd), CString("Εισαγωγή [0%]"));
    wnd.SetRange(0, 0, 1);
    wnd.SetPos(7);
    EXPECT_EQ(wnd.GetPercent(), 0);

    CProgressWnd plain;
    plain.SetPersistent(FALSE);
    // With the percentage off, a new position must leave the caption as it was given to Create.
    plain.SetPercent(FALSE);
    ASSERT_TRUE(plain.Create(nullptr, u"Αντίγραφο"));
    plain.SetPos(40);
    EXPECT_EQ(Caption(plain), CString("Αντίγραφο"));
}

TEST_F(ProgressWndTest, TextsAreLiteralUnlessTheCallerFormats)
{
    CProgressWnd wnd;
    wnd.SetPersistent(FALSE);
    ASSERT_TRUE(wnd.Create(nullptr, u"Εργασία"));
    // A call without further arguments must not be treated as a format: %s, %d and %n would then
    // read arguments that were never passed.
    wnd.SetText(u"Αρχείο 100%s %d %n");
    EXPECT_EQ(wnd.GetText(), CString("Αρχείο 100%s %d %n"));
    wnd.SetText(u"Γραμμή %d από %s", 12, CString("40"));
    EXPECT_EQ(wnd.GetText(), CString("Γραμμή 12 από 40"));
    // A text that is too long is cut and not refused: of 600 characters, 511 remain.
    wnd.SetText(CString(u'Α', 600));
    EXPECT_EQ(wnd.GetText().GetLength(), 511);
    // Clear resets the position as well as the text, while the window stays open.
    wnd.Clear();
    EXPECT_EQ(wnd.GetText(), CString());
    EXPECT_EQ(wnd.GetPos(), 0);
}

TEST_F(ProgressWndTest, WithoutWindowEverythingKeepsTheStoredValues)
{
    // Create is never called, so each call below must cope without a window handle. The step is
    // stored all the same: SetStep returns the 3 given to SetRange. The position is not, so StepIt
    // still returns 0 after SetPos(5).
    CProgressWnd wnd;
    wnd.SetRange(0, 10, 3);
    EXPECT_EQ(wnd.SetStep(4), 3);
    EXPECT_EQ(wnd.SetPos(5), 0);
    EXPECT_EQ(wnd.StepIt(), 0);
    wnd.SetText(u"τίποτα");
    wnd.Hide();
    wnd.Show();
    wnd.PeekAndPump(TRUE);
    EXPECT_FALSE(wnd.Cancelled());
    EXPECT_TRUE(wnd.DestroyWindow());
}

TEST_F(ProgressWndTest, CancelButtonAndEscape)
{
    CProgressWnd wnd;
    wnd.SetPersistent(FALSE);
    ASSERT_TRUE(wnd.Create(nullptr, u"Αντίγραφο ασφαλείας"));
    CWnd* button = wnd.GetDlgItem(10);
    ASSERT_NE(button, nullptr);
    CString label;
    button->GetWindowText(label);
    EXPECT_EQ(label, CString(" Άκυρο "));
    // The message has the form a real click produces: the button's number 10 in the low word, the
    // notification in the high word and the button's handle in lParam. SendMessage returns only
    // after it has been handled, so the checks can follow at once.
    wnd.SendMessage(WM_COMMAND, MAKELONG(10, BN_CLICKED), reinterpret_cast<LPARAM>(button->m_hWnd));
    EXPECT_FALSE(wnd.IsWindowVisible());
    // Cancel hides this window without destroying it and sets a flag that the first read clears. A
    // caller must therefore act on the first TRUE, since asking again gives FALSE.
    EXPECT_TRUE(wnd.Cancelled());
    EXPECT_FALSE(wnd.Cancelled()) << "reading clears the flag";
    wnd.SetPos(1);
    EXPECT_TRUE(wnd.IsWindowVisible()) << "a new position shows the window again";

    // Esc cancels only when the pump is asked to.
    wnd.PostMessage(WM_CHAR, VK_ESCAPE, 0);
    // This pump takes the Esc message out of the queue without cancelling, so a second one has to
    // be posted for the pump that does accept it.
    wnd.PeekAndPump(FALSE);
    EXPECT_FALSE(wnd.Cancelled());
    wnd.PostMessage(WM_CHAR, VK_ESCAPE, 0);
    wnd.PeekAndPump(TRUE);
    EXPECT_TRUE(wnd.Cancelled());
}

TEST_F(ProgressWndTest, PositionIsKeptInTheProfile)
{
    QTemporaryDir dir;
    std::unique_ptr<CWinApp> own;
    // The profile functions belong to the application object. One is made only when the program
    // running the tests has none, and it lives until the end of this test.
    if (!AfxGetApp())
        own = std::make_unique<CWinApp>(u"ProgressWndTest");
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    const CString ini(dir.filePath(QStringLiteral("progress.ini")));
    // The profile name is a raw pointer into the buffer of ini, so ini must stay alive and
    // unchanged while it is set. The previous pointer goes back before ini is destroyed.
    LPCTSTR previousProfile = app->m_pszProfileName;
    app->m_pszProfileName = ini.GetString();

    CRect left;
    {   // First run: no position; the window's left and top are saved at the end.
        CProgressWnd wnd;
        ASSERT_TRUE(wnd.Create(nullptr, u"Εργασία"));
        // SWP_NOSIZE makes the two zeros for width and height count for nothing, so only the
        // position changes.
        wnd.SetWindowPos(nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The rectangle is read back because the frame may shift the window, so the saved values
        // are compared with the real position and not with 33 and 44.
        wnd.GetWindowRect(&left);
        EXPECT_TRUE(wnd.DestroyWindow());
    }
    // GetProfileInt returns a UINT, so the default of -1 arrives as the largest unsigned value. A
    // key that was never written therefore cannot pass for a real position.
    EXPECT_EQ(app->GetProfileInt(u"Settings", u"X", -1), static_cast<UINT>(left.left));
    EXPECT_EQ(app->GetProfileInt(u"Settings", u"Y", -1), static_cast<UINT>(left.top));
    app->WriteProfileInt(u"Settings", u"X", 120);
    app->WriteProfileInt(u"Settings", u"Y", 90);
    {   // The saved position places the next window (the test platform's frame may shift the
        // outer rectangle by its border).
        CProgressWnd wnd;
        ASSERT_TRUE(wnd.Create(nullptr, u"Εργασία"));
        CRect rect;
        wnd.GetWindowRect(&rect);
        EXPECT_NEAR(rect.left, 120, 4);
        EXPECT_NEAR(rect.top, 90, 4);
        // Persistence is turned off before the window goes, so that its end does not overwrite the
        // values the test has put in the profile.
        wnd.SetPersistent(FALSE);
    }
    // Ten pixels past the right edge of the screen: a window placed there could not be seen, so
    // the saved X must be ignored.
    app->WriteProfileInt(u"Settings", u"X", GetSystemMetrics(SM_CXSCREEN) + 10);
    {
        CProgressWnd wnd;
        ASSERT_TRUE(wnd.Create(nullptr, u"Εργασία"));
        CRect rect;
        wnd.GetWindowRect(&rect);
        EXPECT_NE(rect.left, GetSystemMetrics(SM_CXSCREEN) + 10) << "off the screen: centred";
        wnd.SetPersistent(FALSE);
    }
    app->m_pszProfileName = previousProfile;
}

TEST_F(ProgressWndTest, ModalRunDisablesTheMainWindowUntilItEnds)
{
    CProgressWnd alone;
    alone.SetPersistent(FALSE);
    // No main window is set yet, so there is nothing to disable, and the modal run must still
    // start. GoModal returns while the window is open; the caller carries on with its work and
    // pumps messages itself.
    ASSERT_TRUE(alone.GoModal(u"Χωρίς κύριο παράθυρο"));
    EXPECT_TRUE(alone.IsModal());
    alone.DestroyWindow();

    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, u"", u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CTVSession::m_pTVMainWnd = &main;
    {
        CProgressWnd wnd;
        wnd.SetPersistent(FALSE);
        ASSERT_TRUE(wnd.GoModal(u"Επαναποστολή"));
        EXPECT_FALSE(main.IsWindowEnabled());
        // The Cancel button of a modal window closes it.
        wnd.SendMessage(WM_COMMAND, MAKELONG(10, BN_CLICKED), 0);
        // Messages are pumped before the checks, so that whatever closing the window has left in
        // the queue is handled first.
        wnd.PeekAndPump(FALSE);
        ::PumpWaitingMessages();
        EXPECT_EQ(wnd.m_hWnd, nullptr);
        // The main window has to be enabled again when the modal one closes, or the user could no
        // longer work in it.
        EXPECT_TRUE(main.IsWindowEnabled());
    }
    {
        // While it pumps, a left-button release over the Cancel button cancels; one elsewhere
        // does not.
        CProgressWnd wnd;
        wnd.SetPersistent(FALSE);
        ASSERT_TRUE(wnd.GoModal(u"Επαναποστολή"));
        CWnd* button = wnd.GetDlgItem(10);
        ASSERT_NE(button, nullptr);
        // The event is posted and not sent, so that it is PeekAndPump that comes across it. Qt
        // takes ownership of a posted event, which is why nothing deletes it here. The position is
        // relative to the button: (-40, -40) lies outside it and (3, 3) inside.
        const auto release = [&](QPoint local) {
            QWidget* w = button->GetWidget();
            QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(local), QPointF(w->mapToGlobal(local)),
                                                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            wnd.PeekAndPump(FALSE);
        };
        release(QPoint(-40, -40));
        EXPECT_FALSE(wnd.Cancelled());
        release(QPoint(3, 3));
        EXPECT_TRUE(wnd.Cancelled());
        ::PumpWaitingMessages();
    }
    main.DestroyWindow();
}

TEST_F(ProgressWndTest, WorkerDrivesTheWindowThroughTheGuiInvoker)
{
    CProgressWnd wnd;
    wnd.SetPersistent(FALSE);
    ASSERT_TRUE(wnd.Create(nullptr, u"Εργασία"));
    wnd.SetRange(0, 20, 2);
    // Written by the worker and read by the GUI thread while it waits, hence atomic.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Ten steps of 2 fill the range 0..20 exactly, which gives the 100 percent checked below.
        // The window belongs to the GUI thread, so the worker hands over each call instead of
        // touching it directly.
        for (int i = 0; i < 10; ++i)
            tv::RunOnGuiThread([&] { return static_cast<LRESULT>(wnd.StepIt()); });
        tv::RunOnGuiThread([&] {
            wnd.SetText(u"Τέλος");
            return LRESULT(0);
        });
        done = true;
    });
    // This thread must keep handling messages while the worker runs. Going straight to join would
    // block the very thread that has to carry out the worker's calls.
    tv::WaitWithMessageLoop([&] { return done.load(); }, 10000);
    worker.join();
    EXPECT_EQ(wnd.GetPos(), 20);
    EXPECT_EQ(wnd.GetPercent(), 100);
    EXPECT_EQ(wnd.GetText(), CString("Τέλος"));
}

TEST_F(ProgressWndTest, SessionStartUpGetsTheRealWindowWithoutCancel)
{
    // The window is obtained through the session's factory and not by naming CProgressWnd, so the
    // test also covers the registration of that factory.
    auto& factory = tv::session::Services().progressWindow;
    ASSERT_TRUE(static_cast<bool>(factory));
    auto window = factory();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Create(CString("Φαρμακείο - Αρχικοποίηση")));
    window->SetRange(0, 4, 1);
    EXPECT_EQ(window->StepIt(), 0);
    window->SetText(CString("Παρακαλώ περιμένετε..."));
    window->PeekAndPump(FALSE);
    EXPECT_TRUE(window->DestroyWindow());
}

// ---- the counter and its estimate ----------------------------------------------------------------

class ScriptedClock : public CShowProgress {
public:
    // Time in milliseconds, set by the test. The estimate then depends on chosen values and not on
    // the speed of the machine.
    DWORD now = 0;

protected:
    DWORD Ticks() const override { return now; }
};

class ShowProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dialog.answers[WM_SETSTATUSMSG] = 0;
        // The numbers 100 and 101 are the ones the tests pass to InitProgress, which finds the bar
        // and the text through them.
        m_bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &m_dialog, 100);
        m_percent.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 20, 300, 30), &m_dialog, 101);
    }
    CString PercentText()
    {
        CString text;
        m_percent.GetWindowText(text);
        return text;
    }
    tv::test::RecordingOwner m_dialog;
    CProgressCtrl m_bar;
    CStatic m_percent;
};

TEST_F(ShowProgressTest, EstimateIsRefreshedEveryIntervalItems)
{
    struct Step {
        int count;
        DWORD tick;
        const char* text;
    };
    // The estimate is the time of the latest interval multiplied by the intervals left, not an
    // average since the start. At count 8 of 1000 the last 4 items took 1500 - 1000 = 500 ms, and
    // (1000 - 8) / 4 = 248 intervals remain: 124 s, or 00:02:04. The jump to 500 then changes only
    // the percentage.
    struct Case {
        int max;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // max 1000: every 4 items; 1000 ms for 4 items, 249 intervals left.
        {1000,
         {{1, 100, "00 %,  Εκτιμώμενος χρόνος: 00:00:00"},
          {3, 700, "00 %,  Εκτιμώμενος χρόνος: 00:00:00"},
          {4, 1000, "00 %,  Εκτιμώμενος χρόνος: 00:04:09"},
          {6, 1200, "00 %,  Εκτιμώμενος χρόνος: 00:04:09"},   // kept between refreshes
          {8, 1500, "00 %,  Εκτιμώμενος χρόνος: 00:02:04"},
          {500, 1600, "50 %,  Εκτιμώμενος χρόνος: 00:02:04"}}},
        // below 250 items every count refreshes; 15.6 s per item, 250 left: 1 h 5 min.
        {251, {{1, 15600, "00 %,  Εκτιμώμενος χρόνος: 01:05:00"}}},
        // hours are not taken modulo 24.
        {2, {{1, 108000000, "50 %,  Εκτιμώμενος χρόνος: 30:00:00"}}},
        // no time passed: the estimate stays empty.
        {10, {{1, 0, "10 %,  Εκτιμώμενος χρόνος: 00:00:00"}, {0, 0, "0 %"}}},
    };
    for (const Case& c : cases) {
        // A new counter for each case, since the previous ticks and estimate would distort the
        // next one. Its clock stands at 0 during InitProgress, so the first interval is measured
        // from there.
        ScriptedClock progress;
        progress.InitProgress(&m_dialog, 100, 101, CString("Εισαγωγή"), CString("999999"));
        EXPECT_EQ(PercentText(), CString("0 %"));
        progress.SetMaxLimit(c.max);
        for (const Step& s : c.steps) {
            // The clock has to be set first, because SetProgress reads it to measure the interval.
            progress.now = s.tick;
            progress.SetProgress(CString("Εισαγωγή"), s.count);
            EXPECT_EQ(PercentText(), CString(s.text)) << c.max << " at " << s.count;
        }
    }
}

TEST_F(ShowProgressTest, StatusLineBarAndResets)
{
    ScriptedClock progress;
    progress.InitProgress(&m_dialog, 100, 101, CString("Αντιγραφή"), CString("9999"));
    progress.SetProgress(CString("Εισαγωγή"), 5);
    EXPECT_EQ(PercentText(), CString("0 %")) << "without a maximum nothing is divided";
    progress.SetMaxLimit(40);
    progress.now = 10;
    progress.SetProgress(CString("Εισαγωγή"), 10);
    // The bar receives the percentage, 10 of 40 = 25, and not the count.
    EXPECT_EQ(qobject_cast<QProgressBar*>(m_bar.GetWidget())->value(), 25);
    const auto lines = m_dialog.Only("status(");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "status(Αντιγραφή)");
    // The expected numbers are formatted by the same Transform call with the mask given to
    // InitProgress, so the test checks how the line is put together and not how digits are
    // grouped. The two spaces at the end are part of the line.
    const CString expected = CString("Εισαγωγή [") + CStringEx::Transform(10, CString("9999"), 1, 1) + CString("] / [") +
                             CStringEx::Transform(40, CString("9999"), 1, 1) + CString("]  ");
    EXPECT_EQ(lines.back(), "status(" + expected.toStdString() + ")");
    // ResetAll must clear all three outputs: the percentage text, the bar and, by sending an empty
    // text, the owner's status line.
    progress.ResetAll();
    EXPECT_EQ(PercentText(), CString("0 %"));
    EXPECT_EQ(qobject_cast<QProgressBar*>(m_bar.GetWidget())->value(), 0);
    EXPECT_EQ(m_dialog.Only("status(").back(), "status()");
}

} // namespace
