// Queries, records, transactions, schema utilities and the framework's procedures through the
// data facade, on both back-ends.
#include "tests/support/DbFixture.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/ADOGeneric.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/data/Transaction.h"

namespace {

class GenDataDb : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped())
            return;
        tv::data::SetMessageBoxHook(nullptr);
        tv::data::ClearRecordedBoxes();
        data.SetConnectionPtr(CompanyConnection());
    }
    CGenData data;
};

TEST_P(GenDataDb, TheFacadeReportsSqlServerAndAdaptsTextForOtherKinds)
{
    EXPECT_EQ(CADOTypes::dbtMicrosoftSqlServer, data.GetDbKind());
    CString sql("SELECT * FROM dbo.STO_ETA WITH (NOLOCK)");
    EXPECT_TRUE(data.ConvertSqlCmd(sql));
    EXPECT_EQ(CString("SELECT * FROM dbo.STO_ETA WITH (NOLOCK)"), sql);
    _ConnectionPtr other = CompanyConnection();
    tv::ado::SetReportedProperty(*other, "DBMS Name", _variant_t("Oracle"));
    CGenData oracle;
    oracle.SetConnectionPtr(other);
    EXPECT_EQ(CADOTypes::dbtOracle, oracle.GetDbKind());
    EXPECT_TRUE(oracle.ConvertSqlCmd(sql));
    EXPECT_EQ(CString("SELECT * FROM STO_ETA  "), sql);
    oracle.SetConnectionPtr(_ConnectionPtr());
    EXPECT_EQ(CADOTypes::dbtNone, oracle.GetDbKind());
}

TEST_P(GenDataDb, OpenReadAndCloseTheCurrentRecordset)
{
    EXPECT_TRUE(data.IsRecSetEmpty());
    ASSERT_TRUE(data.ADOOpenRecordset(CString("SELECT NAME, VAL, PERIGR FROM dbo.STO_ETA ORDER BY NAME")));
    EXPECT_FALSE(data.IsRecSetEmpty());
    EXPECT_EQ(5u, data.ADOGetRecordCount());
    EXPECT_EQ(CString("2XLS_DO_PREVIEW"), data.GetStrField(CString("NAME")));
    data.ADOMoveNext();
    EXPECT_EQ(CString("ΦΑΡΜ01"), data.GetStrField(CString("val")));
    EXPECT_EQ(3, data.GetFieldCount());
    EXPECT_EQ(CString("PERIGR"), data.GetFieldName(2));
    // the edit mode is the recordset's own
    EXPECT_EQ(adEditNone, data.GetEditMode());
    data.GetRecordsetPtr()->AddNew();
    EXPECT_EQ(adEditAdd, data.GetEditMode());
    data.GetRecordsetPtr()->CancelUpdate();
    EXPECT_EQ(adEditNone, data.GetEditMode());
    EXPECT_EQ(1, data.GetFieldPosition(CString("VAL")));
    EXPECT_FALSE(data.IsFieldExist(CString("NOPE")));
    // a missing field gives the default and no box, even with show-errors on
    EXPECT_EQ(CString(""), data.GetStrField(CString("NOPE")));
    EXPECT_EQ(0, data.GetIntField(CString("NOPE")));
    EXPECT_EQ(0, tv::data::RecordedBoxCount());
    EXPECT_EQ(5, data.ADOGetCurRsCount(TRUE));
    EXPECT_TRUE(data.ADOIsEOF());
    data.ADOCloseRecordset();
    data.ADOCloseRecordset();
    EXPECT_TRUE(data.IsRecSetEmpty());
    EXPECT_EQ(0, data.GetFieldCount());
}

