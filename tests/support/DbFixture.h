// A root database and a company database built from the framework's schema, on both back-ends,
// with a few rows of Greek data, for tests of the data facade and of everything built on it.
//
//   class MyTest : public tv::test::FrameworkDbTest {};
//   TEST_P(MyTest, Something) {
//       CGenData data;
//       data.SetConnectionPtr(CompanyConnection());
//       ...
//   }
//   TV_INSTANTIATE_BACKENDS(MyTest);
//
// Each test gets two new databases (SQLite files in a temporary folder, or PostgreSQL databases
// on the server named by TV_PG_HOST / TV_PG_PORT / TV_PG_USER / TV_PG_PASSWORD), dropped at the
// end of the test; without TV_PG_HOST the PostgreSQL half is skipped with a message. The
// framework's stored procedures are registered before the first connection opens.
//
// Rows (root): ETEREIES 'ΦΑΡΜ01' "Φαρμακείο Παπαδόπουλου" (its ConnStr is the company database's
// string without password) and 'ΦΑΡΜ02' "Φαρμακείο Αλεξίου"; PP_DOY 'Α001' "ΔΟΥ Α' Αθηνών";
// USER_GROUPS 'ADM' "Διαχειριστές"; USERS 'admin' and 'μαρία' (group ADM, language 1253);
// LANGUAGES 1253 "Ελληνικά"; zMessages_App (1253, 'GENERAL', 178) with prompt
// "178, Ο κωδικός δεν βρέθηκε" and (1253, 'GENERAL', 60) "ΝνNn"; PP_YPOSYS (0, 1) "Αποθήκη" with
// two PP_YPOSYS_KATHG menu rows and (0, 2) "Πωλήσεις" with one; STO_ETA 9INST_DATABASE and
// AHME_DHM_CONV_MDB.
// Rows (company): STO_ETA '30EKT_VB_KOD_ETAIR' = 'ΦΑΡΜ01', '9BKP_SLICE_SZ' = '1440',
// '2XLS_DO_PREVIEW' = '1', '5KOD_ETA_DEF' = NULL, 'AHME_PERIGR' = 'Ημερομηνία' (PERIGR
// "Περιγραφή με ελληνικά"); PP_XEN_NOM 'EUR' (2, 5) and 'USD' (2, 4); TV_CLASSES 'CΠελάτες'.
#pragma once

#include "tests/support/AdoTestDb.h"

namespace tv::test {

class FrameworkDbTest : public ::testing::TestWithParam<tv::ado::BackendKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    tv::ado::BackendKind Kind() const { return GetParam(); }
    bool IsPostgres() const { return GetParam() == tv::ado::BackendKind::PostgreSQL; }
    // Connection strings with their passwords (for opening, never for display).
    QString RootConnectionString() const { return m_rootString; }
    QString CompanyConnectionString() const { return m_companyString; }
    // The company database's name (its Initial Catalog).
    QString CompanyDatabaseName() const { return m_companyName; }
    // New open connections; the test fails when they cannot be opened.
    _ConnectionPtr RootConnection();
    _ConnectionPtr CompanyConnection();
    // Runs T-SQL on the fixture's own connection to that database; fails the test on an error.
    void ExecRoot(const QString& tsql);
    void ExecCompany(const QString& tsql);
    // The first column of the first row of a query on the fixture's connection ("" for none/NULL).
    QString QueryRoot(const QString& tsql);
    QString QueryCompany(const QString& tsql);
    // Closes the fixture's own connection to the company database, so that a restore over it
    // or its drop finds nobody else working in it; ExecCompany and QueryCompany open a new one
    // when they are next used.
    void CloseCompanyConnection();

private:
    static _ConnectionPtr Open(const QString& connectionString);
    static void Exec(const _ConnectionPtr& connection, const QString& tsql);
    static QString Query(const _ConnectionPtr& connection, const QString& tsql);
    void FillRoot();
    void FillCompany();
    // The fixture's company connection, opened again after CloseCompanyConnection.
    _ConnectionPtr FixtureCompany();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_rootString;
    QString m_companyString;
    QString m_companyName;
    _ConnectionPtr m_root;
    _ConnectionPtr m_company;
    bool m_rootCreated = false;
    bool m_companyCreated = false;
};

} // namespace tv::test
