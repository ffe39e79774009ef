// The grouped report's columns, layout and print sequence.
#include "tvframelib/print/Print2TxtEx.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Param.h"
#include "tvframelib/params/ParamsQuery.h"

#include <algorithm>
#include <functional>

// Creation by runtime class needs the default constructor. For an object of this class, the name
// registered here is also what CrystalRptColumn looks up as RUNTIME_CLASS, so a renamed class no
// longer finds its rows.
IMPLEMENT_DYNCREATE(CPrint2TxtEx, CPrint2Txt)

namespace {

// The alignment of a TV_USR_PRN_FLD row: "L" wins over "R", "R" over "C"; nothing known is left.
int AlignOf(const CString& text)
{
    if (text.Find(u'L') >= 0)
        return 0;
    if (text.Find(u'R') >= 0)
        return 2;
    if (text.Find(u'C') >= 0)
        return 1;
    return 0;
}

} // namespace

CPrint2TxtEx::GROUP_KEY& CPrint2TxtEx::GROUP_KEY::operator=(const GROUP_KEY& other)
{
    // Without this test, assigning a key to itself would empty the very list it is about to copy.
    if (this == &other)
        return *this;
    nCount = other.nCount;
    lstValues.RemoveAll();
    lstValues.AddTail(&other.lstValues);
    return *this;
}

CPrint2TxtEx::CPrint2TxtEx() = default;

CPrint2TxtEx::~CPrint2TxtEx()
{
    m_lstFldParams.RemoveAll();
    m_lstFields.RemoveAll();
    m_lstDictFields.RemoveAll();
    m_lstGroupFields.RemoveAll();
    m_lstHeaders.RemoveAll();
    m_lstFilters.RemoveAll();
}

// Only stores the call; Print reads it later, so this has to come first. Recordset numbers start
// at 1, and PrintEachRecordset treats number 1 specially.
void CPrint2TxtEx::InitCall(CString table, CString fields, CString groupFields)
{
    m_strTable = table;
    m_strFieldList = fields;
    m_strGroupFields = groupFields;
    m_nRecordset = 1;
}

// ---- print sequence ----

void CPrint2TxtEx::ResetLayout()
{
    // AppendColumns fills these lists only while they are empty, so a second print would keep the
    // old columns without this. m_lstFilters is left alone: filters added before Print survive
    // until InitHeaders places them.
    m_lstFields.RemoveAll();
    m_lstDictFields.RemoveAll();
    m_lstFldParams.RemoveAll();
    m_bLastLineCall = TRUE;
    m_bFirstRecord = TRUE;
    m_cntLine = COUNTERS_POS_AXI();
    m_cntTotals = COUNTERS_POS_AXI();
    m_bUnderlineTitle = TRUE;
    // Grouping is switched on again for each print, so a value set before Print is lost. Print
    // calls SetPrintVariables after this and before the flag is first tested.
    m_bGrouping = TRUE;
    m_lstHeaders.RemoveAll();
    m_strTitles1.Empty();
    m_strTitles2.Empty();
    m_strRule.Empty();
    m_keyCurrent = GROUP_KEY();
    m_keyPrevious = GROUP_KEY();
    ResetXLSColumns();   // InitHeaders registers the Excel columns anew
}

void CPrint2TxtEx::BuildPictures()
{
    m_nLenAxia = CTVSession::m_nPicLenAxia;
    m_nDecAxia = static_cast<int>(CTVSession::m_nPicDecAxia);
    m_nLenPosot = CTVSession::m_nPicLenPosot;
    m_nDecPosot = static_cast<int>(CTVSession::m_nPicDecPosot);
    m_nLenTimMon = CTVSession::m_nPicLenTimMon;
    m_nDecTimMon = static_cast<int>(CTVSession::m_nPicDecTimMon);
    m_nLenTimApo = 14;
    int decimals = 0;
    // A result of 0 means the parameter was read. Otherwise m_nDecTimApo keeps the value it
    // already had.
    if (m_GenData.GetFromSTDParam(CString("15DEC_TIM_APO"), decimals) == 0)
        m_nDecTimApo = decimals;
    const auto picture = [](int length, int dec) {
        // Negative lengths and decimals become 0 first, because the cast to UINT would turn -1
        // into 4294967295.
        return CStringEx::MakePicture(static_cast<UINT>(std::max(length, 0)), static_cast<UINT>(std::max(dec, 0)), CString("9"),
                                      CString(","), CString("."), TRUE);
    };
    m_strPicTimApo = picture(m_nLenTimApo, m_nDecTimApo);
    m_strPicAxia = picture(m_nLenAxia, m_nDecAxia);
    m_strPicPosot = picture(m_nLenPosot, m_nDecPosot);
    m_strPicTimMon = picture(m_nLenTimMon, m_nDecTimMon);
}

