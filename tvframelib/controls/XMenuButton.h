// CXMenuButton: a button with a drop-down popup menu of its own; the chosen command goes to the
// parent window, either directly (the parent owns the menu while it is open, the default) or as
// the button's own WM_COMMAND after a successful choice.
//
//  1. The button owns its popup menu from construction to destruction; AttachMenu replaces it.
//  2. The changed flag collects the results of the menu operations; the base button shows the
//     popup menu as soon as an operation succeeded, and AttachMenu hands it the new menu at
//     once, so the button never names a destroyed menu.
#pragma once

#include "platform/mfc/MenuButton.h"

class CXMenuButton : public CMFCMenuButton {
    DECLARE_DYNAMIC(CXMenuButton)

public:
    CXMenuButton();
    ~CXMenuButton() override;

    // The append result.
    BOOL AddMenuItem(UINT id, const CString& text, UINT flags = MF_STRING);
    UINT EnableMenuItem(UINT id, UINT flags);
    BOOL RemoveMenuItem(UINT position, UINT flags);
    UINT CheckMenuItem(UINT id, UINT flags);
    BOOL AttachMenu(HMENU menu);
    void SetReturnCommandToParrent(BOOL toParent) { m_bReturnCmdToParent = toParent; }

    CMenu& GetPopupMenu() { return m_menu; }
    BOOL IsChanged() const { return m_bChanged; }

protected:
    void OnShowMenu() override;

private:
    CMenu m_menu;
    BOOL m_bReturnCmdToParent = TRUE;
    BOOL m_bChanged = FALSE;
};
