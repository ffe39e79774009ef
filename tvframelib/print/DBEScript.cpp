/*
 * Loads a form script into one line array per section and a sorted variable table, then turns
 * those lines into printable text. Initialize picks the printer definition before it loads the
 * file, because registering a keyword already asks for its control sequence. Values set with
 * SetValue are read when a line is evaluated: the line is split into tokens, and each token
 * becomes a padded value, a control sequence, a box placeholder, a query result or literal text.
 * While a Crystal report is named, the same evaluation also feeds the report form.
 */
#include "tvframelib/print/DBEScript.h"

#include "platform/mfc/FileException.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/StdioFile.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/print/DBECrystal.h"
#include "tvframelib/print/Print2Txt.h"

#include <algorithm>

namespace {

// Indexed by SectionTypeEnum, so the order here must match the enum. Each marker is three
// characters long, which LoadScript and AddLineToArray rely on when they cut it off.
const char* const kMarkers[CDBEScript::SectionCount] = {
    "@HL", "@LL", "@H1", "@L1", "@F1", "@H2", "@L2", "@F2", "@H3", "@L3", "@F3", "@H4",
    "@L4", "@F4", "@FL", "@SL", "@AL", "@LH", "@LD", "@LF", "@TH", "@TL", "@TF"};

struct BoxChar {
    const char* keyword;
    TCHAR placeholder;
    unsigned char oem; // OEM 437 box-drawing byte
};

// None of the placeholders is 10, 12 or 13, so a box character cannot pass for a line or page end;
// a new entry must keep to that. Keywords are compared whole, so #LV and #LVT do not clash.
const BoxChar kBoxChars[] = {
    {"#LUC", 14, 218}, {"#LDC", 16, 192}, {"#RUC", 31, 191}, {"#RDC", 19, 217},
    {"#LH", 17, 196},  {"#LV", 30, 179},  {"#LVT", 20, 195}, {"#RVT", 21, 180},
    {"#UHT", 22, 194}, {"#DHT", 23, 193}, {"#+", 24, 197}};

// The number inside a token's braces, from the first "{" to the token's last character, blanks
// removed, read as atoi reads it (no digits give 0), saturating instead of overflowing and cut
// to the longest field a line may have, so that a broken width cannot exhaust memory.
int BraceNumber(const CString& token, int brace)
{
    // For "@CODE{10}" the length is 9 and the brace is at 5, so two characters from position 6
    // give "10". The last character is dropped whatever it is.
    CString inside = token.Mid(brace + 1, token.GetLength() - brace - 2);
    inside.Remove(TCHAR(' '));
    const QString text = inside;
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Cutting after each digit keeps value at 327679 or less before the cut, so a digit string
        // of any length cannot overflow.
        if (value > CDBEScript::kMaxFieldWidth)
            value = CDBEScript::kMaxFieldWidth;
    }
    // A negative result is passed on: GetValue gives an empty field for it, and GetEscSequence
    // puts the text once.
    return static_cast<int>(negative ? -value : value);
}

void ReportFileError(const CFileException& error)
{
    AfxMessageBox(error.GetErrorText(), MB_ICONEXCLAMATION);
}

} // namespace

// Shared by all scripts and only ever raised, so that two scripts open on one connection get
// different table names.
int CDBEScript::s_nTempTableCounter = 0;

CDBEScript::CDBEScript()
{
    ++s_nTempTableCounter;
    m_strTempTable.Format("#tmpDbe2Cr%d", s_nTempTableCounter);
    m_pCrystalForm = std::make_unique<CDBECrystalForm>(m_strTempTable);
}

// The form drops its table, if there is one, on the connection that created it.
CDBEScript::~CDBEScript()
{
    // The form goes first: clearing m_pConnection before it would give up this script's reference
    // while the table may still need it.
    m_pCrystalForm.reset();
    m_pConnection = nullptr;
}

CString CDBEScript::SectionMarker(int type)
{
    return type >= 0 && type < SectionCount ? CString(kMarkers[type]) : CString();
}

int CDBEScript::CompareVariable(const VARIABLE_REC& a, const VARIABLE_REC& b)
{
    return a.name.CompareNoCase(b.name);
}

