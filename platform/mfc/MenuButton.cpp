// CMFCMenuButton (see MenuButton.h).
#include "platform/mfc/MenuButton.h"

IMPLEMENT_DYNAMIC(CMFCMenuButton, CButton)

BEGIN_MESSAGE_MAP(CMFCMenuButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CPoint CMFCMenuButton::MenuPosition() const
{
    CRect rect;
    GetWindowRect(&rect);
    return m_bRightArrow ? CPoint(rect.right, rect.top) : CPoint(rect.left, rect.bottom);
}

void CMFCMenuButton::OnShowMenu()
{
    CMenu* menu = m_hMenu ? CMenu::FromHandle(m_hMenu) : nullptr;
    if (!menu || m_bMenuIsActive)
        return;
    const CPoint at = MenuPosition();
    m_bMenuIsActive = TRUE;
    m_nMenuResult = menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, at.x, at.y, this);
    m_bMenuIsActive = FALSE;
    if (m_nMenuResult != 0) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKELONG(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CMFCMenuButton::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_hMenu) {
        CButton::OnLButtonDown(flags, point);
        return;
    }
    SetFocus();
    OnShowMenu();
}

void CMFCMenuButton::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (m_hMenu && (vk == VK_SPACE || vk == VK_DOWN)) {
        OnShowMenu();
        return;
    }
    CButton::OnKeyDown(vk, repeat, flags);
}

UINT CMFCMenuButton::OnGetDlgCode()
{
    return CButton::OnGetDlgCode() | DLGC_WANTARROWS;
}
