// Report definitions: the text before the first NUL is read as a definition (from a file in
// the Windows code page, or as decoded text; the leading byte chooses), and a definition that
// reads is rendered over rows made of the rest of the input (values between NUL bytes, one
// row per database field's worth) and over the same rows as each sub-report's data. A refused
// file says why; every page holds at most kLinesPerPage lines and a report has a page.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/kits/CrystalDefinition.h"

namespace tv::fuzz {

namespace {

constexpr int kMaxValues = 64;

tv::crystal::ReportData DataOf(const QStringList& columns, const std::vector<QByteArray>& values)
{
    tv::crystal::ReportData data;
    data.columns = columns;
    if (columns.isEmpty())
        return data;
    for (size_t i = 0; i + static_cast<size_t>(columns.size()) <= values.size(); i += static_cast<size_t>(columns.size())) {
        QStringList row;
        for (int c = 0; c < columns.size(); ++c)
            row << QString::fromUtf8(values[i + static_cast<size_t>(c)]);
        data.rows.push_back(row);
    }
    return data;
}

} // namespace

void FuzzReport(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const std::vector<QByteArray> parts = SplitParts(data, size, kMaxValues + 1);
    tv::crystal::ReportDef report;
    QString error;
    bool read = false;
    if (mode & 1) {
        if (!WriteDriveFile(QStringLiteral("C:\\Reports\\in.rpt"), parts[0]))
            return;
        read = tv::crystal::LoadReportDefinition(QStringLiteral("C:\\Reports\\in.rpt"), report, error);
        CleanDrive();
    } else {
        read = tv::crystal::ParseReportDefinition(QString::fromUtf8(parts[0]), report, error);
    }
    if (!read) {
        FuzzCheck(!error.isEmpty(), "report", QStringLiteral("a refused definition without an error text"));
        return;
    }
    const std::vector<QByteArray> values(parts.begin() + 1, parts.end());
    const tv::crystal::ReportData rows = DataOf(report.DatabaseFields(), values);
    tv::crystal::RenderInput input;
    input.report = &report;
    input.data = (mode & 2) ? nullptr : &rows;
    for (const tv::crystal::ParameterDef& parameter : report.parameters)
        input.parameterValues[parameter.name.toUpper()] = QString::fromUtf8(values.front());
    for (const tv::crystal::ReportDef& sub : report.subReports)
        input.subReportData[sub.name.toUpper()] = DataOf(sub.DatabaseFields(), values);
    const std::vector<QStringList> pages = tv::crystal::RenderPages(input);
    FuzzCheck(!pages.empty(), "report", QStringLiteral("a report rendered without a page"));
    for (const QStringList& page : pages)
        FuzzCheck(page.size() <= tv::crystal::kLinesPerPage, "report", QStringLiteral("a page of %1 lines").arg(page.size()));
}

} // namespace tv::fuzz
