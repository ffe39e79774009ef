// The lookup and browse dialog (see GetPrmDlg.h).
#include "tvframelib/params/GetPrmDlg.h"

#include "platform/rc/Resources.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/core/StringEx.h"

// Shows the rows of a query in a grid and records the user's choice, as a dialog of its own or as
// a child inside a host window. Data exchange binds the grid; OnInitDialog then builds the bars,
// has InitialGrid load the rows, sets up the companion list and may close the dialog at once
// through AutoClose. OnOK collects the chosen rows and key record before the window goes, and both
// OnOK and OnCancel put back the SQL format that InitialGrid filled in. Connection, host and
// set-up must be in place before the dialog opens.
IMPLEMENT_DYNAMIC(CGetPrmDlg, CADODialog)

BEGIN_MESSAGE_MAP(CGetPrmDlg, CADODialog)
    ON_COMMAND(ID_TARVO_NEW, OnNew)
    ON_COMMAND(ID_TARVO_OPEN, OnOpen)
    ON_COMMAND(ID_TARVO_REFRESH, OnRefresh)
    ON_COMMAND(ID_TARVO_DELETE, OnEditClear)
    ON_COMMAND(ID_TARVO_DELETEALL, OnEditClearAll)
    ON_COMMAND(ID_TARVO_FIND, OnEditFind)
    ON_COMMAND(ID_TARVO_FILTER, OnFilter)
    ON_COMMAND(ID_TARVO_PRINT, OnFilePrint)
    ON_COMMAND(ID_TARVO_SPECIALVIEW, OnExternal)
    ON_COMMAND(ID_ADOLIST_SAVEXML, OnSaveAs)
    ON_MESSAGE(WM_GETPRM_INITDLG, OnInitDlg)
    ON_MESSAGE(WM_GETPRM_WIDTHCHNG, OnWidthChng)
    ON_MESSAGE(WM_GETPRM_GRDLOSTFOCUS, OnGrdCtrlLostFocus)
    ON_MESSAGE(WM_GETPRM_ROWCOLOR, OnGridChangeRowColor)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// The library's resource module that holds the default template.
const char* const kLibraryModule = "TVFrameLibParams";
constexpr int kCompanionWidth = 20;
constexpr int kCompanionColumn = 15;
constexpr int kDialogMargin = 35;

// Null when the module is not registered or has no dialog of this id; DoModal and DynCreate then
// fall back to the ordinary creation by id. The pointer leads into the module's own map, so it
// must not be deleted.
const tv::rc::DialogTemplate* LibraryTemplate(UINT id)
{
    const tv::rc::Module* module = tv::rc::ModuleOf(tv::rc::FindModule(QString::fromLatin1(kLibraryModule)));
    if (!module)
        return nullptr;
    const auto found = module->dialogs.find(tv::rc::Key(id));
    return found == module->dialogs.end() ? nullptr : &found->second;
}

UINT TemplateOrDefault(UINT id) { return id == 0 ? IDD_GETPRM_DLG : id; }
} // namespace

CGetPrmDlg::CGetPrmDlg(CWnd* parent, UINT templateId) : CADODialog(TemplateOrDefault(templateId), parent) {}

CGetPrmDlg::CGetPrmDlg(const CGetPrmDlg& other) : CADODialog(other.GetTemplateID(), other.m_pParentWnd)
{
    *this = other;
    // The assignment operator leaves the target's m_bNoFindBox as it is, so the copy constructor
    // has to carry the flag over itself.
    m_bNoFindBox = other.m_bNoFindBox;
}

