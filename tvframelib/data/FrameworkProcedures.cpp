// The framework's stored procedures as C++ procedures of the ADO layer's registry. Each runs the
// framework's own SQL through the connection (and so through the T-SQL bridge) with bound
// values; table and column names given as arguments are checked before they reach SQL.
#include "tvframelib/data/FrameworkSchema.h"

#include "platform/ado/FieldTypes.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

namespace tv::data {

namespace {

using tv::ado::ColumnInfo;
using tv::ado::ExecResult;

// A result computed in memory: columns described as SQL Server types, rows of variants.
class MemoryRows : public tv::ado::BufferedRows {
public:
    void AddColumn(const QString& name, const QString& sqlType, int size = 0)
    {
        ColumnInfo c;
        c.name = name;
        tv::ado::DescribeSqlType(c, sqlType, size, size, 0, true, false);
        BufferedRows::AddColumn(c);
    }
};

ExecResult Result(std::unique_ptr<MemoryRows> rows)
{
    ExecResult r;
    r.rows = std::move(rows);
    return r;
}

// Argument `i` as text with the blanks of a char(n) parameter removed; "" when absent or NULL.
QString TextArg(const std::vector<_variant_t>& args, size_t i)
{
    if (i >= args.size() || args[i].IsNullOrEmpty())
        return QString();
    _variant_t t;
    t.ChangeType(VT_BSTR, &args[i]);
    return t.BstrText().trimmed();
}

long LongArg(const std::vector<_variant_t>& args, size_t i)
{
    if (i >= args.size() || args[i].IsNullOrEmpty())
        return 0;
    return static_cast<long>(args[i]);
}

bool IsIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^(\\[?dbo\\]?\\.)?(\\[[\\p{L}_][\\p{L}\\p{N}_ ]*\\]|[\\p{L}_][\\p{L}\\p{N}_]*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

QString FirstText(ExecResult& r)
{
    if (!r.rows)
        return QString();
    std::vector<_variant_t> row(r.rows->Columns().size());
    if (row.empty() || !r.rows->Next(row.data()) || row[0].IsNullOrEmpty())
        return QString();
    _variant_t t;
    t.ChangeType(VT_BSTR, &row[0]);
    return t.BstrText();
}

// ---- TV_GetSubsys: the subsystem menus, grouped by application type and subsystem ----
ExecResult GetSubsys(_Connection& connection, const std::vector<_variant_t>&)
{
    return connection.Run(QStringLiteral(
                              "SELECT Y.APP_TYPE, Y.KPP_YPOSYS, Y.PER_YPOSYS, Y.SEPARATOR_GRP, Y.RESOURCE_ID, Y.FL_ACTIVE, Y.KPP_BAS_ARX, "
                              "Y.DEF_APO_CODE AS DEF_CODE_APO, Y.DEF_KOD_ETA AS DEF_CODE_ETA, K.MENU_ID, K.DEF_CODE "
                              "FROM dbo.PP_YPOSYS Y LEFT OUTER JOIN dbo.PP_YPOSYS_KATHG K ON K.APP_TYPE = Y.APP_TYPE AND K.RESOURCE_ID = Y.RESOURCE_ID "
                              "ORDER BY Y.APP_TYPE, Y.KPP_YPOSYS, K.MENU_ID"),
                          {}, connection.GetCommandTimeout());
}

// ---- TV_TblToStringList(@Tbl, @CdCol, @Delim, @Condtn): a code column joined into one text ----
ExecResult TblToStringList(_Connection& connection, const std::vector<_variant_t>& args)
{
    const QString table = TextArg(args, 0);
    const QString column = TextArg(args, 1);
    const QString delimiter = args.size() > 2 && args[2].vt == VT_BSTR ? args[2].BstrText().left(1) : QString();
    const QString condition = TextArg(args, 3);
    if (!IsIdentifier(table) || !IsIdentifier(column))
        tv::ado::CommandError(QStringLiteral("TV_TblToStringList: invalid table or column name."));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(column, table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    ExecResult r = connection.Run(sql, {}, connection.GetCommandTimeout());
    QStringList values;
    if (r.rows) {
        _variant_t v[1];
        std::vector<_variant_t> row(r.rows->Columns().size());
        while (r.rows->Next(row.data())) {
            if (row[0].IsNullOrEmpty())
                continue;
            v[0].ChangeType(VT_BSTR, &row[0]);
            values << v[0].BstrText();
        }
    }
    auto out = std::make_unique<MemoryRows>();
    out->AddColumn(QStringLiteral("STR_LIST"), QStringLiteral("varchar"), 8000);
    out->AddRow({_variant_t(values.join(delimiter))});
    return Result(std::move(out));
}

// ---- TV_UserLogin: records a login (status 1), a company choice (2) or a logout (0) ----
ExecResult UserLogin(_Connection& connection, const std::vector<_variant_t>& args)
{
    const long status = LongArg(args, 7);
    const long timeout = connection.GetCommandTimeout();
    if (status == 0) {
        connection.Run(QStringLiteral("UPDATE dbo.USERS_LOGIN SET LOGOUT_TIME = GETDATE(), STATUS = 0 WHERE RN_USERS_LOGIN = "
                                      "(SELECT MAX(RN_USERS_LOGIN) FROM dbo.USERS_LOGIN WHERE AppUserNm = ? AND OSComputerNm = ?)"),
                       {_variant_t(TextArg(args, 1)), _variant_t(TextArg(args, 0))}, timeout);
        return ExecResult();
    }
    if (status != 1 && status != 2)
        tv::ado::CommandError(QStringLiteral("TV_UserLogin: invalid status %1.").arg(status));
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime loginTime = now;
    double oleTime = 0;
    if (status == 2 && tv::ado::ParseDateText(TextArg(args, 6), oleTime))
        loginTime = tv::ado::DateToQt(oleTime);
    const QString spid = QString::number(connection.Engine().SessionId());
    connection.Run(QStringLiteral("INSERT INTO dbo.USERS_LOGIN (SPID, OSComputerNm, AppUserNm, OSUserNm, OSComputerIP, OSComputerMAC, OSClientPID, "
                                  "LOGIN_TIME, DBNm, STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {_variant_t(spid), _variant_t(TextArg(args, 0)), _variant_t(TextArg(args, 1)), _variant_t(TextArg(args, 2)),
                    _variant_t(TextArg(args, 3)), _variant_t(TextArg(args, 4)), _variant_t(LongArg(args, 5)),
                    _variant_t(tv::ado::DateFromQt(loginTime), VT_DATE), _variant_t(TextArg(args, 8).left(20)), _variant_t(status)},
                   timeout);
    ExecResult id = connection.Run(QStringLiteral("SELECT MAX(RN_USERS_LOGIN) FROM dbo.USERS_LOGIN"), {}, timeout);
    const long rn = FirstText(id).toLong();
    const QTime t = loginTime.time();
    auto out = std::make_unique<MemoryRows>();
    out->AddColumn(QStringLiteral("SPID"), QStringLiteral("varchar"), 20);
    out->AddColumn(QStringLiteral("LOGIN_TIME"), QStringLiteral("datetime"));
    out->AddColumn(QStringLiteral("LOGIN_HR"), QStringLiteral("int"));
    out->AddColumn(QStringLiteral("LOGIN_MI"), QStringLiteral("int"));
    out->AddColumn(QStringLiteral("LOGIN_SS"), QStringLiteral("int"));
    out->AddColumn(QStringLiteral("LOGIN_MS"), QStringLiteral("int"));
    out->AddColumn(QStringLiteral("RN_USERS_LOGIN"), QStringLiteral("int"));
    out->AddColumn(QStringLiteral("LOGIN_TIME_CHAR"), QStringLiteral("varchar"), 25);
    out->AddRow({_variant_t(spid), _variant_t(tv::ado::DateFromQt(loginTime), VT_DATE), _variant_t(static_cast<long>(t.hour())),
                 _variant_t(static_cast<long>(t.minute())), _variant_t(static_cast<long>(t.second())), _variant_t(static_cast<long>(t.msec())),
                 _variant_t(rn), _variant_t(loginTime.toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz")))});
    return Result(std::move(out));
}

// ---- TV_Del_Etereia(code, user, database): keeps the company's row in zETEREIES, removes it
// from ETEREIES and drops its database; TV_ERR "0", or "10", "20", "30" for the step that failed.
ExecResult DelEtereia(_Connection& connection, const std::vector<_variant_t>& args)
{
    const QString code = TextArg(args, 0);
    const QString user = TextArg(args, 1);
    const QString database = TextArg(args, 2);
    const long timeout = connection.GetCommandTimeout();
    auto answer = [](const char* code) {
        auto out = std::make_unique<MemoryRows>();
        out->AddColumn(QStringLiteral("TV_ERR"), QStringLiteral("varchar"), 2);
        out->AddRow({_variant_t(code)});
        return Result(std::move(out));
    };
    try {
        connection.Run(QStringLiteral("INSERT INTO dbo.zETEREIES (Kodikos, Epon, ConnStr, Xrhsh, AFM, DEL_USERNAME, DEL_DBNAME, DEL_TIME) "
                                      "SELECT Kodikos, Epon, ConnStr, Xrhsh, AFM, ?, ?, GETDATE() FROM dbo.ETEREIES WHERE Kodikos = ?"),
                       {_variant_t(user), _variant_t(database), _variant_t(code)}, timeout);
    } catch (const _com_error&) {
        return answer("10");
    }
    try {
        connection.Run(QStringLiteral("DELETE FROM dbo.ETEREIES WHERE Kodikos = ?"), {_variant_t(code)}, timeout);
    } catch (const _com_error&) {
        return answer("20");
    }
    if (!database.isEmpty()) {
        // the company database sits beside the root database on the same server or data folder
        if (!tv::ado::IsSafeDatabaseName(database) || database.compare(connection.GetDefaultDatabase().qt(), Qt::CaseInsensitive) == 0)
            return answer("30");
        tv::ado::ConnectionString cs(connection.GetConnectionString().qt());
        cs.Set(QStringLiteral("Initial Catalog"), database);
        try {
            tv::ado::DropDatabase(cs);
        } catch (const _com_error&) {
            return answer("30");
        }
    }
    return answer("0");
}

// ---- sp_helpdb: the databases of the server (SQLite: of the data folder) ----
ExecResult HelpDb(_Connection& connection, const std::vector<_variant_t>&)
{
    QStringList names;
    if (connection.Engine().Kind() == tv::ado::BackendKind::PostgreSQL) {
        ExecResult r = connection.Run(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"), {},
                                      connection.GetCommandTimeout());
        _variant_t row[1];
        while (r.rows && r.rows->Next(row))
            names << row[0].BstrText();
    } else {
        const tv::ado::ConnectionString cs(connection.GetConnectionString().qt());
        const QDir folder(cs.SqliteFolder());
        for (const QString& file : folder.entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name))
            names << file.left(file.size() - 7);
    }
    auto out = std::make_unique<MemoryRows>();
    out->AddColumn(QStringLiteral("name"), QStringLiteral("varchar"), 128);
    out->AddColumn(QStringLiteral("db_size"), QStringLiteral("varchar"), 13);
    out->AddColumn(QStringLiteral("owner"), QStringLiteral("varchar"), 128);
    out->AddColumn(QStringLiteral("dbid"), QStringLiteral("int"));
    long id = 1;
    for (const QString& name : names)
        out->AddRow({_variant_t(name), _variant_t::Null(), _variant_t::Null(), _variant_t(id++)});
    return Result(std::move(out));
}

// ---- sp_who: the server's sessions (SQLite: this connection) ----
ExecResult Who(_Connection& connection, const std::vector<_variant_t>&)
{
    auto out = std::make_unique<MemoryRows>();
    out->AddColumn(QStringLiteral("spid"), QStringLiteral("int"));
    out->AddColumn(QStringLiteral("loginame"), QStringLiteral("varchar"), 128);
    out->AddColumn(QStringLiteral("hostname"), QStringLiteral("varchar"), 128);
    out->AddColumn(QStringLiteral("dbname"), QStringLiteral("varchar"), 128);
    if (connection.Engine().Kind() == tv::ado::BackendKind::PostgreSQL) {
        ExecResult r = connection.Run(QStringLiteral("SELECT pid, usename, COALESCE(client_hostname, client_addr::text, ''), datname "
                                                     "FROM pg_stat_activity WHERE datname IS NOT NULL ORDER BY pid"),
                                      {}, connection.GetCommandTimeout());
        _variant_t row[4];
        while (r.rows && r.rows->Next(row))
            out->AddRow({row[0], row[1], row[2], row[3]});
    } else {
        out->AddRow({_variant_t(connection.Engine().SessionId()), _variant_t(qEnvironmentVariable("USER")), _variant_t(QSysInfo::machineHostName()),
                     _variant_t(connection.GetDefaultDatabase().qt())});
    }
    return Result(std::move(out));
}

} // namespace

void RegisterFrameworkProcedures()
{
    tv::ado::RegisterProcedure(QStringLiteral("TV_GetSubsys"), GetSubsys);
    tv::ado::RegisterProcedure(QStringLiteral("TV_TblToStringList"), TblToStringList);
    tv::ado::RegisterProcedure(QStringLiteral("TV_UserLogin"), UserLogin);
    tv::ado::RegisterProcedure(QStringLiteral("TV_Del_Etereia"), DelEtereia);
    tv::ado::RegisterProcedure(QStringLiteral("sp_helpdb"), HelpDb);
    tv::ado::RegisterProcedure(QStringLiteral("sp_who"), Who);
}

} // namespace tv::data
