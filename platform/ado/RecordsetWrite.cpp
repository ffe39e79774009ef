// Write-back of client-cursor rows: statements on the base table with bound values, keyed by the
// primary key, and the conversion of assigned values to the fields' types.
//
// Invariants:
//  1. Every value reaches SQL as a bound parameter; table and column names come from the
//     result's own metadata, are checked (no brackets, quotes or control characters) and are
//     written bracketed, so the T-SQL bridge spells them for the back-end.
//  2. An UPDATE matches the key columns and the changed columns on their read values (ADO's
//     default criteria), so a change made meanwhile by another user to the same column is
//     found as a conflict instead of being overwritten; a DELETE matches the key.
//     Fixed-length texts match padded or not, single-precision numbers within their precision.
//  3. Without a usable primary key every read value of the table's columns is matched, and a
//     row that matches more than once is refused before anything is written.
#include "platform/ado/RecordsetWrite.h"

#include "platform/ado/FieldTypes.h"
#include "platform/ado/TsqlTokens.h"

#include <cmath>

namespace tv::ado {

namespace {

const QString kProvider = QStringLiteral("Microsoft Cursor Engine");
const QString kFieldSource = QStringLiteral("ADODB.Field");

[[noreturn]] void MultipleStep()
{
    Raise(AdoHr::ErrorsOccurred, QStringLiteral("Multiple-step operation generated errors. Check each status value."), kFieldSource);
}

// A value beyond the range of the field's whole-number type: refused by name, never cut to it.
[[noreturn]] void OutOfRange(const _variant_t& value, const ColumnInfo& column, long long lo, long long hi)
{
    _variant_t text;
    try {
        text.ChangeType(VT_BSTR, &value);
    } catch (const _com_error&) {
    }
    Raise(AdoHr::ErrorsOccurred,
          QStringLiteral("Multiple-step operation generated errors. The value %1 of field '%2' is out of the range of its type (%3 to %4).")
              .arg(text.vt == VT_BSTR ? text.BstrText() : QString(), column.name, QString::number(lo), QString::number(hi)),
          kFieldSource);
}

[[noreturn]] void NoBaseTable()
{
    Raise(E_FAIL, QStringLiteral("Insufficient base table information for updating or refreshing."), kProvider);
}

[[noreturn]] void Conflict()
{
    Raise(AdoHr::ConcurrencyViolation, QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."),
          kProvider);
}

[[noreturn]] void TooManyRows()
{
    Raise(E_FAIL, QStringLiteral("Key column information is insufficient or incorrect. Too many rows were affected by update."), kProvider);
}

bool SafeIdentifier(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > 128)
        return false;
    for (const QChar ch : name)
        if (ch == u'[' || ch == u']' || ch == u'"' || ch == u'\'' || ch == u';' || ch.unicode() < 0x20)
            return false;
    return true;
}

QString Quoted(const QString& name)
{
    if (!SafeIdentifier(name))
        NoBaseTable();
    return u'[' + name + u']';
}

QString BaseName(const ColumnInfo& c)
{
    return c.baseColumn.isEmpty() ? c.name : c.baseColumn;
}

bool IsText(DataTypeEnum t)
{
    return t == adChar || t == adVarChar || t == adLongVarChar || t == adWChar || t == adVarWChar || t == adLongVarWChar || t == adBSTR ||
           t == adGUID;
}

VARTYPE VariantTypeOf(DataTypeEnum t)
{
    switch (t) {
    case adBoolean: return VT_BOOL;
    case adTinyInt:
    case adUnsignedTinyInt:
    case adSmallInt:
    case adUnsignedSmallInt:
    case adInteger:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt: return VT_I8;  // read as 64 bits, then checked by the field's range
    case adSingle: return VT_R4;
    case adDouble: return VT_R8;
    case adCurrency: return VT_CY;
    case adDecimal:
    case adNumeric: return VT_DECIMAL;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return VT_DATE;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return VT_ARRAY | VT_UI1;
    default: return VT_BSTR;
    }
}

// The columns of the base table among the fields, and their key columns.
struct Target {
    QString table;
    std::vector<long> columns;
    std::vector<long> keys;
};

Target TargetOf(const RowStore& store)
{
    Target t;
    t.table = RowWriter::BaseTable(store);
    if (t.table.isEmpty())
        NoBaseTable();
    for (long c = 0; c < store.Width(); ++c) {
        if (store.columns[static_cast<size_t>(c)].baseTable.compare(t.table, Qt::CaseInsensitive) != 0)
            continue;
        t.columns.push_back(c);
        if (static_cast<size_t>(c) < store.keyColumns.size() && store.keyColumns[static_cast<size_t>(c)])
            t.keys.push_back(c);
    }
    return t;
}

// "[a] = ? AND [b] IS NULL ..." for `columns` matched on `values`.
QString Criteria(const RowStore& store, const std::vector<long>& columns, const std::vector<_variant_t>& values, std::vector<_variant_t>& params)
{
    QStringList parts;
    for (long c : columns) {
        const QString name = Quoted(BaseName(store.columns[static_cast<size_t>(c)]));
        const _variant_t& v = values[static_cast<size_t>(c)];
        if (v.IsNullOrEmpty()) {
            parts << name + QStringLiteral(" IS NULL");
            continue;
        }
        const DataTypeEnum type = store.columns[static_cast<size_t>(c)].type;
        if ((type == adChar || type == adWChar) && v.vt == VT_BSTR) {
            // a fixed-length text reads padded; an engine may keep it unpadded
            QString trimmed = v.BstrText();
            while (trimmed.endsWith(u' '))
                trimmed.chop(1);
            parts << name + QStringLiteral(" IN (?, ?)");
            params.push_back(v);
            params.push_back(_variant_t(trimmed.isNull() ? QStringLiteral("") : trimmed));
            continue;
        }
        if (type == adSingle) {
            // a single-precision value reads rounded to float; the engine may hold more digits
            const double d = static_cast<double>(v);
            parts << QStringLiteral("ABS(%1 - ?) <= ?").arg(name);
            params.push_back(_variant_t(d));
            params.push_back(_variant_t(std::max(std::fabs(d) * 1e-6, 1e-37)));
            continue;
        }
        parts << name + QStringLiteral(" = ?");
        params.push_back(v);
    }
    return parts.join(QStringLiteral(" AND "));
}

std::vector<long> MatchColumns(const Target& t, const RowEdit& e, bool forDelete)
{
    if (t.keys.empty())
        return t.columns;
    std::vector<long> match = t.keys;
    if (forDelete)
        return match;
    for (long c : t.columns)
        if (e.changed[static_cast<size_t>(c)] && std::find(match.begin(), match.end(), c) == match.end())
            match.push_back(c);
    return match;
}

// A keyless row must match exactly once; more matches would change other users' rows too.
void RequireSingleMatch(_Connection& conn, const Target& t, const QString& where, const std::vector<_variant_t>& params)
{
    if (!t.keys.empty())
        return;
    ExecResult r = conn.Run(QStringLiteral("SELECT COUNT(*) FROM ") + Quoted(t.table) + QStringLiteral(" WHERE ") + where, params, conn.GetCommandTimeout());
    _variant_t count;
    if (r.rows && r.rows->Next(&count) && static_cast<long long>(count) > 1)
        TooManyRows();
}

// A value set in a column of another table of a join, or in a computed column, would be lost:
// refused, the edit kept.
void RequireTargetColumns(const RowStore& store, const Target& t, const RowEdit& e)
{
    for (long c = 0; c < store.Width(); ++c)
        if (e.changed[static_cast<size_t>(c)] && std::find(t.columns.begin(), t.columns.end(), c) == t.columns.end())
            NoBaseTable();
}

void Insert(_Connection& conn, RowStore& store, const Target& t, long row, const RowEdit& e)
{
    RequireTargetColumns(store, t, e);
    QStringList names;
    QStringList marks;
    QStringList all;
    std::vector<_variant_t> params;
    for (long c : t.columns) {
        const QString name = Quoted(BaseName(store.columns[static_cast<size_t>(c)]));
        all << name;
        const _variant_t v = store.At(row, c);
        if (!e.changed[static_cast<size_t>(c)] || v.vt == VT_EMPTY)
            continue;  // left to the column's default (or identity)
        names << name;
        marks << QStringLiteral("?");
        params.push_back(v);
    }
    QString sql = QStringLiteral("INSERT INTO ") + Quoted(t.table);
    sql += names.isEmpty() ? QStringLiteral(" DEFAULT VALUES") : QStringLiteral(" (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    ExecResult r;
    if (conn.Engine().Kind() == BackendKind::SQLite) {
        // read the row back after its triggers have run: an identity that is not the key gets
        // its number there, which RETURNING would not show
        conn.Run(sql, params, conn.GetCommandTimeout());
        r = conn.Engine().RunOwnQuery(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()").arg(all.join(QStringLiteral(", ")), Quoted(t.table)),
                                      {}, conn.GetCommandTimeout());
    } else {
        sql += QStringLiteral(" RETURNING ") + all.join(QStringLiteral(", "));
        r = conn.Run(sql, params, conn.GetCommandTimeout());
    }
    if (!r.rows)
        return;
    std::vector<_variant_t> back(r.rows->Columns().size());
    if (back.size() == t.columns.size() && r.rows->Next(back.data())) {
        for (size_t i = 0; i < back.size(); ++i) {
            const long c = t.columns[i];
            store.Set(row, c, ValueForColumn(back[i], store.columns[static_cast<size_t>(c)]));
        }
    }
    while (r.rows->Next(back.data())) {
    }
}

void Update(_Connection& conn, RowStore& store, const Target& t, long row, const RowEdit& e)
{
    RequireTargetColumns(store, t, e);
    QStringList sets;
    std::vector<_variant_t> params;
    for (long c : t.columns) {
        if (!e.changed[static_cast<size_t>(c)])
            continue;
        sets << Quoted(BaseName(store.columns[static_cast<size_t>(c)])) + QStringLiteral(" = ?");
        const _variant_t v = store.At(row, c);
        params.push_back(v.vt == VT_EMPTY ? _variant_t::Null() : v);
    }
    if (sets.isEmpty())
        return;
    std::vector<_variant_t> whereParams;
    const QString where = Criteria(store, MatchColumns(t, e, false), e.original, whereParams);
    RequireSingleMatch(conn, t, where, whereParams);
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    const ExecResult r = conn.Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(Quoted(t.table), sets.join(QStringLiteral(", ")), where), params,
                                  conn.GetCommandTimeout());
    if (r.affected == 0)
        Conflict();
}

void Delete(_Connection& conn, RowStore& store, const Target& t, const RowEdit& e)
{
    std::vector<_variant_t> params;
    const QString where = Criteria(store, MatchColumns(t, e, true), e.original, params);
    RequireSingleMatch(conn, t, where, params);
    const ExecResult r = conn.Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Quoted(t.table), where), params, conn.GetCommandTimeout());
    if (r.affected == 0)
        Conflict();
}

} // namespace

