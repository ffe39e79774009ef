// Run-time classes of the framework's collections, their argument errors and the string hash.
#include "platform/mfc/Collections.h"

#include "platform/win32/CodePage.h"

namespace tv {

void ThrowCollectionArgument(const char* call, long long value)
{
    throw std::out_of_range(std::string(call) + ": invalid argument " + std::to_string(value));
}

UINT HashString(const QString& key)
{
    UINT hash = 0;
    for (const QChar c : key) {
        const auto byte = static_cast<signed char>(EncodeChar(CodePage::Ansi, c.unicode()));
        hash = (hash << 5) + hash + static_cast<UINT>(static_cast<int>(byte));
    }
    return hash;
}

UINT HashInteger(long long key)
{
    // ldiv((long)key, 127773) on a 32-bit long, then 16807 * rem - 2836 * quot, wrapped to 32 bits.
    const auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
    const std::int32_t quot = k / 127773;
    const std::int32_t rem = k % 127773;
    auto r = static_cast<std::int32_t>(static_cast<std::uint32_t>(16807LL * rem - 2836LL * quot));
    if (r < 0)
        r = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) + 2147483647u);
    return static_cast<UINT>(r);
}

} // namespace tv

IMPLEMENT_DYNAMIC(CStringArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CObArray, CObject)
IMPLEMENT_DYNAMIC(CDWordArray, CObject)
IMPLEMENT_DYNAMIC(CWordArray, CObject)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CByteArray, CObject)
IMPLEMENT_DYNAMIC(CStringList, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CMapStringToString, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToOb, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToOb, CObject)
