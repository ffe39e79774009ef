// The SQL Server side the ADO layer plays on both back-ends: catalogue views, text comparison
// with trailing blanks, whole-database statements (backup, restore, drop), isolation levels and
// logins read back from an open connection.
#include "platform/ado/Ado.h"
#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/TsqlBridge.h"
#include "platform/win32/Path.h"
#include "tests/support/AdoTestDb.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tv::ado::BackendKind;

class AdoServer : public tv::test::AdoBackendTest {
protected:
    static _RecordsetPtr Query(_ConnectionPtr c, const QString& sql) { return OpenQuery(c, sql, adOpenStatic, adLockReadOnly); }
    // A command of `sql` (text) on `c`.
    static _CommandPtr TextCommand(_ConnectionPtr c, const char* sql)
    {
        _CommandPtr cmd;
        cmd.CreateInstance();
        cmd->PutRefActiveConnection(c);
        cmd->PutCommandType(adCmdText);
        cmd->PutCommandText(_bstr_t(sql));
        return cmd;
    }
    static QString Text(const _RecordsetPtr& rs, long column) { return ValueText(rs->GetFields()->ItemAt(column)->GetValue()); }
    // A setting of the PostgreSQL session, read with the server's own function past the bridge
    // (no T-SQL names it).
    static QString PgSetting(_ConnectionPtr c, const char* name)
    {
        tv::ado::ExecResult r = c->Engine().RunOwnQuery(QStringLiteral("SELECT current_setting(?)"), {_variant_t(QString::fromLatin1(name))}, 0);
        std::vector<_variant_t> row(1);
        return r.rows && r.rows->Next(row.data()) ? ValueText(row[0]) : QString();
    }
    // The error a statement raises: its code and description; S_OK when it runs.
    static std::pair<HRESULT, QString> ErrorOf(_ConnectionPtr c, const QString& sql)
    {
        try {
            c->Execute(_bstr_t(sql), nullptr, adExecuteNoRecords);
        } catch (const _com_error& e) {
            return {e.Error(), e.Description().qt()};
        }
        return {S_OK, QString()};
    }
    // A connection to database `name` on the test server, opened from `c`'s string as read back
    // (without its password).
    static _ConnectionPtr OpenBeside(_ConnectionPtr c, const QString& name)
    {
        QString cs = c->GetConnectionString().qt();
        cs.replace(QRegularExpression(QStringLiteral("Initial Catalog=[^;]*")), QStringLiteral("Initial Catalog=") + name);
        _ConnectionPtr other;
        other.CreateInstance();
        other->Open(_bstr_t(cs), _bstr_t(), _bstr_t(), 0);
        return other;
    }
};

