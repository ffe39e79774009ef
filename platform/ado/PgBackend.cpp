// The PostgreSQL back-end: the server for many users. Statements run through Qt's PostgreSQL
// driver; the rows of a result are read from the driver's libpq result (PgRows).
//
// Invariants:
//  1. Every database of the system has the schema dbo (first on the search path), the
//     case-insensitive collation dbo.tv_ci (ICU, strength 2: Greek and Latin without regard to
//     case, final sigma included, accents kept) on its text columns, and the type dictionary
//     dbo.tv_columns that records each column as CREATE TABLE declared it in SQL Server terms.
//  2. Result columns get back the spelling of the statement, else of the dictionary; values and
//     metadata follow the declared SQL Server type (bit as VT_BOOL, char(n) padded, money as CY).
//  3. Numerics travel as text and are read whole: as a DECIMAL when it holds every significant
//     digit (up to 28-29 digits), else as the exact text (VT_BSTR) the server sent, which every
//     number conversion of the layer reads (a numeric(38,10) of 28 whole digits keeps its
//     fraction; a 38-digit numeric(38,0) reads as its 38 digits): never cut, never refused.
//     A DECIMAL with fewer decimals than its column's scale gets the column's (a numeric that
//     the server computes, a CASE or COALESCE of a whole number and a decimal, carries the
//     scale of each row's own value): -7 of a decimal(12,2) column reads as -7.00, as on the
//     embedded database and on SQL Server.
//  4. Inside a transaction each statement runs under a savepoint and a failing one is rolled back
//     to it, so that the transaction goes on as on SQL Server; a commit that the server would
//     turn into a rollback fails instead. Settings made inside a transaction (the statement
//     time-out) are taken as unknown once it ends without a commit.
//  5. The columns of this connection's #tables are known to it alone, as they were declared.
#include "platform/ado/Backend.h"
#include "platform/ado/TsqlFunctions.h"
#include "platform/ado/FieldTypes.h"
#include "platform/ado/Identity.h"
#include "platform/ado/TsqlTokens.h"
#include "platform/ado/TsqlTree.h"
#include "platform/ado/PgColumnRules.h"
#include "platform/ado/RowStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlField>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
#include <QtSql/QSqlResult>
#include <postgresql/libpq-fe.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace tv::ado {

namespace {

std::atomic<int> g_pgSerial{0};

const char* const kSetupStatements[] = {
    "CREATE SCHEMA IF NOT EXISTS dbo",
    "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_collation c JOIN pg_namespace n ON n.oid = c.collnamespace "
    "WHERE n.nspname = 'dbo' AND c.collname = 'tv_ci') THEN "
    "CREATE COLLATION dbo.tv_ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false); END IF; END $$",
    "CREATE TABLE IF NOT EXISTS dbo.tv_columns (tbl text COLLATE dbo.tv_ci NOT NULL, col text COLLATE dbo.tv_ci NOT NULL, "
    "tbl_spelling text NOT NULL, col_spelling text NOT NULL, sqltype text NOT NULL, size integer NOT NULL, "
    "prec integer NOT NULL, scale integer NOT NULL, not_null boolean NOT NULL DEFAULT false, PRIMARY KEY (tbl, col))",
};

// The collation UPPER and LOWER map characters under (dbo.tv_case): the C library's UTF-8 one,
// which maps each character by itself as SQL Server does ('ß' stays, a final 'Σ' becomes 'σ');
// ICU's where the server has none. Beside it the domain dbo.tv_ci_char, bpchar under dbo.tv_ci,
// that the bridge casts a computed text to so that it compares as a text column does
// (TsqlCollation.h). Made once per database, when a connection first opens it.
const char* const kCaseCollation =
    "DO $$ DECLARE c text; BEGIN IF NOT EXISTS (SELECT 1 FROM pg_collation c JOIN pg_namespace n ON n.oid = c.collnamespace "
    "WHERE n.nspname = 'dbo' AND c.collname = 'tv_case') THEN "
    "SELECT collname INTO c FROM pg_collation WHERE collprovider = 'c' AND collctype ILIKE '%.utf%8' "
    "AND collencoding IN (-1, pg_char_to_encoding('UTF8')) ORDER BY collctype ILIKE 'C.%' DESC, collname LIMIT 1; "
    "IF c IS NULL THEN CREATE COLLATION dbo.tv_case (provider = icu, locale = 'und'); "
    "ELSE EXECUTE format('CREATE COLLATION dbo.tv_case FROM pg_catalog.%I', c); END IF; END IF; "
    "IF to_regtype('dbo.tv_ci_char') IS NULL THEN CREATE DOMAIN dbo.tv_ci_char AS bpchar COLLATE dbo.tv_ci; END IF; END $$";

QString Quoted(const QString& name) { return QChar(u'"') + QString(name).replace(u'"', QLatin1String("\"\"")) + QChar(u'"'); }

bool IsPgNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 0x7F; }

// The index just past the literal, quoted name or comment that starts at `i` as PostgreSQL reads
// it ('...', E'...' with backslash escapes, "...", $tag$...$tag$, -- and nesting /* */), or `i`
// when none starts there; s.size() when the text ends inside it.
qsizetype PgSkipQuoted(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    const bool startsToken = i == 0 || !IsPgNameChar(s[i - 1]);
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        qsizetype end = i;
        while (end < n && s[end] != u'\n' && s[end] != u'\r')
            ++end;
        return end;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        int depth = 0;
        for (qsizetype j = i; j + 1 < n; ++j) {
            if (s[j] == u'/' && s[j + 1] == u'*') {
                ++depth;
                ++j;
            } else if (s[j] == u'*' && s[j + 1] == u'/') {
                ++j;
                if (--depth == 0)
                    return j + 1;
            }
        }
        return n;
    }
    const bool escaped = (c == u'E' || c == u'e') && startsToken && i + 1 < n && s[i + 1] == u'\'';
    if (c == u'\'' || c == u'"' || escaped) {
        const QChar quote = escaped ? QChar(u'\'') : c;
        for (qsizetype j = escaped ? i + 2 : i + 1; j < n; ++j) {
            if (escaped && s[j] == u'\\')
                ++j;
            else if (s[j] == quote && j + 1 < n && s[j + 1] == quote)
                ++j;
            else if (s[j] == quote)
                return j + 1;
        }
        return n;
    }
    if (c == u'$' && startsToken) {
        qsizetype j = i + 1;
        while (j < n && IsPgNameChar(s[j]) && s[j] != u'$' && !(j == i + 1 && s[j].isDigit()))
            ++j;
        if (j >= n || s[j] != u'$')
            return i;  // a parameter ($1) or no quote
        const QString tag = s.mid(i, j - i + 1);
        const qsizetype end = s.indexOf(tag, j + 1);
        return end < 0 ? n : end + tag.size();
    }
    return i;
}

// Whether PostgreSQL reads at most one statement in `sql`: after a ';' outside literals, quoted
// names and comments there is nothing but blanks, comments and more ';'.
bool PgHoldsOneStatement(const QString& sql)
{
    bool ended = false;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype past = PgSkipQuoted(sql, i);
        const bool comment = past > i && (sql[i] == u'-' || sql[i] == u'/');
        if (past > i) {
            if (ended && !comment)
                return false;
            i = past;
            continue;
        }
        if (sql[i] == u';')
            ended = true;
        else if (ended && !sql[i].isSpace())
            return false;
        ++i;
    }
    return true;
}

// PostgreSQL's name of an ADO isolation level (its read uncommitted reads committed data).
QString IsolationClause(long level)
{
    switch (level) {
    case adXactReadUncommitted: return QStringLiteral("READ UNCOMMITTED");
    case adXactRepeatableRead: return QStringLiteral("REPEATABLE READ");
    case adXactSerializable: return QStringLiteral("SERIALIZABLE");
    default: return QStringLiteral("READ COMMITTED");
    }
}

QString Key(const QString& table, const QString& column) { return tsql::FoldedName(table) + QChar(u'\n') + tsql::FoldedName(column); }

