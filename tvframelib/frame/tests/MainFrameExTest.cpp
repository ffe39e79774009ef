// The feature-pack main frame: its numbered menu on the menu bar, Esc with children open, the
// caption bar's text, and what it shares with the classic frame.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/TVMainFrameEx.h"
#include "tvframelib/frame/WindowManagerDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks CTVMainFrameEx against real windows, mostly where its answers differ from those of the
// classic frame. Each test gets a fresh frame built from the resource script, and it is driven by
// the messages a user's actions would cause. The frame announces itself in the session's static
// members, where the Esc switch and the denied commands live too, so a test that changes them has
// to put them back. Child windows are plain CWnd objects kept by the test, because the frame
// destroys their windows but not the objects.
class MainFrameEx : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/MainFrameTest.rc", &error))
            << error.toStdString();
        frame = std::make_unique<CTVMainFrameEx>();
        ASSERT_TRUE(frame->LoadFrame(CString("Εφαρμογή"), CRect(0, 0, 900, 650)));
    }
    void TearDown() override
    {
        frame.reset();
        CTVSession::m_bDisableEscKey = FALSE;
    }
    std::unique_ptr<CTVMainFrameEx> frame;
};

TEST_F(MainFrameEx, TheMenuBarCarriesTheNumberedMenu)
{
    EXPECT_EQ(CTVSession::m_pTVMainWnd, frame.get());
    frame->LoadMenuID(500);
    CMenu* menu = frame->m_wndMenuBar.GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 4);
    EXPECT_EQ(frame->m_wndMenuBar.GetCount(), 4);
    // The number is the item's position in the whole bar, so the two items that follow the
    // application's own pop-ups start at 3.
    const char* labels[] = {"&Αρχείο", "&Αποθήκη", "&3. Παράθυρα", "&4. Βοήθεια"};
    for (int i = 0; i < 4; ++i) {
        CString label;
        menu->GetMenuString(static_cast<UINT>(i), label, MF_BYPOSITION);
        EXPECT_EQ(label, CString(labels[i])) << i;
    }
    CMenu* window = menu->GetSubMenu(2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetMenuItemID(0), ID_WINDOW_CLOSE_ALL);
    EXPECT_EQ(window->GetMenuItemID(1), ID_WINDOW_MANAGER);
    // no menu id: nothing changes
    frame->LoadMenuID(0);
    // The same pointer as before: id 0 must neither clear nor rebuild the menu.
    EXPECT_EQ(frame->m_wndMenuBar.GetMenu(), menu);
}

TEST_F(MainFrameEx, EscClosesEvenWithChildrenOpen)
{
    std::vector<std::unique_ptr<CWnd>> children; // child windows go with the frame, their objects here
    auto* child = children.emplace_back(std::make_unique<CWnd>()).get();
    ASSERT_TRUE(child->CreateEx(0, u"", u"Πελάτες", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame->m_wndMDIClient.GetSafeHwnd(), nullptr));
    MSG msg{frame->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    // The refusal is tried first because the second attempt destroys the window. The frame object
    // outlives it, and its null handle is what shows the closing.
    CTVSession::m_bDisableEscKey = TRUE;
    EXPECT_FALSE(frame->PreTranslateMessage(&msg));
    CTVSession::m_bDisableEscKey = FALSE;
    EXPECT_TRUE(frame->PreTranslateMessage(&msg));
    EXPECT_EQ(frame->GetSafeHwnd(), nullptr);
}

TEST_F(MainFrameEx, CaptionBarTextAndSharedCommands)
{
    ASSERT_TRUE(frame->m_wndInfoBar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, frame.get(), 59400));
    EXPECT_EQ(frame->SetInfoBarText(CString("Παραγγελίες")), CString());
    // The previous text is not handed back here, so the result stays empty although a text was
    // already set; the classic frame returns the old one.
    EXPECT_EQ(frame->SetInfoBarText(CString("Πελάτες")), CString());
    EXPECT_EQ(frame->GetInfoBarText(), CString("Πελάτες"));

    // the output modes as in the classic frame; no shortcut bar and none of its notices
    frame->SendMessage(WM_COMMAND, 60688);
    EXPECT_EQ(CTVSession::m_nPopupMenuID, 60688);
    EXPECT_EQ(frame->SendMessage(COutBarCtrl::WM_OUTBAR_NOTIFY, COutBarCtrl::NM_OB_ONLABELENDEDIT, 0), 0);
    EXPECT_FALSE(frame->OnDateTimeCheck(ID_VIEW_OUTBAR));
    EXPECT_TRUE(frame->CreateDateTimeBar());
    EXPECT_EQ(frame->m_wndDateBar.GetDlgCtrlID(), static_cast<int>(ID_DATEBAR_EX));
}

