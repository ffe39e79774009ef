// Selection of a printer definition and its control sequences.
#include "tvframelib/print/PrtSetup.h"

#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/print/PrinterFields.h"

#include <algorithm>
#include <utility>

// Turns a printer code into the control sequences of that printer. InitArrayPrtSetup loads the
// PRTSETUP rows into the session's shared table and sorts them with ComparePrtSetup, the order the
// binary search here depends on. Initialization copies the found record into the selected members,
// which the getters hand out. InitForGraphics then overwrites part of them with one-byte mode
// codes, so it has to run after Initialization, whose Fill would put the record's sequences back.
// A static initializer at load time offers the table loader to the session services.
const PRTSETUP_REC* CPrtSetup::Find(const CString& code)
{
    // A binary search of the session's table, ordered by ComparePrtSetup.
    const auto& table = CTVSession::m_saPrtSetup;
    // ComparePrtSetup takes two records, so the code is wrapped in one whose other fields keep
    // their defaults.
    PRTSETUP_REC key;
    key.KPP_PRN = code;
    INT_PTR low = 0;
    INT_PTR high = table.GetSize() - 1;
    // With 5 rows the search starts at index 2; a negative order moves low to 3 and the next probe
    // is 3. An empty table starts with high at -1 and skips the loop.
    while (low <= high) {
        const INT_PTR middle = low + (high - low) / 2;
        const int order = CTVSession::ComparePrtSetup(table.GetAt(middle), key);
        // The pointer leads into the session's own table and does not outlive a reload, so callers
        // copy the record at once.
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
    // The bar code sequences are set by InitForGraphics and belong to no record, so they survive a
    // new selection.
    const CString barcode = m_strBarcode;
    const CString readable = m_strBarcodeReadable;
    // Clearing first keeps the previous printer's sequences from remaining when the code is not
    // found.
    Fill(PRTSETUP_REC());
    m_strBarcode = barcode;
    m_strBarcodeReadable = readable;
    if (const PRTSETUP_REC* rec = Find(code)) {
        m_rec = *rec;
        Fill(*rec);
    }
}

// Sets the selected members only; m_rec and the two bar code sequences are left to the caller.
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
    // An unknown code returns before m_rec is touched, so the current definition stays.
    if (!rec)
        return CString();
    m_rec = *rec;
    return rec->ONO_EKT;
}

CString CPrtSetup::GetFormFeed()
{
    // The byte is stored as well as returned, so the selected form feed stops following the
    // record's FOR_FEE until the next Fill.
    m_strFormFeed = CString(u'\f');
    return m_strFormFeed;
}

// Splits a long movement into steps that fit the one count byte: n = 400 gives the sequence three
// times, followed by 180, 180 and 40.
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
    // The cast to signed char fixes the sign whatever the platform's plain char is: ESC "@" gives
    // "27,64" and byte 200 gives "-56".
    for (const char byte : bytes)
        codes << QString::number(static_cast<signed char>(byte));
    return CString(codes.join(u','));
}

CString CPrtSetup::AscToStr(const CString& text)
{
    // Splitting an empty text would still yield one empty piece, which would become a zero byte.
    if (text.IsEmpty())
        return CString();
    QByteArray bytes;
    for (const QString& piece : QString(text).split(u',')) {
        // Each piece is read as leading blanks, an optional sign, then digits up to the first
        // other character. A piece without digits counts as 0, so "1,,2" gives the bytes 1, 0 and
        // 2.
        int i = 0;
        while (i < piece.size() && piece[i] == u' ')
            ++i;
        bool negative = false;
        if (i < piece.size() && (piece[i] == u'-' || piece[i] == u'+'))
            negative = piece[i++] == u'-';
        int value = 0;
        while (i < piece.size() && piece[i].isDigit())
            value = value * 10 + piece[i++].digitValue();
        // The cast keeps the low eight bits, so "-56" and "200" both give byte 200, which makes
        // this the inverse of StrToAsc.
        bytes.append(static_cast<char>(negative ? -value : value));
    }
    return FromAnsi(bytes);
}

// ---- the definitions table ----

