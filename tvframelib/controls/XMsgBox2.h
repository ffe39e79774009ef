// CXMsgBox2: the system message box with its buttons relabelled in Greek.
//
//  1. One box at a time per process: owner, text, title, style, icon and the eight captions
//     (indexed by button id 0-7) are shared by every CXMsgBox2 object.
//  2. The constructor hooks the thread; when the box window is about to be shown, the icon set
//     here replaces the style's, and every button whose id has a caption gets it (by its own
//     id, so a Cancel button keeps a Cancel label).
//     The hook is removed when the box has been answered.
#pragma once

#include "platform/mfc/Hooks.h"
#include "platform/mfc/Wnd.h"

class CXMsgBox2 : public CWnd {
    DECLARE_DYNAMIC(CXMsgBox2)

public:
    CXMsgBox2(CWnd* owner, LPCTSTR text, LPCTSTR title, DWORD style);
    CXMsgBox2(CWnd* owner, const char* text, const char* title, DWORD style)
        : CXMsgBox2(owner, CString(text).GetString(), CString(title).GetString(), style)
    {
    }
    ~CXMsgBox2() override;

    // Ids above 7 are ignored.
    void SetCaptions(UINT id, const CString& caption);
    // The Greek captions of the style's buttons; none for a style with bits above 0xFFFF.
    void SetDefaultCaptions();
    void SetMsgIcon(HICON icon);
    void SetStandardIcon(LPCTSTR name);
    HHOOK InstallHook();
    // Shows the box; the id of the button chosen.
    int MsgBoxEx();

    // The caption of button id (empty when none is set or the id is above 7).
    static CString GetCaption(UINT id);
    static HICON GetMsgIcon();

private:
    static LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam);
    static void Relabel(HWND box);
    static void RemoveHook();
};
