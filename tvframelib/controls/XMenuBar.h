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
//  5. While a popup is open the bar is the process's tracking bar and a WH_MSGFILTER hook of
//     its thread sees the popup's messages: Left and Right switch to the neighbouring popup
//     (wrapping), the mouse over another button switches to that one, a click on the open
//     button closes the popup, Escape closes it and leaves the bar hot. A switch closes the
//     popup (keep-hot and switching set, so the frame hears no closing notice and the bar
//     stays hot) and posts WM_MENUBAR_OPENPOPUP.
//  6. Popup items are owner-drawn by the bar: 16 x 16 image of the toolbar button with the
//     same command, or a check mark when checked without image; flat or classic style after
//     the system's flat-menu setting.
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/Hooks.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/OwnerDraw.h"
#include "tvframelib/controls/XImageList.h"

#include <memory>
#include <vector>

class QWidget;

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
    // The same for a menu built by the caller; the bar owns it from now on.
    BOOL AttachMenu(std::unique_ptr<CMenu> menu, int imageMode = 1);
    // The same for a menu that stays the caller's (it must outlive its use by the bar).
    BOOL ShowMenu(CMenu* menu, int imageMode = 1);
    // The images and command ids of toolbar resource `toolbarId`; FALSE when it is missing.
    BOOL LoadToolBarImages(UINT toolbarId);
    void SelectHotItem(int index);
    int GetHotItem() const { return m_nHot; }
    void ShowKeyboardCues(BOOL show);
    BOOL GetKeyboardCues() const { return m_bShowAccessKeys; }
    // Opens the popup of the current item and runs it to its end.
    void TrackPopup();
    CMenu* GetMenu() const { return m_pMenu; }
    int GetCurrentItem() const { return m_nCurrent; }
    void SetCurrentItem(int index) { m_nCurrent = index; }
    // The image of a command (-1 when no toolbar button has it).
    int ImageOfCommand(UINT command) const;

    // The position whose caption has `key` as access key; -1 when none has.
    static int FindAccessKey(const std::vector<CString>& captions, TCHAR key);
    // The item a wrapped opening lands on.
    static int WrapIndex(int index, int count);

    // Re-reads the system's menu settings and the menu font and sizes the bar (and its rebar
    // band) to its buttons.
    void UpdateMetrics();
    BOOL IsFlatMenu() const { return m_bFlatMenu; }
    // The system's flat-menu and keyboard-cues settings, as UpdateMetrics reads them (flat
    // menus on, cues off unless changed).
    static void SetSystemMenuSettings(BOOL flatMenu, BOOL keyboardCues);

    // Owner-drawn popup items: the size of an item's label (and accelerator text after a TAB)
    // in the bar's font; the drawing of an item in the flat or classic style.
    void MeasureItem(MEASUREITEMSTRUCT* item);
    // Draws bar button `button` (a child widget of the bar) under flat menus; false when it
    // is not one of the bar's buttons.
    bool PaintButton(QWidget* button);
    void DrawItem(const DRAWITEMSTRUCT* item);

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<CString> Captions() const;
    void NotifyParent(UINT message, WPARAM wParam, LPARAM lParam);
    void RepaintButtons();
    static LRESULT MenuFilterProc(int code, WPARAM wParam, LPARAM lParam);
    // The popup loop's message; TRUE when consumed.
    BOOL OnMenuMessage(const MSG& msg);
    // Closes the open popup to open popup `next` (posted).
    void SwitchTo(int next, BOOL selectFirst);
    BOOL InNestedSubmenu() const;
    // The button under a client point; -1 when none.
    int HitButton(CPoint at) const;
    void OnInitMenuPopup(HMENU popup);
    CString ItemText(UINT id) const;
    void DrawFlatItem(CDC& dc, const DRAWITEMSTRUCT* item, int image);
    void DrawClassicItem(CDC& dc, const DRAWITEMSTRUCT* item, int image);
    void DrawItemText(CDC& dc, const DRAWITEMSTRUCT* item, COLORREF colour, int shift);
    static void DrawCheckMark(CDC& dc, const CRect& box, COLORREF colour);

    static CXMenuBar* s_pTrackingBar;
    static HHOOK s_hMsgHook;

    std::unique_ptr<CMenu> m_pOwnedMenu;
    CMenu* m_pMenu = nullptr;
    int m_nItems = 0;
    int m_nCurrent = -1;
    int m_nHot = -1;
    BOOL m_bSelectFirst = FALSE;
    HWND m_hWndOldFocus = nullptr;
    BOOL m_bShowAccessKeys = TRUE;
    CPoint m_ptMouse{-1, -1};
    BOOL m_bKeepHot = FALSE;
    BOOL m_bSwitching = FALSE;
    BOOL m_bItemOpensSubmenu = FALSE;
    HMENU m_hItemMenu = nullptr;   // the popup holding the highlighted item; null: none
    CXImageList m_xImageList;
    std::vector<UINT> m_arrCommandIds;
    CFont m_font;
    BOOL m_bFlatMenu = FALSE;
    BOOL m_bKeyboardCues = TRUE;
};
