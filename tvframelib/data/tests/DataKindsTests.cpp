// Database kinds, stored-procedure support and SQL adaptation.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/GenData.h"

namespace {

_ConnectionPtr Reporting(const char* dbms, const char* provider = "sqloledb.dll", const char* driver = nullptr)
{
    _ConnectionPtr c;
    c.CreateInstance();
    tv::ado::SetReportedProperty(*c, "DBMS Name", _variant_t(dbms));
    tv::ado::SetReportedProperty(*c, "Provider Name", _variant_t(provider));
    if (driver)
        tv::ado::SetReportedProperty(*c, "Driver Name", _variant_t(driver));
    return c;
}

TEST(DataKinds, RecognisedFromProviderProperties)
{
    const struct {
        const char* dbms;
        const char* provider;
        const char* driver;
        int kind;
    } cases[] = {
        {"Microsoft SQL Server", "sqloledb.dll", nullptr, 5},
        {"microsoft sql server", "sqloledb.dll", nullptr, 5},
        {"MS SQL Server", "x.dll", nullptr, 4},
        {"SQL Server", "MSDASQL.DLL", "SQLSRV32.DLL", 256},
        {"Microsoft SQL Server", "MSDASQL.DLL", "ODBCJT32.DLL", 32},  // the driver file wins
        {"MS Jet", "msjetoledb40.dll", nullptr, 32},
        {"Oracle", "msdaora.dll", nullptr, 16},
        {"DB2/NT", "x.dll", nullptr, 9},
        {"Something", "IBMDADB2.DLL", nullptr, 9},
        {"DB2 UDB for iSeries", "x.dll", nullptr, 11},
        {"Sybase SQL Anywhere", "x.dll", nullptr, 64},
        {"Adaptive Server Anywhere", "x.dll", nullptr, 128},
        {"Microsoft SQL Server 2000", "x.dll", nullptr, 0},  // whole texts only
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dbms);
        EXPECT_EQ(k.kind, CGenData::GetTypeDB(Reporting(k.dbms, k.provider, k.driver)));
    }
    EXPECT_EQ(0, CGenData::GetTypeDB(_ConnectionPtr()));
}

TEST(DataKinds, MissingPropertyGivesNoKind)
{
    _ConnectionPtr c = Reporting("Microsoft SQL Server", "MSDASQL.DLL");  // no "Driver Name" property
    EXPECT_EQ(0, CGenData::GetTypeDB(c));
}

TEST(DataKinds, ProcedureSupport)
{
    const int proc1[] = {4, 5, 64, 128, 256};
    for (int k : proc1)
        EXPECT_EQ(CGenData::ProcSqlServer, CGenData::GetProcSupport(static_cast<CADOTypes::DBTypeEnum>(k))) << k;
    EXPECT_EQ(CGenData::ProcOracle, CGenData::GetProcSupport(CADOTypes::dbtOracle));
    for (int k : {0, 9, 11, 32, 512})
        EXPECT_EQ(CGenData::ProcNone, CGenData::GetProcSupport(static_cast<CADOTypes::DBTypeEnum>(k))) << k;
    EXPECT_EQ(CGenData::ProcSqlServer, CGenData::GetProcSupport(Reporting("Microsoft SQL Server")));
}

TEST(DataKinds, ConvertSqlCmdRewritesForEveryKindButSqlServer)
{
    const struct {
        int kind;
        const char* in;
        const char* out;
        BOOL result;
    } cases[] = {
        {5, "SELECT * FROM dbo.T WITH (NOLOCK)", "SELECT * FROM dbo.T WITH (NOLOCK)", TRUE},
        {4, "SELECT * FROM [dbo].T", "SELECT * FROM [dbo].T", TRUE},
        {256, "SELECT * FROM dbo.T WITH(NOLOCK)", "SELECT * FROM T  ", TRUE},
        {16, "SELECT * FROM dbo.T WITH (NOLOCK)", "SELECT * FROM T  ", TRUE},
        {16, "SELECT * FROM Dbo.T with (nolock)", "SELECT * FROM Dbo.T with (nolock)", TRUE},
        {32, "SELECT 'dbo.x' FROM [DBO].T, DBO.U", "SELECT 'x' FROM T, U", TRUE},
        {0, "SELECT * FROM dbo.T", "SELECT * FROM T", TRUE},
        {512, "SELECT * FROM dbo.T", "SELECT * FROM T", TRUE},
        {9, "SELECT * FROM dbo.T", "SELECT * FROM T", FALSE},
        {11, "SELECT * FROM [dbo].T", "SELECT * FROM T", FALSE},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        CString sql(k.in);
        EXPECT_EQ(k.result, CGenData::ConvertSqlCmd(static_cast<CADOTypes::DBTypeEnum>(k.kind), sql));
        EXPECT_EQ(QString::fromUtf8(k.out), sql.qt());
    }
    CString viaConnection("SELECT * FROM dbo.T");
    EXPECT_TRUE(CGenData::ConvertSqlCmd(Reporting("Oracle"), viaConnection));
    EXPECT_EQ(QStringLiteral("SELECT * FROM T"), viaConnection.qt());
}

TEST(DataKinds, JetProviderTest)
{
    CGenData data;
    _ConnectionPtr jet;
    jet.CreateInstance();
    jet->PutConnectionString(_bstr_t("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb"));
    EXPECT_TRUE(data.IsJetProvider(jet));
    _ConnectionPtr sql;
    sql.CreateInstance();
    sql->PutConnectionString(_bstr_t("Provider=SQLOLEDB;Data Source=S"));
    EXPECT_FALSE(data.IsJetProvider(sql));
    try {
        data.IsJetProvider(_ConnectionPtr());
        ADD_FAILURE() << "no error for an empty connection";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_POINTER, e.Error());
    }
}

class DataKindsOpen : public tv::test::AdoBackendTest {};

TEST_P(DataKindsOpen, OurConnectionsAreSqlServerAndKeepTheirText)
{
    _ConnectionPtr c = Connection();
    EXPECT_EQ(CADOTypes::dbtMicrosoftSqlServer, CGenData::GetTypeDB(c));
    CString sql("SELECT * FROM dbo.T WITH (NOLOCK)");
    EXPECT_TRUE(CGenData::ConvertSqlCmd(c, sql));
    EXPECT_EQ(QStringLiteral("SELECT * FROM dbo.T WITH (NOLOCK)"), sql.qt());
}

TV_INSTANTIATE_BACKENDS(DataKindsOpen);

} // namespace
