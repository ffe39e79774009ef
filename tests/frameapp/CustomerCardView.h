// The customer card view of the frame application: a property view over one customer with three
// pages (details of PELATES, a new phone of PEL_TEL, the note of PEL_NOTES) that are saved
// together or not at all.
#pragma once

#include "tests/frameapp/CustomerPages.h"
#include "tvframelib/cards/TVPropertySheet.h"
#include "tvframelib/cards/TVPropertyPageGrd.h"
#include "tvframelib/cards/TVPropertyPageTab.h"

namespace frameapp {

class CCardPage : public CTVPropertyPage {
public:
    explicit CCardPage(UINT templateId) : CTVPropertyPage(templateId) {}
    // Sets a field as the user would (the card becomes modified).
    void Type(int controlId, const CString& text);
};

using CDetailsPage = TDetailsPage<CCardPage>;
using CPhonePage = TPhonePage<CCardPage>;

class CNotePage : public CCardPage {
public:
    explicit CNotePage(const CString* code);
    BOOL FillFields() override;
    BOOL UpdateRecord() override;

private:
    const CString* m_pCode;
};

class CCustomerCardView : public CTVPropertyView {
public:
    CCustomerCardView(_ConnectionPtr connection, CString code, int mode);
    ~CCustomerCardView() override;

    void InitialUpdate() override;
    BOOL DeleteNewRecord() override { return TRUE; }

    CDetailsPage* Details() { return m_pDetails; }
    CPhonePage* Phone() { return m_pPhone; }
    CNotePage* Note() { return m_pNote; }

private:
    CString m_strCode;
    CDetailsPage* m_pDetails;
    CPhonePage* m_pPhone;
    CNotePage* m_pNote;
};

// The contact tab of the grouped view: the phone and note pages in a sheet of their own.
class CContactPage : public CTVPropertyPageTab {
public:
    explicit CContactPage(CString* code);
    ~CContactPage() override;
    BOOL OnInitDialog() override;

    CPhonePage* Phone() { return m_pPhone; }
    CNotePage* Note() { return m_pNote; }

private:
    CPhonePage* m_pPhone;
    CNotePage* m_pNote;
};

// The list of the customer's phones.
class CPhonesPage : public CTVPropertyPageGrd {
public:
    explicit CPhonesPage(CString* code);
    void InitialColumns() override;
};

// The customer card with its pages grouped: details, contact (phone and note) and the phones.
class CCustomerGroupedView : public CTVPropertyView {
public:
    CCustomerGroupedView(_ConnectionPtr connection, CString code, int mode);
    ~CCustomerGroupedView() override;

    void InitialUpdate() override;
    BOOL DeleteNewRecord() override { return TRUE; }

    CDetailsPage* Details() { return m_pDetails; }
    CContactPage* Contact() { return m_pContact; }
    CPhonesPage* Phones() { return m_pPhones; }

private:
    CString m_strCode;
    CDetailsPage* m_pDetails;
    CContactPage* m_pContact;
    CPhonesPage* m_pPhones;
};

} // namespace frameapp
