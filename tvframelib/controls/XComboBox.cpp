// CXComboBox (see XComboBox.h).
#include "tvframelib/controls/XComboBox.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <algorithm>

// Runs a Qt combo box as a Windows-style field whose owner dialog decides when it may be left. A
// key press passes PreTranslateMessage, which settles whether the coming edit may be completed,
// and then OnKeyDown, which steps the selection, opens or closes the list, or asks the owner
// through ValidateMsgs before moving the focus. OnKeyDown sets m_bBackward before asking, because
// both that question and the notice in OnKillFocus carry the direction. OnSetFocus records the
// selection that SendModify compares on departure.
IMPLEMENT_DYNAMIC(CXComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CXComboBox, CComboBox)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_CONTROL_REFLECT(CBN_EDITUPDATE, OnEditUpdate)
    ON_WM_ENABLE()
    ON_WM_CHAR()
    ON_WM_DESTROY()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CXComboBox::CXComboBox()
{
    CInitXCtrls::SetOwner(this);
}

CXComboBox::~CXComboBox() = default;

void CXComboBox::OnAttach()
{
    // The box completes typed text itself.
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    // Qt gives an editable box a completer of its own, which would compete with the completion in
    // OnEditUpdate.
    if (combo && combo->isEditable())
        combo->setCompleter(nullptr);
}

int CXComboBox::AddString(LPCTSTR text)
{
    const int result = CComboBox::AddString(text);
    // A negative result means the item was not added, so the list width stays as it was.
    if (result >= 0)
        UpdateWidth(text);
    return result;
}

int CXComboBox::InsertString(int index, LPCTSTR text)
{
    const int result = CComboBox::InsertString(index, text);
    if (result >= 0)
        UpdateWidth(text);
    return result;
}

int CXComboBox::SetCurrentSel(const CString& index)
{
    // Text that is not a number also selects item 0, since toInt returns 0 when it fails.
    return SetCurSel(index.IsEmpty() ? 0 : index.qt().toInt());
}

CString CXComboBox::GetCurrentSel() const
{
    CString out;
    out.Format("%d", GetCurSel());
    return out;
}

int CXComboBox::SetDroppedWidth(UINT width)
{
    // The width is kept even when there is no widget yet, and UpdateWidth compares against this
    // stored value, not against the view.
    m_nDroppedWidth = static_cast<int>(width);
    if (auto* combo = qobject_cast<QComboBox*>(GetWidget()))
        combo->view()->setMinimumWidth(m_nDroppedWidth);
    return m_nDroppedWidth;
}

// Widens the list when the text needs more room and never narrows it. With a text of 120 pixels, a
// border of 1 and a scroll bar of 17, the need is 120 + 5 + 17 = 142, so a stored width of 100
// becomes 142 and one of 200 stays.
void CXComboBox::UpdateWidth(LPCTSTR text)
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    const int width = static_cast<int>(dc.GetTextExtent(CString(text)).cx) + 5 * GetSystemMetrics(SM_CXBORDER) +
                      GetSystemMetrics(SM_CXVSCROLL);
    // The previous font goes back before the device context is destroyed, so the box's font is not
    // left selected in it.
    dc.SelectObject(old);
    if (GetDroppedWidth() < width)
        SetDroppedWidth(static_cast<UINT>(width));
}

void CXComboBox::PreSubclassWindow()
{
    m_bSubclassed = TRUE;
    CComboBox::PreSubclassWindow();
}

BOOL CXComboBox::UnSubclass()
{
    // Only a window taken over from a template goes back to the plain window object; a box
    // this object created stays with it to its last message.
    if (!m_bSubclassed || !GetSafeHwnd())
        return FALSE;
    // Cleared before detaching, so a second call returns FALSE at the test above.
    m_bSubclassed = FALSE;
    return Detach() != nullptr;
}

BOOL CXComboBox::PreTranslateMessage(MSG* msg)
{
    // Completing after Backspace or Delete would put the removed letters straight back. The flag
    // holds until the next key press, so OnEditUpdate finds it set for the edit that this key
    // causes.
    if (msg->message == WM_KEYDOWN)
        m_bAutoComplete = (msg->wParam == VK_BACK || msg->wParam == VK_DELETE) ? 0 : 1;
    return CComboBox::PreTranslateMessage(msg);
}

LRESULT CXComboBox::ValidateMsgs()
{
    // The last argument is 1 for a forward move and 0 for a backward one.
    return SendToOwnerDlg(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(m_hWnd), m_bBackward == 0 ? 1 : 0);
}

void CXComboBox::SendModify()
{
    if (GetCurSel() != m_nSelAtFocus)
        SendToOwnerDlg(WM_SETMODIFIED, 1, reinterpret_cast<LPARAM>(m_hWnd));
}

UINT CXComboBox::OnGetDlgCode()
{
    UINT code = CComboBox::OnGetDlgCode();
    if (m_bWantAllKeys)
        code |= DLGC_WANTALLKEYS;
    return code;
}

void CXComboBox::StepSelection(int delta)
{
    const int count = GetCount();
    if (count <= 0)
        return;
    // With three items, stepping on from index 2 gives 3 and wraps to 0, and stepping back from 0
    // gives -1 and wraps to 2. With nothing selected (-1), a step forward selects item 0.
    int next = GetCurSel() + delta;
    if (next >= count)
        next = 0;
    if (next < 0)
        next = count - 1;
    SetCurSel(next);
}

