// SQL Server column types as ADO describes them (type, defined size, precision, scale,
// attributes), shared by both back-ends so that a field looks the same whatever the engine.
#pragma once

#include "platform/ado/Backend.h"

#include <utility>

namespace tv::ado {

// Fills type, size, precision, scale and attributes of `col` from a SQL Server type name
// (lower case) with its size / precision / scale arguments (0 when absent). Unknown names give
// adVarChar of size 8000.
void DescribeSqlType(ColumnInfo& col, const QString& sqlType, int size, int precision, int scale, bool nullable, bool updatable);

// Splits a declared type "varchar(50)" / "decimal(18, 2)" into its name (lower case) and
// arguments.
void ParseDeclaredType(const QString& decl, QString& name, int& a, int& b);

// A date text of the forms the system writes ('yyyymmdd', 'yyyymmdd hh:mm:ss[.fff]',
// 'yyyy-mm-dd[ hh:mm:ss[.fff]]', ISO with 'T') as an OLE date; FALSE when it is none of them.
bool ParseDateText(const QString& text, double& oleDate);
// The stored form 'yyyy-mm-dd hh:mm:ss.fff' alone (`n` bytes), as ParseDateText reads it; false
// for any other text.
bool ParseStoredDate(const char* text, qsizetype n, double& oleDate);
// A date as PostgreSQL writes it in ISO style, 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss[.f]' with
// at most 3 decimals (`n` bytes, no NUL needed), as an OLE date; false for any other text (more
// decimals, a time zone, a year before 1 or after 9999, an invalid day or time).
bool ParseTimestampText(const char* text, qsizetype n, double& oleDate);
// An OLE date in the stored form.
QString StoredDateText(double oleDate);

// The day and the time of day of an OLE date, apart: a wall-clock time that the local time zone
// skips (the hour of the change to summer time) has no local QDateTime.
std::pair<QDate, QTime> DateAndTime(double oleDate);

// Whether values of `type` are texts: every type but the numbers, dates and byte arrays.
inline bool IsTextual(DataTypeEnum type)
{
    switch (type) {
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt:
    case adBoolean:
    case adDouble:
    case adSingle:
    case adNumeric:
    case adCurrency:
    case adDBTimeStamp:
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return false;
    default: return true;
    }
}

// The ADO type a parameter holding a value of variant type `vt` is declared with, so that the
// value is bound as itself (a fraction stays a fraction, a date a date, a number of 64 bits
// keeps them); adEmpty for NULL, empty, and a type no column holds (objects, errors, arrays but
// of bytes).
DataTypeEnum ParameterTypeOf(VARTYPE vt);

// The values a field of whole-number ADO type `type` holds, as ADO defines the type: adTinyInt
// -128..127, adUnsignedTinyInt 0..255 (SQL Server's tinyint), adSmallInt and adUnsignedSmallInt
// 16 bits, adInteger and adUnsignedInt 32 bits, adBigInt 64 bits, adUnsignedBigInt from 0 as far
// as the layer's 64-bit values reach. False (and `lo`, `hi` unchanged) for any other type.
bool IntegerRange(int type, long long& lo, long long& hi);
// A whole number read from or written to a field of type `type`: the type's own variant
// (VT_UI1, VT_I2, VT_I4, VT_I8) when the value lies in its range, else the narrowest of VT_I4
// and VT_I8 that holds it, so that a value beyond the declared type (stored by another program)
// is read whole, never cut to the type.
_variant_t IntegerOfType(long long value, DataTypeEnum type);

// A char(n) value padded with blanks to n, as SQL Server returns it.
inline QString PadFixed(const QString& s, long n)
{
    return s.size() < n ? s + QString(n - s.size(), u' ') : s;
}

} // namespace tv::ado
