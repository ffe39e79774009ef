// The report of template lines: sections, the record's fields in "@" names and "%" directives.
#include "tvframelib/print/PrintList.h"

#include "platform/mfc/MsgBox.h"

#include <cstring>
#include <vector>

// Lets the framework create the report from its runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CPrintList, CPrint2Txt)

namespace {

constexpr int kMaxWidth = 1024;

// Where the "%" directives of a template line end; a literal "%%" is no directive.
struct Directives {
    std::vector<int> ends;   // one past each directive's conversion letter
    // When set, `ends` covers only the directives before the bad one and must not be used for
    // filling.
    bool malformed = false;
};

// Reads a width or precision at `at`; FALSE when it is a "*" or longer than kMaxWidth.
bool SkipNumber(const CString& text, int& at)
{
    // `at` is moved past the digits for the caller. Having no digits at all is fine, since width
    // and precision are optional.
    if (at < text.GetLength() && text.GetAt(at) == u'*')
        return false;
    int value = 0;
    for (; at < text.GetLength() && text.GetAt(at) >= u'0' && text.GetAt(at) <= u'9'; ++at) {
        value = value * 10 + (text.GetAt(at) - u'0');
        // Checked after every digit, so the value stays below 10,250 and cannot overflow however
        // many digits follow: "1024" passes, "1025" fails at its last digit.
        if (value > kMaxWidth)
            return false;
    }
    return true;
}

Directives FindDirectives(const CString& text)
{
    static const CString flags("-+ #0");
    static const CString conversions("diuxXoeEfgGcCsS");
    // Longer sizes stand before their own beginnings, "I64" and "I32" before "I", "ll" before "l".
    // With "I" first, "%I64d" would stop at the "6", which is no conversion letter.
    static const char* const sizes[] = {"I64", "I32", "ll", "h", "l", "L", "w", "I"};
    Directives found;
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        if (text.GetAt(i) != u'%')
            continue;
        int at = i + 1;
        if (at < n && text.GetAt(at) == u'%') {
            // Steps over the second "%" too, or it would be taken for the start of a directive.
            i = at;
            continue;
        }
        while (at < n && flags.Find(text.GetAt(at)) >= 0)
            ++at;
        // For "%8.2f" the width moves `at` from 1 to 2, the point to 3, the precision to 4, where
        // the "f" stands, and 5 is stored as the end.
        bool ok = SkipNumber(text, at);
        if (ok && at < n && text.GetAt(at) == u'.')
            ok = SkipNumber(text, ++at);
        for (const char* size : sizes)
            if (ok && text.Mid(at, static_cast<int>(strlen(size))) == CString(size)) {
                at += static_cast<int>(strlen(size));
                break;
            }
        // This also catches a "%" at the very end of the line, where no letter is left to read.
        if (!ok || at >= n || conversions.Find(text.GetAt(at)) < 0) {
            found.malformed = true;
            return found;
        }
        found.ends.push_back(at + 1);
        i = at;
    }
    return found;
}

bool IsTextType(DataTypeEnum type)
{
    // Asked only when VarValue gives none of the kinds ArgOf handles by itself; the answer decides
    // between empty text and a zero.
    switch (static_cast<int>(type)) {
    case 8: case 129: case 130: case 200: case 201: case 202: case 203: return true;
    default: return false;
    }
}

// One field's value as the argument of its directive.
struct FieldArg {
    // When set, `text` is the argument and `arg` is ignored.
    bool isText = false;
    CString text;
    tv::FormatArg arg;
};

FieldArg ArgOf(const FieldPtr& field)
{
    FieldArg value;
    // nType tells which member of the result holds the value; the others are not to be read.
    const CPrint2Txt::VarResult v = CPrint2Txt::VarValue(field->GetValue());
    switch (v.nType) {
    case 1: value.arg = tv::FormatArg(static_cast<int>(v.lVal)); break;
    case 2: value.arg = tv::FormatArg(static_cast<unsigned int>(v.ulVal)); break;
    case 3:
        value.isText = true;
        value.text = v.strVal;
        break;
    case 5: value.arg = tv::FormatArg(static_cast<double>(v.fltVal)); break;
    case 6: value.arg = tv::FormatArg(v.dblVal); break;
    case 7: value.arg = tv::FormatArg(static_cast<int>(v.scode)); break;
    case 8: value.arg = tv::FormatArg(static_cast<int>(v.boolVal)); break;
    default:
        // The column's type stands in for the missing value: a text column gives an empty text and
        // other columns the number 0, so the directive still has an argument.
        value.isText = IsTextType(field->GetType());
        value.arg = tv::FormatArg(0);
        break;
    }
    return value;
}

} // namespace

CPrintList::CPrintList() = default;

CPrintList::~CPrintList()
{
    m_lstReportHeader.RemoveAll();
    m_lstPageHeader.RemoveAll();
    m_lstLines.RemoveAll();
    m_lstPageFooter.RemoveAll();
    m_lstReportFooter.RemoveAll();
    // The recordset is let go before the connection it may depend on.
    m_pListRecordset = nullptr;
    m_pListConnection = nullptr;
}

BOOL CPrintList::Execute()
{
    if (!m_pListConnection)
        return FALSE;
    if (!m_strListSQL.IsEmpty()) {
        CGenData data;
        data.SetConnectionPtr(m_pListConnection);
        // The held recordset is replaced only by a result that exists, so a null one leaves it in
        // place.
        if (_RecordsetPtr result = data.ADOExecuteSQL(m_strListSQL, 0))
            m_pListRecordset = result;
    }
    if (!m_pListRecordset)
        return FALSE;
    // The section sizes are handed to the engine before its record loop starts. They are the list
    // lengths at this moment; lines that a hook such as OnPageHeader adds later are not counted
    // here.
    m_nRepHeadLines = static_cast<int>(m_lstReportHeader.GetCount());
    m_nPageHeadLines = static_cast<int>(m_lstPageHeader.GetCount());
    m_nPageFooterLines = static_cast<int>(m_lstPageFooter.GetCount());
    m_nRepFooterLines = static_cast<int>(m_lstReportFooter.GetCount());
    if (m_pListRecordset->GetState() != adStateOpen)
        return FALSE;
    return CPrint2Txt::Execute(m_pListRecordset);
}