// Lines and variables go together, since the variable table is built from the section lines. The
// file name, printer choice and report name stay.
void CDBEScript::Clear()
{
    m_saOtherLines.RemoveAll();
    for (CStringArray& section : m_saSections)
        section.RemoveAll();
    m_arrVariables.clear();
}

// Returns the position on a match. On a miss the lower bound is the place that keeps the order, so
// AddLineToArray can insert there without sorting again.
int CDBEScript::FindVariable(const CString& name, int* insertAt) const
{
    VARIABLE_REC key;
    key.name = name;
    const auto it = std::lower_bound(m_arrVariables.begin(), m_arrVariables.end(), key,
                                     [](const VARIABLE_REC& a, const VARIABLE_REC& b) { return CompareVariable(a, b) < 0; });
    if (insertAt)
        *insertAt = static_cast<int>(it - m_arrVariables.begin());
    if (it == m_arrVariables.end() || CompareVariable(*it, key) != 0)
        return -1;
    return static_cast<int>(it - m_arrVariables.begin());
}

BOOL CDBEScript::Initialize(CString scriptFile, CString printerCode, UINT outputMode, int usePrinter)
{
    Clear();
    m_pCrystalForm->Reset();
    m_strPrinterCode = printerCode.TrimRight();
    m_strScriptFile = scriptFile;
    if (outputMode == ID_PRINTOUT_GRAPHIC && usePrinter) {
        m_PrtSetup.InitForGraphics();
        m_bGraphics = TRUE;
    } else {
        // Without usePrinter, graphics output still sets the flag below, but m_PrtSetup keeps the
        // definition it had.
        m_bGraphics = FALSE;
        if (!m_strPrinterCode.IsEmpty() && usePrinter)
            m_PrtSetup.Initialization(m_strPrinterCode);
        if (outputMode == ID_PRINTOUT_GRAPHIC)
            m_bGraphics = TRUE;
    }
    // Loading has to follow the printer choice, because AddLineToArray calls GetEscSequence, which
    // reads both m_PrtSetup and m_bGraphics.
    const BOOL loaded = LoadScript();
    if (!loaded || m_strCrystalReport.IsEmpty())
        return loaded;
    if (m_pCrystalForm->Load(m_strCrystalReport, m_pConnection, *this))
        return TRUE;
    // Evaluate and GetValueOfVariable test this name before they touch the form, so emptying it
    // stops them from feeding a form that failed to load.
    m_strCrystalReport.Empty();
    return FALSE;
}

BOOL CDBEScript::LoadScript()
{
    if (m_strScriptFile.IsEmpty())
        return FALSE;
    Clear();
    CStdioFile file;
    CFileException error;
    if (!file.Open(m_strScriptFile, CFile::modeRead | CFile::shareDenyNone | CFile::typeText, &error)) {
        ReportFileError(error);
        return FALSE;
    }
    try {
        CString line;
        while (file.ReadString(line)) {
            line.Trim();
            if (line.IsEmpty())
                continue;
            line = CStringEx::RemoveDblSpaces(line);
            int type = -1;
            // A shorter line cannot hold a marker and is kept with the other lines. Markers match
            // in any letter case, so "@ll" opens a detail line too.
            if (line.GetLength() >= 3) {
                const CString head = line.Left(3);
                for (int i = 0; i < SectionCount && type < 0; ++i)
                    if (head.CompareNoCase(CString(kMarkers[i])) == 0)
                        type = i;
            }
            if (type < 0)
                m_saOtherLines.Add(line);
            else
                AddLineToArray(line, static_cast<SectionTypeEnum>(type));
        }
    } catch (CFileException* readError) {
        ReportFileError(*readError);
        // MFC throws this exception as a pointer, and the handler has to release it with Delete.
        // The sections are then cleared so that half a form is not printed.
        readError->Delete();
        Clear();
        return FALSE;
    }
    file.Close();
    return TRUE;
}

