// Floating and docking of control bars: the floating tool window, its caption, and the site's
// layout before and after.
#include "platform/mfc/Bars.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Wnd.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

constexpr UINT ID_PRINT = 32801;
constexpr UINT ID_SEND = 32802;

// Lays its bars out whenever it is sized, as frames do.
class Site : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The bars are placed before the base class sees WM_SIZE, so the layout is current
        // whenever the site's size changes.
        if (message == WM_SIZE)
            RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Notes whether it floated each time it was placed; may shift its place to the right.
class Bar : public CToolBar {
public:
    std::vector<bool> placedFloating;
    int shift = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // This message comes before the move, and its WINDOWPOS can still be edited: adding to x
        // changes where the bar ends up.
        if (message == WM_WINDOWPOSCHANGING) {
            placedFloating.push_back(IsFloating() != FALSE);
            reinterpret_cast<WINDOWPOS*>(lParam)->x += shift;
        }
        return CToolBar::WindowProc(message, wParam, lParam);
    }
};

// Two bars share the top side, m_bar above m_second. The place of m_second therefore shows whether
// the site closed the gap when m_bar left.
class DockBarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_site.CreateEx(0, u"", u"site", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
        for (Bar* bar : {&m_bar, &m_second}) {
            // Both ids lie within the control bar range that Layout passes on; a bar outside it
            // would not be placed.
            ASSERT_TRUE(bar->Create(&m_site, WS_CHILD | WS_VISIBLE | CBRS_TOP, bar == &m_bar ? AFX_IDW_TOOLBAR : AFX_IDW_TOOLBAR + 2));
            const UINT ids[] = {ID_PRINT, ID_SEPARATOR, ID_SEND};
            ASSERT_TRUE(bar->SetButtons(ids, 3));
        }
        m_bar.SetWindowText(CString("Γραμμή εργαλείων"));
        // Laid out after the buttons are set, since the bar's size depends on them.
        Layout();
    }
    void TearDown() override
    {
        m_site.DestroyWindow();
        // A bar docked back hands its floating window to the event loop to delete.
        QCoreApplication::processEvents();
    }

    void Layout() { m_site.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0); }
    // GetWindowRect gives screen coordinates, so the result is converted to compare with the
    // site's client area.
    CRect RectInSite(CWnd& wnd)
    {
        CRect r;
        wnd.GetWindowRect(&r);
        m_site.ScreenToClient(&r);
        return r;
    }
    // Finds a piece of the floating window by its object name. A missing frame, widget or child
    // gives null, which callers assert on before use.
    static QWidget* Part(CMiniFrameWnd* frame, const char* name)
    {
        return frame && frame->GetWidget() ? frame->GetWidget()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    }

    Site m_site;
    Bar m_bar;
    Bar m_second;
};

TEST_F(DockBarsTest, BarFloatsInAToolWindowAndDocksBackOnCaptionDoubleClick)
{
    // Until EnableDocking has run, Float refuses and leaves the bar where it is.
    EXPECT_FALSE(m_bar.Float(CPoint(100, 100))) << "docking not enabled";
    EXPECT_FALSE(m_bar.IsFloating());
    // Kept as the expected offset of whichever bar lies second, both now and after docking back.
    const int barHeight = RectInSite(m_bar).Height();
    ASSERT_GT(barHeight, 0);
    ASSERT_EQ(RectInSite(m_second).top, barHeight);

    m_bar.EnableDocking(CBRS_ALIGN_ANY);
    EXPECT_EQ(m_bar.GetDockSite(), &m_site);
    ASSERT_TRUE(m_bar.Float(CPoint(100, 120)));
    ASSERT_TRUE(m_bar.IsFloating());
    CMiniFrameWnd* frame = m_bar.GetFloatingFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_bar.GetParent(), frame);
    EXPECT_TRUE(frame->GetWidget()->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(frame->GetWidget()->pos(), QPoint(100, 120));
    EXPECT_TRUE(m_bar.IsWindowVisible());
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString("Γραμμή εργαλείων"));
    // The site closed the gap; the bar sits under the caption, inside the window.
    EXPECT_EQ(RectInSite(m_second).top, 0);
    CRect inFrame;
    m_bar.GetWindowRect(&inFrame);
    frame->ScreenToClient(&inFrame);
    EXPECT_EQ(inFrame.top, CMiniFrameWnd::kCaptionHeight + CMiniFrameWnd::kBorder);
    // The floating state must already be set when the bar is placed in its new window, or a bar
    // that sizes itself by it would use the docked layout.
    EXPECT_EQ(m_bar.placedFloating.back(), true);
    EXPECT_TRUE(m_bar.Float(CPoint(30, 40))) << "a floating bar only moves";
    EXPECT_EQ(m_bar.GetFloatingFrame(), frame);
    EXPECT_EQ(frame->GetWidget()->pos(), QPoint(30, 40));

    // A QPointer turns null when its widget is destroyed. It is taken before docking, after which
    // frame must not be used.
    QPointer<QWidget> window = frame->GetWidget();
    QWidget* caption = Part(frame, "tvFloatCaption");
    ASSERT_NE(caption, nullptr);
    // The event is sent straight to the caption widget, so the test does not depend on the real
    // mouse position.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), caption->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caption, &click);
    EXPECT_FALSE(m_bar.IsFloating());
    EXPECT_EQ(m_bar.GetParent(), &m_site);
    // Back at the end of its side, under the bar that stayed.
    EXPECT_EQ(RectInSite(m_second).top, 0);
    // The bar was first before it floated; docking puts it behind m_second, so its top is now one
    // bar height down.
    EXPECT_EQ(RectInSite(m_bar).top, barHeight);
    EXPECT_EQ(m_bar.placedFloating.back(), false);
    QCoreApplication::processEvents();
    // processEvents does not run deferred deletions posted at this loop level, so they are asked
    // for explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the floating window is gone";
}

