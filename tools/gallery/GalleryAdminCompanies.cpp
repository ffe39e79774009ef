// Companies: the login dialog in its two layouts, the company selection, the company card and
// the company copy, with sample data.
#include "tools/gallery/Gallery.h"

#include "tvframelib/admin/CompaniesResource.h"
#include "tvframelib/admin/LoginDlg.h"

namespace {

bool RenderLogin(UINT templateId, const QString& pngPath, QString* error)
{
    CLoginDlg dialog(templateId);
    dialog.m_strVersion = CString("2.9.20");
    if (!dialog.Create(templateId)) {
        *error = QStringLiteral("the login dialog %1 cannot be created").arg(templateId);
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    dialog.GetDlgItem(IDC_LOGIN_USER)->SetWindowText(CString("ΜΑΡΙΑ"));
    dialog.GetDlgItem(IDC_LOGIN_PWD)->SetWindowText(CString("ΚΛΕΙΔΙ"));
    dialog.GetDlgItem(IDC_LOGIN_STATUS)->SetWindowText(CString("Εισάγετε τον κωδικό εισόδου  -  (Insert Password)"));
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

} // namespace

TV_GALLERY_PAGE("admin-login")
{
    return RenderLogin(IDD_LOGIN_DLG, pngPath, error);
}

TV_GALLERY_PAGE("admin-login-800")
{
    return RenderLogin(IDD_LOGIN_DLG_800, pngPath, error);
}
