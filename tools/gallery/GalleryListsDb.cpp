// The database-bound list: a page of a pharmacy's items read from a SQLite database, with the
// order column's arrow and two rows checked in page mode; and the editable list changing a row's
// price in its MDI flow, the cell's editor open over the cell; the editable list of stock
// movements keyed by an identity, after a new row was typed; and the editable list printed as
// a text report, in the print preview.
#include "tools/gallery/Gallery.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/Print2Txt.h"

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinThread.h"

#include <QtCore/QTemporaryDir>

#include <deque>
#include <functional>

namespace {

// Builds the item table in a new database inside `folder` and returns the connection still open,
// for a list to load through. The folder must outlive that connection, so the pages declare it
// first.
_ConnectionPtr SampleDatabase(const QString& folder)
{
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=gallery").arg(folder));
    tv::ado::CreateDatabase(cs);
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
    c->Execute(_bstr_t("CREATE TABLE EIDH (EID_CODE varchar(10) NOT NULL PRIMARY KEY, EID_PERIGR varchar(60), TIMH float, YPOLOIPO float)"),
               nullptr, adExecuteNoRecords);
    // Each string is a complete VALUES tuple in the column order of the CREATE TABLE above, so a
    // change to the columns must be made here too.
    const char* rows[] = {
        "('2804501', 'ΑΣΠΙΡΙΝΗ TAB 500MG/TAB BTx20', 2.85, 12)",
        "('2807702', 'ΠΑΝΑΔΟΛ TAB 500MG/TAB BTx16', 2.42, 0)",
        "('2810013', 'ΝΟΥΡΟΦΕΝ ΓΙΑ ΠΑΙΔΙΑ ΠΟΣΙΜΟ ΕΝΑΙΩΡΗΜΑ 100MG/5ML', 4.9, 7)",
        "('2811204', 'ΣΤΡΕΠΣΙΛΣ ΜΕΛΙ ΛΕΜΟΝΙ LOZ BTx24', 5.1, 31)",
        "('2813355', 'ΒΟΛΤΑΡΕΝ EMULGEL 1% GEL 100G', 9.75, 4)",
        "('2815506', 'ΖΥΡΤΕΚ F.C.TAB 10MG/TAB BTx30', 6.3, 18)",
        "('2817707', 'ΛΟΠΕΡΑΜΙΔΗ CAPS 2MG/CAP BTx10', 1.95, 25)",
    };
    // The row is decoded explicitly as UTF-8 so that the Greek names are Unicode before they are
    // put into the statement.
    for (const char* row : rows)
        c->Execute(_bstr_t(QStringLiteral("INSERT INTO EIDH VALUES %1").arg(QString::fromUtf8(row))), nullptr, adExecuteNoRecords);
    return c;
}

// The four columns of the pages, on `list`.
void AddItemColumns(CADOListCtrl& list)
{
    // The types are ADO's numbers: 200 is adVarChar and 5 is adDouble. Type 5 also decides the
    // alignment below, so the price and the stock are set to the right and the two texts to the
    // left.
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
        // The `i == 0` argument is true just for EID_CODE, the primary key of the table.
        list.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 40, c.type == 5 ? 2 : 0, CString(), c.type, 1, CString(), 0,
                                 CString(), i == 0, CString(c.picture), CString());
        // The index advances here, after both uses in this pass, so the description above and the
        // control's column refer to the same position.
        list.InsertColumnEx(i++, CString(c.title), c.type == 5 ? LVCFMT_RIGHT : LVCFMT_LEFT, c.width);
    }
}

// The editable list of the sample items on `parent`, set up by `setUp` before it loads.
void ShowItems(CXListCtrl& list, CWnd& parent, const QString& folder, const CString& sql, const std::function<void()>& setUp)
{
    tv::gallery::ShowListIn(list, parent, true, false);
    AddItemColumns(list);
    list.m_pConnection = SampleDatabase(folder);
    list.SetDefSQL(sql);
    list.SetDefTable(CString("EIDH"));
    list.m_bFocusOnRedraw = 0;
    // `setUp` runs after the columns exist, since it may change them, and before LoadItems, so its
    // settings apply to the first load. An empty function is allowed, as the printout page passes.
    if (setUp)
        setUp();
    list.LoadItems();
}

