// The grid editors of the editable list: scripted edits of the choice and text editors against
// a recording list, the F8 codes per user group on both back-ends, F10, and the filter entry.
#include "tests/support/AdoTestDb.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/params/GrdInPlace.h"
#include "tvframelib/params/GrdInPlaceMdi.h"
#include "tvframelib/params/GrdInPlacePrm.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/lists/tests/ListFixture.h"

#include "platform/mfc/Hooks.h"
#include "platform/mfc/Menu.h"

#include <functional>

namespace {

// A list that records the editors' messages, answers leave requests as told and fills an
// editor on WM_APP+0x12 through `fill`.
class EditorList : public tv::test::RecordingParent {
public:
    // Called with the editor's window handle when WM_XLIST_INITDLG arrives, which is the moment
    // the editor's controls can be filled. Left empty, the message is still counted and answered
    // with 1.
    std::function<void(HWND)> fill;
    // The answer given to WM_CTRLLOSTFOCUS: 1 consents to the leave and lets the editor close, 0
    // refuses it and keeps the editor open.
    LRESULT leaveAnswer = 1;
    int leaveQuestions = 0;
    int fills = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_XLIST_INITDLG) {
            // Counted before the check for a callback, so a test without `fill` can still tell
            // whether the editor asked to be filled.
            ++fills;
            if (fill)
                fill(reinterpret_cast<HWND>(wParam));
            return 1;
        }
        // Like the filling request above, this is answered here and returned at once, so it does
        // not reach the base class; tests read the counters for these two messages instead of the
        // log.
        if (message == WM_CTRLLOSTFOCUS) {
            ++leaveQuestions;
            return leaveAnswer;
        }
        return tv::test::RecordingParent::WindowProc(message, wParam, lParam);
    }
};

class GrdEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.CreateEx(0, u"", u"Λίστα", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500, 300, nullptr, nullptr);
        owner.CreateEx(0, u"", u"Φόρμα", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr);
    }
    void TearDown() override
    {
        list.DestroyWindow();
        owner.DestroyWindow();
    }
    EditorList list;
    tv::test::RecordingParent owner;
};

TEST_F(GrdEditors, ComboSelectsTheValueWithoutRegardToCaseAndClosesWhenTheListConsents)
{
    CGrdInPlaceCombo combo(&list);
    // The cell is in screen coordinates: the test compares it with the dialog's client area after
    // ClientToScreen. It is only 10 high, while the editor is expected to be 20 high with the
    // cell's left, top and width unchanged.
    combo.m_rcCell = CRect(120, 140, 220, 150);
    // The value differs in case from the entry added below. The editor must still select that
    // entry, and from then on hand back the entry's own spelling.
    combo.SetCtrlData(CString("ασπιρίνη"));
    list.fill = [&combo](HWND) {
        combo.m_cbCombo.AddString("Depon");
        combo.m_cbCombo.AddString("ΑΣΠΙΡΊΝΗ");
    };
    CRect placed;
    CString shown;
    // The script runs inside DoModal while the editor is up. What it measures goes into the outer
    // variables, because the window is gone when the expectations below run.
    tv::test::ModalScript script([&](CDialog* d) {
        d->GetClientRect(&placed);
        d->ClientToScreen(&placed);
        shown = combo.GetCtrlData();
        // Tab goes straight to the combo control. It raises a leave request, the list answers 1,
        // and the editor ends with IDOK and m_bForward set.
        combo.m_cbCombo.SendMessage(WM_KEYDOWN, VK_TAB, 0);
    });
    ASSERT_EQ(combo.DoModal(), IDOK);
    EXPECT_EQ(placed.left, 120);
    EXPECT_EQ(placed.top, 140);
    EXPECT_EQ(placed.Width(), 100);
    EXPECT_EQ(placed.Height(), 20);
    EXPECT_EQ(shown, CString("ΑΣΠΙΡΊΝΗ"));
    EXPECT_EQ(list.fills, 1);
    EXPECT_EQ(list.leaveQuestions, 1);
    EXPECT_TRUE(combo.m_bForward);
    EXPECT_EQ(combo.GetCtrlData(), CString("ΑΣΠΙΡΊΝΗ"));
}

