// Edits of the client cursor: field assignment, AddNew, Update, CancelUpdate, Delete, batch
// writing and cancelling, EditMode and Status (see Ado.h, 6).
//
// State of the recordset object: m_editMode is adEditNone, adEditInProgress (a field of m_editRow
// was set) or adEditAdd (m_editRow was added). Transitions:
//   PutValue        None -> InProgress (the row's values are kept in m_editValues)
//   AddNew          None -> Add (a pending edit is written first)
//   Update          InProgress/Add -> None once the row is written (batch mode: at once, locally);
//                   a failed write raises and stays in the same state with every change; so does
//                   an edit with a field whose assignment failed (m_failedFields) until it is set
//   CancelUpdate    InProgress/Add -> None, the row as it was when the edit began
//   Delete          any -> None; the row is gone (batch mode: pending deletion)
// Per row (shared by clones, in RowStore::edits): no entry = as read; adRecNew / adRecModified /
// adRecDeleted = pending; gone = no longer a row. Rows leave the pending state when written.
#include "platform/ado/Ado.h"
#include "platform/ado/RecordsetWrite.h"

namespace {

const QString kRsSource = QStringLiteral("ADODB.Recordset");

[[noreturn]] void NotUpdatable()
{
    tv::ado::Raise(AdoHr::FeatureNotAvailable,
                   QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."),
                   kRsSource);
}

[[noreturn]] void DeletedRow()
{
    tv::ado::Raise(AdoHr::DeletedRow, QStringLiteral("A given HROW referred to a hard- or soft-deleted row."), QStringLiteral("Microsoft Cursor Engine"));
}

[[noreturn]] void BadArgument()
{
    tv::ado::Raise(AdoHr::InvalidArgument, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                   kRsSource);
}

bool Given(const _variant_t& v)
{
    return v.vt != VT_ERROR && v.vt != VT_EMPTY;
}

} // namespace

// ---- Field ----

void Field::PutValue(const _variant_t& value)
{
    Info();
    _Recordset& rs = *m_owner;
    rs.RequireUpdatable();
    const long row = rs.CurrentRow();
    if (rs.CurrentIsGone())
        DeletedRow();
    if (rs.m_editMode != adEditNone && rs.m_editRow != row)
        rs.Update();  // a clone moved under an edit: write that edit first
    _variant_t converted;
    try {
        converted = tv::ado::ValueForColumn(value, Info());
    } catch (const _com_error&) {
        // the field keeps its value, and the row cannot be saved until the field is set again
        // (or the edit cancelled): a save without the value would lose it silently
        rs.BeginEdit(row);
        if (std::find(rs.m_failedFields.begin(), rs.m_failedFields.end(), m_index) == rs.m_failedFields.end())
            rs.m_failedFields.push_back(m_index);
        throw;
    }
    rs.BeginEdit(row);
    rs.m_store->Set(row, m_index, converted);
    rs.m_store->edits[row].changed[static_cast<size_t>(m_index)] = 1;
    std::erase(rs.m_failedFields, m_index);
}

_variant_t Field::GetOriginalValue() const
{
    Info();
    const tv::ado::RowStore& store = m_owner->Store();
    const long row = m_owner->CurrentRow();
    const auto it = store.edits.find(row);
    if (it == store.edits.end())
        return store.At(row, m_index);
    if (it->second.status == adRecNew)
        return _variant_t::Null();
    if (!it->second.original.empty())
        return it->second.original[static_cast<size_t>(m_index)];
    return store.At(row, m_index);
}

_variant_t Field::GetUnderlyingValue() const
{
    return GetOriginalValue();
}

HRESULT Field::AppendChunk(const _variant_t& data)
{
    const long row = m_owner ? m_owner->CurrentRow() : -1;
    _variant_t value = data;
    if (row == m_appendRow) {
        const _variant_t now = GetValue();
        if (now.vt == (VT_ARRAY | VT_UI1) && data.vt == (VT_ARRAY | VT_UI1))
            value = _variant_t::FromBytes(now.Bytes() + data.Bytes());
        else if (!now.IsNullOrEmpty()) {
            _variant_t a;
            _variant_t b;
            a.ChangeType(VT_BSTR, &now);
            b.ChangeType(VT_BSTR, &data);
            value = _variant_t(a.BstrText() + b.BstrText());
        }
    }
    PutValue(value);
    m_appendRow = row;
    return S_OK;
}

// ---- Recordset ----

void _Recordset::RequireUpdatable() const
{
    RequireOpen();
    if (m_streaming || m_lockType == adLockReadOnly)
        NotUpdatable();
}

bool _Recordset::CurrentIsGone() const
{
    if (m_store->edits.empty() || m_pos < 0 || m_pos >= ViewSize())
        return false;
    return m_store->IsGone(m_view[static_cast<size_t>(m_pos)]);
}

