// The frames of the form views: one form open once, modality, closing through the view,
// commands the view refuses, status texts broken to the pane, the menu bar, a maximised form
// in the main window and the maximised place of a single-document frame.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/frame/InitMDI.h"
#include "tvframelib/frame/TVMainFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The menu that Open gives its views. The command test relies on its layout in the test resources:
// three entries in the bar, the second a popup that holds 103 and 104.
constexpr UINT kViewMenu = 500;

// A form as the frames see it: a window with the record-editing part, registered under its
// form id while its window exists.
class TestView : public CWnd, public CInitMDI, public IFrameView {
public:
    explicit TestView(const char* id) : m_id(id) { SetOwnerWnd(this); }
    // Unregistering comes first, so that the registry holds no pointer to a form being taken down.
    // Destroying the window calls Unregister once more, which then finds nothing and does nothing.
    ~TestView() override
    {
        Unregister();
        if (GetSafeHwnd())
            DestroyWindow();
    }

    CWnd* ViewWnd() override { return this; }
    CInitMDI* ViewMixin() override { return this; }
    // Registers the form only once its window exists, so a failure leaves the registry as it was.
    // The three arrays are parallel: one form has the same index in each, and entries must be
    // added and removed together.
    BOOL CreateViewWindow(CWnd* frame, UINT id) override
    {
        if (!CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), frame, id))
            return FALSE;
        CTVSession::m_arrDlg.Add(this);
        CTVSession::m_arrID.Add(0);
        CTVSession::m_arrMenuID.Add(0);
        return TRUE;
    }
    CString GetFVUID() const override { return m_id; }
    BOOL IsInitialUpdated() const override { return m_bInitialUpdated; }
    IFrameView* GetParentView() const override { return m_pParent; }
    // Plays a form that is asked to close. If it agrees, it marks itself as closing before it
    // sends WM_CLOSE to the frame. That mark is what lets the frame close without asking again;
    // without it the request would come back here.
    void OnCancel() override
    {
        ++cancels;
        if (m_bAgreesToClose) {
            m_bClosing = TRUE;
            GetParent()->SendMessage(WM_CLOSE);
        }
    }
    void OnSecurity() override { ++securityCalls; }
    // a closed form leaves the registry
    void PostNcDestroy() override { Unregister(); }
    BOOL ViewCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        // Claims 101 to 104 whatever is asked about them, but records an id only for a real
        // command. A call with `extra` (a state update) or `info` (a search for the handler) is
        // answered without being counted as run.
        if (id >= 101 && id <= 104) {
            if (code == CN_COMMAND && !info && !extra)
                ran.push_back(id);
            return TRUE;
        }
        return CWnd::OnCmdMsg(id, code, extra, info);
    }
    // Removes the form's entry from all three arrays at the same index and stops at the first
    // match. It is called from several places, so a form that is no longer listed must be no
    // error.
    void Unregister()
    {
        for (INT_PTR i = 0; i < CTVSession::m_arrDlg.GetSize(); ++i) {
            if (CTVSession::m_arrDlg.GetAt(i) == this) {
                CTVSession::m_arrDlg.RemoveAt(i);
                CTVSession::m_arrID.RemoveAt(i);
                CTVSession::m_arrMenuID.RemoveAt(i);
                return;
            }
        }
    }

    CString m_id;
    BOOL m_bInitialUpdated = TRUE;
    BOOL m_bAgreesToClose = TRUE;
    IFrameView* m_pParent = nullptr;
    int cancels = 0;
    int securityCalls = 0;
    std::vector<UINT> ran;
};

class FormFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // The resources come from the directory named by TV_TEST_DATA and are loaded before the
        // main frame is made. A failure here ends the set-up with the loader's message.
        ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/MainFrameTest.rc", &error))
            << error.toStdString();
        main = std::make_unique<CTVMainFrame>();
        ASSERT_TRUE(main->LoadFrame(CString("Εφαρμογή"), CRect(0, 0, 900, 650)));
        main->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The views go first, while their frames still exist, then the main frame with its
        // windows. The frame objects come last, as they do not delete themselves and outlive their
        // windows. The user group is shared by the whole program and must not leak into the next
        // test.
        views.clear();
        main.reset();
        for (CTVMDIChildWnd* frame : frames)
            delete frame;
        CTVSession::m_strUserGroup.Empty();
    }

    // A form in a new MDI child frame; null frame when ShowMdiFrame refused it.
    std::pair<TestView*, CTVMDIChildWnd*> Open(const char* id, TestView* parent = nullptr, BOOL modal = FALSE)
    {
        auto view = std::make_unique<TestView>(id);
        view->m_pParent = parent;
        view->SetMenuID(kViewMenu);
        auto* frame = new CTVMDIChildWnd;
        // Turned off so that a test can still ask a closed frame for its handle; TearDown deletes
        // the object instead.
        frame->m_bAutoDelete = FALSE;
        frame->m_pView = view.get();
        frame->m_bModal = modal;
        // A refused form is not added to the lists: the frame is deleted here, and the view goes
        // with its unique_ptr on return.
        if (!frame->ShowMdiFrame()) {
            delete frame;
            return {nullptr, nullptr};
        }
        views.push_back(std::move(view));
        frames.push_back(frame);
        return {views.back().get(), frame};
    }

    CWnd* Active() const { return CWnd::FromHandle(reinterpret_cast<HWND>(main->m_wndMDIClient.SendMessage(WM_MDIGETACTIVE))); }

    std::unique_ptr<CTVMainFrame> main;
    std::vector<std::unique_ptr<TestView>> views;
    std::vector<CTVMDIChildWnd*> frames; // destroyed with the main frame's windows
};

TEST_F(FormFrames, AFormIsOpenOnlyOnce)
{
    auto [customers, customersFrame] = Open("customers");
    ASSERT_NE(customersFrame, nullptr);
    EXPECT_EQ(customersFrame->GetParent(), &main->m_wndMDIClient);
    EXPECT_EQ(customersFrame->GetDlgItem(AFX_IDW_PANE_FIRST), customers);
    auto [items, itemsFrame] = Open("items");
    ASSERT_NE(itemsFrame, nullptr);
    EXPECT_EQ(Active(), itemsFrame);

    // the twin comes forward and the new frame is not shown
    EXPECT_EQ(Open("customers").second, nullptr);
    EXPECT_EQ(Active(), customersFrame);
    // Still two children: the refused frame left no window in the client.
    EXPECT_EQ(main->m_wndMDIClient.Children().size(), 2u);

    // a twin waiting behind a modal form stays as it is
    main->m_wndMDIClient.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(itemsFrame->GetSafeHwnd()));
    // Disabling the frame by hand puts it in the state in which a modal form leaves its parent,
    // without opening one.
    customersFrame->EnableWindow(FALSE);
    EXPECT_EQ(Open("customers").second, nullptr);
    EXPECT_EQ(Active(), itemsFrame);
}

TEST_F(FormFrames, AModalFormDisablesItsParentUntilItCloses)
{
    auto [card, cardFrame] = Open("card");
    auto [lines, linesFrame] = Open("lines", card, TRUE);
    ASSERT_NE(linesFrame, nullptr);
    EXPECT_FALSE(cardFrame->IsWindowEnabled());
    // The close passes through the view: OnCancel runs once, agrees and sends WM_CLOSE again, and
    // this second close destroys the frame and enables the parent.
    linesFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(lines->cancels, 1);
    EXPECT_FALSE(linesFrame->GetSafeHwnd());
    EXPECT_TRUE(cardFrame->IsWindowEnabled());
}

TEST_F(FormFrames, ClosingGoesThroughTheView)
{
    // `cancels` tells whether the view was asked, `closed` whether the frame went. A frame that
    // may not close does not ask at all, and a view already closing is not asked again even though
    // it would not agree.
    struct Case {
        const char* what;
        BOOL canClose;
        BOOL agrees;
        BOOL alreadyClosing;
        int cancels;
        bool closed;
    } cases[] = {
        {"the view keeps the form", TRUE, FALSE, FALSE, 1, false},
        {"the view closes the form", TRUE, TRUE, FALSE, 1, true},
        {"the view is closing already", TRUE, FALSE, TRUE, 0, true},
        {"the frame may not close", FALSE, TRUE, FALSE, 0, false},
    };
    for (const Case& c : cases) {
        auto [view, frame] = Open(c.what);
        ASSERT_NE(frame, nullptr) << c.what;
        view->m_bAgreesToClose = c.agrees;
        view->m_bClosing = c.alreadyClosing;
        frame->SetCanClose(c.canClose);
        frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE_FRAME);
        EXPECT_EQ(view->cancels, c.cancels) << c.what;
        EXPECT_EQ(frame->GetSafeHwnd() == nullptr, c.closed) << c.what;
        // A frame that stayed open is closed here with both obstacles removed, so that it does not
        // stand in the way of the next case.
        if (frame->GetSafeHwnd()) {
            frame->SetCanClose(TRUE);
            view->m_bAgreesToClose = TRUE;
            frame->SendMessage(WM_CLOSE);
        }
    }
}

