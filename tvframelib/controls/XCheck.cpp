// CXCheck (see XCheck.h).
#include "tvframelib/controls/XCheck.h"

#include "tvframelib/controls/RadioGroup.h"

#include <QtWidgets/QWidget>

IMPLEMENT_DYNAMIC(CXCheck, CButton)

BEGIN_MESSAGE_MAP(CXCheck, CButton)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_LBUTTONUP()
    ON_WM_CHAR()
END_MESSAGE_MAP()

CXCheck::CXCheck()
{
    CInitXCtrls::SetOwner(this);
}

CXCheck::~CXCheck() = default;

BOOL CXCheck::IsChecked() const
{
    return (SendMessage(BM_GETCHECK) & 3) != 0;
}

BOOL CXCheck::IsRadio() const
{
    return CRadioHelpers::IsRadioStyle(GetStyle());
}

BOOL CXCheck::Is3State() const
{
    return CRadioHelpers::Is3StateStyle(GetStyle());
}

BOOL CXCheck::IsAuto() const
{
    return CRadioHelpers::IsAutoStyle(GetStyle());
}

BOOL CXCheck::IsCheck() const
{
    return (GetStyle() & 3) != 0 || Is3State();
}

LRESULT CXCheck::ValidateMsgs()
{
    return SendToOwnerDlg(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(m_hWnd), m_bBackward == 0 ? 1 : 0);
}

HBRUSH CXCheck::CtlColor(CDC* dc, UINT)
{
    m_hBrush.DeleteObject();
    m_hBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    const bool focused = CWnd::GetFocus() == this;
    dc->SetTextColor(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    return m_hBrush;
}

void CXCheck::ApplyColours()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    // A push button draws its face and caption with the system's button colours: the text and
    // background of the colour request apply to check boxes and radio buttons only (white
    // highlight text on a plain button face could not be read). The style is the one read at
    // focus: a focused push button carries the default-button bit.
    if (!m_bCheckStyle)
        return;
    CDC dc;
    CtlColor(&dc, 0);
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, tv::ToQColor(dc.GetTextColor()));
    palette.setColor(QPalette::ButtonText, tv::ToQColor(dc.GetTextColor()));
    palette.setColor(QPalette::Window, tv::ToQColor(dc.GetBkColor()));
    w->setAutoFillBackground(true);
    w->setPalette(palette);
}

void CXCheck::OnSetFocus(CWnd* oldWnd)
{
    CButton::OnSetFocus(oldWnd);
    ShowSpecial(TRUE);
    // Decided once per focus: the default-button bit set below would read as a check style.
    m_bCheckStyle = IsRadio() || IsCheck();
    if (m_bCheckStyle)
        m_nCheckAtFocus = static_cast<int>(SendMessage(BM_GETCHECK));
    else
        SetButtonStyle(GetButtonStyle() | BS_DEFPUSHBUTTON, TRUE);
    ShowTip(GetParent());
    SendStatusBarMessage();
    ApplyColours();
    Invalidate();
}

void CXCheck::OnKillFocus(CWnd* newWnd)
{
    RestoreIdleMessage();
    ShowSpecial(FALSE);
    CButton::OnKillFocus(newWnd);
    if (m_bCheckStyle) {
        if (static_cast<int>(SendMessage(BM_GETCHECK)) != m_nCheckAtFocus)
            SendToOwnerDlg(WM_CTRLCHANGED, 1, 0);
    } else {
        SetButtonStyle(GetButtonStyle() & ~static_cast<UINT>(BS_DEFPUSHBUTTON), TRUE);
    }
    HideTip();
    ApplyColours();
    Invalidate();
}

void CXCheck::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    TVGetKeyState();
    const bool shift = IsKeyState(TVKS_SHIFT) != 0;
    m_bBackward = shift ? 1 : 0;
    m_nLastKey = vk;
    switch (vk) {
    case VK_ESCAPE:
    case VK_CANCEL:
        if (static_cast<int>(SendMessage(BM_GETCHECK)) != m_nCheckAtFocus)
            SendToOwnerDlg(WM_CTRLCHANGED, 1, 0);
        SendToOwnerDlg(WM_CLOSE, 0, 0);
        return;
    case VK_TAB:
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
        m_bBackward = (shift || vk == VK_UP) ? 1 : 0;
        if (ValidateMsgs()) {
            const BOOL back = vk == VK_UP || ((vk == VK_TAB || vk == VK_RETURN) && shift);
            SetNextDlgTabItem(back);
        }
        return;
    default:
        CButton::OnKeyDown(vk, repeat, flags);
        return;
    }
}

UINT CXCheck::OnGetDlgCode()
{
    UINT code = CButton::OnGetDlgCode();
    code |= m_bWantAllKeys ? DLGC_WANTALLKEYS : DLGC_WANTARROWS;
    return code;
}

void CXCheck::OnPaint()
{
    if (!m_bNoLabelPaint)
        ShowSpecial(CWnd::GetFocus() == this);
    Default();
}

void CXCheck::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The characters of the navigation keys handled on key-down do nothing more, as in a
    // Windows button (the widget underneath would move the focus with them).
    if (ch == '\t' || ch == '\r' || ch == 0x1B)
        return;
    CButton::OnChar(ch, repeat, flags);
}

void CXCheck::OnLButtonUp(UINT flags, CPoint point)
{
    CButton::OnLButtonUp(flags, point);
}