// Whether a Data Source names this machine's own server: nothing, "." or "(local)".
bool IsLocalServer(const QString& name)
{
    return name.isEmpty() || name == u"." || name.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

// The server's host and port (0: the default) from Data Source and Port.
void HostAndPort(const ConnectionString& cs, QString& host, int& port)
{
    host = cs.DataSource().trimmed();
    port = cs.Value(QStringLiteral("Port")).toInt();
    const int sep = static_cast<int>(host.indexOf(QRegularExpression(QStringLiteral("[,:]"))));
    if (sep > 0) {
        if (port == 0)
            port = host.mid(sep + 1).toInt();
        host = host.left(sep);
    }
    if (IsLocalServer(host))
        host = QStringLiteral("127.0.0.1");
}

// The server's name as the connection string gives it; this machine's for a local server.
QString LocalOr(const QString& dataSource)
{
    const QString ds = dataSource.section(u',', 0, 0).trimmed();
    return IsLocalServer(ds) ? QSysInfo::machineHostName() : ds;
}

void Configure(QSqlDatabase& db, const ConnectionString& cs, const QString& database, long timeoutSeconds)
{
    QString host;
    int port = 0;
    HostAndPort(cs, host, port);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(cs.User());
    db.setPassword(cs.Password());
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeoutSeconds > 0 ? timeoutSeconds : 15));
}

[[noreturn]] void RaiseOpenError(const QSqlError& e, const ConnectionString& cs)
{
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (text.contains(QLatin1String("password authentication failed")) || text.contains(QLatin1String("no password supplied")))
        Raise(AdoHr::AuthFailed, QStringLiteral("Login failed for user '%1'.").arg(cs.User()), kProviderSource);
    if (text.contains(QLatin1String("does not exist")))
        Raise(E_FAIL, QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(cs.Catalog()), kProviderSource);
    Raise(E_FAIL, QStringLiteral("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied. %1").arg(text.trimmed()),
          kProviderSource);
}

QString ConstraintName(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("constraint \"([^\"]+)\""));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

[[noreturn]] void RaiseStatementError(const QSqlError& e, const QString& verb)
{
    const QString state = e.nativeErrorCode();
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText().trimmed();
    // the layer's own checks raise SQL Server's text: "ERROR:  Arithmetic overflow error ..."
    static const QRegularExpression severity(QStringLiteral("^[A-Z]+:\\s+"));
    const QString own = text.section(u'\n', 0, 0).remove(severity).trimmed();
    if (own.startsWith(QLatin1String("Arithmetic overflow error")))
        EngineError(own);
    if (state == u"22018" && own.startsWith(QLatin1String("Conversion failed when converting the varchar value")))
        CommandError(own);
    const QString name = QChar(u'\'') + ConstraintName(text) + QChar(u'\'');
    if (state == u"23503")
        Raise(AdoHr::IntegrityViolation, IntegrityDescription(verb, verb == u"DELETE" ? QStringLiteral("REFERENCE") : QStringLiteral("FOREIGN KEY"), name),
              kProviderSource);
    if (state == u"23505") {
        // a key the server named for its table ("k_pkey") is the table's primary key
        const bool primary = ConstraintName(text).endsWith(QLatin1String("_pkey"));
        Raise(AdoHr::IntegrityViolation, IntegrityDescription(verb, primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"), name),
              kProviderSource);
    }
    if (state == u"23514" && IsPgTextLengthCheck(ConstraintName(text)))
        Raise(AdoHr::DataOverflow, kTruncatedText, kProviderSource);
    if (state == u"23502")
        Raise(AdoHr::IntegrityViolation, IntegrityDescription(verb, QStringLiteral("NOT NULL"), text), kProviderSource);
    if (state == u"23514" || state.startsWith(QLatin1String("23")))
        Raise(AdoHr::IntegrityViolation, IntegrityDescription(verb, QStringLiteral("CHECK"), name), kProviderSource);
    if (state == u"57014")
        Raise(AdoHr::Timeout, QStringLiteral("Query timeout expired"), kProviderSource);
    if (state == u"22001")
        Raise(AdoHr::DataOverflow, kTruncatedText, kProviderSource);
    QString dateText;
    if (PgDateError(state, text, dateText))
        CommandError(dateText);
    // a value too wide for its numeric(p,s): the server says "numeric field overflow"
    if (state == u"22003" && text.contains(QLatin1String("numeric field overflow")))
        ArithmeticOverflow();
    if (state == u"22012")
        CommandError(kDivideByZero);
    // the square root of a negative, the logarithm of 0
    if (state == u"2201F" || state == u"2201E")
        CommandError(kInvalidFloat);
    // a float beyond real's range or beyond a double's
    if (state == u"22003" && (text.contains(QLatin1String("for type real")) || text.contains(QLatin1String("value out of range"))))
    {
        const bool real = text.contains(QLatin1String("for type real"));
        EngineError(OverflowText(DeclaredSqlType(real ? QStringLiteral("real") : QStringLiteral("float"), 0, 0), real ? SqlType::Float : SqlType::Unknown,
                                 QString()));
    }
    if (state == u"22P02" && text.contains(QLatin1String("invalid input syntax for type"))) {
        // "invalid input syntax for type numeric: "abc"": SQL Server's conversion error
        static const QRegularExpression input(QStringLiteral("for type ([a-z ]+): \"(.*)\""));
        const QRegularExpressionMatch m = input.match(text);
        if (m.hasMatch()) {
            const QString type = m.captured(1);
            const QString name = type == u"integer" ? QStringLiteral("int") : type == u"double precision" ? QStringLiteral("float") : type;
            CommandError(ConversionText(DeclaredSqlType(name, 0, 0), m.captured(2)));
        }
    }
    if (state == u"42P01") {
        static const QRegularExpression re(QStringLiteral("relation \"([^\"]+)\""));
        const QRegularExpressionMatch m = re.match(text);
        Raise(AdoHr::NoTable, QStringLiteral("Invalid object name '%1'.").arg(m.hasMatch() ? m.captured(1) : QString()), kProviderSource);
    }
    EngineError(text);
}

// The server's name of the whole-number type a column declared as `sqlType` has; empty for
// other types (tinyint and bit are smallint on the server).
QString IntegerSqlType(const QString& sqlType)
{
    if (sqlType == u"smallint" || sqlType == u"tinyint" || sqlType == u"bit")
        return QStringLiteral("smallint");
    if (sqlType == u"int" || sqlType == u"integer")
        return QStringLiteral("integer");
    return sqlType == u"bigint" ? sqlType : QString();
}

QVariant ToQt(const _variant_t& v)
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return QVariant(QMetaType(QMetaType::QString));
    case VT_I2: return QVariant(static_cast<int>(v.iVal));
    case VT_I4:
    case VT_INT: return QVariant(static_cast<int>(v.lVal));
    case VT_I8: return QVariant(static_cast<qlonglong>(v.llVal));
    case VT_UI1: return QVariant(static_cast<int>(v.bVal));
    case VT_UI4: return QVariant(static_cast<qlonglong>(v.ulVal));
    case VT_BOOL: return QVariant(v.boolVal ? 1 : 0);
    case VT_R4: return QVariant(static_cast<double>(v.fltVal));
    case VT_R8: return QVariant(v.dblVal);
    case VT_DATE: return QVariant(StoredDateText(v.date));
    case VT_BSTR: {
        // An empty BSTR is an empty text, never NULL: the driver binds a null QString as NULL.
        const QString text = v.BstrText();
        return QVariant(text.isNull() ? QString(QLatin1String("")) : text);
    }
    case VT_ARRAY | VT_UI1: return QVariant(v.Bytes());
    default: {
        _variant_t t;
        t.ChangeType(VT_BSTR, &v);
        return QVariant(t.BstrText());
    }
    }
}


// How a column's values are read from the result's text: straight, for the pairs of server
// type and ADO type whose conversion is plain, else through the driver's QVariant.
enum class PgRead : unsigned char { Driver, Integer, Boolean, Float, Numeric, Currency, Timestamp, Text, Bytes };

