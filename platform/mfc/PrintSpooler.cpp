// The spooler over Qt PrintSupport, with an installable list of PDF printers.
#include "platform/mfc/PrintSpooler.h"

#include "platform/mfc/Print.h"

#include "platform/win32/Error.h"
#include "platform/win32/Path.h"
#include "platform/win32/WinUser.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryFile>
#include <QtGui/QPdfWriter>
#include <QtPrintSupport/QPrinterInfo>

#include <cstring>
#include <map>

// ---- global memory ----

namespace {

struct GlobalBlocks {
    QMutex mutex;
    std::map<HGLOBAL, std::vector<unsigned char>*> blocks;
};

GlobalBlocks& Blocks()
{
    static GlobalBlocks blocks;
    return blocks;
}

std::vector<unsigned char>* BlockOf(HGLOBAL block)
{
    QMutexLocker lock(&Blocks().mutex);
    const auto it = Blocks().blocks.find(block);
    return it == Blocks().blocks.end() ? nullptr : it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    auto* memory = new std::vector<unsigned char>(bytes, 0);
    const auto handle = reinterpret_cast<HGLOBAL>(memory);
    QMutexLocker lock(&Blocks().mutex);
    Blocks().blocks[handle] = memory;
    return handle;
}

void* GlobalLock(HGLOBAL block)
{
    auto* memory = BlockOf(block);
    return memory ? memory->data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    return BlockOf(block) ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block)
{
    auto* memory = BlockOf(block);
    return memory ? memory->size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    QMutexLocker lock(&Blocks().mutex);
    const auto it = Blocks().blocks.find(block);
    if (it == Blocks().blocks.end())
        return block;
    delete it->second;
    Blocks().blocks.erase(it);
    return nullptr;
}

// ---- the printers ----

namespace {

struct Printer {
    tv::print::TestPrinter info;
    DEVMODE mode{};
    bool system = false;
};

struct Spooler {
    QMutex mutex;
    bool installed = false;
    std::vector<Printer> printers;
    QString defaultPrinter;
    std::map<HANDLE, QString> handles;
    quintptr nextHandle = 0x5000;
    int propertiesShown = 0;
    HGLOBAL appDevNames = nullptr;
    HGLOBAL appDevMode = nullptr;
};

Spooler& TheSpooler()
{
    static Spooler spooler;
    return spooler;
}

void CopyName(WCHAR* target, int capacity, const QString& name)
{
    const int n = std::min<int>(int(name.size()), capacity - 1);
    std::memcpy(target, name.utf16(), size_t(n) * sizeof(WCHAR));
    target[n] = 0;
}

QString NameOf(const WCHAR* text, int capacity)
{
    int n = 0;
    while (n < capacity && text[n])
        ++n;
    return QString::fromUtf16(text, n);
}

// The paper of a form name ("A4", "Letter"); A4 for a name Qt does not know.
QPageSize FormSize(const QString& form)
{
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        if (size.name().compare(form, Qt::CaseInsensitive) == 0 || size.key().compare(form, Qt::CaseInsensitive) == 0)
            return size;
    }
    return QPageSize(QPageSize::A4);
}

// The paper and orientation of a device mode, without margins.
QPageLayout LayoutOf(const DEVMODE& mode)
{
    const auto orientation = mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(FormSize(NameOf(mode.dmFormName, CCHFORMNAME)), orientation, QMarginsF());
}

DEVMODE DefaultMode(const tv::print::TestPrinter& p)
{
    DEVMODE mode{};
    CopyName(mode.dmDeviceName, CCHDEVICENAME, p.name);
    mode.dmSize = sizeof(DEVMODE);
    mode.dmFields = DM_ORIENTATION | DM_COPIES | DM_FORMNAME;
    mode.dmOrientation = p.orientation;
    mode.dmCopies = 1;
    CopyName(mode.dmFormName, CCHFORMNAME, p.form);
    return mode;
}

// The system's printers, read afresh unless a list was installed. Callers hold the mutex.
std::vector<Printer>& Printers()
{
    Spooler& s = TheSpooler();
    if (s.installed)
        return s.printers;
    std::vector<Printer> found;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        Printer p;
        p.system = true;
        p.info.name = info.printerName();
        p.info.location = info.location();
        p.info.port = info.printerName();
        p.info.forms.clear();
        for (const QPageSize& size : info.supportedPageSizes())
            p.info.forms << size.name();
        p.info.form = info.defaultPageSize().name();
        // Keep a mode the program changed earlier.
        const auto old = std::find_if(s.printers.begin(), s.printers.end(), [&](const Printer& o) { return o.info.name == p.info.name; });
        p.mode = old != s.printers.end() ? old->mode : DefaultMode(p.info);
        found.push_back(p);
    }
    s.printers = std::move(found);
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    s.defaultPrinter = def.isNull() ? QString() : def.printerName();
    return s.printers;
}

