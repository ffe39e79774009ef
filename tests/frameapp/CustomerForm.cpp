// The customer form view of the frame application.
#include "tests/frameapp/CustomerForm.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"

namespace frameapp {

IMPLEMENT_DYNCREATE(CCustomerForm, CTVFormView)

int CCustomerForm::s_nLastClosedHow = -1;

// Used when the form is created through its runtime class. The code stays empty, so InitialUpdate
// anchors the name field and loads nothing.
CCustomerForm::CCustomerForm() : CTVFormView(IDD_FRAMEAPP_CUSTOMER_FORM) {}

CCustomerForm::CCustomerForm(_ConnectionPtr connection, CString code, int mode)
    : CTVFormView(IDD_FRAMEAPP_CUSTOMER_FORM), m_strCode(code)
{
    m_pConnection = connection;
    SetDlgMode(mode);
    SetDefCaption(CString("Πελάτης"));
}

void CCustomerForm::InitialUpdate()
{
    // Anchored before the early returns, so the name field follows the width of an empty form as
    // well.
    AddWndAnchor(IDC_FA_NAME, TV_ANCHOR_TOP_LEFT, TV_ANCHOR_TOP_RIGHT);
    if (m_strCode.IsEmpty() || !m_pConnection)
        return;
    _RecordsetPtr rows = Run(m_pConnection, "SELECT KOD, EPONYMIA, POLI FROM PELATES WHERE KOD = ?", {m_strCode});
    if (rows->GetEOF())
        return;
    SetDlgItemText(IDC_FA_CODE, Text(rows, "KOD"));
    SetDlgItemText(IDC_FA_NAME, Text(rows, "EPONYMIA"));
    SetDlgItemText(IDC_FA_CITY, Text(rows, "POLI"));
    // Cleared after the three fields are set, so that loading a customer does not count as a
    // change by the user.
    SetModified(FALSE);
}

void CCustomerForm::Type(int controlId, const CString& text)
{
    SetDlgItemText(controlId, text);
    SendMessage(WM_SETMODIFIED, 1, 0);
}

// Works on trimmed texts, so a name of spaces alone is refused like an empty one. Database errors,
// such as an INSERT with a KOD that is already taken, are shown and turned into FALSE instead of
// leaving the method.
BOOL CCustomerForm::UpdateRecord()
{
    const CString code = GetEditText(IDC_FA_CODE).Trim();
    const CString name = GetEditText(IDC_FA_NAME).Trim();
    const CString city = GetEditText(IDC_FA_CITY).Trim();
    if (code.IsEmpty() || name.IsEmpty()) {
        AfxMessageBox("Ο κωδικός και η επωνυμία δεν μπορούν να είναι κενά.", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    try {
        if (m_nDlgMode & TV_MODE_NEW)
            Run(m_pConnection, "INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES (?, ?, ?)", {code, name, city});
        else
            Run(m_pConnection, "UPDATE PELATES SET EPONYMIA = ?, POLI = ? WHERE KOD = ?", {name, city, m_strCode});
    } catch (const _com_error& error) {
        AfxMessageBox(GetComError(error), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    m_strCode = code;
    // Reached only after the statement ran without an error, so refused input and failed
    // statements are not counted.
    ++m_nSaves;
    return TRUE;
}

// Succeeds only when exactly one row went. If the customer was already removed elsewhere, affected
// is 0 and the result is FALSE without a message.
BOOL CCustomerForm::DeleteRecord()
{
    long affected = 0;
    try {
        Run(m_pConnection, "DELETE FROM PELATES WHERE KOD = ?", {m_strCode}, &affected);
    } catch (const _com_error& error) {
        AfxMessageBox(GetComError(error), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return affected == 1;
}

} // namespace frameapp
