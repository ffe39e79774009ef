// The customer card view of the frame application: a property view over one customer with three
// pages (details of PELATES, a new phone of PEL_TEL, the note of PEL_NOTES) that are saved
// together or not at all.
#pragma once

#include "tvframelib/frame/TVPropertyPageGrd.h"
#include "tvframelib/frame/TVPropertyPageTab.h"

namespace frameapp {

// The rules and statements of the card's pages, shared by the card view and the tab card.
namespace cardpages {
// FALSE (after its message) for an empty name.
BOOL CheckName(const CString& name);
// FALSE (after its message) for a phone with other characters than digits.
BOOL CheckPhone(const CString& phone);
void StoreDetails(const _ConnectionPtr& connection, const CString& code, const CString& name, const CString& city);
// Adds the phone (nothing for an empty one).
void StorePhone(const _ConnectionPtr& connection, const CString& code, const CString& phone);
} // namespace cardpages

class CCardPage : public CTVPropertyPage {
public:
    CCardPage(UINT templateId, CString* code) : CTVPropertyPage(templateId), m_pCode(code) {}
    // Sets a field as the user would (the card becomes modified).
    void Type(int controlId, const CString& text);

protected:
    CString* m_pCode; // the card's customer
};

class CDetailsPage : public CCardPage {
public:
    explicit CDetailsPage(CString* code);
    BOOL FillFields() override;
    BOOL CheckAllValues() override;
    BOOL UpdateRecord() override;
};

class CPhonePage : public CCardPage {
public:
    explicit CPhonePage(CString* code);
    // A phone of digits only, or none.
    BOOL CheckAllValues() override;
    BOOL UpdateRecord() override;
};

class CNotePage : public CCardPage {
public:
    explicit CNotePage(CString* code);
    BOOL FillFields() override;
    BOOL UpdateRecord() override;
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
