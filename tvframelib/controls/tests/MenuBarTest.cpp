// The menu bar: buttons from the menu, access keys, wrapping, the popup and its notices.
#include "tvframelib/controls/XMenuBar.h"

#include "BitmapFixtures.h"
#include "platform/mfc/WinThread.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kMenu = 7501;
constexpr UINT kImages = 7502;

// The frame: records the menu notices and the commands it gets.
class Frame : public CWnd {
public:
    std::vector<std::string> log;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MENUSELECT)
            log.push_back(HIWORD(wParam) == 0xFFFF ? "closed(" + std::to_string(LOWORD(wParam)) + ")"
                                                   : "open(" + std::to_string(LOWORD(wParam)) + ")");
        if (message == WM_INITMENUPOPUP)
            log.push_back("init(" + std::to_string(LOWORD(lParam)) + ")");
        if (message == WM_COMMAND)
            log.push_back("command(" + std::to_string(LOWORD(wParam)) + ")");
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

tv::rc::MenuItemTemplate Popup(const char* caption, std::vector<std::pair<const char*, UINT>> items)
{
    tv::rc::MenuItemTemplate popup;
    popup.text = QString::fromUtf8(caption);
    popup.flags = MF_POPUP;
    for (const auto& [text, id] : items) {
        tv::rc::MenuItemTemplate item;
        item.text = QString::fromUtf8(text);
        item.id = id;
        popup.children.push_back(item);
    }
    return popup;
}

class MenuBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tv::rc::MenuTemplate menu;
        menu.items = {Popup("&Αρχείο", {{"Νέο", 57600}, {"Έξοδος", 57665}}), Popup("&Επεξεργασία", {{"Αντιγραφή", 57634}}),
                      Popup("Βοήθεια", {{"Πληροφορίες", 57664}})};
        tv::rc::ToolbarTemplate bar;
        bar.buttons = {57600, 0, 57634};
        tv::test::RegisterFixtureModule({{kImages, tv::test::MakeBmp(32, 15, 24, [](int, int) { return QColor(0, 0, 200); })}},
                                        {{kImages, bar}}, {{kMenu, menu}});
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateEx(0, u"", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 200, nullptr, nullptr));
        ASSERT_TRUE(m_bar.Create(&m_frame, 0xE81A));
        ASSERT_TRUE(m_bar.LoadMenu(kMenu));
    }
    void TearDown() override
    {
        tv::SetPopupMenuResponder({});
        m_frame.DestroyWindow();
    }
    Frame m_frame;
    CXMenuBar m_bar;
};

TEST_F(MenuBarTest, ButtonsFollowTheTopLevelItemsAndImagesTheirCommands)
{
    ASSERT_EQ(m_bar.GetCount(), 3);
    EXPECT_EQ(m_bar.GetItemID(2), 2u) << "a button's id is its position";
    EXPECT_EQ(m_bar.GetButtonText(1), CString("&Επεξεργασία"));
    EXPECT_FALSE(m_bar.LoadToolBarImages(9999));
    ASSERT_TRUE(m_bar.LoadToolBarImages(kImages));
    EXPECT_EQ(m_bar.ImageOfCommand(57634), 1);
    EXPECT_EQ(m_bar.ImageOfCommand(57665), -1);
}

TEST_F(MenuBarTest, AccessKeysAndWrapping)
{
    const std::vector<CString> captions{CString("&Αρχείο"), CString("&επεξεργασία"), CString("Βοήθεια"), CString("Τέλος&")};
    struct Case {
        TCHAR key;
        int position;
    };
    const Case cases[] = {{u'α', 0}, {u'Α', 0}, {u'Ε', 1}, {u'ε', 1}, {u'Β', -1}, {u'Τ', -1}, {u'Χ', -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CXMenuBar::FindAccessKey(captions, c.key), c.position) << int(c.key);
    EXPECT_EQ(CXMenuBar::WrapIndex(-1, 3), 2) << "Left on the first opens the last";
    EXPECT_EQ(CXMenuBar::WrapIndex(3, 3), 0) << "Right on the last opens the first";
    EXPECT_EQ(CXMenuBar::WrapIndex(1, 3), 1);
}

TEST_F(MenuBarTest, PopupTellsTheFrameAndHandsOnTheChosenCommand)
{
    std::vector<int> shown;
    tv::SetPopupMenuResponder([&](CMenu* popup) -> UINT {
        shown.push_back(popup->GetMenuItemCount());
        return popup->GetMenuItemID(popup->GetMenuItemCount() - 1);
    });
    m_bar.SetCurrentItem(-1);
    m_bar.SendMessage(WM_MENUBAR_OPENPOPUP);
    EXPECT_EQ(m_bar.GetCurrentItem(), 2) << "wrapped to the last item";
    tv::test::PumpFor(20);
    EXPECT_EQ(shown, (std::vector<int>{1}));
    // The chosen command is posted, so it arrives after the closing notice.
    const std::vector<std::string> expected{"open(2)", "init(2)", "closed(2)", "command(57664)"};
    EXPECT_EQ(m_frame.log, expected);

    m_frame.log.clear();
    m_bar.SelectHotItem(0);
    EXPECT_EQ(m_bar.GetHotItem(), 0);
    EXPECT_EQ(CWnd::GetFocus(), &m_bar);
    tv::SendKey(VK_DOWN);
    tv::test::PumpFor(20);
    EXPECT_EQ(m_bar.GetCurrentItem(), 0);
    EXPECT_EQ(m_frame.log.front(), "open(0)");
    EXPECT_NE(std::find(m_frame.log.begin(), m_frame.log.end(), "command(57665)"), m_frame.log.end());
}

} // namespace
