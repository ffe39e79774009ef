// The database-bound list: the statement, its pages, the rows and the ordering.
#include "tvframelib/lists/ADOListCtrl.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/lists/SortColumn.h"

#include "platform/ado/FieldTypes.h"
#include "platform/mfc/ListView.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Locale.h"
#include "platform/win32/OleDateTime.h"

#include <QtCore/QRegularExpression>

#include <array>
#include <cmath>
#include <limits>

IMPLEMENT_DYNCREATE(CADOListCtrl, CGLListCtrl)

BEGIN_MESSAGE_MAP(CADOListCtrl, CGLListCtrl)
    ON_WM_DESTROY()
    ON_COMMAND(ID_ADOLIST_SAVEXML, onSave)
END_MESSAGE_MAP()

CCriticalSection CADOListCtrl::m_cs;

CADOListCtrl::CADOListCtrl() = default;

CADOListCtrl::~CADOListCtrl()
{
    if (auto* view = qobject_cast<tv::ListView*>(GetWidget()))
        view->Model()->SetTextSource({});
    m_mapFilter.clear();
    m_mapSelected.clear();
    IfOpenClose();
    m_pRecordset.Release();
    m_pConnection.Release();
}

CADOListCtrl& CADOListCtrl::operator=(const CADOListCtrl& other)
{
    if (this == &other)
        return *this;
    CGLListCtrl::operator=(other);
    m_pConnection = other.m_pConnection;
    m_pRecordset = other.m_pRecordset;
    m_strLastSQL = other.m_strLastSQL;
    m_nCursorLocation = other.m_nCursorLocation;
    m_nCommandOptions = other.m_nCommandOptions;
    m_nFocusRow = other.m_nFocusRow;
    m_GenData = other.m_GenData;
    m_strOrderBy = other.m_strOrderBy;
    m_bRequeryOnSameOrder = other.m_bRequeryOnSameOrder;
    m_strSkipFields = other.m_strSkipFields;
    m_bFocusOnRedraw = other.m_bFocusOnRedraw;
    m_nRecordCount = 0;
    return *this;
}

BOOL CADOListCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_RIGHT;
    return CGLListCtrl::PreCreateWindow(cs);
}

void CADOListCtrl::ReportFailure(const CString& text)
{
    m_strLastError = text;
    if (CWnd* parent = GetParent()) {
        CString copy = text;
        parent->SendMessage(WM_ADOLIST_STATUSMSG, 0, reinterpret_cast<LPARAM>(&copy));
    }
}

// ---- building and opening the statement ----------------------------------------------------

void CADOListCtrl::LoadItems()
{
    BeginWaitCursor();
    SetRedraw(FALSE);
    if (m_pSynchroCtrl)
        m_pSynchroCtrl->SetRedraw(FALSE);
    CString order = GetOrderString(GetOrderFields());
    if (m_strDefSQL.Find("ORDER BY") >= 0)
        order.Empty();
    CString statement = m_strDefSQL;
    if (!m_bNoSort && !IsCommandSP(m_strDefSQL) && !order.IsEmpty())
        statement.Format("%s ORDER BY %s", m_strDefSQL, order);
    m_strOrderBy = order;
    m_nFocusRow = std::max(GetFocusedItem(), 0);
    m_GenData.SetConnectionPtr(m_pConnection);
    if (IfOpenClose()) {
        m_nCurPage = 0;
        m_nPage = 0;
    }
    if (OpenRecordSet(statement)) {
        try {
            if (LoadPage(0, 1, 1, 0)) {
                if (!m_strInitSel.IsEmpty())
                    ReSelectItems();
                else if (GetItemCount() > 0)
                    SetFocusedItem(std::min(std::max(GetFocusedItem(), 0), GetItemCount() - 1), TRUE, TRUE);
            }
            if (!m_bAllRows) {
                if (m_Columns.GetColWidth(m_Columns.m_nDefOrderCol) == 0)
                    m_Columns.m_nDefOrderCol = m_Columns.Get1stVisibleCol();
                if (m_Columns.m_nDefOrderCol != GetOrderColumn())
                    SetFocusedColumn(m_Columns.m_nDefOrderCol, TRUE);
            }
        } catch (...) {
        }
    }
    ReDrawGrid();
    EndWaitCursor();
}

