// The rules and statements of the customer card's pages.
#include "tests/frameapp/CustomerPages.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"
#include "tests/frameapp/FrameAppSql.h"

namespace frameapp::cardpages {

BOOL CheckName(const CString& name)
{
    // Trim changes the string it is called on, so a copy is trimmed and the caller's name stays as
    // it was.
    if (!CString(name).Trim().IsEmpty())
        return TRUE;
    AfxMessageBox("Η επωνυμία δεν μπορεί να είναι κενή.", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// An empty phone passes, because the loop has nothing to test. A space inside is refused: "210
// 1234567" fails at index 3. The first wrong character ends the check, so one message appears
// however many there are.
BOOL CheckPhone(const CString& phone)
{
    for (int i = 0; i < phone.GetLength(); ++i) {
        if (phone[i] < u'0' || phone[i] > u'9') {
            AfxMessageBox("Το τηλέφωνο δέχεται μόνο ψηφία.", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    return TRUE;
}

_RecordsetPtr OpenCustomer(const _ConnectionPtr& connection, const CString& code)
{
    return Run(connection, "SELECT KOD, EPONYMIA, POLI FROM PELATES WHERE KOD = ?", {code});
}

BOOL FillDetails(CWnd* page, const _RecordsetPtr& rows)
{
    // Without a record the fields keep their present texts.
    if (!rows || rows->GetEOF())
        return FALSE;
    page->SetDlgItemText(IDC_FA_NAME, Text(rows, "EPONYMIA"));
    page->SetDlgItemText(IDC_FA_CITY, Text(rows, "POLI"));
    return TRUE;
}

// Trims copies of both texts, so the stored name is the one CheckName judged.
void StoreDetails(const _ConnectionPtr& connection, const CString& code, const CString& name, const CString& city)
{
    Run(connection, "UPDATE PELATES SET EPONYMIA = ?, POLI = ? WHERE KOD = ?", {CString(name).Trim(), CString(city).Trim(), code});
}

// Stores the text as given. TPhonePage trims it first, so spaces alone arrive here empty and add
// no row.
void StorePhone(const _ConnectionPtr& connection, const CString& code, const CString& phone)
{
    if (!phone.IsEmpty())
        Run(connection, "INSERT INTO PEL_TEL (KOD, TEL) VALUES (?, ?)", {code, phone});
}

} // namespace frameapp::cardpages