TEST_P(GenDataDb, TypedFieldsOfARow)
{
    ExecCompany(QStringLiteral("CREATE TABLE T (CODE varchar(10) NOT NULL PRIMARY KEY, QTY int NULL, PRICE decimal(12, 4) NULL, "
                               "D datetime NULL, FLAG varchar(1) NULL, NOTE varchar(50) NULL)"));
    ExecCompany(QStringLiteral("INSERT INTO T VALUES ('Α1', 70000, 12.3456, '20260325 10:11:12', 'Ν', 'α\\tβ')"));
    ExecCompany(QStringLiteral("INSERT INTO T VALUES ('Β2', NULL, NULL, NULL, NULL, NULL)"));
    ASSERT_TRUE(data.ADOOpenRecordset(CString("SELECT * FROM T ORDER BY CODE")));
    EXPECT_EQ(70000, data.GetIntField(CString("QTY")));
    EXPECT_DOUBLE_EQ(12.35, data.GetDblField(CString("PRICE"), 2));
    const SYSTEMTIME d = data.GetDateField(CString("D"));
    EXPECT_EQ(2026, d.wYear);
    EXPECT_EQ(11, d.wMinute);
    EXPECT_EQ(CString("20260325"), data.GetDateAnsiField(CString("D")));
    EXPECT_EQ(1, data.GetBoolField(CString("FLAG")));
    EXPECT_EQ(CString("α\tβ"), data.GetStrField(CString("NOTE"), 1));
    EXPECT_EQ(CString("α\\tβ"), data.GetStrField(CString("NOTE"), 0));
    data.ADOMoveNext();
    EXPECT_EQ(0, data.GetIntField(CString("QTY")));
    EXPECT_EQ(0.0, data.GetDblField(CString("PRICE"), 2));
    EXPECT_EQ(0, data.GetDateField(CString("D")).wYear);
    EXPECT_EQ(VT_NULL, data.GetVarField(CString("NOTE")).vt);
    EXPECT_EQ(FALSE, data.GetBoolField(CString("FLAG")));
}

TEST_P(GenDataDb, StatementsWithoutRowsAndFailingOpens)
{
    EXPECT_FALSE(data.ADOOpenRecordset(CString("UPDATE STO_ETA SET PERIGR = 'νέα' WHERE NAME = '9BKP_SLICE_SZ'")));
    EXPECT_EQ(0, tv::data::RecordedBoxCount());
    EXPECT_EQ(QStringLiteral("νέα"), QueryCompany(QStringLiteral("SELECT PERIGR FROM STO_ETA WHERE NAME = '9BKP_SLICE_SZ'")));
    _ConnectionPtr c = data.GetConnectionPtr();
    c->PutCursorLocation(adUseServer);
    EXPECT_FALSE(data.ADOOpenRecordset(CString("SELECT * FROM NO_SUCH_TABLE")));
    EXPECT_EQ(1, tv::data::RecordedBoxCount());
    EXPECT_TRUE(tv::data::LastRecordedBoxText().qt().contains(QStringLiteral("Σφάλμα : ADOOpenRecordset")));
    EXPECT_EQ(adUseServer, c->GetCursorLocation());
    EXPECT_TRUE(data.IsRecSetEmpty());
    // ADOExecuteSQL: rows for the caller, none with the flag; the current recordset stays
    ASSERT_TRUE(data.ADOOpenRecordset(CString("SELECT * FROM PP_XEN_NOM")));
    _RecordsetPtr rs = data.ADOExecuteSQL(CString("SELECT * FROM dbo.STO_ETA"), 0);
    ASSERT_TRUE(rs);
    EXPECT_EQ(5, data.ADOGetRecordCount(rs));
    EXPECT_FALSE(data.ADOExecuteSQL(CString("DELETE FROM PP_XEN_NOM WHERE KPP_XEN_NOM = 'USD'"), 1));
    EXPECT_EQ(2u, data.ADOGetRecordCount());
}

