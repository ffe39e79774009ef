// ADO Recordset: opening, loading, fields, sort, clone, requery (navigation: RecordsetNavigation.cpp).
#include "platform/ado/Ado.h"
#include "platform/ado/BackgroundFetch.h"
#include "platform/ado/Criteria.h"

#include <QtCore/QRegularExpression>

namespace {
const QString kRsSource = QStringLiteral("ADODB.Recordset");
// The rows an asynchronous Open reads before it returns, at the least: a screen and more.
constexpr long kFirstFetchRows = 128;
const QString kFieldSource = QStringLiteral("ADODB.Field");

// The chunk of `whole` from `offset` of at most `length` units (a negative length: the rest), with
// `offset` moved past it; false, nothing moved, when nothing is left.
template <class View>
bool NextChunk(View whole, long length, long& offset, View& part)
{
    if (offset >= whole.size())
        return false;
    const qsizetype rest = whole.size() - offset;
    part = whole.sliced(offset, length < 0 ? rest : std::min<qsizetype>(length, rest));
    offset += static_cast<long>(part.size());
    return true;
}

[[noreturn]] void NotFound()
{
    tv::ado::Raise(AdoHr::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
                   QStringLiteral("ADODB.Fields"));
}
}

// ---- Fields / Field ----

void Fields::Reset(_Recordset* owner, long count)
{
    DetachAll();
    m_owner = owner;
    m_items.clear();
    m_items.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        m_items.push_back(FieldPtr(std::make_shared<Field>(owner, i)));
}

void Fields::DetachAll()
{
    for (const FieldPtr& f : m_items)
        f->Detach();
    m_items.clear();
}

long Fields::IndexOf(const QString& name) const
{
    if (!m_owner)
        return -1;
    const auto& cols = m_owner->Store().columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<long>(i);
    return -1;
}

const FieldPtr& Fields::ItemAt(long i) const
{
    if (i < 0 || i >= GetCount())
        NotFound();
    return m_items[static_cast<size_t>(i)];
}

const FieldPtr& Fields::GetItem(const _variant_t& index) const
{
    if (index.vt == VT_BSTR) {
        const long i = IndexOf(index.BstrText());
        if (i < 0)
            NotFound();
        return m_items[static_cast<size_t>(i)];
    }
    if (index.vt == VT_I2)
        return ItemAt(index.iVal);
    if (index.vt == VT_I4 || index.vt == VT_INT)
        return ItemAt(index.lVal);
    _variant_t n;
    n.ChangeType(VT_I4, &index);
    return ItemAt(n.lVal);
}

