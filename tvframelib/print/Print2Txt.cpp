// The report engine's members, record loop and printer set-up.
#include "tvframelib/print/Print2Txt.h"

#include "platform/mfc/Wnd.h"
#include "platform/office/WorkbookFiles.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/print/LPTStatus.h"

IMPLEMENT_DYNCREATE(CPrint2Txt, CObject)

CPrint2Txt::CPrint2Txt()
{
    // The main window's caption is the default report title; without a live window the title stays
    // empty.
    if (CWnd* main = CTVSession::m_pTVMainWnd; main && main->GetSafeHwnd())
        main->GetWindowText(m_strTitle);
}

CPrint2Txt::~CPrint2Txt()
{
    m_lstCrystalParams.RemoveAll();
    // The view window and the Crystal command are not owned here, so their pointers are dropped
    // and nothing is deleted.
    m_pViewWnd = nullptr;
    m_pCrystalCmd = nullptr;
    m_saEmptyFooter.RemoveAll();
    m_saEmptyFooterXtra.RemoveAll();
    m_saEmptyFooter3.RemoveAll();
    m_saEmptyFooter3Copy.RemoveAll();
    CloseFile();
}

BOOL CPrint2Txt::DoPreparePrint()
{
    InitPrtSetup();
    return Print();
}

void CPrint2Txt::InitPrtSetup()
{
    // With buffers on, the set-up and reset sequences stay as they already are.
    if (m_bBuffers)
        return;
    switch (m_nOutputMode) {
    case ID_PRINTOUT_GRAPHIC:
        m_PrtSetup.InitForGraphics();
        break;
    case ID_PRINTOUT_EXPORT: {
        if (m_bGraphics)
            m_PrtSetup.InitForGraphics();
        // Excel output needs m_bExcel and either the Excel preview or a file name with a
        // spreadsheet extension; any other export stays text.
        if (m_bExcel && (m_bExcelPreview || tv::office::HasSpreadsheetExtension(m_strFileName.qt())))
            m_bXLSOutput = TRUE;
        break;
    }
    case ID_PRINTOUT_DOTMATRIX:
    case ID_PRINTOUT_FILE:
        if (!m_strPrinterCode.IsEmpty())
            m_PrtSetup.Initialization(m_strPrinterCode);
        break;
    default: break;
    }
    m_strSetup = m_PrtSetup.GetSetup();
    m_strReset = m_PrtSetup.GetReset();
}

BOOL CPrint2Txt::IsLPTReady(CString port) { return tv::print::IsPortReady(port); }

BOOL CPrint2Txt::IsVisibleProgress() const
{
    if (!m_bEnableProgress)
        return FALSE;
    // Relies on the ids 60687 to 60690 being consecutive: port, graphic, file and export. Preview
    // (60686) and e-mail (60714) fall outside.
    return m_nOutputMode >= ID_PRINTOUT_DOTMATRIX && m_nOutputMode <= ID_PRINTOUT_EXPORT;
}

CString CPrint2Txt::FindDataBase()
{
    if (!m_pConnection)
        throw _com_error(E_POINTER);
    return CString(m_pConnection->GetDefaultDatabase());
}

// "AB1,CD 2" gives AB = 1 and CD = 2. Blank items are skipped, and a repeated key keeps its last
// value.
void CPrint2Txt::LoadMap(const CString& list, CMapStringToString& map)
{
    map.RemoveAll();
    CStringList items;
    CStringEx::GetKoma(list, items, CString(","));
    for (POSITION pos = items.GetHeadPosition(); pos;) {
        CString item = items.GetNext(pos);
        // Trailing blanks must go first, or the last character taken as the value would be a
        // blank.
        item.TrimRight();
        if (item.IsEmpty())
            continue;
        CString key = item.Left(item.GetLength() - 1);
        key.TrimRight();
        map.SetAt(key, item.Right(1));
    }
}

// ---- the record loop ----

BOOL CPrint2Txt::Execute(_RecordsetPtr recordset)
{
    if (!recordset)
        return FALSE;
    m_pRecordset = recordset;
    return RunLoop(1);
}

BOOL CPrint2Txt::Execute(CGLListCtrl* list)
{
    if (!list)
        return FALSE;
    m_pListCtrl = list;
    return RunLoop(2);
}

BOOL CPrint2Txt::Execute()
{
    if (!m_bContinue)
        return FALSE;
    return RunLoop(3);
}