TEST_P(GenDataDb, OneValueQueries)
{
    struct Case {
        const char* sql;
        int count;
        int boxes;
    } cases[] = {
        {"SELECT COUNT(*) FROM PP_XEN_NOM WHERE 1 = 0", 0, 0},
        {"SELECT COUNT(*) FROM NO_SUCH_TABLE", -1, 1},
        {"SELECT NULL", -1, 0},
        {"SELECT '12'", 12, 0},
        {"SELECT 'αβγ'", -1, 0},
    };
    for (const Case& c : cases) {
        tv::data::ClearRecordedBoxes();
        EXPECT_EQ(c.count, data.ADOGetSQLRecCount(CString(c.sql))) << c.sql;
        EXPECT_EQ(c.boxes, tv::data::RecordedBoxCount()) << c.sql;
    }
    EXPECT_EQ(0.0, data.ADOGetSumSQL(CString("SELECT SUM(DEKAD_AXIA) FROM PP_XEN_NOM WHERE 1 = 0")));
    EXPECT_EQ(4.0, data.ADOGetSumSQL(CString("SELECT SUM(DEKAD_AXIA) FROM PP_XEN_NOM")));
}

TEST_P(GenDataDb, TransactionsOfTheFacade)
{
    ASSERT_TRUE(data.StartTransaction(FALSE));
    EXPECT_TRUE(data.GetTransState());
    EXPECT_EQ(1, data.GetTransactionCount());
    EXPECT_TRUE(data.ADOExecuteSQL(CString("UPDATE STO_ETA SET VAL = 'Α' WHERE NAME = '2XLS_DO_PREVIEW'")));
    // a second start commits the first
    ASSERT_TRUE(data.StartTransaction(TRUE));
    EXPECT_TRUE(data.ADOExecuteSQL(CString("UPDATE STO_ETA SET VAL = 'Β' WHERE NAME = '2XLS_DO_PREVIEW'")));
    ASSERT_TRUE(data.EndTransaction(FALSE));
    EXPECT_FALSE(data.GetTransState());
    EXPECT_EQ(0, data.GetTransactionCount());
    EXPECT_EQ(QStringLiteral("Α"), QueryCompany(QStringLiteral("SELECT VAL FROM STO_ETA WHERE NAME = '2XLS_DO_PREVIEW'")));
    EXPECT_FALSE(data.EndTransaction(TRUE));
    EXPECT_EQ(1, tv::data::RecordedBoxCount());
    EXPECT_TRUE(tv::data::LastRecordedBoxText().qt().contains(QStringLiteral("Εντολή : EndTransaction")));
}

TEST_P(GenDataDb, ATransactionLeftOpenIsRolledBackAndReported)
{
    {
        CGenData forgetful;
        forgetful.SetConnectionPtr(data.GetConnectionPtr());
        ASSERT_TRUE(forgetful.StartTransaction(FALSE));
        EXPECT_TRUE(forgetful.ADOExecuteSQL(CString("DELETE FROM PP_XEN_NOM")));
    }
    EXPECT_EQ(1, tv::data::RecordedBoxCount());
    EXPECT_EQ(0, data.GetTransactionCount());
    EXPECT_EQ(QStringLiteral("2"), QueryCompany(QStringLiteral("SELECT COUNT(*) FROM PP_XEN_NOM")));
}

TEST_P(GenDataDb, CTransactionFollowsTheServersCount)
{
    CTransaction tr;
    tr.SetConnectionPtr(data.GetConnectionPtr());
    EXPECT_EQ(0, tr.GetTransactionCount());
    int count = -5;
    ASSERT_TRUE(tr.StartTransaction(count));
    EXPECT_EQ(1, count);
    ASSERT_TRUE(tr.EndTransaction(count, TRUE));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(tr.EndTransaction(count, TRUE));
    EXPECT_EQ(-1, count);
    EXPECT_EQ(0, tv::data::RecordedBoxCount());
}