void CDBEScript::AddLineToArray(CString line, SectionTypeEnum type)
{
    // A bare marker such as "@LL" is stored as an empty line. It still counts in GetSize and so
    // prints as a blank line.
    if (line.GetLength() <= 3) {
        line.Empty();
    } else {
        line = line.Mid(3);
        if (line.GetAt(0) != TCHAR(' '))
            return;
        line.Trim();
    }
    if (type < 0 || type >= SectionCount)
        return;
    m_saSections[type].Add(line);
    if (line.IsEmpty())
        return;

    CStringList tokens;
    CStringEx::GetKoma(line, tokens, CString(" "));
    for (POSITION pos = tokens.GetHeadPosition(); pos;) {
        const CString token = tokens.GetNext(pos);
        if (token.IsEmpty())
            continue;
        VARIABLE_REC rec;
        if (token.GetAt(0) == TCHAR('@')) {
            // A variable without braces is not registered. ProcessLine gives it width 0, so it
            // prints nothing.
            const int brace = token.Find(TCHAR('{'));
            if (brace < 0)
                continue;
            rec.name = token.Left(brace);
            rec.width = BraceNumber(token, brace);
        } else if (token.GetAt(0) == TCHAR('#')) {
            rec.name = token;
            // Registering a keyword evaluates it once, so a #SQL token runs its query during
            // loading if a connection is already set.
            rec.value = GetEscSequence(token, 0, 1, 1);
            rec.width = -1;
        } else {
            continue;
        }
        int insertAt = 0;
        if (FindVariable(rec.name, &insertAt) < 0)
            m_arrVariables.insert(m_arrVariables.begin() + insertAt, rec);
    }
}

BOOL CDBEScript::SaveScript(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    CString text;
    for (INT_PTR i = 0; i < m_saOtherLines.GetSize(); ++i)
        text += m_saOtherLines[i] + CString("\n");
    // Lines keep their order within a section, not their place among other sections. An empty line
    // is written as "@LL " and trimmed back to "@LL" on loading, which makes it an empty line
    // again.
    for (int type = 0; type < SectionCount; ++type)
        for (INT_PTR i = 0; i < m_saSections[type].GetSize(); ++i)
            text += CString(kMarkers[type]) + CString(" ") + m_saSections[type][i] + CString("\n");
    // A text file as the C runtime writes one ("\n" as CR LF), put in the old one's place whole.
    const QString native = tv::NativePath(path.qt());
    // No write is attempted for an empty native path, so the error code is set by hand for the
    // message below.
    if (native.isEmpty())
        SetLastError(ERROR_PATH_NOT_FOUND);
    if (native.isEmpty() || !tv::AtomicWriteFile(native, ToAnsi(text).replace("\n", "\r\n"))) {
        // Read at once, before another call can change the thread's last error.
        const LONG osError = static_cast<LONG>(GetLastError());
        ReportFileError(CFileException(CFileException::OsErrorToException(osError), osError, path));
        return FALSE;
    }
    return TRUE;
}

int CDBEScript::GetSize(SectionTypeEnum type) const
{
    return type >= 0 && type < SectionCount ? static_cast<int>(m_saSections[type].GetSize()) : 0;
}

CString CDBEScript::GetLine(int index, SectionTypeEnum type) const
{
    if (index < 0 || index >= GetSize(type))
        return CString();
    return m_saSections[type][index];
}

CString CDBEScript::Evaluate(int index, SectionTypeEnum type, int keepText, int prototype)
{
    if (index < 0)
        return CString();
    const BOOL crystal = !m_strCrystalReport.IsEmpty();
    // BeginLine and EndLine enclose ProcessLine, because the SetValue calls made for its "@"
    // tokens belong to this one line. EndLine learns whether the line had any content.
    if (crystal)
        m_pCrystalForm->BeginLine(type);
    const CString line = GetLine(index, type);
    const CString text = line.IsEmpty() ? CString() : ProcessLine(line, keepText, prototype);
    if (crystal)
        m_pCrystalForm->EndLine(!line.IsEmpty() && GetSize(type) > 0);
    return text;
}

CString CDBEScript::Evaluate(const CString& line, int keepText, int prototype)
{
    if (!m_strCrystalReport.IsEmpty())
        m_pCrystalForm->ResetValues();
    if (line.IsEmpty())
        return CString();
    return ProcessLine(line, keepText, prototype);
}

