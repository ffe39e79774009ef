// CADORecordset: opening, navigation, paging, bookmarks, sort, the error report with the
// catalogue messages 178 and 179, and reading fields of every type.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/ADORecordset.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/tests/BoxResponder.h"

#include <functional>

namespace {

CString CatalogueFromTest(int id, const CString& def)
{
    return id == 179 ? CString("179, από τον κατάλογο") : def;
}

class AdoRecordset : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_boxes.Clear();
        tv::data::SetCatalogueHook(&CatalogueFromTest);
        Exec("CREATE TABLE PARENT (K varchar(5) NOT NULL PRIMARY KEY, DESCR varchar(30))");
        Exec("CREATE TABLE CHILD (ID int NOT NULL PRIMARY KEY, K varchar(5) REFERENCES PARENT (K))");
        for (int i = 1; i <= 25; ++i)
            Exec(QStringLiteral("INSERT INTO PARENT VALUES ('K%1', 'Περιγραφή %2')").arg(i, 2, 10, QChar(u'0')).arg(i));
        Exec("INSERT INTO CHILD VALUES (1, 'K01')");
        ASSERT_TRUE(m_db.Open(CString(ConnectionString())));
    }
    void TearDown() override
    {
        tv::data::SetCatalogueHook(nullptr);
        m_db.Close();
        AdoBackendTest::TearDown();
    }
    CADODatabase m_db;
    tv::test::BoxResponder m_boxes;
};

TEST_P(AdoRecordset, OpenKindsAndStoredQuery)
{
    CADORecordset rs(&m_db);
    EXPECT_EQ(CADOTypes::dbtMicrosoftSqlServer, rs.GetDbKind());
    EXPECT_TRUE(rs.Open("  SELECT K FROM PARENT ORDER BY K", CADORecordset::openQuery));
    EXPECT_EQ(QStringLiteral("SELECT K FROM PARENT ORDER BY K"), rs.GetQuery().qt());
    EXPECT_EQ(25u, rs.GetRecordCount());
    EXPECT_TRUE(rs.Open("SELECT K FROM PARENT WHERE K > 'K20'", CADORecordset::openUnknown));
    EXPECT_EQ(5u, rs.GetRecordCount());
    EXPECT_TRUE(rs.Open("dbo.PARENT", CADORecordset::openTable));
    EXPECT_EQ(25u, rs.GetRecordCount());
    EXPECT_EQ(2, rs.GetFieldCount());
    rs.SetQuery("SELECT K FROM CHILD");
    EXPECT_TRUE(rs.Open());
    EXPECT_FALSE(rs.Open("SELECT K FROM PARENT", 3));
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(0, m_boxes.Count());
    EXPECT_TRUE(rs.Requery());  // closed: nothing to do
}

TEST_P(AdoRecordset, NavigationPagingBookmarksAndSort)
{
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT K, DESCR FROM PARENT ORDER BY K", CADORecordset::openQuery));
    rs.SetPageSize(10);
    EXPECT_EQ(3, rs.GetPageCount());
    rs.SetAbsolutePage(3);
    CString k;
    EXPECT_TRUE(rs.GetFieldValue("K", k));
    EXPECT_EQ(QStringLiteral("K21"), k.qt());
    EXPECT_EQ(21, rs.GetAbsolutePosition());
    EXPECT_FALSE(rs.SetBookmark());  // nothing saved yet
    rs.GetBookmark();
    rs.MoveFirst();
    EXPECT_TRUE(rs.SetBookmark());
    EXPECT_EQ(21, rs.GetAbsolutePosition());
    EXPECT_TRUE(rs.SetSort("DESCR DESC"));
    EXPECT_TRUE(rs.GetFieldValue(0, k));
    EXPECT_EQ(QStringLiteral("K09"), k.qt());  // "Περιγραφή 9" sorts last as text
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    try {
        rs.MoveNext();
        ADD_FAILURE() << "moved past EOF";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::NoCurrentRecord, e.Error());  // navigation lets the COM error through
    }
    EXPECT_FALSE(rs.SetSort("NOPE"));
    EXPECT_EQ(1, m_boxes.Count());
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("Εντολή : SetSort(NOPE)\nΣφάλμα : CADORecordset::SetSort\n")));
}

