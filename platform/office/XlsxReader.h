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
//  4. Cell references stay within Excel's own sheet (columns A to XFD, rows 1 to 1048576); a
//     cell or a range beyond it is an error.
//  5. A sheet is held as the cells it has (sparse), never as a grid of its used area. A named
//     range ends at the last row and the last column that hold a cell inside it, and each of
//     its rows at its own last cell, so a range over the whole sheet (A1:XFD1048576) costs
//     what the cells in it cost. The cells a range or a grid would lay out (the empty ones
//     before a row's last cell included) are counted first: more than kMaxGridCells is an
//     error naming the range or the sheet, so rows of far cells cannot blow memory up.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <utility>
#include <vector>

namespace tv::office {

constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;
constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;
// The most cells a named range (rows to their last cells) or a grid (ReadSheetCells) lays out:
// more than the real cells of a sheet part within kMaxPartBytes (each takes 22 bytes at
// least), so only the empty cells before far ones can reach it, about 100 MB of them.
constexpr qint64 kMaxGridCells = 1 << 22;

struct WorkbookRange {
    QStringList columns;                  // the names in the range's first row
    // The rows after it. A row ends at its last cell that holds a text (an empty row is an
    // empty list); the cells up to the width of `columns` that it lacks are empty.
    std::vector<QStringList> rows;
};

// The cells of a sheet that hold a text, by (row, column), both 0-based.
using SheetCells = std::map<std::pair<int, int>, QString>;

// "A1" → (row 1, column 1); also "$A$1" and lower case. False for a malformed name or one
// beyond Excel's sheet (a column after XFD, a row 0 or after 1048576).
bool ParseCellName(const QString& name, int& row, int& column);

// Reads the named range `name` (any case) of the workbook at the native path `nativePath`.
// False with `error` set on any failure (see invariant 1), also when the range would lay out
// more than kMaxGridCells cells (invariant 5; the error names the range).
bool ReadNamedRange(const QString& nativePath, const QString& name, WorkbookRange& range, QString& error);
// Reads the cells of the workbook's sheet number `sheet` (0 = first). False with `error` set
// on any failure.
bool ReadSheet(const QString& nativePath, int sheet, SheetCells& cells, QString& error);
// The same sheet as a grid of rows from A1 to the last used row and column, for small sheets:
// false with `error` set on any failure, also when the grid would exceed kMaxGridCells.
bool ReadSheetCells(const QString& nativePath, int sheet, std::vector<QStringList>& rows, QString& error);
// The names of the workbook's sheets in their order. False with `error` set on any failure.
bool ReadSheetNames(const QString& nativePath, QStringList& names, QString& error);
// The raw bytes of one part of the workbook's package ("xl/styles.xml"), for a caller that
// looks at what the cell reader leaves out. False with `error` set when it is missing or damaged.
bool ReadPackagePart(const QString& nativePath, const QString& part, QByteArray& bytes, QString& error);

} // namespace tv::office
