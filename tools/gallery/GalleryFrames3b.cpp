// The list forms: a list form view over the frame application's customers with the forms' default
// toolbar and its two-row status bar, and a code table opened by the parameter-table driver.
#include "tools/gallery/Gallery.h"

#include "tests/frameapp/FrameAppSql.h"
#include "tvframelib/frame/TVFormListView.h"
#include "tvframelib/frame/TVMDIParam.h"
#include "tvframelib/lists/Column.h"

#include <QtCore/QTemporaryDir>

namespace {

bool RenderAndClose(CTVFormView* view, const QString& pngPath)
{
    CFrameWnd* frame = view->GetParentFrame();
    const bool ok = tv::gallery::Render(frame, pngPath);
    frame->DestroyWindow();
    return ok;
}

} // namespace

TV_GALLERY_PAGE("frames3-list-form-view")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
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
        if (!view->DoModeless(FALSE)) {
            *error = QStringLiteral("the list form cannot be opened");
            return false;
        }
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
        return RenderAndClose(driver.GetView(), pngPath);
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}