TEST_P(AdoRecordset, ReadOnlyRecordsetKeepsPositionAndOrder)
{
    tv::ado::RegisterProcedure("TV_ParentList", [](_Connection& c, const std::vector<_variant_t>&) {
        return c.Run("SELECT K FROM PARENT ORDER BY K", {}, 30);
    });
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("TV_ParentList", CADORecordset::openStoredProc));
    EXPECT_EQ(25u, rs.GetRecordCount());
    rs.GetBookmark();
    rs.MoveLast();
    EXPECT_TRUE(rs.SetBookmark());
    EXPECT_EQ(25, rs.GetAbsolutePosition());  // read-only: no move
    EXPECT_TRUE(rs.SetSort("K DESC"));
    rs.MoveFirst();
    CString k;
    rs.GetFieldValue("K", k);
    EXPECT_EQ(QStringLiteral("K01"), k.qt());
}

TEST_P(AdoRecordset, IntegrityViolationsEndInCatalogueMessages)
{
    CADORecordset rs(&m_db);
    const struct {
        const char* sql;
        const char* closing;
    } cases[] = {
        {"DELETE FROM PARENT WHERE K = 'K01'", "179, από τον κατάλογο"},
        {"INSERT INTO CHILD VALUES (2, 'ZZ')", "178, Ο κωδικός που εισάγεται ΔΕΝ υπάρχει !"},
        {"UPDATE CHILD SET K = 'ZZ'", "178, Ο κωδικός που εισάγεται ΔΕΝ υπάρχει !"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        m_boxes.Clear();
        EXPECT_FALSE(rs.Open(k.sql, CADORecordset::openQuery));
        ASSERT_EQ(1, m_boxes.Count());
        const QString box = m_boxes.Last().text.qt();
        EXPECT_TRUE(box.contains(QStringLiteral("Εντολή : %1\nΣφάλμα : CADORecordset::Open\n\nΚωδικός   : -2147217873\n").arg(QString::fromUtf8(k.sql))))
            << box.toStdString();
        EXPECT_TRUE(box.endsWith(QStringLiteral("\n\n\n") + QString::fromUtf8(k.closing))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("Περιγρ. 1 : ") + rs.GetLastErrorString().qt() + QStringLiteral("\n")));
        EXPECT_TRUE(box.contains(QStringLiteral("Περιγρ. 2 : IDispatch error #3119\n"))) << box.toStdString();
        EXPECT_EQ(static_cast<UINT>(0x30), m_boxes.Last().type);
    }
    // a violation whose description starts otherwise keeps the description
    m_boxes.Clear();
    EXPECT_FALSE(rs.Open("INSERT INTO PARENT VALUES ('K01', 'x')", CADORecordset::openQuery));
    EXPECT_TRUE(m_boxes.Last().text.qt().endsWith(QStringLiteral("\n\n\n") + rs.GetLastErrorString().qt()));
    EXPECT_EQ(0u, rs.GetLastError());
}

TEST_P(AdoRecordset, ThrowFlagWithoutBox)
{
    CADORecordset rs(&m_db);
    rs.SetShowErrorMsg(0);
    rs.SetThrowException(1);
    try {
        rs.Open("SELECT * FROM NOPE", CADORecordset::openQuery);
        ADD_FAILURE() << "no exception";
    } catch (const CADOException& e) {
        EXPECT_EQ(AdoHr::NoTable, e.GetError());
        EXPECT_EQ(rs.GetLastErrorString().qt(), e.GetErrorMessage().qt());
    }
    EXPECT_EQ(0, m_boxes.Count());
}

TEST_P(AdoRecordset, OpenOnAClosedConnectionIsReported)
{
    _ConnectionPtr closed;
    closed.CreateInstance();
    CADORecordset rs;
    EXPECT_FALSE(rs.Open(closed, "SELECT K FROM PARENT", CADORecordset::openQuery));
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("Εντολή : SELECT K FROM PARENT\n"))) << m_boxes.Last().text.qt().toStdString();
}

