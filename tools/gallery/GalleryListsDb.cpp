// The database-bound list: a page of a pharmacy's items read from a SQLite database, with the
// order column's arrow and two rows checked in page mode.
#include "tools/gallery/Gallery.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "tvframelib/lists/ADOListCtrl.h"

#include <QtCore/QTemporaryDir>

namespace {

_ConnectionPtr SampleDatabase(const QString& folder)
{
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=gallery").arg(folder));
    tv::ado::CreateDatabase(cs);
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
    c->Execute(_bstr_t("CREATE TABLE EIDH (EID_CODE varchar(10) NOT NULL PRIMARY KEY, EID_PERIGR varchar(60), TIMH float, YPOLOIPO float)"),
               nullptr, adExecuteNoRecords);
    const char* rows[] = {
        "('2804501', 'ΑΣΠΙΡΙΝΗ TAB 500MG/TAB BTx20', 2.85, 12)",
        "('2807702', 'ΠΑΝΑΔΟΛ TAB 500MG/TAB BTx16', 2.42, 0)",
        "('2810013', 'ΝΟΥΡΟΦΕΝ ΓΙΑ ΠΑΙΔΙΑ ΠΟΣΙΜΟ ΕΝΑΙΩΡΗΜΑ 100MG/5ML', 4.9, 7)",
        "('2811204', 'ΣΤΡΕΠΣΙΛΣ ΜΕΛΙ ΛΕΜΟΝΙ LOZ BTx24', 5.1, 31)",
        "('2813355', 'ΒΟΛΤΑΡΕΝ EMULGEL 1% GEL 100G', 9.75, 4)",
        "('2815506', 'ΖΥΡΤΕΚ F.C.TAB 10MG/TAB BTx30', 6.3, 18)",
        "('2817707', 'ΛΟΠΕΡΑΜΙΔΗ CAPS 2MG/CAP BTx10', 1.95, 25)",
    };
    for (const char* row : rows)
        c->Execute(_bstr_t(QStringLiteral("INSERT INTO EIDH VALUES %1").arg(QString::fromUtf8(row))), nullptr, adExecuteNoRecords);
    return c;
}

} // namespace

TV_GALLERY_PAGE("listsdb-paged")
{
    QTemporaryDir folder;
    CWnd parent;
    if (!parent.CreateEx(0, u"", u"Είδη φαρμακείου", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 220, nullptr, nullptr)) {
        *error = QStringLiteral("the parent window cannot be created");
        return false;
    }
    CADOListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(8, 8, 592, 212), &parent, 1001);
    list.OnInit(TRUE, TRUE, FALSE);
    const struct {
        const char* title;
        const char* field;
        int width;
        int type;
        const char* picture;
    } columns[] = {{"Κωδικός", "EID_CODE", 90, 200, ""},
                   {"Περιγραφή είδους", "EID_PERIGR", 290, 200, ""},
                   {"Τιμή", "TIMH", 80, 5, "999,999.99"},
                   {"Υπόλοιπο", "YPOLOIPO", 80, 5, "99,999"}};
    int i = 0;
    for (const auto& c : columns) {
        list.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 40, c.type == 5 ? 2 : 0, CString(), c.type, 0, CString(), 0,
                                 CString(), i == 0, CString(c.picture), CString());
        list.InsertColumnEx(i++, CString(c.title), c.type == 5 ? LVCFMT_RIGHT : LVCFMT_LEFT, c.width);
    }
    list.m_pConnection = SampleDatabase(folder.path());
    list.SetDefSQL(CString("SELECT EID_CODE, EID_PERIGR, TIMH, YPOLOIPO FROM EIDH"));
    list.SetDefTable(CString("EIDH"));
    list.SetBufferMode(TRUE);
    list.m_bFocusOnRedraw = 0;
    list.SetSortImage(1, 1);
    list.LoadItems();
    list.SetPageSize(5, TRUE);
    list.SelectVirtItem(0, 1);
    list.SelectVirtItem(0, 3);
    const bool ok = tv::gallery::Render(&parent, pngPath);
    list.DestroyWindow();
    parent.DestroyWindow();
    if (!ok)
        *error = QStringLiteral("the page cannot be written");
    return ok;
}
