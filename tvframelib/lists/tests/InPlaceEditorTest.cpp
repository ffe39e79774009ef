// The in-place cell editors: opening, moving along a row, the end notice and cancelling.
#include "ListFixture.h"

#include "tvframelib/lists/InPlaceEditors.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using tv::test::ListOnParent;

namespace {

// A list of two editable text columns with default values.
struct EditableList : ListOnParent {
    // The base builds the window and both columns first, since the defaults need columns to attach
    // to. The row's second cell is "5" while that column's default is "1", so a test can tell a
    // stored value from a default.
    EditableList() : ListOnParent(2)
    {
        list.m_Columns.SetColDefValue(CString("ΝΕΟ"), 0);
        list.m_Columns.SetColDefValue(CString("1"), 1);
        list.AddRow("001", "5");
        QApplication::processEvents();
    }
    // Reads the editor window itself, so it shows what is typed before the cell has received it.
    CString Typed(CWnd* editor)
    {
        CString text;
        editor->GetWindowText(text);
        return text;
    }
};

} // namespace

TEST(InPlaceEditors, NarrowColumnOpensNoEditor)
{
    EditableList f;
    // Four pixels is too narrow to edit in. EditSubLabel then returns null and must leave
    // m_bEditing at 0, so the list does not believe an edit is under way.
    f.list.SetColumnWidth(1, 4);
    EXPECT_EQ(f.list.EditSubLabel(0, 1, GLL_KEY_EDIT), nullptr);
    EXPECT_EQ(f.list.m_bEditing, 0);
    EXPECT_EQ(f.list.EditSubLabel(0, 2, GLL_KEY_EDIT), nullptr);   // one past the last column
}

TEST(InPlaceEditors, NewRowStartsWithDefaultsAndTabMovesAlong)
{
    EditableList f;
    // ItemInsert appends the row at index 1, below the fixture's own row, and opens the editor on
    // its first cell.
    f.list.ItemInsert();
    ASSERT_EQ(f.list.GetItemCount(), 2);
    CWnd* first = f.list.m_pEditWnd;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDlgCtrlID(), static_cast<int>(IDC_INPLACE_EDITOR));
    EXPECT_EQ(f.Typed(first), CString("ΝΕΟ"));
    EXPECT_EQ(f.list.GetItemText(1, 1), CString("1"));   // the other cells take their defaults
    // Replaces the default in the editor only. The cell takes the text when the editor ends, which
    // the Tab below brings about.
    first->SetWindowText(u"002");
    tv::SendKey(VK_TAB);
    // Lets queued events run, so that the move to the next cell has finished before the checks.
    QApplication::processEvents();
    // The first editor ended with its notice: the cell holds the text.
    EXPECT_EQ(f.list.GetItemText(1, 0), CString("002"));
    // The second editor is found through the focus, which also proves that Tab moved the focus
    // along with the editor. The pointer in `first` is not used again, as that editor has ended.
    CWnd* second = CWnd::GetFocus();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDlgCtrlID(), static_cast<int>(IDC_INPLACE_EDITOR));
    second->SetWindowText(u"7");
    tv::SendKey(VK_TAB);   // the last column of a new row starts another new row
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemText(1, 1), CString("7"));
    // One row from the fixture, one from ItemInsert and one started by Tab in the last column make
    // three.
    EXPECT_EQ(f.list.GetItemCount(), 3);
}

TEST(InPlaceEditors, EscOnANewRowRemovesIt)
{
    EditableList f;
    f.list.ItemInsert();
    ASSERT_NE(f.list.m_pEditWnd, nullptr);
    // Moves to the second column first, so Esc arrives when the first cell has already been ended.
    // The whole row must still go, not just the cell being edited.
    tv::SendKey(VK_TAB);
    QApplication::processEvents();
    ASSERT_EQ(f.list.GetItemCount(), 2);
    tv::SendKey(VK_ESCAPE, 0, u'\x1b');
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemCount(), 1);
    // The remaining row is the fixture's own, so Esc removed the new row and not its neighbour.
    EXPECT_EQ(f.list.GetItemText(0, 0), CString("001"));
}

TEST(InPlaceEditors, EscOnAnExistingRowRestoresItsValues)
{
    EditableList f;
    // ItemEdit takes no arguments: it edits the cell given by the focused row and m_nFocusedCol,
    // so both are set before the call.
    f.list.SetFocusedItem(0);
    f.list.m_nFocusedCol = 1;
    f.list.ItemEdit();
    CWnd* editor = f.list.m_pEditWnd;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(f.Typed(editor), CString("5"));
    // Changes the cell behind the open editor. Without this the cell would still hold "5" even if
    // Esc merely closed the editor; now "5" can only come back from values kept since the edit
    // began.
    f.list.SetItemText(0, 1, u"πρόχειρο");
    tv::SendKey(VK_ESCAPE, 0, u'\x1b');
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemText(0, 1), CString("5"));
    EXPECT_EQ(f.list.GetItemCount(), 1);
}

