// The document-form report's members, its run over the form's query and the variables it fills
// from each record.
#include "tvframelib/print/DBEPrint2Txt.h"

#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"
#include "tvframelib/data/ADOCommand.h"

IMPLEMENT_DYNCREATE(CDBEPrint2Txt, CPrint2Txt)

namespace {

// The form's records: a scrollable client-side recordset, moved to its first record.
constexpr CursorTypeEnum kFormCursor = adOpenKeyset;
constexpr CursorLocationEnum kFormCursorLocation = adUseClient;

CString Zeroed(CString text)
{
    text.Replace(CString(" "), CString("0"));
    return text;
}

} // namespace

CDBEPrint2Txt::CDBEPrint2Txt()
{
    m_bPrintRepHeader = FALSE;
    m_bPrintPageFooter = FALSE;
    m_nRepFooterLines = 0;
}

CDBEPrint2Txt::~CDBEPrint2Txt() { m_GenData.ADOCloseRecordset(); }

BOOL CDBEPrint2Txt::DoPreparePrint()
{
    CString* pictures[] = {&m_strPicDec0, &m_strPicDec1, &m_strPicDec2, &m_strPicDec3};
    for (UINT decimals = 0; decimals < 4; ++decimals)
        *pictures[decimals] = CStringEx::MakePicture(static_cast<UINT>(m_nLenPosot), decimals, CString("9"), CString(","), CString("."), 1);
    if (!InitDBEScript())
        return FALSE;
    return CPrint2Txt::DoPreparePrint();
}

BOOL CDBEPrint2Txt::InitDBEScript()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    return TRUE;
}

BOOL CDBEPrint2Txt::OpenFormQuery()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    if (!m_pConnection)
        return FALSE;
    if (m_arrFormParams.empty())
        return m_GenData.ADOOpenRecordset(m_strFormSQL, kFormCursor, kFormCursorLocation, adCmdText, TRUE);
    CADOCommand command(m_strFormSQL, adCmdText);
    command.SetConnection(m_pConnection);
    command.SetShowErrorMsg(m_GenData.m_bShowErrors);
    for (size_t i = 0; i < m_arrFormParams.size(); ++i)
        if (!command.AddParameter(CString(QStringLiteral("P%1").arg(i + 1)), adVariant, adParamInput, 0, m_arrFormParams[i]))
            return FALSE;
    if (!m_GenData.ADOOpenCommandRecordset(&command))
        return FALSE;
    if (!m_GenData.ADOIsEOF())
        m_GenData.ADOMoveFirst();
    return TRUE;
}

BOOL CDBEPrint2Txt::Print()
{
    if (m_strFormSQL.IsEmpty())
        return FALSE;
    m_nOutputMode = ID_PRINTOUT_EXPORT;
    InitGraphicsMode();
    if (!OpenFormQuery())
        return FALSE;
    if (m_GenData.ADOIsEOF()) {
        m_GenData.ADOCloseRecordset();
        m_bNothingPrinted = TRUE;
        return TRUE;
    }
    m_bLastLineCall = TRUE;
    BOOL result = FALSE;
    try {
        result = Execute(m_GenData.GetRecordsetPtr());
    } catch (...) {
        m_GenData.ADOCloseRecordset();
        throw;
    }
    m_GenData.ADOCloseRecordset();
    return result;
}

BOOL CDBEPrint2Txt::PrintLine(int bLast)
{
    if (bLast)
        return TRUE;
    m_nPageRecord = 1;
    m_nFormRecord = 1;
    m_nFormPage = 1;
    if (m_nDetailLines != 0) {
        if (!PrepareEmptyDetailLines() || !PrepareEmptyFooterLines())
            return FALSE;
        return PrintScript();
    }
    m_nRollStartFlag = 1;
    return PrintRollScript();
}