BOOL CADOListCtrl::IsCommandSP(const CString& statement)
{
    CString upper = statement;
    upper.MakeUpper();
    return upper.Find("SELECT ") < 0;
}

BOOL CADOListCtrl::OpenRecordSet(CString statement)
{
    statement.Trim();
    if (statement.IsEmpty())
        return FALSE;
    m_GenData.m_bShowErrors = FALSE;
    m_mapSelected.clear();
    const BOOL procedure = IsCommandSP(statement);
    m_nCommandOptions = procedure ? adCmdStoredProc : adCmdText;
    m_nCursorType = procedure ? adOpenStatic : adOpenKeyset;
    m_nCursorLocation = adUseClient;
    CString upper = statement;
    upper.MakeUpper();
    m_GenData.SetLockType(upper.Find(" JOIN ") >= 0 || procedure ? adLockReadOnly : adLockOptimistic);
    // A client cursor's rows after the first ones are read on while the list shows them.
    auto open = [this](const CString& sql, int cursor, int location) {
        return m_GenData.ADOOpenRecordset(sql, static_cast<CursorTypeEnum>(cursor), static_cast<CursorLocationEnum>(location),
                                          m_nCommandOptions | (location == adUseClient ? static_cast<long>(adAsyncFetch) : 0L), TRUE);
    };
    if (!open(statement, m_nCursorType, m_nCursorLocation)) {
        // The rows of the last good statement stay on screen, but the caller learns of the failure.
        CString error = m_GenData.m_strErrorText;
        if (!m_strLastSQL.IsEmpty())
            open(m_strLastSQL, m_nCursorType, m_nCursorLocation);
        ReportFailure(error.IsEmpty() ? CString("Unable to open Recordset.") : error);
        ReDrawGrid();
        return FALSE;
    }
    m_strLastError.Empty();
    m_strLastSQL = statement;
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (!m_bAllRows && !!rs->IsStreaming() && !FindSupportBk(statement)) {
        m_bAllRows = 1;
        if (!open(statement, adOpenKeyset, adUseServer)) {
            ReDrawGrid();
            return FALSE;
        }
    }
    SetPageSize(GetCountPerPage(), FALSE);
    m_pRecordset = m_GenData.m_rsCurrent.GetRecordset();
    try {
        if (!m_pRecordset->GetEOF())
            m_pRecordset->MoveFirst();
        if (m_Columns.GetCount() == 0) {
            FieldsPtr fields = m_pRecordset->GetFields();
            const long n = fields->GetCount();
            for (long i = 0; i < n; ++i) {
                const CString name = fields->ItemAt(i)->GetName();
                m_Columns.AddColumn(name, name, 80, 255, 0, CString(), 0, 0, 0, 0, CString(), 0);
            }
            InitSelected(static_cast<unsigned>(n));
            for (long i = 0; i < n; ++i)
                SetInitSelected(static_cast<unsigned>(i), static_cast<int>(i));
            CalcTotalColWidth();
            DrawCols(0);
        }
    } catch (...) {
        ReDrawGrid();
        return FALSE;
    }
    return TRUE;
}

BOOL CADOListCtrl::FindSupportBk(const CString& statement)
{
    if (!IfOpenClose())
        return FALSE;
    static const int pairs[4][2] = {{adOpenStatic, adUseServer}, {adOpenKeyset, adUseClient}, {adOpenStatic, adUseClient}, {adOpenForwardOnly, adUseClient}};
    for (const auto& pair : pairs) {
        if (m_GenData.ADOOpenRecordset(statement, static_cast<CursorTypeEnum>(pair[0]), static_cast<CursorLocationEnum>(pair[1]),
                                       m_nCommandOptions, TRUE)
            && !m_GenData.m_rsCurrent.GetRecordset()->IsStreaming()) {
            m_nCursorType = pair[0];
            m_nCursorLocation = pair[1];
            return TRUE;
        }
        if (!IfOpenClose())
            return FALSE;
    }
    IfOpenClose();
    return FALSE;
}

BOOL CADOListCtrl::IfOpenClose()
{
    StopLoader();
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (!rs)
        return FALSE;
    m_GenData.ADOCloseRecordset();
    return TRUE;
}

// ---- pages --------------------------------------------------------------------------------

long CADOListCtrl::GetPageSize()
{
    try {
        if (_RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset())
            return rs->GetPageSize();
    } catch (const _com_error&) {
    }
    return 10;
}

