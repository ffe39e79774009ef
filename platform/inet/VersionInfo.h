// The version resource of a program file: the fixed file-version block (VS_FIXEDFILEINFO) that
// a program carries, found in its file by the block's signature, and the calls that read it.
//
// A program declares its version once with TV_DECLARE_FILE_VERSION(5, 0, 0, 0) in one of its
// own sources; the block then lies in the program file, 4-byte aligned, starting with the
// signature 0xFEEF04BD and the structure version 0x00010000, as in a Windows version resource.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QByteArray>

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// The size of the version data of a file (Windows or native path); 0 with the last error
// (ERROR_FILE_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND) when it has none. *handle is set to 0.
DWORD GetFileVersionInfoSize(LPCTSTR fileName, LPDWORD handle);
// Copies the version data into `data` (length bytes); FALSE when the file has none or the
// buffer is too small.
BOOL GetFileVersionInfo(LPCTSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Only the root block "\" is held: *buffer points at the VS_FIXEDFILEINFO inside data.
// FALSE for any other sub-block or bad data.
BOOL VerQueryValue(LPCVOID data, LPCTSTR subBlock, LPVOID* buffer, UINT* length);

namespace tv {
// The bytes of a version block with the given file version (tests build program files).
QByteArray FixedFileInfoBytes(WORD major, WORD minor, WORD build, WORD revision);
} // namespace tv

#define TV_DECLARE_FILE_VERSION(a, b, c, d)                                                            \
    extern "C" __attribute__((used, aligned(4))) const VS_FIXEDFILEINFO tvProgramFileVersion = {       \
        VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, ((DWORD)(a) << 16) | (DWORD)(b),                        \
        ((DWORD)(c) << 16) | (DWORD)(d), ((DWORD)(a) << 16) | (DWORD)(b), ((DWORD)(c) << 16) | (DWORD)(d), \
        0x3F, 0, 0x40004, 1, 0, 0, 0}
