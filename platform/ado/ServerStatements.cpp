// Reading the whole-database statements and running them on the back-ends (see ServerStatements.h).
#include "platform/ado/ServerStatements.h"

#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace tv::ado {

// Back-end halves, in SqliteBackend.cpp and PgBackend.cpp.
void SqliteBackupDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds);
void SqliteRestoreDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds);
bool SqliteDatabaseExists(const ConnectionString& cs);
void PgBackupDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds);
void PgRestoreDatabase(const ConnectionString& cs, const QString& nativeFile, long timeoutSeconds);
bool PgDatabaseExists(const ConnectionString& cs);

namespace {

const QString kIdentifier = QStringLiteral("(\\[[^\\]]+\\]|\"[^\"]+\"|[\\p{L}_][\\p{L}\\p{N}_@#$]*)");
const QString kLiteral = QStringLiteral("N?'((?:[^']|'')*)'");

[[noreturn]] void SyntaxError(const QString& near)
{
    CommandError(QStringLiteral("Incorrect syntax near '%1'.").arg(near.left(40)));
}

QRegularExpression Pattern(const QString& text)
{
    return QRegularExpression(QStringLiteral("^\\s*") + text + QStringLiteral("\\s*;?\\s*$"),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

QString Unquoted(const QString& identifier)
{
    if (identifier.startsWith(u'[') || identifier.startsWith(u'"'))
        return identifier.mid(1, identifier.size() - 2);
    return identifier;
}

QString LiteralText(const QString& captured) { return QString(captured).replace(QLatin1String("''"), QLatin1String("'")); }

// The RESTORE DATABASE options after WITH.
void ReadRestoreOptions(const QString& options, ServerStatement& s)
{
    static const QRegularExpression option(
        QStringLiteral("\\G\\s*(?:(REPLACE)|RECOVERY|NORECOVERY|STATS(?:\\s*=\\s*\\d+)?|FILE\\s*=\\s*\\d+|MOVE\\s+%1\\s+TO\\s+%1)\\s*(?:,|$)").arg(kLiteral),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    qsizetype at = 0;
    while (at < options.size()) {
        const QRegularExpressionMatch m = option.match(options, at);
        if (!m.hasMatch() || m.capturedLength() == 0)
            SyntaxError(options.mid(at).trimmed());
        if (!m.captured(1).isEmpty())
            s.replace = true;
        if (m.capturedStart(2) >= 0)
            s.moves.emplace_back(LiteralText(m.captured(2)), LiteralText(m.captured(3)));
        at = m.capturedEnd();
    }
}

QString Verb(ServerStatement::Kind kind) { return kind == ServerStatement::Backup ? QStringLiteral("BACKUP") : QStringLiteral("RESTORE"); }

// The native path of a backup file; a path the layer refuses is a device SQL Server cannot open.
QString BackupFilePath(const ServerStatement& s, bool mustExist)
{
    const ResolvedPath p = ResolvePath(s.disk);
    const QString ending = QStringLiteral("\n%1 DATABASE is terminating abnormally.").arg(Verb(s.kind));
    if (!p.ok() || !p.port.isEmpty() || p.discard || !QFileInfo(QFileInfo(p.native).absolutePath()).isDir())
        CommandError(QStringLiteral("Cannot open backup device '%1'. Operating system error 3(The system cannot find the path specified.).").arg(s.disk) + ending);
    if (mustExist && !QFileInfo(p.native).isFile())
        CommandError(QStringLiteral("Cannot open backup device '%1'. Operating system error 2(The system cannot find the file specified.).").arg(s.disk) + ending);
    return p.native;
}

// The name the backup file's logical files carry: the file's name without its extension.
QString BackupName(const QString& nativeFile) { return QFileInfo(nativeFile).completeBaseName(); }

void CheckMoves(const ServerStatement& s, const QString& nativeFile)
{
    const QString name = BackupName(nativeFile);
    const QStringList logical{name + QStringLiteral("_Data"), name + QStringLiteral("_Log")};
    for (size_t i = 0; i < s.moves.size(); ++i) {
        if (!logical.contains(s.moves[i].first, Qt::CaseInsensitive))
            CommandError(QStringLiteral("Logical file '%1' is not part of database '%2'. Use RESTORE FILELISTONLY to list the logical file names.\n"
                                        "RESTORE DATABASE is terminating abnormally.")
                             .arg(s.moves[i].first, s.database));
        for (size_t j = 0; j < i; ++j)
            if (s.moves[j].second.compare(s.moves[i].second, Qt::CaseInsensitive) == 0)
                CommandError(QStringLiteral("File '%1' is claimed by '%2' and '%3'. The WITH MOVE clause can be used to relocate one or more files.\n"
                                            "RESTORE DATABASE is terminating abnormally.")
                                 .arg(s.moves[i].second, s.moves[j].first, s.moves[i].first));
    }
}

// Rows computed here: the columns of RESTORE FILELISTONLY.
class FileRows final : public BufferedRows {
public:
    FileRows(const QString& name, const QString& nativeFile)
    {
        const char* const kColumns[] = {"LogicalName", "PhysicalName", "Type", "FileGroupName", "Size", "MaxSize"};
        for (const char* c : kColumns) {
            ColumnInfo info;
            info.name = QString::fromLatin1(c);
            const bool number = qstrcmp(c, "Size") == 0 || qstrcmp(c, "MaxSize") == 0;
            info.type = number ? adNumeric : adVarWChar;
            info.definedSize = number ? 19 : 260;
            info.precision = number ? 20 : 255;
            info.scale = number ? 0 : 255;
            info.attributes = adFldIsNullable | adFldMayBeNull;
            AddColumn(info);
        }
        const double size = static_cast<double>(QFileInfo(nativeFile).size());
        AddRow({_variant_t(name + QStringLiteral("_Data")), _variant_t(name + QStringLiteral(".mdf")), _variant_t("D"), _variant_t("PRIMARY"),
                _variant_t(size), _variant_t(35184372080640.0)});
        AddRow({_variant_t(name + QStringLiteral("_Log")), _variant_t(name + QStringLiteral("_log.ldf")), _variant_t("L"), _variant_t::Null(),
                _variant_t(0.0), _variant_t(2199023255552.0)});
    }
};

ConnectionString WithCatalog(const ConnectionString& login, const QString& database)
{
    ConnectionString cs = login;
    cs.Set(QStringLiteral("Initial Catalog"), database);
    return cs;
}

[[noreturn]] void NoSuchDatabase(const QString& database, const QString& verb)
{
    CommandError(QStringLiteral("Could not locate entry in sysdatabases for database '%1'. No entry found with that name. Make sure that the name "
                                    "is entered correctly.\n%2 DATABASE is terminating abnormally.")
                     .arg(database, verb));
}

void RunBackup(const ServerStatement& s, const ConnectionString& login, long timeout)
{
    const ConnectionString cs = WithCatalog(login, s.database);
    if (!DatabaseExists(cs))
        NoSuchDatabase(s.database, QStringLiteral("BACKUP"));
    const QString file = BackupFilePath(s, false);
    if (cs.Backend() == BackendKind::PostgreSQL)
        PgBackupDatabase(cs, file, timeout);
    else
        SqliteBackupDatabase(cs, file, timeout);
}

// Refuses a file that is not a backup of `kind`'s back-end as SQL Server refuses a foreign file.
void CheckBackupFile(BackendKind kind, const QString& nativeFile, const QString& disk)
{
    QFile f(nativeFile);
    const QByteArray magic = kind == BackendKind::PostgreSQL ? QByteArray("PGDMP") : QByteArray("SQLite format 3", 16);
    if (f.open(QIODevice::ReadOnly) && f.read(magic.size()) == magic)
        return;
    MalformedBackup(disk);
}

void RunRestore(const ServerStatement& s, const ConnectionString& login, const QString& current, long timeout)
{
    if (!IsSafeDatabaseName(s.database))
        CommandError(QStringLiteral("Invalid database name '%1'.\nRESTORE DATABASE is terminating abnormally.").arg(s.database));
    if (s.database.compare(current, Qt::CaseInsensitive) == 0)
        CommandError(QStringLiteral("Exclusive access could not be obtained because the database is in use.\nRESTORE DATABASE is terminating abnormally."));
    const QString file = BackupFilePath(s, true);
    const ConnectionString cs = WithCatalog(login, s.database);
    CheckBackupFile(cs.Backend(), file, s.disk);
    CheckMoves(s, file);
    if (!s.replace && DatabaseExists(cs) && BackupName(file).compare(s.database, Qt::CaseInsensitive) != 0)
        CommandError(QStringLiteral("The backup set holds a backup of a database other than the existing '%1' database.\n"
                                    "RESTORE DATABASE is terminating abnormally.")
                         .arg(s.database));
    if (cs.Backend() == BackendKind::PostgreSQL)
        PgRestoreDatabase(cs, file, timeout);
    else
        SqliteRestoreDatabase(cs, file, timeout);
}

void RunDrop(const ServerStatement& s, const ConnectionString& login, const QString& current)
{
    const ConnectionString cs = WithCatalog(login, s.database);
    if (!IsSafeDatabaseName(s.database) || !DatabaseExists(cs))
        CommandError(QStringLiteral("Cannot drop the database '%1', because it does not exist or you do not have permission.").arg(s.database));
    if (s.database.compare(current, Qt::CaseInsensitive) == 0)
        CommandError(QStringLiteral("Cannot drop database \"%1\" because it is currently in use.").arg(s.database));
    DropDatabase(cs);
}

} // namespace

void MalformedBackup(const QString& device)
{
    CommandError(QStringLiteral("The media family on device '%1' is incorrectly formed. SQL Server cannot process this media family.\n"
                                "RESTORE DATABASE is terminating abnormally.")
                     .arg(device));
}

ServerStatement ParseServerStatement(const QString& tsql)
{
    ServerStatement s;
    static const QRegularExpression start(QStringLiteral("^\\s*(BACKUP|RESTORE|DROP\\s+DATABASE)\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch head = start.match(tsql);
    if (!head.hasMatch())
        return s;
    static const QRegularExpression backup = Pattern(QStringLiteral("BACKUP\\s+DATABASE\\s+%1\\s+TO\\s+DISK\\s*=\\s*%2(?:\\s+WITH\\s+.*)?").arg(kIdentifier, kLiteral));
    static const QRegularExpression restore =
        Pattern(QStringLiteral("RESTORE\\s+DATABASE\\s+%1\\s+FROM\\s+DISK\\s*=\\s*%2(?:\\s+WITH\\s+(.*?))?").arg(kIdentifier, kLiteral));
    static const QRegularExpression fileList = Pattern(QStringLiteral("RESTORE\\s+FILELISTONLY\\s+FROM\\s+DISK\\s*=\\s*%1(?:\\s+WITH\\s+.*)?").arg(kLiteral));
    static const QRegularExpression drop = Pattern(QStringLiteral("DROP\\s+DATABASE\\s+%1").arg(kIdentifier));
    QRegularExpressionMatch m;
    if ((m = backup.match(tsql)).hasMatch()) {
        s.kind = ServerStatement::Backup;
        s.database = Unquoted(m.captured(1));
        s.disk = LiteralText(m.captured(2));
    } else if ((m = restore.match(tsql)).hasMatch()) {
        s.kind = ServerStatement::Restore;
        s.database = Unquoted(m.captured(1));
        s.disk = LiteralText(m.captured(2));
        ReadRestoreOptions(m.captured(3), s);
    } else if ((m = fileList.match(tsql)).hasMatch()) {
        s.kind = ServerStatement::FileList;
        s.disk = LiteralText(m.captured(1));
    } else if ((m = drop.match(tsql)).hasMatch()) {
        s.kind = ServerStatement::Drop;
        s.database = Unquoted(m.captured(1));
    } else {
        SyntaxError(tsql.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 1));
    }
    return s;
}

ExecResult RunServerStatement(const ServerStatement& s, const ConnectionString& given, const QString& current, long timeoutSeconds)
{
    ConnectionString login = given;
    SupplyRememberedPassword(login);
    ExecResult r;
    switch (s.kind) {
    case ServerStatement::Backup: RunBackup(s, login, timeoutSeconds); break;
    case ServerStatement::Restore: RunRestore(s, login, current, timeoutSeconds); break;
    case ServerStatement::Drop: RunDrop(s, login, current); break;
    case ServerStatement::FileList: {
        const QString file = BackupFilePath(s, true);
        CheckBackupFile(login.Backend(), file, s.disk);
        r.rows = std::make_unique<FileRows>(BackupName(file), file);
        break;
    }
    case ServerStatement::None: break;
    }
    return r;
}

bool DatabaseExists(const ConnectionString& given)
{
    ConnectionString cs = given;
    SupplyRememberedPassword(cs);
    if (!IsSafeDatabaseName(cs.Catalog().trimmed()))
        return false;
    return cs.Backend() == BackendKind::PostgreSQL ? PgDatabaseExists(cs) : SqliteDatabaseExists(cs);
}

} // namespace tv::ado