QStringList RowWriter::PrimaryKeyNames(_Connection& conn, const QString& table)
{
    const QString sql = conn.Engine().Kind() == BackendKind::SQLite
                            ? QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk")
                            : QStringLiteral("SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid "
                                             "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = (SELECT c.oid FROM "
                                             "pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                                             "c.relname = ? AND n.nspname IN ('dbo', 'public') ORDER BY n.nspname LIMIT 1)");
    QStringList names;
    ExecResult r = conn.Engine().RunOwnQuery(sql, {_variant_t(tsql::StoredName(table, conn.Engine().Kind()))}, conn.GetCommandTimeout());
    if (!r.rows)
        return names;
    _variant_t name;
    while (r.rows->Next(&name))
        if (name.vt == VT_BSTR)
            names << name.BstrText();
    return names;
}

namespace {

// The base tables of the fields, each once, in the order of their first field.
QStringList BaseTables(const RowStore& store)
{
    QStringList tables;
    for (const ColumnInfo& c : store.columns)
        if (!c.baseTable.isEmpty() && !tables.contains(c.baseTable, Qt::CaseInsensitive))
            tables << c.baseTable;
    return tables;
}

// The key columns of `table` among the fields by its primary key's column names; empty when a
// key column is not among them.
std::vector<char> KeyColumnsOf(const RowStore& store, const QString& table, const QStringList& names)
{
    std::vector<char> keys(static_cast<size_t>(store.Width()), 0);
    for (const QString& key : names) {
        bool found = false;
        for (long c = 0; c < store.Width(); ++c) {
            const ColumnInfo& col = store.columns[static_cast<size_t>(c)];
            if (col.baseTable.compare(table, Qt::CaseInsensitive) == 0 && BaseName(col).compare(key, Qt::CaseInsensitive) == 0) {
                keys[static_cast<size_t>(c)] = 1;
                found = true;
            }
        }
        if (!found)
            return {};
    }
    return keys;
}

} // namespace