TEST_P(AdoServer, CatalogueViewsAnswerAsSqlServer)
{
    tv::ado::RegisterProcedure(QStringLiteral("TV_CatalogProbe"), [](_Connection&, const std::vector<_variant_t>&) { return tv::ado::ExecResult(); });
    Exec("CREATE TABLE PP_DOY (KPP_DOY varchar(4) NOT NULL, Per_Doy varchar(50) DEFAULT 'Αθήνα', N int NULL)");
    Exec("CREATE VIEW V_DOY AS SELECT KPP_DOY FROM PP_DOY");
    _ConnectionPtr c = Connection();
    const QString db = c->GetDefaultDatabase().qt();
    const struct {
        QString sql;
        long rows;
        const char* first;  // first column of the first row; null: not checked
    } cases[] = {
        {"SELECT * FROM SYSOBJECTS WHERE NAME LIKE 'pp_doy' AND XTYPE = 'U'", 1, "PP_DOY"},
        {"SELECT * FROM SYSOBJECTS WHERE NAME LIKE 'V_DOY' AND XTYPE = 'V'", 1, nullptr},
        {"SELECT * FROM SYSOBJECTS WHERE NAME LIKE 'NOPE' AND XTYPE = 'U'", 0, nullptr},
        {"SELECT name FROM dbo.sysobjects WHERE name = 'tv_catalogprobe' AND type = 'P'", 1, "TV_CatalogProbe"},
        {"SELECT s.name FROM [dbo].[sysobjects] s WITH (NOLOCK) WHERE s.xtype = 'U' AND s.name = 'Pp_Doy'", 1, "PP_DOY"},
        {"SELECT sysobjects.name FROM sysobjects WHERE sysobjects.name = 'PP_DOY'", 1, "PP_DOY"},
        {"SELECT column_name , COLUMN_DEFAULT from INFORMATION_SCHEMA.COLUMNS  WHERE table_name = 'pp_doy' AND COLUMN_DEFAULT IS NOT NULL ", 1,
         "Per_Doy"},
        {"SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'PP_DOY' ORDER BY ORDINAL_POSITION", 3,
         "varchar"},
        {"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME = 'pp_doy'", 1, "PP_DOY"},
        {"SELECT TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES t WHERE t.TABLE_NAME = 'V_DOY'", 1, "VIEW"},
        {QStringLiteral("SELECT NAME FROM MASTER.DBO.SYSDATABASES WHERE NAME = '%1'").arg(db.toUpper()), 1, nullptr},
        {QStringLiteral("SELECT COUNT(*) FROM master..sysdatabases WHERE name = '%1_none'").arg(db), 1, "0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql.toStdString());
        try {
            _RecordsetPtr rs = Query(c, k.sql);
            EXPECT_EQ(k.rows, rs->GetRecordCount());
            if (k.first && k.rows > 0) {
                EXPECT_EQ(QString::fromUtf8(k.first), Text(rs, 0));
            }
        } catch (const _com_error& e) {
            ADD_FAILURE() << e.Description().qt().toStdString();
        }
    }
    _RecordsetPtr defaults = Query(c, "SELECT COLUMN_NAME, COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'PP_DOY' AND COLUMN_DEFAULT IS NOT NULL");
    ASSERT_EQ(1, defaults->GetRecordCount());
    EXPECT_EQ(QStringLiteral("COLUMN_DEFAULT"), defaults->GetFields()->ItemAt(1)->GetName().qt());
    EXPECT_EQ(QStringLiteral("('Αθήνα')"), Text(defaults, 1));  // usable as DEFAULT (%s) again
}

TEST_P(AdoServer, ColumnDefaultsReadAsSqlServerWritesThem)
{
    Exec("CREATE TABLE DEFS (A int DEFAULT 0, B int DEFAULT -1, C decimal(10,2) DEFAULT (1.5), D varchar(5) DEFAULT '7', E float DEFAULT ((2)), "
         "F bit NOT NULL DEFAULT 1, G varchar(5) NULL)");
    _RecordsetPtr rs = Query(Connection(), "SELECT COLUMN_NAME, COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'DEFS' ORDER BY ORDINAL_POSITION");
    QStringList defaults;
    for (; !rs->GetEOF(); rs->MoveNext())
        defaults << Text(rs, 0) + u'=' + Text(rs, 1);
    EXPECT_EQ(QStringLiteral("A=((0))|B=((-1))|C=((1.5))|D=('7')|E=((2))|F=((1))|G=<null>"), defaults.join(u'|'));
}

TEST_P(AdoServer, TrailingBlanksAreIgnoredWhenTextIsCompared)
{
    Exec("CREATE TABLE CODES (K varchar(10) NOT NULL, C char(5) NULL, N int NULL)");
    Exec("INSERT INTO CODES VALUES ('AB  ', 'X', 1)");
    Exec("INSERT INTO CODES VALUES ('CD', 'Y', 2)");
    _ConnectionPtr c = Connection();
    const struct {
        const char* where;
        long rows;
    } cases[] = {
        {"K = 'AB'", 1}, {"K = 'ab   '", 1}, {"C = 'X    '", 1}, {"C = 'x'", 1}, {"CODES.K <> 'AB '", 1},
        {"K >= 'CD   '", 1}, {"N = '2'", 1}, {"K = 'A'", 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.rows, Query(c, QStringLiteral("SELECT * FROM CODES WHERE ") + QString::fromLatin1(k.where))->GetRecordCount()) << k.where;

    _CommandPtr cmd = TextCommand(c, "UPDATE CODES SET K = ? WHERE K = ?");
    cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("a"), adVarChar, adParamInput, 10, _variant_t("EF ")));
    cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("b"), adVarChar, adParamInput, 10, _variant_t("cd  ")));
    _variant_t affected;
    cmd->Execute(&affected, nullptr, adExecuteNoRecords);
    EXPECT_EQ(1, affected.lVal);
    EXPECT_EQ(1, Query(c, "SELECT * FROM CODES WHERE K = 'EF'")->GetRecordCount());
}

TEST_P(AdoServer, AnEmptyTextStaysAnEmptyTextNotNull)
{
    Exec("CREATE TABLE NAMES (K int NOT NULL PRIMARY KEY, T varchar(10) NOT NULL)");
    _ConnectionPtr c = Connection();
    _CommandPtr cmd = TextCommand(c, "INSERT INTO NAMES (K, T) VALUES (1, ?)");
    cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("t"), adVarChar, adParamInput, 10, _variant_t(CString())));
    cmd->Execute(nullptr, nullptr, adExecuteNoRecords);
    _CommandPtr same = TextCommand(c, "SELECT K FROM NAMES WHERE T = ?");
    same->GetParameters()->Append(same->CreateParameter(_bstr_t("t"), adVarChar, adParamInput, 10, _variant_t(CString())));
    EXPECT_FALSE(same->Execute(nullptr, nullptr, adCmdText)->GetEOF());
    _RecordsetPtr rs = OpenQuery(c, "SELECT K, T FROM NAMES", adOpenKeyset, adLockOptimistic);
    rs->AddNew();
    rs->GetFields()->ItemAt(0L)->PutValue(_variant_t(2L));
    rs->GetFields()->ItemAt(1L)->PutValue(_variant_t(CString()));
    rs->Update();
    EXPECT_EQ(2, Query(c, "SELECT * FROM NAMES WHERE T = '' AND T IS NOT NULL")->GetRecordCount());
}

