// The window-subclassing hook: the chain newest first, removal in any order, the end of the
// window, and the mouse spy.
#include "tvframelib/controls/TVHookWnd.h"

#include "platform/mfc/WinThread.h"

#include <QtWidgets/QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Exercises hooks that step in front of a window's procedure and hand messages down a chain.
// Watched is the window at the end of the chain and NamedHook a link before it; both write to the
// log behind g_log, so the order of entries is the path a probe message took. The fixture sets
// g_log before it creates the window and clears it after destroying the window, so messages from
// both ends of its life are recorded. A hook has to be attached with HookWindow before it sees
// messages or can install the spy.
constexpr UINT kProbe = WM_USER + 77;

std::vector<std::string>* g_log = nullptr;

void Log(const std::string& entry)
{
    // Entries are dropped while no fixture is active, since the pointer is then null.
    if (g_log)
        g_log->push_back(entry);
}

// The window's own class: records what reaches it.
class Watched : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe)
            Log("window");
        if (message == WM_NCDESTROY)
            Log("window:ncdestroy");
        if (message == WM_SPYMOUSEENTER)
            Log("enter");
        if (message == WM_SPYMOUSELEAVE)
            Log("leave");
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class NamedHook : public CTVHookWnd {
public:
    // The flag behind deleted is written by the destructor, so it must outlive the hook.
    explicit NamedHook(std::string name, bool* deleted = nullptr) : m_name(std::move(name)), m_deleted(deleted) {}
    ~NamedHook() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    bool swallow = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe) {
            Log(m_name);
            // Returning here skips the base WindowProc, which passes the message on, so neither
            // older hooks nor the window get it.
            if (swallow)
                return 5;
        }
        return CTVHookWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string m_name;
    bool* m_deleted;
};

class HookWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = &m_log;
        ASSERT_TRUE(m_window.CreateEx(0, u"", u"watched", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, which leaves the handle null.
        if (m_window.m_hWnd)
            m_window.DestroyWindow();
        g_log = nullptr;
    }
    std::vector<std::string> Probe()
    {
        m_log.clear();
        // SendMessage returns only when the message has been handled, so the log is complete when
        // it is copied out.
        m_window.SendMessage(kProbe);
        return m_log;
    }
    WNDPROC Proc() { return reinterpret_cast<WNDPROC>(::GetWindowLongPtr(m_window.m_hWnd, GWLP_WNDPROC)); }

    std::vector<std::string> m_log;
    Watched m_window;
};

