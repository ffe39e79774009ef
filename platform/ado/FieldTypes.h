// SQL Server column types as ADO describes them (type, defined size, precision, scale,
// attributes), shared by both back-ends so that a field looks the same whatever the engine.
#pragma once

#include "platform/ado/Backend.h"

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
// The canonical stored form 'yyyy-mm-dd hh:mm:ss.fff' of a date text; the text itself when it is
// not a date.
QString CanonicalDateText(const QString& text);
// An OLE date in the stored form.
QString StoredDateText(double oleDate);

// A char(n) value padded with blanks to n, as SQL Server returns it.
inline QString PadFixed(const QString& s, long n)
{
    return s.size() < n ? s + QString(n - s.size(), u' ') : s;
}

} // namespace tv::ado
