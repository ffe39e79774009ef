// The lookup of the basic archives (see PrmBasArx.h).
#include "tvframelib/params/PrmBasArx.h"

#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/PrmTabsDiath.h"

IMPLEMENT_DYNAMIC(CPrmBasArx, CGetPrmDlg)

BEGIN_MESSAGE_MAP(CPrmBasArx, CGetPrmDlg)
    ON_MESSAGE(WM_XLIST_EDITORFILLED, OnGrdCtrlInit)
    ON_COMMAND(ID_TARVO_VIEW, OnView)
END_MESSAGE_MAP()

namespace {
// Used as the dictionary group for both the grid's columns and the window's messages.
const char* const kTable = "PP_BAS_ARX";

// The text of `field` in `row` of the grid; empty when no column shows that field.
CString FieldOfRow(CXListCtrl& grid, int row, const char* field)
{
    // The column is looked up by field name, ignoring case, so the result does not depend on the
    // order in which the grid shows its columns.
    for (int c = 0; c < grid.m_Columns.GetCount(); ++c)
        if (grid.m_GenData.ExtractFieldName(grid.m_Columns.GetColField(c)).CompareNoCase(CString(field)) == 0)
            return grid.GetItemText(row, c);
    return CString();
}
} // namespace

CPrmBasArx::CPrmBasArx() : CGetPrmDlg(nullptr, 0) {}

CPrmBasArx::~CPrmBasArx() = default;

BOOL CPrmBasArx::InitCall()
{
    SetMenuID(IDR_TVDEFMENU);
    SetAccelID(IDR_TV_ACCEL_LIST);
    SetToolBarID(IDR_TVDEFTOOLBAR);
    // The lookup has to survive Enter, as the user may go on to another archive.
    m_bCloseOnOK = FALSE;   // Enter opens the archive's tabs
    m_nDlgMode = 4;
    m_Grid.m_bSingleSel = 1;

    m_bLoadAll = FALSE;
    m_Grid.m_bSelfValidate = 0;   // leaving a cell is asked of the dialog (WM_APP+0x16)
    m_Grid.m_bSelfSave = 1;
    m_Grid.m_bAutoNew = 1;

    CParam param;
    param.SetConnectionPtr(m_pConnection);
    // The two quoted fields are those OnView reads back from the focused row; without them the tab
    // dialog would get empty keys.
    param.InitGrid(&m_Grid, CString(kTable), CString("SELECT * FROM dbo.PP_BAS_ARX"), CString("'KPP_BAS_ARX','PER_BAS_ARX'"), TRUE,
                   CString());
    return TRUE;
}

LRESULT CPrmBasArx::OnInitDlg(WPARAM, LPARAM)
{
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.OpenFields(CString(kTable));
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.LoadMsgs(CString(), CString(kTable));
    SetWindowText(m_GenData.GetMessageStr(101, CString("Window Caption")).strPrompt);
    EnableCommand(ID_TARVO_VIEW, TRUE);
    SetAutoMenu(FALSE);
    // The first archive gets the focus so that the view command has a row to work on at once; an
    // empty grid is left without one.
    m_Grid.LoadItems();
    if (m_Grid.GetItemCount() > 0)
        m_Grid.SetFocusedItem(0, TRUE, TRUE);
    return 0;
}

LRESULT CPrmBasArx::OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    // The message carries the window in wParam and the second argument of CtrlLostFocus in lParam;
    // the grid's answer is returned unchanged.
    return m_Grid.CtrlLostFocus(reinterpret_cast<CWnd*>(wParam), static_cast<int>(lParam));
}

void CPrmBasArx::OnView()
{
    // A negative index means that no row has the focus.
    const int row = m_Grid.GetFocusedItem();
    if (row < 0)
        return;
    CPrmTabsDiath tabs(nullptr);
    // Connection and both keys must be set before DoModal, which returns when the tab dialog
    // closes; the lookup is still open then.
    tabs.m_pConnection = m_pConnection;
    tabs.m_strKppBasArx = FieldOfRow(m_Grid, row, "KPP_BAS_ARX");
    tabs.m_strPerBasArx = FieldOfRow(m_Grid, row, "PER_BAS_ARX");
    tabs.DoModal();
}