TEST_F(GrdEditors, ComboWithoutSelectionIsNotLeftAndEscHandsBackTheValueGiven)
{
    CGrdInPlaceCombo combo(&list);
    combo.m_rcCell = CRect(0, 0, 100, 10);
    combo.SetCtrlData(CString("Άγνωστο"));
    list.fill = [&combo](HWND) { combo.m_cbCombo.AddString("Depon"); };
    // Holds the answer to the leave request, so FALSE is the refusal. It starts as TRUE so that a
    // script that never ran cannot pass for a refusal.
    BOOL refused = TRUE;
    tv::test::ModalScript script([&](CDialog* d) {
        // The request is sent to the dialog itself with the combo's handle in wParam. No entry
        // matches the value, so nothing is selected and the editor refuses on its own; the list's
        // question counter stays at 0.
        refused = static_cast<BOOL>(d->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(combo.m_cbCombo.GetSafeHwnd()), 1));
        // The refusal leaves the dialog open, so it has to be closed here for DoModal to return.
        // This is the cancelling way out, and the value set before opening survives it.
        d->SendMessage(WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(combo.DoModal(), IDCANCEL);
    EXPECT_FALSE(refused);
    EXPECT_EQ(list.leaveQuestions, 0);
    EXPECT_EQ(combo.GetCtrlData(), CString("Άγνωστο"));
}

TEST_F(GrdEditors, EditAsksTheListAndStaysOpenWhileItRefuses)
{
    // Each row: the list's answer to the leave; whether the editor closes; the direction.
    struct Case {
        LRESULT answer;
        bool closes;
        UINT key;
        BOOL forward;
    } const cases[] = {{1, true, VK_TAB, TRUE}, {1, true, VK_UP, FALSE}, {0, false, VK_TAB, TRUE}};
    // The rows separate two things: Tab and Up with a consenting list show the direction, and Tab
    // with a refusing list shows that the direction and the text are recorded even though the
    // editor stays open.
    for (const Case& c : cases) {
        list.leaveQuestions = 0;
        list.leaveAnswer = c.answer;
        CGrdInPlaceEdit edit(&list);
        edit.m_rcCell = CRect(10, 10, 110, 20);
        edit.SetCtrlData(CString("Παλιό"));
        bool open = false;
        tv::test::ModalScript script([&](CDialog* d) {
            edit.m_edEdit.SetWindowText(CString("Νέο"));
            edit.m_edEdit.SendMessage(WM_KEYDOWN, c.key, 0);
            // ContinueModal turns false once the dialog has been ended, so directly after the key
            // it tells whether the leave closed the editor.
            open = d->ContinueModal() != FALSE;
            if (open)
                d->SendMessage(WM_CLOSE, 0, 0);
        });
        const INT_PTR result = edit.DoModal();
        // In the refused row the script's WM_CLOSE ends the dialog, hence IDCANCEL; in the other
        // rows the key itself has ended it with IDOK.
        EXPECT_EQ(result, c.closes ? IDOK : IDCANCEL) << c.key;
        EXPECT_EQ(open, !c.closes) << c.key;
        // One question in the refused row as well: the Tab asks once and the WM_CLOSE that follows
        // adds none, so cancelling does not consult the list.
        EXPECT_EQ(list.leaveQuestions, 1) << c.key;
        EXPECT_EQ(edit.m_bForward, c.forward) << c.key;
        // The text at the leave is kept, consented or not.
        EXPECT_EQ(edit.GetCtrlData(), CString("Νέο")) << c.key;
    }
}

TEST_F(GrdEditors, LeaveRequestsWhileCancellingAreAnsweredWithoutTheList)
{
    CGrdInPlaceEdit edit(&list);
    edit.m_rcCell = CRect(0, 0, 80, 10);
    BOOL answer = FALSE;
    tv::test::ModalScript script([&](CDialog*) {
        // The flag is set by hand to reproduce the state of an editor being cancelled.
        // CtrlLostFocus must then answer TRUE by itself, as the list's counter shows.
        edit.m_bClosing = TRUE;
        answer = edit.CtrlLostFocus(&edit.m_edEdit, TRUE);
        // Put back before the dialog is ended, so that only the one call above runs in the
        // cancelling state.
        edit.m_bClosing = FALSE;
        edit.EndDialog(IDCANCEL);
    });
    edit.DoModal();
    EXPECT_TRUE(answer);
    EXPECT_EQ(list.leaveQuestions, 0);
}

TEST_F(GrdEditors, FilterEntryNeverTalksToTheListAndAlwaysClosesWithOk)
{
    CGrdInPlaceEdit edit(&list);
    edit.m_bFilter = TRUE;
    edit.m_rcCell = CRect(0, 0, 80, 10);
    edit.SetCtrlData(CString("ΑΣ%"));
    // A refusing list makes the test sharper: were it asked, the Return key would not close the
    // editor with IDOK.
    list.leaveAnswer = 0;
    CString shown;
    tv::test::ModalScript script([&](CDialog*) {
        edit.m_edEdit.GetWindowText(shown);
        edit.m_edEdit.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(edit.DoModal(), IDOK);
    EXPECT_EQ(shown, CString("ΑΣ%"));
    // Not even the filling request is sent for a filter entry, so its text comes from SetCtrlData
    // alone and not from anything the list does.
    EXPECT_EQ(list.fills, 0);
    EXPECT_EQ(list.leaveQuestions, 0);
}

TEST_F(GrdEditors, DateCellsOpenByMode)
{
    // An empty date clears the edit while modifying; while inserting the edit keeps what it
    // showed; a date is shown as a date.
    struct Case {
        int mode;
        const char* data;
        bool cleared;
        bool kept;
    } const cases[] = {{4, "", true, false}, {1, "", false, true}, {4, "15/03/2026", false, false}};
    for (const Case& c : cases) {
        CGrdInPlaceEdit edit(&list);
        edit.m_rcCell = CRect(0, 0, 80, 10);
        edit.m_nMode = c.mode;
        edit.m_bDate = TRUE;
        edit.SetCtrlData(CString(c.data));
        CString before;
        // Stands in for the list preparing the edit: a mask and a date other than the tested one.
        // The text is read back after the mask has applied, so `before` is what the edit really
        // showed.
        list.fill = [&edit, &before](HWND) {
            edit.m_edEdit.SetMask("@D");
            edit.m_edEdit.SetWindowText(CString("01/01/2000"));
            edit.m_edEdit.GetWindowText(before);
        };
        CString text;
        BOOL empty = FALSE;
        COleDateTime date;
        tv::test::ModalScript script([&](CDialog* d) {
            edit.m_edEdit.GetWindowText(text);
            empty = edit.m_edEdit.IsInputEmpty();
            date = edit.m_edEdit.GetDateTime();
            // Ended directly, without a leave request, so the list's answer plays no part in what
            // the edit showed.
            d->EndDialog(IDCANCEL);
        });
        edit.DoModal();
        // Mode 4 with no data must leave the edit empty, while mode 1 with no data must still show
        // 01/01/2000. With 15/03/2026 the edit is neither empty nor equal to the earlier text.
        EXPECT_EQ(empty != FALSE, c.cleared) << c.mode << " " << c.data;
        EXPECT_EQ(text == before, c.kept) << c.mode << " " << c.data;
        // The rows with an empty string have no date to check. For the remaining one, 15/03/2026
        // must be read day first: day 15, month 3.
        if (*c.data) {
            EXPECT_EQ(date.GetDay(), 15);
            EXPECT_EQ(date.GetMonth(), 3);
            EXPECT_EQ(date.GetYear(), 2026);
        }
    }
}

TEST_F(GrdEditors, F10HandsTheFieldToTheOwnerAndF8ShowsNothingWithoutATable)
{
    CGrdInPlaceEdit edit(&list);
    edit.m_rcCell = CRect(0, 0, 80, 10);
    // The owner and the field name are handed over while the editor is opening, so they are in
    // place before the script sends the first key.
    list.fill = [&](HWND) {
        edit.m_pOwnerWnd = &owner;
        edit.m_strField = CString("KOD_EIDOUS");
    };
    int menus = 0;
    // Replaces the user's choice in a pop-up menu. It counts the menus shown and returns 0,
    // meaning that no command was chosen.
    tv::SetPopupMenuResponder([&menus](CMenu*) {
        ++menus;
        return 0u;
    });
    HWND editor = nullptr;
    tv::test::ModalScript script([&](CDialog* d) {
        editor = d->GetSafeHwnd();
        // PreTranslateMessage is called directly because a key sent with SendMessage does not pass
        // through the message loop, where that method is normally called. F10 must reach the
        // owner; F8 has no table to read and must open no menu.
        for (UINT key : {VK_F10, VK_F8}) {
            MSG msg{};
            msg.hwnd = edit.m_edEdit.GetSafeHwnd();
            msg.message = WM_KEYDOWN;
            msg.wParam = key;
            d->PreTranslateMessage(&msg);
        }
        d->EndDialog(IDCANCEL);
    });
    edit.DoModal();
    // The responder is global and refers to the local counter, so it is removed before the test
    // returns.
    tv::SetPopupMenuResponder({});
    ASSERT_EQ(owner.log.size(), 1u);
    EXPECT_EQ(owner.log[0].message, WM_GRD_FIELDKEY);
    EXPECT_EQ(reinterpret_cast<HWND>(owner.log[0].wParam), editor);
    EXPECT_EQ(CString(reinterpret_cast<const char16_t*>(owner.log[0].lParam)), CString("KOD_EIDOUS"));
    EXPECT_EQ(menus, 0);
}

TEST_F(GrdEditors, LookupTakesTheChosenRowsDescriptionOnLeaveAndAfterCancel)
{
    // The lookup returned the code and its description; the description edit is hidden.
    CGLListCtrl lookup;
    // Two values are returned per chosen row, matching the two strings added to m_lstSelected
    // below: the code first, then its description.
    lookup.m_nSelCols = 2;
    for (bool cancel : {false, true}) {
        CGrdInPlacePrm editor(&list);
        editor.m_rcCell = CRect(0, 0, 80, 10);
        editor.HidePerigr();
        editor.SetCtrlData(CString("A1020"));
        tv::test::ModalScript script([&](CDialog* d) {
            // The state a finished lookup would leave behind is planted by hand, so the test needs
            // neither a lookup window nor a database.
            editor.m_ctlKod.m_pList = &lookup;
            editor.m_ctlKod.m_lstSelected.AddTail(CString("A1020"));
            editor.m_ctlKod.m_lstSelected.AddTail(CString("Παρακεταμόλη"));
            if (cancel) {
                d->SendMessage(WM_CLOSE, 0, 0);
                return;
            }
            // A code that stands for any code is valid without a query: the leave closes.
            editor.m_ctlKod.m_strWildcard = CString("*");
            editor.m_ctlKod.m_bForward = TRUE;
            editor.m_ctlKod.AfterEnter(CString("A*"), 0);
        });
        EXPECT_EQ(editor.DoModal(), cancel ? IDCANCEL : IDOK);
        EXPECT_EQ(editor.GetCtrlDataPer(), CString("Παρακεταμόλη")) << cancel;
        // The lookup list belongs to the test, so the editor's pointer to it is taken back before
        // the editor is destroyed at the end of the pass.
        editor.m_ctlKod.m_pList = nullptr;
    }
}

TEST(GrdLookupPlacement, OpensLeftwardsWhenTheFrameHasNoRoomOnTheRight)
{
    // Each row: the cell's left edge in a frame ending at x = 1000, the description hidden;
    // whether the editor opens leftwards (room 250 or less, or with the code alone the column).
    struct Case {
        int left;
        BOOL hidden;
        BOOL leftwards;
    } const cases[] = {{750, FALSE, TRUE}, {749, FALSE, FALSE}, {900, TRUE, TRUE}, {899, TRUE, FALSE}};
    // At 750 the room is 1000 - 750 = 250 and the editor opens leftwards; at 749 it is 251 and it
    // does not. With the description hidden the limit is the column's width of 100: 900 leaves
    // exactly 100, 899 leaves 101.
    for (const Case& c : cases) {
        // No list and no window are needed: AlignCtrl decides from the frame, the cell and the
        // hidden flag set here.
        CGrdInPlacePrm editor;
        editor.m_rcFrame = CRect(0, 0, 1000, 600);
        editor.m_rcCell = CRect(c.left, 100, c.left + 100, 110);
        editor.m_bHidePerigr = c.hidden;
        editor.AlignCtrl();
        EXPECT_EQ(editor.m_bAlignRight, c.leftwards) << c.left;
    }
}

// The F8 codes read from a table per user group.
class GrdPopUp : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        // When the base has skipped the test there is no back-end to run the statements on.
        // TearDown runs all the same, which is why it checks that the owner window exists.
        if (IsSkipped())
            return;
        Exec("CREATE TABLE MENU_CODES (MENU_ID int NOT NULL, MENU_PER varchar(40) NULL, USER_GROUP varchar(10) NULL, "
             "MENU_ORDER int NULL)");
        // For the group ADMIN only 101 and 102 qualify. 104 belongs to another group, 103 differs
        // in case, the trailing blanks of 102 do not count, and the empty group of 101 admits
        // everybody. Menu order puts 101 (2) before 102 (3), the reverse of their insertion.
        Exec("INSERT INTO MENU_CODES (MENU_ID, MENU_PER, USER_GROUP, MENU_ORDER) VALUES (104, 'Τέταρτο', 'OTHER', 1), "
             "(102, 'Δεύτερο', 'ADMIN  ', 3), (103, 'Τρίτο', 'admin', 4), (101, 'Πρώτο', '', 2)");
        CTVSession::m_ptrConnection = Connection();
        CTVSession::m_strUserGroup = CString("ADMIN");
        owner.CreateEx(0, u"", u"Φόρμα", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr);
    }
    void TearDown() override
    {
        tv::SetPopupMenuResponder({});
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
        // The session's members are static and outlive the fixture, so they are reset here, and
        // the connection is let go before the base tears its back-end down.
        CTVSession::m_ptrConnection = nullptr;
        CTVSession::m_strUserGroup.Empty();
        tv::test::AdoBackendTest::TearDown();
    }
    // Presses F8 `times` in an editor on `table`; the menus' texts and the commands the owner got.
    std::vector<std::vector<CString>> PressF8(const char* table, int times, UINT choose)
    {
        std::vector<std::vector<CString>> menus;
        // Each menu that would be shown is recorded as the list of its item texts, and `choose` is
        // returned as the command picked from it; 0 picks none.
        tv::SetPopupMenuResponder([&menus, choose](CMenu* menu) {
            std::vector<CString> texts;
            for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
                CString text;
                menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                texts.push_back(text);
            }
            menus.push_back(texts);
            return choose;
        });
        CGrdInPlaceEdit edit;
        edit.m_rcCell = CRect(0, 0, 80, 10);
        edit.m_pOwnerWnd = &owner;
        edit.m_strPopUpTable = CString(table);
        tv::test::ModalScript script([&](CDialog* d) {
            for (int i = 0; i < times; ++i)
                d->SendMessage(WM_COMMAND, ID_TARVO_F8, 0);
            // Two entries fit the user's group. The limit of 2 holds after repeated presses too,
            // because the messages are rebuilt for each menu and do not pile up.
            EXPECT_LE(edit.m_arrPopUpMsgs.size(), 2u);
            d->EndDialog(IDCANCEL);
        });
        edit.DoModal();
        PumpWaitingMessages();   // the chosen command is posted to the owner
        return menus;
    }
    tv::test::RecordingParent owner;
};

TEST_P(GrdPopUp, EntriesOfTheUsersGroupAndOfNoGroupInMenuOrder)
{
    const auto menus = PressF8("MENU_CODES", 2, 102);
    ASSERT_EQ(menus.size(), 2u);
    // The digit after the ampersand is the entry's place in the menu, not its MENU_ID: 101 is
    // shown as 1 and 102 as 2.
    const std::vector<CString> expected = {CString("&1 Πρώτο"), CString("&2 Δεύτερο")};
    EXPECT_EQ(menus[0], expected);
    EXPECT_EQ(menus[1], expected);   // refilled, not appended
    std::vector<UINT> commands;
    for (const auto& sent : owner.log)
        if (sent.message == WM_COMMAND)
            commands.push_back(LOWORD(sent.wParam));
    // The owner gets the MENU_ID of the chosen entry as the command, once for each of the two
    // presses.
    EXPECT_EQ(commands, (std::vector<UINT>{102, 102}));
}

TEST_P(GrdPopUp, NamesThatAreNoTableOfTheDatabaseShowNothing)
{
    for (const char* table : {"MISSING_CODES", "MENU_CODES; DELETE FROM MENU_CODES", "MENU_CODES --", ""}) {
        EXPECT_TRUE(PressF8(table, 1, 0).empty()) << table;
    }
    // One of the names carries a DELETE statement. The four rows inserted by SetUp must still be
    // there, which shows that the text was not run.
    _RecordsetPtr rows = OpenQuery(Connection(), "SELECT COUNT(*) FROM MENU_CODES", adOpenStatic, adLockReadOnly);
    EXPECT_EQ(ValueText(rows->GetFields()->GetItem(_variant_t(0L))->GetValue()), QStringLiteral("4"));
}

// The keys the pop-up menu's own loop receives.
std::vector<UINT> g_menuLoopKeys;

// A hook procedure is a plain function and cannot capture anything, so the keys go into a vector
// at namespace scope, which the test clears before each editor.
LRESULT RecordMenuLoopKeys(int code, WPARAM, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // The filter hook is also called for dialog boxes and other modal loops; only key presses seen
    // by a menu count here.
    if (code == MSGF_MENU && msg->message == WM_KEYDOWN)
        g_menuLoopKeys.push_back(static_cast<UINT>(msg->wParam));
    // Zero lets the message go on to the menu; a nonzero value would swallow the key and the
    // highlight would not move.
    return 0;
}

// A list that counts the end messages of its editors.
class EndCountingList : public tv::test::RecordingParent {
public:
    int ends = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is counted and still passed on to the base class, so the counting does not
        // change how it is handled.
        if (message == WM_XLIST_MDISETVALUES || message == WM_XLIST_MDICLOSE)
            ++ends;
        return tv::test::RecordingParent::WindowProc(message, wParam, lParam);
    }
};

