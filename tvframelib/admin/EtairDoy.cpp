/*
 * Shows the rows of PP_DOY in a list control and leaves editing, deleting, refreshing and printing
 * to that list; the command handlers only pass on to m_List. The work here is the set-up in
 * OnInitDialog, where the order counts: the control is attached first, then it gets its
 * connection, table, query and columns, and LoadItems comes last because it relies on them.
 */
#include "tvframelib/admin/EtairDoy.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/lists/ListsIds.h"

IMPLEMENT_DYNAMIC(CEtairDoy, CADODialog)

BEGIN_MESSAGE_MAP(CEtairDoy, CADODialog)
    ON_COMMAND(ID_TARVO_NEW_RC, OnTarvoNew)
    ON_COMMAND(ID_TARVO_OPEN_RC, OnTarvoOpen)
    ON_COMMAND(ID_ADMIN_EDIT_CLEAR, OnEditClear)
    ON_COMMAND(ID_ADMIN_EDIT_CLEAR_ALL, OnEditClearAll)
    ON_COMMAND(ID_TARVO_REFRESH_RC, OnTarvoRefresh)
    ON_COMMAND(ID_TARVO_PRINT_RC, OnFilePrint)
    ON_COMMAND(ID_ADMIN_FILE_PRINT, OnFilePrint)
    ON_MESSAGE(WM_GLL_WIDTHCHNG, OnWidthChng)
END_MESSAGE_MAP()

namespace {

constexpr int kTaxOfficesEntity = 33;

struct DoyColumn {
    const char* title;
    const char* field;
    int limit;
};
// "Kωδικός" and "ΤΑΧΙS" are written with a Latin K and a Latin S, as the list has always shown them.
constexpr DoyColumn kColumns[] = {
    {"Kωδικός ΔΟΥ", "KPP_DOY", 4},
    {"Περιγραφή", "PER_DOY", 50},
    {"Κωδικός ΤΑΧΙS", "KOD_DOY_TAX", 4},
};
constexpr int kColumnWidth = 40;

} // namespace

CEtairDoy::CEtairDoy(CWnd* parent) : CADODialog(IDD_ETAIR_DOY, parent) {}

CEtairDoy::~CEtairDoy() = default;

CEtairDoy& CEtairDoy::operator=(const CEtairDoy& other)
{
    if (this == &other)
        return *this;
    CADODialog::operator=(other);
    m_List = other.m_List;
    return *this;
}

void CEtairDoy::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // OnInitDialog calls this exchange itself, so it can run more than once; a list that already
    // has a window is not subclassed again.
    if (!m_List.GetSafeHwnd() && !m_List.SubclassDlgItem(IDC_DOY_LIST, this))
        dx->Fail();
}

BOOL CEtairDoy::OnInitDialog()
{
    m_nEntityCode = kTaxOfficesEntity;
    CADODialog::OnInitDialog();
    SetAutoMenu(FALSE);
    if (!CreateToolBar(IDR_ETAIR_DOY_TOOLBAR))
        return FALSE;
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    m_List.OnInit(FALSE, FALSE, FALSE);
    m_List.m_pConnection = m_pConnection;
    m_List.m_GenData.SetConnectionPtr(m_pConnection);
    m_List.SetDefTable(CString("PP_DOY"));
    m_List.SetDefSQL(CString("SELECT * FROM dbo.PP_DOY "));
    // The last argument is 1 for the code column alone. The test compares pointers, which works
    // because both sides come from the same array element.
    for (const DoyColumn& column : kColumns)
        m_List.m_Columns.AddColumn(CString(column.title), CString(column.field), kColumnWidth, column.limit, LVCFMT_LEFT, CString(), 200, 1, 0, 0,
                                   CString(), column.field == kColumns[0].field ? 1 : 0);
    m_List.CalcTotalColWidth();
    m_List.DrawCols(0);
    m_List.LoadItems();
    CreateStatusBar(2);
    RepositionsCtrls();
    SetResizable(&m_List);
    return TRUE;
}

LRESULT CEtairDoy::OnWidthChng(WPARAM, LPARAM lParam)
{
    if (lParam <= 0)
        return 0;
    // The proposal is an amount per column, not a total: 10 makes each of the three columns 10
    // wider, 30 in all.
    for (int column = 0; column < m_List.m_Columns.GetCount(); ++column)
        m_List.m_Columns.SetColWidth(m_List.m_Columns.GetColWidth(column) + static_cast<int>(lParam), column);
    return 0;
}
