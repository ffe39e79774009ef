// Internal to the core subsystem: the reading of a typed date and time in the user's locale,
// as the OLE date parser (COleDateTime::ParseDateTime with LOCALE_USER_DEFAULT) reads it.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

namespace tv::core {

// Reads `text` into year, month, day, hour, minute and second of `out` (day of week and
// milliseconds untouched). Returns false, with `out` unchanged, when the text is no date or
// time. Accepts a date of two or three numbers in the locale's order (separated by the
// locale's date separator, '/', '-', '.' or blanks), optionally followed by a time
// h:mm[:ss] with an optional AM/PM designator, or a time alone (the date is then
// 30 December 1899). Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999; a date left
// without its year takes the current year.
bool OleDateParse(const CString& text, SYSTEMTIME& out);

} // namespace tv::core
