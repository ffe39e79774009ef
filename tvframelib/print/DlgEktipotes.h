// CDlgEktipotes: the list of all printer definitions (PRTSETUP) with its record commands, given
// by its menu (178), the record toolbar (5041, whose find box searches the list) and the list
// accelerators (5007); new, open, view and delete open the definition editor (CDlgEktRythm) on
// the current row's printer code, and the list is reloaded after the editor closes.
#pragma once

#include "tvframelib/frame/ADODialog.h"
#include "tvframelib/lists/ADOListCtrl.h"

class CDlgEktipotes : public CADODialog {
    DECLARE_DYNAMIC(CDlgEktipotes)

public:
    explicit CDlgEktipotes(CWnd* parent = nullptr);
    ~CDlgEktipotes() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // 1 new, 2 delete, 4 edit, 8 view: runs the editor on the current row's code.
    void ExecuteMode(DWORD mode) override;
    // The printer code of the current row; empty when the list is empty.
    CString CurrentCode();

    void OnNew() { ExecuteMode(1); }
    void OnOpen();
    void OnView() { ExecuteMode(8); }
    void OnDelete();
    void OnRefresh() { m_List.LoadItems(); }
    // The list prints itself (60684).
    void OnPrint();
    // The toolbar's find box takes the focus (60691).
    void OnFind();

    CADOListCtrl m_List;
    CString m_strSql;

protected:
    DECLARE_MESSAGE_MAP()
};
