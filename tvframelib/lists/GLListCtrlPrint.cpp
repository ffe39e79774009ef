// The report list: tab-separated save, clipboard copy and printing.
#include "tvframelib/lists/GLListCtrl.h"

#include "tvframelib/data/TVSession.h"
#include "tvframelib/lists/GLPrintDialog.h"

#include "platform/mfc/FileException.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/OleData.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/mfc/StdioFile.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/CodePage.h"

#include "platform/win32/Clock.h"

#include <QtCore/QDateTime>
#include <QtGui/QPagedPaintDevice>
#include <memory>

namespace {

// The buffer for a heading in Save holds one character more than this, and cchTextMax is given
// that larger size because it counts the terminating zero: 260 in all for 259 characters of text.
constexpr int kMaxCaption = 259;
constexpr BYTE kOutCharacterPrecis = 2;
constexpr BYTE kClipCharacterPrecis = 1;
// Limits printed text only: DrawRow cuts a cell to this length and DrawHeader reads no more of a
// caption. Save and CopyLinesText write cells at full length.
constexpr int kMaxCell = 1023;

// The application title: the program's name, else the session's title.
CString AppTitle()
{
    // A null name and an empty one are treated alike, so both fall through to the session's title.
    if (LPCTSTR name = AfxGetAppName(); name && *name)
        return CString(name);
    return CTVSession::m_strLogo;
}

} // namespace

// ---- save ---------------------------------------------------------------------------------------------

