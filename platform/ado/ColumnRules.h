// What a column of SQL Server takes, on both back-ends: a text no longer than its column, a date
// that SQL Server reads as one, within its type's range and held at its type's precision.
//
// Invariants:
//  1. A text longer than its column is refused with kTruncatedText, unless all it has beyond
//     the column's length are blanks: those are cut silently (SQL Server, ANSI_PADDING on). A
//     char(n) or nchar(n) value is held padded with blanks to n.
//  2. A text becomes a date by SQL Server's rules for character strings under a DATEFORMAT
//     order; a number is days from 1900-01-01 (its fraction the time of day).
//  3. datetime lies in 1753-01-01 .. 9999-12-31 and is held in ticks of 1/300 s (milliseconds
//     rounded half up to a tick; the millisecond shown is the tick's, .000, .003 or .007);
//     smalldatetime lies in 1900-01-01 .. 2079-06-06 23:59 and is held to the minute (first
//     rounded as a datetime, then 30 seconds and more up); date in 0001-01-01 .. 9999-12-31.
//  4. A date is stored, and handed between the layer and the engines, as the text
//     'yyyy-mm-dd hh:mm:ss.fff'; that text is always read year first, whatever the order.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace tv::ado {

inline const QString kTruncatedText = QStringLiteral("String or binary data would be truncated.");
inline const QString kDateConversionFailed = QStringLiteral("Conversion failed when converting date and/or time from character string.");

enum class DateKind { Datetime = 0, SmallDatetime = 1, Date = 2 };
// The order SET DATEFORMAT gives the parts of a numeric date ('12/17/2026'): mdy by default.
enum class DateOrder { MDY, DMY, YMD, YDM, MYD, DYM };

// The date kind of a lower-case SQL Server type name; false for a type that is not a date.
bool DateKindOf(const QString& sqlType, DateKind& kind);

// The result of converting a value to a date type: the stored text of the value, or the error
// SQL Server gives (its text in `error`, the stored text empty).
struct DateValue {
    QString stored;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A character string converted to `kind` as SQL Server converts it: '' is 1900-01-01; the forms
// 'yyyymmdd', 'yymmdd' and 'yyyy' (unseparated), ISO 'yyyy-mm-ddThh:mm:ss[.fff]', numeric dates
// of '/', '-' or '.' in `order` (a first part of four digits is the year, the other two follow
// the order; a year of two digits is 1950 .. 2049), each with an optional time 'hh:mm[:ss[.fff]]'
// (also ':fff' for milliseconds) and AM/PM; leading and trailing blanks are ignored. A text of
// none of these forms fails with kDateConversionFailed; a month, day or year outside its range,
// or a value outside the kind's range, with SQL Server's out-of-range text.
DateValue DateFromText(QStringView text, DateKind kind, DateOrder order = DateOrder::MDY);
// The moment a character string names, read by the rules of DateFromText under `order`
// (`dateType`: 'yyyy-mm-dd' is ISO whatever the order, as the date type reads it): true with
// `day` (days from 1970-01-01) and `ms` (into the day), neither rounded nor checked against a
// type's range; false for a text that is no date, `outOfRange` then telling a month, day or year
// outside its range in a date's form (SQL Server's error 242) from a text of no known form (241).
// The one reader of date texts: the column rules and the T-SQL date functions read with it.
bool ReadDateText(QStringView text, DateOrder order, bool dateType, long long& day, long long& ms, bool& outOfRange);
// The order SET DATEFORMAT names ("mdy", "dmy", "ymd", "ydm", "myd", "dym"; any case); MDY for
// another text.
DateOrder DateOrderOf(QStringView dateFormat);
// A number of days from 1900-01-01 converted to `kind`; beyond the kind's range SQL Server's
// arithmetic overflow text.
DateValue DateFromDays(double days, DateKind kind);
// An OLE date (days from 1899-12-30) held as `kind`: rounded, and refused beyond the range.
DateValue DateFromOle(double oleDate, DateKind kind);

// How a text of `units` UTF-16 code units fits a column of `size`: Fits as it is, Cut to the
// column's length (only blanks lie beyond it), or Refused.
enum class TextFit { Fits, Cut, Refused };
// `text` (UTF-8, `bytes` long) against a column of `size` characters: the fit, in `keepBytes`
// how many of its bytes the column keeps (all of them when it fits) and in `units` the UTF-16
// code units those bytes hold.
TextFit FitUtf8(const char* text, long long bytes, long size, long long& keepBytes, long long& units);

// Whether `text` (`n` bytes) is already the stored form of a value of `kind` as it is held
// (shape, a real day within the range, a tick's millisecond; a whole minute for smalldatetime).
bool IsHeldDate(const char* text, long long n, DateKind kind);

} // namespace tv::ado
