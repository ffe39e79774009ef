// CCommonFunctions: the checks that forms run on date, month, year, hour, code and yes/no fields
// when they are left or when OK is pressed, and the fiscal-year and posting-lock date checks.
//
//  1. A failed check shows its Greek message (catalogue group "GENERAL", built-in defaults), puts
//     the focus back on the control and returns FALSE; none throws.
//  2. A check leaves the control's text as it was, unless it says it clears it.
//  3. Missing company parameters count as 0 and the empty date.
#pragma once

#include "tvframelib/data/GenData.h"

#include "platform/ado/Ado.h"

class CXEdit;
class CADOGetPrmEditCtrl;
class CGetPrmCtrl;
class CXDateTimeCtrl;

class CCommonFunctions {
public:
    CCommonFunctions() = default;
    virtual ~CCommonFunctions();
    CCommonFunctions(const CCommonFunctions&) = delete;
    CCommonFunctions& operator=(const CCommonFunctions&) = delete;

    // Keeps the connection (the previous one is released) and gives it to the data object.
    void SetConnectionPtr(_ConnectionPtr connection);
    CGenData& Data() { return m_Data; }

    static BOOL CheckDateControl(CXEdit* edit, BOOL emptyAllowed);
    static BOOL CheckDateTimeControl(CXEdit* edit, BOOL emptyAllowed);
    // The to date is a date and the from date is not after it; `message` empty: message 29.
    static BOOL CheckDateEos(CXEdit* from, CXEdit* to, BOOL emptyAllowed, const CString& message = CString());
    // The same checks on date pickers: a picker that shows no date counts as empty.
    static BOOL CheckDateControl(CXDateTimeCtrl* picker, BOOL emptyAllowed);
    static BOOL CheckDateEos(CXDateTimeCtrl* from, CXDateTimeCtrl* to, BOOL emptyAllowed, const CString& message = CString());
    static BOOL CheckHourControl(CXEdit* edit, BOOL emptyAllowed);
    static BOOL CheckMonthControl(CXEdit* edit);
    static BOOL CheckYearControl(CXEdit* edit);
    // A month and year ("MM/YYYY").
    static BOOL CheckMonth(CXEdit* edit);
    static BOOL CheckMonthEos(CXEdit* from, CXEdit* to);

    // The date lies in the fiscal year (or its grace months); by the company's mode: no check,
    // a question, or a refusal. An invalid date is refused with message 30.
    BOOL CheckDateEntosXrhshs(const SYSTEMTIME& date);
    BOOL CheckDateEntosXrhshs(CXEdit* edit);
    BOOL CheckDateEntosXrhshsEE(const SYSTEMTIME& date);
    BOOL CheckDateEntosXrhshsEE(CXEdit* edit);
    // FALSE with message 200 when the entries are locked after the entered date.
    static BOOL CheckDateLogistikopoihsh(CXEdit* edit, const SYSTEMTIME& lockDate, BOOL emptyAllowed);
    static BOOL CheckGetPrmCtrl(CADOGetPrmEditCtrl& field, const CString& message = CString());
    // The text is one entry of the comma-separated `list` exactly (case counts).
    static BOOL IsValid(CXEdit* edit, const CString& list, BOOL emptyAllowed);

    // TRUE for a yes answer; `valid` 1 for yes or no, the blank-valid argument for a single blank.
    static BOOL GetYesNoEx(CXEdit* edit, int blankValid, int& valid);
    static BOOL GetYesNo(CXEdit* edit, int blankValid);
    BOOL IsYes(CXEdit* edit, int blankValid);
    static BOOL CheckYesNo(CXEdit* edit, int blankValid);
    // The confirmation field: TRUE for yes, FALSE for no (no = 1) or for neither (cleared, no = 0).
    BOOL CheckSostaStoix(CXEdit* edit, int& no);
    CString Cnv2GreekUpper(CXEdit* edit, const CString& defaultText, int useDefault);

    static SYSTEMTIME GetDateFromControl(CXEdit* edit);
    static SYSTEMTIME GetMonthFromControl(CXEdit* edit);
    // The largest and smallest numbers a numeric mask shows ("9,999.99": 9999.99 and -999.99).
    static double MinValueForMask(CString mask);
    static double MaxValueForMask(CString mask);
    static CString GetMaskAxia();
    static CString GetMaskPosot();
    static CString GetMaskAxiaMon();

    // The record commands new, open, delete and delete all are disabled in the field's lookup.
    void LockUserActions(CGetPrmCtrl* field);
    // The codes of `codeColumn` of the rows of `table` that meet `condition`, joined by
    // `delimiter` (the framework's procedure TV_TblToStringList, which checks both names
    // against the table's own columns); empty when there are none or the call fails.
    static CString GetTblToStringList(_ConnectionPtr connection, CString table, CString codeColumn, CString condition, CString delimiter);
    // A log line handed over by a control: taken and discarded.
    static LRESULT OnGetLog(UINT, LPARAM text);

    // The default company code of `user` (the logged-in user when empty); with `fallBack`, the
    // company's default when the user has none. Empty when the query cannot run.
    static CString GetDefaultKppKodEta(_ConnectionPtr connection, CString user, int fallBack, CGenData* companyParams = nullptr);

private:
    BOOL CheckFiscalYear(const SYSTEMTIME& date, const SYSTEMTIME& start, const SYSTEMTIME& end);
    SYSTEMTIME DateParam(const char* name);

    CGenData m_Data;
    _ConnectionPtr m_pConnection;
};
