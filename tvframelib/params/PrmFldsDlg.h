// CPrmFldsDlg: the record dialog of one entry of the field dictionary dbo.zFields (type, length,
// pictures, width, alignment, flags, comment, order) with the texts of its catalogue message in
// dbo.zMessages_App and the site's own overrides of them in dbo.TV_CUSTOM_ZMESSAGES_APP. The
// data-entry controls and the database lists open it for a field with Ctrl+F2.
//
//  1. Only users whose group may edit the dictionary open it (MayEditDictionary).
//  2. Language, table, field and message number reach SQL only as bound parameters.
//  3. A store that fails answers FALSE, so the dialog stays open and says nothing was saved.
#pragma once

#include "tvframelib/controls/XCBPreset.h"
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/params/GetPrmCtrl.h"

#include <array>

class CPrmFldsDlg : public CADODialog {
    DECLARE_DYNAMIC(CPrmFldsDlg)

public:
    explicit CPrmFldsDlg(CWnd* parent = nullptr);
    ~CPrmFldsDlg() override;

    // Record mode (1 new, 4 modify), field and table of the entry. TRUE.
    BOOL InitCall(DWORD mode, const CString& field, const CString& table);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    BOOL UpdateRecord() override;
    BOOL DeleteRecord() override;
    BOOL DeleteNewRecord() override { return TRUE; }

    void OnBtnNewMsg();
    void OnBtnSaveMsg();
    void OnBtnDelMsg();

    CString m_strTable;
    CString m_strField;
    _ConnectionPtr m_pCustomConnection;   // where the site's overrides live; none: no overrides

    CXEdit m_edName;
    CGetPrmCtrl m_lkType;
    CXComboBox m_cbAlign;
    CXCBPreset m_cbDefSort;
    CXCBPreset m_cbColKey;
    CXCBPreset m_cbVisible;
    std::array<CXEdit, 8> m_edNumbers;    // length, decimals, width, order, pictures, comment, message
    std::array<CXEdit, 5> m_edTexts;      // the catalogue message's five texts
    std::array<CXEdit, 5> m_edCustom;     // the site's overrides of them

protected:
    // Table and field from InitCall, else from the lists the dialog was opened from; FALSE when
    // neither names the entry.
    BOOL InitInternalParams();
    // An empty name shows message 99; the opening name is accepted without a query; a name the
    // table already has is refused with message 13.
    BOOL CheckKodikos();
    BOOL FillFields();
    // Writes the overrides of `message`, or removes them when all five are blank. FALSE when the
    // database refuses.
    BOOL SaveCustomMessage(long message);
    // The message number typed in 1736: shows its texts, or offers to create it. FALSE when the
    // focus stays.
    BOOL ShowMessage();
    // Writes the five texts to the catalogue row of `message`; FALSE when the database refuses.
    BOOL SaveMessageTexts(long message);
    void SetTexts(std::array<CXEdit, 5>& edits, const CString* texts);

    DECLARE_MESSAGE_MAP()
};

// Registers the dialog as the editor behind Ctrl+F2 of the controls and lists.
void InstallFieldInfoEditor();
