// The period prompt.
#include "tvframelib/print/CmAskDate.h"

#include "tvframelib/params/InitValidate.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/params/CommonFunctions.h"
#include "tvframelib/print/PrinterResource.h"
#include "tvframelib/print/PrinterTemplates.h"

IMPLEMENT_DYNCREATE(CCmAskDate, CADODialog)

namespace {
constexpr const char* kDefaultGroup = "DP_DIA_PAR_APO_EOS";
}

// Both dates start from the system time, so a caller presets them after construction and before
// DoModal.
CCmAskDate::CCmAskDate(CWnd* parent) : CADODialog(IDD_CMASKDATE, parent)
{
    InitModalIndirect(PrintersTemplate(IDD_CMASKDATE), parent);
    m_bCheckRights = FALSE;
    m_dtApo = CGRDate::InitSystemTime();
    m_dtEos = CGRDate::InitSystemTime();
}

CCmAskDate::~CCmAskDate() = default;

void CCmAskDate::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // The handle test lets this run more than once, as it does from OnInitDialog, without
    // subclassing an edit again.
    if (!m_edApo.GetSafeHwnd() && !m_edApo.SubclassDlgItem(IDC_ASKDATE_APO, this))
        dx->Fail();
    if (!m_edEos.GetSafeHwnd() && !m_edEos.SubclassDlgItem(IDC_ASKDATE_EOS, this))
        dx->Fail();
}

BOOL CCmAskDate::OnInitDialog()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    // The defaults must be in place before the group is handed to m_GenData and before
    // IsSingleDate compares it.
    if (m_strMsgGroup.IsEmpty())
        m_strMsgGroup = CString(kDefaultGroup);
    if (m_strDictTable.IsEmpty())
        m_strDictTable = CString(kDefaultGroup);
    m_GenData.SetMsgGroup(m_strMsgGroup);
    CADODialog::OnInitDialog();
    // Attaches the edits before InitControls sets their masks and texts.
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    CreateStatusBar(2);
    RepositionsCtrls();
    // FillFields comes last because InitControls may replace the dates it shows.
    return InitVariables() && InitControls() && FillFields();
}

BOOL CCmAskDate::InitControls()
{
    CInitValidate fields;
    fields.SetConnectionPtr(m_pConnection);
    fields.OpenFields(m_strDictTable);
    m_edApo.SetMask(CString("@D"));
    m_edEos.SetMask(CString("@D"));
    fields.InitTextBox(&m_edApo, CString("HME_APO"), IDC_ASKDATE_APO_LBL, 0, this, CString("@D"));
    fields.InitTextBox(&m_edEos, CString("HME_EOS"), IDC_ASKDATE_EOS_LBL, 0, this, CString("@D"));
    fields.CloseFields();
    SetDlgItemText(IDC_ASKDATE_APO_LBL, m_GenData.GetMessageStr(102, CString("Από")).strPrompt);
    SetDlgItemText(IDC_ASKDATE_EOS_LBL, m_GenData.GetMessageStr(103, CString("Έως")).strPrompt);
    // Either flag overrides the caller's dates, and the previous-year flag works alone. On 15
    // March 2024 year-start gives 1 January 2024 to 15 March 2024; previous-year moves only the
    // from date, to 1 January 2023.
    if (m_bYearStart || m_bPreviousYear) {
        const CGRDate dates;
        m_dtEos = dates.GetCurDateTime(0);
        m_dtApo = CGRDate::BOY(m_dtEos);
        if (m_bPreviousYear)
            CGRDate::SubYear(m_dtApo, 1);
    }
    if (IsSingleDate())
        m_edApo.EnableWindow(FALSE);
    return TRUE;
}

BOOL CCmAskDate::FillFields()
{
    m_edApo.SetDateTime(m_dtApo);
    m_edEos.SetDateTime(m_dtEos);
    return TRUE;
}

BOOL CCmAskDate::CheckDateApo()
{
    if (CCommonFunctions::CheckDateControl(&m_edApo, FALSE))
        return TRUE;
    m_edApo.SetFocus();
    return FALSE;
}

// With a single date the disabled from edit takes no part; otherwise both edits go to the check,
// which compares them.
BOOL CCmAskDate::CheckDateEos()
{
    if (IsSingleDate())
        return CCommonFunctions::CheckDateControl(&m_edEos, FALSE);
    return CCommonFunctions::CheckDateEos(&m_edApo, &m_edEos, FALSE);
}

BOOL CCmAskDate::CtrlLostFocus(CWnd* control, BOOL forward)
{
    // Moving backwards or closing is never held up by an invalid date.
    if (m_bClosing || !forward)
        return TRUE;
    BOOL answer = TRUE;
    if (control == &m_edApo)
        answer = CheckDateApo();
    else if (control == &m_edEos)
        answer = CheckDateEos();
    // Posted and not called directly, so the focus change finishes before OnOK runs and checks the
    // dates again.
    if (answer && control && control == GetFirstCtrl(FALSE))
        PostMessage(WM_COMMAND, IDOK, 0);
    return answer;
}

void CCmAskDate::OnOK()
{
    // With a single date the from edit stays as it was shown and is not asked for.
    if (!(IsSingleDate() ? CheckDateEos() : CheckInput()))
        return;
    // The from date is read even when its edit is disabled, so m_strApo then holds the date that
    // was shown.
    m_edApo.GetDateTime(m_dtApo);
    m_edEos.GetDateTime(m_dtEos);
    const CGRDate dates;
    m_strApo = dates.DateToAnsi(m_dtApo, 0, 0);
    m_strEos = dates.DateToAnsi(m_dtEos, 0, 0);
    CDialog::OnOK();
}
