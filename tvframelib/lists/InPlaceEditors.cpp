// The in-place cell editors of the report list (see InPlaceEditors.h).
#include "tvframelib/lists/InPlaceEditors.h"

#include "tvframelib/lists/GLListCtrl.h"

#include "platform/mfc/ListView.h"
#include "platform/mfc/MsgBox.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

namespace {

// Provides the child controls that edit one cell of the report list: text, lookup, choice, and
// date or time. CreateInPlaceEditor picks one by column type, and the control then owns itself
// until PostNcDestroy. A key validates the value, works out the next column and opens the next
// cell or returns to the list. The value is handed over only when the focus leaves: the kill-focus
// handler calls Finish, which sends LVN_ENDLABELEDIT and posts WM_CLOSE. Flags such as
// m_bCancelled and m_bValidating therefore have to be set before the focus moves.
constexpr DWORD kEditorExStyle = 0x461;          // grid lines, full-row select, one-click, info tips
// Differs from the style above only in bit 0x10, which StartShared drops and Finish puts back.
constexpr DWORD kEditorExStyleDrag = 0x471;      // the same with header drag-and-drop

bool ShiftDown()
{
    // The high bit of the key state means the key is down at this moment; the low bit is only its
    // toggle.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

bool CtrlDown()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// The keys under which an editor belongs to the editing of a whole row. The text and choice
// editors step back to an earlier cell only with one of them.
bool RowKey(WORD key)
{
    return key == GLL_KEY_EDIT || key == GLL_KEY_INSERT;
}

// Which key-downs an editor takes before the dialog's navigation sees them.
enum class KeyRule {
    Text,          // Enter, Delete or Esc, and only while Ctrl reads as held
    Combo,         // Enter or Esc, or any key while Ctrl reads as held
    DateOrLookup,  // Enter, Delete or Esc, or any key while Ctrl reads as held
};

// Dispatches a key-down that `rule` takes straight to its window and answers TRUE; FALSE for
// every other message. Ctrl counts as held while its key state reads nonzero.
BOOL TakeKeyFirst(const MSG* msg, KeyRule rule)
{
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    const UINT vk = static_cast<UINT>(msg->wParam);
    // Wider than CtrlDown, which tests the high bit alone: the toggle bit counts here too.
    const bool ctrl = GetKeyState(VK_CONTROL) != 0;
    const bool enterEsc = vk == VK_RETURN || vk == VK_ESCAPE;
    bool take = false;
    switch (rule) {
    case KeyRule::Text:
        take = (enterEsc || vk == VK_DELETE) && ctrl;
        break;
    case KeyRule::Combo:
        take = enterEsc || ctrl;
        break;
    case KeyRule::DateOrLookup:
        take = enterEsc || vk == VK_DELETE || ctrl;
        break;
    }
    if (!take)
        return FALSE;
    // Goes to the control's own key handler and skips the base PreTranslateMessage, where a dialog
    // would take Enter as OK and Esc as Cancel.
    DispatchMessage(msg);
    return TRUE;
}

} // namespace

// ---- shared state ---------------------------------------------------------------------------------------

CInPlaceState::CInPlaceState(CGLListCtrl* list, int row, int column, WORD key, UINT messageId)
    : m_pList(list), m_nRow(row), m_nColumn(column), m_nKey(key), m_nMessageId(messageId)
{
}

BOOL CInPlaceState::Validate(CString& text, BOOL passEditor)
{
    // The message box below takes the focus from the editor, which runs Finish in the middle of
    // this call. With the flag set, Finish gives the focus back and does not end the edit.
    m_bValidating = TRUE;
    CString error;
    // The check gets the text by reference and may rewrite it, which is why the text and choice
    // editors write it back to the control afterwards.
    const BOOL ok = m_pList->ItemValidCheck(text, m_nRow, FALSE, error, m_nKey, passEditor ? Window() : nullptr);
    if (!ok && !error.IsEmpty())
        Window()->MessageBox(error.GetString(), nullptr, MB_OK);
    m_bValidating = FALSE;
    return ok;
}

// Also stores the column, because Finish compares it later with the column count to see whether
// the row is done; call it before the focus moves. Editing a single cell answers the count itself:
// with 5 columns that is 5, which RowEnded reads as the end of the row.
int CInPlaceState::ForwardColumn(BOOL oneCell)
{
    m_nNextColumn = oneCell ? m_pList->GetColumnCount() : static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, 1));
    return m_nNextColumn;
}

BOOL CInPlaceState::RowEnded(int next) const
{
    return next == m_pList->GetColumnCount();
}

// The list, row and key are copied first because the new editor takes the focus and so ends this
// one. Nothing after that point should read this editor's members.
void CInPlaceState::OpenCell(int column)
{
    CGLListCtrl* list = m_pList;
    const int row = m_nRow;
    const WORD key = m_nKey;
    list->m_pEditWnd = list->EditSubLabel(row, column, key);
}

