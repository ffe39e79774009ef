// The presentation form.
#include "tvframelib/print/EktForm.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/print/PrinterFields.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrinterTemplates.h"

#include <algorithm>

// Asks for a medium, a printer or a file name and leaves the answer in members that the caller
// reads after the dialog has ended. OnInitDialog fills the printer combo and m_slPaths side by
// side, so a combo index also finds the path. A short timer then opens the media list; a selection
// either confirms at once or enables the control that the medium needs, and OnOK copies the
// results.
IMPLEMENT_DYNAMIC(CEktForm, CADODialog)

BEGIN_MESSAGE_MAP(CEktForm, CADODialog)
    ON_CBN_SELCHANGE(IDC_EKTFORM_MEDIA, OnSelchangeCbMedia)
    ON_CBN_SETFOCUS(IDC_EKTFORM_MEDIA, OnSetFocusCbMedia)
    ON_CBN_CLOSEUP(IDC_EKTFORM_MEDIA, OnCloseupCbMedia)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
constexpr const char* kGroup = "EKT_FORM";
constexpr UINT_PTR kDropTimer = 1;
} // namespace

CEktForm::CEktForm(CWnd* parent) : CADODialog(IDD_EKTFORM, parent)
{
    InitModalIndirect(PrintersTemplate(IDD_EKTFORM), parent);
    m_bCheckRights = FALSE;
}

CEktForm::~CEktForm() = default;

void CEktForm::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const auto bind = [this, dx](CWnd& control, UINT id) {
        if (!control.GetSafeHwnd() && !control.SubclassDlgItem(id, this))
            dx->Fail();
    };
    bind(m_cbMedia, IDC_EKTFORM_MEDIA);
    bind(m_cbPrinter, IDC_EKTFORM_PRINTER);
    bind(m_edFileName, IDC_EKTFORM_FILE);
}

