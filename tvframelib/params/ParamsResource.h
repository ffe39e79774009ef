// Resource ids of the lookup dialogs and the saved screen criteria (res/Params.rc).
#pragma once

#define IDD_GETPRM_DLG 155          // the lookup dialog's default template
#define IDC_GETPRM_GRID 34012       // its grid
#define IDC_GETPRM_COMPANION 1011   // the narrow companion list at the grid's left edge

// Saved screen criteria: the commands, their bitmaps and the catalogue's texts.
#define ID_CRIT_SAVE 60723          // save over the loaded set (Ctrl+W)
#define ID_CRIT_SAVEAS 60724        // save as a new set (Alt+W)
#define ID_CRIT_BROWSE 60725        // choose a saved set (Ctrl+E)
#define IDB_CRIT_SAVE 224
#define IDB_CRIT_BROWSE 225
#define IDB_CRIT_SAVEAS 226
