// CPrmLoipesParam: the read-only card of the root database's own parameters: the date of the
// conversion file with which the root database was last changed (STO_ETA AHME_DHM_CONV_MDB).
// OK does nothing; only Cancel closes it.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"

class CPrmLoipesParam : public CADODialog {
    DECLARE_DYNAMIC(CPrmLoipesParam)

public:
    explicit CPrmLoipesParam(CWnd* parent = nullptr);
    ~CPrmLoipesParam() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    BOOL CtrlLostFocus(CWnd*, BOOL) override { return TRUE; }
    virtual BOOL InitVariables() { return TRUE; }
    BOOL InitControls() override;
    virtual BOOL FillFields();
    // The stored VAL of AHME_DHM_CONV_MDB; empty without the row or when it cannot be read.
    CString GetLastConvMdbDate();

    CXEdit m_edConvDate;
};
