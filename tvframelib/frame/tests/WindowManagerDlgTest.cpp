// The window manager over an MDI client with several children: the list, the buttons per
// selection, activation, closing with a child that refuses, minimising and arranging.
#include "tests/support/GuiHelpers.h"
#include "platform/mfc/DocView.h"
#include "tvframelib/frame/MdiClient.h"
#include "tvframelib/frame/WindowManagerDlg.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An MDI child that may refuse to close (as a form whose user cancels the save prompt).
class ChildFrame : public CWnd {
public:
    bool refuse = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE && refuse)
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class WindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateEx(0, u"", u"Κύριο παράθυρο", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
        ASSERT_TRUE(m_client.CreateClient(&m_frame, 0xE900));
    }
    ChildFrame* AddChild(const char* title)
    {
        auto child = std::make_unique<ChildFrame>();
        EXPECT_TRUE(child->CreateEx(0, u"", CString(title).GetString(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                    m_client.GetSafeHwnd(), nullptr));
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }
    // Runs the dialog with `script`, which gets the dialog and its list.
    void Run(const std::function<void(CWindowManagerDlg*, CListBox*)>& script)
    {
        CWindowManagerDlg dialog(&m_client);
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* list = static_cast<CListBox*>(d->GetDlgItem(IDC_WINDOWLIST));
            script(static_cast<CWindowManagerDlg*>(d), list);
        });
        dialog.DoModal();
        EXPECT_EQ(modal.Runs(), 1);
    }
    static void Select(CDialog* dialog, CListBox* list, std::initializer_list<int> entries)
    {
        list->SetSel(-1, FALSE);
        for (int entry : entries)
            list->SetSel(entry, TRUE);
        dialog->SendMessage(WM_COMMAND, MAKELONG(IDC_WINDOWLIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    }
    static void Press(CDialog* dialog, UINT id)
    {
        dialog->SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
    }
    // "c" close, "m" minimise, "a" activate, "x" cascade, "h" and "v" tiles, "s" save shown
    static std::string Buttons(CDialog* dialog)
    {
        std::string on;
        const std::pair<UINT, char> buttons[] = {{IDC_CLOSEWINDOWS, 'c'}, {IDC_MINIMIZE, 'm'}, {IDC_ACTIVATE, 'a'},
                                                 {IDC_CASCADE, 'x'},      {IDC_TILEHORZ, 'h'}, {IDC_TILEVERT, 'v'}};
        for (const auto& [id, letter] : buttons)
            if (dialog->GetDlgItem(static_cast<int>(id))->IsWindowEnabled())
                on += letter;
        if (dialog->GetDlgItem(IDC_SAVE)->IsWindowVisible() || dialog->GetDlgItem(IDC_SAVE)->IsWindowEnabled())
            on += 's';
        return on;
    }

    CWnd m_frame;
    CMdiClient m_client;
    std::vector<std::unique_ptr<ChildFrame>> m_children;
};

TEST_F(WindowManager, ButtonsFollowTheSelection)
{
    Run([&](CWindowManagerDlg* dialog, CListBox* list) {
        EXPECT_EQ(list->GetCount(), 0);
        EXPECT_EQ(Buttons(dialog), "");
        EXPECT_TRUE(dialog->GetDlgItem(IDOK)->IsWindowEnabled());
        dialog->EndDialog(IDOK);
    });
    AddChild("Πελάτες");
    AddChild("Είδη");
    ChildFrame* last = AddChild("Αποθήκη");
    m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(last->GetSafeHwnd()));
    Run([&](CWindowManagerDlg* dialog, CListBox* list) {
        // sorted by title; the active window is selected
        CString first;
        list->GetText(0, first);
        EXPECT_EQ(first, CString("Αποθήκη"));
        EXPECT_EQ(list->GetSel(0), 1);
        EXPECT_EQ(Buttons(dialog), "cma");
        Select(dialog, list, {0, 2});
        EXPECT_EQ(Buttons(dialog), "cmxhv");
        Select(dialog, list, {});
        EXPECT_EQ(Buttons(dialog), "");
        dialog->EndDialog(IDOK);
    });
}

TEST_F(WindowManager, ActivateRestoresAndClosesTheDialog)
{
    ChildFrame* customers = AddChild("Πελάτες");
    ChildFrame* items = AddChild("Είδη");
    m_client.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(items->GetSafeHwnd()));
    customers->ShowWindow(SW_MINIMIZE);
    INT_PTR result = 0;
    CWindowManagerDlg dialog(&m_client);
    {
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* list = static_cast<CListBox*>(d->GetDlgItem(IDC_WINDOWLIST));
            Select(d, list, {1}); // "Πελάτες" sorts after "Είδη"
            Press(d, IDC_ACTIVATE);
        });
        result = dialog.DoModal();
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(customers->IsIconic());
    EXPECT_EQ(reinterpret_cast<HWND>(m_client.SendMessage(WM_MDIGETACTIVE)), customers->GetSafeHwnd());
}

