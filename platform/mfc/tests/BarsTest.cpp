// Drop-down toolbar buttons (TBN_DROPDOWN), fly-by prompts of control bars, and tool-tip text
// requests (TTN_GETDISPINFOW) of tool tips and toolbar buttons.
#include "platform/mfc/Bars.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ReBar.h"
#include "platform/mfc/ToolTip.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/Hovering.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr UINT ID_PRINT = 32801;
constexpr UINT ID_SEND = 32802;

// Records the notifications and commands it gets; answers drop-downs with `dropAnswer` and
// tool-tip requests with "tip <id>" (for ids other than 0).
class Recorder : public CWnd {
public:
    struct Drop {
        int item;
        CRect button;
        BOOL pressed;
    };
    std::vector<Drop> drops;
    std::vector<UINT> commands;
    std::vector<std::pair<UINT_PTR, UINT>> tipRequests;   // id, flags
    LRESULT dropAnswer = TBDDRET_DEFAULT;
    CToolBar* bar = nullptr;
    std::vector<UINT> prompts;   // WM_SETMESSAGESTRING ids

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETMESSAGESTRING)
            prompts.push_back(static_cast<UINT>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }

    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm->code == TBN_DROPDOWN) {
            auto* tb = reinterpret_cast<NMTOOLBARW*>(lParam);
            const int index = bar->CommandToIndex(static_cast<UINT>(tb->iItem));
            drops.push_back({tb->iItem, CRect(tb->rcButton), bar->IsButtonPressed(index)});
            *result = dropAnswer;
            return TRUE;
        }
        if (nm->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            tipRequests.emplace_back(nm->idFrom, info->uFlags);
            if (nm->idFrom == 0)
                return FALSE;
            const std::u16string text = u"συμβουλή " + QString::number(nm->idFrom & 0xFFFF).toStdU16String();
            std::copy(text.begin(), text.end(), info->szText);
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
};

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
        ASSERT_TRUE(m_bar.Create(&m_host));
        const UINT ids[] = {ID_PRINT, ID_SEPARATOR, ID_SEND};
        ASSERT_TRUE(m_bar.SetButtons(ids, 3));
        m_bar.ShowWindow(SW_SHOW);
        m_host.bar = &m_bar;
    }
    void TearDown() override { m_host.DestroyWindow(); }

    QToolButton* Button(int index)
    {
        auto* t = qobject_cast<QToolBar*>(m_bar.GetWidget());
        return qobject_cast<QToolButton*>(t->widgetForAction(t->actions().at(index)));
    }

    Recorder m_host;
    CToolBar m_bar;
};

TEST_F(BarsTest, DropDownButtonsNotifyTheParentWithTheButtonPressedMeanwhile)
{
    EXPECT_EQ(m_bar.DropDown(0), TBDDRET_NODEFAULT) << "not a drop-down button";
    EXPECT_TRUE(m_host.drops.empty());

    m_bar.SetButtonStyle(2, m_bar.GetButtonStyle(2) | TBSTYLE_DROPDOWN);
    EXPECT_EQ(m_bar.GetButtonStyle(2) & TBSTYLE_DROPDOWN, TBSTYLE_DROPDOWN);
    CRect item;
    m_bar.GetItemRect(2, &item);

    // Without arrows the whole button drops down; only TBDDRET_TREATPRESSED runs the command.
    const struct {
        LRESULT answer;
        std::vector<UINT> commands;
    } clicks[] = {{TBDDRET_DEFAULT, {}}, {TBDDRET_NODEFAULT, {}}, {TBDDRET_TREATPRESSED, {ID_SEND}}};
    for (const auto& c : clicks) {
        m_host.drops.clear();
        m_host.commands.clear();
        m_host.dropAnswer = c.answer;
        EXPECT_TRUE(m_bar.PressButton(2));
        ASSERT_EQ(m_host.drops.size(), 1u);
        EXPECT_EQ(m_host.drops[0].item, static_cast<int>(ID_SEND));
        EXPECT_EQ(m_host.drops[0].button, item);
        EXPECT_TRUE(m_host.drops[0].pressed);
        EXPECT_FALSE(m_bar.IsButtonPressed(2)) << "released after the notification";
        EXPECT_EQ(m_host.commands, c.commands) << c.answer;
    }

    // With arrows a click on the button runs its command and a press on the arrow drops down.
    m_host.dropAnswer = TBDDRET_DEFAULT;
    EXPECT_EQ(m_bar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS), 0u);
    m_host.drops.clear();
    m_host.commands.clear();
    EXPECT_TRUE(m_bar.PressButton(2));
    EXPECT_EQ(m_host.commands, std::vector<UINT>{ID_SEND});
    EXPECT_TRUE(m_host.drops.empty());

    QToolButton* button = Button(2);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features |= QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QPointF arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, button->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    ASSERT_EQ(m_host.drops.size(), 1u);
    EXPECT_EQ(m_host.drops[0].item, static_cast<int>(ID_SEND));

    // A disabled drop-down button does not notify.
    m_bar.SetButtonStyle(2, m_bar.GetButtonStyle(2) | TBBS_DISABLED);
    EXPECT_EQ(m_bar.DropDown(2), TBDDRET_NODEFAULT);
    EXPECT_EQ(m_host.drops.size(), 1u);
}

