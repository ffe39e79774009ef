// Resource ids of OrderDialer's resource script (OrderDialer.rc); the program's other numbers
// are in orderdialer/OrderDialerIds.h, which includes this file.
#pragma once

#define IDD_ABOUTBOX                    100
#define IDS_ABOUTBOX                    101
// The same 103 as IDD_ORDERDIALER_DIALOG below. They do not clash because resources are looked up
// by type and number together, and this one is not a dialog template.
#define IDP_SOCKETS_INIT_FAILED         103
#define IDD_ORDERDIALER_DIALOG          103
#define IDR_MAINFRAME                   128

// Dialog templates
#define IDD_DIALUP_PHONE                129
// 130 is also IDR_MAIN_MENU. A new dialog id has to be unique among the dialog templates, not
// among the menus and icons.
#define IDD_DIALUP_TCPIP                130
#define IDD_DIALUP_DEVICE               131
#define IDD_DIALUP_OPTIONS              132
#define IDD_MODE_MENU                   133
#define IDD_HISTORY_PAGE                134
#define IDD_DIALUP_USER                 135
#define IDD_DIALUP_SETUP                136
#define IDD_CONFIGURATION_PAGE          137
#define IDD_TRACE_PAGE                  138
#define IDD_STATISTICS_PAGE             139
// Numbers here are not consecutive: 140 is left out among the dialogs but used by the icon
// IDI_STATE_OFF, while 141 serves both this dialog and IDI_STATE_IDLE.
#define IDD_AVAILABILITY                141

// Menus and the toolbar
#define IDR_MAIN_MENU                   130
#define IDR_TOOLBAR                     131
#define IDR_INFOBAR_MENU                132
#define IDR_TRAY_MENU                   133
// CTracePage::OnContextMenu loads this with LoadMenu, so 134 is searched among the menus and does
// not meet IDD_HISTORY_PAGE or IDI_PAGE_HISTORY, which have the same value.
#define IDR_TRACE_MENU                  134

// Icons: the page selector's, the status bar's states, the availability legend's
#define IDI_PAGE_HISTORY                134
#define IDI_PAGE_SETTINGS               135
#define IDI_PAGE_TRACE                  136
#define IDI_PAGE_STATISTICS             137
#define IDI_STATE_OFF                   140
#define IDI_STATE_IDLE                  141
#define IDI_STATE_ON                    142
#define IDI_AVAIL_NONE                  154
#define IDI_AVAIL_FULL                  155
#define IDI_AVAIL_PART                  156
#define IDI_AVAIL_UNKNOWN               157

// Commands
#define ID_MODE_MENU                    32771
// WM_COMMAND carries just the number, so command ids must differ from one another across every
// menu and toolbar that reaches the same window.
#define ID_EXCHANGE_BEGIN               32772
#define ID_EXCHANGE_END                 32773
#define ID_APP_EXIT_DIALOG              32774
#define ID_ABOUT                        32775
#define ID_VIEW_TRACE                   32776
#define ID_VIEW_SETTINGS                32777
// Handled by CTracePage::OnClear through that page's message map.
#define ID_TRACE_CLEAR                  32778
#define ID_VIEW_STATISTICS              32779
#define ID_VIEW_HISTORY                 32781
// This value and ID_HELP_ABOUT lie at 0xE000 and above, the range MFC keeps for its standard
// commands, unlike the block from 32771. CTracePage::OnSave handles this one.
#define ID_FILE_SAVE_TRACE              57603
// A different number from ID_ABOUT (32775), so a handler mapped to one does not answer the other.
#define ID_HELP_ABOUT                   57664

// Main dialog controls
#define IDC_PAGE_PLACEHOLDER            1001
// Control ids need to be unique only within one dialog: 1002 is also IDC_MODE_BUTTON3 in the mode
// menu.
#define IDC_PAGE_SELECTOR               1002
#define IDC_SEPARATOR                   1008
#define IDC_CAPTION_BAR                 1009