TEST_F(MainFrameEx, TabbedGroupsDateBarResetAndCaptionBitmap)
{
    EXPECT_TRUE(frame->m_wndMDIClient.AreTabbedGroups());
    EXPECT_TRUE(frame->m_wndMDIClient.TabInfo().m_bActiveTabCloseButton);

    // the picker comes with the toolbar-reset message of the date bar, once
    EXPECT_EQ(frame->SendMessage(ToolbarResetMessage(), ID_DATEBAR_EX), 0);
    // The reset message alone makes no picker as long as the date bar has not been created.
    EXPECT_EQ(frame->m_wndDateTime.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(frame->CreateDateTimeBar());
    const HWND picker = frame->m_wndDateTime.GetSafeHwnd();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(::GetParent(picker), frame->m_wndDateBar.GetSafeHwnd());
    // the picker's button is 220 pixels wide
    CRect place;
    frame->m_wndDateBar.GetItemRect(frame->m_wndDateBar.CommandToIndex(ID_TVDATETIME), &place);
    EXPECT_EQ(place.Width(), 220);
    frame->SendMessage(ToolbarResetMessage(), ID_DATEBAR_EX);
    // The handle has to be the same one: a repeated reset must find the existing picker and not
    // build a second one on the bar.
    EXPECT_EQ(frame->m_wndDateTime.GetSafeHwnd(), picker);

    ASSERT_TRUE(frame->m_wndInfoBar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, frame.get(), 59400));
    // An id without a bitmap leaves the bar without a picture and is not reported through the
    // return value.
    EXPECT_EQ(frame->SetInfoBarText(CString("Πελάτες"), 4242), CString()); // no such bitmap
    EXPECT_FALSE(frame->m_wndInfoBar.HasBitmap());
    EXPECT_EQ(frame->SetInfoBarText(CString("Πελάτες"), IDR_TVDATEBAR), CString());
    EXPECT_TRUE(frame->m_wndInfoBar.HasBitmap());
    EXPECT_EQ(frame->m_wndInfoBar.GetBitmapAlignment(), CMFCCaptionBar::ALIGN_LEFT);
}

TEST_F(MainFrameEx, TheWindowsCommandOpensTheFrameworkDialog)
{
    std::vector<std::unique_ptr<CWnd>> children; // child windows go with the frame, their objects here
    for (const char* title : {"Πελάτες", "Είδη"}) {
        auto* child = children.emplace_back(std::make_unique<CWnd>()).get();
        // The windows command needs something to list, and these windows have no document behind
        // them, which is what turns the save button off further down.
        ASSERT_TRUE(child->CreateEx(0, u"", CString(title).GetString(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                    frame->m_wndMDIClient.GetSafeHwnd(), nullptr));
        frame->m_wndMDIClient.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetSafeHwnd()));
    }
    bool framework = false;
    bool arrangementsHidden = false;
    bool saveOff = false;
    {
        // SendMessage does not return while the modal dialog is open, so this script has to
        // inspect it and then end it. The findings leave in booleans and are checked once the
        // dialog is gone.
        tv::test::ModalScript modal([&](CDialog* dialog) {
            framework = dynamic_cast<CWindowsDialogEx*>(dialog) != nullptr;
            arrangementsHidden = !dialog->GetDlgItem(IDC_CASCADE)->IsWindowVisible() && !dialog->GetDlgItem(IDC_TILEVERT)->IsWindowVisible()
                                 && !dialog->GetDlgItem(IDC_MINIMIZE)->IsWindowVisible();
            // plain windows hold no document: nothing to save
            saveOff = dialog->GetDlgItem(IDC_SAVE)->IsWindowVisible() && !dialog->GetDlgItem(IDC_SAVE)->IsWindowEnabled();
            dialog->EndDialog(IDOK);
        });
        frame->SendMessage(WM_COMMAND, ID_WINDOW_MANAGER);
        EXPECT_EQ(modal.Runs(), 1);
    }
    EXPECT_TRUE(framework);
    EXPECT_TRUE(arrangementsHidden);
    EXPECT_TRUE(saveOff);

    // a denied windows command opens nothing
    CTVSession::SetDisabledCommandID(ID_WINDOW_MANAGER, TRUE);
    // Stays installed although no dialog is expected: if one opened all the same, it would be
    // ended and counted and the test would not hang.
    tv::test::ModalScript denied([](CDialog* dialog) { dialog->EndDialog(IDOK); });
    frame->SendMessage(WM_COMMAND, ID_WINDOW_MANAGER);
    EXPECT_EQ(denied.Runs(), 0);
    // The fixture's TearDown restores just the Esc switch, so the ban has to be lifted here.
    CTVSession::ResetDisabledCommands();
}

} // namespace