// A modeless text editor over the edited cell, as the editable list opens one per cell.
class CellEditor : public CXEdit, public CXListCellEditor {
public:
    // Gives null until ShowCtrl has created the window, and again after the window is destroyed,
    // so a caller can tell whether an editor is really open.
    CWnd* GetEditorWnd() override { return GetSafeHwnd() ? this : nullptr; }
    void SetCtrlData(const CString& text) override { m_strData = text; }
    CString GetCtrlData() override { return m_strData; }
    CXEdit* GetEditCtrl() override { return this; }
    // Expects the cell rectangle, the style and the text to be set beforehand. SetCtrlData only
    // stores the text, as there may be no window yet; it is put into the edit control here.
    void ShowCtrl(CWnd* list) override
    {
        Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | m_dwStyle, m_rcCell, list, 6500);
        SetWindowText(m_strData.GetString());
        // Sent last, when the editor has its window and its text, and hands the list the editor's
        // handle.
        list->SendMessage(WM_XLIST_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    }
    CString m_strData;
};

class EditableList : public CXListCtrl {
public:
    // An editor is made just for the MDI flow; otherwise null says there is none. The new object
    // is handed to the caller and no pointer to it is kept here.
    CXListCellEditor* CreateCellEditor(int, BOOL mdi) override { return mdi ? new CellEditor : nullptr; }
};

// An editable list whose cells take their texts from a script, as a user types them.
class TypedList : public CXListCtrl {
public:
    // Holds pointers, not copies, so the texts must outlive the editing; the page uses string
    // literals.
    std::deque<const char*> typed;
    // Each call takes the next text from the front, whatever the column, so the script must follow
    // the order in which the cells are asked. Setting `forward` to 1 and returning TRUE accepts
    // the value; once the script is used up, FALSE gives no value.
    BOOL AskCellValue(int, CString& value, int& forward) override
    {
        if (typed.empty())
            return FALSE;
        value = CString(typed.front());
        typed.pop_front();
        forward = 1;
        return TRUE;
    }
    // no grid editor of its own: the cells ask AskCellValue
    CXListCellEditor* CreateCellEditor(int, BOOL) override { return nullptr; }
};

} // namespace

