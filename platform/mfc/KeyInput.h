// Synthesised keyboard input (keybd_event, SendInput).
//
//  1. A synthesised key goes where typed input goes: WM_KEYDOWN or WM_KEYUP is posted to the
//     calling thread's focus window (the active window when nothing has the focus), behind the
//     messages already queued, with the lParam a keyboard driver gives (repeat count 1, the
//     scan code, the extended bit, and the previous-state and transition bits of a release).
//  2. A popup menu that starts tracking takes the key messages waiting in its thread's queue
//     into its own loop, as the system's menu loop reads its input: a Down posted just before
//     TrackPopupMenu opens the menu with its first item highlighted, and never reaches the
//     window that had the focus.
//  3. Only virtual-key input is synthesised here; SendInput stops at the first entry of another
//     kind (mouse, hardware, a Unicode character) and answers how many entries it inserted.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/win32/WinTypes.h"

#include <vector>

constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
constexpr DWORD KEYEVENTF_UNICODE = 0x0004;
constexpr DWORD KEYEVENTF_SCANCODE = 0x0008;

constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD INPUT_KEYBOARD = 1;
constexpr DWORD INPUT_HARDWARE = 2;

struct KEYBDINPUT {
    WORD wVk = 0;
    WORD wScan = 0;
    DWORD dwFlags = 0;
    DWORD time = 0;
    ULONG_PTR dwExtraInfo = 0;
};

struct INPUT {
    DWORD type = INPUT_KEYBOARD;
    KEYBDINPUT ki;
};
using LPINPUT = INPUT*;

// One key press (or release with KEYEVENTF_KEYUP) of virtual key `vk`.
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);
// Inserts `count` inputs in order; the number inserted, 0 when `size` is not sizeof(INPUT) or
// `inputs` is null.
UINT SendInput(UINT count, LPINPUT inputs, int size);

namespace tv {
// Removes and returns the key messages (WM_KEYFIRST..WM_KEYLAST) posted to the calling
// thread's queue, in order; other posted messages stay where they are.
std::vector<MSG> TakePostedKeys();
} // namespace tv