// SetFocus runs this editor's Finish before it returns, so the list pointer is taken beforehand
// and the open flag is cleared last.
void CInPlaceState::FocusList(BOOL editingOff)
{
    CGLListCtrl* list = m_pList;
    list->SetFocus();
    if (editingOff)
        list->m_bEditorOpen = 0;
}

// The order matters. The cancel flag has to be set before SetFocus, since that call runs Finish,
// which reads the flag to send no text and to remove a row being inserted. Only then can the focus
// go back to the row that had it before the insertion.
void CInPlaceState::Cancel()
{
    CGLListCtrl* list = m_pList;
    const int row = m_nRow;
    const WORD key = m_nKey;
    m_bCancelled = TRUE;
    // An edited row gets its values put back; an inserted row has none to restore and is deleted
    // in Finish.
    if (key == GLL_KEY_EDIT)
        list->SetLineValues(row);
    list->SetFocus();
    list->m_bEditorOpen = 0;
    if (key == GLL_KEY_INSERT)
        list->SetFocusedItem(list->m_nLastFocused, TRUE, TRUE);
}

void CInPlaceState::StartShared()
{
    CWnd* wnd = Window();
    if (CFont* font = m_pList->GetFont())
        wnd->SetFont(font, TRUE);
    // Header dragging is off while an editor is open, so its column cannot move from under it. The
    // flag records that Finish has to switch it on again.
    if (m_pList->m_bColumnsDrag == 1) {
        m_pList->SetExtendedStyle(kEditorExStyle);
        m_bDragSwitchedOff = TRUE;
    }
}

void CInPlaceState::FocusIn()
{
    // The parent's answer is kept as the previous message id, which Finish sends back when the
    // edit ends.
    if (CWnd* parent = m_pList->GetParent())
        m_nSavedMessageId = parent->SendMessage(WM_SETIDLEMESSAGE, m_nMessageId, 0);
}

// Runs on each loss of focus and decides whether the edit is really over. If so, it undoes a
// cancelled insertion, sends the end notice, closes the row when its last column was left, and
// asks the window to close.
void CInPlaceState::Finish(const CString& text, UINT mask, LPARAM itemData, BOOL sendToList, BOOL resortAlways)
{
    CGLListCtrl* list = m_pList;
    CWnd* wnd = Window();
    // Done even when the edit goes on: in that case SetFocus below leads to FocusIn again, which
    // sets the editor's message anew.
    if (CWnd* parent = list->GetParent())
        parent->SendMessage(WM_SETIDLEMESSAGE, static_cast<WPARAM>(m_nSavedMessageId), 0);
    // The focus went to a message box or a lookup window and not to another cell, so the editor
    // stays open.
    if (m_bValidating) {
        wnd->SetFocus();
        return;
    }
    // The window lives on until the posted WM_CLOSE arrives; the text editor ignores keys and
    // characters from here on.
    m_bEnded = TRUE;
    // A cancelled insertion takes the new row away again. From the first column the row itself is
    // deleted directly; from a later one the list's ItemDelete does it.
    if (m_bCancelled && m_nKey == GLL_KEY_INSERT) {
        if (m_nColumn != 0)
            list->ItemDelete(FALSE);
        else
            list->DeleteItem(m_nRow);
        list->SetFocusedColumn(0, FALSE);
    } else if (m_bCancelled) {
        list->SetFocusedColumn(0, FALSE);
    }
    // The end notice, as the list view's end of a label edit.
    QString buffer = text.qt();
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = list->GetSafeHwnd();
    info.hdr.idFrom = IDC_INPLACE_EDITOR;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = mask;
    info.item.iItem = m_nRow;
    info.item.iSubItem = m_nColumn;
    // A null text marks a cancelled edit, as in the list view's own notice. Otherwise it points
    // into `buffer`, which has to live until SendMessage returns.
    info.item.pszText = m_bCancelled ? nullptr : reinterpret_cast<LPTSTR>(buffer.data());
    info.item.cchTextMax = static_cast<int>(buffer.size());
    info.item.lParam = itemData;
    // The text editor reports to the list itself, the others to the list's parent, or to the list
    // when it has no parent.
    CWnd* target = sendToList ? list : list->GetParent();
    if (target)
        target->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info.hdr));
    else
        list->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info.hdr));
    list->m_bResortAfterSave = 0;
    // EndLineEdit runs only if ForwardColumn found no further column. With 5 columns, a step from
    // 2 to 3 skips it, while a next column of 5 calls it.
    if (m_nNextColumn == list->m_Columns.GetCount() && list->EndLineEdit(m_nRow, m_nNextColumn, m_nKey)) {
        list->m_bEditorOpen = 0;
        list->m_bResortAfterSave = 0;
        if (resortAlways || list->m_bSortEnabled)
            list->SetFocusedColumn(0, FALSE);
    }
    if (m_bDragSwitchedOff) {
        list->SetExtendedStyle(kEditorExStyleDrag);
        m_bDragSwitchedOff = FALSE;
    }
    // Posted and not sent, because this runs inside the focus change that a key handler started.
    // Closing at once would delete the object while its methods are still on the stack.
    wnd->PostMessage(WM_CLOSE);
}

// ---- factory ---------------------------------------------------------------------------------------------