void CPrint2TxtEx::UseCompressedPrint(BOOL elite)
{
    // The setup string is built afresh from GetSetup instead of being added to, so a repeated call
    // does not pile up printer codes.
    m_strSetup = m_PrtSetup.GetSetup() + (elite ? m_PrtSetup.GetElite(1) : CString()) + m_PrtSetup.GetCompressed(1);
    m_strReset = m_PrtSetup.GetCompressed(0);
}

// The order matters. AppendColumns creates the column parameters, InitGroup and SetFieldParameters
// work on what it created, and InitHeaders turns the result into finished lines. A length or title
// changed after InitHeaders no longer reaches the rule, the title lines or the Excel columns.
BOOL CPrint2TxtEx::BuildLayout(const CString& table, const CString& fields)
{
    if (!AppendColumns(table, fields))
        return FALSE;
    if (m_bGrouping)
        InitGroup();
    SetFieldParameters();
    return InitHeaders();
}

// Runs layout first and data second: the columns, headers and line width are ready before the
// query is opened. A layout that fails therefore ends the print without touching the data.
BOOL CPrint2TxtEx::Print()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_nPage = 0;
    ResetLayout();
    BuildPictures();
    // Called after the reset and the pictures, so values set here are not overwritten by either.
    SetPrintVariables();
    if (!BuildLayout(m_strTable, m_strFieldList))
        return FALSE;
    InitSqlCommands();
    m_nLineWidth = m_strRule.GetLength();
    // The rule is as long as a full line, so its length decides the print. A line of 100 is
    // compressed in graphic output but not elsewhere, where compression starts at 136.
    // m_bCompressed forces it at any width.
    const BOOL compressed = m_nOutputMode == ID_PRINTOUT_GRAPHIC ? m_nLineWidth > 80 : m_nLineWidth >= 136;
    if (compressed || m_bCompressed)
        UseCompressedPrint(m_bElite);

    // A failed query and an empty result are handled alike: the recordset is closed, and
    // m_bWriteEmptyPage chooses between an empty page and FALSE.
    if (!LoadPrintData() || m_GenData.IsRecSetEmpty()) {
        m_GenData.ADOCloseRecordset();
        return m_bWriteEmptyPage ? WriteEmptyPage() : FALSE;
    }
    if (!CheckGroupFields()) {
        m_GenData.ADOCloseRecordset();
        return FALSE;
    }
    return PrintRecordsets();
}

