// Resource ids of the list form view and of the forms' default menu and toolbar
// (tvframelib/res/ListForm.rc), readable by the resource compiler and by C++.
#pragma once

#define IDD_TVFORMLISTVIEW 11483
#define IDC_TVFORMLIST_GRID 34012
#define IDC_TVFORMLIST_SYNCHRO 1011

// The forms' default menu and toolbar (the same numbers as IDR_TVDEFMENU and IDR_TVDEFTOOLBAR).
#define IDR_TVDEFMENU_RC 5010
#define IDR_TVDEFTOOLBAR_RC 5041

#define ID_TARVO_OPEN_RC 60673
#define ID_TARVO_VIEW_RC 60674
#define ID_TARVO_REFRESH_RC 60675
