// The pages of a customer card, written once for both kinds of card: the card view's property
// pages (CTVPropertyPage) and the tab card's record pages (CTabPageDlg). The details page shows
// and stores EPONYMIA and POLI of PELATES; the phone page adds a phone of PEL_TEL.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "tests/frameapp/FrameAppIds.h"

class CWnd;

namespace frameapp {

// The rules and statements of the pages.
namespace cardpages {
// FALSE (after its message) for an empty name.
BOOL CheckName(const CString& name);
// FALSE (after its message) for a phone with other characters than digits.
BOOL CheckPhone(const CString& phone);
// The card's record: KOD, EPONYMIA and POLI of the customer.
_RecordsetPtr OpenCustomer(const _ConnectionPtr& connection, const CString& code);
// Fills the details page's fields from the card's record; FALSE without a record.
BOOL FillDetails(CWnd* page, const _RecordsetPtr& rows);
void StoreDetails(const _ConnectionPtr& connection, const CString& code, const CString& name, const CString& city);
// Adds the phone (nothing for an empty one).
void StorePhone(const _ConnectionPtr& connection, const CString& code, const CString& phone);
} // namespace cardpages

// The details page over `Page`, a page class of either card.
template <class Page>
class TDetailsPage : public Page {
public:
    explicit TDetailsPage(const CString* code) : Page(IDD_FRAMEAPP_PAGE_MAIN), m_pCode(code)
    {
        this->m_strPageName = "Στοιχεία";
        this->m_strTableName = "PELATES";
    }
    BOOL FillFields() override
    {
        return cardpages::FillDetails(this, this->m_pRecordSource ? this->m_pRecordSource->GetRecordsetPtr() : nullptr);
    }
    BOOL CheckAllValues() override { return cardpages::CheckName(this->GetEditText(IDC_FA_NAME)); }
    BOOL UpdateRecord() override
    {
        cardpages::StoreDetails(this->m_pConnection, *m_pCode, this->GetEditText(IDC_FA_NAME), this->GetEditText(IDC_FA_CITY));
        return TRUE;
    }

protected:
    const CString* m_pCode; // the card's customer
};

// The phone page over `Page`: a phone of digits only, or none.
template <class Page>
class TPhonePage : public Page {
public:
    explicit TPhonePage(const CString* code) : Page(IDD_FRAMEAPP_PAGE_PHONE), m_pCode(code) { this->m_strPageName = "Τηλέφωνα"; }
    BOOL CheckAllValues() override { return cardpages::CheckPhone(this->GetEditText(IDC_FA_PHONE).Trim()); }
    BOOL UpdateRecord() override
    {
        cardpages::StorePhone(this->m_pConnection, *m_pCode, this->GetEditText(IDC_FA_PHONE).Trim());
        return TRUE;
    }

protected:
    const CString* m_pCode;
};

} // namespace frameapp