CWnd* CreateInPlaceEditor(CGLListCtrl* list, int row, int column, WORD key, CRect rect, int format)
{
    // After a successful Create the control belongs to itself, and the pointer returned is valid
    // only until its window is destroyed.
    CColumn& def = list->m_Columns;
    const CString text = list->GetItemText(row, column);
    // A negative message id counts as none and becomes 0.
    const UINT message = static_cast<UINT>(std::max(0, def.GetColMessage(column)));
    const DWORD align = format == LVCFMT_RIGHT ? ES_RIGHT : format == LVCFMT_CENTER ? ES_CENTER : ES_LEFT;
    CWnd* editor = nullptr;
    switch (def.GetColType(column)) {
    case 0: {
        rect.left -= 3;
        rect.top -= 3;
        CString mask = def.GetColMask(column);
        mask.Trim();
        auto* e = new CInPlaceEdit(list, row, column, text, key, message, mask);
        e->m_bInsertAllowed = list->m_bEditorInsert;
        // A failed Create has already deleted the object, so the pointer must be neither used nor
        // deleted here. The same holds for the other editors below.
        if (!e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | align, rect, list, IDC_INPLACE_EDITOR))
            return nullptr;
        if (def.GetColLimitText(column) > 0)
            e->SetLimitText(static_cast<UINT>(def.GetColLimitText(column)));
        editor = e;
        break;
    }
    case 1: {
        rect.left -= 4;
        rect.top -= 4;
        CRect drop = rect;
        // For a combo box the height given at creation includes its drop-down list: a cell 20
        // pixels high gives 220 in all, eleven times the cell.
        drop.bottom = rect.top + 11 * rect.Height();
        auto* c = new CInPlaceComboBox(list, row, column, key, message);
        c->m_bInsertAllowed = list->m_bEditorInsert;
        if (!c->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, drop, list, IDC_INPLACE_EDITOR))
            return nullptr;
        for (POSITION pos = def.GetColFirstData(column); pos;)
            c->AddString(def.GetColNextData(column, pos));
        int at = c->FindStringExact(-1, text.GetString());
        // An empty cell proposes the column's default. A text that is not among the choices gives
        // -1, which leaves nothing selected.
        if (text.IsEmpty())
            at = c->FindStringExact(-1, def.GetColDefValue(column).GetString());
        c->SetCurSel(at);
        editor = c;
        break;
    }
    case 2:
    case 3: {
        rect.left -= 4;
        rect.top -= 4;
        auto* d = new CInPlaceDateTimeCtrl(list, row, column, text, key, message);
        d->m_bInsertAllowed = list->m_bEditorInsert;
        // Has to be set before Create, whose style depends on it, and before the focus can leave,
        // because Text formats by it.
        d->m_bTime = def.GetColType(column) == 3;
        if (!d->Create(WS_CHILD | WS_VISIBLE | (d->m_bTime ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT), rect, list, IDC_INPLACE_EDITOR))
            return nullptr;
        CString value = text;
        // A date cell that holds only its separators counts as empty and takes the column's
        // default.
        if (value.IsEmpty() || (!d->m_bTime && value == CString("  /  /  ")))
            value = def.GetColDefValue(column);
        SYSTEMTIME st{};
        if (d->m_bTime) {
            int minutes = 0, hours = 0;
            CGLListCtrl::GetHoursMins(value, &minutes, &hours);
            // The control needs a whole valid date even to hold a time, so a fixed day is filled
            // in; the format below shows only hours and minutes.
            st.wYear = 2001;
            st.wMonth = 1;
            st.wDay = 1;
            st.wHour = static_cast<WORD>(hours);
            st.wMinute = static_cast<WORD>(minutes);
            d->SetFormat(u"H':'mm");
        } else {
            int day = 1, month = 1, year = 2001;
            CGLListCtrl::GetDayMonthYear(value, &day, &month, &year);
            st.wYear = static_cast<WORD>(year);
            st.wMonth = static_cast<WORD>(month);
            st.wDay = static_cast<WORD>(day);
        }
        d->SetTime(&st);
        editor = d;
        break;
    }
    case 4: {
        rect.left -= 3;
        auto* g = new CInPlaceGetPrmCtrl(list, row, column, text, key, message);
        g->m_bInsertAllowed = list->m_bEditorInsert;
        if (!g->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, list, IDC_INPLACE_EDITOR))
            return nullptr;
        editor = g;
        break;
    }
    default:
        // A column type without an editor gives null, and nothing has been created by then.
        return nullptr;
    }
    return editor;
}

// ---- text editor ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceEdit, CXEdit)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_CONTROL_REFLECT(EN_KILLFOCUS, OnReflectKillFocusInPlace)
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CGLListCtrl* list, int row, int column, CString initial, WORD key, UINT messageId, CString mask)
    : CInPlaceState(list, row, column, key, messageId), m_strInitial(initial), m_strMask(mask)
{
    SetMessageID(messageId);
}

BOOL CInPlaceEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (CXEdit::Create(style, rect, parent, id))
        return TRUE;
    delete this;
    return FALSE;
}

