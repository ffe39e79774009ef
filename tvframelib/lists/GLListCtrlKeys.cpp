// The report list: keyboard, mouse, selection, find, in-place editing and delete.
#include "tvframelib/lists/GLListCtrl.h"

#include "tvframelib/controls/XEditMask.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/lists/InPlaceEditors.h"

#include "platform/mfc/ListView.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/CodePage.h"

#include <QtWidgets/QScrollBar>

namespace {

// GetKeyState keeps "down" in the high bit and the toggle state in the low bit, so the mask leaves
// out a key that was merely pressed an odd number of times.
bool CtrlDown()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

void SplitValues(const CString& values, const CString& separator, CStringList& list)
{
    CGenData().GetKoma(values, list, separator);
}

// The prepared form of a find text: without trailing blanks, upper case.
CString Prepared(CString text)
{
    // Leading blanks stay and take part in the comparison: "ab  " and "AB" are the same find text,
    // " ab" is another.
    text.TrimRight(' ');
    text.MakeUpper();
    return text;
}

// A number from the characters of `text` at [from, from + count); 0 when they are not digits.
int NumberAt(const CString& text, int from, int count)
{
    // strtol stops at the first character that is no digit, so a span that reaches past the number
    // still works: "5/" gives 5.
    return static_cast<int>(std::strtol(text.Mid(from, count).toStdString().c_str(), nullptr, 10));
}

} // namespace

// ---- selection and focus --------------------------------------------------------------------------------

void CGLListCtrl::SetFocusedItem(int row, BOOL singleSel, BOOL focus)
{
    // Companions can point at each other, so the walk along m_pSynchroCtrl remembers the lists it
    // has done and stops at the first one it meets again. Without this two lists linked both ways
    // would loop forever.
    std::vector<CGLListCtrl*> done;
    for (CGLListCtrl* list = this; list && std::find(done.begin(), done.end(), list) == done.end();
         list = list->m_pSynchroCtrl) {
        done.push_back(list);
        // A list without a window is passed over, but the walk still goes on to its companion.
        if (!list->GetSafeHwnd())
            continue;
        list->SetSelectionMark(row);
        const bool hadSingle = list->GetStyle() & LVS_SINGLESEL;
        // Single selection is switched on just for the state change, so that selecting this row
        // drops the other selected rows. The style is taken off again below only if the list did
        // not have it before.
        if (singleSel)
            list->ModifyStyle(0, LVS_SINGLESEL);
        // The mask holds more bits than the state: with focus FALSE the row loses its focus mark,
        // and a drop highlight is cleared in either case.
        list->SetItemState(row, LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0), LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED);
        if (singleSel && !hadSingle)
            list->ModifyStyle(LVS_SINGLESEL, 0);
        list->EnsureVisible(row, FALSE);
    }
}

// Looks only among the selected rows: the one that also has the focus wins, otherwise the last
// selected one is given. A row with the focus but not selected does not count, so the result is -1
// when nothing is selected.
int CGLListCtrl::GetFocusedItem() const
{
    int last = -1;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) {
        if (GetItemState(row, LVIS_FOCUSED))
            return row;
        last = row;
    }
    return last;
}

// Goes through SetFocusedItem with both flags off, so companions get the same selection and each
// row is scrolled into view in turn. No row keeps the focus mark; with three rows selected this
// way GetFocusedItem() answers 2, the last one.
void CGLListCtrl::SelectAll()
{
    for (int row = 0; row < GetItemCount(); ++row)
        SetFocusedItem(row, FALSE, FALSE);
}

// Splits the values at the separator and selects the first row whose cell equals each one; values
// without a row are skipped. Focus is set at every match, while the selection mark stays at the
// row of the first value found.
void CGLListCtrl::SelectItems(int column, CString values, CString separator)
{
    CStringList list;
    SplitValues(values, separator, list);
    const int mark = GetSelectionMark();
    if (mark >= 0)
        SetItemState(mark, 0, LVIS_SELECTED | LVIS_FOCUSED);
    bool first = true;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const long row = FindItemExact(list.GetNext(pos), column);
        if (row < 0)
            continue;
        SetItemState(static_cast<int>(row), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (first)
            SetSelectionMark(static_cast<int>(row));
        first = false;
    }
}