const tv::ado::ColumnInfo& Field::Info() const
{
    if (!m_owner)
        tv::ado::Raise(AdoHr::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."), kFieldSource);
    return m_owner->Store().columns[static_cast<size_t>(m_index)];
}

_bstr_t Field::GetName() const { return _bstr_t(Info().name); }
DataTypeEnum Field::GetType() const { return Info().type; }
long Field::GetDefinedSize() const { return Info().definedSize; }
long Field::GetAttributes() const { return Info().attributes; }
BYTE Field::GetPrecision() const { return Info().precision; }
BYTE Field::GetNumericScale() const { return Info().scale; }

long Field::ReadableRow() const
{
    Info();
    const long row = m_owner->CurrentRow();
    const tv::ado::RowStore& store = m_owner->Store();
    if (!store.edits.empty() && store.IsGone(row))
        tv::ado::Raise(AdoHr::DeletedRow, QStringLiteral("A given HROW referred to a hard- or soft-deleted row."), QStringLiteral("Microsoft Cursor Engine"));
    return row;
}

_variant_t Field::GetValue() const
{
    const long row = ReadableRow();
    return m_owner->Store().At(row, m_index);
}

void Field::GetValueInto(_variant_t& out) const
{
    const long row = ReadableRow();
    m_owner->Store().ReadInto(row, m_index, out);
}

long Field::GetActualSize() const
{
    const long row = ReadableRow();
    const tv::ado::RowStore& store = m_owner->Store();
    QStringView text;
    if (store.TextView(row, m_index, text))
        return static_cast<long>(text.size());
    QByteArrayView bytes;
    if (store.BytesView(row, m_index, bytes))
        return static_cast<long>(bytes.size());
    const VARTYPE vt = store.TypeAt(row, m_index);
    return vt == VT_NULL || vt == VT_EMPTY ? 0 : Info().definedSize;
}

_variant_t Field::GetChunk(long length)
{
    const long row = ReadableRow();
    if (row != m_chunkRow) {
        m_chunkRow = row;
        m_chunkOffset = 0;
    }
    // texts and bytes are read in place: a long value is not copied whole for every chunk
    const tv::ado::RowStore& store = m_owner->Store();
    QByteArrayView bytes;
    if (store.BytesView(row, m_index, bytes)) {
        QByteArrayView part;
        return NextChunk(bytes, length, m_chunkOffset, part) ? _variant_t::FromBytes(part.toByteArray()) : _variant_t::Null();
    }
    QStringView text;
    _variant_t converted;
    if (!store.TextView(row, m_index, text)) {
        const _variant_t v = store.At(row, m_index);
        if (v.vt == VT_NULL)
            return _variant_t::Null();
        converted.ChangeType(VT_BSTR, &v);
        text = converted.BstrText();
    }
    QStringView part;
    return NextChunk(text, length, m_chunkOffset, part) ? _variant_t(part.toString()) : _variant_t::Null();
}

// ---- Recordset ----

_Recordset::_Recordset() : m_store(std::make_shared<tv::ado::RowStore>()), m_fields(std::make_shared<Fields>()) {}

_Recordset::~_Recordset()
{
    m_fields->DetachAll();
    // The statements go before the connection they run on: when ours is its last reference,
    // the connection closes here, and a statement still open would keep its database open.
    m_fetch.reset();
    m_stream.reset();
    m_nextResult.reset();
    m_connection.Release();
}

void _Recordset::RequireOpenFetching() const
{
    if (!m_open)
        tv::ado::Raise(AdoHr::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."), kRsSource);
}

void _Recordset::RequireOpen() const
{
    RequireOpenFetching();
    if (m_fetch)
        CompleteFetch();
}

void _Recordset::CompleteFetch() const
{
    m_fetch->Finish();  // a failed fetch raises here, every time: its rows are not all there
    ExtendView(m_store->rows);
    m_fetch.reset();
}

void _Recordset::FetchMore() const
{
    if (!m_fetch)
        return;
    const long available = m_nonBlocking ? m_store->Available() : m_fetch->WaitBeyond(m_viewRows);
    if (m_fetch->Done())
        CompleteFetch();
    else
        ExtendView(available);
}

void _Recordset::ExtendView(long rows) const
{
    // while a fetch runs the view has neither sort nor filter nor edits (they wait for its end)
    for (long row = m_viewRows; row < rows; ++row)
        m_view.push_back(row);
    m_viewRows = std::max(m_viewRows, rows);
}

void _Recordset::DropFetch()
{
    if (!m_fetch)
        return;
    m_fetch->Cancel();  // a clone sharing the rows is told they are cut short when it needs them all
    m_fetch.reset();
}

long _Recordset::GetState() const
{
    if (!m_open)
        return adStateClosed;
    // read from the store, not the fetch: any thread may ask while the recordset's own reads on
    return m_store->Growing() ? (adStateOpen | adStateFetching) : adStateOpen;
}

void _Recordset::PutCacheSize(long size)
{
    if (size < 1)
        tv::ado::Raise(AdoHr::InvalidArgument,
                       QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."), kRsSource);
    m_cacheSize = size;
}

void _Recordset::RequireScrollable(const char* what, bool allRows) const
{
    if (allRows)
        RequireOpen();
    else
        RequireOpenFetching();
    if (m_streaming)
        tv::ado::Raise(AdoHr::FeatureNotAvailable,
                       QStringLiteral("Current Recordset does not support %1. This may be a limitation of the provider or of the selected cursortype.")
                           .arg(QLatin1String(what)),
                       kRsSource);
}

void _Recordset::PutCursorType(CursorTypeEnum t)
{
    if (m_open)
        tv::ado::Raise(AdoHr::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."), kRsSource);
    m_cursorType = t;
}

void _Recordset::PutLockType(LockTypeEnum t)
{
    if (m_open)
        tv::ado::Raise(AdoHr::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."), kRsSource);
    m_lockType = t;
}

void _Recordset::PutCursorLocation(CursorLocationEnum l)
{
    if (m_open)
        tv::ado::Raise(AdoHr::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."), kRsSource);
    m_cursorLocation = l;
}

const FieldsPtr& _Recordset::GetFields() const
{
    return m_fields;
}

_variant_t _Recordset::GetSource() const
{
    return _variant_t(m_source);
}

HRESULT _Recordset::Open(const _CommandPtr& command, CursorTypeEnum cursor, LockTypeEnum lock)
{
    if (m_open)
        tv::ado::Raise(AdoHr::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."), kRsSource);
    const _ConnectionPtr connection = command ? command->GetActiveConnection() : _ConnectionPtr();
    if (!connection || connection->GetState() == adStateClosed)
        tv::ado::Raise(AdoHr::InvalidConnection,
                       QStringLiteral("The connection cannot be used to perform this operation. It is either closed or invalid in this context."), kRsSource);
    const QString text = command->GetCommandText().qt();
    if (text.trimmed().isEmpty())
        tv::ado::Raise(AdoHr::InvalidArgument, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                       kRsSource);
    return OpenStatement(text, text, connection, cursor, lock, command->InputValues(), command->GetCommandTimeout(), adOptionUnspecified,
                         command->InputTypes());
}

HRESULT _Recordset::Open(const _variant_t& source, const _ConnectionPtr& connection, CursorTypeEnum cursor, LockTypeEnum lock, long options)
{
    return Open(source, connection, cursor, lock, options, {});
}

HRESULT _Recordset::Open(const _variant_t& source, const _ConnectionPtr& connection, CursorTypeEnum cursor, LockTypeEnum lock, long options,
                         const std::vector<_variant_t>& params)
{
    if (m_open)
        tv::ado::Raise(AdoHr::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."), kRsSource);
    if (!connection || connection->GetState() == adStateClosed)
        tv::ado::Raise(AdoHr::InvalidConnection,
                       QStringLiteral("The connection cannot be used to perform this operation. It is either closed or invalid in this context."), kRsSource);
    if (source.vt != VT_BSTR || source.BstrText().trimmed().isEmpty())
        tv::ado::Raise(AdoHr::InvalidArgument, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                       kRsSource);
    const QString text = source.BstrText();
    QString sql = text;
    // the command type, without the execution options
    const long type = options == adOptionUnspecified ? options : options & ~long(adAsyncExecute | adAsyncFetch | adAsyncFetchNonBlocking);
    if ((type & 0xff) == adCmdTable || (type & 0xffff) == adCmdTableDirect) {
        static const QRegularExpression name(QStringLiteral("^\\s*(\\[?dbo\\]?\\.)?(\\[[^\\]]+\\]|[\\p{L}_#][\\p{L}\\p{N}_$]*)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (!name.match(text).hasMatch())
            tv::ado::Raise(AdoHr::NoTable, QStringLiteral("Invalid object name '%1'.").arg(text.trimmed()), tv::ado::kProviderSource);
        sql = QStringLiteral("SELECT * FROM ") + text.trimmed();
    }
    return OpenStatement(text, sql, connection, cursor, lock, params, connection->GetCommandTimeout(), options);
}

HRESULT _Recordset::OpenStatement(const QString& text, const QString& sql, const _ConnectionPtr& connection, CursorTypeEnum cursor,
                                  LockTypeEnum lock, const std::vector<_variant_t>& params, long timeout, long options,
                                  const std::vector<tv::ado::SqlType>& declared)
{
    if (cursor == adOpenUnspecified)
        cursor = m_cursorType;
    if (lock == adLockUnspecified)
        lock = m_lockType;
    CursorLocationEnum location = m_cursorLocation;
    if (location == adUseServer && cursor != adOpenForwardOnly)
        location = adUseClient;  // scrollable cursors are served on the client
    if (location == adUseClient && cursor != adOpenStatic)
        cursor = adOpenStatic;  // as ADO: a client cursor is always static
    tv::ado::ExecResult r = connection->Run(sql, params, timeout, declared);
    Attach(std::move(r), connection, text, params, cursor, lock, location, options, declared);
    return S_OK;
}

void _Recordset::Attach(tv::ado::ExecResult&& result, const _ConnectionPtr& connection, const QString& source, const std::vector<_variant_t>& params,
                        CursorTypeEnum cursor, LockTypeEnum lock, CursorLocationEnum location, long options,
                        const std::vector<tv::ado::SqlType>& declared)
{
    m_connection = connection;
    m_nextResult = result.next ? std::shared_ptr<tv::ado::ExecResult>(std::move(result.next)) : nullptr;
    m_source = source;
    m_params = params;
    m_paramTypes = declared;
    m_cursorType = cursor;
    m_lockType = lock;
    m_cursorLocation = location;
    m_sort.clear();
    if (!result.rows) {
        m_open = false;  // a statement without rows gives a closed recordset
        return;
    }
    Load(std::move(result), options);
}

void _Recordset::Load(tv::ado::ExecResult&& result, long options)
{
    EndEdit();
    DropFetch();
    m_store = std::make_shared<tv::ado::RowStore>();
    m_store->columns = result.rows->Columns();
    m_fields->Reset(this, m_store->Width());
    m_streaming = (m_cursorType == adOpenForwardOnly && m_cursorLocation != adUseClient);
    m_streamSpare.reset();
    if (m_streaming) {
        m_stream = std::move(result.rows);
        m_open = true;
        m_view.clear();
        m_pos = -1;
        m_bofStream = !StreamNext();
        return;
    }
    tv::ado::RowStore& store = *m_store;
    // (a filter kept by Requery or a sort needs every row first)
    const bool async = options != adOptionUnspecified && (options & (adAsyncFetch | adAsyncFetchNonBlocking)) != 0 && m_connection &&
                       !(m_filterCriteria && !m_filterCriteria->IsEmpty());
    if (!async) {
        while (result.rows->NextInto(store)) {
        }
        m_open = true;
        ResetView();
        return;
    }
    // the first rows now, the rest on a worker
    m_nonBlocking = (options & adAsyncFetchNonBlocking) != 0;
    bool more = true;
    for (long n = std::max(m_cacheSize, kFirstFetchRows); n > 0 && more; --n)
        more = result.rows->NextInto(store);
    m_open = true;
    ResetView();
    if (more) {
        m_fetch = std::make_shared<tv::ado::BackgroundFetch>(m_store, std::move(result.rows), m_connection);
        m_connection->AddFetch(m_fetch);
    }
}

void _Recordset::ResetView()
{
    m_view.resize(static_cast<size_t>(m_store->rows));
    for (long i = 0; i < m_store->rows; ++i)
        m_view[static_cast<size_t>(i)] = i;
    if (!m_store->edits.empty())
        std::erase_if(m_view, [this](long row) { return m_store->IsGone(row); });
    if (m_filterCriteria && !m_filterCriteria->IsEmpty())
        std::erase_if(m_view, [this](long row) { return !RowMatches(*m_filterCriteria, row); });
    m_viewRows = m_store->rows;
    m_pos = m_view.empty() ? -1 : 0;
}

bool _Recordset::StreamNext()
{
    // a streamed result holds the current row only; the next one is read into the spare store,
    // so that a failing read leaves the current row as it was
    if (m_stream && !m_streamSpare) {
        m_streamSpare = std::make_shared<tv::ado::RowStore>();
        m_streamSpare->columns = m_store->columns;
    }
    if (m_stream) {
        m_streamSpare->Truncate();
        if (m_stream->NextInto(*m_streamSpare))
            std::swap(m_store, m_streamSpare);
        else
            m_stream.reset();
    }
    if (m_stream) {
        m_view.assign(1, 0);
        m_pos = 0;
        return true;
    }
    m_store->rows = 0;
    m_view.clear();
    m_pos = 0;  // EOF (and BOF when the result had no rows)
    return false;
}

HRESULT _Recordset::Close()
{
    RequireOpenFetching();
    DropFetch();  // closing stops reading the rest
    EndEdit();  // closing drops a pending edit (a failed Update keeps it until now)
    m_open = false;
    m_stream.reset();
    m_streamSpare.reset();
    m_fields->DetachAll();
    m_store = std::make_shared<tv::ado::RowStore>();
    m_view.clear();
    m_pos = -1;
    m_sort.clear();
    m_filter.clear();
    m_filterCriteria.reset();
    return S_OK;
}

HRESULT _Recordset::Requery(long options)
{
    RequireOpenFetching();
    DropFetch();  // the rows still being read are read anew
    if (!m_connection)
        tv::ado::Raise(AdoHr::InvalidConnection, QStringLiteral("The connection cannot be used to perform this operation."), kRsSource);
    tv::ado::ExecResult r = m_connection->Run(m_source.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || m_source.contains(u' ')
                                                  ? m_source
                                                  : QStringLiteral("SELECT * FROM ") + m_source,
                                              m_params, m_connection->GetCommandTimeout(), m_paramTypes);
    if (!r.rows)
        tv::ado::Raise(AdoHr::IllegalOperation, QStringLiteral("Operation is not allowed in this context."), kRsSource);
    const QString sort = m_sort;
    EndEdit();
    Load(std::move(r), options);
    if (!sort.isEmpty() && !m_streaming) {
        if (m_fetch)
            CompleteFetch();  // a sort orders every row
        m_sort = sort;
        ApplySort();
    }
    return S_OK;
}

_RecordsetPtr _Recordset::Clone(LockTypeEnum lock)
{
    RequireScrollable("cloning", false);  // a clone shares the rows still being read
    auto c = std::make_shared<_Recordset>();
    c->m_store = m_store;
    c->m_connection = m_connection;
    c->m_source = m_source;
    c->m_params = m_params;
    c->m_paramTypes = m_paramTypes;
    c->m_cursorType = m_cursorType;
    c->m_lockType = lock == adLockUnspecified ? m_lockType : lock;
    c->m_cursorLocation = m_cursorLocation;
    c->m_pageSize = m_pageSize;
    c->m_open = true;
    c->m_fields->Reset(c.get(), m_store->Width());
    if (m_fetch) {
        // the rows shown so far, in the order read; the clone takes the next ones as they come
        c->m_fetch = m_fetch;
        c->m_nonBlocking = m_nonBlocking;
        c->m_view = m_view;
        c->m_viewRows = m_viewRows;
        c->m_pos = c->m_view.empty() ? -1 : 0;
    } else {
        c->ResetView();
    }
    return _RecordsetPtr(c);
}

void _Recordset::PutSort(const _bstr_t& sort)
{
    RequireScrollable("sorting");
    if (m_cursorLocation != adUseClient)
        tv::ado::Raise(AdoHr::FeatureNotAvailable, QStringLiteral("Sort order cannot be applied."), kRsSource);
    const QString previous = m_sort;
    m_sort = sort.qt().trimmed();
    try {
        ApplySort();
    } catch (...) {
        m_sort = previous;
        throw;
    }
}

namespace {
int CompareValues(const _variant_t& a, const _variant_t& b)
{
    const bool an = a.IsNullOrEmpty();
    const bool bn = b.IsNullOrEmpty();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);  // NULL sorts first, as on SQL Server
    if (a.vt == VT_BSTR && b.vt == VT_BSTR)
        return tv::ado::CompareTextCI(a.BstrText(), b.BstrText());
    if (a.vt == (VT_ARRAY | VT_UI1) || b.vt == (VT_ARRAY | VT_UI1))
        return a.Bytes() < b.Bytes() ? -1 : (b.Bytes() < a.Bytes() ? 1 : 0);
    // exact numbers (whole numbers, money, decimals) by their exact values: a double holds
    // only 15-16 digits, and decimal(18,4) or money has more
    DECIMAL ea;
    DECIMAL eb;
    if (tv::ado::ExactDecimalOf(a, ea) && tv::ado::ExactDecimalOf(b, eb))
        return tv::ado::DecimalCompare(ea, eb);
    const double da = static_cast<double>(a);
    const double db = static_cast<double>(b);
    return da < db ? -1 : (da > db ? 1 : 0);
}
}

void _Recordset::ApplySort()
{
    struct Key {
        long column;
        bool descending;
    };
    std::vector<Key> keys;
    if (!m_sort.isEmpty()) {
        for (const QString& part : m_sort.split(u',')) {
            QStringList words = part.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            bool desc = false;
            if (words.size() > 1) {
                const QString dir = words.last().toUpper();
                if (dir == u"DESC" || dir == u"ASC") {
                    desc = dir == u"DESC";
                    words.removeLast();
                }
            }
            QString name = words.join(u' ');
            if (name.startsWith(u'[') && name.endsWith(u']'))
                name = name.mid(1, name.size() - 2);
            const long col = m_fields->IndexOf(name);
            if (col < 0)
                tv::ado::Raise(AdoHr::ItemNotFound,
                               QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."), kRsSource);
            keys.push_back({col, desc});
        }
    }
    ResetView();
    if (keys.empty())
        return;
    // the keys are read once per row (by row number), not once per comparison
    const tv::ado::RowStore& store = *m_store;
    std::vector<std::vector<_variant_t>> values(keys.size(), std::vector<_variant_t>(static_cast<size_t>(store.rows)));
    for (size_t k = 0; k < keys.size(); ++k)
        for (long row : m_view)
            values[k][static_cast<size_t>(row)] = store.At(row, keys[k].column);
    std::stable_sort(m_view.begin(), m_view.end(), [&](long x, long y) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const Key& k = keys[i];
            const int c = CompareValues(values[i][static_cast<size_t>(x)], values[i][static_cast<size_t>(y)]);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    m_pos = m_view.empty() ? -1 : 0;
}

_bstr_t _Recordset::GetString(StringFormatEnum format, long numRows, const _bstr_t& columnDelimiter, const _bstr_t& rowDelimiter, const _bstr_t& nullExpr)
{
    RequireOpen();
    if (format != adClipString)
        tv::ado::Raise(AdoHr::InvalidArgument, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                       kRsSource);
    if (GetEOF())
        tv::ado::Raise(AdoHr::NoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."),
                       kRsSource);
    QString out;
    const long width = m_store->Width();
    long done = 0;
    while (!GetEOF() && (numRows <= 0 || done < numRows)) {
        const long row = CurrentRow();
        for (long c = 0; c < width; ++c) {
            if (c > 0)
                out += columnDelimiter.qt();
            const _variant_t v = m_store->At(row, c);
            if (v.IsNullOrEmpty()) {
                out += nullExpr.qt();
                continue;
            }
            _variant_t t;
            t.ChangeType(VT_BSTR, &v);
            out += t.BstrText();
        }
        out += rowDelimiter.qt();
        ++done;
        MoveNext();
    }
    return _bstr_t(out);
}
