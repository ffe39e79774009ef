// The case-insensitive collation (see Collation.h): ICU's collator opened and set as QCollator
// opens and sets it for the Greek locale without regard to case (normalisation on, secondary
// strength: accents count, case does not; no numeric ordering; punctuation not ignored), with
// the scripts in their common order. Tests hold the keys' order to CompareLinguistic and to
// ICU's own comparison.
#include "platform/mfc/Collation.h"

#include <QtCore/QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tv {

namespace {

class NoCaseCollator {
public:
    NoCaseCollator()
    {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray name = QLocale(QLocale::Greek, QLocale::Greece).bcp47Name().replace('-', '_').toLatin1();
        m_collator = ucol_open(name.constData(), &status);
        if (U_FAILURE(status)) {
            Close();
            return;
        }
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        // scripts in their common order (Latin before Greek), as Windows and SQL Server sort
        // them; the Greek tailoring would put Greek first
        const int32_t noReordering[] = {UCOL_REORDER_CODE_NONE};
        ucol_setReorderCodes(m_collator, noReordering, 1, &status);
        if (U_FAILURE(status))
            Close();
    }
    ~NoCaseCollator() { Close(); }
    NoCaseCollator(const NoCaseCollator&) = delete;
    NoCaseCollator& operator=(const NoCaseCollator&) = delete;
    const UCollator* Get() const { return m_collator; }

private:
    void Close()
    {
        if (m_collator)
            ucol_close(m_collator);
        m_collator = nullptr;
    }
    UCollator* m_collator = nullptr;
};

// Printable ASCII and the Greek letters (tonos and dialytika included) of the Greek and Coptic
// block: the characters of nearly every text the system stores.
constexpr char16_t kTableEnd = 0x3CF;

constexpr bool InTable(char16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return true;
    return c >= 0x386 && c < kTableEnd && c != 0x387 && c != 0x38B && c != 0x38D && c != 0x3A2;
}

// The collator's weights of each character of the table, as ranks: `primary` orders base letters
// (equal for "Ά", "α", "Α"), `secondary` orders characters of one base letter by their accents
// (equal for "α" and "Α"); 0 where a character is not in the table. None of these characters
// forms a contraction with another one, each has exactly one primary weight, and each accent
// weighs more than none, so two texts made of them compare as the collator compares them when
// their primary ranks are compared first, position by position, and then their secondary ranks.
struct WeightTable {
    struct Weight {
        uint16_t primary = 0;
        uint16_t secondary = 0;
    };
    std::array<Weight, kTableEnd> weights{};
    bool valid = false;

    WeightTable()
    {
        const NoCaseCollator collator;
        if (!collator.Get())
            return;
        std::vector<std::pair<QByteArray, char16_t>> primaries;
        std::vector<std::pair<QByteArray, char16_t>> secondaries;
        for (char16_t c = 0; c < kTableEnd; ++c) {
            if (!InTable(c))
                continue;
            uint8_t key[64];
            const int32_t length = ucol_getSortKey(collator.Get(), reinterpret_cast<const UChar*>(&c), 1, key, sizeof key);
            if (length <= 0 || length > int32_t(sizeof key))
                return;
            const QByteArray whole(reinterpret_cast<const char*>(key), length);
            const qsizetype separator = whole.indexOf('\x01');
            if (separator <= 0)
                continue;  // ignorable at the first level: left to the collator
            primaries.emplace_back(whole.left(separator), c);
            secondaries.emplace_back(whole, c);
        }
        const auto rank = [this](std::vector<std::pair<QByteArray, char16_t>>& keys, uint16_t Weight::*field) {
            std::sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return CompareSortKeys(x.first, y.first) < 0; });
            uint16_t current = 0;
            for (size_t i = 0; i < keys.size(); ++i) {
                if (i == 0 || keys[i].first != keys[i - 1].first)
                    ++current;
                weights[keys[i].second].*field = current;
            }
        };
        rank(primaries, &Weight::primary);
        rank(secondaries, &Weight::secondary);
        valid = true;
    }

    const Weight* Of(char16_t c) const { return c < kTableEnd && weights[c].primary ? &weights[c] : nullptr; }
};

const WeightTable& Weights()
{
    static const WeightTable table;
    return table;
}

// The order by the table; false when a character outside it takes part, so that the collator
// must decide.
bool CompareByTable(QStringView a, QStringView b, int& order)
{
    const WeightTable& table = Weights();
    if (!table.valid)
        return false;
    const qsizetype common = std::min(a.size(), b.size());
    int accents = 0;
    for (qsizetype i = 0; i < common; ++i) {
        const WeightTable::Weight* wa = table.Of(a[i].unicode());
        const WeightTable::Weight* wb = table.Of(b[i].unicode());
        if (!wa || !wb)
            return false;
        if (wa->primary != wb->primary) {
            // a character after this one could only change the order by joining it
            if ((i + 1 < a.size() && !table.Of(a[i + 1].unicode())) || (i + 1 < b.size() && !table.Of(b[i + 1].unicode())))
                return false;
            order = wa->primary < wb->primary ? -1 : 1;
            return true;
        }
        if (accents == 0 && wa->secondary != wb->secondary)
            accents = wa->secondary < wb->secondary ? -1 : 1;
    }
    if (a.size() != b.size()) {
        // the longer text's next letter weighs more than nothing
        const QStringView longer = a.size() > b.size() ? a : b;
        if (!table.Of(longer[common].unicode()))
            return false;
        order = a.size() < b.size() ? -1 : 1;
        return true;
    }
    order = accents;
    return true;
}

} // namespace

int CompareLinguistic(QStringView a, QStringView b)
{
    int order = 0;
    if (CompareByTable(a, b, order))
        return order;
    thread_local const NoCaseCollator collator;
    if (!collator.Get())
        return 0;
    const UCollationResult r = ucol_strcoll(collator.Get(), reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(std::min(a.size(), qsizetype(INT32_MAX))),
                                            reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(std::min(b.size(), qsizetype(INT32_MAX))));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

qsizetype AppendNoCaseSortKey(QStringView text, QByteArray& out)
{
    // a collator serves one thread at a time
    thread_local const NoCaseCollator collator;
    if (!collator.Get() || text.size() > qsizetype(INT32_MAX / 4))
        return 0;
    const qsizetype start = out.size();
    // most keys take fewer bytes than this; a longer one is made again with its own length
    qsizetype room = text.size() * 3 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(start + room);
        const int32_t length = ucol_getSortKey(collator.Get(), reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()),
                                               reinterpret_cast<uint8_t*>(out.data() + start), static_cast<int32_t>(room));
        if (length <= room) {
            out.resize(start + length);
            return length;
        }
        room = length;
    }
    out.resize(start);
    return 0;
}

int CompareSortKeys(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const int order = common > 0 ? std::memcmp(a.data(), b.data(), static_cast<size_t>(common)) : 0;
    if (order != 0)
        return order < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace tv
