// The customer tab card of the frame application: a record dialog over one customer whose two
// pages (details of PELATES and a new phone of PEL_TEL) are saved together or not at all.
#pragma once

#include "tvframelib/frame/TabDlg.h"

namespace frameapp {

class CTabDetailsPage : public CTabPageDlg {
public:
    explicit CTabDetailsPage(const CString* code);
    BOOL FillFields() override;
    BOOL CheckAllValues() override;
    BOOL UpdateRecord() override;

private:
    const CString* m_pCode;
};

class CTabPhonePage : public CTabPageDlg {
public:
    explicit CTabPhonePage(const CString* code);
    BOOL CheckAllValues() override;
    BOOL UpdateRecord() override;

private:
    const CString* m_pCode;
};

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