// The windows are destroyed here, children first, while the members of this class still exist. A
// dialog used only as a set-up template has no windows, which the handle checks allow for.
CGetPrmDlg::~CGetPrmDlg()
{
    if (m_Grid.GetSafeHwnd())
        m_Grid.DestroyWindow();
    if (m_bCompanion && m_CompanionList.GetSafeHwnd())
        m_CompanionList.DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

CGetPrmDlg& CGetPrmDlg::operator=(const CGetPrmDlg& other)
{
    if (this == &other)
        return *this;
    CADODialog::operator=(other);
    m_Grid = other.m_Grid;
    m_pHostWnd = other.m_pHostWnd;
    m_bCompanion = other.m_bCompanion;
    m_bSQLParams = other.m_bSQLParams;
    m_bCloseOnOK = other.m_bCloseOnOK;
    m_strGrdFields = other.m_strGrdFields;
    m_bLoadAll = other.m_bLoadAll;
    m_bAutoOne = other.m_bAutoOne;
    m_bCancelEmpty = other.m_bCancelEmpty;
    m_nItemCount = other.m_nItemCount;
    return *this;
}

void CGetPrmDlg::CopyVariables(CGetPrmDlg& other)
{
    // The assignment takes over the other dialog's host as well, so this dialog's own host is
    // saved first and put back afterwards.
    CWnd* host = m_pHostWnd;
    *this = other;
    m_pHostWnd = host;
    m_Grid.CopyVariables(other.m_Grid);
}

void CGetPrmDlg::ReInitGrid()
{
    // While the flag is set InitialGrid skips the grid's OnInit, which belongs to the first
    // set-up; columns, SQL and rows are all done again.
    m_bReInit = TRUE;
    InitialGrid();
    m_bReInit = FALSE;
}

INT_PTR CGetPrmDlg::DoModal()
{
    // The library's own template, so that an application's dialog of the same id never stands in.
    if (GetTemplateID() == IDD_GETPRM_DLG) {
        if (const tv::rc::DialogTemplate* t = LibraryTemplate(IDD_GETPRM_DLG))
            InitModalIndirect(t, m_pParentWnd);
    }
    return CADODialog::DoModal();
}

BOOL CGetPrmDlg::DynCreate(UINT templateId, CWnd* parent)
{
    templateId = TemplateOrDefault(templateId);
    m_pParentWnd = parent;
    if (templateId == IDD_GETPRM_DLG) {
        if (const tv::rc::DialogTemplate* t = LibraryTemplate(templateId))
            return CreateIndirect(t, parent);
    }
    return Create(templateId, parent);
}

int CGetPrmDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (!m_pHostWnd)
        return CADODialog::OnCreate(cs);
    // Child mode: the dialog loses its frame and lives inside its host.
    if (!ModifyStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_BORDER | DS_MODALFRAME, WS_CHILD))
        return -1;
    // The parent changes only after WS_CHILD has replaced WS_POPUP, the order Windows expects. A
    // failed style change has already returned -1, which makes the creation of the window fail.
    SetParent(m_pHostWnd);
    return CADODialog::OnCreate(cs);
}

void CGetPrmDlg::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    // Data exchange runs again with every UpdateData call, but a control may be subclassed only
    // once, so the flag lets just the first pass bind the controls.
    if (m_bBound)
        return;
    m_bBound = TRUE;
    m_Grid.SubclassDlgItem(IDC_GETPRM_GRID, this);
    // A template without the companion control leaves m_CompanionList without a window, and
    // SetUpCompanion then switches the companion off.
    if (m_bCompanion && GetDlgItem(IDC_GETPRM_COMPANION))
        m_CompanionList.SubclassDlgItem(IDC_GETPRM_COMPANION, this);
}

// ---- initialisation -----------------------------------------------------------------------------

