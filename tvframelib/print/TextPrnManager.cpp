// The output dispatcher: PrintOut and its destination menu, file-name dialogs and deliveries.
#include "tvframelib/print/TextPrnManager.h"

#include "platform/mfc/Exception.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/KeyInput.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/office/WorkbookFiles.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/controls/CatalogueText.h"
#include "tvframelib/controls/XMsgBox.h"
#include "tvframelib/core/TVMath.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MDIDialog.h"
#include "tvframelib/net/Mailer.h"
#include "tvframelib/office/CmWordWr.h"
#include "tvframelib/print/AvailEkt.h"
#include "tvframelib/print/CmDkAriAntigr.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/EktReportMdi.h"
#include "tvframelib/print/LPTStatus.h"
#include "tvframelib/print/TextPagePrinter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>

CTextPrnManager CTVSession::m_TextPrnManager;

namespace {
// The preview's print command reaches the session's dispatcher.
[[maybe_unused]] const bool g_registered = (tv::print::SetPrintOutDispatcher(&CTVSession::m_TextPrnManager), true);

// A temporary name that another file's name is made from (a companion's ".XNF"): the file
// TempFile creates only took the name in the private folder, and goes again.
CString TempNameBase(CGenData& files)
{
    const CString name = files.TempFile();
    if (!name.IsEmpty())
        DeleteFile(name);
    return name;
}
} // namespace

