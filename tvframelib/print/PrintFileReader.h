// CPrintFileReader: the reading side of a paged text print file, as the print preview shows it
// one page at a time while the report that writes it may still be running.
//
// The file is text (CR LF lines, Windows-1253 or OEM bytes); a page ends with a form feed at
// the start of the next page's first line, and the printer's control sequences frame the
// pages. Its companion file holds one line per printed line, a form feed starting each page
// after the first.
//
// Invariants:
//  1. The file is never held open between two calls: every reader opens it (sharing it with
//     everyone, retrying while the writer holds it), reads and closes it again.
//  2. The page index holds the byte offset of each page's first line, entry 0 always 0, at
//     most 16,384 pages; the page count is at least 1 (an empty or missing file is one empty
//     page). InitRead builds it anew; CheckFileEnd only adds to it.
//  3. A form feed that is the file's last byte starts no further page.
//  4. Shown lines carry no control sequence of the printer definition and no form feed, also
//     where removing one joins the bytes around it into another: form feeds are removed
//     first, then sequences until none is left. With the OEM flag the lines are converted
//     from the OEM code page.
#pragma once

#include "platform/mfc/StdioFile.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"
#include "tvframelib/print/PrtSetup.h"

#include <vector>

class CPrintFileReader {
public:
    static constexpr int kMaxPages = 0x4000;

    CPrintFileReader();

    CString m_strFileName;     // the print file
    CString m_strXnfFileName;  // its companion file; empty: none
    CString m_strPrinterCode;  // whose control sequences are stripped; empty: none
    BOOL m_bOEM = TRUE;        // shown lines are converted from the OEM code page
    int m_nOpenRetryMs = 10;   // the wait between two attempts to open the file (100 in all)

    // Opens the print file for reading (text, shared with everyone); FALSE after the 100th
    // failed attempt.
    BOOL OpenFile();
    void CloseFile();
    BOOL IsOpen() const { return m_bOpen; }

    // Builds the page index from the whole file (invariant 2).
    void InitRead();
    // Adds the pages written after the last known page start.
    void CheckFileEnd();
    // Seeks the open file to the start of page n (1-based). FALSE when the file is not open,
    // the page's offset is at or beyond the file's end, or seeking fails.
    BOOL SeekPage(int n);
    // Reads one shown line of the open file. TRUE when the page ends with it (its form feed,
    // or the end of the file with an empty line).
    BOOL GetNextLine(CString& line, BOOL firstLine);
    // The line without the definition's control sequences and form feeds (invariant 4).
    CString RemoveSpecialChars(const CString& line);

    // The shown lines of page n, the line that ends the page included. FALSE (lines empty)
    // when the file cannot be opened or the page cannot be reached.
    BOOL ReadPage(int n, std::vector<CString>& lines);
    // Searches the pages after `current`, wrapping from the last to page 1 and ending with
    // `current` itself, for a line that holds `upperText` once upper-cased. 1 with the page
    // and line found, 0 when no page holds it, -1 when the file cannot be read.
    int FindInPages(int current, const CString& upperText, int& page, int& line);
    // The companion line of (page, line); empty when the file, the line or a read fails.
    CString GetXtraInfo(int page, int line) const;

    int GetPageCount() const { return m_nPages; }
    // The offset of page n's first line; 0 for a page outside the index.
    DWORD GetPageOffset(int n) const;

private:
    // Reads lines from the current position, adding a page start for every form feed that is
    // not the file's last byte, until the end of the file or the index is full.
    void IndexFrom(ULONGLONG length);

    CStdioFile m_file;
    BOOL m_bOpen = FALSE;
    std::vector<DWORD> m_index;
    int m_nPages = 1;
    CPrtSetup m_prtSetup;
    CString m_strSelectedCode;
    BOOL m_bSelected = FALSE;
};
