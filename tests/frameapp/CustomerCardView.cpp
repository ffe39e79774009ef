// The customer card view of the frame application.
#include "tests/frameapp/CustomerCardView.h"

#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/core/StringEx.h"

namespace frameapp {

// WM_SETMODIFIED is sent, not posted, so the page has handled it by the time Type returns and a
// test can save or close the card on the next line.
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

// Reads the code through m_pCode at each fill, so the page follows the card's own string. A
// customer without a note row gets an empty field and TRUE, not a failure.
BOOL CNotePage::FillFields()
{
    _RecordsetPtr rows = Run(m_pConnection, "SELECT NOTE FROM PEL_NOTES WHERE KOD = ?", {*m_pCode});
    SetDlgItemText(IDC_FA_NOTE, rows->GetEOF() ? CString() : Text(rows, "NOTE"));
    return TRUE;
}

// Replaces the note by a delete and an insert, which covers a first note, a changed one and a
// cleared one without asking which applies. Spaces typed over "abc" trim to nothing, so the old
// row goes and none is added. A _com_error from either statement passes to the caller.
BOOL CNotePage::UpdateRecord()
{
    const CString note = GetEditText(IDC_FA_NOTE).Trim();
    // The delete has to come first: it matches on KOD alone and would otherwise take the new note
    // with it.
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
    // The pages hold the address of m_strCode. They are deleted in the destructor's body, before
    // the members are destroyed, so that address stays valid for as long as they live.
    delete m_pDetails;
    delete m_pPhone;
    delete m_pNote;
}

void CCustomerCardView::InitialUpdate()
{
    // The connection and the customer's record are in place before a page is added, and the base
    // call comes last, so a page filled by either step finds the record there.
    m_GenData.SetConnectionPtr(m_pConnection);
    m_GenData.SetRecordsetPtr(cardpages::OpenCustomer(m_pConnection, m_strCode), FALSE);
    InitTabDlg(m_pDetails, nullptr, "Στοιχεία", ID_FA_PAGE_MAIN);
    InitTabDlg(m_pPhone, nullptr, "Τηλέφωνα", ID_FA_PAGE_PHONE);
    InitTabDlg(m_pNote, nullptr, "Σημείωση", ID_FA_PAGE_NOTE);
    CTVPropertyView::InitialUpdate();
}

// ---- the grouped card ---------------------------------------------------------------------------------------

CContactPage::CContactPage(CString* code)
    : CTVPropertyPageTab(IDD_FRAMEAPP_PAGE_CONTACT, IDC_FA_CONTACT_HOST), m_pPhone(new CPhonePage(code)),
      m_pNote(new CNotePage(code))
{
    m_strPageName = "Επικοινωνία";
}

CContactPage::~CContactPage()
{
    delete m_pPhone;
    delete m_pNote;
}

// The two nested pages exist from the constructor on, so Phone() and Note() can be used early.
// Adding them waits for the base call, because the sheet's host control exists only once the
// dialog is initialised.
BOOL CContactPage::OnInitDialog()
{
    CTVPropertyPageTab::OnInitDialog();
    InitTabDlg(m_pPhone, nullptr, "Τηλέφωνα", ID_FA_PAGE_PHONE);
    InitTabDlg(m_pNote, nullptr, "Σημείωση", ID_FA_PAGE_NOTE);
    return TRUE;
}

CPhonesPage::CPhonesPage(CString* code) : CTVPropertyPageGrd(IDD_FRAMEAPP_PAGE_PHONES)
{
    m_strPageName = "Κατάλογος";
    m_bKeepAllRows = TRUE;
    // The grid takes its statement as plain text, so the code goes in as a literal through Cnv2SQL
    // instead of a bound value. It is read here once: unlike the pages that keep the pointer, this
    // list does not notice a later change of the card's code.
    m_wndGrid.SetDefSQL(CString("SELECT KOD, TEL FROM PEL_TEL WHERE KOD = '") + CStringEx::Cnv2SQL(*code) + CString("' ORDER BY TEL"));
}

void CPhonesPage::InitialColumns()
{
    // A second call finds the column and leaves, so the list never gets it twice.
    if (m_wndGrid.m_Columns.GetCount() > 0)
        return;
    // The column is entered in two places with the same heading and width: in m_Columns, where it
    // is tied to the field TEL, and in the list control as column 0. KOD is selected but has no
    // column.
    m_wndGrid.m_Columns.AddColumn(CString("Τηλέφωνο"), CString("TEL"), 120, 20, 0, CString(), 200, 1, CString(), 0,
                                  CString(), 0, CString(), CString());
    m_wndGrid.InsertColumnEx(0, CString("Τηλέφωνο"), LVCFMT_LEFT, 120);
}

// CPhonesPage reads the code while it is being constructed, so m_strCode must already be filled.
// Members are initialised in the order of their declaration, so m_strCode has to stay declared
// above the page pointers.
CCustomerGroupedView::CCustomerGroupedView(_ConnectionPtr connection, CString code, int mode)
    : CTVPropertyView(IDD_FRAMEAPP_CARD_VIEW, IDC_FA_TABHOST), m_strCode(code), m_pDetails(new CDetailsPage(&m_strCode)),
      m_pContact(new CContactPage(&m_strCode)), m_pPhones(new CPhonesPage(&m_strCode))
{
    m_pConnection = connection;
    // What the nested pages open for their first fill (their record source is the tab page's).
    m_strRecordSource = CString("SELECT KOD, EPONYMIA, POLI FROM PELATES WHERE KOD = '") + CStringEx::Cnv2SQL(code) + CString("'");
    SetDlgMode(mode);
    SetDefCaption(CString("Καρτέλα πελάτη"));
}

CCustomerGroupedView::~CCustomerGroupedView()
{
    // The phone and note pages inside the contact page are not deleted here, because CContactPage
    // deletes them itself.
    delete m_pDetails;
    delete m_pContact;
    delete m_pPhones;
}

void CCustomerGroupedView::InitialUpdate()
{
    m_GenData.SetConnectionPtr(m_pConnection);
    // The same query as m_strRecordSource, but with the code bound as a value instead of written
    // into the text.
    m_GenData.SetRecordsetPtr(Run(m_pConnection, "SELECT KOD, EPONYMIA, POLI FROM PELATES WHERE KOD = ?", {m_strCode}), FALSE);
    InitTabDlg(m_pDetails, nullptr, "Στοιχεία", ID_FA_PAGE_MAIN);
    InitTabDlg(m_pContact, nullptr, "Επικοινωνία", ID_FA_PAGE_CONTACT);
    InitTabGrd(m_pPhones, nullptr, "Κατάλογος", ID_FA_PAGE_PHONES);
    CTVPropertyView::InitialUpdate();
}

} // namespace frameapp
