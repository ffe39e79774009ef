// The reading side of a paged text print file: page index, lines, search and companion text.
#include "tvframelib/print/PrintFileReader.h"

#include "platform/mfc/FileException.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Sync.h"

namespace {

constexpr char16_t kFormFeed = u'\f';

// Removes every sequence from the line until none of them is left: a character is taken at a
// time, and whenever the text kept so far ends with a sequence, that sequence is dropped, so
// the bytes on both sides of a removed one cannot join into another one unseen. One pass,
// linear in the line's length.
CString RemoveSequences(const CString& line, const std::vector<CString>& sequences)
{
    QString kept;
    kept.reserve(line.GetLength());
    for (const QChar c : line.qt()) {
        kept += c;
        // With the sequence "AB", the line "AABB" grows to "AAB", is cut to "A", grows to "AB" and
        // is cut to nothing.
        for (const CString& sequence : sequences) {
            if (kept.endsWith(sequence.qt())) {
                kept.chop(sequence.GetLength());
                // One cut per character is enough: what is left after it was already checked when
                // its own last character came in.
                break;
            }
        }
    }
    return CString(kept);
}

} // namespace

// The index has its full size from the start, all zeros, which already describes one page at
// offset 0 before InitRead has run.
CPrintFileReader::CPrintFileReader() : m_index(kMaxPages, 0) {}

BOOL CPrintFileReader::OpenFile()
{
    CloseFile();
    const UINT flags = CFile::modeRead | CFile::shareDenyNone | CFile::typeText;
    // The wait comes before each attempt but the first, so a file that stays locked costs 99
    // waits, about a second at 10 ms each.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0)
            Sleep(static_cast<DWORD>(m_nOpenRetryMs));
        if (!m_strFileName.IsEmpty() && m_file.Open(m_strFileName, flags)) {
            m_bOpen = TRUE;
            return TRUE;
        }
    }
    return FALSE;
}

void CPrintFileReader::CloseFile()
{
    if (!m_bOpen)
        return;
    // Cleared before closing, so the reader counts as closed even when Close throws.
    m_bOpen = FALSE;
    try {
        m_file.Close();
    } catch (CException* e) {
        e->Delete();
    }
}

DWORD CPrintFileReader::GetPageOffset(int n) const
{
    // Page 1 gives 0 as well, so a 0 alone does not tell a page outside the index from the first
    // one.
    return n >= 1 && n <= m_nPages ? m_index[static_cast<size_t>(n - 1)] : 0;
}

void CPrintFileReader::IndexFrom(ULONGLONG length)
{
    CString line;
    while (m_nPages < kMaxPages) {
        // Taken before the line is read, since an entry holds where the line with the form feed
        // begins, not where the feed stands in it.
        const ULONGLONG position = m_file.GetPosition();
        // Page offsets are 32-bit: a page that would start beyond 4 GB is not indexed.
        if (position > 0xFFFFFFFFull || !m_file.ReadString(line))
            break;
        const int feed = line.Find(kFormFeed);
        // In a file of 100 bytes, a line at 99 holding just a form feed gives 99 + 0 + 1 = 100,
        // which is not below 100, so no page is added; one at 80 gives 81 and starts a page. The
        // old page count is the new page's slot: with one page known, page 2 goes into entry 1.
        if (feed >= 0 && position + static_cast<ULONGLONG>(feed) + 1 < length)
            m_index[static_cast<size_t>(m_nPages++)] = static_cast<DWORD>(position);
    }
}

void CPrintFileReader::InitRead()
{
    const BOOL open = OpenFile();
    // Reset even when the file did not open, so no offsets of an earlier file remain.
    m_nPages = 1;
    m_index.assign(kMaxPages, 0);
    if (!open)
        return;
    try {
        const ULONGLONG length = m_file.GetLength();
        if (length > 0)
            IndexFrom(length);
    } catch (CException* e) {
        // A read error ends the indexing, but the pages found up to then stay usable.
        e->Delete();
    }
    CloseFile();
}

void CPrintFileReader::CheckFileEnd()
{
    if (m_nPages >= kMaxPages || !OpenFile())
        return;
    try {
        const ULONGLONG length = m_file.GetLength();
        CString first;
        if (length > 0 && SeekPage(m_nPages)) {
            // The first line of the last known page holds the form feed that started it. It is
            // read and dropped, or that page would be indexed a second time. The rest of the page
            // is scanned again, so a form feed that used to be the file's last byte becomes a page
            // start once text follows it.
            m_file.ReadString(first);
            IndexFrom(length);
        }
    } catch (CException* e) {
        e->Delete();
    }
    CloseFile();
}