namespace tv::print {
namespace {
// The library's own services until a program installs others.
TextPagePrinting g_printing = TextPagePrinterServices();
AvailablePrinterChoice g_printerChoice = ChooseUserPrinter;
CopiesPrompt g_copiesPrompt = AskCopiesWithDialog;
} // namespace

void SetTextPagePrinting(TextPagePrinting printing) { g_printing = std::move(printing); }
const TextPagePrinting& GetTextPagePrinting() { return g_printing; }
void SetAvailablePrinterChoice(AvailablePrinterChoice choice) { g_printerChoice = std::move(choice); }
void SetCopiesPrompt(CopiesPrompt prompt) { g_copiesPrompt = std::move(prompt); }

namespace {

// The print service's queue that a dot-matrix target names: the share of "\\server\printer",
// a port with a printer on it or of its name, or a printer's own name; empty for a mapped
// port or a file path. `unmapped` is set for a parallel or serial port that has neither a
// device nor a printer.
QString PrintServiceQueue(const CString& target, bool& unmapped)
{
    unmapped = false;
    QString name = target.qt().trimmed();
    const QString port = tv::PortName(name);
    if (!port.isEmpty()) {
        const bool printerPort = port.startsWith(QStringLiteral("LPT")) || port.startsWith(QStringLiteral("COM"));
        if (!printerPort || tv::IsPortMapped(port))
            return {};
        const QString printer = PrinterOfNameOrPort(port);
        unmapped = printer.isEmpty();
        return printer;
    }
    if (name.startsWith(QStringLiteral("\\\\")) || name.startsWith(QStringLiteral("//"))) {
        name.replace(u'/', u'\\');
        const QString known = PrinterOfNameOrPort(name);
        return known.isEmpty() ? name.section(u'\\', 3, 3) : known;
    }
    if (name.contains(u'\\') || name.contains(u'/') || name.contains(u':'))
        return {};
    return PrinterOfNameOrPort(name);
}

// The refusal of a port that reaches neither a device nor a printer: the setting that maps it,
// with an example device, and the print service's printer that would take it.
CString UnmappedPortText(const QString& port)
{
    const bool serial = port.startsWith(QStringLiteral("COM"));
    const QString example = serial ? QStringLiteral("/dev/ttyUSB0") : QStringLiteral("/dev/usb/lp0");
    CString text;
    text.Format(CString("Η θύρα %s δεν αντιστοιχεί σε συσκευή ή εκτυπωτή.\n"
                        "Ορίστε τη μεταβλητή TV_PORT_%s με τη συσκευή του εκτυπωτή (π.χ. TV_PORT_%s=%s)\n"
                        "ή ορίστε στην υπηρεσία εκτυπώσεων έναν εκτυπωτή με όνομα %s ή με συσκευή %s."),
                CString(port).GetString(), CString(port).GetString(), CString(port).GetString(), CString(example).GetString(),
                CString(port).GetString(), CString(PrintServicePortDevice(port)).GetString());
    return text;
}

// Whether a target that is neither a port nor a queue of the print service is a name of
// neither a folder nor an extension ("EPSON_LX"): a printer's name by its form, which no file
// in whatever folder is current may stand in for.
bool IsBarePrinterName(const CString& target)
{
    const QString name = target.qt().trimmed();
    return !name.isEmpty() && !name.contains(u'\\') && !name.contains(u'/') && !name.contains(u':') && !name.contains(u'.');
}

// The refusal of a printer's name that no queue of the print service answers to, and why the
// service may not know it.
CString UnknownPrinterText(const CString& name)
{
    CString text;
    text.Format(CString("Η εκτύπωση δεν ολοκληρώθηκε.\nΟ εκτυπωτής %s δεν υπάρχει στην υπηρεσία εκτυπώσεων."), name.GetString());
    if (QString why; !PrintServiceAnswers(&why))
        text += CString("\nΗ υπηρεσία εκτυπώσεων δεν απαντά (") + CString(why) + CString(").");
    return text;
}

CString PortNotReadyText(const CString& port)
{
    CString text;
    text.Format(CString("Η εκτύπωση δεν ολοκληρώθηκε.\nΗ θύρα %s δεν είναι έτοιμη."), port.GetString());
    return text;
}

// One copy to a port or printer path; FALSE with the text that tells why, and `notReady` set
// for a parallel port that reports itself not ready.
BOOL CopyOnce(const CString& port, const CString& file, BOOL lastCopy, CString& failure, bool& notReady)
{
    failure.Empty();
    notReady = !IsPortReady(port);
    if (notReady) {
        failure = PortNotReadyText(port);
        return FALSE;
    }
    bool unmapped = false;
    const QString queue = PrintServiceQueue(port, unmapped);
    const QString portName = tv::PortName(port.qt().trimmed());
    if (unmapped) {
        failure = UnmappedPortText(portName);
        return FALSE;
    }
    if (queue.isEmpty() && portName.isEmpty() && IsBarePrinterName(port)) {
        failure = UnknownPrinterText(port);
        return FALSE;
    }
    // The print file is read first: one that cannot be read is no fault of the printer.
    QByteArray raw;
    if (!CGenData::FCopyBytes(file, raw)) {
        failure.Format(CString("Η εκτύπωση δεν ολοκληρώθηκε.\nΤο αρχείο %s δεν μπορεί να ανοίξει."), file.GetString());
        return FALSE;
    }
    CGenData data;
    if (queue.isEmpty()) {
        if (!data.FCopy(port, file, FALSE)) {
            if (portName.isEmpty())
                failure.Format(CString("Το αρχείο %s δεν μπορεί να δημιουργηθεί."), port.GetString());
            else if (GetLastError() == ERROR_NOT_READY)
                failure = PortNotReadyText(CString(portName));
            else
                failure.Format(CString("Η εκτύπωση δεν ολοκληρώθηκε.\nΗ θύρα %s (%s) δεν μπορεί να γραφτεί."), CString(portName).GetString(),
                               CString(tv::PortTarget(portName)).GetString());
            return FALSE;
        }
    } else if (QString error; !SubmitToPrintService(queue, raw, TRUE, 1, QString(), &error)) {
        // The bytes a port would receive, as they are, went to the print service's queue.
        failure.Format(CString("Η εκτύπωση στον εκτυπωτή %s δεν ολοκληρώθηκε.\n%s"), CString(queue).GetString(), CString(error).GetString());
        return FALSE;
    }
    if (lastCopy)
        data.FDelete(file);
    return TRUE;
}

} // namespace

BOOL CopyToPort(const CString& port, const CString& file, BOOL lastCopy)
{
    CString failure;
    bool notReady = false;
    if (CopyOnce(port, file, lastCopy, failure, notReady))
        return TRUE;
    // A parallel port that is not ready is skipped without a word: the next print-out tries again.
    if (!notReady)
        AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL TryCopyToPort(const CString& port, const CString& file, BOOL lastCopy, CString& failure)
{
    bool notReady = false;
    return CopyOnce(port, file, lastCopy, failure, notReady);
}

} // namespace tv::print

namespace {

constexpr int kExportLines = 65535;
constexpr int kPortLines = 59;
constexpr int kInteractivePreviewLines = 31;

// The destination menu in its order; 0 is the separator.
constexpr struct {
    UINT id;
    const char* label;
} kDestinations[] = {{ID_PRINTOUT_PREVIEW, "Προεπισκόπηση εκτύπωσης"},
                     {ID_PRINTOUT_DOTMATRIX, "Εκτύπωση σε DOT-MATRIX"},
                     {ID_PRINTOUT_GRAPHIC, "Γραφική εκτύπωση/Αποστολή Fax"},
                     {0, nullptr},
                     {ID_PRINTOUT_FILE, "Εκτύπωση σε αρχείο"},
                     {ID_PRINTOUT_EXPORT, "Εξαγωγή σε αρχείο"},
                     {ID_PRINTOUT_MSWORD, "Εξαγωγή σε αρχείο MS Word"},
                     {ID_PRINTOUT_EMAIL, "Αποστολή με e-Mail"},
                     {ID_PRINTOUT_CRYSTAL_PREVIEW, "Προεκτύπωση με Crystal Report"},
                     {ID_PRINTOUT_CRYSTAL_PRINT, "Εκτύπωση με Crystal Report"}};
// The accelerator prefixes "&1 " to "&9 " follow this order.
constexpr UINT kPrefixOrder[] = {ID_PRINTOUT_PREVIEW, ID_PRINTOUT_DOTMATRIX, ID_PRINTOUT_GRAPHIC,
                                 ID_PRINTOUT_FILE,    ID_PRINTOUT_EXPORT,    ID_PRINTOUT_MSWORD,
                                 ID_PRINTOUT_EMAIL,   ID_PRINTOUT_CRYSTAL_PREVIEW, ID_PRINTOUT_CRYSTAL_PRINT};

int PrefixNumber(UINT id)
{
    for (int i = 0; i < 9; ++i)
        if (kPrefixOrder[i] == id)
            return i + 1;
    return 0;
}

// `path` with the extension `expected` when the dialog's extension differs, ignoring case; a
// workbook ending the user typed (".xls" as well as ".xlsx") is kept.
CString WithExtension(const CString& path, const CString& expected)
{
    const QString ext = QFileInfo(path.qt()).suffix();
    if (ext.compare(expected.qt(), Qt::CaseInsensitive) == 0)
        return path;
    if (expected.qt() == QLatin1String(tv::office::kWorkbookExtension) && tv::office::HasWorkbookExtension(path.qt()))
        return path;
    if (ext.isEmpty())
        return path + (path.Right(1) == CString(".") ? CString() : CString(".")) + expected;
    return path.Left(path.GetLength() - static_cast<int>(ext.size())) + expected;
}

CString AskPath(BOOL open, const char* defaultExt, const CString& initial, const CString& filter)
{
    constexpr DWORD kOptions = 0x2006;  // create prompt, hide read-only, overwrite prompt
    const CString ext = defaultExt ? CString(defaultExt) : CString();
    CFileDialog dialog(open, defaultExt ? ext.GetString() : nullptr, initial.GetString(), kOptions, filter.GetString(), nullptr);
    if (dialog.DoModal() != IDOK)
        return CString();
    return dialog.GetPathName();
}

} // namespace

// The names and settings of one print-out, held until the report receives them.
struct CTextPrnManager::Target {
    UINT mode = 0;
    UINT engineMode = 0;
    CString fileName;
    CString xnfName;
    CString port;
    bool temporary = false;  // fileName is a file TempFile created
    // The caller's current folder, which TempFile leaves for the application's: a file named
    // as the printer is written in the folder the caller was in.
    QString callerFolder = QDir::currentPath();
    BOOL oem = TRUE;
    int lines = 0;
    int copies = 1;
    int excelPreview = 0;
};

IMPLEMENT_DYNCREATE(CTextPrnManager, CWnd)

CTextPrnManager::CTextPrnManager() = default;

CTextPrnManager::~CTextPrnManager()
{
    if (m_pExcelApp)
        CXExcel().RemoveDispatch(m_pExcelApp);
    m_pExcelApp = nullptr;
}

BOOL CTextPrnManager::PrintOut(IPreviewReport* report, UINT reportId, BOOL interactive, CWnd* callingWnd, BOOL askMode, UINT outputMode,
                               BOOL askCopies, BOOL reportFile, const CString& printerCode, const CString& outputPath)
{
    auto* engine = dynamic_cast<CPrint2Txt*>(report);
    if (!engine)
        return FALSE;
    return PrintOut(engine, reportId, interactive, callingWnd, askMode, outputMode, askCopies, reportFile, printerCode, outputPath);
}

int CTextPrnManager::PrintOut(CPrint2Txt* report, UINT /*reserved*/, BOOL interactive, CWnd* caller, BOOL askMode, UINT mode,
                              BOOL askCopies, BOOL useReportFile, CString printerCode, CString port)
{
    if (!report)
        return FALSE;
    // Invariant 1: a heap report is deleted on every way out unless something keeps it.
    ReportFate fate = ReportFate::Release;
    const BOOL wasPreview = report->m_bPreview;
    auto release = [&](int result) {
        // A report handed to the modeless preview is that view's alone from then on (it may
        // already be gone).
        if (fate == ReportFate::HandedOver)
            return result;
        // A report printed again from its preview stays that preview's running report.
        if (wasPreview)
            report->m_bPreview = TRUE;
        if (fate == ReportFate::Release && report->m_bOnHeap && report->m_bDeleteByPrintOut)
            delete report;
        return result;
    };

    Target target;
    if (report->m_pConnection) {
        CGenData parameters;
        parameters.m_bShowErrors = FALSE;  // a parameter that cannot be read counts as 0
        parameters.SetConnectionPtr(report->m_pConnection);
        int value = 0;
        if (parameters.GetFromSTDParam(CString("2XLS_PRO_PREV_EXCEL"), value) == 0)
            target.excelPreview = value;
    }
    target.mode = askMode ? GetPrintOutMode() : mode;
    target.engineMode = target.mode;
    m_strPrinterCode.Empty();
    // A temporary file made for a print that does not go ahead goes again.
    const auto abandon = [&] {
        if (target.temporary && !target.fileName.IsEmpty())
            DeleteFile(target.fileName);
        return release(FALSE);
    };
    const BOOL prepared = PrepareTarget(report, target, interactive, askCopies, useReportFile, printerCode, port);
    QDir::setCurrent(target.callerFolder);
    if (!prepared)
        return abandon();
    if (target.fileName.IsEmpty() || target.lines <= 0)
        return abandon();
    if (target.mode == ID_PRINTOUT_DOTMATRIX && target.port.IsEmpty())
        return abandon();

    report->m_bExcelPreview = target.excelPreview;
    report->m_nOutputMode = target.engineMode;
    report->m_strPrinterCode = m_strPrinterCode;
    report->m_bOEM = target.oem;
    report->m_strFileName = target.fileName;
    report->m_strXnfFileName = target.xnfName;
    report->m_nLinesPerPage = target.lines;
    // Only a preview takes pages while the report runs; a report printed again from its
    // preview would otherwise wait for that preview at every hand-off (restored on the way out).
    if (target.mode != ID_PRINTOUT_PREVIEW)
        report->m_bPreview = FALSE;

    BeginWaitCursor();
    BOOL result = TRUE;
    if (target.mode == ID_PRINTOUT_PREVIEW && interactive) {
        // The preview runs the report on its worker thread.
    } else if (target.mode == ID_PRINTOUT_CRYSTAL_PREVIEW || target.mode == ID_PRINTOUT_CRYSTAL_PRINT) {
        report->m_nOutputMode = ID_PRINTOUT_CRYSTAL_PREVIEW;
        result = report->PrintCrystal();
        report->InitSqlCommands();
        report->InitRptSqlCommands();
        report->m_nOutputMode = target.mode;
    } else {
        const int previous = SetModePrintout(1);
        // A database error inside the run ends it as a failed run: no file, no delivery.
        try {
            result = report->DoPreparePrint();
        } catch (const _com_error&) {
            result = FALSE;
        } catch (CException* e) {
            e->Delete();
            result = FALSE;
        }
        SetModePrintout(previous);
    }
    if (!result || report->m_bNothingPrinted) {
        EndWaitCursor();
        CGenData files;
        files.FDelete(target.fileName);
        return release(FALSE);
    }
    result = Deliver(report, target, interactive, caller, fate);
    EndWaitCursor();
    return release(result);
}

BOOL CTextPrnManager::PrepareTarget(CPrint2Txt* report, Target& target, BOOL interactive, BOOL askCopies, BOOL useReportFile,
                                    const CString& printerCode, const CString& port)
{
    CGenData files;
    const tv::print::TextPagePrinting& printing = tv::print::GetTextPagePrinting();
    switch (target.mode) {
    case ID_PRINTOUT_PREVIEW:
        if (target.excelPreview && report->m_bExcel) {
            target.fileName = CString("NO_FILE.XLSX");
            target.mode = target.engineMode = ID_PRINTOUT_EXPORT;
            target.lines = kExportLines;
            target.oem = m_nDOSFormat;
            report->m_bXnfFile = FALSE;
            return TRUE;
        }
        target.fileName = files.TempFile();
        target.temporary = true;
        target.xnfName = TempNameBase(files) + CString(".XNF");
        if (report->m_bOnHeap && !target.fileName.IsEmpty()) {
            DeleteFile(target.fileName);   // the marked name below replaces it
            CTVMath math;
            const CString mark = CString(QStringLiteral("P_%1_P").arg(static_cast<long long>(math.Random(10000000, 99999999))));
            target.fileName += mark;
            target.xnfName.Replace(CString(".XNF"), mark + CString(".XNF"));
        }
        report->m_bWriteEmptyPage = TRUE;
        if (interactive) {
            target.lines = kInteractivePreviewLines;
        } else {
            int copies = 1;
            target.lines = printing.linesPerPage ? printing.linesPerPage(FALSE, copies) : 0;
        }
        return TRUE;
    case ID_PRINTOUT_DOTMATRIX:
        if (askCopies && (target.copies = AskCopies()) <= 0)
            return FALSE;
        target.fileName = files.TempFile();
        target.temporary = true;
        report->m_bWriteEmptyPage = TRUE;
        report->m_bXnfFile = FALSE;
        if (!interactive) {
            target.port = printing.defaultPort ? printing.defaultPort() : CString();
        } else if (port.IsEmpty()) {
            if (!ChoosePrinter(FALSE, target.port))
                return FALSE;
        } else {
            m_strPrinterCode = printerCode;
            target.port = port;
        }
        target.lines = kPortLines;
        return TRUE;
    case ID_PRINTOUT_GRAPHIC:
        target.fileName = files.TempFile();
        target.temporary = true;
        target.xnfName = TempNameBase(files) + CString(".XNF");
        target.lines = printing.linesPerPage ? printing.linesPerPage(!report->m_bNoPrintDialog, m_nCopies) : 0;
        report->m_bWriteEmptyPage = TRUE;
        return TRUE;
    case ID_PRINTOUT_FILE:
        report->m_bXnfFile = FALSE;
        if (useReportFile) {
            target.fileName = report->m_strFileName;
        } else {
            target.fileName = GetFileName(ID_PRINTOUT_FILE, report->m_strFileName, report->m_strFileFilter, static_cast<DWORD>(report->m_nFilterIndex));
            target.oem = m_nDOSFormat;
        }
        if (interactive && !ChoosePrinter(TRUE, target.port))
            return FALSE;
        target.lines = kPortLines;
        return TRUE;
    case ID_PRINTOUT_EXPORT:
    case ID_PRINTOUT_EMAIL:
        report->m_bXnfFile = FALSE;
        if (useReportFile) {
            target.fileName = report->m_strFileName;
        } else {
            if (target.mode == ID_PRINTOUT_EXPORT && report->m_bExcel)
                target.fileName = GetXLSFileName(report);
            else
                target.fileName = GetFileName(ID_PRINTOUT_EXPORT, report->m_strFileName, report->m_strFileFilter, static_cast<DWORD>(report->m_nFilterIndex));
            target.oem = m_nDOSFormat;
        }
        target.excelPreview = 0;
        target.engineMode = ID_PRINTOUT_EXPORT;
        target.lines = kExportLines;
        return TRUE;
    case ID_PRINTOUT_CRYSTAL_PREVIEW:
    case ID_PRINTOUT_CRYSTAL_PRINT:
        target.fileName = files.TempFile();
        target.temporary = true;
        target.lines = kExportLines;
        return TRUE;
    case ID_PRINTOUT_MSWORD:
        report->m_bXnfFile = FALSE;
        report->m_bToWord = TRUE;
        target.fileName = useReportFile ? report->m_strFileName : files.TempFile();
        target.temporary = !useReportFile;
        target.engineMode = ID_PRINTOUT_EXPORT;
        target.oem = FALSE;
        m_nDOSFormat = 0;
        target.lines = kExportLines;
        return TRUE;
    default: target.lines = 0; return TRUE;
    }
}

BOOL CTextPrnManager::Deliver(CPrint2Txt* report, Target& target, BOOL interactive, CWnd* caller, ReportFate& fate)
{
    const tv::print::TextPagePrinting& printing = tv::print::GetTextPagePrinting();
    switch (target.mode) {
    case ID_PRINTOUT_PREVIEW: {
        if (!interactive) {
            fate = ReportFate::Keep;  // the file and the report stay the caller's
            return TRUE;
        }
        report->m_bPreview = TRUE;
        if (report->m_bOnHeap) {
            report->m_bDeleteByPrintOut = FALSE;
            fate = ReportFate::HandedOver;
            return OpenMdiPreview(report, target, caller);
        }
        CEktReport preview(caller);
        preview.m_pReport = report;
        preview.m_strPrinterCode = m_strPrinterCode;
        preview.m_strFileName = target.fileName;
        preview.m_strXnfFileName = target.xnfName;
        preview.m_bOEM = target.oem;
        preview.m_pOwner = caller;
        preview.m_strTitle = report->m_strViewTitle;
        preview.DoModal();
        return TRUE;
    }
    case ID_PRINTOUT_DOTMATRIX: {
        // A copy the port refuses ends the print-out (one message, not one a copy).
        BOOL printed = TRUE;
        QDir::setCurrent(target.callerFolder);
        for (int copy = 1; printed && copy <= target.copies; ++copy) {
            const BOOL last = copy == target.copies;
            printed = printing.printText ? printing.printText(target.port, target.fileName, last)
                                         : tv::print::CopyToPort(target.port, target.fileName, last);
        }
        // A refused print-out leaves nothing behind: no later print-out takes this file up.
        if (!printed) {
            CGenData files;
            files.FDelete(target.fileName);
        }
        return printed;
    }
    case ID_PRINTOUT_GRAPHIC:
        if (!printing.printPages) {
            CGenData files;
            files.FDelete(target.fileName);
            return FALSE;
        }
        return printing.printPages(target.fileName, m_nCopies);
    case ID_PRINTOUT_EMAIL:
        report->m_nOutputMode = ID_PRINTOUT_EMAIL;
        return SendMail(report->m_strMailTo, target.fileName, CString(), CString(), CString());
    case ID_PRINTOUT_CRYSTAL_PREVIEW:
    case ID_PRINTOUT_CRYSTAL_PRINT: {
        report->m_strRptFile = GetRptFileName(report);
        if (report->m_strRptFile.IsEmpty()) {
            AfxMessageBox(CString("Δεν έχει οριστεί αρχείο εκτύπωσης !"), MB_OK);
            return FALSE;
        }
        if (!QFileInfo::exists(tv::NativePath(report->m_strRptFile.qt()))) {
            CString text;
            text.Format(CString("Δεν βρέθηκε το αρχείο εκτύπωσης : %s"), report->m_strRptFile.GetString());
            AfxMessageBox(text, MB_OK);
            return FALSE;
        }
        // A record dialog that asked for the print-out keeps the preview modal to itself.
        const auto* dialog = dynamic_cast<const CMDIDialog*>(caller);
        report->RunReport(dialog ? dialog->GetUID() : 0);
        return TRUE;
    }
    case ID_PRINTOUT_MSWORD:
        return SaveToMsWord(target.fileName, report->m_nLineWidth, report->m_strWordFile);
    default: return TRUE;
    }
}

BOOL CTextPrnManager::OpenMdiPreview(CPrint2Txt* report, const Target& target, CWnd* caller)
{
    auto* view = new CEktReportMdi;
    view->m_pReport = report;
    view->m_strPrinterCode = m_strPrinterCode;
    view->m_strFileName = target.fileName;
    view->m_strXnfFileName = target.xnfName;
    view->m_bOEM = target.oem;
    view->m_pOwner = caller;
    view->m_strTitle = report->m_strViewTitle;
    view->m_strReportId = report->m_strReportId;
    if (auto* callingView = dynamic_cast<CTVFormView*>(caller))
        view->SetParentView(callingView);
    CString uid;
    uid.Format(CString("CEktReportMdi_%s_%s"), CString(report->GetRuntimeClass()->m_lpszClassName).GetString(), report->m_strReportId.GetString());
    view->SetFVUID(uid);
    // A refused view deletes itself, and the report with it.
    return view->DoModeless();
}

BOOL CTextPrnManager::ChoosePrinter(BOOL automatic, CString& port)
{
    if (!tv::print::g_printerChoice)
        return FALSE;
    BOOL chosen = FALSE;
    try {
        m_RootConn.SetRootConnStr(CTVSession::m_strRootConnection);
        m_RootConn.OpenRootConnection();
        CString code;
        chosen = tv::print::g_printerChoice(m_RootConn.m_pConnection, automatic, code, port);
        if (chosen)
            m_strPrinterCode = code;
        m_RootConn.CloseRootConnection();
    } catch (const _com_error&) {
        chosen = FALSE;
    }
    return chosen;
}

int CTextPrnManager::AskCopies()
{
    if (!tv::print::g_copiesPrompt)
        return 0;
    int copies = 0;
    try {
        m_RootConn.SetRootConnStr(CTVSession::m_strRootConnection);
        m_RootConn.OpenRootConnection();
        if (!tv::print::g_copiesPrompt(m_RootConn.m_pConnection, copies))
            copies = 0;
        m_RootConn.CloseRootConnection();
    } catch (const _com_error&) {
        copies = 0;
    }
    return copies;
}

UINT CTextPrnManager::GetPrintOutMode()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return 0;
    for (const auto& d : kDestinations) {
        if (d.id == 0) {
            menu.AppendMenu(MF_SEPARATOR);
            continue;
        }
        const CString label = tv::controls::CatalogueMessage(d.id, CString(d.label)).strLabel;
        menu.AppendMenu(MF_STRING, d.id, CString(QStringLiteral("&%1 ").arg(PrefixNumber(d.id))) + label);
    }
    menu.SetDefaultItem(ID_PRINTOUT_PREVIEW);
    CTVSession::m_nPopupMenuID = 0;
    // A Down press and release waiting for the menu open it with its first item highlighted.
    constexpr BYTE kDownScanCode = 0x50;
    keybd_event(VK_DOWN, kDownScanCode, 0, 0);
    keybd_event(VK_DOWN, kDownScanCode, KEYEVENTF_KEYUP, 0);
    CWnd* main = CTVSession::m_pTVMainWnd;
    CPoint at(0, 0);
    if (main && main->GetSafeHwnd()) {
        CRect client;
        main->GetClientRect(&client);
        at = CPoint(client.Width() / 2, client.Height() / 2);
    }
    CTVSession::m_nPopupMenuID = static_cast<int>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, main));
    return static_cast<UINT>(CTVSession::m_nPopupMenuID);
}

