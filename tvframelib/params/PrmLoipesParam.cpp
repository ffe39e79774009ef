/*
 * Shows one value of the table dbo.STO_ETA in an edit that cannot be changed. OnInitDialog
 * prepares the message source and the window, attaches the edit, and only then disables and fills
 * it, since both steps need its window. A failed read and a missing row look the same on screen:
 * the edit is blank.
 */
#include "tvframelib/params/PrmLoipesParam.h"

#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/ParamsQuery.h"

IMPLEMENT_DYNAMIC(CPrmLoipesParam, CADODialog)

CPrmLoipesParam::CPrmLoipesParam(CWnd* parent) : CADODialog(IDD_PRM_LOIPES_PARAM, parent) {}

CPrmLoipesParam::~CPrmLoipesParam() = default;

void CPrmLoipesParam::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // The handle test lets this run more than once, as OnInitDialog's own call may require: an
    // edit already attached is not subclassed again.
    if (!m_edConvDate.GetSafeHwnd() && !m_edConvDate.SubclassDlgItem(IDC_LOIPES_CONV_DATE, this))
        dx->Fail();
}

BOOL CPrmLoipesParam::OnInitDialog()
{
    CADODialog::OnInitDialog();
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("ETEREIES"));
    SetWindowText(m_GenData.GetMessageStr(127, CString("ΛΟΙΠΕΣ ΠΑΡΑΜΕΤΡΟΙ")).strPrompt);
    CreateStatusBar(2);
    SetAutoMenu(FALSE);
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    if (InitVariables() && InitControls())
        FillFields();
    return TRUE;
}

BOOL CPrmLoipesParam::InitControls()
{
    m_edConvDate.EnableWindow(FALSE);
    return TRUE;
}

BOOL CPrmLoipesParam::FillFields()
{
    m_edConvDate.SetWindowText(GetLastConvMdbDate());
    return TRUE;
}

CString CPrmLoipesParam::GetLastConvMdbDate()
{
    CGenData rows;
    if (!tv::params::OpenBound(rows, m_pConnection, CString("SELECT VAL FROM dbo.STO_ETA WHERE NAME = ?"),
                               {_variant_t(CString("AHME_DHM_CONV_MDB"))}))
        return CString();
    CString value;
    if (!rows.IsRecSetEmpty() && !rows.ADOIsEOF())
        value = rows.GetStrField(CString("VAL"));
    rows.ADOCloseRecordset();
    return value;
}
