// The report engine's output layer: how a written line becomes bytes in the print file, how
// pages begin and end, the companion and extra files, the page buffers, and the hand-off of
// finished pages to a preview while the report still runs on the preview's worker thread.
#include "tvframelib/print/Print2Txt.h"

#include "platform/mfc/FileException.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/Sync.h"

namespace {

// Upper limit for one hand-over; afterwards the report goes on whether or not the preview has
// answered.
constexpr DWORD kHandOverWaitMs = 1000;

// True for 1, 5, 10, 15 and so on. WritePage asks after raising m_nPage, so going from 4 to 5
// hands over and going from 5 to 6 does not.
bool IsHandOverPage(int page) { return page == 1 || page % 5 == 0; }

} // namespace

// Depends on m_nPageLine but changes nothing, so WriteLine can frame the main and the extra text
// for the same position. With 60 lines per page, the line at position 60 gets the reset sequence
// and, if switched on, the form feed.
CString CPrint2Txt::Frame(const CString& text) const
{
    // The set-up sequence opens the page: at position 1, or for a Windows printer at position 0
    // when the page starts there (no page header), and then not again at position 1.
    CString framed;
    const BOOL opensPage = m_bGraphics ? (m_nPageLine == 0 || (m_nPageLine == 1 && m_bPrintPageHeader)) : m_nPageLine == 1;
    if (opensPage)
        framed = m_strSetup;
    framed += text;
    if (m_nPageLine == m_nLinesPerPage)
        framed += m_strReset + CString("\n") + (m_bFormFeed ? CString("\f") : CString());
    else
        framed += CString("\n");
    return framed;
}

// Takes the framed text, so set-up and reset sequences pass through the same conversion as the
// line itself.
QByteArray CPrint2Txt::Encode(const CString& framed)
{
    if (!m_bOEM)
        return ToAnsi(m_Script.ReplaceRemoveBoxChar(framed, TRUE));
    // Lines for a Windows printer keep their placeholders for the page drawing (the script's
    // graphics switch stays on from then on); a text printer gets the OEM box-drawing bytes.
    if (m_nOutputMode == ID_PRINTOUT_GRAPHIC || m_bGraphics)
        m_Script.SetGraphics(TRUE);
    // The OEM bytes travel as their 1253 characters, one each, through the box conversion.
    return ToAnsi(m_Script.ReplaceRemoveBoxChar(FromAnsi(ToOem(framed)), FALSE));
}

