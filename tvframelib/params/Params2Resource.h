// Resource ids of the parameter dialogs: password change and companies denied to a user.
#pragma once

// Gives dialog templates and the controls on them the numbers by which code and resource script
// refer to the same object. Each block opens with a template's id, followed by the ids of its
// controls; the password dialog, for one, passes its IDD_ value to the base constructor and
// attaches its edits by their IDC_ values. A number changed here must change in the resource
// script too, or the control is not found at run time.
#define IDD_PRM_ALAG_KOD_XRH    11662
// A label's number can't be worked out from its edit's: this edit is 1687 and its label 35044.
#define IDC_ALAG_USER           1687
#define IDC_ALAG_USER_LBL       35044
#define IDC_ALAG_PWD_OLD        1692
#define IDC_ALAG_PWD_OLD_LBL    1694
#define IDC_ALAG_PWD_NEW        51074
#define IDC_ALAG_PWD_NEW_LBL    51075
#define IDC_ALAG_PWD_NEW2       51076
#define IDC_ALAG_PWD_NEW2_LBL   51077

#define IDD_PRM_PRO_XRH_BAS     11609
#define IDC_PRO_USER            50419
#define IDC_PRO_USER_LBL        42276
#define IDC_PRO_BASEIS          50421
#define IDC_PRO_BASEIS_LBL      50418

#define IDD_PRM_LOIPES_PARAM    212
#define IDC_LOIPES_CONV_LBL     3127
#define IDC_LOIPES_CONV_DATE    36519

#define IDD_HY_ASK_KATAMET_DT   11676
#define IDC_KATAMET_APO         34789
#define IDC_KATAMET_APO_LBL     35000
#define IDC_KATAMET_EOS         34806
#define IDC_KATAMET_EOS_LBL     34824
#define IDC_KATAMET_MEDIA       1044
#define IDC_KATAMET_MEDIA_LBL   1046

#define IDD_PRM_MSG_DLG         160
#define IDC_MSG_ID              3029
#define IDC_MSG_ID_LBL          3028
#define IDC_MSG_GROUP           3041
#define IDC_MSG_GROUP_LBL       3040
#define IDC_MSG_PROMPT          3031
#define IDC_MSG_PROMPT_LBL      3030
#define IDC_MSG_LABEL           3033
#define IDC_MSG_LABEL_LBL       3032
#define IDC_MSG_TOOLTIP         3035
#define IDC_MSG_TOOLTIP_LBL     3034
#define IDC_MSG_DEFINE          3037
#define IDC_MSG_DEFINE_LBL      3036

// Some fields here have a third id, ending in _DESCR, beside edit and label.
#define IDD_PRM_TBL_KARTELA     158
#define IDC_TBL_NAME            1739
#define IDC_TBL_NAME_LBL        1003
#define IDC_TBL_PERIGR          1737
#define IDC_TBL_PERIGR_LBL      1005
#define IDC_TBL_PERIGR_DESCR    1011
#define IDC_TBL_TITLE           1736
#define IDC_TBL_TITLE_LBL       1007
#define IDC_TBL_TITLE_DESCR     1012
#define IDC_TBL_SXOLIO          1738
#define IDC_TBL_SXOLIO_LBL      1741