TEST_P(GrdPopUp, MdiEditorsOpenTheMenuOnItsFirstItemAndKeepTheEdit)
{
    EndCountingList list;
    list.CreateEx(0, u"", u"Λίστα", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr);
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &RecordMenuLoopKeys, nullptr, GetCurrentThreadId());
    std::vector<int> menuSizes;
    tv::SetPopupMenuResponder([&menuSizes](CMenu* menu) {
        menuSizes.push_back(menu->GetMenuItemCount());
        return 101u;
    });
    CGrdInPlaceEditMdi edit;
    CGrdInPlacePrmMdi panel;
    // Both editors go through the same steps by way of their common base. The records are cleared
    // in each pass, so the second editor's results are not mixed with the first one's.
    for (CGrdInPlaceCommonMdi* editor : std::initializer_list<CGrdInPlaceCommonMdi*>{&edit, &panel}) {
        SCOPED_TRACE(editor == &edit ? "text editor" : "lookup panel");
        g_menuLoopKeys.clear();
        menuSizes.clear();
        list.ends = 0;
        owner.log.clear();
        editor->m_rcCell = CRect(20, 30, 120, 48);
        editor->m_pOwnerWnd = &owner;
        editor->m_strPopUpTable = CString("MENU_CODES");
        editor->ShowCtrl(&list);
        // The text editor is itself the control that takes the keys, while the panel's keys go to
        // its code field. The casts give both branches the same type.
        CWnd* focus = editor == &edit ? static_cast<CWnd*>(&edit) : static_cast<CWnd*>(&panel.m_ctlKod);
        focus->SetFocus();
        tv::SendKey(VK_F8);
        PumpWaitingMessages();

        EXPECT_EQ(menuSizes, std::vector<int>{2});
        EXPECT_EQ(g_menuLoopKeys, std::vector<UINT>{VK_DOWN}) << "the first item is highlighted";
        std::vector<UINT> commands;
        for (const auto& sent : owner.log)
            if (sent.message == WM_COMMAND)
                commands.push_back(LOWORD(sent.wParam));
        EXPECT_EQ(commands, std::vector<UINT>{101});
        EXPECT_EQ(list.ends, 0) << "the Down did not end the edit";
        EXPECT_EQ(CWnd::GetFocus(), focus);
        // The editor's window is removed before the next one opens in the same cell of the same
        // list.
        editor->GetEditorWnd()->DestroyWindow();
    }
    tv::SetPopupMenuResponder({});
    UnhookWindowsHookEx(hook);
    list.DestroyWindow();
}

