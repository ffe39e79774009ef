/*
 * Opens a parameter table in a list form view, with a CParam object doing the SQL and column work.
 * The ExecDlg variants store their arguments in members, and InitDlg passes these on to the CParam
 * object and has it set up the view's grid. After that the grid gets its statement, the view its
 * identifier, and DoModeless opens it. A dictionary table must have its fields open during the
 * set-up, so those variants open them before and close them after.
 */
#include "tvframelib/params/TVMDIParam.h"

#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/TVFormListView.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamSQL.h"

namespace {

constexpr int kModeCodeTable = 1;
constexpr int kModeDictionary = 76;

template <class Map>
void CopyMap(const Map& from, Map& to)
{
    // The target is emptied first, so entries left from an earlier copy do not survive. Source and
    // target must therefore be different maps.
    to.RemoveAll();
    for (auto* pair = from.PGetFirstAssoc(); pair; pair = from.PGetNextAssoc(pair))
        to.SetAt(pair->key, pair->value);
}

// A table that may be named in the view's query text.
bool IsUsableTable(const CString& table)
{
    // Trim changes the string it is called on, so the test works on a copy.
    return CParamSQL::IsSafeName(CString(table).Trim());
}

} // namespace

// The view is created here but has no owner other than the driver until ExecDlg hands it over,
// hence the plain pointer and the flag beside it.
CTVMDIParam::CTVMDIParam() : m_pParam(std::make_unique<CParam>()), m_pView(new CTVFormListView(IDD_TVFORMLISTVIEW)) {}

CTVMDIParam::~CTVMDIParam()
{
    m_mapColWidth.RemoveAll();
    m_mapColMask.RemoveAll();
    m_mapColPicture.RemoveAll();
    m_pNotifyWnd = nullptr;
    // A view handed to a frame belongs to it; one that never was is still ours.
    if (!m_bViewHandedOver)
        delete m_pView;
    m_pView = nullptr;
    m_pParam.reset();
    m_pConnection = nullptr;
}

void CTVMDIParam::Terminate()
{
    delete this;
}

void CTVMDIParam::SetConnectionPtr(_ConnectionPtr connection)
{
    m_pConnection = connection;
    m_pParam->SetConnectionPtr(m_pConnection);
}

void CTVMDIParam::SetGrdFields(CString fields, int count)
{
    m_strGrdFields = fields;
    m_nGrdFields = count;
}

void CTVMDIParam::PassSettings()
{
    CParam& param = *m_pParam;
    param.m_strTable = m_strTable;
    param.m_strCaption = m_strCaption;
    param.m_nCodeLen = m_nCodeLen;
    param.m_nDescrLen = m_nDescrLen;
    param.m_strSQL = m_strSQL;
    param.m_strGrdFields = m_strGrdFields;
}

BOOL CTVMDIParam::InitDlg(UINT mode, CTVFormListView* view)
{
    // Mode 0 builds no SQL, so it alone may pass without a usable table name.
    if (!view || (mode != 0 && !IsUsableTable(m_strTable)))
        return FALSE;
    // The mode arrives as unsigned: a caller's -1 has become 4294967295 and is refused here like
    // any other unknown number.
    if (mode != 0 && mode != kModeCodeTable && mode != kModeDictionary)
        return FALSE;
    if (m_bStdMenu) {
        view->SetMenuID(IDR_TVDEFMENU);
        view->SetToolBarID(IDR_TVDEFTOOLBAR);
    }
    // CParam works from its own copies of the settings, so they are passed on before SetUpGrid
    // reads them.
    PassSettings();
    // The two functions keep the plain view pointer, so they may be called only while the view
    // exists.
    const CParam::GridHost host{view->m_wndGrid, view->m_strRecordSource, [view] { return view->GetDefCaption(); },
                                [view](const CString& caption) { view->SetDefCaption(caption); }};
    // Without a window to notify the message is 0, even if m_nNotifyMsg was set.
    const UINT message = m_pNotifyWnd ? m_nNotifyMsg : 0;
    return m_pParam->SetUpGrid(mode, host, m_pNotifyWnd, message, reinterpret_cast<LPARAM>(view));
}

void CTVMDIParam::ReInitColumns()
{
    CParam& param = *m_pParam;
    // The maps replace those of the CParam object before it goes through the columns. The work is
    // done on the internal view, so a caller's own view does not pass through here.
    CopyMap(m_mapColWidth, param.m_mapColWidths);
    CopyMap(m_mapColMask, param.m_mapColMasks);
    CopyMap(m_mapColPicture, param.m_mapColPictures);
    param.m_strGrdFields = m_strGrdFields;
    param.ReInitColumns(&m_pView->m_wndGrid.m_Columns);
}

