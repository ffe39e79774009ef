/*
 * Two date edits and a two-entry combo are loaded from the date members, checked as the focus
 * moves forward and again on OK, and copied back only when both dates pass. OnInitDialog binds the
 * controls, sets them up through a temporary CParam and then fills them. OnOK produces what the
 * opener reads: the two dates, their database texts and the scope index.
 */
#include "tvframelib/params/HyAskKatametDT.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/params/CommonFunctions.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/Params2Resource.h"

IMPLEMENT_DYNCREATE(CHyAskKatametDT, CADODialog)

namespace {

constexpr const char* kDefaultGroup = "HY_ALLAGH_HME_KATAMET";
// The catalogue number of the scope texts: every bit set.
constexpr UINT kScopeMessage = 0xFFFFFFFFu;

} // namespace

CHyAskKatametDT::CHyAskKatametDT(CWnd* parent) : CADODialog(IDD_HY_ASK_KATAMET_DT, parent)
{
    m_dtApo = CGRDate::InitSystemTime();
    m_dtEos = CGRDate::InitSystemTime();
}

CHyAskKatametDT::~CHyAskKatametDT() = default;

void CHyAskKatametDT::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // The handle test lets this method run more than once: OnInitDialog also calls it directly,
    // and a window that is already attached must not be subclassed again.
    if (!m_edApo.GetSafeHwnd() && !m_edApo.SubclassDlgItem(IDC_KATAMET_APO, this))
        dx->Fail();
    if (!m_edEos.GetSafeHwnd() && !m_edEos.SubclassDlgItem(IDC_KATAMET_EOS, this))
        dx->Fail();
    if (!m_cbScope.GetSafeHwnd() && !m_cbScope.SubclassDlgItem(IDC_KATAMET_MEDIA, this))
        dx->Fail();
}

BOOL CHyAskKatametDT::OnInitDialog()
{
    CADODialog::OnInitDialog();
    // Only empty names get the default, so an opener can set its own message group or dictionary
    // table before the dialog starts.
    if (m_strMsgGroup.IsEmpty())
        m_strMsgGroup = CString(kDefaultGroup);
    if (m_strDictTable.IsEmpty())
        m_strDictTable = CString(kDefaultGroup);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(m_strMsgGroup);
    // The status bar is made as for a record being changed; the dialog itself has no record.
    m_nDlgMode = 4;
    CreateStatusBar(2);
    m_nDlgMode = 0;
    SetAutoMenu(TRUE);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    if (InitVariables() && InitControls())
        FillFields();
    return TRUE;
}

BOOL CHyAskKatametDT::InitControls()
{
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(m_strDictTable);
    m_edApo.SetMask("@D");
    m_edEos.SetMask("@D");
    // InitTextBox replaces the mask set above: the dictionary's picture wins, and "@D" has to be
    // passed again as the default for a field without one.
    param.InitTextBox(&m_edEos, CString("HME_EOS"), IDC_KATAMET_EOS_LBL, 0, this, CString("@D"));
    param.InitTextBox(&m_edApo, CString("HME_APO"), IDC_KATAMET_APO_LBL, 0, this, CString("@D"));
    param.InitComboBox(&m_cbScope, CString("MEDIA"), IDC_KATAMET_MEDIA_LBL, 0, 0);
    param.CloseFields();
    // The order of the two texts matters, because OnOK hands back the selected index as m_nScope:
    // 0 is the current record only, 1 is all records.
    m_cbScope.ResetContent();
    m_cbScope.AddString(m_GenData.GetMessageStr(kScopeMessage, CString("ΜΟΝΟ στην τρέχουσα εγγραφή")).strPrompt);
    m_cbScope.AddString(m_GenData.GetMessageStr(kScopeMessage, CString("ΣΕ ΟΛΕΣ ΤΙΣ ΕΓΓΡΑΦΕΣ      ")).strPrompt);
    m_cbScope.SetCurSel(0);
    m_cbScope.m_bWantAllKeys = FALSE;
    return TRUE;
}

BOOL CHyAskKatametDT::FillFields()
{
    m_edApo.SetDateTime(m_dtApo);
    m_edEos.SetDateTime(m_dtEos);
    return TRUE;
}

BOOL CHyAskKatametDT::CheckDateApo()
{
    return CCommonFunctions::CheckDateControl(&m_edApo, FALSE);
}

BOOL CHyAskKatametDT::CheckDateEos()
{
    return CCommonFunctions::CheckDateControl(&m_edEos, FALSE);
}

BOOL CHyAskKatametDT::CheckInput()
{
    return CheckDateApo() && CheckDateEos();
}

BOOL CHyAskKatametDT::CtrlLostFocus(CWnd* control, BOOL forward)
{
    // Going backward or closing is not held up by a bad date; OnOK repeats both checks before
    // anything is accepted.
    if (m_bClosing || !forward)
        return TRUE;
    const int id = control ? control->GetDlgCtrlID() : 0;
    BOOL answer = TRUE;
    if (id == IDC_KATAMET_APO)
        answer = CheckDateApo();
    else if (id == IDC_KATAMET_EOS)
        answer = CheckDateEos();
    // The OK command is posted rather than called, so the dialog does not close while this focus
    // change is still being handled.
    if (answer && control && control == GetFirstCtrl(FALSE))
        PostMessage(WM_COMMAND, IDOK, 0);
    return answer;
}

void CHyAskKatametDT::OnOK()
{
    // Returning before CDialog::OnOK keeps the dialog open and leaves the result members as they
    // were.
    if (!CheckInput())
        return;
    m_edApo.GetDateTime(m_dtApo);
    m_edEos.GetDateTime(m_dtEos);
    CGRDate dates;
    m_strApo = dates.DateToAnsi(m_dtApo, 0, 0);
    m_strEos = dates.DateToAnsi(m_dtEos, 0, 0);
    m_nScope = m_cbScope.GetCurSel();
    CDialog::OnOK();
}
