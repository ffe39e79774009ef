// CMdiClient: the MDI client area of a main frame, the window that holds the MDI child frames
// and answers the MDI messages (activate, restore, get active, cascade, tile) as the system's
// MDI client does.
//
// Invariants:
//  1. The MDI children are the client's direct child windows, in z-order (the first is on top).
//  2. The active child is the last one activated that still exists, else the top one; none
//     when the client has no child.
//  3. Cascade and tile arrange the visible children that are not minimised; minimised children
//     keep their place in a row along the bottom edge.
#pragma once

#include "platform/mfc/Wnd.h"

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

class CMdiClient : public CWnd {
public:
    // Creates the client window filling `parent`'s client area.
    BOOL CreateClient(CWnd* parent, UINT id);
    // The MDI children in z-order.
    std::vector<CWnd*> Children() const;
    // Height of the row of a minimised child.
    static constexpr int kIconicHeight = 24;
    static constexpr int kIconicWidth = 160;

    // Ids of the window list in the window menu: a child each from kFirstChildId, and the
    // "more windows" item after the ninth.
    static constexpr UINT kFirstChildId = 0xFF00;
    static constexpr UINT kMoreWindowsId = 0xFF09;
    static constexpr int kListedChildren = 9;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RefreshWindowList();

    CWnd* Active() const;
    void Activate(CWnd* child);
    void Cascade();
    void Tile(BOOL horizontal);
    void PlaceIconic();

    HWND m_hActive = nullptr;
    HMENU m_hListMenu = nullptr;
};
