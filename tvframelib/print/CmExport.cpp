#include "tvframelib/print/CmExport.h"

#include "tvframelib/core/StringEx.h"
#include "tvframelib/params/ParamsQuery.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

constexpr int kXlsLines = 65535;
constexpr int kLineWidth = 8192;
constexpr DWORD kCreatePrompt = 0x2000;
const char* const kQueryError = "Σφάλμα κατά τη δημιουργία του ερωτήματος !";

const char* const kHeadColumns =
    "REP_PERIGR, FL_INP_OUT, FILE_NAME, SP_NAME, FILE_DELIMITED, FL_DOS_FORMAT, TABLE_NAME, FL_REL_TABLES, FL_TYPE, "
    "EXT_PRG_CALL, FREE_TEXT, FL_USE_LUTIME, LU_TIME";
const char* const kLineColumns =
    "REP_CODE, TABLE_NAME, FIELD_NAME, CALC_FIELD, SEIRA_TAX, COL_LENGTH, COL_JUSTIFY, DEF_VALUE, FL_NUMERIC, MASK, "
    "RN_TV_REP_LINES, FL_DOS_FORMAT, FILTER_CONDTN, AGGREGATE_FN, FL_GROUP_BY, ORDER_BY_SEQ, COL_TYPE, FL_IMP_EXP";

BOOL IsType(const CString& type, const char* value) { return type == CString(value) ? TRUE : FALSE; }

} // namespace

CCmExport::CCmExport()
{
    m_bLastLineCall = TRUE;
    m_mapLines.InitHashTable(17);
    m_arrOrder.SetCompareFunction(&CCmExport::CompareCmExportFnOrder);
    m_arrTables.resize(kMaxRelTables);
}

CCmExport::~CCmExport() = default;

BOOL CCmExport::InitCall(CString code)
{
    m_Head.REP_CODE = code;
    return TRUE;
}

void CCmExport::SetFileName(CString file)
{
    m_strFileName = file;
    m_strCallerFile = file;
    m_bFileByCaller = TRUE;
}

void CCmExport::SetUserCode(CString userCode) { m_Head.USR_CODE = userCode; }

int CCmExport::CompareCmExportFnOrder(const TV_REP_ORDER& a, const TV_REP_ORDER& b)
{
    return a.nSeq < b.nSeq ? -1 : a.nSeq > b.nSeq ? 1 : 0;
}

// ---- the definition ----

BOOL CCmExport::LoadFields(CString code)
{
    m_mapLines.RemoveAll();
    m_lstKeys.RemoveAll();
    m_strLoadedCode = code;
    CGenData data;
    data.m_bShowErrors = FALSE;
    if (!tv::office::OpenHeaderRow(data, m_pConnection, CString(kHeadColumns), code))
        return FALSE;
    tv::office::ReadHeaderCommon(data, m_Head);
    m_Head.bRelTables = tv::office::IsYesText(data.GetStrField(CString("FL_REL_TABLES")));
    m_Head.bOEM = tv::office::IsYesText(data.GetStrField(CString("FL_DOS_FORMAT")));
    m_Head.bUseLUTime = tv::office::IsYesText(data.GetStrField(CString("FL_USE_LUTIME")));
    m_Head.LU_TIME = data.GetDateField(CString("LU_TIME"));
    if (m_bFileByCaller)
        m_Head.FILE_NAME = m_strCallerFile;
    m_Head.FL_TYPE = CStringEx::RTrim(m_Head.FL_TYPE);
    if (m_Head.FL_TYPE.IsEmpty())
        m_Head.FL_TYPE = CString("0");
    data.ADOCloseRecordset();

    if (!tv::office::OpenLineRows(data, m_pConnection, CString(kLineColumns), code))
        return FALSE;
    while (!data.ADOIsEOF()) {
        TV_REP_LINE line;
        tv::office::ApplyLineCommon(tv::office::ReadLineCommon(data), line);
        line.strTableName = data.GetStrField(CString("TABLE_NAME"));
        line.strCalcField = data.GetStrField(CString("CALC_FIELD"));
        line.strFilter = data.GetStrField(CString("FILTER_CONDTN"));
        line.strAggregate = data.GetStrField(CString("AGGREGATE_FN"));
        line.bGroupBy = tv::office::IsYesText(data.GetStrField(CString("FL_GROUP_BY")));
        line.strOrderBy = data.GetStrField(CString("ORDER_BY_SEQ"));
        line.nColType = data.GetIntField(CString("COL_TYPE"));
        line.bInclude = CStringEx::AllTrim(data.GetStrField(CString("FL_IMP_EXP"))) == CString("0") ? FALSE : TRUE;
        m_mapLines.SetAt(line.dKey, line);
        m_lstKeys.AddTail(tv::office::LineKeyText(line.dKey));
        data.ADOMoveNext();
    }
    data.ADOCloseRecordset();
    return TRUE;
}

