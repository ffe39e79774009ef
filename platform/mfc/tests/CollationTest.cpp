// The sort keys of the case-insensitive collation order texts as CString::CollateNoCase does.
#include "platform/mfc/Collation.h"
#include "platform/mfc/String.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <random>
#include <string>

TEST(Collation, KeysOrderTextsAsCollateNoCase)
{
    // Greek with and without accents and in either case, final sigma, Latin, digits, blanks,
    // punctuation, an empty text, and texts that differ only in case.
    const std::vector<const char16_t*> table = {
        u"Άλφα", u"άΛΦΑ", u"αλφα", u"Αλφα", u"αλφάβητο", u"βήτα", u"ΒΗΤΑ", u"ωμέγα", u"Ωμέγα",
        u"σοφός", u"ΣΟΦΟΣ", u"σοφοσ", u"ΐ", u"ϊ", u"ι", u"alpha", u"Alpha", u"ALPHA", u"beta",
        u"straße", u"strasse", u"10", u"9", u"100", u"-1", u"2800001", u"2800010", u"ΕΙΔΟΣ 12",
        u"είδος 2", u"είδος  2", u"a b", u"a-b", u"a,b", u"ab", u"", u" ", u"1,50", u"1.50",
        u"€", u"$", u"zeta", u"Ζήτα"};
    std::vector<QString> texts;
    for (const char16_t* t : table)
        texts.push_back(QString::fromUtf16(t));
    QCollator collator(QLocale(QLocale::Greek, QLocale::Greece));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QByteArray> keys;
    for (const QString& t : texts) {
        QByteArray key;
        EXPECT_GT(tv::AppendNoCaseSortKey(t, key), 0) << t.toStdString();
        keys.push_back(key);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = 0; j < texts.size(); ++j) {
            const int byKeys = tv::CompareSortKeys(keys[i], keys[j]);
            const int collated = CString(texts[i]).CollateNoCase(CString(texts[j]));
            if (byKeys != 0)
                EXPECT_EQ(byKeys, collated) << texts[i].toStdString() << " | " << texts[j].toStdString();
            else
                EXPECT_EQ(collator.compare(texts[i], texts[j]), 0) << texts[i].toStdString() << " | " << texts[j].toStdString();
        }
    }
}

TEST(Collation, KeysAppendAfterWhatTheBufferHolds)
{
    // a long text takes a key longer than the first guess of its room
    const QString longText = QString::fromUtf16(u"Ἀ̔ῲ").repeated(200);
    QByteArray buffer("head");
    const qsizetype first = tv::AppendNoCaseSortKey(longText, buffer);
    const qsizetype second = tv::AppendNoCaseSortKey(u"αλφα", buffer);
    ASSERT_EQ(buffer.size(), 4 + first + second);
    EXPECT_TRUE(buffer.startsWith("head"));
    QByteArray alone;
    tv::AppendNoCaseSortKey(u"ΑΛΦΑ", alone);
    EXPECT_EQ(tv::CompareSortKeys(QByteArrayView(buffer).sliced(4 + first), alone), 0);
    QByteArray longAlone;
    tv::AppendNoCaseSortKey(longText, longAlone);
    EXPECT_EQ(QByteArrayView(buffer).sliced(4, first), QByteArrayView(longAlone));
}

namespace {

// ICU's root collation at secondary strength (case ignored, accents kept), normalisation on,
// punctuation not ignored: the order SQL Server's Greek case-insensitive, accent-sensitive
// collation gives Greek and Latin letters, opened here on its own as the reference.
class ReferenceCollator {
public:
    ReferenceCollator()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setStrength(m_collator, UCOL_SECONDARY);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    ~ReferenceCollator() { ucol_close(m_collator); }
    int Compare(const QString& a, const QString& b) const
    {
        const UCollationResult r = ucol_strcoll(m_collator, reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                                                reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    }

private:
    UCollator* m_collator = nullptr;
};

} // namespace

TEST(Collation, LinguisticOrderIsTheCollatorsAndTheKeys)
{
    // names that begin with an accented capital sort with their base letter; accents break
    // ties, case never does; Latin before Greek
    const std::vector<const char16_t*> ordered = {u"alpha", u"Zeta", u"Αγγελική", u"Άννα", u"Αρης", u"ΆΡΗΣ", u"Βασίλης", u"Έλενα", u"Ηλίας",
                                                  u"Ήρα", u"Όλγα", u"Σοφία", u"Ώρα"};
    for (size_t i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_LT(tv::CompareLinguistic(QString::fromUtf16(ordered[i]), QString::fromUtf16(ordered[i + 1])), 0)
            << QString::fromUtf16(ordered[i]).toStdString() << " | " << QString::fromUtf16(ordered[i + 1]).toStdString();
    EXPECT_EQ(0, tv::CompareLinguistic(u"ΆΛΦΑ ΣΟΦΌΣ", u"άλφα σοφός"));
    EXPECT_EQ(0, tv::CompareLinguistic(u"", u""));

    // seeded random texts of the characters the table serves, mixed with ones the collator
    // itself must decide (Latin accents, polytonic Greek, combining marks, controls, a
    // surrogate pair): the table's order is the collator's, and the keys' order is the same
    const std::u16string alphabet = u"aAbBzZ09 -',.!~_αάΑΆεέΕΈιίϊΐΙΊΪοόΟΌσςΣυύϋΰωώΩΏβΒλΛ"
                                    u"éÉßøŁ\u0301\u0308\u1F71\u1FB6\t\u00A0€\U0001D400";
    const ReferenceCollator reference;
    std::mt19937 random(20261217);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 6);
    std::uniform_int_distribution<int> share(0, 3);
    for (int round = 0; round < 20000; ++round) {
        QString a;
        QString b;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            a += QChar(alphabet[pick(random)]);
        // the second text often shares a beginning with the first
        b = a.left(share(random) == 0 ? 0 : static_cast<int>(random() % (a.size() + 1)));
        const int m = length(random);
        for (int i = 0; i < m; ++i)
            b += QChar(alphabet[pick(random)]);
        // a lone half of a surrogate pair stays in: both sides must still agree
        const int expected = reference.Compare(a, b);
        ASSERT_EQ(expected, tv::CompareLinguistic(a, b)) << a.toStdString() << " | " << b.toStdString();
        QByteArray ka;
        QByteArray kb;
        tv::AppendNoCaseSortKey(a, ka);
        tv::AppendNoCaseSortKey(b, kb);
        ASSERT_EQ(expected, tv::CompareSortKeys(ka, kb)) << a.toStdString() << " | " << b.toStdString();
    }
}
