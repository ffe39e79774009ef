// Resource ids of printing: the print preview (dialog, find dialog, toolbars), the print-file
// dialog and its text editor, and their control and command ids. Plain #defines, so that the
// resource compiler reads them too.
#pragma once

// print preview
#define IDD_EKTREPORT           161
#define IDD_EKTREPORT_FIND      203
#define IDD_EKTREPORT_MDI       11486 // the MDI twin's form
#define IDR_EKTREPORT_TOOLBAR   187   // without the line-information button
#define IDR_EKTREPORT_TOOLBAR2  5222  // with it
#define IDC_EKT_LIST            3039
#define IDC_EKT_FIND_TEXT       3082

#define ID_EKT_NEXTPAGE         32872
#define ID_EKT_PREVPAGE         32873
#define ID_EKT_BEGIN            60711
#define ID_EKT_END              60712
#define ID_EKT_ZOOMIN           35217
#define ID_EKT_ZOOMOUT          35216
#define ID_EKT_FIND             57636
#define ID_EKT_FINDNEXT         57640
#define ID_EKT_PRINT            32818
#define ID_EKT_ENTER            60683
#define ID_EKT_CTRLENTER        60718
#define ID_EKT_LINEINFO         5223
#define ID_EKT_MODE_DOTMATRIX   60687
#define ID_EKT_MODE_GRAPHICS    60688
#define ID_EKT_MODE_CRYSTAL     60726

// print-file dialog and its editor
#define IDD_CMDLGALTE           196
#define IDD_CMDLGEDITFILE       4017
#define IDC_ALTE_VIEW           60674
#define IDC_ALTE_EDIT           60673
#define IDC_ALTE_PRINT          60684
#define IDC_ALTE_WHOLE          3065
#define IDC_ALTE_LBL_WHOLE      3066
#define IDC_ALTE_FROM           3063
#define IDC_ALTE_LBL_FROM       3067
#define IDC_ALTE_TO             3064
#define IDC_ALTE_LBL_TO         3068
#define IDC_ALTE_CONFIRM        34998
#define IDC_ALTE_LBL_CONFIRM    34659
#define IDC_ALTE_VIEWPAGE       3062
#define IDC_ALTE_LBL_VIEWPAGE   3061
#define IDC_EDITFILE_TEXT       3064