Printer* FindPrinter(const QString& name)
{
    for (Printer& p : Printers())
        if (p.info.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// The device names of a printer: its driver, name and port.
HGLOBAL DevNamesOf(const Printer& p)
{
    return MakeDevNames(CString(p.info.driver), CString(p.info.name), CString(p.info.port));
}

Printer* PrinterOf(HANDLE handle)
{
    const auto it = TheSpooler().handles.find(handle);
    return it == TheSpooler().handles.end() ? nullptr : FindPrinter(it->second);
}

// Writes level-2 records of `list` with their strings behind them.
BOOL WriteInfo2(const std::vector<const Printer*>& list, BYTE* buffer, DWORD size, DWORD* needed)
{
    size_t bytes = list.size() * (sizeof(PRINTER_INFO_2) + sizeof(DEVMODE));
    const auto texts = [](const Printer& p) {
        return std::vector<QString>{QString(), p.info.name, p.info.share, p.info.port, p.info.driver, QString(), p.info.location};
    };
    for (const Printer* p : list)
        for (const QString& t : texts(*p))
            bytes += (size_t(t.size()) + 1) * sizeof(WCHAR);
    if (needed)
        *needed = DWORD(bytes);
    if (!buffer || size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* records = reinterpret_cast<PRINTER_INFO_2*>(buffer);
    auto* modes = reinterpret_cast<DEVMODE*>(buffer + list.size() * sizeof(PRINTER_INFO_2));
    auto* strings = reinterpret_cast<WCHAR*>(buffer + list.size() * (sizeof(PRINTER_INFO_2) + sizeof(DEVMODE)));
    for (size_t i = 0; i < list.size(); ++i) {
        PRINTER_INFO_2& r = records[i];
        r = PRINTER_INFO_2{};
        LPWSTR* fields[] = {&r.pServerName, &r.pPrinterName, &r.pShareName, &r.pPortName, &r.pDriverName, &r.pComment, &r.pLocation};
        const auto values = texts(*list[i]);
        for (size_t f = 0; f < values.size(); ++f) {
            *fields[f] = strings;
            std::memcpy(strings, values[f].utf16(), size_t(values[f].size()) * sizeof(WCHAR));
            strings += values[f].size();
            *strings++ = 0;
        }
        modes[i] = list[i]->mode;
        r.pDevMode = &modes[i];
    }
    return TRUE;
}

} // namespace

BOOL EnumPrinters(DWORD flags, LPCTSTR, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned)
{
    if (returned)
        *returned = 0;
    if (level != 2 || !(flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QMutexLocker lock(&TheSpooler().mutex);
    std::vector<const Printer*> list;
    for (const Printer& p : Printers())
        list.push_back(&p);
    if (!WriteInfo2(list, buffer, size, needed))
        return FALSE;
    if (returned)
        *returned = DWORD(list.size());
    return TRUE;
}

BOOL OpenPrinter(LPCTSTR name, HANDLE* printer, void*)
{
    if (printer)
        *printer = nullptr;
    QMutexLocker lock(&TheSpooler().mutex);
    const Printer* p = name ? FindPrinter(QString::fromUtf16(name)) : nullptr;
    if (!p || !printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    const auto handle = reinterpret_cast<HANDLE>(TheSpooler().nextHandle++);
    TheSpooler().handles[handle] = p->info.name;
    *printer = handle;
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer)
{
    QMutexLocker lock(&TheSpooler().mutex);
    return TheSpooler().handles.erase(printer) ? TRUE : FALSE;
}

BOOL GetPrinter(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed)
{
    QMutexLocker lock(&TheSpooler().mutex);
    const Printer* p = PrinterOf(printer);
    if (!p || level != 2) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return WriteInfo2({p}, buffer, size, needed);
}

LONG DocumentProperties(HWND, HANDLE printer, LPCTSTR, DEVMODE* out, const DEVMODE* in, DWORD mode)
{
    QMutexLocker lock(&TheSpooler().mutex);
    const Printer* p = PrinterOf(printer);
    if (!p)
        return -1;
    if (mode == 0)
        return LONG(sizeof(DEVMODE));
    DEVMODE merged = p->mode;
    if ((mode & DM_IN_BUFFER) && in) {
        if (in->dmFields & DM_ORIENTATION)
            merged.dmOrientation = in->dmOrientation;
        if (in->dmFields & DM_COPIES)
            merged.dmCopies = in->dmCopies;
        if (in->dmFields & DM_FORMNAME) {
            if (!p->info.forms.contains(NameOf(in->dmFormName, CCHFORMNAME), Qt::CaseInsensitive))
                return -1;
            std::memcpy(merged.dmFormName, in->dmFormName, sizeof(merged.dmFormName));
        }
    }
    if (mode & DM_OUT_BUFFER) {
        if (!out)
            return -1;
        *out = merged;
    }
    return IDOK;
}

BOOL GetForm(HANDLE printer, LPCTSTR form, DWORD level, BYTE* buffer, DWORD size, DWORD* needed)
{
    QMutexLocker lock(&TheSpooler().mutex);
    const Printer* p = PrinterOf(printer);
    if (!p || level != 1 || !form) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const QString name = QString::fromUtf16(form);
    int at = -1;
    for (int i = 0; i < p->info.forms.size() && at < 0; ++i)
        if (p->info.forms.at(i).compare(name, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    const QString stored = p->info.forms.at(at);
    const size_t bytes = sizeof(FORM_INFO_1) + (size_t(stored.size()) + 1) * sizeof(WCHAR);
    if (needed)
        *needed = DWORD(bytes);
    if (!buffer || size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* info = reinterpret_cast<FORM_INFO_1*>(buffer);
    *info = FORM_INFO_1{};
    info->pName = reinterpret_cast<WCHAR*>(buffer + sizeof(FORM_INFO_1));
    CopyName(info->pName, int(stored.size()) + 1, stored);
    const QSizeF mm = FormSize(stored).size(QPageSize::Millimeter);
    info->Size = SIZE{LONG(mm.width() * 1000), LONG(mm.height() * 1000)};
    info->ImageableArea = RECT{0, 0, info->Size.cx, info->Size.cy};
    return TRUE;
}

BOOL SetForm(HANDLE printer, LPCTSTR form, DWORD level, const BYTE* buffer)
{
    QMutexLocker lock(&TheSpooler().mutex);
    const Printer* p = PrinterOf(printer);
    if (!p || level != 1 || !form || !buffer)
        return FALSE;
    return p->info.forms.contains(QString::fromUtf16(form), Qt::CaseInsensitive) ? TRUE : FALSE;
}

BOOL PrinterProperties(HWND, HANDLE printer)
{
    QMutexLocker lock(&TheSpooler().mutex);
    if (!PrinterOf(printer))
        return FALSE;
    ++TheSpooler().propertiesShown;
    return TRUE;
}

// ---- device names and modes ----

HGLOBAL MakeDevNames(const CString& driver, const CString& device, const CString& output)
{
    const QString names[] = {driver.qt(), device.qt(), output.qt()};
    const int header = int(sizeof(DEVNAMES) / sizeof(WCHAR));
    int chars = header;
    for (const QString& n : names)
        chars += int(n.size()) + 1;
    if (chars > 0xFFFF)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, size_t(chars) * sizeof(WCHAR));
    auto* base = static_cast<WCHAR*>(GlobalLock(block));
    auto* head = reinterpret_cast<DEVNAMES*>(base);
    WORD* offsets[] = {&head->wDriverOffset, &head->wDeviceOffset, &head->wOutputOffset};
    int at = header;
    for (int i = 0; i < 3; ++i) {
        *offsets[i] = WORD(at);
        std::memcpy(base + at, names[i].utf16(), size_t(names[i].size()) * sizeof(WCHAR));
        at += int(names[i].size()) + 1;
    }
    head->wDefault = 0;
    GlobalUnlock(block);
    return block;
}

BOOL ReadDevNames(HGLOBAL devNames, CString* driver, CString* device, CString* output)
{
    const size_t bytes = GlobalSize(devNames);
    const auto* base = static_cast<const WCHAR*>(GlobalLock(devNames));
    if (!base || bytes < sizeof(DEVNAMES))
        return FALSE;
    const int chars = int(bytes / sizeof(WCHAR));
    const auto* head = reinterpret_cast<const DEVNAMES*>(base);
    const WORD offsets[] = {head->wDriverOffset, head->wDeviceOffset, head->wOutputOffset};
    CString* targets[] = {driver, device, output};
    for (int i = 0; i < 3; ++i) {
        if (offsets[i] >= chars)
            return FALSE;
        if (targets[i])
            *targets[i] = CString(NameOf(base + offsets[i], chars - offsets[i]));
    }
    GlobalUnlock(devNames);
    return TRUE;
}

HGLOBAL MakeDevMode(const DEVMODE* mode)
{
    if (!mode)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE) + mode->dmDriverExtra);
    std::memcpy(GlobalLock(block), mode, sizeof(DEVMODE));
    GlobalUnlock(block);
    return block;
}

// ---- the printer DC ----

namespace {
constexpr int kPrinterResolution = 600;

QString NativeTarget(const QString& path)
{
    const QString native = tv::NativePath(path);
    return native.isEmpty() ? path : native;
}
} // namespace

CPrinterDC::CPrinterDC() = default;

CPrinterDC::~CPrinterDC()
{
    if (m_inDoc)
        AbortDoc();
    EndMeasuring();
    ReleaseDevice();
}

BOOL CPrinterDC::Prepare(Kind kind, const QString& target, const QPageLayout& layout, int copies)
{
    if (m_kind != Kind::None || m_inDoc)
        return FALSE;
    m_kind = kind;
    m_target = target;
    m_layout = layout;
    m_copies = std::max(1, copies);
    return TRUE;
}

BOOL CPrinterDC::CreatePrinterDC(HGLOBAL devNames, HGLOBAL devMode)
{
    CString device;
    if (m_kind != Kind::None || !ReadDevNames(devNames, nullptr, &device, nullptr))
        return FALSE;
    QMutexLocker lock(&TheSpooler().mutex);
    const Printer* p = FindPrinter(device.qt());
    if (!p)
        return FALSE;
    DEVMODE mode = p->mode;
    if (const auto* given = static_cast<const DEVMODE*>(GlobalLock(devMode)))
        mode = *given;
    const QPageLayout layout = LayoutOf(mode);
    if (p->system || p->info.printService)
        return Prepare(Kind::SystemPrinter, p->info.name, layout, mode.dmCopies);
    QString file = p->info.outputFile;
    if (file.isEmpty())
        file = QDir::temp().filePath(p->info.name + QStringLiteral(".pdf"));
    m_acceptPages = p->info.acceptPages;
    return Prepare(Kind::File, file, layout, 1);
}

BOOL CPrinterDC::CreateOutputDC(const tv::print::PrintOutput& output)
{
    m_error.clear();
    if (output.printer.isEmpty()) {
        if (output.file.isEmpty()) {
            m_error = QStringLiteral("no printer and no file chosen");
            return FALSE;
        }
        return Prepare(Kind::File, NativeTarget(output.file),
                       output.layout.value_or(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())), 1);
    }
    HGLOBAL devMode = tv::print::OutputDevMode(output);
    if (!devMode) {
        m_error = QStringLiteral("the printer %1 cannot be opened").arg(output.printer);
        return FALSE;
    }
    HGLOBAL names = MakeDevNames(CString("winspool"), CString(output.printer), CString(output.printer));
    const BOOL made = CreatePrinterDC(names, devMode);
    GlobalFree(names);
    GlobalFree(devMode);
    if (!made) {
        m_error = QStringLiteral("the printer %1 cannot be opened").arg(output.printer);
        return FALSE;
    }
    // The page chosen for the printer, margins included, as a file output would have it.
    if (output.layout)
        m_layout = *output.layout;
    return TRUE;
}

BOOL CPrinterDC::BeginMeasuring()
{
    if (m_kind == Kind::None || m_inDoc || m_scratch)
        return FALSE;
    m_scratch = std::make_unique<QBuffer>();
    m_scratch->open(QIODevice::WriteOnly);
    m_scratchDevice = std::make_unique<QPdfWriter>(m_scratch.get());
    m_scratchDevice->setResolution(kPrinterResolution);
    m_scratchDevice->setPageLayout(m_layout);
    if (AttachDevice(m_scratchDevice.get()))
        return TRUE;
    EndMeasuring();
    return FALSE;
}

void CPrinterDC::EndMeasuring()
{
    if (!m_scratch)
        return;
    ReleaseDevice();
    m_scratchDevice.reset();
    m_scratch.reset();
}

int CPrinterDC::StartDoc(LPCTSTR documentName)
{
    if (m_kind == Kind::None || m_inDoc || m_scratch)
        return -1;
    m_error.clear();
    m_title = documentName ? QString::fromUtf16(documentName) : QString();
    // A file output appears whole at EndDoc; a printer's document waits in a temporary file.
    if (m_kind == Kind::File)
        m_pending = std::make_unique<QSaveFile>(m_target);
    else
        m_pending = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tvprint-XXXXXX.pdf")));
    if (!m_pending->open(m_kind == Kind::File ? QIODevice::WriteOnly : QIODevice::ReadWrite)) {
        m_error = QStringLiteral("the file %1 cannot be written: %2").arg(m_target, m_pending->errorString());
        m_pending.reset();
        return -1;
    }
    m_device = std::make_unique<QPdfWriter>(m_pending.get());
    m_device->setResolution(kPrinterResolution);
    m_device->setPageLayout(m_layout);
    m_device->setTitle(m_title);
    m_inDoc = true;
    m_pages = 0;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_inDoc)
        return -1;
    if (m_pages == 0 && !Painter())
        return AttachDevice(m_device.get()) ? 1 : -1;
    return m_device->newPage() ? 1 : -1;
}

int CPrinterDC::EndPage()
{
    if (!m_inDoc)
        return -1;
    if (m_acceptPages >= 0 && m_pages >= m_acceptPages) {
        m_error = QStringLiteral("the printer refused page %1").arg(m_pages + 1);
        return -1;
    }
    ++m_pages;
    return 1;
}

void CPrinterDC::Discard()
{
    ReleaseDevice();
    m_device.reset();
    if (auto* save = dynamic_cast<QSaveFile*>(m_pending.get()))
        save->cancelWriting();
    m_pending.reset();
    m_inDoc = false;
}

int CPrinterDC::EndDoc()
{
    if (!m_inDoc)
        return -1;
    // A document without a page still makes one page, as the printer ejects one.
    if (!Painter())
        AttachDevice(m_device.get());
    ReleaseDevice();
    m_device.reset();
    m_inDoc = false;
    bool delivered = false;
    if (auto* save = dynamic_cast<QSaveFile*>(m_pending.get())) {
        delivered = save->commit();
        if (!delivered)
            m_error = QStringLiteral("the file %1 cannot be written: %2").arg(m_target, save->errorString());
    } else {
        m_pending->flush();
        m_pending->seek(0);
        const QByteArray document = m_pending->readAll();
        delivered = tv::print::SubmitToPrintService(m_target, document, FALSE, m_copies, m_title, &m_error);
    }
    m_pending.reset();
    return delivered ? 1 : -1;
}

int CPrinterDC::AbortDoc()
{
    if (!m_inDoc)
        return -1;
    Discard();
    return 1;
}

// ---- installed printers and the application's printer ----

namespace tv::print {

namespace {
void ReleaseApplicationPrinter(Spooler& s)
{
    GlobalFree(s.appDevNames);
    GlobalFree(s.appDevMode);
    s.appDevNames = s.appDevMode = nullptr;
}
} // namespace

void InstallPrinters(const std::vector<TestPrinter>& printers, const QString& defaultPrinter)
{
    Spooler& s = TheSpooler();
    QMutexLocker lock(&s.mutex);
    s.installed = true;
    s.printers.clear();
    for (const TestPrinter& t : printers)
        s.printers.push_back(Printer{t, DefaultMode(t), false});
    s.defaultPrinter = defaultPrinter;
    s.handles.clear();
    s.propertiesShown = 0;
    ReleaseApplicationPrinter(s);
}

void UseSystemPrinters()
{
    Spooler& s = TheSpooler();
    QMutexLocker lock(&s.mutex);
    s.installed = false;
    s.printers.clear();
    s.handles.clear();
    ReleaseApplicationPrinter(s);
}

QString DefaultPrinterName()
{
    QMutexLocker lock(&TheSpooler().mutex);
    Printers();
    return TheSpooler().defaultPrinter;
}

int PrinterPropertiesCount()
{
    QMutexLocker lock(&TheSpooler().mutex);
    return TheSpooler().propertiesShown;
}

BOOL GetPrinterDeviceDefaults(HGLOBAL* devNames, HGLOBAL* devMode)
{
    Spooler& s = TheSpooler();
    QMutexLocker lock(&s.mutex);
    if (!s.appDevNames) {
        const Printer* p = FindPrinter(s.defaultPrinter);
        if (s.defaultPrinter.isEmpty() || !p)
            return FALSE;
        s.appDevNames = DevNamesOf(*p);
        s.appDevMode = MakeDevMode(&p->mode);
    }
    if (devNames)
        *devNames = s.appDevNames;
    if (devMode)
        *devMode = s.appDevMode;
    return TRUE;
}

void SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld)
{
    Spooler& s = TheSpooler();
    QMutexLocker lock(&s.mutex);
    if (freeOld) {
        if (s.appDevNames != devNames)
            GlobalFree(s.appDevNames);
        if (s.appDevMode != devMode)
            GlobalFree(s.appDevMode);
    }
    s.appDevNames = devNames;
    s.appDevMode = devMode;
}

HGLOBAL PrinterDevNames(const QString& printer)
{
    QMutexLocker lock(&TheSpooler().mutex);
    const Printer* p = printer.isEmpty() ? nullptr : FindPrinter(printer);
    return p ? DevNamesOf(*p) : nullptr;
}

std::optional<QPageLayout> DevModeLayout(HGLOBAL devMode)
{
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(devMode));
    if (!mode)
        return std::nullopt;
    const QPageLayout layout = LayoutOf(*mode);
    GlobalUnlock(devMode);
    return layout;
}

HGLOBAL ApplicationDevNames()
{
    QMutexLocker lock(&TheSpooler().mutex);
    return TheSpooler().appDevNames;
}

HGLOBAL ApplicationDevMode()
{
    QMutexLocker lock(&TheSpooler().mutex);
    return TheSpooler().appDevMode;
}

QStringList PrinterNames()
{
    QMutexLocker lock(&TheSpooler().mutex);
    QStringList names;
    for (const Printer& p : Printers())
        names << p.info.name;
    return names;
}

QString PrinterOfNameOrPort(const QString& nameOrPort)
{
    QString wanted = nameOrPort;
    while (wanted.endsWith(u':'))
        wanted.chop(1);
    if (wanted.isEmpty())
        return {};
    {
        QMutexLocker lock(&TheSpooler().mutex);
        for (const Printer& p : Printers()) {
            QString port = p.info.port;
            while (port.endsWith(u':'))
                port.chop(1);
            if (p.info.name.compare(wanted, Qt::CaseInsensitive) == 0 || port.compare(wanted, Qt::CaseInsensitive) == 0)
                return p.info.name;
        }
        if (TheSpooler().installed)
            return {};
    }
    // A system printer's port is its name; the print service knows which queue prints on a
    // port, and its queues by name also when the system's printer list leaves one out.
    if (!PrintServicePortDevice(wanted).isEmpty())
        return PrintServiceQueueOnPort(wanted);
    return PrintServiceQueueNamed(wanted);
}

QString PrintServicePortDevice(const QString& port)
{
    const QString name = tv::PortName(port.trimmed());
    const int number = name.size() == 4 ? name.at(3).digitValue() : 0;
    if (number < 1)
        return {};
    if (name.startsWith(u"LPT"))
        return QStringLiteral("parallel:/dev/lp%1").arg(number - 1);
    if (name.startsWith(u"COM"))
        return QStringLiteral("serial:/dev/ttyS%1").arg(number - 1);
    return {};
}

namespace {

// The print service's queues with their devices, as `lpstat -v` reports them (TV_LPSTAT
// names another program); none when the program cannot be run or fails, with the reason in
// *why (may be null). A service without queues answers "No destinations added" and has none.
std::optional<std::vector<std::pair<QString, QString>>> PrintServiceQueues(QString* why = nullptr)
{
    QString program = qEnvironmentVariable("TV_LPSTAT");
    if (program.isEmpty())
        program = QStringLiteral("lpstat");
    const auto fail = [&](const QString& reason) {
        if (why)
            *why = QStringLiteral("%1 -v: %2").arg(program, reason);
        return std::nullopt;
    };
    QProcess lpstat;
    // The lines are read in the service's own words: "device for <queue>: <uri>".
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    lpstat.setProcessEnvironment(environment);
    lpstat.start(program, {QStringLiteral("-v")});
    if (!lpstat.waitForStarted(10000))
        return fail(lpstat.errorString());
    lpstat.closeWriteChannel();
    if (!lpstat.waitForFinished(10000)) {
        lpstat.kill();
        lpstat.waitForFinished(1000);
        return fail(QStringLiteral("no answer in 10 seconds"));
    }
    const QString said = QString::fromLocal8Bit(lpstat.readAllStandardError()).trimmed();
    if (lpstat.exitStatus() != QProcess::NormalExit || (lpstat.exitCode() != 0 && !said.contains(QStringLiteral("No destinations"))))
        return fail(said.isEmpty() ? QStringLiteral("ended with code %1").arg(lpstat.exitCode()) : said);
    const QString prefix = QStringLiteral("device for ");
    std::vector<std::pair<QString, QString>> queues;
    for (const QString& line : QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(prefix))
            continue;
        const qsizetype colon = line.indexOf(QStringLiteral(": "), prefix.size());
        if (colon < 0)
            continue;
        // A serial device may carry its settings: "serial:/dev/ttyS0?baud=9600".
        queues.emplace_back(line.mid(prefix.size(), colon - prefix.size()), line.mid(colon + 2).trimmed().section(u'?', 0, 0));
    }
    return queues;
}

} // namespace

QString PrintServiceQueueOnPort(const QString& port)
{
    const QString device = PrintServicePortDevice(port);
    if (device.isEmpty())
        return {};
    for (const auto& [queue, uri] : PrintServiceQueues().value_or(std::vector<std::pair<QString, QString>>{}))
        if (uri == device)
            return queue;
    return {};
}

QString PrintServiceQueueNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    for (const auto& queue : PrintServiceQueues().value_or(std::vector<std::pair<QString, QString>>{}))
        if (queue.first.compare(name, Qt::CaseInsensitive) == 0)
            return queue.first;
    return {};
}

