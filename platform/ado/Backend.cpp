// What both back-ends share: the bridge step, SQL Server's integrity texts, the text collation.
#include "platform/ado/Backend.h"
#include "platform/ado/FieldTypes.h"
#include "platform/ado/ProcedureCall.h"
#include "platform/mfc/Collation.h"
#include "platform/ado/TsqlStatements.h"
#include "platform/ado/TsqlTokens.h"

namespace tv::ado {

std::unique_ptr<Backend> CreateSqliteBackend();
std::unique_ptr<Backend> CreatePgBackend();

std::unique_ptr<Backend> Backend::Create(BackendKind kind)
{
    return kind == BackendKind::PostgreSQL ? CreatePgBackend() : CreateSqliteBackend();
}

void CommandError(const QString& text)
{
    Raise(AdoHr::ErrorsInCommand, text, kProviderSource);
}

void ArithmeticOverflow()
{
    Raise(AdoHr::DataOverflow, kArithmeticOverflow, kProviderSource);
}

void EngineError(const QString& text)
{
    if (text.startsWith(QLatin1String("Arithmetic overflow error")))
        Raise(AdoHr::DataOverflow, text, kProviderSource);
    CommandError(text);
}

void RowSource::TypeComputedColumns(const std::vector<SqlType>& types, const std::vector<bool>& plain)
{
    for (size_t i = 0; i < types.size() && i < m_columns.size(); ++i) {
        const SqlType& t = types[i];
        ColumnInfo& c = m_columns[i];
        // a column as it stands keeps the engine's description of it, where the engine knows the
        // column it comes from (not one renamed by a derived table's or a common table
        // expression's column list)
        if (!t.IsKnown() || t.kind == SqlType::Null || (i < plain.size() && plain[i] && !c.baseColumn.isEmpty()))
            continue;
        // a computed value, though an engine may take it for the column it is named after
        const QString name = c.name;
        c = ColumnInfo();
        DescribeSqlType(c, t.SqlName(), t.size, t.precision, t.scale, true, false);
        c.name = name;
    }
}

void TransactionLost()
{
    CommandError(QStringLiteral("The current transaction cannot be committed and cannot support operations that write to the log file. "
                                "Roll back the transaction."));
}

BufferedRows::BufferedRows(RowSource& source)
{
    m_columns = source.Columns();
    std::vector<_variant_t> row(m_columns.size());
    while (source.Next(row.data()))
        m_rows.push_back(row);
}

bool BufferedRows::Next(_variant_t* out)
{
    if (m_next >= m_rows.size())
        return false;
    const std::vector<_variant_t>& row = m_rows[m_next++];
    for (size_t i = 0; i < row.size(); ++i)
        out[i] = row[i];
    return true;
}

ExecResult Backend::Execute(const QString& tsql, const std::vector<_variant_t>& params, long timeoutSeconds, const std::vector<SqlType>& declared)
{
    // a batch that cannot be read, or that calls a function the layer does not bridge, runs no
    // statement of it, as on SQL Server
    const std::vector<tsql::Token> tokens = tsql::Tokenize(tsql);
    QString unreadable = tsql::StatementTextError(tokens);
    if (unreadable.isEmpty())
        unreadable = UnbridgedCallError(tokens);
    if (!unreadable.isEmpty())
        CommandError(unreadable);
    const std::vector<BatchStatement> batch = SplitBatch(tsql);
    // a marker without a value runs nothing (an engine would bind NULL to it, or refuse it in
    // its own words)
    size_t markers = 0;
    for (const BatchStatement& statement : batch)
        markers += static_cast<size_t>(statement.markers);
    if (params.size() < markers)
        Raise(AdoHr::ParamNotOptional, QStringLiteral("No value given for one or more required parameters."), kProviderSource);
    if (batch.size() <= 1)
        return ExecuteOne(tsql, params, timeoutSeconds, declared);
    ExecResult first;
    ExecResult* last = nullptr;
    long affected = -1;
    size_t nextParam = 0;
    for (const BatchStatement& statement : batch) {
        const size_t end = nextParam + static_cast<size_t>(statement.markers);
        const std::vector<_variant_t> own = BoundPart(params, nextParam, end);
        const std::vector<SqlType> ownTypes = BoundPart(declared, nextParam, end);
        nextParam = end;
        ExecResult r = ExecuteOne(statement.text, own, timeoutSeconds, ownTypes);
        if (r.affected >= 0)
            affected = r.affected;
        if (!r.rows)
            continue;
        auto buffered = std::make_unique<BufferedRows>(*r.rows);  // read now: the next statement runs next
        m_rowCount = buffered->Count();
        r.rows = std::move(buffered);
        if (!last) {
            first = std::move(r);
            last = &first;
        } else {
            last->next = std::make_unique<ExecResult>(std::move(r));
            last = last->next.get();
        }
    }
    first.affected = affected;
    return first;
}

namespace {
// The type SQL Server gives a value bound as a parameter of its variant's type, where the caller
// declared none: a decimal the least that holds it, of its own digits and scale (ADO's
// Precision 0).
SqlType TypeOfValue(const _variant_t& v)
{
    switch (v.vt) {
    case VT_I2: return DeclaredSqlType(QStringLiteral("smallint"), 0, 0);
    case VT_I4:
    case VT_INT: return DeclaredSqlType(QStringLiteral("int"), 0, 0);
    case VT_I8: return DeclaredSqlType(QStringLiteral("bigint"), 0, 0);
    case VT_UI1: return DeclaredSqlType(QStringLiteral("tinyint"), 0, 0);
    case VT_BOOL: return DeclaredSqlType(QStringLiteral("bit"), 0, 0);
    case VT_R4: return DeclaredSqlType(QStringLiteral("real"), 0, 0);
    case VT_R8: return DeclaredSqlType(QStringLiteral("float"), 0, 0);
    case VT_CY: return DeclaredSqlType(QStringLiteral("money"), 0, 0);
    case VT_DECIMAL: return LiteralDecimalType(DecimalToText(v.decVal));  // its own digits and scale
    case VT_DATE: return DeclaredSqlType(QStringLiteral("datetime"), 0, 0);
    case VT_BSTR: return DeclaredSqlType(QStringLiteral("nvarchar"), static_cast<int>(v.BstrText().size()), 0);
    case VT_NULL: {
        SqlType t;
        t.kind = SqlType::Null;
        return t;
    }
    default: return SqlType();
    }
}

// The bound values with those the bridge asks to be LIKE patterns turned into their regular
// expressions (a value of another type by its text; NULL stays NULL and matches nothing).
std::vector<_variant_t> WithLikePatterns(const std::vector<_variant_t>& params, const std::vector<int>& markers)
{
    std::vector<_variant_t> out = params;
    for (int m : markers) {
        if (m < 0 || m >= static_cast<int>(out.size()) || out[static_cast<size_t>(m)].IsNullOrEmpty())
            continue;
        _variant_t& v = out[static_cast<size_t>(m)];
        v = _variant_t(LikePatternRegex(static_cast<_bstr_t>(v).qt()));
    }
    return out;
}
// The back-end names a missing table as it stores it (a name beyond ASCII folded); SQL Server
// names it as the statement writes it. Raises the error again with that spelling; returns when
// the error is another or the statement holds no such name.
void RespellObjectName(const _com_error& e, const QString& tsql)
{
    static const QLatin1String head("Invalid object name '");
    const QString text = e.Description().qt();
    if (e.Error() != AdoHr::NoTable || !text.startsWith(head) || !text.endsWith(QLatin1String("'.")))
        return;
    const QString stored = text.mid(head.size(), text.size() - head.size() - 2);
    const QString name = stored.section(u'.', -1);
    for (const QString& id : StatementIdentifiers(tsql))
        if (id != name && tsql::SameName(id, name))
            Raise(e.Error(), QString(head) + QStringView(stored).left(stored.size() - name.size()).toString() + id + QStringLiteral("'."), e.Source().qt());
}
} // namespace

ExecResult Backend::ExecuteOne(const QString& tsql, const std::vector<_variant_t>& params, long timeoutSeconds, const std::vector<SqlType>& declared)
{
    if (!IsOpen())
        Raise(AdoHr::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."), QStringLiteral("ADODB.Connection"));
    QString settingError;
    if (TsqlSessionStatement(tsql, m_session, settingError)) {
        if (!settingError.isEmpty())
            CommandError(settingError);
        m_dateOrder = DateOrderOf(m_session.dateFormat);
        m_rowCount = 0;
        return ExecResult();
    }
    if (m_tranCount == 0)
        m_nestedBegins = 0;
    if (RunTransactionStatement(tsql)) {
        m_rowCount = 0;
        return ExecResult();
    }
    QString intoTable;
    QString intoQuery;
    if (SplitSelectInto(tsql, intoTable, intoQuery))
        return SelectInto(intoTable, intoQuery, params, timeoutSeconds, declared);
    StatementStarts();
    QString explicitTable;
    QString explicitColumn;
    if (IdentityRules(tsql, explicitTable, explicitColumn))
        return ExecResult();
    BridgeContext ctx;
    ctx.session = m_session;
    ctx.rowCount = m_rowCount;
    ctx.tranCount = m_tranCount + m_nestedBegins;
    ctx.spid = SessionId();
    ctx.database = DatabaseName();
    ctx.serverName = ServerName();
    if (Kind() == BackendKind::PostgreSQL)
        ctx.columnKind = [this](const QString& column) { return ColumnKind(column); };
    ctx.columnType = [this](const QString& table, const QString& column) { return ColumnType(table, column); };
    ctx.tableColumns = [this](const QString& table) { return TableColumns(table); };
    for (size_t k = 0; k < params.size(); ++k)
        ctx.markerTypes.push_back(k < declared.size() && declared[k].IsKnown() ? declared[k] : TypeOfValue(params[k]));
    QStringList identifiers = ResultIdentifiers(tsql);
    if (MentionsCatalog(tsql, "sysobjects") || MentionsCatalog(tsql, "OBJECT_ID"))
        ctx.procedures = RegisteredProcedureNames();
    if (MentionsCatalog(tsql, "sysdatabases"))
        ctx.databases = CatalogDatabases();
    if (MentionsCatalog(tsql, "INFORMATION_SCHEMA"))
        identifiers << QStringLiteral("TABLE_CATALOG") << QStringLiteral("TABLE_SCHEMA") << QStringLiteral("TABLE_NAME") << QStringLiteral("TABLE_TYPE")
                    << QStringLiteral("COLUMN_NAME") << QStringLiteral("ORDINAL_POSITION") << QStringLiteral("COLUMN_DEFAULT")
                    << QStringLiteral("IS_NULLABLE") << QStringLiteral("DATA_TYPE") << QStringLiteral("CHARACTER_MAXIMUM_LENGTH");
    BridgeResult bridged = RewriteTsql(tsql, Kind(), ctx);
    if (!bridged.error.isEmpty())
        CommandError(bridged.error);
    const std::vector<_variant_t> patterned = bridged.likePatternMarkers.empty() ? std::vector<_variant_t>() : WithLikePatterns(params, bridged.likePatternMarkers);
    const std::vector<_variant_t>& values = bridged.likePatternMarkers.empty() ? params : patterned;
    std::vector<_variant_t> ordered;  // TOP (?): the values in the rewritten statement's order
    for (int k : bridged.markerOrder)
        if (k >= 0 && k < static_cast<int>(values.size()))
            ordered.push_back(values[static_cast<size_t>(k)]);
    ExecResult r;
    try {
        r = Run(bridged.sql, StatementVerb(tsql), bridged.markerOrder.empty() ? values : ordered, timeoutSeconds);
    } catch (const _com_error& e) {
        RespellObjectName(e, tsql);
        throw;
    }
    for (const QString& statement : bridged.following)
        Run(statement, StatementVerb(tsql), {}, timeoutSeconds);
    m_rowCount = r.affected >= 0 ? r.affected : r.rows ? -1 : 0;
    if (r.rows) {
        r.rows->TypeComputedColumns(bridged.resultTypes, bridged.resultPlain);
        r.rows->SpellAsStatement(identifiers);
    }
    if (!bridged.declared.empty())
        Declare(bridged.declared);
    if (!explicitColumn.isEmpty())
        MoveIdentityPast(explicitTable, explicitColumn);
    return r;
}

bool Backend::RunTransactionStatement(const QString& tsql)
{
    const TransactionVerb verb = TransactionStatement(tsql);
    if (verb == TransactionVerb::None)
        return false;
    if (verb == TransactionVerb::Begin) {
        if (m_tranCount > 0)
            ++m_nestedBegins;
        else
            Begin();
        return true;
    }
    if (m_tranCount == 0)
        CommandError(QStringLiteral("The %1 TRANSACTION request has no corresponding BEGIN TRANSACTION.")
                         .arg(verb == TransactionVerb::Commit ? QLatin1String("COMMIT") : QLatin1String("ROLLBACK")));
    if (verb == TransactionVerb::Commit && m_nestedBegins > 0) {
        --m_nestedBegins;
        return true;
    }
    m_nestedBegins = 0;
    if (verb == TransactionVerb::Commit)
        Commit();
    else
        Rollback();
    return true;
}

namespace {
// A result column's type as CREATE TABLE writes it, from ADO's description.
QString DeclaredTypeOf(const ColumnInfo& c)
{
    const long size = c.definedSize > 0 && c.definedSize <= 8000 ? c.definedSize : 0;
    switch (c.type) {
    case adInteger: return QStringLiteral("int");
    case adSmallInt: return QStringLiteral("smallint");
    case adUnsignedTinyInt: return QStringLiteral("tinyint");
    case adBigInt: return QStringLiteral("bigint");
    case adBoolean: return QStringLiteral("bit");
    case adDouble: return QStringLiteral("float");
    case adSingle: return QStringLiteral("real");
    case adCurrency: return QStringLiteral("money");
    case adNumeric:
    case adDecimal: return QStringLiteral("decimal(%1,%2)").arg(c.precision > 0 && c.precision <= 38 ? c.precision : 18).arg(c.scale <= 38 ? c.scale : 0);
    case adDBTimeStamp:
    case adDBDate: return QStringLiteral("datetime");
    case adChar: return size ? QStringLiteral("char(%1)").arg(size) : QStringLiteral("varchar(max)");
    case adWChar: return size && size <= 4000 ? QStringLiteral("nchar(%1)").arg(size) : QStringLiteral("nvarchar(max)");
    case adVarChar: return size ? QStringLiteral("varchar(%1)").arg(size) : QStringLiteral("varchar(max)");
    case adVarWChar: return size && size <= 4000 ? QStringLiteral("nvarchar(%1)").arg(size) : QStringLiteral("nvarchar(max)");
    case adLongVarChar: return QStringLiteral("text");
    case adLongVarWChar: return QStringLiteral("ntext");
    case adBinary:
    case adVarBinary: return size ? QStringLiteral("varbinary(%1)").arg(size) : QStringLiteral("varbinary(max)");
    case adLongVarBinary: return QStringLiteral("image");
    default: return QStringLiteral("nvarchar(max)");
    }
}
} // namespace

ExecResult Backend::SelectInto(const QString& table, const QString& query, const std::vector<_variant_t>& params, long timeoutSeconds,
                               const std::vector<SqlType>& declared)
{
    if (const int unnamed = UnnamedSelectItem(query))
        CommandError(QStringLiteral("No column name was specified for column %1 of '%2'.").arg(QString::number(unnamed), table));
    std::vector<ColumnInfo> columns;
    {
        const ExecResult probe = ExecuteOne(query, params, timeoutSeconds, declared);
        if (!probe.rows)
            CommandError(QStringLiteral("Incorrect syntax near the keyword 'INTO'."));
        columns = probe.rows->Columns();
    }
    QStringList definitions;
    for (size_t k = 0; k < columns.size(); ++k) {
        definitions << QStringLiteral("[%1] %2 NULL").arg(QString(columns[k].name).replace(u']', QLatin1String("]]")), DeclaredTypeOf(columns[k]));
    }
    ExecuteOne(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))), {}, timeoutSeconds);
    ExecResult filled = ExecuteOne(QStringLiteral("INSERT INTO %1 %2").arg(table, query), params, timeoutSeconds, declared);
    m_rowCount = filled.affected;
    return filled;
}

