// The customer tab card of the frame application: a record dialog over one customer whose two
// pages (details of PELATES and a new phone of PEL_TEL) are saved together or not at all.
#pragma once

#include "tests/frameapp/CustomerPages.h"
#include "tvframelib/cards/TabDlg.h"

namespace frameapp {

using CTabDetailsPage = TDetailsPage<CTabPageDlg>;
using CTabPhonePage = TPhonePage<CTabPageDlg>;

class CCustomerTabCard : public CTabDlg {
public:
    CCustomerTabCard(_ConnectionPtr connection, CString code, int mode);
    BOOL OnInitDialog() override;
    BOOL DeleteNewRecord() override { return TRUE; }

    CTabDetailsPage* Details() const { return m_pDetails; }
    CTabPhonePage* Phone() const { return m_pPhone; }

private:
    CString m_strCode;
    CTabDetailsPage* m_pDetails = nullptr; // owned by the card once added
    CTabPhonePage* m_pPhone = nullptr;
};

} // namespace frameapp
