// TVStr: bounded text functions (see TVStr.h).
#include "tvframelib/data/TVStr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

size_t BoundedLength(const char* text, size_t max)
{
    size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

// Copies `length` bytes of `source` after the `start` bytes already in `destination`.
int PutText(char* destination, size_t size, size_t start, const char* source, size_t length, bool truncate)
{
    if (start + length + 1 > size) {
        if (!truncate) {
            destination[0] = 0;
            return ERANGE;
        }
        length = size - start - 1;
        std::memcpy(destination + start, source, length);
        destination[start + length] = 0;
        return TVStr::STRUNCATE_RESULT;
    }
    std::memcpy(destination + start, source, length);
    destination[start + length] = 0;
    return 0;
}

int ToText(unsigned long long magnitude, bool negative, char* destination, size_t size, int radix)
{
    if (!destination || size == 0)
        return EINVAL;
    if (radix < 2 || radix > 36) {
        destination[0] = 0;
        return EINVAL;
    }
    char digits[72];
    size_t n = 0;
    do {
        const int d = static_cast<int>(magnitude % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    if (negative)
        digits[n++] = '-';
    if (n + 1 > size) {
        destination[0] = 0;
        return ERANGE;
    }
    for (size_t i = 0; i < n; ++i)
        destination[i] = digits[n - 1 - i];
    destination[n] = 0;
    return 0;
}

int ToTextSigned(long long value, char* destination, size_t size, int radix, int bits)
{
    if (radix == 10 && value < 0)
        return ToText(static_cast<unsigned long long>(-(value + 1)) + 1, true, destination, size, radix);
    const unsigned long long mask = bits == 64 ? ~0ull : ((1ull << bits) - 1);
    return ToText(static_cast<unsigned long long>(value) & mask, false, destination, size, radix);
}

int PutPart(char* buffer, size_t size, const QByteArray& part)
{
    if (!buffer)
        return 0;
    if (static_cast<size_t>(part.size()) + 1 > size)
        return ERANGE;
    std::memcpy(buffer, part.constData(), static_cast<size_t>(part.size()));
    buffer[part.size()] = 0;
    return 0;
}

} // namespace

int TVStr::strcpy(char* destination, size_t size, const char* source)
{
    if (!destination || size == 0)
        return EINVAL;
    if (!source) {
        destination[0] = 0;
        return EINVAL;
    }
    return PutText(destination, size, 0, source, std::strlen(source), false);
}

int TVStr::strncpy(char* destination, size_t size, const char* source, size_t count)
{
    if (!destination || size == 0)
        return EINVAL;
    if (!source) {
        destination[0] = 0;
        return EINVAL;
    }
    return PutText(destination, size, 0, source, BoundedLength(source, count), count == Truncate);
}

int TVStr::tcscat(char* destination, size_t size, const char* source)
{
    return tcsncat(destination, size, source, source ? std::strlen(source) : 0);
}

int TVStr::tcsncat(char* destination, size_t size, const char* source, size_t count)
{
    if (!destination || size == 0)
        return EINVAL;
    const size_t start = BoundedLength(destination, size);
    if (!source || start == size) {
        destination[0] = 0;
        return EINVAL;
    }
    return PutText(destination, size, start, source, BoundedLength(source, count), count == Truncate);
}

int TVStr::FormatInto(char* destination, size_t size, const char* format, const tv::FormatArg* args, int count)
{
    if (!destination || size == 0)
        return -1;
    if (!format) {
        destination[0] = 0;
        return -1;
    }
    const QByteArray text = tv::FormatV(QString::fromUtf8(format), args, count).toUtf8();
    if (static_cast<size_t>(text.size()) + 1 > size) {
        destination[0] = 0;
        return -1;
    }
    std::memcpy(destination, text.constData(), static_cast<size_t>(text.size()));
    destination[text.size()] = 0;
    return static_cast<int>(text.size());
}

int TVStr::strupr(char* text, size_t size)
{
    if (!text)
        return EINVAL;
    const size_t length = BoundedLength(text, size);
    if (length == size) {
        if (size > 0)
            text[0] = 0;
        return ERANGE;
    }
    CString upper(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    upper.MakeUpper();
    const QByteArray bytes = upper.qt().toUtf8();
    return PutText(text, size, 0, bytes.constData(), static_cast<size_t>(bytes.size()), false);
}

char* TVStr::tcstok(char* text, const char* delimiters, char** context)
{
    if (!delimiters || !context || (!text && !*context))
        return nullptr;
    return ::strtok_r(text, delimiters, context);
}

int TVStr::itoa(int value, char* destination, size_t size, int radix)
{
    return ToTextSigned(value, destination, size, radix, 32);
}

int TVStr::ltot(long value, char* destination, size_t size, int radix)
{
    // LONG is 32 bits on Windows: larger values are cut to it as the Windows program would.
    return ToTextSigned(static_cast<int>(value), destination, size, radix, 32);
}

char* TVStr::fcvt(double value, int decimals, int* point, int* sign)
{
    if (decimals < 0 || !point || !sign)
        return nullptr;
    const size_t size = static_cast<size_t>(2 * decimals + 10);
    char* buffer = new char[size];
    buffer[0] = 0;
    *sign = std::signbit(value) ? 1 : 0;
    char digits[400];
    std::snprintf(digits, sizeof(digits), "%.*f", decimals, std::fabs(value));
    // digits: integer part, '.', decimals.
    QByteArray all;
    int intDigits = 0;
    bool seenPoint = false;
    for (const char* p = digits; *p; ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        all.append(*p);
        if (!seenPoint)
            ++intDigits;
    }
    // Leading zeros move the point left, as _fcvt reports it.
    int lead = 0;
    while (lead < all.size() - 1 && all[lead] == '0')
        ++lead;
    if (all.count('0') == all.size()) {
        all = all.right(decimals);
        *point = 0;
        if (decimals == 0)
            all.clear();
    } else {
        all = all.mid(lead);
        *point = intDigits - lead;
    }
    const size_t offered = size - 1;
    if (static_cast<size_t>(all.size()) >= offered)
        all.truncate(static_cast<qsizetype>(offered - 1));
    std::memcpy(buffer, all.constData(), static_cast<size_t>(all.size()));
    buffer[all.size()] = 0;
    return buffer;
}

int TVStr::tsplitpath(const char* path, char* drive, size_t driveSize, char* directory, size_t directorySize, char* name,
                      size_t nameSize, char* extension, size_t extensionSize)
{
    auto clearAll = [&] {
        for (auto [buffer, size] : {std::pair{drive, driveSize}, std::pair{directory, directorySize}, std::pair{name, nameSize},
                                    std::pair{extension, extensionSize}}) {
            if (buffer && size > 0)
                buffer[0] = 0;
        }
    };
    if (!path) {
        clearAll();
        return EINVAL;
    }
    QByteArray rest(path);
    QByteArray drivePart;
    if (rest.size() >= 2 && rest[1] == ':') {
        drivePart = rest.left(2);
        rest = rest.mid(2);
    }
    const qsizetype slash = std::max(rest.lastIndexOf('\\'), rest.lastIndexOf('/'));
    const QByteArray dirPart = rest.left(slash + 1);
    QByteArray file = rest.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf('.');
    const QByteArray extPart = dot >= 0 ? file.mid(dot) : QByteArray();
    if (dot >= 0)
        file.truncate(dot);
    if (PutPart(drive, driveSize, drivePart) || PutPart(directory, directorySize, dirPart) || PutPart(name, nameSize, file) ||
        PutPart(extension, extensionSize, extPart)) {
        clearAll();
        return ERANGE;
    }
    return 0;
}

char* TVStr::tgetenv(const char* name)
{
    if (!name)
        return nullptr;
    const char* value = std::getenv(name);
    if (!value)
        return nullptr;
    const size_t length = std::strlen(value);
    char* copy = new char[length + 1];
    std::memcpy(copy, value, length + 1);
    return copy;
}

size_t TVStr::mbstowcs(wchar_t* destination, size_t size, const char* source, size_t count)
{
    if (!destination || size == 0 || !source) {
        if (destination && size > 0)
            destination[0] = 0;
        return 0;
    }
    const QString text = QString::fromUtf8(source, static_cast<qsizetype>(BoundedLength(source, count == Truncate ? std::strlen(source) : count)));
    const std::u32string wide = text.toStdU32String();
    if (wide.size() + 1 > size) {
        destination[0] = 0;
        return 0;
    }
    for (size_t i = 0; i < wide.size(); ++i)
        destination[i] = static_cast<wchar_t>(wide[i]);
    destination[wide.size()] = 0;
    return wide.size();
}

int TVStr::wcstombs(unsigned* converted, char* destination, size_t size, const wchar_t* source, size_t count)
{
    if (converted)
        *converted = 0;
    if (!destination || size == 0)
        return EINVAL;
    if (!source) {
        destination[0] = 0;
        return EINVAL;
    }
    size_t length = 0;
    const size_t limit = count == Truncate ? std::wcslen(source) : count;
    while (length < limit && source[length])
        ++length;
    std::u32string wide;
    for (size_t i = 0; i < length; ++i)
        wide.push_back(static_cast<char32_t>(source[i]));
    const QByteArray bytes = QString::fromStdU32String(wide).toUtf8();
    const int result = PutText(destination, size, 0, bytes.constData(), static_cast<size_t>(bytes.size()), false);
    if (result == 0 && converted)
        *converted = static_cast<unsigned>(bytes.size() + 1);
    return result;
}

int TVStr::wcscpy(wchar_t* destination, size_t size, const wchar_t* source)
{
    if (!destination || size == 0)
        return EINVAL;
    if (!source) {
        destination[0] = 0;
        return EINVAL;
    }
    const size_t length = std::wcslen(source);
    if (length + 1 > size) {
        destination[0] = 0;
        return ERANGE;
    }
    std::wmemcpy(destination, source, length + 1);
    return 0;
}