// Only sets check marks and never clears one, so rows checked earlier stay checked. A value that
// occurs in several rows checks the first of them.
void CGLListCtrl::SetCheckItems(int column, CString values, CString separator)
{
    CStringList list;
    SplitValues(values, separator, list);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const long row = FindItemExact(list.GetNext(pos), column);
        if (row >= 0)
            SetCheck(static_cast<int>(row), TRUE);
    }
}

int CGLListCtrl::GetFirstCheckedItem() const
{
    return GetNextCheckedItem(-1);
}

// The search starts after the given row, so -1 starts it at row 0. Passing each result back in
// walks through all checked rows until -1 comes.
int CGLListCtrl::GetNextCheckedItem(int row) const
{
    for (int i = row + 1; i < GetItemCount(); ++i) {
        if (GetCheck(i))
            return i;
    }
    return -1;
}

// Adds one text per selected row to each selection list, so entry n of every list belongs to the
// same row. The lists are not emptied first: a second call appends to what is there.
void CGLListCtrl::GetSelectedRows()
{
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) {
        for (int i = 0; i < m_nSelCols; ++i) {
            if (CStringList* list = GetSelList(i))
                list->AddTail(GetItemText(row, GetColNum(i)));
        }
    }
}

void CGLListCtrl::GetCheckedRows()
{
    // Unlike GetSelectedRows, this starts from empty lists, so a repeated call does not double the
    // entries.
    for (auto& list : m_pSelLists)
        list->RemoveAll();
    for (int row = GetFirstCheckedItem(); row >= 0; row = GetNextCheckedItem(row)) {
        for (int i = 0; i < m_nSelCols; ++i) {
            if (CStringList* list = GetSelList(i))
                list->AddTail(GetItemText(row, GetColNum(i)));
        }
    }
}

void CGLListCtrl::CheckAllLines()
{
    if (!(GetExtendedStyle() & LVS_EX_CHECKBOXES))
        return;
    const int focused = GetFocusedItem();
    // The row in focus decides for the whole list: if it is unchecked every row becomes checked,
    // if it is checked every row is cleared. With no row selected all are cleared as well.
    const BOOL check = focused >= 0 && !GetCheck(focused);
    for (int row = 0; row < GetItemCount(); ++row) {
        // In paged mode the check boxes are not set here; each row of the page goes to
        // SelectVirtItem, which a descendant overrides to keep its own marks.
        if (m_bAllRows)
            SetCheck(row, check);
        else
            SelectVirtItem(m_nPage, row);
    }
}

// Takes the first selected row and a display position, which GetOriginColumn turns into a column
// index, so the answer follows columns the user has dragged. The other overload takes the column
// index itself and the row in focus; its second argument serves only to tell the two apart.
CString CGLListCtrl::GetCurCell(int position) const
{
    const int row = GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || position >= m_Columns.GetCount())
        return CString();
    return GetItemText(row, GetOriginColumn(position));
}

CString CGLListCtrl::GetCurCell(int column, int) const
{
    return GetItemText(GetFocusedItem(), column);
}

// Keeps the texts of one row in column index order. SetLineValues writes them back in the same
// order, so the two work as a pair for taking a copy of a row and restoring it; ItemEdit takes
// such a copy before it opens an editor.
void CGLListCtrl::GetLineValues(int row)
{
    m_lstLineValues.RemoveAll();
    for (int i = 0; i < m_Columns.GetCount(); ++i)
        m_lstLineValues.AddTail(GetItemText(row, i));
}

void CGLListCtrl::SetLineValues(int row)
{
    int column = 0;
    // Ends at whichever runs out first, the kept texts or the columns, so a short list leaves the
    // remaining cells as they are.
    for (POSITION pos = m_lstLineValues.GetHeadPosition(); pos && column < m_Columns.GetCount(); ++column)
        SetItemText(row, column, m_lstLineValues.GetNext(pos).GetString());
}

// ---- find -----------------------------------------------------------------------------------------------

long CGLListCtrl::FindItemExact(CString value, int column)
{
    // Value and cell go through the same preparation, so case and trailing blanks do not matter,
    // but the whole text must agree. A blank value gives -1 and so never finds an empty cell.
    value = Prepared(value);
    if (value.IsEmpty())
        return -1;
    for (int row = 0; row < GetItemCount(); ++row) {
        if (Prepared(GetItemText(row, column)) == value)
            return row;
    }
    return -1;
}