TEST_P(AdoServer, TablesOfAnotherConnectionAreKnownAtOnce)
{
    _ConnectionPtr early = Connection();
    EXPECT_EQ(0, Query(early, "SELECT COUNT(*) AS N FROM SYSOBJECTS WHERE NAME = 'LATE'")->GetFields()->ItemAt(0)->GetValue().lVal);
    Exec("CREATE TABLE Late (Kodikos varchar(8) NOT NULL, EponYmia varchar(20))");
    Exec("INSERT INTO Late VALUES ('K1  ', 'Ένα')");
    _RecordsetPtr rs = Query(early, "SELECT * FROM LATE WHERE KODIKOS = 'K1'");
    ASSERT_EQ(1, rs->GetRecordCount());
    EXPECT_EQ(QStringLiteral("Kodikos"), rs->GetFields()->ItemAt(0)->GetName().qt());
    EXPECT_EQ(QStringLiteral("EponYmia"), rs->GetFields()->ItemAt(1)->GetName().qt());
}

TEST_P(AdoServer, BackupRestoreAndDropWholeDatabases)
{
    QTemporaryDir drive;
    tv::SetDriveRoot(u'C', drive.path());
    QDir(drive.path()).mkpath(QStringLiteral("Bkp"));
    Exec("CREATE TABLE STO_ETA (NAME varchar(30) NOT NULL PRIMARY KEY, VAL varchar(50) NULL)");
    Exec("INSERT INTO STO_ETA VALUES ('9RES_DIR', 'Πρώτη')");
    _ConnectionPtr c = Connection();
    const QString db = c->GetDefaultDatabase().qt();
    const QString file = QStringLiteral("C:\\Bkp\\%1.dat").arg(db);
    c->Execute(_bstr_t(QStringLiteral("BACKUP DATABASE [%1] TO DISK = '%2' WITH INIT, SKIP").arg(db, file)), nullptr, adExecuteNoRecords);
    EXPECT_TRUE(QFileInfo::exists(tv::NativePath(file)));
    Exec("INSERT INTO STO_ETA VALUES ('9RES_DRV', 'Δεύτερη')");

    _RecordsetPtr files = Query(c, QStringLiteral("RESTORE FILELISTONLY FROM DISK = '%1'").arg(file));
    ASSERT_EQ(2, files->GetRecordCount());
    EXPECT_EQ(db + QStringLiteral("_Data"), Text(files, 0));
    files->MoveNext();
    EXPECT_EQ(db + QStringLiteral("_Log"), Text(files, 0));

    const QString copy = db + QStringLiteral("_r");
    c->Execute(_bstr_t(QStringLiteral("RESTORE DATABASE [%1] FROM DISK = '%2' WITH RECOVERY, MOVE '%3_Data' TO 'C:\\Data\\%1.mdf', "
                                      "MOVE '%3_Log' TO 'C:\\Data\\%1_log.ldf'")
                           .arg(copy, file, db)),
               nullptr, adExecuteNoRecords);
    _ConnectionPtr restored = OpenBeside(c, copy);
    EXPECT_EQ(1, Query(restored, "SELECT * FROM STO_ETA")->GetRecordCount());
    EXPECT_EQ(QStringLiteral("Πρώτη"), Text(Query(restored, "SELECT VAL FROM STO_ETA WHERE NAME = '9RES_DIR'"), 0));

    // over the original, from a connection to the copy
    const QString over = QStringLiteral("RESTORE DATABASE [%1] FROM DISK = '%2' WITH REPLACE").arg(db, file);
    EXPECT_EQ(AdoHr::ErrorsInCommand, ErrorOf(c, over).first);  // in use by the caller itself
    c->Close();
    restored->Execute(_bstr_t(over), nullptr, adExecuteNoRecords);
    EXPECT_EQ(1, Query(OpenBeside(restored, db), "SELECT * FROM STO_ETA")->GetRecordCount());

    const QString dropIfListed = QStringLiteral("IF EXISTS (SELECT * FROM MASTER.DBO.SYSDATABASES WHERE NAME = '%1') DROP DATABASE [%1]").arg(copy);
    _ConnectionPtr original = OpenBeside(restored, db);
    EXPECT_EQ(AdoHr::ErrorsInCommand, ErrorOf(restored, QStringLiteral("DROP DATABASE [%1]").arg(copy)).first);  // its own database
    restored->Close();
    EXPECT_EQ(S_OK, ErrorOf(original, dropIfListed).first);
    EXPECT_EQ(0, Query(original, QStringLiteral("SELECT * FROM SYSDATABASES WHERE NAME = '%1'").arg(copy))->GetRecordCount());
    EXPECT_EQ(S_OK, ErrorOf(original, dropIfListed).first);  // nothing left to drop
    EXPECT_EQ(AdoHr::ErrorsInCommand, ErrorOf(original, QStringLiteral("DROP DATABASE [%1]").arg(copy)).first);
    tv::SetDriveRoot(u'C', QString());
}