BOOL CGetPrmDlg::OnInitDialog()
{
    if (!CADODialog::OnInitDialog())
        return FALSE;
    m_bReInit = FALSE;
    if (m_nToolBarID)
        CreateToolBar(m_nToolBarID);
    if (m_bStatusBar)
        CreateStatusBar(m_nStatusBarRows);
    if (m_nAccelID && !m_bAccelLoaded)
        CreateAccelerators(m_nAccelID);
    DisableCommand(ID_TARVO_VIEW, TRUE);
    m_bAccelLoaded = TRUE;
    if (GetToolBar() || m_wndStatusBar.GetSafeHwnd())
        RepositionsCtrls();

    SetResizable(&m_Grid);
    InitialGrid();
    CXToolBar* bar = GetToolBar();
    const bool hasFind = bar && bar->GetSafeHwnd() && bar->CommandToIndex(ID_TARVO_FIND) >= 0;
    // InitialGrid has just called SetUpFind with TRUE on the same bar, so this call has to come
    // after it to have the last word.
    if (m_bNoFindBox && hasFind)
        bar->SetUpFind(&m_Grid, FALSE);

    SetAutoMenu(0);
    if (!m_strDefCaption.IsEmpty())
        SetWindowText(m_strDefCaption);
    m_GenData.SetConnectionPtr(m_pConnection);

    m_GenData.LoadMsgs(CString("200"), m_Grid.m_strDefTable);
    CString idle;
    GetIdleMessage(idle);
    // An idle message that is already set wins; the prompt of message 200 is used only when there
    // is none, and then goes to the grid's status text too.
    if (idle.IsEmpty()) {
        const CString prompt = m_GenData.GetMessageStr(200, CString()).strPrompt;
        if (!prompt.IsEmpty()) {
            SetIdleMessage(prompt);
            m_Grid.m_strStatusText = prompt;
        }
    }
    m_Grid.m_nStatusLabelId = m_wndStatusBar.GetSafeHwnd() ? m_wndStatusBar.GetDlgCtrlID() : 0;

    if (m_bNotifyParent && GetParent())
        GetParent()->SendMessage(WM_GETPRM_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    // The parent hears first, then the dialog's own handler. By now the rows are loaded, but the
    // companion is not yet set up and AutoClose has not run, so a handler can still change the
    // flags they read.
    SendMessage(WM_GETPRM_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);

    SetUpCompanion();
    UpdateDialogControls();
    AutoClose();
    return TRUE;
}

void CGetPrmDlg::SetUpCompanion()
{
    // Buffer mode and check marks rule the companion out. Clearing m_bCompanion also matters
    // later, because OnWidthChng chooses its way of resizing by it.
    const bool usable = m_bCompanion && m_CompanionList.GetSafeHwnd() && !m_Grid.GetBufferMode() && !m_Grid.m_bCheckMarks;
    if (!usable) {
        m_bCompanion = FALSE;
        return;
    }
    m_CompanionList.OnInit(1, 0, 0);
    m_CompanionList.ModifyStyle(WS_DISABLED, (m_Grid.GetStyle() & ~WS_DISABLED) | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | WS_VISIBLE);
    m_CompanionList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE | LVS_EX_INFOTIP);
    m_CompanionList.EnableWindow(TRUE);
    m_CompanionList.ShowWindow(SW_SHOW);
    CRect grid;
    m_Grid.GetWindowRect(&grid);
    // GetWindowRect gives screen coordinates, while MoveWindow on a child needs those of the
    // dialog's client area. For a grid at left 10 and 300 wide, the companion takes 10 to 30 and
    // the grid starts at 30 with a width of 290.
    ScreenToClient(&grid);
    m_CompanionList.MoveWindow(grid.left, grid.top, kCompanionWidth, grid.Height());
    m_Grid.MoveWindow(grid.left + kCompanionWidth, grid.top, grid.Width() - kCompanionWidth / 2, grid.Height());
    m_CompanionList.m_Columns.AddColumn(CString(), CString(), kCompanionColumn, 0, 0, CString(), 200, 0, CString(), 0, CString(), 0,
                                        CString(), CString());
    m_CompanionList.InsertColumnEx(0, CString(), LVCFMT_LEFT, kCompanionColumn);
    m_CompanionList.SetHeaderLines(m_Grid.GetHeaderLines());
    m_CompanionList.SetDontShowSortArrow(0, TRUE);
    m_Grid.SetSynchroCtrl(&m_CompanionList);
    AddToResizeMap(IDC_GETPRM_GRID, 3);
    AddToResizeMap(IDC_GETPRM_COMPANION, 2);
    SetResizable(nullptr);
    InitResizing(TRUE, TRUE, WS_CLIPCHILDREN | WS_THICKFRAME);
    // InitialGrid loaded the rows before the companion was tied to the grid, so the grid is
    // refreshed once more now that it is.
    m_Grid.Refresh();
}

