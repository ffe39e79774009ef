// Criteria of a recordset's Filter and Find: parsing and matching on typed values.
#include "platform/ado/Criteria.h"
#include "platform/ado/AdoDefs.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QMap>

namespace {

using tv::ado::Criteria;

// One row: a text code, a Greek description, an integer, a double, a date and a NULL.
_variant_t RowValue(const QString& name)
{
    // Field names are made case-blind here, in the callback that Matches calls for each field it
    // needs, so "code = 'k07'" reaches the CODE value.
    const QString n = name.toUpper();
    if (n == QLatin1String("CODE"))
        return _variant_t(_bstr_t(QStringLiteral("K07  ")));
    if (n == QLatin1String("DESCR"))
        return _variant_t(_bstr_t(QStringLiteral("Ασπιρίνη 500mg")));
    if (n == QLatin1String("QTY"))
        return _variant_t(42L);
    if (n == QLatin1String("PRICE"))
        return _variant_t(3.5);
    // The time of 10:30 matters: the value is later than a bare #2010-03-15#, which means
    // midnight, and equals only a literal that gives the time as well.
    if (n == QLatin1String("AT"))
        return _variant_t(tv::ado::DateFromQt(QDateTime(QDate(2010, 3, 15), QTime(10, 30))), VT_DATE);
    if (n == QLatin1String("NOTE"))
        return _variant_t::Null();
    if (n == QLatin1String("MARK"))
        return _variant_t(_bstr_t(QStringLiteral("5*2")));
    // An unknown name leaves by an exception, which the last test expects to come through Matches
    // unchanged.
    tv::ado::Raise(AdoHr::ItemNotFound, QStringLiteral("Item cannot be found"));
}

TEST(AdoCriteria, MatchesOnTypedValues)
{
    struct Case {
        // The row is fixed, so each criterion has one right answer. QTY > 9 shows why types count:
        // 42 is greater than 9 as a number, but as text "42" sorts before "9". An empty criterion
        // matches, and a doubled quote inside a text stands for one quote and does not end it.
        const char* criteria;
        bool match;
    } const cases[] = {
        {"", true},
        {"CODE = 'K07'", true},                 // trailing blanks ignored
        {"code = 'k07'", true},                 // names and texts case-blind
        {"[CODE] <> 'K07'", false},
        {"CODE > 'K06' AND CODE < 'K08'", true},
        {"DESCR = 'ΑΣΠΙΡΊΝΗ 500MG'", true},      // Greek case-blind
        {"DESCR = 'ΑΣΠΙΡΙΝΗ 500MG'", false},     // accents are not folded
        {"DESCR LIKE 'ασπ*'", true},
        {"DESCR LIKE '%500%'", true},
        {"DESCR LIKE 'Ασπ'", false},
        {"MARK LIKE '5[*]%'", true},            // a star in brackets is a star, not "anything"
        {"MARK LIKE '5[%]%'", false},
        {"DESCR LIKE '*500[m]*'", true},
        {"QTY = 42", true},
        {"QTY >= 42 AND QTY <= 42", true},
        {"QTY < 42", false},
        {"QTY = '42'", true},                   // a quoted number against a number field
        {"QTY > 9", true},                      // numbers compare as numbers, not as texts
        {"PRICE > 3.25", true},
        {"PRICE <= 3", false},
        {"AT = #2010-03-15 10:30:00#", true},
        {"AT > #3/14/2010#", true},
        {"AT < #2010-03-15#", false},
        {"AT >= '2010-03-15'", true},
        {"NOTE = NULL", true},
        {"NOTE <> NULL", false},
        {"CODE <> NULL", true},
        {"NOTE = 'x'", false},
        {"NOTE <> 'x'", false},                 // NULL matches no comparison but = NULL
        {"QTY = 1 OR CODE = 'K07'", true},
        {"QTY = 1 OR CODE = 'K08' AND QTY = 42", false},   // AND binds tighter
        {"(QTY = 1 OR CODE = 'K07') AND QTY = 42", true},
        {"DESCR = 'it''s'", false},
    };
    for (const Case& c : cases) {
        const Criteria criteria = Criteria::Parse(QString::fromUtf8(c.criteria));
        EXPECT_EQ(c.match, criteria.Matches(&RowValue)) << c.criteria;
    }
    // This is known from the parsed text alone, without a row. It matters because ADO's Find takes
    // a single comparison, while Filter may join several.
    EXPECT_TRUE(Criteria::Parse(QStringLiteral("CODE = 'K07'")).IsSingleClause());
    EXPECT_FALSE(Criteria::Parse(QStringLiteral("CODE = 'K07' AND QTY = 1")).IsSingleClause());
}

TEST(AdoCriteria, MalformedTextsAndMismatchesAreInvalidArguments)
{
    // Besides broken syntax, the list holds well-formed clauses whose operator does not suit the
    // value: LIKE needs a text pattern, and NULL can only be tested with = or <>.
    const char* const malformed[] = {
        "CODE", "CODE = ", "= 'K07'", "CODE = 'K07", "CODE = 'K07' AND", "(CODE = 'K07'", "CODE = 'K07')",
        "AT = #not a date#", "QTY LIKE 4", "QTY > NULL", "CODE == 'x'", "CODE = 'a' XOR QTY = 1",
    };
    for (const char* text : malformed) {
        try {
            // The result is not matched against a row, so the refusal has to come from parsing
            // itself.
            Criteria::Parse(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const _com_error& e) {
            EXPECT_EQ(AdoHr::InvalidArgument, e.Error()) << text;
        }
    }
    try {
        // Parse is given only the text and cannot know that QTY is a number, so this mismatch can
        // show only when Matches fetches the value and has to convert 'abc'.
        Criteria::Parse(QStringLiteral("QTY = 'abc'")).Matches(&RowValue);
        ADD_FAILURE() << "a text that is no number matched a number field";
    } catch (const _com_error& e) {
        EXPECT_EQ(AdoHr::InvalidArgument, e.Error());
    }
    try {
        Criteria::Parse(QStringLiteral("MISSING = 1")).Matches(&RowValue);
        ADD_FAILURE() << "an unknown field matched";
    } catch (const _com_error& e) {
        // The code is the one RowValue raises, not InvalidArgument, so a caller can tell a missing
        // field from a faulty criterion.
        EXPECT_EQ(AdoHr::ItemNotFound, e.Error());
    }
}

} // namespace
