// The company-parameter cache: hits, misses, typed values, writes and the key as a bound value.
#include "tests/support/DbFixture.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/GenData.h"

namespace {

class GenDataParams : public tv::test::FrameworkDbTest {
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
    QString Val(const char* name) { return QueryCompany(QStringLiteral("SELECT VAL FROM STO_ETA WHERE NAME = '%1'").arg(QLatin1String(name))); }
    CGenData data;
};

TEST_P(GenDataParams, ACachedKeyIsServedWithoutAskingTheDatabaseAgain)
{
    CString value;
    EXPECT_EQ(0, data.GetFromSTDParam(CString("30EKT_VB_KOD_ETAIR"), value));
    EXPECT_EQ(CString("ΦΑΡΜ01"), value);
    // the table changes behind the cache: a second read (any capitals) is served from memory
    ExecCompany(QStringLiteral("UPDATE STO_ETA SET VAL = 'ΑΛΛΟ' WHERE NAME = '30EKT_VB_KOD_ETAIR'"));
    value.Empty();
    EXPECT_EQ(0, data.GetFromSTDParam(CString("30ekt_vb_kod_etair"), value));
    EXPECT_EQ(CString("ΦΑΡΜ01"), value);
    // a new data object has its own cache and reads the database
    CGenData other;
    other.SetConnectionPtr(CompanyConnection());
    EXPECT_EQ(0, other.GetFromSTDParam(CString("30EKT_VB_KOD_ETAIR"), value));
    EXPECT_EQ(CString("ΑΛΛΟ"), value);
}

TEST_P(GenDataParams, AMissingKeyIsAskedForEveryTime)
{
    CString text("untouched");
    EXPECT_EQ(2, data.GetFromSTDParam(CString("99NO_SUCH"), text));
    EXPECT_EQ(CString(""), text);
    int number = 77;
    EXPECT_EQ(2, data.GetFromSTDParam(CString("99NO_SUCH"), number));
    EXPECT_EQ(77, number);
    ExecCompany(QStringLiteral("INSERT INTO STO_ETA (NAME, VAL) VALUES ('99NO_SUCH', '5')"));
    EXPECT_EQ(0, data.GetFromSTDParam(CString("99NO_SUCH"), number));
    EXPECT_EQ(5, number);
    EXPECT_EQ(3, data.GetFromSTDParam(CString(""), text));
    CGenData unconnected;
    EXPECT_EQ(1, unconnected.GetSTDParam(CString("9BKP_SLICE_SZ"), text));
}

TEST_P(GenDataParams, NullValuesAndTypedReads)
{
    CString text("x");
    EXPECT_EQ(0, data.GetFromSTDParam(CString("5KOD_ETA_DEF"), text));
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_EQ(1u, data.CachedSTDParams().size());
    long slice = 0;
    EXPECT_EQ(0, data.GetFromSTDParam(CString("9BKP_SLICE_SZ"), slice));
    EXPECT_EQ(1440, slice);
    double d = 1;
    EXPECT_EQ(0, data.GetSTDParam(CString("5KOD_ETA_DEF"), d));
    EXPECT_EQ(0.0, d);
    SYSTEMTIME date{};
    date.wYear = 1999;
    EXPECT_EQ(2, data.GetFromSTDParam(CString("99NO_DATE"), date));
    EXPECT_EQ(0, date.wYear);
    EXPECT_EQ(0, date.wMonth);
}

TEST_P(GenDataParams, TheKeyTravelsAsABoundValue)
{
    CString text;
    EXPECT_EQ(2, data.GetSTDParam(CString("X' OR '1'='1"), text));
    EXPECT_EQ(2, data.SetSTDParam(CString("X' OR NAME LIKE '%"), CString("κακό")));
    EXPECT_EQ(QStringLiteral("1440"), Val("9BKP_SLICE_SZ"));
    EXPECT_EQ(0, tv::data::RecordedBoxCount());
}

TEST_P(GenDataParams, AFailingReadIsReportedAsAnError)
{
    ExecCompany(QStringLiteral("DROP TABLE STO_ETA"));
    data.m_bShowErrors = FALSE;
    CString text("kept");
    EXPECT_EQ(1, data.GetSTDParam(CString("9BKP_SLICE_SZ"), text));
    EXPECT_EQ(CString("kept"), text);
    EXPECT_NE(0u, data.m_dwErrorCode);
    EXPECT_EQ(1, data.GetFromSTDParam(CString("9BKP_SLICE_SZ"), text));
    EXPECT_TRUE(data.CachedSTDParams().empty());
}

TEST_P(GenDataParams, WritesThroughTheCacheOnlyWhenTheValueChanged)
{
    CString text;
    ASSERT_EQ(0, data.GetFromSTDParam(CString("2XLS_DO_PREVIEW"), text));
    ExecCompany(QStringLiteral("UPDATE STO_ETA SET VAL = 'Χ' WHERE NAME = '2XLS_DO_PREVIEW'"));
    EXPECT_EQ(0, data.SetToSTDParam(CString("2XLS_DO_PREVIEW"), CString("1")));
    EXPECT_EQ(QStringLiteral("Χ"), Val("2XLS_DO_PREVIEW"));  // unchanged in the cache: no write
    EXPECT_EQ(0, data.SetToSTDParam(CString("2XLS_DO_PREVIEW"), CString("0")));
    EXPECT_EQ(QStringLiteral("0"), Val("2XLS_DO_PREVIEW"));
    EXPECT_EQ(2, data.SetToSTDParam(CString("99NEW_KEY"), CString("1")));
    EXPECT_EQ(QString(), QueryCompany(QStringLiteral("SELECT NAME FROM STO_ETA WHERE NAME = '99NEW_KEY'")));
    EXPECT_EQ(0, data.SetToSTDParam(CString("9BKP_SLICE_SZ"), 1.25));
    EXPECT_EQ(QStringLiteral("1.250000"), Val("9BKP_SLICE_SZ"));
    // 32-bit values keep all their digits
    EXPECT_EQ(0, data.SetSTDParam(CString("9BKP_SLICE_SZ"), 70000));
    EXPECT_EQ(QStringLiteral("70000"), Val("9BKP_SLICE_SZ"));
    EXPECT_EQ(0, data.SetSTDParam(CString("AHME_PERIGR"), CString("")));
    EXPECT_EQ(QStringLiteral("1"), QueryCompany(QStringLiteral("SELECT COUNT(*) FROM STO_ETA WHERE NAME = 'AHME_PERIGR' AND VAL IS NULL")));
    SYSTEMTIME date{};
    date.wYear = 2026;
    date.wMonth = 3;
    date.wDay = 25;
    EXPECT_EQ(0, data.SetSTDParam(CString("AHME_PERIGR"), date));
    EXPECT_EQ(QStringLiteral("20260325"), Val("AHME_PERIGR"));
    SYSTEMTIME back{};
    EXPECT_EQ(0, data.GetSTDParam(CString("AHME_PERIGR"), back));
    EXPECT_EQ(25, back.wDay);
}

TEST_P(GenDataParams, InitLoadsTheListedKeysSorted)
{
    data.InitSTDParams(CString("9BKP_SLICE_SZ, 30EKT_VB_KOD_ETAIR"), CString());
    const auto& cache = data.CachedSTDParams();
    ASSERT_EQ(2u, cache.size());
    EXPECT_EQ(CString("30EKT_VB_KOD_ETAIR"), cache[0].NAME);
    EXPECT_EQ(CString("Κωδικός εταιρίας"), cache[0].PERIGR);
    EXPECT_EQ(CString("9BKP_SLICE_SZ"), cache[1].NAME);
    data.InitSTDParams(CString(), CString());
    EXPECT_EQ(5u, data.CachedSTDParams().size());
    data.InitSTDParams(CString(), CString("SELECT NAME, VAL, PERIGR FROM STO_ETA WHERE NAME LIKE '2%'"));
    ASSERT_EQ(1u, data.CachedSTDParams().size());
    EXPECT_EQ(CString("1"), data.CachedSTDParams()[0].VAL);
}

TV_INSTANTIATE_BACKENDS(GenDataParams);

} // namespace
