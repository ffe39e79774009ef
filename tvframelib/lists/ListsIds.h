// Message numbers, command ids and control ids of the lists.
#pragma once

#include "platform/mfc/Messages.h"

// Report list to its parent (always sent).
constexpr UINT WM_GLL_KEYFIRST = WM_APP + 0x0F;     // every key press, first; nonzero: handled
constexpr UINT WM_GLL_WIDTHCHNG = WM_APP + 0x13;    // proposed list width, extra width per column
constexpr UINT WM_GLL_KEY = WM_APP + 0x1F;          // key press not taken; nonzero: handled
constexpr UINT WM_GLL_KEYDONE = WM_APP + 0x2D;      // the list handled a key itself
constexpr UINT WM_GLL_LOADPAGE = WM_APP + 0x30;     // page request: key, 1 forward / 0 backward
constexpr UINT WM_GLL_ITEMCHANGED = WM_APP + 0x38;  // every item change: NMLISTVIEW*, result*
constexpr UINT WM_GLL_ROWCOLOR = WM_APP + 0x49;     // row, column; nonzero: use the row colours

// Record commands the list sends to its parent.
constexpr UINT ID_RECORD_NEW = 60672;
constexpr UINT ID_RECORD_OPEN = 60673;
constexpr UINT ID_RECORD_REFRESH = 60675;
constexpr UINT ID_RECORD_DELETE = 60679;
constexpr UINT ID_RECORD_DELETEALL = 60680;
constexpr UINT ID_RECORD_PRINT = 60684;
constexpr UINT ID_RECORD_FIND = 60691;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;

// The in-place cell editors' control id.
constexpr UINT IDC_INPLACE_EDITOR = 3000;

// Start keys of a cell edit.
constexpr WORD GLL_KEY_EDIT = 0x24;     // "$": an existing row
constexpr WORD GLL_KEY_INSERT = 0x2D;   // "-": a new row

// Print dialog templates of the library.
constexpr UINT IDD_GLPRINT = 1538;
constexpr UINT IDD_GLPRINTSETUP = 1539;
constexpr UINT IDD_GLPAGESETUP = 1546;

// Grid editors of the editable list to the list and to their owner window (sent).
constexpr UINT WM_GRD_FIELDKEY = WM_APP + 0x37;     // editor window, field name (const TCHAR*): F10
