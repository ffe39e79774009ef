// The menu bar: buttons from the menu, access keys, wrapping, the popup and its notices.
#include "tvframelib/controls/XMenuBar.h"

#include "platform/mfc/ReBar.h"

#include "BitmapFixtures.h"
#include "platform/mfc/WinThread.h"
#include "tests/support/GuiHelpers.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Drives the menu bar with messages, keys and a scripted popup loop, and judges it mainly by the
// notices its frame records. The suite registers a menu, a toolbar and a bitmap once under these
// two resource ids, and every test then gets a new frame and bar. Opening a popup calls the
// installed responder, which plays the user: it may feed messages to the loop's filter, then
// returns the chosen command or 0. Switches and chosen commands are posted, so tests pump messages
// before reading the log.
constexpr UINT kMenu = 7501;
constexpr UINT kImages = 7502;

// The frame: records the menu notices and the commands it gets.
class Frame : public CWnd {
public:
    std::vector<std::string> log;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A high word of 0xFFFF means the menu was closed. Otherwise the low word names the
        // highlighted entry: the position for a popup on the bar, the command id for a plain item.
        if (message == WM_MENUSELECT)
            log.push_back(HIWORD(wParam) == 0xFFFF ? "closed(" + std::to_string(LOWORD(wParam)) + ")"
                                                   : "open(" + std::to_string(LOWORD(wParam)) + ")");
        // The low word of lParam is the position of the popup about to open.
        if (message == WM_INITMENUPOPUP)
            log.push_back("init(" + std::to_string(LOWORD(lParam)) + ")");
        if (message == WM_COMMAND)
            log.push_back("command(" + std::to_string(LOWORD(wParam)) + ")");
        // Messages are only recorded here; the base class still handles every one of them.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Builds one top-level entry with its items. An ampersand stays in the caption, where the bar
// looks for the access key.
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
        // The 0 entry is a separator and uses up no image, so 57634 has image 1 and not 2.
        bar.buttons = {57600, 0, 57634};
        // The 32-pixel strip holds the images of the two real buttons side by side, all in one
        // blue that the drawing tests look for.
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
        // The responder is global and scripts hold references to locals of the test body, so it is
        // cleared before anything else happens.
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
    // An unknown resource id is reported with FALSE; it does not stop the later load from working.
    EXPECT_FALSE(m_bar.LoadToolBarImages(9999));
    ASSERT_TRUE(m_bar.LoadToolBarImages(kImages));
    EXPECT_EQ(m_bar.ImageOfCommand(57634), 1);
    // 57665 is in the menu but has no toolbar button, which gives -1.
    EXPECT_EQ(m_bar.ImageOfCommand(57665), -1);
}

TEST_F(MenuBarTest, AccessKeysAndWrapping)
{
    const std::vector<CString> captions{CString("&Αρχείο"), CString("&επεξεργασία"), CString("Βοήθεια"), CString("Τέλος&")};
    struct Case {
        TCHAR key;
        int position;
    };
    // Case is ignored on both sides: caption and key may each be upper or lower case. Β is not
    // found because its caption has no ampersand, Τ because the ampersand in "Τέλος&" has nothing
    // after it, and Χ because no caption contains it.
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
    // Plays a user who always picks the last item: 57664 in the third popup, 57665 in the first.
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
    // With a button hot and the bar focused, Down opens that button's popup.
    tv::SendKey(VK_DOWN);
    tv::test::PumpFor(20);
    EXPECT_EQ(m_bar.GetCurrentItem(), 0);
    EXPECT_EQ(m_frame.log.front(), "open(0)");
    // Only the presence of the command is checked here; the full order was pinned above.
    EXPECT_NE(std::find(m_frame.log.begin(), m_frame.log.end(), "command(57665)"), m_frame.log.end());
}

// Scripts the popup loop: every popup shown runs the next step, which feeds messages to the
// loop's filter and answers the popup (0: nothing chosen).
using Step = std::function<UINT(CMenu*)>;

