// Resource ids of the users' administration: users, user groups, printers per user, the menu-
// rights editor, tax offices and the application types (tvframelib/res/admin_users.rc).
// Plain #defines, so that the resource compiler reads them too.
#pragma once

// dialog templates
#define IDD_USERS_MANAGER           144
#define IDD_USERS_KARTELA           157
#define IDD_USERS_GROUP             156
#define IDD_DIKAIOMATA_TREE         149
#define IDD_USERS_SELECT            167
#define IDD_USERS_PRT               168
#define IDD_ETAIR_DOY               154
#define IDD_APPTYPE                 204

// menus, toolbars and bitmaps
#define IDR_ADMIN_LIST_MENU         178
#define IDR_RIGHTS_MENU             189
#define IDR_USERS_GROUP_TOOLBAR     183
#define IDR_RIGHTS_TOOLBAR          189
#define IDR_ETAIR_DOY_TOOLBAR       191
#define IDB_RIGHTS_PRINT            230
#define IDB_RIGHTS_STATE            235

// users manager and user card
#define IDC_USERS_GRID              1100
#define IDC_USR_USERNAME            1687
#define IDC_USR_EPONYMIA            1688
#define IDC_USR_LBL_EPONYMIA        1690
#define IDC_USR_PASSWORD            1692
#define IDC_USR_LBL_PASSWORD        1694
#define IDC_USR_LBL_GROUP           1695
#define IDC_USR_LBL_LANGUAGE        1696
#define IDC_USR_GROUP               1697
#define IDC_USR_LANGUAGE            1698
#define IDC_USR_LANGUAGE_DESCR      1699
#define IDC_USR_GROUP_DESCR         1700
#define IDC_USR_LBL_ALLOW           50711
#define IDC_USR_LBL_DENY            50712
#define IDC_USR_ALLOW               50761
#define IDC_USR_DENY                50762
#define IDC_USR_LBL_USERNAME        35044
#define IDC_USR_GRP_DOMAIN          34938

// user groups and the rights editor
#define IDC_GROUPS_GRID             1701
#define IDC_RIGHTS_TREE             1702

// printers per user
#define IDC_USERS_SELECT_GRID       35933
#define IDC_USERS_PRT_GRID          1100

// tax offices
#define IDC_DOY_LIST                1683

// application types
#define IDC_APPTYPE_SUBSYSTEMS      3083
#define IDC_APPTYPE_COMBO           3084
#define IDC_APPTYPE_ENTRIES         3085
#define IDC_APPTYPE_GRP_SUBSYSTEMS  35652

// commands
#define ID_RIGHTS_CLEAR_GROUP       60694
#define ID_RIGHTS_CLEAR_ALL         60695
#define ID_RIGHTS_DENY_ALL          60696
#define ID_RIGHTS_ALLOW_ALL         60697
#define ID_RIGHTS_EXPAND_ALL        60698
#define ID_RIGHTS_COLLAPSE_ALL      60699
#define ID_ADMIN_EDIT_CLEAR         57632
#define ID_ADMIN_EDIT_CLEAR_ALL     57633
#define ID_ADMIN_FILE_PRINT         57608
#define ID_ADMIN_APP_ABOUT          57664

// status texts of the printers' dialogs (string table)
#define IDS_USERS_SELECT_IDLE       8
#define IDS_USERS_PRT_IDLE          10010
