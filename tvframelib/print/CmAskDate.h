// CCmAskDate: the period prompt a report asks before it runs: a "from" and a "to" date, or the
// "to" date alone with the message group "HME_GENERAL". The caller may preset the two dates, or
// ask for the year so far (year-start flag) or from the start of last year (previous-year
// flag); after IDOK it reads the dates as SYSTEMTIME and as database date texts.
//
// Invariants:
//  1. An empty message group and an empty dictionary table become "DP_DIA_PAR_APO_EOS".
//  2. The dates are validated when their edit is left forwards and again on OK: an invalid date
//     keeps the focus (catalogue message 30 of the date check), a from date after the to date
//     keeps the dialog open (message 29). Leaving the last field with valid dates confirms.
//  3. The results are written only on a confirmed OK.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"

class CCmAskDate : public CADODialog {
    DECLARE_DYNCREATE(CCmAskDate)

public:
    explicit CCmAskDate(CWnd* parent = nullptr);
    ~CCmAskDate() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    // The dictionary fields HME_APO and HME_EOS, the labels and the flags' dates.
    BOOL InitControls() override;
    virtual BOOL InitVariables() { return TRUE; }
    // Shows the two date members in the edits; TRUE.
    virtual BOOL FillFields();

    // The message group that asks for the "to" date alone.
    static constexpr const char* kSingleDateGroup = "HME_GENERAL";

    CXEdit m_edApo;
    CXEdit m_edEos;
    CString m_strApo;  // results: database date texts ('yyyymmdd' form)
    CString m_strEos;
    SYSTEMTIME m_dtApo{};  // inputs and results; the empty date until set
    SYSTEMTIME m_dtEos{};
    BOOL m_bYearStart = FALSE;
    BOOL m_bPreviousYear = FALSE;
    CString m_strMsgGroup;
    CString m_strDictTable;

protected:
    // The from date is a valid date; the from edit takes the focus when not.
    BOOL CheckDateApo();
    // The to date is valid and not before the from date (alone with HME_GENERAL).
    BOOL CheckDateEos();
    BOOL CheckInput() { return CheckDateApo() && CheckDateEos(); }

private:
    BOOL IsSingleDate() const { return m_strMsgGroup.CompareNoCase(CString(kSingleDateGroup)) == 0; }
};