// A file that is not open gives FALSE, the same as a failed write.
BOOL CPrint2Txt::WriteBytes(CStdioFile& file, const QByteArray& bytes)
{
    if (file.m_hFile == CFile::hFileNull)
        return FALSE;
    try {
        file.Write(bytes.constData(), static_cast<UINT>(bytes.size()));
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// 0 and 0 mean no limit; 3 and 0 mean page 3 onwards; 0 and 5 mean up to page 5; 2 and 4 include
// both ends.
BOOL CPrint2Txt::InPageRange() const
{
    if (m_nFromPage == 0 && m_nToPage == 0)
        return TRUE;
    return m_nPage >= m_nFromPage && (m_nToPage == 0 || m_nPage <= m_nToPage);
}

// FALSE tells the caller to stop. TRUE does not promise output: lines not meant for export and
// lines outside the page range also return it.
BOOL CPrint2Txt::WriteLine(CString strLine, CString strXnf, BOOL bExport, CString strExtra, BOOL bToMainBuffer, BOOL bToExtra)
{
    if (m_bXLSOutput)
        return WriteXLSLine(strLine);
    if (m_bStop)
        return FALSE;
    if (m_nOutputMode == ID_PRINTOUT_EXPORT && !bExport)
        return TRUE;
    if (m_nPageLine == 0 && m_bPrintPageHeader) {
        // Leaves position 0 before the header runs; otherwise a header line written through here
        // would start the header again.
        m_nPageLine = 1;
        if (!PrnPgHd(m_nLoopMode))
            return FALSE;
    }
    // A page outside the range is laid out line for line as any other (invariant 6); nothing
    // of it is written.
    if (!InPageRange())
        return EndOfLineWritten();
    const BOOL lastOfPage = m_nPageLine == m_nLinesPerPage;
    // Both texts are framed before EndOfLineWritten moves the position, so they break pages at the
    // same line.
    const QByteArray line = Encode(Frame(strLine));
    const QByteArray extra = Encode(Frame(strExtra));
    if (m_bBufferPage) {
        // The buffers hold the file's bytes as ANSI characters, one byte each.
        if (bToMainBuffer)
            m_strPageBuffer += FromAnsi(line);
        if (bToExtra)
            m_strPageXtraBuffer += FromAnsi(extra);
    } else {
        if (!WriteBytes(m_File, line))
            return FALSE;
        if (m_bExtraFile && bToExtra && !WriteBytes(m_ExtraFile, extra))
            return FALSE;
    }
    if (m_bXnfFile) {
        // The companion gets one line per written line and a form feed where Frame adds one,
        // keeping its pages in step with the print file.
        QByteArray info = ToAnsi(strXnf) + "\n";
        if (lastOfPage && m_bFormFeed)
            info += "\f";
        if (!WriteBytes(m_XnfFile, info))
            return FALSE;
    }
    return EndOfLineWritten();
}

// Writes the text without framing and without moving m_nPageLine, which suits the page end that
// EndPage sends.
BOOL CPrint2Txt::WriteSpecialChar(CString text, CString extra)
{
    if (!InPageRange())
        return TRUE;
    if (m_bBufferPage) {
        m_strPageBuffer += text;
        m_strPageXtraBuffer += extra;
        return TRUE;
    }
    if (!WriteBytes(m_File, ToAnsi(text)))
        return FALSE;
    if (m_bExtraFile && !WriteBytes(m_ExtraFile, ToAnsi(extra)))
        return FALSE;
    return TRUE;
}

void CPrint2Txt::Eject()
{
    // Position 0 means that nothing stands on the page yet, so no blank page is produced.
    if (m_nPageLine == 0)
        return;
    if (m_nOutputMode == ID_PRINTOUT_EXPORT) {
        if (m_bXLSOutput)
            WriteLine(CString());
        return;
    }
    if (m_nPageFooterLines == 0) {
        EndPage();
        return;
    }
    // With 60 lines, 4 of them footer, and position 10, n is 46 and the loop writes 47 lines. The
    // position is then 57, where EndOfLineWritten prints the footer and ends the page.
    const int n = m_nLinesPerPage - m_nPageFooterLines - m_nPageLine;
    for (int i = 0; i <= n; ++i)
        if (!WriteLine(CString()))
            return;
}

void CPrint2Txt::EndPage()
{
    const CString end = m_strReset + CString("\n") + (m_bFormFeed ? CString("\f") : CString());
    WriteSpecialChar(end, end);
    if (m_bXnfFile && m_bFormFeed && InPageRange())
        WriteBytes(m_XnfFile, QByteArray("\f"));
    WritePage();
}

BOOL CPrint2Txt::WritePage()
{
    // Only pages of the range reach the file, and only they are handed over.
    const BOOL written = InPageRange();
    // The range had to be tested before this increment, because InPageRange reads m_nPage.
    ++m_nPage;
    m_nPageLine = 0;
    m_nPageRecords = 0;
    if (!m_bPreview || !written || !IsHandOverPage(m_nPage))
        return TRUE;
    CloseFile();
    if (m_pViewWnd && m_pViewWnd->GetSafeHwnd())
        HandOver(m_nPage);
    const BOOL firstOpen = m_bFirstOpen;
    // Makes OpenFile append instead of emptying the pages already written; the old value is
    // restored afterwards.
    m_bFirstOpen = FALSE;
    OpenFile();
    m_bFirstOpen = firstOpen;
    return TRUE;
}

void CPrint2Txt::HandOver(int pages)
{
    // Reset before posting: a signal left from an earlier page would end the wait at once, and a
    // later reset could wipe out the answer.
    m_evPage.ResetEvent();
    m_pViewWnd->PostMessage(WM_TARVO_PRNVIEWOPEN, static_cast<WPARAM>(pages), reinterpret_cast<LPARAM>(static_cast<HANDLE>(m_evPage)));
    WaitForSingleObject(m_evPage, kHandOverWaitMs);
}

BOOL CPrint2Txt::OpenFile()
{
    if (m_bXLSOutput)
        return OpenXLSFile();
    if (m_nOutputMode != ID_PRINTOUT_PREVIEW)
        m_bXnfFile = FALSE;
    CloseFile();
    // A first open empties the file; a later one keeps its content and moves to the end.
    const UINT flags = m_bFirstOpen ? (CFile::modeCreate | CFile::modeWrite | CFile::typeText)
                                    : (CFile::modeWrite | CFile::modeNoTruncate | CFile::typeText);
    auto open = [&](CStdioFile& file, const CString& name) {
        if (!file.Open(name, flags))
            return FALSE;
        if (m_bFirstOpen)
            return TRUE;
        try {
            file.SeekToEnd();
        } catch (CFileException* e) {
            e->Delete();
            file.Abort();
            return FALSE;
        }
        return TRUE;
    };
    // The companion and extra files are optional: one that cannot be opened is switched off and
    // the report goes on. Only the main file decides the result.
    if (m_bXnfFile && !open(m_XnfFile, m_strXnfFileName))
        m_bXnfFile = FALSE;
    if (!open(m_File, m_strFileName))
        return FALSE;
    if (m_bExtraFile && !open(m_ExtraFile, m_strExtraFileName))
        m_bExtraFile = FALSE;
    return TRUE;
}

BOOL CPrint2Txt::CloseFile()
{
    if (m_bXLSOutput)
        return CloseXLSFile();
    BOOL result = TRUE;
    for (CStdioFile* file : {&m_XnfFile, &m_File, &m_ExtraFile}) {
        if (file->m_hFile == CFile::hFileNull)
            continue;
        try {
            file->Close();
        } catch (CException* e) {
            e->Delete();
            // Abort drops the handle without throwing, and the loop still closes the remaining
            // files.
            file->Abort();
            result = FALSE;
        }
    }
    return result;
}

// ---- the page of a report without output ----

BOOL CPrint2Txt::CheckFileEmptyPage(BOOL bLine)
{
    if (!m_bWriteEmptyPage || !OpenFile())
        return FALSE;
    m_nLoopMode = 1;
    if (bLine) {
        if (WriteLine(CString()))
            Eject();
    } else {
        // Cleared for the call because WriteEmptyPage would otherwise come straight back here.
        m_bEmptyPageByCheck = FALSE;
        WriteEmptyPage();
        m_bEmptyPageByCheck = TRUE;
    }
    CloseFile();
    if (m_pViewWnd && m_pViewWnd->GetSafeHwnd()) {
        // The file is closed by now, and the page is offered before the message that printing has
        // ended.
        HandOver(1);
        m_pViewWnd->PostMessage(WM_TARVO_PRNVIEWENDPRINT, 0, 0);
    }
    return TRUE;
}

BOOL CPrint2Txt::WriteEmptyPage()
{
    if (m_bEmptyPageByCheck)
        return CheckFileEmptyPage(TRUE);
    if (WriteLine(CString()))
        Eject();
    return TRUE;
}

BOOL CPrint2Txt::WriteEmptyLines(int n)
{
    for (int i = 0; i < n; ++i) {
        if (!WriteLine(CString()))
            return FALSE;
        AddToBuffers(CString(), CString(), TRUE);
    }
    return TRUE;
}

BOOL CPrint2Txt::WriteEmptyLines(int n, EnumPageSection section)
{
    if (!WriteEmptyLines(n))
        return FALSE;
    if (section != SectionDetail || !m_bBufferPage)
        return TRUE;
    // These lines go to one page buffer only, yet each still counts as a line of the page.
    for (int i = 0; i < m_nXtraEmptyLines; ++i) {
        if (!WriteLine(CString(), CString(), TRUE, CString(), FALSE, TRUE))
            return FALSE;
        AddToBuffers(CString(), CString(), TRUE);
    }
    for (int i = 0; i < m_nMainEmptyLines; ++i) {
        if (!WriteLine(CString(), CString(), TRUE, CString(), TRUE, FALSE))
            return FALSE;
        AddToBuffers(CString(), CString(), TRUE);
    }
    return TRUE;
}

BOOL CPrint2Txt::WriteDataOfPage()
{
    if (m_bBufferPage) {
        // The extra buffer follows the main one in the same file. After a failed write both
        // buffers keep their text.
        if (!WriteBytes(m_File, ToAnsi(m_strPageBuffer)) || !WriteBytes(m_File, ToAnsi(m_strPageXtraBuffer)))
            return FALSE;
        m_nPageLine = 0;
    }
    m_strPageBuffer.Empty();
    m_strPageXtraBuffer.Empty();
    return TRUE;
}

// Fills buffers separate from the page buffers; the line end goes to both, so they keep equal line
// counts.
BOOL CPrint2Txt::AddToBuffers(CString text, CString xtra, BOOL bNewLine)
{
    if (!m_bBuffers)
        return TRUE;
    m_strBuffer += text;
    m_strXtraBuffer += xtra;
    if (bNewLine) {
        m_strBuffer += CString("\n");
        m_strXtraBuffer += CString("\n");
    }
    return TRUE;
}

BOOL CPrint2Txt::EndOfLineWritten()
{
    ++m_nPageLine;
    if (m_nPageLine == m_nLinesPerPage - m_nPageFooterLines + 1 && !m_bInPageFooter) {
        if (m_bPrintPageFooter) {
            m_bInPageFooter = TRUE;
            const BOOL footer = PrnPgFoot(m_nLoopMode);
            m_bInPageFooter = FALSE;
            if (!footer)
                return FALSE;
        }
        WritePage();
    }
    // Prints the next page's header at once instead of waiting for its first line; position 1
    // stops WriteLine from repeating it.
    if (m_bResetAtEnd && m_nPageLine == 0 && m_bPrintPageHeader) {
        m_nPageLine = 1;
        if (!PrnPgHd(m_nLoopMode))
            return FALSE;
    }
    return TRUE;
}