// A restore over a PostgreSQL database replaces it whole or not at all: the restored copy takes
// the name only when complete, the old database goes aside and comes back when the copy cannot
// take its place, and no other database is touched, not even one that carries a name the
// restore would have used.
TEST_P(AdoServer, RestoreOverADatabaseReplacesItWholeOrNotAtAll)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite restores over a database inside one transaction of its own";
    QTemporaryDir drive;
    tv::SetDriveRoot(u'C', drive.path());
    QDir(drive.path()).mkpath(QStringLiteral("Bkp"));
    Exec("CREATE TABLE T (A int NOT NULL PRIMARY KEY)");
    Exec("INSERT INTO T VALUES (1)");
    _ConnectionPtr c = Connection();
    const QString db = c->GetDefaultDatabase().qt();
    const QString file = QStringLiteral("C:\\Bkp\\%1.dat").arg(db);
    c->Execute(_bstr_t(QStringLiteral("BACKUP DATABASE [%1] TO DISK = '%2' WITH INIT, SKIP").arg(db, file)), nullptr, adExecuteNoRecords);
    Exec("INSERT INTO T VALUES (2)");
    const auto catalog = [&](const QString& name) {
        tv::ado::ConnectionString cs(ConnectionString());
        cs.Set(QStringLiteral("Initial Catalog"), name);
        return cs;
    };
    const QStringList bystanders = {db + QStringLiteral("_restoring"), db + QStringLiteral("_replaced")};
    for (const QString& name : bystanders) {
        tv::ado::CreateDatabase(catalog(name));
        OpenBeside(c, name)->Execute(_bstr_t("CREATE TABLE MINE (K int NOT NULL)"), nullptr, adExecuteNoRecords);
        OpenBeside(c, name)->Execute(_bstr_t("INSERT INTO MINE VALUES (7)"), nullptr, adExecuteNoRecords);
    }
    _ConnectionPtr admin = OpenBeside(c, bystanders[0]);  // the restore runs from beside the database
    c->Close();
    const auto names = [&] {
        QStringList found;
        for (_RecordsetPtr rs = Query(admin, QStringLiteral("SELECT name FROM sysdatabases WHERE name LIKE '%1%' ORDER BY name").arg(db)); !rs->GetEOF(); rs->MoveNext())
            found << Text(rs, 0);
        return found;
    };
    const auto rows = [&](const QString& name) { return Text(Query(OpenBeside(admin, name), "SELECT COUNT(*) FROM T"), 0); };
    const QStringList databases = names();
    const QString over = QStringLiteral("RESTORE DATABASE [%1] FROM DISK = '%2' WITH REPLACE").arg(db, file);

    using tv::ado::RestoreStep;
    for (const RestoreStep failing : {RestoreStep::MoveOldAside, RestoreStep::MoveNewIn}) {
        SCOPED_TRACE(static_cast<int>(failing));
        tv::ado::SetRestoreFaultHook([&](RestoreStep step, const QString&) { return step == failing; });
        const auto [hr, text] = ErrorOf(admin, over);
        EXPECT_EQ(AdoHr::ErrorsInCommand, hr);
        EXPECT_TRUE(text.startsWith(QStringLiteral("RESTORE of database '%1' failed").arg(db))) << text.toStdString();
        EXPECT_EQ(QStringLiteral("2"), rows(db)) << "the database is the old one, whole";
        EXPECT_EQ(databases, names()) << "nothing is left beside it";
    }

    // the old database cannot come back either: the error says where it is kept
    tv::ado::SetRestoreFaultHook([](RestoreStep step, const QString&) { return step != RestoreStep::MoveOldAside; });
    const auto [hr, text] = ErrorOf(admin, over);
    EXPECT_EQ(AdoHr::ErrorsInCommand, hr);
    const QString kept = db + QStringLiteral("_replaced2");
    EXPECT_TRUE(text.contains(QStringLiteral("kept as '%1'").arg(kept))) << text.toStdString();
    EXPECT_EQ(QStringLiteral("2"), rows(kept));

    // a session that opens the restored copy before it takes the name does not stop it
    _ConnectionPtr early;
    tv::ado::SetRestoreFaultHook([&](RestoreStep step, const QString& name) {
        if (step == RestoreStep::MoveNewIn)
            early = OpenBeside(admin, name);
        return false;
    });
    EXPECT_EQ(S_OK, ErrorOf(admin, over).first);
    tv::ado::SetRestoreFaultHook({});
    EXPECT_TRUE(early != nullptr);
    EXPECT_EQ(QStringLiteral("1"), rows(db)) << "the backed-up rows";
    tv::ado::DropDatabase(catalog(kept));
    EXPECT_EQ(databases, names());
    for (const QString& name : bystanders)
        EXPECT_EQ(QStringLiteral("7"), Text(Query(OpenBeside(admin, name), "SELECT K FROM MINE"), 0)) << name.toStdString();
    admin->Close();
    for (const QString& name : bystanders)
        tv::ado::DropDatabase(catalog(name));
    tv::SetDriveRoot(u'C', QString());
}

