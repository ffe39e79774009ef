// The list forms: a list form view over the frame application's customers with the forms' default
// toolbar, its find box and its two-row status bar, and a code table opened by the parameter-table
// driver; both as a user whose group has every right sees them. The list form also frozen in a
// fixed frame.
#include "tools/gallery/Gallery.h"

#include "tests/frameapp/FrameAppSql.h"
#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/data/FrameworkSchema.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/TVFormListView.h"
#include "tvframelib/params/TVMDIParam.h"
#include "tvframelib/lists/Column.h"

#include <QtCore/QTemporaryDir>

namespace {

// The session of a user of the exempt group "ADMIN", whose rights are read from a root database
// of its own in `folder`, for as long as the object lives: the forms' commands, and the find box
// that follows its command, are enabled as such a user sees them.
class ExemptUser {
public:
    explicit ExemptUser(const QString& folder)
        : m_root(CTVSession::m_strRootConnection), m_user(CTVSession::m_strUserName)
    {
        const QString text =
            QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=GalleryRoot").arg(folder);
        tv::ado::CreateDatabase(tv::ado::ConnectionString(text));
        _ConnectionPtr root;
        root.CreateInstance();
        root->Open(_bstr_t(text), _bstr_t(""), _bstr_t(""), 0);
        tv::data::RunSchemaScript(root, tv::data::RootSchemaScript());
        frameapp::Run(root, "INSERT INTO USER_GROUPS (UsrGrpCode, Descr, FL_REMOTE) VALUES ('ADMIN', 'Διαχειριστές', '0')", {});
        frameapp::Run(root, "INSERT INTO USERS (UserName, Eponymia, UsrGrpCode, LangCode) VALUES ('admin', 'Διαχειριστής', 'ADMIN', 1253)",
                      {});
        root->Close();
        CTVSession::m_strRootConnection = CString(text);
        CTVSession::m_strUserName = CString("admin");
    }
    ~ExemptUser()
    {
        CTVSession::m_strRootConnection = m_root;
        CTVSession::m_strUserName = m_user;
    }
    ExemptUser(const ExemptUser&) = delete;
    ExemptUser& operator=(const ExemptUser&) = delete;

private:
    CString m_root;
    CString m_user;
};

bool RenderAndClose(CTVFormView* view, const QString& pngPath)
{
    CFrameWnd* frame = view->GetParentFrame();
    const bool ok = tv::gallery::Render(frame, pngPath);
    frame->DestroyWindow();
    return ok;
}

// The customers' list form, open in its frame; null when it did not open.
CTVFormListView* OpenCustomers(_ConnectionPtr connection)
{
    auto* view = new CTVFormListView;
    view->m_pConnection = connection;
    view->SetDefCaption(CString("Πελάτες"));
    view->SetDefMenuBar(TRUE);
    CColumn& columns = view->m_wndGrid.m_Columns;
    columns.AddColumn(CString("Κωδικός"), CString("KOD"), 70, 8, 0, CString(), 200, 0, 0, 0, CString(), 1);
    columns.AddColumn(CString("Επωνυμία"), CString("EPONYMIA"), 200, 40, 0, CString(), 200, 0, 0, 0, CString(), 0);
    columns.AddColumn(CString("Πόλη"), CString("POLI"), 100, 30, 0, CString(), 200, 0, 0, 0, CString(), 0);
    view->m_wndGrid.SetDefTable(CString("PELATES"));
    view->m_wndGrid.SetDefSQL(CString("SELECT * FROM PELATES ORDER BY KOD"));
    view->m_wndGrid.InitSelected(1, 0);
    return view->DoModeless(FALSE) ? view : nullptr;
}

} // namespace

TV_GALLERY_PAGE("frames3-list-form-view")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
        const ExemptUser user(folder.path());
        CTVFormListView* view = OpenCustomers(connection);
        if (!view) {
            *error = QStringLiteral("the list form cannot be opened");
            return false;
        }
        // the bars as the program's idle update leaves them, and a search typed into the find box
        view->GetParentFrame()->SendIdleUpdate(TRUE);
        view->SendMessage(WM_COMMAND, ID_TARVO_FIND, 0);
        tv::SendText(QStringLiteral("Π002"));
        return RenderAndClose(view, pngPath);
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}

// The same form frozen after the user had made its frame larger: a fixed dialog frame fitted
// to the form's own size again.
TV_GALLERY_PAGE("frames3-list-form-view-frozen")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
        const ExemptUser user(folder.path());
        CTVFormListView* view = OpenCustomers(connection);
        if (!view) {
            *error = QStringLiteral("the list form cannot be opened");
            return false;
        }
        CFrameWnd* frame = view->GetParentFrame();
        CRect rect;
        frame->GetWindowRect(&rect);
        frame->SetWindowPos(nullptr, 0, 0, rect.Width() + 160, rect.Height() + 120, SWP_NOMOVE | SWP_NOZORDER);
        view->FreezeView();
        frame->SendIdleUpdate(TRUE);
        return RenderAndClose(view, pngPath);
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}

TV_GALLERY_PAGE("frames3-parameter-table")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
        const ExemptUser user(folder.path());
        frameapp::Run(connection, "CREATE TABLE MONADES (KMONADES varchar(4) NOT NULL PRIMARY KEY, PERIGR varchar(30) NULL)", {});
        frameapp::Run(connection,
                      "INSERT INTO MONADES (KMONADES, PERIGR) VALUES ('KOY', 'Κουτί'), ('TEM', 'Τεμάχιο'), "
                      "('ML', 'Χιλιοστόλιτρο'), ('GR', 'Γραμμάριο'), ('FAK', 'Φακελλίσκος')",
                      {});
        CTVMDIParam driver;
        driver.m_mapColWidth.SetAt(CString("KMONADES"), 70);
        driver.m_mapColWidth.SetAt(CString("PERIGR"), 180);
        driver.SetGrdFields(CString("KMONADES,PERIGR"), 2);
        if (!driver.ExecDlg(CString("Μονάδες μέτρησης"), CString("MONADES"), 30, 4, connection)) {
            *error = QStringLiteral("the parameter table cannot be opened");
            return false;
        }
        driver.GetView()->GetParentFrame()->SendIdleUpdate(TRUE);
        return RenderAndClose(driver.GetView(), pngPath);
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}