void CGetPrmDlg::AutoClose()
{
    const int rows = m_Grid.GetItemCount();
    // This setting takes precedence over m_bAutoOne: an empty grid cancels the dialog, but a
    // single row is not accepted automatically.
    if (m_bCancelEmpty) {
        if (rows == 0)
            SendMessage(WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (!m_bAutoOne)
        return;
    if (rows == 1) {
        // OnOK would ask for checked rows, and nobody has checked the only one. Switching to
        // single selection makes it collect the selected row instead, which SetInitFocusedItem has
        // set.
        if (m_Grid.m_bCheckMarks) {
            m_Grid.m_bCheckMarks = 0;
            m_Grid.m_bSingleSel = 1;
        }
        SendMessage(WM_COMMAND, IDOK, 0);
    } else if (rows == 0) {
        SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
}

void CGetPrmDlg::InitialGrid()
{
    if (!m_bLoadAll)
        m_Grid.SetBufferMode(TRUE);
    if (!m_bReInit)
        m_Grid.OnInit(m_Grid.m_bSingleSel, m_Grid.m_bCheckMarks, FALSE);
    m_Grid.m_pConnection = m_pConnection;
    m_Grid.CalcTotalColWidth();
    m_Grid.DrawCols(0);
    // The unfilled format is kept in m_strSQLFormat for RestoreSQLFormat, so that a later run can
    // fill it with new values. The filling has to precede LoadItems, which runs the query.
    if (m_bSQLParams) {
        m_strSQLFormat = m_Grid.m_strDefSQL;
        m_Grid.m_strDefSQL = FillSQLFormat(m_strSQLFormat);
    }
    m_Grid.m_GenData.SetConnectionPtr(m_Grid.m_pConnection);
    m_Grid.m_strDefSQL.Trim();
    InitialColumns();
    if (!m_Grid.m_strDefSQL.IsEmpty())
        m_Grid.LoadItems();
    SetInitFocusedItem();
    CXToolBar* bar = GetToolBar();
    if (bar && bar->GetSafeHwnd() && bar->CommandToIndex(ID_TARVO_FIND) >= 0)
        bar->SetUpFind(&m_Grid, TRUE);
}

CString CGetPrmDlg::FillSQLFormat(const CString& format)
{
    // The caller's list is the one added last to the object list; its first selected row gives
    // one value per display column named in the string list. Each value becomes a literal with
    // its quotes doubled, so a cell's text can never end the literal it is placed in.
    CGLListCtrl* list = nullptr;
    if (!m_obList.IsEmpty())
        list = dynamic_cast<CGLListCtrl*>(m_obList.GetTail());
    CString out;
    int from = 0;
    for (POSITION pos = m_strList.GetHeadPosition(); pos;) {
        const int column = static_cast<const QString&>(m_strList.GetNext(pos)).trimmed().toInt();
        // The search goes on in the format behind the last marker, never in the inserted values,
        // so a cell that contains "%s" is not taken for a marker. With three markers and two
        // columns the third marker stays as it is; surplus columns are ignored.
        const int at = format.Find(CString("%s"), from);
        if (at < 0)
            break;
        const CString value = list ? list->GetCurCell(column) : CString();
        out += format.Mid(from, at - from) + CStringEx::Cnv2SQL(value);
        from = at + 2;
    }
    return out + format.Mid(from);
}

void CGetPrmDlg::SetInitFocusedItem()
{
    if (m_Grid.GetBufferMode())
        m_Grid.SetFocusedColumn(m_Grid.m_nFocusedCol, FALSE);
    if (m_Grid.GetItemCount() > 0)
        m_Grid.SetFocusedItem(0, TRUE, TRUE);
}

// ---- closing ----------------------------------------------------------------------------------------

void CGetPrmDlg::RestoreSQLFormat()
{
    if (m_bSQLParams)
        m_Grid.m_strDefSQL = m_strSQLFormat;
}

void CGetPrmDlg::OnOK()
{
    // Count, selection and key record are taken before the base class closes the dialog, because
    // callers read them after the grid's window may be gone.
    m_nItemCount = m_Grid.GetItemCount();
    RestoreSQLFormat();
    if (m_Grid.m_bCheckMarks)
        m_Grid.GetCheckedRows();
    else
        m_Grid.GetSelectedRows();
    // The key record of the chosen row, for callers that move a list to it.
    m_Grid.InitKeyStruct(m_KeyStruct);
    // Without a focused row the record stays as InitKeyStruct left it, so no key of an earlier
    // choice is handed on.
    if (const int focused = m_Grid.GetFocusedItem(); focused >= 0)
        m_Grid.GetKeyValues(focused, m_KeyStruct);
    if (m_bCloseOnOK) {
        CADODialog::OnOK();
        return;
    }
    // A lookup that stays open views the chosen row, whether or not it has a parent window
    // (a top-level dialog has none in this layer).
    SendMessage(WM_COMMAND, ID_TARVO_VIEW, 0);
}

void CGetPrmDlg::OnCancel()
{
    m_nItemCount = m_Grid.GetItemCount();
    RestoreSQLFormat();
    CADODialog::OnCancel();
}

// ---- commands --------------------------------------------------------------------------------------

void CGetPrmDlg::SendToGrid(UINT command)
{
    if (m_Grid.GetSafeHwnd())
        m_Grid.SendMessage(WM_COMMAND, command, 0);
}

void CGetPrmDlg::OnTarvoCommands()
{
    // The low word of wParam is the command id; the high word only tells where the command came
    // from and is dropped.
    if (const MSG* msg = GetCurrentMessage())
        SendToGrid(LOWORD(msg->wParam));
}

void CGetPrmDlg::OnNew() { SendToGrid(ID_TARVO_NEW); }
void CGetPrmDlg::OnOpen() { SendToGrid(ID_TARVO_OPEN); }
void CGetPrmDlg::OnRefresh() { m_Grid.Refresh(); }
void CGetPrmDlg::OnEditClear() { SendToGrid(ID_TARVO_DELETE); }
void CGetPrmDlg::OnEditClearAll() { SendToGrid(ID_TARVO_DELETEALL); }
void CGetPrmDlg::OnFilter() { m_Grid.SetFilter(); }
void CGetPrmDlg::OnFilePrint() { m_Grid.Print(); }
void CGetPrmDlg::OnSaveAs() { SendToGrid(ID_ADOLIST_SAVEXML); }

void CGetPrmDlg::OnEditFind()
{
    CXToolBar* bar = GetToolBar();
    if (bar && bar->GetSafeHwnd() && bar->CommandToIndex(ID_TARVO_FIND) >= 0)
        bar->SelectFindEdit();
}

// ---- messages --------------------------------------------------------------------------------------

LRESULT CGetPrmDlg::OnInitDlg(WPARAM, LPARAM) { return TRUE; }

BOOL CGetPrmDlg::GrdCtrlLostFocus(CWnd*, int) { return TRUE; }

LRESULT CGetPrmDlg::OnGrdCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    return GrdCtrlLostFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), static_cast<int>(lParam));
}

