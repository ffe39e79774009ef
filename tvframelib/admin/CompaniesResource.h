// Resource ids of the login, the company selection, the company card and the company copy.
#pragma once

// ---- login dialog ----
#define IDD_LOGIN_DLG            146
#define IDD_LOGIN_DLG_800        11678
// Control ids need to be unique only within one dialog, because Windows looks a control up among
// the children of a given window. The dialogs in this header may therefore reuse a number, but two
// controls of the same dialog may not.
#define IDC_LOGIN_USER           1017
#define IDC_LOGIN_PWD            1019
#define IDC_LOGIN_USER_LBL       35044
#define IDC_LOGIN_PWD_LBL        35043
#define IDC_LOGIN_VERSION        35042
#define IDC_LOGIN_STATUS         1689
#define IDC_LOGIN_PICTURE        42723
#define IDC_LOGIN_BITMAP         3134
#define IDB_LOGIN                159
#define IDB_LOGIN_800            5223

// ---- company and fiscal-year selection ----
#define IDD_ETAIREIES            142
#define IDC_ETAIREIES_LIST       1020
#define IDR_ETAIREIES_MENU       177
#define IDR_ETAIREIES_TOOLBAR    181
// CompanyCommands.cpp registers the copy under this id; its handler passes the focused company's
// code to the copy dialog before opening it.
#define ID_ETE_COPY              60700
// The command ids from here on are also the keys under which CompanyCommands.cpp offers its
// default handlers. It skips an id that already has a handler, so two commands sharing a number
// would leave the second without its own, and an application's handler registered earlier under
// the same id stays in place.
#define ID_PRM_USERGROUP         317
#define ID_PRM_USERS             32919
#define ID_PRM_CODE_DOY          32942
#define ID_PRM_LANG              32787
#define ID_PRM_PRT_USERS         315
#define ID_PRM_PRT_PRINTERS      314
#define ID_PRM_BACKUP            32791
// Unlike the table dialogs of ID_PRM_CODE_DOY and ID_PRM_LANG, which pass entity code 33, this one
// passes 0, which leaves the dialog's own entity code untouched, and it turns on the grid's buffer
// mode.
#define ID_PRM_MSG               313
#define ID_PRM_BREVANTO_TABLES   312
#define ID_PRM_BASIKA_ARXEIA     32803
#define ID_PRM_LOIPES            32817
#define ID_PRM_ALAG_KOD_XRH      35483
#define ID_PRM_PRO_XRH_BAS       35254

// ---- about box ----
#define IDD_ADMIN_ABOUT          10024
#define IDC_ABOUT_FOLDER         34352
#define IDC_ABOUT_ICON           2401
#define IDC_ABOUT_VERSION        2402
#define IDC_ABOUT_COPYRIGHT      2403

// ---- company card ----
#define IDD_ETAIREIA_KART        206
#define IDC_ETAIREIA_TABS        36647
#define IDD_ETAIREIA_GEN         143
#define IDD_ETAIREIA_FARM        205
// A field and its label have separate ids with no fixed distance between them: here the label is
// 35 higher (1016 and 1051), while for IDC_GEN_ONOMA it is one lower (38911 and 38910). Code must
// name both ids and not compute one from the other.
#define IDC_GEN_KODIKOS          1016
#define IDC_GEN_KODIKOS_LBL      1051
#define IDC_GEN_XRHSH            36050
#define IDC_GEN_XRHSH_LBL        41485
#define IDC_GEN_EPON             1018
#define IDC_GEN_EPON_LBL         41692
#define IDC_GEN_ONOMA            38911
#define IDC_GEN_ONOMA_LBL        38910
#define IDC_GEN_ONPATROS         1022
#define IDC_GEN_ONPATROS_LBL     1055
#define IDC_GEN_EPAGGELMA        34044
#define IDC_GEN_EPAGGELMA_LBL    34163
#define IDC_GEN_ODOS             34055
#define IDC_GEN_ODOS_LBL         34166
#define IDC_GEN_ARITHMOS         34070
#define IDC_GEN_ARITHMOS_LBL     34168
#define IDC_GEN_TK               34088
#define IDC_GEN_TK_LBL           34171
#define IDC_GEN_POLI             34043
#define IDC_GEN_POLI_LBL         34090
#define IDC_GEN_SYNTEPON         1041
#define IDC_GEN_SYNTEPON_LBL     1710
#define IDC_GEN_SYNTEPAG         1043
#define IDC_GEN_SYNTEPAG_LBL     1069
#define IDC_GEN_AFM              34094
#define IDC_GEN_AFM_LBL          34175
#define IDC_GEN_AFAE             34046
#define IDC_GEN_AFAE_LBL         34098
#define IDC_GEN_ADT              34049
#define IDC_GEN_ADT_LBL          34100
#define IDC_GEN_DOY              40123
#define IDC_GEN_DOY_LBL          34183
#define IDC_GEN_DOY_DESCR        1685
#define IDC_GEN_KATBIB           34839
#define IDC_GEN_KATBIB_LBL       34104
#define IDC_GEN_TEL              41687
#define IDC_GEN_TEL_LBL          34186
#define IDC_GEN_FAX              34139
#define IDC_GEN_FAX_LBL          34188
#define IDC_GEN_CONNSTR          40434
#define IDC_GEN_CONNSTR_LBL      40433
#define IDC_GEN_CONNSTR_BTN      1093
#define IDC_GEN_EMAIL            34145
#define IDC_GEN_EMAIL_LBL        34189
#define IDC_GEN_URL              34153
#define IDC_GEN_URL_LBL          34190
#define IDC_FARM_GROUP1          3080
#define IDC_FARM_GROUP2          3081
#define IDC_FARM_GROUP3          3082
#define IDC_FARM_GROUP4          3083

// ---- company copy ----
#define IDD_ETAIREIA_COPY        4016
#define IDC_COPY_APO             3060
// The same number as IDC_GEN_ONPATROS_LBL of the company card, which works only as long as the two
// controls sit in different dialogs.
#define IDC_COPY_APO_LBL         1055
#define IDC_COPY_SE              3061
#define IDC_COPY_SE_LBL          1056
#define IDC_COPY_APO_EPON        3058
#define IDC_COPY_APO_XRHSH       3064
#define IDC_COPY_APO_DB          3066
#define IDC_COPY_DB_SE           3067
#define IDC_COPY_EPON_SE         3071
#define IDC_COPY_XRHSH_SE        3072
#define IDC_COPY_OK_GO           35855
#define IDC_COPY_OK_GO_LBL       35864
#define IDC_COPY_PROGRESS        3069
#define IDC_COPY_GRP_KODIKOS     35655
#define IDC_COPY_GRP_EPON        35652
#define IDC_COPY_GRP_DB          36490
#define IDC_COPY_INFO1           35642
#define IDC_COPY_INFO2           35645
// Equal to MFC's standard ID_APP_ABOUT (0xE140), so a message map entry for either name catches
// the command.
#define ID_ETE_ABOUT             57664
// This value and the next equal MFC's ID_FILE_PRINT_DIRECT (0xE108) and ID_FILE_PRINT_PREVIEW
// (0xE109), so renumbering them would cut the link to those standard commands.
#define ID_ETE_FILE_PRINT        57608
#define ID_ETE_FILE_PRINT_PREVIEW 57609
