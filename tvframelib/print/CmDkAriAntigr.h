// CCmDkAriAntigr: the copies prompt of a print-out. It opens with 1; the number may be 0 or
// more (at most two digits); a negative number falls back to 1 when confirmed and keeps the
// focus in the edit while it is left forwards.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"

class CCmDkAriAntigr : public CADODialog {
    DECLARE_DYNAMIC(CCmDkAriAntigr)

public:
    explicit CCmDkAriAntigr(CWnd* parent = nullptr);
    ~CCmDkAriAntigr() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    BOOL InitControls() override;
    virtual BOOL InitVariables() { return TRUE; }
    virtual BOOL FillFields() { return TRUE; }
    // The number typed is 0 or more.
    BOOL CheckInput();
    // Stores the whole part of the number typed as the copies.
    void DoPrint();

    CXEdit m_edCopies;
    LONG m_nCopies = 0; // the result, 0 until confirmed

private:
    double Typed();
};

namespace tv::print {
// The print manager's copies prompt: the dialog on `rootConnection`; TRUE with the copies
// confirmed.
BOOL AskCopiesWithDialog(_ConnectionPtr rootConnection, int& copies);
} // namespace tv::print
