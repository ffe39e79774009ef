// The document form's page composition: the section printers, the empty detail and footer
// lines, fixed-length pages with carry-over lines, and roll forms.
#include "tvframelib/print/DBEPrint2Txt.h"

namespace {

// WriteFormLine tests a line's last character against this code to recognise a line that ends its
// page.
constexpr TCHAR kFormFeed = 12;

CString TrimmedRight(CString text)
{
    text.TrimRight();
    return text;
}

// Empties every variable of the scripts for its lifetime and gives the values back after:
// empty lines show the literal parts and boxes of a line with empty fields.
class EmptyValues {
public:
    // Copies each script's variable records before clearing, because ResetVariables empties the
    // values in place. Names, widths and types stay, so a line evaluated meanwhile keeps the field
    // widths of a filled one. The scripts are held by pointer and must outlive this object.
    explicit EmptyValues(std::initializer_list<CDBEScript*> scripts)
    {
        for (CDBEScript* script : scripts) {
            m_saved.push_back({script, script->GetVariables()});
            script->ResetVariables();
        }
    }
    ~EmptyValues()
    {
        // SetValue overwrites value and type together, so the saved type is handed back with the
        // value.
        for (const auto& [script, variables] : m_saved)
            for (const CDBEScript::VARIABLE_REC& v : variables)
                script->SetValue(v.name, v.value, static_cast<UINT>(v.type));
    }
    // A copy would put the saved values back a second time, at a moment of its own.
    EmptyValues(const EmptyValues&) = delete;
    EmptyValues& operator=(const EmptyValues&) = delete;

private:
    std::vector<std::pair<CDBEScript*, std::vector<CDBEScript::VARIABLE_REC>>> m_saved;
};

} // namespace

// ---- section printers ----

BOOL CDBEPrint2Txt::WriteFormLine(CString main, CString extra, CString third, CString thirdCopy)
{
    // The empty test comes first, since an empty line has no last character to read.
    if (!main.IsEmpty() && main[main.GetLength() - 1] == kFormFeed) {
        // A line that ends the page goes out as it stands, without line framing.
        if (!WriteSpecialChar(main, extra))
            return FALSE;
        return AddToBuffers(third, thirdCopy, FALSE);
    }
    if (!WriteLine(main, CString(), TRUE, extra, TRUE, TRUE))
        return FALSE;
    return AddToBuffers(third, thirdCopy, TRUE);
}

// Evaluates line i of the section in each script in use and passes the texts on together, so that
// the outputs stay in step. The line count comes from m_Script alone: another script with fewer
// lines gives empty text for the rest, because GetLine returns an empty string past the end, and
// its surplus lines are not printed.
BOOL CDBEPrint2Txt::PrintSection(SectionTypeEnum section, BOOL countLines)
{
    const int lines = m_Script.GetSize(section);
    for (int i = 0; i < lines; ++i) {
        const CString main = m_Script.Evaluate(i, section, 0, m_bPrototype);
        // Prototype 0 makes a #PROTOTYPE keyword print the copy wording here, whatever
        // m_bPrototype holds.
        const CString extra = UseCopyScript() ? m_Script2.Evaluate(i, section, 0, 0) : CString();
        CString third, thirdCopy;
        if (m_bBuffers) {
            third = TrimmedRight(m_Script3.Evaluate(i, section, 0, m_bPrototype));
            thirdCopy = TrimmedRight(m_Script3.Evaluate(i, section, 0, 0));
        }
        if (!WriteFormLine(main, extra, third, thirdCopy))
            return FALSE;
        // The counter covers the detail area alone. Only the HL header and the FL footer pass
        // FALSE, so carry-over lines use up detail space just as records do.
        if (countLines)
            ++m_nDetailLine;
    }
    return TRUE;
}

