#include "tvframelib/admin/AppType.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/frame/FrameResource.h"
#include "tvframelib/params/GetPrmCtrl.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"

IMPLEMENT_DYNAMIC(CAppTypeDlg, CADODialog)

BEGIN_MESSAGE_MAP(CAppTypeDlg, CADODialog)
    ON_COMMAND(ID_TARVO_NEW_RC, OnTarvoNew)
    ON_COMMAND(ID_TARVO_OPEN_RC, OnTarvoOpen)
    ON_CBN_SELCHANGE(IDC_APPTYPE_COMBO, OnSelChangeAppType)
    ON_MESSAGE(WM_ADOLIST_CELLTEXT, OnLoadValues)
    ON_MESSAGE(WM_XLIST_EDITORFILLED, OnGrdCtrlInit)
    ON_MESSAGE(WM_XLIST_OPENREC, OnOpenRec)
    ON_MESSAGE(WM_XLIST_SAVEFIELD, OnSaveField)
    ON_MESSAGE(WM_XLIST_INSERTREC, OnInsertRec)
    ON_MESSAGE(WM_XLIST_UPDATEREC, OnUpdateRec)
    ON_MESSAGE(WM_XLIST_CLOSEREC, OnCloseRec)
END_MESSAGE_MAP()

namespace {

constexpr const char* kExitCompany = "Έξοδος από την Εταιρεία / Οικονομική Χρήση";
constexpr const char* kExitYear = "Έξοδος από την Οικονομική Χρήση";
constexpr const char* kExitCurrentYear = "Έξοδος από την Τρέχουσα Οικονομική Χρήση";

struct AppTypeRow {
    const char* code;
    int type;
    const char* shortName;
    const char* name;
    const char* title;
    const char* exitText;
};
// The applications of the family; the type number is the catalogue key of their subsystems.
constexpr AppTypeRow kAppTypes[] = {
    {"101", 0, "ΦΑΡΜΑΚΕΙΟ", "Brevanto Φαρμακείο", "Brevanto - Διαχείριση Φαρμακείου", kExitCompany},
    {"102", 0, "ΦΑΡΜΑΚΕΙΟ LIGHT", "Brevanto Φαρμακείο Light", "Brevanto Light - Διαχείριση Φαρμακείου", kExitCompany},
    {"103", 1, "ΦΑΡΜΑΚΑΠΟΘΗΚΗ", "Brevanto Φαρμακαποθήκη", "Brevanto - Διαχείριση Φαρμακαποθήκης", kExitCompany},
    {"201", 2, "ΕΜΠΟΡΙΚΗ", "Brevanto Εμπορική", "Brevanto - Εμπορική Διαχείριση", kExitCompany},
    {"202", 2, "ΕΜΠΟΡΙΚΗ LIGHT", "Brevanto Εμπορική Light", "Brevanto Light - Εμπορική Διαχείριση", kExitCompany},
    {"301", 3, "ΛΟΓΙΣΤΙΚΗ", "Brevanto Λογιστική", "Brevanto - Γενική Λογιστική", kExitYear},
    {"302", 4, "ΜΙΣΘΟΔΟΣΙΑ", "Brevanto Μισθοδοσία", "Brevanto - Μισθοδοσία", kExitYear},
    {"401", 7, "ΠΑΡΑΓΓΕΛΙΕΣ", "Brevanto Παραγγελίες", "Brevanto - Παραγγελιοληψία", kExitCurrentYear},
    {"402", 7, "ΛΙΑΝΙΚΗ", "Brevanto Λιανική", "Brevanto - Λιανική Πώληση", kExitCurrentYear},
    {"501", 80, "ΕΡΓΑΛΕΙΑ", "Brevanto Εργαλεία", "Brevanto - Εργαλεία Υποστήριξης", kExitCompany},
    {"502", 81, "ΔΙΑΧΕΙΡΙΣΗ", "Brevanto Διαχείριση", "Brevanto - Διαχείριση Συστήματος", kExitCompany},
};

constexpr const char* kSubsystemFields =
    "'KPP_YPOSYS','PER_YPOSYS','RESOURCE_ID','SEPARATOR_GRP','TAXINOM','FL_STD','KPP_BAS_ARX','RESOURCE_DEFINE','FL_ACTIVE'";

bool IsFlagField(const CString& field)
{
    return field.CompareNoCase(CString("FL_ACTIVE")) == 0 || field.CompareNoCase(CString("FL_STD")) == 0;
}

_variant_t KeyValue(const CString& text)
{
    return _variant_t(static_cast<long>(text.qt().trimmed().toLong()));
}

// The session's title text of an application code (the service of the start-up steps).
const bool kAppTypeServiceInstalled = [] {
    tv::session::StartupServices& services = tv::session::Services();
    if (!services.appTypeText) {
        services.appTypeText = [](const CString& code, CString& text) {
            const CAppType types;
            return types.GetAppTypeStatBarText(code, text);
        };
    }
    return true;
}();

} // namespace