// The unnamed argument selects the search by beginning: "ab" finds "Abacus", while a cell holding
// just "A" does not match. The first matching row from the top is returned.
long CGLListCtrl::FindItemExact(CString value, int column, int)
{
    value = Prepared(value);
    if (value.IsEmpty())
        return -1;
    for (int row = 0; row < GetItemCount(); ++row) {
        const CString text = Prepared(GetItemText(row, column));
        if (text.GetLength() < value.GetLength() ? text == value : text.Left(value.GetLength()) == value)
            return row;
    }
    return -1;
}

long CGLListCtrl::ItemFind(CString value, int column, BOOL)
{
    const long row = FindItemExact(value, column, 0);
    if (row < 0)
        return -1;
    // A negative height counts as 0. The scroll distance is the number of rows between the hit and
    // the top row times the height: row 30 with row 10 on top and 20 pixels a row scrolls by 400,
    // which brings the hit to the top where the list is long enough.
    const int height = std::max(0, GetRowHeight(0));
    Scroll(CSize(0, (static_cast<int>(row) - GetTopIndex()) * height));
    SetFocusedItem(static_cast<int>(row), TRUE, TRUE);
    return row;
}

// ---- keyboard -------------------------------------------------------------------------------------------

void CGLListCtrl::SendKeyDone(UINT key, LRESULT* result)
{
    // The list hears of the finished key first and its parent second. Both get the same result
    // pointer, so what the parent writes there stands last.
    SendMessage(WM_GLL_KEYDONE, key, reinterpret_cast<LPARAM>(result));
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_GLL_KEYDONE, key, reinterpret_cast<LPARAM>(result));
}

