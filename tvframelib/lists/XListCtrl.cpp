// The editable database list: record commands, saving a row, cancelling, the key queries.
#include "tvframelib/lists/XListCtrl.h"

#include "tvframelib/controls/CatalogueText.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"

#include "platform/mfc/MsgBox.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_DYNCREATE(CXListCtrl, CADOListCtrl)

BEGIN_MESSAGE_MAP(CXListCtrl, CADOListCtrl)
    ON_WM_SETFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_RBUTTONDOWN, OnOtherClick)
    ON_MESSAGE(WM_MBUTTONDOWN, OnOtherClick)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnOtherClick)
    ON_MESSAGE(WM_RBUTTONDBLCLK, OnOtherClick)
    ON_MESSAGE(WM_CTRLFOCUSISLOST, OnCtrlFocusIsLost)
    ON_MESSAGE(WM_CTRLLOSTFOCUS, OnCtrlLostFocus)
    ON_MESSAGE(WM_XLIST_INITDLG, OnInitDlgMsg)
    ON_MESSAGE(WM_XLIST_SAVEFIELD, OnSaveFieldMsg)
    ON_MESSAGE(WM_GLL_KEYDONE, OnAfterKeyDown)
    ON_MESSAGE(WM_XLIST_MDICLOSE, OnMdiCtrlClose)
    ON_MESSAGE(WM_XLIST_MDISETVALUES, OnMdiCtrlSetValues)
    ON_COMMAND(ID_RECORD_NEW, OnNewRecord)
    ON_COMMAND(ID_RECORD_OPEN, OnEditRecord)
    ON_COMMAND(ID_RECORD_DELETE, OnDelRecord)
    ON_COMMAND(ID_RECORD_DELETEALL, OnDelAllRecord)
END_MESSAGE_MAP()

CXListCtrl::CXListCtrl() = default;

CXListCtrl::~CXListCtrl()
{
    m_lstOldValues.RemoveAll();
    NullPointers();
    m_retiredEditors.clear();
}

CXListCtrl& CXListCtrl::operator=(const CXListCtrl& other)
{
    if (this == &other)
        return *this;
    CopyVariables(other);
    m_FldCustLP = other.m_FldCustLP;   // appends the other list's entries to ours
    return *this;
}

void CXListCtrl::CopyVariables(const CXListCtrl& other)
{
    if (this == &other)
        return;
    CADOListCtrl::operator=(other);
    m_bAllowNew = other.m_bAllowNew;
    m_bAllowEdit = other.m_bAllowEdit;
    m_bAllowDelete = other.m_bAllowDelete;
    m_bAllowDeleteAll = other.m_bAllowDeleteAll;
    m_bEditable = other.m_bEditable;
    m_bSelfValidate = other.m_bSelfValidate;
    m_nCurCol = other.m_nCurCol;
    m_GenDataEdit.SetConnectionPtr(other.m_pConnection);
    m_bSelfSave = other.m_bSelfSave;
    m_bPassForward = other.m_bPassForward;
    m_bAutoNew = other.m_bAutoNew;
    m_bRelocate = other.m_bRelocate;
}

LRESULT CXListCtrl::Notify(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    return parent ? parent->SendMessage(message, wParam, lParam) : 0;
}

void CXListCtrl::SendStatus()
{
    Notify(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&m_strStatusText));
}

