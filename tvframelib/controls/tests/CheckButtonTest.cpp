// The data-entry check box and the buttons: changed notices, keys, and the custom button's own
// state, clicks and mouse tracking.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/RadioGroup.h"
#include "tvframelib/controls/XButton.h"
#include "tvframelib/controls/XCheck.h"
#include "tvframelib/controls/tests/RecordingOwner.h"

#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using tv::test::RecordingOwner;
using Log = std::vector<std::string>;

// Places the check box between two edit windows, so that focus can leave it in either direction.
// The creation order before, check, after is what the Tab and arrow key cases rely on.
class CheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_before.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 100, 30), &m_owner, 10));
        ASSERT_TRUE(m_check.Create(u"Αυτόματη αποστολή", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   CRect(10, 40, 200, 60), &m_owner, 11));
        ASSERT_TRUE(m_after.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 80, 100, 100), &m_owner, 12));
        m_owner.ShowWindow(SW_SHOW);
    }

    // Starts a visit to the check box. The log is cleared after the focus move, so a test sees
    // only what the visit itself causes. A failed assertion here returns from this helper, not
    // from the calling test.
    void Enter()
    {
        m_check.SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), &m_check);
        m_owner.Clear();
    }

    // Declared first and so destroyed last: the child controls below go before their owner.
    RecordingOwner m_owner;
    CWnd m_before, m_after;
    CXCheck m_check;
};

TEST_F(CheckTest, FocusHighlightsACheckBoxButLeavesAPushButtonsCaptionReadable)
{
    Enter();
    const QPalette box = m_check.GetWidget()->palette();
    EXPECT_EQ(box.color(QPalette::WindowText), tv::ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    EXPECT_EQ(box.color(QPalette::Window), tv::ToQColor(GetSysColor(COLOR_HIGHLIGHT)));

    // A push button takes the same focus step, but its caption colour is read before and after and
    // must stay the same.
    CXCheck push;
    ASSERT_TRUE(push.Create(u"Εμφάνιση", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(10, 110, 100, 130), &m_owner, 13));
    const QColor caption = push.GetWidget()->palette().color(QPalette::ButtonText);
    push.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &push);
    EXPECT_EQ(push.GetWidget()->palette().color(QPalette::ButtonText), caption);
}

TEST_F(CheckTest, ToggledOnceReportsChangedToggledTwiceNothing)
{
    Enter();
    m_check.SendMessage(BM_CLICK);
    EXPECT_TRUE(m_check.IsChecked());
    m_after.SetFocus();
    EXPECT_EQ(m_owner.Only("changed").size(), 1u);
    EXPECT_TRUE(m_owner.Only("islost").empty());   // the check box does not send it

    // The box is still checked from the first visit. Two clicks take it to unchecked and back to
    // checked, so the state on leaving equals the state on entering and no change is reported.
    Enter();
    m_check.SendMessage(BM_CLICK);
    m_check.SendMessage(BM_CLICK);
    m_after.SetFocus();
    EXPECT_TRUE(m_owner.Only("changed").empty());
}

// The key goes through the keyboard path instead of BM_CLICK. The box must both toggle and
// remember the key, and the toggle still counts as one change on leaving.
TEST_F(CheckTest, SpaceTogglesThroughTheButtonsOwnHandling)
{
    Enter();
    tv::SendKey(VK_SPACE, 0, u' ');
    EXPECT_TRUE(m_check.IsChecked());
    EXPECT_EQ(m_check.GetLastKey(), static_cast<UINT>(VK_SPACE));
    m_after.SetFocus();
    EXPECT_EQ(m_owner.Only("changed").size(), 1u);
}

TEST_F(CheckTest, EscReportsAChangeBeforeClosingTheOwner)
{
    Enter();
    m_check.SendMessage(BM_CLICK);
    m_check.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    // The click also logs a command entry. Entries that begin with "command" are dropped, which
    // leaves the order of the two notices to compare: the change has to reach the owner before the
    // close request.
    Log protocol;
    for (const auto& e : m_owner.log) {
        if (e.rfind("command", 0) != 0)
            protocol.push_back(e);
    }
    EXPECT_EQ(protocol, (Log{"changed", "close"}));
}

TEST_F(CheckTest, NavigationKeysAskTheOwnerWithTheirDirection)
{
    m_check.m_bWantAllKeys = TRUE;
    // Each row holds key, modifier, expected question and expected focus. Tab, Return and Down ask
    // with 1 and go to the later control; Shift+Tab and Up ask with 0 and go to the earlier one.
    const std::vector<std::tuple<UINT, UINT, std::string, CWnd*>> cases = {
        {VK_TAB, 0, "lost(1)", &m_after}, {VK_TAB, MK_SHIFT, "lost(0)", &m_before}, {VK_RETURN, 0, "lost(1)", &m_after},
        {VK_DOWN, 0, "lost(1)", &m_after}, {VK_UP, 0, "lost(0)", &m_before}};
    for (const auto& [vk, modifiers, asked, target] : cases) {
        Enter();
        tv::SendKey(vk, modifiers);
        EXPECT_EQ(CWnd::GetFocus(), target) << vk << "/" << modifiers;
        EXPECT_EQ(m_owner.Only("lost"), Log{asked}) << vk << "/" << modifiers;
    }
    Enter();
    // An answer of 0 from the owner refuses the move, so Tab leaves the focus where it is.
    m_owner.answers[WM_CTRLLOSTFOCUS] = 0;
    tv::SendKey(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &m_check);
}

