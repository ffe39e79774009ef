// The list form view over the code table XYZ on both back-ends: its grid, toolbar and status bar,
// Enter that picks (selected or checked rows) or asks to view the row, Cancel that puts the saved
// SQL back, the record commands routed to the grid, the toolbar's find box and the frame that
// follows the columns' width.
#include "tvframelib/frame/TVFormListView.h"

#include "tvframelib/frame/MdiClient.h"
#include "tvframelib/frame/tests/ListFormFixture.h"
#include "tvframelib/params/GetPrmDlg.h"
#include "tvframelib/params/GetPrmEditCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a list form did before it went (the view deletes itself when it closes).
struct Outcome {
    // The counters tell "did not happen" from "happened twice", and the row count starts at -1 so
    // that a form that never closed differs from one that closed with no rows.
    int closes = 0;
    int views = 0;
    int toolbars = 0;
    CString picked;
    CString sqlAtClose;
    int rowsAtClose = -1;
};

class CodeList : public CTVFormListView {
public:
    // Columns, table and SQL are set on the grid before its window exists; opening the form then
    // loads the rows from them.
    CodeList(_ConnectionPtr connection, Outcome* outcome) : m_pOutcome(outcome)
    {
        m_pConnection = connection;
        SetDefCaption(CString("Κωδικοί"));
        m_wndGrid.m_Columns.AddColumn(CString("Κωδικός"), CString("KXYZ"), 60, 4, 0, CString(), 200, 1, 0, 0, CString(), 1);
        m_wndGrid.m_Columns.AddColumn(CString("Περιγραφή"), CString("PERIGR"), 150, 30, 0, CString(), 200, 1, 0, 0, CString(), 0);
        m_wndGrid.SetDefTable(CString("XYZ"));
        m_wndGrid.SetDefSQL(CString("SELECT * FROM XYZ ORDER BY KXYZ"));
        m_wndGrid.InitSelected(1, 0);
    }
    void ReinitialToolBar() override { ++m_pOutcome->toolbars; }
    // Everything is copied to the outcome before the base class runs, because closing may delete
    // this object. Nothing of the view may be touched after the base call.
    void DlgClose(int how) override
    {
        ++m_pOutcome->closes;
        // A missing or empty selection list leaves `picked` empty, which is what the cases without
        // a pick expect.
        const CStringList* codes = m_wndGrid.GetSelList(0);
        if (codes && !codes->IsEmpty())
            m_pOutcome->picked = codes->GetHead();
        m_pOutcome->sqlAtClose = m_wndGrid.m_strDefSQL;
        m_pOutcome->rowsAtClose = m_nLastConfirmedRows;
        CTVFormListView::DlgClose(how);
    }
    // A derived list that views rows answers 60674 once it enables it.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        // While the command is disabled it falls through to the base class and is not counted, so
        // `views` shows whether the form really let the command pass.
        if (id == ID_TARVO_VIEW && code == CN_COMMAND && !Commands().IsDisabled(id)) {
            ++m_pOutcome->views;
            return TRUE;
        }
        return CTVFormListView::OnCmdMsg(id, code, extra, info);
    }

private:
    Outcome* m_pOutcome;
};

// Records which handler a command or message reached.
class RoutedList : public CodeList {
public:
    RoutedList(_ConnectionPtr connection, Outcome* outcome) : CodeList(connection, outcome) {}
    std::vector<std::string> reached;
    // None of these overrides calls the base class, so a routed delete or print leaves just its
    // name here and changes no data.
    void OnNew() override { reached.push_back("new"); }
    void OnOpen() override { reached.push_back("open"); }
    void OnRefresh() override { reached.push_back("refresh"); }
    void OnEditClear() override { reached.push_back("delete"); }
    void OnEditClearAll() override { reached.push_back("deleteall"); }
    void OnEditFind() override { reached.push_back("find"); }
    void OnFilter() override { reached.push_back("filter"); }
    void OnFilePrint() override { reached.push_back("print"); }
    void OnExternal() override { reached.push_back("external"); }
    BOOL GrdCtrlLostFocus(CWnd* control, int direction) override
    {
        // The text records whether the window handle in the message was turned back into the grid
        // object. The result 7 is neither TRUE nor FALSE, so the sender can tell that it is passed
        // through unchanged.
        reached.push_back("lost:" + std::string(control == &m_wndGrid ? "grid" : "other") + "/" + std::to_string(direction));
        return 7;
    }
};

