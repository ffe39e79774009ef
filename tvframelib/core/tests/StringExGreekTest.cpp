#include "tvframelib/core/StringEx.h"

#include <gtest/gtest.h>

TEST(CStringExKeyboard, ChangeLangFollowsTheKeys)
{
    EXPECT_EQ(CStringEx::ChangeLang("kalhmera", 1), "καλημερα");
    EXPECT_EQ(CStringEx::ChangeLang("καλημέρα", 0), "kalhmera");
    EXPECT_EQ(CStringEx::ChangeLang("ΨΥΧΗ ς", 0), "CYXH w");
    EXPECT_EQ(CStringEx::ChangeLang("cyxh w", 1), "ψυχη ς");
    EXPECT_EQ(CStringEx::ChangeLang(u'Έ', 0), u'W');
    EXPECT_EQ(CStringEx::ChangeLang(u'Ώ', 0), u'W');
    EXPECT_EQ(CStringEx::ChangeLang(u'W', 1), u'Έ');     // first place of W in the Latin keys
    EXPECT_EQ(CStringEx::ChangeLang(u'Ή', 0), u'H');
    EXPECT_EQ(CStringEx::ChangeLang(u'Q', 1), u'Q');     // in neither table
    EXPECT_EQ(CStringEx::ChangeLang(u'5', 0), u'5');
    EXPECT_EQ(CStringEx::ChangeLang(TCHAR(0), 1), TCHAR(0));
}

TEST(CStringExKeyboard, LookAlikeLetters)
{
    EXPECT_EQ(CStringEx::ConvertEn2Gr("ABEHIKMNOPTXYZ o q"), "ΑΒΕΗΙΚΜΝΟΡΤΧΥΖ ο q");
    EXPECT_EQ(CStringEx::ConvertGr2En("ΆΑΈΉΊΪΌΎΫ ΒΖΚΜΝΡΤΧ ο Γ"), "AAEHIIOYY BZKMNPTX o Γ");
    EXPECT_EQ(CStringEx::ConvertGr2En("Ώ"), "Ώ");
}

TEST(CStringExAccents, SmallAndCapitalAccentsGo)
{
    EXPECT_EQ(CStringEx::MakeNonAccent("άέήίϊΐύϋΰώό ΈΆΊΌΏΎΉ ΪΫ", 0), "αεηιιιυυυωο ΕΑΙΟΩΥΗ ΪΫ");
    EXPECT_EQ(CStringEx::MakeNonAccent("Άλφα ώρα", 1), "Αλφα ώρα");
    EXPECT_EQ(CStringEx::MakeNonAccent(u'ό', 0), u'ο');
    EXPECT_EQ(CStringEx::MakeNonAccent(u'ό', 1), u'ό');
}

TEST(CStringExPhonetic, GreekAndLatinKeys)
{
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {
        {"Παπαδόπουλος", "ΠΔΠΛΣ"},
        {"Philip", "FLP"},
        {"Αυγουστίνος", "ΑΒΓΣΤΝΣ"},    // ΑΥ before a voiced consonant sounds ΑΒ
        {"Ευτυχία", "ΕΦΤΧ"},           // ΕΥ before Τ sounds ΕΦ
        {"Οικονόμου", "ΙΚΝΜ"},         // ΟΙ is Ι, kept first
        {"Άγγελος", "ΑΓΚΛΣ"},          // ΓΓ sounds ΓΚ
        {"Αλέξης", "ΑΛΞΣ"},
        {"Αλέκσης", "ΑΛΞΣ"},           // ΚΣ is Ξ
        {"Σμυρνάκης", "ΖΡΝΚΣ"},        // ΣΜ is Ζ
        {"Μαρία-Ελένη", "ΜΡΛΝ"},      // the hyphen goes
        {"Charles", "XRLS"},
        {"Celine", "SLN"},
        {"Thompson", "TBSN"}, // HO is O, MP is B
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStringEx::Cnv2Phonetic(c.text), c.key) << c.text;
    // Spellings that sound alike share a key.
    EXPECT_EQ(CStringEx::Cnv2Phonetic("Παπαδόπουλος"), CStringEx::Cnv2Phonetic("ΠΑΠΑΔΩΠΟΥΛΟΣ"));
    EXPECT_EQ(CStringEx::Cnv2Phonetic("Κωνσταντίνου"), CStringEx::Cnv2Phonetic("κονσταντινου"));
}

TEST(CStringExLike, EveryLetterMatchesBothKeyboardsAndAccents)
{
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("ab%"), "[aAαΑάΆ][bBβΒ]%");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("i"), "[iIιΙίΊϊΪΐ]");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("σ"), "[sSσΣς]");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("ς"), "[sSσΣς]");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("Ύ"), "[yYυΥύΎϋΫΰ]");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("ώ"), "[vVωΩώΏ]");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("q"), "[qQqQ]");
    // Wildcards, brackets, digits, quotes and blanks are kept.
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("1_[*]' \"%"), "1_[*]' \"%");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("ΑΣΠ"), "[aAαΑάΆ][sSσΣς][pPπΠ]");
    EXPECT_EQ(CStringEx::CnvSQLLikeIgnoreKeyb("ü"), "ü");
}
