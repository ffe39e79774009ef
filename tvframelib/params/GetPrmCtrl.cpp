// The lookup field (see GetPrmCtrl.h).
#include "tvframelib/params/GetPrmCtrl.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/Param.h"

// Runs the browse of a lookup field and brings the chosen row back into it. ExecuteBrowse builds a
// local CParam around a copy of m_Dlg, so the field's own dialog serves only as the set-up. The
// results are read from the copy's grid while it still exists, then go to m_lstSelected,
// m_strBoundValue and either the text or, through MoveListTo, the list.
IMPLEMENT_DYNAMIC(CGetPrmCtrl, CADOGetPrmEditCtrl)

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
    // Copied as a bare pointer: both fields then lead to the same next field, and neither deletes
    // it.
    m_pNextLookup = other.m_pNextLookup;
    m_bUseCompanion = other.m_bUseCompanion;
    return *this;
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
    CParam param;
    m_Dlg.m_bCompanion = m_bUseCompanion;
    param.m_Dlg = m_Dlg;
    param.m_Dlg.m_bCompanion = m_bUseCompanion;
    param.m_Dlg.m_Grid.SetSeparator(m_strSeparator);
    param.m_strSQL = FormatSQL(m_strBrowseSQL, FALSE).LiteralText(m_bNumericKey);
    param.SetGrdFields(m_strGrdFields, 1);
    param.m_Dlg.SetDefCaption(m_strDefCaption);
    param.m_Dlg.SetAccelID(IDR_TV_ACCEL_LIST);
    GetWindowTextA(param.m_strInitKey);
    if (!m_pConnection)
        return FALSE;
    if (!param.ExecDlg(m_strParamTable, m_pConnection))
        return FALSE;

    CXListCtrl& grid = param.m_Dlg.m_Grid;
    const int columns = grid.CountSelCols();
    m_lstSelected.RemoveAll();
    for (int i = 0; i < columns; ++i)
        m_lstSelected.AddTail(grid.GetSelected(i, 0));
    const CString code = param.GetSelect(0);
    // With two or more selection columns a fixed bound field keeps the second one as its value,
    // while the code still goes to the text or list.
    if (m_bBoundFixed && columns >= 2)
        m_strBoundValue = grid.GetSelected(1, 0);
    else
        m_strBoundValue = code;

    if (m_pList)
        MoveListTo(code, param.m_KeyStruct);
    else
        SetWindowTextA(code);
    if (m_pNextLookup && m_pNextLookup->GetSafeHwnd())
        m_pNextLookup->SetFocus();
    return TRUE;
}

void CGetPrmCtrl::MoveListTo(const CString& code, CADOListCtrl::KEYSTRUCT& keys)
{
    CADOListCtrl* list = dynamic_cast<CADOListCtrl*>(m_pList);
    // Only an unbuffered CADOListCtrl is moved by the key record; other lists are searched by
    // code.
    if (!list || list->GetBufferMode()) {
        m_pList->ItemFind(code, 0, TRUE);
        return;
    }
    list->Move2KeyRec(keys);
}
