// Resource ids of the grid editors of the editable list: their dialog templates and controls.
// Plain #defines, so that the resource compiler reads them too.
#pragma once

#define IDD_GRD_EDIT            162
#define IDD_GRD_COMBO           164
#define IDD_GRD_PPRM            1092
#define IDD_GRD_PRM             10909

#define IDC_GRD_COMBO           3050
#define IDC_GRD_EDIT            50761
#define IDC_GRD_KOD             37021
#define IDC_GRD_PERIGR          36864
#define IDC_GRD_THIRD           2837

// The ten field controls of the search-key panel, in index order.
#define IDC_GRD_PPRM_0          6411
#define IDC_GRD_PPRM_1          2836
#define IDC_GRD_PPRM_2          2837
#define IDC_GRD_PPRM_3          2838
#define IDC_GRD_PPRM_4          2839
#define IDC_GRD_PPRM_5          2840
#define IDC_GRD_PPRM_6          2841
#define IDC_GRD_PPRM_7          36445
#define IDC_GRD_PPRM_8          36448
#define IDC_GRD_PPRM_9          2844

// Window ids of the editors that sit directly on a list.
#define IDC_GRD_EDIT_MDI        6500
#define IDC_GRD_KOD_MDI         6501
#define IDC_GRD_PERIGR_MDI      6502
#define IDC_GRD_PANEL_MDI       6510
