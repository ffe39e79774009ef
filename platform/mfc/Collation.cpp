// Sort keys of the case-insensitive collation (see Collation.h), made with ICU's collator
// opened and set as QCollator opens and sets it for the Greek locale without regard to case:
// normalisation on, secondary strength (accents count, case does not), no numeric ordering,
// punctuation not ignored. A test holds the keys' order to CString::CollateNoCase.
#include "platform/mfc/Collation.h"

#include <QtCore/QLocale>

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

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

} // namespace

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
