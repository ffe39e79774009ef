// The feature-pack main frame: its numbered menu on the menu bar, Esc with children open, the
// caption bar's text, and what it shares with the classic frame.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/TVMainFrameEx.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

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
    EXPECT_EQ(frame->m_wndMenuBar.GetMenu(), menu);
}

TEST_F(MainFrameEx, EscClosesEvenWithChildrenOpen)
{
    auto* child = new CWnd;
    ASSERT_TRUE(child->CreateEx(0, u"", u"Πελάτες", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame->m_wndMDIClient.GetSafeHwnd(), nullptr));
    MSG msg{frame->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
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

} // namespace