TV_INSTANTIATE_BACKENDS(GrdPopUp);

// The editable list runs the grid editors over its cells: the text editor and the choice editor
// that the list fills when its window is up, and the row saved with what they took.
class GrdOnList : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE STOCK (CODE varchar(10) NOT NULL PRIMARY KEY, NAME varchar(40) NULL, KIND varchar(2) NULL)");
        Exec("INSERT INTO STOCK (CODE, NAME, KIND) VALUES ('C1', 'Ασπιρίνη', 'A')");
        connection = Connection();
        parent.CreateEx(0, u"", u"Αποθήκη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 460, 260), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        const char* titles[] = {"Κωδικός", "Όνομα", "Είδος"};
        const char* fields[] = {"CODE", "NAME", "KIND"};
        for (int i = 0; i < 3; ++i) {
            list.m_Columns.AddColumn(CString(titles[i]), CString(fields[i]), 100, 40, 0, CString(), 200, 1, CString(), 0, CString(),
                                     i == 0 ? 1 : 0, CString(), CString());
            // The type decides which editor a cell gets: 0 opens the text editor and 1 the choice
            // editor. A test below switches a column to 4 for the lookup editor.
            list.m_Columns.SetColType(i == 2 ? 1 : 0, i);
            list.InsertColumnEx(i, CString(titles[i]), LVCFMT_LEFT, 100);
        }
        // The texts and codes come in pairs: a row holding 'A' shows the first text, and picking
        // the second text stores 'B'.
        list.m_Columns.SetColumnData(2, 0, 4, "Φάρμακο", "A", "Καλλυντικό", "B");
        list.m_pConnection = connection;
        list.SetDefSQL(CString("SELECT CODE, NAME, KIND FROM STOCK"));
        list.SetDefTable(CString("STOCK"));
        list.m_bFocusOnRedraw = 0;
        list.LoadItems();
    }
    void TearDown() override
    {
        if (list.GetSafeHwnd())
            list.DestroyWindow();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        // This reference to the connection is dropped before the base class tears the back-end
        // down.
        connection = nullptr;
        tv::test::AdoBackendTest::TearDown();
    }
    _ConnectionPtr connection;
    tv::test::RecordingParent parent;
    CXListCtrl list;
};

