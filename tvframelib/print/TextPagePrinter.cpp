// Loading print files into pages and drawing them on Windows printers.
#include "tvframelib/print/TextPagePrinter.h"

#include "tvframelib/data/TVSession.h"

#include "platform/mfc/File.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/lists/GLPrintDialog.h"
#include "tvframelib/print/Barcode.h"
#include "tvframelib/print/LPTStatus.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontDatabase>
#include <QtGui/QPagedPaintDevice>

#include <algorithm>
#include <cmath>

namespace {

// Prints text files that carry one-byte mode codes on a Windows printer or into an output file.
// GetLinesPerPage measures the page first, because Load pads the text to whole pages with that
// count. Print then opens a device context and runs a job whose callbacks make the fonts, draw
// page by page and delete the fonts again. DrawPageLine walks a line byte by byte, and its
// attribute flags are members that carry over from line to line. TextPagePrinterServices wraps one
// shared printer in callbacks. The codes below must match those that CPrtSetup::InitForGraphics
// hands out.
constexpr unsigned char kItalic = 4;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kElite = 16;
constexpr unsigned char kUnderline = 17;
constexpr unsigned char kExpanded = 18;
constexpr unsigned char kBarcode = 19;
constexpr unsigned char kOcr = 20;
constexpr unsigned char kBarcodeReadable = 21;
constexpr unsigned char kCompressed = 30;
constexpr unsigned char kBold = 31;
// In MM_LOENGLISH units of a hundredth of an inch, so a line takes 0.17 inch.
constexpr int kLineHeight = 17;
constexpr UINT kAppTitleString = 0xE000;

// A file's bytes as text lines, read as the C runtime's text mode reads them: CR LF ends a
// line, Ctrl-Z ends the file.
bool ReadLines(const CString& path, std::vector<QByteArray>& lines)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return false;
    QByteArray bytes(qsizetype(file.GetLength()), '\0');
    const UINT read = bytes.isEmpty() ? 0 : file.Read(bytes.data(), UINT(bytes.size()));
    // Drops the zero filling when fewer bytes were read than the file's length announced.
    bytes.truncate(read);
    file.Close();
    const qsizetype end = bytes.indexOf('\x1a');
    if (end >= 0)
        bytes.truncate(end);
    // Only the pair CR LF is folded; a lone CR stays in its line.
    bytes.replace("\r\n", "\n");
    // An empty file succeeds with no lines, whereas the split below would give one empty line.
    if (bytes.isEmpty())
        return true;
    // The final newline ends the last line and does not open another: "a\nb\n" gives two lines.
    // Just one is removed, so blank lines at the end of the file are kept.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    for (const QByteArray& line : bytes.split('\n'))
        lines.push_back(line);
    return true;
}

CString AsLine(const QByteArray& bytes)
{
    return FromAnsi(bytes);
}

} // namespace

CTextPagePrinter::CTextPagePrinter() : m_pDispatcher(&CTVSession::m_TextPrnManager) {}

CTextPagePrinter::~CTextPagePrinter()
{
    DeleteFonts();
}

// ---- loading ----