int CInPlaceEdit::OnCreate(LPCREATESTRUCT cs)
{
    if (CXEdit::OnCreate(cs) == -1)
        return -1;
    StartShared();
    CXEdit::SetWindowTextA(m_strInitial);
    if (!m_strMask.IsEmpty())
        SetMask(m_strMask);
    SetFocus();
    // The default is proposed only in a new row; when an existing row is edited, an empty cell
    // stays empty.
    if (m_nKey == GLL_KEY_INSERT && m_strInitial.IsEmpty())
        CXEdit::SetWindowTextA(m_pList->m_Columns.GetColDefValue(m_nColumn));
    // With all the text selected, the first character typed replaces it.
    SelectAll(TRUE);
    return 0;
}

void CInPlaceEdit::OnSetFocus(CWnd* old)
{
    CXEdit::OnSetFocus(old);
    FocusIn();
    // The column's prompt goes to the list's parent, the dialog that holds the list.
    m_nStatusBarID = static_cast<UINT>(m_pList->m_nStatusLabelId);
    m_strMessage = m_pList->m_Columns.GetColMsgStr(m_nColumn);
    // The owner flag is changed for this one message and then put back, so later status messages
    // go where they went before.
    const BOOL ownerIsParent = m_bOwnerIsParent;
    m_bOwnerIsParent = FALSE;
    SendStatusBarMessage();
    m_bOwnerIsParent = ownerIsParent;
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* msg)
{
    return TakeKeyFirst(msg, IsLookup() ? KeyRule::DateOrLookup : KeyRule::Text) || CXEdit::PreTranslateMessage(msg);
}

UINT CInPlaceEdit::OnGetDlgCode()
{
    // Without these codes the dialog would keep Tab, the arrows, Enter and Esc for its own
    // navigation, and OnKeyDown would not see them.
    return CXEdit::OnGetDlgCode() | DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

// The arguments are not used; the cell is the one the editor was made for. A text that passes is
// written back, as the check may have changed it.
BOOL CInPlaceEdit::IfItemValid(int, int)
{
    CString text;
    GetWindowText(text);
    if (!Validate(text, TRUE))
        return FALSE;
    CXEdit::SetWindowTextA(text);
    return TRUE;
}

// Leaves the cell forwards: validate, find the next editable column, then open it, start a new row
// or return to the list. `fromChar` tells Enter's character from a key-down.
void CInPlaceEdit::Forward(UINT vk, BOOL fromChar)
{
    (void)vk;
    // A refused value keeps the editor open with its text selected, ready to be typed over.
    if (!IfItemValid(m_nRow, m_nColumn)) {
        SelectAll(TRUE);
        return;
    }
    // The lookup editor moves without the editing-off steps, always to the next editable
    // column, and starts a new row from a key whatever the insert setting.
    const bool lookup = IsLookup();
    // Copied now because opening a cell or inserting a row ends this editor.
    CGLListCtrl* list = m_pList;
    const WORD key = m_nKey;
    const BOOL insertAllowed = m_bInsertAllowed;
    const int next = ForwardColumn(lookup ? FALSE : list->m_bOneCellEdit);
    if (!RowEnded(next)) {
        OpenCell(next);
        if (!RowKey(key))
            FocusList(!lookup);
        return;
    }
    // The insert setting counts only for a character; a key-down at the end of a new row starts
    // the next one without asking it.
    if (key == GLL_KEY_INSERT && (!fromChar || insertAllowed)) {
        list->ItemInsert();
        return;
    }
    // A lookup that may not start another row keeps the focus where it is.
    if (key == GLL_KEY_INSERT && lookup)
        return;
    FocusList(!lookup);
}

void CInPlaceEdit::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // Keys can still arrive between Finish and the posted close; acting on them would move on
    // twice.
    if (m_bEnded)
        return;
    const bool lookup = IsLookup();
    // Up, Shift+Tab and Shift+Enter go back. The lookup leaves Enter out, with or without Shift.
    const bool backward = vk == VK_UP || ((vk == VK_TAB || (vk == VK_RETURN && !lookup)) && ShiftDown());
    if (backward) {
        // In the first column a backward key is swallowed, as there is nothing before it.
        if (RowKey(m_nKey) && m_nColumn >= 1) {
            const int previous = m_pList->m_bOneCellEdit && !lookup
                                     ? m_pList->GetColumnCount()
                                     : static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, -1));
            OpenCell(previous);
        }
        return;
    }
    if (vk == VK_TAB || vk == VK_DOWN || (vk == VK_RETURN && !lookup)) {
        Forward(vk, FALSE);
        return;
    }
    // Esc is not passed on by the text editor: its character arrives in OnChar, and Cancel runs
    // there.
    if (lookup)
        Default();   // the lookup's other keys are the plain edit's
    else if (vk != VK_ESCAPE)
        CXEdit::OnKeyDown(vk, repeat, flags);
}

void CInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // Tab's key-down has already moved the edit, so its character must not reach the text.
    if (m_bEnded || ch == VK_TAB)
        return;
    if (ch == VK_ESCAPE) {
        Cancel();
        return;
    }
    if (ch == VK_RETURN) {
        // Enter's key-down has run first; while the editor still has the focus (its value was
        // refused) the character checks it again.
        if (CWnd::GetFocus() == this)
            Forward(ch, TRUE);
        return;
    }
    CXEdit::OnChar(ch, repeat, flags);
    // The base handler may have led to the window being destroyed, so the handle is tested before
    // measuring.
    if (GetSafeHwnd())
        GrowToFit();
}

// Widens the editor to its text plus 5 pixels, up to the list's right edge, and never narrows it.
// At left 50 with 120 pixels of text the right side would be 175; in a list 160 wide it stops at
// 160, so the editor is 110 wide.
void CInPlaceEdit::GrowToFit()
{
    CString text;
    GetWindowText(text);
    // The list's font is measured because StartShared gave the editor the same one.
    QFontMetrics metrics(m_pList->GetWidget() ? m_pList->GetWidget()->font() : QFont());
    const int width = metrics.horizontalAdvance(text.qt());
    CRect client;
    GetClientRect(&client);
    if (client.Width() >= width + 5)
        return;
    CRect listClient;
    m_pList->GetClientRect(&listClient);
    CRect rect;
    GetWindowRect(&rect);
    // The editor is a child of the list, so MoveWindow needs its place in the list's coordinates.
    m_pList->ScreenToClient(&rect);
    const int right = std::min(rect.left + width + 5, static_cast<int>(listClient.right));
    MoveWindow(rect.left, rect.top, right - rect.left, rect.Height());
}

void CInPlaceEdit::OnKillFocus(CWnd* next)
{
    CEdit::OnKillFocus(next);
    EndEdit();
}

void CInPlaceEdit::EndEdit()
{
    CString text;
    GetWindowText(text);
    // One class ends two kinds of edit: plain text reports to the list and always resets the
    // focused column once the row has ended, while the lookup reports to the parent and leaves
    // that to the sort setting.
    Finish(text, LVIF_TEXT, 0, !IsLookup(), !IsLookup());
}

void CInPlaceEdit::PostNcDestroy()
{
    // This is the last call a window gets, so the object can go here. Editors therefore have to be
    // created with new, never on the stack.
    delete this;
}

// ---- lookup editor ----------------------------------------------------------------------------------------

void CInPlaceBrowseButton::Layout(const CRect& client)
{
    // The button takes four fifths of the height at the right end: 16 pixels wide in an editor 20
    // high.
    const int width = client.Height() * 8 / 10;
    m_rect = CRect(client.right - width, client.top, client.right, client.bottom);
    m_rect.NormalizeRect();
}

// Places three square dots a quarter of the width apart. In a button 16 x 20 each dot is 1 pixel,
// and they start 3, 7 and 11 pixels from the left and 11 from the top; `shift` moves them right
// and down together.
void CInPlaceBrowseButton::Dots(const CRect& button, int shift, CRect dots[3])
{
    const int w = button.Width();
    const int h = button.Height();
    const int d = std::max(1, w / 10);
    const int left = button.left + w / 2 - w / 4 - (w % 4 == 0 ? 1 : 0) + shift;
    const int top = button.top + h / 2 - d / 2 + 1 + shift;
    for (int i = 0; i < 3; ++i)
        dots[i] = CRect(left + i * (w / 4), top, left + i * (w / 4) + d, top + d);
}

void CInPlaceBrowseButton::Draw(CDC* dc, int state)
{
    if (m_rect.IsRectEmpty())
        return;
    dc->FillSolidRect(&m_rect, GetSysColor(COLOR_BTNFACE));
    CRect dots[3];
    auto paintDots = [&](int shift, COLORREF color) {
        Dots(m_rect, shift, dots);
        for (const CRect& dot : dots) {
            // Dots reach 2 pixels only when the button is at least 20 wide; below that a single
            // pixel is set.
            if (dot.Width() < 2)
                dc->SetPixel(dot.left, dot.top, color);
            else
                dc->FillSolidRect(&dot, color);
        }
    };
    if (state == Pressed) {
        dc->Draw3dRect(&m_rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        // Moving the dots by one pixel makes the button look pushed in.
        paintDots(1, GetSysColor(COLOR_BTNTEXT));
    } else {
        // A raised edge: light outside at the top and left, dark at the bottom and right.
        CRect edge = m_rect;
        dc->Draw3dRect(&edge, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DDKSHADOW));
        edge.DeflateRect(1, 1);
        dc->Draw3dRect(&edge, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        if (state == Disabled) {
            // The light dots go first and the grey ones over them, one pixel up and left, which
            // gives the engraved look of a disabled button.
            paintDots(1, GetSysColor(COLOR_BTNHIGHLIGHT));
            paintDots(0, GetSysColor(COLOR_GRAYTEXT));
        } else {
            paintDots(0, GetSysColor(COLOR_BTNTEXT));
        }
    }
    m_nState = state;
}

BEGIN_MESSAGE_MAP(CInPlaceGetPrmCtrl, CInPlaceEdit)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ENABLE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CInPlaceGetPrmCtrl::CInPlaceGetPrmCtrl(CGLListCtrl* list, int row, int column, CString initial, WORD key, UINT messageId)
    : CInPlaceEdit(list, row, column, initial, key, messageId, CString())
{
    m_bLookupEditor = TRUE;
}

int CInPlaceGetPrmCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CInPlaceEdit::OnCreate(cs) == -1)
        return -1;
    LayoutButton();
    return 0;
}