TEST_F(FormFrames, AClosedFrameDeletesItself)
{
    auto view = std::make_unique<TestView>("own");
    auto* frame = new CTVMDIChildWnd;
    frame->m_pView = view.get();
    ASSERT_TRUE(frame->ShowMdiFrame());
    // The handle is kept because the frame object deletes itself on closing, and `frame` must not
    // be used after that. The view belongs to the test and survives, without its window.
    const HWND hwnd = frame->GetSafeHwnd();
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
    EXPECT_EQ(view->cancels, 1);
    EXPECT_FALSE(view->GetSafeHwnd());
}

TEST_F(FormFrames, TheViewsDisabledCommandsAreRefused)
{
    auto [view, frame] = Open("commands");
    view->DisableCommand(103, TRUE);
    for (UINT id : {101u, 103u, 104u})
        frame->SendMessage(WM_COMMAND, id);
    // TestView::ViewCmdMsg would record 103 like its neighbours, so its absence shows that the
    // command was stopped before it got there.
    EXPECT_EQ(view->ran, (std::vector<UINT>{101, 104}));

    // the menu bar carries the view's menu, and the refused item is greyed by the update
    ASSERT_NE(frame->m_wndMenuBar.GetMenu(), nullptr);
    EXPECT_EQ(frame->m_wndMenuBar.GetCount(), 3);
    CMenu* store = frame->m_wndMenuBar.GetMenu()->GetSubMenu(1);
    ASSERT_NE(store, nullptr);
    // Runs the update of the popup's items. The item that the view disabled is greyed, while 104,
    // which the view claims without changing its state, stays enabled.
    frame->UpdateMenuUI(store, frame, TRUE);
    EXPECT_NE(store->GetMenuState(103, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(store->GetMenuState(104, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(FormFrames, SystemMenuAndRightsCommand)
{
    struct Case {
        const char* group;
        bool rightsItem;
    } cases[] = {{"ADMIN", true}, {"ΛΟΓ", false}};
    for (const Case& c : cases) {
        // The group has to be set before the form opens, as it decides what the frame puts into
        // its system menu.
        CTVSession::m_strUserGroup = CString(c.group);
        auto [view, frame] = Open(c.group);
        CMenu* system = frame->GetSystemMenu(FALSE);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetMenuItemID(0), static_cast<UINT>(SC_RESTORE)) << c.group;
        // GetMenuState answers 0xFFFFFFFF for an item that is not in the menu.
        EXPECT_EQ(system->GetMenuState(SC_FRAME_SECURITY, MF_BYCOMMAND) != 0xFFFFFFFF, c.rightsItem) << c.group;
        frame->SendMessage(WM_SYSCOMMAND, SC_FRAME_SECURITY);
        EXPECT_EQ(view->securityCalls, 1) << c.group;
    }
}

TEST_F(FormFrames, StatusTextsReachTheViewsStatusBar)
{
    auto [view, frame] = Open("status");
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    const UINT panes[] = {ID_SEPARATOR};
    bar.SetIndicators(panes, 1);
    view->SetStatusBar(&bar);

    // nothing before the view's initial update
    view->m_bInitialUpdated = FALSE;
    const CString ready("Καταχώρηση στοιχείων πελάτη");
    // The message carries the address of a local string. This is sound because SendMessage returns
    // only after the text has been handled.
    frame->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&ready));
    EXPECT_EQ(bar.GetPaneText(0), CString());
    view->m_bInitialUpdated = TRUE;
    frame->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&ready));
    CString shown = bar.GetPaneText(0);
    // The text may have been broken to fit the pane. A break adds a line feed and keeps the blank
    // before it, so removing the line feeds gives the original text back.
    shown.Remove(u'\n');
    EXPECT_EQ(shown, ready);
    // the text becomes the idle text that closing a menu brings back
    CString idle;
    view->GetIdleMessage(idle);
    EXPECT_EQ(idle, ready);
    // The pane is emptied first, so the text found afterwards can only have been put back by the
    // menu message. Its 0xFFFF in the upper word together with a null menu handle is how Windows
    // reports that a menu was closed.
    bar.SetPaneText(0, CString());
    frame->SendMessage(WM_MENUSELECT, static_cast<WPARAM>(0xFFFF0000u), 0);
    shown = bar.GetPaneText(0);
    shown.Remove(u'\n');
    EXPECT_EQ(shown, ready);
    // the idle message id goes to the view
    frame->SendMessage(WM_SETIDLEMESSAGE, 4711);
    // Setting an idle message returns the one set before, so the second call reads back the 4711.
    EXPECT_EQ(frame->SendMessage(WM_SETIDLEMESSAGE, 57345), 4711);
}

