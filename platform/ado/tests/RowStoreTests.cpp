// The compact row store of the client cursor: every kind of value reads back as it was stored,
// through edits that move values between inline cells, the arena and the side table; and the
// same edges read from a database through both cursors.
#include "platform/ado/Ado.h"
#include "platform/ado/FieldTypes.h"
#include "platform/ado/tests/RecordsetTestSupport.h"
#include "tests/support/AdoTestDb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

using tv::test::Text;

DECIMAL Decimal(ULONG hi, ULONGLONG lo, BYTE scale, bool negative)
{
    DECIMAL d;
    d.Hi32 = hi;
    d.Lo64 = lo;
    d.scale = scale;
    d.sign = negative ? DECIMAL_NEG : 0;
    return d;
}

std::vector<_variant_t> EveryKind()
{
    CY cy;
    cy.int64 = -123456789;
    const QString longText = QString(700000, QChar(u'λ')) + QStringLiteral("τέλος");  // longer than an arena chunk
    return {
        _variant_t::Null(),
        _variant_t(),
        _variant_t(short(-7)),
        _variant_t(2147483647L),
        _variant_t(-9000000000LL),
        _variant_t(BYTE(200)),
        _variant_t(true),
        _variant_t(3.5f),
        _variant_t(-0.125),
        _variant_t(40000.5, VT_DATE),
        _variant_t(cy),
        _variant_t(Decimal(0, 12345, 2, true)),
        _variant_t(Decimal(0xffffffffu, 0xffffffffffffffffull, 4, false)),  // beyond 64 bits
        _variant_t(QString()),
        _variant_t(QStringLiteral("")),
        _variant_t(QStringLiteral("Ασπιρίνη")),
        _variant_t(longText),
        _variant_t::FromBytes(QByteArray()),
        _variant_t::FromBytes(QByteArray("", 0)),
        _variant_t::FromBytes(QByteArray("\0a\0\xff", 4)),
        vtMissing,
        _variant_t(QString(10000, QChar(u'μ'))),  // longer than the next chunk, shorter than a chunk of its own
    };
}

void ExpectSame(const _variant_t& got, const _variant_t& want, const std::string& where)
{
    ASSERT_EQ(got.vt, want.vt) << where;
    EXPECT_TRUE(got == want) << where;
    EXPECT_EQ(got.BstrText().isNull(), want.BstrText().isNull()) << where;  // null and empty texts stay apart
    EXPECT_EQ(got.Bytes().isNull(), want.Bytes().isNull()) << where;
}

TEST(AdoRowStore, EveryKindOfValueReadsBackThroughEditsOfItsNeighbours)
{
    const std::vector<_variant_t> kinds = EveryKind();
    const long n = static_cast<long>(kinds.size());
    tv::ado::RowStore store;
    store.columns.resize(static_cast<size_t>(n));
    for (long r = 0; r < n; ++r) {
        tv::ado::StoredCell* cells = store.NewRow();
        for (long c = 0; c < n; ++c)
            store.Put(cells[c], kinds[static_cast<size_t>((r + c) % n)]);
    }
    // edits: every cell of the middle row takes every kind in turn; the other rows keep theirs.
    // Each value is read by value and into one variant that every read reuses, as a walk does.
    const long mid = n / 2;
    _variant_t into;
    for (long shift = 0; shift <= n; ++shift) {
        for (long c = 0; c < n && shift > 0; ++c)
            store.Set(mid, c, kinds[static_cast<size_t>((c + shift) % n)]);
        for (long r = 0; r < n; ++r) {
            for (long c = 0; c < n; ++c) {
                const _variant_t& want = kinds[static_cast<size_t>((c + (r == mid && shift > 0 ? shift : r)) % n)];
                const std::string where = "shift " + std::to_string(shift) + " row " + std::to_string(r) + " column " + std::to_string(c);
                ExpectSame(store.At(r, c), want, where);
                store.ReadInto(r, c, into);
                ExpectSame(into, want, where + " (read into)");
            }
        }
        if (HasFailure())
            return;
    }
    QStringView view;
    ASSERT_TRUE(store.TextView(0, 16, view));  // the long text, in place
    EXPECT_EQ(view.size(), 700005);
    EXPECT_FALSE(store.TextView(0, 0, view));  // NULL is no text
    store.Truncate();
    EXPECT_EQ(store.rows, 0);
    EXPECT_EQ(store.Width(), n);
    store.Put(store.NewRow()[0], kinds[15]);
    ExpectSame(store.At(0, 0), kinds[15], "after truncation");
}