namespace {

// The list's parent, keeping the status texts the editors send it.
struct StatusParent : tv::test::RecordingParent {
    std::vector<CString> statusTexts;
    // Copies the status text while the message is being handled, because lParam points to a string
    // owned by the sender. The message then goes on to the base, so logging and answers work as
    // for a plain RecordingParent.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A message with a null lParam carries no string to copy and is only passed on.
        if (message == WM_SETSTATUSMSG && lParam)
            statusTexts.push_back(*reinterpret_cast<const CString*>(lParam));
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
};

// A list whose second column has the editor type `type`, on a parent that keeps status texts.
struct TypedColumnList {
    StatusParent parent;
    CGLListCtrl list;
    // Column 0 is a text column (type 0) whatever `type` is, and only column 1 gets the type under
    // test. The parent window is created first because the list is its child.
    explicit TypedColumnList(int type)
    {
        parent.CreateEx(0, u"", u"Είδη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 440, 300, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(10, 10, 410, 260), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        for (int i = 0; i < 2; ++i) {
            const CString title(i == 0 ? "Κωδικός" : "Τιμή");
            // Describes the column, including its editor type, while InsertColumnEx below creates
            // the visible one. Both run in the same loop so that index i means the same column in
            // each.
            list.m_Columns.AddColumn(title, CString(), 100, 20, 0, CString(), 1, 1, CString(), i == 0 ? 0 : type,
                                     CString(), 0, CString(), CString());
            list.InsertColumnEx(i, title, LVCFMT_LEFT, 100);
        }
        list.AddRow("001", "Β");
        QApplication::processEvents();
    }
    // The child window goes before its parent, while both C++ objects still exist.
    ~TypedColumnList()
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    // Opens the editor of the second cell of the first row as an edit of the row.
    CWnd* EditSecondCell()
    {
        // Row and column must be in place before ItemEdit, which opens the editor on the focused
        // cell. The result is null if no editor opened, so callers assert on it first.
        list.SetFocusedItem(0);
        list.m_nFocusedCol = 1;
        list.ItemEdit();
        return list.m_pEditWnd;
    }
};

CString WindowText(CWnd* wnd)
{
    CString text;
    wnd->GetWindowText(text);
    return text;
}

// -1 is no column index, so it means that the lookup routine has not run.
int g_lookupColumn = -1;
// Lookup routine for m_pfnLookup. It records the column it was asked about and hands back a fixed
// code through `code`; the return value 1 goes with a code having been chosen.
int ChooseCode(void*, int column, CString& code)
{
    g_lookupColumn = column;
    code = "Κ-42";
    return 1;
}

} // namespace

TEST(InPlaceEditors, TextEditorTypesThroughTheColumnsMaskAndShowsItsPrompt)
{
    TypedColumnList f(0);
    // Mask and prompt are set before the editor opens, since the prompt is expected as soon as
    // EditSecondCell returns.
    f.list.m_Columns.SetColMask(CString("@!"), 1);
    f.list.m_Columns.SetColMsgStr(CString("Δώστε την τιμή"), 1);
    CWnd* editor = f.EditSecondCell();
    ASSERT_NE(editor, nullptr);
    // Stops the test here if no status text came, because back() on an empty vector is undefined.
    ASSERT_FALSE(f.parent.statusTexts.empty());
    EXPECT_EQ(f.parent.statusTexts.back(), CString("Δώστε την τιμή"));   // to the list's parent
    // Clears the cell's "Β" so that the result consists of the typed letters alone.
    editor->SetWindowText(u"");
    // Lower-case letters are typed rather than set with SetWindowText, so they pass through the
    // mask one by one.
    tv::SendText(QStringLiteral("αβ"));
    EXPECT_EQ(WindowText(editor), CString("ΑΒ"));   // the mask upper-cases as in any field
    // Enter ends the editor, and the cell must receive the masked text and not the letters as
    // typed.
    tv::SendKey(VK_RETURN);
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemText(0, 1), CString("ΑΒ"));
}

