// Statements and queries with bound values on both back-ends: every value reaches the database
// as its own type (numbers of each width and kind, fractions, exact decimals, money, dates,
// yes/no, texts, bytes, NULL), and one of no column type is refused.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/params/ParamsQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class BoundQueries : public tv::test::AdoBackendTest {
protected:
    static _variant_t Decimal(const char* text)
    {
        DECIMAL d{};
        EXPECT_TRUE(tv::ado::DecimalFromText(QString::fromLatin1(text), d)) << text;
        return _variant_t(d);
    }
    static _variant_t Money(double value)
    {
        CY c;
        c.int64 = std::llround(value * 10000.0);
        return _variant_t(c);
    }
};

TEST_P(BoundQueries, EachValueIsBoundAsItsOwnType)
{
    Exec("CREATE TABLE VALS (K int NOT NULL PRIMARY KEY, S smallint NULL, B bigint NULL, F float NULL, R real NULL, D decimal(12,4) NULL, "
         "M money NULL, T datetime NULL, Y bit NULL, X varchar(20) NULL, V varbinary(10) NULL, N int NULL)");
    _ConnectionPtr c = Connection();
    const _variant_t when(static_cast<DATE>(COleDateTime(2026, 3, 15, 14, 30, 5)), VT_DATE);
    const _variant_t bytes = _variant_t::FromBytes(QByteArray("\x01\x00\xff", 3));
    const std::vector<_variant_t> values = {_variant_t(7L),          _variant_t(short(-3)), _variant_t(5000000000LL), _variant_t(1.25),
                                            _variant_t(0.5f),        Decimal("12.3456"),   Money(-1.2345),            when,
                                            _variant_t(true),        _variant_t(CString("Άλφα")), bytes,             _variant_t()};
    long affected = 0;
    ASSERT_TRUE(tv::params::ExecBound(c, CString("INSERT INTO VALS (K, S, B, F, R, D, M, T, Y, X, V, N) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      values, &affected));
    EXPECT_EQ(affected, 1);

    // Read back as stored: nothing was cut to a whole number.
    CGenData rows;
    ASSERT_TRUE(tv::params::OpenBound(rows, c, CString("SELECT S, B, F, R, D, M, T, Y, X, N FROM VALS WHERE K = ?"), {_variant_t(7L)}));
    ASSERT_FALSE(rows.ADOIsEOF());
    const char* const expected[] = {"-3", "5000000000", "1.25", "0.5", "12.3456", "-1.2345", "2026-03-15 14:30:05", "1", "Άλφα", "<null>"};
    FieldsPtr fields = rows.GetRecordsetPtr()->GetFields();
    for (long i = 0; i < fields->GetCount(); ++i) {
        SCOPED_TRACE(fields->ItemAt(i)->GetName().qt().toStdString());
        const _variant_t v = fields->ItemAt(i)->GetValue();
        QString text = ValueText(v);
        if (v.vt == VT_DATE)
            text = COleDateTime(v.date).Format("%Y-%m-%d %H:%M:%S").qt();
        else if (v.vt == VT_BOOL)
            text = v.boolVal ? QStringLiteral("1") : QStringLiteral("0");
        EXPECT_EQ(QString::fromUtf8(expected[i]), text);
    }
    rows.ADOCloseRecordset();

    // Each value finds its row again when it is the condition.
    const struct {
        const char* column;
        _variant_t value;
        long found;
    } conditions[] = {
        {"F", _variant_t(1.25), 1},   {"F", _variant_t(1.0), 0},  {"R", _variant_t(0.5f), 1},   {"D", Decimal("12.3456"), 1},
        {"D", Decimal("12"), 0},      {"M", Money(-1.2345), 1},   {"T", when, 1},               {"T", _variant_t(static_cast<DATE>(COleDateTime(2026, 3, 15, 0, 0, 0)), VT_DATE), 0},
        {"B", _variant_t(5000000000LL), 1}, {"Y", _variant_t(true), 1}, {"S", _variant_t(short(-3)), 1}, {"V", bytes, 1},
    };
    for (const auto& k : conditions) {
        SCOPED_TRACE(std::string(k.column) + " = ?, value type " + std::to_string(k.value.vt));
        CString sql;
        sql.Format("SELECT COUNT(*) FROM VALS WHERE %s = ?", k.column);
        EXPECT_EQ(tv::params::CountBound(c, sql, {k.value}), k.found);
    }

    // A value that no column can hold is refused, and nothing is run.
    const _variant_t object(static_cast<IDispatch*>(nullptr));
    EXPECT_FALSE(tv::params::ExecBound(c, CString("DELETE FROM VALS WHERE K = ?"), {object}));
    EXPECT_EQ(tv::params::CountBound(c, CString("SELECT COUNT(*) FROM VALS"), {}), 1);
}

TV_INSTANTIATE_BACKENDS(BoundQueries);

} // namespace
