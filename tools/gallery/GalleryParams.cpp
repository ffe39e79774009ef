// Gallery pages of the code-entry fields: a customer and its area beside their descriptions.
#include "tools/gallery/Gallery.h"

#include "tvframelib/controls/XStatic.h"
#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "tvframelib/params/ADOGetPrmEditCtrl.h"
#include "tvframelib/params/GetPrmDlg.h"
#include "tvframelib/cards/ScreenSerializer.h"

#include "platform/mfc/Controls.h"
#include "platform/win32/Locale.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <memory>
#include <vector>

// Builds a plain form without a template: for each sample row a label, a code field and a
// description edit, tied together by control ids. The texts are written by the page itself, so no
// database is opened.
TV_GALLERY_PAGE("params-code-entry")
{
    // Declared first, so it is destroyed last and the Greek profile covers the whole life of the
    // form and its controls.
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    CWnd form;
    form.CreateEx(0, u"", u"Κριτήρια παραγγελιών", WS_OVERLAPPEDWINDOW, 0, 0, 520, 150, nullptr, nullptr);
    struct Row {
        const char* label;
        const char* code;
        const char* description;
    };
    // The first two rows pair a code with its description. The third has six asterisks for a code
    // and an empty description.
    const Row rows[] = {{"Πελάτης:", "100001", "Παπαδόπουλος Α. - Φαρμακείο"},
                        {"Περιοχή:", "A1", "Αθήνα"},
                        {"Είδος:", "******", ""}};
    // The controls are held by pointer because their windows refer to the objects: when a vector
    // grows, the pointers move but the controls keep their addresses.
    std::vector<std::unique_ptr<CXStatic>> labels;
    std::vector<std::unique_ptr<CADOGetPrmEditCtrl>> fields;
    std::vector<std::unique_ptr<CEdit>> descriptions;
    int y = 12;
    // Three id ranges run side by side: the field takes `id`, its label `id + 100` and its
    // description `id + 200`. The first row gets 1001, 1101 and 1201, the last 1003, 1103 and
    // 1203. The ranges stay apart as long as there are no more than 100 rows.
    UINT id = 1001;
    for (const Row& r : rows) {
        auto label = std::make_unique<CXStatic>();
        // The label is 18 high and starts 3 below the field, which is 24 high, so it sits centred
        // beside it: 15 to 33 against 12 to 36 in the first row.
        label->Create(CString(r.label).GetString(), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(8, y + 3, 98, y + 21), &form, id + 100);
        auto field = std::make_unique<CADOGetPrmEditCtrl>();
        field->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(106, y, 216, y + 24), &form, id);
        // Runs once the window exists and before the limit and the text are set.
        field->Initialize();
        // Six characters is the length of the longest sample codes, "100001" and "******".
        field->SetLimitText(6);
        field->SetWindowTextA(CString(r.code));
        auto descr = std::make_unique<CEdit>();
        descr->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(224, y, 504, y + 24), &form, id + 200);
        // The field is told its description control by id, so the edit with that id is created
        // first.
        field->SetDescrCtrl(id + 200);
        descr->SetWindowText(CString(r.description));
        labels.push_back(std::move(label));
        fields.push_back(std::move(field));
        descriptions.push_back(std::move(descr));
        // A height of 24 and a gap of 10: the rows start at 12, 46 and 80, and the last ends at
        // 104, inside the form's height of 150.
        y += 34;
        ++id;
    }
    form.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    // The focus goes to the first field after the form is visible, since a hidden window is no
    // place for it.
    fields.front()->SetFocus();
    const bool ok = tv::gallery::Render(&form, pngPath);
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    // The code fields go first, while the form and the description edits they are linked to still
    // exist. The labels and descriptions are released on return, after their windows have gone
    // with the form.
    fields.clear();
    form.DestroyWindow();
    return ok;
}

namespace {

// A customers' table in a SQLite database of the gallery's own.
_ConnectionPtr CustomersDatabase(const QString& folder)
{
    // Provider names SQL Server while Backend selects SQLite; the data source is the folder, not a
    // file name.
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=gallery").arg(folder));
    // The database has to be created before Open can connect to it.
    tv::ado::CreateDatabase(cs);
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
    c->Execute(_bstr_t("CREATE TABLE PELATES (PEL_CODE varchar(6) NOT NULL PRIMARY KEY, EPONYMIA varchar(60), POLH varchar(30))"), nullptr,
               adExecuteNoRecords);
    c->Execute(_bstr_t("INSERT INTO PELATES VALUES ('100001', 'Παπαδόπουλος Αθανάσιος - Φαρμακείο', 'Αθήνα'), "
                       "('100002', 'Γεωργίου Βασιλική', 'Πειραιάς'), ('100105', 'Νικολάου Γεώργιος & ΣΙΑ Ο.Ε.', 'Θεσσαλονίκη'), "
                       "('200001', 'Φαρμακείο Κεντρικό', 'Λάρισα'), ('200014', 'Δημητρίου Ελένη', 'Πάτρα')"),
               nullptr, adExecuteNoRecords);
    // The caller gets an open connection to a database inside `folder`, so the folder must outlive
    // it.
    return c;
}

} // namespace

