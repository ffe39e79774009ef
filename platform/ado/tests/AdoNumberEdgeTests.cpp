// Numbers at the edges of their types on the layer's own roads (a variant's conversion, a
// recordset's AddNew and field write, a bound parameter), against SQL Server's documented
// answers: bigint holds -2^63 to 2^63-1 and money -922,337,203,685,477.5808 to
// 922,337,203,685,477.5807 ("int, bigint, smallint, and tinyint", "money and smallmoney"); a
// CY is a 64-bit count of ten-thousandths; a decimal written to money is rounded half away from
// zero to four decimals, as SQL Server rounds a decimal to a smaller scale ("decimal and
// numeric", "Precision, scale, and length").
#include "platform/ado/Ado.h"
#include "platform/ado/tests/RecordsetTestSupport.h"
#include "tests/support/AdoTestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

_variant_t Decimal(const char* text)
{
    DECIMAL d;
    EXPECT_TRUE(tv::ado::DecimalFromText(QString::fromLatin1(text), d)) << text;
    return _variant_t(d);
}

// A number's text without the zeros that end its fraction: a DECIMAL of 29 digits cannot carry a
// decimal(38,10)'s ten decimals of 28 whole digits, its value is the same.
QString Plain(QString text)
{
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();

TEST(AdoNumberEdges, DecimalsBecomeCurrencyRoundedHalfAwayFromZeroWithinItsRange)
{
    const struct {
        _variant_t value;
        bool fits;
        long long tenThousandths;
    } cases[] = {
        {Decimal("1.23459"), true, 12346},
        {Decimal("0.00009"), true, 1},
        {Decimal("0.00005"), true, 1},
        {Decimal("-0.00005"), true, -1},
        {Decimal("1.23465"), true, 12347},  // half away from zero, not to even
        {Decimal("-1.23464999"), true, -12346},
        {Decimal("922337203685477.5807"), true, kMax},
        {Decimal("-922337203685477.5808"), true, kMin},
        {Decimal("922337203685477.58074"), true, kMax},
        {Decimal("922337203685477.58075"), false, 0},
        {Decimal("922337203685477.5808"), false, 0},
        {Decimal("-922337203685477.58085"), false, 0},
        {Decimal("1e20"), false, 0},
        {_variant_t("922337203685477.5807"), true, kMax},
        {_variant_t("-0.00015"), true, -2},
        {_variant_t(922337203685477LL), true, 9223372036854770000LL},
        {_variant_t(922337203685478LL), false, 0},
        {_variant_t(-2.5), true, -25000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(_bstr_t(c.value).qt().toStdString());
        _variant_t cy;
        const HRESULT hr = tv::test::ErrorOf([&] { cy.ChangeType(VT_CY, &c.value); });
        if (!c.fits) {
            EXPECT_EQ(AdoHr::Overflow, hr);
            continue;
        }
        ASSERT_EQ(S_OK, hr);
        EXPECT_EQ(c.tenThousandths, cy.cyVal.int64);
    }
}

TEST(AdoNumberEdges, DecimalsBecomeWholeNumbersExactlyAtEveryEnd)
{
    const struct {
        _variant_t value;
        VARTYPE type;
        bool fits;
        long long whole;
    } cases[] = {
        {Decimal("9223372036854775807"), VT_I8, true, kMax},
        {Decimal("-9223372036854775808"), VT_I8, true, kMin},
        {Decimal("9223372036854775808"), VT_I8, false, 0},
        {Decimal("-9223372036854775809"), VT_I8, false, 0},
        {Decimal("9223372036854775806.5"), VT_I8, true, kMax - 1},  // OLE: a half to the even neighbour
        {Decimal("9223372036854775807.4"), VT_I8, true, kMax},
        {Decimal("9007199254740993"), VT_I8, true, 9007199254740993LL},  // 2^53 + 1: no double holds it
        {Decimal("2147483647"), VT_I4, true, 2147483647},
        {Decimal("2147483647.5"), VT_I4, false, 0},
        {Decimal("-2147483648.5"), VT_I4, true, -2147483648LL},
        {Decimal("32767.5"), VT_I2, false, 0},
        {Decimal("255"), VT_UI1, true, 255},
        {Decimal("-0.5"), VT_UI1, true, 0},
        {_variant_t("9223372036854775807.0"), VT_I8, true, kMax},
        {_variant_t("-9223372036854775809"), VT_I8, false, 0},
        {_variant_t(CY{kMax}), VT_I8, true, 922337203685478LL},
        {_variant_t(CY{-25000}), VT_I4, true, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(_bstr_t(c.value).qt().toStdString() + " as type " + std::to_string(c.type));
        _variant_t out;
        const HRESULT hr = tv::test::ErrorOf([&] { out.ChangeType(c.type, &c.value); });
        if (!c.fits) {
            EXPECT_EQ(AdoHr::Overflow, hr);
            continue;
        }
        ASSERT_EQ(S_OK, hr);
        EXPECT_EQ(c.whole, static_cast<long long>(out));
    }
}

class AdoNumberEdgesDb : public tv::test::AdoTableTest {
protected:
    AdoNumberEdgesDb()
        : AdoTableTest("CREATE TABLE EDGES (ID int NOT NULL PRIMARY KEY, BIG bigint NULL, CASH money NULL, TILL smallmoney NULL)")
    {
    }
    // The first row's first column of `sql`, as text.
    QString Answer(const QString& sql)
    {
        const QStringList values = FirstColumn(sql);
        return values.isEmpty() ? QStringLiteral("<no row>") : values.front();
    }
    void AddRow(long id, const char* column, const _variant_t& value) { AdoTableTest::AddRow(QStringLiteral("EDGES"), id, column, value); }
    // Writes column = value into the existing row `id` through a field write and Update.
    void WriteField(long id, const char* column, const _variant_t& value)
    {
        _RecordsetPtr rs = OpenQuery(connection, QStringLiteral("SELECT * FROM EDGES WHERE ID = %1").arg(id), adOpenStatic, adLockOptimistic);
        rs->GetFields()->GetItem(tv::test::Text(column))->PutValue(value);
        rs->Update();
    }
    // Inserts (id, column = value) with the value bound as `type`.
    void Bind(long id, const char* column, DataTypeEnum type, const _variant_t& value)
    {
        _CommandPtr cmd;
        cmd.CreateInstance();
        cmd->PutRefActiveConnection(connection);
        cmd->PutCommandText(_bstr_t(QStringLiteral("INSERT INTO EDGES (ID, %1) VALUES (%2, ?)").arg(QLatin1String(column)).arg(id)));
        cmd->GetParameters()->Append(cmd->CreateParameter(_bstr_t("p"), type, adParamInput, 0, value));
        cmd->Execute(nullptr, nullptr, adCmdText);
    }
};

TEST_P(AdoNumberEdgesDb, BigintTakesBothEndsExactlyAndNothingBeyond)
{
    const struct {
        const char* road;
        std::function<void(long, const _variant_t&)> write;
    } roads[] = {
        {"AddNew", [&](long id, const _variant_t& v) { AddRow(id, "BIG", v); }},
        {"field write", [&](long id, const _variant_t& v) {
             Exec(QStringLiteral("INSERT INTO EDGES (ID) VALUES (%1)").arg(id));
             WriteField(id, "BIG", v);
         }},
    };
    long id = 0;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        for (const char* end : {"9223372036854775807", "-9223372036854775808", "9007199254740993"}) {
            SCOPED_TRACE(end);
            ++id;
            ASSERT_EQ(S_OK, tv::test::ErrorOf([&] { road.write(id, Decimal(end)); }));
            EXPECT_EQ(QString::fromLatin1(end), Answer(QStringLiteral("SELECT BIG FROM EDGES WHERE ID = %1").arg(id)));
        }
        for (const char* beyond : {"9223372036854775808", "-9223372036854775809"}) {
            SCOPED_TRACE(beyond);
            ++id;
            EXPECT_NE(S_OK, tv::test::ErrorOf([&] { road.write(id, Decimal(beyond)); }));
            EXPECT_NE(QString::fromLatin1("-9223372036854775808"), Answer(QStringLiteral("SELECT BIG FROM EDGES WHERE ID = %1").arg(id)));
            EXPECT_EQ(QStringLiteral("0"), Answer(QStringLiteral("SELECT COUNT(*) FROM EDGES WHERE ID = %1 AND BIG IS NOT NULL").arg(id)));
        }
    }
}

TEST_P(AdoNumberEdgesDb, ADecimalWrittenToMoneyIsRoundedNotCut)
{
    const struct {
        const char* road;
        std::function<void(long, const char*, const _variant_t&)> write;
    } roads[] = {
        {"AddNew", [&](long id, const char* column, const _variant_t& v) { AddRow(id, column, v); }},
        {"bound adCurrency", [&](long id, const char* column, const _variant_t& v) { Bind(id, column, adCurrency, v); }},
    };
    const struct {
        const char* column;
        const char* written;
        const char* stored;
    } cases[] = {
        {"CASH", "1.23459", "1.2346"},
        {"CASH", "0.00009", "0.0001"},
        {"CASH", "-1.23465", "-1.2347"},
        {"TILL", "0.00005", "0.0001"},
        {"TILL", "-214748.36475", "-214748.3648"},
    };
    long id = 0;
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.written);
            ++id;
            ASSERT_EQ(S_OK, tv::test::ErrorOf([&] { road.write(id, c.column, Decimal(c.written)); }));
            EXPECT_EQ(QString::fromLatin1(c.stored), Answer(QStringLiteral("SELECT %1 FROM EDGES WHERE ID = %2").arg(QLatin1String(c.column)).arg(id)));
        }
        ++id;
        EXPECT_NE(S_OK, tv::test::ErrorOf([&] { road.write(id, "CASH", Decimal("922337203685477.58075")); }));
        EXPECT_EQ(QStringLiteral("<no row>"), Answer(QStringLiteral("SELECT ID FROM EDGES WHERE ID = %1").arg(id)));
    }
}