TEST_P(GrdOnList, ChangedRowIsEditedInTheGridEditorsAndSaved)
{
    ASSERT_EQ(list.GetItemCount(), 1);
    list.SetFocusedItem(0, TRUE, TRUE);
    // Editing starts in the focused column, so it begins at NAME, passes over CODE and goes on to
    // KIND.
    list.m_nFocusedCol = 1;
    std::vector<CString> opened;
    std::vector<CString> choices;
    tv::test::ModalScript script([&](CDialog* d) {
        // The script runs for each dialog the list opens, and the cast tells which editor it is.
        // Tab in the text editor makes the list open the choice editor of the next column.
        if (auto* edit = dynamic_cast<CGrdInPlaceEdit*>(d)) {
            opened.push_back(edit->GetCtrlData());
            EXPECT_EQ(edit->m_pOwnerWnd, &parent);
            EXPECT_EQ(edit->m_strField, CString("NAME"));
            edit->m_edEdit.SetWindowText(CString("Ασπιρίνη 100"));
            edit->m_edEdit.SendMessage(WM_KEYDOWN, VK_TAB, 0);
        } else if (auto* combo = dynamic_cast<CGrdInPlaceCombo*>(d)) {
            opened.push_back(combo->GetCtrlData());
            for (int i = 0; i < combo->m_cbCombo.GetCount(); ++i) {
                CString text;
                combo->m_cbCombo.GetLBText(i, text);
                choices.push_back(text);
            }
            // Index 1 is the second choice, so the row must be saved with 'B' in place of the 'A'
            // it was loaded with.
            combo->m_cbCombo.SetCurSel(1);
            combo->m_cbCombo.SendMessage(WM_KEYDOWN, VK_TAB, 0);
        }
    });
    // The editors are modal, so this call returns after the whole row has been edited and saved,
    // and the table can be read straight away.
    list.SendMessage(WM_COMMAND, ID_RECORD_OPEN, 0);
    EXPECT_EQ(opened, (std::vector<CString>{CString("Ασπιρίνη"), CString("Φάρμακο")}));
    EXPECT_EQ(choices, (std::vector<CString>{CString("Φάρμακο"), CString("Καλλυντικό")}));
    _RecordsetPtr rows = OpenQuery(connection, "SELECT NAME, KIND FROM STOCK WHERE CODE = 'C1'", adOpenStatic, adLockReadOnly);
    EXPECT_EQ(ValueText(rows->GetFields()->GetItem(_variant_t(0L))->GetValue()), QStringLiteral("Ασπιρίνη 100"));
    EXPECT_EQ(ValueText(rows->GetFields()->GetItem(_variant_t(1L))->GetValue()), QStringLiteral("B"));
}