UINT CTextPrnManager::GetPrintOutMode(UINT style)
{
    CXMsgBox box;
    box.SetMsg(m_strPrompt);
    box.SetRtf((style & 0x100000) ? TRUE : FALSE);
    box.SetTitle(AfxGetAppName());
    switch (style & 0xF0) {
    case 0x10: box.SetStandardIcon(IDI_HAND); break;
    case 0x20: box.SetStandardIcon(IDI_QUESTION); break;
    case 0x30: box.SetStandardIcon(IDI_EXCLAMATION); break;
    case 0x40: box.SetStandardIcon(IDI_ASTERISK); break;
    default: box.SetIcon(static_cast<HICON>(nullptr)); break;
    }
    const UINT defaultButton = style & 0xF00;
    box.AddButton(3, defaultButton == 0x000, FALSE, m_strScreen.GetString());
    box.AddButton(4, defaultButton == 0x100, FALSE, m_strGraphic.GetString());
    box.AddButton(5, defaultButton == 0x200, FALSE, m_strText.GetString());
    box.AddButton(6, defaultButton == 0x300, FALSE, m_strFile.GetString());
    if (!m_strCancel.IsEmpty())
        box.AddButton(IDCANCEL, FALSE, TRUE, m_strCancel.GetString());
    const UINT answer = static_cast<UINT>(box.DoModal());
    switch (answer) {
    case 3: return 57609;  // print preview
    case 4: return 57607;  // print
    case 5: return 57608;  // direct print
    case 6: return 57604;  // save as
    default: return answer;
    }
}

