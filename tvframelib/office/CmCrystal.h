// CCmCrystal: prints a Crystal Reports report, or shows it in the report viewer, with data of
// the library's own connection: an SQL text or a prepared command for the main report, one
// data source for each named sub-report, and parameter values by position or by name.
//
// Calling orders:
//   printing     InitCall; the set-up (AddSubReport, m_lstParamValues, m_arrParams, prompting);
//                OpenReport; SetDataSource; SetCrytalLstParams (with list values); PrintReport;
//                then the object is destroyed without being shown. Each step only after the
//                previous one returned TRUE.
//   preview      InitCall and the set-up, then DoModeless: OnInitDialog runs the rest.
//   field lists  InitCall, OpenReport, GetDatabaseFields, GetParameterFields.
//
// Invariants:
//  1. Every failure is reported by the dialog itself in a Greek message box (printing and the
//     field lists excepted: they answer FALSE silently); callers only test the BOOL results.
//  2. m_Application and m_Report are both empty, or the report belongs to the runtime object.
//  3. The commands given (m_pCommand, SUBREPORT_REC::pCommand) are the caller's and outlive the
//     calls that use them; the dialog never deletes them.
//  4. The runtime's members are reached through their dispatch ids (tv::crystal::dispid).
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/kits/CrystalViewer.h"
#include "platform/mfc/Collections.h"
#include "tvframelib/frame/ADODialog.h"

class CADOCommand;

class CCmCrystal : public CADODialog {
    DECLARE_DYNAMIC(CCmCrystal)
public:
    struct PARAM_REC {
        CString strName;
        CString strValue;
    };
    struct SUBREPORT_REC {
        CString strName;
        CString strSQL;
        CADOCommand* pCommand = nullptr;
    };
    // CRFieldKind values GetReportFields takes.
    enum CRFieldKind { crDatabaseField = 1, crParameterField = 6 };

    explicit CCmCrystal(CWnd* parent = nullptr);
    ~CCmCrystal() override;

    // Stores the three, then creates the runtime. FALSE with a message for an empty path or
    // when the runtime is not installed.
    BOOL InitCall(CString rptFile, CString sql, CADOCommand* command);
    // Opens m_strRptFile; FALSE with "Σφάλμα κατα το άνοιγμα του αρχείου %s." when it cannot.
    BOOL OpenReport();
    // Gives the report and its sub-reports their rows; FALSE after a message.
    BOOL SetDataSource();
    void AddSubReport(CString name, CString sql, CADOCommand* command);
    // The values of m_lstParamValues to the report's parameters by position.
    BOOL SetCrytalLstParams() { return AddCrytalLstParams(); }
    // TRUE when m_arrParams holds a parameter of that name (ignoring case).
    BOOL FindParam(const PARAM_REC& param) const;
    // Assigns the named parameters and prints: with keepPrinter FALSE on the default Windows
    // printer in its orientation; copies = extraCopies + 1. FALSE (no message) on any error.
    BOOL PrintReport(BOOL keepPrinter, short extraCopies);
    void EnableParameterPrompting(BOOL on) { m_bPrompting = on; }
    // "@" + name of each database / parameter field object, in report order (may repeat).
    // FALSE on an automation error; what was listed so far stays.
    BOOL GetDatabaseFields(CStringList& list) { return GetReportFields(crDatabaseField, list); }
    BOOL GetParameterFields(CStringList& list) { return GetReportFields(crParameterField, list); }

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CStringList m_lstParamValues{10};
    CString m_strCaption;
    CArray<PARAM_REC, const PARAM_REC&> m_arrParams;
    BOOL m_bViewing = FALSE;
    BOOL m_bPrompting = FALSE;
    CCrystalReportViewer9 m_Viewer;
    COleDispatchDriver m_Report;
    COleDispatchDriver m_Application;
    const CString m_strMissingValue = CString("CCMCRYSTAL_MISIING_PARAM_VALUE");
    CString m_strRptFile;
    CString m_strSQL;
    CADOCommand* m_pCommand = nullptr;
    CArray<SUBREPORT_REC, const SUBREPORT_REC&> m_arrSubReports;

    // The report's own query made runnable on the library's connection: line breaks, tabs and
    // double quotes removed, upper-cased, and the database qualifier in front of the first
    // "DBO" removed everywhere.
    static CString FixSQLCommand(CString sql);

protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    BOOL InitCRViewer();
    BOOL ViewReport();
    CString GetParamValue(const CString& name) const;
    CString GetParamLstValue(int index, const CString& name) const;
    BOOL AddCrytalParams();
    BOOL AddCrytalLstParams();
    // Assigns each parameter that takes a value from the caller the value `lookup` gives.
    BOOL AssignParams(const std::function<CString(int index, const CString& name)>& lookup);
    BOOL SetSubReportDataSource(const CString& name, const CString& sql, CADOCommand* command);
    // Opens the rows of the command or SQL text on a data object of the base's connection and
    // hands them to `report`'s database; FALSE when the rows cannot be opened (reported by the
    // data object). Automation errors leave as exceptions.
    BOOL HandRows(const COleDispatchDriver& report, const CString& sql, CADOCommand* command);
    BOOL GetReportFields(CRFieldKind kind, CStringList& list);
    void ReleaseAutomation();
};
