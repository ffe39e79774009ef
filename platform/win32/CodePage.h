// Windows code pages 1253 ("ANSI", Greek) and 737 ("OEM", Greek DOS), converted as Windows'
// MultiByteToWideChar / WideCharToMultiByte, CharToOem and OemToChar do.
//
//  1. Every byte of both code pages decodes to one UTF-16 character (undefined 1253 bytes to
//     the private-use characters Windows gives them), so a decode/encode round trip of any
//     byte string is lossless.
//  2. Encoding a character the page lacks uses Windows' best-fit mapping where it has one
//     (e.g. accented Greek to plain Greek in 737) and '?' otherwise.
#pragma once

#include "platform/win32/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class CString;

namespace tv {

enum class CodePage : UINT { Ansi = 1253, Oem = 737 };

QString Decode(CodePage cp, const char* bytes, qsizetype length);
QString Decode(CodePage cp, const QByteArray& bytes);
QByteArray Encode(CodePage cp, const QString& text);

// One character of a page: the byte's character, and the byte a character encodes to
// ('?' when it has neither an exact nor a best-fit byte).
char16_t DecodeByte(CodePage cp, unsigned char byte);
unsigned char EncodeChar(CodePage cp, char16_t ch);

} // namespace tv

// Windows-1253 bytes <-> text (files, INI files, traces, exports).
CString FromAnsi(const QByteArray& bytes);
CString FromAnsi(const char* bytes, qsizetype length);
QByteArray ToAnsi(const CString& text);
// Code page 737 bytes <-> text (the order line).
CString FromOem(const QByteArray& bytes);
QByteArray ToOem(const CString& text);
// Windows' CharToOem / OemToChar on whole strings of 1253 and 737 bytes.
QByteArray CharToOem(const QByteArray& ansi);
QByteArray OemToChar(const QByteArray& oem);