CString CTextPrnManager::GetFileName(UINT mode, CString fileName, CString filter, DWORD filterIndex)
{
    constexpr UINT kFileOpen = 57601;
    m_nDOSFormat = 0;
    if (filter.IsEmpty())
        filter = mode == ID_PRINTOUT_EXPORT ? CString("MS Excel File|*.xlsx|Text - WINDOWS Format|*.txt|Text - MS-DOS Format|*.txt||")
                                            : CString("Text - MS-DOS Format|*.txt|Text - WINDOWS Format|*.txt||");
    if (mode == kFileOpen || mode == ID_PRINTOUT_FILE) {
        if (filterIndex == 3)
            filterIndex = 1;
        else if (filterIndex == 1)
            filterIndex = 0;
    }
    const CString path = AskPath(mode == kFileOpen, mode == ID_PRINTOUT_EXPORT ? nullptr : "txt", fileName, filter);
    if (path.IsEmpty())
        return CString();
    // The type chosen in the dialog is the one it opened with.
    CString expected("txt");
    if (mode == ID_PRINTOUT_EXPORT) {
        m_nDOSFormat = filterIndex == 3 ? 1 : 0;
        if (filterIndex <= 1)
            expected = CString(tv::office::kWorkbookExtension);
    } else {
        m_nDOSFormat = filterIndex == 1 ? 1 : 0;
    }
    return WithExtension(path, expected);
}

