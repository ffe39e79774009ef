// The sort keys of the case-insensitive collation order texts as CString::CollateNoCase does.
#include "platform/mfc/Collation.h"
#include "platform/mfc/String.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <gtest/gtest.h>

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
