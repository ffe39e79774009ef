// The customer tab card of the frame application.
#include "tests/frameapp/CustomerTabCard.h"

#include "tests/frameapp/CustomerCardView.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"

namespace frameapp {

CTabDetailsPage::CTabDetailsPage(const CString* code) : CTabPageDlg(IDD_FRAMEAPP_PAGE_MAIN), m_pCode(code)
{
    m_strPageName = "Στοιχεία";
}

BOOL CTabDetailsPage::FillFields()
{
    _RecordsetPtr rows = m_pRecordSource->GetRecordsetPtr();
    if (!rows || rows->GetEOF())
        return FALSE;
    SetDlgItemText(IDC_FA_NAME, Text(rows, "EPONYMIA"));
    SetDlgItemText(IDC_FA_CITY, Text(rows, "POLI"));
    return TRUE;
}

BOOL CTabDetailsPage::CheckAllValues()
{
    return cardpages::CheckName(GetEditText(IDC_FA_NAME));
}

BOOL CTabDetailsPage::UpdateRecord()
{
    cardpages::StoreDetails(m_pConnection, *m_pCode, GetEditText(IDC_FA_NAME), GetEditText(IDC_FA_CITY));
    return TRUE;
}

CTabPhonePage::CTabPhonePage(const CString* code) : CTabPageDlg(IDD_FRAMEAPP_PAGE_PHONE), m_pCode(code)
{
    m_strPageName = "Τηλέφωνα";
}

BOOL CTabPhonePage::CheckAllValues()
{
    return cardpages::CheckPhone(GetEditText(IDC_FA_PHONE).Trim());
}

BOOL CTabPhonePage::UpdateRecord()
{
    cardpages::StorePhone(m_pConnection, *m_pCode, GetEditText(IDC_FA_PHONE).Trim());
    return TRUE;
}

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
    m_GenData.SetRecordsetPtr(Run(m_pConnection, "SELECT KOD, EPONYMIA, POLI FROM PELATES WHERE KOD = ?", {m_strCode}), FALSE);
    m_pDetails = new CTabDetailsPage(&m_strCode);
    m_pPhone = new CTabPhonePage(&m_strCode);
    InitTabDlg(m_pDetails, nullptr, "Στοιχεία", ID_FA_PAGE_MAIN);
    InitTabDlg(m_pPhone, nullptr, "Τηλέφωνα", ID_FA_PAGE_PHONE);
    SelectFirstTab(TRUE, FALSE, TRUE);
    return TRUE;
}

} // namespace frameapp
