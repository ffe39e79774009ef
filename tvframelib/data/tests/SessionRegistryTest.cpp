// The session's window registry with offscreen windows standing in for the frames' dialogs and
// forms, and the disabled command ids.
#include "tvframelib/data/SessionIds.h"
#include "tvframelib/data/SessionWindows.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

namespace {

int g_deletedDialogs = 0;

// The registration data a test window gives and keeps.
template <typename Interface>
class TestRegistrant : public Interface {
public:
    TestRegistrant(UINT caller, BOOL modal, BOOL autoMenu) : m_caller(caller), m_modal(modal), m_autoMenu(autoMenu) {}

    void SetUID(UINT uid) override { m_uid = uid; }
    void SetActiveProg(int program) override { m_program = program; }
    UINT GetCaller() override { return m_caller; }
    BOOL GetModality() override { return m_modal; }
    BOOL IsAutoMenu() override { return m_autoMenu; }

    UINT m_uid = 0;
    int m_program = -1;
    UINT m_caller;
    BOOL m_modal;
    BOOL m_autoMenu;
};

// A modeless dialog of the registry: a visible top-level window with its registration data.
class TestDialog : public CWnd, public TestRegistrant<ISessionDialog> {
public:
    explicit TestDialog(UINT caller = 0, BOOL modal = FALSE, BOOL autoMenu = FALSE) : TestRegistrant(caller, modal, autoMenu)
    {
        CreateEx(0, u"", u"dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr);
    }
    ~TestDialog() override { ++g_deletedDialogs; }

    void SetAccelID(UINT) override {}
};

// A form of the registry: a visible window whose "frame" records how it was shown and activated.
class TestForm : public CWnd, public ISessionForm, public TestRegistrant<ISessionRegistrant> {
public:
    explicit TestForm(UINT caller = 0, BOOL modal = FALSE) : TestRegistrant(caller, modal, FALSE)
    {
        CreateEx(0, u"", u"form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr);
    }

    ISessionRegistrant* GetRegistrant() override { return this; }
    BOOL EnableWindow(BOOL enable) override { return CWnd::EnableWindow(enable); }
    void ShowParentFrame(int command) override { m_frameShown = command; }
    void ActivateParentFrame() override { ++m_frameActivations; }

    int m_frameShown = -1;
    int m_frameActivations = 0;
};

class SessionRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTVSession::m_nLastCommandID = 0;
        CTVSession::m_bReOpen = FALSE;
        CTVSession::m_nActiveProg = 0;
        g_deletedDialogs = 0;
    }
    void TearDown() override
    {
        CTVSession reset; // the destructor empties the registry
        CTVSession::ResetDisabledCommands();
    }

    static std::vector<UINT> ZOrder()
    {
        std::vector<UINT> ids;
        for (INT_PTR i = 0; i < CTVSession::m_arrZOrder.GetSize(); ++i)
            ids.push_back(CTVSession::m_arrZOrder[i]);
        return ids;
    }
};

TEST_F(SessionRegistry, ZOrderFollowsRegistrationAndActivation)
{
    auto* a = new TestDialog;
    auto* b = new TestDialog;
    auto* c = new TestDialog;
    CTVSession::m_nActiveProg = 9;
    CTVSession::AddModlessDialog(a);
    CTVSession::AddModlessDialog(a);
    CTVSession::AddModlessDialog(b);
    CTVSession::AddModlessDialog(c);
    EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), 3);
    EXPECT_EQ(a->m_program, 9);
    EXPECT_EQ(ZOrder(), (std::vector<UINT>{c->m_uid, b->m_uid, a->m_uid}));

    CTVSession::ChangeModlessDialog(a->m_uid, TV_SESSION_SHOW_RESTORED);
    EXPECT_EQ(ZOrder(), (std::vector<UINT>{a->m_uid, c->m_uid, b->m_uid}));
    EXPECT_EQ(CTVSession::GetFirstZDlg(), c);
    c->ShowWindow(SW_HIDE);
    EXPECT_EQ(CTVSession::GetFirstZDlg(), b);

    const UINT closed = b->m_uid;
    CTVSession::DestroyModlessDialog(b);
    EXPECT_EQ(g_deletedDialogs, 1);
    EXPECT_EQ(CTVSession::GetDlgFromUID(closed), nullptr);
    EXPECT_EQ(ZOrder(), (std::vector<UINT>{a->m_uid, c->m_uid}));
    EXPECT_EQ(CTVSession::m_arrID.GetSize(), 2);
    EXPECT_EQ(CTVSession::m_arrMenuID.GetSize(), 2);
    CTVSession::DestroyModlessDialog(a);
    CTVSession::DestroyModlessDialog(c);
    EXPECT_EQ(g_deletedDialogs, 3);
}

TEST_F(SessionRegistry, MenuIdsComeFromTheLastCommandTheCallerOrNothingAfterReopen)
{
    auto* opener = new TestDialog;
    CTVSession::SetLastCommandID(33748);
    CTVSession::AddModlessDialog(opener);
    auto* child = new TestDialog(opener->m_uid);
    CTVSession::SetLastCommandID(100);
    CTVSession::AddModlessDialog(child);
    auto* orphan = new TestDialog(/*caller not registered*/ 999);
    CTVSession::AddModlessDialog(orphan);
    CTVSession::SetReopen(1);
    auto* reopened = new TestDialog;
    CTVSession::AddModlessDialog(reopened);

    EXPECT_EQ(CTVSession::m_arrMenuID[0], 33748u);
    EXPECT_EQ(CTVSession::m_arrMenuID[1], 33748u);
    EXPECT_EQ(CTVSession::m_arrMenuID[2], 0u);
    EXPECT_EQ(CTVSession::m_arrMenuID[3], 0u);
    EXPECT_FALSE(CTVSession::m_bReOpen);

    EXPECT_EQ(CTVSession::GetDlgFromMID(33748), opener);
    opener->EnableWindow(FALSE);
    EXPECT_EQ(CTVSession::GetDlgFromMID(33748), child);
    child->ShowWindow(SW_HIDE);
    EXPECT_EQ(CTVSession::GetDlgFromMID(33748), nullptr);
    EXPECT_EQ(CTVSession::GetDlgFromUID(reopened->m_uid), reopened);
    EXPECT_EQ(CTVSession::GetDlgFromUID(0), nullptr);
}