BOOL CTextPagePrinter::Load(CString file, BOOL deleteFile)
{
    m_saLines.RemoveAll();
    // The count follows the emptied array, so a failed load leaves nothing to draw.
    m_nLines = 0;
    std::vector<QByteArray> lines;
    if (!ReadLines(file, lines))
        return FALSE;
    // Fills the current page with empty lines: at 64 lines a page, 10 lines grow to 64. A page
    // that is exactly full, or a text that has not begun, gets nothing, so a form feed there makes
    // no blank page. Without a measured page length, form feeds do not break pages.
    const auto endPage = [this] {
        if (m_nLinesPerPage <= 0)
            return;
        while (m_saLines.GetSize() % m_nLinesPerPage != 0)
            m_saLines.Add(CString());
    };
    for (const QByteArray& line : lines) {
        const char ff = char(kFormFeed);
        if (line.isEmpty()) {
            m_saLines.Add(CString());
        } else if (line == QByteArray(1, ff)) {
            // A line holding just the form feed ends the page without taking up a line itself.
            endPage();
        } else if (line.startsWith(ff)) {
            // A leading form feed closes the page before the text is added, so the text opens the
            // next page; in the branch below, a trailing one closes the page after its text.
            endPage();
            m_saLines.Add(AsLine(line.mid(1)));
        } else if (line.endsWith(ff)) {
            m_saLines.Add(AsLine(line.left(line.size() - 1)));
            endPage();
        } else {
            m_saLines.Add(AsLine(line));
        }
    }
    m_nLines = int(m_saLines.GetSize());
    // The file is deleted once its lines are in memory; a failed read returns earlier and leaves
    // it in place.
    if (deleteFile) {
        CGenData data;
        data.FDelete(file);
    }
    return TRUE;
}

// ---- ports ----

void CTextPagePrinter::PrintText(CString port, CString file, BOOL deleteFile)
{
    tv::print::CopyToPort(port, file, deleteFile);
}

// ---- fonts and measuring ----

void CTextPagePrinter::DeleteFonts()
{
    for (auto& font : m_fonts)
        font.reset();
}

void CTextPagePrinter::CreateFonts()
{
    DeleteFonts();
    // The position in this table is the index into m_fonts, so the order has to agree with the
    // FONT_ constants. A positive height asks for the cell height, in the logical units of the
    // device context.
    const struct {
        int height;
        const char* face;
    } fonts[kFonts] = {{48, "Free 3 of 9"}, {36, "Free 3 of 9"}, {28, "Free 3 of 9"}, {20, "Free 3 of 9"}, {17, "OCR-B-10 BT"},
                       {40, "Courier New"}, {18, "Courier New"}, {14, "Courier New"}, {12, "Courier New"}};
    for (int i = 0; i < kFonts; ++i) {
        m_fonts[i] = std::make_unique<CFont>();
        m_fonts[i]->CreateFont(fonts[i].height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEVICE_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, fonts[i].face);
    }
    // Windows substitutes a missing face silently; here the OCR face counts only when installed.
    m_bOCRFont = QFontDatabase::hasFamily(QStringLiteral("OCR-B-10 BT")) ? TRUE : FALSE;
}

// Creates the fonts, fills the width tables that CharWidth reads and resets the drawing state, so
// it has to run before any page is drawn on the context.
int CTextPagePrinter::GetLinesPerPage(CDC* dc)
{
    CreateFonts();
    // One width per byte value, since DrawPageLine advances byte by byte.
    const auto measure = [dc](int* table) {
        for (int code = 0; code < 256; ++code)
            table[code] = dc->GetTextExtent(CString(QString(QChar(tv::DecodeByte(tv::CodePage::Ansi, uchar(code)))))).cx;
    };
    // Measured before another font is selected, so this table holds the widths of the font the
    // context came with.
    measure(m_nWidths[DC_FONT]);
    CFont* old = dc->GetCurrentFont();
    const std::pair<int, int> tables[] = {{F39_48, FONT_F39_48}, {F39_36, FONT_F39_36}, {F39_28, FONT_F39_28}, {F39_20, FONT_F39_20},
                                          {CN_40, FONT_CN_40},   {CN_18, FONT_CN_18},   {CN_14, FONT_CN_14},   {CN_12, FONT_CN_12},
                                          {OCRB_17, FONT_OCRB}};
    for (const auto& [table, font] : tables) {
        // Without the OCR face its table is not filled; CharWidth and PitchFont test the same flag
        // and fall back to the 18-unit Courier New.
        if (font == FONT_OCRB && !m_bOCRFont)
            continue;
        dc->SelectObject(m_fonts[font].get());
        measure(m_nWidths[table]);
    }
    dc->SelectObject(old);
    // Millimetres times 3.937 give hundredths of an inch: a sheet 297 mm high is 1169 units, and
    // 1169 / 17 gives 68 lines.
    m_nPageHeight = int(dc->GetDeviceCaps(VERTSIZE) * 3.937);
    m_nPageWidth = int(dc->GetDeviceCaps(HORZSIZE) * 3.937);
    m_nTopOffset = 0;
    // Negative because y grows upward in MM_LOENGLISH, so going down the page means smaller
    // values.
    m_dLineHeight = -17.0;
    m_nLeftOffset = int(m_dLeftOffset * 100);
    m_nLinesPerPage = m_nPageHeight / kLineHeight;
    // The mode codes toggle these flags, so a job has to start with them off; one left on would
    // invert that attribute throughout.
    m_bBarcode = m_bUnderline = m_bBold = m_bCompressed = m_bItalic = m_bElite = m_bExpanded = m_bOCR = 0;
    return m_nLinesPerPage;
}

