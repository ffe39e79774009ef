// Ids shared by the dialogs, record dialogs and forms of the frames subsystem: record and
// function-key commands (shared with menus, accelerators, toolbars and the rights table),
// private messages, record modes, rights entities and the library's own resource ids.
#pragma once

#include "platform/win32/WinTypes.h"
// The record commands the toolbar itself knows (ID_TARVO_NEW, _DELETE, _PRINT, _FIND, ...).
#include "tvframelib/controls/XToolBar.h"

// ---- record commands the toolbar does not name ---------------------------------------------------------------------------
constexpr UINT ID_TARVO_NEXTTAB = 60681;
constexpr UINT ID_TARVO_PREVTAB = 60682;
constexpr UINT ID_TARVO_SPECIALVIEW = 60693;

// ---- function-key commands ---------------------------------------------------------------------
constexpr UINT ID_TARVO_F3 = 33691;
constexpr UINT ID_TARVO_F4 = 33373;
constexpr UINT ID_TARVO_F5 = 33393;
constexpr UINT ID_TARVO_F6 = 33337;
constexpr UINT ID_TARVO_F7 = 33394;
constexpr UINT ID_TARVO_F8 = 33395;
constexpr UINT ID_TARVO_F9 = 33354;
constexpr UINT ID_TARVO_F12 = 60717;

// ---- private messages --------------------------------------------------------------------------
// From a closing registered dialog or form to the window that opened it; wParam the closing object.
constexpr UINT WM_MDIDIALOGCLOSED = 0x8044;
// From a lookup dialog or the record-editing mixin to its owner when initialisation ended.
constexpr UINT WM_INITDLGENDED = 0x8012;

// ---- record modes (bits) -----------------------------------------------------------------------
constexpr int TV_MODE_NEW = 1;
constexpr int TV_MODE_DELETE = 2;
constexpr int TV_MODE_MODIFY = 4;
constexpr int TV_MODE_VIEW = 8;

// ---- entities of the rights table --------------------------------------------------------------
constexpr int TV_ENTITY_NO_MENU = 30;
constexpr int TV_ENTITY_RECORD_DIALOG = 31;
constexpr int TV_ENTITY_NO_MENU2 = 32;
constexpr int TV_ENTITY_ADMIN = 33;

// ---- library resources -------------------------------------------------------------------------
constexpr UINT IDI_TVDIALOG = 5000;     // the dialogs' icon
constexpr UINT IDR_TVDEFMENU = 5010;    // the forms' default menu
constexpr UINT IDR_TVDEFTOOLBAR = 5041; // the forms' default toolbar
// The system-menu item of the rights editor.
constexpr UINT ID_TV_SECURITY = 16;
// Command ids below this are the dialogs' own; system commands start here.
constexpr UINT TV_FIRST_SYSCOMMAND = 61440;
