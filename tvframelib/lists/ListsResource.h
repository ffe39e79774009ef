// Resource ids of the lists: the print, print set-up and page set-up dialog templates and the
// ids of their controls (the ids the system's common print dialogs give them). Plain #defines,
// so that the resource compiler reads them too.
#pragma once

#define IDD_GLPRINT_DLG         1538
#define IDD_GLPRINTSETUP_DLG    1539
#define IDD_GLPAGESETUP_DLG     1546

#define IDC_PRN_PROPERTIES      1025
#define IDC_PRN_PRINTER         1026
#define IDC_PRN_TOFILE          1040
#define IDC_PRN_COLLATE         1041
#define IDC_PRN_RADIO1          1056
#define IDC_PRN_RADIO2          1057
#define IDC_PRN_RADIO3          1058
#define IDC_PRN_GROUP_RANGE     1072
#define IDC_PRN_GROUP_COPIES    1073
#define IDC_PRN_GROUP_PRINTER   1075
#define IDC_PRN_SAMPLE          1080
#define IDC_PRN_SHADOW_RIGHT    1081
#define IDC_PRN_SHADOW_BOTTOM   1082
#define IDC_PRN_ORIENT_ICON     1084
#define IDC_PRN_COLLATE_ICON    1086
#define IDC_PRN_LABEL_FROM      1089
#define IDC_PRN_LABEL_TO        1090
#define IDC_PRN_LABEL_COPIES    1092
#define IDC_PRN_LABEL_NAME      1093
#define IDC_PRN_LABEL_TYPE      1094
#define IDC_PRN_LABEL_STATUS    1095
#define IDC_PRN_LABEL_COMMENT   1096
#define IDC_PRN_LABEL_WHERE     1097
#define IDC_PRN_TYPE            1098
#define IDC_PRN_STATUS          1099
#define IDC_PRN_COMMENT         1100
#define IDC_PRN_WHERE           1101
#define IDC_PRN_LABEL_LEFT      1102
#define IDC_PRN_LABEL_RIGHT     1103
#define IDC_PRN_LABEL_TOP       1104
#define IDC_PRN_LABEL_BOTTOM    1105
#define IDC_PRN_SETUP_NAME      1136
#define IDC_PRN_PAPER_SIZE      1137
#define IDC_PRN_PAPER_SOURCE    1138
#define IDC_PRN_NAME            1139
#define IDC_PRN_FROM            1152
#define IDC_PRN_TO              1153
#define IDC_PRN_COPIES          1154
#define IDC_PRN_MARGIN_LEFT     1155
#define IDC_PRN_MARGIN_TOP      1156
#define IDC_PRN_MARGIN_RIGHT    1157
#define IDC_PRN_MARGIN_BOTTOM   1158