void CInPlaceGetPrmCtrl::LayoutButton()
{
    CRect client;
    GetClientRect(&client);
    m_button.Layout(client);
    // The text stops where the button starts.
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        e->setTextMargins(0, 0, m_button.m_rect.Width(), 0);
}

void CInPlaceGetPrmCtrl::OnSize(UINT type, int cx, int cy)
{
    CInPlaceEdit::OnSize(type, cx, cy);
    // GrowToFit widens the editor while the user types, so the button and the text margin have to
    // follow its right edge.
    LayoutButton();
}

void CInPlaceGetPrmCtrl::OnPaint()
{
    CXEdit::OnPaint();
    CPaintDC dc(this);
    // Drawn after the base has painted the text. The stored state counts only while the mouse is
    // held from a press on the button; otherwise the button is normal or disabled.
    m_button.Draw(&dc, (GetStyle() & WS_DISABLED) ? CInPlaceBrowseButton::Disabled : m_bCaptured ? m_button.m_nState : CInPlaceBrowseButton::Normal);
}

// Only stores the state and asks for the button's own rectangle to be repainted; the drawing
// itself happens in OnPaint.
void CInPlaceGetPrmCtrl::Redraw(int state)
{
    m_button.m_nState = state;
    if (QWidget* w = GetWidget())
        w->update(m_button.m_rect.left, m_button.m_rect.top, m_button.m_rect.Width(), m_button.m_rect.Height());
}

void CInPlaceGetPrmCtrl::OnEnable(BOOL enable)
{
    CXEdit::OnEnable(enable);
    Redraw(enable ? CInPlaceBrowseButton::Normal : CInPlaceBrowseButton::Disabled);
}

void CInPlaceGetPrmCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_button.HitTest(point)) {
        CXEdit::OnLButtonDown(flags, point);
        return;
    }
    m_bCaptured = TRUE;
    SetFocus();
    Redraw(CInPlaceBrowseButton::Pressed);
}

void CInPlaceGetPrmCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bCaptured) {
        CXEdit::OnMouseMove(flags, point);
        return;
    }
    // Sliding off the held button lets it spring up and sliding back presses it again, with a
    // repaint only when the state changes.
    const int state = m_button.HitTest(point) ? CInPlaceBrowseButton::Pressed : CInPlaceBrowseButton::Normal;
    if (state != m_button.m_nState)
        Redraw(state);
}

void CInPlaceGetPrmCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bCaptured) {
        CXEdit::OnLButtonUp(flags, point);
        return;
    }
    // Cleared before Browse, which may open a window of its own; otherwise later mouse moves would
    // still be taken for a held button.
    m_bCaptured = FALSE;
    if (m_button.m_nState != CInPlaceBrowseButton::Normal)
        Redraw(CInPlaceBrowseButton::Normal);
    // The lookup opens only if the mouse is released over the button, so a press can be called off
    // by sliding away.
    if (m_button.HitTest(point))
        Browse();
}

BOOL CInPlaceGetPrmCtrl::Browse()
{
    CColumn::LookupFn lookup = m_pList->m_Columns.m_pfnLookup;
    if (!m_bLookupGate || !lookup)
        return FALSE;
    // The lookup may open a window that takes the focus. The flag makes Finish return the focus
    // and keep this editor open meanwhile.
    m_bValidating = TRUE;
    CString code;
    const HWND self = GetSafeHwnd();
    CGLListCtrl* list = m_pList;
    const int chosen = lookup(list->GetConnPtr(), m_nColumn, code);
    // While the lookup ran, the editor may have been destroyed and its object deleted. Only the
    // locals copied before the call may be used until the handle proves valid.
    if (!::IsWindow(self))
        return FALSE;
    if (chosen)
        CXEdit::SetWindowTextA(code);
    m_bValidating = FALSE;
    // Tells the list that a value was picked: its own control id with notice code 0, and the
    // editor's handle as the sender.
    if (chosen && list->GetParent())
        list->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<unsigned>(list->GetDlgCtrlID()), 0)), reinterpret_cast<LPARAM>(self));
    return chosen != 0;
}

void CInPlaceGetPrmCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // Ctrl with the full stop or the keypad's decimal key opens the lookup; other keys behave as
    // in the text editor.
    if (CtrlDown() && (vk == VK_OEM_PERIOD || vk == VK_DECIMAL)) {
        Browse();
        return;
    }
    CInPlaceEdit::OnKeyDown(vk, repeat, flags);
}

// ---- choice editor ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceComboBox, CXComboBox)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CInPlaceComboBox::CInPlaceComboBox(CGLListCtrl* list, int row, int column, WORD key, UINT messageId)
    : CInPlaceState(list, row, column, key, messageId)
{
    SetMessageID(messageId);
}