// Needs the recordset that LoadPrintData opened, since the names are checked against its fields.
// The first missing one is named in a message and stops the print before any line is written.
BOOL CPrint2TxtEx::CheckGroupFields()
{
    if (!m_bGrouping)
        return TRUE;
    for (POSITION pos = m_lstGroupFields.GetHeadPosition(); pos;) {
        const CString field = m_lstGroupFields.GetNext(pos);
        if (m_GenData.IsFieldExist(field))
            continue;
        CString text;
        text.Format("Το πεδίο ομαδοποίησης %s δεν υπάρχει στα δεδομένα της εκτύπωσης.", field);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CPrint2TxtEx::PrintRecordsets()
{
    // Every recordset goes on in the one workbook, which is finished once after the last.
    HoldXLSFile();
    BOOL result = FALSE;
    try {
        result = PrintEachRecordset();
    } catch (...) {
        // The hold on the workbook must also end when printing throws; the exception then travels
        // on to the caller.
        ReleaseXLSFile();
        throw;
    }
    // A workbook that could not be finished makes the whole print fail, even if every recordset
    // was printed.
    if (!ReleaseXLSFile())
        result = FALSE;
    m_GenData.ADOCloseRecordset();
    // Back to the starting state, so the same object can print again without a new InitCall.
    m_nRecordset = 1;
    m_bFirstOpen = TRUE;
    return result;
}

// Prints the open recordset and, with m_bAllRecordsets, the ones after it. The result is that of
// the last Execute: a failure there ends the loop, while running out of recordsets keeps the
// earlier success.
BOOL CPrint2TxtEx::PrintEachRecordset()
{
    BOOL result = FALSE;
    _RecordsetPtr recordset = m_GenData.GetRecordsetPtr();
    for (;;) {
        // A refused first recordset ends the print with FALSE; a later one is only passed over.
        // The number goes up only after a successful Execute, so if the second of three is
        // refused, the third is also offered as number 2.
        if (InitRecordsetPrint(m_nRecordset)) {
            result = Execute(recordset);
            if (!result)
                break;
            ++m_nRecordset;
            m_bFirstOpen = FALSE;
        } else if (m_nRecordset == 1) {
            result = FALSE;
            break;
        }
        if (!m_bAllRecordsets)
            break;
        try {
            recordset = m_GenData.ADOGetNextRecordSet();
        } catch (const _com_error&) {
            AfxMessageBox(CString("error"), MB_OK);
            break;
        }
        // After the last result ADO returns no recordset, and a statement without rows gives a
        // closed one. Either ends the loop.
        if (!recordset || recordset->GetState() != adStateOpen)
            break;
        // The data is read through m_GenData, so it must hold the new recordset before the next
        // round starts.
        m_GenData.SetRecordsetPtr(recordset, FALSE);
    }
    return result;
}

// Prepares layout and printer setup only; no query is opened and nothing is written. Unlike Print
// it calls neither BuildPictures nor SetPrintVariables, so the pictures and settings already in
// the object apply.
BOOL CPrint2TxtEx::FormatPrint(CString table, CString fields, CString groupFields)
{
    InitCall(table, fields, groupFields);
    m_GenData.SetConnectionPtr(m_pConnection);
    ResetLayout();
    if (!BuildLayout(table, fields))
        return FALSE;
    m_strSetup = m_PrtSetup.GetSetup();
    // InitHeaders has already set m_nLineWidth from the finished rule.
    if (m_nLineWidth > 136)
        UseCompressedPrint(FALSE);
    return TRUE;
}

BOOL CPrint2TxtEx::LoadPrintData()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    // The lock type has to be set before the recordset is opened. With a client-side cursor ADO
    // supplies a static one, whatever cursor type is asked for.
    m_GenData.SetLockType(adLockReadOnly);
    return m_GenData.ADOOpenRecordset(m_strSQL, adOpenKeyset, adUseClient, adCmdText, TRUE);
}

// ---- columns ----

BOOL CPrint2TxtEx::AppendColumns(CString table, CString fields, CString dictFields)
{
    fields.Remove(u' ');
    dictFields.Remove(u' ');
    CStringList names, dictNames;
    CStringEx::GetKoma(fields, names, CString(","));
    CStringEx::GetKoma(dictFields, dictNames, CString(","));
    // Taken before the lists are filled. After ResetLayout it is 0, so the loop below starts at
    // the first dictionary name.
    const INT_PTR before = m_lstFields.GetCount();
    if (m_lstFields.IsEmpty())
        m_lstFields.AddTail(&names);
    if (m_lstDictFields.IsEmpty())
        m_lstDictFields.AddTail(&dictNames);

    CParam dictionary;
    dictionary.SetConnectionPtr(m_pConnection);
    if (!dictionary.OpenFields(table))
        return FALSE;
    // Parameters come from the dictionary names, not from m_lstFields. ParamLoadField finds a
    // position in m_lstFields and uses it in m_lstFldParams, so both lists must name the same
    // columns in the same order.
    if (m_lstFldParams.IsEmpty()) {
        for (POSITION pos = m_lstDictFields.FindIndex(before); pos;) {
            CString name = m_lstDictFields.GetNext(pos);
            name.Trim();
            FLDINFO info = dictionary.GetFieldInfo(name);
            // The name as the report asked for it is kept, because the exact lookups in FindParam
            // compare against it.
            info.strFldName = name;
            FLDPARAM fld = CopyFieldInfoFromZFields(info);
            // Totals and blank zeros start switched off; SetInTotals and SetEmptyOnZero turn them
            // on per column.
            fld.bInTotals = FALSE;
            fld.bEmptyOnZero = FALSE;
            m_lstFldParams.AddTail(fld);
        }
    }
    dictionary.CloseFields();
    return LoadUserPrnFields(table);
}

// Some values change their name on the way: strPrnLabel becomes strTitle and nFldLen becomes
// nLength. The layout measures columns by nLength, not by nWidth.
CPrint2TxtEx::FLDPARAM CPrint2TxtEx::CopyFieldInfoFromZFields(FLDINFO info)
{
    FLDPARAM fld;
    fld.strFldName = info.strFldName;
    fld.nFldType = info.nFldType;
    fld.nLength = info.nFldLen;
    fld.nDecimals = info.nFldDec;
    fld.strPrompt = info.strPrompt;
    fld.strTitle = info.strPrnLabel;
    fld.strLabel = info.strLabel;
    fld.strStatus = info.strStatus;
    fld.strToolTip = info.strToolTip;
    fld.nDescrMsgID = info.nMsgID;
    fld.strEditPicture = info.strEdtPicture;
    fld.strPrintPicture = info.strPrnPicture;
    fld.nWidth = info.nWidth;
    fld.bSortable = info.bSort;
    fld.bDefaultSort = info.bDefSort;
    fld.strComment = info.strComment;
    fld.nAlign = info.nAlign;
    fld.nColKey = info.nColKey;
    return fld;
}

// Lays the table's TV_USR_PRN_FLD rows over the dictionary values. No rows is a normal case and
// returns TRUE; a query that cannot be opened returns FALSE, which makes BuildLayout fail.
BOOL CPrint2TxtEx::LoadUserPrnFields(CString table)
{
    CGenData data;
    if (!tv::params::OpenBound(data, m_pConnection,
                               CString("SELECT FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR, PICTURE, ALIGN FROM dbo.TV_USR_PRN_FLD "
                                       "WHERE TABLENAME = ?"),
                               {_variant_t(table)}))
        return FALSE;
    for (; !data.ADOIsEOF(); data.ADOMoveNext()) {
        // Trailing blanks and letter case in FLDNAME do not matter. Rows for fields the report
        // does not print are skipped.
        FLDPARAM* fld = FindParam(CStringEx::RTrim(data.GetStrField(CString("FLDNAME"))), false);
        if (!fld)
            continue;
        // A row replaces these values as a whole, without testing for blanks: an empty PICTURE
        // clears the dictionary's picture. Values not set here, such as the tooltip and nWidth,
        // stay.
        fld->nFldType = data.GetIntField(CString("FLDTYPE"));
        fld->nLength = data.GetIntField(CString("FLDLEN"));
        fld->nDecimals = data.GetIntField(CString("FLDDEC"));
        const CString title = data.GetStrField(CString("PERIGR"));
        fld->strPrompt = title;
        fld->strTitle = title;
        fld->strLabel = title;
        const CString picture = data.GetStrField(CString("PICTURE"));
        fld->strEditPicture = picture;
        fld->strPrintPicture = picture;
        fld->nAlign = AlignOf(data.GetStrField(CString("ALIGN")));
    }
    data.ADOCloseRecordset();
    return TRUE;
}

// The pointer leads into the list itself, so changes through it take effect, and it is valid only
// until the list is emptied. With duplicate names the first wins.
CPrint2TxtEx::FLDPARAM* CPrint2TxtEx::FindParam(const CString& name, bool exact)
{
    for (POSITION pos = m_lstFldParams.GetHeadPosition(); pos;) {
        FLDPARAM& fld = m_lstFldParams.GetNext(pos);
        if (exact ? fld.strFldName == name : fld.strFldName.CompareNoCase(name) == 0)
            return &fld;
    }
    return nullptr;
}

// Returns a copy, so changing it does not change the report; the Set methods do that. An unknown
// field gives a default-built FLDPARAM.
CPrint2TxtEx::FLDPARAM CPrint2TxtEx::ParamLoadField(CString field)
{
    const int position = GetFieldPosition(field);
    if (position < 0)
        return FLDPARAM();
    const POSITION pos = m_lstFldParams.FindIndex(position);
    return pos ? m_lstFldParams.GetAt(pos) : FLDPARAM();
}

namespace {

int PositionNoCase(const CStringList& list, const CString& name)
{
    int index = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++index)
        if (list.GetNext(pos).CompareNoCase(name) == 0)
            return index;
    return -1;
}

} // namespace

