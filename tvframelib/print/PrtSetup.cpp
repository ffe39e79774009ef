// Selection of a printer definition and its control sequences.
#include "tvframelib/print/PrtSetup.h"

#include "tvframelib/data/TVSession.h"

const PRTSETUP_REC* CPrtSetup::Find(const CString& code)
{
    // A binary search of the session's table, ordered by ComparePrtSetup.
    const auto& table = CTVSession::m_saPrtSetup;
    PRTSETUP_REC key;
    key.KPP_PRN = code;
    INT_PTR low = 0;
    INT_PTR high = table.GetSize() - 1;
    while (low <= high) {
        const INT_PTR middle = low + (high - low) / 2;
        const int order = CTVSession::ComparePrtSetup(table.GetAt(middle), key);
        if (order == 0)
            return &table.GetAt(middle);
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

void CPrtSetup::Initialization(const CString& code)
{
    const CString barcode = m_strBarcode;
    const CString readable = m_strBarcodeReadable;
    Fill(PRTSETUP_REC());
    m_strBarcode = barcode;
    m_strBarcodeReadable = readable;
    if (const PRTSETUP_REC* rec = Find(code)) {
        m_rec = *rec;
        Fill(*rec);
    }
}

void CPrtSetup::Fill(const PRTSETUP_REC& r)
{
    m_nRevLF = r.REV_L_F;
    m_nFwdLF = r.FWD_L_F;
    m_nLargeT = r.LARG_M_T;
    m_nLargeB = r.LARG_M_B;
    m_nSmallT = r.SMAL_M_T;
    m_nSmallB = r.SMAL_M_B;
    m_strBackLine = r.BAC_LIN;
    m_strFwdLine = r.FWD_LIN;
    m_strNlqOn = r.NLQ_ON;
    m_strNlqOff = r.NLQ_OFF;
    m_strEmpOn = r.EMP_ON;
    m_strEmpOff = r.EMP_OFF;
    m_strDubOn = r.DUB_ON;
    m_strDubOff = r.DUB_OFF;
    m_strEliOn = r.ELI_ON;
    m_strEliOff = r.ELI_OFF;
    m_strComOn = r.COM_ON;
    m_strComOff = r.COM_OFF;
    m_strExpOn = r.EXP_ON;
    m_strExpOff = r.EXP_OFF;
    m_strUndOn = r.UND_ON;
    m_strUndOff = r.UND_OFF;
    m_strItaOn = r.ITA_ON;
    m_strItaOff = r.ITA_OFF;
    m_strPageLength = r.PAG_LEN;
    m_strLineSpacing = r.LIN_SPA;
    m_strFormFeed = r.FOR_FEE;
    m_strTopMargin = r.TOP_MAR;
    m_strBottomMargin = r.BOT_MAR;
    m_strLeftMargin = r.LEF_MAR;
    m_strRightMargin = r.RIG_MAR;
    m_strClearMargin = r.CLE_MAR;
    m_strLin18On = r.LIN18_ON;
    m_strLin18Off = r.LIN18_OFF;
    m_strOcraOn = r.OCRA_ON;
    m_strOcraOff = r.OCRA_OFF;
    m_strSetup = r.SETUP;
    m_strReset = r.RESET_FLAG;
}

CString CPrtSetup::GetPrnName(const CString& code)
{
    const PRTSETUP_REC* rec = Find(code);
    if (!rec)
        return CString();
    m_rec = *rec;
    return rec->ONO_EKT;
}

CString CPrtSetup::GetFormFeed()
{
    m_strFormFeed = CString(u'\f');
    return m_strFormFeed;
}

CString CPrtSetup::Movement(const CString& sequence, int n)
{
    CString run;
    if (n <= 0 || sequence.IsEmpty())
        return run;
    while (n > 0) {
        const int step = n > 180 ? 180 : n;
        run += sequence; // the count byte is the 1253 character of its value
        run += FromAnsi(QByteArray(1, static_cast<char>(step)));
        n -= step;
    }
    return run;
}

CString CPrtSetup::StrToAsc(const CString& text)
{
    const QByteArray bytes = ToAnsi(text);
    QStringList codes;
    for (const char byte : bytes)
        codes << QString::number(static_cast<signed char>(byte));
    return CString(codes.join(u','));
}

CString CPrtSetup::AscToStr(const CString& text)
{
    if (text.IsEmpty())
        return CString();
    QByteArray bytes;
    for (const QString& piece : QString(text).split(u',')) {
        int i = 0;
        while (i < piece.size() && piece[i] == u' ')
            ++i;
        bool negative = false;
        if (i < piece.size() && (piece[i] == u'-' || piece[i] == u'+'))
            negative = piece[i++] == u'-';
        int value = 0;
        while (i < piece.size() && piece[i].isDigit())
            value = value * 10 + piece[i++].digitValue();
        bytes.append(static_cast<char>(negative ? -value : value));
    }
    return FromAnsi(bytes);
}
