// CXDateTimeCtrl and CXListBox (see XDateTimeCtrl.h).
#include "tvframelib/controls/XDateTimeCtrl.h"

#include "tvframelib/controls/ControlMessages.h"

// ---- the date-time picker ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXDateTimeCtrl, CDateTimeCtrl)

BEGIN_MESSAGE_MAP(CXDateTimeCtrl, CDateTimeCtrl)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CXDateTimeCtrl::CXDateTimeCtrl()
{
    CInitXCtrls::SetOwner(this);
}

CXDateTimeCtrl::~CXDateTimeCtrl() = default;

// OnSetFocus, OnKillFocus and the Esc key all read the value through here, so the texts they
// compare have the same form. Without a window the result is empty.
CString CXDateTimeCtrl::Text() const
{
    CString text;
    if (!m_hWnd)
        return text;
    GetWindowText(text);
    if (text.IsEmpty())   // a picker that keeps no window text: its value as the text
        text = CString(GetDateTime().toString(Qt::ISODateWithMs));
    return text;
}

SYSTEMTIME CXDateTimeCtrl::GetDate() const
{
    // Zeroed first, so the date fields are defined even if GetTime writes nothing.
    SYSTEMTIME date{};
    GetTime(&date);
    // A value of 14:35:20 becomes 00:00:00 of the same day, so two results for one day have equal
    // time fields.
    date.wHour = date.wMinute = date.wSecond = date.wMilliseconds = 0;
    return date;
}

LRESULT CXDateTimeCtrl::ValidateMsgs()
{
    // Passes on the direction that OnKeyDown has recorded, so m_bBackward has to be set before
    // this call.
    return AskToLeave(m_bBackward);
}

UINT CXDateTimeCtrl::OnGetDlgCode()
{
    UINT code = CDateTimeCtrl::OnGetDlgCode();
    // Without this flag the dialog manager would act on Tab, Enter and Esc itself, and the focus
    // could move without the owner being asked.
    if (m_bWantAllKeys)
        code |= DLGC_WANTALLKEYS;
    return code;
}

void CXDateTimeCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    const bool shift = IsKeyState(TVKS_SHIFT) != 0;
    m_bBackward = shift ? 1 : 0;
    switch (vk) {
    case VK_TAB:
        if (ValidateMsgs())
            SetNextDlgTabItem(shift);
        return;
    // Down and Up leave the field here, while in a plain Windows picker they change the selected
    // part of the date. They never reach the base class.
    case VK_RETURN:
    case VK_DOWN:
        if (ValidateMsgs())
            SetNextDlgTabItem(FALSE);
        return;
    case VK_UP:
        if (ValidateMsgs())
            SetNextDlgTabItem(TRUE);
        return;
    case VK_ESCAPE:
        // The change is reported before the owner is asked to close.
        if (Text() != m_strTextAtFocus)
            SendToOwnerDlg(WM_CTRLCHANGED, 1, 0);
        SendToOwnerDlg(WM_CLOSE, 0, 0);
        return;
    case VK_F2:
        if (IsKeyState(TVKS_CTRL))
            ShowFldInfo();
        break;
    default:
        break;
    }
    CDateTimeCtrl::OnKeyDown(vk, repeat, flags);
}

void CXDateTimeCtrl::OnSetFocus(CWnd* oldWnd)
{
    // Taken at every focus, so a change is measured against the start of the current visit, not
    // the first one.
    m_strTextAtFocus = Text();
    CDateTimeCtrl::OnSetFocus(oldWnd);
    ShowSpecial(TRUE);
    AnnounceFocus();
}

void CXDateTimeCtrl::OnKillFocus(CWnd* newWnd)
{
    RestoreIdleMessage();
    CDateTimeCtrl::OnKillFocus(newWnd);
    // Compared after the base class has handled the loss of focus, so a value it settles at that
    // point is included.
    if (Text() != m_strTextAtFocus)
        SendToOwnerDlg(WM_CTRLCHANGED, 1, 0);
    FinishLeaving(m_bBackward);
}

void CXDateTimeCtrl::OnPaint()
{
    // The picker draws itself first, then the label highlight follows the current focus.
    Default();
    if (!m_bNoLabelPaint)
        ShowSpecial(CWnd::GetFocus() == this);
}

// ---- the list box --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXListBox, CListBox)

BEGIN_MESSAGE_MAP(CXListBox, CListBox)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CXListBox::CXListBox()
{
    CInitXCtrls::SetOwner(this);
}

CXListBox::~CXListBox() = default;

LRESULT CXListBox::ValidateMsgs()
{
    return AskToLeave(m_bBackward);
}

UINT CXListBox::OnGetDlgCode()
{
    UINT code = CListBox::OnGetDlgCode();
    if (m_bWantAllKeys)
        code |= DLGC_WANTALLKEYS;
    return code;
}

// Only Tab and Enter move on from the list. Up and Down go to the base class, which moves through
// the items with them.
void CXListBox::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    const bool shift = IsKeyState(TVKS_SHIFT) != 0;
    m_bBackward = shift ? 1 : 0;
    switch (vk) {
    case VK_ESCAPE:
    case VK_CANCEL:
        // Reported before the close request, as in the combo box.
        if (GetCurSel() != m_nSelAtFocus)
            SendToOwnerDlg(WM_SETMODIFIED, 1, 0);
        SendToOwnerDlg(WM_CLOSE, 0, 0);
        return;
    case VK_TAB:
        if (ValidateMsgs())
            SetNextDlgTabItem(shift);
        return;
    case VK_RETURN:
        if (ValidateMsgs())
            SetNextDlgTabItem(FALSE);
        return;
    case VK_F2:
        if (IsKeyState(TVKS_CTRL))
            ShowFldInfo();
        break;
    default:
        break;
    }
    CListBox::OnKeyDown(vk, repeat, flags);
}

void CXListBox::OnSetFocus(CWnd* oldWnd)
{
    // With nothing selected this is -1, so choosing item 0 during the visit already counts as a
    // change.
    m_nSelAtFocus = GetCurSel();
    CListBox::OnSetFocus(oldWnd);
    AnnounceFocus();
}

void CXListBox::OnKillFocus(CWnd* newWnd)
{
    RestoreIdleMessage();
    CListBox::OnKillFocus(newWnd);
    if (GetCurSel() != m_nSelAtFocus)
        SendToOwnerDlg(WM_SETMODIFIED, 1, 0);
    HideTip();
    ShowSpecial(FALSE);
    // Sent after the change notice, so the parent hears of a new selection before it hears that
    // the focus has gone.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTRLFOCUSISLOST, reinterpret_cast<WPARAM>(m_hWnd), m_bBackward);
    Invalidate();
}