int CPrint2TxtEx::GetFieldPosition(CString field) { return PositionNoCase(m_lstFields, field); }

int CPrint2TxtEx::GetGroupFieldPosition(CString field) { return PositionNoCase(m_lstGroupFields, field); }

// fld may be null when the caller only wants to know whether the column exists.
BOOL CPrint2TxtEx::GetFieldParameters(CString name, FLDPARAM* fld)
{
    const FLDPARAM* found = FindParam(name, true);
    if (!found)
        return FALSE;
    if (fld)
        *fld = *found;
    return TRUE;
}

// All the Set methods come through here. They need the parameters AppendColumns creates and must
// run before InitHeaders, which makes SetFieldParameters the fitting place. FALSE means no such
// column, and the change is lost. SetLength, SetType, SetAlign and SetEmptyOnZero want the name in
// its exact case; SetMask, SetTitle, SetVisible and SetInTotals do not.
BOOL CPrint2TxtEx::UpdateParam(const CString& name, bool exact, const std::function<void(FLDPARAM&)>& apply)
{
    FLDPARAM* fld = FindParam(name, exact);
    if (!fld)
        return FALSE;
    apply(*fld);
    return TRUE;
}

BOOL CPrint2TxtEx::SetLength(CString name, int length)
{
    return UpdateParam(name, true, [&](FLDPARAM& fld) { fld.nLength = length; });
}