void Script(std::vector<Step> steps, std::vector<int>* shownCounts = nullptr)
{
    // Copies of a std::function copy what it captured. Sharing the queue keeps every copy at the
    // same step.
    auto queue = std::make_shared<std::vector<Step>>(std::move(steps));
    tv::SetPopupMenuResponder([queue, shownCounts](CMenu* popup) -> UINT {
        if (shownCounts)
            shownCounts->push_back(popup->GetMenuItemCount());
        // With the steps used up, further popups close without a choice, so a switch cannot keep
        // the loop going.
        if (queue->empty())
            return 0;
        Step step = queue->front();
        // The step is taken off before it runs, so the queue already points to the next popup
        // while this one feeds its messages.
        queue->erase(queue->begin());
        return step(popup);
    });
}

// Passes one message to the popup loop's filter. True means the bar consumed it, false that it is
// left to the popup or that no popup is open.
bool Feed(UINT message, WPARAM wParam, LPARAM lParam = 0, POINT pt = {0, 0})
{
    MSG msg{};
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.pt = pt;
    return tv::FilterMenuMessage(msg);
}

bool Key(UINT vk)
{
    return Feed(WM_KEYDOWN, vk);
}

POINT ScreenCentreOf(CXMenuBar& bar, int button)
{
    CRect r;
    bar.GetItemRect(button, &r);
    // Converted to screen coordinates because that is what the pt member of a MSG holds.
    bar.ClientToScreen(&r);
    return r.CenterPoint();
}

TEST_F(MenuBarTest, LeftAndRightSwitchPopupsWrappingAndEscapeLeavesTheBarHot)
{
    std::vector<bool> handled;
    // Each step answers 0 and so picks nothing; it is the key fed to the filter that makes the bar
    // open the neighbouring popup next.
    Script({[&](CMenu*) { handled.push_back(Key(VK_LEFT)); return 0u; },     // 0 -> 2 (wraps)
            [&](CMenu*) { handled.push_back(Key(VK_RIGHT)); return 0u; },    // 2 -> 0 (wraps)
            [&](CMenu*) { handled.push_back(Key(VK_RIGHT)); return 0u; },    // 0 -> 1
            [&](CMenu*) { handled.push_back(Key(VK_ESCAPE)); return 0u; }});
    m_bar.SetCurrentItem(0);
    m_bar.PostMessage(WM_MENUBAR_OPENPOPUP);
    tv::test::PumpFor(40);
    EXPECT_EQ(handled, (std::vector<bool>{true, true, true, true}));
    // A switch tells the frame of the next opening and not of the closing; Escape closes.
    const std::vector<std::string> expected{"open(0)", "init(0)", "open(2)", "init(2)", "open(0)",
                                            "init(0)", "open(1)", "init(1)", "closed(1)"};
    EXPECT_EQ(m_frame.log, expected);
    EXPECT_EQ(m_bar.GetCurrentItem(), 1);
    EXPECT_EQ(m_bar.GetHotItem(), 1) << "Escape returns to the bar with the item hot";
    EXPECT_EQ(CWnd::GetFocus(), &m_bar);
    EXPECT_FALSE(Key(VK_LEFT)) << "no popup is open: nothing filters";
}

TEST_F(MenuBarTest, KeysInsideSubmenusAreLeftToThePopup)
{
    CMenu* firstPopup = m_bar.GetMenu()->GetSubMenu(0);
    // WM_MENUSELECT carries in lParam the menu that holds the highlighted item. The bar can tell
    // from it whether the highlight is in its own popup or in a submenu further down.
    const LPARAM top = reinterpret_cast<LPARAM>(firstPopup->GetSafeHmenu());
    const LPARAM nested = reinterpret_cast<LPARAM>(m_bar.GetMenu()->GetSafeHmenu());   // no top-level popup
    struct Case {
        const char* what;
        LPARAM highlightIn;
        UINT highlightFlags;
        UINT key;
        bool handled;
    };
    const Case cases[] = {
        {"Escape in a nested submenu closes only it", nested, MF_HILITE, VK_ESCAPE, false},
        {"Left in a nested submenu goes back a level", nested, MF_HILITE, VK_LEFT, false},
        {"Right on an item with a submenu opens it", top, MF_HILITE | MF_POPUP, VK_RIGHT, false},
        {"Right on a plain item switches", top, MF_HILITE, VK_RIGHT, true},
        {"Left on a plain item switches", top, MF_HILITE, VK_LEFT, true},
        {"other keys belong to the popup", top, MF_HILITE, VK_DOWN, false},
    };
    for (const Case& c : cases) {
        bool handled = false;
        Script({[&](CMenu*) {
            // The highlight has to come before the key, because the same key is treated
            // differently depending on where the highlight last was. The filter consumes the
            // highlight itself.
            EXPECT_TRUE(Feed(WM_MENUSELECT, MAKELONG(57600, c.highlightFlags), c.highlightIn));
            handled = Key(c.key);
            return 0u;
        }});
        m_bar.SetCurrentItem(0);
        m_bar.SendMessage(WM_MENUBAR_OPENPOPUP);
        EXPECT_EQ(handled, c.handled) << c.what;
        tv::SetPopupMenuResponder([](CMenu*) { return 0u; });
        tv::test::PumpFor(20);   // a switch's posted opening runs and chooses nothing
    }
    // 57600 is the id given in the fed highlights, not a position on the bar.
    EXPECT_NE(std::find(m_frame.log.begin(), m_frame.log.end(), "open(57600)"), m_frame.log.end())
        << "highlights are passed on to the frame";
}