TEST_F(CheckTest, FocusSendsTheIdleIdAndGivesTheOwnersAnswerBack)
{
    // The owner answers the idle message with 777. The box sends its own id, 0, on gaining focus,
    // keeps the answer, and sends 777 back on losing focus, which restores the previous message.
    m_owner.answers[WM_SETIDLEMESSAGE] = 777;
    m_check.SetMessageID(0);
    // Focus starts elsewhere so that the next SetFocus is a real gain for the box.
    m_before.SetFocus();
    m_owner.Clear();
    m_check.SetFocus();
    EXPECT_EQ(m_owner.Only("idle"), Log{"idle(0)"});
    m_owner.Clear();
    m_after.SetFocus();
    EXPECT_EQ(m_owner.Only("idle"), Log{"idle(777)"});
}

// ---- buttons ------------------------------------------------------------------------------------

// A custom button that records what it is asked to draw.
class CustomButton : public CXButton {
public:
    // Selects the custom-drawn path; Draw below stores a copy of the data and paints nothing.
    BOOL IsCustom() const override { return TRUE; }
    void Draw(CDC*, const CRect&, const CXButtonData& data) override { drawn.push_back(data); }
    std::vector<CXButtonData> drawn;
};

// Supplies only a visible owner. Each test creates its buttons as locals, so they are destroyed
// before the owner.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override { m_owner.ShowWindow(SW_SHOW); }

    RecordingOwner m_owner;
};

TEST_F(ButtonTest, ThreeStateCustomButtonCyclesUncheckedCheckedIndeterminate)
{
    CustomButton button;
    ASSERT_TRUE(button.Create(u"Τρία", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, CRect(10, 10, 110, 40), &m_owner, 30));
    std::vector<LRESULT> states;
    for (int i = 0; i < 3; ++i) {
        button.SendMessage(BM_CLICK);
        states.push_back(button.SendMessage(BM_GETCHECK));
    }
    // The value 3 is BST_CHECKED (1) combined with BST_INDETERMINATE (2), so the third click has
    // to clear both bits to reach 0.
    EXPECT_EQ(states, (std::vector<LRESULT>{1, 3, 0}));   // checked, indeterminate (with its check), unchecked
    EXPECT_EQ(m_owner.Only("command(30,0)").size(), 3u);
    EXPECT_TRUE(button.GetFocusState());   // a click takes the focus

    // A two-state button skips the indeterminate step: two clicks go 0, 1, 0.
    CustomButton two;
    ASSERT_TRUE(two.Create(u"Δύο", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 50, 110, 80), &m_owner, 31));
    two.SendMessage(BM_CLICK);
    two.SendMessage(BM_CLICK);
    EXPECT_EQ(two.SendMessage(BM_GETCHECK), 0);
}

TEST_F(ButtonTest, ReleasingOutsideAfterPressingInsideDoesNotClick)
{
    CustomButton button;
    ASSERT_TRUE(button.Create(u"Πάτα", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 40), &m_owner, 32));
    // Mouse positions are relative to the button, which is 100 by 30, so (5, 5) is inside and x =
    // 500 is outside.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    EXPECT_TRUE(button.IsTracking());
    EXPECT_TRUE(button.GetHiliteState());
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(500, 5));
    // Leaving the button drops the highlight, but tracking goes on until the mouse button is
    // released.
    EXPECT_FALSE(button.GetHiliteState());
    button.SendMessage(WM_LBUTTONUP, 0, MAKELONG(500, 5));
    EXPECT_FALSE(button.IsTracking());
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 0);
    EXPECT_TRUE(m_owner.Only("command(32").empty());

    // The same button still works after the abandoned press: press and release both fall inside,
    // giving one check and one command.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELONG(6, 6));
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
    EXPECT_EQ(m_owner.Only("command(32,0)").size(), 1u);
}

TEST_F(ButtonTest, StateMessagesAndDrawData)
{
    CustomButton button;
    ASSERT_TRUE(button.Create(u"Κατάσταση", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 40), &m_owner, 33));
    // The style is two-state, yet setting the indeterminate check turns the button into a
    // three-state one.
    button.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
    EXPECT_TRUE(button.IsThreeState());
    // The new state replaces the old one: 1 is the check and 8 is BST_FOCUS, so BM_GETSTATE
    // returns 9 and the indeterminate bit is gone. BM_GETCHECK keeps only the check part, 1.
    button.SendMessage(BM_SETSTATE, 1 | 8);
    EXPECT_EQ(button.SendMessage(BM_GETSTATE), 9);
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
    // Earlier paints are discarded, so the single entry expected below comes from Update. Its
    // fields mirror state 9: selected and focused, but not highlighted.
    button.drawn.clear();
    button.Update();
    ASSERT_EQ(button.drawn.size(), 1u);
    EXPECT_EQ(button.drawn[0].m_bSelected, 1);
    EXPECT_EQ(button.drawn[0].m_bFocus, 1);
    EXPECT_EQ(button.drawn[0].m_bHilite, 0);
    EXPECT_EQ(button.drawn[0].m_bEnabled, 1);
    EXPECT_EQ(button.drawn[0].m_strText, CString("Κατάσταση"));
}

