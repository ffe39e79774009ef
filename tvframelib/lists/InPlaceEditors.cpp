// The in-place cell editors of the report list (see InPlaceEditors.h).
#include "tvframelib/lists/InPlaceEditors.h"

#include "tvframelib/lists/GLListCtrl.h"

#include "platform/mfc/ListView.h"
#include "platform/mfc/MsgBox.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

namespace {

// The owner's idle status text (the message id shown while a control has the focus).
constexpr UINT kSetIdleMessage = 0x8362;
constexpr DWORD kEditorExStyle = 0x461;          // grid lines, full-row select, one-click, info tips
constexpr DWORD kEditorExStyleDrag = 0x471;      // the same with header drag-and-drop

bool ShiftDown()
{
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

bool CtrlDown()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

bool RowKey(WORD key)
{
    return key == GLL_KEY_EDIT || key == GLL_KEY_INSERT;
}

} // namespace

// ---- shared state ---------------------------------------------------------------------------------------

CInPlaceState::CInPlaceState(CGLListCtrl* list, int row, int column, WORD key, UINT messageId)
    : m_pList(list), m_nRow(row), m_nColumn(column), m_nKey(key), m_nMessageId(messageId)
{
}

BOOL CInPlaceState::Validate(CString& text, BOOL passEditor)
{
    m_bValidating = TRUE;
    CString error;
    const BOOL ok = m_pList->ItemValidCheck(text, m_nRow, FALSE, error, m_nKey, passEditor ? Window() : nullptr);
    if (!ok && !error.IsEmpty())
        Window()->MessageBox(error.GetString(), nullptr, MB_OK);
    m_bValidating = FALSE;
    return ok;
}

int CInPlaceState::ForwardColumn(BOOL oneCell)
{
    m_nNextColumn = oneCell ? m_pList->GetColumnCount() : static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, 1));
    return m_nNextColumn;
}

BOOL CInPlaceState::RowEnded(int next) const
{
    return next == m_pList->GetColumnCount();
}

void CInPlaceState::OpenCell(int column)
{
    CGLListCtrl* list = m_pList;
    const int row = m_nRow;
    const WORD key = m_nKey;
    list->m_pEditWnd = list->EditSubLabel(row, column, key);
}

void CInPlaceState::FocusList(BOOL editingOff)
{
    CGLListCtrl* list = m_pList;
    list->SetFocus();
    if (editingOff)
        list->m_bEditorOpen = 0;
}

void CInPlaceState::Cancel()
{
    CGLListCtrl* list = m_pList;
    const int row = m_nRow;
    const WORD key = m_nKey;
    m_bCancelled = TRUE;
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
    if (m_pList->m_bColumnsDrag == 1) {
        m_pList->SetExtendedStyle(kEditorExStyle);
        m_bDragSwitchedOff = TRUE;
    }
}

void CInPlaceState::FocusIn()
{
    if (CWnd* parent = m_pList->GetParent())
        m_nSavedMessageId = parent->SendMessage(kSetIdleMessage, m_nMessageId, 0);
}

void CInPlaceState::Finish(const CString& text, UINT mask, LPARAM itemData, BOOL sendToList, BOOL resortAlways)
{
    CGLListCtrl* list = m_pList;
    CWnd* wnd = Window();
    if (CWnd* parent = list->GetParent())
        parent->SendMessage(kSetIdleMessage, static_cast<WPARAM>(m_nSavedMessageId), 0);
    if (m_bValidating) {
        wnd->SetFocus();
        return;
    }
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
    info.item.pszText = m_bCancelled ? nullptr : reinterpret_cast<LPTSTR>(buffer.data());
    info.item.cchTextMax = static_cast<int>(buffer.size());
    info.item.lParam = itemData;
    CWnd* target = sendToList ? list : list->GetParent();
    if (target)
        target->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info.hdr));
    else
        list->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info.hdr));
    list->m_bResortAfterSave = 0;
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
    wnd->PostMessage(WM_CLOSE);
}

// ---- factory ---------------------------------------------------------------------------------------------

CWnd* CreateInPlaceEditor(CGLListCtrl* list, int row, int column, WORD key, CRect rect, int format)
{
    CColumn& def = list->m_Columns;
    const CString text = list->GetItemText(row, column);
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
        drop.bottom = rect.top + 11 * rect.Height();
        auto* c = new CInPlaceComboBox(list, row, column, key, message);
        c->m_bInsertAllowed = list->m_bEditorInsert;
        if (!c->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, drop, list, IDC_INPLACE_EDITOR))
            return nullptr;
        for (POSITION pos = def.GetColFirstData(column); pos;)
            c->AddString(def.GetColNextData(column, pos));
        int at = c->FindStringExact(-1, text.GetString());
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
        d->m_bTime = def.GetColType(column) == 3;
        if (!d->Create(WS_CHILD | WS_VISIBLE | (d->m_bTime ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT), rect, list, IDC_INPLACE_EDITOR))
            return nullptr;
        CString value = text;
        if (value.IsEmpty() || (!d->m_bTime && value == CString("  /  /  ")))
            value = def.GetColDefValue(column);
        SYSTEMTIME st{};
        if (d->m_bTime) {
            int minutes = 0, hours = 0;
            CGLListCtrl::GetHoursMins(value, &minutes, &hours);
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
        return nullptr;
    }
    return editor;
}