void CDBEPrint2Txt::InitGraphicsMode()
{
    if (!m_bGraphics || m_nDetailLines == 0)
        return;
    if (m_Script.m_strCrystalReport.IsEmpty()) {
        const int lines = m_nLinesPerPage;
        const int header = m_Script.GetSize(CDBEScript::HL);
        const int footer = m_Script.GetSize(CDBEScript::FL);
        if (m_bBufferPage) {
            // The prototype and the copy share the page: each gets half of what is left.
            m_nMainEmptyLines = 0;
            m_nXtraEmptyLines = lines % 2;
            int detail = lines - 2 * (m_nBottomLines + m_nTopLines) - 2 * header - 2 * footer;
            if (detail % 2 != 0) {
                --detail;
                m_nMainEmptyLines = 2;
            }
            m_nDetailLines = detail / 2;
        } else {
            m_nDetailLines = lines - m_nBottomLines - m_nTopLines - header - footer;
        }
    }
    m_nOutputMode = ID_PRINTOUT_GRAPHIC;
    if (!m_bBufferPage) {
        if (m_nBottomLines == 0)
            --m_nDetailLines;
        --m_nLinesPerPage;
    }
}

BOOL CDBEPrint2Txt::UpdateScriptValues(int bDetail)
{
    if (!UpdateConstScriptValues())
        return FALSE;
    const int fields = m_GenData.GetFieldCount();
    for (int i = 0; i < fields; ++i) {
        const CString name = m_GenData.GetFieldName(i);
        CString text;
        double number = 0;
        UINT kind = 0;
        switch (m_GenData.GetFieldType(i)) {
        case adDouble:
            number = m_GenData.GetDblField(name, 8);
            text = CStringEx::Transform(number, m_strPicAxia, 1, 1);
            text.Trim();
            kind = 2;
            break;
        case adDecimal:
        case adNumeric: {
            const long value = m_GenData.GetLongField(name);
            number = static_cast<double>(value);
            text.Format(CString("%ld"), value);
            kind = 2;
            break;
        }
        case adDBTimeStamp: {
            const CString date = m_GenData.GetDateAnsiField(name);
            if (date.CompareNoCase(CString("00000000")) != 0)
                text = m_Date.AnsiToDate(date);
            break;
        }
        default: text = m_GenData.GetStrField(name); break;
        }
        if (!UpdateCustomScriptValues(name, text, number, kind, bDetail))
            return FALSE;
        SetDBEValue(CString("@") + name, text, kind);
    }
    return UpdateCustomScriptValues(bDetail);
}

BOOL CDBEPrint2Txt::SetDBEValue(CString name, CString value, UINT type)
{
    const BOOL result = m_Script.SetValue(name, value, type);
    if (UseCopyScript())
        m_Script2.SetValue(name, value, type);
    if (m_bBuffers)
        m_Script3.SetValue(name, value, type);
    return result;
}

void CDBEPrint2Txt::SetDBECustPosotValue(CString name, double value)
{
    constexpr UINT kRight = 2;
    const CString pictures[] = {m_strPicDec0, m_strPicDec1, m_strPicDec2, m_strPicDec3};
    for (int decimals = 0; decimals < 4; ++decimals) {
        const CString text = CStringEx::Transform(value, pictures[decimals], 1, 1);
        SetDBEValue(name + CString(QStringLiteral("_DEC%1").arg(decimals)), text, kRight);
        SetDBEValue(name + CString(QStringLiteral("_ZDEC%1").arg(decimals)), Zeroed(text), kRight);
    }
    CTVMath math;
    const CString whole = CStringEx::Transform(math.GetIntOfDbl(value, 3), m_strPicDec0, 1, 1);
    SetDBEValue(name + CString("_INT"), whole, kRight);
    SetDBEValue(name + CString("_ZINT"), Zeroed(whole), kRight);
    const CString quantity = CStringEx::Transform(value, m_strPicPosot, 1, 1);
    SetDBEValue(name, quantity, kRight);
    SetDBEValue(name + CString("_Z"), Zeroed(quantity), kRight);
}