// The reading of a column of server type `oid` described as `type`: straight from the text
// where that gives what the driver's value would, else through the driver.
PgRead ReadingOf(Oid oid, DataTypeEnum type)
{
    constexpr Oid kFirstUserOid = 16384;  // types of an extension (citext) or of the database
    switch (oid) {
    case 20:    // bigint
    case 21:    // smallint
    case 23:    // integer
        return type == adInteger || type == adSmallInt || type == adUnsignedTinyInt || type == adBigInt || type == adBoolean ? PgRead::Integer
                                                                                                                                : PgRead::Driver;
    case 16: return type == adBoolean ? PgRead::Boolean : PgRead::Driver;
    case 700:   // real
    case 701:   // double precision
        return type == adDouble || type == adSingle ? PgRead::Float : PgRead::Driver;
    case 1700: return type == adNumeric ? PgRead::Numeric : type == adCurrency ? PgRead::Currency : PgRead::Driver;
    case 1082:  // date
    case 1114:  // timestamp without time zone
        return type == adDBTimeStamp ? PgRead::Timestamp : PgRead::Driver;
    case 17: return type == adBinary || type == adVarBinary || type == adLongVarBinary ? PgRead::Bytes : PgRead::Driver;
    case 18:    // "char"
    case 19:    // name
    case 25:    // text
    case 1042:  // character(n)
    case 1043:  // character varying
        return IsTextual(type) ? PgRead::Text : PgRead::Driver;
    default: return oid >= kFirstUserOid && IsTextual(type) ? PgRead::Text : PgRead::Driver;
    }
}

// An integer as the driver's value of it converts to `type`: a value beyond the declared type
// (a tinyint is a smallint on the server) is read whole, never cut to the type.
template <class Out>
bool PutInteger(long long x, DataTypeEnum type, Out& v)
{
    switch (type) {
    case adBoolean: v = _variant_t(x != 0); return true;
    case adInteger:
    case adBigInt:
    case adSmallInt:
    case adUnsignedTinyInt: v = IntegerOfType(x, type); return true;
    default: return false;
    }
}

// `d` with at least `scale` decimals (zeros added, nothing cut).
DECIMAL AtColumnScale(const DECIMAL& d, int scale)
{
    return d.scale < scale ? DecimalRescaled(d, scale) : d;
}

// A numeric of at most 18 digits, "-ddd.dd", as DecimalFromText reads it: the scale its
// decimals give, no sign on zero. False for any other text (NaN, more digits).
bool PlainDecimal(const char* text, qsizetype n, DECIMAL& out)
{
    qsizetype i = 0;
    const bool negative = n > 0 && text[0] == '-';
    i += negative;
    std::uint64_t m = 0;
    int digits = 0;
    int scale = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '.' && !point && digits > 0) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 18)
            return false;
        m = m * 10 + static_cast<unsigned>(c - '0');
        scale += point;
    }
    if (digits == 0 || text[n - 1] == '.')
        return false;
    out = DECIMAL();
    out.scale = static_cast<BYTE>(scale);
    out.sign = negative && m != 0 ? DECIMAL_NEG : 0;
    out.Lo64 = m;
    return true;
}

class PgBackend;

// Values of a result from which on its memory is handed back to the system once it is read.
constexpr long long kLargeResultValues = 256 * 1024;

// A result read whole: the driver keeps it as libpq's PGresult, whose text values are read here
// without the driver's QVariant per value. A value the fast reading does not take (an odd
// number, a date with a time zone, a type of its own) goes through the driver, as every value
// of a result without a PGresult does.
class PgRows final : public RowSource {
public:
    PgRows(QSqlQuery&& q, PgBackend& owner, const QString& statement);
    bool Next(_variant_t* out) override;
    bool NextInto(RowStore& store) override;
    void TypeComputedColumns(const std::vector<SqlType>& types, const std::vector<bool>& plain) override
    {
        RowSource::TypeComputedColumns(types, plain);
        if (m_result)
            for (size_t i = 0; i < m_columns.size() && i < m_read.size(); ++i)
                m_read[i] = ReadingOf(PQftype(m_result, static_cast<int>(i)), m_columns[i].type);
    }

private:
    // Steps to the next row; false at the end, where the result is let go.
    bool Step();
    void Release();
    // Value `i` of the current row to `v` (a VariantOut or a CellOut).
    template <class Out>
    void Read(int i, Out& v);
    // Value `i` of the current row read from its text; false when it needs the driver.
    template <class Out>
    bool ReadText(int i, Out& v) const;
    template <class Out>
    void Convert(const QVariant& q, const ColumnInfo& c, Out& v) const;
    QSqlQuery m_q;
    const PGresult* m_result = nullptr;  // the driver's, alive as long as m_q; null without one
    std::vector<PgRead> m_read;
    int m_rows = 0;
    int m_row = -1;
    int m_driverRow = -1;  // the row m_q stands on
    bool m_done = false;
};

// One connection to the server, held by its object. Qt hands a named connection out only to the
// thread that added it, while an ADO connection may serve any thread, one at a time (a report
// running on a worker over the connection the window opened): so the connection is never looked
// up by name, and the name serves only to add and remove it.
class PgLink {
public:
    PgLink() = default;
    PgLink(const PgLink&) = delete;
    PgLink& operator=(const PgLink&) = delete;
    ~PgLink() { Close(); }

    // Raises the server's refusal as a failed login; nothing stays added then.
    void Open(const QString& name, const ConnectionString& cs, const QString& database, long timeoutSeconds)
    {
        Close();
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        m_name = name;
        Configure(m_db, cs, database, timeoutSeconds);
        if (!m_db.open()) {
            const QSqlError e = m_db.lastError();
            Close();
            RaiseOpenError(e, cs);
        }
    }
    void Close()
    {
        if (m_name.isEmpty())
            return;
        m_db.close();
        m_db = QSqlDatabase();  // removing a connection while a copy of it lives leaves it dangling
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }
    bool IsOpen() const { return !m_name.isEmpty(); }
    const QSqlDatabase& Db() const { return m_db; }

private:
    QSqlDatabase m_db;
    QString m_name;
};

class PgBackend final : public Backend {
public:
    ~PgBackend() override { Close(); }
    BackendKind Kind() const override { return BackendKind::PostgreSQL; }

    void Open(const ConnectionString& cs, long timeoutSeconds) override
    {
        Close();
        m_link.Open(QStringLiteral("tvado-pg-%1").arg(++g_pgSerial), cs, cs.Catalog(), timeoutSeconds);
        m_catalog = cs.Catalog();
        m_server = LocalOr(cs.DataSource());
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SET search_path TO dbo, public"));
        q.exec(QStringLiteral("SET DateStyle TO ISO, MDY"));  // SQL Server's DATEFORMAT mdy
        // a backslash in a literal is itself, as the layer's one-statement check reads it
        q.exec(QStringLiteral("SET standard_conforming_strings TO on"));
        q.exec(QString::fromUtf8(kCaseCollation));
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
            m_spid = q.value(0).toInt();
        // a database made before the T-SQL functions' helpers existed gets them now; one this
        // login cannot change goes on without them (a call then fails by the function's name)
        if (q.exec(TsqlPgFunctionsPresent()) && !q.next())
            for (const QString& s : TsqlPgFunctionStatements())
                if (!q.exec(s))
                    break;
        m_statementTimeout = -1;
        LoadDictionary();
        AddConversions();
        KeepDateTriggers();
    }

    void Close() override
    {
        m_tranCount = 0;
        m_temporary.clear();
        m_link.Close();
    }

    bool IsOpen() const override { return m_link.IsOpen(); }
    QString DatabaseName() const override { return m_catalog; }
    long SessionId() const override { return m_spid; }
    QString ServerName() const override { return m_server; }

    void Begin() override
    {
        if (m_tranCount > 0)
            Raise(E_FAIL, QStringLiteral("Only one transaction can be active on this session."), kProviderSource);
        Simple(QStringLiteral("BEGIN ISOLATION LEVEL ") + IsolationClause(m_isolation));
        m_tranCount = 1;
    }
    void Commit() override
    {
        if (m_tranCount == 0)
            Raise(E_FAIL, QStringLiteral("No transaction is active."), kProviderSource);
        // PostgreSQL answers COMMIT of a transaction that an error has spoiled by rolling it
        // back without a word; such a commit must fail, as SQL Server's does for a doomed one
        QSqlQuery probe(Db());
        if (!probe.exec(QStringLiteral("SELECT 1"))) {
            EndTransaction(QStringLiteral("ROLLBACK"));
            TransactionLost();
        }
        probe.finish();
        EndTransaction(QStringLiteral("COMMIT"));
    }
    void Rollback() override
    {
        if (m_tranCount == 0)
            Raise(E_FAIL, QStringLiteral("No transaction is active."), kProviderSource);
        EndTransaction(QStringLiteral("ROLLBACK"));
    }

