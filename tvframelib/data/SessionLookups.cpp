// Session services that depend on the active program or on company parameters: table-name
// prefixes, the analytic-accounting names of company parameters, the company's display
// pictures and decimals, and the status-info adapter.
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/TVSession.h"

namespace {

struct ProgramPrefix {
    int program;
    const char* prefix;
};
constexpr ProgramPrefix kPrefixes[] = {{1, "EE_"}, {2, "GL_"},  {3, "AL_"},  {7, "PE_"},  {15, "PE_"}, {8, "PA_"},
                                       {9, "AP_"}, {10, "AX_"}, {11, "TA_"}, {12, "DP_"}, {16, "EP_"}};

// Programs whose tables carry their own prefix; program 8 uses the general ledger's.
constexpr int kPrefixedPrograms[] = {1, 2, 3, 7, 9, 10, 11, 15};
constexpr int kFixedAssetsProgram = 8;
constexpr int kGeneralLedgerProgram = 2;
constexpr int kAnalyticProgram = 3;

// General-ledger parameter names and their analytic-accounting counterparts.
struct ParameterPair {
    const char* generalLedger;
    const char* analytic;
};
constexpr ParameterPair kAnalyticNames[] = {
    {"5KOD_HME_GEN", "6KOD_HME_ANA"},         {"5KOD_HME_ISO", "6KOD_HME_ANA_ISO"},     {"5KOD_KAT_GEN", "6KOD_KAT_ANA"},
    {"5KOD_KAT_ISO", "6KOD_KAT_ANA_ISO"},     {"5EKT_ART_M_KAT", "6EKT_ART_M_KAT"},     {"5ELE_15HME", "6ELE_15HME"},
    {"5YPO_MHK_KAT_LOG", "6YPO_MHK_KAT_LOG"}, {"5KAT_MHD_AXI", "6KAT_MHD_AXI"},         {"5EKT_HME_SYG", "6EKT_HME_SYG"},
    {"5EKT_APOGR_EOS", "6EKT_APOGR_EOS_ANA"}, {"5EKT_HME_EOS", "6EKT_HME_ANA_EOS"},     {"5EKT_G_K_EOS", "6EKT_G_K_ANA_EOS"},
    {"2FL_PER_ISO", "2FL_PER_ISO"},           {"5LOG_EOS_KAI", "6LOG_EOS_KAI"},         {"5BRV_PLH_EGG_ART", "6BRV_PLH_EGG_ART"},
    {"5PAR_OMA_SYG1", "6PAR_OMA_SYG1"},       {"5PAR_OMA_SYG2", "6PAR_OMA_SYG2"},       {"5PAR_OMA_SYG3", "6PAR_OMA_SYG3"},
    {"5PAR_OMA_SYG4", "6PAR_OMA_SYG4"},       {"5PAR_OMA_SYG5", "6PAR_OMA_SYG5"},       {"5PAR_PER_YPO", "6PAR_PER_YPO"},
    {"5PAR_POS_LOG", "6PAR_POS_LOG"},         {"5PAR_PRO_EGG", "6PAR_PRO_EGG"},         {"5KAT_ISO_ART", "6KAT_ISO_ART"},
    {"5EKT_ISO_EOS", "6EKT_ISO_ANA_EOS"},     {"5KOD_ISO_GEN", "6KOD_ISO_ANA"},         {"5KOD_ISO_ISO", "6KOD_ISO_ANA_ISO"},
    {"5KOD_KAT_APOGR", "6KOD_KAT_APOGR_ANA"}, {"5LOG_ISO_EKT_SYG", "6LOG_ISO_EKT_SYG"}, {"5OK_LOGIST", "6OK_LOGIST"},
    {"8DOS_DIR_GL", "8DOS_DIR_AL"},           {"8DOS_PIC_LOG_GL", "8DOS_PIC_LOG_AL"},   {"8DOS_HME_APO_GL", "8DOS_HME_APO_AL"},
    {"8DOS_HME_LHP_GL", "8DOS_HME_LHP_AL"},   {"5PAR_KOD_ANAL_GL", "6PAR_KOD_ANAL_GL"}, {"5PAR_PAG_CODE", "6PAR_PAG_CODE"},
    {"5PAR_FAK_EIS_2BL", "6PAR_FAK_EIS_2BL"}, {"5CHK_DBL_REC_XEI", "6CHK_DBL_REC_XEI"}, {"5PRO_TYP_EGG", "6PRO_TYP_EGG"},
    {"5PRO_PRO_EGG", "6PRO_PRO_EGG"},         {"5KAT_ARTH_TYPE", "5KAT_ARTH_TYPE"},     {"5EKT_SYNOL_YPOL", "6EKT_SYNOL_YPOL"},
};

// The company parameters LoadPics reads.
#define TV_PICS_PARAMS "10PEL_PIC, 10PRO_PIC, 15DEC_POS_APO, 18DEC_ISO_NOM, 99DEF_KOD_NOM"
constexpr UINT kDefaultIsoDecimals = 5;
constexpr UINT kDefaultAmountDecimals = 2;
constexpr UINT kDefaultUnitPriceDecimals = 4;

// Every picture of the session: digit "9", thousands ",", point ".", european form.
CString SessionPicture(int length, UINT decimals)
{
    return CStringEx::MakePicture(static_cast<UINT>(length), decimals, CString("9"), CString(","), CString("."), 1);
}

// Reads the amount and unit-price decimals of `currency` from PP_XEN_NOM; leaves them when the
// currency has no row (a failing query is reported by the data object). The code is bound as a
// parameter: it comes from a company row.
void ReadCurrencyDecimals(CGenData& data, const CString& currency)
{
    CString sql("SELECT DEKAD_AXIA, DEKAD_TIM_MON FROM dbo.PP_XEN_NOM WHERE KPP_XEN_NOM = ?");
    data.ConvertSqlCmd(sql);
    CADOCommand command(sql, adCmdText);
    command.SetConnection(data.GetConnectionPtr());
    if (!command.AddParameter(CString("KPP_XEN_NOM"), adVarChar, adParamInput, currency.GetLength(), currency))
        return;
    if (!data.ADOOpenCommandRecordset(&command))
        return;
    if (!data.IsRecSetEmpty() && !data.ADOIsEOF()) {
        CTVSession::m_nPicDecAxia = static_cast<UINT>(data.GetIntField(CString("DEKAD_AXIA")));
        CTVSession::m_nPicDecTimMon = static_cast<UINT>(data.GetIntField(CString("DEKAD_TIM_MON")));
    }
    data.ADOCloseRecordset();
}

} // namespace