std::unique_ptr<CPrinterDC> CTextPagePrinter::OutputDC()
{
    auto dc = std::make_unique<CPrinterDC>();
    // The page the print dialog chose, on its printer or its file alike.
    if (PrintsToFile() || (!m_output.printer.isEmpty() && m_output.layout)) {
        tv::print::PrintOutput output = m_output;
        output.copies = m_nCopies;
        return dc->CreateOutputDC(output) ? std::move(dc) : nullptr;
    }
    HGLOBAL names = nullptr, mode = nullptr;
    if (!tv::print::GetPrinterDeviceDefaults(&names, &mode))
        return nullptr;
    // The printer makes the copies from its device mode; the document goes out once.
    HGLOBAL withCopies = nullptr;
    if (const auto* given = static_cast<const DEVMODE*>(GlobalLock(mode))) {
        // The copy count goes into a duplicate, so the application's shared device mode keeps its
        // own count for later jobs.
        DEVMODE copies = *given;
        copies.dmCopies = short(std::max(1, m_nCopies));
        copies.dmFields |= DM_COPIES;
        withCopies = MakeDevMode(&copies);
    }
    const BOOL made = dc->CreatePrinterDC(names, withCopies ? withCopies : mode);
    // Just the duplicate is freed; the names and the mode are the application's defaults and stay
    // in use.
    GlobalFree(withCopies);
    return made ? std::move(dc) : nullptr;
}

BOOL CTextPagePrinter::DoPreparePrinting(CPrintInfo* info)
{
    if (info) {
        // Page numbers start at 1 and the last page is never below the first. A null info is
        // allowed, for callers that just want the device context to measure on.
        info->m_nMinPage = std::max<UINT>(1, info->m_nMinPage);
        info->m_nMaxPage = std::max(info->m_nMinPage, info->m_nMaxPage);
    }
    m_pPrinterDC = OutputDC();
    if (!m_pPrinterDC)
        return FALSE;
    if (info)
        info->m_nNumPreviewPages = 1;
    return TRUE;
}

// Gives 0 when there is no context or measuring cannot begin. The fonts are dropped afterwards
// because a print job makes its own in OnBeginPrinting.
int CTextPagePrinter::MeasureLinesPerPage(CPrinterDC* dc)
{
    if (!dc || !dc->BeginMeasuring())
        return 0;
    const int lines = GetLinesPerPage(static_cast<CDC*>(dc));
    dc->EndMeasuring();
    DeleteFonts();
    return lines;
}