TEST_P(GrdOnList, ALookupColumnsEditorGetsTheListsConnectionLimitAndMessage)
{
    list.m_Columns.SetColType(4, 1);
    list.m_Columns.SetColMsgStr(CString("Δώστε το όνομα"), 1);
    list.SetFocusedItem(0, TRUE, TRUE);
    list.m_nFocusedCol = 1;
    int lookups = 0;
    tv::test::ModalScript script([&](CDialog* d) {
        auto* editor = dynamic_cast<CGrdInPlacePrm*>(d);
        // An editor of another kind is cancelled so that the command can return; the count after
        // it then shows whether the lookup editor came up.
        if (!editor) {
            d->SendMessage(WM_CLOSE, 0, 0);
            return;
        }
        ++lookups;
        EXPECT_EQ(editor->m_ctlKod.m_pConnection, connection);
        EXPECT_EQ(editor->m_ctlPerigr.m_pConnection, connection);
        EXPECT_EQ(editor->m_ctlKod.GetLimitText(), 40u);
        EXPECT_EQ(editor->m_ctlKod.GetMessageStr(), CString("Δώστε το όνομα"));
        // The two fields are chained in both directions: forwards from the code to the description
        // and back again.
        EXPECT_EQ(editor->m_ctlKod.m_pNextCtrl, &editor->m_ctlPerigr);
        EXPECT_EQ(editor->m_ctlPerigr.m_pPrevCtrl, &editor->m_ctlKod);
        EXPECT_EQ(editor->m_strField, CString("NAME"));
        d->SendMessage(WM_CLOSE, 0, 0);
    });
    list.SendMessage(WM_COMMAND, ID_RECORD_OPEN, 0);
    // The checks above sit inside the script and would be passed over silently if no lookup editor
    // opened, so the count is part of the test.
    EXPECT_EQ(lookups, 1);
}

TV_INSTANTIATE_BACKENDS(GrdOnList);

} // namespace