// ---- sections ----

BOOL CPrintList::PrintSection(const CString& format, CStringList* list)
{
    // The two ways expand different things: a format text has its "%" directives filled by
    // PrintDefStr, while the lines of a list get their page variables and "@" fields from
    // PrintStrList.
    if (!format.IsEmpty()) {
        CString text = format;
        return PrintDefStr(&text);
    }
    return PrintStrList(list);
}

BOOL CPrintList::PrintReportHeader()
{
    // The hook runs before the format and the list are looked at, so a change it makes already
    // shows in this section. The other sections keep the same order.
    OnReportHeader();
    return PrintSection(m_strGrdRepHeadFmt, &m_lstReportHeader);
}

BOOL CPrintList::PrintPageHeader()
{
    OnPageHeader();
    return PrintSection(m_strGrdPageHeadFmt, &m_lstPageHeader);
}

BOOL CPrintList::PrintPageFooter()
{
    OnPageFooter();
    return PrintSection(m_strPageFooter, &m_lstPageFooter);
}

BOOL CPrintList::PrintReportFooter()
{
    OnReportFooter();
    return PrintSection(m_strRepFooter, &m_lstReportFooter);
}

BOOL CPrintList::PrintLine(int /*bLast*/)
{
    // Runs for every detail line, before the format text and the list are used, so a derived class
    // can set them up for the current record.
    OnLine();
    if (!m_strGrdLineFmt.IsEmpty()) {
        CString format = m_strGrdLineFmt;
        PrintDefStr(&format);
    }
    return PrintLineList(&m_lstLines);
}

// ---- lines ----

BOOL CPrintList::PrintStrList(CStringList* list)
{
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        // Works on a copy: the template in the list keeps its names and can be filled again on the
        // next page.
        CString line = list->GetNext(pos);
        // Page variables go first, so a field named PAGE is hidden by the engine's own "@PAGE".
        ParseLine(&line);
        ParseFlds(&line, m_pRecordset.GetInterfacePtr());
        if (!WriteLine(line, CString(), TRUE))
            return FALSE;
    }
    return TRUE;
}

BOOL CPrintList::PrintLineList(CStringList* list)
{
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        // The directives are filled before the "@" names are expanded, so that a "%" inside a
        // field's value is printed as it is and never read as a directive.
        CString line = list->GetNext(pos);
        // A line without "%" needs no filling. One with only "%%" does go through, as that is what
        // turns it into a single "%".
        if (line.Find(u'%') >= 0 && !FillDirectives(line))
            return FALSE;
        ParseLine(&line);
        ParseFlds(&line, m_pRecordset.GetInterfacePtr());
        if (!WriteLine(line, CString(), TRUE))
            return FALSE;
    }
    return TRUE;
}

BOOL CPrintList::PrintDefStr(CString* format)
{
    CString line = *format;
    if (!FillDirectives(line))
        return FALSE;
    return WriteLine(line, CString(), TRUE);
}

BOOL CPrintList::FillDirectives(CString& line)
{
    const Directives directives = FindDirectives(line);
    const FieldsPtr fields = m_pRecordset ? m_pRecordset->GetFields() : FieldsPtr();
    // Without a recordset the count is 0, so a line with a directive is refused below and `fields`
    // is never used while null. A line of plain text still passes.
    const int fieldCount = fields ? static_cast<int>(fields->GetCount()) : 0;
    CString problem;
    if (directives.malformed)
        problem.Format("Λάθος οδηγία μορφής στη γραμμή εκτύπωσης:\n%s", line);
    else if (static_cast<int>(directives.ends.size()) > fieldCount)
        problem.Format("Η γραμμή εκτύπωσης ζητά %d πεδία, τα δεδομένα έχουν %d:\n%s", static_cast<int>(directives.ends.size()), fieldCount, line);
    if (!problem.IsEmpty()) {
        AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Each directive with the text before it is formatted with its own field; the text after
    // the last one is formatted alone, which turns its "%%" into "%".
    CString filled;
    // `start` is where the text not yet formatted begins. "%-10s|%5d%%" has its ends at 5 and 9:
    // "%-10s" is formatted with field 0, "|%5d" with field 1, and the tail "%%" becomes "%".
    int start = 0;
    try {
        for (size_t i = 0; i < directives.ends.size(); ++i) {
            const FieldArg value = ArgOf(fields->GetItem(_variant_t(static_cast<long>(i))));
            // The text argument is built from `value`, which lives until the end of this round and
            // so outlasts the FormatV call.
            const tv::FormatArg args[] = {value.isText ? tv::FormatArg(value.text) : value.arg};
            CString piece;
            piece.FormatV(line.Mid(start, directives.ends[i] - start), args, 1);
            filled += piece;
            start = directives.ends[i];
        }
    } catch (const _com_error& error) {
        problem.Format("Τα πεδία της γραμμής εκτύπωσης δεν διαβάζονται (0x%08lx):\n%s", static_cast<unsigned long>(error.Error()), line);
        AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString tail;
    tail.FormatV(line.Mid(start), nullptr, 0);
    // The line is replaced only once all pieces are done, so after a failure the caller still has
    // its template, and the box can show it unfilled.
    line = filled + tail;
    return TRUE;
}
