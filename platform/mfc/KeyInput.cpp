// Synthesised keyboard input (see KeyInput.h).
#include "platform/mfc/KeyInput.h"

#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndPrivate.h"

#include <mutex>

namespace {

constexpr UINT kKeyFirst = 0x0100; // WM_KEYFIRST
constexpr UINT kKeyLast = 0x0109;  // WM_KEYLAST

// The lParam of a key message: repeat count 1, scan code, extended bit; a release also has
// the previous-state and transition bits.
LPARAM KeyLParam(WORD scan, DWORD flags)
{
    DWORD bits = 1u | (static_cast<DWORD>(scan & 0xFF) << 16);
    if (flags & KEYEVENTF_EXTENDEDKEY)
        bits |= 1u << 24;
    if (flags & KEYEVENTF_KEYUP)
        bits |= (1u << 30) | (1u << 31);
    return static_cast<LPARAM>(bits);
}

// The window that typed input reaches now: the focus, else the active window.
HWND InputTarget()
{
    if (HWND focus = ::GetFocus())
        return focus;
    CWnd* active = CWnd::GetActiveWindow();
    return active ? active->GetSafeHwnd() : nullptr;
}

void PostKey(WORD vk, WORD scan, DWORD flags)
{
    const HWND target = InputTarget();
    if (!target)
        return; // no window of this program takes input: the key is lost, as on Windows
    const UINT message = (flags & KEYEVENTF_KEYUP) ? WM_KEYUP : WM_KEYDOWN;
    ::PostMessage(target, message, vk, KeyLParam(scan, flags));
}

} // namespace

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR)
{
    PostKey(vk, scan, flags);
}

UINT SendInput(UINT count, LPINPUT inputs, int size)
{
    if (!inputs || size != static_cast<int>(sizeof(INPUT)))
        return 0;
    UINT inserted = 0;
    for (; inserted < count; ++inserted) {
        const INPUT& input = inputs[inserted];
        if (input.type != INPUT_KEYBOARD || (input.ki.dwFlags & KEYEVENTF_UNICODE))
            break;
        PostKey(input.ki.wVk, input.ki.wScan, input.ki.dwFlags);
    }
    return inserted;
}

namespace tv {

std::vector<MSG> TakePostedKeys()
{
    std::vector<MSG> keys;
    auto self = CurrentQueue();
    std::lock_guard<std::mutex> lock(self->mutex);
    for (auto it = self->posted.begin(); it != self->posted.end();) {
        if (it->hwnd && it->message >= kKeyFirst && it->message <= kKeyLast) {
            keys.push_back(*it);
            it = self->posted.erase(it);
        } else {
            ++it;
        }
    }
    return keys;
}

} // namespace tv
