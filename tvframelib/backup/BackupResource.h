// Resource ids of backup and restore: the templates of the backup, restore and parameters
// dialogs and of the file browser, its menu and accelerators, and the ids of their controls.
// Plain #defines, so that the resource compiler reads them too. Ids of our own: 26000-26999.
#pragma once

// Gives the resource script and the C++ code one set of numbers for the same templates, controls
// and commands. Code reaches a control at run time by its number, so a changed value takes effect
// only once the resources and the code are both built again. Control ids are unique within each
// prefix group but not across the groups: a few values return in another group for a different
// control. Dialog, menu, accelerator and icon ids are looked up by resource type, so only ids of
// one type can clash.
#define IDD_BKP_BACKUP          562
#define IDD_BKP_RESTORE         501
#define IDD_BKP_PARAMS          513
#define IDD_FILESVIEW           141
#define IDR_FILESVIEW_MENU      190
#define IDR_FILESVIEW_ACCEL     5008
#define IDR_BKP_COPY_AVI        5015
#define IDR_FILESVIEW_TOOLBAR   184
#define IDI_FILESVIEW_FOLDER    174
#define IDI_FILESVIEW_FILE      176

// the status line of the dialogs (two rows)
#define IDC_BKP_STATUS          26001
// the count labels and pattern label of the file browser
#define IDC_FV_FROM_LABEL       26002
// 26001 to 26003 are the values taken here from the range 26000-26999.
#define IDC_FV_TO_LABEL         26003

// backup and restore dialogs
#define IDC_BKP_SERVER          34148
#define IDC_BKP_DBNAME          1072
#define IDC_BKP_DRV             34160
#define IDC_BKP_PATH            34162
// 1027 is also IDC_PRM_LBL_FILENBR. Windows looks a control id up among the children of one
// window, so the two must stay in different dialogs.
#define IDC_BKP_FILENBR         1027
#define IDC_BKP_SLICESZ         1036
#define IDC_BKP_ORIGSIZE        1074
#define IDC_BKP_ZIPSIZE         1077
#define IDC_BKP_DISKNO          1079
#define IDC_BKP_NEWDRV          34172
#define IDC_BKP_NEWPATH         1088
#define IDC_BKP_SELACTION       1108
#define IDC_BKP_ANIMATE         34179
#define IDC_BKP_PROGRESS        34167
#define IDC_BKP_VIEWLOG         1123
#define IDC_BKP_CLEARLOG        1125
#define IDC_BKP_GRP_SOURCE      2477
#define IDC_BKP_GRP_TARGET      2484
#define IDC_BKP_GRP_DATABASE    36132
#define IDC_BKP_GRP_DRIVE1      34180
#define IDC_BKP_GRP_DRIVE2      2492
#define IDC_BKP_GRP_PATH1       1121
#define IDC_BKP_GRP_PATH2       36137
#define IDC_BKP_GRP_ACTION      34583
#define IDC_BKP_GRP_PARAMS      1039
#define IDC_BKP_LBL_FILENBR     34164
#define IDC_BKP_LBL_SLICESZ     1099
#define IDC_BKP_LBL_ORIGSIZE    2500
#define IDC_BKP_LBL_ZIPSIZE     2502
#define IDC_BKP_LBL_DISKNO      2504

// No IDC_RES_ value equals an IDC_BKP_ value, so one template can hold controls of both groups. A
// new id in either group has to keep that true.
#define IDC_RES_NEWDBSEL        34177
#define IDC_RES_LBL_NEWDBSEL    34112
#define IDC_RES_NEWDBNAME       1093
// 34840 is also IDC_PRM_NEWDBPATH, so these two controls can't share a dialog.
#define IDC_RES_NEWDBPATH       34840
#define IDC_RES_INITSEL         34170
#define IDC_RES_NEWSEL          1102
#define IDC_RES_ANIMATE         1117
#define IDC_RES_PROGRESS        34181
#define IDC_RES_GRP_DRIVE1      2489
#define IDC_RES_GRP_DRIVE2      1104
#define IDC_RES_GRP_PATH1       1127
#define IDC_RES_GRP_PATH2       1106
#define IDC_RES_GRP_DATABASE    1131
#define IDC_RES_GRP_COMPANY     1110
#define IDC_RES_GRP_FILES       1115