BOOL CPrintFileReader::SeekPage(int n)
{
    if (!m_bOpen || n < 1 || n > m_nPages)
        return FALSE;
    try {
        const DWORD offset = m_index[static_cast<size_t>(n - 1)];
        // The file may have become shorter since it was indexed. An empty file also ends here, as
        // 0 is not below its length of 0, so its one page cannot be reached.
        if (offset >= m_file.GetLength())
            return FALSE;
        m_file.Seek(offset, CFile::begin);
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CPrintFileReader::GetNextLine(CString& line, BOOL firstLine)
{
    line.Empty();
    CString read;
    if (!m_bOpen || m_file.GetLength() == 0 || !m_file.ReadString(read))
        return TRUE;
    const int feed = read.Find(kFormFeed);
    // A form feed in the first line is the one that began this page, so the text after it is
    // shown. In a later line it ends the page, and only what stands before it belongs here; the
    // rest is the next page's first line. As the whole line has been read by then, the next page
    // has to be reached through SeekPage.
    const BOOL pageEnds = feed >= 0 && !firstLine;
    if (pageEnds)
        line = read.Left(feed + 1);
    else
        line = feed >= 0 ? read.Mid(feed + 1) : read;
    // Sequences are matched on the characters as read; converting from OEM first could change the
    // ones they are made of.
    line = RemoveSpecialChars(line);
    if (m_bOEM)
        line.OemToAnsi();
    return pageEnds;
}

CString CPrintFileReader::RemoveSpecialChars(const CString& text)
{
    // The printer definition is loaded again only when the code changes. m_bSelected makes the
    // first call load it even if the code equals the initial m_strSelectedCode.
    if (!m_bSelected || m_strSelectedCode != m_strPrinterCode) {
        m_prtSetup.Initialization(m_strPrinterCode);
        m_strSelectedCode = m_strPrinterCode;
        m_bSelected = TRUE;
    }
    // Form feeds go first, and out of the sequences too: a form feed between two bytes must not
    // hide the sequence they make, nor keep the rest of a sequence that holds one.
    CString line = text;
    line.Remove(kFormFeed);
    std::vector<CString> sequences;
    const auto add = [&sequences](CString sequence) {
        sequence.Remove(kFormFeed);
        // An empty sequence would match the end of every text and stop the search before the
        // sequences after it were tried.
        if (!sequence.IsEmpty())
            sequences.push_back(sequence);
    };
    add(m_prtSetup.GetSetup());
    add(m_prtSetup.GetReset());
    using Pair = CString (CPrtSetup::*)(CString&) const;
    for (Pair pair : {Pair(&CPrtSetup::GetCompressed), Pair(&CPrtSetup::GetEmphasized), Pair(&CPrtSetup::GetUnderline), Pair(&CPrtSetup::GetItalic)}) {
        // Each getter returns one sequence and hands the other back through its argument, so both
        // are collected. The variable is new in each round, so nothing carries over from the pair
        // before.
        CString off;
        add((m_prtSetup.*pair)(off));
        add(off);
    }
    return RemoveSequences(line, sequences);
}

BOOL CPrintFileReader::ReadPage(int n, std::vector<CString>& lines)
{
    lines.clear();
    if (!OpenFile())
        return FALSE;
    BOOL ok = FALSE;
    try {
        if (SeekPage(n)) {
            CString line;
            BOOL ends = FALSE;
            for (BOOL first = TRUE; !ends; first = FALSE) {
                ends = GetNextLine(line, first);
                lines.push_back(line);
            }
            // Set only after the last line, so an exception on the way leaves FALSE, and the lines
            // read so far are dropped.
            ok = TRUE;
        }
    } catch (CException* e) {
        e->Delete();
        lines.clear();
    }
    CloseFile();
    return ok;
}

int CPrintFileReader::FindInPages(int current, const CString& upperText, int& page, int& line)
{
    if (!OpenFile())
        return -1;
    int result = 0;
    try {
        int candidate = current;
        for (int turn = 0; turn < m_nPages && result == 0; ++turn) {
            // With 5 pages and `current` 3 the order is 4, 5, 1, 2, 3.
            candidate = candidate % m_nPages + 1;
            if (!SeekPage(candidate)) {
                result = -1;
                break;
            }
            CString text;
            BOOL ends = FALSE;
            for (int row = 0; !ends; ++row) {
                ends = GetNextLine(text, row == 0);
                // MakeUpper changes the line just read, so `upperText` has to come in upper case
                // already. The row counts from 0 and fits the position of the same line in
                // ReadPage's result.
                if (text.MakeUpper().Find(upperText) >= 0) {
                    page = candidate;
                    line = row;
                    result = 1;
                    break;
                }
            }
        }
    } catch (CException* e) {
        e->Delete();
        result = -1;
    }
    CloseFile();
    return result;
}

CString CPrintFileReader::GetXtraInfo(int page, int line) const
{
    if (m_strXnfFileName.IsEmpty())
        return CString();
    CStdioFile file;
    if (!file.Open(m_strXnfFileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeText))
        return CString();
    CString found;
    try {
        int pageCounter = 1;
        int lineCounter = -1;
        CString text;
        while (file.ReadString(text)) {
            ++lineCounter;
            if (text.Find(kFormFeed) >= 0) {
                ++pageCounter;
                lineCounter = 0;
            }
            if (pageCounter == page && lineCounter == line) {
                found = text;
                break;
            }
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        found.Empty();
    }
    return found;
}