BOOL CGLListCtrl::Save(const CString& path)
{
    // Opening with modeCreate empties a file that already exists at this path. The error object
    // keeps a failed open on the FALSE return, while failures during writing arrive as exceptions
    // and are handled further down.
    CStdioFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText, &error)) {
        CString text;
        text.Format("Το αρχείο %s δεν μπορεί να δημιουργηθεί.", path.GetString());
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const int columns = GetColumnCount();
    // Maps each position on screen to its column index, so the file follows the order the user
    // dragged the columns into. With {2, 0, 1}, column 2 is written first. Columns of zero width
    // are written too, unlike in CopyLinesText.
    std::vector<int> order(static_cast<size_t>(columns));
    if (columns > 0)
        GetColumnOrderArray(order.data(), columns);
    // Builds one line by asking textOf for each column's text, so the headings and the rows share
    // the same order and separators. The last column ends with a newline instead of a tab; with no
    // columns the line is empty and has no newline.
    auto line = [&](auto textOf) {
        CString out;
        for (int i = 0; i < columns; ++i) {
            out += textOf(order[static_cast<size_t>(i)]);
            out += i + 1 == columns ? CString("\n") : CString("\t");
        }
        file.WriteString(out);
    };
    try {
        line([this](int column) {
            LVCOLUMN info{};
            char16_t caption[kMaxCaption + 1] = {};
            info.mask = LVCF_TEXT;
            info.pszText = caption;
            info.cchTextMax = kMaxCaption + 1;
            GetColumn(column, &info);
            return CString(caption);
        });
        for (int row = 0; row < GetItemCount(); ++row)
            line([this, row](int column) { return GetItemText(row, column); });
        // Closed inside the try, so an exception raised while closing is reported as a failed save
        // as well.
        file.Close();
    } catch (CException* e) {
        // MFC exceptions are caught by pointer, and the handler must release them with Delete.
        // Abort then closes the file without throwing, which Close could do again here.
        e->Delete();
        file.Abort();
        AfxMessageBox(u"Unable to save grid list", MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL CGLListCtrl::Save(const char* path)
{
    return Save(CString(path));
}

// ---- clipboard ------------------------------------------------------------------------------------------

QByteArray CGLListCtrl::CopyLinesText() const
{
    // Builds the clipboard text from the selected rows, in row order, with the columns as they
    // stand on screen. Returns an empty array when there is nothing to copy, which
    // CopyLinesFromList relies on.
    const int columns = GetColumnCount();
    std::vector<int> order(static_cast<size_t>(columns));
    if (columns > 0)
        GetColumnOrderArray(order.data(), columns);
    QByteArray out;
    // Starting at -1 makes the search include row 0; a negative result means no selected row is
    // left.
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) {
        CString line;
        bool first = true;
        for (int column : order) {
            // A column is kept if m_Columns gives it a positive width, or if its index lies beyond
            // those m_Columns holds and the control itself shows it. With a count of 3, column 4
            // at a control width of 80 is copied, while column 1 with a stored width of 0 is
            // skipped whatever the control says.
            if (m_Columns.GetColWidth(column) <= 0 && !(m_Columns.GetCount() <= column && CListCtrl::GetColumnWidth(column) > 0))
                continue;
            // A flag is used, not a test for an empty line, so that an empty first cell still gets
            // its tab: "" and "A" give a tab and then A, and the cells stay under their columns.
            if (!first)
                line += CString("\t");
            line += GetItemText(row, column);
            first = false;
        }
        // Drops a row only when it yields no characters at all. Two visible empty cells still give
        // a tab, so that row is kept.
        if (line.IsEmpty())
            continue;
        out += ToAnsi(line);
        out += '\n';
    }
    if (out.isEmpty())
        return out;
    // CF_TEXT data must end with a zero byte, so it is added as part of the array's counted size.
    // It comes after the empty test, since otherwise an empty copy would look like one byte of
    // text.
    out += '\0';
    return out;
}

// Returns a new data source holding the selected rows as CF_TEXT, or null when there is no text.
// The caller takes over the object.
COleDataSource* CGLListCtrl::CopyLinesFromList()
{
    const QByteArray text = CopyLinesText();
    if (text.isEmpty())
        return nullptr;
    auto* source = new COleDataSource;
    source->CacheGlobalData(CF_TEXT, text);
    return source;
}

void CGLListCtrl::Copy()
{
    // With nothing to copy, the clipboard keeps its present content. After SetClipboard the source
    // belongs to the clipboard, so it must not be deleted here.
    if (COleDataSource* source = CopyLinesFromList())
        source->SetClipboard();
}

// ---- printing ---------------------------------------------------------------------------------------------

int CGLListCtrl::Print()
{
    // An empty list counts as success, as does cancelling the dialog below; FALSE is kept for a
    // job that could not be prepared or printed.
    if (GetItemCount() == 0)
        return TRUE;
    CPrintInfo info;
    tv::print::PrintOutput output;
    // The choice between direct printing and the dialog depends on the message being handled now,
    // so the direct path is taken only when this runs inside the handling of the
    // ID_FILE_PRINT_DIRECT command.
    const MSG* current = GetCurrentMessage();
    if (current->message == WM_COMMAND && LOWORD(current->wParam) == ID_FILE_PRINT_DIRECT) {
        // The application's printer; the print dialog only when there is none.
        info.m_bDirect = TRUE;
        if (!DoPreparePrinting(&info) || !tv::print::ChoosePrintOutput(QString(), FALSE, output))
            return FALSE;
    } else {
        CGLPrintDialog dialog(FALSE, 0x4C112, this);
        if (dialog.DoModal() != IDOK)
            return TRUE;
        output = dialog.Output();
    }
    // A printer that cannot be opened, a page or a document the spooler refuses: the job is
    // aborted, nothing prints and the user is told why.
    const QString file = output.printer.isEmpty() ? output.file : QString();
    CPrinterDC dc;
    // The job starts only if the device context could be made. OnBeginPrinting has to run before
    // OnPrint, because it creates the font and sets the page measures and page range that OnPrint
    // reads.
    const BOOL printed = dc.CreateOutputDC(output) &&
                         tv::print::RunPrintJob(dc, AppTitle(), info,
                                                {[this](CDC* d, CPrintInfo* i) { OnBeginPrinting(d, i); },
                                                 [this](CDC* d, CPrintInfo* i) { OnPrint(d, i); },
                                                 [this](CDC* d, CPrintInfo* i) { OnEndPrinting(d, i); }});
    if (!printed)
        AfxMessageBox(tv::print::PrintFailureText(dc, file), MB_OK | MB_ICONEXCLAMATION);
    return printed;
}

BOOL CGLListCtrl::DoPreparePrinting(CPrintInfo* info)
{
    if (!info)
        return FALSE;
    // Raises a last page that lies below the first, so the range holds at least one page.
    if (info->GetMaxPage() < info->GetMinPage())
        info->SetMaxPage(info->GetMinPage());
    return TRUE;
}

// Draws the list on a paged Qt device with the same three steps as a print job and returns the
// number of pages drawn. The result is 0 for a missing argument, an empty list or a device that
// cannot be attached.
int CGLListCtrl::PrintTo(QPagedPaintDevice* device, CPrintInfo* info)
{
    if (!device || !info || GetItemCount() == 0)
        return 0;
    CDC dc;
    if (!dc.AttachDevice(device))
        return 0;
    info->m_rectDraw = CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    // Sets the page range in info, so it must come before the loop reads its bounds.
    OnBeginPrinting(&dc, info);
    int printed = 0;
    for (UINT page = info->GetMinPage(); page <= info->GetMaxPage(); ++page) {
        // The device already starts on a first page, so a new one is asked for only from the
        // second on. If that fails, the loop ends and the count covers the pages already drawn.
        if (page > info->GetMinPage() && !device->newPage())
            break;
        info->m_nCurPage = page;
        OnPrint(&dc, info);
        ++printed;
    }
    OnEndPrinting(&dc, info);
    dc.ReleaseDevice();
    return printed;
}

int CGLListCtrl::Paginate(int fromRow, int* pages) const
{
    // Rows from `fromRow` that fit the body of one page; counts the pages of the whole list
    // into *pages when given.
    const int rows = GetItemCount();
    // The sum runs from row 0, not from fromRow, so page breaks fall in the same places on every
    // call. With a body of 100 and rows of 40, pages start at rows 0, 2 and 4, so Paginate(2,
    // nullptr) returns 2. When pages is given, the whole list is walked and the result is simply
    // the rows from fromRow to the end.
    int sum = 0;
    int count = 1;
    int firstOfLast = 0;
    for (int row = 0; row < rows; ++row) {
        const int h = std::max(1, GetRowHeight(row));
        // The test for sum > 0 lets a row taller than the body have a page to itself instead of
        // causing a break before every attempt to place it. OnPrint uses the same test when
        // drawing; the two must agree, or rows would be repeated or lost between pages.
        if (sum + h > m_nPrnBodyHeight && sum > 0) {
            ++count;
            sum = 0;
            firstOfLast = row;
            if (!pages && row > fromRow)
                return row - fromRow;
        }
        sum += h;
    }
    if (pages)
        *pages = count;
    (void)firstOfLast;
    return rows - fromRow;
}

// Creates the font, measures the page in the list's own units and works out the page count. The
// members set here are read by OnPrint for each page.
void CGLListCtrl::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    if (!dc || !info || GetItemCount() == 0)
        return;
    if (!m_PrnFont.GetSafeHandle())
        m_PrnFont.CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, kOutCharacterPrecis, kClipCharacterPrecis,
                             DEFAULT_QUALITY, DEFAULT_PITCH, "Courier New");
    CFont* old = dc->SelectObject(&m_PrnFont);
    // The average width over the 52 letters. Together with the text height it is the unit for
    // margins and bands, and both are kept at 1 or more.
    const CSize letters = dc->GetTextExtent(CString("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    m_nPrnCharWidth = std::max(1, static_cast<int>(letters.cx / 52));
    m_nPrnCharHeight = std::max(1, static_cast<int>(letters.cy));
    m_nPrnHorzRes = dc->GetDeviceCaps(HORZRES);
    m_nPrnVertRes = dc->GetDeviceCaps(VERTRES);
    // The logical page is the list plus a margin of four characters on each side, and its height
    // keeps the proportions of the paper. A list 1000 wide with characters 5 wide gives 1040; on a
    // page of 2000 by 3000 the height becomes 1560. The product is formed in long long so it
    // cannot overflow an int.
    m_nPrnWidth = GetVirtualWidth() + 8 * m_nPrnCharWidth;
    m_nPrnHeight = static_cast<int>(static_cast<long long>(m_nPrnWidth) * m_nPrnVertRes / std::max(1, m_nPrnHorzRes));
    // The six character heights are two for the header, one of space, one of space above the
    // footer and two for the footer; the column headings take one row height more. Paginate needs
    // this value, so it is set first.
    m_nPrnBodyHeight = m_nPrnHeight - 6 * m_nPrnCharHeight - GetRowHeight(0);
    int pages = 1;
    Paginate(0, &pages);
    m_nPrnPages = pages;
    info->SetMinPage(1);
    info->SetMaxPage(static_cast<UINT>(pages));
    info->m_nCurPage = 1;
    // Puts the former font back, so that m_PrnFont is not left selected when OnEndPrinting deletes
    // it.
    dc->SelectObject(old);
}

void CGLListCtrl::OnPrint(CDC* dc, CPrintInfo* info)
{
    CFont* old = dc->SelectObject(&m_PrnFont);
    // The extents take effect only in a mode that allows scaling, so the mode is set first. They
    // stretch or shrink the logical page to the paper, which makes the full width of the list fit
    // one page.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(m_nPrnWidth, m_nPrnHeight);
    dc->SetViewportExt(m_nPrnHorzRes, m_nPrnVertRes);
    // A negative origin moves the drawing right and down: logical x 0 lands four characters in
    // from the left edge. Each band below sets its own vertical origin and then draws from y 0.
    dc->SetWindowOrg(-4 * m_nPrnCharWidth, 0);
    CRect rect(0, 0, m_nPrnWidth - 8 * m_nPrnCharWidth, 2 * m_nPrnCharHeight);
    info->m_rectDraw = rect;
    PrintHeader(dc, info);
    dc->SetWindowOrg(-4 * m_nPrnCharWidth, -3 * m_nPrnCharHeight);
    info->m_rectDraw.bottom = GetRowHeight(0);
    PrintColumnHeadings(dc, info);
    const int bodyTop = 3 * m_nPrnCharHeight + GetRowHeight(0);
    dc->SetWindowOrg(-4 * m_nPrnCharWidth, -bodyTop);
    // The first row of the page: the rows of the pages before it are skipped.
    int row = 0;
    // Each step moves on to the first row of the next page. With two rows to a page, page 3 goes
    // from 0 to 2 to 4.
    for (UINT page = 1; page < info->m_nCurPage && row < GetItemCount(); ++page)
        row += Paginate(row, nullptr);
    const int columns = GetColumnCount();
    std::vector<int> order(static_cast<size_t>(columns));
    if (columns > 0)
        GetColumnOrderArray(order.data(), columns);
    // The last unit line used so far, so bottom + 1 is the height already filled, matching sum in
    // Paginate. A first row of 40 covers 0 to 39, and the next starts at 40.
    int bottom = -1;
    for (; row < GetItemCount(); ++row) {
        const int h = std::max(1, GetRowHeight(row));
        if (bottom + 1 + h > m_nPrnBodyHeight && bottom >= 0)
            break;
        const int top = bottom + 1;
        int right = -1;
        for (int position = 0; position < columns; ++position) {
            // Cells are laid edge to edge: widths 100 and 50 give 0 to 99 and 100 to 149. The
            // width is looked up by column index, while DrawRow takes the position and converts it
            // itself.
            const int width = CListCtrl::GetColumnWidth(order[static_cast<size_t>(position)]);
            DrawRow(dc, row, position, CRect(right + 1, top, right + width, top + h));
            right += width;
        }
        bottom = top + h - 1;
    }
    CRect footer(0, 0, m_nPrnWidth - 8 * m_nPrnCharWidth, 2 * m_nPrnCharHeight);
    // Places y 0 two character heights above the bottom of the page: for a height of 1560 and
    // characters 10 high, the footer starts at 1540.
    dc->SetWindowOrg(-4 * m_nPrnCharWidth, 2 * m_nPrnCharHeight - m_nPrnHeight);
    info->m_rectDraw = footer;
    PrintFooter(dc, info);
    dc->SetWindowOrg(0, 0);
    dc->SelectObject(old);
}

void CGLListCtrl::OnEndPrinting(CDC*, CPrintInfo*)
{
    // Dropping the font makes the next OnBeginPrinting create it anew.
    if (m_PrnFont.GetSafeHandle())
        m_PrnFont.DeleteObject();
}

// Adds up the widths just as the cell loop in OnPrint does, so each heading stands over its
// column.
void CGLListCtrl::PrintColumnHeadings(CDC* dc, CPrintInfo*)
{
    const int columns = GetColumnCount();
    int right = -1;
    for (int position = 0; position < columns; ++position) {
        const int width = CListCtrl::GetColumnWidth(GetOriginColumn(position));
        DrawHeader(dc, 0, position, CRect(right + 1, 0, right + width, GetRowHeight(0) - 1));
        right += width;
    }
}

void CGLListCtrl::DrawHeader(CDC* dc, int, int position, CRect rect)
{
    dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
    LVCOLUMN info{};
    char16_t caption[kMaxCell + 1] = {};
    info.mask = LVCF_TEXT;
    info.pszText = caption;
    info.cchTextMax = kMaxCell + 1;
    GetColumn(GetOriginColumn(position), &info);
    CString text(caption);
    // The caption is drawn on a single line, so its line breaks become spaces.
    text.qt().replace(u'\n', u' ');
    dc->DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

void CGLListCtrl::DrawRow(CDC* dc, int row, int position, CRect rect)
{
    // The former colours and mode are put back at the end, since FillSolidRect also changes the
    // background colour of the device context.
    const COLORREF oldBk = dc->SetBkColor(GetSysColor(COLOR_WINDOW));
    const COLORREF oldText = dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    const int oldMode = dc->GetBkMode();
    dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
    const int column = GetOriginColumn(position);
    LVCOLUMN info{};
    info.mask = LVCF_FMT;
    GetColumn(column, &info);
    const UINT align = info.fmt == LVCFMT_CENTER ? DT_CENTER : info.fmt == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
    // Text too wide for the cell ends in an ellipsis, and DT_NOPREFIX prints an ampersand as it is
    // instead of underlining the next letter.
    dc->DrawText(GetItemText(row, column).Left(kMaxCell), &rect,
                 align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP);
    dc->SetBkColor(oldBk);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
}

// Draws the time, the left text and the caption in one rectangle, aligned right, left and centre,
// and then a rule below them. The background is transparent so that one text does not blank out
// another where they meet.
void CGLListCtrl::PrintHeader(CDC* dc, CPrintInfo* info)
{
    CRect rect = info->m_rectDraw;
    LOGFONT lf{};
    m_PrnFont.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&bold);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const CString now(tv::LocalNow().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    dc->DrawText(now, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    const CString left = m_strHeaderLeft.IsEmpty() ? AppTitle() : m_strHeaderLeft;
    dc->DrawText(left, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CString caption = m_strHeaderCaption;
    // Without a caption of its own, the list takes the first non-empty window title found going up
    // through its parents.
    for (CWnd* parent = GetParent(); caption.IsEmpty() && parent; parent = parent->GetParent())
        parent->GetWindowText(caption);
    dc->DrawText(caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
    // The bold font is local, so it must be deselected before it is destroyed on return.
    dc->SelectObject(old);
    CPen* oldPen = static_cast<CPen*>(dc->SelectStockObject(BLACK_PEN));
    dc->MoveTo(rect.left, rect.bottom);
    dc->LineTo(rect.right, rect.bottom);
    if (oldPen)
        dc->SelectObject(oldPen);
}

void CGLListCtrl::PrintFooter(CDC* dc, CPrintInfo* info)
{
    CRect rect = info->m_rectDraw;
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.top);
    LOGFONT lf{};
    m_PrnFont.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&bold);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // Moves the text half a character away from the rule. With characters 10 high, the 0 to 20
    // band becomes 5 to 25, and the centred text takes up about 10 to 20, the end of the page.
    rect.OffsetRect(0, m_nPrnCharHeight / 2);
    if (!m_strFooterLeft.IsEmpty())
        dc->DrawText(m_strFooterLeft, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CString pages;
    // The total is the last page that OnBeginPrinting stored in info.
    pages.Format("Σελίδα %d από %d", static_cast<int>(info->m_nCurPage), static_cast<int>(info->GetMaxPage()));
    dc->DrawText(pages, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
    dc->SelectObject(old);
}