TEST_F(SessionRegistry, ModalDialogDisablesItsCallerUntilItCloses)
{
    auto* caller = new TestDialog;
    CTVSession::AddModlessDialog(caller);
    auto* modal = new TestDialog(caller->m_uid, TRUE);
    CTVSession::AddModlessDialog(modal);
    EXPECT_FALSE(caller->IsWindowEnabled());

    CTVSession::ChangeModlessDialog(modal->m_uid, TV_SESSION_SHOW_MINIMIZED);
    EXPECT_FALSE(caller->IsWindowVisible());
    CTVSession::ChangeModlessDialog(modal->m_uid, TV_SESSION_SHOW_RESTORED);
    EXPECT_TRUE(caller->IsWindowVisible());

    CTVSession::DestroyModlessDialog(modal);
    EXPECT_TRUE(caller->IsWindowEnabled());
    EXPECT_EQ(CWnd::GetFocus(), caller);
    EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), 1);
}

TEST_F(SessionRegistry, ModalDialogOfAFormDisablesTheFormAndActivatesItsFrameOnClose)
{
    TestForm form;
    CTVSession::AddMdiChildDlg(&form);
    auto* modal = new TestDialog(form.m_uid, TRUE);
    CTVSession::AddModlessDialog(modal);
    EXPECT_FALSE(form.IsWindowEnabled());

    CTVSession::ChangeModlessDialog(modal->m_uid, TV_SESSION_SHOW_MINIMIZED);
    EXPECT_EQ(form.m_frameShown, SW_HIDE);

    CTVSession::DestroyModlessDialog(modal);
    EXPECT_TRUE(form.IsWindowEnabled());
    EXPECT_EQ(form.m_frameActivations, 1);
    EXPECT_EQ(CWnd::GetFocus(), &form);

    CTVSession::DestroyModlessDialog(&form); // a form is never closed as a dialog
    EXPECT_EQ(CTVSession::GetDlgFromUID(form.m_uid), &form);
    CTVSession::RemoveMdiChildDlg(&form);
    EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), 0);
    EXPECT_EQ(CTVSession::m_arrZOrder.GetSize(), 0);
    EXPECT_TRUE(form.GetSafeHwnd() != nullptr); // a form is not destroyed by the registry
}

TEST_F(SessionRegistry, ModalFormHidesItsCallingDialogAndGivesItBackOnRemoval)
{
    auto* dialog = new TestDialog;
    CTVSession::AddModlessDialog(dialog);
    TestForm form(dialog->m_uid, TRUE);
    CTVSession::AddMdiChildDlg(&form);
    EXPECT_FALSE(dialog->IsWindowEnabled());
    EXPECT_FALSE(dialog->IsWindowVisible());

    CTVSession::RemoveMdiChildDlg(&form);
    EXPECT_TRUE(dialog->IsWindowEnabled());
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), dialog);
    CTVSession::DestroyModlessDialog(dialog);
}

TEST_F(SessionRegistry, ClosingAModelessDialogFocusesTheNextDialogInZOrder)
{
    auto* back = new TestDialog;
    auto* front = new TestDialog;
    CTVSession::AddModlessDialog(back);
    CTVSession::AddModlessDialog(front);
    front->SetFocus();
    // the closing dialog is still front-most while the next one is chosen
    CTVSession::DestroyModlessDialog(front);
    EXPECT_EQ(CWnd::GetFocus(), back);
    CTVSession::DestroyModlessDialog(back);
    EXPECT_EQ(CTVSession::GetFirstZDlg(), nullptr);
}

TEST_F(SessionRegistry, WindowsThatAreNotRegistryWindowsAreIgnored)
{
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, u"", u"plain", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    CTVSession::AddModlessDialog(&plain);
    CTVSession::AddMdiChildDlg(&plain);
    CTVSession::DestroyModlessDialog(&plain);
    CTVSession::RemoveMdiChildDlg(&plain);
    CTVSession::ChangeModlessDialog(42, TV_SESSION_SHOW_RESTORED);
    EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), 0);
    EXPECT_EQ(g_deletedDialogs, 0);
}

TEST(SessionDisabledCommands, AddRemoveAndAsk)
{
    CTVSession::ResetDisabledCommands();
    EXPECT_FALSE(CTVSession::IsCommandDisabled(100));
    CTVSession::SetDisabledCommandID(100, 1);
    CTVSession::SetDisabledCommandID(100, 1);
    CTVSession::SetDisabledCommandID(200, 1);
    EXPECT_TRUE(CTVSession::IsCommandDisabled(100));
    CTVSession::SetDisabledCommandID(100, 0);
    EXPECT_FALSE(CTVSession::IsCommandDisabled(100));
    EXPECT_TRUE(CTVSession::IsCommandDisabled(200));
    CTVSession::SetDisabledCommandID(300, 0);
    EXPECT_FALSE(CTVSession::IsCommandDisabled(300));
    CTVSession::ResetDisabledCommands();
    EXPECT_FALSE(CTVSession::IsCommandDisabled(200));
}

} // namespace