void CCmExport::ForEachLine(const std::function<bool(TV_REP_LINE&)>& visit)
{
    POSITION pos = m_lstKeys.GetHeadPosition();
    while (pos) {
        const CString& keyText = m_lstKeys.GetNext(pos);
        bool ok = false;
        const double key = static_cast<const QString&>(keyText).toDouble(&ok);
        auto* pair = ok ? m_mapLines.PLookup(key) : nullptr;
        if (!pair)
            continue;
        m_CurLine = pair->value;
        if (!visit(pair->value))
            return;
    }
}

// ---- the run ----

BOOL CCmExport::Export()
{
    if (!LoadFields(m_Head.REP_CODE)) {
        m_strSPArgs.Empty();
        return FALSE;
    }
    const CString file = CStringEx::LTrim(m_Head.FILE_NAME);
    if (file.IsEmpty())
        return FALSE;
    m_strFileName = file;
    if (CStringEx::RTrim(file).CompareNoCase(CString("?")) == 0) {
        CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | kCreatePrompt | OFN_HIDEREADONLY, nullptr);
        if (dialog.DoModal() != IDOK)
            return FALSE;
        m_strFileName = dialog.GetPathName();
    }
    if (CStringEx::AllTrim(m_Head.SP_NAME).IsEmpty()) {
        CString statement;
        if (!PrepGetTable(statement) || statement.IsEmpty()) {
            AfxMessageBox(CString(kQueryError), MB_ICONERROR);
            return FALSE;
        }
        m_strSQL = statement;
    }
    BOOL result = TRUE;
    if (IsType(m_Head.FL_TYPE, "0") || IsType(m_Head.FL_TYPE, "1"))
        result = Print();
    else if (IsType(m_Head.FL_TYPE, "2"))
        result = XLSOut();
    else if (IsType(m_Head.FL_TYPE, "3"))
        result = HTMLOut();
    if (result)
        result = SaveLUTime(m_Head.REP_CODE);
    m_strSPArgs.Empty();
    return result;
}

BOOL CCmExport::SaveLUTime(CString code)
{
    return tv::params::ExecBound(m_pConnection, CString("UPDATE dbo.TV_REP_HEAD SET LU_TIME = GETDATE() WHERE REP_CODE = ?"), {_variant_t(code)});
}

// The rows take the engine's Excel road. The switch is set back afterwards, so that a later text
// or XML export of the same object writes its file again.
BOOL CCmExport::XLSOut()
{
    m_bXLSOutput = TRUE;
    const BOOL result = Print();
    m_bXLSOutput = FALSE;
    return result;
}

// No HTML writer: the type is accepted and fails without a message.
BOOL CCmExport::HTMLOut() { return FALSE; }

BOOL CCmExport::ExecSQLCmd(CGenData& data, CString statement)
{
    if (!data.ADOOpenRecordset(statement, adOpenStatic, adUseClient, adCmdText))
        return FALSE;
    m_bNoData = !tv::office::HasRows(data);
    return !m_bNoData;
}

BOOL CCmExport::ExecSP(CGenData& data)
{
    const CString procedure = CStringEx::AllTrim(m_Head.SP_NAME);
    if (!tv::office::IsSqlProcedureName(procedure))
        return FALSE;
    CString command = procedure;
    if (!m_strSPArgs.IsEmpty())
        command.Format("%s (%s)", procedure, m_strSPArgs);
    if (!data.ADOOpenCommandRecordsetSP(command))
        return FALSE;
    m_bNoData = !tv::office::HasRows(data);
    return !m_bNoData;
}

void CCmExport::AddXLSColumns()
{
    UINT previousAlign = 0;
    ForEachLine([&](TV_REP_LINE& line) {
        if (!line.bInclude)
            return true;
        const CString justify = line.strJustify.Left(1);
        const UINT align = justify == CString("L") ? 0 : justify == CString("C") ? 1 : justify == CString("R") ? 2 : previousAlign;
        previousAlign = align;
        // A number column carries its mask: the Excel writer reads the value back through it,
        // thousands separators included ("1,234.75"), which a column without one would write as 0.
        AddXLSColumn(XLSWidth(line), align, static_cast<short>(line.bNumeric ? adDouble : adVarChar),
                     line.bNumeric ? line.strMask : CString());
        return true;
    });
}

