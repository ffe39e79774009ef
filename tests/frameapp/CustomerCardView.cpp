// The customer card view of the frame application.
#include "tests/frameapp/CustomerCardView.h"

#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"
#include "tvframelib/controls/ControlMessages.h"

namespace frameapp {

void CCardPage::Type(int controlId, const CString& text)
{
    SetDlgItemText(controlId, text);
    SendMessage(WM_SETMODIFIED, 1, 0);
}

// ---- note ------------------------------------------------------------------------------------------------

CNotePage::CNotePage(const CString* code) : CCardPage(IDD_FRAMEAPP_PAGE_NOTE), m_pCode(code)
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
    m_GenData.SetRecordsetPtr(cardpages::OpenCustomer(m_pConnection, m_strCode), FALSE);
    InitTabDlg(m_pDetails, nullptr, "Στοιχεία", ID_FA_PAGE_MAIN);
    InitTabDlg(m_pPhone, nullptr, "Τηλέφωνα", ID_FA_PAGE_PHONE);
    InitTabDlg(m_pNote, nullptr, "Σημείωση", ID_FA_PAGE_NOTE);
    CTVPropertyView::InitialUpdate();
}

} // namespace frameapp