TEST_F(BarsTest, FlyByBarsShowThePromptOfTheButtonUnderTheMouseInTheirFrame)
{
    constexpr UINT kIdle = 0xE001;
    m_bar.SetButtonStyle(0, m_bar.GetButtonStyle(0) | TBBS_DISABLED);   // disabled buttons have prompts too
    enum Target { Bar, Print, Send };
    struct Hover {
        bool enter;
        Target target;
    };
    // Each move is what the window system reports for one move of the mouse: a move between
    // buttons leaves one and enters the next; a move onto the bar's bare area only leaves the button.
    using Move = std::vector<Hover>;
    const Move outsideToPrint{{true, Bar}, {true, Print}}, printToSend{{false, Print}, {true, Send}};
    const struct {
        DWORD style;
        std::vector<Move> moves;
        std::vector<UINT> prompts;
    } cases[] = {
        {CBRS_FLYBY, {outsideToPrint, printToSend, {{false, Send}, {false, Bar}}}, {ID_PRINT, ID_SEND, kIdle}},
        {CBRS_FLYBY, {outsideToPrint, {{false, Print}}, {{true, Print}}, {{false, Print}, {false, Bar}}},
         {ID_PRINT, kIdle, ID_PRINT, kIdle}},
        {CBRS_FLYBY, {{{true, Bar}}, {{false, Bar}}}, {}},
        {0, {outsideToPrint, printToSend, {{false, Send}, {false, Bar}}}, {}},
    };
    // Away from the pointer, the window system sends the bar no hovering of its own.
    m_host.MoveWindow(CRect(600, 400, 1000, 600));
    QCoreApplication::processEvents();
    for (const auto& c : cases) {
        m_bar.SetBarStyle(CBRS_TOP | c.style);
        m_host.prompts.clear();
        for (const Move& move : c.moves) {
            for (const Hover& h : move)
                tv::test::Hover(h.target == Bar ? m_bar.GetWidget() : Button(h.target == Print ? 0 : 2), h.enter);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(m_host.prompts, c.prompts) << "style " << c.style << ", " << c.moves.size() << " moves";
    }

    // A bar inside a child window of a frame serves the frame, not the window around it.
    auto* frame = new tv::test::PromptFrame;   // deleted with its window
    ASSERT_TRUE(frame->CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, m_host.m_hWnd, nullptr));
    CWnd pane;
    ASSERT_TRUE(pane.Create(u"Static", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 60), frame, 0x4321));
    CToolBar inner;
    ASSERT_TRUE(inner.Create(&pane, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_FLYBY));
    const UINT ids[] = {ID_SEND};
    ASSERT_TRUE(inner.SetButtons(ids, 1));
    auto* toolbar = qobject_cast<QToolBar*>(inner.GetWidget());
    QWidget* button = toolbar->widgetForAction(toolbar->actions().at(0));
    m_host.prompts.clear();
    tv::test::Hover(button, true);
    tv::test::Hover(button, false);
    tv::test::Hover(toolbar, false);
    EXPECT_EQ(frame->prompts, (std::vector<UINT>{ID_SEND, kIdle}));
    EXPECT_TRUE(m_host.prompts.empty());
}

