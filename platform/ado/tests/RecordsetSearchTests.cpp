// The client cursor's Filter and Find on rows read from each back-end.
#include "platform/ado/Ado.h"
#include "platform/mfc/Collation.h"
#include "tests/support/AdoTestDb.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class AdoRecordsetSearch : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec("CREATE TABLE ITEMS (ID int NOT NULL PRIMARY KEY, NAME varchar(30), QTY int, AT datetime)");
        Exec("INSERT INTO ITEMS VALUES (1, 'Ασπιρίνη', 10, '2010-01-05 00:00:00')");
        Exec("INSERT INTO ITEMS VALUES (2, 'Depon', 5, '2010-02-05 00:00:00')");
        Exec("INSERT INTO ITEMS VALUES (3, 'Αντιβίωση', 20, NULL)");
        Exec("INSERT INTO ITEMS VALUES (4, 'Depon Extra', 15, '2010-03-05 00:00:00')");
        m_rs.CreateInstance();
        m_rs->Open(_variant_t(_bstr_t(QStringLiteral("SELECT ID, NAME, QTY, AT FROM ITEMS ORDER BY ID"))), Connection(),
                   adOpenStatic, adLockOptimistic, adCmdText);
    }
    long CurrentId() { return static_cast<long>(m_rs->GetFields()->GetItem(_variant_t(_bstr_t(QStringLiteral("ID"))))->GetValue()); }
    _RecordsetPtr m_rs;
};

TEST_P(AdoRecordsetSearch, FilterShowsOnlyMatchingRowsAndClears)
{
    m_rs->PutFilter(_bstr_t(QStringLiteral("NAME LIKE 'dep*' OR QTY > 15")));
    EXPECT_EQ(3, m_rs->GetRecordCount());
    EXPECT_EQ(2, CurrentId());
    m_rs->PutSort(_bstr_t(QStringLiteral("QTY DESC")));
    EXPECT_EQ(3, CurrentId());   // the sort keeps the filter
    EXPECT_EQ(3, m_rs->GetRecordCount());
    m_rs->PutFilter(_bstr_t(QStringLiteral("AT >= #2010-02-01# AND AT <> NULL")));
    EXPECT_EQ(2, m_rs->GetRecordCount());
    try {
        m_rs->PutFilter(_bstr_t(QStringLiteral("QTY >")));
        ADD_FAILURE() << "malformed filter accepted";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::InvalidArgument, e.Error());
    }
    EXPECT_EQ(2, m_rs->GetRecordCount());   // the previous filter stays
    m_rs->PutFilter(_bstr_t(QString()));
    EXPECT_EQ(4, m_rs->GetRecordCount());
}

TEST_P(AdoRecordsetSearch, FindMovesForwardAndBackwardOrStopsAtTheEnds)
{
    m_rs->Find(_bstr_t(QStringLiteral("NAME LIKE 'Depon*'")));
    ASSERT_FALSE(m_rs->GetEOF());
    EXPECT_EQ(2, CurrentId());
    const _variant_t mark = m_rs->GetBookmark();
    m_rs->Find(_bstr_t(QStringLiteral("NAME LIKE 'Depon*'")), 1, adSearchForward, mark);
    EXPECT_EQ(4, CurrentId());
    m_rs->Find(_bstr_t(QStringLiteral("NAME LIKE 'Depon*'")), 1, adSearchForward);
    EXPECT_TRUE(m_rs->GetEOF());
    m_rs->MoveLast();
    m_rs->Find(_bstr_t(QStringLiteral("QTY < 15")), 0, adSearchBackward);
    EXPECT_EQ(2, CurrentId());
    m_rs->Find(_bstr_t(QStringLiteral("QTY > 100")), 0, adSearchBackward);
    EXPECT_TRUE(m_rs->GetBOF());
    try {
        m_rs->MoveFirst();
        m_rs->Find(_bstr_t(QStringLiteral("QTY = 1 AND ID = 1")));
        ADD_FAILURE() << "Find accepted two comparisons";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::InvalidArgument, e.Error());
    }
}