    const DeclaredColumn* Declared(const QString& table, const QString& column, bool reload = true)
    {
        if (table.startsWith(u'#')) {
            const auto temp = m_temporary.constFind(Key(table, column));
            return temp == m_temporary.constEnd() ? nullptr : &temp.value();
        }
        auto it = m_dictionary.constFind(Key(table, column));
        if (it == m_dictionary.constEnd() && reload && !m_reloaded && !table.isEmpty()) {
            m_reloaded = true;
            LoadDictionary();
            it = m_dictionary.constFind(Key(table, column));
        }
        return it == m_dictionary.constEnd() ? nullptr : &it.value();
    }

    // The columns of a table or view of dbo in their order, spelled as declared where the
    // dictionary knows them; empty for a table that is not there.
    QStringList TableColumns(const QString& table) override
    {
        QStringList names;
        if (table.startsWith(u'#'))
            return names;
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("SELECT a.attname::text FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                 "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'dbo' AND c.relname = ? "
                                 "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
        q.addBindValue(tsql::FoldedName(table));  // as the bridge names it
        if (!q.exec())
            return names;
        while (q.next()) {
            const QString name = q.value(0).toString();
            const DeclaredColumn* d = Declared(table, name, false);
            names << (d ? d->column : name);
        }
        return names;
    }

    // A column name unknown to the dictionary reloads it once per statement: another connection
    // may have created its table since.
    int ColumnKind(const QString& column) override
    {
        const QString key = tsql::FoldedName(column);
        auto it = KindsByName().constFind(key);
        if (it == m_kinds.constEnd() && !m_reloaded) {
            m_reloaded = true;
            LoadDictionary();
            it = KindsByName().constFind(key);
        }
        return it == m_kinds.constEnd() ? -1 : it.value();
    }

    SqlType ColumnType(const QString& table, const QString& column) override
    {
        const DeclaredColumn* d = Declared(table, column);
        if (!d)
            return SqlType();
        const bool exact = d->sqlType == u"decimal" || d->sqlType == u"numeric";
        return ColumnSqlType(d->sqlType, exact ? d->precision : d->size, d->scale);
    }

protected:
    void StatementStarts() override { m_reloaded = false; }

    ExecResult Run(const QString& sql, const QString& verb, const std::vector<_variant_t>& params, long timeoutSeconds) override
    {
        SetTimeout(timeoutSeconds);
        QSqlQuery q(Db());
        // The whole result arrives before we read it: a row-by-row result would be lost when
        // the type dictionary is read while describing the columns.
        q.setForwardOnly(false);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // texts and numbers written into date columns are read as SQL Server reads them
        std::vector<_variant_t> values = params;
        const QString statement = verb == u"INSERT" || verb == u"UPDATE" ? PgDateValues(sql, values, m_declaredLookup, m_dateOrder) : sql;
        // exactly the one statement the layer wrote runs: the driver would run every statement
        // the text holds (and cut it at a NUL)
        if (statement.contains(QChar(u'\0')))
            CommandError(QLatin1String(tsql::kNulInStatement));
        if (!PgHoldsOneStatement(statement))
            CommandError(QLatin1String(tsql::kMoreThanOneStatement));
        // inside a transaction a failing statement undoes only itself, as on SQL Server;
        // PostgreSQL would otherwise spoil the whole transaction
        const bool guarded = m_tranCount > 0;
        if (guarded)
            Simple(QStringLiteral("SAVEPOINT tv_statement"));
        bool ok;
        if (values.empty()) {
            ok = q.exec(statement);
        } else {
            ok = q.prepare(statement);
            for (const _variant_t& p : values)
                q.addBindValue(ToQt(p));
            ok = ok && q.exec();
        }
        if (guarded)
            Simple(ok ? QStringLiteral("RELEASE SAVEPOINT tv_statement") : QStringLiteral("ROLLBACK TO SAVEPOINT tv_statement"));
        if (!ok && q.lastError().nativeErrorCode() == u"22003")
            RaiseRangeError(q.lastError(), sql, params);
        if (!ok)
            RaiseStatementError(q.lastError(), verb);
        if (verb == u"ALTER")
            ColumnsDropped(sql);
        if (verb == u"DROP")
            ObjectsDropped(sql);
        ExecResult r;
        if (q.isSelect()) {
            r.rows = std::make_unique<PgRows>(std::move(q), *this, sql);
            return r;
        }
        if (verb == u"INSERT" || verb == u"UPDATE" || verb == u"DELETE")
            r.affected = q.numRowsAffected();
        return r;
    }

    void Declare(const std::vector<DeclaredColumn>& columns) override
    {
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("INSERT INTO dbo.tv_columns (tbl, col, tbl_spelling, col_spelling, sqltype, size, prec, scale, not_null) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (tbl, col) DO UPDATE SET col_spelling = EXCLUDED.col_spelling, "
                                 "sqltype = EXCLUDED.sqltype, size = EXCLUDED.size, prec = EXCLUDED.prec, scale = EXCLUDED.scale, "
                                 "not_null = EXCLUDED.not_null"));
        for (const DeclaredColumn& c : columns) {
            if (c.table.startsWith(u'#')) {
                // a temporary table lives and dies with this connection: its columns are
                // known here only
                m_temporary.insert(Key(c.table, c.column), c);
                continue;
            }
            for (const QVariant& v : {QVariant(c.table), QVariant(c.column), QVariant(c.table), QVariant(c.column), QVariant(c.sqlType),
                                      QVariant(c.size), QVariant(c.precision), QVariant(c.scale), QVariant(c.notNull)})
                q.addBindValue(v);
            q.exec();
            m_dictionary.insert(Key(c.table, c.column), c);
        }
        m_kinds.clear();
        // the trigger of each table written, from all of its columns (ADD COLUMN declares one)
        QStringList tables;
        for (const DeclaredColumn& c : columns)
            if (!c.view && !tables.contains(c.table, Qt::CaseInsensitive))
                tables << c.table;
        for (const QString& table : tables)
            for (const QString& statement : PgDateTriggerStatements(DeclaredColumns(table)))
                Simple(statement);
    }

    QStringList IdentityColumns(const QString& table) override { return PgIdentityColumns(Db(), table); }
    void MoveIdentityPast(const QString& table, const QString& column) override
    {
        // inside a transaction a failure must not spoil it
        const bool guarded = m_tranCount > 0;
        if (guarded)
            Simple(QStringLiteral("SAVEPOINT tv_identity"));
        const bool moved = PgMoveIdentityPast(Db(), table, column);
        if (guarded)
            Simple(moved ? QStringLiteral("RELEASE SAVEPOINT tv_identity") : QStringLiteral("ROLLBACK TO SAVEPOINT tv_identity"));
    }

private:
    QSqlDatabase Db() const { return m_link.Db(); }

