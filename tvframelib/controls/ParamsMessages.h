// Messages, placeholders and catalogue numbers of the code-entry fields (params/GetPrmEditCtrl.h)
// and their checks. They sit with the controls' protocol so that the lists that host a field
// speak it too.
#pragma once

#include "platform/mfc/Messages.h"

// Sent by a code-entry field to its parent (SendMessage).
constexpr UINT WM_PRM_GETTEXT = WM_APP + 0x2A;   // wParam field HWND, lParam CString* the entry: the parent may rewrite it
constexpr UINT WM_PRM_BROWSE = WM_APP + 0x2E;    // to the field: open the lookup (wParam, lParam unused; result 0)
constexpr UINT WM_PRM_NOTVALID = WM_APP + 0x34;  // wParam field HWND: the code is not valid; nonzero: the parent dealt with it
constexpr UINT WM_PRM_NOPREFIX = WM_APP + 0x35;  // wParam field HWND: no row begins with the entry
constexpr UINT WM_PRM_SQLVARS = WM_APP + 0x3D;   // wParam field object, lParam key field name (const CString*)
constexpr UINT WM_PRM_VALIDATED = WM_APP + 0x3E; // wParam field object, lParam BOOL* the result: the parent may change it
constexpr UINT WM_PRM_ROWFOUND = WM_APP + 0x3F;  // wParam field object, lParam CGenData* on the matching row

// Sent by a field in in-place mode to the in-place panel's host window (wParam 0, lParam 0), in
// this order, when the edit ends (Esc, or a completed leave on a panel whose leave ends the edit).
constexpr UINT WM_PRM_INPLACE_END = WM_USER + 203;    // 1227
constexpr UINT WM_PRM_INPLACE_CLOSE = WM_USER + 202;  // 1226

// Markers in the query templates of a code-entry field.
//   value:      where the entered code goes; in the check template it stands for the members of an
//               IN list (one bound parameter per code), in the prefix template for one parameter
//   key field:  in list mode, the field of the list's search column
//   bound:      the bound field's name and the value it must have
#define PRM_SQL_VALUE "_@VALUE"
#define PRM_SQL_KFIELD "_@KFIELD"
#define PRM_SQL_BFIELD "_@BFIELD"
#define PRM_SQL_BVALUE "_@BVALUE"