BOOL CXListCtrl::AskYesNo(UINT number, const char* defaultText)
{
    MessageBeep(MB_ICONQUESTION);
    const CString prompt = tv::controls::CatalogueMessage(number, CString(defaultText)).strPrompt;
    m_bMsgInProgress = 1;
    const int answer = MessageBox(prompt.GetString(), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    m_bMsgInProgress = 0;
    return answer == IDYES;
}

void CXListCtrl::ShowWarning(UINT number, const char* defaultText)
{
    MessageBeep(MB_ICONWARNING);
    const CString prompt = tv::controls::CatalogueMessage(number, CString(defaultText)).strPrompt;
    m_bMsgInProgress = 1;
    MessageBox(prompt.GetString(), nullptr, MB_OK | MB_ICONWARNING);
    m_bMsgInProgress = 0;
}

void CXListCtrl::OnSetFocus(CWnd* old)
{
    CWnd::OnSetFocus(old);
    SendStatus();
}

// ---- record work ----------------------------------------------------------------------------

BOOL CXListCtrl::InsertRec()
{
    return m_GenDataEdit.ADOInsertRecord();
}

BOOL CXListCtrl::DeleteRec()
{
    if (!m_GenDataEdit.m_rsCurrent.GetRecordset() || !m_GenDataEdit.m_rsCurrent.IsOpen() || m_GenDataEdit.IsRecSetEmpty())
        return FALSE;
    BeginWaitCursor();
    const BOOL done = m_GenDataEdit.ADODeleteRecord(1);
    EndWaitCursor();
    return done;
}

void CXListCtrl::OpenRec()
{
    m_GenDataEdit.SetConnectionPtr(m_pConnection);
    Notify(WM_XLIST_SELFOPEN, static_cast<WPARAM>(m_nCurRow), m_dwMode);
    m_GenDataEdit.ADOCloseRecordset();
    try {
        _RecordsetPtr rows;
        rows.CreateInstance();
        rows->PutCursorLocation(adUseClient);
        rows->Open(_variant_t(m_strEditSQL.qt()), m_pConnection, adOpenKeyset, m_GenDataEdit.m_nLockType, adCmdText, m_editParams);
        m_GenDataEdit.SetRecordsetPtr(rows, TRUE);
        if (!m_GenDataEdit.IsRecSetEmpty())
            m_GenDataEdit.ADOMoveFirst();
    } catch (const _com_error& e) {
        ReportFailure(GetComError(e));
    }
}

BOOL CXListCtrl::UpdateRec()
{
    if (Notify(WM_XLIST_SELFUPDATE, 0, m_dwMode))
        return TRUE;
    BOOL ok = FALSE;
    try {
        ok = m_GenDataEdit.ADOUpdateRecord();
    } catch (...) {
        ok = FALSE;
    }
    if (!ok) {
        Notify(WM_XLIST_UPDATED, 1, m_dwMode);
        CloseRec();
        CancelEdit();
        return FALSE;
    }
    Notify(WM_XLIST_UPDATED, 0, m_dwMode);
    return TRUE;
}

void CXListCtrl::CloseRec()
{
    Notify(WM_XLIST_SELFCLOSE, static_cast<WPARAM>(m_nCurRow), m_dwMode);
    m_GenDataEdit.ADOCloseRecordset();
}

BOOL CXListCtrl::Move2Key(int row)
{
    if (m_bAllRows)
        return TRUE;
    KEYSTRUCT keys;
    InitKeyStruct(keys);
    GetKeyValues(row, keys);
    if (!m_bRelocate)
        return TRUE;
    Refresh();
    return Move2KeyRec(keys);
}

CString CXListCtrl::GetOldValue(int column) const
{
    if (m_dwMode != XLIST_MODE_CHANGE || column < 0 || column >= m_Columns.GetCount())
        return CString();
    POSITION pos = m_lstOldValues.FindIndex(column);
    return pos ? m_lstOldValues.GetAt(pos) : CString();
}

int CXListCtrl::GetPrevOrNextItem()
{
    const int focused = GetFocusedItem();
    if (focused < 0)
        return GetItemCount() > 0 ? 0 : -1;
    if (focused > 0)
        return focused - 1;
    return GetItemCount() > 1 ? 1 : -1;
}

void CXListCtrl::setEidCodePerigrLen()
{
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    data.InitSTDParams(CString("15APO_PIC,15PLH_XAR_EKT_KOD_PER"), CString());
    CString picture;
    double number = 0;
    data.GetSTDParam(CString("15APO_PIC"), picture);
    data.GetSTDParam(CString("15PLH_XAR_EKT_KOD_PER"), number);
    int total = static_cast<int>(number);
    if (total < 1)
        total = 45;
    const int code = picture.GetLength();
    m_FldCustLP.SetFieldLength(CString("EID_CODE"), code);
    m_FldCustLP.SetFieldLength(CString("EID_PERIGR"), std::max(0, total - code));
}

// ---- key queries ------------------------------------------------------------------------------

void CXListCtrl::AddKeyCondition(CString& where, std::vector<_variant_t>& params, int column, CString value, BOOL unmask)
{
    const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(column));
    const int type = m_Columns.GetColFldType(column);
    CString condition;
    if (type == adDouble) {
        value.Trim();
        const CString mask = m_Columns.GetColMask(column).Trim();
        double number = 0;
        if (!value.IsEmpty()) {
            if (unmask && !mask.IsEmpty()) {
                const double scale = std::pow(10.0, CStringEx::GetDecLen(mask));
                number = std::round(CStringEx::UnTransform(value, mask, 1, 1) * scale) / scale;
            } else {
                const _variant_t typed = TypedValue(value, adDouble);
                number = typed.vt == VT_R8 ? typed.dblVal : 0;
            }
        }
        condition.Format("%s = ?", field);
        params.emplace_back(number);
    } else if (IsDateFieldType(type) || IsNumberFieldType(type)) {
        // read as a write reads it (ColumnValue); an empty cell, or one that holds no value
        // of the column, is NULL
        const _variant_t typed = ColumnValue(column, value.Trim());
        if (typed.IsNullOrEmpty()) {
            condition.Format("%s IS NULL", field);
        } else {
            condition.Format("%s = ?", field);
            params.push_back(typed);
        }
    } else {
        condition.Format("%s = ?", field);
        params.emplace_back(value.TrimRight().qt());
    }
    if (!where.IsEmpty())
        where += CString(" AND ");
    where += condition;
}