int CTextPagePrinter::GetLinesPerPage(BOOL ask, int orientation)
{
    // Forgets the output chosen in an earlier dialog; without this, a call that does not ask would
    // still go to that printer or file.
    m_output = tv::print::PrintOutput();
    if (!ask) {
        if (!DoPreparePrinting(nullptr))
            return 0;
        // The context was made with the old orientation, so it is made again once the
        // application's device mode has changed. An orientation that is neither portrait nor
        // landscape changes nothing, and the first context is measured.
        if (HGLOBAL mode = tv::print::ApplicationDevMode(); SetPrintOrientation(mode, orientation))
            m_pPrinterDC = OutputDC();
        const int lines = MeasureLinesPerPage(m_pPrinterDC.get());
        m_pPrinterDC.reset();
        return lines;
    }
    CGLPrintDialog dialog(FALSE, PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE | 0x14C10C);
    if (orientation == DMORIENT_LANDSCAPE)
        dialog.m_orientation = QPageLayout::Landscape;
    if (dialog.DoModal() != IDOK)
        return 0;
    m_nCopies = int(std::max<UINT>(1, dialog.m_pd.nCopies));
    m_output = dialog.Output();
    // An explicit orientation overrides the one chosen in the dialog; 0 leaves the user's choice.
    if (m_output.layout && (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE))
        m_output.layout->setOrientation(orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!m_output.printer.isEmpty()) {
        // The chosen printer, with the paper and orientation chosen for it, becomes the
        // application's printer, as the print dialog does.
        HGLOBAL mode = tv::print::OutputDevMode(m_output);
        if (!mode)
            return 0;
        HGLOBAL names = tv::print::PrinterDevNames(m_output.printer);
        if (!names) {
            GlobalFree(mode);
            return 0;
        }
        SetPrintOrientation(mode, orientation);
        tv::print::SelectPrinter(names, mode, TRUE);
    }
    // This context serves for measuring alone. Print makes its own from m_output and m_nCopies,
    // which keep the dialog's choice until then.
    auto dc = OutputDC();
    return MeasureLinesPerPage(dc.get());
}

BOOL CTextPagePrinter::SetPrintOrientation(HGLOBAL devMode, int orientation)
{
    auto* mode = static_cast<DEVMODE*>(GlobalLock(devMode));
    if (!mode || (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE))
        return FALSE;
    mode->dmOrientation = short(orientation);
    // A driver heeds dmOrientation only when its bit is set in dmFields.
    mode->dmFields |= DM_ORIENTATION;
    GlobalUnlock(devMode);
    return TRUE;
}

// ---- the default printer ----

CString CTextPagePrinter::GetPortName()
{
    HGLOBAL names = nullptr;
    CString port;
    // Without a default printer the text stays empty; the same holds for the device and driver
    // names below.
    if (tv::print::GetPrinterDeviceDefaults(&names, nullptr))
        ReadDevNames(names, nullptr, nullptr, &port);
    return port;
}

CString CTextPagePrinter::GetDeviceName()
{
    HGLOBAL names = nullptr;
    CString device;
    if (tv::print::GetPrinterDeviceDefaults(&names, nullptr))
        ReadDevNames(names, nullptr, &device, nullptr);
    return device;
}

CString CTextPagePrinter::GetDriverName()
{
    HGLOBAL names = nullptr;
    CString driver;
    if (tv::print::GetPrinterDeviceDefaults(&names, nullptr))
        ReadDevNames(names, &driver, nullptr, nullptr);
    return driver;
}

BOOL CTextPagePrinter::GetPrintOrientation()
{
    HGLOBAL mode = nullptr;
    if (!tv::print::GetPrinterDeviceDefaults(nullptr, &mode))
        return FALSE;
    const auto* devMode = static_cast<const DEVMODE*>(GlobalLock(mode));
    // FALSE stands for portrait and also for a device mode that could not be read.
    return devMode && devMode->dmOrientation == DMORIENT_LANDSCAPE ? TRUE : FALSE;
}

// ---- the print cycle ----

