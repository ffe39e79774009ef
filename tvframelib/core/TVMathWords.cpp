// Numbers and euro amounts in Greek and English words (CTVMath), and the whole part of a
// rounded value that they are built on.
//
// A whole number is written in four groups of three digits (billions, millions, thousands,
// units), each from its hundreds, tens and units digit. Greek puts the thousands in the
// feminine ("ΜΙΑ", "ΤΡΕΙΣ", "ΤΕΣΣΕΡΕΣ", "ΔΙΑΚΟΣΙΕΣ") and writes one thousand as "ΧΙΛΙΑ" alone.
// Any magnitude above 999999999999 is written as thirteen stars, in every form.
#include "tvframelib/core/TVMath.h"

#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/StringEx.h"

#include <QtCore/QStringList>
#include <cmath>

namespace {

// The largest number that fills the four groups of three digits; WholeWords prints exactly twelve
// digits and depends on nothing larger getting through.
constexpr double kMaxWords = 999999999999.0;
const char* const kStars = "*************";

// One language's words. The digit tables are indexed by the digit itself, with an empty entry at 0
// where nothing is said, and teens by the units digit, so teens[2] is twelve. The group tables are
// indexed by group: 0 billions, 1 millions, 2 thousands. The units group has no word and no entry.
struct Words {
    const char* units[10];
    const char* teens[10];
    const char* tens[10];
    const char* hundreds[10];
    const char* hundredsFeminine[10];
    const char* groupSingular[3];
    const char* groupPlural[3];
    const char* zero;
    const char* minus;
    const char* andWord;
};

const Words kGreek = {
    {"", "ΕΝΑ", "ΔΥΟ", "ΤΡΙΑ", "ΤΕΣΣΕΡΑ", "ΠΕΝΤΕ", "ΕΞΙ", "ΕΠΤΑ", "ΟΚΤΩ", "ΕΝΝΕΑ"},
    {"ΔΕΚΑ", "ΕΝΤΕΚΑ", "ΔΩΔΕΚΑ", "ΔΕΚΑ ΤΡΙΑ", "ΔΕΚΑ ΤΕΣΣΕΡΑ", "ΔΕΚΑ ΠΕΝΤΕ", "ΔΕΚΑ ΕΞΙ",
     "ΔΕΚΑ ΕΠΤΑ", "ΔΕΚΑ ΟΚΤΩ", "ΔΕΚΑ ΕΝΝΕΑ"},
    {"", "ΔΕΚΑ", "ΕΙΚΟΣΙ", "ΤΡΙΑΝΤΑ", "ΣΑΡΑΝΤΑ", "ΠΕΝΗΝΤΑ", "ΕΞΗΝΤΑ", "ΕΒΔΟΜΗΝΤΑ", "ΟΓΔΟΝΤΑ",
     "ΕΝΕΝΗΝΤΑ"},
    {"", "ΕΚΑΤΟΝ", "ΔΙΑΚΟΣΙΑ", "ΤΡΙΑΚΟΣΙΑ", "ΤΕΤΡΑΚΟΣΙΑ", "ΠΕΝΤΑΚΟΣΙΑ", "ΕΞΑΚΟΣΙΑ",
     "ΕΠΤΑΚΟΣΙΑ", "ΟΚΤΑΚΟΣΙΑ", "ΕΝΙΑΚΟΣΙΑ"},
    {"", "ΕΚΑΤΟΝ", "ΔΙΑΚΟΣΙΕΣ", "ΤΡΙΑΚΟΣΙΕΣ", "ΤΕΤΡΑΚΟΣΙΕΣ", "ΠΕΝΤΑΚΟΣΙΕΣ", "ΕΞΑΚΟΣΙΕΣ",
     "ΕΠΤΑΚΟΣΙΕΣ", "ΟΚΤΑΚΟΣΙΕΣ", "ΕΝΙΑΚΟΣΙΕΣ"},
    {"ΔΙΣΕΚΑΤΟΜΜΥΡΙΟ", "ΕΚΑΤΟΜΜΥΡΙΟ", "ΧΙΛΙΑ"},
    {"ΔΙΣΕΚΑΤΟΜΜΥΡΙΑ", "ΕΚΑΤΟΜΜΥΡΙΑ", "ΧΙΛΙΑΔΕΣ"},
    "ΜΗΔΕΝ",
    "ΜΕΙΟΝ",
    "ΚΑΙ",
};

// The two hundreds tables stay null because EnglishGroup builds hundreds from a unit and
// "HUNDRED". Singular and plural group words are the same, so EnglishGroup reads the singular
// table alone.
const Words kEnglish = {
    {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"},
    {"TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN",
     "EIGHTEEN", "NINETEEN"},
    {"", "TEN", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"},
    {},
    {},
    {"BILLION", "MILLION", "THOUSAND"},
    {"BILLION", "MILLION", "THOUSAND"},
    "ZERO",
    "MINUS",
    "AND",
};

constexpr int kThousandsGroup = 2;
constexpr int kUnitsGroup = 3;

void AddWord(QStringList& out, const char* word)
{
    // Empty and null entries are dropped here, so callers may pass any table entry without putting
    // a double blank into the joined text.
    if (word && *word)
        out << QString::fromUtf8(word);
}

// The words of one group of three digits and its group word.
void GreekGroup(QStringList& out, int group, int h, int t, int u)
{
    const bool thousands = group == kThousandsGroup;
    // Exactly one hundred loses its final Ν: 100 is "ΕΚΑΤΟ" but 101 is "ΕΚΑΤΟΝ ΕΝΑ". The test is
    // per group, so 100000 gives "ΕΚΑΤΟ ΧΙΛΙΑΔΕΣ".
    if (h == 1 && t == 0 && u == 0)
        AddWord(out, "ΕΚΑΤΟ");
    else if (h > 0)
        AddWord(out, thousands ? kGreek.hundredsFeminine[h] : kGreek.hundreds[h]);

    // 11 to 19 take one entry for both digits, and the units step below skips them. A plain ten
    // has u = 0 and goes to the tens table. Only 13 and 14 change in the feminine: 13000 is "ΔΕΚΑ
    // ΤΡΕΙΣ ΧΙΛΙΑΔΕΣ".
    if (t == 1 && u > 0) {
        if (thousands && u == 3)
            AddWord(out, "ΔΕΚΑ ΤΡΕΙΣ");
        else if (thousands && u == 4)
            AddWord(out, "ΔΕΚΑ ΤΕΣΣΕΡΕΣ");
        else
            AddWord(out, kGreek.teens[u]);
    } else if (t > 0) {
        AddWord(out, kGreek.tens[t]);
    }

    if (u > 0 && t != 1) {
        // 1000 adds no unit, leaving "ΧΙΛΙΑ" from the group word, while 21000 gives "ΕΙΚΟΣΙ ΜΙΑ
        // ΧΙΛΙΑΔΕΣ".
        if (thousands && u == 1)
            AddWord(out, (h != 0 || t != 0) ? "ΜΙΑ" : "");
        else if (thousands && u == 3)
            AddWord(out, "ΤΡΕΙΣ");
        else if (thousands && u == 4)
            AddWord(out, "ΤΕΣΣΕΡΕΣ");
        else
            AddWord(out, kGreek.units[u]);
    }

    const int value = h * 100 + t * 10 + u;
    // The units group must return here, since index 3 lies past the end of the group tables. An
    // empty group stays silent: 1000005 is "ΕΝΑ ΕΚΑΤΟΜΜΥΡΙΟ ΠΕΝΤΕ", with no word for thousands.
    if (group == kUnitsGroup || value == 0)
        return;
    AddWord(out, value == 1 ? kGreek.groupSingular[group] : kGreek.groupPlural[group]);
}

// Works like GreekGroup without gender or plural forms and puts no "AND" after the hundreds: 342
// is "THREE HUNDRED FORTY TWO".
void EnglishGroup(QStringList& out, int group, int h, int t, int u)
{
    if (h > 0) {
        AddWord(out, kEnglish.units[h]);
        AddWord(out, "HUNDRED");
    }
    if (t == 1 && u > 0)
        AddWord(out, kEnglish.teens[u]);
    else if (t > 0)
        AddWord(out, kEnglish.tens[t]);
    if (u > 0 && t != 1)
        AddWord(out, kEnglish.units[u]);
    if (group != kUnitsGroup && h + t + u > 0)
        AddWord(out, kEnglish.groupSingular[group]);
}

const Words& WordsOf(CTVMath::LangTypeEnum language)
{
    return language == CTVMath::LangEnglish ? kEnglish : kGreek;
}

} // namespace

CString CTVMath::WholeWords(double value, LangTypeEnum language)
{
    const double magnitude = std::fabs(value);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends as
    // stars.
    if (!(magnitude <= kMaxWords))
        return CString(kStars);
    const Words& words = WordsOf(language);
    CString digits;
    // Pads to twelve digits so that each group sits at a fixed place: 1234 becomes "000000001234",
    // read as 0, 0, 1 for thousands and 2, 3, 4 for units. The format also rounds any fraction, so
    // 2.7 is written as three.
    digits.Format("%012.0f", magnitude);
    // Tested on the printed digits, before the minus is added, so -0.3 is plain zero without a
    // sign.
    if (digits == CString("000000000000"))
        return CString(words.zero);

    QStringList out;
    if (value < 0)
        AddWord(out, words.minus);
    for (int group = 0; group < 4; ++group) {
        const int h = digits[group * 3] - u'0';
        const int t = digits[group * 3 + 1] - u'0';
        const int u = digits[group * 3 + 2] - u'0';
        if (language == LangEnglish)
            EnglishGroup(out, group, h, t, u);
        else
            GreekGroup(out, group, h, t, u);
    }
    return CString(out.join(u' ')).Trim();
}

CString CTVMath::NumToGreek(double value)
{
    return WholeWords(value, LangGreek);
}

CString CTVMath::NumToEnglish(double value)
{
    return WholeWords(value, LangEnglish);
}

CString CTVMath::DecimalWords(double value, UINT decimals, int withMinus, LangTypeEnum language)
{
    const double rounded = Round(value, decimals, 0);
    // The sign is taken after rounding, so -0.001 at two decimals counts as zero and gets no
    // minus.
    const bool negative = rounded < 0;
    const double v = std::fabs(rounded);
    // The limit is one higher than in WholeWords because v may still carry decimals:
    // 999999999999.99 passes and its whole part fits.
    if (!(v < kMaxWords + 1.0))
        return CString(kStars);
    const double whole = GetIntOfDbl(v, decimals);
    // The subtraction leaves binary residue, about 5.00000000000007 for 12.05 at two decimals;
    // rounding to a whole number removes it before the part is compared and written.
    const double part = Round(std::pow(10.0, static_cast<int>(decimals)) * (v - whole), 0, 0);
    const Words& words = WordsOf(language);
    const CString w = WholeWords(whole, language);
    const bool minus = negative && withMinus;
    CString text;
    if (part > 0) {
        text.Format("%s %s %s", w, CString(words.andWord), WholeWords(part, language));
        return minus ? CString(words.minus) + " " + text : text;
    }
    if (minus && whole != 0) {
        text.Format("%s %s", CString(words.minus), w);
        return text;
    }
    return w;
}

CString CTVMath::NumToGreek(double value, UINT decimals, int withMinus)
{
    return DecimalWords(value, decimals, withMinus, LangGreek);
}

CString CTVMath::NumToEnglish(double value, UINT decimals, int withMinus)
{
    return DecimalWords(value, decimals, withMinus, LangEnglish);
}

CString CTVMath::NumToStr(double value, UINT decimals, int withMinus, LangTypeEnum language)
{
    return language == LangEnglish ? NumToEnglish(value, decimals, withMinus)
                                   : NumToGreek(value, decimals, withMinus);
}

CString CTVMath::GetEuro(double amount, UINT decimals, int withMinus, LangTypeEnum language)
{
    // With a third decimal the cents could round up to 100: 1.999 would give one euro and 100
    // cents. Capped at two it first becomes 2.00.
    if (decimals > 2)
        decimals = 2;
    const double rounded = Round(amount, decimals, 0);
    const bool negative = rounded < 0;
    const double v = std::fabs(rounded);
    if (!(v < kMaxWords + 1.0))
        return CString(kStars);
    const double whole = GetIntOfDbl(v, decimals);
    // Cents are hundredths whatever the number of decimals shown: 12.5 is fifty cents.
    const double cents = Round(100.0 * (v - whole), 0, 0);

    const bool english = language == LangEnglish;
    const CString euro = english ? CString("EURO") : CString("ΕΥΡΩ");
    const CString andWord = english ? CString("AND") : CString("ΚΑΙ");
    const CString minusWord = english ? CString("MINUS") : CString("ΜΕΙΟΝ");
    CString centWord;
    if (english)
        centWord = cents == 1 ? CString("CENT") : CString("CENTS");
    else
        centWord = cents == 1 ? CString("ΛΕΠΤΟ") : CString("ΛΕΠΤΑ");

    const CString w = WholeWords(whole, language);
    const bool minus = negative && withMinus;
    CString text;
    // A zero whole part is still written, so 0.5 at two decimals is "ZERO EURO AND FIFTY CENTS",
    // and a negative amount puts its minus before the zero.
    if (cents > 0) {
        text.Format("%s %s %s %s %s", w, euro, andWord, WholeWords(cents, language), centWord);
        if (minus)
            text = minusWord + " " + text;
        return text;
    }
    text.Format("%s %s", w, euro);
    if (minus && whole != 0)
        text = minusWord + " " + text;
    return text;
}

// Finds the whole part through text: the value is printed by a picture of twelve nines plus the
// decimals, cut at the point and read back. DecimalWords and GetEuro call it with a value already
// rounded to the same number of decimals, which keeps their two parts consistent.
double CTVMath::GetIntOfDbl(double value, UINT decimals)
{
    // Not a number nor infinity has a whole part: 0 instead of the runtime's "1.#INF" text.
    if (!std::isfinite(value))
        return 0.0;
    CString picture = CStringEx::Replicate(CString("9"), 12);
    if (decimals > 0)
        picture += CString(".") + CStringEx::Replicate(CString("9"), static_cast<int>(decimals));
    // A value too wide for the picture comes back as stars, which read as 0.
    CString text = CStringEx::AllTrim(CStringEx::Transform(value, picture, 1, 1));
    const int point = text.Find(u'.');
    if (point >= 0)
        text = text.Left(point);
    return tv::core::Atof(text);
}

// Drops trailing zeros after the decimal point, and the point too when nothing follows it: "12.50"
// becomes "12.5" and "12.00" becomes "12".
CString CTVMath::SubDecZero(CString number, char point)
{
    // Goes through unsigned char so that a character above 127 is not sign-extended into a
    // different wide character.
    const TCHAR pointChar = static_cast<TCHAR>(static_cast<unsigned char>(point));
    // Without a point the zeros belong to the whole number; "1200" must not turn into "12".
    if (number.Find(pointChar) < 0)
        return number;
    int end = number.GetLength();
    while (end > 0 && number[end - 1] == u'0')
        --end;
    if (end > 0 && number[end - 1] == pointChar)
        --end;
    return number.Left(end);
}
