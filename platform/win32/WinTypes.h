// Windows base types with their Windows sizes, so that the system's code reads and
// behaves as it does on 32-bit Windows:
//  1. BOOL, INT, LONG, DWORD, UINT are 32-bit on every platform we build for;
//  2. WPARAM, LPARAM, LRESULT and the handle types are pointer-sized;
//  3. TCHAR is a UTF-16 code unit: text inside the program is Unicode (CString wraps QString);
//     bytes from outside are converted explicitly (see CodePage.h).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BOOLEAN = unsigned char;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;
using COLORREF = DWORD;
using WCHAR = char16_t;
using TCHAR = char16_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPTSTR = char16_t*;
using LPCTSTR = const char16_t*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using DATE = double;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// _T("text") is a UTF-16 literal; CString also takes plain UTF-8 literals.
#ifndef _T
#define _T(x) u##x
#endif
#define _TEXT(x) u##x

// Handles: opaque pointer-sized values.
#define TV_DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
TV_DECLARE_HANDLE(HWND);
TV_DECLARE_HANDLE(HINSTANCE);
TV_DECLARE_HANDLE(HMENU);
TV_DECLARE_HANDLE(HICON);
TV_DECLARE_HANDLE(HBITMAP);
TV_DECLARE_HANDLE(HFONT);
TV_DECLARE_HANDLE(HDC);
TV_DECLARE_HANDLE(HBRUSH);
TV_DECLARE_HANDLE(HPEN);
TV_DECLARE_HANDLE(HACCEL);
TV_DECLARE_HANDLE(HCURSOR);
TV_DECLARE_HANDLE(HKEY);
TV_DECLARE_HANDLE(HGLOBAL);
TV_DECLARE_HANDLE(HRGN);
TV_DECLARE_HANDLE(HPALETTE);
TV_DECLARE_HANDLE(HIMAGELIST);
TV_DECLARE_HANDLE(HTREEITEM);
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// An iteration position of the MFC collections.
struct __POSITION {};
typedef __POSITION* POSITION;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday ... 6 = Saturday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

constexpr WORD MAKEWORD(unsigned a, unsigned b) { return WORD((a & 0xff) | ((b & 0xff) << 8)); }
constexpr LONG MAKELONG(unsigned a, unsigned b) { return LONG((a & 0xffff) | ((b & 0xffff) << 16)); }
constexpr WORD LOWORD(std::uintptr_t l) { return WORD(l & 0xffff); }
constexpr WORD HIWORD(std::uintptr_t l) { return WORD((l >> 16) & 0xffff); }
constexpr BYTE LOBYTE(std::uintptr_t w) { return BYTE(w & 0xff); }
constexpr BYTE HIBYTE(std::uintptr_t w) { return BYTE((w >> 8) & 0xff); }
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return COLORREF((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xff); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xff); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xff); }

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFu))