TEST_F(MenuBarTest, MouseOverAnotherButtonSwitchesAndAClickOnTheOpenOneCloses)
{
    std::vector<bool> handled;
    const POINT first = ScreenCentreOf(m_bar, 0);
    const POINT second = ScreenCentreOf(m_bar, 1);
    Script({[&](CMenu*) {
                // This first move also sets the position that the next one is compared with, so
                // the repeated move only counts as unchanged after it.
                handled.push_back(Feed(WM_MOUSEMOVE, 0, 0, first));    // over the open button
                handled.push_back(Feed(WM_MOUSEMOVE, 0, 0, first));    // unchanged: swallowed
                handled.push_back(Feed(WM_MOUSEMOVE, 0, 0, second));   // switches to 1
                return 0u;
            },
            [&](CMenu*) {
                // Button 1 is open by now. A press on button 0 is therefore not consumed, while a
                // press on button 1 is.
                handled.push_back(Feed(WM_LBUTTONDOWN, 0, 0, first));    // not the open one
                handled.push_back(Feed(WM_LBUTTONDOWN, 0, 0, second));   // closes
                return 0u;
            }});
    m_bar.SetCurrentItem(0);
    m_bar.SendMessage(WM_MENUBAR_OPENPOPUP);
    tv::test::PumpFor(40);
    EXPECT_EQ(handled, (std::vector<bool>{false, true, true, false, true}));
    const std::vector<std::string> expected{"open(0)", "init(0)", "open(1)", "init(1)"};
    EXPECT_EQ(m_frame.log, expected) << "a click on the open button closes without a closing notice";
    EXPECT_EQ(m_bar.GetCurrentItem(), 1);
}

TEST_F(MenuBarTest, KeyboardCuesFollowTheSystemSetting)
{
    // Cues switched on by the keyboard disappear when the bar loses the focus, unless the system
    // setting keeps them shown.
    struct Case {
        BOOL systemCues;
        BOOL afterFocusLoss;
    };
    const Case cases[] = {{FALSE, FALSE}, {TRUE, TRUE}};
    for (const Case& c : cases) {
        CXMenuBar::SetSystemMenuSettings(TRUE, c.systemCues);
        // The settings are set through a static method and not on this bar, so the bar is asked to
        // read them again.
        m_bar.UpdateMetrics();
        m_bar.ShowKeyboardCues(TRUE);
        // Gives the bar the focus, so that moving it to the frame on the next line really is a
        // loss of focus.
        m_bar.SelectHotItem(0);
        m_frame.SetFocus();
        EXPECT_EQ(m_bar.GetKeyboardCues(), c.afterFocusLoss) << c.systemCues;
    }
    // The last case leaves the cues switched on, and the settings outlast this test's bar.
    CXMenuBar::SetSystemMenuSettings(TRUE, FALSE);
}

// Draws item `id` of the first popup 120 x 22 into an image.
QImage DrawItem(CXMenuBar& bar, UINT id, UINT state)
{
    QImage target(120, 22, QImage::Format_RGB32);
    // Magenta is not among the colours the tests look for, so places the bar leaves unpainted
    // cannot pass as a match.
    target.fill(Qt::magenta);
    CDC dc;
    dc.AttachDevice(&target);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_MENU;
    item.itemID = id;
    item.itemState = state;
    item.hDC = dc.GetSafeHdc();
    item.rcItem = RECT{0, 0, 120, 22};
    // Sent and not posted: the structure is a local and has to exist until the drawing is done.
    bar.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    // The image must be released by the context before it is returned and read.
    dc.ReleaseDevice();
    return target;
}