ULONG CADOListCtrl::CalcAbsPos(int page, int item)
{
    return static_cast<ULONG>(page * GetPageSize() + item + 1);
}

ULONG CADOListCtrl::AbsPos2PageNum(ULONG position, int& posInPage)
{
    const long size = GetPageSize();
    if (position == 0 || size <= 0) {
        posInPage = 0;
        return 0;
    }
    posInPage = static_cast<int>((position - 1) % size) + 1;
    return (position - 1) / size;
}

BOOL CADOListCtrl::SetPageSize(int size, int reload)
{
    if (m_bEditing) {
        CountRecs();
        return TRUE;
    }
    try {
        _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
        if (size < 1)
            size = 1;
        rs->PutPageSize(size);
        CountRecs();
        m_nPageCount = static_cast<int>((m_nRecordCount + size - 1) / size);
        const int row = std::max(GetFocusedItem(), 0);
        if (m_nPageCount < m_nCurPage)
            m_nCurPage = m_nPageCount;
        const ULONG position = CalcAbsPos(m_nCurPage, row);
        if (m_bAllRows)
            return TRUE;
        m_nPageSize = size;
        int pos = 0;
        const ULONG page = AbsPos2PageNum(position, pos);
        if (reload)
            LoadPage(page, 1, 1, pos > 0 ? pos - 1 : pos);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void CADOListCtrl::CountRecs()
{
    m_nRecordCount = 0;
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    try {
        if (rs && !rs->IsStreaming() && (rs->GetState() & adStateOpen) != 0 && rs->GetCursorLocation() != adUseServer) {
            // While the rows are still being read, or the loader reads them, the count is the
            // rows read so far (the recordset belongs to the loader); the load sets the whole one.
            if (IsLoading() || (rs->GetState() & adStateFetching) != 0)
                m_nRecordCount = rs->Store().Available();
            else
                m_nRecordCount = rs->GetRecordCount();
            return;
        }
    } catch (const _com_error&) {
    }
    CountRecsSQL();
}

CString CADOListCtrl::GetFromStr()
{
    CString upper = m_strDefSQL;
    upper.MakeUpper();
    const int a = upper.Find(" FROM ");
    if (a < 0)
        return CString();
    int b = upper.Find(" GROUP BY ");
    if (b >= 0) {
        const int second = upper.Find(" GROUP BY ", b + 1);
        if (second >= 0)
            b = second;
    } else {
        b = upper.Find(" HAVING ");
        if (b < 0)
            b = upper.Find(" ORDER BY ");
    }
    if (b < 0)
        return upper.Mid(a);
    return b - a > 0 ? upper.Mid(a, b - a) : CString();
}

CString CADOListCtrl::DefSqlWithoutOrder() const
{
    CString upper = m_strDefSQL;
    upper.MakeUpper();
    const int orderBy = upper.Find(" ORDER BY ");
    if (orderBy >= 0 && upper.Find(")", orderBy) < 0)
        return m_strDefSQL.Left(orderBy);
    return m_strDefSQL;
}

void CADOListCtrl::CountRecsSQL()
{
    m_nRecordCount = 0;
    if (GetFromStr().IsEmpty())
        return;
    // The whole statement is counted as a derived table, so that grouped and filtered rows
    // count as the list shows them.
    CString count;
    count.Format("SELECT COUNT(*) NR FROM (%s) TVCNT", DefSqlWithoutOrder());
    CGenData data;
    data.m_bShowErrors = FALSE;
    data.SetConnectionPtr(m_pConnection);
    m_nRecordCount = data.ADOGetSQLRecCount(count);
}

BOOL CADOListCtrl::LoadPage(unsigned long page, int direction, int force, int focus)
{
    if (m_bAllRows) {
        if (IsLoading())
            StopLoader();
        if (!m_bLoadInThread)
            return LoadAllPages();
        m_bGreyText = 1;
        const long load = ++m_nLoadId;
        m_bWorkerRunning = true;
        CWinThread* thread = AfxBeginThread(LoadThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (!thread) {
            m_bWorkerRunning = false;
            m_bGreyText = 0;
            return LoadAllRows(load);
        }
        thread->m_pMainWnd = GetParent();
        thread->m_bAutoDelete = TRUE;
        ::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &m_hLoadThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
        m_pLoadThread = thread;
        thread->ResumeThread();
        return FALSE;
    }
    (void)direction;
    if (static_cast<int>(page) == m_nCurPage && !force)
        return TRUE;
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    try {
        const bool empty = rs->GetBOF() && rs->GetEOF();
        if (!empty) {
            // A page past the end (a stale count) shows the last page, which becomes current.
            const long pages = rs->GetPageCount();
            if (static_cast<long>(page) + 1 > pages) {
                page = static_cast<unsigned long>(std::max(pages - 1, 0L));
                m_nPageCount = static_cast<int>(pages);
            }
            rs->PutAbsolutePage(static_cast<long>(page) + 1);
        }
        m_nCurPage = static_cast<int>(page);
        m_nPage = static_cast<int>(page);
        const int scroll = GetScrollPos(SB_HORZ);
        DeleteAllItems();
        m_shown = ShownRows();
        if (m_pSynchroCtrl)
            m_pSynchroCtrl->DeleteAllItems();
        const ColumnSource source = MapColumns();
        m_shown.columns = source;
        for (int i = 0; i < GetPageSize() && !rs->GetEOF(); ++i) {
            std::vector<_variant_t> values = ReadRow(source);
            // The texts are made before the values move into the row.
            std::vector<CString> texts = FormatRow(source, values, GetItemCount());
            AddRowTexts(texts, std::move(values));
            if (m_pSynchroCtrl) {
                CString label;
                if (i + 1 <= 9)
                    label.Format("%d", i + 1);
                else
                    label = CString(QString(QChar(i + 1 + 0x37)));
                m_pSynchroCtrl->InsertItem(m_pSynchroCtrl->GetItemCount(), label);
            }
            rs->MoveNext();
        }
        if (GetItemCount() > 0 && focus >= 0)
            SetFocusedItem(std::min(focus, GetItemCount() - 1), m_bSingleSel, TRUE);
        if (GetScrollPos(SB_HORZ) != scroll)
            Scroll(CSize(scroll - GetScrollPos(SB_HORZ), 0));
        return TRUE;
    } catch (...) {
        if (page == 0) {
            m_bAllRows = 1;
            return LoadAllPages();
        }
        return FALSE;
    }
}

BOOL CADOListCtrl::LoadFirstLastPage(BOOL first)
{
    if (m_bAllRows)
        return CGLListCtrl::LoadFirstLastPage(first);
    if (first)
        return LoadPage(0, 1, 1, 0);
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    const long pages = rs ? rs->GetPageCount() : 0;
    const int rows = GetItemCount();
    return LoadPage(static_cast<unsigned long>(std::max(pages - 1, 0L)), 1, 1, rows);
}

// ---- rows -----------------------------------------------------------------------------------

namespace {

CString DateDisplay(const _variant_t& value)
{
    CGRDate dates;
    if (value.IsNullOrEmpty())
        return dates.AnsiToDate(CString());
    SYSTEMTIME st{};
    try {
        _variant_t date = value;
        date.ChangeType(VT_DATE);
        VariantTimeToSystemTime(date.date, &st);
    } catch (const _com_error&) {
        return dates.AnsiToDate(CString());
    }
    return dates.AnsiToDate(dates.DateToAnsi(st, 0, 0));
}

} // namespace

CADOListCtrl::ColumnSource CADOListCtrl::MapColumns()
{
    ColumnSource source;
    const int columns = m_Columns.GetCount();
    FieldsPtr fields = m_GenData.m_rsCurrent.GetRecordset()->GetFields();
    for (int i = 0; i < columns; ++i) {
        const CString field = m_GenData.ExtractFieldName(m_Columns.GetColField(i));
        const long index = field.IsEmpty() ? -1 : fields->IndexOf(field.qt());
        int type = m_Columns.GetColFldType(i);
        if (index >= 0)
            type = fields->ItemAt(index)->GetType();
        source.index.push_back(index);
        source.type.push_back(type);
        source.field.push_back(field);
    }
    return source;
}

std::vector<_variant_t> CADOListCtrl::ReadRow(const ColumnSource& source)
{
    std::vector<_variant_t> values(source.index.size());
    FieldsPtr fields = m_GenData.m_rsCurrent.GetRecordset()->GetFields();
    for (size_t i = 0; i < values.size(); ++i) {
        if (source.index[i] < 0) {
            values[i] = _variant_t::Null();
            continue;
        }
        try {
            values[i] = fields->ItemAt(source.index[i])->GetValue();
        } catch (const _com_error&) {
            values[i] = _variant_t::Null();
        }
    }
    return values;
}

std::vector<CString> CADOListCtrl::FormatRow(const ColumnSource& source, std::vector<_variant_t>& values, int row)
{
    std::vector<CString> texts(values.size());
    for (size_t c = 0; c < values.size(); ++c)
        texts[c] = FormatCell(source, static_cast<int>(c), values[c], row);
    return texts;
}

CString CADOListCtrl::FormatCell(const ColumnSource& source, int i, const _variant_t& value, int row)
{
    const int type = source.type[static_cast<size_t>(i)];
    CString text;
    if (!value.IsNullOrEmpty()) {
        try {
            text = static_cast<_bstr_t>(value).qt();
        } catch (const _com_error&) {
        }
    }
    if (CWnd* parent = GetParent()) {
        std::array<TCHAR, 1024> buffer;   // not cleared: the text and its terminator fill it
        const QString cut = text.qt().left(1023);
        std::copy(cut.utf16(), cut.utf16() + cut.size(), reinterpret_cast<ushort*>(buffer.data()));
        buffer[static_cast<size_t>(cut.size())] = 0;
        LVITEM item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.iSubItem = i;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        CString fieldName = source.field[static_cast<size_t>(i)];
        if (parent->SendMessage(WM_ADOLIST_CELLTEXT, reinterpret_cast<WPARAM>(&fieldName), reinterpret_cast<LPARAM>(&item))) {
            buffer.back() = 0;
            return CString(buffer.data());
        }
    }
    CString picture = m_Columns.GetColPicture(i);
    if (picture.IsEmpty())
        picture = m_Columns.GetColMask(i);
    const bool date = IsDateFieldType(type);
    if (value.IsNullOrEmpty()) {
        if (IsNumberType(type) && !picture.IsEmpty())
            text = CStringEx::Transform(0, picture, 0, 1).Trim();
        else if (date)
            text = DateDisplay(value);
        else
            text.Empty();
        if (m_Columns.GetColType(i) == 2 && text.Trim().IsEmpty())
            text = FormatValues(i, CString());
        return text;
    }
    text = FormatValues(i, text);
    if (IsNumberType(type) && !picture.IsEmpty()) {
        text = PictureText(value, text, picture);
    } else if (date) {
        text = DateDisplay(value);
    }
    return text;
}

BOOL CADOListCtrl::IsNumberType(int type)
{
    return IsNumberFieldType(type);
}

CString CADOListCtrl::PictureText(const _variant_t& value, const CString& text, const CString& picture)
{
    double number = 0;
    try {
        number = static_cast<double>(value);
    } catch (const _com_error&) {
        number = CStringEx::UnTransform(text, picture, 1, 1);
    }
    return CStringEx::Transform(number, picture, 0, 1).Trim();
}

_variant_t CADOListCtrl::ShownValue(LPARAM source, int column) const
{
    const size_t c = static_cast<size_t>(column);
    if (column < 0 || c >= m_shown.columns.index.size())
        return _variant_t::Null();
    if (source <= KeptSource(0)) {
        const size_t kept = static_cast<size_t>(KeptSource(0) - source);
        return kept < m_shown.kept.size() && c < m_shown.kept[kept].size() ? m_shown.kept[kept][c] : _variant_t::Null();
    }
    if (!m_shown.rows || source < 0)
        return _variant_t::Null();
    const tv::ado::RowStore& store = m_shown.rows->Store();
    const long field = m_shown.columns.index[c];
    if (field >= 0 && field < store.Width() && source < store.Available())
        return store.At(static_cast<long>(source), field);
    return _variant_t::Null();
}

CString CADOListCtrl::ShownText(int row, int column, LPARAM source)
{
    if (column < 0 || static_cast<size_t>(column) >= m_shown.columns.index.size())
        return CString();
    return FormatCell(m_shown.columns, column, ShownValue(source, column), row).Left(1023);
}

BOOL CADOListCtrl::StoredRow(int row, std::vector<_variant_t>& values)
{
    auto* view = qobject_cast<tv::ListView*>(GetWidget());
    const LPARAM source = view ? view->Model()->Source(row) : tv::ListRow::kNoSource;
    if (source == tv::ListRow::kNoSource || m_shown.columns.index.size() != static_cast<size_t>(m_Columns.GetCount()))
        return FALSE;
    values.clear();
    for (int column = 0; column < m_Columns.GetCount(); ++column)
        values.push_back(ShownValue(source, column));
    return TRUE;
}

void CADOListCtrl::KeepRow(int row, std::vector<_variant_t> values)
{
    auto* view = qobject_cast<tv::ListView*>(GetWidget());
    if (!view)
        return;
    m_shown.kept.push_back(std::move(values));
    view->Model()->SetSource(row, KeptSource(m_shown.kept.size() - 1));
}

int CADOListCtrl::AppendShownRows(const std::vector<LPARAM>& rows)
{
    auto* view = qobject_cast<tv::ListView*>(GetWidget());
    if (!view)
        return -1;
    tv::ListModel* model = view->Model();
    model->SetTextSource([this](int row, int column, LPARAM source) { return ShownText(row, column, source).qt(); });
    return model->AppendCallbackRows(rows.data(), static_cast<int>(rows.size()));
}

void CADOListCtrl::AddRowTexts(const std::vector<CString>& texts, std::vector<_variant_t> values)
{
    if (texts.empty())
        return;
    const int row = InsertItem(GetItemCount(), texts[0].Left(1023));
    if (row < 0)
        return;
    for (size_t i = 1; i < texts.size(); ++i)
        SetItemText(row, static_cast<int>(i), texts[i].Left(1023));
    KeepRow(row, std::move(values));
    if (CheckIfSelected(m_nCurPage, row))
        CheckVirtItem(m_nCurPage, row, TRUE);
}

void CADOListCtrl::LoadGridRow()
{
    const ColumnSource source = MapColumns();
    if (m_shown.columns.index.empty())
        m_shown.columns = source;
    std::vector<_variant_t> values = ReadRow(source);
    // The texts are made before the values move into the row.
    std::vector<CString> texts = FormatRow(source, values, GetItemCount());
    AddRowTexts(texts, std::move(values));
}

CString CADOListCtrl::FormatValues(int column, CString value)
{
    if (m_Columns.GetColType(column) == 1 && !value.IsEmpty()) {
        POSITION pos = m_Columns.GetColFirstCode(column);
        BOOL byCode = FALSE;
        while (pos)
            if (m_Columns.GetColNextCode(column, pos) == value)
                byCode = TRUE;
        return m_Columns.ChangeToLectical(column, byCode, value);
    }
    if (m_Columns.GetColType(column) == 2 && value.IsEmpty())
        return CString("  /  / ");
    return value;
}

// ---- values in filter texts and typed cells --------------------------------------------------------

namespace {

// A number in the "C" form: a sign, digits with at most one ".", an exponent.
bool IsPlainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]{1,3})?$"));
    return number.match(text).hasMatch();
}

} // namespace