BOOL CTextPagePrinter::Print()
{
    CPrintInfo info;
    info.m_bDirect = TRUE;
    if (!DoPreparePrinting(&info))
        return FALSE;
    CPrinterDC& dc = *m_pPrinterDC;
    // The job is named by the program's title string, then by the application name, and stays
    // unnamed when there is neither.
    CString title;
    if (!title.LoadString(kAppTitleString))
        title = AfxGetAppName() ? CString(AfxGetAppName()) : CString();
    // The page range is not known yet: OnBeginPrinting sets it once it has measured the real
    // context.
    const BOOL accepted = tv::print::RunPrintJob(dc, title, info,
                                                 {[this](CDC* d, CPrintInfo* i) { OnBeginPrinting(d, i); },
                                                  [this](CDC* d, CPrintInfo* i) { OnPrint(d, i); },
                                                  [this](CDC* d, CPrintInfo* i) { OnEndPrinting(d, i); }});
    if (!accepted)
        AfxMessageBox(tv::print::PrintFailureText(dc, PrintsToFile() ? dc.OutputFile() : QString()), MB_OK | MB_ICONEXCLAMATION);
    // The failure text still reads the context, so it is released after the message.
    m_pPrinterDC.reset();
    return accepted;
}

void CTextPagePrinter::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    // Measures again on the job's own context and makes the fonts that OnPrint selects. Load
    // padded the text with the earlier count, so both measurements have to agree for form feeds to
    // fall on page boundaries.
    GetLinesPerPage(dc);
    // Rounds up: with 64 lines a page, 64 lines give 63 / 64 + 1 = 1 page and 65 lines give 2. An
    // empty text still counts as one page.
    const int pages = m_nLines > 0 && m_nLinesPerPage > 0 ? (m_nLines - 1) / m_nLinesPerPage + 1 : 1;
    info->SetMinPage(1);
    info->SetMaxPage(UINT(pages));
    m_nPrintPage = 1;
}

void CTextPagePrinter::OnPrint(CDC* dc, CPrintInfo* info)
{
    dc->SelectObject(m_fonts[FONT_CN_18].get());
    m_nPrintPage = int(info->m_nCurPage);
    OnDraw(dc);
}

void CTextPagePrinter::OnEndPrinting(CDC*, CPrintInfo*)
{
    DeleteFonts();
}

void CTextPagePrinter::OnDraw(CDC* dc)
{
    dc->SetMapMode(MM_LOENGLISH);
    if (m_nLinesPerPage <= 0)
        return;
    // Page 2 at 64 lines a page covers indexes 64 to 127, cut off at the last loaded line. The y
    // values run 0, -17, -34 and so on, less the top offset.
    const int first = (m_nPrintPage - 1) * m_nLinesPerPage;
    const int last = std::min(m_nPrintPage * m_nLinesPerPage, m_nLines) - 1;
    for (int i = first; i <= last; ++i)
        DrawPageLine(dc, m_saLines[i], int((i - first) * m_dLineHeight) - m_nTopOffset);
}

// The tables chosen per pitch have to stay in step with the fonts in PitchFont, or characters
// would overlap or drift apart. Pitches 12 and 15 add one unit of space between characters.
int CTextPagePrinter::CharWidth(unsigned char byte) const
{
    switch (m_nPitch) {
    case 5: return m_nWidths[m_bBarcode ? F39_48 : CN_40][byte];
    case 12: return m_nWidths[m_bBarcode ? F39_28 : CN_14][byte] + 1;
    case 15: return m_nWidths[m_bBarcode ? F39_20 : CN_12][byte] + 1;
    default:
        if (m_bBarcode)
            return m_nWidths[F39_36][byte];
        return m_nWidths[m_bOCR && m_bOCRFont ? OCRB_17 : CN_18][byte];
    }
}

