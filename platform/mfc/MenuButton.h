// CMFCMenuButton: a push button that drops down a popup menu when it is pressed (Space, Down or
// a left click); the chosen command is kept in m_nMenuResult and the parent is told with the
// button's own BN_CLICKED.
//
//  1. The menu is the caller's (m_hMenu, not owned); without one the button acts as a plain
//     button.
//  2. The menu opens below the button, or at its right with m_bRightArrow; with m_bStayPressed
//     the button is drawn pressed while the menu is open.
//  3. Popup menus are answered by the layer's menu responder in tests (Menu.h).
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/Menu.h"

class CMFCMenuButton : public CButton {
    DECLARE_DYNAMIC(CMFCMenuButton)

public:
    HMENU m_hMenu = nullptr;
    int m_nMenuResult = 0;
    BOOL m_bRightArrow = FALSE;
    BOOL m_bStayPressed = FALSE;
    BOOL m_bMenuIsActive = FALSE;
    BOOL m_bOSMenu = TRUE;

protected:
    // Tracks the menu with TPM_RETURNCMD, keeps the result and tells the parent when an item
    // was chosen.
    virtual void OnShowMenu();
    // The menu's anchor in screen coordinates: the top-right corner with m_bRightArrow, else
    // the bottom-left corner.
    CPoint MenuPosition() const;
    void OnLButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()
};