namespace {

// A sequence column: the control bytes as the 1253 characters of their values (a lossless
// decoding); NULL gives an empty text. Columns that a database keeps as text come as they are.
CString SequenceField(CGenData& data, const char* name)
{
    return tv::print::SequenceValue(data.GetVarField(CString(name)));
}

PRTSETUP_REC ReadDefinition(CGenData& data)
{
    PRTSETUP_REC r;
    r.KPP_PRN = data.GetStrField(CString("KPP_PRN"));
    r.A_A = data.GetStrField(CString("A_A"));
    r.ONO_EKT = data.GetStrField(CString("ONO_EKT"));
    r.REV_L_F = data.GetIntField(CString("REV_L_F"));
    r.FWD_L_F = data.GetIntField(CString("FWD_L_F"));
    r.LARG_M_T = data.GetIntField(CString("LARG_M_T"));
    r.LARG_M_B = data.GetIntField(CString("LARG_M_B"));
    r.SMAL_M_T = data.GetIntField(CString("SMAL_M_T"));
    r.SMAL_M_B = data.GetIntField(CString("SMAL_M_B"));
    // Pairs each sequence member with its column, so that one loop reads them through
    // SequenceField. A new sequence needs an entry here and a line in Fill, and operator= has to
    // copy its selected member.
    const std::pair<CString PRTSETUP_REC::*, const char*> sequences[] = {
        {&PRTSETUP_REC::BAC_LIN, "BAC_LIN"},     {&PRTSETUP_REC::FWD_LIN, "FWD_LIN"},     {&PRTSETUP_REC::NLQ_ON, "NLQ_ON"},
        {&PRTSETUP_REC::NLQ_OFF, "NLQ_OFF"},     {&PRTSETUP_REC::EMP_ON, "EMP_ON"},       {&PRTSETUP_REC::EMP_OFF, "EMP_OFF"},
        {&PRTSETUP_REC::DUB_ON, "DUB_ON"},       {&PRTSETUP_REC::DUB_OFF, "DUB_OFF"},     {&PRTSETUP_REC::ELI_ON, "ELI_ON"},
        {&PRTSETUP_REC::ELI_OFF, "ELI_OFF"},     {&PRTSETUP_REC::COM_ON, "COM_ON"},       {&PRTSETUP_REC::COM_OFF, "COM_OFF"},
        {&PRTSETUP_REC::EXP_ON, "EXP_ON"},       {&PRTSETUP_REC::EXP_OFF, "EXP_OFF"},     {&PRTSETUP_REC::UND_ON, "UND_ON"},
        {&PRTSETUP_REC::UND_OFF, "UND_OFF"},     {&PRTSETUP_REC::ITA_ON, "ITA_ON"},       {&PRTSETUP_REC::ITA_OFF, "ITA_OFF"},
        {&PRTSETUP_REC::LIN18_ON, "LIN18_ON"},   {&PRTSETUP_REC::LIN18_OFF, "LIN18_OFF"}, {&PRTSETUP_REC::OCRA_ON, "OCRA_ON"},
        {&PRTSETUP_REC::OCRA_OFF, "OCRA_OFF"},   {&PRTSETUP_REC::PAG_LEN, "PAG_LEN"},     {&PRTSETUP_REC::LIN_SPA, "LIN_SPA"},
        {&PRTSETUP_REC::FOR_FEE, "FOR_FEE"},     {&PRTSETUP_REC::TOP_MAR, "TOP_MAR"},     {&PRTSETUP_REC::BOT_MAR, "BOT_MAR"},
        {&PRTSETUP_REC::LEF_MAR, "LEF_MAR"},     {&PRTSETUP_REC::RIG_MAR, "RIG_MAR"},     {&PRTSETUP_REC::CLE_MAR, "CLE_MAR"},
        {&PRTSETUP_REC::SETUP, "SETUP"},         {&PRTSETUP_REC::RESET_FLAG, "RESET_FLAG"},
    };
    for (const auto& [member, name] : sequences)
        r.*member = SequenceField(data, name);
    return r;
}

// The session's loader of printer definitions, offered when the library is loaded.
const bool g_loaderOffered = [] {
    // This runs during static initialization, so Services() has to be usable before main. A loader
    // that is already set is kept.
    auto& services = tv::session::Services();
    if (!services.loadPrinterDefinitions)
        services.loadPrinterDefinitions = [](_ConnectionPtr connection) {
            // A temporary object is enough, because the rows go into the session's static table
            // and not into the object.
            CPrtSetup setup;
            setup.SetConnectionPtr(connection);
            return setup.InitArrayPrtSetup();
        };
    return true;
}();

} // namespace

