#include "tests/support/DbFixture.h"

#include "tvframelib/data/FrameworkSchema.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace tv::test {

namespace {
std::atomic<int> g_serial{0};

void Drop(const QString& connectionString)
{
    try {
        tv::ado::DropDatabase(tv::ado::ConnectionString(connectionString));
    } catch (const _com_error& e) {
        ADD_FAILURE() << "cannot drop a test database: " << e.Description().qt().toStdString();
    }
}
} // namespace

void FrameworkDbTest::SetUp()
{
    if (IsPostgres() && !PostgresAvailable())
        GTEST_SKIP() << "PostgreSQL half skipped: TV_PG_HOST is not set (scripts/pg-cluster start provides a server)";
    tv::data::RegisterFrameworkProcedures();
    m_dir = std::make_unique<QTemporaryDir>();
    const QString stem = QStringLiteral("tvfw_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_serial);
    m_companyName = stem + QStringLiteral("_co");
    m_rootString = AdoConnectionString(Kind(), stem + QStringLiteral("_root"), m_dir->path());
    m_companyString = AdoConnectionString(Kind(), m_companyName, m_dir->path());
    try {
        tv::ado::CreateDatabase(tv::ado::ConnectionString(m_rootString));
        m_rootCreated = true;
        tv::ado::CreateDatabase(tv::ado::ConnectionString(m_companyString));
        m_companyCreated = true;
        m_root = Open(m_rootString);
        m_company = Open(m_companyString);
        tv::data::RunSchemaScript(m_root, tv::data::RootSchemaScript());
        tv::data::RunSchemaScript(m_company, tv::data::CompanySchemaScript());
    } catch (const _com_error& e) {
        FAIL() << "cannot build the test databases: " << e.Description().qt().toStdString();
    }
    FillRoot();
    FillCompany();
}

void FrameworkDbTest::TearDown()
{
    for (_ConnectionPtr* c : {&m_root, &m_company}) {
        if (*c && (*c)->GetState() == adStateOpen)
            (*c)->Close();
        c->Release();
    }
    if (m_rootCreated)
        Drop(m_rootString);
    if (m_companyCreated)
        Drop(m_companyString);
}

_ConnectionPtr FrameworkDbTest::Open(const QString& connectionString)
{
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(connectionString), _bstr_t(), _bstr_t(), 0);
    return c;
}

_ConnectionPtr FrameworkDbTest::RootConnection()
{
    return Open(m_rootString);
}

_ConnectionPtr FrameworkDbTest::CompanyConnection()
{
    return Open(m_companyString);
}

void FrameworkDbTest::Exec(const _ConnectionPtr& connection, const QString& tsql)
{
    try {
        connection->Execute(_bstr_t(tsql), nullptr, adExecuteNoRecords);
    } catch (const _com_error& e) {
        ADD_FAILURE() << "statement failed: " << tsql.toStdString() << "\n  " << e.Description().qt().toStdString();
    }
}

QString FrameworkDbTest::Query(const _ConnectionPtr& connection, const QString& tsql)
{
    try {
        _RecordsetPtr rs = connection->Execute(_bstr_t(tsql), nullptr, adCmdText);
        if (rs->GetState() != adStateOpen || rs->GetEOF())
            return QString();
        const _variant_t v = rs->GetFields()->ItemAt(0)->GetValue();
        if (v.IsNullOrEmpty())
            return QString();
        _variant_t t;
        t.ChangeType(VT_BSTR, &v);
        return t.BstrText();
    } catch (const _com_error& e) {
        ADD_FAILURE() << "query failed: " << tsql.toStdString() << "\n  " << e.Description().qt().toStdString();
        return QString();
    }
}

void FrameworkDbTest::ExecRoot(const QString& tsql) { Exec(m_root, tsql); }
QString FrameworkDbTest::QueryRoot(const QString& tsql) { return Query(m_root, tsql); }

_ConnectionPtr FrameworkDbTest::FixtureCompany()
{
    if (!m_company || m_company->GetState() != adStateOpen)
        m_company = Open(m_companyString);
    return m_company;
}

void FrameworkDbTest::ExecCompany(const QString& tsql) { Exec(FixtureCompany(), tsql); }
QString FrameworkDbTest::QueryCompany(const QString& tsql) { return Query(FixtureCompany(), tsql); }

void FrameworkDbTest::CloseCompanyConnection()
{
    if (m_company && m_company->GetState() == adStateOpen)
        m_company->Close();
}

