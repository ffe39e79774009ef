// The lookup field (see GetPrmCtrl.h).
#include "tvframelib/params/GetPrmCtrl.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/frame/FrameResource.h"

IMPLEMENT_DYNAMIC(CGetPrmCtrl, CADOGetPrmEditCtrl)

namespace {
LookupRunner& Runner()
{
    static LookupRunner runner;
    return runner;
}
} // namespace

CGetPrmCtrl::CGetPrmCtrl() : m_Dlg(nullptr, IDD_GETPRM_DLG) {}

CGetPrmCtrl::~CGetPrmCtrl()
{
    if (m_Dlg.GetSafeHwnd())
        m_Dlg.DestroyWindow();
    m_pNextLookup = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

CGetPrmCtrl& CGetPrmCtrl::operator=(const CGetPrmCtrl& other)
{
    if (this == &other)
        return *this;
    CADOGetPrmEditCtrl::operator=(other);
    m_Dlg = other.m_Dlg;
    m_pNextLookup = other.m_pNextLookup;
    m_bUseCompanion = other.m_bUseCompanion;
    return *this;
}

void CGetPrmCtrl::SetLookupRunner(LookupRunner runner) { Runner() = std::move(runner); }

BOOL CGetPrmCtrl::RunLookupDialog(CLookupRequest& request)
{
    if (!request.dialog || !request.connection)
        return FALSE;
    CGetPrmDlg& dlg = *request.dialog;
    dlg.m_pConnection = request.connection;
    if (!request.sql.IsEmpty())
        dlg.m_Grid.SetDefSQL(request.sql);
    if (dlg.m_Grid.m_strDefTable.IsEmpty())
        dlg.m_Grid.SetDefTable(request.table);
    dlg.m_strGrdFields = request.grdFields;
    return dlg.DoModal() == IDOK ? TRUE : FALSE;
}

void CGetPrmCtrl::ExecDlg(CGetPrmDlg dlg)
{
    if (dlg.DoModal() == IDOK && GetSafeHwnd())
        InvalidateRect(nullptr, TRUE);
}

void CGetPrmCtrl::NoRecsMsg(int browse)
{
    MessageBox(CString("Δεν βρέθηκε."), CString(), MB_OK);
    if (browse)
        ExecuteBrowse(0);
}

BOOL CGetPrmCtrl::ExecuteBrowse(int)
{
    m_Dlg.m_bCompanion = m_bUseCompanion;
    CGetPrmDlg dialog(m_Dlg);
    dialog.m_bCompanion = m_bUseCompanion;
    dialog.m_Grid.SetSeparator(m_strSeparator);
    dialog.SetDefCaption(m_strDefCaption);
    dialog.SetAccelID(IDR_TV_ACCEL_LIST);

    CLookupRequest request;
    request.dialog = &dialog;
    request.sql = FormatSQL(m_strBrowseSQL, FALSE).LiteralText(m_bNumericKey);
    request.grdFields = m_strGrdFields;
    GetWindowTextA(request.initKey);
    request.table = m_strParamTable;
    request.connection = m_pConnection;
    if (!m_pConnection)
        return FALSE;
    const LookupRunner& runner = Runner();
    if (!(runner ? runner(request) : RunLookupDialog(request)))
        return FALSE;

    CXListCtrl& grid = dialog.m_Grid;
    const int columns = grid.CountSelCols();
    m_lstSelected.RemoveAll();
    for (int i = 0; i < columns; ++i)
        m_lstSelected.AddTail(grid.GetSelected(i, 0));
    const CString code = columns > 0 ? grid.GetSelected(0, 0) : CString();
    if (m_bBoundFixed && columns >= 2)
        m_strBoundValue = grid.GetSelected(1, 0);
    else
        m_strBoundValue = code;

    if (m_pList)
        MoveListTo(code, dialog.m_KeyStruct);
    else
        SetWindowTextA(code);
    if (m_pNextLookup && m_pNextLookup->GetSafeHwnd())
        m_pNextLookup->SetFocus();
    return TRUE;
}

void CGetPrmCtrl::MoveListTo(const CString& code, CADOListCtrl::KEYSTRUCT& keys)
{
    CADOListCtrl* list = dynamic_cast<CADOListCtrl*>(m_pList);
    if (!list || list->GetBufferMode()) {
        m_pList->ItemFind(code, 0, TRUE);
        return;
    }
    list->Move2KeyRec(keys);
}