TV_GALLERY_PAGE("params-lookup-dialog")
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    // Declared before the dialog, so the dialog and the connection it holds are released before
    // the folder is deleted.
    QTemporaryDir folder;
    CGetPrmDlg dlg;
    dlg.m_pConnection = CustomersDatabase(folder.path());
    // This database holds nothing but the customers' table, so there is nothing in it to check
    // rights against.
    dlg.m_bCheckRights = FALSE;
    dlg.m_bLoadAll = TRUE;
    dlg.SetDefCaption(CString("Επιλογή Πελάτη"));
    const struct {
        const char* title;
        const char* field;
        int width;
    } columns[] = {{"Κωδικός", "PEL_CODE", 72}, {"Επωνυμία", "EPONYMIA", 210}, {"Πόλη", "POLH", 90}};
    for (const auto& c : columns)
        dlg.m_Grid.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 40, 0, CString(), 200, 0, CString(), 0, CString(),
                                       c.width == 72, CString(), CString());
    dlg.m_Grid.SetDefTable(CString("PELATES"));
    // The fields come in the order of the columns added above. Table, query and columns are in
    // place before DynCreate builds the dialog.
    dlg.m_Grid.SetDefSQL(CString("SELECT PEL_CODE, EPONYMIA, POLH FROM PELATES ORDER BY PEL_CODE"));
    if (!dlg.DynCreate(0, nullptr)) {
        *error = QStringLiteral("the lookup dialog cannot be created");
        return false;
    }
    // SWP_NOMOVE makes the two zeros meaningless: just the size changes. The three columns take
    // 372 of the 420.
    dlg.SetWindowPos(nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.m_Grid.SetFocusedItem(2, TRUE, TRUE);
    QApplication::processEvents();
    const bool ok = tv::gallery::Render(&dlg, pngPath);
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    dlg.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("params-criteria-list")
{
    tv::ScopedUserLocale locale(tv::GreekWindowsProfile());
    QTemporaryDir folder;
    _ConnectionPtr connection = CustomersDatabase(folder.path());
    // The same sample database gets a second table. RN_CRIT_HEAD numbers itself, which is why the
    // INSERT below names its columns and leaves that one out.
    connection->Execute(_bstr_t("CREATE TABLE TV_CRIT_HEAD (RN_CRIT_HEAD int IDENTITY(1,1) PRIMARY KEY, CRIT_DESCR varchar(255) NULL, "
                                "UserName varchar(25) NULL, FL_OWNERSHIP int NULL, RN_CLASSES int NULL, LU_TIME datetime NULL, "
                                "LU_UPD_TIME datetime NULL)"),
                        nullptr, adExecuteNoRecords);
    // Both rows carry 7 in RN_CLASSES, the number passed to SetUp below; keep the two in step. The
    // rows differ in ownership, and one has an update time while the other has NULL.
    connection->Execute(_bstr_t("INSERT INTO TV_CRIT_HEAD (CRIT_DESCR, UserName, FL_OWNERSHIP, RN_CLASSES, LU_TIME, LU_UPD_TIME) VALUES "
                                "('Ανοιχτές παραγγελίες Αττικής', 'admin', 0, 7, '20261201 09:15:00', NULL), "
                                "('Εκκρεμότητες Δεκεμβρίου', 'μαρία', 1, 7, '20261210 17:40:00', '20261214 08:05:00')"),
                        nullptr, adExecuteNoRecords);
    CCmDlCritHead dlg;
    dlg.SetUp(7, connection);
    dlg.m_bCheckRights = FALSE;
    dlg.m_bLoadAll = TRUE;
    if (!dlg.DynCreate(0, nullptr)) {
        *error = QStringLiteral("the criteria list cannot be created");
        return false;
    }
    dlg.SetWindowPos(nullptr, 0, 0, 660, 220, SWP_NOMOVE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    const bool ok = tv::gallery::Render(&dlg, pngPath);
    if (!ok)
        *error = QStringLiteral("%1 cannot be written").arg(pngPath);
    dlg.DestroyWindow();
    return ok;
}