BOOL CInPlaceComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (CXComboBox::Create(style, rect, parent, id))
        return TRUE;
    delete this;
    return FALSE;
}

int CInPlaceComboBox::OnCreate(LPCREATESTRUCT cs)
{
    if (CXComboBox::OnCreate(cs) == -1)
        return -1;
    StartShared();
    SetFocus();
    // Set after SetFocus, because the focus change can run the previous editor's Finish, which may
    // clear this flag.
    m_pList->m_bEditorOpen = 1;
    return 0;
}

void CInPlaceComboBox::OnSetFocus(CWnd* old)
{
    CXComboBox::OnSetFocus(old);
    FocusIn();
}

BOOL CInPlaceComboBox::PreTranslateMessage(MSG* msg)
{
    return TakeKeyFirst(msg, KeyRule::Combo) || CXComboBox::PreTranslateMessage(msg);
}

UINT CInPlaceComboBox::OnGetDlgCode()
{
    return CXComboBox::OnGetDlgCode() | DLGC_WANTTAB;
}

BOOL CInPlaceComboBox::IfItemValid(int, int)
{
    CString text;
    GetWindowText(text);
    if (!Validate(text, FALSE))
        return FALSE;
    SetWindowText(text);
    return TRUE;
}

// Moves the selection and goes round at the ends when `wrap` is set: of 5 items, one step down
// from 4 gives 0. With nothing selected (-1), a step down gives 0 and a step up gives 4. An empty
// box does nothing.
void CInPlaceComboBox::Step(int delta, BOOL wrap)
{
    const int count = GetCount();
    if (count == 0)
        return;
    int at = GetCurSel() + delta;
    if (at < 0)
        at = wrap ? count - 1 : 0;
    if (at >= count)
        at = wrap ? 0 : count - 1;
    SetCurSel(at);
    // SetCurSel sends no change notice of its own, so the list, the editor's parent, is told by
    // hand.
    m_pList->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<unsigned>(GetDlgCtrlID()), CBN_SELCHANGE)), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Unlike the text editor it ignores the one-cell setting and goes to the next editable column. A
// refused value simply keeps the focus here.
void CInPlaceComboBox::Forward(BOOL)
{
    if (!IfItemValid(m_nRow, m_nColumn))
        return;
    CGLListCtrl* list = m_pList;
    const WORD key = m_nKey;
    const BOOL insertAllowed = m_bInsertAllowed;
    const int next = ForwardColumn(FALSE);
    if (!RowEnded(next)) {
        OpenCell(next);
        return;
    }
    if (key == GLL_KEY_INSERT && insertAllowed)
        list->ItemInsert();
    else if (key == GLL_KEY_EDIT || key == GLL_KEY_INSERT)
        list->SetFocus();
}

void CInPlaceComboBox::OnKeyDown(UINT vk, UINT, UINT)
{
    // Read before the key acts, since handling it may open another cell and run OnKillFocus, which
    // falls back on this text if the box then reads empty.
    GetWindowText(m_strLastKeyText);
    m_bReadAtKey = TRUE;
    const BOOL dropped = GetDroppedState();
    switch (vk) {
    case VK_TAB:
        if (ShiftDown()) {
            // Tab does nothing while the list is dropped down, and a value that is refused keeps
            // the cell open in this direction as well.
            if (!dropped && IfItemValid(m_nRow, m_nColumn) && RowKey(m_nKey) && m_nColumn >= 1)
                OpenCell(static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, -1)));
        } else if (!dropped) {
            Forward(TRUE);
        }
        break;
    case VK_RETURN:
        // When no whole row is being edited, Enter only gives the focus back to the list, and the
        // focus loss ends the edit.
        if (!RowKey(m_nKey)) {
            if (IfItemValid(m_nRow, m_nColumn))
                m_pList->SetFocus();
        } else {
            Forward(TRUE);
        }
        break;
    case VK_SPACE: Step(1, TRUE); break;
    case VK_LEFT:
        if (!dropped)
            Step(-1, TRUE);
        break;
    case VK_RIGHT:
        if (!dropped)
            Step(1, TRUE);
        break;
    case VK_UP:
        // Up and Down have three meanings, tested in this order: with Ctrl they close or open the
        // list, in an open list they move the choice, otherwise they leave the cell.
        if (CtrlDown())
            ShowDropDown(FALSE);
        else if (dropped)
            Step(-1, TRUE);
        else if (RowKey(m_nKey) && m_nColumn >= 1)
            OpenCell(static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, -1)));
        break;
    case VK_DOWN:
        if (CtrlDown())
            ShowDropDown(TRUE);
        else if (dropped)
            Step(1, TRUE);
        else
            Forward(TRUE);
        break;
    default:
        break;
    }
}

void CInPlaceComboBox::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_ESCAPE) {
        Cancel();
        return;
    }
    // Enter's key-down has already moved on, so its character is dropped.
    if (ch == VK_RETURN)
        return;
    CXComboBox::OnChar(ch, repeat, flags);
}