// The copy constructor goes through here too, so a new member has to be added to this list or
// copies will lack it. The connection is shared with the source, not opened anew.
CPrtSetup& CPrtSetup::operator=(const CPrtSetup& other)
{
    if (this == &other)
        return *this;
    m_rec = other.m_rec;
    m_RootConn = other.m_RootConn;
    Fill(other.m_rec);
    // The selected sequences may differ from the record (InitForGraphics, GetFormFeed).
    m_strBackLine = other.m_strBackLine;
    m_strFwdLine = other.m_strFwdLine;
    m_strNlqOn = other.m_strNlqOn, m_strNlqOff = other.m_strNlqOff;
    m_strEmpOn = other.m_strEmpOn, m_strEmpOff = other.m_strEmpOff;
    m_strDubOn = other.m_strDubOn, m_strDubOff = other.m_strDubOff;
    m_strEliOn = other.m_strEliOn, m_strEliOff = other.m_strEliOff;
    m_strComOn = other.m_strComOn, m_strComOff = other.m_strComOff;
    m_strExpOn = other.m_strExpOn, m_strExpOff = other.m_strExpOff;
    m_strUndOn = other.m_strUndOn, m_strUndOff = other.m_strUndOff;
    m_strItaOn = other.m_strItaOn, m_strItaOff = other.m_strItaOff;
    m_strPageLength = other.m_strPageLength, m_strLineSpacing = other.m_strLineSpacing;
    m_strFormFeed = other.m_strFormFeed, m_strTopMargin = other.m_strTopMargin;
    m_strBottomMargin = other.m_strBottomMargin, m_strLeftMargin = other.m_strLeftMargin;
    m_strRightMargin = other.m_strRightMargin, m_strClearMargin = other.m_strClearMargin;
    m_strLin18On = other.m_strLin18On, m_strLin18Off = other.m_strLin18Off;
    m_strOcraOn = other.m_strOcraOn, m_strOcraOff = other.m_strOcraOff;
    m_strSetup = other.m_strSetup, m_strReset = other.m_strReset;
    m_strBarcode = other.m_strBarcode, m_strBarcodeReadable = other.m_strBarcodeReadable;
    m_nRevLF = other.m_nRevLF, m_nFwdLF = other.m_nFwdLF;
    m_nLargeT = other.m_nLargeT, m_nLargeB = other.m_nLargeB;
    m_nSmallT = other.m_nSmallT, m_nSmallB = other.m_nSmallB;
    m_pConnection = other.m_pConnection;
    return *this;
}

BOOL CPrtSetup::InitArrayPrtSetup()
{
    CGenData data;
    data.SetConnectionPtr(m_pConnection);
    // The database orders by its own collation, which need not agree with ComparePrtSetup; the
    // Sort after loading sets the order that Find needs.
    CString sql("SELECT * FROM dbo.PRTSETUP order by kpp_prn");
    data.ConvertSqlCmd(sql);
    // The session table is not touched before the query has opened, so a failed reload keeps the
    // earlier definitions usable.
    if (!m_pConnection || !data.ADOOpenRecordset(sql))
        return FALSE;
    auto& table = CTVSession::m_saPrtSetup;
    table.RemoveAll();
    table.SetCompareFunction(CTVSession::ComparePrtSetup);
    if (data.IsRecSetEmpty()) {
        data.ADOCloseRecordset();
        return FALSE;
    }
    for (; !data.ADOIsEOF(); data.ADOMoveNext())
        table.Add(ReadDefinition(data));
    data.ADOCloseRecordset();
    table.Sort();
    return TRUE;
}

CString CPrtSetup::GetPath(const CString& user, const CString& code)
{
    _ConnectionPtr connection = m_pConnection;
    // The caller's connection comes first. The root connection is held in a member, so it is not
    // closed when this method returns.
    if (!connection) {
        if (!m_RootConn.OpenRootConnection())
            return CString();
        connection = m_RootConn.m_pConnection;
    }
    CGenData data;
    data.SetConnectionPtr(connection);
    CString sql("SELECT USER_PATH AS PATH FROM dbo.PRTUSERS WHERE USERNAME = ? AND KPP_PRN = ?");
    data.ConvertSqlCmd(sql);
    CADOCommand command(sql, adCmdText);
    command.SetConnection(connection);
    // The parameters are positional and must be added in the order of the question marks. The size
    // is at least 1 because ADO refuses a variable-length parameter of size 0, which an empty user
    // or code would give.
    if (!command.AddParameter(CString("USERNAME"), adVarChar, adParamInput, std::max(1, user.GetLength()), user) ||
        !command.AddParameter(CString("KPP_PRN"), adVarChar, adParamInput, std::max(1, code.GetLength()), code) ||
        !data.ADOOpenCommandRecordset(&command))
        return CString();
    CString path;
    // No matching row leaves the path empty, the same result as a failed query.
    if (!data.IsRecSetEmpty() && !data.ADOIsEOF())
        path = data.GetStrField(CString("PATH"));
    data.ADOCloseRecordset();
    return path;
}

void CPrtSetup::InitForGraphics()
{
    const auto code = [](char16_t byte) { return CString(QString(QChar(byte))); };
    // On and off are the same byte because CTextPagePrinter flips a flag at each occurrence. The
    // values here must equal the mode constants in TextPagePrinter.cpp, or the bytes would be
    // drawn as characters.
    m_strItaOn = m_strItaOff = code(4);
    m_strUndOn = m_strUndOff = code(17);
    m_strEliOn = m_strEliOff = code(16);
    m_strEmpOn = m_strEmpOff = code(31);
    m_strComOn = m_strComOff = code(30);
    m_strExpOn = m_strExpOff = code(18);
    m_strOcraOn = m_strOcraOff = code(20);
    m_strBarcode = code(19);
    m_strBarcodeReadable = code(21);
    m_strFormFeed = code(12);
}