// ---- CAppType -------------------------------------------------------------------------------------

CAppType::CAppType()
{
    m_map.InitHashTable(17);
    int index = 0;
    for (const AppTypeRow& row : kAppTypes) {
        struct_APP_TYPES record;
        record.nType = row.type;
        record.nIndex = index;
        record.strCaption.Format("%02d - %s - ", index + 1, row.code);
        record.strCaption += CString(row.shortName);
        record.strName = CString(row.name);
        record.strName2 = CString(row.title);
        record.strExitText = CString(row.exitText);
        m_map.SetAt(CString(row.code), record);
        m_order.push_back(CString(row.code));
        ++index;
    }
    (void)kAppTypeServiceInstalled;
}

CAppType::~CAppType()
{
    m_map.RemoveAll();
}

BOOL CAppType::GetAppTypeInfo(const CString& code, int& type, CString& name, CString& name2, CString& exitText) const
{
    struct_APP_TYPES record;
    if (!m_map.Lookup(code, record)) {
        type = 0;
        name.Empty();
        name2.Empty();
        exitText.Empty();
        return FALSE;
    }
    type = record.nType;
    name = record.strName;
    name2 = record.strName2;
    exitText = record.strExitText;
    return TRUE;
}

BOOL CAppType::GetAppTypeStatBarText(const CString& code, CString& text) const
{
    int type = 0;
    CString name;
    CString exitText;
    return GetAppTypeInfo(code, type, name, text, exitText);
}

std::vector<std::pair<CString, CAppType::struct_APP_TYPES>> CAppType::Rows() const
{
    std::vector<std::pair<CString, struct_APP_TYPES>> rows;
    for (const CString& code : m_order) {
        struct_APP_TYPES record;
        m_map.Lookup(code, record);
        rows.emplace_back(code, record);
    }
    return rows;
}

// ---- CAppTypeDlg ----------------------------------------------------------------------------------

CAppTypeDlg::CAppTypeDlg(CWnd* parent) : CADODialog(IDD_APPTYPE, parent) {}

CAppTypeDlg::~CAppTypeDlg() = default;

void CAppTypeDlg::DoDataExchange(CDataExchange* dx)
{
    CADODialog::DoDataExchange(dx);
    const std::pair<CWnd*, UINT> controls[] = {
        {&m_cbAppType, IDC_APPTYPE_COMBO}, {&m_lstSubsystems, IDC_APPTYPE_SUBSYSTEMS}, {&m_lstEntries, IDC_APPTYPE_ENTRIES}};
    for (const auto& [control, id] : controls) {
        if (!control->GetSafeHwnd() && !control->SubclassDlgItem(id, this))
            dx->Fail();
    }
}

BOOL CAppTypeDlg::OnInitDialog()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    CADODialog::OnInitDialog();
    CreateAccelerators(IDR_TV_ACCEL_LIST);
    LoadMenuID(IDR_TVDEFMENU_RC);
    CreateToolBar(IDR_TVDEFTOOLBAR_RC);
    CreateStatusBar(2);
    SetIdleMessage(0u);
    RepositionsCtrls();
    for (UINT command : {ID_TARVO_VIEW_RC, ID_TARVO_DELETE_RC, ID_TARVO_DELETEALL_RC, ID_TARVO_PRINT_RC})
        DisableCommand(command);
    return InitControls();
}