TEST(InPlaceEditors, TypingPastTheEdgeWidensTheEditorUpToTheList)
{
    TypedColumnList f(0);
    CWnd* editor = f.EditSecondCell();
    ASSERT_NE(editor, nullptr);
    CRect before;
    // Window rectangles are in screen coordinates; the first one is the size the editor opened
    // with.
    editor->GetWindowRect(&before);
    tv::SendText(QStringLiteral("ΠΟΛΥ ΜΑΚΡΥ ΚΕΙΜΕΝΟ ΠΕΡΙΓΡΑΦΗΣ"));
    CRect after;
    editor->GetWindowRect(&after);
    EXPECT_GT(after.Width(), before.Width());
    // Sixty wide letters push the editor against the right edge of the 400-pixel list, where
    // growing has to stop.
    tv::SendText(QString(60, QLatin1Char('W')));
    CRect widest;
    editor->GetWindowRect(&widest);
    CRect list;
    f.list.GetClientRect(&list);
    // GetClientRect gives coordinates relative to the list, so they are converted to the screen
    // before being compared with the editor's right edge.
    f.list.ClientToScreen(&list);
    EXPECT_LE(widest.right, list.right);
    EXPECT_EQ(widest.Height(), before.Height());
}

TEST(InPlaceEditors, ComboEditorStepsThroughItsEntriesAndEndsWithTheChoice)
{
    TypedColumnList f(1);
    // The entries get indices 0, 1 and 2. They are added before the editor opens so that the
    // cell's "Β" can be found among them.
    for (const char* entry : {"Α", "Β", "Γ"})
        f.list.m_Columns.AddColumnData(1, 0, CString(entry), CString(entry));
    CWnd* editor = f.EditSecondCell();
    ASSERT_NE(editor, nullptr);
    auto* combo = dynamic_cast<CComboBox*>(editor);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCurSel(), 1);   // the cell's text is selected
    struct Step {
        UINT key;
        int selected;
    };
    // Selection starts at 1. Right goes to 2, Right again wraps to 0, Left wraps back to 2, and
    // Space steps forward like Right, wrapping to 0.
    for (const Step& s : {Step{VK_RIGHT, 2}, Step{VK_RIGHT, 0}, Step{VK_LEFT, 2}, Step{VK_SPACE, 0}}) {
        editor->SendMessage(WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(combo->GetCurSel(), s.selected) << s.key;
    }
    // Stepping through the entries must not end the edit; only the Tab below does.
    EXPECT_TRUE(f.list.m_bEditorOpen);
    // Tab ends the editor with entry 0 selected, so the cell changes from "Β" to "Α".
    editor->SendMessage(WM_KEYDOWN, VK_TAB, 0);   // the last column of an edited row
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemText(0, 1), CString("Α"));
}

TEST(InPlaceEditors, DateEditorReadsTwoDigitYearsAsTheMaskDoes)
{
    struct Case {
        const char* cell;
        int year;
    };
    // Two-digit years split between 59 and 60: 59 becomes 2059 and 60 becomes 1960. A four-digit
    // year is taken as written, so 2061 stays 2061.
    for (const Case& c : {Case{"01/02/59", 2059}, Case{"01/02/60", 1960}, Case{"01/02/2061", 2061}}) {
        TypedColumnList f(2);
        // The text goes into the cell before the editor opens, as the editor takes its date from
        // the cell.
        f.list.SetItemText(0, 1, CString(c.cell));
        CWnd* editor = f.EditSecondCell();
        ASSERT_NE(editor, nullptr) << c.cell;
        SYSTEMTIME st{};
        static_cast<CDateTimeCtrl*>(editor)->GetTime(&st);
        EXPECT_EQ(st.wYear, c.year) << c.cell;
        // Month 2 from "01/02" shows that the day is read first.
        EXPECT_EQ(st.wMonth, 2) << c.cell;
    }
}

TEST(InPlaceEditors, BrowseButtonGeometry)
{
    CInPlaceBrowseButton button;
    button.Layout(CRect(0, 0, 100, 20));
    // The height of 20 gives a width of 20 * 8 / 10 = 16, so the left edge is 100 - 16 = 84.
    EXPECT_EQ(button.m_rect, CRect(84, 0, 100, 20));   // 8/10 of the height wide, at the right
    struct Case {
        CRect rect;
        int shift;
        int left, top, size, step;
    };
    // d = w / 10; left = w/2 - w/4 - (1 when w is a multiple of 4) + shift; top = h/2 - d/2 + 1 + shift.
    for (const Case& c : {Case{CRect(0, 0, 16, 20), 0, 3, 11, 1, 4}, Case{CRect(0, 0, 22, 28), 0, 6, 14, 2, 5},
                          Case{CRect(84, 0, 100, 20), 1, 88, 12, 1, 4}}) {
        CRect dots[3];
        // For the 16 by 20 button d = 1, left = 8 - 4 - 1 = 3 and top = 10 - 0 + 1 = 11. The third
        // case has the same size but starts at x = 84 with shift 1, which gives 84 + 3 + 1 = 88
        // and 11 + 1 = 12.
        CInPlaceBrowseButton::Dots(c.rect, c.shift, dots);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dots[i].left, c.left + i * c.step) << c.rect.Width() << " dot " << i;
            EXPECT_EQ(dots[i].top, c.top) << c.rect.Width();
            EXPECT_EQ(dots[i].Width(), c.size) << c.rect.Width();
        }
    }
}

