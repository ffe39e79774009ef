// TVStr: bounded text functions over C buffers; the destination's size is always given.
//
// The copy and append functions never write past `size` and always leave a terminated text:
// on a bad argument or a text that does not fit they empty the destination (when there is
// one) and return EINVAL or ERANGE; on success 0. A `count` of TVStr::Truncate copies as much
// as fits and returns STRUNCATE when it had to cut. Texts are UTF-8 bytes, as CString's
// `const char*` constructor reads them.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/mfc/String.h"

#include <cerrno>
#include <cstddef>

class TVStr {
public:
    static constexpr size_t Truncate = static_cast<size_t>(-1);
    static constexpr int STRUNCATE_RESULT = 80;   // the C runtime's STRUNCATE

    static int strcpy(char* destination, size_t size, const char* source);
    static int tcscpy(char* destination, size_t size, const char* source) { return strcpy(destination, size, source); }
    static int strncpy(char* destination, size_t size, const char* source, size_t count);
    static int tcsncpy(char* destination, size_t size, const char* source, size_t count) { return strncpy(destination, size, source, count); }
    static int tcscat(char* destination, size_t size, const char* source);
    static int tcsncat(char* destination, size_t size, const char* source, size_t count);

    // Formats as the C runtime's printf (the program runs in the "C" locale, so the decimal
    // point is '.'); the number of bytes written, or -1 (destination emptied) when the result
    // does not fit or an argument is bad.
    template <class... Args>
    static int sprintf(char* destination, size_t size, const char* format, const Args&... args)
    {
        const tv::FormatArg a[] = {tv::FormatArg(args)..., tv::FormatArg()};
        return FormatInto(destination, size, format, a, static_cast<int>(sizeof...(Args)));
    }
    template <class... Args>
    static int stprintf(char* destination, size_t size, const char* format, const Args&... args)
    {
        return sprintf(destination, size, format, args...);
    }

    // Upper-cases in place (Greek letters too, as a Greek Windows does); EINVAL for a null
    // text, ERANGE (text emptied) when it is not terminated within `size`.
    static int strupr(char* text, size_t size);
    // The next token of `text` (null: go on from `context`) separated by any of `delimiters`;
    // null when there is none left or an argument is bad.
    static char* tcstok(char* text, const char* delimiters, char** context);
    // Integer to text in radix 2-36 (negative values with '-' in radix 10 only, as _itoa_s).
    static int itoa(int value, char* destination, size_t size, int radix);
    static int itot(int value, char* destination, size_t size, int radix) { return itoa(value, destination, size, radix); }
    static int ltot(long value, char* destination, size_t size, int radix);
    // The digits of `value` rounded to `decimals` decimals, without point and sign, in a new
    // array of 2 * decimals + 10 characters that the caller deletes with delete[]; *point gets
    // the position of the decimal point, *sign non-zero for a negative value. Null for a
    // negative decimals count or null outputs.
    static char* fcvt(double value, int decimals, int* point, int* sign);
    // Splits a path ("C:\dir\name.ext" or "/dir/name.ext") into its parts; any part's buffer
    // may be null (with size 0). EINVAL for a null path, ERANGE (all buffers emptied) when a
    // part does not fit.
    static int tsplitpath(const char* path, char* drive, size_t driveSize, char* directory, size_t directorySize, char* name,
                          size_t nameSize, char* extension, size_t extensionSize);
    // The variable's value in a new array (delete[]); null when it is not set or the name is null.
    static char* tgetenv(const char* name);
    // UTF-8 to UTF-16 (count: bytes to read, Truncate for all); the characters written without
    // the terminator, 0 on failure (destination emptied).
    static size_t mbstowcs(wchar_t* destination, size_t size, const char* source, size_t count);
    // UTF-16 to UTF-8; *converted gets the bytes written with the terminator. EINVAL/ERANGE
    // as the copy functions.
    static int wcstombs(unsigned* converted, char* destination, size_t size, const wchar_t* source, size_t count);
    static int wcscpy(wchar_t* destination, size_t size, const wchar_t* source);

private:
    static int FormatInto(char* destination, size_t size, const char* format, const tv::FormatArg* args, int count);
};
