// CStringEx: the Greek keyboard map, look-alike letters, accent removal, the phonetic search
// key and the keyboard-insensitive LIKE pattern. The tables are the system's own and are
// matched character by character.
#include "tvframelib/core/StringEx.h"

#include "platform/win32/CodePage.h"

#include <array>

namespace {

// Keys of the Greek and Latin layouts; index i of one is the same key as index i of the other.
// The terminating zero of each is part of the table (0 maps to 0).
const QString& GreekKeys()
{
    static const QString keys = QString::fromUtf8(
                                    "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψωάέήίϊύϋώόΈΆΊΌΏΎΉ")
        + QChar(0);
    return keys;
}

const QString& LatinKeys()
{
    static const QString keys =
        QStringLiteral("ABGDEZHUIKLMNJOPRSTYFXCVabgdezhuiklmnjoprswtyfxcvaehiiyyvoWAIOWYH") + QChar(0);
    return keys;
}

// Maps every character of `text` found in `from` to the character at the same index of `to`.
CString MapChars(const CString& text, const QString& from, const QString& to)
{
    QString out = text.qt();
    for (QChar& ch : out) {
        const qsizetype i = from.indexOf(ch);
        if (i >= 0)
            ch = to.at(i);
    }
    return CString(out);
}

// The nine rows of the LIKE table: one column per Latin key a..z, '*' an empty place.
const std::array<QString, 9>& LikeRows()
{
    static const std::array<QString, 9> rows = {
        QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QString::fromUtf8("αβψδεφγηιξκλμνοπqρστθωσχυζ"),
        QString::fromUtf8("ΑΒΨΔΕΦΓΗΙΞΚΛΜΝΟΠQΡΣΤΘΩΣΧΥΖ"),
        QString::fromUtf8("ά***έ**ήί*****ό***ς**ώς*ύ*"),
        QString::fromUtf8("Ά***Έ**ΉΊ*****Ό******Ώ**Ύ*"),
        QString::fromUtf8("********ϊ***************ϋ*"),
        QString::fromUtf8("********Ϊ***************Ϋ*"),
        QString::fromUtf8("********ΐ***************ΰ*"),
    };
    return rows;
}

// Characters the LIKE pattern keeps as they are (wildcards and brackets among them).
bool KeptInLikePattern(TCHAR ch)
{
    static const QString kept = QStringLiteral("-=!@#$%^&*()_+{}[]\\/?<>,.`~;:'\"\t\r\n");
    return (ch >= u'0' && ch <= u'9') || kept.contains(QChar(ch));
}

// The key column where `ch` first occurs in rows [firstRow, lastRow]; -1 when none.
int LikeColumn(TCHAR ch, int firstRow, int lastRow)
{
    const auto& rows = LikeRows();
    for (int col = 0; col < 26; ++col) {
        for (int r = firstRow; r <= lastRow; ++r) {
            if (rows[r].at(col) == QChar(ch))
                return col;
        }
    }
    return -1;
}

struct Pair {
    const char* from;
    const char* to;
};

// Phonetic rewriting of Greek letter groups, applied in this order.
constexpr Pair kGreekPhonetic[] = {
    {"ΑΥΚ", "ΑΦΚ"}, {"ΑΥΠ", "ΑΦΠ"}, {"ΑΥΤ", "ΑΦΤ"}, {"ΑΥΧ", "ΑΦΧ"}, {"ΑΥΦ", "ΑΦΦ"}, {"ΑΥΘ", "ΑΦΘ"},
    {"ΑΥΨ", "ΑΦΨ"}, {"ΑΥΞ", "ΑΦΞ"}, {"ΑΥΣ", "ΑΦΣ"}, {"ΑΥ", "ΑΒ"},   {"ΑΙ", "Ε"},    {"ΕΥΚ", "ΕΦΚ"},
    {"ΕΥΠ", "ΕΦΠ"}, {"ΕΥΤ", "ΕΦΤ"}, {"ΕΥΧ", "ΕΦΧ"}, {"ΕΥΦ", "ΕΦΦ"}, {"ΕΥΘ", "ΕΦΘ"}, {"ΕΥΨ", "ΕΦΨ"},
    {"ΕΥΞ", "ΕΦΞ"}, {"ΕΥΣ", "ΕΦΣ"}, {"ΕΥ", "ΕΒ"},   {"ΕΙ", "Ι"},    {"ΟΙ", "Ι"},    {"ΟΥ", "Ο"},
    {"Ω", "Ο"},     {"Η", "Ι"},     {"Υ", "Ι"},     {"ΣΒ", "Ζ"},    {"ΣΓ", "Ζ"},    {"ΣΔ", "Ζ"},
    {"ΣΖ", "Ζ"},    {"ΣΛ", "Ζ"},    {"ΣΣ", "Σ"},    {"ΣΜ", "Ζ"},    {"ΣΝ", "Ζ"},    {"ΣΡ", "Ζ"},
    {"ΣΘ", "Τ"},    {"ΣΚ", "Χ"},    {"ΓΓ", "ΓΚ"},   {"ΚΣ", "Ξ"},    {"ΠΣ", "Ψ"},    {"ΝΦ", "Μ"},
    {"ΝΧ", "Γ"},
};

constexpr const char* kGreekDoubles[] = {"ΒΒ", "ΓΓ", "ΔΔ", "ΖΖ", "ΘΘ", "ΚΚ", "ΛΛ", "ΜΜ", "ΝΝ",
                                         "ΞΞ", "ΠΠ", "ΡΡ", "ΣΣ", "ΤΤ", "ΦΦ", "ΧΧ", "ΨΨ"};

// Phonetic rewriting of Latin letter groups, applied in this order.
constexpr Pair kLatinPhonetic[] = {
    {"BB", "B"}, {"CC", "C"}, {"DD", "D"}, {"FF", "F"}, {"GG", "G"},   {"HH", "H"},  {"JJ", "J"},
    {"KK", "K"}, {"LL", "L"}, {"MM", "M"}, {"NN", "N"}, {"PP", "P"},   {"QQ", "Q"},  {"RR", "R"},
    {"SS", "S"}, {"TT", "T"}, {"VV", "V"}, {"WW", "W"}, {"XX", "X"},   {"ZZ", "Z"},  {"PH", "F"},
    {"HU", "U"}, {"HO", "O"}, {"HY", "I"}, {"HAE", "E"}, {"CE", "SE"}, {"CI", "SI"}, {"CY", "SY"},
    {"CH", "X"}, {"C", "K"},  {"GI", "ZI"}, {"GY", "ZY"}, {"NT", "D"}, {"MP", "B"},  {"Y", "I"},
};

// Removes the characters of `set` except at position 0.
CString DropAfterFirst(const CString& text, const QString& set)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (i > 0 && set.contains(QChar(text[i])))
            continue;
        out += text[i];
    }
    return out;
}

} // namespace