// parameters dialog
#define IDC_PRM_SRVBKPPATH      34837
#define IDC_PRM_LBL_SRVBKPPATH  1569
#define IDC_PRM_LOGFILE         1067
#define IDC_PRM_LBL_LOGFILE     1064
#define IDC_PRM_FILENBR         1029
#define IDC_PRM_SPIN_FILENBR    1141
#define IDC_PRM_LBL_FILENBR     1027
#define IDC_PRM_COMPLDRV        1594
#define IDC_PRM_LBL_COMPLDRV    34039
#define IDC_PRM_COMPLPATH       1571
#define IDC_PRM_LBL_COMPLPATH   1025
#define IDC_PRM_SLICEDDRV       34158
#define IDC_PRM_LBL_SLICEDDRV   1043
#define IDC_PRM_SLICEDPATH      34156
#define IDC_PRM_LBL_SLICEDPATH  1042
#define IDC_PRM_SLICESZ         1081
#define IDC_PRM_SPIN_SLICESZ    1083
#define IDC_PRM_LBL_SLICESZ     1075
#define IDC_PRM_AUTOTIME        34157
#define IDC_PRM_LBL_AUTOTIME    1062
#define IDC_PRM_RESTOREDRV      1596
#define IDC_PRM_LBL_RESTOREDRV  1028
#define IDC_PRM_RESTOREPATH     1063
#define IDC_PRM_LBL_RESTOREPATH 1049
#define IDC_PRM_NEWDBPATH       34840
#define IDC_PRM_LBL_NEWDBPATH   34169
// The day ids are not evenly spaced, so a day can't be reached by adding an index to the first:
// IDC_PRM_DAY_MON + 1 is 1053, while IDC_PRM_DAY_TUE is 1054. Code has to name each one.
#define IDC_PRM_DAY_MON         1052
#define IDC_PRM_DAY_TUE         1054
#define IDC_PRM_DAY_WED         1056
#define IDC_PRM_DAY_THU         1057
#define IDC_PRM_DAY_FRI         1058
#define IDC_PRM_DAY_SAT         1059
#define IDC_PRM_DAY_SUN         1060
#define IDC_PRM_GRP_AUTO        1037
#define IDC_PRM_GRP_BOTH        1047
#define IDC_PRM_GRP_BACKUP      1020
#define IDC_PRM_GRP_COMPLETE    1022
#define IDC_PRM_GRP_SLICED      1069
#define IDC_PRM_LBL_PLACE1      1032
#define IDC_PRM_LBL_PLACE2      1045
#define IDC_PRM_GRP_RESTORE     34165
#define IDC_PRM_LBL_TAKEFROM    1139

// file browser
#define IDC_FV_LIST             1034
#define IDC_FV_DRIVE            1023
#define IDC_FV_LBL_DRIVE        34063
// Three values of this group return in the parameters group: 1025 here, 1029 in IDC_FV_LBL_PATTERN
// and 1042 in IDC_FV_TO.
#define IDC_FV_PATTERN          1025
#define IDC_FV_LBL_PATTERN      1029
#define IDC_FV_FROM             1040
#define IDC_FV_TO               1042
#define IDC_FV_DIRCOUNT         2353
#define IDC_FV_FILECOUNT        2354

// A menu item and an accelerator with the same id send the same WM_COMMAND, so one handler serves
// both. That message carries the id in 16 bits, so a value must stay below 65536; the highest here
// is 60705.
#define ID_FV_FOLDER_ROOT    32772
#define ID_FV_FOLDER_UP      32769
#define ID_FV_FILE_OPEN      32780
#define ID_FV_DELETE         60679
#define ID_FV_REFRESH        60675
#define ID_FV_FILE_COPY      32774
#define ID_FV_FILE_CUT       32773
#define ID_FV_FILE_PASTE     32775
#define ID_FV_FIND           57636
#define ID_FV_ALTE           60705
#define ID_FV_ZIP            32812
#define ID_FV_UNZIP          32813
#define ID_FV_ZIP_SELECT     32814
#define ID_FV_ZIP_SELECTED   32815
#define ID_FV_PRINT          60684
#define ID_FV_PRINT_SETUP    57606
#define ID_FV_HELP           9