BOOL CAppTypeDlg::InitControls()
{
    CDataExchange exchange(this, FALSE);
    DoDataExchange(&exchange);
    const CAppType types;
    m_cbAppType.ResetContent();
    for (const auto& [code, record] : types.Rows()) {
        const int at = m_cbAppType.AddString(record.strCaption);
        m_cbAppType.SetItemData(at, static_cast<DWORD_PTR>(record.nType));
    }
    m_cbAppType.SetCurSel(0);
    m_strKey.Format("%d", static_cast<int>(m_cbAppType.GetItemData(0)));

    for (CXListCtrl* list : {&m_lstSubsystems, &m_lstEntries}) {
        list->m_pConnection = m_pConnection;
        list->OnInit(TRUE, FALSE, FALSE);
        list->SetBufferMode(TRUE);
        list->m_bSelfSave = 0;
        list->m_bAllowDelete = list->m_bAllowDeleteAll = 0;
        list->m_GenData.SetConnectionPtr(m_pConnection);
        list->m_GenDataEdit.SetConnectionPtr(m_pConnection);
    }
    CParam param;
    param.SetConnectionPtr(m_pConnection);
    param.InitGrid(&m_lstSubsystems, CString("PP_YPOSYS"), CString(), CString(kSubsystemFields), TRUE);
    if (m_lstSubsystems.m_Columns.GetCount() == 0) {
        for (const CString& field : SplitFieldList(CString(kSubsystemFields)))
            m_lstSubsystems.m_Columns.AddColumn(field, field, 80, 0, LVCFMT_LEFT, CString(), 200, 1, 0, 0, CString(), field == CString("KPP_YPOSYS"));
    }
    for (const char* fixed : {"KPP_YPOSYS", "PER_YPOSYS", "RESOURCE_ID", "RESOURCE_DEFINE"}) {
        const int column = m_lstSubsystems.m_Columns.GetColNumber(CString(fixed));
        if (column >= 0)
            m_lstSubsystems.m_Columns.SetColEditable(0, column);
    }
    const int basic = m_lstSubsystems.m_Columns.GetColNumber(CString("KPP_BAS_ARX"));
    if (basic >= 0)
        m_lstSubsystems.m_Columns.SetColType(4, basic);
    param.InitGrid(&m_lstEntries, CString("PP_YPOSYS_KATHG"), CString(), CString("'MENU_ID','DEF_CODE','PER_YPO_KATHG'"), TRUE);
    if (m_lstEntries.m_Columns.GetCount() == 0) {
        for (const CString& field : SplitFieldList(CString("'MENU_ID','DEF_CODE','PER_YPO_KATHG'")))
            m_lstEntries.m_Columns.AddColumn(field, field, 100, 0, LVCFMT_LEFT, CString(), 200, 1, 0, 0, CString(), field == CString("MENU_ID"));
    }
    for (CXListCtrl* list : {&m_lstSubsystems, &m_lstEntries}) {
        for (int column = 0; column < list->m_Columns.GetCount(); ++column)
            list->SetDontShowSortArrow(column, TRUE);
        list->CalcTotalColWidth();
        list->DrawCols(0);
    }
    SetResizable(&m_lstEntries);
    if (GetToolBar())
        GetToolBar()->SetUpFind(&m_lstSubsystems, TRUE);
    LoadSubsystems();
    if (m_nDlgMode == 8 || m_nDlgMode == 2) {
        m_cbAppType.EnableWindow(FALSE);
        m_lstSubsystems.EnableWindow(FALSE);
        m_lstEntries.EnableWindow(FALSE);
    }
    return TRUE;
}

void CAppTypeDlg::LoadSubsystems()
{
    CString sql("SELECT KPP_YPOSYS, PER_YPOSYS, RESOURCE_ID, SEPARATOR_GRP, TAXINOM, FL_STD, KPP_BAS_ARX, RESOURCE_DEFINE, FL_ACTIVE "
                "FROM dbo.PP_YPOSYS WHERE APP_TYPE = ");
    sql += CString(QString::number(m_strKey.qt().toInt()));   // the key comes from the table of types
    m_lstSubsystems.SetDefSQL(sql);
    m_lstSubsystems.SetDefTable(CString("PP_YPOSYS"));
    m_lstSubsystems.LoadItems();
    m_lstSubsystems.SetFocus();
    m_nSubsystemRow = -1;
    if (m_lstSubsystems.GetItemCount() > 0)
        m_lstSubsystems.SetFocusedItem(0, TRUE, TRUE);
    LoadDtlItems();
}

