// The report engine's standard page header, the hooks of report lists (loop mode 2), and the
// text tools of headers and footers: script files, counter and field variables, and rows of
// column definitions kept as tagged text.
#include "tvframelib/print/Print2Txt.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/lists/GLListCtrl.h"

#include <cstdlib>
#include <map>

namespace {

int AtoI(const CString& text) { return atoi(ToAnsi(text).constData()); }

// The width of 2 is a minimum, filled with zeros on the left: 7 gives "07", while 12 stays "12".
CString TwoDigits(int value) { return CString(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))); }

// The value of `tag` in a column definition: up to the first "]" after it; empty without it.
CString TagValue(const CString& def, const char* tag)
{
    // For the tag "#COL_LENGTH=[" in "#COL_LENGTH=[12]#FL_TYPE=[DATE]" the key is 13 characters
    // long and found at 0, so the value starts at 13, its "]" is at 15, and the two characters
    // "12" come back.
    const CString key(tag);
    const int at = def.Find(key);
    if (at < 0)
        return CString();
    const int start = at + key.GetLength();
    const int end = def.Find(u']', start);
    // A definition cut off before its "]" gives everything after the tag. Since the first "]" ends
    // the value, a title cannot hold that character itself.
    return end < 0 ? def.Mid(start) : def.Mid(start, end - start);
}

} // namespace

// Builds one line with the title at the left and date and time at the right, the page number
// following both. An export gets no such line, and still TRUE, so that the run goes on.
BOOL CPrint2Txt::PrintStandardPageHeader()
{
    if (m_nOutputMode == ID_PRINTOUT_EXPORT)
        return TRUE;
    const CString page = CString(" - Σελ.") + CStringEx::Transform(m_nPage + 1, CString("999999"), 1, 1);
    const CString left = m_strTitle + page;
    const SYSTEMTIME now = m_Date.GetCurDateTime(1);
    const CString right = m_Date.DTOC(now, 0) + CString(" ") + TwoDigits(now.wHour) + CString(":") + TwoDigits(now.wMinute) + page;
    // The right part is padded to what the left part leaves free: with a line width of 80 and a
    // left part of 30 characters, PadR is given 50.
    return WriteLine(left + CStringEx::PadR(right, m_nLineWidth - left.GetLength()));
}

// ---- report lists ----

CString CPrint2Txt::ListHeaderText(int column) const
{
    // The buffer holds 50 characters with the closing zero, so a longer column title is cut to 49.
    TCHAR text[50] = {};
    LVCOLUMN info = {};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 50;
    if (!m_pListCtrl->GetColumn(column, &info))
        return CString();
    return CString(text);
}

BOOL CPrint2Txt::PrintGrdTitles(const CString& format)
{
    // One formatter serves the whole row: each StrFmt call hands it one title, and GetStrFmt gives
    // the finished line after the loop. Making a new one for each column would lose the titles
    // before it.
    CStringEx formatter;
    formatter.InitStrFmt();
    CString titles;
    CString underline;
    for (int i = 0; i < m_nListColumns; ++i) {
        // GetOriginColumn turns the loop position into the list's own column number. PrintGrdLine
        // uses the same mapping, which keeps the titles over their values; change both together.
        const CString title = ListHeaderText(m_pListCtrl->GetOriginColumn(i));
        CString piece = title;
        if (!format.IsEmpty())
            piece = formatter.StrFmt(format, title);
        else
            titles += CString(" ") + title;
        // A piece of 8 characters adds seven dashes and a space, 8 again, so each part of the
        // underline is as long as its piece and the space parts it from the next. An empty piece
        // is passed over, as it would ask for -1 dashes.
        if (piece.GetLength() > 0)
            underline += CStringEx::Replicate(CString("-"), piece.GetLength() - 1) + CString(" ");
    }
    if (!format.IsEmpty())
        titles = formatter.GetStrFmt();
    WriteLine(titles);
    WriteLine(underline);
    return TRUE;
}

BOOL CPrint2Txt::PrintGrdReportHeader() { return PrintGrdTitles(m_strGrdRepHeadFmt); }

BOOL CPrint2Txt::PrintGrdPageHeader() { return PrintGrdTitles(m_strGrdPageHeadFmt); }

BOOL CPrint2Txt::PrintGrdLine()
{
    CStringEx formatter;
    formatter.InitStrFmt();
    CString line;
    for (int i = 0; i < m_nListColumns; ++i) {
        // Reads the row m_nListRow points at and leaves that number alone; moving to the next row
        // is up to the caller.
        const CString text = m_pListCtrl->GetItemText(m_nListRow, m_pListCtrl->GetOriginColumn(i));
        if (m_strGrdLineFmt.IsEmpty())
            line += CString(" ") + text;
        else
            formatter.StrFmt(m_strGrdLineFmt, text);
    }
    if (!m_strGrdLineFmt.IsEmpty())
        line = formatter.GetStrFmt();
    WriteLine(line);
    return TRUE;
}

// ---- scripts and variables ----

