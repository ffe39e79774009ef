// The report definitions our Crystal Reports runtime opens, and the text pages it renders from
// them. Report files of the real product cannot be read here; the runtime reads instead a small
// text format of its own, written in Windows-1253 like every other file of the suite:
//
//     CRYSTAL-REPORT 1                    first line that is not blank or a comment
//     ; a comment
//     TITLE <text>                        the report's title, printed at the top
//     QUERY <sql>                         the report's own SQL query text
//     PRINTER <device>                    the printer the report was saved with (optional)
//     ORIENTATION PORTRAIT|LANDSCAPE      the paper orientation it was saved with (optional)
//     PARAMETER <name> <type> [LINKED]    a parameter field: type STRING, NUMBER, DATE or
//                                         BOOLEAN; LINKED: it takes its value from the main
//                                         report, not from the caller
//     SECTION HEADER|DETAIL|FOOTER [caption]
//         FIELD <name>                    a database field object (a column of the data)
//         PARAM <name>                    a parameter field object (a declared parameter)
//         TEXT <text>                     a text object
//     SUBREPORT <name>                    a sub-report: the same lines, up to
//     END
//
//  1. Keywords compare ignoring case; names keep their spelling and match ignoring case.
//  2. A file that breaks any rule (no first line, an unknown keyword, an object outside a
//     section, an undeclared parameter, a parameter declared twice, a nested or unclosed
//     sub-report, two sub-reports of one name) is refused whole, with the line that broke it.
//  3. Rendering: the title, the header sections, the column titles and one line per row for
//     each detail section, the footer sections, then each sub-report the same way under its
//     name. Pages hold kLinesPerPage lines; a report without rows still has one page.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <vector>

namespace tv::crystal {

// CRFieldKind values the runtime reports for field definitions.
constexpr long kDatabaseField = 1;
constexpr long kParameterField = 6;
// Report-object kinds.
constexpr long kFieldObject = 1;
constexpr long kTextObject = 2;
// Parameter value types (CRFieldValueType).
constexpr long kNumberValue = 7;
constexpr long kBooleanValue = 9;
constexpr long kDateValue = 10;
constexpr long kStringValue = 12;

struct ParameterDef {
    QString name;
    long valueType = kStringValue;
    bool linked = false;
};

struct ReportObjectDef {
    long kind = kFieldObject;
    long fieldKind = kDatabaseField; // field objects only
    QString text;                    // the field's name, or a text object's text
};

struct SectionDef {
    enum Kind { Header, Detail, Footer };
    Kind kind = Detail;
    QString caption;
    std::vector<ReportObjectDef> objects;
};

struct ReportDef {
    QString name; // a sub-report's name; empty for the main report
    QString title;
    QString query;
    QString printer;
    short orientation = 0; // 0 as the printer has it, 1 portrait, 2 landscape
    std::vector<ParameterDef> parameters;
    std::vector<SectionDef> sections;
    std::vector<ReportDef> subReports;

    const ParameterDef* FindParameter(const QString& name) const;
    const ReportDef* FindSubReport(const QString& name) const;
    // The database fields the sections show, in report order, each once.
    QStringList DatabaseFields() const;
};

// Reads a definition file (a Windows or native path); FALSE with `error` naming the line (or
// that the file cannot be read) when it is not a valid definition.
bool LoadReportDefinition(const QString& path, ReportDef& report, QString& error);
// The same from text already decoded.
bool ParseReportDefinition(const QString& text, ReportDef& report, QString& error);

// The rows a report prints: column names and the values of each row as text.
struct ReportData {
    QStringList columns;
    std::vector<QStringList> rows;
    int Column(const QString& name) const; // -1 when the data has no such column
};

constexpr int kLinesPerPage = 60;

// The pages of the report over its data and parameter values (matched ignoring case); the
// data of each sub-report is looked up by its name (upper-cased key).
struct RenderInput {
    const ReportDef* report = nullptr;
    const ReportData* data = nullptr;
    std::map<QString, QString> parameterValues;       // upper-cased name -> value
    std::map<QString, ReportData> subReportData;       // upper-cased name -> rows
};
std::vector<QStringList> RenderPages(const RenderInput& input);

} // namespace tv::crystal