QString RowWriter::BaseTable(const RowStore& store)
{
    const QStringList tables = BaseTables(store);
    if (tables.size() <= 1)
        return tables.value(0);
    // fields of a join: the table whose key columns the fields carry
    QString keyed;
    for (long c = 0; c < store.Width() && static_cast<size_t>(c) < store.keyColumns.size(); ++c) {
        if (!store.keyColumns[static_cast<size_t>(c)])
            continue;
        const QString& table = store.columns[static_cast<size_t>(c)].baseTable;
        if (!keyed.isEmpty() && keyed.compare(table, Qt::CaseInsensitive) != 0)
            return QString();
        keyed = table;
    }
    return keyed;
}

void RowWriter::LoadKeys(_Recordset& rs)
{
    RowStore& store = *rs.m_store;
    if (store.keysKnown)
        return;
    store.keyColumns.assign(static_cast<size_t>(store.Width()), 0);
    const QStringList tables = BaseTables(store);
    if (tables.isEmpty() || !rs.m_connection || rs.m_connection->GetState() != adStateOpen)
        return;
    store.keysKnown = true;
    // one table: its key, else all its read values match a row; a join: the first table whose
    // whole key the fields carry is the one written
    for (const QString& table : tables) {
        std::vector<char> keys;
        try {
            const QStringList names = PrimaryKeyNames(*rs.m_connection, table);
            if (!names.isEmpty())
                keys = KeyColumnsOf(store, table, names);
        } catch (const _com_error&) {
        }
        if (!keys.empty()) {
            store.keyColumns = keys;
            return;
        }
    }
}

