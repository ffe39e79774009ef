// Excel workbooks read as the ODBC Excel driver serves them to ADO: "SELECT * FROM <name>" on a
// workbook gives the cells of its named range <name>, the range's first row naming the columns.
//
//  1. Only Office Open XML workbooks (.xlsx content, whatever the file's name) are read; a
//     file that is not such a workbook, a missing part, malformed XML or an unknown range is an
//     error with a text that names it. Nothing is partly returned on an error.
//  2. Cells come back as texts: shared and inline strings as they are, numbers in their
//     shortest exact form ("12.5", "3"), booleans "1"/"0", empty cells and error cells empty.
//  3. Every part is read with a size limit (kMaxPartBytes), so a small hostile file cannot make
//     the reader unpack without end.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace tv::office {

struct WorkbookRange {
    QStringList columns;                  // the names in the range's first row
    std::vector<QStringList> rows;        // the rows after it, each as wide as `columns`
};

constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;

// Reads the named range `name` (any case) of the workbook at the native path `nativePath`.
// False with `error` set on any failure (see invariant 1).
bool ReadNamedRange(const QString& nativePath, const QString& name, WorkbookRange& range, QString& error);
// Reads every used cell of the workbook's sheet number `sheet` (0 = first) as rows, from A1 to
// the last used row and column. False with `error` set on any failure.
bool ReadSheetCells(const QString& nativePath, int sheet, std::vector<QStringList>& rows, QString& error);
// The names of the workbook's sheets in their order. False with `error` set on any failure.
bool ReadSheetNames(const QString& nativePath, QStringList& names, QString& error);
// The raw bytes of one part of the workbook's package ("xl/styles.xml"), for a caller that
// looks at what the cell reader leaves out. False with `error` set when it is missing or damaged.
bool ReadPackagePart(const QString& nativePath, const QString& part, QByteArray& bytes, QString& error);

} // namespace tv::office