    // After ALTER TABLE t DROP COLUMN a, b: the columns leave the dictionary, and the table's
    // trigger of column rules is made anew without them (one naming a dropped column would
    // refuse every later write).
    void ColumnsDropped(const QString& sql)
    {
        static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(?:\\w+\\.)?(\"[^\"]+\"|[#\\w]+)\\s+DROP\\s+COLUMN\\s+(.+?)\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = re.match(sql);
        if (!m.hasMatch())
            return;
        auto bare = [](QString name) {
            name = name.trimmed();
            return name.startsWith(u'"') ? name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\"")) : name;
        };
        const QString table = bare(m.captured(1));
        QHash<QString, DeclaredColumn>& declared = table.startsWith(u'#') ? m_temporary : m_dictionary;
        QSqlQuery q(Db());
        for (const QString& column : m.captured(2).split(u',')) {
            const QString name = bare(column);
            declared.remove(Key(table, name));
            if (!table.startsWith(u'#')) {
                q.prepare(QStringLiteral("DELETE FROM dbo.tv_columns WHERE tbl = ? AND col = ?"));
                q.addBindValue(table);
                q.addBindValue(name);
                q.exec();
            }
        }
        m_kinds.clear();
        const QStringList statements = PgDateTriggerStatements(DeclaredColumns(table));
        if (statements.isEmpty())
            Simple(QStringLiteral("DROP TRIGGER IF EXISTS tv_dates ON %1").arg(PgTableName(table)));
        for (const QString& statement : statements)
            Simple(statement);
    }

    // After DROP TABLE or DROP VIEW: the columns of each object dropped leave the dictionary,
    // so that a table or view made again under its name is known by its own columns alone.
    void ObjectsDropped(const QString& sql)
    {
        const std::vector<tsql::Token> t = tsql::Tokenize(sql);
        const int kind = tsql::Next(t, tsql::Next(t, -1));
        if (kind < 0 || !tsql::IsAnyOf(t[kind], {"TABLE", "VIEW"}))
            return;
        int at = tsql::Next(t, kind);
        const int exists = at >= 0 && tsql::Is(t[at], "IF") ? tsql::Next(t, at) : -1;
        if (exists >= 0 && tsql::Is(t[exists], "EXISTS"))
            at = tsql::Next(t, exists);
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("DELETE FROM dbo.tv_columns WHERE tbl = ?"));
        for (QString table; at >= 0; at = at >= 0 && tsql::IsP(t[at], u',') ? tsql::Next(t, at) : -1) {
            at = tsql::ReadTableName(t, at, table);
            if (table.isEmpty())
                return;
            QHash<QString, DeclaredColumn>& declared = table.startsWith(u'#') ? m_temporary : m_dictionary;
            declared.removeIf([&](const auto& entry) { return tsql::SameName(entry.value().table, table); });
            if (!table.startsWith(u'#')) {
                q.bindValue(0, table);
                q.exec();
            }
            table.clear();
        }
        m_kinds.clear();
    }

    // The declared columns of `table` (a #table's of this connection).
    std::vector<DeclaredColumn> DeclaredColumns(const QString& table) const
    {
        std::vector<DeclaredColumn> columns;
        for (const DeclaredColumn& c : table.startsWith(u'#') ? m_temporary : m_dictionary)
            if (tsql::SameName(c.table, table))
                columns.push_back(c);
        return columns;
    }

    // Gives the tables of a database made before the date trigger theirs; a table this login
    // cannot alter is left as it is.
    void KeepDateTriggers()
    {
        QSqlQuery q(Db());
        if (!q.exec(QString::fromLatin1(kPgTablesLackingDateTrigger)))
            return;
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        for (const QString& table : tables) {
            try {
                for (const QString& statement : PgDateTriggerStatements(DeclaredColumns(table)))
                    Simple(statement);
            } catch (const _com_error&) {
            }
        }
    }

    // The server's refusal of a whole number beyond its column's type ("smallint out of range",
    // 'value "99999" is out of range for type smallint'), with the value and the column named:
    // the first single value of the statement (AssignedValues) beyond the type the server names,
    // set to or compared with a column declared with that type (or not known to the dictionary).
    // Returns when the refusal is not about a whole-number type; the refusal alone when no such
    // value is found (an expression's result).
    void RaiseRangeError(const QSqlError& e, const QString& sql, const std::vector<_variant_t>& params)
    {
        static const QRegularExpression refusal(QStringLiteral("\\b(smallint|integer|bigint)\\b"));
        // the server's own words: "ERROR:  smallint out of range\n(22003)" says "smallint out of range"
        static const QRegularExpression severity(QStringLiteral("^[A-Z]+:\\s+"));
        const QString text = e.databaseText().trimmed().section(u'\n', 0, 0).remove(severity).trimmed();
        const QRegularExpressionMatch m = refusal.match(text);
        if (!m.hasMatch() || text.startsWith(QLatin1String("Arithmetic overflow error")))  // the layer's own checks say it already
            return;
        const QString type = m.captured(1);
        const long long lo = type == u"smallint" ? -32768 : type == u"integer" ? INT32_MIN : INT64_MIN;
        const long long hi = type == u"smallint" ? 32767 : type == u"integer" ? INT32_MAX : INT64_MAX;
        QString table;
        for (const AssignedValue& a : AssignedValues(sql, table)) {
            QString value = a.literal;
            if (a.marker >= 0) {
                if (static_cast<size_t>(a.marker) >= params.size() || params[static_cast<size_t>(a.marker)].IsNullOrEmpty())
                    continue;
                _variant_t t;
                try {
                    t.ChangeType(VT_BSTR, &params[static_cast<size_t>(a.marker)]);
                } catch (const _com_error&) {
                    continue;
                }
                value = t.BstrText().trimmed();
            }
            bool whole = false;
            const long long x = value.toLongLong(&whole);
            bool number = whole;
            const double d = whole ? 0.0 : value.toDouble(&number);
            if (!number || (whole ? x >= lo && x <= hi : d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
                continue;
            const DeclaredColumn* declared = table.isEmpty() ? nullptr : Declared(table, a.column);
            if (declared && IntegerSqlType(declared->sqlType) != type)
                continue;
            EngineError(ColumnOverflowText(DeclaredSqlType(type == u"integer" ? QStringLiteral("int") : type, 0, 0), value,
                                           declared ? declared->column : a.column));
        }
        // an expression's result: SQL Server names the type only
        EngineError(OverflowText(DeclaredSqlType(type == u"integer" ? QStringLiteral("int") : type, 0, 0), SqlType::BigInt, QString()));
    }

    // The functions the bridge writes a value into a tinyint, money or smallmoney column (and a
    // CAST to one, or to smallint) through: the server keeps them as smallint and numeric(19,4) / numeric(10,4),
    // wider than SQL Server's types, so each checks SQL Server's range and refuses with its
    // error. Added to a database that lacks them (or holds an earlier form of them) when it is
    // opened.
    void AddConversions()
    {
        QSqlQuery q(Db());
        if (q.exec(QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'dbo' AND "
                                  "p.proname IN ('tv_tinyint', 'tv_smallint', 'tv_money', 'tv_smallmoney', 'tv_whole_text', 'tv_float_text', 'tv_join', "
                                  "'tv_text') AND (p.proname NOT IN ('tv_whole_text', 'tv_float_text') OR p.prosrc LIKE '%COLLATE \"C\"%')")) &&
            q.next() && q.value(0).toInt() == 13)
            return;
        static const char* const kFunctions[][4] = {
            {"tv_tinyint", "smallint", "trunc(v)", "v < 0 OR v > 255 THEN RAISE EXCEPTION 'Arithmetic overflow error for data type tinyint, value = %.', v"},
            {"tv_smallint", "smallint", "trunc(v)",
             "v < -32768 OR v > 32767 THEN RAISE EXCEPTION 'Arithmetic overflow error for data type smallint, value = %.', v"},
            {"tv_money", "numeric(19,4)", "round(v, 4)",
             "v < -922337203685477.5808 OR v > 922337203685477.5807 THEN RAISE EXCEPTION 'Arithmetic overflow error converting numeric to data type money.'"},
            {"tv_smallmoney", "numeric(10,4)", "round(v, 4)",
             "v < -214748.3648 OR v > 214748.3647 THEN RAISE EXCEPTION 'Arithmetic overflow error converting numeric to data type smallmoney.'"},
        };
        for (const auto& f : kFunctions)
            q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.%1(v numeric) RETURNS %2 LANGUAGE plpgsql IMMUTABLE AS $f$ BEGIN v := %3; "
                                  "IF %4 USING ERRCODE = '22003'; END IF; RETURN v; END $f$")
                       .arg(QLatin1String(f[0]), QLatin1String(f[1]), QLatin1String(f[2]), QLatin1String(f[3])));
        // a text written to a whole-number column: digits only, with blanks around and a sign
        // (matched under "C": the text may come with the columns' collation, which PostgreSQL
        // cannot match a pattern under)
        q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.tv_whole_text(v text, t text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $f$ BEGIN "
                              "IF v IS NULL THEN RETURN NULL; END IF; "
                              "IF v COLLATE \"C\" !~ '^[[:space:]]*[-+]?[0-9]*[[:space:]]*$' THEN RAISE EXCEPTION 'Conversion failed when converting the varchar value ''%'' "
                              "to data type %.', v, t USING ERRCODE = '22018'; END IF; "
                              "IF btrim(v) IN ('', '+', '-') THEN RETURN 0; END IF; RETURN CAST(v AS numeric); END $f$"));
        // a text written to a float or real column: a plain number, also with an exponent, the
        // empty or blank text 0 (PostgreSQL would refuse '' and take 'NaN' and 'Infinity')
        q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.tv_float_text(v text, t text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $f$ BEGIN "
                              "IF v IS NULL THEN RETURN NULL; END IF; "
                              "IF btrim(v) = '' THEN RETURN 0; END IF; "
                              "IF v COLLATE \"C\" !~ '^[[:space:]]*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?[[:space:]]*$' THEN "
                              "RAISE EXCEPTION 'Error converting data type varchar to %.', t USING ERRCODE = '22018'; END IF; "
                              "RETURN CAST(v AS double precision); END $f$"));
        // text + text: joined with the trailing blanks of a text column's value (a cast of bpchar
        // to text drops them; concat reads the value as it is); NULL with anything is NULL
        for (const char* args : {"a bpchar, b bpchar", "a bpchar, b text", "a text, b bpchar", "a text, b text"})
            q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.tv_join(%1) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $f$ SELECT concat(a, b) $f$")
                       .arg(QLatin1String(args)));
        // a value as text with its trailing blanks (UPPER, LOWER): a text or an untyped value
        // (a bound one too) as it is, a value of another type by its output
        for (const char* arg : {"text", "bpchar", "anynonarray"})
            q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.tv_text(a %1) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $f$ SELECT concat(a) $f$")
                       .arg(QLatin1String(arg)));
    }

    void Simple(const QString& sql)
    {
        QSqlQuery q(Db());
        if (!q.exec(sql))
            RaiseStatementError(q.lastError(), sql);
    }

    // COMMIT or ROLLBACK. The transaction is over whatever the server answers; settings made
    // inside it (the statement time-out) are undone by a rollback, so none is taken as known.
    void EndTransaction(const QString& verb)
    {
        m_tranCount = 0;
        if (verb != u"COMMIT")
            m_statementTimeout = -1;
        QSqlQuery q(Db());
        if (!q.exec(verb)) {
            m_statementTimeout = -1;
            RaiseStatementError(q.lastError(), verb);
        }
    }

    void SetTimeout(long seconds)
    {
        if (seconds == m_statementTimeout)
            return;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SET statement_timeout = %1").arg(seconds > 0 ? seconds * 1000 : 0));
        m_statementTimeout = seconds;
    }

    // Column name (folded) → 1 when every declaration of it is a text type, else 0.
    const QHash<QString, int>& KindsByName()
    {
        if (!m_kinds.isEmpty() || (m_dictionary.isEmpty() && m_temporary.isEmpty()))
            return m_kinds;
        for (const DeclaredColumn& c : m_dictionary.values() + m_temporary.values()) {
            const int kind = IsTextSqlType(c.sqlType) ? 1 : 0;
            const QString key = tsql::FoldedName(c.column);
            auto it = m_kinds.find(key);
            if (it == m_kinds.end())
                m_kinds.insert(key, kind);
            else
                it.value() = std::min(it.value(), kind);
        }
        return m_kinds;
    }

    void LoadDictionary()
    {
        m_kinds.clear();
        m_dictionary.clear();
        QSqlQuery q(Db());
        if (!q.exec(QStringLiteral("SELECT tbl_spelling, col_spelling, sqltype, size, prec, scale, not_null FROM dbo.tv_columns")))
            return;
        while (q.next()) {
            DeclaredColumn c;
            c.table = q.value(0).toString();
            c.column = q.value(1).toString();
            c.sqlType = q.value(2).toString();
            c.size = q.value(3).toInt();
            c.precision = q.value(4).toInt();
            c.scale = q.value(5).toInt();
            c.notNull = q.value(6).toBool();
            m_dictionary.insert(Key(c.table, c.column), c);
        }
    }

    PgLink m_link;
    QString m_catalog;
    long m_spid = 0;
    QString m_server;
    long m_statementTimeout = -1;
    bool m_reloaded = false;
    QHash<QString, DeclaredColumn> m_dictionary;
    QHash<QString, DeclaredColumn> m_temporary;  // columns of this connection's #tables
    QHash<QString, int> m_kinds;
    const DeclaredLookup m_declaredLookup = [this](const QString& table, const QString& column) { return Declared(table, column); };
};