CString CADOListCtrl::LocaleNumberText(const CString& text)
{
    const QString thousands = tv::UserLocale().thousandSeparator;
    const QString decimal = tv::UserLocale().decimalSeparator;
    QString plain = text.qt().trimmed();
    if (!thousands.isEmpty() && thousands != decimal)
        plain.remove(thousands);
    if (!decimal.isEmpty() && decimal != QStringLiteral("."))
        plain.replace(decimal, QStringLiteral("."));
    return IsPlainNumber(plain) ? CString(plain) : CString();
}

BOOL CADOListCtrl::IsWholeNumberType(int fieldType)
{
    switch (fieldType) {
    case adTinyInt:
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adUnsignedBigInt: return TRUE;
    default: return FALSE;
    }
}

BOOL CADOListCtrl::IsDateFieldType(int fieldType)
{
    return fieldType == adDate || fieldType == adDBDate || fieldType == adDBTimeStamp;
}

BOOL CADOListCtrl::IsNumberFieldType(int fieldType)
{
    switch (fieldType) {
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adNumeric:
    case adVarNumeric: return TRUE;
    default: return IsWholeNumberType(fieldType);
    }
}

_variant_t CADOListCtrl::NumberValue(const CString& text, const CString& picture, int fieldType)
{
    const QString plain = picture.IsEmpty() ? LocaleNumberText(text).qt() : CStringEx::UnTransformText(text, picture, 0, 1).qt();
    if (!IsNumberFieldType(fieldType) || !IsPlainNumber(plain))
        return _variant_t();
    if (IsWholeNumberType(fieldType)) {
        // nothing but zeros may follow a point
        static const QRegularExpression whole(QStringLiteral("^([+-]?[0-9]+)(\\.0*)?$"));
        const QRegularExpressionMatch match = whole.match(plain);
        bool ok = false;
        const qlonglong number = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        // a number beyond the field type's own range is refused here, before anything is
        // written: an engine that keeps any integer in any column would store it as it stands
        // and the field would read back another number
        long long lo = 0;
        long long hi = 0;
        if (!ok || !tv::ado::IntegerRange(fieldType, lo, hi) || number < lo || number > hi)
            return _variant_t();
        if (number >= std::numeric_limits<LONG>::min() && number <= std::numeric_limits<LONG>::max())
            return _variant_t(static_cast<LONG>(number));
        return _variant_t(static_cast<long long>(number));
    }
    if (fieldType == adDouble || fieldType == adSingle) {
        const double number = plain.toDouble();
        return std::isfinite(number) ? _variant_t(number) : _variant_t();
    }
    DECIMAL number;
    return tv::ado::DecimalFromText(plain, number) ? _variant_t(number) : _variant_t();
}