TEST_P(AdoServer, BackupAndRestoreRefuseWhatSqlServerRefuses)
{
    QTemporaryDir drive;
    tv::SetDriveRoot(u'C', drive.path());
    Exec("CREATE TABLE T (A int)");
    _ConnectionPtr c = Connection();
    const QString db = c->GetDefaultDatabase().qt();
    const QString file = QStringLiteral("C:\\%1.dat").arg(db);
    c->Execute(_bstr_t(QStringLiteral("BACKUP DATABASE %1 TO DISK = '%2' WITH INIT").arg(db, file)), nullptr, adExecuteNoRecords);
    QFile garbage(drive.filePath(QStringLiteral("BAD.dat")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a backup at all");
    garbage.close();
    const QString other = db + QStringLiteral("_x");
    const struct {
        QString sql;
        const char* begins;
    } cases[] = {
        {QStringLiteral("BACKUP DATABASE %1 TO DISK = 'C:\\NoSuchDir\\x.dat' WITH INIT, SKIP").arg(db), "Cannot open backup device"},
        {QStringLiteral("BACKUP DATABASE %1 TO DISK = 'C:\\x.dat'").arg(other), "Could not locate entry in sysdatabases"},
        {QStringLiteral("RESTORE DATABASE %1 FROM DISK = 'C:\\BAD.dat' WITH REPLACE").arg(other), "The media family"},
        {QStringLiteral("RESTORE FILELISTONLY FROM DISK = 'C:\\missing.dat'"), "Cannot open backup device"},
        {QStringLiteral("RESTORE DATABASE %1 FROM DISK = '%2' WITH RECOVERY, MOVE 'Shop_Data' TO 'C:\\%1.mdf'").arg(other, file), "Logical file 'Shop_Data'"},
        {QStringLiteral("RESTORE DATABASE %1 FROM DISK = '%2' WITH RECOVERY, MOVE '%3_Data' TO 'C:\\N.mdf', MOVE '%3_Log' TO 'C:\\N.mdf'").arg(other, file, db),
         "File 'C:\\N.mdf' is claimed by"},
        {QStringLiteral("RESTORE DATABASE %1 FROM TAPE = '%2'").arg(other, file), "Incorrect syntax"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql.toStdString());
        const auto [hr, text] = ErrorOf(c, k.sql);
        EXPECT_EQ(AdoHr::ErrorsInCommand, hr);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(k.begins))) << text.toStdString();
    }
    EXPECT_EQ(0, Query(c, QStringLiteral("SELECT * FROM SYSDATABASES WHERE NAME = '%1'").arg(other))->GetRecordCount());  // nothing half made
    tv::SetDriveRoot(u'C', QString());
}

TEST_P(AdoServer, IsolationLevelReachesTheBackend)
{
    _ConnectionPtr c = Connection();
    EXPECT_EQ(adXactReadCommitted, c->GetIsolationLevel());
    try {
        c->PutIsolationLevel(static_cast<IsolationLevelEnum>(12345));
        ADD_FAILURE() << "accepted a level ADO does not have";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::InvalidArgument, e.Error());
    }
    EXPECT_EQ(adXactReadCommitted, c->GetIsolationLevel());
    c->PutIsolationLevel(adXactSerializable);
    c->BeginTrans();
    if (IsPostgres()) {
        EXPECT_EQ(QStringLiteral("serializable"), PgSetting(c, "transaction_isolation"));
    }
    c->CommitTrans();
    c->PutIsolationLevel(adXactReadCommitted);
    c->BeginTrans();
    if (IsPostgres()) {
        EXPECT_EQ(QStringLiteral("read committed"), PgSetting(c, "transaction_isolation"));
    }
    c->RollbackTrans();
}

TEST_P(AdoServer, ConnectionStringReadBackOpensAnotherConnection)
{
    _ConnectionPtr c = Connection();
    const QString readBack = c->GetConnectionString().qt();
    EXPECT_FALSE(readBack.contains(QLatin1String("Password"), Qt::CaseInsensitive));
    _ConnectionPtr second = OpenBeside(c, c->GetDefaultDatabase().qt());
    EXPECT_EQ(adStateOpen, second->GetState());
    if (!IsPostgres())
        return;
    _ConnectionPtr wrong;
    wrong.CreateInstance();
    try {
        wrong->Open(_bstr_t(readBack + QStringLiteral(";Password=wrong-one")), _bstr_t(), _bstr_t(), 0);
        ADD_FAILURE() << "a wrong password was replaced by the kept one";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::AuthFailed, e.Error());
    }
}

