// Radio buttons and group boxes: CRadioHelpers (static functions on windows) and CRadioGroup,
// a group box that sets and reads the automatic radio buttons lying inside its rectangle.
#pragma once

#include "platform/mfc/Controls.h"

constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;

class CRadioHelpers {
public:
    // Tests of a button style's low word as a whole: radio (4, 9), three-state (5, 6),
    // automatic (3, 6, 9).
    static BOOL IsRadioStyle(DWORD style);
    static BOOL Is3StateStyle(DWORD style);
    static BOOL IsAutoStyle(DWORD style);

    // The window's dialog code has the radio-button bit.
    static BOOL IsRadio(CWnd* wnd);
    // The button type is BS_AUTORADIOBUTTON.
    static BOOL IsAutoRadio(CWnd* wnd);
    // A radio that starts a group (WS_GROUP).
    static BOOL IsRadioGroup(CWnd* wnd);
    // The button type is BS_GROUPBOX.
    static BOOL IsGroupBox(CWnd* wnd);
    static void SetAutoRadio(CWnd* wnd, int check);
    // BM_GETCHECK of an automatic radio, else 0.
    static int GetAutoRadio(CWnd* wnd);
    // The first radio of the window's group: walking back through the dialog group items, a
    // radio with WS_GROUP, or the last radio before an item that is not one; null when the
    // walk comes back to the window or stalls.
    static CWnd* FindStartOfRadioGroup(CWnd* wnd);
    // Checks the window (when automatic) and unchecks the other radios of its group.
    static void HitRadioItem(CWnd* wnd);
    // WM_COMMAND (id, notice 0, window) to the window's parent.
    static void TellParentClicked(CWnd* wnd);
    // TellParentClicked for every group box among the window's siblings that overlaps it.
    static void TellGroupClicked(CWnd* wnd);
};

class CRadioGroup : public CButton {
    DECLARE_DYNAMIC(CRadioGroup)

public:
    // Checks the n-th automatic radio (from 1) inside the box and unchecks the others.
    void SetRadio(int n);
    // The number (from 1) of the first checked automatic radio inside the box; 0 for none.
    int GetRadio();
    void UnselectAll();
    // Over the children of `parent` overlapping `rect` that are automatic radios, counted from
    // 1: set mode checks the n-th and unchecks the rest (the count), get mode gives the number
    // of the first checked one (0 for none). 0 for a parent without children.
    static int DoRadioGroup(CWnd* parent, const CRect& rect, BOOL get, int n);

private:
    CRect GroupRect() const;
};