void CXListCtrl::MkKeySQLStr(CString& where, int column, const CStringList* values)
{
    // The row being changed or deleted is found by the values it was read (or last written)
    // with, never by its texts: a picture may show two keys alike, a long text is cut.
    std::vector<_variant_t> stored;
    if ((!values || values == &m_lstOldValues) && m_dwMode != XLIST_MODE_NEW && StoredRow(m_nCurRow, stored)) {
        if (!where.IsEmpty())
            where += CString(" AND ");
        where += StoredKeyPart(m_GenData.ExtractFieldName(m_Columns.GetColField(column)), stored[static_cast<size_t>(column)], m_editParams);
        return;
    }
    CString value;
    POSITION pos = values ? values->FindIndex(column) : nullptr;
    value = pos ? values->GetAt(pos) : GetItemText(m_nCurRow, column);
    AddKeyCondition(where, m_editParams, column, value, FALSE);
}

CString CXListCtrl::FormatDefSql(const CStringList* values, BOOL group)
{
    m_editParams.clear();
    CString sql("SELECT * FROM ");
    sql += m_strDefTable;
    const BOOL hasWhere = m_strDefTable.qt().toUpper().contains(QStringLiteral("WHERE"));
    const std::vector<int> key = WriteKeyColumns();
    const int keys = static_cast<int>(key.size());
    if (!hasWhere && group && keys < 2)
        return sql;
    sql += hasWhere ? CString(" AND ") : CString(" WHERE ");
    if (m_dwMode == XLIST_MODE_NEW)
        return sql + CString("1 = 0");
    // by the write key alone: a list without one finds no row, never the rows of another column
    if (key.empty())
        return sql + CString("1 = 0");
    CString where;
    int counted = 0;
    for (int position = 0; position < GetColumnCount(); ++position) {
        const int column = GetOriginColumn(position);
        if (std::find(key.begin(), key.end(), column) == key.end())
            continue;
        ++counted;
        if (group && keys >= 2 && counted == keys)
            continue;
        MkKeySQLStr(where, column, values);
    }
    return sql + where;
}

CString CXListCtrl::GenSQLKodikos(int column, const CString& value)
{
    m_editParams.clear();
    CString where;
    for (const int c : WriteKeyColumns())
        AddKeyCondition(where, m_editParams, c, c == column ? value : GetItemText(m_nCurRow, c), TRUE);
    CString sql("SELECT * FROM ");
    sql += m_strDefTable;
    sql += m_strDefTable.qt().toUpper().contains(QStringLiteral("WHERE")) ? CString(" AND ") : CString(" WHERE ");
    return sql + (where.IsEmpty() ? CString("1 = 0") : where);
}

