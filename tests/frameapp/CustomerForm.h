// The customer form view of the frame application: one customer of PELATES in a form view in its
// own MDI child frame, opened to add, change, view or delete it.
#pragma once

#include "tvframelib/frame/TVFormView.h"

namespace frameapp {

class CCustomerForm : public CTVFormView {
    DECLARE_DYNCREATE(CCustomerForm)

public:
    CCustomerForm();
    // A form over `code` (empty for a new customer) in record mode `mode`.
    CCustomerForm(_ConnectionPtr connection, CString code, int mode);

    // Writes the fields as a new or changed customer; an empty name is refused with a message.
    BOOL UpdateRecord() override;
    // Deletes the customer.
    BOOL DeleteRecord() override;
    BOOL DeleteNewRecord() override { return TRUE; }
    void InitialUpdate() override;
    void DlgClose(int how) override { m_nClosedHow = s_nLastClosedHow = how; }

    // Sets a field as the user would (the form becomes modified).
    void Type(int controlId, const CString& text);
    CString Code() const { return m_strCode; }
    int ClosedHow() const { return m_nClosedHow; }
    int Saves() const { return m_nSaves; }
    // How the last form closed (0 WM_CLOSE, 1 OK, 2 Cancel): readable after the form is gone.
    static int s_nLastClosedHow;

private:
    CString m_strCode;
    int m_nClosedHow = -1;
    int m_nSaves = 0;
};

} // namespace frameapp
