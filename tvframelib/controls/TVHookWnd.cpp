// CTVHookWnd and its map (see TVHookWnd.h).
#include "tvframelib/controls/TVHookWnd.h"


namespace {
constexpr UINT_PTR kSpyTimer = 1;
constexpr UINT kSpyPeriod = 100;
} // namespace

IMPLEMENT_DYNAMIC(CTVHookWnd, CObject)

CTVHookWnd::~CTVHookWnd()
{
    // A destroyed hook left in the chain would be called through a dangling pointer. After
    // RemoveAll the handle is already null, so nothing is unhooked twice.
    if (m_hWndHooked)
        UnhookWindow();
}

void CTVHookWnd::HookWindow(CWnd* window)
{
    // This must precede the change of m_hWndHooked, because KillTimer needs the old window's
    // handle. With no new window the hook simply ends up unhooked.
    RemoveSpy();
    if (m_hWndHooked)
        CTVHookWndMap::GetHookMap().Remove(this);
    m_hWndHooked = nullptr;
    if (!window || !window->m_hWnd)
        return;
    CTVHookWndMap::GetHookMap().Add(window->m_hWnd, this);
    m_hWndHooked = window->m_hWnd;
}

void CTVHookWnd::UnhookWindow()
{
    RemoveSpy();
    if (m_hWndHooked)
        CTVHookWndMap::GetHookMap().Remove(this);
    m_hWndHooked = nullptr;
    m_pOldWndProc = nullptr;
    m_pNext = nullptr;
}

LRESULT CTVHookWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A mouse move reveals the entry at once, but a window normally gets no moves after the mouse
    // has left it, so leaving is noticed by the timer. Either message still travels on down the
    // chain.
    if ((message == WM_TIMER && m_nSpyTimer && wParam == m_nSpyTimer) || (message == WM_MOUSEMOVE && !m_bMouseOver))
        CheckMousePos();
    if (m_pNext)
        return m_pNext->WindowProc(message, wParam, lParam);
    return ::CallWindowProc(m_pOldWndProc, m_hWndHooked, message, wParam, lParam);
}

LRESULT CTVHookWnd::Default()
{
    const MSG* current = CWnd::GetCurrentMessage();
    return current ? WindowProc(current->message, current->wParam, current->lParam) : 0;
}

BOOL CTVHookWnd::InstallSpy()
{
    if (!m_hWndHooked)
        return FALSE;
    m_nSpyTimer = ::SetTimer(m_hWndHooked, kSpyTimer, kSpyPeriod, nullptr);
    return m_nSpyTimer != 0;
}

void CTVHookWnd::RemoveSpy()
{
    if (m_nSpyTimer && m_hWndHooked)
        ::KillTimer(m_hWndHooked, m_nSpyTimer);
    m_nSpyTimer = 0;
    m_bMouseOver = FALSE;
}

void CTVHookWnd::CheckMousePos()
{
    if (!m_hWndHooked)
        return;
    POINT point{0, 0};
    ::GetCursorPos(&point);
    const BOOL over = ::WindowFromPoint(point) == m_hWndHooked;
    // One message is posted per change of state; further timer ticks with the mouse still inside,
    // or still outside, post nothing.
    if (over == m_bMouseOver)
        return;
    m_bMouseOver = over;
    ::PostMessage(m_hWndHooked, over ? WM_SPYMOUSEENTER : WM_SPYMOUSELEAVE, 0, 0);
}

// ---- the map ------------------------------------------------------------------------------------

CTVHookWndMap::CTVHookWndMap()
{
    InitHashTable(10);
}

CTVHookWndMap& CTVHookWndMap::GetHookMap()
{
    static CTVHookWndMap map;
    return map;
}

CTVHookWnd* CTVHookWndMap::Lookup(HWND window)
{
    void* hook = nullptr;
    if (!CMapPtrToPtr::Lookup(window, hook))
        return nullptr;
    return static_cast<CTVHookWnd*>(hook);
}

void CTVHookWndMap::Add(HWND window, CTVHookWnd* hook)
{
    CTVHookWnd* first = Lookup(window);
    hook->m_pNext = first;
    SetAt(window, hook);
    if (first) {
        // By now the window's current procedure is HookWndProc, so the original is copied from the
        // previous head. Taking the current one would make the end of the chain call back into
        // HookWndProc.
        hook->m_pOldWndProc = first->m_pOldWndProc;
        return;
    }
    hook->m_pOldWndProc = tv::SetWindowProc(window, &CTVHookWndMap::HookWndProc);
}

// The window is read from the hook, so this must run before m_hWndHooked is cleared. In a chain A,
// B, C, removing A makes B the map's entry, and removing B links A to C.
void CTVHookWndMap::Remove(CTVHookWnd* hook)
{
    HWND window = hook->m_hWndHooked;
    CTVHookWnd* first = window ? Lookup(window) : nullptr;
    if (!first)
        return;
    if (first == hook) {
        if (hook->m_pNext) {
            SetAt(window, hook->m_pNext);
        } else {
            RemoveKey(window);
            tv::SetWindowProc(window, hook->m_pOldWndProc);
        }
        return;
    }
    for (CTVHookWnd* previous = first; previous->m_pNext; previous = previous->m_pNext) {
        if (previous->m_pNext == hook) {
            previous->m_pNext = hook->m_pNext;
            return;
        }
    }
}

void CTVHookWndMap::RemoveAll(HWND window)
{
    // Each UnhookWindow takes the head out of the map, so the next Lookup finds its successor
    // until none is left. An override that did not call the base version would keep this loop
    // running for ever.
    while (CTVHookWnd* hook = Lookup(window)) {
        const BOOL autoDelete = hook->m_bAutoDelete;
        hook->UnhookWindow();
        if (autoDelete)
            delete hook;
    }
}

LRESULT CTVHookWndMap::HookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CTVHookWndMap& map = GetHookMap();
    CTVHookWnd* hook = map.Lookup(window);
    if (!hook)
        return tv::ObjectWindowProc(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The procedure is copied first, because RemoveAll may delete the hook that holds it.
        const WNDPROC original = hook->m_pOldWndProc;
        map.RemoveAll(window);
        return ::CallWindowProc(original, window, message, wParam, lParam);
    }
    return hook->WindowProc(message, wParam, lParam);
}