QString IntegrityDescription(const QString& verb, const QString& constraintKind, const QString& detail)
{
    const QString v = verb.isEmpty() ? QStringLiteral("The") : verb;
    if (constraintKind == u"NOT NULL")
        return QStringLiteral("Cannot insert the value NULL into column %1; column does not allow nulls. %2 fails.").arg(detail, v);
    if (constraintKind == u"UNIQUE KEY" || constraintKind == u"PRIMARY KEY")
        return QStringLiteral("Violation of %1 constraint %2. Cannot insert duplicate key.").arg(constraintKind, detail);
    return QStringLiteral("%1 statement conflicted with %2 constraint %3.").arg(v, constraintKind, detail);
}

namespace {
inline char16_t Fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c == u'ς')
        return u'Σ';
    return QChar(c).toUpper().unicode();
}
}

int CompareTextCI(const char16_t* pa, qsizetype na, const char16_t* pb, qsizetype nb)
{
    while (na > 0 && pa[na - 1] == u' ')
        --na;
    while (nb > 0 && pb[nb - 1] == u' ')
        --nb;
    // linguistic order first (Ά with Α, accents break ties); texts it holds equal are equal
    // when they differ in case alone
    const int order = tv::CompareLinguistic(QStringView(pa, na), QStringView(pb, nb));
    if (order != 0)
        return order;
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t fa = Fold(pa[i]);
        const char16_t fb = Fold(pb[i]);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int CompareTextCI(const QString& a, const QString& b)
{
    return CompareTextCI(reinterpret_cast<const char16_t*>(a.utf16()), a.size(), reinterpret_cast<const char16_t*>(b.utf16()), b.size());
}

bool InLikeRange(char16_t first, char16_t last, char16_t c)
{
    return CompareTextCI(&first, 1, &c, 1) <= 0 && CompareTextCI(&c, 1, &last, 1) <= 0;
}

namespace {
// One [set] at p (p points after '['); sets `end` after the ']' and answers whether c is in it.
bool MatchSet(const char16_t* p, const char16_t* pe, char16_t c, const char16_t*& end)
{
    bool negate = false;
    if (p < pe && *p == u'^') {
        negate = true;
        ++p;
    }
    bool found = false;
    const char16_t* q = p;
    while (q < pe && *q != u']') {
        if (q + 2 < pe && q[1] == u'-' && q[2] != u']') {
            if (InLikeRange(q[0], q[2], c))
                found = true;
            q += 3;
        } else {
            if (Fold(*q) == Fold(c))
                found = true;
            ++q;
        }
    }
    end = q < pe ? q + 1 : pe;
    return found != negate;
}

bool Like(const char16_t* t, const char16_t* te, const char16_t* p, const char16_t* pe, char16_t esc)
{
    while (p < pe) {
        if (esc && *p == esc && p + 1 < pe) {
            if (t == te || Fold(*t) != Fold(p[1]))
                return false;
            ++t;
            p += 2;
            continue;
        }
        if (*p == u'%') {
            while (p < pe && *p == u'%')
                ++p;
            if (p == pe)
                return true;
            for (const char16_t* s = t; s <= te; ++s)
                if (Like(s, te, p, pe, esc))
                    return true;
            return false;
        }
        if (t == te)
            return false;
        if (*p == u'_') {
            ++t;
            ++p;
            continue;
        }
        if (*p == u'[') {
            const char16_t* after = nullptr;
            if (!MatchSet(p + 1, pe, *t, after))
                return false;
            ++t;
            p = after;
            continue;
        }
        if (Fold(*p) != Fold(*t))
            return false;
        ++t;
        ++p;
    }
    return t == te;
}
}

bool LikeMatchCI(const char16_t* text, qsizetype nt, const char16_t* pattern, qsizetype np, char16_t escape)
{
    return Like(text, text + nt, pattern, pattern + np, escape);
}

void CreateSqliteDatabase(const ConnectionString& cs);
void DropSqliteDatabase(const ConnectionString& cs);
void CreatePgDatabase(const ConnectionString& cs);
void DropPgDatabase(const ConnectionString& cs);

void CreateDatabase(const ConnectionString& given)
{
    ConnectionString cs = given;
    SupplyRememberedPassword(cs);
    if (cs.Backend() == BackendKind::PostgreSQL)
        CreatePgDatabase(cs);
    else
        CreateSqliteDatabase(cs);
}

void DropDatabase(const ConnectionString& given)
{
    ConnectionString cs = given;
    SupplyRememberedPassword(cs);
    if (cs.Backend() == BackendKind::PostgreSQL)
        DropPgDatabase(cs);
    else
        DropSqliteDatabase(cs);
}

} // namespace tv::ado