TEST_F(BarsTest, ToolbarTipsAreAskedOfTheBarAndItsOwnerWhenTheyShow)
{
    // The bar does not answer: the request goes on to its owner, with the command as id.
    EXPECT_EQ(m_bar.ToolTipTextOf(0), CString("συμβουλή 32801"));
    ASSERT_EQ(m_host.tipRequests.size(), 1u);
    EXPECT_EQ(m_host.tipRequests[0], (std::pair<UINT_PTR, UINT>(ID_PRINT, 0u)));
    EXPECT_EQ(m_bar.ToolTipTextOf(1), CString()) << "separators have no tip";
    EXPECT_EQ(m_bar.ToolTipTextOf(7), CString());
    EXPECT_EQ(m_host.tipRequests.size(), 1u);
}

TEST_F(BarsTest, ToolTipToolsByWindowAndByRectangle)
{
    CToolTipCtrl tip;
    EXPECT_FALSE(tip.AddTool(&m_host, u"x")) << "no tip window yet";
    ASSERT_TRUE(tip.Create(&m_host));
    CWnd child;
    ASSERT_TRUE(child.Create(u"Static", u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &m_host, 0x4321));

    // A window tool with a callback text: its parent is asked, the id is the window.
    ASSERT_TRUE(tip.AddTool(&child));
    EXPECT_EQ(tip.TipTextAt(&child, CPoint(5, 5)), CString("συμβουλή ") + CString(QString::number(reinterpret_cast<UINT_PTR>(child.m_hWnd) & 0xFFFF)));
    ASSERT_EQ(m_host.tipRequests.size(), 1u);
    EXPECT_EQ(m_host.tipRequests[0].first, reinterpret_cast<UINT_PTR>(child.m_hWnd));
    EXPECT_EQ(m_host.tipRequests[0].second & TTF_IDISHWND, TTF_IDISHWND);

    // A rectangle tool with its own text shows only over the rectangle.
    const CRect left(0, 0, 50, 30);
    ASSERT_TRUE(tip.AddTool(&m_host, u"Αριστερά", &left, 7));
    EXPECT_EQ(tip.TipTextAt(&m_host, CPoint(20, 20)), CString("Αριστερά"));
    EXPECT_EQ(tip.TipTextAt(&m_host, CPoint(60, 20)), CString());
    tip.UpdateTipText(u"Νέο κείμενο", &m_host, 7);
    CString text;
    tip.GetText(text, &m_host, 7);
    EXPECT_EQ(text, CString("Νέο κείμενο"));
    EXPECT_EQ(tip.GetToolCount(), 2);

    // Inactive, nothing shows; a removed tool is gone; an empty answer shows no tip.
    tip.Activate(FALSE);
    EXPECT_EQ(tip.TipTextAt(&m_host, CPoint(20, 20)), CString());
    tip.Activate(TRUE);
    tip.DelTool(&m_host, 7);
    EXPECT_EQ(tip.TipTextAt(&m_host, CPoint(20, 20)), CString());
    EXPECT_EQ(tip.GetToolCount(), 1);
    const CRect whole(0, 0, 400, 200);
    ASSERT_TRUE(tip.AddTool(&m_host, LPSTR_TEXTCALLBACK, &whole, 0));
    EXPECT_EQ(tip.TipTextAt(&m_host, CPoint(20, 20)), CString());
}

// A status bar whose owner-drawn panes are filled blue and record what they were asked.
class DrawnStatusBar : public CStatusBar {
public:
    std::vector<UINT> drawn;   // pane indexes
    CRect last;
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        drawn.push_back(item->itemID);
        last = CRect(item->rcItem);
        CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(0, 0, 255));
    }
};