CString CADOListCtrl::PrefixValue(CString value, int fieldType)
{
    switch (fieldType) {
    case adDouble: {
        if (value.Trim().IsEmpty())
            return CString("0");
        // The user's separators are read, "." is written whatever the locale.
        const CString number = LocaleNumberText(value);
        if (number.IsEmpty())
            return CString();
        return CString(QString::number(number.qt().toDouble(), 'g', 15));
    }
    case adDate: {
        const SYSTEMTIME date = CGRDate::CTOD(value);
        CGRDate dates;
        if (CGRDate::IsEmpty(date) || !dates.IsValidDate(date, 0))
            return CString("''");
        CString out;
        out.Format("'%s'", dates.DateToAnsi(date, 1, 0));
        return out;
    }
    case adBoolean:
        return value;
    case adVarChar:
    case adLongVarChar: {
        CString out;
        if (value.Find("'") >= 0)
            out.Format("\"%s\"", value);
        else
            out.Format("'%s'", value);
        return out;
    }
    default:
        return CString();
    }
}

// ---- refreshing --------------------------------------------------------------------------------

void CADOListCtrl::Refresh()
{
    if (m_bAllRows) {
        LoadItems();
        return;
    }
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (!rs)
        return;
    try {
        rs->PutFilter(_bstr_t(m_strFilter.qt()));
    } catch (const _com_error&) {
    }
    try {
        rs->Requery(adOptionUnspecified);
        rs->PutFilter(_bstr_t(m_strFilter.qt()));
    } catch (const _com_error& e) {
        ReportFailure(GetComError(e));
        return;
    }
    SetPageSize(GetCountPerPage(), TRUE);
}