// The database's ORDER BY, the recordset's own Sort, Filter and Find, and the sort keys of the
// lists order texts by one comparison: base letters first (Ά with Α), accents breaking ties,
// case ignored, Latin before Greek, as SQL Server's Greek collation does.
TEST_P(AdoRecordsetSearch, DatabaseRecordsetAndListsOrderTextsAlike)
{
    const QStringList expected = {QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("Αγγελική"), QStringLiteral("Άννα"),
                                  QStringLiteral("αρης"), QStringLiteral("Άρης"), QStringLiteral("Βασίλης"), QStringLiteral("Ήρα"),
                                  QStringLiteral("ΌΛΓΑ"), QStringLiteral("Ώρα")};
    Exec("CREATE TABLE NAMES (ID int NOT NULL PRIMARY KEY, N nvarchar(20) NULL)");
    const int insertOrder[] = {9, 3, 7, 0, 5, 8, 1, 4, 6, 2};
    for (int i : insertOrder)
        Exec(QStringLiteral("INSERT INTO NAMES (ID, N) VALUES (%1, N'%2')").arg(i + 1).arg(expected[i]));
    const auto names = [](const _RecordsetPtr& rs) {
        QStringList out;
        for (; !rs->GetEOF(); rs->MoveNext())
            out << static_cast<_bstr_t>(rs->GetFields()->GetItem(_variant_t(_bstr_t("N")))->GetValue()).qt();
        return out;
    };
    _RecordsetPtr byDatabase;
    byDatabase.CreateInstance();
    byDatabase->Open(_variant_t(_bstr_t("SELECT ID, N FROM NAMES ORDER BY N")), Connection(), adOpenStatic, adLockReadOnly, adCmdText);
    EXPECT_EQ(expected, names(byDatabase));
    _RecordsetPtr sorted;
    sorted.CreateInstance();
    sorted->PutCursorLocation(adUseClient);
    sorted->Open(_variant_t(_bstr_t("SELECT ID, N FROM NAMES")), Connection(), adOpenStatic, adLockReadOnly, adCmdText);
    sorted->PutSort(_bstr_t("N"));
    EXPECT_EQ(expected, names(sorted));
    sorted->PutSort(_bstr_t("N DESC"));
    QStringList reversed = expected;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(reversed, names(sorted));
    sorted->PutSort(_bstr_t(""));
    sorted->PutFilter(_bstr_t("N < 'Β' AND N >= 'α'"));
    EXPECT_EQ(4, sorted->GetRecordCount());
    sorted->PutFilter(_bstr_t(""));
    sorted->MoveFirst();
    sorted->Find(_bstr_t("N > 'Ω'"));
    ASSERT_FALSE(sorted->GetEOF());
    EXPECT_EQ(QStringLiteral("Ώρα"), static_cast<_bstr_t>(sorted->GetFields()->GetItem(_variant_t(_bstr_t("N")))->GetValue()).qt());
    // the lists' sort keys
    QStringList byKeys = expected;
    std::sort(byKeys.begin(), byKeys.end(), [](const QString& a, const QString& b) {
        QByteArray ka;
        QByteArray kb;
        tv::AppendNoCaseSortKey(a, ka);
        tv::AppendNoCaseSortKey(b, kb);
        return tv::CompareSortKeys(ka, kb) < 0;
    });
    EXPECT_EQ(expected, byKeys);
}