BOOL PrintServiceAnswers(QString* why)
{
    {
        QMutexLocker lock(&TheSpooler().mutex);
        if (TheSpooler().installed)
            return TRUE;   // the printers installed in its place are the ones asked
    }
    return PrintServiceQueues(why) ? TRUE : FALSE;
}

HGLOBAL OutputDevMode(const PrintOutput& output)
{
    HANDLE handle = nullptr;
    if (!OpenPrinter(CString(output.printer).GetString(), &handle, nullptr))
        return nullptr;
    DEVMODE mode{};
    DocumentProperties(nullptr, handle, nullptr, &mode, nullptr, DM_OUT_BUFFER);
    ClosePrinter(handle);
    if (output.layout) {
        mode.dmOrientation = output.layout->orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        CopyName(mode.dmFormName, CCHFORMNAME, output.layout->pageSize().key());
        mode.dmFields |= DM_ORIENTATION | DM_FORMNAME;
    }
    mode.dmCopies = short(std::max(1, output.copies));
    mode.dmFields |= DM_COPIES;
    return MakeDevMode(&mode);
}

namespace {
PrintOutputPrompt& OutputPrompt()
{
    static PrintOutputPrompt prompt;
    return prompt;
}
} // namespace

void SetPrintOutputPrompt(PrintOutputPrompt prompt)
{
    OutputPrompt() = std::move(prompt);
}

