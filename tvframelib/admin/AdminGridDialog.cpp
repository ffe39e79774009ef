#include "tvframelib/admin/AdminGridDialog.h"

#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/lists/ListsIds.h"
#include "tvframelib/params/Param.h"

IMPLEMENT_DYNAMIC(CAdminGridDialog, CADODialog)

BEGIN_MESSAGE_MAP(CAdminGridDialog, CADODialog)
    ON_COMMAND(ID_TARVO_FIND_RC, OnTarvoFind)
    ON_COMMAND(ID_TARVO_REFRESH_RC, OnTarvoRefresh)
    ON_COMMAND(ID_TARVO_PRINT_RC, OnFilePrint)
    ON_MESSAGE(WM_GLL_WIDTHCHNG, OnWidthChng)
END_MESSAGE_MAP()

CAdminGridDialog::CAdminGridDialog(UINT templateId, UINT gridId, int widthPadding, CWnd* parent)
    : CADODialog(templateId, parent), m_nGridId(gridId), m_nWidthPadding(widthPadding)
{
}

CAdminGridDialog::~CAdminGridDialog() = default;

void CAdminGridDialog::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    if (!m_grid.GetSafeHwnd() && !m_grid.SubclassDlgItem(m_nGridId, this))
        dx->Fail();
}

void CAdminGridDialog::SetUpGrid(const _ConnectionPtr& connection, const CString& table, const CString& sql, const CString& fields)
{
    m_grid.m_pConnection = connection;
    m_grid.OnInit(TRUE, FALSE, FALSE);
    m_grid.SetBufferMode(TRUE);
    CParam param;
    param.SetConnectionPtr(connection);
    param.InitGrid(&m_grid, table, sql, fields, TRUE);
    if (m_grid.m_Columns.GetCount() > 0)
        return;
    // A dictionary that does not describe the table: the fields as text columns of their own name.
    const std::vector<CString> names = SplitFieldList(fields);
    for (size_t i = 0; i < names.size(); ++i)
        m_grid.m_Columns.AddColumn(names[i], names[i], 100, 0, LVCFMT_LEFT, CString(), 200, 1, 0, 0, CString(), i == 0 ? 1 : 0);
}

void CAdminGridDialog::LoadGrid()
{
    m_grid.CalcTotalColWidth();
    m_grid.DrawCols(0);
    m_grid.LoadItems();
    if (m_grid.m_Columns.CountKeyCols() == 0)
        m_grid.m_Columns.SetColKey(1, 0);
    m_grid.m_nStatusLabelId = AFX_IDW_STATUS_BAR;
    m_grid.m_GenData.SetConnectionPtr(m_grid.m_pConnection);
    m_grid.m_GenData.SetMsgGroup(CString("GENERAL"));
    if (GetToolBar())
        GetToolBar()->SetUpFind(&m_grid, TRUE);
    if (m_grid.GetItemCount() > 0)
        m_grid.SetFocusedItem(0, TRUE, TRUE);
}

CString CAdminGridDialog::FocusedKey()
{
    const int row = m_grid.GetFocusedItem();
    return row >= 0 && m_grid.GetItemCount() > 0 ? m_grid.GetItemText(row, 0) : CString();
}

CString CAdminGridDialog::SelectedKey()
{
    const int row = m_grid.GetNextItem(-1, LVNI_SELECTED);
    return row >= 0 ? m_grid.GetItemText(row, 0) : CString();
}

void CAdminGridDialog::OnTarvoFind()
{
    if (GetToolBar())
        GetToolBar()->SelectFindEdit();
}

void CAdminGridDialog::OnTarvoRefresh()
{
    m_grid.Refresh();
}

void CAdminGridDialog::OnFilePrint()
{
    m_grid.Print();
}

LRESULT CAdminGridDialog::OnWidthChng(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0) {
        for (int column = 0; column < m_grid.m_Columns.GetCount(); ++column) {
            const int width = m_grid.GetColumnWidth(column);
            if (width > 0)
                m_grid.SetColumnWidth(column, width + static_cast<int>(lParam));
        }
    }
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, static_cast<int>(wParam) + m_nWidthPadding, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}
