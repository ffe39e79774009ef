// CEktForm: asks where a print-out is presented: a medium (three, named by the catalogue
// group "EKT_FORM"), one of the user's printers (PRTUSERS), or a file name. Medium 0 confirms
// at once; medium 1 enables the printer combo, medium 2 the file-name edit.
#pragma once

#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/frame/ADODialog.h"

class CEktForm : public CADODialog {
    DECLARE_DYNAMIC(CEktForm)

public:
    explicit CEktForm(CWnd* parent = nullptr);
    ~CEktForm() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnSelchangeCbMedia();
    void OnSetFocusCbMedia();
    void OnCloseupCbMedia();
    void OnTimer(UINT_PTR id);

    CString m_strUserName;
    CString m_strPrinterPath; // result
    CString m_strPrinterCode; // result
    CString m_strFileName;    // result
    int m_nMedia = -1;        // result: 0, 1 or 2; -1 until confirmed
    CXEdit m_edFileName;
    CXComboBox m_cbPrinter;
    CXComboBox m_cbMedia;
    UINT_PTR m_nTimer = 0;
    CStringList m_slPaths;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void DropMediaDown();
};