CString CAppTypeDlg::FocusedResourceId()
{
    const int row = m_lstSubsystems.GetFocusedItem();
    const int column = m_lstSubsystems.m_Columns.GetColNumber(CString("RESOURCE_ID"));
    return row >= 0 && m_lstSubsystems.GetItemCount() > 0 ? m_lstSubsystems.GetItemText(row, column < 0 ? 2 : column).Trim() : CString();
}

void CAppTypeDlg::LoadDtlItems()
{
    m_lstEntries.DeleteAllItems();
    m_nSubsystemRow = m_lstSubsystems.GetFocusedItem();
    const CString resource = FocusedResourceId();
    if (resource.IsEmpty())
        return;
    CGenData rows;
    if (!tv::params::OpenBound(rows, m_pConnection,
                               CString("SELECT MENU_ID, PER_YPO_KATHG, DEF_CODE FROM dbo.PP_YPOSYS_KATHG WHERE APP_TYPE = ? AND RESOURCE_ID = ? "
                                       "ORDER BY MENU_ID"),
                               {KeyValue(m_strKey), KeyValue(resource)}))
        return;
    for (; !rows.IsRecSetEmpty() && !rows.ADOIsEOF(); rows.ADOMoveNext()) {
        const int row = m_lstEntries.InsertItem(m_lstEntries.GetItemCount(), u"");
        for (int column = 0; column < m_lstEntries.m_Columns.GetCount(); ++column)
            m_lstEntries.SetItemText(row, column, rows.GetStrField(m_lstEntries.m_Columns.GetColField(column)));
    }
    rows.ADOCloseRecordset();
}

void CAppTypeDlg::OnSelChangeAppType()
{
    const int selected = m_cbAppType.GetCurSel();
    if (selected < 0)
        return;
    m_strKey.Format("%d", static_cast<int>(m_cbAppType.GetItemData(selected)));
    LoadSubsystems();
}

BOOL CAppTypeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_APPTYPE_SUBSYSTEMS && header->code == LVN_ITEMCHANGED &&
        m_lstSubsystems.GetFocusedItem() != m_nSubsystemRow)
        LoadDtlItems();
    return CADODialog::OnNotify(wParam, lParam, result);
}

CXListCtrl* CAppTypeDlg::FocusedList()
{
    for (CWnd* at = GetFocus(); at; at = at->GetParent()) {
        if (at == &m_lstEntries)
            return &m_lstEntries;
        if (at == &m_lstSubsystems)
            return &m_lstSubsystems;
    }
    return &m_lstSubsystems;
}

void CAppTypeDlg::OnTarvoNew()
{
    if (FocusedList() == &m_lstEntries)
        m_lstEntries.ItemInsert();
}

void CAppTypeDlg::OnTarvoOpen()
{
    CXListCtrl* list = FocusedList();
    if (list->GetItemCount() > 0)
        list->ItemEdit();
}

LRESULT CAppTypeDlg::OnLoadValues(WPARAM wParam, LPARAM lParam)
{
    const auto* field = reinterpret_cast<const CString*>(wParam);
    auto* item = reinterpret_cast<LVITEM*>(lParam);
    if (!field || !item || !item->pszText || !IsFlagField(*field))
        return 0;
    const bool yes = QString::fromUtf16(item->pszText).trimmed() == QLatin1String("1");
    item->pszText[0] = yes ? u'N' : u'O';
    item->pszText[1] = 0;
    return 1;
}