void CTextPagePrinter::DrawPageLine(CDC* dc, const CString& text, int y)
{
    // Load decoded the file's bytes as ANSI just to carry them; this gets the bytes back, and the
    // drawing calls then read them as OEM text.
    QByteArray line = ToAnsi(text);
    // Form feeds have done their work in Load, so one still inside a line is dropped and takes up
    // no width.
    line.replace(char(kFormFeed), QByteArray());
    if (line.isEmpty())
        line = " ";
    line.replace(char(kBackspace), ' ');
    int x = m_nLeftOffset;
    int runX = 0;
    int runWidth = 0;
    int lastWidth = 0;
    // In this mode characters that are not compressed advance one unit less, which draws the text
    // slightly closer together.
    const bool byDispatcher = m_pDispatcher && m_pDispatcher->GetModePrintout() != 0;
    QByteArray run;
    // Mode bytes flip a flag and move nothing. The flags outlive the line, so an underline that is
    // not closed continues on the next line and the next page.
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case kItalic: m_bItalic = !m_bItalic; continue;
        case kUnderline: m_bUnderline = !m_bUnderline; continue;
        case kBold: m_bBold = !m_bBold; continue;
        case kCompressed: m_bCompressed = !m_bCompressed; continue;
        case kElite: m_bElite = !m_bElite; continue;
        case kExpanded: m_bExpanded = !m_bExpanded; continue;
        // The first code starts a run at the current x, and the second draws it in one piece and
        // moves x past it. Both have to stand on the same line, since the run is local to this
        // call.
        case kOcr:
            m_bOCR = !m_bOCR;
            if (!m_bOCR) {
                DrawLine(dc, FromOem(run), y, runX);
                x += runWidth;
            }
            run.clear();
            runX = x;
            runWidth = 0;
            continue;
        case kBarcode:
        case kBarcodeReadable:
            m_bBarcode = !m_bBarcode;
            if (!m_bBarcode) {
                // Two character widths more than the text itself: 10 characters of 13 units take
                // 130 + 26 = 156, and the text that follows starts after that.
                const int width = runWidth + 2 * lastWidth;
                DrawBC39Text(dc, FromOem(run), y, runX, width, byte == kBarcodeReadable);
                x += width;
            }
            run.clear();
            runX = x;
            runWidth = 0;
            continue;
        default: break;
        }
        // When several modes are on, compressed wins over elite and elite over expanded; with none
        // the pitch is 10. CharWidth, PitchFont and DrawBC39Text depend on this value, so it is
        // set before the width is taken.
        m_nPitch = m_bCompressed ? 15 : m_bElite ? 12 : m_bExpanded ? 5 : 10;
        if (m_bOCR)
            m_nPitch = 10;
        int width = CharWidth(byte);
        if (byDispatcher && !m_bCompressed)
            --width;
        lastWidth = width;
        // Bar code and OCR text is collected and not drawn yet, because its closing code needs the
        // whole run and its width.
        if (m_bBarcode || m_bOCR) {
            run += c;
            runWidth += width;
            continue;
        }
        // Subtracting moves down the page, so the smaller characters sit nearer the foot of the
        // line, level with the normal ones.
        DrawChar(dc, c, y - (m_bCompressed ? 4 : m_bElite ? 1 : 0), x);
        x += width;
    }
}

CFont* CTextPagePrinter::PitchFont()
{
    switch (m_nPitch) {
    case 5: return m_fonts[FONT_CN_40].get();
    case 12: return m_fonts[FONT_CN_14].get();
    case 15: return m_fonts[FONT_CN_12].get();
    default: return m_fonts[m_bOCR && m_bOCRFont ? FONT_OCRB : FONT_CN_18].get();
    }
}