CString CTextPrnManager::GetXLSFileName(CPrint2Txt* report)
{
    m_nDOSFormat = 0;
    const CString path = AskPath(FALSE, tv::office::kWorkbookExtension, report->m_strFileName,
                                 CString("MS Excel File|*.xlsx|CSV (Comma delimited)|*.csv||"));
    if (path.IsEmpty())
        return CString();
    const QString ext = QFileInfo(path.qt()).suffix();
    if (ext.compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
        report->m_nXLSFileFormat = 6;
        return path;
    }
    return WithExtension(path, CString(tv::office::kWorkbookExtension));
}

BOOL CTextPrnManager::SendMail(CString to, CString attachment, CString subject, CString body, CString cc)
{
    CMailer mailer;
    mailer.m_strTo = to;
    mailer.m_strAttachment = attachment;
    mailer.m_strSubject = subject;
    mailer.m_strBody = body;
    mailer.m_strCc = cc;
    mailer.DoModal();
    return TRUE;
}

BOOL CTextPrnManager::SaveToMsWord(CString textFile, int lineWidth, CString wordFile)
{
    if (wordFile.IsEmpty()) {
        wordFile = AskPath(FALSE, "docx", CString(), CString("MS Word File|*.docx||"));
        if (wordFile.IsEmpty())
            return TRUE;
    }
    CCmWordWr word;
    if (!word.Create(FALSE))
        return FALSE;
    const BOOL converted = word.Open(textFile) && word.AutoFormatText(lineWidth) && word.SaveAs(wordFile);
    // Word is closed whatever happened, so that no hidden Word is left running.
    return word.Close() && converted;
}