// A whole number is read whole into the variable given, or refused when the variable cannot
// hold it (reported, the variable unchanged): never cut to the variable's width. An index past
// the fields finds no field, never another one.
TEST_P(AdoRecordset, WholeNumbersAreReadWholeOrRefused)
{
    Exec("CREATE TABLE WIDE (I int, B bigint, T smallint, D decimal(20,1), M money)");
    Exec("INSERT INTO WIDE VALUES (70000, 5000000000, 300, 12345678901.9, -92233720368.5477)");
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT * FROM WIDE", CADORecordset::openQuery));
    int i = 0;
    EXPECT_TRUE(rs.GetFieldValue("I", i));
    EXPECT_EQ(70000, i);
    EXPECT_TRUE(rs.GetFieldValue(0, i));
    EXPECT_EQ(70000, i);
    long l = 0;
    EXPECT_TRUE(rs.GetFieldValue("B", l));
    EXPECT_EQ(5000000000L, l);
    EXPECT_TRUE(rs.GetFieldValue("D", l));
    EXPECT_EQ(12345678901L, l);  // the fraction cut toward zero, the whole part exact
    EXPECT_TRUE(rs.GetFieldValue("M", l));
    EXPECT_EQ(-92233720368L, l);
    EXPECT_EQ(0, m_boxes.Count());
    const struct {
        const char* field;
        std::function<BOOL()> read;
    } refused[] = {
        {"B", [&] { return rs.GetFieldValue("B", i); }},
        {"D", [&] { return rs.GetFieldValue("D", i); }},
        {"T", [&] {
             unsigned char byte = 7;
             const BOOL ok = rs.GetFieldValue("T", byte);
             EXPECT_EQ(7, byte);
             return ok;
         }},
    };
    for (const auto& k : refused) {
        i = 7;
        const int boxes = m_boxes.Count();
        EXPECT_FALSE(k.read()) << k.field;
        EXPECT_EQ(7, i) << k.field;
        EXPECT_EQ(boxes + 1, m_boxes.Count()) << k.field;
        EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("GetFieldValue(%1)").arg(QLatin1String(k.field)))) << k.field;
    }
    double d = -1;
    EXPECT_FALSE(rs.GetFieldValue(65536, d));  // not field 0
    EXPECT_EQ(-1.0, d);
}

TEST_P(AdoRecordset, DestroyingACopyClosesTheSharedRecordset)
{
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT K FROM PARENT", CADORecordset::openQuery));
    {
        CADORecordset copy(rs);
        EXPECT_TRUE(copy.IsOpen());
    }
    EXPECT_FALSE(rs.IsOpen());
}

