// Workbooks: the bytes are read as a workbook file, or (so that the fuzzer reaches the XML
// readers instead of the zip container) a workbook is packed from the input's parts: the
// workbook part, the first sheet, the shared strings and a second sheet, between NUL bytes.
// Every reader runs: the sheet names, the range IMPORT (or a range the leading byte names),
// each sheet's cells and one raw part. A failed read returns nothing; a range's rows are at
// most as wide as its columns (each ends at its own last cell), and a range lays out at most
// kMaxGridCells cells.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/office/XlsxReader.h"

namespace tv::fuzz {

namespace {

const QByteArray kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
    "</Relationships>";

void CheckRange(const QString& native, const QString& name)
{
    tv::office::WorkbookRange range;
    QString error;
    if (!tv::office::ReadNamedRange(native, name, range, error)) {
        FuzzCheck(range.columns.isEmpty() && range.rows.empty(), "xlsx", QStringLiteral("a failed range read returned cells"));
        FuzzCheck(!error.isEmpty(), "xlsx", QStringLiteral("a failed range read without an error text"));
        return;
    }
    qint64 laidOut = range.columns.size();
    for (const QStringList& row : range.rows) {
        FuzzCheck(row.size() <= range.columns.size(), "xlsx",
                  QStringLiteral("range %1: a row of %2 cells under %3 columns").arg(name).arg(row.size()).arg(range.columns.size()));
        laidOut += row.size();
    }
    FuzzCheck(laidOut <= tv::office::kMaxGridCells, "xlsx", QStringLiteral("range %1 laid out %2 cells").arg(name).arg(laidOut));
}

} // namespace

bool WriteWorkbook(const QString& nativePath, const std::uint8_t* data, std::size_t size)
{
    const std::vector<QByteArray> parts = SplitParts(data, size, 4);
    return WriteZip(nativePath, {{"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                 {"xl/workbook.xml", parts[0]},
                                 {"xl/worksheets/sheet1.xml", parts[1]},
                                 {"xl/sharedStrings.xml", parts[2]},
                                 {"xl/worksheets/sheet2.xml", parts[3]}});
}

void FuzzXlsx(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const QString native = DriveRoot() + QStringLiteral("/in.xlsx");
    if (mode & 1) {
        if (!WriteDriveFile(QStringLiteral("C:\\in.xlsx"), QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
            return;
    } else if (!WriteWorkbook(native, data, size)) {
        CleanDrive();
        return;
    }
    QString error;
    QStringList names;
    if (!tv::office::ReadSheetNames(native, names, error))
        FuzzCheck(names.isEmpty(), "xlsx", QStringLiteral("a failed read of the sheet names returned names"));
    CheckRange(native, (mode & 2) ? QStringLiteral("import") : QStringLiteral("IMPORT"));
    if (mode & 4)
        CheckRange(native, QStringLiteral("Data"));
    for (int sheet = 0; sheet < 2; ++sheet) {
        std::vector<QStringList> rows;
        if (!tv::office::ReadSheetCells(native, sheet, rows, error))
            FuzzCheck(rows.empty(), "xlsx", QStringLiteral("a failed read of sheet %1 returned rows").arg(sheet));
    }
    QByteArray bytes;
    tv::office::ReadPackagePart(native, QStringLiteral("xl/styles.xml"), bytes, error);
    CleanDrive();
}

} // namespace tv::fuzz