void CADOListCtrl::RefreshNoRequery()
{
    if (m_bAllRows) {
        SetRedraw(TRUE);
        Invalidate(FALSE);
        return;
    }
    SetPageSize(GetCountPerPage(), TRUE);
}

void CADOListCtrl::ReDrawGrid()
{
    if (m_bFocusOnRedraw)
        SetFocus();
    Invalidate(FALSE);
    SetRedraw(TRUE);
    if (m_pSynchroCtrl)
        m_pSynchroCtrl->SetRedraw(TRUE);
}

// ---- ordering -----------------------------------------------------------------------------------

BOOL CADOListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_COLUMNCLICK) {
        LRESULT local = 0;
        return OnColumnClickAdo(reinterpret_cast<NMLISTVIEW*>(lParam), result ? result : &local);
    }
    return CGLListCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CADOListCtrl::SortInMemory(int column, int direction)
{
    const int fieldType = m_Columns.GetColFldType(column);
    const CSortColumn::TypeToSortEnum type =
        fieldType == adDouble ? CSortColumn::Float : IsDateFieldType(fieldType) ? CSortColumn::Date : CSortColumn::Text;
    CSortColumn sort(this, column, type, m_Columns.GetColMask(column));
    sort.Sort(direction == 1);
}

BOOL CADOListCtrl::OnColumnClickAdo(NMLISTVIEW* click, LRESULT* result)
{
    const int column = click->iSubItem;
    if (GetDontShowSortArrow(column))
        return FALSE;
    int direction = GetSortOrder(column);
    if (column == GetOrderColumn())
        direction = !direction;
    SetSortImage(column, direction);
    if (!m_bAllRows || !IsCommandSP(m_strDefSQL)) {
        DoSort();
    } else if (!m_bNoSort) {
        SortInMemory(column, direction);
        ReDrawGrid();
    }
    *result = 0;
    return FALSE;
}