// A text read into a variant is written over the variant's own text only where nothing else
// shares it: a copy taken between two reads keeps its value.
TEST(AdoRowStore, ReadingIntoAVariantLeavesCopiesOfItsTextAlone)
{
    tv::ado::RowStore store;
    store.columns.resize(1);
    for (const _variant_t& v : {Text("Ασπιρίνη 500mg"), Text("ΑΒ"), _variant_t(QString()), Text("Παρακεταμόλη")})
        store.Put(store.NewRow()[0], v);
    _variant_t v;
    store.ReadInto(0, 0, v);
    const QString kept = v.BstrText();
    store.ReadInto(1, 0, v);
    EXPECT_EQ(kept, QStringLiteral("Ασπιρίνη 500mg"));
    ExpectSame(v, Text("ΑΒ"), "a shorter text over a shared one");
    store.ReadInto(0, 0, v);
    store.ReadInto(1, 0, v);  // written over in place: nothing shares it
    ExpectSame(v, Text("ΑΒ"), "a shorter text in place");
    store.ReadInto(2, 0, v);
    ExpectSame(v, _variant_t(QString()), "a null text");
    store.ReadInto(3, 0, v);
    ExpectSame(v, Text("Παρακεταμόλη"), "a longer text");
}

// A new row whose texts are all empty holds nothing in the arena yet; writing empty texts or
// bytes over them again (an AddNew then Update) must not look for a place that does not exist.
TEST(AdoRowStore, EmptyValuesOverEmptyValuesBeforeAnyTextIsStored)
{
    tv::ado::RowStore store;
    store.columns.resize(2);
    const long row = store.AppendRow();
    for (int round = 0; round < 2; ++round) {
        store.Set(row, 0, _variant_t(QStringLiteral("")));
        store.Set(row, 1, _variant_t::FromBytes(QByteArray("", 0)));
    }
    ExpectSame(store.At(row, 0), _variant_t(QStringLiteral("")), "empty text");
    ExpectSame(store.At(row, 1), _variant_t::FromBytes(QByteArray("", 0)), "empty bytes");
    store.Set(row, 0, Text("Ασπιρίνη"));
    store.Set(row, 0, _variant_t(QStringLiteral("")));
    store.Set(row, 0, Text("ΑΒ"));
    ExpectSame(store.At(row, 0), Text("ΑΒ"), "a text after an emptied one");
}

// A database's UTF-8 text is stored as QString::fromUtf8 reads it, padded when asked: plain
// ASCII and Greek, longer sequences, and broken ones (each replaced as the full decoder does).
TEST(AdoRowStore, Utf8TextsReadBackAsQtDecodesThem)
{
    const struct {
        const char* bytes;
        long padTo;
    } cases[] = {
        {"C123", 0},
        {"\xce\x95\xce\xaf\xce\xb4\xce\xbf\xcf\x82 12", 0},
        {"\xce\x91", 4},
        {"\xe2\x82\xac 5 \xce\xb1", 0},       // a three-byte sign among Greek
        {"\xf0\x9f\x98\x80x", 0},             // outside the basic plane: a surrogate pair
        {"a\x80" "b", 0},                     // a lone continuation byte
        {"\xc0\x80\xce", 0},                 // an overlong NUL, a cut sequence
        {"", 3},
    };
    tv::ado::RowStore store;
    store.columns.resize(1);
    for (const auto& c : cases) {
        store.PutUtf8(store.NewRow()[0], c.bytes, static_cast<qsizetype>(std::strlen(c.bytes)), c.padTo);
        const QString expected = tv::ado::PadFixed(QString::fromUtf8(c.bytes), c.padTo);
        EXPECT_EQ(store.At(store.rows - 1, 0).BstrText(), expected) << c.bytes;
    }
}

