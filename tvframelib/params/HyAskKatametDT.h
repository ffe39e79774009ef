// CHyAskKatametDT: asks, before metering dates are changed, for the previous and the new
// metering date and whether the change applies to the current record only or to all records.
// The opener reads the dates, their database texts and the scope after IDOK; the dialog reads
// and writes no table.
#pragma once

#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"

class CHyAskKatametDT : public CADODialog {
    DECLARE_DYNCREATE(CHyAskKatametDT)

public:
    explicit CHyAskKatametDT(CWnd* parent = nullptr);
    ~CHyAskKatametDT() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL InitControls() override;
    void OnOK() override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    virtual BOOL InitVariables() { return TRUE; }
    // Shows the two date members in the edits; TRUE.
    virtual BOOL FillFields();

    SYSTEMTIME m_dtApo{};
    SYSTEMTIME m_dtEos{};
    CString m_strApo;
    CString m_strEos;
    int m_nScope = 0;
    CString m_strMsgGroup;
    CString m_strDictTable;

    CXEdit m_edApo;
    CXEdit m_edEos;
    CXComboBox m_cbScope;

protected:
    BOOL CheckDateApo();
    BOOL CheckDateEos();
    BOOL CheckInput();
};