TEST_F(ButtonTest, AutoRadioCustomButtonUnchecksItsGroup)
{
    CustomButton a, b;
    // WS_GROUP on the first button opens the group; the second lacks it and so belongs to the same
    // group. Checking the second must therefore uncheck the first.
    ASSERT_TRUE(a.Create(u"Α", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(10, 10, 110, 30), &m_owner, 40));
    ASSERT_TRUE(b.Create(u"Β", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 40, 110, 60), &m_owner, 41));
    a.SendMessage(BM_CLICK);
    EXPECT_EQ(a.SendMessage(BM_GETCHECK), 1);
    b.SendMessage(BM_CLICK);
    EXPECT_EQ(b.SendMessage(BM_GETCHECK), 1);
    EXPECT_EQ(a.SendMessage(BM_GETCHECK), 0);
}

TEST_F(ButtonTest, StandardButtonIsTheDefaultWhileFocused)
{
    CXButton button;
    CWnd other;
    ASSERT_TRUE(button.Create(u"Αποστολή", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(10, 10, 110, 40),
                              &m_owner, 50));
    ASSERT_TRUE(other.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 50, 100, 70), &m_owner, 51));
    button.SetFocus();
    // The default style follows the focus: the type bits become BS_DEFPUSHBUTTON on gaining it and
    // return to BS_PUSHBUTTON on losing it. The mask removes the other style bits before
    // comparing.
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_DEFPUSHBUTTON));
    other.SetFocus();
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_PUSHBUTTON));
    EXPECT_TRUE(m_owner.Only("changed").empty());
}

TEST_F(ButtonTest, IconButtonDrawsOnlyWithExactlyOneImage)
{
    CXIconButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 60, 60), &m_owner, 60));
    button.Update();
    // Drawn before the list has an image, this is the reference background for the two-image case
    // below.
    const QImage empty = button.LastDrawing();
    button.GetImageList().Create(16, 16, ILC_COLOR24, 0, 10);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    CBitmap strip;
    strip.SetPixmap(red);
    button.GetImageList().Add(&strip, CLR_NONE);
    button.Update();
    const QImage one = button.LastDrawing();
    // The button is 50 by 50, so a centred 16 by 16 image covers 17 to 32 in both directions, and
    // (25, 25) lies inside it.
    EXPECT_EQ(one.pixelColor(25, 25), QColor(Qt::red));   // centred image
    EXPECT_NE(empty.pixelColor(25, 25), QColor(Qt::red));
    button.GetImageList().Add(&strip, CLR_NONE);
    button.Update();
    EXPECT_EQ(button.LastDrawing(), empty);   // two images: nothing but the background
    // The border rectangle grows by the given size on every side: 10 - 3 = 7 and 20 + 3 = 23.
    EXPECT_EQ(CXIconButton::GetBorderRect(CRect(10, 10, 20, 20), CSize(3, 3)), CRect(7, 7, 23, 23));
}

TEST_F(ButtonTest, IconButtonKeepsTheChosenImageOfItsStrip)
{
    QString error;
    // The strip has to be loaded from the folder named by TV_TEST_DATA before either button asks
    // for resource 23500.
    ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/IconStrip.rc", &error))
        << error.toStdString();
    CXIconButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 60, 60), &m_owner, 61));
    // Image numbers count from one here. Asking for 3 keeps just that image, so the list ends with
    // one entry at index 0 and the button can draw it.
    EXPECT_EQ(button.LoadIconA(23500, 3, CSize(16, 16)), 0);
    EXPECT_EQ(button.GetImageList().GetImageCount(), 1);
    button.Update();
    EXPECT_EQ(button.LastDrawing().pixelColor(25, 25), QColor(0, 0, 255));   // the third image, centred

    CXIconButton whole;
    ASSERT_TRUE(whole.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(70, 10, 120, 60), &m_owner, 62));
    // The strip has four images, so 5 selects none and all four remain. With more than one image
    // in the list, the centre pixel shows the menu background colour.
    whole.LoadIconA(23500, 5, CSize(16, 16));   // beyond the strip: every image stays
    EXPECT_EQ(whole.GetImageList().GetImageCount(), 4);
    whole.Update();
    EXPECT_EQ(whole.LastDrawing().pixelColor(25, 25), tv::ToQColor(GetSysColor(COLOR_MENU)));   // draws nothing
}

} // namespace