BOOL CPrint2TxtEx::SetType(CString name, eFLDType type)
{
    return UpdateParam(name, true, [&](FLDPARAM& fld) { fld.nFldType = type; });
}

BOOL CPrint2TxtEx::SetAlign(CString name, unsigned align)
{
    return UpdateParam(name, true, [&](FLDPARAM& fld) { fld.nAlign = static_cast<int>(align); });
}

BOOL CPrint2TxtEx::SetEmptyOnZero(CString name, int empty)
{
    return UpdateParam(name, true, [&](FLDPARAM& fld) { fld.bEmptyOnZero = empty; });
}

BOOL CPrint2TxtEx::SetMask(CString name, CString picture)
{
    return UpdateParam(name, false, [&](FLDPARAM& fld) { fld.strPrintPicture = picture; });
}

BOOL CPrint2TxtEx::SetTitle(CString name, CString title)
{
    return UpdateParam(name, false, [&](FLDPARAM& fld) { fld.strTitle = title; });
}

BOOL CPrint2TxtEx::SetVisible(CString name, int visible)
{
    return UpdateParam(name, false, [&](FLDPARAM& fld) { fld.bVisible = visible; });
}

BOOL CPrint2TxtEx::SetInTotals(CString name, int inTotals)
{
    return UpdateParam(name, false, [&](FLDPARAM& fld) { fld.bInTotals = inTotals; });
}

// Counts one separator per column, the last included: lengths 10 and 5 give 17. Hidden columns are
// counted as well.
int CPrint2TxtEx::GetFieldsLen()
{
    int length = 0;
    for (POSITION pos = m_lstFldParams.GetHeadPosition(); pos;)
        length += m_lstFldParams.GetNext(pos).nLength + 1;
    return length;
}