BOOL CEktForm::OnInitDialog()
{
    CADODialog::OnInitDialog();
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    CreateStatusBar(2);
    SetIdleMessage(0u);
    SetAutoMenu(FALSE);
    // Reset at each opening, so that after a cancel the medium of an earlier run is not taken for
    // this one's.
    m_nMedia = -1;
    m_strUserName = CTVSession::m_strUserName;

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    if (!param.OpenFields(CString(kGroup))) {
        MessageBeep(MB_ICONHAND);
        AfxMessageBox(CString("Internal error.\nFailed to load parameters."), MB_OK | MB_ICONERROR);
        // Called during set-up, EndDialog closes the form before it is shown. The return skips the
        // rest, so no timer is started for a form that is going away.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_GenData.SetConnectionPtr(m_pConnection);
    if (!m_GenData.LoadMsgs(CString(), CString(kGroup))) {
        MessageBeep(MB_ICONHAND);
        AfxMessageBox(CString("Internal error.\nFailed to load messages."), MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    const struct {
        const char* field;
        UINT label;
    } labels[] = {{"MEDIA", IDC_EKTFORM_MEDIA_LBL}, {"PRINTER", IDC_EKTFORM_PRINTER_LBL}, {"FILENAME", IDC_EKTFORM_FILE_LBL}};
    for (const auto& l : labels) {
        const CString title = param.GetFieldInfo(CString(l.field)).strLabel;
        if (!title.IsEmpty())
            SetControlText(int(l.label), title, TRUE);
    }
    // The default text carries the message number, for example "EKT_FORM - 8" for message 8.
    const auto msg = [this](UINT n) { return m_GenData.GetMessageStr(n, CString("EKT_FORM - ") + CString(QString::number(n))).strPrompt; };
    SetWindowText(msg(1));
    param.InitComboBox(&m_cbPrinter, CString("PRINTER"), IDC_EKTFORM_PRINTER_LBL, AFX_IDW_STATUS_BAR, -1);
    param.InitComboBox(&m_cbMedia, CString("MEDIA"), IDC_EKTFORM_MEDIA_LBL, AFX_IDW_STATUS_BAR, -1);
    param.InitTextBox(&m_edFileName, CString("FILENAME"), IDC_EKTFORM_FILE_LBL, AFX_IDW_STATUS_BAR, this);
    param.CloseFields();

    m_cbMedia.ResetContent();
    // The order fixes the medium numbers: messages 8, 9 and 10 become items 0, 1 and 2, which
    // OnSelchangeCbMedia switches on and OnOK stores in m_nMedia.
    for (UINT n : {8u, 9u, 10u})
        m_cbMedia.AddString(msg(n));
    m_cbMedia.SetCurSel(0);

    m_cbPrinter.ResetContent();
    m_slPaths.RemoveAll();
    try {
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(m_pConnection);
        CString sql("SELECT * FROM dbo.PRTUSERS WHERE UserName = ?");
        CGenData::ConvertSqlCmd(m_pConnection, sql);
        command->PutCommandText(_bstr_t(sql));
        command->GetParameters()->Append(command->CreateParameter(_bstr_t("UserName"), adVarChar, adParamInput,
                                                                 std::max(1, m_strUserName.GetLength()), _variant_t(m_strUserName)));
        _RecordsetPtr rs = command->Execute(nullptr, nullptr, adCmdText);
        for (; !rs->GetEOF(); rs->MoveNext()) {
            // Code and path are added in pairs. OnOK relies on it that position i of m_slPaths
            // belongs to item i of the combo, so the combo must keep the order of insertion.
            m_cbPrinter.AddString(tv::print::ColumnText(rs, "KPP_PRN"));
            m_slPaths.AddTail(tv::print::ColumnText(rs, "USER_PATH"));
        }
        rs->Close();
    } catch (const _com_error& e) {
        ShowComError(e);
    }
    m_cbPrinter.SetCurSel(0);
    // Both controls wait for a medium that needs them. The combo keeps its first item selected
    // while disabled, so medium 0 also returns a printer if the user has one.
    m_cbPrinter.EnableWindow(FALSE);
    m_edFileName.EnableWindow(FALSE);
    // The 10 ms delay lets the set-up return before the list drops. Until the timer has fired, its
    // nonzero id also keeps OnSetFocusCbMedia from dropping the list.
    m_nTimer = SetTimer(kDropTimer, 10);
    return TRUE;
}

void CEktForm::DropMediaDown()
{
    // The selection is cleared before the list opens; if it closes with nothing picked,
    // OnCloseupCbMedia puts item 0 back.
    m_cbMedia.SetCurSel(-1);
    m_cbMedia.ShowDropDown(TRUE);
    m_cbMedia.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
}

void CEktForm::OnTimer(UINT_PTR id)
{
    if (id != kDropTimer)
        return;
    // The timer serves once. Clearing m_nTimer hands the job over to OnSetFocusCbMedia, which
    // drops the list at each later focus.
    KillTimer(kDropTimer);
    m_nTimer = 0;
    SetRedraw(FALSE);
    DropMediaDown();
    SetRedraw(TRUE);
}

void CEktForm::OnSetFocusCbMedia()
{
    if (m_nTimer == 0)
        DropMediaDown();
}

void CEktForm::OnCloseupCbMedia()
{
    if (m_cbMedia.GetCurSel() < 0)
        m_cbMedia.SetCurSel(0);
}

void CEktForm::OnSelchangeCbMedia()
{
    switch (m_cbMedia.GetCurSel()) {
    case 0:
        OnOK();
        return;
    case 1:
        m_edFileName.EnableWindow(FALSE);
        // Without printers the combo stays disabled and the focus stays where it is.
        if (m_cbPrinter.GetCount() > 0) {
            m_cbPrinter.EnableWindow(TRUE);
            m_cbPrinter.SetFocus();
        }
        break;
    case 2:
        // The edit is enabled before it gets the focus, because a disabled window cannot take it.
        m_edFileName.EnableWindow(TRUE);
        m_cbPrinter.EnableWindow(FALSE);
        m_edFileName.SetFocus();
        break;
    default: break;
    }
    m_edFileName.Invalidate();
    m_cbPrinter.Invalidate();
}

void CEktForm::OnOK()
{
    m_nMedia = m_cbMedia.GetCurSel();
    m_edFileName.GetWindowText(m_strFileName);
    if (m_cbPrinter.GetCount() > 0) {
        // GetCurSel gives -1 when nothing is selected; max turns that into 0, so the first printer
        // is taken.
        const int at = std::max(0, m_cbPrinter.GetCurSel());
        m_cbPrinter.GetLBText(at, m_strPrinterCode);
        if (at < m_slPaths.GetCount())
            m_strPrinterPath = m_slPaths.GetAt(m_slPaths.FindIndex(at));
    }
    m_slPaths.RemoveAll();
    // The form can be confirmed before the 10 ms have passed, so a pending timer is stopped here.
    if (m_nTimer)
        KillTimer(kDropTimer);
    EndDialog(IDOK);
}