void CInPlaceComboBox::OnKillFocus(CWnd* next)
{
    CXComboBox::OnKillFocus(next);
    CString text;
    if (m_bReadAtKey)
        text = m_strLastKeyText;
    else
        GetWindowText(text);
    // The text the key found is the selection made before it; a later choice wins.
    CString now;
    GetWindowText(now);
    if (!now.IsEmpty())
        text = now;
    const int sel = GetCurSel();
    // The choice's item data goes along with its text, and is 0 when nothing is selected.
    Finish(text, LVIF_TEXT | LVIF_PARAM, sel >= 0 ? static_cast<LPARAM>(GetItemData(sel)) : 0, FALSE, FALSE);
}

void CInPlaceComboBox::PostNcDestroy()
{
    delete this;
}

// ---- date and time editor -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceDateTimeCtrl, CXDateTimeCtrl)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CInPlaceDateTimeCtrl::CInPlaceDateTimeCtrl(CGLListCtrl* list, int row, int column, CString, WORD key, UINT messageId)
    : CInPlaceState(list, row, column, key, messageId)
{
}

BOOL CInPlaceDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (CXDateTimeCtrl::Create(style, rect, parent, id))
        return TRUE;
    delete this;
    return FALSE;
}

int CInPlaceDateTimeCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CXDateTimeCtrl::OnCreate(cs) == -1)
        return -1;
    StartShared();
    SetFocus();
    m_pList->m_bEditorOpen = 1;
    return 0;
}

void CInPlaceDateTimeCtrl::OnSetFocus(CWnd* old)
{
    CXDateTimeCtrl::OnSetFocus(old);
    FocusIn();
}

BOOL CInPlaceDateTimeCtrl::PreTranslateMessage(MSG* msg)
{
    return TakeKeyFirst(msg, KeyRule::DateOrLookup) || CWnd::PreTranslateMessage(msg);
}

BOOL CInPlaceDateTimeCtrl::CalendarOpen() const
{
    const auto* picker = qobject_cast<const QDateTimeEdit*>(GetWidget());
    // Only a picker with a pop-up calendar can have one open; the widget may still be null, so
    // that is tested as well.
    if (!picker || !picker->calendarPopup())
        return FALSE;
    const QCalendarWidget* calendar = picker->calendarWidget();
    return calendar && calendar->isVisible();
}

UINT CInPlaceDateTimeCtrl::OnGetDlgCode()
{
    return CXDateTimeCtrl::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

// Gives the value in the form the list's cells use: five past nine is 9:05, and 3 February 2001 is
// 03/02/2001.
CString CInPlaceDateTimeCtrl::Text() const
{
    const QDateTime value = GetDateTime();
    return CString(value.toString(m_bTime ? QStringLiteral("H:mm") : QStringLiteral("dd/MM/yyyy")));
}

BOOL CInPlaceDateTimeCtrl::IfItemValid(int, int)
{
    CString text = Text();
    // A text changed by the check is not written back here; Finish gets a fresh one from the
    // control's value.
    return Validate(text, FALSE);
}

void CInPlaceDateTimeCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    // Esc is handled on its key-down because this editor has no character handler that could
    // cancel.
    if (vk == VK_ESCAPE) {
        Cancel();
        return;
    }
    if (vk == VK_TAB && ShiftDown()) {
        // In the first column there is no earlier cell, so Shift+Tab keeps the control's own
        // meaning.
        if (m_nColumn == 0) {
            CXDateTimeCtrl::OnKeyDown(vk, repeat, flags);
            return;
        }
        if (IfItemValid(m_nRow, m_nColumn))
            OpenCell(static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, -1)));
        return;
    }
    // While the calendar is open, Tab and Enter belong to it, so Enter can pick a day without
    // leaving the cell.
    if ((vk != VK_TAB && vk != VK_RETURN) || CalendarOpen()) {
        CXDateTimeCtrl::OnKeyDown(vk, repeat, flags);
        return;
    }
    if (!IfItemValid(m_nRow, m_nColumn))
        return;
    CGLListCtrl* list = m_pList;
    const WORD key = m_nKey;
    const BOOL insertAllowed = m_bInsertAllowed;
    const int next = ForwardColumn(FALSE);
    if (!RowEnded(next)) {
        OpenCell(next);
        return;
    }
    // At the end of a new row that may not be followed by another, the focus stays in the editor;
    // an edited row gives it back to the list.
    if (key == GLL_KEY_INSERT && insertAllowed)
        list->ItemInsert();
    else if (key == GLL_KEY_EDIT)
        list->SetFocus();
}

void CInPlaceDateTimeCtrl::OnKillFocus(CWnd* next)
{
    CXDateTimeCtrl::OnKillFocus(next);
    // The value comes straight from the control, so a date changed without a further key is
    // reported too. There is no item data, hence the 0.
    Finish(Text(), LVIF_TEXT | LVIF_PARAM, 0, FALSE, FALSE);
}

void CInPlaceDateTimeCtrl::PostNcDestroy()
{
    delete this;
}