// Sets fixed defaults first and then overwrites what it can read, so a missing parameter or row
// leaves a usable value. The result is TRUE in every case and says nothing about what was found.
BOOL CPrint2TxtEx::GetPicLenDec()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_nLenAxia = m_nLenPosot = m_nLenTimMon = 14;
    m_nDecAxia = 2;
    m_nDecPosot = 3;
    m_nDecTimMon = 4;
    int decimals = 0;
    if (m_GenData.GetFromSTDParam(CString("15DEC_POS_APO"), decimals) == 0)
        m_nDecPosot = decimals;
    CString currency;
    if (m_GenData.GetFromSTDParam(CString("99DEF_KOD_NOM"), currency) != 0)
        return TRUE;
    CGenData data;
    // A failed lookup stays silent here, since the defaults of 2 and 4 decimals already stand.
    data.m_bShowErrors = FALSE;
    if (tv::params::OpenBound(data, m_pConnection,
                              CString("SELECT DEKAD_AXIA, DEKAD_TIM_MON FROM dbo.PP_XEN_NOM WHERE KPP_XEN_NOM = ?"),
                              {_variant_t(CStringEx::RTrim(currency))}) &&
        !data.ADOIsEOF()) {
        m_nDecAxia = data.GetIntField(CString("DEKAD_AXIA"));
        m_nDecTimMon = data.GetIntField(CString("DEKAD_TIM_MON"));
    }
    data.ADOCloseRecordset();
    return TRUE;
}

// ---- layout ----

void CPrint2TxtEx::JoinColumn(CString& line, const CString& piece, int width)
{
    // Excel cuts a line into cells by the registered columns, and a column of no width has
    // none: its separator would move every later cell one character to the left.
    if (m_bXLSOutput && width <= 0)
        return;
    // An empty line marks the first column, which gets no separator. Outside Excel, a first column
    // of width 0 leaves the line empty, so the next one also starts without a separator.
    if (line.IsEmpty())
        line = piece;
    else
        line += AddColumn(piece, TRUE, CString(" "));
}

short CPrint2TxtEx::XLSValueType(int fieldType)
{
    // The Excel writer fills cells of numbers (5) and texts (7, 200) only; every other type is
    // printed as text here, so its cells are texts too.
    return static_cast<short>(fieldType == FLD_DOUBLE || fieldType == FLD_DATE ? fieldType : FLD_TEXT);
}

BOOL CPrint2TxtEx::InitHeaders()
{
    if (m_lstFldParams.IsEmpty())
        return FALSE;
    // The messages must be loaded before message 101 can serve as the title. It is used only when
    // CreateMainHeaders added no header of its own.
    m_GenData.LoadMsgs(CString(), m_strTable);
    CreateMainHeaders();
    if (m_lstHeaders.IsEmpty())
        m_lstHeaders.AddTail(m_GenData.GetMessageStr(101, CString()).strPrompt);

    // One title with a line break is enough to give all columns a second title line.
    bool twoLines = false;
    for (POSITION pos = m_lstFldParams.GetHeadPosition(); pos && !twoLines;)
        twoLines = m_lstFldParams.GetNext(pos).strTitle.Find(u'\n') >= 0;

    for (POSITION pos = m_lstFldParams.GetHeadPosition(); pos;) {
        const FLDPARAM& fld = m_lstFldParams.GetNext(pos);
        const int length = fld.nLength;
        const int lineBreak = fld.strTitle.Find(u'\n');
        // With length 7, "Net\nvalue" puts "Net" in the first title line and "value" in the
        // second, each padded to 7. A title without a break gets 7 blanks in the second line,
        // which keeps the columns below each other.
        const CString title = CStringEx::PadC(twoLines && lineBreak >= 0 ? fld.strTitle.Left(lineBreak) : fld.strTitle, length);
        // Rule, titles and Excel columns are built in one pass from the same length, so they stay
        // in step. A padded title is empty only at width 0, the case JoinColumn also leaves out
        // for Excel.
        JoinColumn(m_strRule, CStringEx::Replicate(CString("-"), length), length);
        JoinColumn(m_strTitles1, title, length);
        if (twoLines)
            JoinColumn(m_strTitles2, lineBreak >= 0 ? CStringEx::PadC(fld.strTitle.Mid(lineBreak + 1), length) : CStringEx::Space(length),
                       length);
        // AddXLSColumn does nothing unless the output goes to Excel, which InitPrtSetup has
        // already decided by now (DoPreparePrint runs it before Print).
        if (!title.IsEmpty())
            AddXLSColumn(length, static_cast<UINT>(fld.nAlign), XLSValueType(fld.nFldType), XLSNumberFormat(fld.strPrintPicture));
    }
    m_nLineWidth = m_strRule.GetLength();
    // The filters are packed to the line width, so this has to wait until the rule is complete.
    // They follow the main headers.
    if (!m_lstFilters.IsEmpty()) {
        FiltersInLines(m_lstFilters, m_nLineWidth);
        m_lstHeaders.AddTail(&m_lstFilters);
    }
    return TRUE;
}

