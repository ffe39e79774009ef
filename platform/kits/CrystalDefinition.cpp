// Reading report definitions and rendering their pages.
#include "platform/kits/CrystalDefinition.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>

namespace tv::crystal {

namespace {

QString Key(const QString& name)
{
    return tv::ToUpper(name);
}

bool SameName(const QString& a, const QString& b)
{
    return Key(a) == Key(b);
}

// One line split into its keyword and the rest.
struct Line {
    int number = 0;
    QString keyword;
    QString rest;
};

class Parser {
public:
    explicit Parser(const QString& text) : m_lines(text.split(QLatin1Char('\n'))) {}

    bool Parse(ReportDef& report, QString& error)
    {
        Line line;
        if (!Next(line) || line.keyword != QLatin1String("CRYSTAL-REPORT") || line.rest != QLatin1String("1"))
            return Fail(error, line.number, QStringLiteral("the file does not start with \"CRYSTAL-REPORT 1\""));
        if (!ParseBody(report, false, error))
            return false;
        return true;
    }

private:
    bool Next(Line& line)
    {
        while (m_pos < m_lines.size()) {
            QString text = m_lines[m_pos++];
            text = text.trimmed();
            if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
                continue;
            const qsizetype blank = text.indexOf(QLatin1Char(' '));
            line.number = int(m_pos);
            line.keyword = Key(blank < 0 ? text : text.left(blank));
            line.rest = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
            return true;
        }
        line = Line{int(m_pos), QString(), QString()};
        return false;
    }

    static bool Fail(QString& error, int number, const QString& what)
    {
        error = QStringLiteral("line %1: %2").arg(number).arg(what);
        return false;
    }

    bool ParseBody(ReportDef& report, bool inSubReport, QString& error)
    {
        Line line;
        SectionDef* section = nullptr;
        while (Next(line)) {
            const QString& k = line.keyword;
            if (k == QLatin1String("END")) {
                if (!inSubReport)
                    return Fail(error, line.number, QStringLiteral("END without SUBREPORT"));
                return true;
            }
            if (k == QLatin1String("TITLE")) {
                report.title = line.rest;
            } else if (k == QLatin1String("QUERY")) {
                report.query = line.rest;
            } else if (k == QLatin1String("PRINTER")) {
                report.printer = line.rest;
            } else if (k == QLatin1String("ORIENTATION")) {
                const QString value = Key(line.rest);
                if (value == QLatin1String("PORTRAIT"))
                    report.orientation = 1;
                else if (value == QLatin1String("LANDSCAPE"))
                    report.orientation = 2;
                else
                    return Fail(error, line.number, QStringLiteral("orientation \"%1\" is neither PORTRAIT nor LANDSCAPE").arg(line.rest));
            } else if (k == QLatin1String("PARAMETER")) {
                if (!ParseParameter(line, report, error))
                    return false;
            } else if (k == QLatin1String("SECTION")) {
                if (!ParseSection(line, report, error))
                    return false;
                section = &report.sections.back();
            } else if (k == QLatin1String("FIELD") || k == QLatin1String("PARAM") || k == QLatin1String("TEXT")) {
                if (!section)
                    return Fail(error, line.number, QStringLiteral("%1 outside a section").arg(k));
                if (!ParseObject(line, report, *section, error))
                    return false;
            } else if (k == QLatin1String("SUBREPORT")) {
                if (inSubReport)
                    return Fail(error, line.number, QStringLiteral("a sub-report inside a sub-report"));
                if (line.rest.isEmpty() || line.rest.contains(QLatin1Char(' ')))
                    return Fail(error, line.number, QStringLiteral("SUBREPORT needs one name"));
                if (report.FindSubReport(line.rest))
                    return Fail(error, line.number, QStringLiteral("sub-report \"%1\" declared twice").arg(line.rest));
                ReportDef sub;
                sub.name = line.rest;
                if (!ParseBody(sub, true, error))
                    return false;
                report.subReports.push_back(std::move(sub));
                section = nullptr;
            } else {
                return Fail(error, line.number, QStringLiteral("unknown keyword \"%1\"").arg(k));
            }
        }
        if (inSubReport)
            return Fail(error, line.number, QStringLiteral("sub-report \"%1\" has no END").arg(report.name));
        return true;
    }