void CGLListCtrl::OnKeydown(NMLVKEYDOWN* key, LRESULT* result)
{
    const UINT k = key->wVKey;
    *result = 0;
    CWnd* parent = GetParent();
    // The parent is asked twice before the list acts. This first question carries no result
    // pointer; the second one does. A nonzero answer to either ends the handling, without the
    // key-done message.
    if (parent && parent->SendMessage(WM_GLL_KEYFIRST, k, 0)) {
        *result = 1;
        return;
    }
    if (parent && parent->SendMessage(WM_GLL_KEY, k, reinterpret_cast<LPARAM>(result))) {
        *result = 1;
        return;
    }
    // With own keys off the parent's two questions were all that happens: no command, no companion
    // search and no key-done message.
    if (!m_bOwnKeys)
        return;
    const bool ctrl = CtrlDown();
    const bool editLabels = GetStyle() & LVS_EDITLABELS;
    const int headers = GetColumnCount();
    auto command = [parent](UINT id) {
        if (parent)
            parent->SendMessage(WM_COMMAND, id, 0);
    };
    // For keys the list has dealt with itself: marks the notice as handled and reports the key as
    // done. Cases that end in break instead fall to the common end of the method.
    auto report = [this, k, result] {
        *result = 1;
        SendKeyDone(k, result);
    };
    switch (k) {
    case VK_SPACE:
        if (!m_bAllRows) {
            SelectVirtItem(m_nPage, GetFocusedItem());
            return report();
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (!m_bAllRows) {
            // Sent to the list itself, with lParam 1 for the next page and 0 for the previous one.
            SendMessage(WM_GLL_LOADPAGE, k, k == VK_NEXT ? 1 : 0);
            // Setting the focused row again carries it over to the companion, since SetFocusedItem
            // walks along the link.
            if (m_pSynchroCtrl)
                SetFocusedItem(GetFocusedItem(), TRUE, TRUE);
            return report();
        }
        break;
    case VK_END:
        if (ctrl)
            LoadFirstLastPage(FALSE);
        break;
    case VK_HOME:
        if (ctrl) {
            LoadFirstLastPage(TRUE);
        } else if (editLabels) {
            command(ID_RECORD_OPEN);
            return report();
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const int step = k == VK_LEFT ? -1 : 1;
        if (ctrl) {
            // With FALSE the column argument is a step from the present column and not a column
            // index. A list of fewer than two columns has nowhere to step and scrolls sideways by
            // a page.
            if (headers >= 2)
                SetFocusedColumn(step, FALSE);
            else
                SendMessage(WM_HSCROLL, step < 0 ? SB_PAGELEFT : SB_PAGERIGHT, 0);
            return report();
        }
        if (headers >= 2) {
            // The cell cursor stops at both ends and does not wrap: with four columns, Right on
            // column 3 stays on 3.
            m_nCellCol = std::clamp(m_nCellCol + step, 0, headers - 1);
            if (m_dwStyleExtra) {
                SetFocusedItem(GetFocusedItem(), TRUE, TRUE);
                m_nFocusedCol = m_nCellCol;
                EnsureSubItemVisible(m_nCellCol);
                Invalidate();
            }
        }
        break;
    }
    case VK_UP: {
        const int focused = GetFocusedItem();
        // Works out the row this key leads to. OnClick and OnDblclk go back to m_nLastFocused when
        // a click leaves no row selected, so it has to follow the keyboard too.
        m_nLastFocused = std::max(0, focused - 1);
        // In paged mode Up on the first row goes round to the last row of the page, and Down on
        // the last row goes round to the first.
        if (!m_bAllRows && focused == 0) {
            m_nLastFocused = GetItemCount() - 1;
            SetFocusedItem(m_nLastFocused, TRUE, TRUE);
            return report();
        }
        break;
    }
    case VK_DOWN: {
        const int focused = GetFocusedItem();
        // The inner maximum keeps the result at 0 in an empty list. With ten rows, Down on row 9
        // stays at 9.
        m_nLastFocused = std::min(focused + 1, std::max(0, GetItemCount() - 1));
        if (!m_bAllRows && focused == GetItemCount() - 1) {
            m_nLastFocused = 0;
            SetFocusedItem(0, TRUE, TRUE);
            return report();
        }
        break;
    }
    case VK_INSERT:
        if (ctrl) {
            Copy();
            return report();
        }
        if (editLabels) {
            command(ID_RECORD_NEW);
            return report();
        }
        break;
    case VK_DELETE:
        // Deleting works without the edit-labels style that Insert and F2 ask for, and it only
        // tells the parent; ItemDelete is not called from here.
        command(ctrl ? ID_RECORD_DELETEALL : ID_RECORD_DELETE);
        return report();
    case VK_F2:
        if (ctrl) {
            ShowFldInfo();
        } else if (editLabels) {
            command(ID_RECORD_OPEN);
            return report();
        }
        break;
    case VK_F5:
        if (editLabels) {
            command(ID_RECORD_REFRESH);
            return report();
        }
        break;
    case 'C':
        if (ctrl) {
            Copy();
            return report();
        }
        break;
    case 'A':
        // Ctrl+A asks the parent for its find command; it does not call SelectAll.
        if (ctrl) {
            command(ID_RECORD_FIND);
            return report();
        }
        break;
    case 'P':
        if (ctrl) {
            command(ID_RECORD_PRINT);
            return report();
        }
        break;
    case VK_DECIMAL:
    case 0xBE:   // the full stop of the main keyboard
        if (ctrl)
            CheckAllLines();
        break;
    default:
        break;
    }
    // The parent may have set the result through the pointer of its second question while
    // answering 0; such a key ends here. Ctrl combinations end here too, so they are not taken for
    // letters that pick a row in the companion.
    if (*result || ctrl) {
        SendKeyDone(k, result);
        return;
    }
    // A key that picked a row in the companion has already sent IDOK to the parent, so it is not
    // reported as done as well.
    if (CheckSynchroCtrl(k)) {
        *result = 1;
        return;
    }
    SendKeyDone(k, result);
}

void CGLListCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (m_pSynchroCtrl && m_pSynchroCtrl->GetSafeHwnd())
        KeySynchro(vk);
    // In a standard list view Ctrl with the plus of the number pad fits all columns to their
    // contents; leaving before the base class keeps the widths as they are. The companion has
    // already been given the key by then.
    if (vk == VK_ADD && CtrlDown())
        return;
    CListCtrl::OnKeyDown(vk, repeat, flags);
}

void CGLListCtrl::OnChar(UINT ch, UINT, UINT)
{
    CheckSynchroCtrl(ch);
    // The view still sees the key (its key notice); it never searches by typed characters.
    Default();
}