class FormListView : public tv::test::ListFormFixture {
protected:
    template <class View>
    View* Open(View* view)
    {
        return view->DoModeless(FALSE) ? view : nullptr;
    }
    // Hands a made-up key message straight to the view's PreTranslateMessage, without the message
    // queue. After Enter or Escape the view may have deleted itself, so callers must not use the
    // pointer before they know that the form is still open.
    static void Key(CTVFormView* view, UINT key)
    {
        MSG msg{};
        msg.hwnd = view->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        view->PreTranslateMessage(&msg);
    }
    // The focus counts as being in the grid also when a child window of the grid holds it.
    static bool FocusInGrid(CTVFormListView* view)
    {
        CWnd* focus = CWnd::GetFocus();
        return focus && (focus == &view->m_wndGrid || view->m_wndGrid.IsChild(focus));
    }
    static CRect RectOf(CWnd* view, UINT id)
    {
        CRect rect;
        view->GetDlgItem(static_cast<int>(id))->GetWindowRect(&rect);
        return rect;
    }
};

TEST_P(FormListView, OpensWithItsGridToolbarAndTwoRowStatusBar)
{
    for (BOOL statusBar : {TRUE, FALSE}) {
        SCOPED_TRACE(statusBar);
        Outcome outcome;
        // The view is made with new and never deleted here, as it deletes itself with its window.
        // Each pass therefore ends by destroying the frame, so that the next one starts without an
        // open form.
        auto* view = new CodeList(company, &outcome);
        view->SetDefMenuBar(TRUE);
        view->m_bListStatusBar = statusBar;
        ASSERT_EQ(Open(view), view);
        ASSERT_TRUE(view->m_wndGrid.GetSafeHwnd());
        EXPECT_EQ(view->m_wndGrid.GetDlgCtrlID(), IDC_TVFORMLIST_GRID);
        EXPECT_EQ(view->m_wndGrid.GetItemCount(), 3);
        EXPECT_EQ(view->m_wndGrid.GetItemText(0, 0), CString("A1"));
        // the second grid stays hidden while the form has none
        EXPECT_FALSE(view->GetDlgItem(IDC_TVFORMLIST_SYNCHRO)->IsWindowVisible());
        ASSERT_NE(view->GetToolBar(), nullptr);
        EXPECT_GE(view->GetToolBar()->CommandToIndex(ID_TARVO_FIND), 0);
        EXPECT_EQ(outcome.toolbars, 1);
        // The status bar object is there in both passes; whether it has a window is what
        // m_bListStatusBar decides.
        EXPECT_EQ(view->GetStatusBar().GetSafeHwnd() != nullptr, statusBar == TRUE);
        EXPECT_TRUE(view->Commands().IsDisabled(ID_TARVO_VIEW));
        CString title;
        view->GetParentFrame()->GetWindowText(title);
        EXPECT_EQ(title, CString("Κωδικοί"));
        view->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(FormListView, EnterOnTheGridPicksTheChosenRowsOrAsksToViewTheRow)
{
    struct Case {
        const char* name;
        BOOL checkMarks;
        BOOL pick;
        BOOL viewEnabled;
        bool focusOnGrid;
        bool closes;
        const char* picked;
        int views;
    };
    const Case cases[] = {
        {"the focused row is picked", FALSE, TRUE, FALSE, true, true, "A1", 0},
        {"check boxes: the checked row, not the focused one", TRUE, TRUE, FALSE, true, true, "C3", 0},
        {"no pick: the view command, disabled from the start", FALSE, FALSE, FALSE, true, false, "", 0},
        {"no pick: the view command a derived list enabled", FALSE, FALSE, TRUE, true, false, "", 1},
        {"OK outside the grid does nothing", FALSE, TRUE, FALSE, false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        auto* view = new CodeList(company, &outcome);
        // The grid's mode and the pick flag are set before the form opens. The view command is
        // different: the form starts with it disabled, so a case that needs it enables it after
        // opening.
        view->m_wndGrid.m_bCheckMarks = c.checkMarks;
        view->m_bKeepAllRows = c.checkMarks;
        view->m_bPick = c.pick;
        ASSERT_EQ(Open(view), view);
        if (c.viewEnabled)
            view->DisableCommand(ID_TARVO_VIEW, FALSE);
        // Row 0 is A1. In the check box case C3 is checked as well, so a picked "C3" proves that
        // the check mark wins over the focused row.
        view->m_wndGrid.SetFocusedItem(0, TRUE, TRUE);
        if (c.checkMarks)
            view->m_wndGrid.SetCheckItems(0, CString("C3"), CString(","));
        if (c.focusOnGrid) {
            view->m_wndGrid.SetFocus();
            Key(view, VK_RETURN);
        } else {
            // OK from elsewhere (the frame has the focus) is not Enter on a row
            view->GetParentFrame()->SetFocus();
            view->SendMessage(WM_COMMAND, IDOK, 0);
        }
        // A closed view is gone by now, so the results are read from the outcome, which the test
        // owns. The view itself is used again only in the cases where the form must still be open.
        EXPECT_EQ(!frameapp::IsRegistered(view), c.closes);
        EXPECT_EQ(outcome.picked, CString(c.picked));
        EXPECT_EQ(outcome.views, c.views);
        if (c.closes)
            EXPECT_EQ(outcome.rowsAtClose, 3);
        else
            view->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(FormListView, CancelPutsTheSavedSqlBackAndKeepsTheRowCount)
{
    Outcome outcome;
    auto* view = new CodeList(company, &outcome);
    view->m_strSavedSQL = "SELECT * FROM XYZ";
    ASSERT_EQ(Open(view), view);
    // Only the SQL text changes and the grid is not reloaded, so it still holds the three rows
    // that the row count must report.
    view->m_wndGrid.m_strDefSQL = "SELECT * FROM XYZ WHERE KXYZ = 'A1'";
    Key(view, VK_ESCAPE);
    EXPECT_FALSE(frameapp::IsRegistered(view));
    // CodeList::DlgClose took this text before calling the base class, so the saved SQL has to be
    // back in the grid before the form starts to close, not after.
    EXPECT_EQ(outcome.sqlAtClose, CString("SELECT * FROM XYZ"));
    EXPECT_EQ(outcome.rowsAtClose, 3);
}

TEST_P(FormListView, RecordCommandsAndGridMessagesReachTheirHandlers)
{
    Outcome outcome;
    auto* view = Open(new RoutedList(company, &outcome));
    ASSERT_NE(view, nullptr);
    const std::pair<UINT, const char*> commands[] = {
        {ID_TARVO_NEW, "new"},       {ID_TARVO_OPEN, "open"},         {ID_TARVO_REFRESH, "refresh"},
        {ID_TARVO_DELETE, "delete"}, {ID_TARVO_DELETEALL, "deleteall"}, {ID_TARVO_PRINT, "print"},
        {ID_TARVO_FIND, "find"},     {ID_TARVO_SPECIALVIEW, "external"}, {ID_TARVO_FILTER, "filter"},
    };
    for (const auto& [id, name] : commands) {
        // Clearing before each command makes the comparison exact: the right handler ran once, and
        // no other handler ran with it.
        view->reached.clear();
        view->SendMessage(WM_COMMAND, id, 0);
        EXPECT_EQ(view->reached, std::vector<std::string>{name}) << id;
    }
    view->reached.clear();
    // The grid's window handle travels in wParam and the direction in lParam; the handler's 7 must
    // come back as the result of the message.
    EXPECT_EQ(view->SendMessage(WM_GETPRM_GRDLOSTFOCUS, reinterpret_cast<WPARAM>(view->m_wndGrid.GetSafeHwnd()), 1), 7);
    EXPECT_EQ(view->reached, std::vector<std::string>{"lost:grid/1"});
    EXPECT_EQ(view->SendMessage(WM_GETPRM_INITDLG, 0, 0), TRUE);
}

TEST_P(FormListView, RefreshReloadsAndDeleteGoesThroughTheGridAfterTheQuestion)
{
    Outcome outcome;
    auto* view = Open(new CodeList(company, &outcome));
    ASSERT_NE(view, nullptr);
    // The row goes into the table behind the view's back, so the grid can show 4 rows only after
    // it has read the table again.
    ExecCompany("INSERT INTO XYZ (KXYZ, PERIGR) VALUES ('D4', 'Δέρμα')");
    view->SendMessage(WM_COMMAND, ID_TARVO_REFRESH, 0);
    EXPECT_EQ(view->m_wndGrid.GetItemCount(), 4);

    // The answer must be waiting before the command is sent, because the delete command asks its
    // question while SendMessage is still running.
    tv::test::MessageBoxAnswers boxes({IDYES});
    // In the order of KXYZ row 1 is B2. Of the four rows, the three others must be left in the
    // table.
    view->m_wndGrid.SetFocusedItem(1, TRUE, TRUE);
    view->m_wndGrid.SetSelectionMark(1);
    view->SendMessage(WM_COMMAND, ID_TARVO_DELETE, 0);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(QueryCompany("SELECT COUNT(*) FROM XYZ WHERE KXYZ = 'B2'"), QString("0"));
    EXPECT_EQ(QueryCompany("SELECT COUNT(*) FROM XYZ"), QString("3"));
}

TEST_P(FormListView, FindGoesToTheToolbarsFindBoxOnlyWhenThereIsOne)
{
    for (BOOL toolbar : {FALSE, TRUE}) {
        SCOPED_TRACE(toolbar);
        Outcome outcome;
        auto* view = new CodeList(company, &outcome);
        view->SetDefMenuBar(toolbar);
        ASSERT_EQ(Open(view), view);
        view->m_wndGrid.SetFocus();
        ASSERT_TRUE(FocusInGrid(view));
        view->SendMessage(WM_COMMAND, ID_TARVO_FIND, 0);
        // Without a toolbar there is no find box to go to, and the command must leave the focus in
        // the grid.
        EXPECT_EQ(FocusInGrid(view), !toolbar);
        view->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(FormListView, TheFindBoxShowsAtItsPlaceAndSearchesOrStaysOffWhenTurnedOff)
{
    for (BOOL off : {FALSE, TRUE}) {
        SCOPED_TRACE(off ? "turned off" : "on");
        Outcome outcome;
        auto* view = new CodeList(company, &outcome);
        view->SetDefMenuBar(TRUE);
        view->m_bFindOff = off;
        ASSERT_EQ(Open(view), view);
        CXToolBar* bar = view->GetToolBar();
        ASSERT_NE(bar, nullptr);
        auto* box = dynamic_cast<CGetPrmEditCtrl*>(bar->m_pFindEdit);
        ASSERT_NE(box, nullptr);
        // the program's idle update of every bar
        main->SendIdleUpdate(TRUE);
        EXPECT_TRUE(box->IsWindowVisible());
        EXPECT_EQ(box->IsWindowEnabled(), !off);
        CRect place;
        // The button's rectangle is relative to the bar and the box's is in screen coordinates, so
        // the former is converted before they are compared. The right and bottom edges lie just
        // outside a rectangle, hence the -1 on both for the last point inside.
        bar->GetItemRect(bar->CommandToIndex(ID_TARVO_FIND), &place);
        bar->ClientToScreen(&place);
        CRect rect;
        box->GetWindowRect(&rect);
        EXPECT_EQ(rect.Size(), CSize(108, 20));
        EXPECT_TRUE(place.PtInRect(rect.TopLeft()) && place.PtInRect(CPoint(rect.right - 1, rect.bottom - 1)));
        view->m_wndGrid.SetFocus();
        view->SendMessage(WM_COMMAND, ID_TARVO_FIND, 0);
        if (off) {
            EXPECT_TRUE(FocusInGrid(view));
        } else {
            ASSERT_EQ(CWnd::GetFocus(), box);
            // The typed text is searched in the grid while the focus stays in the box. The rows
            // are A1, B2 and C3, so the focused row becomes 2.
            tv::SendText(QStringLiteral("C3"));
            EXPECT_EQ(view->m_wndGrid.GetFocusedItem(), 2);
        }
        view->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(FormListView, TheFrameFollowsTheColumnsWidthUnlessChildrenAreMaximised)
{
    struct Case {
        BOOL synchro;
        bool maximised;
        int width;
    };
    // A column width of 400 gives a frame of 435 pixels, or 455 with the second grid, which adds
    // 20. A width of -1 stands for "unchanged", the result wanted when the children are maximised.
    for (const Case& c : {Case{FALSE, false, 435}, Case{TRUE, false, 455}, Case{FALSE, true, -1}}) {
        SCOPED_TRACE(testing::Message() << c.synchro << c.maximised);
        Outcome outcome;
        auto* view = new CodeList(company, &outcome);
        view->m_bSynchroGrid = c.synchro;
        ASSERT_EQ(Open(view), view);
        EXPECT_EQ(view->m_bSynchroGrid, c.synchro);
        CFrameWnd* frame = view->GetParentFrame();
        if (c.maximised)
            main->m_wndMDIClient.SendMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(frame->GetSafeHwnd()), 0);
        // Measured after maximising, so that the comparison sees the effect of the width message
        // alone.
        CRect before;
        frame->GetWindowRect(&before);
        EXPECT_EQ(view->SendMessage(WM_GETPRM_WIDTHCHNG, 400, 0), 0);
        CRect after;
        frame->GetWindowRect(&after);
        EXPECT_EQ(after.Width(), c.width < 0 ? before.Width() : c.width);
        EXPECT_EQ(after.Height(), before.Height());
        EXPECT_EQ(after.TopLeft(), before.TopLeft());
        frame->DestroyWindow();
    }
}

TEST_P(FormListView, TheGridGrowsBothWaysAndTheSecondGridInHeightOnly)
{
    Outcome outcome;
    auto* view = new CodeList(company, &outcome);
    view->m_bSynchroGrid = TRUE;
    ASSERT_EQ(Open(view), view);
    CFrameWnd* frame = view->GetParentFrame();
    const CRect grid = RectOf(view, IDC_TVFORMLIST_GRID);
    const CRect second = RectOf(view, IDC_TVFORMLIST_SYNCHRO);
    CRect window;
    frame->GetWindowRect(&window);
    // The frame grows by 60 x 40 in place. The checks compare differences of size, so they do not
    // depend on how large the form opens.
    frame->SetWindowPos(nullptr, 0, 0, window.Width() + 60, window.Height() + 40, SWP_NOMOVE | SWP_NOZORDER);
    const CRect grownGrid = RectOf(view, IDC_TVFORMLIST_GRID);
    const CRect grownSecond = RectOf(view, IDC_TVFORMLIST_SYNCHRO);
    EXPECT_EQ(grownGrid.Width(), grid.Width() + 60);
    EXPECT_EQ(grownGrid.Height(), grid.Height() + 40);
    EXPECT_EQ(grownSecond.Width(), second.Width());
    EXPECT_EQ(grownSecond.Height(), second.Height() + 40);
}

// TEST_P only defines the test bodies; without an instantiation none of them would run.
TV_INSTANTIATE_BACKENDS(FormListView);

} // namespace
