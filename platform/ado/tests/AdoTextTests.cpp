// The ADO layer's pure parts: variants and decimals, connection strings, the T-SQL bridge's
// rewriting per back-end, and SQL Server's text comparison and LIKE.
#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/TsqlBridge.h"
#include "platform/ado/Variant.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tv::ado::BackendKind;

TEST(AdoVariant, DecimalsKeepAllDigits)
{
    const char* texts[] = {"0", "123.45", "-98765432109.87", "79228162514264337593543950335", "0.0000000000000000000000000001", "-0.5"};
    for (const char* t : texts) {
        DECIMAL d;
        ASSERT_TRUE(tv::ado::DecimalFromText(QString::fromLatin1(t), d)) << t;
        EXPECT_EQ(QString::fromLatin1(t), tv::ado::DecimalToText(d));
    }
    DECIMAL d;
    EXPECT_FALSE(tv::ado::DecimalFromText(QStringLiteral("79228162514264337593543950336"), d));  // beyond 96 bits
    EXPECT_FALSE(tv::ado::DecimalFromText(QStringLiteral("12a"), d));
    ASSERT_TRUE(tv::ado::DecimalFromText(QStringLiteral("1.5e3"), d));
    EXPECT_EQ(QStringLiteral("1500"), tv::ado::DecimalToText(d));
    ASSERT_TRUE(tv::ado::DecimalFromText(QStringLiteral("-98765432109.87"), d));
    EXPECT_DOUBLE_EQ(-98765432109.87, tv::ado::DecimalToDouble(d));
    // every scale gives the mantissa over its power of ten
    for (int scale = 0; scale <= 28; ++scale) {
        const QString text = QStringLiteral("1234567") + (scale > 0 ? QStringLiteral("e-%1").arg(scale) : QString());
        ASSERT_TRUE(tv::ado::DecimalFromText(text, d)) << scale;
        EXPECT_EQ(1234567.0 / std::pow(10.0, scale), tv::ado::DecimalToDouble(d)) << scale;
    }
}

TEST(AdoVariant, ConversionsFollowTheVariantRules)
{
    EXPECT_EQ(2, static_cast<long>(_variant_t(2.5)));   // halves to even
    EXPECT_EQ(4, static_cast<long>(_variant_t(3.5)));
    EXPECT_EQ(-1, static_cast<long>(_variant_t(true)));
    EXPECT_EQ(QStringLiteral("12.5"), static_cast<_bstr_t>(_variant_t(12.5)).qt());
    EXPECT_EQ(42.0, static_cast<double>(_variant_t(" 42 ")));
    CY cy = static_cast<CY>(_variant_t("1234.56789"));
    EXPECT_EQ(12345679, cy.int64);
    const struct {
        _variant_t value;
        VARTYPE to;
        HRESULT error;
    } failures[] = {
        {_variant_t(70000L), VT_I2, AdoHr::Overflow},
        {_variant_t("abc"), VT_R8, AdoHr::TypeMismatch},
        {_variant_t::Null(), VT_I4, AdoHr::TypeMismatch},
        {_variant_t(300L), VT_UI1, AdoHr::Overflow},
        {_variant_t(9223372036854775808.0), VT_I8, AdoHr::Overflow},  // 2^63, just past the range
        {_variant_t("9223372036854775808"), VT_I8, AdoHr::Overflow},
    };
    for (const auto& k : failures) {
        _variant_t v = k.value;
        try {
            v.ChangeType(k.to);
            ADD_FAILURE() << "converted to " << k.to;
        } catch (const _com_error& e) {
            EXPECT_EQ(k.error, e.Error());
            EXPECT_TRUE(v == k.value);  // unchanged
        }
    }
    // Whole numbers given as text convert exactly, beyond the 53 bits of a double.
    for (const LONGLONG whole : {9007199254740993LL, 9223372036854775807LL, -9223372036854775807LL - 1}) {
        _variant_t v(QString::number(whole));
        v.ChangeType(VT_I8);
        EXPECT_EQ(whole, v.llVal);
    }
    const QDateTime when(QDate(2009, 5, 15), QTime(14, 30, 0));
    EXPECT_DOUBLE_EQ(39948.604166666664, tv::ado::DateFromQt(when));
    EXPECT_EQ(when, tv::ado::DateToQt(tv::ado::DateFromQt(when)));
    EXPECT_EQ(QDateTime(QDate(1899, 12, 29), QTime(6, 0)), tv::ado::DateToQt(-1.25));
    _variant_t copy = _variant_t("Ελληνικά");
    _variant_t moved = std::move(copy);
    EXPECT_EQ(VT_EMPTY, copy.vt);
    EXPECT_EQ(QStringLiteral("Ελληνικά"), moved.BstrText());
}

