// Databases for tests of the ADO layer and of everything built on it, on both back-ends.
//
//   class MyTest : public tv::test::AdoBackendTest {};
//   TEST_P(MyTest, Something) { Exec("CREATE TABLE T (A int)"); _ConnectionPtr c = Connection(); ... }
//   TV_INSTANTIATE_BACKENDS(MyTest);
//
// Each test gets a new, empty database: a SQLite file in a temporary folder, or a PostgreSQL
// database on the server named by TV_PG_HOST / TV_PG_PORT / TV_PG_USER / TV_PG_PASSWORD
// (scripts/pg-cluster starts one); it is dropped at the end of the test. Without TV_PG_HOST the
// PostgreSQL half is skipped with a message and the SQLite half runs.
#pragma once

#include "platform/ado/Ado.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <memory>

namespace tv::test {

// The connection string of a new database `name` on `kind` (SQLite: inside `folder`).
QString AdoConnectionString(tv::ado::BackendKind kind, const QString& name, const QString& folder);
// Whether a PostgreSQL server is configured for the tests.
bool PostgresAvailable();

class AdoBackendTest : public ::testing::TestWithParam<tv::ado::BackendKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    tv::ado::BackendKind Kind() const { return GetParam(); }
    bool IsPostgres() const { return GetParam() == tv::ado::BackendKind::PostgreSQL; }
    // The test database's connection string (with its password).
    QString ConnectionString() const { return m_connectionString; }
    // A new open connection to the test database.
    _ConnectionPtr Connection();
    // Runs T-SQL on a connection of the fixture; fails the test on an error.
    void Exec(const QString& tsql);
    // `sql` opened on `c` as a recordset of `cursor` and `lock` (a forward-only one with a
    // server cursor, any other with the connection's location); raises as Open.
    static _RecordsetPtr OpenQuery(_ConnectionPtr c, const QString& sql, CursorTypeEnum cursor, LockTypeEnum lock);
    // A value as text; "<null>" for NULL and empty.
    static QString ValueText(const _variant_t& v);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_connectionString;
    _ConnectionPtr m_admin;
    bool m_created = false;
};

// A test over one table made for it (`table`, the CREATE TABLE statement given to the
// constructor; its first column the whole-number key ID) and one connection kept open through
// the test.
class AdoTableTest : public AdoBackendTest {
protected:
    explicit AdoTableTest(const char* createTable) : m_createTable(createTable) {}
    void SetUp() override;
    void TearDown() override;
    // The first column of every row of `sql` as text (ValueText; a date "yyyy-mm-dd hh:mm:ss.zzz").
    QStringList FirstColumn(const QString& sql);
    // Adds the row (ID = id, column = value) to `table` through a recordset's AddNew and Update.
    void AddRow(const QString& table, long id, const char* column, const _variant_t& value);

    _ConnectionPtr connection;

private:
    const char* m_createTable;
};

std::string BackendName(const ::testing::TestParamInfo<tv::ado::BackendKind>& info);

} // namespace tv::test

#define TV_INSTANTIATE_BACKENDS(suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, suite,                                                                            \
                             ::testing::Values(tv::ado::BackendKind::SQLite, tv::ado::BackendKind::PostgreSQL), \
                             tv::test::BackendName)