void CADOListCtrl::SetOrderColumn(int column, BOOL toggle)
{
    if (column < 0 || column >= GetColumnCount() || GetDontShowSortArrow(column))
        return;
    int direction = GetSortOrder(column);
    if (column == GetOrderColumn() && toggle)
        direction = !direction;
    SetSortImage(column, direction);
    if (m_bAllRows && IsCommandSP(m_strDefSQL)) {
        if (m_bNoSort)
            return;
        SortInMemory(column, direction);
        ReDrawGrid();
        return;
    }
    DoSort();
}

void CADOListCtrl::DoSort()
{
    if (!m_bNoSort) {
        if (m_bAllRows)
            LoadItems();
        else if (!ReOrder(CString()))
            return;
    }
    ReDrawGrid();
}

CString CADOListCtrl::GetOrderString(int allColumns)
{
    SetShowSortArrowAlways(allColumns);
    CString order;
    if (allColumns) {
        const int n = GetColumnCount();
        std::vector<int> shown(static_cast<size_t>(std::max(n, 0)));
        if (n > 0)
            GetColumnOrderArray(shown.data(), n);
        for (int column : shown) {
            if (GetDontShowSortArrow(column))
                continue;
            const CString field = m_Columns.GetColField(column).Trim();
            if (field.IsEmpty())
                continue;
            if (!order.IsEmpty())
                order += ", ";
            CString part;
            part.Format("%s %s", field, GetSortOrder(column) ? "ASC" : "DESC");
            order += part;
        }
        return order;
    }
    const int column = GetOrderColumn();
    if (column < 0 || GetDontShowSortArrow(column))
        return order;
    const CString field = m_Columns.GetColField(column).Trim();
    if (!field.IsEmpty())
        order.Format("%s %s", field, GetSortOrder(column) ? "ASC" : "DESC");
    return order;
}

