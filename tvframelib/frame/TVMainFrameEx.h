// CTVMainFrameEx: the main window of an application that uses the framework's feature-pack
// look: the frame of CTVMainFrame with the menu on a menu bar, a caption bar as its
// information bar, the date bar as a bar of its own and no shortcut bar.
//
// Everything of CTVMainFrame holds unless said here: the menu is numbered and gets the window
// pop-up (close all, windows) on the menu bar, the active child is not restored around the
// change; Esc closes the application even with MDI children open; SetInfoBarText always
// answers an empty text; the shortcut-bar command and notices are not answered.
#pragma once

#include "tvframelib/controls/XStatusBar.h"
#include "tvframelib/frame/TVMainFrame.h"

constexpr UINT ID_WINDOW_CLOSE_ALL = 32895;
constexpr UINT ID_DATEBAR_EX = 5018;

class CTVMainFrameEx : public CTVMainFrame {
    DECLARE_DYNAMIC(CTVMainFrameEx)

public:
    CTVMainFrameEx() = default;
    ~CTVMainFrameEx() override;

    BOOL CreateDateTimeBar();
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
};