void CPrint2Txt::LoadScript(CString& text, const CString& path)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText)) {
        AfxMessageBox(CString("Το αρχείο δεν μπορεί να ανοίξει."), MB_OK);
        return;
    }
    CString line;
    // Lines are added to what the text already holds, each with a line break before it: "A" and a
    // file of "B" and "C" give "A", "B" and "C" on three lines. An empty text therefore starts
    // with a line break, and a file that cannot be opened leaves the text as it was.
    while (file.ReadString(line))
        text += CString("\n") + line;
    file.Close();
}

void CPrint2Txt::ParseLine(CString* line)
{
    if (line->Find(u'@') < 0)
        return;
    // The clock is read once, so a date and a time in the same line belong to the same moment.
    const SYSTEMTIME now = m_Date.GetCurDateTime(1);
    // Only the last two digits of the year are kept: 5 March 2031 prints as 05/03/31.
    line->Replace(CString("@PDATE"), TwoDigits(now.wDay) + CString("/") + TwoDigits(now.wMonth) + CString("/") + TwoDigits(now.wYear % 100));
    line->Replace(CString("@PTIME"), TwoDigits(now.wHour) + CString("/") + TwoDigits(now.wMinute) + CString("/") + TwoDigits(now.wSecond));
    line->Replace(CString("@PAGE"), CString(QString::number(m_nPage + 1)));
    line->Replace(CString("@LLINE"), CString(QString::number(GetAbsLineNum())));
    line->Replace(CString("@PLINE"), CString(QString::number(GetLineNum())));
}

void CPrint2Txt::ParseFlds(CString* line, _Recordset* recordset)
{
    if (!recordset || line->Find(u'@') < 0)
        return;
    const FieldsPtr& fields = recordset->GetFields();
    for (long i = 0; i < fields->GetCount(); ++i) {
        const FieldPtr& field = fields->GetItem(_variant_t(i));
        const _variant_t value = field->GetValue();
        CString text;
        // A null or empty value leaves the text empty, so the name vanishes from the line instead
        // of being printed.
        if (!value.IsNullOrEmpty())
            text = value.vt == VT_BSTR ? CString(value.BstrText()) : CString(static_cast<_bstr_t>(value));
        // The space after the name is part of what is searched for and is put back after the
        // value. It marks the name's end: with fields CODE and CODE2, expanding "@CODE " does not
        // touch "@CODE2 ".
        line->Replace(CString("@") + CString(field->GetName()) + CString(" "), text + CString(" "));
    }
}

// Makes either of two rows from the same definitions: the titles when `fill` is empty, or a row of
// `fill` repeated over each column's width, such as a rule of dashes. Both take the width from the
// definition, as SetOriPedLine does for the values.
CString CPrint2Txt::SetOriPedHeader(CStringList& defs, const CString& fill)
{
    CString row;
    for (POSITION pos = defs.GetHeadPosition(); pos;) {
        const CString def = defs.GetNext(pos);
        const CString title = TagValue(def, "#COL_HEADER=[");
        const int width = AtoI(TagValue(def, "#COL_LENGTH=["));
        if (fill.IsEmpty())
            row += AddColumn(CStringEx::PadC(title, width));
        else
            row += AddColumn(CStringEx::Replicate(fill, width));
    }
    return row;
}

CString CPrint2Txt::SetOriPedLine(CGenData* data, CStringList& defs, const CString& code)
{
    _RecordsetPtr rs = data ? data->GetRecordsetPtr() : _RecordsetPtr();
    if (defs.IsEmpty() || !rs)
        return CString();
    rs->MoveFirst();
    // Looks for the first record of the code from the top, so a call does not depend on where the
    // last one left the recordset.
    while (!rs->GetEOF() && data->GetStrField(CString("ORI_CODE")) != code)
        rs->MoveNext();
    if (rs->GetEOF())
        return CString();
    std::map<int, CString> values;
    // Reading stops at the first record with another code, so the records of one code must stand
    // together. Should a KPP_ORI_PED number come twice, the later value replaces the earlier one.
    while (!rs->GetEOF() && data->GetStrField(CString("ORI_CODE")) == code) {
        values[AtoI(data->GetStrField(CString("KPP_ORI_PED")))] = data->GetStrField(CString("VALUE_PED"));
        rs->MoveNext();
    }
    CString row;
    for (POSITION pos = defs.GetHeadPosition(); pos;) {
        const CString def = defs.GetNext(pos);
        const int width = AtoI(TagValue(def, "#COL_LENGTH=["));
        // Values are matched by number, not by position: the definitions set the order of the
        // columns, whatever order the records have. A column without a value is still padded to
        // its width, which keeps the columns after it in place.
        const auto found = values.find(AtoI(TagValue(def, "KPP_ORI_PED=[")));
        const CString value = found == values.end() ? CString() : found->second;
        const CString type = TagValue(def, "#FL_TYPE=[");
        if (type == CString("DATE"))
            row += AddColumn(CStringEx::PadC(value, width));
        else if (type == CString("NUMERIC"))
            row += AddColumn(CStringEx::PadR(value, width));
        else if (type == CString("CHARACTER"))
            row += AddColumn(CStringEx::PadL(value, width));
    }
    return row;
}
