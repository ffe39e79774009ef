// CXMenuButton (see XMenuButton.h).
#include "tvframelib/controls/XMenuButton.h"

IMPLEMENT_DYNAMIC(CXMenuButton, CMFCMenuButton)

CXMenuButton::CXMenuButton()
{
    m_menu.CreatePopupMenu();
}

CXMenuButton::~CXMenuButton()
{
    m_hMenu = nullptr;
    m_menu.DestroyMenu();
}

BOOL CXMenuButton::AddMenuItem(UINT id, const CString& text, UINT flags)
{
    const BOOL result = m_menu.AppendMenu(flags, id, text);
    m_bChanged |= result;
    if (m_bChanged)
        m_hMenu = m_menu.GetSafeHmenu();
    return result;
}

UINT CXMenuButton::EnableMenuItem(UINT id, UINT flags)
{
    const UINT result = m_menu.EnableMenuItem(id, flags);
    m_bChanged |= (result != 0xFFFFFFFF);
    return result;
}

BOOL CXMenuButton::RemoveMenuItem(UINT position, UINT flags)
{
    const BOOL result = m_menu.RemoveMenu(position, flags);
    m_bChanged |= result;
    return result;
}

UINT CXMenuButton::CheckMenuItem(UINT id, UINT flags)
{
    return m_menu.CheckMenuItem(id, flags);
}

BOOL CXMenuButton::AttachMenu(HMENU menu)
{
    m_hMenu = nullptr;
    m_menu.DestroyMenu();
    const BOOL result = m_menu.Attach(menu);
    m_bChanged |= result;
    // The base learns of the new menu at once (it must never name the destroyed one).
    m_hMenu = result ? m_menu.GetSafeHmenu() : nullptr;
    return result;
}

void CXMenuButton::OnShowMenu()
{
    CMenu* menu = m_hMenu ? CMenu::FromHandle(m_hMenu) : nullptr;
    if (!menu || m_bMenuIsActive)
        return;
    const CPoint at = MenuPosition();
    if (m_bStayPressed)
        SetState(TRUE);
    m_bMenuIsActive = TRUE;
    CWnd* parent = GetParent();
    const BOOL toParent = m_bReturnCmdToParent && parent;
    m_nMenuResult = menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, toParent ? parent : this);
    if (!toParent && m_nMenuResult && parent)
        parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
    SetState(FALSE);
    m_bMenuIsActive = FALSE;
    Invalidate();
    UpdateWindow();
}