BOOL CCmExport::Print()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.m_bShowErrors = FALSE;
    // An unpaged file: no headers, footers or form feeds.
    m_bPrintPageHeader = m_bPrintPageFooter = m_bPrintRepHeader = m_bPrintRepFooter = FALSE;
    m_nRepHeadLines = m_nPageHeadLines = m_nPageFooterLines = m_nRepFooterLines = 0;
    m_nOutputMode = ID_PRINTOUT_EXPORT;
    m_bFormFeed = FALSE;
    m_nLineWidth = kLineWidth;
    m_bOEM = m_Head.bOEM;
    const BOOL excel = IsType(m_Head.FL_TYPE, "2");
    if (IsType(m_Head.FL_TYPE, "1")) {
        m_bLastLineCall = FALSE;
        m_bOEM = FALSE;  // UTF-8 lines are written as their bytes
    }
    if (excel) {
        m_bPrintRepHeader = TRUE;
        XLS_SetFileExport(TRUE);
        XLS_ShowColumnHeaders(m_Head.bColTitles);
        m_bExcelPreview = FALSE;
        m_bXnfFile = FALSE;
        m_nLinesPerPage = kXlsLines;
    }
    m_bNoData = FALSE;
    const BOOL opened = CStringEx::AllTrim(m_Head.SP_NAME).IsEmpty() && !CStringEx::AllTrim(m_Head.TABLE_NAME).IsEmpty()
                            ? ExecSQLCmd(m_GenData, m_strSQL)
                            : ExecSP(m_GenData);
    if (!opened) {
        m_GenData.ADOCloseRecordset();
        if (m_bWriteEmptyPage)
            WriteEmptyPage();
        return FALSE;
    }
    // The Excel writer does not report a workbook it could not save: the old file goes first, so
    // that the workbook is known to be written only when its file is there afterwards.
    const QString workbook = excel ? tv::NativePath(m_strFileName) : QString();
    if (excel && QFileInfo::exists(workbook) && !QFile::remove(workbook)) {
        m_GenData.ADOCloseRecordset();
        return FALSE;
    }
    if (excel) {
        // Each run registers its own columns (one object may export more than once).
        ResetXLSColumns();
        AddXLSColumns();
    }
    BOOL result = Execute(m_GenData.GetRecordsetPtr());
    m_GenData.ADOCloseRecordset();
    if (excel && result && !QFileInfo::exists(workbook))
        result = FALSE;
    return result;
}

BOOL CCmExport::WriteExportLine(const CString& line) { return WriteLine(line, CString(), TRUE, CString(), TRUE, TRUE); }

BOOL CCmExport::PrintLine(int lastCall)
{
    if (lastCall)
        return TRUE;
    if (m_bStop)
        return FALSE;
    if (IsType(m_Head.FL_TYPE, "1"))
        return XMLOut();
    const BOOL excel = IsType(m_Head.FL_TYPE, "2");
    BOOL first = TRUE;
    CString text;
    ForEachLine([&](TV_REP_LINE& line) {
        if (line.bInclude) {
            if (excel)
                FormatXLSLine(&line, first, text);
            else
                FormatLine(&line, first, text);
        }
        return true;
    });
    if (!WriteExportLine(text))
        return FALSE;
    ++m_nRecsExported;
    return TRUE;
}

BOOL CCmExport::PrintReportHeader()
{
    if (!IsType(m_Head.FL_TYPE, "2"))
        return TRUE;
    m_nXLSLineType = 1;
    CString text;
    if (m_Head.bColTitles) {
        BOOL first = TRUE;
        ForEachLine([&](TV_REP_LINE& line) {
            if (!line.bInclude)
                return true;
            const CString title = CStringEx::PadL(line.strFieldName, XLSWidth(line));
            text += first ? title : AddColumn(title, 1, CString(" "));
            first = FALSE;
            return true;
        });
    }
    const BOOL written = WriteExportLine(text);
    m_nXLSLineType = 3;
    return written;
}

// ---- columns ----

CString CCmExport::ColumnValue(TV_REP_LINE& line, BOOL)
{
    if (!line.strDefValue.IsEmpty()) {
        CString value = line.strDefValue;
        value.Replace(CString("\""), CString());
        return value;
    }
    if (line.bNumeric)
        return CStringEx::AllTrim(CStringEx::Transform(m_GenData.GetDblField(line.strFieldName, 8), line.strMask, 1, 1));
    return m_GenData.GetStrField(line.strFieldName, 0);
}

void CCmExport::FormatLine(TV_REP_LINE* line, BOOL& first, CString& text)
{
    const CString value = ColumnValue(*line, TRUE);
    const CString justify = line->strJustify.Left(1);
    CString column;
    if (justify == CString("C"))
        column = CStringEx::PadC(value, line->nWidth);
    else if (justify == CString("L"))
        column = CStringEx::PadL(value, line->nWidth);
    else if (justify == CString("R"))
        column = CStringEx::PadR(value, line->nWidth);
    if (first) {
        text += column;
        first = FALSE;
        return;
    }
    text += m_Head.FILE_DELIMITED + column;
}

int CCmExport::XLSWidth(const TV_REP_LINE& line) const
{
    if (m_Head.bColTitles && line.strFieldName.GetLength() > line.nWidth)
        return line.strFieldName.GetLength();
    return line.nWidth;
}

void CCmExport::FormatXLSLine(TV_REP_LINE* line, BOOL& first, CString& text)
{
    const CString column = CStringEx::PadL(ColumnValue(*line, FALSE), XLSWidth(*line));
    text += first ? column : AddColumn(column, 1, CString(" "));
    first = FALSE;
}
