// CAvailEkt: the printers the logged-in user may use (PRTUSERS joined with the definitions of
// PRTSETUP), or, in the priority mode, the printers set by priority for one customer or
// supplier of a company (DI_PP_FORMAT_SYNT); it returns the chosen printer's code and path
// (or priority).
//
// Invariants:
//  1. The user name, company and customer or supplier codes reach SQL as bound parameters.
//  2. Without any row the dialog says so (message 5) and ends cancelled; with exactly one row,
//     or with the choose-at-once flag, it confirms itself with the first row.
//  3. The dialog is the library's printer choice (tv::print::SetPrinterChoice) unless a program
//     installs another.
#pragma once

#include "platform/mfc/Controls.h"
#include "tvframelib/frame/ADODialog.h"

class CAvailEkt : public CADODialog {
    DECLARE_DYNAMIC(CAvailEkt)

public:
    explicit CAvailEkt(CWnd* parent = nullptr);
    ~CAvailEkt() override;
    CAvailEkt& operator=(const CAvailEkt& other);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    // WM_APP+0x13: the list proposes `wParam` as its width, with `lParam` more per column.
    LRESULT OnWidthChng(WPARAM wParam, LPARAM lParam);

    CListCtrl m_List;
    int m_bChooseAtOnce = 0;
    CString m_strKppPrn;     // result
    CString m_strPath;       // result (user mode)
    int m_bPriority = 0;
    CString m_strPelProCode; // input of the priority mode
    CString m_strKodEta;     // input of the priority mode
    int m_nPriority = 1;     // result (priority mode)
    CString m_strUserName;
    int m_nRowCount = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Fills the list from the query of the mode for `user`; the number of rows.
    int LoadRows(const CString& user);
    CString Msg(UINT number, const char* defaultText);
};

namespace tv::print {
// The user's printer chosen in CAvailEkt on `rootConnection`: TRUE with its path or port when
// confirmed (at once when only one printer fits). The library's printer choice.
BOOL ChooseAvailablePrinter(_ConnectionPtr rootConnection, CString& printerPath);
// The print manager's printer choice: the dialog on `rootConnection` (with `automatic` its
// first row is taken at once); TRUE with the chosen definition's code and the user's path.
BOOL ChooseUserPrinter(_ConnectionPtr rootConnection, BOOL automatic, CString& printerCode, CString& port);
} // namespace tv::print