// SQL Server type of a PostgreSQL column that the dictionary does not know.
void DescribeByOid(ColumnInfo& c, const QSqlField& f)
{
    const int oid = f.typeID();
    const int len = f.length();
    const int prec = f.precision();
    switch (oid) {
    case 16: DescribeSqlType(c, QStringLiteral("bit"), 0, 0, 0, true, false); return;
    case 20: DescribeSqlType(c, QStringLiteral("bigint"), 0, 0, 0, true, false); return;
    case 21: DescribeSqlType(c, QStringLiteral("smallint"), 0, 0, 0, true, false); return;
    case 23: DescribeSqlType(c, QStringLiteral("int"), 0, 0, 0, true, false); return;
    case 700: DescribeSqlType(c, QStringLiteral("real"), 0, 0, 0, true, false); return;
    case 701: DescribeSqlType(c, QStringLiteral("float"), 0, 0, 0, true, false); return;
    case 1700: DescribeSqlType(c, QStringLiteral("numeric"), 0, len > 0 ? len : 38, prec > 0 ? prec : 0, true, false); return;
    case 1082:
    case 1114:
    case 1184: DescribeSqlType(c, QStringLiteral("datetime"), 0, 0, 0, true, false); return;
    case 17: DescribeSqlType(c, QStringLiteral("image"), 0, 0, 0, true, false); return;
    case 25: DescribeSqlType(c, QStringLiteral("text"), 0, 0, 0, true, false); return;
    case 1042:  // bpchar without a length: a text column's value in an expression
        if (prec > 0)
            DescribeSqlType(c, QStringLiteral("char"), prec, 0, 0, true, false);
        else
            DescribeSqlType(c, QStringLiteral("varchar"), 8000, 0, 0, true, false);
        return;
    case 1043: DescribeSqlType(c, QStringLiteral("varchar"), prec > 0 ? prec : 8000, 0, 0, true, false); return;
    default: DescribeSqlType(c, QStringLiteral("varchar"), 8000, 0, 0, true, false); return;
    }
}

PgRows::PgRows(QSqlQuery&& q, PgBackend& owner, const QString& statement) : m_q(std::move(q))
{
    const QStringList idents = StatementIdentifiers(statement);
    const QSqlRecord rec = m_q.record();
    m_columns.resize(rec.count());
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        ColumnInfo& c = m_columns[i];
        c.name = f.name();
        c.baseTable = f.tableName();
        const DeclaredColumn* d = owner.Declared(c.baseTable, c.name);
        // the driver may not name the source table: try the tables the statement names
        for (int k = 0; !d && c.baseTable.isEmpty() && k < idents.size(); ++k)
            d = owner.Declared(idents[k], c.name);
        if (d) {
            c.baseColumn = d->column;
            c.baseTable = d->table;
            DescribeSqlType(c, d->sqlType, d->size, d->precision, d->scale, !d->notNull, true);
        } else {
            DescribeByOid(c, f);
        }
        if (d)
            c.name = d->column;
    }
    // the whole result has arrived (the query is not forward-only), errors included
    const QVariant handle = m_q.result()->handle();
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_result*") == 0 || qstrcmp(handle.typeName(), "PGresult*") == 0))
        m_result = *static_cast<PGresult* const*>(handle.constData());
    if (m_result && PQnfields(m_result) == rec.count()) {
        m_rows = PQntuples(m_result);
        m_read.resize(m_columns.size());
        for (int i = 0; i < rec.count(); ++i)
            m_read[i] = ReadingOf(PQftype(m_result, i), m_columns[i].type);
    } else {
        m_result = nullptr;
        m_read.assign(m_columns.size(), PgRead::Driver);
        m_rows = m_q.size();
    }
    m_done = m_rows <= 0 && !(m_rows < 0 && m_q.first());  // size unknown: look for a first row
}

bool PgRows::Step()
{
    if (m_done)
        return false;
    ++m_row;
    if (m_rows >= 0 ? m_row >= m_rows : !m_q.seek(m_row)) {
        m_done = true;
        Release();
        return false;
    }
    return true;
}

void PgRows::Release()
{
    // every row has been read: the driver's copy of the result goes now, not with the source
    // (finishing the query keeps it: only the driver's result object lets it go)
    const bool large = m_result && static_cast<long long>(m_rows) * static_cast<long long>(m_columns.size()) >= kLargeResultValues;
    m_result = nullptr;
    m_q.finish();
    m_q = QSqlQuery();
    // libpq keeps a result in small blocks, which the row store's own allocations then pin in
    // the heap: without this a big result's text stayed resident beside the rows made of it
    if (large)
        malloc_trim(0);
}

bool PgRows::Next(_variant_t* out)
{
    if (!Step())
        return false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        VariantOut to{out[i]};
        Read(static_cast<int>(i), to);
    }
    return true;
}