void CXComboBox::LeaveForward()
{
    if (ValidateMsgs())
        SetNextDlgTabItem(FALSE);
}

void CXComboBox::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    const bool shift = IsKeyState(TVKS_SHIFT) != 0;
    const bool ctrl = IsKeyState(TVKS_CTRL) != 0;
    m_bBackward = shift ? 1 : 0;
    switch (vk) {
    case VK_ESCAPE:
    case VK_CANCEL:
        if (GetDroppedState()) {
            ShowDropDown(FALSE);
            return;
        }
        // The change is reported before the close request, so the owner knows of it when it
        // decides about closing.
        if (GetCurSel() != m_nSelAtFocus)
            SendToOwnerDlg(WM_SETMODIFIED, 1, 0);
        SendToOwnerDlg(WM_CLOSE, 0, 0);
        return;
    case VK_TAB:
        if (ValidateMsgs())
            SetNextDlgTabItem(shift);
        return;
    case VK_DOWN:
        if (m_bDownMoves && GetDroppedState() && !ctrl) {
            StepSelection(1);
            return;
        }
        // With m_bDownMoves off, Down keeps the base class's handling.
        if (!m_bDownMoves)
            break;
        [[fallthrough]];
    case VK_RETURN:
        // Ctrl+Down arrives here by the fall-through and opens the list too.
        if (ctrl) {
            ShowDropDown(TRUE);
            return;
        }
        if (GetDroppedState()) {
            if (vk == VK_RETURN) {
                // The list takes the highlighted item.
                if (auto* combo = qobject_cast<QComboBox*>(GetWidget())) {
                    // The highlighted row is read while the list is still open.
                    const int row = combo->view()->currentIndex().row();
                    ShowDropDown(FALSE);
                    if (row >= 0 && row != GetCurSel()) {
                        SetCurSel(row);
                        // Setting the selection from code sends no CBN_SELCHANGE, so the parent is
                        // told here as if the user had picked the item.
                        GetParent()->SendMessage(WM_COMMAND, MAKELONG(GetDlgCtrlID(), CBN_SELCHANGE),
                                                 reinterpret_cast<LPARAM>(m_hWnd));
                    }
                }
                return;
            }
            break;
        }
        LeaveForward();
        return;
    case VK_UP:
        if (GetDroppedState()) {
            StepSelection(-1);
            return;
        }
        // Up goes back without Shift, so the direction is corrected before the owner is asked.
        m_bBackward = 1;
        if (ValidateMsgs())
            SetNextDlgTabItem(TRUE);
        return;
    case VK_SPACE:
        if (!IsDropDownList())
            break;   // an editable box types the blank
        StepSelection(1);
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKELONG(GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (ctrl)
            return;
        break;
    case VK_F2:
        if (ctrl)
            ShowFldInfo();
        break;
    default:
        break;
    }
    CComboBox::OnKeyDown(vk, repeat, flags);
}

void CXComboBox::OnSetFocus(CWnd* oldWnd)
{
    if (!m_bFocusSeen) {
        m_bFocusSeen = TRUE;
        // Taken before the base class handles the focus, and only once, so later visits compare
        // with this same selection.
        m_nSelAtFocus = GetCurSel();
    }
    CComboBox::OnSetFocus(oldWnd);
    ShowSpecial(TRUE);
    ShowTip(GetParent());
    SendStatusBarMessage();
    Invalidate();
}

void CXComboBox::OnKillFocus(CWnd* newWnd)
{
    RestoreIdleMessage();
    CComboBox::OnKillFocus(newWnd);
    SendModify();
    HideTip();
    ShowSpecial(FALSE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTRLFOCUSISLOST, reinterpret_cast<WPARAM>(m_hWnd), m_bBackward);
    Invalidate();
}

void CXComboBox::OnPaint()
{
    // The box is drawn first, then the label highlight is brought in line with the focus.
    Default();
    if (!m_bNoLabelPaint)
        ShowSpecial(CWnd::GetFocus() == this);
}

void CXComboBox::OnEnable(BOOL enable)
{
    if (enable)
        ModifyStyle(WS_DISABLED, 0);
    else
        ModifyStyle(0, WS_DISABLED);
    CComboBox::OnEnable(enable);
    Invalidate();
    UpdateWindow();
}

BOOL CXComboBox::IsDropDownList() const
{
    // The style sits in the low two bits: 1 is simple, 2 is an editable drop-down and 3 is a
    // drop-down list.
    return (GetStyle() & 0x3) == CBS_DROPDOWNLIST;
}

void CXComboBox::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The characters of the keys handled on key-down do nothing more, as in a Windows combo
    // box (the widget underneath would move the focus or open the list with them).
    if (ch == '\t' || ch == '\r' || ch == 0x1B || (ch == ' ' && IsDropDownList()))
        return;
    CComboBox::OnChar(ch, repeat, flags);
}

void CXComboBox::OnEditUpdate()
{
    if (!m_bAutoComplete)
        return;
    CString typed;
    GetWindowText(typed);
    typed = typed.Left(127);
    if (typed.IsEmpty())
        return;
    // The search from -1 starts at the first item.
    const int found = FindString(-1, typed.GetString());
    if (found < 0)
        return;
    SetCurSel(found);
    // Typing "ab" with an item "abc" shows "abc" with only the "c" selected, so the next letter
    // replaces it.
    SetEditSel(typed.GetLength(), -1);
}

void CXComboBox::OnDestroy()
{
    UnSubclass();
    Default();
}