BOOL CPrint2Txt::RunLoop(int mode)
{
    if (!OpenFile())
        return FALSE;
    BOOL result = FALSE;
    try {
        result = PrnLoop(mode);
    } catch (...) {
        // Hooks and ADO calls may throw; the files are closed before the exception goes on to the
        // caller of Execute.
        CloseFile();
        throw;
    }
    // Output that cannot be closed (a workbook that cannot be saved) is not a printed report.
    const BOOL closed = CloseFile();
    // CloseFile has already run above, so a failed loop cannot skip it through the short circuit
    // of &&.
    return result && closed;
}

BOOL CPrint2Txt::PrnLoop(int mode)
{
    m_nLoopMode = mode;
    PrnInit(mode);
    // With m_bFirstOpen clear, the page, line and record counts go on from the previous run.
    if (m_bFirstOpen) {
        m_nPageLine = 0;
        m_nPageRecords = 0;
        m_nRecords = 0;
        m_nPage = 0;
    }
    if (m_bPrintRepHeader) {
        if (!PrnRepHd(mode))
            return FALSE;
        // Cleared once printed, so that another Execute on the same object does not repeat the
        // report header.
        m_bPrintRepHeader = FALSE;
    }
    while (PrnWhileCond(mode) && !m_bStop) {
        if (m_bPrintLines) {
            if (!PrnLine(mode, FALSE))
                return FALSE;
            ++m_nPageRecords;
            ++m_nRecords;
        }
        if (!PrnMoveNext(mode))
            return FALSE;
    }
    // An extra call after the last record, with bLast TRUE, lets a report print a line it held
    // back; it counts as a record too.
    if (m_bLastLineCall && m_bPrintLines) {
        if (!PrnLine(mode, TRUE))
            return FALSE;
        ++m_nPageRecords;
        ++m_nRecords;
    }
    if (m_bPrintRepFooter) {
        // The footer is kept on one page: with 59 lines a page, position 57 and a 3-line footer
        // make 60, so the page is ejected first, while 56 and 3 just fit.
        if (m_nPageLine + m_nRepFooterLines > m_nLinesPerPage)
            Eject();
        if (!PrnRepFoot(mode))
            return FALSE;
    }
    // Position 0 means that the page has not started, so no blank page is ejected.
    if (m_nPageLine != 0)
        Eject();
    if (m_bResetAtEnd)
        EndPage();
    return TRUE;
}

BOOL CPrint2Txt::PrnInit(int mode)
{
    switch (mode) {
    case 1:
        try {
            m_pRecordset->MoveFirst();
        } catch (const _com_error&) {
            // PrnLoop does not look at this result: it goes on, and the end-of-records test in
            // PrnWhileCond decides whether there are lines.
            return FALSE;
        }
        return TRUE;
    case 2:
        m_nListRow = 0;
        m_nListColumns = m_pListCtrl->GetColumnCount();
        // The row count is taken once, so rows added to the list during the run are not printed.
        m_nListRows = m_pListCtrl->GetItemCount();
        return TRUE;
    default: return TRUE;
    }
}

BOOL CPrint2Txt::PrnWhileCond(int mode)
{
    switch (mode) {
    case 1: return m_pRecordset->GetEOF() ? FALSE : TRUE;
    case 2: return m_nListRow < m_nListRows;
    // Mode 3 has no data to run out of, so it goes on until the report or RequestStop clears
    // m_bContinue, or a hook returns FALSE.
    default: return m_bContinue;
    }
}

BOOL CPrint2Txt::PrnMoveNext(int mode)
{
    switch (mode) {
    case 1: {
        const HRESULT hr = m_pRecordset->MoveNext();
        if (FAILED(hr))
            throw _com_error(hr);
        // A success code other than S_OK is not raised but returned as FALSE, which makes PrnLoop
        // end the run without a footer.
        return hr == S_OK;
    }
    case 2: ++m_nListRow; return TRUE;
    default: return PrintMoveNext();
    }
}

BOOL CPrint2Txt::PrnRepHd(int mode) { return mode == 2 ? PrintGrdReportHeader() : PrintReportHeader(); }

BOOL CPrint2Txt::PrnPgHd(int mode)
{
    const BOOL result = mode == 2 ? PrintGrdPageHeader() : PrintPageHeader();
    // In graphics the header of modes 1 and 3 counts one line less, which leaves room for one more
    // line on the page.
    if (mode != 2 && m_bGraphics)
        --m_nPageLine;
    return result;
}

BOOL CPrint2Txt::PrnLine(int mode, int bLast) { return mode == 2 ? PrintGrdLine() : PrintLine(bLast); }

BOOL CPrint2Txt::PrnPgFoot(int mode) { return mode == 2 ? PrintGrdPageFooter() : PrintPageFooter(); }

BOOL CPrint2Txt::PrnRepFoot(int mode) { return mode == 2 ? PrintGrdReportFooter() : PrintReportFooter(); }
