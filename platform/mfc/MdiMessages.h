// The messages of the MDI client area and their arguments. The client window itself belongs to
// the program (it is a window of class "MDICLIENT"); the layer only passes a child's system
// commands to it (maximise and restore of an MDI child go through its client) and tells it what
// happens to a child that the client must follow (WM_MDICHILDNOTIFY).
#pragma once

#include "platform/win32/WinUser.h"

constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;
constexpr WPARAM MDITILE_VERTICAL = 0x0000;
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;

// Sent by the window layer to an MDI client about one of its children, as the system's MDI
// child procedure informs its client; private to the class "MDICLIENT". wParam says what
// happened: WM_SETTEXT (the child's title changed), WM_SIZE (it was sized, maximised,
// minimised or restored), WM_DESTROY (it is about to be destroyed and is still one of the
// client's children). lParam is the child. The answer is not used.
constexpr UINT WM_MDICHILDNOTIFY = WM_USER + 0x0222;