    static bool ParseParameter(const Line& line, ReportDef& report, QString& error)
    {
        const QStringList parts = line.rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 2 || parts.size() > 3 || (parts.size() == 3 && Key(parts[2]) != QLatin1String("LINKED")))
            return Fail(error, line.number, QStringLiteral("PARAMETER needs a name, a type and optionally LINKED"));
        static const std::pair<const char*, long> types[] = {
            {"STRING", kStringValue}, {"NUMBER", kNumberValue}, {"DATE", kDateValue}, {"BOOLEAN", kBooleanValue}};
        ParameterDef parameter{parts[0], 0, parts.size() == 3};
        for (const auto& [name, type] : types)
            if (Key(parts[1]) == QLatin1String(name))
                parameter.valueType = type;
        if (parameter.valueType == 0)
            return Fail(error, line.number, QStringLiteral("unknown parameter type \"%1\"").arg(parts[1]));
        if (report.FindParameter(parameter.name))
            return Fail(error, line.number, QStringLiteral("parameter \"%1\" declared twice").arg(parameter.name));
        report.parameters.push_back(parameter);
        return true;
    }

    static bool ParseSection(const Line& line, ReportDef& report, QString& error)
    {
        const qsizetype blank = line.rest.indexOf(QLatin1Char(' '));
        const QString kind = Key(blank < 0 ? line.rest : line.rest.left(blank));
        SectionDef section;
        if (kind == QLatin1String("HEADER"))
            section.kind = SectionDef::Header;
        else if (kind == QLatin1String("DETAIL"))
            section.kind = SectionDef::Detail;
        else if (kind == QLatin1String("FOOTER"))
            section.kind = SectionDef::Footer;
        else
            return Fail(error, line.number, QStringLiteral("section kind \"%1\" is not HEADER, DETAIL or FOOTER").arg(kind));
        section.caption = blank < 0 ? QString() : line.rest.mid(blank + 1).trimmed();
        report.sections.push_back(section);
        return true;
    }

    static bool ParseObject(const Line& line, const ReportDef& report, SectionDef& section, QString& error)
    {
        ReportObjectDef object;
        object.text = line.rest;
        if (line.keyword == QLatin1String("TEXT")) {
            object.kind = kTextObject;
        } else {
            object.fieldKind = line.keyword == QLatin1String("PARAM") ? kParameterField : kDatabaseField;
            if (object.text.isEmpty() || object.text.contains(QLatin1Char(' ')))
                return Fail(error, line.number, QStringLiteral("%1 needs one name").arg(line.keyword));
            if (object.fieldKind == kParameterField && !report.FindParameter(object.text))
                return Fail(error, line.number, QStringLiteral("parameter \"%1\" is not declared").arg(object.text));
        }
        section.objects.push_back(object);
        return true;
    }

