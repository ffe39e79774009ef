// The customer card view of the frame application.
#include "tests/frameapp/CustomerCardView.h"

#include "platform/mfc/MsgBox.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"
#include "tvframelib/controls/ControlMessages.h"

namespace frameapp {

namespace cardpages {

BOOL CheckName(const CString& name)
{
    if (!CString(name).Trim().IsEmpty())
        return TRUE;
    AfxMessageBox("Η επωνυμία δεν μπορεί να είναι κενή.", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL CheckPhone(const CString& phone)
{
    for (int i = 0; i < phone.GetLength(); ++i) {
        if (phone[i] < u'0' || phone[i] > u'9') {
            AfxMessageBox("Το τηλέφωνο δέχεται μόνο ψηφία.", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    return TRUE;
}

void StoreDetails(const _ConnectionPtr& connection, const CString& code, const CString& name, const CString& city)
{
    Run(connection, "UPDATE PELATES SET EPONYMIA = ?, POLI = ? WHERE KOD = ?", {CString(name).Trim(), CString(city).Trim(), code});
}

void StorePhone(const _ConnectionPtr& connection, const CString& code, const CString& phone)
{
    if (!phone.IsEmpty())
        Run(connection, "INSERT INTO PEL_TEL (KOD, TEL) VALUES (?, ?)", {code, phone});
}

} // namespace cardpages

void CCardPage::Type(int controlId, const CString& text)
{
    SetDlgItemText(controlId, text);
    SendMessage(WM_SETMODIFIED, 1, 0);
}

// ---- details ------------------------------------------------------------------------------------------

CDetailsPage::CDetailsPage(CString* code) : CCardPage(IDD_FRAMEAPP_PAGE_MAIN, code)
{
    m_strPageName = "Στοιχεία";
    m_strTableName = "PELATES";
}

BOOL CDetailsPage::FillFields()
{
    _RecordsetPtr rows = m_pRecordSource->GetRecordsetPtr();
    if (!rows || rows->GetEOF())
        return FALSE;
    SetDlgItemText(IDC_FA_NAME, Text(rows, "EPONYMIA"));
    SetDlgItemText(IDC_FA_CITY, Text(rows, "POLI"));
    return TRUE;
}

BOOL CDetailsPage::CheckAllValues()
{
    return cardpages::CheckName(GetEditText(IDC_FA_NAME));
}

BOOL CDetailsPage::UpdateRecord()
{
    cardpages::StoreDetails(m_pConnection, *m_pCode, GetEditText(IDC_FA_NAME), GetEditText(IDC_FA_CITY));
    return TRUE;
}

// ---- phone ---------------------------------------------------------------------------------------------

CPhonePage::CPhonePage(CString* code) : CCardPage(IDD_FRAMEAPP_PAGE_PHONE, code)
{
    m_strPageName = "Τηλέφωνα";
}

BOOL CPhonePage::CheckAllValues()
{
    return cardpages::CheckPhone(GetEditText(IDC_FA_PHONE).Trim());
}

BOOL CPhonePage::UpdateRecord()
{
    cardpages::StorePhone(m_pConnection, *m_pCode, GetEditText(IDC_FA_PHONE).Trim());
    return TRUE;
}

// ---- note ------------------------------------------------------------------------------------------------

CNotePage::CNotePage(CString* code) : CCardPage(IDD_FRAMEAPP_PAGE_NOTE, code)
{
    m_strPageName = "Σημείωση";
}

BOOL CNotePage::FillFields()
{
    _RecordsetPtr rows = Run(m_pConnection, "SELECT NOTE FROM PEL_NOTES WHERE KOD = ?", {*m_pCode});
    SetDlgItemText(IDC_FA_NOTE, rows->GetEOF() ? CString() : Text(rows, "NOTE"));
    return TRUE;
}

BOOL CNotePage::UpdateRecord()
{
    const CString note = GetEditText(IDC_FA_NOTE).Trim();
    Run(m_pConnection, "DELETE FROM PEL_NOTES WHERE KOD = ?", {*m_pCode});
    if (!note.IsEmpty())
        Run(m_pConnection, "INSERT INTO PEL_NOTES (KOD, NOTE) VALUES (?, ?)", {*m_pCode, note});
    return TRUE;
}

// ---- the card -----------------------------------------------------------------------------------------------

CCustomerCardView::CCustomerCardView(_ConnectionPtr connection, CString code, int mode)
    : CTVPropertyView(IDD_FRAMEAPP_CARD_VIEW, IDC_FA_TABHOST), m_strCode(code), m_pDetails(new CDetailsPage(&m_strCode)),
      m_pPhone(new CPhonePage(&m_strCode)), m_pNote(new CNotePage(&m_strCode))
{
    m_pConnection = connection;
    SetDlgMode(mode);
    SetDefCaption(CString("Καρτέλα πελάτη"));
}

CCustomerCardView::~CCustomerCardView()
{
    delete m_pDetails;
    delete m_pPhone;
    delete m_pNote;
}

void CCustomerCardView::InitialUpdate()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetRecordsetPtr(Run(m_pConnection, "SELECT KOD, EPONYMIA, POLI FROM PELATES WHERE KOD = ?", {m_strCode}), FALSE);
    InitTabDlg(m_pDetails, nullptr, "Στοιχεία", ID_FA_PAGE_MAIN);
    InitTabDlg(m_pPhone, nullptr, "Τηλέφωνα", ID_FA_PAGE_PHONE);
    InitTabDlg(m_pNote, nullptr, "Σημείωση", ID_FA_PAGE_NOTE);
    CTVPropertyView::InitialUpdate();
}

} // namespace frameapp