TEST_P(GenDataDb, CTransactionOnAKindThatIsNotAskedCountsItself)
{
    _ConnectionPtr c = data.GetConnectionPtr();
    tv::ado::SetReportedProperty(*c, "DBMS Name", _variant_t("MS Jet"));
    CTransaction tr;
    tr.SetConnectionPtr(c);
    int count = 0;
    ASSERT_TRUE(tr.StartTransaction(count));
    EXPECT_EQ(1, count);
    ASSERT_TRUE(tr.EndTransaction(count, FALSE));
    EXPECT_EQ(0, count);
}

TEST_P(GenDataDb, RecordCounter)
{
    CADOGeneric counter;
    EXPECT_EQ(0, counter.CountRecs(&data, TRUE));
    ASSERT_TRUE(data.ADOOpenRecordset(CString("SELECT * FROM STO_ETA")));
    EXPECT_EQ(5, counter.CountRecs(&data, TRUE));
    EXPECT_EQ(5u, data.ADOGetRecordCount());
}

TEST_P(GenDataDb, CopyRecordsCommandText)
{
    ASSERT_TRUE(data.ADOExecuteSQL(CString("CREATE TABLE T (ID int IDENTITY(1,1) PRIMARY KEY, CODE varchar(10) NOT NULL, NAME varchar(50) NULL, YEAR int NULL)")));
    EXPECT_EQ(CString("INSERT INTO T ( \r\n CODE \r\n,NAME \r\n,YEAR \r\n) \r\nSELECT CODE \r\n, NAME \r\n, ? \r\nFROM T \r\nWHERE CODE = ? \r\n"),
              data.BuildCmdText_CopyRecords(CString("T"), CString("YEAR"), CString("CODE"), CString()));
    EXPECT_EQ(CString("INSERT INTO T ( \r\n CODE \r\n,YEAR \r\n) \r\nSELECT ? \r\n, YEAR \r\nFROM T \r\nWHERE CODE = ? \r\n AND  YEAR = ? \r\n"),
              data.BuildCmdText_CopyRecords(CString("T"), CString("CODE, YEAR"), CString("CODE,YEAR"), CString("NAME")));
    EXPECT_TRUE(data.IsRecSetEmpty());
    EXPECT_EQ(CString(""), data.BuildCmdText_CopyRecords(CString("NO_SUCH"), CString(), CString(), CString()));
    EXPECT_EQ(1, tv::data::RecordedBoxCount());
}

TEST_P(GenDataDb, TemporaryTableHelperNeverDropsAPermanentTable)
{
    ExecCompany(QStringLiteral("CREATE TABLE T (CODE varchar(10) NOT NULL, PRICE numeric(12, 2) NULL)"));
    ExecCompany(QStringLiteral("CREATE TABLE P_T (KEEP varchar(10) NULL)"));
    ExecCompany(QStringLiteral("INSERT INTO P_T VALUES ('μένει')"));
    data.m_bShowErrors = FALSE;
    EXPECT_EQ(CString(""), data.CreateTmpTable(CString("T"), FALSE, CString("P_")));
    EXPECT_EQ(QStringLiteral("μένει"), QueryCompany(QStringLiteral("SELECT KEEP FROM P_T")));
    EXPECT_TRUE(data.m_bShowErrors);
}

TEST_P(GenDataDb, StoredProcedureParametersStayUntilRemoved)
{
    ASSERT_TRUE(data.AddParameter(CString("@Tbl"), adChar, adParamInput, 128, CString("PP_XEN_NOM")));
    ASSERT_TRUE(data.AddParameter(CString("@CdCol"), adChar, adParamInput, 128, CString("KPP_XEN_NOM")));
    ASSERT_TRUE(data.AddParameter(CString("@Delim"), adChar, adParamInput, 1, CString(",")));
    ASSERT_TRUE(data.AddParameter(CString("@Condtn"), adChar, adParamInput, 1024, CString("DEKAD_TIM_MON = 5")));
    ASSERT_TRUE(data.ADOOpenCommandRecordsetSP(CString("TV_TblToStringList")));
    EXPECT_EQ(CString("EUR"), data.GetStrField(CString("STR_LIST")));
    ASSERT_TRUE(data.RemoveParameters());
    data.m_bShowErrors = FALSE;
    EXPECT_FALSE(data.ADOOpenCommandRecordsetSP(CString("TV_TblToStringList")));
    EXPECT_NE(0u, data.m_dwErrorCode);
}

