// Window hooks of a thread (SetWindowsHookEx with a thread id).
//
//  1. Hooks are kept per thread and per kind; the newest hook of a chain is called first and
//     passes an event on with CallNextHookEx.
//  2. A hook procedure may remove itself (or others) while it runs; CallNextHookEx then goes on
//     with the hook that followed it when it was called.
//  3. Only thread hooks exist here: a global hook (thread id 0) is refused. The window layer
//     calls the WH_CBT chain of the thread that creates and activates a message box, with
//     HCBT_CREATEWND for the box and HCBT_ACTIVATE when it is about to be shown.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/win32/WinTypes.h"

TV_DECLARE_HANDLE(HHOOK);

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

constexpr int WH_MSGFILTER = -1;
constexpr int WH_CBT = 5;

// Codes of the WH_MSGFILTER chain: the loop the message belongs to.
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MENU = 2;

constexpr int HCBT_MOVESIZE = 0;
constexpr int HCBT_MINMAX = 1;
constexpr int HCBT_QS = 2;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CLICKSKIPPED = 6;
constexpr int HCBT_KEYSKIPPED = 7;
constexpr int HCBT_SYSCOMMAND = 8;
constexpr int HCBT_SETFOCUS = 9;

// lParam of HCBT_CREATEWND.
struct CBT_CREATEWND {
    CREATESTRUCT* lpcs = nullptr;
    HWND hwndInsertAfter = nullptr;
};

// lParam of HCBT_ACTIVATE.
struct CBTACTIVATESTRUCT {
    BOOL fMouse = FALSE;
    HWND hWndActive = nullptr;   // the window active before
};

// Installs `proc` at the head of the `kind` chain of thread `threadId`; the hook handle, or
// null for a null procedure, thread id 0 (global hooks) or a kind other than WH_CBT and
// WH_MSGFILTER. A WH_MSGFILTER hook sees the messages of a popup menu's loop (MSGF_MENU, lParam
// a MSG*); a non-zero answer consumes the message.
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
// Removes a hook; FALSE when the handle is not an installed hook.
BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes an event to the hook after the one that is running; 0 when there is none.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace tv {
// Calls the `kind` chain of the calling thread; 0 when it has no hook.
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
// True when the calling thread has a hook of that kind.
bool HasHooks(int kind);
} // namespace tv