// Lets the user choose a row of the companion by one character. The key becomes a one-character
// text, the first companion row with exactly that text in column 0 gets the focus, and the parent
// receives IDOK. TRUE means such a row was found. Codes below 0x30, among them the arrows and the
// space bar, are turned away at once.
BOOL CGLListCtrl::CheckSynchroCtrl(unsigned key)
{
    if (!m_pSynchroCtrl || !m_pSynchroCtrl->GetSafeHwnd() || key < 0x30)
        return FALSE;
    // The Latin letter on the key of each Greek letter of the Greek keyboard.
    static const char16_t greek[] = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ";
    // Runs parallel to the Greek letters above, 24 in each, so the position in one is the index
    // into the other: Δ is at 3 and gives d, Θ is at 7 and gives u. A change to one string needs
    // the same change in the other.
    static const char latin[] = "abgdezhuiklmnjoprstyfxcv";
    CString text;
    if (key >= 0x60 && key <= 0x69) {
        text = CString(QString(QChar(static_cast<char16_t>('0' + (key - 0x60)))));
    } else if (key == ':' || key == ';') {
        // On the Greek layout the Q key types these two characters.
        text = CString("q");
    } else {
        // A character typed as its Windows-1253 byte or as Unicode: both forms are accepted.
        char16_t c = static_cast<char16_t>(key);
        if (key >= 0x80 && key <= 0xFF)
            c = FromAnsi(QByteArray(1, static_cast<char>(key))).qt().at(0).unicode();
        // Lower-case Greek letters are raised first because the table holds capitals only. The
        // final ς needs its own case: its capital is Σ, which would give s, whereas it sits on the
        // W key.
        const QChar upper = QChar(c).toUpper();
        if (c == u'ς') {
            text = CString("w");
        } else if (const char16_t* at = std::char_traits<char16_t>::find(greek, 24, upper.unicode())) {
            text = CString(QString(QChar(static_cast<char16_t>(latin[at - greek]))));
        } else {
            text = CString(QString(QChar(c)));
        }
    }
    // The comparison below is exact, so the companion's first column must hold the character in
    // upper case to be found.
    text.MakeUpper();
    for (int row = 0; row < m_pSynchroCtrl->GetItemCount(); ++row) {
        if (m_pSynchroCtrl->GetItemText(row, 0) == text) {
            m_pSynchroCtrl->SetFocusedItem(row, TRUE, TRUE);
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, IDOK, 0);
            return TRUE;
        }
    }
    return FALSE;
}

void CGLListCtrl::ShowFldInfo()
{
    CString text;
    text.Format("Param Group : %s", m_strParamGroup.GetString());
    MessageBox(text.GetString(), nullptr, MB_OK);
}

// ---- mouse ----------------------------------------------------------------------------------------------

void CGLListCtrl::OnClick(LRESULT* result)
{
    const int focused = GetFocusedItem();
    // A click on the row being edited opens the editor again at the same cell, with the row,
    // column and key that EditSubLabel noted.
    if (m_bEditorOpen == 1 && focused == m_nEditRow)
        m_pEditWnd = EditSubLabel(m_nEditRow, m_nEditCol, m_nEditKey);
    // The click left no row selected. Either the open editor is brought back or the last known row
    // is selected again, so the list does not stay without a current row.
    if (focused < 0) {
        if (m_bEditorOpen == 1)
            m_pEditWnd = EditSubLabel(m_nEditRow, m_nEditCol, m_nEditKey);
        else
            SetFocusedItem(m_nLastFocused, TRUE, TRUE);
    } else {
        m_nLastFocused = focused;
        if (m_pSynchroCtrl && m_pSynchroCtrl->GetSafeHwnd())
            m_pSynchroCtrl->SetFocusedItem(focused, TRUE, TRUE);
    }
    *result = 0;
}

void CGLListCtrl::OnDblclk(LRESULT* result)
{
    // A double click with a selection counts as OK for the parent. Without one it only brings back
    // the last row.
    if (GetSelectedCount() > 0) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, IDOK, 0);
    } else {
        SetFocusedItem(m_nLastFocused, TRUE, TRUE);
    }
    *result = 0;
}

// ---- in-place editing -------------------------------------------------------------------------------------

void CGLListCtrl::ItemEdit()
{
    SetFocus();
    if (!(GetStyle() & LVS_EDITLABELS))
        return;
    m_bEditing = 1;
    const int row = GetFocusedItem();
    if (row >= 0) {
        // The first column's text before editing. ItemValidCheck compares the new value with it,
        // to skip the duplicate check when the key was not changed.
        m_strEditKey = GetItemText(row, 0);
        GetLineValues(row);
        // The column in focus is used if it can be edited; otherwise the search begins after
        // column 0. If there is none, GetNextColumnEditable gives the number of columns and
        // EditSubLabel opens nothing.
        const int column = m_Columns.GetColEditable(m_nFocusedCol) == 1
                               ? m_nFocusedCol
                               : static_cast<int>(GetNextColumnEditable(0, 1));
        m_pEditWnd = EditSubLabel(row, column, GLL_KEY_EDIT);
    }
    if (!m_bModelessEdit)
        m_bEditing = 0;
}

