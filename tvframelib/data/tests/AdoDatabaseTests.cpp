// CADODatabase, the exceptions and the connection dialog.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/ADODatabase.h"

#include <QtCore/QRegularExpression>

namespace {

using tv::test::AdoBackendTest;

class AdoDatabase : public AdoBackendTest {
protected:
    CString Missing() const
    {
        QString cs = ConnectionString();
        cs.replace(QRegularExpression(QStringLiteral("Initial Catalog=[^;]*")), QStringLiteral("Initial Catalog=no_such_db"));
        return CString(cs);
    }
};

TEST_P(AdoDatabase, OpenReusesTheStoredStringAndClosesFirst)
{
    CADODatabase db;
    ASSERT_TRUE(db.Open(CString(ConnectionString())));
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.Open());  // the stored string
    EXPECT_TRUE(db.IsOpen());
    EXPECT_FALSE(db.Open(Missing()));
    EXPECT_FALSE(db.IsOpen());  // closed before the failing open
    EXPECT_NE(0u, db.GetLastError());
}

TEST_P(AdoDatabase, ExecuteCountsRowsAndRecordsFailures)
{
    CADODatabase db;
    ASSERT_TRUE(db.Open(CString(ConnectionString())));
    db.SetConnectionString(CString(ConnectionString() + QStringLiteral(";Password=TopSecret9")));
    EXPECT_TRUE(db.Execute("CREATE TABLE T (A int)"));
    EXPECT_TRUE(db.Execute("INSERT INTO T VALUES (1)"));
    EXPECT_TRUE(db.Execute("INSERT INTO T SELECT A + 1 FROM T"));
    EXPECT_TRUE(db.Execute("UPDATE T SET A = A + 10"));
    EXPECT_EQ(2, db.GetRecordsAffected());
    EXPECT_FALSE(db.Execute("INSERT INTO NOPE VALUES (1)"));
    EXPECT_EQ(0, db.GetRecordsAffected());
    EXPECT_EQ(static_cast<DWORD>(AdoHr::NoTable), db.GetLastError());
    EXPECT_TRUE(db.GetLastErrorString().qt().startsWith(QLatin1String("Connection String = ")));
    EXPECT_TRUE(db.GetLastErrorString().qt().contains(QLatin1String("\tCode = 80040e37\n")));
    EXPECT_FALSE(db.GetLastErrorString().qt().contains(QLatin1String("TopSecret9")));
    EXPECT_TRUE(db.GetLastErrorString().qt().contains(QLatin1String("Password=***")));
    EXPECT_FALSE(db.GetErrorDescription().IsEmpty());

    _RecordsetPtr rs = db.Execute("SELECT A FROM T ORDER BY A", 0);
    ASSERT_TRUE(rs);
    EXPECT_EQ(2, rs->GetRecordCount());
    EXPECT_FALSE(db.Execute("SELECT A FROM T", 1));
    EXPECT_FALSE(db.Execute("SELECT * FROM NOPE", 0));
}

TEST_P(AdoDatabase, ThrowFlagThrowsAfterRecording)
{
    CADODatabase db;
    db.SetThrowException(1);
    try {
        db.Open(Missing());
        ADD_FAILURE() << "no exception";
    } catch (const CADOException& e) {
        EXPECT_EQ(static_cast<HRESULT>(db.GetLastError()), e.GetError());
        EXPECT_EQ(db.GetErrorDescription().qt(), e.GetErrorMessage().qt());
    }
}

TEST_P(AdoDatabase, RecordCountWalksAnUnknownCount)
{
    Exec("CREATE TABLE T (A int)");
    Exec("INSERT INTO T VALUES (1)");
    Exec("INSERT INTO T VALUES (2)");
    Exec("INSERT INTO T VALUES (3)");
    CADODatabase db;
    ASSERT_TRUE(db.Open(CString(ConnectionString())));
    _ConnectionPtr c = db.GetActiveConnection();
    c->PutCursorLocation(adUseServer);
    _RecordsetPtr rs = c->Execute(_bstr_t("SELECT A FROM T ORDER BY A"), nullptr, 0);
    ASSERT_EQ(-1, rs->GetRecordCount());
    EXPECT_EQ(3u, db.GetRecordCount(rs));
    EXPECT_EQ(1, static_cast<long>(rs->GetFields()->ItemAt(0)->GetValue()));
    _RecordsetPtr empty = c->Execute(_bstr_t("SELECT A FROM T WHERE A > 9"), nullptr, 0);
    EXPECT_EQ(0u, db.GetRecordCount(empty));
    EXPECT_TRUE(empty->GetEOF());
}