BOOL CADOListCtrl::ReOrder(CString order)
{
    const CString text = order.IsEmpty() ? GetOrderString(GetOrderFields()) : order;
    _RecordsetPtr rs = m_GenData.m_rsCurrent.GetRecordset();
    if (text.CompareNoCase(m_strOrderBy) == 0) {
        if (!m_bRequeryOnSameOrder)
            return TRUE;
        bool requeried = false;
        try {
            if (rs) {
                rs->Requery(adOptionUnspecified);
                requeried = true;
            }
        } catch (const _com_error&) {
        }
        if (requeried) {
            const BOOL ok = LoadPage(m_nCurPage, 1, 1, m_nFocusRow);
            if (!ok)
                LoadPage(m_nCurPage, 1, 1, 0);
            ReDrawGrid();
            return ok;
        }
    }
    if (m_bNoSort)
        return TRUE;
    CString upper = m_strDefSQL;
    upper.MakeUpper();
    upper.TrimLeft();
    CString statement = m_strDefSQL;
    if (!text.IsEmpty() && upper.Find("ORDER BY") < 0 && upper.Find("SELECT") == 0)
        statement.Format("%s ORDER BY %s", m_strDefSQL, text);
    m_strOrderBy = text;
    if (!IfOpenClose())
        return FALSE;
    const int busy = m_bEditing;
    m_bEditing = 0;
    if (!OpenRecordSet(statement)) {
        LoadPage(m_nCurPage, 1, 1, 0);
        ReDrawGrid();
        m_bEditing = busy;
        return FALSE;
    }
    m_bEditing = busy;
    if (LoadPage(m_nCurPage, 1, 1, m_nFocusRow)) {
        Refresh();
        ReDrawGrid();
        return TRUE;
    }
    LoadPage(m_nCurPage, 1, 1, 0);
    ReDrawGrid();
    return FALSE;
}
