// Window procedures: a window's messages go to its object's WindowProc unless a procedure has
// been put in its place with SetWindowLongPtr(GWLP_WNDPROC), as a subclassing hook does.
//
//  1. GetWindowLongPtr(GWLP_WNDPROC) gives the procedure in place: the one set last, or the
//     layer's object procedure when none was set. Setting the object procedure (or null)
//     puts the window back to its own handling.
//  2. The procedure in place sees every message: sent, posted, and those the layer makes from
//     Qt events, WM_NCDESTROY included.
#pragma once

#include "platform/mfc/Messages.h"

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_WNDPROC = -4;

// Calls `proc` with the message; 0 for a null procedure.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace tv {
// The procedure in place for the window (the object procedure when none was set); null for no
// window.
WNDPROC GetWindowProc(HWND hwnd);
// Puts `proc` in place (null: the object procedure); the procedure it replaces, null for no
// window.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
// The layer's own procedure: the window's object handles the message.
LRESULT ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace tv

// The mouse pointer in screen coordinates; FALSE for a null point.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
// The innermost window at a screen point (a child control rather than its dialog); null when
// no window of the process is there.
HWND WindowFromPoint(POINT point);