// Blanks in the line only separate tokens and are not printed; SP{n} prints them. With @CODE
// holding "12" as left-aligned text, "No @CODE{6} SP{2} X" gives "No", "12" with four blanks, two
// more blanks and "X".
CString CDBEScript::ProcessLine(CString line, int keepText, int prototype)
{
    line = CStringEx::RemoveDblSpaces(line);
    if (line.IsEmpty())
        return CString();
    CStringList tokens;
    CStringEx::GetKoma(line, tokens, CString(" "));
    CString result;
    for (POSITION pos = tokens.GetHeadPosition(); pos;) {
        const CString token = tokens.GetNext(pos);
        if (token.IsEmpty())
            continue;
        const int brace = token.Find(TCHAR('{'));
        if (brace >= 0)
            result += GetValueOfVariable(token.Left(brace), BraceNumber(token, brace), keepText, prototype);
        else
            result += GetValueOfVariable(token, 0, keepText, prototype);
    }
    return result;
}

CString CDBEScript::GetValueOfVariable(const CString& name, int width, int keepText, int prototype)
{
    if (name.IsEmpty())
        return CString();
    // Tested before the literal case, which would otherwise print the letters SP.
    if (name.CompareNoCase(CString("SP")) == 0)
        return CStringEx::Space(width);
    if (name.GetAt(0) == TCHAR('#'))
        return GetEscSequence(name, keepText, prototype, width);
    if (name.GetAt(0) != TCHAR('@'))
        return name;
    const CString value = GetValue(name, width);
    if (!m_strCrystalReport.IsEmpty())
        m_pCrystalForm->SetValue(name, value);
    return value;
}

CString CDBEScript::GetValue(CString name, int width)
{
    if (width <= 0)
        return CString();
    const int index = FindVariable(name);
    if (index < 0)
        return CString();
    const VARIABLE_REC& rec = m_arrVariables[index];
    switch (rec.type) {
    case 1:
        return CStringEx::PadC(CStringEx::AllTrim(rec.value), width);
    case 2: {
        CString value = CStringEx::AllTrim(rec.value);
        // A number too long for its field keeps its right end: "12345" in width 3 gives "345".
        if (value.GetLength() > width)
            value = value.Right(width);
        return CStringEx::PadR(value, width);
    }
    default:
        return CStringEx::PadL(rec.value, width);
    }
}

// Changes only variables that the loaded lines use. FALSE means that the script has no such field,
// so there is nothing to print.
BOOL CDBEScript::SetValue(const CString& name, const CString& value, UINT type)
{
    const int index = FindVariable(name);
    if (index < 0)
        return FALSE;
    m_arrVariables[index].value = value;
    m_arrVariables[index].type = static_cast<int>(type);
    return TRUE;
}

CDBEScript::VARIABLE_REC CDBEScript::GetVariableInfo(const CString& name) const
{
    const int index = FindVariable(name);
    if (index >= 0)
        return m_arrVariables[index];
    VARIABLE_REC unknown;
    unknown.name = name;
    unknown.width = -1;
    return unknown;
}

// Empties values but keeps names, widths and types, so the table stays sorted and the fields keep
// their size.
void CDBEScript::ResetVariables()
{
    for (VARIABLE_REC& rec : m_arrVariables)
        rec.value.Empty();
}

CString CDBEScript::PrinterSequence(const CString& keyword, bool& matched)
{
    struct Toggle {
        const char* on;
        const char* off;
        CString (CPrtSetup::*get)(int) const;
    };
    static const Toggle toggles[] = {
        {"#CON", "#COFF", &CPrtSetup::GetCompressed},     {"#BON", "#BOFF", &CPrtSetup::GetEmphasized},
        {"#EON", "#EOFF", &CPrtSetup::GetElite},          {"#EXON", "#EXOFF", &CPrtSetup::GetExpanded},
        {"#UON", "#UOFF", &CPrtSetup::GetUnderline},      {"#ION", "#IOFF", &CPrtSetup::GetItalic},
        {"#NLQON", "#NLQOFF", &CPrtSetup::GetLetterQuality}, {"#OCRAON", "#OCRAOFF", &CPrtSetup::GetOCRA}};
    // Reported apart from the text, because a known keyword may have an empty sequence on this
    // printer. Judging by the text alone would send it on to the later lookups.
    matched = true;
    if (keyword.CompareNoCase(CString("#INIT")) == 0)
        return m_PrtSetup.GetSetup();
    for (const Toggle& t : toggles) {
        if (keyword.CompareNoCase(CString(t.on)) == 0)
            return (m_PrtSetup.*t.get)(1);
        if (keyword.CompareNoCase(CString(t.off)) == 0)
            return (m_PrtSetup.*t.get)(0);
    }
    if (keyword.CompareNoCase(CString("#FF")) == 0)
        return m_PrtSetup.GetFormFeed();
    if (keyword.CompareNoCase(CString("#BC")) == 0)
        return m_PrtSetup.GetBarcode();
    if (keyword.CompareNoCase(CString("#BCR")) == 0)
        return m_PrtSetup.GetBarcodeReadable();
    matched = false;
    return CString();
}