LRESULT CAppTypeDlg::OnGrdCtrlInit(WPARAM wParam, LPARAM lParam)
{
    const CString field = m_lstSubsystems.m_Columns.GetColField(static_cast<int>(lParam));
    CWnd* editor = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
    if (field == CString("KPP_BAS_ARX")) {
        if (auto* lookup = dynamic_cast<CGetPrmCtrl*>(editor)) {
            CParam param;
            param.SetConnectionPtr(m_pConnection);
            param.InitGetPrmCtrl(lookup, CString("KPP_BAS_ARX"), CString("PP_BAS_ARX"), CString("KPP_BAS_ARX"), CString("PER_BAS_ARX"), 0, 0,
                                 AFX_IDW_STATUS_BAR, FALSE, FALSE, CString("KPP_BAS_ARX"), FALSE);
            for (UINT command : {ID_TARVO_NEW_RC, ID_TARVO_OPEN_RC, ID_TARVO_DELETE_RC, ID_TARVO_DELETEALL_RC})
                lookup->m_Dlg.DisableCommand(command);
        }
    } else if (field == CString("FL_ACTIVE")) {
        if (auto* edit = dynamic_cast<CXEdit*>(editor))
            edit->SetValidator(&m_flagChars, 0);
    }
    return 0;
}

LRESULT CAppTypeDlg::OnOpenRec(WPARAM wParam, LPARAM lParam)
{
    // The edited row is opened as an updatable result: the keys are written as a number and a
    // text literal with its quotes doubled.
    CXListCtrl* list = FocusedList();
    const int row = static_cast<int>(wParam);
    const bool entries = list == &m_lstEntries;
    CGenData& data = list->m_GenDataEdit;
    data.SetConnectionPtr(m_pConnection);
    const CString table(entries ? "dbo.PP_YPOSYS_KATHG" : "dbo.PP_YPOSYS");
    CString sql;
    if (static_cast<DWORD>(lParam) == XLIST_MODE_NEW) {
        sql.Format("SELECT * FROM %s WHERE 1 = 0", table.GetString());
        return data.ADOOpenRecordset(sql);
    }
    CString key = list->GetOldValue(0).IsEmpty() ? list->GetItemText(row, 0) : list->GetOldValue(0);
    key.Trim();
    const long type = KeyValue(m_strKey).lVal;
    if (!entries)
        sql.Format("SELECT * FROM %s WHERE APP_TYPE = %ld AND KPP_YPOSYS = %ld", table.GetString(), type, KeyValue(key).lVal);
    else
        sql.Format("SELECT * FROM %s WHERE APP_TYPE = %ld AND RESOURCE_ID = %ld AND MENU_ID = '%s'", table.GetString(), type,
                   KeyValue(FocusedResourceId()).lVal, CStringEx::Cnv2SQL(key).GetString());
    return data.ADOOpenRecordset(sql);
}

LRESULT CAppTypeDlg::OnSaveField(WPARAM wParam, LPARAM lParam)
{
    CXListCtrl* list = FocusedList();
    const int column = static_cast<int>(lParam);
    const CString field = list->m_Columns.GetColField(column);
    if (!list->m_Columns.GetColEditable(column) && list == &m_lstSubsystems)
        return 1;
    CString text = list->GetItemText(static_cast<int>(wParam), column);
    if (IsFlagField(field))
        text = CStringEx::IsYes(text) ? CString("1") : CString("0");
    if (text.IsEmpty()) {
        _variant_t null;
        null.vt = VT_NULL;
        list->m_GenDataEdit.SetVarField(field, null);
    } else {
        list->m_GenDataEdit.SetStrField(field, text);
    }
    return 1;
}

LRESULT CAppTypeDlg::OnInsertRec(WPARAM, LPARAM)
{
    if (FocusedList() != &m_lstEntries)
        return 0;
    CGenData& data = m_lstEntries.m_GenDataEdit;
    if (!data.ADOInsertRecord())
        return 0;
    data.SetVarField(CString("APP_TYPE"), KeyValue(m_strKey));
    data.SetVarField(CString("RESOURCE_ID"), KeyValue(FocusedResourceId()));
    return 1;
}

LRESULT CAppTypeDlg::OnUpdateRec(WPARAM, LPARAM)
{
    return FocusedList()->m_GenDataEdit.ADOUpdateRecord();
}

LRESULT CAppTypeDlg::OnCloseRec(WPARAM, LPARAM)
{
    FocusedList()->m_GenDataEdit.ADOCloseRecordset();
    return 0;
}