TEST_P(GenDataDb, IntegerParametersKeepAll32Bits)
{
    tv::ado::RegisterProcedure(QStringLiteral("TV_TEST_ECHO"), [](_Connection&, const std::vector<_variant_t>& inputs) {
        tv::ado::ExecResult r;
        struct Echo : tv::ado::RowSource {
            explicit Echo(_variant_t v) : value(std::move(v))
            {
                tv::ado::ColumnInfo c;
                c.name = QStringLiteral("V");
                c.type = adInteger;
                m_columns.push_back(c);
            }
            bool Next(_variant_t* out) override
            {
                if (done)
                    return false;
                out[0] = value;
                done = true;
                return true;
            }
            _variant_t value;
            bool done = false;
        };
        r.rows = std::make_unique<Echo>(inputs.empty() ? _variant_t() : inputs[0]);
        return r;
    });
    ASSERT_TRUE(data.AddParameter(CString("@N"), adInteger, adParamInput, 4, 70000));
    ASSERT_TRUE(data.ADOOpenCommandRecordsetSP(CString("TV_TEST_ECHO")));
    EXPECT_EQ(70000, data.GetLongField(CString("V")));
}

TEST_P(GenDataDb, ConnectionsCopiesAndRelease)
{
    EXPECT_FALSE(CGenData::CreateAndOpenConnection(CString(), 30, 15));
    EXPECT_FALSE(CGenData::CreateAndOpenConnection(CString("Provider=SQLOLEDB;Backend=SQLite;Data Source=/nonexistent/x;Initial Catalog=none"), 30, 15));
    EXPECT_EQ(0, tv::data::RecordedBoxCount());
    // the layer reports a connection's string without its password, as ADO does once it is open:
    // a second connection from it needs a server that takes the login without one (SQLite here)
    _ConnectionPtr second = IsPostgres() ? CompanyConnection() : CGenData::CreateAndOpenConnection(data.GetConnectionPtr());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second == data.GetConnectionPtr());
    EXPECT_EQ(adStateOpen, second->GetState());
    {
        CGenData copy;
        copy = data;
        EXPECT_TRUE(copy.GetConnectionPtr() == data.GetConnectionPtr());
        EXPECT_EQ(CADOTypes::dbtMicrosoftSqlServer, copy.GetDbKind());
    }
    EXPECT_EQ(2, data.ADOGetSQLRecCount(CString("SELECT COUNT(*) FROM PP_XEN_NOM")));
    CGenData::CloseAndDestroyConnection(second);
    EXPECT_FALSE(second);
    CGenData::CloseAndDestroyConnection(second);
}

TEST_P(GenDataDb, TableOpensSortedAndCommandsCountTheirRows)
{
    ASSERT_TRUE(data.ADOOpenTable(CString("PP_XEN_NOM"), CString("KPP_XEN_NOM DESC")));
    EXPECT_EQ(CString("USD"), data.GetStrField(CString("KPP_XEN_NOM")));
    CADOCommand update(CString("UPDATE PP_XEN_NOM SET DEKAD_AXIA = 3"), adCmdText);
    ASSERT_TRUE(data.ADOExecuteCommand(&update));
    EXPECT_EQ(2, data.m_nRecordsAffected);
    EXPECT_EQ(QStringLiteral("6"), QueryCompany(QStringLiteral("SELECT SUM(DEKAD_AXIA) FROM PP_XEN_NOM")));
}