CString CTextPrnManager::GetRptFileName(CPrint2Txt* report)
{
    if (!report->m_strRptFile.IsEmpty() || !report->m_pConnection)
        return report->m_strRptFile;
    try {
        _RecordsetPtr rs;
        rs.CreateInstance();
        const std::vector<_variant_t> params{_variant_t(CString(report->GetRuntimeClass()->m_lpszClassName)), _variant_t(report->m_nPrintID)};
        rs->Open(_variant_t(CString(" SELECT RPT_NAME FROM dbo.TV_CRYSTAL_RPT  WHERE RUNTIME_CLASS = ? AND PRINT_ID = ?")),
                 report->m_pConnection, adOpenStatic, adLockReadOnly, adCmdText, params);
        if (rs->GetEOF())
            return report->m_strRptFile;
        CString name = CString(static_cast<_bstr_t>(rs->GetFields()->GetItem(_variant_t(0L))->GetValue()));
        name.TrimRight();
        CString folder = CTVSession::m_strAppPath;
        if (folder.Right(1) != CString("\\"))
            folder += CString("\\");
        const CString path = folder + CString("Reports\\") + name;
        if (QFileInfo::exists(tv::NativePath(path.qt())))
            report->m_strRptFile = path;
    } catch (const _com_error&) {
    }
    return report->m_strRptFile;
}