bool HasColour(const QImage& image, QRect area, COLORREF colour)
{
    const QColor wanted(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    // The bounds are inclusive because QRect::bottom() and right() name the last row and column
    // inside the area.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == wanted)
                return true;
    return false;
}

TEST_F(MenuBarTest, ThePopupShownIsMeasuredAndDrawnByTheBar)
{
    ASSERT_TRUE(m_bar.LoadToolBarImages(kImages));
    CXMenuBar::SetSystemMenuSettings(TRUE, FALSE);
    m_bar.UpdateMetrics();
    QImage shown;
    Script({[&](CMenu* popup) {
        // Rendered from within the step, while the popup is open, with the item at position 1
        // highlighted.
        shown = tv::RenderPopupMenu(popup, &m_bar, 1);
        return 0u;
    }});
    m_bar.SetCurrentItem(0);
    m_bar.SendMessage(WM_MENUBAR_OPENPOPUP);
    ASSERT_FALSE(shown.isNull());
    EXPECT_GE(shown.height(), 20) << "items at least 20 pixels high";
    EXPECT_TRUE(HasColour(shown, shown.rect(), RGB(0, 0, 200))) << "the toolbar image of the first item";
    EXPECT_TRUE(HasColour(shown, shown.rect(), GetSysColor(COLOR_MENUHILIGHT))) << "the second item lit";
}

TEST_F(MenuBarTest, InARebarTheBandTakesTheBarsSize)
{
    m_bar.ShowWindow(SW_HIDE);   // the frame's own bar takes no strip
    CReBar rebar;
    ASSERT_TRUE(rebar.Create(&m_frame));
    CXMenuBar bar;
    ASSERT_TRUE(bar.Create(&rebar, 0xE81B));
    // The band is added while the bar is still empty, so loading the menu afterwards has to pass
    // the new size on to the rebar.
    ASSERT_TRUE(rebar.AddBar(&bar, nullptr, nullptr, RBBS_NOGRIPPER));
    ASSERT_TRUE(bar.LoadMenu(kMenu));
    CRect last;
    bar.GetItemRect(bar.GetCount() - 1, &last);
    REBARBANDINFO info;
    info.fMask = RBBIM_CHILDSIZE;
    ASSERT_TRUE(rebar.GetBandInfo(0, &info));
    // The right edge of the last button is the smallest width that shows all buttons. Smallest and
    // largest height are both its bottom edge, which fixes the height of the band.
    EXPECT_EQ(info.cxMinChild, static_cast<UINT>(last.right));
    EXPECT_EQ(info.cyMinChild, static_cast<UINT>(last.bottom));
    EXPECT_EQ(info.cyMaxChild, static_cast<UINT>(last.bottom));
    // The frame gave the rebar the top strip, as high as the bar.
    CRect placed;
    rebar.GetWindowRect(&placed);
    m_frame.ScreenToClient(&placed);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.Height(), last.bottom);
    bar.GetWindowRect(&placed);
    rebar.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(0, 0));
    // The band may be wider than the buttons need, so only the lower limit is checked.
    EXPECT_GE(placed.Width(), last.right);
}