TEST_P(GenDataDb, TemporaryCopyOfATableStructure)
{
    ASSERT_TRUE(data.ADOExecuteSQL(
        CString("CREATE TABLE T (ID int IDENTITY(1,1) PRIMARY KEY, CODE varchar(10) NOT NULL DEFAULT 'Ω', PRICE numeric(12, 2) NULL DEFAULT (7))")));
    data.m_bShowErrors = FALSE;
    EXPECT_EQ(CString("#T"), data.CreateTmpTable(CString("T"), FALSE, CString()));
    EXPECT_TRUE(data.ADOExecuteSQL(CString("INSERT INTO #T (CODE, PRICE) VALUES ('Α', 1.5)")));
    EXPECT_TRUE(data.ADOExecuteSQL(CString("INSERT INTO #T (CODE) VALUES ('Β')")));
    EXPECT_TRUE(data.ADOExecuteSQL(CString("INSERT INTO #T (PRICE) VALUES (2)")));  // the table's defaults came along
    EXPECT_EQ(1, data.ADOGetSQLRecCount(CString("SELECT COUNT(*) FROM #T WHERE CODE = 'Β' AND PRICE = 7")));
    EXPECT_EQ(1, data.ADOGetSQLRecCount(CString("SELECT COUNT(*) FROM #T WHERE CODE = 'Ω' AND PRICE = 2")));
}

TEST_P(GenDataDb, TablesAndViewsAreFoundByTheirNamesAlone)
{
    ASSERT_TRUE(data.ADOExecuteSQL(CString("CREATE TABLE AXB (ID int NOT NULL PRIMARY KEY)")));
    ASSERT_TRUE(data.ADOExecuteSQL(CString("CREATE VIEW VXW AS SELECT ID FROM AXB")));
    data.m_bShowErrors = FALSE;
    // the name's '_' and '%' are characters of the name, not a pattern; case does not count
    EXPECT_TRUE(data.ExistsTable(CString("axb")));
    EXPECT_FALSE(data.ExistsTable(CString("A_B")));
    EXPECT_FALSE(data.ExistsTable(CString("A%")));
    EXPECT_FALSE(data.ExistsTable(CString("VXW")));
    EXPECT_TRUE(data.ExistsView(CString("VXW")));
    EXPECT_FALSE(data.ExistsView(CString("V_W")));
    EXPECT_FALSE(data.ExistsView(CString("%")));
}

class FrameworkProcedures : public GenDataDb {};

TEST_P(FrameworkProcedures, SubsystemMenusComeGroupedFromTheRootDatabase)
{
    CCmRootConnection root{_ConnectionPtr(), CString(RootConnectionString())};
    ASSERT_TRUE(root.OpenRootConnection());
    CGenData menus;
    menus.SetConnectionPtr(root.m_pConnection);
    ASSERT_TRUE(menus.ADOOpenRecordset(CString("TV_GetSubsys (' ')"), adOpenStatic, adUseClient, adCmdStoredProc, TRUE));
    EXPECT_EQ(3u, menus.ADOGetRecordCount());
    EXPECT_EQ(CString("Αποθήκη"), menus.GetStrField(CString("PER_YPOSYS")));
    EXPECT_EQ(CString("ΑΠΟ"), menus.GetStrField(CString("DEF_CODE_APO")));
    EXPECT_EQ(CString("33920"), menus.GetStrField(CString("MENU_ID")));
    menus.ADOMoveLast();
    EXPECT_EQ(CString("Πωλήσεις"), menus.GetStrField(CString("PER_YPOSYS")));
}

