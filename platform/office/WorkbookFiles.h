// How the system tells a workbook file: by its name where it chooses or checks an ending, and by
// its content where it reads one.
//
//  1. Workbooks are written as Office Open XML (.xlsx content), so the names the program makes
//     end in ".xlsx"; a name that ends in ".xls" still counts as a workbook's, since callers and
//     users keep the names they give (the file then holds .xlsx content under that name).
//  2. Content decides what a file is: a ZIP package is read as a workbook whatever its name, the
//     compound-file signature D0 CF 11 E0 A1 B1 1A E1 marks the binary Excel 97-2003 format,
//     which is not read, and anything else is text.
#pragma once

#include <QtCore/QString>

namespace tv::office {

// The ending the program gives the workbooks it names (without the point).
inline constexpr const char* kWorkbookExtension = "xlsx";

// TRUE when the name ends in ".xls" or ".xlsx", any case.
bool HasWorkbookExtension(const QString& name);
// TRUE for a workbook ending or ".csv", any case: the names that take spreadsheet output.
bool HasSpreadsheetExtension(const QString& name);

enum class FileContent {
    Missing,         // the file cannot be opened
    OfficeOpenXml,   // a ZIP package (PK 03 04): an .xlsx workbook
    BinaryXls,       // an OLE2 compound file: a binary Excel 97-2003 workbook
    Text             // anything else
};
// What the first bytes of the file at the native path say it is.
FileContent ContentOf(const QString& nativePath);

} // namespace tv::office
