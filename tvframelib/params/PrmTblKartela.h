// CPrmTblKartela: the card of one entry of the table dictionary dbo.zTables (name, message
// numbers of its description and title, comment). The two numbers are looked up in the
// catalogue's messages of the session language that belong to the table being edited.
//
//  1. Only users whose group may edit the dictionary open it (MayEditDictionary).
//  2. Table name and language reach SQL only as bound parameters; the lookups carry the table
//     name as their bound value and the language as a number.
//  3. A store that fails answers FALSE, so the card stays open and says nothing was saved.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/params/GetPrmCtrl.h"

class CPrmTblKartela : public CADODialog {
    DECLARE_DYNAMIC(CPrmTblKartela)

public:
    explicit CPrmTblKartela(CWnd* parent = nullptr);
    ~CPrmTblKartela() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    BOOL UpdateRecord() override;
    BOOL DeleteRecord() override;
    BOOL DeleteNewRecord() override { return TRUE; }

    BOOL FillFields();
    // An empty name shows message 99; the opening name is accepted without a query; another
    // name marks the card modified and is refused with message 13 when zTables has it.
    BOOL CheckKodikos();

    CString m_strOpenTable;
    CXEdit m_edName;
    CGetPrmCtrl m_lkPerigr;
    CGetPrmCtrl m_lkTitle;
    CXEdit m_edSxolio;

private:
    // The message lookups restricted to the session language and `table`.
    void RestrictLookups(const CString& table);
};