TEST_F(WindowManager, ClosingStopsAtAWindowThatRefuses)
{
    AddChild("Α1");
    ChildFrame* refusing = AddChild("Α2");
    AddChild("Α3");
    AddChild("Α4");
    refusing->refuse = true;
    Run([&](CWindowManagerDlg* dialog, CListBox* list) {
        Select(dialog, list, {0, 1, 2, 3});
        Press(dialog, IDC_CLOSEWINDOWS);
        // closed from the end: Α4 and Α3 are gone, Α2 refused, Α1 before it stays open
        EXPECT_EQ(list->GetCount(), 2);
        CString a, b;
        list->GetText(0, a);
        list->GetText(1, b);
        EXPECT_EQ(a + b, CString("Α1Α2"));
        EXPECT_TRUE(dialog->IsWindowVisible());
        dialog->EndDialog(IDOK);
    });
    EXPECT_EQ(m_client.Children().size(), 2u);
}

TEST_F(WindowManager, MinimiseAndArrange)
{
    ChildFrame* a = AddChild("Α");
    ChildFrame* b = AddChild("Β");
    ChildFrame* c = AddChild("Γ");
    Run([&](CWindowManagerDlg* dialog, CListBox* list) {
        Select(dialog, list, {2});
        Press(dialog, IDC_MINIMIZE);
        EXPECT_TRUE(c->IsIconic());
        EXPECT_EQ(list->GetCount(), 3);
        // cascade with one of three selected: that one restored, the other two minimised
        Select(dialog, list, {0});
        Press(dialog, IDC_CASCADE);
        EXPECT_FALSE(a->IsIconic());
        EXPECT_TRUE(b->IsIconic());
        EXPECT_TRUE(c->IsIconic());
        // tiling two side by side
        Select(dialog, list, {0, 1});
        Press(dialog, IDC_TILEVERT);
        CRect ra, rb, client;
        a->GetWindowRect(&ra);
        b->GetWindowRect(&rb);
        m_client.GetClientRect(&client);
        EXPECT_FALSE(b->IsIconic());
        EXPECT_EQ(ra.Width(), client.Width() / 2);
        EXPECT_EQ(ra.Height(), client.Height());
        EXPECT_EQ(rb.left - ra.left, client.Width() / 2);
        Press(dialog, IDC_TILEHORZ);
        a->GetWindowRect(&ra);
        b->GetWindowRect(&rb);
        EXPECT_EQ(ra.Width(), client.Width());
        EXPECT_EQ(rb.top - ra.top, client.Height() / 2);
        dialog->EndDialog(IDOK);
    });
}

// A document that counts its saves (it goes with its last view).
class SavingDocument : public CDocument {
public:
    explicit SavingDocument(int& saves) : m_saves(saves) {}
    BOOL DoFileSave() override
    {
        ++m_saves;
        return TRUE;
    }

private:
    int& m_saves;
};

TEST_F(WindowManager, TheFrameworkDialogSavesTheDocumentsOfTheSelection)
{
    AddChild("Σημειώσεις");
    auto* frame = new CFrameWnd; // a frame deletes itself when its window goes
    ASSERT_TRUE(frame->CreateEx(0, u"", u"Παραγγελία", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                m_client.GetSafeHwnd(), nullptr));
    int saves = 0;
    CView view;
    (new SavingDocument(saves))->AddView(&view);
    frame->SetActiveView(&view);
    CWindowsDialogEx dialog(&m_client);
    tv::test::ModalScript modal([&](CDialog* d) {
        auto* list = static_cast<CListBox*>(d->GetDlgItem(IDC_WINDOWLIST));
        CWnd* save = d->GetDlgItem(IDC_SAVE);
        // not in tabs: the arrangements stay; save is there, on only for a window with a document
        EXPECT_TRUE(d->GetDlgItem(IDC_CASCADE)->IsWindowVisible());
        Select(d, list, {1}); // "Σημειώσεις"
        EXPECT_TRUE(save->IsWindowVisible());
        EXPECT_FALSE(save->IsWindowEnabled());
        Select(d, list, {0, 1});
        EXPECT_TRUE(save->IsWindowEnabled());
        Press(d, IDC_SAVE);
        d->EndDialog(IDOK);
    });
    dialog.DoModal();
    EXPECT_EQ(modal.Runs(), 1);
    EXPECT_EQ(saves, 1);
    frame->SetActiveView(nullptr);
    frame->DestroyWindow();
}

} // namespace
