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

#include "tvframelib/admin/EtaireiaCopy.h"
#include "tvframelib/admin/EtaireiaKart.h"
#include "tvframelib/admin/Etaireies.h"
#include "tvframelib/data/FrameworkSchema.h"
#include "tvframelib/data/TVSession.h"

#include "platform/ado/ConnectionString.h"

#include <QtCore/QTemporaryDir>

namespace {

// A root database with three companies, in `folder`.
_ConnectionPtr SampleRoot(const QString& folder, QString& connectionString)
{
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=root").arg(folder));
    tv::ado::CreateDatabase(cs);
    tv::data::RegisterFrameworkProcedures();
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
    tv::data::RunSchemaScript(c, tv::data::RootSchemaScript());
    const char* rows[] = {
        "INSERT INTO dbo.PP_DOY (KPP_DOY, PER_DOY, KOD_DOY_TAX) VALUES ('Α001', 'ΔΟΥ Α'' Αθηνών', '1101')",
        "INSERT INTO dbo.ETEREIES (Kodikos, Epon, Xrhsh, Odos, Arithmos, Poli, AFM, KPP_DOY, ConnStr, FAR_ARI_MHTR) VALUES ('ΦΑΡΜ01', "
        "'Φαρμακείο Παπαδόπουλου', '2026', 'Ερμού', '12', 'Αθήνα', '123456783', 'Α001', 'Provider=SQLOLEDB;Initial Catalog=PHARM01;User ID=tarvo', 'Μ-1741')",
        "INSERT INTO dbo.ETEREIES (Kodikos, Epon, Xrhsh, Odos, Arithmos, Poli) VALUES ('ΦΑΡΜ02', 'Φαρμακείο Αλεξίου', '2026', 'Αιόλου', '3', '')",
        "INSERT INTO dbo.ETEREIES (Kodikos, Epon, Xrhsh, Odos, Arithmos, Poli) VALUES ('ΦΑΡΜ03', 'Φαρμακείο Κωνσταντινίδη Ο.Ε.', '2025', "
        "'Λεωφ. Κηφισίας', '114', 'Μαρούσι')",
    };
    for (const char* row : rows)
        c->Execute(_bstr_t(QString::fromUtf8(row)), nullptr, adExecuteNoRecords);
    connectionString = cs.Text();
    return c;
}

} // namespace

TV_GALLERY_PAGE("admin-company-selection")
{
    QTemporaryDir folder;
    QString rootString;
    _ConnectionPtr root = SampleRoot(folder.path(), rootString);
    CTVSession::m_strUserName = CString("admin");
    CTVSession::m_strRootConnection = CString(rootString);
    CEtaireies dialog;
    dialog.m_pConnection = root;
    dialog.m_strUserName = CString("admin");
    dialog.m_bAlwaysShow = 1;
    if (!dialog.Create(IDD_ETAIREIES)) {
        *error = QStringLiteral("the company selection cannot be created");
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

namespace {

bool RenderCard(const QString& pngPath, QString* error, bool pharmacy)
{
    QTemporaryDir folder;
    QString rootString;
    _ConnectionPtr root = SampleRoot(folder.path(), rootString);
    CTVSession::m_strUserName = CString("admin");
    CTVSession::m_strRootConnection = CString(rootString);
    CEtaireiaKart card;
    CEtaireiaTPGen wanted;
    card.m_nDlgMode = 4;
    card.m_strKodikos = CString("ΦΑΡΜ01");
    card.m_pConnection = root;
    card.m_pDlgGen = &wanted;
    card.m_bShowFarm = TRUE;
    if (!card.Create(IDD_ETAIREIA_KART)) {
        *error = QStringLiteral("the company card cannot be created");
        return false;
    }
    card.ShowWindow(SW_SHOW);
    if (pharmacy)
        card.SelectTab(1);
    const bool ok = tv::gallery::Render(&card, pngPath);
    card.DestroyWindow();
    return ok;
}

} // namespace

TV_GALLERY_PAGE("admin-company-card")
{
    return RenderCard(pngPath, error, false);
}

TV_GALLERY_PAGE("admin-company-card-pharmacy")
{
    return RenderCard(pngPath, error, true);
}

TV_GALLERY_PAGE("admin-company-copy")
{
    QTemporaryDir folder;
    QString rootString;
    _ConnectionPtr root = SampleRoot(folder.path(), rootString);
    root->Execute(_bstr_t("INSERT INTO dbo.STO_ETA (NAME, VAL) VALUES ('9INST_BREVANTO', 'C:\\TV\\Bkp')"), nullptr, adExecuteNoRecords);
    root->Execute(_bstr_t("INSERT INTO dbo.STO_ETA (NAME, VAL) VALUES ('9INST_DATABASE', 'C:\\TV\\Data')"), nullptr, adExecuteNoRecords);
    CTVSession::m_strRootConnection = CString(rootString);
    CEtaireiaCopy dialog;
    dialog.m_pConnection = root;
    dialog.m_strPresetKodikos = CString("ΦΑΡΜ01");
    if (!dialog.Create(IDD_ETAIREIA_COPY)) {
        *error = QStringLiteral("the company copy cannot be created");
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    dialog.CtrlLostFocus(dialog.GetDlgItem(IDC_COPY_APO), TRUE);
    dialog.GetDlgItem(IDC_COPY_SE)->SetWindowText(CString("ΦΑΡΜ09"));
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("admin-about")
{
    CTVSession::m_strAppPath = CString("C:\\Program Files\\TVSuite");
    CTVSession::m_strRootConnection = CString();
    CAdminAboutDlg dialog;
    if (!dialog.Create(IDD_ADMIN_ABOUT)) {
        *error = QStringLiteral("the about box cannot be created");
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}