// The stored date form read straight from a database's UTF-8 text gives the value the general
// date reader gives, and anything else is left to that reader.
TEST(AdoRowStore, StoredDateFormReadFromBytesAsFromText)
{
    const struct {
        const char* text;
        bool stored;
    } cases[] = {
        {"2009-05-15 14:30:00.500", true},  {"1899-12-29 12:00:00.007", true}, {"1600-02-29 23:59:59.999", true},
        {"2009-05-15 14:30:00", false},     {"2009-02-29 10:00:00.000", false}, {"2009-05-15T14:30:00.000", false},
        {"2009-05-15 24:00:00.000", false}, {"2009-05-15 14:30:00.5x0", false}, {"\xce\x95" "09-05-15 14:30:00.000", false},
    };
    for (const auto& c : cases) {
        double fromBytes = -1;
        double fromText = -2;
        EXPECT_EQ(tv::ado::ParseStoredDate(c.text, static_cast<qsizetype>(std::strlen(c.text)), fromBytes), c.stored) << c.text;
        if (c.stored) {
            ASSERT_TRUE(tv::ado::ParseDateText(QString::fromUtf8(c.text), fromText)) << c.text;
            EXPECT_EQ(fromBytes, fromText) << c.text;
        }
    }
}

TEST(AdoRowStore, RowsSpreadOverBlocksKeepTheirValues)
{
    tv::ado::RowStore store;
    store.columns.resize(2);
    const long rows = 600000;  // several whole blocks after the growing first one
    for (long r = 0; r < rows; ++r) {
        tv::ado::StoredCell* cells = store.NewRow();
        store.Put(cells[0], _variant_t(r));
        store.PutUtf8(cells[1], QByteArray::number(static_cast<qlonglong>(r)).constData(), QByteArray::number(static_cast<qlonglong>(r)).size(), 0);
    }
    for (long r : {0L, 15L, 16L, 4095L, 262143L, 262144L, 524288L, rows - 1}) {
        EXPECT_EQ(store.At(r, 0).lVal, r);
        EXPECT_EQ(store.At(r, 1).BstrText(), QString::number(r));
    }
    // a char(n) text is padded; invalid UTF-8 reads as QString::fromUtf8 reads it
    const QByteArray odd("\xef\xbb\xbf" "a\xc3(\xe2\x82", 8);
    tv::ado::StoredCell* cells = store.NewRow();
    store.PutUtf8(cells[0], "ab", 2, 5);
    store.PutUtf8(cells[1], odd.constData(), odd.size(), 0);
    EXPECT_EQ(store.At(rows, 0).BstrText(), QStringLiteral("ab   "));
    EXPECT_EQ(store.At(rows, 1).BstrText(), QString::fromUtf8(odd));
}