void CTextPagePrinter::EmitText(CDC* dc, const CString& text, int y, int x)
{
    CFont* base = PitchFont();
    if (!base)
        return;
    LOGFONT lf{};
    // The shared fonts are plain; the attributes go into a copy of the description, from which a
    // font is made for this one call.
    base->GetLogFont(&lf);
    const bool ocr = m_bOCR && m_bOCRFont;
    lf.lfItalic = BYTE(!ocr && m_bItalic);
    lf.lfUnderline = BYTE(!ocr && m_bUnderline);
    lf.lfWeight = m_bBold ? FW_BOLD : FW_NORMAL;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    // The expanded font is 40 units high, so it starts one line higher: its cell ends at y + 17 -
    // 40 = y - 23, close to the y - 18 of the normal font, and the extra height goes upward.
    const int drawY = m_nPitch == 5 ? y + kLineHeight : y;
    dc->TextOut(x, drawY, text);
    // The local font has to leave the context before it is destroyed at the end of this method.
    dc->SelectObject(old);
    // The recorder gets the position and font as actually used, after the shift for expanded text.
    if (m_recorder) {
        tv::print::DrawnItem item;
        item.page = m_nPrintPage;
        item.x = x;
        item.y = drawY;
        item.text = text.qt();
        item.face = QString::fromUtf16(lf.lfFaceName);
        item.height = int(lf.lfHeight);
        item.weight = int(lf.lfWeight);
        item.italic = lf.lfItalic != 0;
        item.underline = lf.lfUnderline != 0;
        m_recorder(item);
    }
}

void CTextPagePrinter::DrawChar(CDC* dc, char byte, int y, int x)
{
    EmitText(dc, FromOem(QByteArray(1, byte)), y, x);
}

void CTextPagePrinter::DrawLine(CDC* dc, CString text, int y, int x)
{
    EmitText(dc, text, y, x);
}

void CTextPagePrinter::DrawBC39Text(CDC* dc, CString text, int y, int x, int width, BOOL readable)
{
    text.Trim();
    if (text.IsEmpty())
        return;
    // The faces are fixed-pitch, so the width of "0" serves for every character.
    const auto zeroWidth = [this](int table) { return m_nWidths[table][uchar('0')]; };
    int barHeight = 23;
    int charWidth = zeroWidth(CN_18);
    // The bar height follows the pitch of the last character in the run: 34 units for expanded, 18
    // for elite, 13 for compressed and int(1.4 * 17) = 23 otherwise.
    switch (m_nPitch) {
    case 5: barHeight = 2 * kLineHeight; break;
    case 12: barHeight = 18, charWidth = zeroWidth(CN_12) + 1; break;
    case 15: barHeight = 13, charWidth = zeroWidth(CN_12) + 1; break;
    default: barHeight = int(1.4 * kLineHeight); break;
    }
    // Thirteen characters that pass the EAN check are drawn as EAN-13; other text goes to Code 39.
    const bool ean13 = text.GetLength() == 13 && CStringEx::IsEANCode(text);
    // The bars stand above y, one device unit a module; a text the symbology cannot carry
    // draws no bars.
    CBarcodeEan13 ean;
    CBarcode39 code39;
    const QByteArray bytes = ToAnsi(text);
    // Refers to the encoder picked here, so the drawing and the recorder's module count come from
    // the same one.
    const CBarcodeBase& bars = ean13 ? static_cast<const CBarcodeBase&>(ean) : code39;
    if (ean13 ? ean.EncodeEan13(bytes.constData()) : code39.Encode39(bytes.constData()))
        bars.DrawBarcode(dc->GetSafeHdc(), x, y, y + barHeight, y, RGB(0, 0, 0), RGB(255, 255, 255), 1);
    if (m_recorder) {
        tv::print::DrawnItem item;
        item.kind = tv::print::DrawnItem::Barcode;
        item.page = m_nPrintPage;
        item.x = x;
        item.y = y;
        item.text = text.qt();
        item.face = ean13 ? QStringLiteral("EAN-13") : QStringLiteral("Code 39");
        item.height = barHeight;
        item.width = width;
        item.readable = readable != FALSE;
        item.modules = bars.GetEncodeLength();
        m_recorder(item);
    }
    // The test on charWidth also guards the division below against an unmeasured font.
    if (!readable || charWidth <= 0)
        return;
    CFont* font = m_fonts[m_nPitch == 12 || m_nPitch == 15 ? FONT_CN_12 : FONT_CN_18].get();
    CFont* old = dc->SelectObject(font);
    // The text is padded to the whole characters that fit the bar code's width: 156 units at 10 a
    // character give 15.
    dc->TextOut(x, y, CStringEx::PadC(text, width / charWidth) + CString("  "));
    dc->SelectObject(old);
}