void CGLListCtrl::ItemInsert()
{
    SetFocus();
    if (!(GetStyle() & LVS_EDITLABELS))
        return;
    // A new record starts at its first column, whichever column had the focus before.
    m_nFocusedCol = 0;
    m_bEditing = 1;
    m_nLastFocused = GetFocusedItem();
    const int row = InsertItem(GetItemCount(), u"");
    // Column 0 stays empty for the user to fill; the others take their default values. A default
    // of field type 5 with a mask is read as a number and written through that mask, so it looks
    // like the other cells of the column.
    for (int column = 1; column < GetColumnCount(); ++column) {
        const CString def = m_Columns.GetColDefValue(column);
        CString text = def;
        if (!m_Columns.GetColMask(column).IsEmpty() && m_Columns.GetColFldType(column) == 5)
            text = CStringEx::Transform(std::strtod(def.toStdString().c_str(), nullptr), m_Columns.GetColMask(column), 1, 1);
        SetItemText(row, column, text.GetString());
    }
    SetFocusedItem(row, TRUE, TRUE);
    m_pEditWnd = EditSubLabel(GetFocusedItem(), m_nFocusedCol, GLL_KEY_INSERT);
    if (!m_bModelessEdit)
        m_bEditing = 0;
}

void CGLListCtrl::ItemSave(int row, int column, const CString* text)
{
    // A null pointer means there is nothing to save; an empty string is a real value and clears
    // the cell.
    if (!text)
        return;
    SetItemText(row, column, text->GetString());
    SetFocusedItem(row, TRUE, TRUE);
    if (m_bResortAfterSave) {
        // Cleared before the column is set again, so that one request acts for one save. The step
        // of 0 stays on the same column.
        m_bResortAfterSave = 0;
        SetFocusedColumn(0, FALSE);
    }
}

// Accepts the line as it is. Descendants that store a whole line override this; EndLineEdit comes
// here too.
BOOL CGLListCtrl::ItemSaveLast(int, int, WORD)
{
    return TRUE;
}

// No value counts as a duplicate unless a descendant overrides this. The message it fills in is
// the one ItemValidCheck shows.
BOOL CGLListCtrl::IfExist(CString, int, CString&)
{
    return FALSE;
}

BOOL CGLListCtrl::ItemValidCheck(CString& value, int, BOOL skip, CString& message, WORD key, CWnd* editor)
{
    // An existing record whose key was left unchanged would find itself as its own duplicate, so
    // it passes without a check. For an inserted record even an equal text is checked.
    if (skip || (value == m_strEditKey && key == GLL_KEY_EDIT))
        return TRUE;
    const BOOL exists = IfExist(value, 0, message);
    // The message is shown here only when there is an editor to go back to, and is then emptied so
    // that the caller does not find it still waiting. Without an editor it stays in the argument.
    // The value is refused in both cases.
    if (exists && !message.IsEmpty() && editor && editor->GetSafeHwnd()) {
        MessageBox(message.GetString(), nullptr, MB_OK);
        message.Empty();
        editor->SetFocus();
    }
    return !exists;
}

// Fixes the answer of the next GetNextColumnEditable call, whatever column and direction it is
// asked for. The choice is used up by that one call.
void CGLListCtrl::SetNextCol2Edit(int column)
{
    m_bNextCol2Edit = 1;
    m_nNextCol2Edit = column;
}

unsigned CGLListCtrl::GetNextColumnEditable(int column, int direction)
{
    if (m_bNextCol2Edit) {
        m_bNextCol2Edit = 0;
        return static_cast<unsigned>(m_nNextCol2Edit);
    }
    const int headers = GetColumnCount();
    switch (direction) {
    case 0:
        return static_cast<unsigned>(column);
    case 1:
        // Looks only to the right of the given column. With four columns of which 0 and 2 can be
        // edited, 0 leads to 2, and 2 leads to 4, the number of columns, meaning that none is
        // left.
        for (int c = column + 1; c < headers; ++c) {
            if (m_Columns.GetColEditable(c) == 1)
                return static_cast<unsigned>(c);
        }
        return static_cast<unsigned>(headers);
    case -1:
        // Going back from column 0, an editable first column gives -1 as unsigned, which turns
        // into a negative column for EditSubLabel and opens nothing. Further right, a search
        // without a hit stays on the given column.
        if (column == 0)
            return m_Columns.GetColEditable(0) == 1 ? static_cast<unsigned>(-1) : 0u;
        for (int c = column - 1; c >= 0; --c) {
            if (m_Columns.GetColEditable(c) == 1)
                return static_cast<unsigned>(c);
        }
        return static_cast<unsigned>(column);
    default:
        return 0;
    }
}