// ---- text editor ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CGLListCtrl* list, int row, int column, CString initial, WORD key, UINT messageId, CString mask)
    : CInPlaceState(list, row, column, key, messageId), m_strInitial(initial), m_strMask(mask)
{
}

BOOL CInPlaceEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (CEdit::Create(style, rect, parent, id))
        return TRUE;
    delete this;
    return FALSE;
}

int CInPlaceEdit::OnCreate(LPCREATESTRUCT cs)
{
    if (CEdit::OnCreate(cs) == -1)
        return -1;
    StartShared();
    SetWindowText(m_strInitial);
    SetFocus();
    if (m_nKey == GLL_KEY_INSERT && m_strInitial.IsEmpty())
        SetWindowText(m_pList->m_Columns.GetColDefValue(m_nColumn));
    SetSel(0, -1);
    return 0;
}

void CInPlaceEdit::OnSetFocus(CWnd* old)
{
    CEdit::OnSetFocus(old);
    FocusIn();
}

UINT CInPlaceEdit::OnGetDlgCode()
{
    return CEdit::OnGetDlgCode() | DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

BOOL CInPlaceEdit::IfItemValid(int, int)
{
    CString text;
    GetWindowText(text);
    if (!Validate(text, TRUE))
        return FALSE;
    SetWindowText(text);
    return TRUE;
}

void CInPlaceEdit::Forward(UINT vk, BOOL fromChar)
{
    if (!IfItemValid(m_nRow, m_nColumn)) {
        SetSel(0, -1);
        return;
    }
    (void)vk;
    CGLListCtrl* list = m_pList;
    const WORD key = m_nKey;
    const BOOL insertAllowed = m_bInsertAllowed;
    const int next = ForwardColumn(list->m_bOneCellEdit);
    if (!RowEnded(next)) {
        OpenCell(next);
        if (!RowKey(key)) {
            list->SetFocus();
            list->m_bEditorOpen = 0;
        }
        return;
    }
    if (key == GLL_KEY_INSERT && (!fromChar || insertAllowed)) {
        list->ItemInsert();
        return;
    }
    list->SetFocus();
    list->m_bEditorOpen = 0;
}

void CInPlaceEdit::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    const bool backward = vk == VK_UP || ((vk == VK_TAB || vk == VK_RETURN) && ShiftDown());
    if (backward) {
        if (RowKey(m_nKey) && m_nColumn >= 1) {
            const int previous = m_pList->m_bOneCellEdit ? m_pList->GetColumnCount()
                                                          : static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, -1));
            OpenCell(previous);
        }
        return;
    }
    if (vk == VK_TAB || vk == VK_RETURN || vk == VK_DOWN) {
        Forward(vk, FALSE);
        return;
    }
    if (vk == VK_ESCAPE)
        return;
    CEdit::OnKeyDown(vk, repeat, flags);
}

void CInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_RETURN || ch == VK_TAB)
        return;   // handled as a key-down
    if (ch == VK_ESCAPE) {
        Cancel();
        return;
    }
    CEdit::OnChar(ch, repeat, flags);
    GrowToFit();
}

void CInPlaceEdit::GrowToFit()
{
    CString text;
    GetWindowText(text);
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
    Finish(text, LVIF_TEXT, 0, TRUE, TRUE);
}

void CInPlaceEdit::PostNcDestroy()
{
    delete this;
}

// ---- lookup editor ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceGetPrmCtrl, CInPlaceEdit)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CInPlaceGetPrmCtrl::CInPlaceGetPrmCtrl(CGLListCtrl* list, int row, int column, CString initial, WORD key, UINT messageId)
    : CInPlaceEdit(list, row, column, initial, key, messageId, CString())
{
}

BOOL CInPlaceGetPrmCtrl::Browse()
{
    CColumn::LookupFn lookup = m_pList->m_Columns.m_pfnLookup;
    if (!m_bLookupGate || !lookup)
        return FALSE;
    m_bValidating = TRUE;
    CString code;
    const HWND self = GetSafeHwnd();
    const int chosen = lookup(m_pList->GetConnPtr(), m_nColumn, code);
    if (!::IsWindow(self))
        return FALSE;
    if (chosen)
        SetWindowText(code);
    m_bValidating = FALSE;
    if (chosen && m_pList->GetParent())
        m_pList->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<unsigned>(m_pList->GetDlgCtrlID()), 0)), reinterpret_cast<LPARAM>(GetSafeHwnd()));
    return chosen != 0;
}

void CInPlaceGetPrmCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (CtrlDown() && (vk == 0xBE || vk == VK_DECIMAL)) {
        Browse();
        return;
    }
    CInPlaceEdit::OnKeyDown(vk, repeat, flags);
}

// ---- choice editor ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceComboBox, CComboBox)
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
}

BOOL CInPlaceComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (CComboBox::Create(style, rect, parent, id))
        return TRUE;
    delete this;
    return FALSE;
}

int CInPlaceComboBox::OnCreate(LPCREATESTRUCT cs)
{
    if (CComboBox::OnCreate(cs) == -1)
        return -1;
    StartShared();
    SetFocus();
    m_pList->m_bEditorOpen = 1;
    return 0;
}

CString CInPlaceComboBox::GetCurrentSel() const
{
    CString s;
    s.Format("%d", GetCurSel());
    return s;
}

void CInPlaceComboBox::OnSetFocus(CWnd* old)
{
    CComboBox::OnSetFocus(old);
    FocusIn();
}

UINT CInPlaceComboBox::OnGetDlgCode()
{
    return CComboBox::OnGetDlgCode() | DLGC_WANTTAB;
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
    m_pList->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<unsigned>(GetDlgCtrlID()), CBN_SELCHANGE)), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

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
    GetWindowText(m_strLastKeyText);
    m_bReadAtKey = TRUE;
    const BOOL dropped = GetDroppedState();
    switch (vk) {
    case VK_TAB:
        if (ShiftDown()) {
            if (!dropped && IfItemValid(m_nRow, m_nColumn) && RowKey(m_nKey) && m_nColumn >= 1)
                OpenCell(static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, -1)));
        } else if (!dropped) {
            Forward(TRUE);
        }
        break;
    case VK_RETURN:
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
    if (ch == VK_RETURN)
        return;
    CComboBox::OnChar(ch, repeat, flags);
}

void CInPlaceComboBox::OnKillFocus(CWnd* next)
{
    CComboBox::OnKillFocus(next);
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
    Finish(text, LVIF_TEXT | LVIF_PARAM, sel >= 0 ? static_cast<LPARAM>(GetItemData(sel)) : 0, FALSE, FALSE);
}

void CInPlaceComboBox::PostNcDestroy()
{
    delete this;
}

// ---- date and time editor -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceDateTimeCtrl, CDateTimeCtrl)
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
    if (CDateTimeCtrl::Create(style, rect, parent, id))
        return TRUE;
    delete this;
    return FALSE;
}

int CInPlaceDateTimeCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CDateTimeCtrl::OnCreate(cs) == -1)
        return -1;
    StartShared();
    SetFocus();
    m_pList->m_bEditorOpen = 1;
    return 0;
}

void CInPlaceDateTimeCtrl::OnSetFocus(CWnd* old)
{
    CDateTimeCtrl::OnSetFocus(old);
    FocusIn();
}

UINT CInPlaceDateTimeCtrl::OnGetDlgCode()
{
    return CDateTimeCtrl::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

CString CInPlaceDateTimeCtrl::Text() const
{
    const QDateTime value = GetDateTime();
    return CString(value.toString(m_bTime ? QStringLiteral("H:mm") : QStringLiteral("dd/MM/yyyy")));
}

BOOL CInPlaceDateTimeCtrl::IfItemValid(int, int)
{
    CString text = Text();
    return Validate(text, FALSE);
}

void CInPlaceDateTimeCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (vk == VK_ESCAPE) {
        Cancel();
        return;
    }
    if (vk == VK_TAB && ShiftDown()) {
        if (m_nColumn == 0) {
            CDateTimeCtrl::OnKeyDown(vk, repeat, flags);
            return;
        }
        if (IfItemValid(m_nRow, m_nColumn))
            OpenCell(static_cast<int>(m_pList->GetNextColumnEditable(m_nColumn, -1)));
        return;
    }
    if (vk != VK_TAB && vk != VK_RETURN) {
        CDateTimeCtrl::OnKeyDown(vk, repeat, flags);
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
    if (key == GLL_KEY_INSERT && insertAllowed)
        list->ItemInsert();
    else if (key == GLL_KEY_EDIT)
        list->SetFocus();
}

void CInPlaceDateTimeCtrl::OnKillFocus(CWnd* next)
{
    CDateTimeCtrl::OnKillFocus(next);
    Finish(Text(), LVIF_TEXT | LVIF_PARAM, 0, FALSE, FALSE);
}

void CInPlaceDateTimeCtrl::PostNcDestroy()
{
    delete this;
}
