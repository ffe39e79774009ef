// CPrmMsgDlg: the card of one message of the application catalogue dbo.ZMESSAGES_APP (number,
// group, prompt, label, tool tip and definition), opened from a list of catalogue messages
// whose selected row names the message.
//
//  1. Only users whose group may edit the dictionary open it (MayEditDictionary); anyone else
//     gets a refusal and the card closes at once.
//  2. Language, number and group reach SQL only as bound parameters.
//  3. A store that fails says so (the data object shows the database error) and the card stays
//     open with nothing reported as saved.
#pragma once

#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"

// Whether users of `group` may change the data dictionary and the message catalogue: the
// administrators' groups ("ADMIN", "SUPER") only.
BOOL MayEditDictionary(const CString& group);
// TRUE when the session's user may edit the dictionary; otherwise the refusal is shown and
// `dialog` ends with IDCANCEL.
BOOL OpensForDictionaryEditor(CDialog* dialog);

class CPrmMsgDlg : public CADODialog {
    DECLARE_DYNAMIC(CPrmMsgDlg)

public:
    explicit CPrmMsgDlg(CWnd* parent = nullptr);
    ~CPrmMsgDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL CtrlLostFocus(CWnd* control, BOOL forward) override;
    // Writes the message under the session language; FALSE (nothing stored) when the number is
    // refused or the statement fails.
    BOOL UpdateRecord() override;
    BOOL DeleteRecord() override;
    BOOL DeleteNewRecord() override { return TRUE; }

    BOOL FillFields();
    // The entered number is accepted when it is the opening one or is not used yet for the
    // opening language and the entered group; an empty number shows message 99.
    BOOL CheckKodikos();

    CString m_strOpenLang;
    CString m_strOpenMsgID;
    CString m_strOpenTable;
    CXEdit m_edits[6];
};