TEST_P(AdoServer, BatchesRunWholeAndHandOnTheirResultSets)
{
    Exec("CREATE TABLE T (A int NOT NULL, B varchar(10) NULL)");
    _ConnectionPtr c = Connection();
    c->PutCursorLocation(adUseClient);
    _CommandPtr cmd = TextCommand(c, "INSERT INTO T VALUES (?, 'a;b'); INSERT INTO T VALUES (2, ?);\n"
                                     "SELECT A, B FROM T WHERE A >= ? ORDER BY A; UPDATE T SET A = A * 10; SELECT COUNT(*) AS N FROM T;");
    for (const _variant_t& v : {_variant_t(1L), _variant_t("x"), _variant_t(2L)})
        cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("p"), v.vt == VT_BSTR ? adVarChar : adInteger, adParamInput, 10, v));
    _RecordsetPtr first = cmd->Execute(nullptr, nullptr, adCmdText);
    ASSERT_EQ(1, first->GetRecordCount());
    EXPECT_EQ(QStringLiteral("x"), Text(first, 1));
    EXPECT_EQ(2, Query(c, "SELECT * FROM T WHERE A > 5")->GetRecordCount());  // the UPDATE ran already
    _RecordsetPtr second = first->NextRecordset(nullptr);
    ASSERT_TRUE(second != nullptr);
    EXPECT_EQ(QStringLiteral("2"), Text(second, 0));
    EXPECT_TRUE(second->NextRecordset(nullptr) == nullptr);
    EXPECT_EQ(QStringLiteral("a;b"), Text(Query(c, "SELECT B FROM T WHERE A = 10"), 0));
}

TEST_P(AdoServer, ConditionalStatementsRunOnTheirQuery)
{
    Exec("CREATE TABLE TV_Import (A int NOT NULL)");
    _ConnectionPtr c = Connection();
    const QString dropImport = QStringLiteral("IF EXISTS (SELECT * FROM dbo.sysobjects WHERE name = 'TV_IMPORT' AND xtype = 'U') DROP TABLE TV_Import");
    EXPECT_EQ(S_OK, ErrorOf(c, dropImport).first);
    EXPECT_EQ(0, Query(c, "SELECT * FROM SYSOBJECTS WHERE NAME = 'TV_Import'")->GetRecordCount());
    EXPECT_EQ(S_OK, ErrorOf(c, dropImport).first);  // nothing to drop: nothing runs

    Exec("CREATE TABLE T (A int NOT NULL)");
    _CommandPtr cmd = TextCommand(c, "IF NOT EXISTS (SELECT * FROM T WHERE A = ?) INSERT INTO T VALUES (?)");
    cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("a"), adInteger, adParamInput, 4, _variant_t(7L)));
    cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("b"), adInteger, adParamInput, 4, _variant_t(7L)));
    cmd->Execute(nullptr, nullptr, adExecuteNoRecords);
    cmd->Execute(nullptr, nullptr, adExecuteNoRecords);
    EXPECT_EQ(1, Query(c, "SELECT * FROM T")->GetRecordCount());
}

TEST_P(AdoServer, ServerNameDatabaseNameAndTextJoins)
{
    Exec("CREATE TABLE STO_ETA (NAME varchar(10) NOT NULL, K varchar(5) NULL, N int NULL)");
    Exec("INSERT INTO STO_ETA (NAME, K, N) VALUES ('5', 'ab', 4)");
    _ConnectionPtr c = Connection();
    c->PutCursorLocation(adUseClient);
    _RecordsetPtr info = Query(c, "SELECT TOP 1 @@SPID PID, @@SERVERNAME+'.'+DB_NAME() SRV_DB FROM DBO.STO_ETA WHERE NAME = '5'");
    ASSERT_EQ(1, info->GetRecordCount());
    EXPECT_GT(Text(info, 0).toLong(), 0);
    const QString srvDb = Text(info, 1);
    EXPECT_TRUE(srvDb.endsWith(QChar(u'.') + c->GetDefaultDatabase().qt())) << srvDb.toStdString();
    EXPECT_GT(srvDb.size(), c->GetDefaultDatabase().length() + 1);

    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"K + ' ' + K", "ab ab"},
        {"'[' + K + ']'", "[ab]"},
        {"NULL + 'x'", "<null>"},
        {"'x' + NULL", "<null>"},
        {"N + 1", "5"},
        {"'1' + 2", "3"},
        {"'a+b' + '+'", "a+b+"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(QString::fromUtf8(k.value), Text(Query(c, QStringLiteral("SELECT %1 AS V FROM STO_ETA").arg(QLatin1String(k.expression))), 0)) << k.expression;
}