bool _Recordset::LeaveRow()
{
    if (!m_open || m_streaming)
        return false;
    if (m_editMode != adEditNone)
        Update();
    if (!CurrentIsGone())
        return false;
    m_view.erase(m_view.begin() + m_pos);
    return true;
}

void _Recordset::BeginEdit(long row)
{
    if (m_editMode != adEditNone)
        return;
    tv::ado::RowStore& store = *m_store;
    m_editMode = adEditInProgress;
    m_editRow = row;
    m_editValues.resize(static_cast<size_t>(store.Width()));
    for (long c = 0; c < store.Width(); ++c)
        m_editValues[static_cast<size_t>(c)] = store.At(row, c);
    const auto it = store.edits.find(row);
    if (it != store.edits.end()) {
        m_editPrevious = it->second;
        return;
    }
    m_editPrevious.reset();
    tv::ado::RowEdit& e = store.edits[row];
    e.status = adRecModified;
    e.original = m_editValues;
    e.changed.assign(static_cast<size_t>(store.Width()), 0);
}

void _Recordset::EndEdit()
{
    m_editMode = adEditNone;
    m_editRow = -1;
    m_returnRow = -1;
    m_editValues.clear();
    m_editPrevious.reset();
    m_failedFields.clear();
}

void _Recordset::WriteRow(long row)
{
    auto it = m_store->edits.find(row);
    if (it == m_store->edits.end())
        return;
    try {
        tv::ado::RowWriter::Write(*this, row);
    } catch (const _com_error& e) {
        it = m_store->edits.find(row);
        if (it != m_store->edits.end())
            it->second.conflict = e.Error() == AdoHr::ConcurrencyViolation;
        throw;
    }
    it = m_store->edits.find(row);
    if (it->second.status == adRecDeleted) {
        it->second.gone = true;
        it->second.original.clear();
        it->second.changed.clear();
        return;
    }
    m_store->edits.erase(it);
}

void _Recordset::RemoveFromView(long row)
{
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    if (it == m_view.end())
        return;
    const long at = static_cast<long>(it - m_view.begin());
    m_view.erase(it);
    if (m_pos > at)
        --m_pos;
}

void _Recordset::RestoreRow(long row)
{
    auto it = m_store->edits.find(row);
    if (it == m_store->edits.end() || it->second.gone)
        return;
    tv::ado::RowEdit& e = it->second;
    if (e.status == adRecNew) {
        e.gone = true;
        return;
    }
    for (long c = 0; c < m_store->Width() && !e.original.empty(); ++c)
        m_store->Set(row, c, e.original[static_cast<size_t>(c)]);
    m_store->edits.erase(it);
}

HRESULT _Recordset::AddNew(const _variant_t& fieldList, const _variant_t& values)
{
    RequireUpdatable();
    LeaveRow();
    tv::ado::RowStore& store = *m_store;
    m_returnRow = (m_pos >= 0 && m_pos < ViewSize()) ? m_view[static_cast<size_t>(m_pos)] : -1;
    const long returnRow = m_returnRow;
    const long row = store.AppendRow();
    tv::ado::RowEdit& e = store.edits[row];
    e.status = adRecNew;
    e.changed.assign(static_cast<size_t>(store.Width()), 0);
    m_view.push_back(row);
    m_pos = ViewSize() - 1;
    m_editMode = adEditAdd;
    m_editRow = row;
    m_returnRow = returnRow;
    m_editPrevious.reset();
    if (!Given(fieldList))
        return S_OK;
    if (fieldList.vt != VT_BSTR && fieldList.vt != VT_I2 && fieldList.vt != VT_I4)
        BadArgument();
    m_fields->GetItem(fieldList)->PutValue(values);
    return Update();
}

HRESULT _Recordset::Update(const _variant_t& fields, const _variant_t& values)
{
    RequireOpen();
    if (Given(fields)) {
        if (fields.vt != VT_BSTR && fields.vt != VT_I2 && fields.vt != VT_I4)
            BadArgument();
        m_fields->GetItem(fields)->PutValue(values);
    }
    if (m_editMode == adEditNone)
        return S_OK;
    if (!m_failedFields.empty())
        tv::ado::Raise(AdoHr::ErrorsOccurred, QStringLiteral("Multiple-step operation generated errors. Check each status value."), kRsSource);
    if (m_lockType == adLockBatchOptimistic || !m_connection) {
        EndEdit();  // the row stays pending until UpdateBatch
        return S_OK;
    }
    WriteRow(m_editRow);  // raises with the edit kept
    EndEdit();
    return S_OK;
}