BOOL CTVMDIParam::ExecDlg(CString caption, CString table, int descrLength, int codeLength, _ConnectionPtr connection)
{
    m_strCaption = caption;
    m_strTable = table;
    m_nDescrLen = descrLength;
    m_nCodeLen = codeLength;
    m_nMode = kModeCodeTable;
    // The int as first argument selects the overload that opens the internal view; a CString there
    // would select the dictionary one.
    return ExecDlg(kModeCodeTable, connection);
}

BOOL CTVMDIParam::ExecDlg(CString table, _ConnectionPtr connection)
{
    m_strTable = table;
    m_nMode = kModeDictionary;
    // The connection is set here although the inner ExecDlg sets it again, because OpenFields
    // already needs it.
    SetConnectionPtr(connection);
    m_pParam->OpenFields(m_strTable);
    const BOOL opened = ExecDlg(kModeDictionary, connection);
    m_pParam->CloseFields();
    return opened;
}

BOOL CTVMDIParam::ExecSqlDlg(CString table, _ConnectionPtr connection, CString sql)
{
    m_strSQL = sql;
    // A view that has been handed over may no longer exist, so it is not touched; the ExecDlg
    // called below then answers FALSE.
    if (m_pView && !m_bViewHandedOver)
        m_pView->m_strRecordSource = sql;
    m_bSQL = TRUE;
    return ExecDlg(table, connection);
}

BOOL CTVMDIParam::ExecDlg(int mode, _ConnectionPtr connection)
{
    if (!m_pView || m_bViewHandedOver)
        return FALSE;
    SetConnectionPtr(connection);
    m_pView->m_pConnection = connection;
    m_nMode = mode;
    // On failure the view has not been handed over, so the destructor still deletes it.
    if (!InitDlg(static_cast<UINT>(mode), m_pView))
        return FALSE;
    // This comes after InitDlg, since widths, masks and pictures need columns to apply to.
    ReInitColumns();

    CXListCtrl& grid = m_pView->m_wndGrid;
    grid.m_strParamGroup = m_strTable;
    m_pView->m_bFindOff = m_bNoFindBox;
    grid.SetDefSQL(m_pView->m_strRecordSource);
    if (!CString(m_strSelected).Trim().IsEmpty())
        grid.m_strInitSel = CString(m_strSelected).Trim();
    m_pView->m_strGridFields = m_strGrdFields;
    CString uid;
    // Table dbo.COLORS with fields CODE,DESCR gives CTVMDIParam_dbo.COLORS_CODE,DESCR, so the same
    // table with another field list counts as a different form.
    uid.Format("CTVMDIParam_%s_%s", m_strTable.GetString(), m_strGrdFields.GetString());
    m_pView->SetFVUID(uid);

    CTVFormListView* view = m_pView;
    // The flag is set before the call because a refused view deletes itself; with the flag still
    // FALSE the destructor would delete it a second time.
    m_bViewHandedOver = TRUE;
    if (!view->DoModeless(FALSE)) {
        // the view deleted itself
        m_pView = nullptr;
        return FALSE;
    }
    view->SetAutoMenu(TRUE);
    return TRUE;
}

BOOL CTVMDIParam::ExecDlg(CTVFormListView* view, _ConnectionPtr connection, CString table, CString sql)
{
    if (!view)
        return FALSE;
    SetConnectionPtr(connection);
    view->m_pConnection = connection;
    m_strTable = table;
    m_strSQL = sql;
    m_nMode = kModeDictionary;
    m_bSQL = !sql.IsEmpty();
    m_pParam->OpenFields(m_strTable);
    BOOL opened = FALSE;
    // The caller's view is opened without touching m_pView or the hand-over flag, so the unused
    // internal view is deleted with the driver. The column maps, the selection and the find-box
    // flag are not applied on this path.
    if (InitDlg(kModeDictionary, view)) {
        view->m_wndGrid.m_strParamGroup = m_strTable;
        view->m_wndGrid.SetDefSQL(view->m_strRecordSource);
        CString uid;
        const CString className(view->GetRuntimeClass()->m_lpszClassName);
        uid.Format("%s_%s_%s", className.GetString(), m_strTable.GetString(), m_strGrdFields.GetString());
        view->SetFVUID(uid);
        opened = view->DoModeless(FALSE);
    }
    // The fields are closed whether or not the view opened.
    m_pParam->CloseFields();
    return opened;
}