TEST_P(AdoServer, IdentityKeepsItsNumbersInAnyOrderOfTheColumnClauses)
{
    const char* const columns[] = {
        "ID int IDENTITY(1,1) NOT NULL PRIMARY KEY",
        "ID int NOT NULL IDENTITY(1,1) PRIMARY KEY",
        "ID int IDENTITY(1,1) PRIMARY KEY NOT NULL",
        "ID int NOT NULL PRIMARY KEY IDENTITY(1,1)",
        "ID int IDENTITY(1,1) NOT NULL CONSTRAINT PK_T PRIMARY KEY CLUSTERED",
        "ID int IDENTITY NOT NULL PRIMARY KEY NONCLUSTERED",
    };
    _ConnectionPtr c = Connection();
    for (const char* column : columns) {
        Exec(QStringLiteral("CREATE TABLE T (%1, V varchar(10) NULL DEFAULT 'x  y')").arg(QLatin1String(column)));
        Exec("INSERT INTO T (V) VALUES ('a')");
        Exec("INSERT INTO T (V) VALUES ('b')");
        Exec("INSERT INTO T DEFAULT VALUES");
        _RecordsetPtr rs = Query(c, "SELECT ID, V FROM T ORDER BY ID");
        QStringList seen;
        for (; !rs->GetEOF(); rs->MoveNext())
            seen << Text(rs, 0) + QChar(u':') + Text(rs, 1);
        EXPECT_EQ(QStringLiteral("1:a 2:b 3:x  y"), seen.join(QChar(u' '))) << column;
        Exec("DROP TABLE T");
    }
}

TEST_P(AdoServer, DefaultsAddedByALineSeparatedBatchApplyToLaterRows)
{
    _ConnectionPtr c = Connection();
    for (const char* table : {"#TMP_KIN", "dbo.KIN"}) {
        const QString t = QString::fromLatin1(table);
        ASSERT_EQ(S_OK, ErrorOf(c, QStringLiteral("CREATE TABLE %1 (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, A INT NOT NULL, B VARCHAR(10) NULL, "
                                                  "D DATETIME NULL, E decimal(18, 2) NULL)").arg(t)).first);
        ASSERT_EQ(S_OK, ErrorOf(c, QStringLiteral("INSERT INTO %1 (A, B) VALUES (5, 'before')").arg(t)).first);
        const QString batch = QStringLiteral("ALTER TABLE %1 WITH NOCHECK ADD CONSTRAINT DF_TMP_KIN_A DEFAULT ((0)) FOR A \n"
                                             "ALTER TABLE %1 WITH NOCHECK ADD CONSTRAINT DF_TMP_KIN_B DEFAULT ('x;y') FOR B \n"
                                             "ALTER TABLE %1 WITH NOCHECK ADD CONSTRAINT DF_TMP_KIN_D DEFAULT (getdate()) FOR D \n"
                                             "ALTER TABLE %1 ADD CONSTRAINT DF_TMP_KIN_E DEFAULT (1.5) FOR E \n")
                                  .arg(t);
        const auto error = ErrorOf(c, batch);
        ASSERT_EQ(S_OK, error.first) << table << ": " << error.second.toStdString();
        ASSERT_EQ(S_OK, ErrorOf(c, QStringLiteral("INSERT INTO %1 (E) VALUES (2)").arg(t)).first);
        ASSERT_EQ(S_OK, ErrorOf(c, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)).first);
        _RecordsetPtr rs = Query(c, QStringLiteral("SELECT ID, A, B, E, CASE WHEN D IS NULL THEN 'no' ELSE 'yes' END FROM %1 ORDER BY ID").arg(t));
        QStringList seen;
        for (; !rs->GetEOF(); rs->MoveNext())
            seen << QStringList{Text(rs, 0), Text(rs, 1), Text(rs, 2), Text(rs, 3), Text(rs, 4)}.join(QChar(u'/'));
        EXPECT_EQ("1/5/before/<null>/no 2/0/x;y/2.00/yes 3/0/x;y/1.50/yes", seen.join(QChar(u' ')).toStdString()) << table;
    }
    EXPECT_NE(S_OK, ErrorOf(c, "ALTER TABLE dbo.KIN ADD CONSTRAINT DF_X DEFAULT (0) FOR NOSUCH").first);
    EXPECT_NE(S_OK, ErrorOf(c, "ALTER TABLE NOSUCH ADD CONSTRAINT DF_X DEFAULT (0) FOR A").first);
    EXPECT_EQ(QStringLiteral("3"), Text(Query(c, "SELECT COUNT(*) FROM dbo.KIN"), 0));  // the table is still whole
}

TV_INSTANTIATE_BACKENDS(AdoServer);