// Adds up the widths of the columns shown to the left of this one, in display order and not by
// index. With widths 50, 80 and 60 shown in the order 2, 0, 1, column 1 starts at 60 + 50 = 110.
// The value counts from the row's left edge, so callers add that edge to allow for scrolling.
int CGLListCtrl::GetOffsetColumn(int column) const
{
    const int count = GetColumnCount();
    if (column < 0 || column >= count)
        return 0;
    std::vector<int> order(static_cast<size_t>(count));
    GetColumnOrderArray(order.data(), count);
    int offset = 0;
    for (int position = 0; position < count && order[static_cast<size_t>(position)] != column; ++position)
        offset += CListCtrl::GetColumnWidth(order[static_cast<size_t>(position)]);
    return offset;
}

BOOL CGLListCtrl::EnsureSubItemVisible(int column)
{
    // A column narrower than 5 pixels counts as hidden and is not scrolled to; EditSubLabel uses
    // the same limit.
    if (column < 0 || column >= GetColumnCount() || CListCtrl::GetColumnWidth(column) < 5)
        return FALSE;
    const int shown = GetOriginColumn(column);
    CRect row;
    // A list without rows has no row rectangle, so the left edge comes from the horizontal scroll
    // position.
    if (!GetItemRect(std::max(0, GetTopIndex()), &row, 0))
        row = CRect(-GetScrollPos(SB_HORZ), 0, 0, 0);
    const int left = row.left + GetOffsetColumn(shown);
    const int right = left + CListCtrl::GetColumnWidth(shown);
    CRect client;
    GetClientRect(&client);
    // A column cut off on the right moves only as far as its left edge stays visible. In a client
    // 300 wide, a column from 250 to 400 scrolls by 100; one from 100 to 450 would need 150 but
    // also scrolls by 100, so that its beginning is seen.
    if (left < client.left)
        Scroll(CSize(left - client.left, 0));
    else if (right > client.right)
        Scroll(CSize(std::min(right - client.right, left - client.left), 0));
    Invalidate();
    return TRUE;
}

CWnd* CGLListCtrl::EditSubLabel(int row, int column, WORD key)
{
    // The number of columns is GetNextColumnEditable's sign for no further column. A row that
    // cannot be made visible ends here as well, before any state is changed.
    if (column == GetColumnCount() || !EnsureVisible(row, TRUE))
        return nullptr;
    m_bEditing = 1;
    EnsureSubItemVisible(column);
    if (column < 0 || column >= GetColumnCount() || CListCtrl::GetColumnWidth(column) < 5) {
        m_bEditing = 0;
        return nullptr;
    }
    CRect rect;
    GetItemRect(row, &rect, 0);
    const int offset = GetOffsetColumn(column);
    CRect client;
    GetClientRect(&client);
    // If the cell begins outside the client area, it is scrolled towards the left edge. The row
    // rectangle must be read again, because the scroll has moved it.
    if (offset + rect.left < 0 || offset + rect.left > client.right) {
        Scroll(CSize(offset + rect.left, 0));
        GetItemRect(row, &rect, 0);
    }
    LVCOLUMN info{};
    info.mask = LVCF_FMT;
    GetColumn(column, &info);
    // The editor begins 4 pixels inside the cell and ends at the client edge at the latest: offset
    // 100 and width 80 in an unscrolled list give 104 to 181. The row's left edge is part of the
    // sum, so a scrolled list gets the right place too.
    rect.left += offset + 4;
    rect.right = std::min(rect.left + CListCtrl::GetColumnWidth(column) - 3, static_cast<int>(client.right));
    // Noted before the editor is created; OnClick needs the three values to open the same editor
    // again.
    m_nEditRow = row;
    m_nEditCol = column;
    m_nEditKey = key;
    CWnd* editor = CreateInPlaceEditor(this, row, column, key, rect, info.fmt);
    m_bEditing = 0;
    return editor;
}

void CGLListCtrl::OnEndLabelEdit(NMLVDISPINFO* info, LRESULT* result)
{
    SetFocusedItem(info->item.iItem, TRUE, TRUE);
    // A null text means the edit was cancelled: the row still gets the focus, but nothing is
    // saved.
    if (info->item.pszText) {
        const CString text(info->item.pszText);
        ItemSave(info->item.iItem, info->item.iSubItem, &text);
    }
    m_pEditWnd = nullptr;
    *result = 0;
}