// Maximised, an MDI child frame drops its own caption and border (its view fills it) and its
// title joins the main window's, also when the main window is retitled; closing it passes the
// maximised state to the next form.
TEST_F(FormFrames, AMaximisedFormHasNoCaptionOfItsOwnAndTitlesTheMainWindow)
{
    auto [customers, customersFrame] = Open("customers");
    auto [items, itemsFrame] = Open("items");
    ASSERT_NE(itemsFrame, nullptr);
    customersFrame->SetWindowText(CString("Πελάτες"));
    itemsFrame->SetWindowText(CString("Είδη"));
    // Gives the view's place in the client coordinates of its frame, so that the places before and
    // after maximising can be compared although the frame itself has moved.
    const auto viewPlace = [](CWnd* view, CWnd* frame) {
        CRect place;
        view->GetWindowRect(&place);
        frame->ScreenToClient(&place);
        return place;
    };
    const auto mainTitle = [this] {
        CString title;
        main->GetWindowText(title);
        return title;
    };
    // Both places are taken before anything is maximised. The second serves at the end, when the
    // restored customers form must have its view exactly where it was.
    const CRect restored = viewPlace(items, itemsFrame);
    const CRect customersRestored = viewPlace(customers, customersFrame);

    itemsFrame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    ASSERT_TRUE(itemsFrame->IsZoomed());
    CRect frameClient;
    itemsFrame->GetClientRect(&frameClient);
    const CRect maximised = viewPlace(items, itemsFrame);
    EXPECT_EQ(maximised.left, 0);
    EXPECT_EQ(maximised.right, frameClient.right);
    // The view moves up by the height of the caption and 3 pixels more, the space that the frame's
    // own caption and border took.
    EXPECT_EQ(restored.top - maximised.top, GetSystemMetrics(SM_CYCAPTION) + 3);
    EXPECT_EQ(mainTitle(), CString("Εφαρμογή - [Είδη]"));

    main->SetWindowText(CString("Brevanto"));
    EXPECT_EQ(mainTitle(), CString("Brevanto - [Είδη]"));

    itemsFrame->SendMessage(WM_CLOSE);
    ASSERT_FALSE(itemsFrame->GetSafeHwnd());
    EXPECT_EQ(Active(), customersFrame);
    EXPECT_TRUE(customersFrame->IsZoomed());
    EXPECT_EQ(viewPlace(customers, customersFrame).left, 0);
    EXPECT_EQ(mainTitle(), CString("Brevanto - [Πελάτες]"));

    customersFrame->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_EQ(viewPlace(customers, customersFrame), customersRestored);
    EXPECT_EQ(mainTitle(), CString("Brevanto"));
}

// Without a main window the child frame is a window of its own: the window system draws its
// caption, so a click in the top right corner of its client area is no click on a close box.
TEST_F(FormFrames, AChildFrameWithoutAMainWindowLeavesItsCaptionToTheWindowSystem)
{
    TestView view("alone");
    auto* frame = new CTVMDIChildWnd;
    frame->m_bAutoDelete = FALSE;
    frame->m_pMainWnd = nullptr;
    frame->m_pView = &view;
    ASSERT_TRUE(frame->ShowMdiFrame());
    // Listed so that TearDown deletes the frame object. The view is a local that goes earlier, so
    // the frame has to be closed before the test ends.
    frames.push_back(frame);
    ASSERT_EQ(frame->GetStyle() & WS_CHILD, 0u);
    CRect client;
    frame->GetClientRect(&client);
    frame->SendMessage(WM_LBUTTONDOWN, 0, MAKELONG(client.right - 4, 4));
    EXPECT_EQ(view.cancels, 0);
    EXPECT_TRUE(frame->GetSafeHwnd());
    frame->SendMessage(WM_CLOSE);
}