TEST(InPlaceEditors, LookupEditorBrowsesWhenItsButtonIsReleasedOverIt)
{
    TypedColumnList f(4);
    f.list.m_Columns.m_pfnLookup = ChooseCode;
    auto* editor = dynamic_cast<CInPlaceGetPrmCtrl*>(f.EditSecondCell());
    ASSERT_NE(editor, nullptr);
    const CRect button = editor->Button().m_rect;
    // An empty rectangle has no inside to press, so the mouse steps below would prove nothing.
    ASSERT_FALSE(button.IsRectEmpty());
    const CPoint inside = button.CenterPoint();
    // Pressed, dragged off and released outside: nothing is chosen.
    g_lookupColumn = -1;
    // MAKELONG packs x into the low word and y into the high word, as mouse messages carry a
    // position in the window's client area.
    editor->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>(MAKELONG(inside.x, inside.y)));
    EXPECT_EQ(editor->Button().m_nState, CInPlaceBrowseButton::Pressed);
    // x = 2 lies left of the button at the same height. The button shows Normal there although the
    // mouse button is still held.
    editor->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, static_cast<LPARAM>(MAKELONG(2, inside.y)));
    EXPECT_EQ(editor->Button().m_nState, CInPlaceBrowseButton::Normal);
    editor->SendMessage(WM_LBUTTONUP, 0, static_cast<LPARAM>(MAKELONG(2, inside.y)));
    EXPECT_EQ(g_lookupColumn, -1);
    EXPECT_EQ(WindowText(editor), CString("Β"));
    // Pressed and released over the button: the routine chooses the code.
    editor->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>(MAKELONG(inside.x, inside.y)));
    // The routine runs while this message is handled, so its results can be checked without
    // processing events.
    editor->SendMessage(WM_LBUTTONUP, 0, static_cast<LPARAM>(MAKELONG(inside.x, inside.y)));
    EXPECT_EQ(g_lookupColumn, 1);
    EXPECT_EQ(WindowText(editor), CString("Κ-42"));
    EXPECT_EQ(editor->Button().m_nState, CInPlaceBrowseButton::Normal);
    f.list.m_Columns.m_pfnLookup = nullptr;
}

TEST(InPlaceEditors, KeysTakenBeforeTheDialogSeesThem)
{
    // without Ctrl: what each editor takes from the message loop before the dialog's navigation
    struct Case {
        const char* name;
        int type;   // the column's editor type
        UINT vk;
        BOOL taken;
    };
    const Case cases[] = {
        {"text leaves Enter to the dialog without Ctrl", 0, VK_RETURN, FALSE},
        {"text leaves Delete without Ctrl", 0, VK_DELETE, FALSE},
        {"choice takes Enter", 1, VK_RETURN, TRUE},
        {"choice takes Esc", 1, VK_ESCAPE, TRUE},
        {"choice leaves Delete", 1, VK_DELETE, FALSE},
        {"date takes Delete", 2, VK_DELETE, TRUE},
        {"date takes Esc", 2, VK_ESCAPE, TRUE},
        {"date leaves a letter", 2, 'A', FALSE},
        {"date leaves Tab", 2, VK_TAB, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case, because a taken key may close the editor.
        EditableList f;
        // The type is set before EditSubLabel, which chooses the kind of editor by it.
        f.list.m_Columns.SetColType(c.type, 1);
        if (c.type == 1)
            f.list.m_Columns.SetColumnData(1, 0, 4, "Ένα", "1", "Πέντε", "5");
        CWnd* editor = f.list.EditSubLabel(0, 1, GLL_KEY_EDIT);
        ASSERT_NE(editor, nullptr);
        if (c.type == 2) {
            EXPECT_TRUE(editor->IsKindOf(RUNTIME_CLASS(CXDateTimeCtrl)));
        }
        // The handle is kept because Esc may destroy the editor. IsWindow can be asked about a
        // dead handle, whereas the `editor` pointer must not be used after that.
        const HWND window = editor->GetSafeHwnd();
        // A key-down built by hand with repeat count 1. Calling PreTranslateMessage directly shows
        // whether the editor takes the key, without sending it through the message loop.
        MSG msg{window, WM_KEYDOWN, c.vk, 1, 0, {0, 0}};
        EXPECT_EQ(c.taken, editor->PreTranslateMessage(&msg));
        // Closing may be queued, so events run before the window is looked for.
        QApplication::processEvents();
        if (c.vk == VK_ESCAPE && c.type == 2) {
            EXPECT_FALSE(::IsWindow(window));   // the date editor's own Esc ran: it cancelled and closed
        }
    }
}
