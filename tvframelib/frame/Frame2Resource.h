// Resource ids of the main frame, the shortcut bar and the window manager.
#pragma once

#define IDD_WINDOW_MANAGER      130
#define IDC_WINDOWLIST          1000
#define IDC_ACTIVATE            3
#define IDC_SAVE                5
#define IDC_CLOSEWINDOWS        6
#define IDC_CASCADE             1095
#define IDC_TILEHORZ            1017
#define IDC_TILEVERT            32892
#define IDC_MINIMIZE            1091

#define IDB_TVLOGO              130
#define IDS_WINDOWS_ITEM        61582

#define IDR_TVDATEBAR           5018
#define ID_TVDATETIME           60729
#define ID_VIEW_DATEBAR         60692
