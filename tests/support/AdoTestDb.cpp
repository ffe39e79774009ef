#include "tests/support/AdoTestDb.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace tv::test {

namespace {
std::atomic<int> g_serial{0};
}

bool PostgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("TV_PG_HOST");
}

QString AdoConnectionString(tv::ado::BackendKind kind, const QString& name, const QString& folder)
{
    if (kind == tv::ado::BackendKind::SQLite)
        return QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=%2").arg(folder, name);
    return QStringLiteral("Provider=SQLOLEDB;Backend=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(qEnvironmentVariable("TV_PG_HOST"), qEnvironmentVariable("TV_PG_PORT", QStringLiteral("5432")), name,
             qEnvironmentVariable("TV_PG_USER"), qEnvironmentVariable("TV_PG_PASSWORD"));
}

_RecordsetPtr AdoBackendTest::OpenQuery(_ConnectionPtr c, const QString& sql, CursorTypeEnum cursor, LockTypeEnum lock)
{
    _RecordsetPtr rs;
    rs.CreateInstance();
    if (cursor == adOpenForwardOnly)
        rs->PutCursorLocation(adUseServer);
    rs->Open(_variant_t(sql), c, cursor, lock, adCmdText);
    return rs;
}

QString AdoBackendTest::ValueText(const _variant_t& v)
{
    return v.IsNullOrEmpty() ? QStringLiteral("<null>") : static_cast<_bstr_t>(v).qt();
}

std::string BackendName(const ::testing::TestParamInfo<tv::ado::BackendKind>& info)
{
    return info.param == tv::ado::BackendKind::SQLite ? "SQLite" : "PostgreSQL";
}

void AdoBackendTest::SetUp()
{
    if (IsPostgres() && !PostgresAvailable())
        GTEST_SKIP() << "PostgreSQL half skipped: TV_PG_HOST is not set (scripts/pg-cluster start provides a server)";
    m_dir = std::make_unique<QTemporaryDir>();
    const QString name = QStringLiteral("tvtest_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++g_serial)
                             .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(20).replace(u'/', u'_'))
                             .toLower();
    m_connectionString = AdoConnectionString(Kind(), name, m_dir->path());
    try {
        tv::ado::CreateDatabase(tv::ado::ConnectionString(m_connectionString));
        m_created = true;
        m_admin = Connection();
    } catch (const _com_error& e) {
        FAIL() << "cannot create the test database: " << e.Description().qt().toStdString();
    }
}

void AdoBackendTest::TearDown()
{
    if (m_admin && m_admin->GetState() == adStateOpen)
        m_admin->Close();
    m_admin.Release();
    if (!m_created)
        return;
    try {
        tv::ado::DropDatabase(tv::ado::ConnectionString(m_connectionString));
    } catch (const _com_error& e) {
        ADD_FAILURE() << "cannot drop the test database: " << e.Description().qt().toStdString();
    }
}

_ConnectionPtr AdoBackendTest::Connection()
{
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(m_connectionString), _bstr_t(), _bstr_t(), 0);
    return c;
}

void AdoBackendTest::Exec(const QString& tsql)
{
    try {
        m_admin->Execute(_bstr_t(tsql), nullptr, adExecuteNoRecords);
    } catch (const _com_error& e) {
        ADD_FAILURE() << "statement failed: " << tsql.toStdString() << "\n  " << e.Description().qt().toStdString();
    }
}

void AdoTableTest::SetUp()
{
    AdoBackendTest::SetUp();
    if (IsSkipped())
        return;
    Exec(QString::fromUtf8(m_createTable));
    connection = Connection();
}

void AdoTableTest::TearDown()
{
    connection.Release();
    AdoBackendTest::TearDown();
}

QStringList AdoTableTest::FirstColumn(const QString& sql)
{
    _RecordsetPtr rs = OpenQuery(connection, sql, adOpenStatic, adLockReadOnly);
    QStringList values;
    for (; !rs->GetEOF(); rs->MoveNext()) {
        const _variant_t v = rs->GetFields()->ItemAt(0)->GetValue();
        values << (v.vt == VT_DATE ? tv::ado::DateToQt(v.date).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : ValueText(v));
    }
    return values;
}

void AdoTableTest::AddRow(const QString& table, long id, const char* column, const _variant_t& value)
{
    _RecordsetPtr rs = OpenQuery(connection, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), adOpenStatic, adLockOptimistic);
    rs->AddNew();
    rs->GetFields()->GetItem(_variant_t(QStringLiteral("ID")))->PutValue(_variant_t(id));
    rs->GetFields()->GetItem(_variant_t(QString::fromUtf8(column)))->PutValue(value);
    rs->Update();
}

} // namespace tv::test
