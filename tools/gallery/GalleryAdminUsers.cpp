// Pages of the users' administration: users, the user card, user groups, the menu-rights tree,
// printers per user, tax offices and the application types, over a root database of the
// gallery's own with a few Greek rows.
#include "tools/gallery/Gallery.h"

#include "tvframelib/admin/AppType.h"
#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/DikaiomataTree.h"
#include "tvframelib/admin/EtairDoy.h"
#include "tvframelib/admin/UsersGroup.h"
#include "tvframelib/admin/UsersKartela.h"
#include "tvframelib/admin/UsersManager.h"
#include "tvframelib/admin/UsersPrt.h"
#include "tvframelib/data/FrameworkSchema.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/FrameResource.h"

#include "platform/ado/ConnectionString.h"
#include "platform/mfc/Menu.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <functional>

namespace {

// A root database with users, groups, printers, tax offices and a subsystem catalogue.
struct AdminDatabase {
    QTemporaryDir folder;
    _ConnectionPtr connection;
    CString savedRoot = CTVSession::m_strRootConnection;

    AdminDatabase()
    {
        tv::ado::ConnectionString cs(
            QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=gallery_root").arg(folder.path()));
        tv::ado::CreateDatabase(cs);
        connection.CreateInstance();
        connection->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
        tv::data::RunSchemaScript(connection, tv::data::RootSchemaScript());
        CTVSession::m_strRootConnection = CString(cs.Text());
        const char* rows[] = {
            "INSERT INTO dbo.LANGUAGES (LangCode, LangName) VALUES (1253, 'Ελληνικά'), (1252, 'Αγγλικά')",
            "INSERT INTO dbo.USER_GROUPS (UsrGrpCode, Descr, FL_REMOTE) VALUES ('ADM', 'Διαχειριστές', '1'), "
            "('ΦΑΡ', 'Φαρμακοποιοί', '0'), ('ΤΑΜ', 'Ταμίες', '0')",
            "INSERT INTO dbo.USERS (UserName, Eponymia, UsrGrpCode, LangCode, DOMAIN_USERNAME_ALLOW) VALUES "
            "('μαρία', 'Παπαδοπούλου Μαρία', 'ΦΑΡ', 1253, 'ΦΑΡΜ-PC1\\maria'), ('κώστας', 'Γεωργίου Κωνσταντίνος', 'ΤΑΜ', 1253, NULL), "
            "('ελένη', 'Νικολάου Ελένη', 'ADM', 1253, NULL)",
            "INSERT INTO dbo.PRTSETUP (KPP_PRN, A_A, ONO_EKT) VALUES ('LASER', '1', 'Laser γραφείου'), ('DOT', '2', 'Κρουστικός ταμείου')",
            "INSERT INTO dbo.PRTUSERS (UserName, KPP_PRN, USER_PATH, AA) VALUES ('μαρία', 'LASER', 'LPT1:', 1), "
            "('μαρία', 'DOT', 'C:\\Brevanto\\Εκτυπώσεις\\ταμείο.txt', 2)",
            "INSERT INTO dbo.PP_DOY (KPP_DOY, PER_DOY, KOD_DOY_TAX) VALUES ('1101', 'Α'' Αθηνών', '1101'), "
            "('1104', 'Δ'' Αθηνών', '1104'), ('4101', 'Α'' Πειραιά', '4101'), ('4201', 'Α'' Θεσσαλονίκης', '4201')",
            "INSERT INTO dbo.PP_YPOSYS (APP_TYPE, KPP_YPOSYS, PER_YPOSYS, RESOURCE_ID, TAXINOM, FL_ACTIVE, FL_STD, KPP_BAS_ARX) VALUES "
            "(0, 1, 'Αποθήκη', 501, 1, '1', '1', 'ΕΙΔ'), (0, 2, 'Πωλήσεις', 502, 2, '1', '0', 'ΠΕΛ'), (0, 3, 'Παραγγελίες', 503, 3, '0', '0', NULL)",
            "INSERT INTO dbo.PP_YPOSYS_KATHG (APP_TYPE, RESOURCE_ID, MENU_ID, PER_YPO_KATHG, DEF_CODE) VALUES "
            "(0, 501, '33920', 'Είδη', 'Α'), (0, 501, '33921', 'Κινήσεις αποθήκης', 'Β'), (0, 502, '34000', 'Τιμολόγια', 'Γ')",
            "INSERT INTO dbo.USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('ΤΑΜ', '31', '178', '60679'), ('ΤΑΜ', '31', '178', '60680')",
        };
        for (const char* sql : rows)
            connection->Execute(_bstr_t(sql), nullptr, adExecuteNoRecords);
    }
    ~AdminDatabase() { CTVSession::m_strRootConnection = savedRoot; }
};

// Creates `dialog` modeless, lets `fill` finish it, shows and renders it.
bool RenderDialog(CADODialog& dialog, UINT templateId, const QString& pngPath, QString* error, const std::function<void()>& fill = {})
{
    dialog.m_bCheckRights = FALSE;   // the gallery has no session user
    if (!dialog.Create(templateId)) {
        *error = QStringLiteral("dialog %1 cannot be created").arg(templateId);
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    if (fill)
        fill();
    QApplication::processEvents();
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    dialog.DestroyWindow();
    return ok;
}

// The page of dialog `D` on template `templateId` over the gallery's database.
template <class D>
bool RenderAdminPage(UINT templateId, const QString& pngPath, QString* error, const std::function<void(D&)>& setUp = {},
                     const std::function<void(D&)>& fill = {})
{
    AdminDatabase db;
    D dialog;
    dialog.m_pConnection = db.connection;
    if (setUp)
        setUp(dialog);
    return RenderDialog(dialog, templateId, pngPath, error, fill ? std::function<void()>([&] { fill(dialog); }) : std::function<void()>());
}

} // namespace

TV_GALLERY_PAGE("admin-users-manager")
{
    return RenderAdminPage<CUsersManager>(IDD_USERS_MANAGER, pngPath, error, [](CUsersManager& d) { d.SetToolBarID(IDR_TVDEFTOOLBAR_RC); });
}

TV_GALLERY_PAGE("admin-users-card")
{
    return RenderAdminPage<CUsersKartela>(IDD_USERS_KARTELA, pngPath, error, [](CUsersKartela& d) {
        d.m_nDlgMode = TV_MODE_MODIFY;
        d.m_strUserName = CString("μαρία");
    });
}

TV_GALLERY_PAGE("admin-user-groups")
{
    return RenderAdminPage<CUsersGroup>(IDD_USERS_GROUP, pngPath, error);
}

TV_GALLERY_PAGE("admin-rights-tree")
{
    CMenu menu;
    menu.LoadMenu(IDR_ADMIN_LIST_MENU);
    return RenderAdminPage<CDikaiomataTree>(
        IDD_DIKAIOMATA_TREE, pngPath, error,
        [&](CDikaiomataTree& d) {
            d.m_pMenu = &menu;
            d.m_strUsrGrpCode = CString("ΤΑΜ");
            d.m_nEntityCode = 31;
            d.m_nMenuID = 178;
            d.SetDefCaption(CString("Aπαγόρευση Ομάδας: Ταμίες σε [ Χρήστες ]  "));
        },
        [](CDikaiomataTree& d) { d.LoadRights(); });
}

TV_GALLERY_PAGE("admin-users-select")
{
    return RenderAdminPage<CUsers>(IDD_USERS_SELECT, pngPath, error);
}

TV_GALLERY_PAGE("admin-users-printers")
{
    return RenderAdminPage<CUsersPrt>(IDD_USERS_PRT, pngPath, error, [](CUsersPrt& d) { d.m_strUserName = CString("μαρία"); });
}

TV_GALLERY_PAGE("admin-tax-offices")
{
    return RenderAdminPage<CEtairDoy>(IDD_ETAIR_DOY, pngPath, error);
}

TV_GALLERY_PAGE("admin-app-types")
{
    return RenderAdminPage<CAppTypeDlg>(IDD_APPTYPE, pngPath, error, [](CAppTypeDlg& d) { d.m_nDlgMode = TV_MODE_MODIFY; });
}