TEST_F(MenuBarTest, PopupItemsAreOwnerDrawnWithTheToolbarImagesOrACheckMark)
{
    ASSERT_TRUE(m_bar.LoadToolBarImages(kImages));
    // Opening the popup makes its items owner-drawn.
    Script({[](CMenu* popup) {
        EXPECT_TRUE(popup->GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
        return 0u;
    }});
    m_bar.SetCurrentItem(0);
    m_bar.SendMessage(WM_MENUBAR_OPENPOPUP);

    // Covers x from 1 to 19 and y from 2 to 19, so colours in the label further right do not
    // count.
    const QRect imageArea(1, 2, 19, 18);   // the image and check box with its frame
    const COLORREF imageBlue = RGB(0, 0, 200);
    struct Case {
        const char* what;
        BOOL flat;
        UINT id;
        UINT state;
        COLORREF probe;   // a colour expected in the image and check area
        bool present;
    };
    // 57600 has a toolbar button and 57665 has none, so the first can show an image and the second
    // at most a check mark. The cases run in both menu styles, because a selected item is lit on
    // the left in the flat one only.
    const Case cases[] = {
        {"flat: item of a toolbar command shows its image", TRUE, 57600, 0, imageBlue, true},
        {"flat: item without button shows no image", TRUE, 57665, 0, imageBlue, false},
        {"flat: unchecked item without image has no mark", TRUE, 57665, 0, GetSysColor(COLOR_MENUTEXT), false},
        {"flat: checked item without image gets the mark", TRUE, 57665, ODS_CHECKED, GetSysColor(COLOR_MENUTEXT), true},
        {"flat: checked item is framed in the highlight", TRUE, 57665, ODS_CHECKED, GetSysColor(COLOR_HIGHLIGHT), true},
        {"flat: selected item is lit", TRUE, 57665, ODS_SELECTED, GetSysColor(COLOR_MENUHILIGHT), true},
        {"classic: item of a toolbar command shows its image", FALSE, 57600, 0, imageBlue, true},
        {"classic: checked item without image gets the mark", FALSE, 57665, ODS_CHECKED, GetSysColor(COLOR_MENUTEXT), true},
        {"classic: selected image item keeps the menu colour left", FALSE, 57600, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT), false},
    };
    for (const Case& c : cases) {
        CXMenuBar::SetSystemMenuSettings(c.flat, FALSE);
        // Without this the bar would go on drawing with the style of the previous case.
        m_bar.UpdateMetrics();
        const QImage drawn = DrawItem(m_bar, c.id, c.state);
        EXPECT_EQ(HasColour(drawn, imageArea, c.probe), c.present) << c.what;
    }
    // Puts the flat style back, since the last cases leave the classic one set.
    CXMenuBar::SetSystemMenuSettings(TRUE, FALSE);
    m_bar.UpdateMetrics();
}

TEST_F(MenuBarTest, ItemsAreMeasuredWithTheirAcceleratorText)
{
    // The tab separates the label from the accelerator text.
    m_bar.GetMenu()->GetSubMenu(0)->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 57600, u"Νέο\tCtrl+N");
    MEASUREITEMSTRUCT plain;
    plain.CtlType = ODT_MENU;
    plain.itemID = 57665;
    m_bar.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&plain));
    // The copy brings the measured sizes along; the second message replaces them for the other
    // item.
    MEASUREITEMSTRUCT withKeys = plain;
    withKeys.itemID = 57600;
    m_bar.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&withKeys));
    EXPECT_GE(plain.itemHeight, 20u);
    // Strictly greater, because the label adds its own width. At a height of 20 the fixed part
    // alone is 24 + 10 = 34.
    EXPECT_GT(plain.itemWidth, 24u + plain.itemHeight / 2) << "label width + height / 2 + 24";
    // "Νέο" is shorter than "Έξοδος", yet the accelerator text and its gap make it wider.
    EXPECT_GT(withKeys.itemWidth, plain.itemWidth);
}

TEST_F(MenuBarTest, AccessKeysInPopupsAreUnderlinedOnlyWithTheCuesShown)
{
    CXMenuBar::SetSystemMenuSettings(TRUE, FALSE);
    m_bar.UpdateMetrics();
    // Puts an ampersand into the caption, which had none, so there is a letter to underline.
    m_bar.GetMenu()->GetSubMenu(0)->ModifyMenu(1, MF_BYPOSITION | MF_STRING, 57665, u"&Έξοδος");
    m_bar.ShowKeyboardCues(TRUE);
    const QImage shown = DrawItem(m_bar, 57665, 0);
    m_bar.ShowKeyboardCues(FALSE);
    // Item, state and size are the same as in the first drawing, so the cues are all that can make
    // the two images differ.
    const QImage hidden = DrawItem(m_bar, 57665, 0);
    EXPECT_NE(shown, hidden) << "the underline of the access key";

    // The bar's own buttons likewise.
    m_bar.MoveWindow(0, 0, 300, 24);
    m_bar.ShowKeyboardCues(TRUE);
    const QImage barShown = m_bar.GetWidget()->grab().toImage();
    m_bar.ShowKeyboardCues(FALSE);
    const QImage barHidden = m_bar.GetWidget()->grab().toImage();
    EXPECT_NE(barShown, barHidden);
}

} // namespace
