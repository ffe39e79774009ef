// Our Crystal Reports runtime: the automation server "CrystalRuntime.Application" over the
// report definitions of CrystalDefinition.h. Its objects answer the members the library calls,
// by dispatch id (and by name):
//
//   application  288 OpenReport(path, method) -> report
//   report       349 SQLQueryString, 325 DiscardSavedData(), 306 EnableParameterPrompting (put),
//                178 Database, 159 OpenSubreport(name) -> report, 189 ParameterFields,
//                167 Sections, 186 SelectPrinter(driver, device, port), 182 PaperOrientation,
//                307 PrintReady (put), 185 PrintOut(prompt, copies, ...), 481 PrepareView(n);
//                PageCount and PageText(n) (1-based) serve the viewer control
//   database     234 SetDataSource(recordset, tag, table)
//   collections  161 Count, 0 Item(index from 1)
//   section      160 ReportObjects
//   report object 101 Kind, 119 Field (field objects)
//   field        101 Kind, 369 DatabaseFieldName, 188 ParameterFieldName, 162 ValueType,
//                441 ParameterType (get and put), 299 NeedsCurrentValue, 447 AddCurrentValue(v)
//
//  1. OpenReport of a file that is not a valid definition fails with an error of the object
//     naming the file and the line at fault; nothing is opened.
//  2. SetDataSource copies the rows at once (the caller closes its recordset afterwards); a
//     data source without a column that the report shows is refused.
//  3. PrintOut renders the pages and prints them, copies times, on the chosen printer (else
//     the report's own printer, else the default one) through the print spooler; without a
//     printer it fails and prints nothing. Each job is also handed to the print recorder.
//  4. A sub-report opened by name shares the state of its main report: its data and the
//     parameter values are those the main report prints.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/kits/CrystalDefinition.h"

#include <functional>

namespace tv::crystal {

// The dispatch ids of the runtime's members.
namespace dispid {
constexpr DISPID OpenReport = 288;
constexpr DISPID SQLQueryString = 349;
constexpr DISPID DiscardSavedData = 325;
constexpr DISPID EnableParameterPrompting = 306;
constexpr DISPID Database = 178;
constexpr DISPID OpenSubreport = 159;
constexpr DISPID ParameterFields = 189;
constexpr DISPID Sections = 167;
constexpr DISPID SelectPrinter = 186;
constexpr DISPID PaperOrientation = 182;
constexpr DISPID PrintReady = 307;
constexpr DISPID PrintOut = 185;
constexpr DISPID PrepareView = 481;
constexpr DISPID SetDataSource = 234;
constexpr DISPID Count = 161;
constexpr DISPID Item = 0;
constexpr DISPID ReportObjects = 160;
constexpr DISPID Kind = 101;
constexpr DISPID Field = 119;
constexpr DISPID DatabaseFieldName = 369;
constexpr DISPID ParameterFieldName = 188;
constexpr DISPID ValueType = 162;
constexpr DISPID ParameterType = 441;
constexpr DISPID NeedsCurrentValue = 299;
constexpr DISPID AddCurrentValue = 447;
} // namespace dispid

inline const QString kProgId = QStringLiteral("CrystalRuntime.Application");

// Registers the server under kProgId (again: replaces it).
void RegisterCrystalRuntime();
// Registers it once per process; later calls do nothing (a test that unregistered it to play
// a machine without the runtime keeps it unregistered).
void EnsureCrystalRuntime();

// One print job as the runtime sent it to the spooler.
struct PrintJob {
    QString printer;
    short orientation = 1;
    int copies = 1;
    std::vector<QStringList> pages;
};
using PrintRecorder = std::function<void(const PrintJob&)>;
// Every job is handed to the recorder as well (tests, the gallery); empty: none.
void SetPrintRecorder(PrintRecorder recorder);

} // namespace tv::crystal