TV_GALLERY_PAGE("listsdb-identity")
{
    QTemporaryDir folder;
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=gallery").arg(folder.path()));
    tv::ado::CreateDatabase(cs);
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
    // The statements run in order, tables before their rows. The movements are inserted without an
    // ID, so the identity numbers them 1 and 2 and the next one becomes 3, which the check at the
    // end relies on.
    for (const char* sql : {"CREATE TABLE ITEMS (CODE varchar(10) NOT NULL PRIMARY KEY, NAME varchar(40) NULL)",
                            "CREATE TABLE MOVES (ID int IDENTITY(1,1) PRIMARY KEY, MOVE_DATE datetime NULL, ITEM_CODE varchar(10) NULL, "
                            "QTY decimal(12,3) NULL, NOTE nvarchar(40) NULL)",
                            "INSERT INTO ITEMS VALUES ('2804501', 'ΑΣΠΙΡΙΝΗ TAB 500MG BTx20'), ('2813355', 'ΒΟΛΤΑΡΕΝ GEL 100G')",
                            "INSERT INTO MOVES (MOVE_DATE, ITEM_CODE, QTY, NOTE) VALUES ('20260302', '2804501', 12, 'Παραλαβή από αποθήκη'), "
                            "('20260302', '2813355', 2.5, 'Επιστροφή ληγμένων')"})
        c->Execute(_bstr_t(QString::fromUtf8(sql)), nullptr, adExecuteNoRecords);
    CWnd parent;
    if (!tv::gallery::ShowPageWindow(parent, u"Κινήσεις αποθήκης", 680, 200, error))
        return false;
    TypedList list;
    tv::gallery::ShowListIn(list, parent, true, false);
    const struct {
        const char* title;
        const char* field;
        int width;
        int type;
        int editable;
        // The identity number and the item's name from the joined table are not editable. That
        // leaves four editable columns, date, code, quantity and note, one for each text of the
        // script.
        const char* picture;
    } columns[] = {{"Α/Α", "M.ID", 40, adInteger, 0, ""},          {"Ημερομηνία", "M.MOVE_DATE", 80, adDBTimeStamp, 1, ""},
                   {"Κωδικός", "M.ITEM_CODE", 70, adVarChar, 1, ""}, {"Είδος", "I.NAME", 200, adVarChar, 0, ""},
                   {"Ποσότητα", "M.QTY", 70, adNumeric, 1, "@E999,999.999"}, {"Σημείωση", "M.NOTE", 200, adVarWChar, 1, ""}};
    int i = 0;
    for (const auto& d : columns) {
        // Decides the alignment in both the description and the control, so the ID and the
        // quantity are set to the right.
        const bool number = d.type == adInteger || d.type == adNumeric;
        list.m_Columns.AddColumn(CString(d.title), CString(d.field), d.width, 60, number ? 2 : 0, CString(), d.type, d.editable, CString(), 0,
                                 CString(), i == 0, CString(d.picture), CString());
        list.InsertColumnEx(i++, CString(d.title), number ? LVCFMT_RIGHT : LVCFMT_LEFT, d.width);
    }
    list.m_pConnection = c;
    // The table is named separately because the query below reads from two. Its LEFT JOIN keeps a
    // movement in the list even when its code matches no item.
    list.SetDefTable(CString("MOVES"));
    list.SetDefSQL(CString("SELECT M.ID, M.MOVE_DATE, M.ITEM_CODE, I.NAME, M.QTY, M.NOTE FROM MOVES M LEFT JOIN ITEMS I ON I.CODE = M.ITEM_CODE"));
    list.m_bFocusOnRedraw = 0;
    list.LoadItems();
    // a third movement of the same day: its number, its quantity as stored, its date in the
    // list's form and the item's name show as soon as it is written
    list.SetFocusedItem(1, TRUE, TRUE);
    // Must be filled before the command is sent. The quantity is typed with four decimals while
    // QTY is declared with three, so what was typed can be told from what was stored.
    list.typed = {"2/3/26", "2804501", "1,0005", "Δείγμα για τον γιατρό"};
    // SendMessage returns after the command has been handled, so the new row can be checked on the
    // next line.
    list.SendMessage(WM_COMMAND, ID_RECORD_NEW, 0);
    // Evaluated from left to right: without a third row numbered 3 the page is not rendered at
    // all, and any of the three failing leads to the same error below.
    const bool ok = list.GetItemCount() == 3 && list.GetItemText(2, 0) == CString("3") && tv::gallery::Render(&parent, pngPath);
    list.DestroyWindow();
    parent.DestroyWindow();
    if (!ok)
        *error = QStringLiteral("the new movement was not written or the page cannot be written");
    return ok;
}

TV_GALLERY_PAGE("listsdb-editable")
{
    QTemporaryDir folder;
    CWnd parent;
    if (!tv::gallery::ShowPageWindow(parent, u"Τιμές ειδών", 600, 220, error))
        return false;
    EditableList list;
    ShowItems(list, parent, folder.path(), CString("SELECT EID_CODE, EID_PERIGR, TIMH, YPOLOIPO FROM EIDH"), [&list] {
        // The first argument is the value and the second the column, so these two calls close
        // columns 0 and 1, the code and the description, and leave the price open to editing.
        list.m_Columns.SetColEditable(0, 0);
        list.m_Columns.SetColEditable(0, 1);
        list.m_bModelessEdit = 1;
    });
    // Row and column are chosen before the command, which opens the focused cell: the third row's
    // price.
    list.SetFocusedItem(2, TRUE, TRUE);
    list.m_nFocusedCol = 2;
    list.SendMessage(WM_COMMAND, ID_RECORD_OPEN, 0);   // open the focused row: the price's editor opens
    // The picture is taken only if an editor is open; a list without one is reported as a failure.
    const bool ok = list.GetCellEditor() && tv::gallery::Render(&parent, pngPath);
    // The mode is reset while the list's window still exists, and only then are the list and its
    // parent destroyed.
    list.SetMode(0);
    list.DestroyWindow();
    parent.DestroyWindow();
    if (!ok)
        *error = QStringLiteral("the editor did not open or the page cannot be written");
    return ok;
}