TEST_P(AdoRecordset, ReadsEveryFieldType)
{
    Exec("CREATE TABLE VALS (ID int, S smallint, T tinyint, B bit, F float, R real, M money, D decimal(18,2), DT datetime, V varchar(20), N varchar(5))");
    Exec("INSERT INTO VALS VALUES (70000, -3, 250, 1, 2.5, 0.25, 1234.5, 98765432109.87, '20090515 14:30:00', 'Κείμενο', NULL)");
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT * FROM VALS", CADORecordset::openQuery));
    // text forms
    const struct {
        const char* field;
        const char* text;
    } texts[] = {
        {"ID", "70000"}, {"S", "-3"}, {"T", "250"}, {"B", "T"}, {"F", "2.5"}, {"R", "0.25"},
        {"M", "1.234,50 €"}, {"D", "98765432109.869995"}, {"DT", "2009-05-15 14:30:00"}, {"V", "Κείμενο"}, {"N", ""},
    };
    for (const auto& k : texts) {
        CString s("unchanged");
        EXPECT_TRUE(rs.GetFieldValue(k.field, s)) << k.field;
        EXPECT_EQ(QString::fromUtf8(k.text), s.qt()) << k.field;
    }
    CString date;
    EXPECT_TRUE(rs.GetFieldValue("DT", date, CString("%d/%m/%Y %H.%M")));
    EXPECT_EQ(QStringLiteral("15/05/2009 14.30"), date.qt());
    // numeric forms
    double d = -1;
    EXPECT_TRUE(rs.GetFieldValue("D", d));
    EXPECT_DOUBLE_EQ(98765432109.87, d);  // a decimal beyond 32 bits reads whole
    EXPECT_TRUE(rs.GetFieldValue("DT", d));
    EXPECT_DOUBLE_EQ(tv::ado::DateFromQt(QDateTime(QDate(2009, 5, 15), QTime(14, 30))), d);
    EXPECT_TRUE(rs.GetFieldValue(8, d));
    EXPECT_EQ(0.0, d);  // a date by index
    long l = 0;
    EXPECT_TRUE(rs.GetFieldValue("ID", l));
    EXPECT_EQ(70000, l);
    int i = 0;
    EXPECT_TRUE(rs.GetFieldValue("S", i));
    EXPECT_EQ(-3, i);
    EXPECT_TRUE(rs.GetFieldValue("B", i));
    EXPECT_EQ(-1, i);
    unsigned char byte = 0;
    EXPECT_TRUE(rs.GetFieldValue("T", byte));
    EXPECT_EQ(250, byte);
    bool flag = false;
    EXPECT_TRUE(rs.GetFieldValue("B", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(rs.GetFieldValue("V", flag));  // not a boolean: unchanged, no report
    COleDateTime when;
    EXPECT_TRUE(rs.GetFieldValue("DT", when));
    EXPECT_EQ(COleDateTime::valid, when.GetStatus());
    EXPECT_EQ(2009, when.GetYear());
    EXPECT_EQ(30, when.GetMinute());
    EXPECT_FALSE(rs.GetFieldValue("V", when));  // not a date
    COleCurrency money;
    EXPECT_TRUE(rs.GetFieldValue("M", money));
    EXPECT_EQ(COleCurrency::valid, money.GetStatus());
    EXPECT_EQ(12345000, money.m_cur.int64);
    EXPECT_FALSE(rs.GetFieldValue(4, money));  // a float is no currency
    EXPECT_EQ(12345000, money.m_cur.int64);
    EXPECT_TRUE(rs.GetFieldValue("N", when) && rs.GetFieldValue(10, money));
    EXPECT_EQ(COleDateTime::null, when.GetStatus());
    EXPECT_TRUE(money.GetStatus() == COleCurrency::null && money.m_cur.int64 == 0);
    // NULL in every form
    EXPECT_TRUE(rs.IsFieldNull("N"));
    EXPECT_TRUE(rs.IsFieldEmpty(10));
    EXPECT_FALSE(rs.IsFieldNull("V"));
    d = 5;
    l = 5;
    i = 5;
    byte = 5;
    flag = true;
    EXPECT_TRUE(rs.GetFieldValue("N", d) && rs.GetFieldValue("N", l) && rs.GetFieldValue("N", i) && rs.GetFieldValue("N", byte) &&
                rs.GetFieldValue("N", flag));
    EXPECT_TRUE(d == 0 && l == 0 && i == 0 && byte == 0 && !flag);
    EXPECT_EQ(0, m_boxes.Count());
    // a missing field
    EXPECT_FALSE(rs.GetFieldValue("MISSING", d));
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("Εντολή : GetFieldValue(MISSING)\nΣφάλμα : CADORecordset::GetFieldValue\n")));
    EXPECT_FALSE(rs.GetFieldValue(40000, d));  // no such field
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("Εντολή : GetFieldValue(40000)\n")));
    // field information
    CADOFieldInfo info;
    EXPECT_TRUE(rs.GetFieldInfo("V", &info));
    EXPECT_STREQ("V", info.m_strName);
    EXPECT_EQ(adVarChar, info.m_nType);
    EXPECT_EQ(20, info.m_lDefinedSize);
    EXPECT_EQ(7, info.m_lSize);
    EXPECT_EQ(0, info.m_lCollatingOrder);
    rs.MoveNext();
    EXPECT_TRUE(rs.GetFieldInfo(9, &info));
    EXPECT_EQ(0, info.m_lSize);  // at EOF
}

TEST_P(AdoRecordset, GetStringAndChunks)
{
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT K, DESCR FROM PARENT WHERE K <= 'K02' ORDER BY K", CADORecordset::openQuery));
    EXPECT_EQ(2u, rs.GetRecordCount());
    EXPECT_EQ(QStringLiteral("K01\tΠεριγραφή 1\rK02\tΠεριγραφή 2\r"), rs.GetString("", "", "", 0).qt());
    ASSERT_TRUE(rs.Open("SELECT K, DESCR FROM PARENT WHERE K <= 'K02' ORDER BY K", CADORecordset::openQuery));
    CString chunk;
    EXPECT_TRUE(rs.GetChunk("DESCR", chunk));
    EXPECT_EQ(QStringLiteral("Περιγραφή 1"), chunk.qt());
    EXPECT_EQ(QStringLiteral("K01;Περιγραφή 1|"), rs.GetString(";", "|", "NULL", 1).qt());
    ASSERT_TRUE(rs.Open("SELECT K, NULL AS NOTE_ FROM PARENT WHERE K = 'K03'", CADORecordset::openQuery)) << rs.GetLastErrorString().qt().toStdString();
    EXPECT_EQ(QStringLiteral("K03;-\n"), rs.GetString(";", "\n", "-", 0).qt());
}

TV_INSTANTIATE_BACKENDS(AdoRecordset);

} // namespace
