// The message records (MSG, NMHDR, CREATESTRUCT, MINMAXINFO) and the functions on window
// handles, with the numbers they carry (message numbers, notification codes, virtual-key codes
// and window styles, in platform/win32/WinUser.h).
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/System.h"

// ---- records -----------------------------------------------------------------------------
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// The header of every WM_NOTIFY record.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    LPCTSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// The framework's layout request to the control bars of a window (lParam: AFX_SIZEPARENTPARAMS).
constexpr UINT WM_SIZEPARENT = 0x0361;

// ---- functions on window handles ---------------------------------------------------------
// The handler's result; 0 when the window does not exist (or has gone while waiting). A send
// to a window of another thread blocks until that thread has handled it; meanwhile messages
// sent to the calling thread are handled, as on Windows.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message on the window's thread. FALSE when the window does not exist.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a thread message (hwnd 0). FALSE when no thread of that id has a message queue.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Ends the calling thread's message loop with `exitCode`.
void PostQuitMessage(int exitCode);
// A process-wide message number in 0xC000..0xFFFF, the same for the same name (case-insensitive);
// 0 for an empty name or when the range is used up.
UINT RegisterWindowMessage(LPCTSTR name);
UINT RegisterWindowMessage(const char* name);
BOOL IsWindow(HWND hwnd);
// The id of the thread that created the window, 0 for no window.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId = nullptr);
// Timers: a window timer posts WM_TIMER (wParam the id) to its window; a thread timer
// (hwnd 0) gets a new id and posts WM_TIMER to the thread, or calls `proc` when one is given.
// 0 when the window does not exist or the time is not positive.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// FALSE when no such timer runs.
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Dispatches one message to its window (or thread-timer callback); its result.
LRESULT DispatchMessage(const MSG* msg);
// Handles the calling thread's queued and sent messages and Qt events that are due; returns
// FALSE once WM_QUIT has been taken from the queue (then *exitCode holds its wParam).
BOOL PumpWaitingMessages(int* exitCode = nullptr);
// Key state as GetKeyState: the high bit (a negative value) while the key is down.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
DWORD GetMessageTime();
// Sends WM_COMMAND (HIWORD 1) to `hwnd` when the key message matches an entry of an accelerator
// table from LoadAccelerators; nonzero then, 0 for any other message or handle.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