// A decimal(38,s) holds 38 digits in SQL Server; the layer's DECIMAL 28-29. Each back-end keeps
// a value whole or refuses it: PostgreSQL stores every such value and reads one past a DECIMAL
// as its exact text; SQLite keeps 15 significant digits of a fraction (a double) and 19 of a
// whole number, refuses a decimal the layer hands it that it cannot keep, and reads what it
// keeps without binary noise.
TEST_P(AdoNumberEdgesDb, DecimalsOfManyDigitsAreReadWholeOrRefused)
{
    Exec("CREATE TABLE WIDE (ID int NOT NULL PRIMARY KEY, D decimal(38,10) NULL, W decimal(38,0) NULL)");
    const struct {
        const char* column;
        const char* written;
        const char* shown;  // SQL Server's answer, at the column's scale
        bool keptOnSqlite;
        bool decimalHoldsIt;  // else only a literal can write it
    } cases[] = {
        {"D", "12345678.994", "12345678.9940000000", true, true},
        {"D", "-0.0000000001", "-0.0000000001", true, true},
        {"W", "9223372036854775807", "9223372036854775807", true, true},
        {"D", "1234567890123456789012345678.5", "1234567890123456789012345678.5000000000", false, true},
        {"D", "12345678901234.56789", "12345678901234.5678900000", false, true},
        {"W", "12345678901234567890123456789012345678", "12345678901234567890123456789012345678", false, false},
    };
    long id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const QString column = QLatin1String(c.column);
        const auto select = [&](long row) { return Answer(QStringLiteral("SELECT %1 FROM WIDE WHERE ID = %2").arg(column).arg(row)); };
        if (IsPostgres() || c.keptOnSqlite) {
            ++id;
            const QString insert = QStringLiteral("INSERT INTO WIDE (ID, %1) VALUES (%2, %3)").arg(column).arg(id).arg(QLatin1String(c.written));
            ASSERT_EQ(S_OK, tv::test::ErrorOf([&] { connection->Execute(_bstr_t(insert), nullptr, adExecuteNoRecords); }));
            EXPECT_EQ(Plain(QString::fromLatin1(c.shown)), Plain(select(id))) << select(id).toStdString();
        }
        if (!c.decimalHoldsIt)
            continue;
        ++id;
        _RecordsetPtr rs = OpenQuery(connection, QStringLiteral("SELECT * FROM WIDE WHERE 1 = 0"), adOpenStatic, adLockOptimistic);
        const HRESULT added = tv::test::ErrorOf([&] {
            rs->AddNew();
            rs->GetFields()->GetItem(tv::test::Text("ID"))->PutValue(_variant_t(id));
            rs->GetFields()->GetItem(_variant_t(column))->PutValue(Decimal(c.written));
            rs->Update();
        });
        if (IsPostgres() || c.keptOnSqlite) {
            EXPECT_EQ(S_OK, added);
            EXPECT_EQ(Plain(QString::fromLatin1(c.shown)), Plain(select(id))) << select(id).toStdString();
        } else {
            EXPECT_EQ(AdoHr::DataOverflow, added);
            EXPECT_EQ(QStringLiteral("<no row>"), select(id));
        }
    }
}

TV_INSTANTIATE_BACKENDS(AdoNumberEdgesDb);

} // namespace