bool PgRows::NextInto(RowStore& store)
{
    if (!Step())
        return false;
    StoredCell* cells = store.NewRow();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        CellOut to{store, cells[i]};
        Read(static_cast<int>(i), to);
    }
    return true;
}

// The bytes of a text value that its varchar(n) column holds: a text column's check lets blanks
// beyond the length in, and SQL Server cuts them (ANSI_PADDING on).
int WithinLength(const char* text, int n, const ColumnInfo& c)
{
    if ((c.type != adVarChar && c.type != adVarWChar) || c.definedSize <= 0 || n <= c.definedSize)
        return n;
    long long keep = 0;
    long long units = 0;
    return FitUtf8(text, n, c.definedSize, keep, units) == TextFit::Cut ? static_cast<int>(keep) : n;
}

template <class Out>
void PgRows::Read(int i, Out& v)
{
    if (m_result) {
        if (PQgetisnull(m_result, m_row, i)) {
            v = _variant_t::Null();
            return;
        }
        if (m_read[i] != PgRead::Driver && ReadText(i, v))
            return;
    }
    if (m_driverRow != m_row && m_q.seek(m_row))
        m_driverRow = m_row;
    Convert(m_q.value(i), m_columns[i], v);
}

template <class Out>
bool PgRows::ReadText(int i, Out& v) const
{
    const char* text = PQgetvalue(m_result, m_row, i);
    const int n = PQgetlength(m_result, m_row, i);
    const ColumnInfo& c = m_columns[i];
    switch (m_read[i]) {
    case PgRead::Integer: {
        long long x = 0;
        if (std::from_chars(text, text + n, x).ptr != text + n || n == 0)
            return false;
        return PutInteger(x, c.type, v);
    }
    case PgRead::Boolean: v = _variant_t(text[0] == 't'); return true;
    case PgRead::Float: {
        double x = 0;
        if (std::from_chars(text, text + n, x).ptr != text + n || n == 0 || !std::isfinite(x))
            return false;
        v = c.type == adSingle ? _variant_t(static_cast<float>(x)) : _variant_t(x);
        return true;
    }
    case PgRead::Numeric: {
        DECIMAL d;
        if (!PlainDecimal(text, n, d))
            return false;
        v = _variant_t(AtColumnScale(d, c.scale));
        return true;
    }
    case PgRead::Currency: {
        // money's 19 digits in 64 bits, from the text (a double would lose the last ones)
        DECIMAL d;
        if (!DecimalFromText(QString::fromLatin1(text, n), d))
            return false;
        d = DecimalRescaled(d, 4);
        if (d.Hi32 != 0 || d.Lo64 > (d.sign ? 0x8000000000000000ull : 0x7fffffffffffffffull))
            return false;
        CY cy;
        cy.int64 = d.sign ? static_cast<LONGLONG>(0ull - d.Lo64) : static_cast<LONGLONG>(d.Lo64);
        v = _variant_t(cy);
        return true;
    }
    case PgRead::Timestamp: {
        double ole = 0;
        if (!ParseTimestampText(text, n, ole))
            return false;
        v = _variant_t(ole, VT_DATE);
        return true;
    }
    case PgRead::Text: v.Utf8(text, WithinLength(text, n, c), c.type == adChar || c.type == adWChar ? c.definedSize : 0); return true;
    case PgRead::Bytes: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        if (!bytes)
            return false;
        v.Bytes(QByteArrayView(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)), false);
        PQfreemem(bytes);
        return true;
    }
    case PgRead::Driver: return false;
    }
    return false;
}

template <class Out>
void PgRows::Convert(const QVariant& q, const ColumnInfo& c, Out& v) const
{
    if (q.isNull()) {
        v = _variant_t::Null();
        return;
    }
    // a value the column's type does not read (a fraction where the layer expected a whole
    // number): read as the server gives it, a number as a decimal; what is no number is refused
    auto unread = [&](const char* type) {
        _variant_t text(q.toString());
        DECIMAL d;
        if (!DecimalFromTextWhole(text.BstrText(), d))
            CommandError(ConversionText(DeclaredSqlType(QLatin1String(type), 0, 0), q.toString()));
        _variant_t exact;
        exact.ChangeType(VT_DECIMAL, &text);
        v = std::move(exact);
    };
    bool ok = true;
    switch (c.type) {
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        const qlonglong x = q.toLongLong(&ok);
        if (ok)
            v = IntegerOfType(x, c.type);
        else
            unread(c.type == adBigInt ? "bigint" : c.type == adSmallInt ? "smallint" : c.type == adUnsignedTinyInt ? "tinyint" : "int");
        return;
    }
    case adBoolean: v = _variant_t(q.typeId() == QMetaType::Bool ? q.toBool() : q.toLongLong() != 0); return;
    case adDouble:
    case adSingle: {
        const double x = q.toDouble(&ok);
        if (!ok)
            unread(c.type == adDouble ? "float" : "real");
        else if (c.type == adDouble)
            v = _variant_t(x);
        else
            v = _variant_t(static_cast<float>(x));
        return;
    }
    case adNumeric:
    case adCurrency: {
        _variant_t text(q.toString());
        DECIMAL d;
        if (c.type == adNumeric && !DecimalFromTextWhole(text.BstrText(), d)) {
            // more digits than a DECIMAL holds (a numeric(38,s) may have 38): read whole, as text
            v = std::move(text);
            return;
        }
        _variant_t exact;
        exact.ChangeType(c.type == adCurrency ? VT_CY : VT_DECIMAL, &text);
        if (exact.vt == VT_DECIMAL)
            exact.decVal = AtColumnScale(exact.decVal, c.scale);
        v = std::move(exact);
        return;
    }
    case adDBTimeStamp: {
        const QDateTime dt = q.toDateTime();
        v = dt.isValid() ? _variant_t(DateFromQt(dt), VT_DATE) : _variant_t(q.toString());
        return;
    }
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: {
        const QByteArray b = q.toByteArray();
        v.Bytes(b, b.isNull());
        return;
    }
    default: {
        QString s = q.toString();
        if (c.type == adChar || c.type == adWChar)
            s = PadFixed(s, c.definedSize);
        else if ((c.type == adVarChar || c.type == adVarWChar) && c.definedSize > 0 && s.size() > c.definedSize && s.mid(c.definedSize).trimmed().isEmpty())
            s.truncate(c.definedSize);
        v.Text(std::move(s));
    }
    }
}

// A maintenance connection to the server's "postgres" database.
class Maintenance {
public:
    explicit Maintenance(const ConnectionString& cs, const QString& database = QStringLiteral("postgres"))
    {
        m_link.Open(QStringLiteral("tvado-pgadmin-%1").arg(++g_pgSerial), cs, database, 15);
    }
    void Exec(const QString& sql, const QString& verb)
    {
        QSqlQuery q(m_link.Db());
        if (!q.exec(sql))
            RaiseStatementError(q.lastError(), verb);
    }
    // Whether the query with one bound value gives a row.
    bool Any(const QString& sql, const QString& value) { return !First(sql, value).isNull(); }
    // The first column of the query's first row with one bound value; a null text for none.
    QString First(const QString& sql, const QString& value)
    {
        QSqlQuery q(m_link.Db());
        q.prepare(sql);
        q.addBindValue(value);
        if (!q.exec())
            RaiseStatementError(q.lastError(), QStringLiteral("SELECT"));
        return q.next() ? q.value(0).toString() : QString();
    }
    // Runs a statement (with `value` bound to its one marker, when given); its error (none when
    // it ran), for the caller to judge.
    QSqlError Try(const QString& sql, const QString& value = QString())
    {
        QSqlQuery q(m_link.Db());
        if (value.isNull())
            return q.exec(sql) ? QSqlError() : q.lastError();
        q.prepare(sql);
        q.addBindValue(value);
        return q.exec() ? QSqlError() : q.lastError();
    }

private:
    PgLink m_link;
};

} // namespace

std::unique_ptr<Backend> CreatePgBackend() { return std::make_unique<PgBackend>(); }

void CreatePgDatabase(const ConnectionString& cs)
{
    const QString name = cs.Catalog().trimmed();
    if (!IsSafeDatabaseName(name))
        Raise(E_FAIL, QStringLiteral("Invalid database name '%1'.").arg(name), kProviderSource);
    {
        Maintenance admin(cs);
        admin.Exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(Quoted(name)), QStringLiteral("CREATE"));
    }
    Maintenance db(cs, name);
    for (const char* s : kSetupStatements)
        db.Exec(QString::fromUtf8(s), QStringLiteral("CREATE"));
    for (const QString& s : TsqlPgFunctionStatements())
        db.Exec(s, QStringLiteral("CREATE"));
}