CString CTVSession::GetProthema()
{
    for (const ProgramPrefix& entry : kPrefixes) {
        if (entry.program == m_nActiveProg)
            return CString(entry.prefix);
    }
    return CString();
}

CString CTVSession::GetTableName(CString table, CString)
{
    if (m_nActiveProg == kFixedAssetsProgram)
        return CString("GL_") + table;
    for (int program : kPrefixedPrograms) {
        if (program == m_nActiveProg)
            return GetProthema() + table;
    }
    return table;
}

CString CTVSession::GetStoEta(CString name)
{
    if (m_nActiveProg == kGeneralLedgerProgram)
        return name;
    if (m_nActiveProg != kAnalyticProgram)
        return CString();
    for (const ParameterPair& pair : kAnalyticNames) {
        if (name == CString(pair.generalLedger))
            return CString(pair.analytic);
    }
    return CString();
}

void CTVSession::LoadPics(_ConnectionPtr connection)
{
    CGenData data;
    data.SetConnectionPtr(connection);
    data.InitSTDParams(CString(TV_PICS_PARAMS), CString());
    data.GetSTDParam(CString("10PEL_PIC"), m_strPicPel);
    data.GetSTDParam(CString("10PRO_PIC"), m_strPicPro);

    m_strPicPosFPA = SessionPicture(m_nPicLenFPA, m_nPicDecFPA);
    m_strPicPosEkp = SessionPicture(m_nPicLenEkptosi, m_nPicDecEkptosi);

    int quantityDecimals = 0;
    if (data.GetSTDParam(CString("15DEC_POS_APO"), quantityDecimals) != 0 || quantityDecimals < 0)
        quantityDecimals = 0;
    m_nPicDecPosot = static_cast<UINT>(quantityDecimals);
    m_strPicPrnPosot = SessionPicture(m_nPicLenPosot, m_nPicDecPosot);

    m_nDecIsoNom = kDefaultIsoDecimals;
    int isoDecimals = 0;
    if (data.GetSTDParam(CString("18DEC_ISO_NOM"), isoDecimals) == 0 && isoDecimals >= 0)
        m_nDecIsoNom = static_cast<UINT>(isoDecimals);

    CString currency;
    data.GetSTDParam(CString("99DEF_KOD_NOM"), currency);
    m_nPicDecAxia = kDefaultAmountDecimals;
    m_nPicDecTimMon = kDefaultUnitPriceDecimals;
    ReadCurrencyDecimals(data, currency);
    m_strPicPrnAxia = SessionPicture(m_nPicLenAxia, m_nPicDecAxia);
    m_strPicPrnAxiaMon = SessionPicture(m_nPicLenTimMon, m_nPicDecTimMon);
}

IStatusInfoAdapter* CTVSession::GetStatusInfoAdapter()
{
    return m_pStatusInfoAdapter;
}

void CTVSession::SetStatusInfoAdapter(IStatusInfoAdapter* adapter)
{
    m_pStatusInfoAdapter = adapter;
}

void CTVSession::ShowStatusInfoText(CString text)
{
    if (m_pStatusInfoAdapter)
        m_pStatusInfoAdapter->ShowStatusInfoText(text);
}

void IStatusInfoAdapter::RegisterAdapter()
{
    if (!CTVSession::GetStatusInfoAdapter())
        CTVSession::SetStatusInfoAdapter(this);
}

void IStatusInfoAdapter::UnregisterAdapter()
{
    if (CTVSession::GetStatusInfoAdapter() == this)
        CTVSession::SetStatusInfoAdapter(nullptr);
}
