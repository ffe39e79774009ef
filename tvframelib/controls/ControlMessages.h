// The data-entry protocol of the library's controls, and the constants the controls share.
//
// A data-entry control talks to the dialog that holds it only through the messages below;
// every one is sent (never posted), so the control knows the answer before it goes on.
//
//  1. The owner dialog of a control is its parent, or its parent's parent when the control
//     sits in a child pane or group window (CInitXCtrls::m_bOwnerIsParent 0). It is found at
//     the moment of use, never cached. WM_CTRLFOCUSISLOST alone goes to the direct parent.
//  2. An owner that does not handle a message answers 0: a refused move, idle id 0.
//  3. 0x804A and 0x8030 have a second meaning elsewhere (the main frame's menu re-open, the
//     report list's page request); the receiver tells them apart by who sends.
#pragma once

#include "platform/mfc/CalendarControls.h"
#include "platform/mfc/Messages.h"

// ---- the data-entry protocol --------------------------------------------------------------
// wParam the control's window, lParam 1 forwards / 0 backwards; nonzero answer: may leave.
constexpr UINT WM_CTRLLOSTFOCUS = 0x800D;
// To the direct parent as the last step of losing the focus; wParam the control's window.
constexpr UINT WM_CTRLFOCUSISLOST = 0x800E;
// wParam 1, lParam the control's window; the owner marks itself modified.
constexpr UINT WM_SETMODIFIED = 0x8010;
// wParam 0, lParam a CString* with the prompt (valid during the call).
constexpr UINT WM_SETSTATUSMSG = 0x801E;
// wParam the idle message id; the answer is the owner's previous idle id.
constexpr UINT WM_SETIDLEMESSAGE = 0x8362;
// wParam 1, lParam 0: a check box, button or date-time control changed its value.
constexpr UINT WM_CTRLCHANGED = 0x804A;
// wParam the edit's window, lParam a CString* with its text; nonzero: take the string back.
constexpr UINT WM_CTRLENTER = 0x8030;
// WM_NOTIFY code of the masked edit's leave notification (record NMXEDIT).
constexpr UINT XEN_KILLFOCUS = 0x8011;

// The XEN_KILLFOCUS record; the owner answers by changing its fields.
struct NMXEDIT {
    NMHDR hdr;
    int bValid;      // sent 1; 0 rejects the value
    int bValidate;   // sent 1; 0 skips the edit's own validation
    int nCaretPos;   // sent 0; where the caret goes when the edit takes the focus back
};

// Modifier bits of CInitXCtrls::m_nKeyState.
constexpr DWORD TVKS_SHIFT = 1;
constexpr DWORD TVKS_CTRL = 2;
constexpr DWORD TVKS_ALT = 4;

// ---- mask flags of the masked edit (CXEdit::m_dwMask) ---------------------------------------
constexpr DWORD XMF_SELECT = 0x1;       // @S @N @R @E: select all on focus
constexpr DWORD XMF_UPPER = 0x2;        // @!
constexpr DWORD XMF_GREEK = 0x8;        // @G @E: locale separators / Latin keys to Greek
constexpr DWORD XMF_NUMERIC = 0x10;     // @N @R @E
constexpr DWORD XMF_DATE = 0x20;        // @D
constexpr DWORD XMF_TIME = 0x40;        // @T
constexpr DWORD XMF_DECIMAL = 0x80;     // the numeric mask has a decimal point
constexpr DWORD XMF_LATIN = 0x100;      // @U: Greek keys to Latin
constexpr DWORD XMF_FILE = 0x200;       // @F
constexpr DWORD XMF_FOLDER = 0x400;     // @backslash
constexpr DWORD XMF_DATALINK = 0x800;   // @L
constexpr DWORD XMF_CUSTOM = 0x1000;    // @P
constexpr DWORD XMF_FILE2 = 0x2000;     // @W

// ---- browse values (CXEdit::SetFlags / GetFlags) --------------------------------------------
constexpr DWORD XBV_FILE = 0x1;
constexpr DWORD XBV_FOLDER = 0x2;
constexpr DWORD XBV_FOLDER_EXTRA = 0x4;
constexpr DWORD XBV_FIRST_CALL = 0x8;
constexpr DWORD XBV_DATALINK = 0x10;
constexpr DWORD XBV_CUSTOM = 0x20;
constexpr DWORD XBV_FILE2 = 0x40;
constexpr DWORD XBV_CALENDAR = 0x80;

// ---- the drop-down calendar ------------------------------------------------------------------
// Close request of the calendar to its edit (posted on a click outside or deactivation).
constexpr UINT WM_CLOSECALENDAR = WM_USER + 5;
constexpr UINT IDC_XEDIT_CALENDAR = 103;

// ---- validator kinds (CValidator::GetValidatorType) ------------------------------------------
constexpr unsigned long XVT_BASE = 1;
constexpr unsigned long XVT_PICTURE = 4;
constexpr unsigned long XVT_FILTER = 8;
constexpr unsigned long XVT_RANGE = 16;
constexpr unsigned long XVT_DATE = 17;

// Catalogue numbers (table "GENERAL") of the date validator's messages.
constexpr UINT IDM_DATE_FROM_AFTER_TO = 29;
constexpr UINT IDM_DATE_INVALID = 30;
// The "from" date's own message: the same number would show the plain invalid-date text.
constexpr UINT IDM_DATE_FROM_INVALID = 23000;

// Windows messages the edit handles that the window layer does not name.
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
