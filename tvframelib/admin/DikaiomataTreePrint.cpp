/*
 * Prints the tree rows of a work table as plain text, one line per command. LoadRows must come
 * first: it fetches the rows into m_rows, and Print hands that recordset to Execute.
 * PrintPageHeader and PrintLine supply the title, the rule and the lines through WriteLine.
 */
#include "tvframelib/admin/DikaiomataTreePrint.h"

#include "tvframelib/core/StringEx.h"

#include "platform/mfc/MsgBox.h"

namespace {

constexpr int kLineWidth = 80;
constexpr int kIndent = 4;

} // namespace

BOOL CDikaiomataTreePrint::LoadRows(const CString& table)
{
    // Cleared first, so that after a failed load Print finds no rows and takes its empty path
    // instead of printing an earlier table.
    m_rows = nullptr;
    if (!m_pConnection)
        return FALSE;
    try {
        // A client cursor keeps every row, so the run (on the preview's worker thread) never
        // goes back to the connection or to the table, which is dropped after the printout.
        _RecordsetPtr rows;
        rows.CreateInstance();
        rows->PutCursorLocation(adUseClient);
        rows->Open(_variant_t(CString("SELECT DESCR, LEVEL, IsCHECKED FROM ") + table + CString(" ORDER BY RN")), m_pConnection, adOpenStatic,
                   adLockReadOnly, adCmdText);
        m_rows = rows;
    } catch (const _com_error& error) {
        AfxMessageBox(CString(error.Description()), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

BOOL CDikaiomataTreePrint::Print()
{
    m_bPrintRepHeader = FALSE;
    m_bExcel = FALSE;
    m_strSetup = m_PrtSetup.GetSetup();
    m_strReset = m_PrtSetup.GetReset();
    m_nLineWidth = kLineWidth;
    if (!m_rows || (m_rows->GetBOF() && m_rows->GetEOF()))
        return m_bWriteEmptyPage ? DoWriteEmptyPage() : FALSE;
    m_rows->MoveFirst();
    return Execute(m_rows);
}

BOOL CDikaiomataTreePrint::PrintPageHeader()
{
    return CPrint2Txt::PrintPageHeader() && WriteLine(CStringEx::PadC(m_strTitle, m_nLineWidth)) &&
           WriteLine(CStringEx::Replicate(CString("-"), m_nLineWidth));
}

BOOL CDikaiomataTreePrint::PrintLine(int pass)
{
    // Pass 0 writes the whole line; other passes report success without output.
    if (pass != 0)
        return TRUE;
    auto field = [this](const char* name) { return CString(static_cast<_bstr_t>(m_pRecordset->GetFields()->GetItem(_variant_t(name))->GetValue())); };
    // A negative level counts as 0, and so does text that is no number. Level 2 with a denied
    // command gives "[X] ", then 8 spaces, then DESCR.
    const int level = std::max(0, field("LEVEL").qt().trimmed().toInt());
    const bool denied = field("IsCHECKED").qt().trimmed().toInt() != 0;
    const CString mark(denied ? "[X] " : "[ ] ");
    return WriteLine(CStringEx::RTrim(mark + CStringEx::Space(level * kIndent) + CStringEx::RTrim(field("DESCR"))));
}

BOOL CDikaiomataTreePrint::PrintCrystal()
{
    m_lstCrystalParams.AddTail(m_strTitle);
    return TRUE;
}