HRESULT _Recordset::CancelUpdate()
{
    RequireOpen();
    if (m_editMode == adEditNone)
        return S_OK;
    const long row = m_editRow;
    if (m_editMode == adEditAdd) {
        m_store->edits[row].gone = true;
        RemoveFromView(row);
        const auto back = std::find(m_view.begin(), m_view.end(), m_returnRow);
        m_pos = back != m_view.end() ? static_cast<long>(back - m_view.begin()) : ViewSize();
        EndEdit();
        return S_OK;
    }
    for (long c = 0; c < m_store->Width(); ++c)
        m_store->Set(row, c, m_editValues[static_cast<size_t>(c)]);
    if (m_editPrevious)
        m_store->edits[row] = *m_editPrevious;
    else
        m_store->edits.erase(row);
    EndEdit();
    return S_OK;
}

HRESULT _Recordset::Delete(AffectEnum affect)
{
    RequireUpdatable();
    if (affect != adAffectCurrent)
        tv::ado::Raise(AdoHr::FeatureNotAvailable, QStringLiteral("Object or provider is not capable of performing requested operation."), kRsSource);
    const long row = CurrentRow();
    if (CurrentIsGone())
        DeletedRow();
    if (m_editMode != adEditNone) {
        const bool adding = m_editMode == adEditAdd;
        if (!adding)
            CancelUpdate();  // the row is deleted as it was read
        if (adding) {
            m_store->edits[row].gone = true;
            EndEdit();
            return S_OK;
        }
    }
    tv::ado::RowStore& store = *m_store;
    const auto found = store.edits.find(row);
    const std::optional<tv::ado::RowEdit> previous = found == store.edits.end() ? std::nullopt : std::optional<tv::ado::RowEdit>(found->second);
    tv::ado::RowEdit& e = store.edits[row];
    if (previous && previous->status == adRecNew) {
        e.gone = true;  // a pending addition is simply dropped
        return S_OK;
    }
    if (!previous) {
        e.original.resize(static_cast<size_t>(store.Width()));
        for (long c = 0; c < store.Width(); ++c)
            e.original[static_cast<size_t>(c)] = store.At(row, c);
        e.changed.assign(static_cast<size_t>(store.Width()), 0);
    } else {
        for (long c = 0; c < store.Width(); ++c)  // a pending change is dropped with the row
            store.Set(row, c, e.original[static_cast<size_t>(c)]);
    }
    e.status = adRecDeleted;
    if (m_lockType == adLockBatchOptimistic || !m_connection)
        return S_OK;
    try {
        WriteRow(row);
    } catch (...) {
        if (previous)
            store.edits[row] = *previous;
        else
            store.edits.erase(row);
        throw;
    }
    return S_OK;
}

std::vector<long> _Recordset::PendingRows(AffectEnum affect) const
{
    std::vector<long> rows;
    if (affect == adAffectCurrent) {
        const long row = CurrentRow();
        const auto it = m_store->edits.find(row);
        if (it != m_store->edits.end() && !it->second.gone)
            rows.push_back(row);
        return rows;
    }
    for (const auto& [row, e] : m_store->edits)
        if (!e.gone)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

HRESULT _Recordset::UpdateBatch(AffectEnum affect)
{
    RequireUpdatable();
    if (m_editMode != adEditNone)
        Update();  // ends the current edit (raises while one of its fields failed)
    std::optional<_com_error> first;
    for (long row : PendingRows(affect)) {
        try {
            WriteRow(row);
        } catch (const _com_error& e) {
            if (!first)
                first = e;
        }
    }
    if (first)
        throw *first;
    return S_OK;
}

HRESULT _Recordset::CancelBatch(AffectEnum affect)
{
    RequireOpen();
    if (m_editMode != adEditNone)
        CancelUpdate();
    const long current = (m_pos >= 0 && m_pos < ViewSize()) ? m_view[static_cast<size_t>(m_pos)] : -1;
    for (long row : PendingRows(affect))
        RestoreRow(row);
    ApplySort();  // rows whose deletion was cancelled are shown again
    const auto it = std::find(m_view.begin(), m_view.end(), current);
    if (it != m_view.end())
        m_pos = static_cast<long>(it - m_view.begin());
    return S_OK;
}

EditModeEnum _Recordset::GetEditMode() const
{
    RequireOpen();
    if (m_editMode != adEditNone)
        return m_editMode;
    return CurrentIsGone() ? adEditDelete : adEditNone;
}

long _Recordset::GetStatus() const
{
    const long row = CurrentRow();
    const auto it = m_store->edits.find(row);
    if (it == m_store->edits.end())
        return adRecUnmodified;
    const tv::ado::RowEdit& e = it->second;
    if (e.gone)
        return adRecDeleted;
    long status = e.status;
    if (e.conflict)
        status |= adRecConcurrencyViolation;
    return status;
}
