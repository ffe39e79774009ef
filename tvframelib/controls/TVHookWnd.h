// CTVHookWnd: lets an object that is not a window's own class see every message of that
// window first, by putting a common procedure in place of the window's own.
//
//  1. Hooks of one window form a chain, newest first; the window's procedure is replaced once,
//     when the first hook comes, and put back when the last one goes. Every hook of the chain
//     knows that original procedure.
//  2. A hook may be removed in any order; the others keep working.
//  3. When the window is destroyed (WM_NCDESTROY) every hook is taken off (and deleted when
//     it auto-deletes) before the original procedure gets WM_NCDESTROY.
//  4. The spy posts WM_SPYMOUSEENTER / WM_SPYMOUSELEAVE to the window when the mouse comes
//     over it or leaves it; a child window under the mouse counts as outside.
//  5. Hooks are attached, detached and called on the thread that owns the windows.
#pragma once

#include "platform/mfc/CollectionsMap.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndProc.h"

constexpr UINT WM_SPYMOUSEENTER = 0x808A;
constexpr UINT WM_SPYMOUSELEAVE = 0x808B;

class CTVHookWnd : public CObject {
    DECLARE_DYNAMIC(CTVHookWnd)

public:
    CTVHookWnd() = default;
    ~CTVHookWnd() override;
    CTVHookWnd(const CTVHookWnd&) = delete;
    CTVHookWnd& operator=(const CTVHookWnd&) = delete;

    // Sees the message first; an override passes it on with the base version or Default().
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Puts the hook at the head of the window's chain (a hooked hook moves to the new window).
    virtual void HookWindow(CWnd* window);
    virtual void UnhookWindow();
    // FALSE when not hooked; otherwise a 100 ms timer (id 1) on the window.
    virtual BOOL InstallSpy();
    virtual void RemoveSpy();
    // The message being handled now, passed on.
    LRESULT Default();
    void CheckMousePos();

    BOOL IsHooked() const { return m_hWndHooked != nullptr; }
    BOOL IsSpyInstalled() const { return m_nSpyTimer != 0; }
    BOOL IsMouseOver() const { return m_bMouseOver; }
    HWND GetHookedHwnd() const { return m_hWndHooked; }
    CWnd* GetHookedWnd() const { return CWnd::FromHandle(m_hWndHooked); }

    BOOL m_bAutoDelete = FALSE;

private:
    friend class CTVHookWndMap;
    HWND m_hWndHooked = nullptr;
    WNDPROC m_pOldWndProc = nullptr;
    CTVHookWnd* m_pNext = nullptr;
    UINT_PTR m_nSpyTimer = 0;
    BOOL m_bMouseOver = FALSE;
};

// The process-wide map from a window to the first hook of its chain.
class CTVHookWndMap : private CMapPtrToPtr {
public:
    static CTVHookWndMap& GetHookMap();
    CTVHookWnd* Lookup(HWND window);
    void Add(HWND window, CTVHookWnd* hook);
    void Remove(CTVHookWnd* hook);
    void RemoveAll(HWND window);

private:
    CTVHookWndMap();
    static LRESULT HookWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