// ---- steps of a save ----------------------------------------------------------------------------

void CXListCtrl::OpenData(const CStringList* values, BOOL group)
{
    m_strEditSQL = FormatDefSql(values, group);
    Notify(WM_XLIST_OPENDATA, static_cast<WPARAM>(m_nCurRow), m_dwMode);
    if (m_strEditSQL.IsEmpty())
        return;
    if (m_bSelfSave)
        OpenRec();
    else
        Notify(WM_XLIST_OPENREC, static_cast<WPARAM>(m_nCurRow), m_dwMode);
}

BOOL CXListCtrl::DataAction()
{
    switch (m_dwMode) {
    case XLIST_MODE_NEW:
        return m_bSelfSave ? InsertRec() : Notify(WM_XLIST_INSERTREC, static_cast<WPARAM>(m_nCurRow), m_dwMode) != 0;
    case XLIST_MODE_DELETE:
    case XLIST_MODE_DELETEALL: {
        const BOOL done = m_bSelfSave ? DeleteRec() : Notify(WM_XLIST_DELETEREC, static_cast<WPARAM>(m_nCurRow), m_dwMode) != 0;
        const int focused = GetFocusedItem();
        if (focused >= 0)
            Move2Key(focused - 1);
        return done;
    }
    case XLIST_MODE_CHANGE:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CXListCtrl::SaveValues()
{
    // A cell that holds no value of its column is never written, in part or as text for the
    // driver to read: the row is refused whole, with the list's message, and put back.
    CString refusal;
    if (UnreadableCell(refusal) >= 0) {
        RefuseValue(refusal);
        CancelEdit();
        m_bEditing = 0;
        return FALSE;
    }
    m_bEditing = 1;
    m_writtenColumns.clear();
    OpenData(m_dwMode == XLIST_MODE_CHANGE ? &m_lstOldValues : nullptr, FALSE);
    if (m_bSelfSave && m_dwMode == XLIST_MODE_CHANGE && !FoundRowToWrite()) {
        CloseRec();
        CancelEdit();
        m_bEditing = 0;
        return FALSE;
    }
    BOOL result = TRUE;
    const bool acted = DataAction();
    if (acted) {
        for (int i = 0; i < m_nCurCol; ++i) {
            const LRESULT answer = Notify(WM_XLIST_SAVEFIELD, static_cast<WPARAM>(m_nCurRow), i);
            if (m_bSelfSave && !answer)
                SendMessage(WM_XLIST_SAVEFIELD, static_cast<WPARAM>(m_nCurRow), i);
        }
        if (m_bSelfSave) {
            result = UpdateRec();
        } else if (!Notify(WM_XLIST_UPDATEREC, static_cast<WPARAM>(m_nCurRow), m_dwMode)) {
            Notify(WM_XLIST_CLOSEREC, static_cast<WPARAM>(m_nCurRow), m_dwMode);
            CancelEdit();
            m_bEditing = 0;
            return FALSE;
        }
    }
    if (result) {
        // The row now stands for what was written: a next change finds it by what it holds.
        if (acted && (m_dwMode == XLIST_MODE_NEW || m_dwMode == XLIST_MODE_CHANGE)) {
            KeepCellValues(m_nCurRow);
            if (m_bSelfSave && !ShowRowAsStored(m_nCurRow, m_dwMode == XLIST_MODE_NEW))
                ShowWrittenValues();
        }
        if (m_bSelfSave)
            CloseRec();
        else
            Notify(WM_XLIST_CLOSEREC, static_cast<WPARAM>(m_nCurRow), m_dwMode);
        const DWORD mode = m_dwMode;
        DestroyCtrls();
        Notify(WM_XLIST_EDITEND, 0, mode);
        Move2Key(m_nCurRow);
        if (mode == XLIST_MODE_NEW && m_bAutoNew)
            PostMessage(WM_COMMAND, ID_RECORD_NEW, 0);
    }
    m_bEditing = 0;
    return result;
}

BOOL CXListCtrl::FoundRowToWrite()
{
    if (m_GenDataEdit.m_rsCurrent.GetRecordset() && m_GenDataEdit.m_rsCurrent.IsOpen() && !m_GenDataEdit.IsRecSetEmpty())
        return TRUE;
    // another user deleted the row, or changed its key, since the list read it
    RefuseValue(CString("The row is no longer in the table as the list shows it: nothing was written. Load the list again."));
    return FALSE;
}

BOOL CXListCtrl::RefusedWithoutKey()
{
    if (!m_bSelfSave || !WriteKeyColumns().empty())
        return FALSE;
    RefuseValue(NoKeyText());
    return TRUE;
}

void CXListCtrl::LoadItems()
{
    CADOListCtrl::LoadItems();
    // A list that writes its rows itself and has no write key says so once, when it is bound
    // (its record commands then refuse with the same text).
    const BOOL writes = m_bEditable && m_bSelfSave && (m_bAllowNew || m_bAllowEdit || m_bAllowDelete || m_bAllowDeleteAll);
    const CString table = DefTableName();
    if (!writes || !m_pConnection || table.IsEmpty() || table.CompareNoCase(m_strNoKeyTold) == 0 || !WriteKeyColumns().empty())
        return;
    m_strNoKeyTold = table;
    ReportFailure(NoKeyText());
}

void CXListCtrl::ShowWrittenValues()
{
    if (!m_GenDataEdit.m_rsCurrent.GetRecordset() || !m_GenDataEdit.m_rsCurrent.IsOpen() || m_GenDataEdit.IsRecSetEmpty())
        return;
    for (const int column : m_writtenColumns) {
        const CString field = m_GenDataEdit.ExtractFieldName(m_Columns.GetColField(column));
        if (!field.IsEmpty() && m_GenDataEdit.IsFieldExist(field))
            ShowCellValue(m_nCurRow, column, m_GenDataEdit.GetVarField(field));
    }
}

void CXListCtrl::CancelEdit()
{
    if (m_dwMode != XLIST_MODE_NEW) {
        int column = 0;
        for (const CString& text : Items(m_lstOldValues))
            SetItemText(m_nCurRow, column++, text.GetString());
    } else if (GetFocusedItem() == m_nCurRow) {
        CGLListCtrl::ItemDelete(FALSE);   // from the list only: the row was never written
    }
    DestroyCtrls();
    if (m_nCurRow == 0)
        SetFocusedItem(0, TRUE, TRUE);
    else if (m_dwMode == XLIST_MODE_NEW)
        SetFocusedItem(m_nLastFocused, TRUE, TRUE);
    else if (m_dwMode != XLIST_MODE_CHANGE)
        SetFocusedItem(m_nCurRow, TRUE, TRUE);
    Notify(WM_XLIST_EDITEND, 1, m_dwMode);
    SendStatus();
}

void CXListCtrl::DestroyCtrls()
{
    m_bEditing = 0;
    m_lstOldValues.RemoveAll();
    if (m_bSortEnabled && m_bAllRows)
        SetFocusedColumn(GetOriginColumn(0), 0);
    m_bModeSet = 0;
    SendStatus();
    if (GetSafeHwnd())
        SetFocus();
}

void CXListCtrl::NullPointers()
{
    if (m_pCellEditor) {
        m_pCellEditor->DestroyEditor();
        m_pCellEditor.reset();
    }
    m_nEditorKind = -1;
    m_bEditorCancelling = 0;
}

// ---- commands ----------------------------------------------------------------------------------

void CXListCtrl::OnNewRecord()
{
    if (!IsWindowVisible())
        return;
    if (m_bEditable && m_bAllowNew && RefusedWithoutKey())
        return;
    m_nCurRow = GetFocusedItem();
    m_bEditing = 1;
    Notify(WM_XLIST_COMMAND, static_cast<WPARAM>(m_nCurRow), XLIST_MODE_NEW);
    m_bPassForward = 1;
    m_nMdiMove = XLIST_MOVE_NEXT;
    m_retiredEditors.clear();
    if (m_bEditable && m_bAllowNew)
        ItemInsert();
    if (!m_bModelessEdit)
        m_bEditing = 0;
}

void CXListCtrl::OnEditRecord()
{
    if (m_bEditable && m_bAllowEdit && RefusedWithoutKey())
        return;
    m_nCurRow = GetFocusedItem();
    m_bEditing = 1;
    Notify(WM_XLIST_COMMAND, static_cast<WPARAM>(m_nCurRow), XLIST_MODE_CHANGE);
    m_bPassForward = 1;
    m_nMdiMove = XLIST_MOVE_NEXT;
    m_retiredEditors.clear();
    if (m_bEditable && m_bAllowEdit)
        ItemEdit();
    if (!m_bModelessEdit)
        m_bEditing = 0;
}

void CXListCtrl::OnDelRecord()
{
    m_nCurRow = GetFocusedItem();
    if (!IsWindowVisible())
        return;
    Notify(WM_XLIST_COMMAND, static_cast<WPARAM>(m_nCurRow), XLIST_MODE_DELETE);
    if (m_bEditable && m_bAllowDelete && GetSelectionMark() >= 0 && !RefusedWithoutKey()) {
        m_dwMode = XLIST_MODE_DELETE;
        if (!m_bConfirmDelete || AskYesNo(3, "Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;")) {
            OpenData(nullptr, FALSE);
            if (DataAction()) {
                m_nCurRow = GetFocusedItem();
                if (m_bAllRows)
                    CGLListCtrl::ItemDelete(FALSE);
                CancelEdit();
            }
            if (m_bSelfSave)
                CloseRec();
            else
                Notify(WM_XLIST_CLOSEREC, static_cast<WPARAM>(m_nCurRow), m_dwMode);
        }
    }
    Notify(WM_XLIST_EDITEND, 0, XLIST_MODE_DELETE);
    m_bEditing = 0;
}

void CXListCtrl::OnDelAllRecord()
{
    m_nCurRow = GetFocusedItem();
    if (!IsWindowVisible())
        return;
    Notify(WM_XLIST_COMMAND, static_cast<WPARAM>(m_nCurRow), XLIST_MODE_DELETEALL);
    if (m_bEditable && m_bAllowDeleteAll && GetSelectionMark() >= 0 && !RefusedWithoutKey()) {
        m_dwMode = XLIST_MODE_DELETEALL;
        if (AskYesNo(75, "Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ ΟΛΩΝ ;")
            && AskYesNo(77, "ΕΠΙΒΕΒΑΙΩΣΗ : Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ ΟΛΩΝ ;")) {
            OpenData(nullptr, TRUE);
            if (DataAction()) {
                DeleteAllItems();
                Refresh();
                CancelEdit();
            } else {
                LoadItems();
            }
            if (m_bSelfSave)
                CloseRec();
            else
                Notify(WM_XLIST_CLOSEREC, static_cast<WPARAM>(m_nCurRow), m_dwMode);
        }
    }
    Notify(WM_XLIST_EDITEND, 0, XLIST_MODE_DELETEALL);
    m_bEditing = 0;
}

// ---- the list's print command ---------------------------------------------------------------------------

namespace {
// How lists print (SetReport).
IXListReport* g_report = nullptr;
} // namespace

IXListReport* CXListCtrl::SetReport(IXListReport* report)
{
    return std::exchange(g_report, report);
}

int CXListCtrl::Print()
{
    CString sql = m_strPrintSQL;
    if (sql.IsEmpty()) {
        sql = m_strDefSQL;
        CString upper = sql;
        upper.MakeUpper();
        if (upper.Find("ORDER") < 0) {
            const CString order = GetOrderString(GetOrderFields());
            if (!order.IsEmpty())
                sql.Format("%s ORDER BY %s", m_strDefSQL.GetString(), order.GetString());
        }
    }
    return g_report ? g_report->Print(*this, sql) : FALSE;
}