TEST(AdoBridge, TrimsTextComparisonsButNotAssignments)
{
    tv::ado::BridgeContext ctx;
    ctx.columnKind = [](const QString& column) { return column.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ? 0 : 1; };
    const struct {
        const char* tsql;
        const char* pg;
    } cases[] = {
        {"UPDATE T SET K = ?, C = 'x' WHERE K = ? AND N = ?", "UPDATE T SET K = ?, C = 'x' WHERE rtrim(K) = rtrim(?) AND N = ?"},
        {"SELECT * FROM dbo.T t WHERE t.K<>'a ' OR t.K >= ?", "SELECT * FROM dbo.T t WHERE rtrim(t.K) <> rtrim('a ') OR rtrim(t.K) >= rtrim(?)"},
        {"SELECT * FROM T WHERE K = C AND K = 5", "SELECT * FROM T WHERE rtrim(K) = rtrim(C) AND K = 5"},
        {"SELECT * FROM T WHERE ISNULL(K, '') IN ('a ', ?) AND N IN (1, 2)",
         "SELECT * FROM T WHERE rtrim(CAST(COALESCE(K, '') AS dbo.tv_ci_char)) IN (rtrim('a '), rtrim(?)) AND N IN (1, 2)"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(QString::fromLatin1(k.pg), tv::ado::RewriteTsql(QString::fromLatin1(k.tsql), BackendKind::PostgreSQL, ctx).sql) << k.tsql;
    EXPECT_EQ(QStringLiteral("UPDATE T SET K = ? WHERE K = ?"), tv::ado::RewriteTsql(QStringLiteral("UPDATE T SET K = ? WHERE K = ?"), BackendKind::SQLite, ctx).sql);
}

TEST(AdoBridge, LineSeparatedDefinitionsSplitWhereANewStatementStarts)
{
    const struct {
        const char* batch;
        int statements;
    } cases[] = {
        {"ALTER TABLE T ADD CONSTRAINT D1 DEFAULT (0) FOR A \nALTER TABLE T ADD CONSTRAINT D2 DEFAULT (1) FOR B \n", 2},
        {"CREATE TABLE T (A int)\nINSERT INTO T VALUES (1)\nDROP TABLE U", 3},
        {"CREATE PROCEDURE P AS\nINSERT INTO T VALUES (1)\nDROP TABLE U", 1},
        {"ALTER TABLE T ADD CONSTRAINT F FOREIGN KEY (A) REFERENCES U (A)\nON DELETE CASCADE\nON UPDATE CASCADE", 1},
        {"ALTER TABLE T\nALTER COLUMN A int NULL", 1},
        {"INSERT INTO T (A)\nSELECT A FROM U\nINSERT INTO T VALUES (1)", 1},
        {"IF NOT EXISTS (SELECT * FROM T)\nCREATE TABLE T (A int)", 1},
        {"CREATE TABLE T (A varchar(9) DEFAULT '\nALTER TABLE')", 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(static_cast<size_t>(k.statements), tv::ado::SplitBatch(QString::fromLatin1(k.batch)).size()) << k.batch;

    const tv::ado::BridgeContext ctx;
    const char* const tsql = "ALTER TABLE dbo.[T] WITH NOCHECK ADD CONSTRAINT DF_T_A DEFAULT getdate() FOR [A] ";
    EXPECT_EQ(QStringLiteral("ALTER TABLE dbo.T ALTER COLUMN A SET DEFAULT (LOCALTIMESTAMP(3))"),
              tv::ado::RewriteTsql(QString::fromLatin1(tsql), BackendKind::PostgreSQL, ctx).sql);
    bool had = false;
    EXPECT_EQ(QStringLiteral("CREATE TABLE T (A int NOT NULL DEFAULT (0), B varchar(5) DEFAULT 'a,b')"),
              tv::ado::WithColumnDefault(QStringLiteral("CREATE TABLE T (A int NOT NULL, B varchar(5) DEFAULT 'a,b')"), QStringLiteral("a"),
                                         QStringLiteral("(0)"), had));
    EXPECT_TRUE(tv::ado::WithColumnDefault(QStringLiteral("CREATE TABLE T (A int, B varchar(5) DEFAULT 'a,b')"), QStringLiteral("B"), QStringLiteral("(0)"), had)
                    .isEmpty());
    EXPECT_TRUE(had);
}

TEST(AdoBridge, ServerNameDatabaseNameAndTextJoins)
{
    tv::ado::BridgeContext ctx;
    ctx.serverName = QStringLiteral("SRV'1");
    ctx.database = QStringLiteral("ETAIR");
    ctx.spid = 52;
    const char* const tsql = "SELECT TOP 1 @@SPID PID, @@SERVERNAME+'.'+DB_NAME() SRV_DB FROM DBO.STO_ETA WHERE NAME = '5'";
    EXPECT_EQ(QStringLiteral("SELECT 52 PID, 'SRV''1'||'.'||'ETAIR' SRV_DB FROM STO_ETA WHERE NAME = '5' LIMIT 1"),
              tv::ado::RewriteTsql(QString::fromLatin1(tsql), BackendKind::SQLite, ctx).sql);
    const struct {
        const char* tsql;
        const char* sqlite;
    } cases[] = {
        {"SELECT A + 'x', 'x' + A, 1 + A, A + B, '1' + 2, (A) + 'x', + 'x'", "SELECT A || 'x', 'x' || A, 1 + A, A + B, tv_add(tv_cast('1', 60000, 0), 2, 60000), (A) || 'x', + 'x'"},
        {"SELECT DB_NAME(5) + 1", "SELECT DB_NAME(5) + 1"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(std::string(k.sqlite), tv::ado::RewriteTsql(QString::fromLatin1(k.tsql), BackendKind::SQLite, ctx).sql.toStdString()) << k.tsql;
}

} // namespace