TEST(AdoComError, MessagesAndInterfaceCodes)
{
    EXPECT_EQ(QStringLiteral("IDispatch error #3119"), _com_error(AdoHr::IntegrityViolation).ErrorMessage().qt());
    EXPECT_EQ(0xC2F, _com_error(AdoHr::IntegrityViolation).WCode());
    EXPECT_EQ(0, _com_error(E_POINTER).WCode());
    EXPECT_EQ(QStringLiteral("Invalid pointer"), _com_error(E_POINTER).ErrorMessage().qt());
    EXPECT_EQ(QStringLiteral("Unknown error 0x800A0BCD"), _com_error(AdoHr::NoCurrentRecord).ErrorMessage().qt());
}

TEST(AdoConnectionString, KeysBackendsAndMasking)
{
    const tv::ado::ConnectionString cs(QStringLiteral(" provider = SQLOLEDB ; data source=SRV,1444;Initial Catalog=Εταιρεία;User ID=TARVO;Password=\"a;b\""));
    EXPECT_EQ(QStringLiteral("SRV,1444"), cs.DataSource());
    EXPECT_EQ(QStringLiteral("Εταιρεία"), cs.Catalog());
    EXPECT_EQ(QStringLiteral("a;b"), cs.Password());
    EXPECT_EQ(BackendKind::SQLite, cs.Backend());
    EXPECT_EQ(BackendKind::PostgreSQL, tv::ado::ConnectionString(QStringLiteral("Backend=PostgreSQL")).Backend());
    const struct {
        const char* in;
        const char* out;
    } masks[] = {
        {"User ID=x;Password=secret;Initial Catalog=y", "User ID=x;Password=***;Initial Catalog=y"},
        {"PWD = 'se;cret'", "PWD =***"},
        {"password=abc", "password=***"},
        {"Data Source=x", "Data Source=x"},
        {"Password='a''b;c';User ID=x", "Password=***;User ID=x"},
        {"Password=\"a\"\"b;c\";User ID=x", "Password=***;User ID=x"},
        {"Password='never closed;User ID=x", "Password=***"},
        {"User ID=x;Pwd='a'tail;Data Source=y", "User ID=x;Pwd=***;Data Source=y"},
    };
    for (const auto& k : masks)
        EXPECT_EQ(QString::fromLatin1(k.out), tv::ado::ConnectionString::Masked(QString::fromLatin1(k.in))) << k.in;
    // any password, quoted as a value is written, reads back whole and masks whole
    for (const char* password : {"plain", "a'b;TAIL", "a\"b;TAIL", "'TAIL", " TAIL ", "x\";'TAIL", ""}) {
        const QString text = QStringLiteral("User ID=x;Password=") + tv::ado::ConnectionString::Quoted(QString::fromLatin1(password)) +
                             QStringLiteral(";Initial Catalog=y");
        EXPECT_EQ(QString::fromLatin1(password), tv::ado::ConnectionString(text).Password()) << password;
        EXPECT_EQ(QStringLiteral("y"), tv::ado::ConnectionString(text).Catalog()) << password;
        EXPECT_EQ(QStringLiteral("User ID=x;Password=***;Initial Catalog=y"), tv::ado::ConnectionString::Masked(text)) << password;
    }
    for (const char* bad : {"../x", "a/b", "", "..", "x\\y"})
        EXPECT_FALSE(tv::ado::IsSafeDatabaseName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(tv::ado::IsSafeDatabaseName(QStringLiteral("Εταιρεία 2009")));
}

TEST(AdoBridge, RewritesPerBackend)
{
    const struct {
        const char* tsql;
        const char* sqlite;
        const char* pg;
    } cases[] = {
        {"SELECT * FROM [dbo].[ETEREIES] WITH (NOLOCK)", "SELECT * FROM ETEREIES  ", "SELECT * FROM dbo.ETEREIES  "},
        {"SELECT TOP 5 A FROM dbo.T ORDER BY A;", "SELECT A FROM T ORDER BY A LIMIT 5;", "SELECT A FROM dbo.T ORDER BY A NULLS FIRST LIMIT 5;"},
        {"SELECT A FROM T ORDER BY A DESC, (SELECT MAX(B) FROM U ORDER BY C LIMIT 1) ASC, 2",
         "SELECT A FROM T ORDER BY A DESC, ((SELECT MAX(B) FROM U ORDER BY C LIMIT 1)) COLLATE TVCI ASC, 2",
         "SELECT A FROM T ORDER BY A DESC NULLS LAST, (SELECT MAX(B) FROM U ORDER BY C NULLS FIRST LIMIT 1) ASC NULLS FIRST, 2 NULLS FIRST"},
        {"SELECT ISNULL(A, 'dbo.x') FROM T WHERE B = 'WITH (NOLOCK)'", "SELECT COALESCE(A, 'dbo.x') FROM T WHERE B = 'WITH (NOLOCK)'",
         "SELECT COALESCE(A, 'dbo.x') FROM T WHERE B = 'WITH (NOLOCK)'"},
        {"SELECT [My Col] FROM T", "SELECT [My Col] FROM T", "SELECT \"my col\" FROM T"},
        {"SELECT A FROM T WHERE N LIKE 'α%'", "SELECT A FROM T WHERE rtrim(N, ' ') LIKE 'α%'",
         "SELECT A FROM T WHERE upper((rtrim((N)::text, ' '))::text COLLATE dbo.tv_case) LIKE upper(('α%')::text COLLATE dbo.tv_case) ESCAPE ''"},
        {"SELECT UPPER(N), lower(N + 'x') FROM T", "SELECT UPPER(N), lower(N || 'x') FROM T",
         "SELECT upper(dbo.tv_text(N) COLLATE dbo.tv_case), lower(dbo.tv_text(N || 'x') COLLATE dbo.tv_case) FROM T"},
        {"SELECT @@TRANCOUNT, @@SPID", "SELECT 1, 57", "SELECT 1, 57"},
        {"INSERT INTO #W VALUES (1) -- dbo.x", "INSERT INTO \"#w\" VALUES (1) -- dbo.x", "INSERT INTO \"#w\" VALUES (1) -- dbo.x"},
    };
    tv::ado::BridgeContext ctx;
    ctx.tranCount = 1;
    ctx.spid = 57;
    for (const auto& k : cases) {
        EXPECT_EQ(QString::fromUtf8(k.sqlite), tv::ado::RewriteTsql(QString::fromUtf8(k.tsql), BackendKind::SQLite, ctx).sql)
            << k.tsql << " gave " << tv::ado::RewriteTsql(QString::fromUtf8(k.tsql), BackendKind::SQLite, ctx).sql.toStdString();
        EXPECT_EQ(QString::fromUtf8(k.pg), tv::ado::RewriteTsql(QString::fromUtf8(k.tsql), BackendKind::PostgreSQL, ctx).sql) << k.tsql;
    }
    const tv::ado::BridgeResult ddl =
        tv::ado::RewriteTsql(QStringLiteral("CREATE TABLE dbo.USER_DENY (UsrGrpCode char(5) NULL, RN int IDENTITY(1,1) NOT NULL, M money)"),
                             BackendKind::PostgreSQL, ctx);
    EXPECT_EQ(QStringLiteral("CREATE TABLE dbo.USER_DENY (UsrGrpCode bpchar COLLATE dbo.tv_ci CONSTRAINT \"tv_len_usrgrpcode\" CHECK (char_length(UsrGrpCode) <= 5) "
                             "NULL, RN integer GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1) NOT NULL, M numeric(19,4))"),
              ddl.sql)
        << ddl.sql.toStdString();
    ASSERT_EQ(3u, ddl.declared.size());
    EXPECT_EQ(QStringLiteral("UsrGrpCode"), ddl.declared[0].column);
    EXPECT_EQ(QStringLiteral("char"), ddl.declared[0].sqlType);
    EXPECT_EQ(5, ddl.declared[0].size);
    EXPECT_TRUE(ddl.declared[1].identity);
    EXPECT_EQ(QStringLiteral("CREATE TABLE T (K varchar(5) COLLATE TVCI NOT NULL, AT datetime text COLLATE TVDATE)"),
              tv::ado::RewriteTsql(QStringLiteral("CREATE TABLE T (K varchar(5) NOT NULL, AT datetime)"), BackendKind::SQLite, ctx).sql);
    EXPECT_EQ(QStringLiteral("DELETE"), tv::ado::StatementVerb(QStringLiteral("  delete from T")));
}

TEST(AdoCollation, CaseInsensitiveGreekAndLatin)
{
    EXPECT_EQ(0, tv::ado::CompareTextCI(QStringLiteral("οδός"), QStringLiteral("ΟΔΌΣ")));
    EXPECT_EQ(0, tv::ado::CompareTextCI(QStringLiteral("Abc  "), QStringLiteral("aBC")));
    EXPECT_NE(0, tv::ado::CompareTextCI(QStringLiteral("οδος"), QStringLiteral("οδός")));  // accents count
    EXPECT_LT(tv::ado::CompareTextCI(QStringLiteral("zeta"), QStringLiteral("άλφα")), 0);
    // order by base letter first (Ά with Α), then accents; trailing blanks never count
    EXPECT_LT(tv::ado::CompareTextCI(QStringLiteral("Αγγελική"), QStringLiteral("Άννα")), 0);
    EXPECT_LT(tv::ado::CompareTextCI(QStringLiteral("Άννα  "), QStringLiteral("Βασίλης")), 0);
    EXPECT_LT(tv::ado::CompareTextCI(QStringLiteral("ΑΡΗΣ"), QStringLiteral("άρης ")), 0);
    EXPECT_GT(tv::ado::CompareTextCI(QStringLiteral("Όλγα"), QStringLiteral("Ξένια")), 0);
    EXPECT_EQ(0, tv::ado::CompareTextCI(QStringLiteral("Ώρα "), QStringLiteral("ΏΡΑ")));
    const struct {
        const char* text;
        const char* pattern;
        bool match;
    } likes[] = {
        {"Παπαδόπουλος", "παπα%", true}, {"ΠΑΠΑΔΌΠΟΥΛΟΣ", "%πουλος", true}, {"abc", "a_c", true}, {"abc", "a[bx]c", true},
        {"abc", "a[^b]c", false}, {"abc", "ab", false}, {"a%c", "a!%c", true},
    };
    for (const auto& k : likes) {
        const QString t = QString::fromUtf8(k.text);
        const QString p = QString::fromUtf8(k.pattern);
        EXPECT_EQ(k.match, tv::ado::LikeMatchCI(reinterpret_cast<const char16_t*>(t.utf16()), t.size(), reinterpret_cast<const char16_t*>(p.utf16()),
                                                p.size(), u'!'))
            << k.text << " LIKE " << k.pattern;
    }
}

} // namespace
