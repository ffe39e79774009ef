// Our automation server "Excel.Application": the members of Excel's object model that the
// office writers call (Application, Workbooks, Workbook, Sheets, Worksheet, Range, Font,
// Interior, Borders, Border, Windows, Window, PageSetup, QueryTables, QueryTable) over the
// in-memory workbooks of ExcelWorkbook.h.
//
//  1. Each CreateInstance starts a new, invisible application without workbooks
//     (Visible FALSE, UserControl FALSE), as when Excel is started by automation.
//  2. After Application.Quit every member of every object of that application fails (an
//     error of code RPC_E_DISCONNECTED), as calls into an Excel that has gone; objects of a
//     closed workbook fail with the object's own error.
//  3. A new workbook has three sheets "Φύλλο1" to "Φύλλο3" and is named "Βιβλίο<n>". SaveAs
//     writes .xlsx content whatever the file's extension, or comma-separated text of the active
//     sheet for file format 6; file names are Windows or native paths (platform/win32/Path.h),
//     and Path + "\" + Name gives back the name as it was saved.
//  4. Range.Value of a text beginning with "=" becomes the cell's formula, as in Excel.
//  5. Number formats are read as a Greek Excel shows them (',' decimals, '.' thousands).
//  6. Once the application is both visible and in the user's control, every open workbook is
//     handed to the desktop's spreadsheet application (a saved one from its file, an unsaved
//     one from a copy in the temporary folder), through a hook that tests replace.
//  7. Worksheet.PrintOut renders the sheet's used cells as text pages on the printer through
//     the print spooler; QueryTable.Refresh runs the SQL text on the connection text through
//     ADO and writes the field names and rows at the destination.
#pragma once

#include <QtCore/QString>

#include <functional>

namespace tv::office {

// Registers "Excel.Application" (again: replaces it). Safe to call more than once.
void RegisterExcelServer();
// Removes it: creating an Excel then fails as on a machine without Excel.
void UnregisterExcelServer();

// What the server does to show a workbook (native path of the file to open). Null restores
// the default, the desktop's application for the file.
using ExcelShowHook = std::function<void(const QString& nativePath)>;
void SetExcelShowHook(ExcelShowHook hook);

} // namespace tv::office