BOOL ChoosePrintOutput(const QString& printer, BOOL ask, PrintOutput& output)
{
    output.printer = printer;
    HGLOBAL names = nullptr;
    CString device;
    if (printer.isEmpty() && GetPrinterDeviceDefaults(&names, nullptr) && ReadDevNames(names, nullptr, &device, nullptr))
        output.printer = device.qt();
    if (!output.printer.isEmpty() && !ask)
        return TRUE;
    const PrintOutputPrompt prompt = OutputPrompt();
    if (!prompt)
        return FALSE;
    return prompt(output);
}

BOOL SubmitToPrintService(const QString& queue, const QByteArray& bytes, BOOL raw, int copies, const QString& title, QString* error)
{
    QString program = qEnvironmentVariable("TV_LP");
    if (program.isEmpty())
        program = QStringLiteral("lp");
    QStringList arguments{QStringLiteral("-d"), queue};
    if (raw)
        arguments << QStringLiteral("-o") << QStringLiteral("raw");
    if (copies > 1)
        arguments << QStringLiteral("-n") << QString::number(copies);
    if (!title.isEmpty())
        arguments << QStringLiteral("-t") << title;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("the print service did not take the job for %1: %2").arg(queue, why);
        return FALSE;
    };
    QProcess lp;
    lp.start(program, arguments);
    if (!lp.waitForStarted(10000))
        return fail(QStringLiteral("%1 cannot be started (%2)").arg(program, lp.errorString()));
    lp.write(bytes);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        return fail(QStringLiteral("%1 did not finish").arg(program));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return fail(said.isEmpty() ? QStringLiteral("%1 ended with code %2").arg(program).arg(lp.exitCode()) : said);
    }
    if (error)
        error->clear();
    return TRUE;
}

} // namespace tv::print

BOOL tv::print::RunPrintJob(CPrinterDC& dc, const CString& title, CPrintInfo& info, const PrintJobSteps& steps)
{
    bool accepted = dc.StartDoc(title.GetString()) > 0;
    const bool started = accepted;
    if (accepted)
        accepted = dc.StartPage() > 0;
    if (accepted) {
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        steps.begin(&dc, &info);
    }
    for (UINT page = info.GetMinPage(); accepted && page <= info.GetMaxPage(); ++page) {
        info.m_nCurPage = page;
        if (page > info.GetMinPage())
            accepted = dc.StartPage() > 0;
        if (!accepted)
            break;
        steps.page(&dc, &info);
        accepted = dc.EndPage() > 0;
    }
    if (!started)
        return FALSE;
    steps.end(&dc, &info);
    if (accepted)
        return dc.EndDoc() > 0;
    dc.AbortDoc();
    return FALSE;
}