TEST_F(FormFrames, ASingleDocumentFrameIsATopLevelWindowBelowTheBarsWhenMaximised)
{
    TestView view("sdi");
    CTVFrameWnd frame;
    // The frame lives on the stack, so it must not delete itself when its window goes.
    frame.m_bAutoDelete = FALSE;
    frame.m_pView = &view;
    ASSERT_TRUE(frame.ShowMdiFrame());
    EXPECT_EQ(frame.GetStyle() & WS_CHILD, 0u);
    CString title;
    frame.GetWindowText(title);
    EXPECT_EQ(title, CString("Brevanto"));
    EXPECT_EQ(frame.GetDlgItem(AFX_IDW_PANE_FIRST), &view);
    frame.MoveWindow(0, 0, 1024, 768);
    CRect before;
    frame.GetWindowRect(&before);
    // WM_SIZE carries the width in the lower word and the height in the upper one, here 1024 x
    // 768. The frame answers by moving itself, and m_bInMaximize must be off again afterwards.
    frame.SendMessage(WM_SIZE, SIZE_MAXIMIZED, static_cast<LPARAM>((768 << 16) | 1024));
    CRect placed;
    frame.GetWindowRect(&placed);
    // moved below the main window's bars and made smaller (the exact place: MaximisedPlace)
    EXPECT_GE(placed.top - before.top, 100);
    EXPECT_LT(placed.Width(), before.Width());
    EXPECT_LT(placed.Height(), before.Height() - 100);
    EXPECT_FALSE(frame.m_bInMaximize);
    // a second frame for the same form is refused
    CTVFrameWnd twin;
    twin.m_bAutoDelete = FALSE;
    TestView again("sdi");
    twin.m_pView = &again;
    EXPECT_FALSE(twin.ShowMdiFrame());
    view.Unregister();
}

TEST_F(FormFrames, ClosingEverythingStopsAtAFormThatStaysOpen)
{
    struct Case {
        const char* what;
        BOOL agrees;
        BOOL closed;
    } cases[] = {{"the form closes", TRUE, TRUE}, {"the form stays open", FALSE, FALSE}};
    for (const Case& c : cases) {
        auto [mdiView, mdiFrame] = Open("mdi");
        TestView view("sdi");
        view.m_bAgreesToClose = c.agrees;
        auto* frame = new CTVFrameWnd;
        frame->m_pView = &view;
        ASSERT_TRUE(frame->ShowMdiFrame()) << c.what;
        // The frame deletes itself when it closes, so the checks below go through the saved handle
        // and not through the pointer.
        const HWND sdi = frame->GetSafeHwnd();
        // The result tells whether everything closed. The MDI form is gone in both cases; the form
        // that refuses keeps its window and turns the result to FALSE.
        EXPECT_EQ(main->DestroyAllDialogs(), c.closed) << c.what;
        EXPECT_FALSE(mdiFrame->GetSafeHwnd()) << c.what;
        EXPECT_EQ(CWnd::FromHandle(sdi) == nullptr, c.closed != FALSE) << c.what;
        // The remaining frame points to a view that is local to this pass, so it has to be closed
        // before the view goes out of scope.
        if (CWnd::FromHandle(sdi)) {
            view.m_bAgreesToClose = TRUE;
            frame->SendMessage(WM_CLOSE);
        }
        view.Unregister();
        mdiView->Unregister();
    }
}

TEST(FormFrameText, LongTextsBreakAtBlanks)
{
    // one unit per character
    const auto measure = [](const CString& part) { return part.GetLength(); };
    struct Case {
        const char* text;
        int width;
        const char* broken;
    } cases[] = {
        {"one two three", 20, "one two three"},
        {"one two three", 7, "one two \nthree"},
        {"one two three four", 8, "one two \nthree \nfour"},
        {"a verylongword b", 5, "a \nverylongword \nb"},
        {"verylongword", 5, "verylongword"},
        {"", 5, ""},
    };
    // At width 7 "one two" just fits: the blank before a break stays on the line but does not
    // count, and "three" starts the next one. A word wider than the pane stays whole on its own
    // line, and a text of one word gets no break.
    for (const Case& c : cases)
        EXPECT_EQ(CInitFrame::BreakToWidth(CString(c.text), c.width, measure), CString(c.broken)) << c.text;
}

TEST(FormFrameText, AMaximisedSingleDocumentFrameStaysBelowTheBars)
{
    // The given window is 4 pixels larger than 1280 x 1000 on each side. The result lies 6 pixels
    // further in on the left and right, 114 lower at the top and 26 higher at the bottom, so 1288
    // x 1008 becomes 1276 x 868.
    EXPECT_EQ(CTVFrameWnd::MaximisedPlace(CRect(-4, -4, 1284, 1004)), CRect(2, 110, 1278, 978));
}

} // namespace