TEST_F(BarsTest, OwnerDrawnStatusPanesAreDrawnThroughTheParentsDrawItem)
{
    DrawnStatusBar status;
    ASSERT_TRUE(status.Create(&m_host));
    const UINT panes[] = {ID_SEPARATOR, 0xE701};
    ASSERT_TRUE(status.SetIndicators(panes, 2));
    status.SetPaneInfo(1, 0xE701, SBT_OWNERDRAW, 80);
    m_host.MoveWindow(0, 0, 400, 200);
    m_host.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);

    const QImage image = m_host.GetWidget()->grab().toImage();
    ASSERT_FALSE(status.drawn.empty());
    EXPECT_EQ(status.drawn.back(), 1u) << "only the owner-drawn pane";
    CRect pane;
    status.GetItemRect(1, &pane);
    CRect bar;
    status.GetWindowRect(&bar);
    m_host.ScreenToClient(&bar);
    const QPoint centre(bar.left + pane.CenterPoint().x, bar.top + pane.CenterPoint().y);
    EXPECT_EQ(image.pixelColor(centre), QColor(0, 0, 255));
    EXPECT_GT(status.last.Width(), 70);
}

TEST_F(BarsTest, BarsTakeTheirStripsOfTheLayoutThroughSizeParent)
{
    CStatusBar status;
    ASSERT_TRUE(status.Create(&m_host));
    const UINT pane = ID_SEPARATOR;
    ASSERT_TRUE(status.SetIndicators(&pane, 1));
    CWnd view;
    ASSERT_TRUE(view.Create(u"", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_host, AFX_IDW_PANE_FIRST));
    m_host.MoveWindow(0, 0, 400, 200);
    CRect client;
    m_host.GetClientRect(&client);

    CRect rest;
    m_host.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &rest);
    const int top = m_bar.CalcFixedLayout(TRUE, TRUE).cy;
    const int bottom = status.CalcFixedLayout(TRUE, TRUE).cy;
    EXPECT_EQ(rest, CRect(0, top, client.right, client.bottom - bottom));

    m_host.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    CRect placed;
    view.GetWindowRect(&placed);
    m_host.ScreenToClient(&placed);
    EXPECT_EQ(placed, rest);
    status.GetWindowRect(&placed);
    m_host.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(0, client.bottom - bottom, client.right, client.bottom));

    // A hidden bar takes nothing.
    status.ShowWindow(SW_HIDE);
    m_host.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &rest);
    EXPECT_EQ(rest.bottom, client.bottom);
}

// Measures its owner-drawn menu items 100 x 30 and fills them green (red when selected).
class MenuOwner : public CWnd {
public:
    std::vector<UINT> measured;
    std::vector<std::pair<UINT, UINT>> drawn;   // item id, state

protected:
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT item)
    {
        measured.push_back(item->itemID);
        item->itemWidth = 100;
        item->itemHeight = 30;
    }
    void OnDrawItem(int, LPDRAWITEMSTRUCT item)
    {
        drawn.emplace_back(item->itemID, item->itemState);
        const COLORREF colour = (item->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 200, 0);
        CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, colour);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuOwner, CWnd)
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST(OwnerDrawnMenus, TheOwnerMeasuresAndDrawsItsItemsWhenThePopupShows)
{
    MenuOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, u"", u"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_OWNERDRAW, ID_PRINT, u"Εκτύπωση");
    menu.AppendMenu(MF_STRING, ID_SEND, u"Αποστολή");
    menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED | MF_CHECKED, 32803, u"Αρχειοθέτηση");

    const QImage image = tv::RenderPopupMenu(&menu, &owner, 0);
    ASSERT_FALSE(image.isNull());
    EXPECT_NE(std::find(owner.measured.begin(), owner.measured.end(), ID_PRINT), owner.measured.end());
    EXPECT_EQ(std::find(owner.measured.begin(), owner.measured.end(), ID_SEND), owner.measured.end())
        << "a text item is the menu's own";
    const auto stateOf = [&](UINT id) {
        UINT state = 0xFFFF;
        for (const auto& d : owner.drawn)
            if (d.first == id)
                state = d.second;
        return state;
    };
    EXPECT_EQ(stateOf(ID_PRINT) & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(stateOf(32803) & (ODS_GRAYED | ODS_CHECKED | ODS_SELECTED), ODS_GRAYED | ODS_CHECKED);
    EXPECT_GE(image.width(), 100);
    // The selected item is drawn red, the grayed one green, each 30 pixels high.
    int red = 0;
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(image.width() / 2, y);
        red += c == QColor(255, 0, 0);
        green += c == QColor(0, 200, 0);
    }
    EXPECT_EQ(red, 30);
    EXPECT_EQ(green, 30);

    // Without an owner the items show their texts.
    owner.measured.clear();
    EXPECT_FALSE(tv::RenderPopupMenu(&menu, nullptr).isNull());
    EXPECT_TRUE(owner.measured.empty());
    owner.DestroyWindow();
}