TEST_F(HookWndTest, NewestHookSeesEachMessageFirstAndAnyOrderOfRemovalWorks)
{
    // Every order of removing three hooks leaves the others working, newest first.
    std::vector<int> order{0, 1, 2};
    // The order starts sorted, so next_permutation goes through all six orders and ends the loop
    // when it wraps round.
    do {
        NamedHook a("a"), b("b"), c("c");
        NamedHook* hooks[] = {&a, &b, &c};
        // Read before the first hook goes in, so it can be compared once the last one is out.
        const WNDPROC own = Proc();
        for (NamedHook* h : hooks)
            h->HookWindow(&m_window);
        EXPECT_NE(Proc(), own);
        EXPECT_EQ(Probe(), (std::vector<std::string>{"c", "b", "a", "window"}));
        std::vector<std::string> left{"c", "b", "a"};
        for (int i : order) {
            hooks[i]->UnhookWindow();
            EXPECT_FALSE(hooks[i]->IsHooked());
            // Index 1 stands for "b": with the order 1, 0, 2 the probe gives c, a, window, then c,
            // window, then window alone.
            left.erase(std::find(left.begin(), left.end(), std::string(1, static_cast<char>('a' + i))));
            std::vector<std::string> expected = left;
            expected.push_back("window");
            EXPECT_EQ(Probe(), expected) << "order " << order[0] << order[1] << order[2];
        }
        EXPECT_EQ(Proc(), own) << "the last hook gone puts the window's procedure back";
        EXPECT_EQ(CTVHookWndMap::GetHookMap().Lookup(m_window.m_hWnd), nullptr);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(HookWndTest, HookMayAnswerInsteadOfTheWindow)
{
    NamedHook older("older"), newer("newer");
    older.HookWindow(&m_window);
    newer.HookWindow(&m_window);
    // The newer hook still logs and passes the probe on; the older one answers 5 and the window
    // logs nothing.
    older.swallow = true;
    m_log.clear();
    EXPECT_EQ(m_window.SendMessage(kProbe), 5);
    EXPECT_EQ(m_log, (std::vector<std::string>{"newer", "older"}));
    older.UnhookWindow();
    older.UnhookWindow();   // a second unhook changes nothing
    EXPECT_EQ(Probe(), (std::vector<std::string>{"newer", "window"}));
}

TEST_F(HookWndTest, DestroyingTheWindowUnhooksEveryHook)
{
    bool deleted = false;
    // Made with new because m_bAutoDelete lets the hook delete itself; kept lives on the stack and
    // must leave that flag off.
    auto* owned = new NamedHook("owned", &deleted);
    owned->m_bAutoDelete = TRUE;
    NamedHook kept("kept");
    kept.HookWindow(&m_window);
    owned->HookWindow(&m_window);
    m_log.clear();
    // Saved first, because m_hWnd no longer holds the handle after DestroyWindow.
    const HWND handle = m_window.m_hWnd;
    m_window.DestroyWindow();
    EXPECT_TRUE(deleted) << "an auto-deleting hook goes with its window";
    EXPECT_FALSE(kept.IsHooked());
    EXPECT_EQ(CTVHookWndMap::GetHookMap().Lookup(handle), nullptr);
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "window:ncdestroy"), m_log.end());
}

TEST_F(HookWndTest, SpyPostsEnterAndLeaveOnce)
{
    NamedHook spy("spy");
    EXPECT_FALSE(spy.InstallSpy()) << "not hooked";
    spy.HookWindow(&m_window);
    ASSERT_TRUE(spy.InstallSpy());
    EXPECT_TRUE(spy.IsSpyInstalled());
    CWnd child;
    // The child covers x 100 to 180 and y 60 to 100, so (120, 80) is over it and (20, 20) is over
    // the bare parent.
    ASSERT_TRUE(child.Create(u"STATIC", u"", WS_CHILD | WS_VISIBLE, CRect(100, 60, 180, 100), &m_window, 9));

    QWidget* widget = m_window.GetWidget();
    const QPoint inside = widget->mapToGlobal(QPoint(20, 20));
    const QPoint overChild = widget->mapToGlobal(QPoint(120, 80));
    auto moveTo = [&](const QPoint& p) {
        ::SetCursorPos(p.x(), p.y());
        spy.CheckMousePos();
        // The condition is never true, so this runs the message loop for its full 20 ms and lets
        // posted notices arrive.
        tv::WaitWithMessageLoop([] { return false; }, 20);
    };
    POINT where{0, 0};
    moveTo(inside);
    ::GetCursorPos(&where);
    if (where.x != inside.x() || where.y != inside.y())
        GTEST_SKIP() << "the platform does not move the pointer";
    m_log.clear();
    moveTo(widget->mapToGlobal(QPoint(-50, -50)));
    moveTo(inside);
    moveTo(inside);
    EXPECT_TRUE(spy.IsMouseOver());
    moveTo(overChild);
    moveTo(overChild);
    EXPECT_FALSE(spy.IsMouseOver());
    // Going outside gives leave, coming back gives enter, moving onto the child gives leave; the
    // repeated positions add nothing.
    const std::vector<std::string> expected{"leave", "enter", "leave"};
    std::vector<std::string> spied;
    for (const auto& e : m_log)
        if (e == "enter" || e == "leave")
            spied.push_back(e);
    EXPECT_EQ(spied, expected);
    spy.RemoveSpy();
    EXPECT_FALSE(spy.IsSpyInstalled());
}

} // namespace