TCHAR CStringEx::ChangeLang(TCHAR ch, int toGreek)
{
    const QString& from = toGreek ? LatinKeys() : GreekKeys();
    const QString& to = toGreek ? GreekKeys() : LatinKeys();
    const qsizetype i = from.indexOf(QChar(ch));
    return i < 0 ? ch : to.at(i).unicode();
}

CString CStringEx::ChangeLang(const CString& text, int toGreek)
{
    return MapChars(text, toGreek ? LatinKeys() : GreekKeys(), toGreek ? GreekKeys() : LatinKeys());
}

CString CStringEx::ConvertEn2Gr(const CString& text)
{
    static const QString latin = QStringLiteral("ABEHIKMNOPTXYZo");
    static const QString greek = QString::fromUtf8("ΑΒΕΗΙΚΜΝΟΡΤΧΥΖο");
    return MapChars(text, latin, greek);
}

CString CStringEx::ConvertGr2En(const CString& text)
{
    static const QString greek = QString::fromUtf8("ΑΆΕΈΗΉΙΊΪΟΌΥΎΫΒΖΚΜΝΡΤΧο");
    static const QString latin = QStringLiteral("AAEEHHIIIOOYYYBZKMNPTXo");
    return MapChars(text, greek, latin);
}

TCHAR CStringEx::MakeNonAccent(TCHAR ch, int capitalsOnly)
{
    static const QString smallAccented = QString::fromUtf8("άέήίϊΐύϋΰώό");
    static const QString smallPlain = QString::fromUtf8("αεηιιιυυυωο");
    static const QString capitalAccented = QString::fromUtf8("ΈΆΊΌΏΎΉ");
    static const QString capitalPlain = QString::fromUtf8("ΕΑΙΟΩΥΗ");
    QChar c(ch);
    if (!capitalsOnly) {
        const qsizetype i = smallAccented.indexOf(c);
        if (i >= 0)
            c = smallPlain.at(i);
    }
    const qsizetype j = capitalAccented.indexOf(c);
    if (j >= 0)
        c = capitalPlain.at(j);
    return c.unicode();
}

CString CStringEx::MakeNonAccent(const CString& text, int capitalsOnly)
{
    QString out = text.qt();
    for (QChar& ch : out)
        ch = QChar(MakeNonAccent(ch.unicode(), capitalsOnly));
    return CString(out);
}

CString CStringEx::Cnv2Phonetic(const CString& text)
{
    CString s(text);
    s.MakeUpper();
    s = MapChars(s, QString::fromUtf8("ΆΈΉΊΪΌΎΫΏ"), QString::fromUtf8("ΑΕΗΙΙΟΥΥΩ"));
    for (const Pair& p : kGreekPhonetic)
        s.Replace(CString(p.from), CString(p.to));
    s = DropAfterFirst(s, QString::fromUtf8("ΑΕΗΙΟΥΩ"));
    for (const char* d : kGreekDoubles)
        s.Replace(CString(d), CString(d).Left(1));
    for (const Pair& p : kLatinPhonetic)
        s.Replace(CString(p.from), CString(p.to));
    CString out;
    for (int i = 0; i < s.GetLength(); ++i) {
        const TCHAR ch = s[i];
        if (!tv::IsCharAlphaNumeric(ch))
            continue;
        if (i > 0 && QStringLiteral("AEIOUY").contains(QChar(ch)))
            continue;
        out += ch;
    }
    return out;
}

CString CStringEx::CnvSQLLikeIgnoreKeyb(const CString& text)
{
    const auto& rows = LikeRows();
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const TCHAR ch = text[i];
        if (KeptInLikePattern(ch)) {
            out += ch;
            continue;
        }
        int col = LikeColumn(ch, 0, 3);
        if (col < 0)
            col = LikeColumn(ch, 4, 8);
        if (col < 0) {
            out += ch;
            continue;
        }
        out += u'[';
        for (const QString& row : rows) {
            if (row.at(col) != QLatin1Char('*'))
                out += row.at(col).unicode();
        }
        out += u']';
    }
    return out;
}
