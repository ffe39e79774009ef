// CPrmBasArx: the lookup of the basic archives (dbo.PP_BAS_ARX: KPP_BAS_ARX, PER_BAS_ARX) of the
// company dialog. Enter or the view command on an archive opens the dialog of its available
// tabs (CPrmTabsDiath); the lookup stays open for the next archive.
//
//  1. The archives are edited in place by the grid itself (new, change, delete); after a new
//     archive is stored the grid starts the next one.
//  2. Run: set m_pConnection (the root database), call InitCall, then DoModal.
#pragma once

#include "tvframelib/params/GetPrmDlg.h"

class CPrmBasArx : public CGetPrmDlg {
    DECLARE_DYNAMIC(CPrmBasArx)

public:
    CPrmBasArx();
    ~CPrmBasArx() override;

    // Menu, accelerators, toolbar, grid options and the grid's columns from the dictionary of
    // PP_BAS_ARX on m_pConnection. TRUE.
    BOOL InitCall();

    LRESULT OnInitDlg(WPARAM wParam, LPARAM lParam) override;
    // The grid's own check of the cell being left.
    LRESULT OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam) override;
    // Opens the tab dialog of the focused archive; nothing without one.
    void OnView();

protected:
    LRESULT OnGrdCtrlInit(WPARAM, LPARAM) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};