TEST_F(DockBarsTest, CloseBoxFollowsTheSystemMenuAndHidesTheBar)
{
    m_bar.EnableDocking(CBRS_ALIGN_TOP);
    ASSERT_TRUE(m_bar.Float(CPoint(10, 10)));
    CMiniFrameWnd* frame = m_bar.GetFloatingFrame();
    auto* close = qobject_cast<QToolButton*>(Part(frame, "tvFloatClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isHidden());
    // The first argument removes styles and the second adds them. The close box is updated by the
    // RecalcLayout that follows.
    frame->ModifyStyle(WS_SYSMENU, 0);
    frame->RecalcLayout();
    EXPECT_TRUE(close->isHidden());
    frame->ModifyStyle(0, WS_SYSMENU);
    frame->RecalcLayout();
    close->click();
    EXPECT_FALSE(m_bar.IsWindowVisible());
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_TRUE(m_bar.IsFloating()) << "hidden, not docked";
}

TEST_F(DockBarsTest, DocksOnlyWhereAllowed)
{
    struct Case {
        DWORD dockStyle;
        UINT side;
        bool docks;
        DWORD align;   // the bar's side afterwards
    };
    const Case cases[] = {
        {CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_BOTTOM, true, CBRS_ALIGN_BOTTOM},
        {CBRS_ALIGN_ANY, 0, true, CBRS_ALIGN_TOP},              // the side it had
        {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_BOTTOM, false, CBRS_ALIGN_TOP},
        {CBRS_ALIGN_BOTTOM, 0, true, CBRS_ALIGN_BOTTOM},        // the first side allowed
        {CBRS_ALIGN_ANY, 0xE81C, false, CBRS_ALIGN_TOP},        // a side bars do not dock to
    };
    for (const Case& c : cases) {
        // Names the failing row by the sum of its two inputs, as the loop shares its expectations.
        SCOPED_TRACE(c.dockStyle + c.side);
        m_bar.SetBarStyle(CBRS_TOP);
        m_bar.EnableDocking(c.dockStyle);
        ASSERT_TRUE(m_bar.Float(CPoint(10, 10)));
        EXPECT_EQ(m_bar.Dock(c.side) != FALSE, c.docks);
        EXPECT_EQ(m_bar.IsFloating() == FALSE, c.docks);
        // A refused dock must leave the alignment as it was: CBRS_TOP, set at the start of the
        // row.
        EXPECT_EQ(m_bar.GetBarStyle() & CBRS_ALIGN_ANY, c.align);
        if (c.docks && c.align == CBRS_ALIGN_BOTTOM) {
            CRect client;
            m_site.GetClientRect(&client);
            EXPECT_EQ(RectInSite(m_bar).bottom, client.bottom);
        }
        // A refused row leaves the bar floating, and its narrow docking style could refuse again.
        // Top alignment and all sides are restored first so that Dock succeeds and the next row
        // starts docked.
        m_bar.SetBarStyle(CBRS_TOP);
        m_bar.EnableDocking(CBRS_ALIGN_ANY);
        m_bar.Dock();
        ASSERT_FALSE(m_bar.IsFloating());
    }
}

TEST_F(DockBarsTest, PlacingHonoursTheBarsAnswer)
{
    // The bar is normally laid out at x 0, so the 7 added while it is being placed is its whole
    // left offset.
    m_bar.shift = 7;
    Layout();
    EXPECT_EQ(RectInSite(m_bar).left, 7);
    EXPECT_FALSE(m_bar.placedFloating.empty());
}

TEST_F(DockBarsTest, FrameDocksAndFloatsWithinWhatBothAllow)
{
    auto* frame = new CFrameWnd;   // frames delete themselves with their window
    ASSERT_TRUE(frame->CreateEx(0, u"", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // The bar is a local while the frame deletes itself, so the frame is destroyed explicitly
    // while the bar object still exists.
    Bar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    // FloatControlBar is checked through the bar's state, which must stay docked although the bar
    // itself allows every side.
    frame->FloatControlBar(&bar, CPoint(5, 5));
    EXPECT_FALSE(bar.IsFloating()) << "the frame allows no docking yet";
    // The bar allows every side and the frame the top alone, so the top is what both allow.
    frame->EnableDocking(CBRS_ALIGN_TOP);
    frame->FloatControlBar(&bar, CPoint(5, 5));
    ASSERT_TRUE(bar.IsFloating());
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_TRUE(bar.IsFloating()) << "the frame does not dock at the bottom";
    // Without a side the bar goes back to the top it had, which the frame permits.
    frame->DockControlBar(&bar);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.GetParent(), frame);
    frame->DestroyWindow();
}

} // namespace
