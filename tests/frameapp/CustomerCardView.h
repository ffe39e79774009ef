// The customer card view of the frame application: a property view over one customer with three
// pages (details of PELATES, a new phone of PEL_TEL, the note of PEL_NOTES) that are saved
// together or not at all.
#pragma once

#include "tests/frameapp/CustomerPages.h"
#include "tvframelib/frame/TVPropertySheet.h"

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

} // namespace frameapp