TEST_P(FrameworkProcedures, CodeListAndUserDatabases)
{
    ASSERT_TRUE(data.ADOOpenRecordset(CString("EXEC TV_TblToStringList 'PP_XEN_NOM', 'KPP_XEN_NOM', ';', 'DEKAD_AXIA = 2'")));
    EXPECT_EQ(CString("EUR;USD"), data.GetStrField(CString("STR_LIST")));
    data.m_bShowErrors = FALSE;
    EXPECT_FALSE(data.ADOOpenRecordset(CString("EXEC TV_TblToStringList 'PP_XEN_NOM; DROP TABLE STO_ETA', 'KPP_XEN_NOM', ';', ''")));
    EXPECT_EQ(QStringLiteral("5"), QueryCompany(QStringLiteral("SELECT COUNT(*) FROM STO_ETA")));
    data.m_bShowErrors = TRUE;
    CStringList names;
    ASSERT_TRUE(data.GetUserDatabases(names, CString()));
    EXPECT_TRUE(names.Find(CString(CompanyDatabaseName())) != nullptr);

    ASSERT_TRUE(data.ADOOpenRecordset(CString("sp_who")));  // the sessions, with HOSTNAME and DBNAME
    bool ownSession = false;
    for (; !data.ADOIsEOF(); data.ADOMoveNext())
        ownSession = ownSession || data.GetStrField(CString("DBNAME")).qt().compare(CompanyDatabaseName(), Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(ownSession);
}

TEST_P(FrameworkProcedures, LoginRecordsAndCompanyRemoval)
{
    CGenData root;
    root.SetConnectionPtr(RootConnection());
    CADOCommand login(CString("TV_UserLogin"), adCmdStoredProc);
    login.AddParameter(CString("@OSComputerNm"), adChar, adParamInput, 50, CString("ΥΠΟΛΟΓΙΣΤΗΣ"));
    login.AddParameter(CString("@AppUserNm"), adChar, adParamInput, 25, CString("μαρία"));
    login.AddParameter(CString("@OSUserNm"), adChar, adParamInput, 50, CString("maria"));
    login.AddParameter(CString("@OSComputerIP"), adChar, adParamInput, 20, CString("127.0.0.1"));
    login.AddParameter(CString("@OSComputerMAC"), adChar, adParamInput, 20, CString("MAC"));
    login.AddParameter(CString("@OSClientPID"), adInteger, adParamInput, 4, 4242L);
    login.AddParameter(CString("@LoginTime"), adChar, adParamInput, 25, CString(""));
    login.AddParameter(CString("@Status"), adSmallInt, adParamInput, 4, 1);
    login.AddParameter(CString("@DBNm"), adChar, adParamInput, 20, CString("root"));
    ASSERT_TRUE(root.ADOExecuteCommand(&login));
    EXPECT_FALSE(root.IsRecSetEmpty());
    EXPECT_FALSE(root.GetStrField(CString("SPID")).IsEmpty());
    EXPECT_EQ(1, root.GetIntField(CString("RN_USERS_LOGIN")));
    EXPECT_EQ(QStringLiteral("μαρία"), QueryRoot(QStringLiteral("SELECT AppUserNm FROM USERS_LOGIN")));

    ASSERT_TRUE(root.ADOOpenRecordset(CString("EXEC TV_Del_Etereia 'ΦΑΡΜ02', 'admin', ''"), adOpenStatic, adUseClient, adCmdText, TRUE));
    EXPECT_EQ(CString("0"), root.GetStrField(CString("TV_ERR")));
    EXPECT_EQ(QString(), QueryRoot(QStringLiteral("SELECT Kodikos FROM ETEREIES WHERE Kodikos = 'ΦΑΡΜ02'")));
    EXPECT_EQ(QStringLiteral("admin"), QueryRoot(QStringLiteral("SELECT DEL_USERNAME FROM zETEREIES WHERE Kodikos = 'φαρμ02'")));
    ASSERT_TRUE(root.ADOOpenRecordset(CString("EXEC TV_Del_Etereia 'ΦΑΡΜ01', 'admin', '../elsewhere'"), adOpenStatic, adUseClient, adCmdText, TRUE));
    EXPECT_EQ(CString("30"), root.GetStrField(CString("TV_ERR")));
}

TV_INSTANTIATE_BACKENDS(GenDataDb);
TV_INSTANTIATE_BACKENDS(FrameworkProcedures);

} // namespace