namespace {

// Runs a PostgreSQL client program (pg_dump, pg_restore) with the login of `cs`: an argument
// list, never a shell; the password reaches the child through its environment only. False with
// the program's complaint in `error`.
bool RunClientTool(const QString& program, QStringList arguments, const ConnectionString& cs, long timeoutSeconds, QString& error)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        error = QStringLiteral("%1 was not found.").arg(program);
        return false;
    }
    QString host;
    int port = 0;
    HostAndPort(cs, host, port);
    arguments.prepend(QStringLiteral("--no-password"));
    arguments.prepend(QStringLiteral("--username=") + cs.User());
    if (port > 0)
        arguments.prepend(QStringLiteral("--port=%1").arg(port));
    arguments.prepend(QStringLiteral("--host=") + host);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), cs.Password());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(path, arguments);
    if (!process.waitForStarted()) {
        error = QStringLiteral("%1 could not be started.").arg(program);
        return false;
    }
    if (!process.waitForFinished(timeoutSeconds > 0 ? static_cast<int>(std::min<long>(timeoutSeconds, 2000000L) * 1000) : -1)) {
        process.kill();
        process.waitForFinished();
        error = QStringLiteral("Query timeout expired");
        return false;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (error.isEmpty())
        error = QStringLiteral("%1 ended with code %2.").arg(program, QString::number(process.exitCode()));
    return false;
}

} // namespace

bool PgDatabaseExists(const ConnectionString& cs)
{
    Maintenance admin(cs);
    return admin.Any(QStringLiteral("SELECT 1 FROM pg_catalog.pg_database WHERE datname = ?"), cs.Catalog().trimmed());
}

void PgBackupDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds)
{
    const QString part = nativeFile + QStringLiteral(".part");
    QFile::remove(part);
    QString error;
    const bool ok = RunClientTool(QStringLiteral("pg_dump"),
                                  {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part, QStringLiteral("--dbname=") + cs.Catalog().trimmed()},
                                  cs, timeoutSeconds, error);
    if (!ok || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(nativeFile).constData()) != 0) {
        QFile::remove(part);
        CommandError(QStringLiteral("Write on \"%1\" failed: %2\nBACKUP DATABASE is terminating abnormally.")
                         .arg(QDir::toNativeSeparators(nativeFile), ok ? QStringLiteral("cannot rename the file") : error));
    }
}

namespace {

std::mutex g_restoreHookLock;
RestoreFaultHook g_restoreHook;

bool InjectedRestoreFault(RestoreStep step, const QString& database)
{
    RestoreFaultHook hook;
    {
        std::lock_guard guard(g_restoreHookLock);
        hook = g_restoreHook;
    }
    return hook && hook(step, database);
}

[[noreturn]] void RestoreFailed(const QString& name, const QString& why)
{
    CommandError(QStringLiteral("RESTORE of database '%1' failed: %2\nRESTORE DATABASE is terminating abnormally.").arg(name, why));
}

// The server's own spelling of database `name`: the database of exactly that name, else the
// one name that differs from it in case alone (names are found without regard to case, as on
// SQL Server); `name` itself when there is neither.
QString ServerSpelling(Maintenance& admin, const QString& name)
{
    if (admin.Any(QStringLiteral("SELECT 1 FROM pg_catalog.pg_database WHERE datname = ?"), name))
        return name;
    const QString other = admin.First(QStringLiteral("SELECT min(datname) FROM pg_catalog.pg_database WHERE lower(datname) = lower(?) "
                                                     "HAVING count(*) = 1"),
                                      name);
    return other.isNull() ? name : other;
}

// A name that no database on the server has (in any case): `base` followed by `mark`, and by a
// number from 2 when that is taken, kept within PostgreSQL's 63 bytes. A database that happens
// to carry one of these names is never touched.
QString UnusedDatabaseName(Maintenance& admin, const QString& base, const QString& mark)
{
    for (int n = 1; n <= 999; ++n) {
        const QString suffix = n == 1 ? mark : mark + QString::number(n);
        QString candidate = base;
        while (!candidate.isEmpty() && (candidate + suffix).toUtf8().size() > 63)
            candidate.chop(1);
        candidate += suffix;
        if (!admin.Any(QStringLiteral("SELECT 1 FROM pg_catalog.pg_database WHERE lower(datname) = lower(?)"), candidate))
            return candidate;
    }
    RestoreFailed(base, QStringLiteral("no free name is left for a database beside it."));
}

// Renames database `from` to `to`, ending the other sessions in `from` first (the engine has
// waited for the users; what is left goes, as SQL Server's REPLACE takes the database over). A
// session that connects meanwhile only makes it try again, a few times. The server's error
// when it cannot be done; none on success.
QSqlError RenameDatabase(Maintenance& admin, const QString& from, const QString& to, RestoreStep step)
{
    if (InjectedRestoreFault(step, from))
        return QSqlError(QString(), QStringLiteral("the server refused to rename \"%1\"").arg(from), QSqlError::StatementError);
    QSqlError error;
    for (int attempt = 0; attempt < 5; ++attempt) {
        admin.Try(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_catalog.pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()"),
                  from);
        error = admin.Try(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Quoted(from), Quoted(to)));
        if (!error.isValid() || error.nativeErrorCode() != QLatin1String("55006"))  // 55006: in use
            return error;
    }
    return error;
}

// Puts the restored database `staging` in the place of `name`: the old database (if any) goes
// aside under a free name, the new one takes the name, and only then is the old one dropped.
// When the new one cannot take the name the old one goes back; at every moment one of the two
// carries the name, apart from the instant between the two renames.
void PutInPlace(Maintenance& admin, const QString& staging, const QString& name)
{
    const auto dropStaging = [&] { admin.Try(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(staging))); };
    const bool replacing = admin.Any(QStringLiteral("SELECT 1 FROM pg_catalog.pg_database WHERE datname = ?"), name);
    QString aside;
    if (replacing) {
        aside = UnusedDatabaseName(admin, name, QStringLiteral("_replaced"));
        const QSqlError asideError = RenameDatabase(admin, name, aside, RestoreStep::MoveOldAside);
        if (asideError.isValid()) {
            dropStaging();
            RestoreFailed(name, asideError.text());
        }
    }
    const QSqlError inError = RenameDatabase(admin, staging, name, RestoreStep::MoveNewIn);
    if (inError.isValid()) {
        dropStaging();
        if (replacing && RenameDatabase(admin, aside, name, RestoreStep::MoveOldBack).isValid())
            RestoreFailed(name, inError.text() + QStringLiteral(" The database is kept as '%1'.").arg(aside));
        RestoreFailed(name, inError.text());
    }
    // The restore is complete: an old database that cannot be dropped now stays beside it.
    if (replacing)
        admin.Try(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(aside)));
}

} // namespace

void SetRestoreFaultHook(RestoreFaultHook hook)
{
    std::lock_guard guard(g_restoreHookLock);
    g_restoreHook = std::move(hook);
}

void PgRestoreDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds)
{
    QString error;
    if (!RunClientTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), nativeFile}, cs, timeoutSeconds, error))
        MalformedBackup(QDir::toNativeSeparators(nativeFile));
    // The backup goes into a new database of its own, which takes the name only when it is whole.
    Maintenance admin(cs);
    const QString name = ServerSpelling(admin, cs.Catalog().trimmed());
    const QString staging = UnusedDatabaseName(admin, name, QStringLiteral("_restoring"));
    admin.Exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(Quoted(staging)), QStringLiteral("RESTORE"));
    const bool ok = RunClientTool(QStringLiteral("pg_restore"),
                                  {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                                   QStringLiteral("--single-transaction"), QStringLiteral("--dbname=") + staging, nativeFile},
                                  cs, timeoutSeconds, error);
    if (!ok) {
        admin.Try(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(staging)));
        RestoreFailed(name, error);
    }
    PutInPlace(admin, staging, name);
}

void DropPgDatabase(const ConnectionString& cs)
{
    const QString name = cs.Catalog().trimmed();
    if (!IsSafeDatabaseName(name))
        return;
    Maintenance admin(cs);
    admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(name)), QStringLiteral("DROP"));
}

} // namespace tv::ado
