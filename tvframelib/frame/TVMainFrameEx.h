// CTVMainFrameEx: the main window of an application that uses the framework's feature-pack
// look: the frame of CTVMainFrame with the menu on a menu bar, a caption bar as its
// information bar, the date bar as a bar of its own and no shortcut bar.
//
// Everything of CTVMainFrame holds unless said here: the menu is numbered and gets the window
// pop-up (close all, windows) on the menu bar, the active child is not restored around the
// change; Esc closes the application even with MDI children open; SetInfoBarText always
// answers an empty text; the shortcut-bar command and notices are not answered.
//
// The MDI area shows its windows in tabbed groups. The windows command opens the framework's
// windows dialog (CWindowsDialogEx), not the library's window manager. The date bar's picker
// is put in when the bar's toolbar is reset (the registered toolbar-reset message with the
// bar's resource id), as the framework's toolbars are filled.
#pragma once

#include "tvframelib/controls/XStatusBar.h"
#include "tvframelib/frame/TVMainFrame.h"

constexpr UINT ID_WINDOW_CLOSE_ALL = 32895;
constexpr UINT ID_DATEBAR_EX = 5018;

// The framework's registered message that a toolbar was (re)loaded: wParam its resource id.
UINT ToolbarResetMessage();

class CTVMainFrameEx : public CTVMainFrame {
    DECLARE_DYNAMIC(CTVMainFrameEx)

public:
    CTVMainFrameEx() = default;
    ~CTVMainFrameEx() override;

    // Tabbed groups switched on once the window exists; FALSE when the base fails.
    BOOL LoadFrame(const CString& title, const RECT& rect) override;
    // The date bar 5018; the picker follows through the toolbar-reset message.
    BOOL CreateDateTimeBar();
    // The framework's windows dialog over the MDI client.
    INT_PTR ShowWindowsDialog();
    // The text right-aligned on the caption bar (and the bitmap of `bitmapId` when there is
    // one); always an empty text.
    CString SetInfoBarText(const CString& text, UINT bitmapId = 0);
    CString GetInfoBarText() const;

    void LoadMenuID(UINT menuID) override;
    BOOL OnDateTimeCheck(UINT id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CInfoBarEx m_wndInfoBar;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    CMenu* ReopenMenu() override;
    // On the toolbar-reset message: the date bar's button becomes the date-time picker; 0.
    LRESULT OnToolbarReset(WPARAM resourceId);
};