// m_nXLSLineType is set ahead of each WriteLine to describe the line about to be written: 0 for
// the first header, 2 for further ones, 4 for rules, 1 for column titles, 3 for the blank line. It
// is left at 3 for the lines after the header. A failed write stops the header at once.
BOOL CPrint2TxtEx::PrintPageHeader()
{
    if (m_bStdHeader && !PrintStandardPageHeader())
        return FALSE;
    bool first = true;
    for (POSITION pos = m_lstHeaders.GetHeadPosition(); pos;) {
        const CString line = m_lstHeaders.GetNext(pos);
        m_nXLSLineType = first ? 0 : 2;
        if (!WriteLine(CStringEx::PadC(line, m_nLineWidth)))
            return FALSE;
        if (first && m_bUnderlineTitle) {
            // The underline is as long as the title itself and padded the same way, so it sits
            // right under it.
            m_strTitleRule = CStringEx::PadC(CStringEx::Replicate(CString("="), line.GetLength()), m_nLineWidth);
            m_nXLSLineType = 4;
            if (!WriteLine(m_strTitleRule))
                return FALSE;
        }
        first = false;
    }
    if (m_bXLSOutput) {
        m_nXLSLineType = 3;
        if (!WriteLine(CString()))
            return FALSE;
    }
    // The rows hold references, not copies. The address test below depends on that: with copies it
    // would never recognise m_strTitles2, and an empty second title line would be printed.
    const struct {
        const CString& text;
        int kind;
    } rows[] = {{m_strRule, 4}, {m_strTitles1, 1}, {m_strTitles2, 1}, {m_strRule, 4}};
    for (const auto& row : rows) {
        if (&row.text == &m_strTitles2 && row.text.IsEmpty())
            continue;
        m_nXLSLineType = row.kind;
        if (!WriteLine(row.text))
            return FALSE;
    }
    m_nXLSLineType = 3;
    return TRUE;
}

void CPrint2TxtEx::AddStringToList(CStringList& list, CString text, int width)
{
    if (!list.IsEmpty()) {
        CString& last = list.GetTail();
        // 5 is the length of " --- ". At width 40, a last line of 20 takes a text of 15, making
        // exactly 40, while a text of 16 starts a new line. A text longer than the width is not
        // cut.
        if (width >= last.GetLength() + text.GetLength() + 5) {
            last += CString(" --- ") + text;
            return;
        }
    }
    list.AddTail(text);
}

// Rebuilds the list in place, keeping the order of the texts. They are copied out first because
// the list is emptied before it is filled again.
void CPrint2TxtEx::FiltersInLines(CStringList& list, int width)
{
    CStringList texts;
    texts.AddTail(&list);
    list.RemoveAll();
    for (POSITION pos = texts.GetHeadPosition(); pos;)
        AddStringToList(list, texts.GetNext(pos), width);
}
