// CADORecordset: Find, FindFirst, FindNext, SetFilter, Clone and the field metadata.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/ADORecordset.h"
#include "tvframelib/data/tests/BoxResponder.h"

namespace {

class AdoRecordsetSearch : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec("CREATE TABLE DRUGS (K varchar(5) NOT NULL PRIMARY KEY, DESCR varchar(30), QTY int)");
        Exec("INSERT INTO DRUGS VALUES ('A1', 'Ασπιρίνη', 10)");
        Exec("INSERT INTO DRUGS VALUES ('D1', 'Depon', 5)");
        Exec("INSERT INTO DRUGS VALUES ('D2', 'Depon Extra', 15)");
        Exec("INSERT INTO DRUGS VALUES ('Z1', 'Ζαντάκ', 20)");
        ASSERT_TRUE(m_db.Open(CString(ConnectionString())));
    }
    static QString Key(CADORecordset& rs)
    {
        CString k;
        EXPECT_TRUE(rs.GetFieldValue("K", k));
        return k.qt();
    }
    CADODatabase m_db;
    tv::test::BoxResponder m_boxes;
};

TEST_P(AdoRecordsetSearch, FindFirstNextAndBackward)
{
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT K, DESCR, QTY FROM DRUGS ORDER BY K", CADORecordset::openQuery));
    EXPECT_TRUE(rs.FindFirst("DESCR LIKE 'depon*'"));
    EXPECT_EQ(QStringLiteral("D1"), Key(rs));
    EXPECT_TRUE(rs.FindNext());
    EXPECT_EQ(QStringLiteral("D2"), Key(rs));
    EXPECT_FALSE(rs.FindNext());
    EXPECT_TRUE(rs.IsEOF());
    rs.MoveLast();
    EXPECT_TRUE(rs.Find("QTY < 12", -1));
    EXPECT_EQ(QStringLiteral("D1"), Key(rs));
    EXPECT_TRUE(rs.FindNext());
    EXPECT_EQ(QStringLiteral("A1"), Key(rs));
    EXPECT_FALSE(rs.Find("QTY = 5", 2));   // no such direction: no search
    EXPECT_EQ(0, m_boxes.Count());
    rs.MoveFirst();
    EXPECT_FALSE(rs.Find("QTY = 5 AND K = 'D1'", 1));
    ASSERT_EQ(1, m_boxes.Count());
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("Εντολή : Find(QTY = 5 AND K = 'D1')\nΣφάλμα : CADORecordset::Find\n")));
}

TEST_P(AdoRecordsetSearch, FilterCloneAndMetadata)
{
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT K, DESCR, QTY FROM DRUGS ORDER BY K", CADORecordset::openQuery));
    EXPECT_TRUE(rs.SetFilter("QTY >= 10 AND (K LIKE 'D%' OR DESCR = 'ζαντάκ')"));
    EXPECT_EQ(2u, rs.GetRecordCount());
    EXPECT_EQ(QStringLiteral("D2"), Key(rs));
    EXPECT_FALSE(rs.SetFilter("QTY >"));
    EXPECT_EQ(1, m_boxes.Count());
    EXPECT_EQ(2u, rs.GetRecordCount());

    CADORecordset copy(&m_db);
    ASSERT_TRUE(rs.Clone(copy));
    EXPECT_EQ(4u, copy.GetRecordCount());   // a clone starts without the filter

    EXPECT_EQ(QStringLiteral("DESCR"), rs.GetFieldName(1).qt());
    EXPECT_EQ(2, rs.GetFieldPosition(CString("qty")));
    EXPECT_EQ(-1, rs.GetFieldPosition(CString("NOPE")));
    EXPECT_TRUE(rs.IsFieldExist(CString("descr")));
    EXPECT_FALSE(rs.IsFieldExist(CString("DESC")));
    EXPECT_EQ(adInteger, rs.GetFieldType(CString("QTY")));
    rs.SetShowErrorMsg(0);
    EXPECT_EQ(adVarChar, rs.GetFieldType(CString("NOPE")));
    EXPECT_TRUE(rs.GetFieldName(7).IsEmpty());
}

TV_INSTANTIATE_BACKENDS(AdoRecordsetSearch);

} // namespace
