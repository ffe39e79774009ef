// The customer tab card of the frame application.
#include "tests/frameapp/CustomerTabCard.h"

#include "tests/frameapp/FrameAppIds.h"

namespace frameapp {

CCustomerTabCard::CCustomerTabCard(_ConnectionPtr connection, CString code, int mode)
    : CTabDlg(IDD_FRAMEAPP_TAB_CARD, nullptr, IDC_FA_TABS), m_strCode(code)
{
    m_pConnection = connection;
    m_nDlgMode = mode;
    m_bCheckRights = FALSE;
}

BOOL CCustomerTabCard::OnInitDialog()
{
    if (!CTabDlg::OnInitDialog())
        return FALSE;
    // The tab rights are the card's own, whatever its menu rights.
    TabSecurity(this, 0);
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetRecordsetPtr(cardpages::OpenCustomer(m_pConnection, m_strCode), FALSE);
    m_pDetails = new CTabDetailsPage(&m_strCode);
    m_pPhone = new CTabPhonePage(&m_strCode);
    InitTabDlg(m_pDetails, nullptr, "Στοιχεία", ID_FA_PAGE_MAIN);
    InitTabDlg(m_pPhone, nullptr, "Τηλέφωνα", ID_FA_PAGE_PHONE);
    SelectFirstTab(TRUE, FALSE, TRUE);
    return TRUE;
}

} // namespace frameapp