// Mode menu controls
#define IDC_MODE_BUTTON1                1000
#define IDC_MODE_BUTTON2                1001
#define IDC_MODE_BUTTON3                1002
#define IDC_MODE_BUTTON4                1003
#define IDC_MODE_CANCEL                 1004
// The buttons cannot be computed as 1000 plus an index: the fifth would give 1004, which is
// IDC_MODE_CANCEL. The fifth is 1005 and the sixth 1015.
#define IDC_MODE_BUTTON5                1005
#define IDC_MODE_HEADING                1014
#define IDC_MODE_BUTTON6                1015

// Pages
#define IDC_TRACE_LIST                  1000
// The list ids differ from page to page, and 1007 is also IDC_CFG_ENERG_BTN2 on the settings page,
// so a lookup must go through the right page.
#define IDC_HISTORY_LIST                1007
#define IDC_STATISTICS_LIST             1011

// Settings page controls
#define IDC_CFG_ENERG_BTN1              1006
#define IDC_CFG_ENERG_BTN2              1007
#define IDC_CFG_ENERG_BTN3              1008
#define IDC_CFG_DUPUSERNAME             1009
#define IDC_CFG_CONNECTION              1012
#define IDC_CFG_SERVERIP                1013
#define IDC_CFG_SERVERPORT              1017
#define IDC_CFG_PATHPARAGGEL            1018
#define IDC_CFG_PATHAPANTISI            1019
#define IDC_CFG_PATHSITE                1020
#define IDC_CFG_ADSL                    1021
#define IDC_CFG_DUPPWD                  1022
#define IDC_CFG_ADD                     1027
#define IDC_CFG_USERNAME                1028
#define IDC_CFG_PWD                     1029
#define IDC_CFG_SAVE                    1036

// Availability dialog controls
#define IDC_AVAIL_CANCEL                1004
#define IDC_AVAIL_LIST                  1008
#define IDC_AVAIL_EXECUTE               1009
// The four legend ids run without a gap from 1010 to 1013.
#define IDC_AVAIL_LEGEND1               1010
#define IDC_AVAIL_LEGEND2               1011
#define IDC_AVAIL_LEGEND3               1012
#define IDC_AVAIL_LEGEND4               1013

// Phonebook-entry wizard controls
#define IDC_WIZ_TAB                     1000
// This field sits on the wizard itself, while user, phone and address fields sit on its pages. The
// ids of this block are still distinct throughout, 1000 to 1025.
#define IDC_WIZ_ENTRYNAME               1021
#define IDC_WIZ_USE_COUNTRY             1001
#define IDC_WIZ_AREA                    1002
#define IDC_WIZ_PHONE                   1003
#define IDC_WIZ_COUNTRY                 1004
#define IDC_WIZ_SPECIFIC_IP             1005
#define IDC_WIZ_SPECIFIC_NS             1006
#define IDC_WIZ_IP                      1007
#define IDC_WIZ_DNS                     1008
#define IDC_WIZ_DNS2                    1009
#define IDC_WIZ_WINS                    1010
#define IDC_WIZ_WINS2                   1011
#define IDC_WIZ_MODEM                   1012
#define IDC_WIZ_OPT_HEADERCOMP          1013
#define IDC_WIZ_OPT_GATEWAY             1014
#define IDC_WIZ_OPT_LIGHTS              1015
#define IDC_WIZ_OPT_SWCOMP              1016
#define IDC_WIZ_OPT_LOGON               1017
#define IDC_WIZ_SAVEPWD                 1018
#define IDC_WIZ_USER                    1019
#define IDC_WIZ_PASSWORD                1020
// The option boxes form two runs, 1013 to 1017 and 1022 to 1025, with other fields' ids between
// them, so a loop over one range would hit foreign controls.
#define IDC_WIZ_OPT_SHOWPHONE           1022
#define IDC_WIZ_OPT_SHOWUSER            1023
#define IDC_WIZ_OPT_SHOWDOMAIN          1024
#define IDC_WIZ_OPT_SHOWPROGRESS        1025