void RowWriter::Write(_Recordset& rs, long row)
{
    RowStore& store = *rs.m_store;
    const auto it = store.edits.find(row);
    if (it == store.edits.end() || it->second.gone)
        return;
    if (!rs.m_connection || rs.m_connection->GetState() != adStateOpen)
        Raise(AdoHr::InvalidConnection,
              QStringLiteral("The connection cannot be used to perform this operation. It is either closed or invalid in this context."),
              QStringLiteral("ADODB.Recordset"));
    LoadKeys(rs);
    const Target t = TargetOf(store);
    const RowEdit& e = it->second;
    _Connection& conn = *rs.m_connection;
    switch (e.status) {
    case adRecNew: Insert(conn, store, t, row, e); return;
    case adRecModified: Update(conn, store, t, row, e); return;
    case adRecDeleted: Delete(conn, store, t, e); return;
    default: return;
    }
}

_variant_t ValueForColumn(const _variant_t& value, const ColumnInfo& column)
{
    if (value.IsNullOrEmpty())
        return value;
    const VARTYPE target = VariantTypeOf(column.type);
    _variant_t out;
    if (target == (VT_ARRAY | VT_UI1)) {
        if (value.vt == (VT_ARRAY | VT_UI1))
            out = value;
        else if (value.vt == VT_BSTR)
            out = _variant_t::FromBytes(value.BstrText().toUtf8());
        else
            MultipleStep();
    } else if (target == VT_DATE && value.vt == VT_BSTR) {
        double ole = 0;
        if (!ParseDateText(value.BstrText().trimmed(), ole))
            MultipleStep();
        out = _variant_t(ole, VT_DATE);
    } else if (value.vt == target) {
        out = value;
    } else {
        try {
            out.ChangeType(target, &value);
        } catch (const _com_error& e) {
            long long lo = 0;
            long long hi = 0;
            if (e.Error() == AdoHr::Overflow && IntegerRange(column.type, lo, hi))
                OutOfRange(value, column, lo, hi);
            MultipleStep();
        }
    }
    long long lo = 0;
    long long hi = 0;
    if (IntegerRange(column.type, lo, hi)) {
        if (out.llVal < lo || out.llVal > hi)
            OutOfRange(value, column, lo, hi);
        out = IntegerOfType(out.llVal, column.type);
    }
    // a field holds a value of its column's type: a decimal is kept at the column's scale, rounded
    // as the database rounds it when the row is written
    if (target == VT_DECIMAL && column.scale <= 28)
        out.decVal = DecimalRescaled(out.decVal, column.scale);
    if (target == VT_DECIMAL && column.precision > 0 && column.precision <= 38 && column.scale <= column.precision) {
        // digits before the point beyond precision - scale do not fit the column
        QString digits = DecimalToText(out.decVal);
        digits.remove(u'-');
        digits = digits.section(u'.', 0, 0);
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
        if (digits.size() > column.precision - column.scale)
            MultipleStep();
    }
    if (target == VT_BSTR && out.BstrText().isNull())
        out = _variant_t(QStringLiteral(""));  // an empty text is a value, not a NULL, on every engine
    if (target == VT_BSTR && IsText(column.type) && !(column.attributes & adFldLong) && column.definedSize > 0 && column.definedSize < 8000) {
        if (out.BstrText().size() > column.definedSize)
            MultipleStep();
        if (column.type == adChar || column.type == adWChar)
            out = _variant_t(PadFixed(out.BstrText(), column.definedSize));
    }
    return out;
}

} // namespace tv::ado