void FrameworkDbTest::FillRoot()
{
    const QString companyConn = tv::ado::ConnectionString::Masked(m_companyString).replace(QLatin1String("Password=***"), QString());
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_DOY (KPP_DOY, PER_DOY, KOD_DOY_TAX) VALUES ('Α001', 'ΔΟΥ Α'' Αθηνών', '1101')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.ETEREIES (Kodikos, Epon, AFM, KPP_DOY, ConnStr, Xrhsh) VALUES ('ΦΑΡΜ01', 'Φαρμακείο Παπαδόπουλου', "
                            "'123456783', 'Α001', '%1', '2026')")
                 .arg(QString(companyConn).replace(u'\'', QLatin1String("''"))));
    ExecRoot(QStringLiteral("INSERT INTO dbo.ETEREIES (Kodikos, Epon, AFM, KPP_DOY, Xrhsh) VALUES ('ΦΑΡΜ02', 'Φαρμακείο Αλεξίου', '100000090', 'Α001', '2026')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.LANGUAGES (LangCode, LangName) VALUES (1253, 'Ελληνικά')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.USER_GROUPS (UsrGrpCode, Descr, FL_REMOTE) VALUES ('ADM', 'Διαχειριστές', '0')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.USERS (UserName, Eponymia, UsrGrpCode, LangCode) VALUES ('admin', 'Διαχειριστής', 'ADM', 1253)"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.USERS (UserName, Eponymia, UsrGrpCode, LangCode) VALUES ('μαρία', 'Μαρία Οικονόμου', 'ADM', 1253)"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt) VALUES (1253, 'GENERAL', 178, '178, Ο κωδικός δεν βρέθηκε')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt) VALUES (1253, 'GENERAL', 60, 'ΝνNn')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_YPOSYS (APP_TYPE, KPP_YPOSYS, PER_YPOSYS, RESOURCE_ID, TAXINOM, FL_ACTIVE, DEF_APO_CODE, DEF_KOD_ETA) "
                            "VALUES (0, 1, 'Αποθήκη', 501, 1, '1', 'ΑΠΟ', 'ΦΑΡΜ01')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_YPOSYS (APP_TYPE, KPP_YPOSYS, PER_YPOSYS, RESOURCE_ID, TAXINOM, FL_ACTIVE) VALUES (0, 2, 'Πωλήσεις', 502, 2, '1')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_YPOSYS_KATHG (APP_TYPE, RESOURCE_ID, MENU_ID, PER_YPO_KATHG, DEF_CODE) VALUES (0, 501, '33920', 'Είδη', 'Α')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_YPOSYS_KATHG (APP_TYPE, RESOURCE_ID, MENU_ID, PER_YPO_KATHG, DEF_CODE) VALUES (0, 501, '33921', 'Κινήσεις', 'Β')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.PP_YPOSYS_KATHG (APP_TYPE, RESOURCE_ID, MENU_ID, PER_YPO_KATHG, DEF_CODE) VALUES (0, 502, '34000', 'Τιμολόγια', 'Γ')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('9INST_DATABASE', 'C:\\TARVO\\DATA', 'Φάκελος βάσεων')"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('AHME_DHM_CONV_MDB', '20260101', 'Ημερομηνία μετατροπής')"));
}

void FrameworkDbTest::FillCompany()
{
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('30EKT_VB_KOD_ETAIR', 'ΦΑΡΜ01', 'Κωδικός εταιρίας')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('9BKP_SLICE_SZ', '1440', 'Μέγεθος τεμαχίου')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('2XLS_DO_PREVIEW', '1', 'Προεπισκόπηση')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('5KOD_ETA_DEF', NULL, 'Εταιρία')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('AHME_PERIGR', 'Ημερομηνία', 'Περιγραφή με ελληνικά')"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.PP_XEN_NOM (KPP_XEN_NOM, DEKAD_AXIA, DEKAD_TIM_MON) VALUES ('EUR', 2, 5)"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.PP_XEN_NOM (KPP_XEN_NOM, DEKAD_AXIA, DEKAD_TIM_MON) VALUES ('USD', 2, 4)"));
    ExecCompany(QStringLiteral("INSERT INTO dbo.TV_CLASSES (CLASS_NAME, CLASS_FLAG) VALUES ('CΠελάτες', '1')"));
}

} // namespace tv::test