TV_GALLERY_PAGE("listsdb-paged")
{
    QTemporaryDir folder;
    CWnd parent;
    if (!tv::gallery::ShowPageWindow(parent, u"Είδη φαρμακείου", 600, 220, error))
        return false;
    CADOListCtrl list;
    tv::gallery::ShowListIn(list, parent, false, true);
    AddItemColumns(list);
    list.m_pConnection = SampleDatabase(folder.path());
    list.SetDefSQL(CString("SELECT EID_CODE, EID_PERIGR, TIMH, YPOLOIPO FROM EIDH"));
    list.SetDefTable(CString("EIDH"));
    // Set before LoadItems, whereas the page size is set after it. With seven items and a page of
    // five, the first page is full and two items remain for the second.
    list.SetBufferMode(TRUE);
    list.m_bFocusOnRedraw = 0;
    list.SetSortImage(1, 1);
    list.LoadItems();
    list.SetPageSize(5, TRUE);
    // The rows are checked after SetPageSize has set up the page; both indexes, 1 and 3, lie
    // within its five rows.
    list.SelectVirtItem(0, 1);
    list.SelectVirtItem(0, 3);
    const bool ok = tv::gallery::Render(&parent, pngPath);
    list.DestroyWindow();
    parent.DestroyWindow();
    if (!ok)
        *error = QStringLiteral("the page cannot be written");
    return ok;
}

TV_GALLERY_PAGE("listsdb-editable-printout")
{
    QTemporaryDir folder;
    CWnd parent;
    if (!tv::gallery::ShowPageWindow(parent, u"Τιμές ειδών", 600, 220, error))
        return false;
    CXListCtrl list;
    ShowItems(list, parent, folder.path(), CString("SELECT EID_CODE, EID_PERIGR, TIMH, YPOLOIPO FROM EIDH ORDER BY EID_CODE"), {});
    // The destination menu answered with the preview; the preview drawn once its page is in.
    bool ok = false;
    // Both hooks must be in place before Print. This one answers the popup menu by itself, so no
    // user has to choose.
    tv::SetPopupMenuResponder([](CMenu*) { return static_cast<UINT>(ID_PRINTOUT_PREVIEW); });
    // Other dialogs are passed over by the cast. The lambda captures `ok` and `pngPath` by
    // reference, which holds because it runs within this function and is removed before the
    // return.
    tv::SetModalHook([&](CDialog* shown) {
        auto* preview = dynamic_cast<CEktReport*>(shown);
        if (!preview)
            return;
        // Pumps messages while waiting, so the preview can go on working; the wait ends as soon as
        // `m_bWaiting` is false and is limited by 10000.
        tv::WaitWithMessageLoop([preview] { return !preview->m_bWaiting; }, 10000);
        preview->MoveWindow(40, 40, 900, 560);
        ok = tv::gallery::Render(preview, pngPath);
        // Closes the preview, so that its modal loop ends and Print can return.
        preview->SendMessage(WM_COMMAND, IDCANCEL);
    });
    list.Print();
    // The hooks are installed outside this page's objects, so they are cleared before its locals
    // go out of scope; otherwise a later dialog would call a lambda with dangling references, and
    // later menus would still be answered with the preview.
    tv::SetModalHook({});
    tv::SetPopupMenuResponder({});
    list.DestroyWindow();
    parent.DestroyWindow();
    if (!ok)
        *error = QStringLiteral("the preview did not open or the page cannot be written");
    return ok;
}
