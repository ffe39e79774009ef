// The copies prompt.
#include "tvframelib/print/CmDkAriAntigr.h"

#include "tvframelib/params/Param.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrinterTemplates.h"

IMPLEMENT_DYNAMIC(CCmDkAriAntigr, CADODialog)

namespace {
constexpr const char* kGroup = "DI_EK_COMMON";
}

CCmDkAriAntigr::CCmDkAriAntigr(CWnd* parent) : CADODialog(IDD_CMDKARIANTIGR, parent)
{
    InitModalIndirect(PrintersTemplate(IDD_CMDKARIANTIGR), parent);
    m_bCheckRights = FALSE;
}

CCmDkAriAntigr::~CCmDkAriAntigr() = default;

void CCmDkAriAntigr::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    if (!m_edCopies.GetSafeHwnd() && !m_edCopies.SubclassDlgItem(IDC_ARI_ANTIGR, this))
        dx->Fail();
}

// The connection and message group are set before the base call and the texts are fetched. The
// edit is attached before InitControls, which sets its mask and first value.
BOOL CCmDkAriAntigr::OnInitDialog()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString(kGroup));
    CADODialog::OnInitDialog();
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    SetWindowText(m_GenData.GetMessageStr(201, CString("ΕΠΙΛΟΓΗ ΑΡΙΘΜΟΥ ΑΝΤΙΓΡΑΦΩΝ ΕΚΤΥΠΩΣΗΣ")).strPrompt);
    CreateStatusBar(2);
    if (!InitVariables() || !InitControls() || !FillFields())
        return FALSE;
    return TRUE;
}

BOOL CCmDkAriAntigr::InitControls()
{
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString(kGroup));
    param.InitTextBox(&m_edCopies, CString("ARI_ANTIGR"), IDC_ARI_ANTIGR_LBL, AFX_IDW_STATUS_BAR, this);
    param.CloseFields();
    // One copy is proposed, after the mask is in place.
    m_edCopies.SetMask(CString("@E99"));
    m_edCopies.SetWindowText(CString("1"));
    return TRUE;
}

// Text that is empty or not a number converts to 0, not to an error.
double CCmDkAriAntigr::Typed()
{
    CString text;
    m_edCopies.GetWindowText(text);
    return text.Trim().qt().toDouble();
}

// Only a negative number is refused. Zero passes, and so does an empty edit, so a caller must be
// ready for 0 copies.
BOOL CCmDkAriAntigr::CheckInput()
{
    return Typed() >= 0 ? TRUE : FALSE;
}

// Prints nothing: it stores the number for the caller, cutting off any fraction.
void CCmDkAriAntigr::DoPrint()
{
    m_nCopies = LONG(Typed());
}

BOOL CCmDkAriAntigr::CtrlLostFocus(CWnd* control, BOOL forward)
{
    if (m_bClosing || !forward || control != &m_edCopies)
        return TRUE;
    return CheckInput();
}

void CCmDkAriAntigr::OnOK()
{
    if (CheckInput()) {
        DoPrint();
        EndDialog(IDOK);
        return;
    }
    // A refused number is replaced by 1 and the dialog stays open, so the user has to confirm
    // again.
    m_edCopies.SetWindowText(CString("1"));
    m_edCopies.SetFocus();
}

// `copies` is written only after IDOK; on cancel it keeps the caller's value. The connection must
// be set before DoModal, because OnInitDialog uses it.
BOOL tv::print::AskCopiesWithDialog(_ConnectionPtr rootConnection, int& copies)
{
    CCmDkAriAntigr dialog;
    dialog.m_pConnection = rootConnection;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    copies = static_cast<int>(dialog.m_nCopies);
    return TRUE;
}
