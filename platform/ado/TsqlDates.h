// SQL Server's date arithmetic and date texts, as its date functions compute them (DATEADD,
// DATEDIFF, DATEPART, DATENAME, CONVERT's date styles, a text read as a date under DATEFORMAT).
// The layer's SQLite functions compute with these; the PostgreSQL functions of the same names
// (TsqlFunctions.cpp) compute the same in the server.
//
// A moment is a day and the milliseconds since its midnight; no time zone is involved.
#pragma once

#include "platform/ado/ColumnRules.h"

#include <QtCore/QDate>
#include <QtCore/QString>

namespace tv::ado {

struct TsqlMoment {
    QDate date;
    int ms = 0;  // 0 .. 86,399,999
};

// A datepart argument (year, yy, yyyy, quarter, qq, q, month, mm, m, dayofyear, dy, y, day, dd,
// d, week, wk, ww, weekday, dw, w, hour, hh, minute, mi, n, second, ss, s, millisecond, ms),
// any case, as its full name; empty when it is none of them.
QString CanonicalDatePart(const QString& word);

// The order of day, month and year SET DATEFORMAT names ("mdy", "dmy", "ymd", "ydm", "myd",
// "dym"); empty for any other text.
QString CanonicalDateFormat(const QString& word);

// A text read as a date as SQL Server reads it into datetime, under the order `dateFormat` names
// (ReadDateText of the column rules: one reader for both); an empty or blank text is
// 1900-01-01. False for a text that is no date; `outOfRange`, when given, tells an impossible
// day or month written in a date's shape (SQL Server's out-of-range error) from a text that is
// no date.
bool ParseTsqlDate(const QString& text, const QString& dateFormat, TsqlMoment& out, bool* outOfRange = nullptr);
// The stored form 'yyyy-mm-dd hh:mm:ss.fff'.
QString StoredMoment(const TsqlMoment& m);
// The stored form read back; false for any other text.
bool MomentFromStored(const QString& stored, TsqlMoment& out);
// A number of days from 1900-01-01 as the datetime SQL Server makes of it (ticks of 1/300 s):
// false, with SQL Server's overflow text in `error`, beyond datetime's range or for no number
// (infinite, NaN).
bool MomentFromDays(double days, TsqlMoment& out, QString& error);
// `m` held as `kind` holds it (ColumnRules.h, invariant 3): datetime to its tick, smalldatetime
// to the minute, date to the day; false, with SQL Server's out-of-range text in `error`, outside
// the kind's range.
bool HoldMoment(const TsqlMoment& m, DateKind kind, TsqlMoment& out, QString& error);

// DATEADD: `number` of `part` (a canonical part name) added; year, quarter and month keep the day
// or take the month's last; the result held as a datetime (to its tick). False when the result
// falls outside datetime's 1753-01-01 .. 9999-12-31. `number` is an int (DateAddNumber).
bool DateAdd(const QString& part, long long number, const TsqlMoment& m, TsqlMoment& out);
// DATEADD's number as SQL Server takes it: an int, a fraction cut off; false, with SQL Server's
// overflow text in `error`, beyond int or for no number (infinite, NaN).
bool DateAddNumber(double number, long long& out, QString& error);
// DATEDIFF: the number of `part` boundaries crossed from `a` to `b` (weeks begin on Sunday,
// whatever DATEFIRST says). False when the count overflows int.
bool DateDiff(const QString& part, const TsqlMoment& a, const TsqlMoment& b, long long& out);
// DATEPART, with weeks and weekdays counted from `dateFirst` (1 Monday .. 7 Sunday).
long long DatePart(const QString& part, const TsqlMoment& m, int dateFirst);
// DATENAME in us_english: the month and weekday by name, any other part as DATEPART's number.
QString DateName(const QString& part, const TsqlMoment& m, int dateFirst);
// CONVERT(varchar, m, style) for the styles 0 and 100 (mon dd yyyy hh:miAM, the default), 103
// (dd/mm/yyyy), 104 (dd.mm.yyyy), 108 (hh:mi:ss), 112 (yyyymmdd) and 120 (yyyy-mm-dd
// hh:mi:ss); empty for another style.
QString ConvertMoment(const TsqlMoment& m, int style);
// The DATEFORMAT a style reads a text with (103, 104 dmy; 112, 120 ymd); empty for another.
QString StyleDateFormat(int style);

// SQL Server's error for a text that is no date, or for one whose day or month is out of range.
QString DateConversionError(bool outOfRange = false);
// SQL Server's error for a DATEADD whose result falls outside the type.
QString DateAddOverflowError();

} // namespace tv::ado
