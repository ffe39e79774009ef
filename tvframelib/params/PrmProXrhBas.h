// CPrmProXrhBas: the dialog in which an administrator lists, for one user, the companies (codes
// of ETEREIES) that the user may not open; the list is dbo.USER_DB_DENY on the root database.
//
//  1. OK replaces the user's rows as a whole, in one transaction: every row of the user is
//     deleted and one row per non-empty code of the comma-separated list is inserted. When any
//     statement fails the transaction is rolled back (the user keeps the rows he had), message
//     121 says so and the dialog stays open.
//  2. The user name and the codes reach SQL only as bound parameters.
//  3. The dialog does not show the user's current rows; each OK rewrites them.
#pragma once

#include "tvframelib/data/RootConnection.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/params/ADOGetPrmEditCtrl.h"

class CPrmProXrhBas : public CADODialog {
    DECLARE_DYNAMIC(CPrmProXrhBas)

public:
    explicit CPrmProXrhBas(CWnd* parent = nullptr);
    ~CPrmProXrhBas() override;

    // Replaces the denied companies of `user` with the non-empty codes of `codes` in one
    // transaction on `connection`. FALSE (nothing changed) when a statement or the commit fails.
    static BOOL StoreDeniedCompanies(CGenData& data, const CString& user, const CString& codes);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    BOOL Validate(CString, CString) override { return TRUE; }
    BOOL UpdateRecord() override { return TRUE; }
    BOOL DeleteRecord() override { return FALSE; }
    int FillFields() { return 0; }

    CADOGetPrmEditCtrl m_edUser;
    CADOGetPrmEditCtrl m_edCompanies;
    CCmRootConnection m_RootConn;

private:
    // Sets up one lookup field over `table` (key `key`, description `description`).
    void InitLookup(CADOGetPrmEditCtrl& field, const char* table, const char* key, const char* description, UINT label);
    // The only key of `table` ordered by `order`; empty unless the table has exactly one row.
    CString SingleKey(const char* table, const char* key, const char* order);
};