CRect CTextPagePrinter::GetDrawingRect(CDC* dc, CRect margins)
{
    // HIMETRIC (hundredths of a millimetre) to device units.
    const auto toDeviceX = [dc](int v) { return MulDiv(v, dc->GetDeviceCaps(LOGPIXELSX), 2540); };
    const auto toDeviceY = [dc](int v) { return MulDiv(v, dc->GetDeviceCaps(LOGPIXELSY), 2540); };
    const int offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
    const int offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    const int horzRes = dc->GetDeviceCaps(HORZRES);
    const int vertRes = dc->GetDeviceCaps(VERTRES);
    // The strip the printer cannot reach on the far side is what remains of the sheet after the
    // printable width and the near offset.
    const int rightBorder = std::max(0, dc->GetDeviceCaps(PHYSICALWIDTH) - horzRes - offsetX);
    const int bottomBorder = std::max(0, dc->GetDeviceCaps(PHYSICALHEIGHT) - vertRes - offsetY);
    CRect rect;
    // Margins count from the edge of the sheet but drawing starts at the printable area, so the
    // offset is taken off: 236 less an offset of 100 gives 136. A margin narrower than the
    // unprintable strip ends at the printable edge.
    rect.left = std::max(0, toDeviceX(margins.left) - offsetX);
    rect.top = std::max(0, toDeviceY(margins.top) - offsetY);
    rect.right = horzRes - std::max(0, toDeviceX(margins.right) - rightBorder);
    rect.bottom = vertRes - std::max(0, toDeviceY(margins.bottom) - bottomBorder);
    return rect;
}

int CTextPagePrinter::CreateFontSize(CDC* dc, int points)
{
    // A point is 1/72 inch: 10 points at 600 dots per inch give 83 pixels, which DPtoLP then turns
    // into units of the context's current mapping mode.
    const int pixels = MulDiv(points, dc->GetDeviceCaps(LOGPIXELSY), 72);
    CSize size(pixels, pixels);
    dc->DPtoLP(&size);
    return size.cy;
}

// Event handlers run inside this call, so a caller has to expect its windows and state to change
// across it.
void CTextPagePrinter::PeekAndPump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

tv::print::TextPagePrinting tv::print::TextPagePrinterServices(PageRecorder recorder)
{
    // The callbacks share ownership of one printer, which lives as long as one of them holds it.
    // linesPerPage has to run before printPages, because it leaves the page length and the chosen
    // output in that printer.
    auto printer = std::make_shared<CTextPagePrinter>();
    printer->m_recorder = std::move(recorder);
    TextPagePrinting printing;
    printing.linesPerPage = [printer](BOOL showDialog, int& copies) {
        printer->m_nCopies = 1;
        const int lines = printer->GetLinesPerPage(showDialog, 0);
        // The caller's count changes only after a dialog that was confirmed and measured; a
        // cancelled one returns 0 and leaves it alone.
        if (showDialog && lines > 0)
            copies = printer->m_nCopies;
        return lines;
    };
    printing.defaultPort = [printer] { return printer->GetPortName(); };
    printing.printPages = [printer](const CString& file, int copies) {
        // The file is removed as soon as it is loaded, so a print that fails afterwards cannot be
        // repeated from it.
        if (!printer->Load(file, TRUE))
            return FALSE;
        // A file holds the document once; a printer makes the copies of its one document.
        printer->m_nCopies = std::max(1, copies);
        return printer->Print();
    };
    printing.printText = tv::print::CopyToPort;
    return printing;
}