    QStringList m_lines;
    qsizetype m_pos = 0;
};

// Appends lines to pages of kLinesPerPage.
class PageWriter {
public:
    void Add(const QString& line)
    {
        if (m_pages.empty() || m_pages.back().size() >= kLinesPerPage)
            m_pages.emplace_back();
        m_pages.back().append(line);
    }
    std::vector<QStringList> Take()
    {
        if (m_pages.empty())
            m_pages.emplace_back();
        return std::move(m_pages);
    }

private:
    std::vector<QStringList> m_pages;
};

QString ParameterValue(const RenderInput& input, const QString& name)
{
    const auto it = input.parameterValues.find(Key(name));
    return it == input.parameterValues.end() ? QString() : it->second;
}

// A header or footer section: one line of its objects; parameters as "NAME: value".
QString SectionLine(const RenderInput& input, const SectionDef& section, const ReportData* data)
{
    QStringList parts;
    for (const auto& object : section.objects) {
        if (object.kind == kTextObject)
            parts << object.text;
        else if (object.fieldKind == kParameterField)
            parts << object.text + QStringLiteral(": ") + ParameterValue(input, object.text);
        else if (data && !data->rows.empty() && data->Column(object.text) >= 0)
            parts << data->rows.front().value(data->Column(object.text));
    }
    return parts.join(QStringLiteral("  "));
}

void RenderDetail(const RenderInput& input, const SectionDef& section, const ReportData* data, PageWriter& out)
{
    QStringList titles;
    for (const auto& object : section.objects)
        titles << (object.kind == kTextObject ? QString() : object.text);
    out.Add(titles.join(QStringLiteral("  ")).trimmed());
    if (!data)
        return;
    for (const auto& row : data->rows) {
        QStringList parts;
        for (const auto& object : section.objects) {
            if (object.kind == kTextObject)
                parts << object.text;
            else if (object.fieldKind == kParameterField)
                parts << ParameterValue(input, object.text);
            else
                parts << row.value(data->Column(object.text));
        }
        out.Add(parts.join(QStringLiteral("  ")));
    }
}

void RenderReport(const RenderInput& input, const ReportDef& report, const ReportData* data, PageWriter& out)
{
    if (!report.title.isEmpty())
        out.Add(report.title);
    for (const auto& section : report.sections)
        if (section.kind == SectionDef::Header)
            out.Add(SectionLine(input, section, data));
    for (const auto& section : report.sections)
        if (section.kind == SectionDef::Detail)
            RenderDetail(input, section, data, out);
    for (const auto& section : report.sections)
        if (section.kind == SectionDef::Footer)
            out.Add(SectionLine(input, section, data));
}

} // namespace

const ParameterDef* ReportDef::FindParameter(const QString& name) const
{
    for (const auto& parameter : parameters)
        if (SameName(parameter.name, name))
            return &parameter;
    return nullptr;
}

const ReportDef* ReportDef::FindSubReport(const QString& name) const
{
    for (const auto& sub : subReports)
        if (SameName(sub.name, name))
            return &sub;
    return nullptr;
}

QStringList ReportDef::DatabaseFields() const
{
    QStringList fields;
    for (const auto& section : sections)
        for (const auto& object : section.objects)
            if (object.kind == kFieldObject && object.fieldKind == kDatabaseField &&
                !fields.contains(object.text, Qt::CaseInsensitive))
                fields << object.text;
    return fields;
}

int ReportData::Column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (SameName(columns[i], name))
            return i;
    return -1;
}

bool ParseReportDefinition(const QString& text, ReportDef& report, QString& error)
{
    ReportDef parsed;
    QString normalised = text;
    normalised.remove(QLatin1Char('\r'));
    if (!Parser(normalised).Parse(parsed, error))
        return false;
    report = std::move(parsed);
    return true;
}

bool LoadReportDefinition(const QString& path, ReportDef& report, QString& error)
{
    QFile file(tv::NativePath(path));
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the file \"%1\" cannot be read").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) {
        error = QStringLiteral("the file \"%1\" is not a text file").arg(path);
        return false;
    }
    if (!ParseReportDefinition(tv::Decode(tv::CodePage::Ansi, bytes), report, error)) {
        error = path + QStringLiteral(", ") + error;
        return false;
    }
    return true;
}

std::vector<QStringList> RenderPages(const RenderInput& input)
{
    PageWriter out;
    if (!input.report)
        return out.Take();
    RenderReport(input, *input.report, input.data, out);
    for (const auto& sub : input.report->subReports) {
        const auto it = input.subReportData.find(Key(sub.name));
        out.Add(QString());
        out.Add(sub.name);
        RenderReport(input, sub, it == input.subReportData.end() ? nullptr : &it->second, out);
    }
    return out.Take();
}

} // namespace tv::crystal
