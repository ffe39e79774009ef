// CXMenuBar: a frame's menu shown as a flat bar of text buttons, one per top-level item, each
// opening that item's popup under it.
//
//  1. Buttons carry their item position as command id; the current item is the one whose
//     popup is open or was opened last (-1 at first).
//  2. Opening wraps: a current index below 0 becomes the last item, one past the last the
//     first.
//  3. The parent frame hears WM_MENUSELECT when a popup opens (MF_POPUP | MF_HILITE |
//     MF_MOUSESELECT) and when it closes (0xFFFF), gets WM_INITMENUPOPUP for its update-UI,
//     and receives every command chosen.
//  4. An access key is the letter after "&" in a top-level caption, compared without case.
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/Menu.h"
#include "tvframelib/controls/XImageList.h"

#include <memory>
#include <vector>

constexpr UINT WM_MENUBAR_OPENPOPUP = 0x0B09;

class CXMenuBar : public CToolBar {
    DECLARE_DYNAMIC(CXMenuBar)

public:
    CXMenuBar() = default;
    ~CXMenuBar() override;

    BOOL Create(CWnd* parent, UINT id);
    // One text button per top-level item of menu resource `menuId`; FALSE when the menu or the
    // image list cannot be made.
    BOOL LoadMenu(UINT menuId, int imageMode = 1);
    // The images and command ids of toolbar resource `toolbarId`; FALSE when it is missing.
    BOOL LoadToolBarImages(UINT toolbarId);
    void SelectHotItem(int index);
    int GetHotItem() const { return m_nHot; }
    void ShowKeyboardCues(BOOL show);
    BOOL GetKeyboardCues() const { return m_bShowAccessKeys; }
    // Opens the popup of the current item and runs it to its end.
    void TrackPopup();
    CMenu* GetMenu() const { return m_pMenu.get(); }
    int GetCurrentItem() const { return m_nCurrent; }
    void SetCurrentItem(int index) { m_nCurrent = index; }
    // The image of a command (-1 when no toolbar button has it).
    int ImageOfCommand(UINT command) const;

    // The position whose caption has `key` as access key; -1 when none has.
    static int FindAccessKey(const std::vector<CString>& captions, TCHAR key);
    // The item a wrapped opening lands on.
    static int WrapIndex(int index, int count);

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<CString> Captions() const;
    void NotifyParent(UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CMenu> m_pMenu;
    int m_nItems = 0;
    int m_nCurrent = -1;
    int m_nHot = -1;
    BOOL m_bSelectFirst = FALSE;
    HWND m_hWndOldFocus = nullptr;
    BOOL m_bShowAccessKeys = TRUE;
    CXImageList m_xImageList;
    std::vector<UINT> m_arrCommandIds;
};