TEST_P(AdoRecordsetSearch, ComputedColumnsSortFilterAndFindAsSqlServerCompares)
{
    // Greek_CI_AS on every road a text takes into a client cursor: case-insensitive,
    // accent-sensitive, trailing blanks ignored, the unaccented word before the accented one;
    // exact numbers by their exact values (a bigint past 2^53, a decimal of 18 digits or money
    // of 19 are more than a double tells apart).
    Exec("CREATE TABLE W (ID int NOT NULL PRIMARY KEY, N nvarchar(20) NULL, B bigint NULL, M money NULL)");
    Exec("INSERT INTO W VALUES (1, N'Αθήνα', 9007199254740993, 0.0001), (2, N'ΑΘΗΝΑ ', 9007199254740992, 0), "
         "(3, NULL, -9007199254740993, -0.0001), (4, N'αθήνα', -9007199254740992, NULL), (5, N'Άλφα', 1, 1), (6, N'alpha', 2, -1)");
    Exec("CREATE VIEW WV AS SELECT ID, ISNULL(N, N'') AS K, B + 0 AS X FROM W");
    const struct {
        const char* road;
        const char* sql;
        std::vector<_variant_t> params = {};
    } roads[] = {
        {"ISNULL", "SELECT ID, ISNULL(N, N'') AS K, B AS X FROM W ORDER BY ID"},
        {"COALESCE", "SELECT ID, COALESCE(N, N'') AS K, B * 1 AS X FROM W ORDER BY ID"},
        {"CASE", "SELECT ID, CASE WHEN N IS NULL THEN N'' ELSE N END AS K, CASE WHEN ID > 0 THEN B END AS X FROM W ORDER BY ID"},
        {"view", "SELECT ID, K, X FROM WV ORDER BY ID"},
        {"derived table", "SELECT ID, K, X FROM (SELECT ID, ISNULL(N, N'') AS K, B AS X FROM W) AS D ORDER BY ID"},
        {"UNION", "SELECT ID, N AS K, B AS X FROM W WHERE N IS NOT NULL UNION SELECT ID, N'', B FROM W WHERE N IS NULL ORDER BY ID"},
        {"bound adVarWChar", "SELECT ID, ISNULL(N, ?) AS K, B AS X FROM W ORDER BY ID", {_variant_t(QString())}},
    };
    const auto ids = [](const _RecordsetPtr& rs) {
        QList<long> out;
        if (rs->GetRecordCount() > 0)
            rs->MoveFirst();
        for (; !rs->GetEOF(); rs->MoveNext())
            out << static_cast<long>(rs->GetFields()->GetItem(_variant_t(_bstr_t("ID")))->GetValue());
        return out;
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        _CommandPtr command;
        command.CreateInstance();
        command->PutRefActiveConnection(Connection());
        command->PutCommandText(_bstr_t(QString::fromUtf8(road.sql)));
        for (const _variant_t& v : road.params)
            command->GetParameters()->Append(command->CreateParameter(_bstr_t(""), adVarWChar, adParamInput, 20, v));
        _RecordsetPtr rs;
        rs.CreateInstance();
        rs->PutCursorLocation(adUseClient);
        rs->Open(command, adOpenStatic, adLockReadOnly);
        rs->PutSort(_bstr_t("K"));
        EXPECT_EQ((QList<long>{3, 6, 2, 1, 4, 5}), ids(rs));
        rs->PutSort(_bstr_t("X DESC"));
        EXPECT_EQ((QList<long>{1, 2, 6, 5, 4, 3}), ids(rs));
        rs->PutSort(_bstr_t("K DESC, ID"));
        EXPECT_EQ((QList<long>{5, 1, 4, 2, 6, 3}), ids(rs));
        rs->PutSort(_bstr_t(""));
        const struct {
            const char* criteria;
            QList<long> rows;
        } filters[] = {
            {"K = 'ΑΘΉΝΑ'", {1, 4}},
            {"K = 'αθηνα'", {2}},
            {"K LIKE 'αθ*'", {1, 2, 4}},
            {"K > 'Αθήνα' AND K < 'Β'", {5}},
            {"K = ''", {3}},
            {"X = 9007199254740993", {1}},
            {"X > 9007199254740992", {1}},
            {"X <= -9007199254740993", {3}},
        };
        for (const auto& f : filters) {
            SCOPED_TRACE(f.criteria);
            rs->PutFilter(_bstr_t(QString::fromUtf8(f.criteria)));
            EXPECT_EQ(f.rows, ids(rs));
        }
        rs->PutFilter(_bstr_t(""));
        rs->MoveFirst();
        rs->Find(_bstr_t(QStringLiteral("K = 'ΆΛΦΑ  '")));
        ASSERT_FALSE(rs->GetEOF());
        EXPECT_EQ(5, static_cast<long>(rs->GetFields()->GetItem(_variant_t(_bstr_t("ID")))->GetValue()));
        rs->MoveFirst();
        rs->Find(_bstr_t(QStringLiteral("X = -9007199254740992")));
        ASSERT_FALSE(rs->GetEOF());
        EXPECT_EQ(4, static_cast<long>(rs->GetFields()->GetItem(_variant_t(_bstr_t("ID")))->GetValue()));
    }
    // money and decimals to their last digit
    _RecordsetPtr money;
    money.CreateInstance();
    money->PutCursorLocation(adUseClient);
    money->Open(_variant_t(_bstr_t("SELECT ID, M, CAST(M AS decimal(19,4)) AS D FROM W ORDER BY ID")), Connection(), adOpenStatic, adLockReadOnly,
                adCmdText);
    for (const char* key : {"M", "D"}) {
        SCOPED_TRACE(key);
        money->PutSort(_bstr_t(QStringLiteral("%1 DESC, ID").arg(QLatin1String(key))));
        EXPECT_EQ((QList<long>{5, 1, 2, 3, 6, 4}), ids(money));
        money->PutSort(_bstr_t(""));
        money->PutFilter(_bstr_t(QStringLiteral("%1 > 0 AND %1 < 0.0002").arg(QLatin1String(key))));
        EXPECT_EQ((QList<long>{1}), ids(money));
        money->PutFilter(_bstr_t(QStringLiteral("%1 = -0.0001").arg(QLatin1String(key))));
        EXPECT_EQ((QList<long>{3}), ids(money));
        money->PutFilter(_bstr_t(""));
    }
}

TV_INSTANTIATE_BACKENDS(AdoRecordsetSearch);

} // namespace
