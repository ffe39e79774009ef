// The engine's Excel road: the line writer that hands each line to the Excel row writer by
// its kind, the columns and worksheets a report registers, and the workbook's start and end.
// One Excel application is kept for the whole process, so that successive Excel outputs reuse
// the running Excel; only OpenXLSFile reads and writes it (on the thread that runs reports).
#include "tvframelib/print/Print2Txt.h"

#include "tvframelib/core/StringEx.h"

#include "platform/mfc/MsgBox.h"

#include <exception>

namespace {

LPDISPATCH g_keptExcel = nullptr;

} // namespace

void CPrint2Txt::AddXLSColumn(int width, UINT align, short type, CString format)
{
    if (m_bXLSOutput)
        m_XLS.AddXLSColumn(width, align, type, format);
}

CString CPrint2Txt::XLSNumberFormat(const CString& picture)
{
    const CString trimmed = CStringEx::RTrim(picture);
    if (trimmed.IsEmpty())
        return CString("@");
    static const char* const sessionCodes[] = {"@I", "@$", "@C", "@V", "@%", "@^", "@R"};
    for (const char* code : sessionCodes)
        if (picture == CString(code))
            return CStringEx::CnvCustomPict(picture, TRUE, TRUE);
    if (picture.Find(u'9') >= 0)
        return picture;
    return CString("@");
}

void CPrint2Txt::AddXLSColHeaderMerge(int first, int last, int row, CString text)
{
    m_XLS.AddXLSColHeadMerge(row, first, last, text);
}

void CPrint2Txt::GetNextWorksheet()
{
    if (m_bXLSOutput)
        m_XLS.InitNextWorksheet();
}

void CPrint2Txt::SetWorksheetName(CString name)
{
    if (m_bXLSOutput)
        m_XLS.SetWorksheetName(name);
}

namespace {

// A writer that finished its workbook starts the next one as a new writer would: first
// worksheet, first row, no rows to finish. What the report registered for it (columns, saved
// column sets, group titles, switches) stays.
void StartAnew(CXExcel& writer)
{
    if (!writer.m_bFinished)
        return;
    writer.m_bFinished = FALSE;
    writer.m_bCreated = FALSE;
    writer.m_nCurWorksheet = 1;
    writer.m_nCurRow = 1;
    writer.m_nColCount = 0;
    writer.m_bLine1Turn = FALSE;
    writer.m_arrHeadRows.RemoveAll();
    writer.m_arrColHeadRows.RemoveAll();
    writer.m_arrCommentRows.RemoveAll();
}

} // namespace

BOOL CPrint2Txt::OpenXLSFile()
{
    if (m_bHoldXLS && m_XLS.m_bCreated && !m_XLS.m_bFinished)
        return TRUE;
    StartAnew(m_XLS);
    m_XLS.m_pConnection = m_pConnection;
    m_XLS.m_bExcelPreview = m_bExcelPreview;
    m_XLS.m_strFileName = m_strFileName;
    m_XLS.m_nFileFormat = m_nXLSFileFormat;
    if (g_keptExcel && m_XLS.RemoveDispatch(g_keptExcel))
        g_keptExcel = nullptr;
    if (!m_XLS.Create(g_keptExcel)) {
        m_bXLSOutput = FALSE;
        return FALSE;
    }
    if (!g_keptExcel)
        g_keptExcel = m_XLS.GetAppDispatch();
    return TRUE;
}

BOOL CPrint2Txt::CloseXLSFile()
{
    if (m_bHoldXLS || !m_XLS.m_bCreated || m_XLS.m_bFinished)
        return TRUE;
    return m_XLS.Finish();
}

BOOL CPrint2Txt::ReleaseXLSFile()
{
    m_bHoldXLS = FALSE;
    return m_bXLSOutput ? CloseXLSFile() : TRUE;
}

BOOL CPrint2Txt::WriteToXLSFile(CString line)
{
    try {
        switch (m_nXLSLineType) {
        case 0: return m_XLS.WriteMainHeadLine(line);
        case 1: return m_XLS.WriteColumnHeadLine(line);
        case 2: return m_XLS.WriteHeadLine(line);
        case 3: return m_XLS.WriteLine(line);
        case 5: return m_XLS.WriteSumLine(line);
        case 6: return m_XLS.WriteTextLine(line);
        case 7:
        case 8:
        case 9: return m_XLS.WriteCommentsLine(line, static_cast<UINT>(m_nXLSLineType - 7));
        case 10: return m_XLS.WriteMergeLine(line);
        default: return TRUE;   // rules (4) and unknown kinds write nothing
        }
    } catch (CException* e) {
        e->Delete();
    } catch (const std::exception&) {
    } catch (const _com_error&) {
    }
    CString text;
    text.Format(CString("Σφάλμα κατα την εκτύπωση σε Excel της γραμμής :\n%s"), line.GetString());
    AfxMessageBox(text, MB_OK);
    return FALSE;
}

BOOL CPrint2Txt::WriteXLSLine(CString line)
{
    if (m_bStop)
        return FALSE;
    if (m_nPageLine == 0 && m_bPrintPageHeader) {
        m_nPageLine = 1;
        // A header may write rows of other kinds; the line keeps the kind it came with.
        const int kind = m_nXLSLineType;
        if (!PrnPgHd(m_nLoopMode))
            return FALSE;
        m_nXLSLineType = kind;
    }
    if (InPageRange() && !WriteToXLSFile(line)) {
        m_XLS.Quit();
        m_bStop = TRUE;
        return FALSE;
    }
    return EndOfLineWritten();
}
