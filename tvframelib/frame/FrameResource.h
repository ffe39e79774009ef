// Resource ids of the frames subsystem's own resources (tvframelib/res/Frame.rc), readable by
// the resource compiler and by C++.
#pragma once

#define IDI_TVDIALOG_RC 5000
#define IDR_TV_ACCEL_LIST 5007
#define IDR_TV_ACCEL_RECORD 5008
#define IDR_TV_ACCEL_TABS 5009
#define IDR_TV_ACCEL_F8 5011
#define IDR_TV_ACCEL_PRINT 5012
#define IDR_TV_ACCEL_COMPANIES 5013
#define IDR_TVDEFMENU_RC 5010        // the record menu of forms and lookup dialogs (res/RecordMenu.rc)
#define IDR_TVDEFTOOLBAR_RC 5041     // the record toolbar and its bitmap

#define ID_TARVO_NEW_RC 60672
#define ID_TARVO_OPEN_RC 60673
#define ID_TARVO_VIEW_RC 60674
#define ID_TARVO_REFRESH_RC 60675
#define ID_TARVO_DELETE_RC 60679
#define ID_TARVO_DELETEALL_RC 60680
#define ID_TARVO_NEXTTAB_RC 60681
#define ID_TARVO_PREVTAB_RC 60682
#define ID_TARVO_PRINT_RC 60684
#define ID_TARVO_FIND_RC 60691
#define ID_TARVO_SPECIALVIEW_RC 60693
#define ID_TARVO_ALTE_RC 60705
#define ID_TARVO_FILTER_RC 60721
#define ID_TARVO_F6_RC 33337
#define ID_TARVO_F8_RC 33395
#define ID_TARVO_F10_RC 60685
#define ID_FILE_PRINT_SETUP_RC 57606
#define ID_TV_HELP_RC 9
