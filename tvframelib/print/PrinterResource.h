// Resource ids of the printer definitions, the printer choice and the copies prompt.
// Plain #defines, so that the resource compiler reads them too.
#pragma once


#define IDD_DLGEKTRYTHM         137
#define IDD_DLGEKTIPOTES        166
#define IDD_AVAILEKT            165
#define IDD_EKTFORM             138
#define IDD_CMDKARIANTIGR       210
#define IDD_CMASKDATE           10959
#define IDR_EKTIPOTES_MENU      178   // the menu of the printer-definition list

// the period prompt
#define IDC_ASKDATE_APO         34789
#define IDC_ASKDATE_APO_LBL     35000
#define IDC_ASKDATE_EOS         34806
#define IDC_ASKDATE_EOS_LBL     34824

#define IDC_EKTIPOTES_LIST      3052
#define IDC_AVAILEKT_LIST       1654
#define IDC_ARI_ANTIGR          3109
#define IDC_ARI_ANTIGR_LBL      3107

// the definition editor: code, serial number, name, and the group box of the sequences
#define IDC_RYTHM_KPP_PRN       1562
#define IDC_RYTHM_KPP_PRN_LBL   1076
#define IDC_RYTHM_A_A           3053
#define IDC_RYTHM_A_A_LBL       3054
#define IDC_RYTHM_ONO_EKT       1582
#define IDC_RYTHM_ONO_EKT_LBL   1601
#define IDC_RYTHM_GROUP         1000
#define IDC_RYTHM_NLQ_ON 1092
#define IDC_RYTHM_NLQ_OFF 1133
#define IDC_RYTHM_EMP_ON 1068
#define IDC_RYTHM_EMP_OFF 1080
#define IDC_RYTHM_DUB_ON 1067
#define IDC_RYTHM_DUB_OFF 1082
#define IDC_RYTHM_ELI_ON 1065
#define IDC_RYTHM_ELI_OFF 1084
#define IDC_RYTHM_COM_ON 1124
#define IDC_RYTHM_COM_OFF 1561
#define IDC_RYTHM_EXP_ON 1070
#define IDC_RYTHM_EXP_OFF 1086
#define IDC_RYTHM_UND_ON 1130
#define IDC_RYTHM_UND_OFF 1566
#define IDC_RYTHM_ITA_ON 1129
#define IDC_RYTHM_ITA_OFF 1567
#define IDC_RYTHM_OCRA_ON 1132
#define IDC_RYTHM_OCRA_OFF 1569
#define IDC_RYTHM_LIN18_ON 1131
#define IDC_RYTHM_LIN18_OFF 1568
#define IDC_RYTHM_BAC_LIN 1557
#define IDC_RYTHM_FWD_LIN 1560
#define IDC_RYTHM_PAG_LEN 1061
#define IDC_RYTHM_LIN_SPA 1074
#define IDC_RYTHM_FOR_FEE 1072
#define IDC_RYTHM_TOP_MAR 1097
#define IDC_RYTHM_BOT_MAR 1134
#define IDC_RYTHM_LEF_MAR 1136
#define IDC_RYTHM_RIG_MAR 1549
#define IDC_RYTHM_CLE_MAR 1578
#define IDC_RYTHM_SETUP 1570
#define IDC_RYTHM_RESET_FLAG 1571

// the presentation form
#define IDC_EKTFORM_MEDIA       1044
#define IDC_EKTFORM_MEDIA_LBL   1046
#define IDC_EKTFORM_PRINTER     3056
#define IDC_EKTFORM_PRINTER_LBL 1611
#define IDC_EKTFORM_FILE        1049
#define IDC_EKTFORM_FILE_LBL    1612