// The big blocks and arena chunks of a store that went serve the stores made after it, on any
// thread: each store reads back its own values only, never those of the store that held the
// memory before it or of one filling at the same time.
TEST(AdoRowStore, MemoryOfStoresThatWentServesTheNextOnesOnAnyThread)
{
    constexpr long kRows = 300000;  // whole blocks and whole arena chunks
    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < kRounds && failures[t].empty(); ++round) {
                const long tag = (t + 1) * 1000 + round;
                tv::ado::RowStore store;
                store.columns.resize(2);
                for (long r = 0; r < kRows; ++r) {
                    tv::ado::StoredCell* cells = store.NewRow();
                    store.Put(cells[0], _variant_t(r * 7 + tag));
                    const QByteArray text = QByteArray::number(static_cast<qlonglong>(tag)) + "-" + QByteArray::number(static_cast<qlonglong>(r));
                    store.PutUtf8(cells[1], text.constData(), text.size(), 0);
                }
                for (long r = 0; r < kRows && failures[t].empty(); r += 997) {
                    const QString text = QString::number(tag) + QStringLiteral("-") + QString::number(r);
                    if (store.At(r, 0).lVal != r * 7 + tag || store.At(r, 1).BstrText() != text)
                        failures[t] = "thread " + std::to_string(t) + " round " + std::to_string(round) + " row " + std::to_string(r);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

class AdoRowStoreValues : public tv::test::AdoBackendTest {};

// Values at the edges of the store's forms come back from the database alike through the client
// cursor and the forward-only one; a long text reads back in chunks.
TEST_P(AdoRowStoreValues, EdgeValuesReadAlikeThroughBothCursors)
{
    if (IsSkipped())
        return;
    Exec("CREATE TABLE V (ID int PRIMARY KEY, T text, F char(5), B image, D decimal(28,4))");
    _ConnectionPtr conn = Connection();
    const QString longText = QString(300000, QChar(u'ω'));
    // a mantissa beyond 64 bits (SQLite keeps 15 digits of a decimal: there it fits 64 bits)
    DECIMAL big;
    ASSERT_TRUE(tv::ado::DecimalFromText(IsPostgres() ? QStringLiteral("1234567890123456789012.5000") : QStringLiteral("12345678901.2345"), big));
    DECIMAL small;
    ASSERT_TRUE(tv::ado::DecimalFromText(QStringLiteral("-12.2500"), small));
    const _variant_t null = _variant_t::Null();
    const std::vector<std::vector<_variant_t>> inserts = {
        {_variant_t(1L), null, null, null, null},
        {_variant_t(2L), Text(""), Text("ab"), _variant_t::FromBytes(QByteArray("\0\xff\0", 3)), _variant_t(big)},
        {_variant_t(3L), Text("Ασπιρίνη"), Text("αβγδε"), _variant_t::FromBytes(QByteArray("", 0)), _variant_t(small)},
        {_variant_t(4L), _variant_t(longText), null, null, null},
    };
    for (const auto& values : inserts)
        conn->Run(QStringLiteral("INSERT INTO V VALUES (?, ?, ?, ?, ?)"), values, 30);
    struct Row {
        _variant_t t, f, b, d;
    };
    const Row want[] = {
        {null, null, null, null},
        {Text(""), Text("ab   "), inserts[1][3], _variant_t(big)},
        {Text("Ασπιρίνη"), Text("αβγδε"), inserts[2][3], _variant_t(small)},
        {_variant_t(longText), null, null, null},
    };
    for (CursorTypeEnum cursor : {adOpenStatic, adOpenForwardOnly}) {
        _RecordsetPtr rs = OpenQuery(conn, QStringLiteral("SELECT T, F, B, D FROM V ORDER BY ID"), cursor, adLockReadOnly);
        for (const Row& w : want) {
            ASSERT_FALSE(rs->GetEOF());
            const FieldsPtr f = rs->GetFields();
            const std::string where = cursor == adOpenStatic ? "client cursor" : "forward-only";
            ExpectSame(f->ItemAt(0)->GetValue(), w.t, where + " T");
            ExpectSame(f->ItemAt(1)->GetValue(), w.f, where + " F");
            const _variant_t b = f->ItemAt(2)->GetValue();
            ASSERT_EQ(b.vt, w.b.vt) << where;
            EXPECT_EQ(b.Bytes(), w.b.Bytes()) << where;
            ExpectSame(f->ItemAt(3)->GetValue(), w.d, where + " D ");
            EXPECT_EQ(f->ItemAt(0)->GetActualSize(), w.t.vt == VT_BSTR ? static_cast<long>(w.t.BstrText().size()) : 0) << where;
            rs->MoveNext();
        }
        EXPECT_TRUE(rs->GetEOF());
    }
    _RecordsetPtr rs = OpenQuery(conn, QStringLiteral("SELECT T FROM V WHERE ID = 4"), adOpenStatic, adLockReadOnly);
    QString chunks;
    for (_variant_t part = rs->GetFields()->ItemAt(0)->GetChunk(65536); part.vt != VT_NULL; part = rs->GetFields()->ItemAt(0)->GetChunk(65536))
        chunks += part.BstrText();
    EXPECT_EQ(chunks, longText);
}

// The local time zone while it lives (values of a date column must not move with it).
class LocalZone {
public:
    explicit LocalZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Every plain type reads back as written, at its edges, through both cursors; a date reads back
// as the wall-clock time written whatever the local time zone.
TEST_P(AdoRowStoreValues, PlainTypesReadBackAsWritten)
{
    if (IsSkipped())
        return;
    const LocalZone athens("Europe/Athens");
    Exec("CREATE TABLE P (ID int PRIMARY KEY, I int, S smallint, Y tinyint, L bigint, K bit, F float, R real, M money, D datetime, "
         "N decimal(18,3))");
    _ConnectionPtr conn = Connection();
    const auto date = [](const char* text) {
        double ole = 0;
        EXPECT_TRUE(tv::ado::ParseDateText(QString::fromLatin1(text), ole)) << text;
        return _variant_t(ole, VT_DATE);
    };
    const auto money = [](LONGLONG tenThousandths) {
        CY cy;
        cy.int64 = tenThousandths;
        return _variant_t(cy);
    };
    const _variant_t null = _variant_t::Null();
    const std::vector<std::vector<_variant_t>> rows = {
        {null, null, null, null, null, null, null, null, null, null},
        {_variant_t(-2147483647L - 1), _variant_t(short(-32768)), _variant_t(BYTE(255)), _variant_t(-9000000000LL), _variant_t(true),
         _variant_t(-0.125), _variant_t(3.5f), money(123400), date("2009-05-15 14:30:00.500"), _variant_t(Decimal(0, 12345, 3, true))},
        {_variant_t(0L), _variant_t(short(0)), _variant_t(BYTE(0)), _variant_t(0LL), _variant_t(false), _variant_t(1e300), _variant_t(0.0f),
         money(-1), date("2010-03-28 03:30:00.000"), _variant_t(Decimal(0, 0, 3, false))},
        {_variant_t(2147483647L), _variant_t(short(32767)), _variant_t(BYTE(1)), _variant_t(9223372036854775807LL), _variant_t(true),
         _variant_t(2.5e-300), _variant_t(-1.5f), money(0), date("1899-12-29 12:00:00.007"), _variant_t(Decimal(0, 999999999999999ull, 3, false))},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<_variant_t> values{_variant_t(static_cast<long>(r))};
        values.insert(values.end(), rows[r].begin(), rows[r].end());
        conn->Run(QStringLiteral("INSERT INTO P VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), values, 30);
    }
    for (CursorTypeEnum cursor : {adOpenStatic, adOpenForwardOnly}) {
        _RecordsetPtr rs = OpenQuery(conn, QStringLiteral("SELECT I, S, Y, L, K, F, R, M, D, N FROM P ORDER BY ID"), cursor, adLockReadOnly);
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_FALSE(rs->GetEOF());
            for (size_t c = 0; c < rows[r].size(); ++c)
                ExpectSame(rs->GetFields()->ItemAt(static_cast<long>(c))->GetValue(), rows[r][c],
                           (cursor == adOpenStatic ? "client cursor, row " : "forward-only, row ") + std::to_string(r) + ", column " +
                               std::to_string(c));
            rs->MoveNext();
        }
        EXPECT_TRUE(rs->GetEOF());
    }
}

// A forward-only recordset whose next row fails to read keeps the row it stood on.
TEST_P(AdoRowStoreValues, AFailedReadOfTheNextStreamedRowKeepsTheCurrentRow)
{
    if (IsSkipped())
        return;
    if (IsPostgres())
        GTEST_SKIP() << "the server reports a failing row when the statement runs";
    Exec("CREATE TABLE N (ID int PRIMARY KEY, X bigint, T varchar(20))");
    Exec("INSERT INTO N VALUES (1, 5, 'πρώτη')");
    Exec("INSERT INTO N VALUES (2, -9223372036854775807 - 1, 'δεύτερη')");
    _ConnectionPtr conn = Connection();
    _RecordsetPtr rs = OpenQuery(conn, QStringLiteral("SELECT ID, ABS(X) AS A, T FROM N ORDER BY ID"), adOpenForwardOnly, adLockReadOnly);
    ASSERT_FALSE(rs->GetEOF());
    EXPECT_NE(tv::test::ErrorOf([&] { rs->MoveNext(); }), S_OK);  // ABS overflows on the second row
    EXPECT_EQ(rs->GetFields()->ItemAt(2)->GetValue().BstrText(), QStringLiteral("πρώτη"));
    EXPECT_EQ(static_cast<long>(rs->GetFields()->ItemAt(0)->GetValue()), 1);
}

TV_INSTANTIATE_BACKENDS(AdoRowStoreValues);

} // namespace