BOOL CDBEPrint2Txt::PrintDBEHeader() { return PrintSection(CDBEScript::HL, FALSE); }
BOOL CDBEPrint2Txt::PrintDBEDetail() { return PrintSection(CDBEScript::LL, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEXroMegHeader() { return PrintSection(CDBEScript::H1, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEXroMegDetail() { return PrintSection(CDBEScript::L1, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEXroMegFooter() { return PrintSection(CDBEScript::F1, TRUE); }
BOOL CDBEPrint2Txt::PrintDBESerNumHeader() { return PrintSection(CDBEScript::H2, TRUE); }
BOOL CDBEPrint2Txt::PrintDBESerNumDetail() { return PrintSection(CDBEScript::L2, TRUE); }
BOOL CDBEPrint2Txt::PrintDBESerNumFooter() { return PrintSection(CDBEScript::F2, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEEfkEteppaaHeader() { return PrintSection(CDBEScript::H3, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEEfkEteppaaDetail() { return PrintSection(CDBEScript::L3, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEEfkEteppaaFooter() { return PrintSection(CDBEScript::F3, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEXeedHeader() { return PrintSection(CDBEScript::H4, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEXeedDetail() { return PrintSection(CDBEScript::L4, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEXeedFooter() { return PrintSection(CDBEScript::F4, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEFooter() { return PrintSection(CDBEScript::FL, FALSE); }
BOOL CDBEPrint2Txt::PrintDBEToNext() { return PrintSection(CDBEScript::SL, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEFromPrev() { return PrintSection(CDBEScript::AL, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEDetailHeader() { return PrintSection(CDBEScript::LH, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEDetailLine() { return PrintSection(CDBEScript::LD, TRUE); }
BOOL CDBEPrint2Txt::PrintDBEDetailFooter() { return PrintSection(CDBEScript::LF, TRUE); }

// ---- empty lines ----

BOOL CDBEPrint2Txt::PrepareEmptyDetailLines()
{
    // Has to live until the function returns: the lines below are evaluated with empty fields, and
    // the destructor then restores the values.
    EmptyValues empty({&m_Script, &m_Script2, &m_Script3});
    // Only the first LL line serves as filler, so a script with several lines per record still
    // fills the area one line at a time.
    m_strEmptyDetail = m_Script.Evaluate(0, CDBEScript::LL, 0, m_bPrototype);
    m_strEmptyDetailXtra = UseCopyScript() ? m_Script2.Evaluate(0, CDBEScript::LL, 0, 0) : CString();
    m_strEmptyDetail3.Empty();
    m_strEmptyDetail3Copy.Empty();
    if (m_bBuffers) {
        m_strEmptyDetail3 = m_Script3.Evaluate(0, CDBEScript::LL, 0, 1);
        m_strEmptyDetail3Copy = m_Script3.Evaluate(0, CDBEScript::LL, 0, 0);
    }
    return TRUE;
}

BOOL CDBEPrint2Txt::PrepareEmptyFooterLines()
{
    // A second call must replace the earlier lines, not append to them, as the array size decides
    // how many footer lines are written.
    m_saEmptyFooter.RemoveAll();
    m_saEmptyFooterXtra.RemoveAll();
    m_saEmptyFooter3.RemoveAll();
    m_saEmptyFooter3Copy.RemoveAll();
    EmptyValues empty({&m_Script, &m_Script2, &m_Script3});
    const int lines = m_Script.GetSize(CDBEScript::FL);
    for (int i = 0; i < lines; ++i) {
        m_saEmptyFooter.Add(m_Script.Evaluate(i, CDBEScript::FL, 0, m_bPrototype));
        if (UseCopyScript())
            m_saEmptyFooterXtra.Add(m_Script2.Evaluate(i, CDBEScript::FL, 0, 0));
        if (m_bBuffers) {
            m_saEmptyFooter3.Add(m_Script3.Evaluate(i, CDBEScript::FL, 0, 1));
            m_saEmptyFooter3Copy.Add(m_Script3.Evaluate(i, CDBEScript::FL, 0, 0));
        }
    }
    return TRUE;
}

BOOL CDBEPrint2Txt::WriteTheEmptyDetailLines(int count)
{
    const CString main = TrimmedRight(m_strEmptyDetail);
    const CString extra = TrimmedRight(m_strEmptyDetailXtra);
    const CString third = TrimmedRight(m_strEmptyDetail3);
    const CString thirdCopy = TrimmedRight(m_strEmptyDetail3Copy);
    for (int i = 0; i < count; ++i) {
        ++m_nDetailLine;
        if (!WriteLine(main, CString(), TRUE, extra, TRUE, TRUE))
            return FALSE;
        AddToBuffers(third, thirdCopy, TRUE);
    }
    return TRUE;
}

BOOL CDBEPrint2Txt::WriteTheEmptyFooterLines()
{
    // The copy and buffer arrays are filled only if their output was in use during preparation, so
    // a shorter array yields an empty line instead of an index past its end.
    const auto at = [](const CStringArray& lines, int i) { return i < lines.GetSize() ? TrimmedRight(lines[i]) : CString(); };
    for (int i = 0; i < m_saEmptyFooter.GetSize(); ++i) {
        const CString extra = UseCopyScript() ? at(m_saEmptyFooterXtra, i) : CString();
        if (!WriteLine(TrimmedRight(m_saEmptyFooter[i]), CString(), TRUE, extra, TRUE, TRUE))
            return FALSE;
        if (m_bBuffers)
            AddToBuffers(at(m_saEmptyFooter3, i), at(m_saEmptyFooter3Copy, i), TRUE);
    }
    return TRUE;
}

// ---- page composition ----

BOOL CDBEPrint2Txt::WritePageSetup(BOOL withSetup)
{
    CString text;
    if (withSetup)
        text = m_Script.m_PrtSetup.GetSetup();
    // The back feed goes out on each page, the setup string only on request: PrintScript asks for
    // it on page 1, PrintRollScript once.
    text += m_Script.m_PrtSetup.GetBackLine(m_nBackFeed);
    return WriteSpecialChar(text, text);
}

BOOL CDBEPrint2Txt::WriteForwardFeed()
{
    // Having no feed configured counts as success, since the callers stop printing on FALSE.
    if (m_nForwardFeed == 0)
        return TRUE;
    const CString feed = m_PrtSetup.GetForwardLine(m_nForwardFeed);
    return WriteSpecialChar(feed, feed);
}

void CDBEPrint2Txt::BackToLastRecord()
{
    // The record loops stop at end of file, where no record is current. Moving to the last one
    // leaves a current record in place when the footer values are updated.
    m_GenData.ADOMovePrevious();
    m_GenData.ADOMoveLast();
}

// Each pass of the outer loop composes one page. A page that fills up closes with the SL lines and
// an empty footer; running out of records leaves the loop with the page still open, and the code
// after it adds the real footer. m_nFormPage is not reset here, and its value 1 marks the first
// page.
BOOL CDBEPrint2Txt::PrintScript()
{
    const int detailLines = m_nDetailLines;
    int reserveDetail = 0;
    int reserveToNext = 0;
    if (m_bBufferPage) {
        // With page buffers a record goes on a page only when its last line and the carry-over
        // lines still fit in the detail area.
        reserveDetail = std::max(m_Script.GetSize(CDBEScript::LL) - 1, 0);
        reserveToNext = m_Script.GetSize(CDBEScript::SL);
    }
    // A Windows printer page keeps one more bottom line of its own.
    const int extraBottom = (m_bGraphics && !m_bBufferPage) ? 1 : 0;
    while (!m_GenData.ADOIsEOF()) {
        // A finished page is flushed when the next one begins; the return at the end flushes the
        // last.
        if (m_bBufferPage && m_nFormPage > 1 && !WriteDataOfPage())
            return FALSE;
        if (!WritePageSetup(m_nFormPage == 1) || !WriteEmptyLines(m_nTopLines, SectionDetail))
            return FALSE;
        m_nDetailLine = 1;
        // Values go in before the lines are evaluated, as Evaluate reads what the scripts hold at
        // that moment.
        if (!UpdateScriptValues(FALSE) || !PrintDBEHeader())
            return FALSE;
        if (m_nFormPage > 1 && !PrintDBEFromPrev())
            return FALSE;
        m_nPageRecord = 1;
        while (!m_GenData.ADOIsEOF() && reserveToNext + reserveDetail + m_nDetailLine <= detailLines) {
            if (!UpdateScriptValues(TRUE) || !PrintDBEDetail())
                return FALSE;
            // m_nPageRecord restarts at 1 on each page, while m_nFormRecord runs on through the
            // document. Both move after printing, so the values are updated while they still
            // number the current record.
            ++m_nPageRecord;
            ++m_nFormRecord;
            m_GenData.ADOMoveNext();
        }
        if (m_GenData.ADOIsEOF())
            break;
        // The page is full and the document continues.
        const int fill = detailLines - reserveToNext - 1 - m_nDetailLine;
        if (fill > 0 && !WriteTheEmptyDetailLines(fill))
            return FALSE;
        // The footer goes out with empty fields, one line for each FL line, because the real
        // footer belongs to the last page.
        if (!PrintDBEToNext() || !WriteTheEmptyFooterLines() || !WriteForwardFeed())
            return FALSE;
        if (!WriteEmptyLines(m_nBottomLines + extraBottom, SectionFooter))
            return FALSE;
        ++m_nFormPage;
    }
    BackToLastRecord();
    if (m_nDetailLine < detailLines && !WriteTheEmptyDetailLines(detailLines - m_nDetailLine))
        return FALSE;
    if (!UpdateScriptValues(FALSE) || !PrintDBEFooter() || !WriteForwardFeed())
        return FALSE;
    if (!WriteEmptyLines(m_nBottomLines - extraBottom, SectionFooter))
        return FALSE;
    return m_bBufferPage ? WriteDataOfPage() : TRUE;
}

// Prints the document as one continuous strip: one header, the records with no test against
// m_nDetailLines, and one footer, so carry-over and filler lines are not needed.
BOOL CDBEPrint2Txt::PrintRollScript()
{
    if (!WritePageSetup(TRUE) || !WriteEmptyLines(m_nTopLines))
        return FALSE;
    if (!UpdateScriptValues(FALSE) || !PrintDBEHeader())
        return FALSE;
    while (!m_GenData.ADOIsEOF()) {
        if (!UpdateScriptValues(TRUE) || !PrintDBEDetail())
            return FALSE;
        // Neither counter is set in this method; both go on from the values they had on entry.
        ++m_nPageRecord;
        ++m_nFormRecord;
        m_GenData.ADOMoveNext();
    }
    BackToLastRecord();
    if (!UpdateScriptValues(FALSE) || !PrintDBEFooter() || !WriteForwardFeed())
        return FALSE;
    if (!WriteEmptyLines(m_bGraphics ? m_nBottomLines - 1 : m_nBottomLines))
        return FALSE;
    return m_bBufferPage ? WriteDataOfPage() : TRUE;
}