TEST_P(AdoDatabase, TransactionsAndSharedConnections)
{
    Exec("CREATE TABLE T (A int)");
    CADODatabase db;
    ASSERT_TRUE(db.Open(CString(ConnectionString())));
    EXPECT_EQ(1, db.BeginTransaction());
    db.Execute("INSERT INTO T VALUES (1)");
    EXPECT_EQ(S_OK, db.RollbackTransaction());
    _RecordsetPtr rs = db.Execute("SELECT COUNT(*) AS N FROM T", 0);
    EXPECT_EQ(0, static_cast<long>(rs->GetFields()->ItemAt(0)->GetValue()));
    CADODatabase copy(db);
    EXPECT_TRUE(copy.GetActiveConnection() == db.GetActiveConnection());
    db.SetConnection(_ConnectionPtr());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.Execute("SELECT 1"));
    EXPECT_EQ(static_cast<DWORD>(E_POINTER), db.GetLastError());
    EXPECT_TRUE(copy.IsOpen());
}

TV_INSTANTIATE_BACKENDS(AdoDatabase);

TEST(AdoDatabaseText, ConnectionStringValues)
{
    const struct {
        const char* cs;
        const char* database;
        const char* server;
    } cases[] = {
        {"Provider=SQLOLEDB;Data Source=SRV1;Initial Catalog=Company;User ID=TARVO", "Company", "SRV1"},
        {"provider=sqloledb;initial catalog=x;data source = S2 ", "x", "S2"},
        {"Provider=SQLOLEDB;User ID=sa", "", ""},
        {"Provider=SQLOLEDB;Initial Catalog ;Data Source=S", "Initial Catalog", "S"},
        {"Data Source=LAST", "", "LAST"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.cs);
        EXPECT_EQ(QString::fromUtf8(k.database), CADODatabase::GetDatabaseName(CString(k.cs)).qt());
        EXPECT_EQ(QString::fromUtf8(k.server), CADODatabase::GetServerName(CString(k.cs)).qt());
    }
}

TEST(AdoDatabaseText, ExceptionsKeepCodeAndMessage)
{
    CADOException a(5, "five");
    CADOException b = a;
    EXPECT_EQ(5, b.GetError());
    EXPECT_EQ(QStringLiteral("five"), b.GetErrorMessage().qt());
    COLEDBException c("text");
    EXPECT_EQ(0, c.GetError());
    c.SetError("other");
    c.SetError(7L);
    EXPECT_EQ(QStringLiteral("other"), c.GetErrorMessage().qt());
    EXPECT_EQ(7, c.GetError());
}

bool g_confirm = false;
bool Responder(COLEDBDataLink::Fields& f)
{
    if (!g_confirm)
        return false;
    f.backend = QStringLiteral("PostgreSQL");
    f.dataSource = QStringLiteral("db.local");
    f.catalog = QStringLiteral("Company2");
    return true;
}

TEST(AdoDataLink, NewAndEditFollowTheDialogAnswer)
{
    COLEDBDataLink::SetResponder(&Responder);
    COLEDBDataLink link;
    g_confirm = false;
    try {
        link.New();
        ADD_FAILURE() << "a cancelled dialog gave a connection string";
    } catch (const COLEDBException& e) {
        EXPECT_EQ(0, e.GetError());
    }
    CString cs("Provider=SQLOLEDB;Data Source=OLD;Initial Catalog=C1;User ID=TARVO;Application Name=X");
    EXPECT_FALSE(link.Edit(cs));
    EXPECT_EQ(QStringLiteral("Provider=SQLOLEDB;Data Source=OLD;Initial Catalog=C1;User ID=TARVO;Application Name=X"), cs.qt());
    g_confirm = true;
    EXPECT_TRUE(link.Edit(cs));
    const tv::ado::ConnectionString edited(cs.qt());
    EXPECT_EQ(QStringLiteral("db.local"), edited.DataSource());
    EXPECT_EQ(QStringLiteral("Company2"), edited.Catalog());
    EXPECT_EQ(QStringLiteral("TARVO"), edited.User());
    EXPECT_EQ(QStringLiteral("X"), edited.Value(QStringLiteral("Application Name")));
    EXPECT_EQ(tv::ado::BackendKind::PostgreSQL, edited.Backend());
    EXPECT_TRUE(link.New().qt().contains(QLatin1String("Initial Catalog=Company2")));
    COLEDBDataLink::SetResponder(nullptr);
}

} // namespace