CString CDBEScript::GetEscSequence(const CString& keyword, int keepText, int prototype, int repeat)
{
    CString text;
    bool matched = false;
    if (keyword.CompareNoCase(CString("#PROTOTYPE")) == 0) {
        text = prototype ? CString(u"ΠΡΩΤΟΤΥΠΟ") : CString(u"ΑΝΤΙΓΡΑΦΟ");
        matched = true;
    } else {
        text = PrinterSequence(keyword, matched);
    }
    // Reached with matched set when the keyword is already resolved, so the first test ends the
    // search at once.
    for (const BoxChar& box : kBoxChars) {
        if (matched)
            break;
        if (keyword.CompareNoCase(CString(box.keyword)) == 0) {
            text = m_bGraphics ? CString(" ") : CString(QString(QChar(box.placeholder)));
            matched = true;
        }
    }
    if (!matched) {
        // Needs at least one character after #SQL. Any other unknown keyword prints as written
        // with keepText and vanishes without it.
        if (keyword.GetLength() > 4 && keyword.Left(4).CompareNoCase(CString("#SQL")) == 0)
            text = GetSqlCmdValue(keyword);
        else if (keepText)
            text = keyword;
    }
    // "#LH{10}" arrives as "#LH" with repeat 10 and gives ten placeholders, a rule ten columns
    // wide.
    return repeat >= 2 ? CStringEx::Replicate(text, repeat) : text;
}

CString CDBEScript::ReplaceRemoveBoxChar(CString text, int remove) const
{
    if (m_bGraphics)
        return text;
    for (const BoxChar& box : kBoxChars) {
        const char oem = static_cast<char>(box.oem);
        const CString replacement = remove ? CString(" ") : FromAnsi(&oem, 1);
        text.Replace(box.placeholder, replacement.GetAt(0));
    }
    return text;
}

CString CDBEScript::GetSqlCmdValue(CString token)
{
    CString query = token;
    query.Replace(CString("#SQL"), CString());
    // Tokens are split at blanks, so a query is written with # in their place:
    // "#SQLselect#NAME#from#T" becomes "select NAME from T".
    query.Replace(TCHAR('#'), TCHAR(' '));

    // Every "@NAME@" becomes the quoted list of the variable's value; an unclosed reference
    // stays as written.
    CString result;
    int pos = 0;
    while (pos < query.GetLength()) {
        const int at = query.Find(TCHAR('@'), pos);
        if (at < 0)
            break;
        const int close = query.Find(TCHAR('@'), at + 1);
        if (close < 0)
            break;
        // Takes the leading @ but not the closing one, since that is how names are stored:
        // "@CODE@" looks up "@CODE".
        const CString reference = query.Mid(at, close - at);
        // GetValue pads the value to 100 characters, so it is trimmed again before it is quoted.
        const CString literal = CStringEx::Cnv2IN(CStringEx::AllTrim(GetValue(reference, 100)));
        result += query.Mid(pos, at - pos) + literal;
        pos = close + 1;
    }
    result += query.Mid(pos);

    if (!m_pConnection)
        return CString();
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    // A failed lookup leaves its field empty and printing goes on.
    data.m_bShowErrors = FALSE;
    if (!data.ADOOpenRecordset(result) || data.ADOIsEOF())
        return CString();
    return data.GetStrField(0);
}