TEST_F(BarsTest, RebarBandsShareRowsAndGiveTheirChildrenTheirSizes)
{
    CReBar rebar;
    ASSERT_TRUE(rebar.Create(&m_host));
    CWnd a, b, c;
    for (CWnd* w : {&a, &b, &c})
        ASSERT_TRUE(w->Create(u"", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_host, 0));
    const struct {
        CWnd* child;
        UINT style;
        UINT cxMin, cyMin;
        UINT id;
    } bands[] = {{&a, RBBS_NOGRIPPER, 120, 22, 1}, {&b, 0, 80, 30, 2}, {&c, RBBS_BREAK | RBBS_NOGRIPPER, 50, 18, 3}};
    for (const auto& band : bands) {
        REBARBANDINFO info;
        info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID;
        info.fStyle = band.style;
        info.hwndChild = band.child->m_hWnd;
        info.cxMinChild = band.cxMin;
        info.cyMinChild = band.cyMin;
        info.wID = band.id;
        ASSERT_TRUE(rebar.InsertBand(static_cast<UINT>(-1), &info));
    }
    EXPECT_EQ(a.GetParent(), &rebar) << "a band's child lives in the rebar";
    EXPECT_EQ(rebar.GetBandCount(), 3u);
    EXPECT_EQ(rebar.IDToIndex(2), 1);
    EXPECT_EQ(rebar.IDToIndex(9), -1);
    // Two rows: the first as high as its highest band.
    EXPECT_EQ(rebar.GetBarHeight(), 30u + 18u);
    m_host.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    CRect client;
    rebar.GetClientRect(&client);
    EXPECT_EQ(client.Height(), 48);
    const auto placed = [&](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        rebar.ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(placed(a), CRect(0, 0, 120, 30));
    EXPECT_EQ(placed(b), CRect(130, 0, client.right, 30)) << "after the gripper, to the end of the row";
    EXPECT_EQ(placed(c), CRect(0, 30, client.right, 48));

    // A hidden band takes no room; changed sizes lay the bar out again.
    REBARBANDINFO info;
    info.fMask = RBBIM_STYLE;
    info.fStyle = RBBS_HIDDEN;
    ASSERT_TRUE(rebar.SetBandInfo(2, &info));
    EXPECT_EQ(rebar.GetBarHeight(), 30u);
    info.fMask = RBBIM_CHILDSIZE;
    ASSERT_TRUE(rebar.GetBandInfo(0, &info));
    EXPECT_EQ(info.cxMinChild, 120u);
    info.cyMinChild = info.cyChild = 40;
    ASSERT_TRUE(rebar.SetBandInfo(0, &info));
    EXPECT_EQ(rebar.GetBarHeight(), 40u);
    EXPECT_FALSE(rebar.SetBandInfo(7, &info));
    EXPECT_TRUE(rebar.DeleteBand(0));
    EXPECT_EQ(rebar.GetBandCount(), 2u);
}

TEST(WindowRects, ATopLevelWindowIsPlacedByTheRectangleGetWindowRectReports)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, u"", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
    frame.MoveWindow(40, 50, 320, 240);
    CRect r;
    frame.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(40, 50, 360, 290));
    frame.SetWindowPos(nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frame.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(60, 70, 380, 310));
    frame.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    frame.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(60, 70, 260, 170));
    CRect client;
    frame.GetClientRect(&client);
    EXPECT_LE(client.Width(), 200);
    frame.DestroyWindow();
}

} // namespace
