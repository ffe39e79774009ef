// CADODialog: the record dialog. It shows, creates, changes or deletes one database record and
// is the base of most dialogs of the library that use the database.
//
// The record mode (1 new, 2 delete, 4 modify, 8 view) decides its life:
//   new, modify  OK and Cancel run Validate: when the dialog was modified, DoSave asks
//                (Yes: UpdateRecord; No in new mode: DeleteNewRecord; Cancel: stay open);
//   delete       at the first paint the dialog closes itself; the close asks and deletes;
//   view         OK and Cancel close without a question.
//
// Invariants:
//  1. The dialog never reports success for what did not happen: a save that did not reach the
//     database keeps the dialog open; a delete without a current record, or one the database
//     refused, answers FALSE; a modal run ends with IDOK only when the record was stored or
//     deleted (a declined question ends it with IDCANCEL).
//  2. Values of the record source reach SQL as bound parameters ('?' markers, in order).
//  3. The rights of the dialog's commands are applied in OnInitDialog from USER_DENY in the
//     rights database of its entity code (CMenuRights::RightsConnection: the dialog's own
//     connection, the root database for 32 and 33); when they cannot be read every command is
//     denied.
//  4. COM errors are caught inside the operations and shown; none leaves them.
#pragma once

#include "platform/ado/Ado.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/frame/MenuRights.h"

#include <functional>
#include <vector>

class CADODialog : public CMDIDialog {
    DECLARE_DYNAMIC(CADODialog)

public:
    CADODialog();
    CADODialog(LPCTSTR templateName, CWnd* parent);
    CADODialog(UINT templateId, CWnd* parent);
    ~CADODialog() override;
    CADODialog& operator=(const CADODialog& other);

    // ---- overridables (base behaviour in the .cpp) ----------------------------------------------
    // Disables in `dialog` the commands that the rights deny the user's group.
    virtual void MenuSecurity(CADODialog* dialog, CMenu* menu, DWORD menuId, int entity);
    virtual void TabSecurity(CADODialog* dialog, DWORD menuId);
    // Opens the rights editor (RightsEditor.h) for this dialog's menu, menu id and entity code
    // (only when it has a menu).
    virtual void OnSecurity();
    // Appends " < mode text >" to the caption for a mode with any of the four bits.
    virtual void FormatCaption();
    virtual void ExecuteMode(DWORD mode);
    // Deletes the current record of the record source. FALSE when ValidDelete refuses, the
    // source does not open, it has no current record or the database refuses the delete.
    virtual BOOL DeleteRecord();
    virtual BOOL DeleteNewRecord();
    // Stores the record; derived dialogs write their fields here. FALSE keeps the dialog open.
    virtual BOOL UpdateRecord();
    virtual BOOL ValidDelete();
    virtual BOOL IsValidSave(UINT answer);
    virtual BOOL Validate(CString savePrompt, CString deletePrompt);
    virtual BOOL DoDelete(CString prompt);
    virtual BOOL DoSave(CString prompt);
    virtual void UpdateSysMenu();

    CString GetStatusText(UINT id, CString defaultText) override;
    CString GetTipText(UINT id) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // ---- helpers -------------------------------------------------------------------------------
    CString GetDlgMode() const;
    // The window text of control `id`; empty when there is none.
    CString GetEditText(int id);
    // A field of the data object's current row as text.
    CString GetField(CString name);
    void FillAndSetEditStyle(int controlId, CString fieldName, BOOL disable);
    void FillAndSetEditStyle(CWnd* control, CString fieldName, BOOL disable);
    // "A.B.C" gives "B"; the whole text when that part is empty.
    static CString ExtractFieldName(CString name);
    // The errors of the connection's error collection, formatted; empty when none.
    CString GetProviderError();
    CString GetComError(const _com_error& error);
    // The value bound to the next '?' of the record source.
    void AddRecordSourceParam(const _variant_t& value) { m_recordSourceParams.push_back(value); }
    void ClearRecordSourceParams() { m_recordSourceParams.clear(); }
    // Denies every command of the dialog (menu, toolbar, record and function-key commands).
    void DenyAllCommands();

    _ConnectionPtr m_pConnection;
    _RecordsetPtr m_pRecordset;
    CString m_strConnection;
    CString m_strRecordSource;
    CString m_strDialogName;
    CGenData m_GenData;
    BOOL m_bCheckRights = TRUE;
    BOOL m_bConfirm = TRUE;
    int m_nEntityCode = TV_ENTITY_RECORD_DIALOG;
    UINT m_nLastAnswer = 0;
    CStringList m_strList{10};
    CObList m_obList{10};
    BOOL m_bFirstPaint = TRUE;

protected:
    void OnDestroy();
    void OnPaint();
    void OnSysCommand(UINT id, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

protected:
    // Shows the provider errors, else the COM error text, in an OK box (nothing when empty).
    void ShowComError(const _com_error& error);

private:
    void Construct();
    // The modal result a closing run ends with (invariant 1).
    BOOL m_bStored = FALSE;
    std::vector<_variant_t> m_recordSourceParams;
};
