// The objects of our Crystal Reports runtime.
#include "platform/kits/CrystalRuntime.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QFileInfo>

#include <memory>
#include <mutex>

namespace tv::crystal {

namespace {

using tv::com::DispArgs;
using tv::com::DispatchObject;
using tv::com::Give;

PrintRecorder& Recorder()
{
    static PrintRecorder recorder;
    return recorder;
}

QString Key(const QString& name)
{
    return tv::ToUpper(name);
}

// What the main report and its sub-reports share (invariant 4).
struct ReportState {
    ReportDef def;
    ReportData data;
    std::map<QString, ReportData> subData;
    std::map<QString, QString> values; // parameter values by upper-cased name
    bool prompting = true;
    bool printReady = false;
    QString driver, device, port;
    short orientation = 0;
    long viewMode = -1;
};
using StatePtr = std::shared_ptr<ReportState>;

// A collection indexed from 1 (161 Count, 0 Item).
class Collection : public DispatchObject {
public:
    using Make = std::function<IDispatch*(size_t index)>;
    Collection(size_t count, Make make) : DispatchObject(QStringLiteral("CrystalRuntime")), m_count(count), m_make(std::move(make))
    {
        AddProperty(QStringLiteral("Count"), [this](const DispArgs&) { return _variant_t(long(m_count)); }, {}, dispid::Count);
        AddProperty(QStringLiteral("Item"), [this](const DispArgs& index) {
            const long i = index.Long(0);
            if (i < 1 || size_t(i) > m_count)
                throw _com_error(DISP_E_BADINDEX);
            return Give(m_make(size_t(i - 1)));
        }, {}, dispid::Item);
    }

private:
    size_t m_count;
    Make m_make;
};

// A parameter field: the definition, the report's value store.
class ParameterField : public DispatchObject {
public:
    ParameterField(StatePtr state, const ParameterDef& def) : DispatchObject(QStringLiteral("CrystalRuntime")), m_state(std::move(state)), m_def(def)
    {
        AddProperty(QStringLiteral("Kind"), [](const DispArgs&) { return _variant_t(kParameterField); }, {}, dispid::Kind);
        AddProperty(QStringLiteral("ParameterFieldName"), [this](const DispArgs&) { return _variant_t(m_def.name); }, {},
                    dispid::ParameterFieldName);
        AddProperty(QStringLiteral("ValueType"), [this](const DispArgs&) { return _variant_t(m_def.valueType); }, {}, dispid::ValueType);
        AddProperty(QStringLiteral("ParameterType"), [this](const DispArgs&) { return _variant_t(m_type); },
                    [this](const DispArgs&, const _variant_t& value) { m_type = long(value); }, dispid::ParameterType);
        AddProperty(QStringLiteral("NeedsCurrentValue"), [this](const DispArgs&) { return _variant_t(!m_def.linked); }, {},
                    dispid::NeedsCurrentValue);
        AddMethod(QStringLiteral("AddCurrentValue"), [this](const DispArgs& args) {
            if (m_def.linked)
                Fail(QStringLiteral("parameter \"%1\" takes its value from the main report").arg(m_def.name));
            m_state->values[Key(m_def.name)] = args.Text(0);
            return _variant_t();
        }, dispid::AddCurrentValue);
    }

private:
    StatePtr m_state;
    ParameterDef m_def;
    long m_type = 0;
};

class DatabaseField : public DispatchObject {
public:
    explicit DatabaseField(QString name) : DispatchObject(QStringLiteral("CrystalRuntime")), m_name(std::move(name))
    {
        AddProperty(QStringLiteral("Kind"), [](const DispArgs&) { return _variant_t(kDatabaseField); }, {}, dispid::Kind);
        AddProperty(QStringLiteral("DatabaseFieldName"), [this](const DispArgs&) { return _variant_t(m_name); }, {},
                    dispid::DatabaseFieldName);
    }

private:
    QString m_name;
};

class ReportObject : public DispatchObject {
public:
    ReportObject(StatePtr state, const ReportDef* report, ReportObjectDef def)
        : DispatchObject(QStringLiteral("CrystalRuntime")), m_state(std::move(state)), m_report(report), m_def(std::move(def))
    {
        AddProperty(QStringLiteral("Kind"), [this](const DispArgs&) { return _variant_t(m_def.kind); }, {}, dispid::Kind);
        AddProperty(QStringLiteral("Field"), [this](const DispArgs&) {
            if (m_def.kind != kFieldObject)
                throw _com_error(DISP_E_MEMBERNOTFOUND);
            if (m_def.fieldKind == kParameterField)
                return Give(new ParameterField(m_state, *m_report->FindParameter(m_def.text)));
            return Give(new DatabaseField(m_def.text));
        }, {}, dispid::Field);
    }

private:
    StatePtr m_state;
    const ReportDef* m_report;
    ReportObjectDef m_def;
};

class Section : public DispatchObject {
public:
    Section(StatePtr state, const ReportDef* report, const SectionDef* section)
        : DispatchObject(QStringLiteral("CrystalRuntime")), m_state(std::move(state)), m_report(report), m_section(section)
    {
        AddProperty(QStringLiteral("ReportObjects"), [this](const DispArgs&) {
            return Give(new Collection(m_section->objects.size(), [state = m_state, report = m_report, section = m_section](size_t i) {
                return new ReportObject(state, report, section->objects[i]);
            }));
        }, {}, dispid::ReportObjects);
    }

private:
    StatePtr m_state;
    const ReportDef* m_report;
    const SectionDef* m_section;
};

// The rows of a recordset's automation face, copied as text (invariant 2).
ReportData ReadRows(IDispatch* recordset, const ReportDef& report)
{
    COleDispatchDriver rs(recordset, FALSE);
    ReportData data;
    COleDispatchDriver fields(rs.GetObject(QStringLiteral("Fields")));
    const long count = long(fields.GetProperty(QStringLiteral("Count")));
    std::vector<COleDispatchDriver> columns;
    for (long i = 0; i < count; ++i) {
        columns.emplace_back(fields.GetObject(QStringLiteral("Item"), {_variant_t(i)}));
        data.columns << static_cast<_bstr_t>(columns.back().GetProperty(QStringLiteral("Name"))).qt();
    }
    for (const QString& name : report.DatabaseFields())
        if (data.Column(name) < 0)
            throw std::runtime_error(QStringLiteral("the data has no column \"%1\"").arg(name).toStdString());
    if (!bool(rs.GetProperty(QStringLiteral("EOF"))))
        rs.Call(QStringLiteral("MoveFirst"));
    while (!bool(rs.GetProperty(QStringLiteral("EOF")))) {
        QStringList row;
        for (auto& column : columns) {
            const _variant_t value = column.GetProperty(QStringLiteral("Value"));
            row << (value.IsNullOrEmpty() ? QString() : static_cast<_bstr_t>(value).qt());
        }
        data.rows.push_back(row);
        rs.Call(QStringLiteral("MoveNext"));
    }
    return data;
}

class Database : public DispatchObject {
public:
    Database(StatePtr state, const ReportDef* report) : DispatchObject(QStringLiteral("CrystalRuntime")), m_state(std::move(state)), m_report(report)
    {
        AddMethod(QStringLiteral("SetDataSource"), [this](const DispArgs& args) {
            IDispatch* recordset = args.Object(0);
            if (!recordset)
                throw _com_error(DISP_E_TYPEMISMATCH);
            ReportData data;
            try {
                data = ReadRows(recordset, *m_report);
            } catch (const std::runtime_error& e) {
                Fail(QString::fromStdString(e.what()));
            } catch (COleException* e) {
                e->Delete();
                Fail(QStringLiteral("the data source cannot be read"));
            } catch (COleDispatchException* e) {
                const QString text = e->m_strDescription.qt();
                e->Delete();
                Fail(text);
            }
            if (m_report->name.isEmpty())
                m_state->data = std::move(data);
            else
                m_state->subData[Key(m_report->name)] = std::move(data);
            return _variant_t();
        }, dispid::SetDataSource);
    }

private:
    StatePtr m_state;
    const ReportDef* m_report;
};

std::vector<QStringList> Render(const ReportState& state)
{
    RenderInput input;
    input.report = &state.def;
    input.data = &state.data;
    input.parameterValues = state.values;
    input.subReportData = state.subData;
    return RenderPages(input);
}

// The context of a print: the report's printer, else the application's; without a printer,
// the file the print dialog chose. `device` is left empty for a file.
void OpenOutput(const ReportState& state, CPrinterDC& dc, QString& device, short& orientation)
{
    device = state.device;
    if (device.isEmpty())
        device = state.def.printer;
    orientation = state.orientation ? state.orientation : state.def.orientation;
    if (device.isEmpty()) {
        tv::print::PrintOutput output;
        if (!tv::print::ChoosePrintOutput(QString(), FALSE, output))
            throw std::runtime_error("there is no printer to print on");
        device = output.printer;
        if (device.isEmpty()) {
            if (!output.layout)
                output.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
            if (orientation)
                output.layout->setOrientation(orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
            orientation = output.layout->orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            if (!dc.CreateOutputDC(output))
                throw std::runtime_error(QStringLiteral("the file \"%1\" cannot be written").arg(output.file).toStdString());
            return;
        }
    }
    HANDLE printer = nullptr;
    if (!OpenPrinter(CString(device).GetString(), &printer, nullptr))
        throw std::runtime_error(QStringLiteral("printer \"%1\" does not exist").arg(device).toStdString());
    DEVMODE mode{};
    DocumentProperties(nullptr, printer, CString(device).GetString(), &mode, nullptr, DM_OUT_BUFFER);
    ClosePrinter(printer);
    if (orientation) {
        mode.dmOrientation = orientation;
        mode.dmFields |= DM_ORIENTATION;
    }
    orientation = mode.dmOrientation;
    HGLOBAL names = MakeDevNames(CString(state.driver.isEmpty() ? QStringLiteral("winspool") : state.driver), CString(device), CString(state.port));
    HGLOBAL devMode = MakeDevMode(&mode);
    const bool made = dc.CreatePrinterDC(names, devMode);
    GlobalFree(names);
    GlobalFree(devMode);
    if (!made)
        throw std::runtime_error(QStringLiteral("printer \"%1\" cannot be opened").arg(device).toStdString());
}

// Prints the pages through the spooler (invariant 3).
void Print(const ReportState& state, int copies)
{
    CPrinterDC dc;
    QString device;
    short orientation = DMORIENT_PORTRAIT;
    OpenOutput(state, dc, device, orientation);
    PrintJob job{device, orientation, copies, Render(state)};
    const int lineHeight = std::max(1, dc.GetDeviceCaps(VERTRES) / (kLinesPerPage + 4));
    const int margin = dc.GetDeviceCaps(HORZRES) / 20;
    CFont font;
    font.CreateFont(-lineHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH, CString("Courier New"));
    CFont* old = dc.SelectObject(&font);
    bool ok = dc.StartDoc(CString(state.def.title.isEmpty() ? QStringLiteral("Crystal Report") : state.def.title).GetString()) > 0;
    for (int copy = 0; ok && copy < copies; ++copy) {
        for (const QStringList& page : job.pages) {
            ok = dc.StartPage() > 0;
            for (int line = 0; ok && line < page.size(); ++line)
                dc.TextOut(margin, lineHeight * (line + 2), CString(page[line]));
            ok = ok && dc.EndPage() > 0;
            if (!ok)
                break;
        }
    }
    dc.SelectObject(old);
    if (!ok) {
        dc.AbortDoc();
        throw std::runtime_error(dc.ErrorText().isEmpty() ? std::string("the spooler refused a page") : dc.ErrorText().toStdString());
    }
    if (dc.EndDoc() <= 0)
        throw std::runtime_error(dc.ErrorText().toStdString());
    if (Recorder())
        Recorder()(job);
}

class Report : public DispatchObject {
public:
    // The main report (`def` null) or one of its sub-reports.
    Report(StatePtr state, const ReportDef* def) : DispatchObject(QStringLiteral("CrystalRuntime")), m_state(std::move(state)), m_def(def ? def : &m_state->def)
    {
        AddProperty(QStringLiteral("SQLQueryString"), [this](const DispArgs&) { return _variant_t(m_def->query); }, {}, dispid::SQLQueryString);
        AddMethod(QStringLiteral("DiscardSavedData"), [this](const DispArgs&) {
            Data() = ReportData{};
            return _variant_t();
        }, dispid::DiscardSavedData);
        AddProperty(QStringLiteral("EnableParameterPrompting"), [this](const DispArgs&) { return _variant_t(m_state->prompting); },
                    [this](const DispArgs&, const _variant_t& value) { m_state->prompting = bool(value); }, dispid::EnableParameterPrompting);
        AddProperty(QStringLiteral("Database"), [this](const DispArgs&) { return Give(new Database(m_state, m_def)); }, {}, dispid::Database);
        AddMethod(QStringLiteral("OpenSubreport"), [this](const DispArgs& args) {
            const ReportDef* sub = m_state->def.FindSubReport(args.Text(0));
            if (!sub)
                Fail(QStringLiteral("the report has no sub-report \"%1\"").arg(args.Text(0)));
            return Give(new Report(m_state, sub));
        }, dispid::OpenSubreport);
        AddProperty(QStringLiteral("ParameterFields"), [this](const DispArgs&) {
            return Give(new Collection(m_def->parameters.size(),
                                       [state = m_state, def = m_def](size_t i) { return new ParameterField(state, def->parameters[i]); }));
        }, {}, dispid::ParameterFields);
        AddProperty(QStringLiteral("Sections"), [this](const DispArgs&) {
            return Give(new Collection(m_def->sections.size(),
                                       [state = m_state, def = m_def](size_t i) { return new Section(state, def, &def->sections[i]); }));
        }, {}, dispid::Sections);
        AddMethod(QStringLiteral("SelectPrinter"), [this](const DispArgs& args) {
            m_state->driver = args.Text(0);
            m_state->device = args.Text(1);
            m_state->port = args.Text(2);
            return _variant_t();
        }, dispid::SelectPrinter);
        AddProperty(QStringLiteral("PaperOrientation"), [this](const DispArgs&) { return _variant_t(long(m_state->orientation)); },
                    [this](const DispArgs&, const _variant_t& value) {
                        const long orientation = long(value);
                        if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
                            throw _com_error(E_INVALIDARG);
                        m_state->orientation = short(orientation);
                    }, dispid::PaperOrientation);
        AddProperty(QStringLiteral("PrintReady"), [this](const DispArgs&) { return _variant_t(m_state->printReady); },
                    [this](const DispArgs&, const _variant_t& value) { m_state->printReady = bool(value); }, dispid::PrintReady);
        AddMethod(QStringLiteral("PrintOut"), [this](const DispArgs& args) {
            const long copies = args.Long(1, 1);
            if (copies < 1)
                throw _com_error(E_INVALIDARG);
            try {
                Print(*m_state, int(copies));
            } catch (const std::runtime_error& e) {
                Fail(QString::fromStdString(e.what()));
            }
            return _variant_t();
        }, dispid::PrintOut);
        AddMethod(QStringLiteral("PrepareView"), [this](const DispArgs& args) {
            m_state->viewMode = args.Long(0);
            return _variant_t();
        }, dispid::PrepareView);
        AddProperty(QStringLiteral("PageCount"), [this](const DispArgs&) { return _variant_t(long(Render(*m_state).size())); });
        AddMethod(QStringLiteral("PageText"), [this](const DispArgs& args) {
            const auto pages = Render(*m_state);
            const long page = args.Long(0);
            if (page < 1 || size_t(page) > pages.size())
                throw _com_error(DISP_E_BADINDEX);
            return _variant_t(pages[size_t(page - 1)].join(QLatin1Char('\n')));
        });
    }

private:
    ReportData& Data() { return m_def == &m_state->def ? m_state->data : m_state->subData[Key(m_def->name)]; }

    StatePtr m_state;
    const ReportDef* m_def;
};

class Application : public DispatchObject {
public:
    Application() : DispatchObject(QStringLiteral("CrystalRuntime"))
    {
        AddMethod(QStringLiteral("OpenReport"), [this](const DispArgs& args) {
            auto state = std::make_shared<ReportState>();
            QString error;
            if (!LoadReportDefinition(args.Text(0), state->def, error))
                Fail(error);
            return Give(new Report(state, nullptr));
        }, dispid::OpenReport);
    }
};

} // namespace

void RegisterCrystalRuntime()
{
    tv::com::RegisterServer(kProgId, [] { return new Application(); });
}

void EnsureCrystalRuntime()
{
    static std::once_flag once;
    std::call_once(once, RegisterCrystalRuntime);
}

void SetPrintRecorder(PrintRecorder recorder)
{
    Recorder() = std::move(recorder);
}

} // namespace tv::crystal
