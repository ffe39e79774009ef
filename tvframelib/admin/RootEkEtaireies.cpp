/*
 * Prints a recordset as a text table of fixed-width columns under a centred title. Print prepares
 * the title, rules and headings, opens m_strSQL on m_GenData and hands the recordset to Execute.
 * PrintPageHeader and PrintLine write their text through WriteReportLine; the first needs the
 * members Print has filled, the second the current row of m_GenData.
 */
#include "tvframelib/admin/RootEkEtaireies.h"

#include "tvframelib/core/StringEx.h"

namespace {

constexpr int kCodeWidth = 10;
constexpr int kNameWidth = 50;
constexpr int kYearWidth = 10;
constexpr int kStreetWidth = 20;

} // namespace

BOOL CRootEkEtaireies::Print()
{
    m_bPrintRepHeader = FALSE;
    m_bExcel = FALSE;
    m_nPageFooterLines = 0;
    m_nRepFooterLines = 0;
    m_strSetup = m_PrtSetup.GetSetup();
    m_strReset = m_PrtSetup.GetReset();

    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetMsgGroup(CString("ETEREIES"));
    auto message = [this](UINT number, const char* text) { return m_GenData.GetMessageStr(number, CString(text)).strPrompt; };
    m_strTitle = message(1001, "ΕΤΑΙΡΕΙΕΣ");
    const CString dash("-");
    // The same four widths build the rule, the headings and the detail lines, so a width has to
    // change through its constant or the columns drift apart.
    m_strUnderline = AddColumn(CStringEx::Replicate(dash, kCodeWidth), 0) + AddColumn(CStringEx::Replicate(dash, kNameWidth)) +
                     AddColumn(CStringEx::Replicate(dash, kYearWidth)) + AddColumn(CStringEx::Replicate(dash, kStreetWidth));
    m_strHeadings = AddColumn(CStringEx::PadC(message(1002, "Κωδικός"), kCodeWidth), 0) +
                    AddColumn(CStringEx::PadC(message(1003, "ΕΠΩΝΥΜΙΑ"), kNameWidth)) +
                    AddColumn(CStringEx::PadC(message(1004, "ΧΡΗΣΗ"), kYearWidth)) +
                    AddColumn(CStringEx::PadC(message(1005, "ΟΔΟΣ"), kStreetWidth));
    m_strUnderline2 = m_strUnderline;
    m_nLineWidth = m_strUnderline.GetLength();

    if (!m_GenData.ADOOpenRecordset(m_strSQL, adOpenKeyset, adUseClient))
        return m_bWriteEmptyPage ? DoWriteEmptyPage() : FALSE;
    // An empty recordset is open, unlike one that failed above, so it is closed before returning.
    if (m_GenData.IsRecSetEmpty()) {
        m_GenData.ADOCloseRecordset();
        return m_bWriteEmptyPage ? DoWriteEmptyPage() : FALSE;
    }
    // PrintLine reads its fields from m_GenData, so the recordset must stay open until Execute
    // returns.
    const BOOL done = Execute(m_GenData.GetRecordsetPtr());
    m_GenData.ADOCloseRecordset();
    return done;
}

BOOL CRootEkEtaireies::PrintPageHeader()
{
    if (!CPrint2Txt::PrintPageHeader())
        return FALSE;
    return WriteReportLine(CStringEx::PadC(m_strTitle, m_nLineWidth)) && WriteReportLine(m_strUnderline) &&
           WriteReportLine(m_strHeadings) && WriteReportLine(m_strUnderline2);
}

BOOL CRootEkEtaireies::PrintLine(int pass)
{
    // Only pass 0 writes the row; other passes report success without output.
    if (pass != 0)
        return TRUE;
    auto field = [this](const char* name) { return m_GenData.GetStrField(CString(name)); };
    const CString line = AddColumn(CStringEx::PadL(field("Kodikos"), kCodeWidth), 0) + AddColumn(CStringEx::PadL(field("Epon"), kNameWidth)) +
                         AddColumn(CStringEx::PadL(field("Xrhsh"), kYearWidth)) + AddColumn(CStringEx::PadL(field("Odos"), kStreetWidth));
    return WriteReportLine(line);
}