void CGLListCtrl::GetDayMonthYear(CString text, int* day, int* month, int* year)
{
    const int n = text.GetLength();
    // Positions past the end read as a null character, so a short text fails the tests for a slash
    // and is not read beyond its end.
    auto at = [&](int i) { return i < n ? text[i] : u'\0'; };
    if (at(1) == u'/') {
        *day = NumberAt(text, 0, 1);
        // The place of the second slash tells whether the month has one digit or two: "5/3/2024"
        // has it at 3, "5/11/2024" at 4. The branch for a two-digit day looks one place further. A
        // part that is not recognised leaves its output unchanged, so the caller must set the
        // values beforehand.
        if (at(3) == u'/')
            *month = NumberAt(text, 2, 1);
        else if (at(4) == u'/')
            *month = NumberAt(text, 2, 2);
    } else if (at(2) == u'/') {
        *day = NumberAt(text, 0, 2);
        if (at(4) == u'/')
            *month = NumberAt(text, 3, 1);
        else if (at(5) == u'/')
            *month = NumberAt(text, 3, 2);
    }
    // The year is what follows the second slash, read as the date mask reads a year (two
    // digits are a year of the window 1960-2059).
    const int second = text.Find(u'/', text.Find(u'/') + 1);
    // Without a second slash, or with nothing after it, the year keeps the value the caller put
    // there.
    if (second < 0)
        return;
    CString digits = text.Mid(second + 1);
    digits.Trim();
    if (digits.IsEmpty())
        return;
    *year = CXEditMask::ExpandYear(NumberAt(digits, 0, digits.GetLength()), digits.GetLength());
}

void CGLListCtrl::GetHoursMins(CString text, int* minutes, int* hours)
{
    const int n = text.GetLength();
    // The colon at 1 or 2 gives the length of the hours: "9:30" is 9 and 30, "14:05" is 14 and 5.
    // Any other text leaves both outputs unchanged. The minutes come first among the outputs.
    if (n > 1 && text[1] == u':') {
        *hours = NumberAt(text, 0, 1);
        *minutes = NumberAt(text, 2, 2);
    } else if (n > 2 && text[2] == u':') {
        *hours = NumberAt(text, 0, 2);
        *minutes = NumberAt(text, 3, 2);
    }
}

// ---- delete ---------------------------------------------------------------------------------------------

void CGLListCtrl::ItemDelete(BOOL ask)
{
    m_bEditing = 1;
    EnsureVisible(GetSelectionMark(), FALSE);
    const int n = GetSelectedCount();
    // The question appears only when something is selected and the caller wants it; a plural
    // wording with the number replaces the singular one for several rows. No is the default
    // button, so a careless Enter deletes nothing.
    if (n > 0 && ask) {
        CString question("Θέλετε να γίνει διαγραφή της εγγραφής;");
        if (n > 1)
            question.Format("Θέλετε να γίνει διαγραφή των %d εγγραφών;", n);
        MessageBeep(MB_ICONQUESTION);
        if (MessageBox(question.GetString(), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            m_bEditing = 0;
            return;
        }
    }
    // Each search starts again from the top because a deletion moves the later rows up: with rows
    // 2 and 3 selected, deleting 2 makes the other one row 2, and a search after 2 would miss it.
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(-1, LVNI_SELECTED)) {
        // A row that cannot be deleted stays selected and would be found again without end, so the
        // first failure stops the loop.
        if (!DeleteItem(row))
            break;
    }
    m_bEditing = 0;
}

void CGLListCtrl::ItemDeleteAll()
{
    MessageBeep(MB_ICONQUESTION);
    // Both questions must be answered with Yes, and both have No as the default button.
    if (MessageBox(u"ΠΡΟΣΟΧΗ!!!\nΘέλετε να γίνει διαγραφή όλων των εγγραφών;", nullptr,
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    MessageBeep(MB_ICONERROR);
    if (MessageBox(u"ΠΡΟΣΟΧΗ!!! Διπλή επιβεβαίωση.\nΘέλετε να γίνει διαγραφή όλων των εγγραφών;", nullptr,
                   MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) != IDYES)
        return;
    DeleteAllItems();
    // Refresh is virtual and by default calls LoadItems, so after the emptying the list shows
    // whatever the descendant loads.
    Refresh();
}