// Here `extra` counts per column. Without `proportional` each visible column gets it in full and
// zero-width ones stay hidden: 100, 0, 50 with 10 gives 110, 0, 60. With it, `extra` times the
// column count is shared out by width, and may be negative to shrink.
std::vector<int> CGetPrmDlg::GrowWidths(const std::vector<int>& widths, int extra, BOOL proportional)
{
    std::vector<int> out = widths;
    if (extra == 0 || out.empty())
        return out;
    if (!proportional) {
        for (int& w : out)
            if (w > 0)
                w += extra;
        return out;
    }
    long long total = 0;
    for (int w : out)
        total += w;
    const long long spread = static_cast<long long>(extra) * static_cast<long long>(out.size());
    // This sum is the divisor below. Two columns of 10 with -10 each would make it 0, so the
    // widths are returned unchanged.
    if (spread + total == 0)
        return out;
    long long given = 0;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        out[i] = static_cast<int>(out[i] + spread * out[i] / (spread + total));
        given += out[i];
    }
    // The last column takes what integer division left over, so the sum is exact. Widths 100, 50,
    // 50 with 10 give a spread of 30 and a sum of 230: 113, 56 and then 230 - 169 = 61.
    out.back() = static_cast<int>(total + spread - given);
    return out;
}

LRESULT CGetPrmDlg::OnWidthChng(WPARAM wParam, LPARAM lParam)
{
    const int extra = static_cast<int>(lParam);
    if (extra != 0 && m_Grid.GetSafeHwnd()) {
        std::vector<int> widths;
        for (int i = 0; i < m_Grid.GetColumnCount(); ++i)
            widths.push_back(m_Grid.GetColumnWidth(i));
        const std::vector<int> grown = GrowWidths(widths, extra, m_bPropWidths);
        for (size_t i = 0; i < grown.size(); ++i)
            if (grown[i] != widths[i])
                m_Grid.SetColumnWidth(static_cast<int>(i), grown[i]);
    }
    CRect window;
    GetWindowRect(&window);
    // MoveWindow takes the parent's client coordinates for a child but screen coordinates for a
    // top-level window, so only child mode converts.
    if (GetParent() && (GetStyle() & WS_CHILD))
        GetParent()->ScreenToClient(&window);
    const int width = static_cast<int>(wParam) + kDialogMargin;
    if (!m_bCompanion) {
        SetResizable(&m_Grid);
        MoveWindow(window.left, window.top, width, window.Height());
    } else {
        MoveWindow(window.left, window.top, width, window.Height() + 10);
    }
    return 0;
}

LRESULT CGetPrmDlg::OnGridChangeRowColor(WPARAM wParam, LPARAM lParam)
{
    CMDIDialog* parent = dynamic_cast<CMDIDialog*>(GetParent());
    if (!parent)
        return 0;
    CString text;
    // The two numbers travel as one text, 3 and 255 as "3|255", because wParam is needed for the
    // grid's handle. The text is a local variable, so the parent may use the pointer only during
    // the call.
    text.Format("%d|%d", static_cast<int>(wParam), static_cast<int>(lParam));
    return parent->SendMessage(WM_GETPRM_ROWCOLOR, reinterpret_cast<WPARAM>(m_Grid.GetSafeHwnd()), reinterpret_cast<LPARAM>(&text));
}

void CGetPrmDlg::OnSize(UINT type, int cx, int cy)
{
    CMDIDialog::OnSize(type, cx, cy);
    // A size message can arrive before data exchange has bound the grid, hence the handle check;
    // minimising repaints nothing.
    if ((type == SIZE_MAXIMIZED || type == SIZE_RESTORED) && m_Grid.GetSafeHwnd() && m_Grid.GetItemCount() > 0)
        m_Grid.RefreshNoRequery();
}
