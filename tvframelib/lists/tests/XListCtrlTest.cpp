// The editable database list on both back-ends: scripted cell edits per editor kind, new rows,
// changes by composite keys, leaving a cell, deletes, parent-managed saving and field saving,
// with a parent that records every grid notification.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/core/GRDate.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/lists/tests/ListFixture.h"

#include "platform/win32/Locale.h"
#include "platform/mfc/OleDateTime.h"

#include <deque>
#include <utility>
#include <functional>

namespace {

using tv::test::Boxes;

// What the user does in one cell: a value and the direction it is left in, or Esc.
struct Key {
    const char* value;   // null: Esc; in numbers "." stands for the user's decimal point
    int forward = 1;
};

// A number as the user types it (the user's decimal point).
CString Typed(const char* text)
{
    return CString(QString::fromUtf8(text).replace(QLatin1Char('.'), tv::UserLocale().decimalSeparator));
}

// A list whose editors take their input from a script, one entry per editor run.
class ScriptedList : public CXListCtrl {
public:
    std::deque<Key> script;
    std::vector<int> kinds;           // editor kinds asked, in order
    std::vector<CString> shown;       // the values the editors opened with
    BOOL AskCellValue(int kind, CString& value, int& forward) override
    {
        kinds.push_back(kind);
        shown.push_back(value);
        if (script.empty() || !script.front().value) {
            if (!script.empty())
                script.pop_front();
            return FALSE;
        }
        value = Typed(script.front().value);
        forward = script.front().forward;
        script.pop_front();
        return TRUE;
    }
    // The grid editors to hand out (none: the dialog flow asks AskCellValue).
    std::function<CXListCellEditor*(int kind, BOOL mdi)> factory;
    CXListCellEditor* CreateCellEditor(int kind, BOOL mdi) override { return factory ? factory(kind, mdi) : nullptr; }
    using CXListCtrl::FormatDefSql;
    using CXListCtrl::GenSQLKodikos;
};

// A modeless cell editor that the test drives as the user would: a masked edit over the cell
// that ends with its results set and the two end messages to the list.
class MdiEditor : public CXEdit, public CXListCellEditor {
public:
    explicit MdiEditor(int kind) : kind(kind) {}
    int kind;
    BOOL mayEnd = TRUE;   // the answer to a click outside while the value is checked
    CString data;
    CWnd* list = nullptr;

    CWnd* GetEditorWnd() override { return GetSafeHwnd() ? this : nullptr; }
    void SetCtrlData(const CString& text) override { data = text; }
    CString GetCtrlData() override
    {
        if (!GetSafeHwnd())
            return data;
        CString text;
        GetWindowText(text);
        return text;
    }
    CXEdit* GetEditCtrl() override { return this; }
    void ShowCtrl(CWnd* owner) override
    {
        list = owner;
        Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | m_dwStyle, m_rcCell, owner, 6500);
        SetWindowText(data.GetString());
        owner->SendMessage(WM_XLIST_INITDLG, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    }
    BOOL EndEdit() override
    {
        if (!mayEnd)
            return FALSE;
        m_bAccepted = TRUE;
        m_bEnded = TRUE;
        Finish();
        return TRUE;
    }
    // Leaves the cell with `text` in direction `move`; a null text is Esc.
    void Leave(const char* text, int move = XLIST_MOVE_NEXT)
    {
        if (text) {
            SetWindowText(Typed(text).GetString());
            m_bAccepted = TRUE;
            m_nMove = move;
        }
        Finish();
    }
    // Leaves the cell as it is, in direction `move`.
    void Keep(int move = XLIST_MOVE_NEXT)
    {
        m_bAccepted = TRUE;
        m_nMove = move;
        Finish();
    }
    void Finish()
    {
        list->SendMessage(WM_XLIST_MDISETVALUES, 0, 0);
        list->SendMessage(WM_XLIST_MDICLOSE, 0, 0);
    }
};

// Records the grid notifications as "name:wParam/lParam" (window pointers as "w").
class GridParent : public tv::test::RecordingParent {
public:
    CString replaceValue;   // the answer to WM_XLIST_CELLVALUE when not empty
    int savesColumn = -1;    // the column the parent saves itself (WM_XLIST_SAVEFIELD answered 1)
    std::vector<std::string> notes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        static const std::map<UINT, const char*> names = {
            {WM_XLIST_OPENDATA, "opendata"}, {WM_XLIST_SAVEFIELD, "field"},     {WM_XLIST_LEAVECELL, "leave"},
            {WM_XLIST_UPDATEREC, "update"},  {WM_XLIST_INSERTREC, "insert"},    {WM_XLIST_DELETEREC, "delete"},
            {WM_XLIST_OPENREC, "openrec"},   {WM_XLIST_CLOSEREC, "closerec"},   {WM_XLIST_CELLSET, "cell"},
            {WM_XLIST_COMMAND, "command"},   {WM_XLIST_EDITEND, "end"},         {WM_XLIST_SELFCLOSE, "selfclose"},
            {WM_XLIST_SELFOPEN, "selfopen"}, {WM_XLIST_SELFUPDATE, "selfupdate"}, {WM_XLIST_UPDATED, "updated"}};
        const auto it = names.find(message);
        if (it != names.end())
            notes.push_back(std::string(it->second) + ":" + std::to_string(static_cast<long>(wParam)) + "/" + std::to_string(lParam));
        if (message == WM_XLIST_SAVEFIELD && static_cast<int>(lParam) == savesColumn)
            return 1;
        if (message == WM_XLIST_CELLVALUE && !replaceValue.IsEmpty())
            *reinterpret_cast<CString*>(lParam) = replaceValue;
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
    bool Saw(const std::string& note) const { return std::find(notes.begin(), notes.end(), note) != notes.end(); }
};

class XList : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE STOCK (GRP varchar(4) NOT NULL, CODE varchar(10) NOT NULL, NAME varchar(40) NULL, "
             "PRICE float NULL, KIND varchar(2) NULL, PRIMARY KEY (GRP, CODE))");
        Exec("INSERT INTO STOCK (GRP, CODE, NAME, PRICE, KIND) VALUES ('G1', 'C1', 'Ασπιρίνη', 2.5, 'A'), "
             "('G1', 'C2', 'Depon', 3, 'B'), ('G2', 'C1', 'O''Brien', 4, 'A')");
        connection = Connection();
        parent.CreateEx(0, u"", u"Αποθήκη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 560, 360), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        struct Def {
            const char* title;
            const char* field;
            int fieldType;
            int key;
            int editor;
        };
        const Def defs[] = {{"Ομάδα", "GRP", 200, 1, 0},
                            {"Κωδικός", "CODE", 200, 1, 4},
                            {"Όνομα", "NAME", 200, 0, 0},
                            {"Τιμή", "PRICE", 5, 0, 0},
                            {"Είδος", "KIND", 200, 0, 1}};
        int i = 0;
        for (const Def& d : defs) {
            list.m_Columns.AddColumn(CString(d.title), CString(d.field), 100, 40, 0, CString(), d.fieldType, 1, CString(), 0, CString(),
                                     d.key, CString(), CString());
            list.m_Columns.SetColType(d.editor, i);
            list.InsertColumnEx(i++, CString(d.title), LVCFMT_LEFT, 100);
        }
        list.m_Columns.SetColumnData(4, 0, 4, "Φάρμακο", "A", "Καλλυντικό", "B");
        list.m_Columns.m_nDefOrderCol = 1;
        Bind(list, "SELECT GRP, CODE, NAME, PRICE, KIND FROM STOCK", "STOCK");
        ASSERT_EQ(3, list.GetItemCount());
    }
    // Binds `l` to the connection over `sql` and `table`, and loads its rows.
    void Bind(ScriptedList& l, const char* sql, const char* table)
    {
        l.m_pConnection = connection;
        l.SetDefSQL(CString(sql));
        l.SetDefTable(CString(table));
        l.m_bFocusOnRedraw = 0;
        l.LoadItems();
    }
    void TearDown() override
    {
        if (list.GetSafeHwnd())
            list.DestroyWindow();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        connection.Release();
        tv::test::AdoBackendTest::TearDown();
    }

    int RowOf(const char* grp, const char* code)
    {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemText(row, 0) == CString(grp) && list.GetItemText(row, 1) == CString(code))
                return row;
        return -1;
    }
    // One row of STOCK as "NAME|PRICE|KIND", "-" when it does not exist.
    std::string Stored(const char* grp, const char* code)
    {
        _RecordsetPtr rs = OpenQuery(connection,
                                     QStringLiteral("SELECT NAME, PRICE, KIND FROM STOCK WHERE GRP = '%1' AND CODE = '%2'").arg(grp, code),
                                     adOpenStatic, adLockReadOnly);
        if (rs->GetEOF())
            return "-";
        auto text = [&](int i) {
            const _variant_t v = rs->GetFields()->ItemAt(i)->GetValue();
            if (v.vt == VT_NULL)
                return std::string("NULL");
            if (v.vt == VT_R8 || v.vt == VT_R4)
                return QString::number(static_cast<double>(v)).toStdString();
            return CString(v.BstrText()).toStdString();
        };
        return text(0) + "|" + text(1) + "|" + text(2);
    }
    long Count()
    {
        _RecordsetPtr rs = OpenQuery(connection, QStringLiteral("SELECT COUNT(*) FROM STOCK"), adOpenStatic, adLockReadOnly);
        return static_cast<long>(rs->GetFields()->ItemAt(0)->GetValue());
    }
    void Command(UINT id) { list.SendMessage(WM_COMMAND, id, 0); }

    _ConnectionPtr connection;
    GridParent parent;
    ScriptedList list;
};

// The MDI flow: modeless editors from the factory, ended through messages.
class XListMdi : public XList {
protected:
    void SetUp() override
    {
        XList::SetUp();
        if (IsSkipped())
            return;
        list.m_bModelessEdit = 1;
        list.factory = [this](int kind, BOOL mdi) -> CXListCellEditor* {
            kinds.push_back(kind);
            return mdi ? new MdiEditor(kind) : nullptr;
        };
    }
    MdiEditor* Editor() { return dynamic_cast<MdiEditor*>(list.GetCellEditor()); }
    // Starts a change of row `row` at column `column`.
    MdiEditor* Open(int row, int column)
    {
        list.SetFocusedItem(row, TRUE, TRUE);
        list.m_nFocusedCol = column;
        Command(ID_RECORD_OPEN);
        return Editor();
    }
    // A left click in the middle of the cell (row, column).
    void Click(int row, int column)
    {
        CRect bounds;
        list.GetItemRect(row, &bounds, 0);
        int x = bounds.left;
        for (int c = 0; c < column; ++c)
            x += list.GetColumnWidth(c);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x + 5, (bounds.top + bounds.bottom) / 2));
    }
    std::vector<int> kinds;
};

// ---- new rows and changes -------------------------------------------------------------------------

TEST_P(XList, NewRowIsEditedCellByCellAndInsertedWithItsTypedValues)
{
    list.SetFocusedItem(0, TRUE, TRUE);
    list.script = {{"G3"}, {"C7"}, {"Νέο είδος"}, {"12.75"}, {"Καλλυντικό"}};
    Command(ID_RECORD_NEW);
    EXPECT_EQ("Νέο είδος|12.75|B", Stored("G3", "C7"));   // the choice stores its code
    EXPECT_EQ((std::vector<int>{0, 4, 0, 0, 1}), list.kinds);
    EXPECT_EQ(XLIST_MODE_NEW, list.GetMode());
    EXPECT_FALSE(list.m_bEditing);
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ("command:0/1", parent.notes.front());
    EXPECT_TRUE(parent.Saw("cell:3/4"));
    EXPECT_EQ("end:0/1", parent.notes.back());
    for (const char* step : {"opendata:3/1", "selfopen:3/1", "field:3/0", "field:3/4", "selfupdate:0/1", "updated:0/1", "selfclose:3/1"})
        EXPECT_TRUE(parent.Saw(step)) << step;
}

TEST_P(XList, ChangeWritesOnlyTheRowOfAllItsKeys)
{
    // the row G2/C1 shares its code with G1/C1: the update must use both keys
    const int row = RowOf("G2", "C1");
    ASSERT_GE(row, 0);
    list.SetFocusedItem(row, TRUE, TRUE);
    list.m_nFocusedCol = 2;
    list.script = {{"O'Brien & Co"}, {""}, {"Φάρμακο"}};
    Command(ID_RECORD_OPEN);
    EXPECT_EQ("O'Brien & Co|0|A", Stored("G2", "C1"));   // an empty number is saved as 0
    EXPECT_EQ("Ασπιρίνη|2.5|A", Stored("G1", "C1"));
    EXPECT_EQ(CString("0"), list.GetItemText(row, 3));
    EXPECT_TRUE(parent.Saw("end:0/4"));
}

TEST_P(XList, CancelledEditorsPutTheRowBack)
{
    struct Case {
        const char* name;
        UINT command;
        std::deque<Key> script;
        LRESULT afterCell;
        long rows;
        std::string g1c1;
    };
    const Case cases[] = {
        {"esc in a new row removes it", ID_RECORD_NEW, {{"G5"}, {nullptr}}, 0, 3, "Ασπιρίνη|2.5|A"},
        {"esc in a change restores the texts", ID_RECORD_OPEN, {{"Άλλο"}, {nullptr}}, 0, 3, "Ασπιρίνη|2.5|A"},
        {"the parent cancels after a cell", ID_RECORD_OPEN, {{"Άλλο"}}, 1, 3, "Ασπιρίνη|2.5|A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int items = list.GetItemCount();
        const int row = RowOf("G1", "C1");
        list.SetFocusedItem(row, TRUE, TRUE);
        list.m_nFocusedCol = 2;
        list.script = c.script;
        parent.notes.clear();
        parent.answers[WM_XLIST_AFTERCELL] = c.afterCell;
        Command(c.command);
        EXPECT_EQ(c.rows, Count());
        EXPECT_EQ(c.g1c1, Stored("G1", "C1"));
        EXPECT_EQ(items, list.GetItemCount());
        EXPECT_EQ(CString("Ασπιρίνη"), list.GetItemText(RowOf("G1", "C1"), 2));
        EXPECT_TRUE(parent.Saw("end:1/" + std::to_string(c.command == ID_RECORD_NEW ? 1 : 4)));
        EXPECT_FALSE(parent.Saw("selfupdate:0/4"));
    }
}

TEST_P(XList, TheParentChangesTheValueBeforeItReachesTheCell)
{
    list.SetFocusedItem(RowOf("G1", "C2"), TRUE, TRUE);
    list.m_nFocusedCol = 2;
    parent.replaceValue = CString("Από τον γονέα");
    list.script = {{"Πληκτρολογημένο"}};
    parent.answers[WM_XLIST_AFTERCELL] = 0;
    list.m_Columns.SetColEditable(0, 3);   // only the name is editable after it
    list.m_Columns.SetColEditable(0, 4);
    Command(ID_RECORD_OPEN);
    EXPECT_EQ("Από τον γονέα|3|B", Stored("G1", "C2"));
}

TEST_P(XList, EveryStartKeyWritesBackWhatTheCellsShow)
{
    const struct {
        const char* name;
        WORD key;
    } cases[] = {{"the edit key", GLL_KEY_EDIT}, {"a typed letter", u'x'}, {"a typed digit", u'7'},
                 {"a dot", u'.'},                {"no key", 0},          {"a function key", VK_F2}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Όνομα " + std::to_string(++n);
        const int row = RowOf("G1", "C2");
        const CString before = list.GetItemText(row, 2);
        list.SetFocusedItem(row, TRUE, TRUE);
        list.shown.clear();
        list.script = {{name.c_str()}, {"4.5"}, {"Φάρμακο"}};
        list.EditSubLabel(row, 2, c.key);
        ASSERT_FALSE(list.shown.empty());
        EXPECT_EQ(before, list.shown.front());   // the editor opens on the cell's text
        EXPECT_EQ(name + "|4.5|A", Stored("G1", "C2"));
        EXPECT_EQ(CString(name.c_str()), list.GetItemText(RowOf("G1", "C2"), 2));
        EXPECT_EQ(3L, Count());
    }
}

// ---- leaving a cell -------------------------------------------------------------------------------

TEST_P(XList, AnExistingKeyKeepsTheEditorOpen)
{
    Boxes boxes(IDOK);
    list.SetFocusedItem(0, TRUE, TRUE);
    // C1 exists in G1: refused with the message, then C9 is taken
    list.script = {{"G1"}, {"C1"}, {"C9"}, {"Νέο"}, {"1"}, {"Φάρμακο"}};
    Command(ID_RECORD_NEW);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(CString("Ο Κωδικός Υπάρχει !"), boxes.texts[0]);
    EXPECT_EQ("Νέο|1|A", Stored("G1", "C9"));
    EXPECT_EQ(CString("C1"), list.shown[2]);   // the editor opened again with the refused text
}

TEST_P(XList, LeaveQuestionsByState)
{
    list.m_nCurCol = 2;
    list.m_nEditorKind = 0;
    list.m_dwMode = XLIST_MODE_CHANGE;
    struct Case {
        const char* name;
        int msgInProgress;
        int selfValidate;
        LRESULT parentAnswer;
        LRESULT expected;
    };
    const Case cases[] = {
        {"own check lets a plain column go", 0, 1, 0, 1},
        {"a message box is up", 1, 1, 1, 0},
        {"the parent validates and refuses", 0, 0, 0, 0},
        {"the parent validates and agrees", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.m_bMsgInProgress = c.msgInProgress;
        list.m_bSelfValidate = c.selfValidate;
        parent.answers[WM_XLIST_LEAVECELL] = c.parentAnswer;
        EXPECT_EQ(c.expected, list.SendMessage(WM_CTRLLOSTFOCUS, 0, 1));
    }
}

TEST_P(XList, DateCellsAreCheckedAndSavedAsDatesOrNull)
{
    Exec("CREATE TABLE DUES (CODE varchar(10) NOT NULL PRIMARY KEY, DUE datetime NULL)");
    Exec("INSERT INTO DUES (CODE, DUE) VALUES ('D1', '2026-01-10'), ('D2', '2026-01-11')");
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
    list.m_Columns.DeleteColumns();
    list.m_Columns.AddColumn(CString("Κωδικός"), CString("CODE"), 100, 10, 0, CString(), 200, 0, CString(), 0, CString(), 1, CString(), CString());
    list.m_Columns.AddColumn(CString("Λήξη"), CString("DUE"), 100, 10, 0, CString(), 7, 1, CString(), 0, CString(), 0, CString(), CString());
    list.InsertColumnEx(0, CString("Κωδικός"), LVCFMT_LEFT, 100);
    list.InsertColumnEx(1, CString("Λήξη"), LVCFMT_LEFT, 100);
    list.SetDefSQL(CString("SELECT CODE, DUE FROM DUES"));
    list.SetDefTable(CString("DUES"));
    list.LoadItems();
    ASSERT_EQ(2, list.GetItemCount());
    struct Case {
        const char* code;
        std::deque<Key> script;
        size_t boxes;
        const char* stored;   // the date as yyyy-MM-dd, "NULL"
    };
    const Case cases[] = {
        {"D1", {{""}}, 0, "NULL"},
        {"D2", {{"31/02/2026"}, {"15/03/2026"}}, 1, "2026-03-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Boxes boxes(IDOK);
        for (int row = 0; row < list.GetItemCount(); ++row) {
            if (list.GetItemText(row, 0) == CString(c.code))
                list.SetFocusedItem(row, TRUE, TRUE);
        }
        list.m_nFocusedCol = 1;
        list.script = c.script;
        Command(ID_RECORD_OPEN);
        ASSERT_EQ(c.boxes, boxes.texts.size());
        if (c.boxes) {
            EXPECT_EQ(CString("Η ημερομηνία δεν είναι έγκυρη."), boxes.texts[0]);
        }
        _RecordsetPtr rs = OpenQuery(connection, QStringLiteral("SELECT DUE FROM DUES WHERE CODE = '%1'").arg(c.code), adOpenStatic,
                                     adLockReadOnly);
        const _variant_t due = rs->GetFields()->ItemAt(0)->GetValue();
        const std::string stored = due.vt == VT_NULL ? std::string("NULL")
                                                     : COleDateTime(static_cast<DATE>(due.date)).Format("%Y-%m-%d").toStdString();
        EXPECT_EQ(c.stored, stored);
    }
}

TEST_P(XList, CopiesTakeTheEditingSettingsAndOnlyAssignmentTheCustomisation)
{
    list.m_bSelfSave = 0;
    list.m_bAutoNew = 1;
    list.m_FldCustLP.SetFieldLength(CString("NAME"), 30);
    CXListCtrl copied;
    copied.CopyVariables(list);
    CXListCtrl assigned;
    assigned.m_FldCustLP.SetFieldLength(CString("NAME"), 12);
    assigned = list;
    CFldCustLP::FldLP entry;
    EXPECT_FALSE(copied.m_FldCustLP.FindFld(CString("NAME"), entry));
    ASSERT_TRUE(assigned.m_FldCustLP.FindFld(CString("NAME"), entry));
    EXPECT_EQ(12, entry.nLength);   // the older entry stays first
    for (CXListCtrl* l : {&copied, &assigned}) {
        EXPECT_EQ(0, l->m_bSelfSave);
        EXPECT_EQ(1, l->m_bAutoNew);
        EXPECT_EQ(CString("STOCK"), l->m_strDefTable);
    }
}

// ---- deletes ---------------------------------------------------------------------------------------

TEST_P(XList, DeleteRemovesTheRowOfBothKeysAndTellsTheParentTwice)
{
    Boxes boxes(IDYES);
    const int row = RowOf("G2", "C1");
    list.SetFocusedItem(row, TRUE, TRUE);
    list.SetSelectionMark(row);
    Command(ID_RECORD_DELETE);
    EXPECT_EQ("-", Stored("G2", "C1"));
    EXPECT_EQ("Ασπιρίνη|2.5|A", Stored("G1", "C1"));
    EXPECT_EQ(2, list.GetItemCount());
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(CString("Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;"), boxes.texts[0]);
    std::vector<std::string> ends;
    for (const std::string& n : parent.notes)
        if (n.rfind("end:", 0) == 0)
            ends.push_back(n);
    EXPECT_EQ((std::vector<std::string>{"end:1/2", "end:0/2"}), ends);
}

TEST_P(XList, DeleteAllRemovesTheGroupOfTheFocusedRow)
{
    struct Case {
        int answer;
        long rowsLeft;
        size_t questions;
    };
    for (const Case& c : {Case{IDNO, 3, 1}, Case{IDYES, 1, 2}}) {
        Boxes boxes(c.answer);
        const int row = RowOf("G1", "C2");
        list.SetFocusedItem(row, TRUE, TRUE);
        list.SetSelectionMark(row);
        parent.notes.clear();
        Command(ID_RECORD_DELETEALL);
        EXPECT_EQ(c.rowsLeft, Count());
        EXPECT_EQ(c.questions, boxes.texts.size());
        EXPECT_EQ("end:0/16", parent.notes.back());
    }
    EXPECT_EQ("O'Brien|4|A", Stored("G2", "C1"));   // another group stays
}

// ---- parent-managed saving -------------------------------------------------------------------------

TEST_P(XList, ParentManagedSaveAsksTheParentAtEachStep)
{
    list.m_bSelfSave = 0;
    struct Case {
        const char* name;
        UINT command;
        LRESULT insertAnswer;
        LRESULT updateAnswer;
        std::vector<std::string> seen;
        std::vector<std::string> notSeen;
    };
    const Case cases[] = {
        {"insert refused: no field, ends as a save", ID_RECORD_NEW, 0, 1, {"insert:3/1", "end:0/1"}, {"field:3/0", "update:3/1"}},
        {"insert taken: fields, then the update", ID_RECORD_NEW, 1, 1, {"openrec:3/1", "field:3/4", "update:3/1", "closerec:3/1", "end:0/1"}, {}},
        {"update refused: closed and cancelled", ID_RECORD_OPEN, 1, 0, {"update:0/4", "closerec:0/4", "end:1/4"}, {"end:0/4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.notes.clear();
        parent.answers[WM_XLIST_INSERTREC] = c.insertAnswer;
        parent.answers[WM_XLIST_UPDATEREC] = c.updateAnswer;
        list.SetFocusedItem(0, TRUE, TRUE);
        list.m_nFocusedCol = 0;
        list.script = c.command == ID_RECORD_NEW ? std::deque<Key>{{"G4"}, {"C4"}, {"Χ"}, {"1"}, {"Φάρμακο"}}
                                                 : std::deque<Key>{{"G1"}, {"C1"}, {"Αλλαγή"}, {"1"}, {"Φάρμακο"}};
        Command(c.command);
        for (const std::string& s : c.seen)
            EXPECT_TRUE(parent.Saw(s)) << s;
        for (const std::string& s : c.notSeen)
            EXPECT_FALSE(parent.Saw(s)) << s;
        EXPECT_EQ(3, Count());   // the list itself writes nothing
        if (c.command == ID_RECORD_NEW)
            list.DeleteItem(3);
    }
    EXPECT_EQ(CString("Ασπιρίνη"), list.GetItemText(RowOf("G1", "C1"), 2));
}

// ---- saving a field -----------------------------------------------------------------------------------

TEST_P(XList, SaveFieldSkipsWholeNamesAndFieldsTheParentSaved)
{
    struct Case {
        const char* name;
        const char* skip;
        LRESULT parentSavesName;
        std::string stored;
    };
    const Case cases[] = {
        {"a longer name does not skip NAME", "NAMEX, PRICE2", 0, "Νέο|7.125|A"},
        {"a listed name is skipped", "KIND;NAME", 0, "Depon|7.125|B"},
        {"the parent saved the name", "", 1, "Depon|7.125|A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("UPDATE STOCK SET NAME = 'Depon', PRICE = 3, KIND = 'B' WHERE GRP = 'G1' AND CODE = 'C2'");
        list.m_strSkipFields = CString(c.skip);
        parent.savesColumn = c.parentSavesName ? 2 : -1;
        const int row = RowOf("G1", "C2");
        list.SetFocusedItem(row, TRUE, TRUE);
        list.m_nFocusedCol = 2;
        list.script = {{"Νέο"}, {"7.125"}, {"Φάρμακο"}};
        Command(ID_RECORD_OPEN);
        EXPECT_EQ(c.stored, Stored("G1", "C2"));
        list.Refresh();
    }
}

TEST_P(XList, AChangeOrDeleteFindsTheRowByItsStoredKeyAndWritesOnlyTheEditedCells)
{
    // Keys 7.6 and 8 both show as "8"; the row's NULL quantity shows empty and its rate 1.23456
    // shows rounded: none of these texts may reach the database.
    Exec("CREATE TABLE NUMS (K float NOT NULL PRIMARY KEY, QTY float NULL, RATE float NULL, NAME varchar(20) NULL)");
    Exec("INSERT INTO NUMS (K, QTY, RATE, NAME) VALUES (7.6, NULL, 1.23456, 'seven'), (8, 2, 3, 'eight')");
    auto stored = [&] {
        QStringList out;
        _RecordsetPtr rs = OpenQuery(connection, QStringLiteral("SELECT K, QTY, RATE, NAME FROM NUMS ORDER BY K"), adOpenStatic, adLockReadOnly);
        for (; !rs->GetEOF(); rs->MoveNext()) {
            QStringList row;
            for (long i = 0; i < 4; ++i) {
                const _variant_t v = rs->GetFields()->ItemAt(i)->GetValue();
                row << (v.vt == VT_NULL ? QStringLiteral("NULL") : i < 3 ? QString::number(static_cast<double>(v)) : v.BstrText());
            }
            out << row.join(u'|');
        }
        return out.join(u' ').toStdString();
    };
    ScriptedList nums;
    nums.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 560, 360), &parent, 1002);
    nums.OnInit(TRUE, FALSE, FALSE);
    struct Def {
        const char* title;
        const char* field;
        int fieldType;
        int key;
        const char* picture;
    };
    const Def defs[] = {{"Κλειδί", "K", 5, 1, "999"}, {"Ποσότητα", "QTY", 5, 0, "999.99"}, {"Συντελεστής", "RATE", 5, 0, "999.99"}, {"Όνομα", "NAME", 200, 0, ""}};
    int i = 0;
    for (const Def& d : defs) {
        nums.m_Columns.AddColumn(CString(d.title), CString(d.field), 100, 40, 0, CString(), d.fieldType, 1, CString(), 0, CString(), d.key,
                                 CString(d.picture), CString());
        nums.InsertColumnEx(i++, CString(d.title), LVCFMT_LEFT, 100);
    }
    nums.m_Columns.m_nDefOrderCol = 0;
    Bind(nums, "SELECT K, QTY, RATE, NAME FROM NUMS", "NUMS");
    ASSERT_EQ(2, nums.GetItemCount());
    ASSERT_EQ(nums.GetItemText(0, 0), nums.GetItemText(1, 0));
    auto rowNamed = [&](const char* name) {
        for (int row = 0; row < nums.GetItemCount(); ++row)
            if (nums.GetItemText(row, 3) == CString(name))
                return row;
        return -1;
    };
    // The second change finds the row as the first wrote it.
    const std::pair<const char*, const char*> changes[] = {{"seven", "επτά"}, {"επτά", "εφτά"}};
    for (const auto& [before, name] : changes) {
        const int row = rowNamed(before);
        ASSERT_GE(row, 0);
        nums.SetFocusedItem(row, TRUE, TRUE);
        nums.m_nFocusedCol = 3;
        nums.script = {{name}};
        nums.SendMessage(WM_COMMAND, ID_RECORD_OPEN, 0);
        EXPECT_EQ(QStringLiteral("7.6|NULL|1.23456|%1 8|2|3|eight").arg(QString::fromUtf8(name)).toStdString(), stored());
    }
    Boxes boxes(IDYES);
    const int row = rowNamed("εφτά");
    ASSERT_GE(row, 0);
    nums.SetFocusedItem(row, TRUE, TRUE);
    nums.SetSelectionMark(row);
    nums.SendMessage(WM_COMMAND, ID_RECORD_DELETE, 0);
    EXPECT_EQ("8|2|3|eight", stored());
    nums.DestroyWindow();
}

TEST_P(XList, ASavedDecimalCellShowsTheValueAsStored)
{
    // the database keeps a decimal(10,2) at two decimals: the cell shows what it keeps, by the
    // column's picture, as a row loaded afresh shows it; the picture (@E) reads what is typed
    // in the user's locale
    Exec("CREATE TABLE PRICED (CODE varchar(10) NOT NULL PRIMARY KEY, PRICE decimal(10,2) NULL)");
    Exec("INSERT INTO PRICED (CODE, PRICE) VALUES ('A', 1.5)");
    ScriptedList prices;
    prices.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 560, 360), &parent, 1003);
    prices.OnInit(TRUE, FALSE, FALSE);
    prices.m_Columns.AddColumn(CString("Κωδικός"), CString("CODE"), 100, 10, 0, CString(), 200, 1, CString(), 0, CString(), 1, CString(), CString());
    prices.m_Columns.AddColumn(CString("Τιμή"), CString("PRICE"), 100, 12, 0, CString(), 5, 1, CString(), 0, CString(), 0, CString("@E9,999.99"),
                               CString());
    prices.InsertColumnEx(0, CString("Κωδικός"), LVCFMT_LEFT, 100);
    prices.InsertColumnEx(1, CString("Τιμή"), LVCFMT_LEFT, 100);
    Bind(prices, "SELECT CODE, PRICE FROM PRICED", "PRICED");
    ASSERT_EQ(1, prices.GetItemCount());
    auto rowOf = [&](const char* code) {
        for (int row = 0; row < prices.GetItemCount(); ++row)
            if (prices.GetItemText(row, 0) == CString(code))
                return row;
        return -1;
    };
    const struct {
        const char* code;
        UINT command;
        std::deque<Key> script;
        const char* stored;
    } cases[] = {
        {"A", ID_RECORD_OPEN, {{"7.255"}}, "7.26"},
        {"B", ID_RECORD_NEW, {{"B"}, {"-0.125"}}, "-0.13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        prices.SetFocusedItem(std::max(0, rowOf(c.code)), TRUE, TRUE);
        prices.m_nFocusedCol = 1;
        prices.script = c.script;
        prices.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(QStringLiteral("1"), ValueText(OpenQuery(connection, QStringLiteral("SELECT COUNT(*) FROM PRICED WHERE CODE = '%1' AND PRICE = %2")
                                                                         .arg(QLatin1String(c.code), QLatin1String(c.stored)),
                                                           adOpenStatic, adLockReadOnly)
                                                     ->GetFields()
                                                     ->ItemAt(0)
                                                     ->GetValue()));
        const int row = rowOf(c.code);
        ASSERT_GE(row, 0);
        const CString shown = prices.GetItemText(row, 1);
        EXPECT_EQ(Typed(c.stored), CString(shown).Trim());   // the picture writes the user's decimal point
        prices.LoadItems();
        EXPECT_EQ(shown, prices.GetItemText(rowOf(c.code), 1));
    }
    prices.DestroyWindow();
}

TEST_P(XList, KeyQueriesBindEveryValue)
{
    list.m_nCurRow = RowOf("G2", "C1");
    list.m_dwMode = XLIST_MODE_CHANGE;
    const CString sql = list.FormatDefSql(nullptr, FALSE);
    EXPECT_EQ(CString("SELECT * FROM STOCK WHERE GRP = ? AND CODE = ?"), sql);
    ASSERT_EQ(2u, list.m_editParams.size());
    EXPECT_EQ(QStringLiteral("C1"), list.m_editParams[1].BstrText());
    EXPECT_EQ(CString("SELECT * FROM STOCK WHERE GRP = ?"), list.FormatDefSql(nullptr, TRUE));
    list.m_dwMode = XLIST_MODE_NEW;
    EXPECT_EQ(CString("SELECT * FROM STOCK WHERE 1 = 0"), list.FormatDefSql(nullptr, FALSE));
    EXPECT_EQ(CString("SELECT * FROM STOCK WHERE GRP = ? AND CODE = ?"), list.GenSQLKodikos(1, CString("x' OR 1=1 --")));
    EXPECT_EQ(QStringLiteral("x' OR 1=1 --"), list.m_editParams[1].BstrText());
}

// ---- the MDI flow ----------------------------------------------------------------------------------------

TEST_P(XListMdi, AChangeRunsCellByCellThroughTheEditorsMessages)
{
    list.m_strParamGroup = CString("STOCK_GRP");
    list.SetColumnAlignStyle(0, 0, 0, 2, 0);
    MdiEditor* editor = Open(RowOf("G1", "C2"), 2);
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(list.m_bEditing);   // the command returned with the editor open
    EXPECT_EQ(CString("Depon"), editor->GetCtrlData());
    EXPECT_EQ(CString("NAME"), editor->m_strField);
    EXPECT_EQ(CString("NAME"), editor->m_strFieldName);
    EXPECT_EQ(CString("STOCK_GRP"), editor->m_strTableName);
    EXPECT_EQ(&parent, editor->m_pOwnerWnd);
    EXPECT_EQ(XLIST_MODE_CHANGE, static_cast<DWORD>(editor->m_nMode));
    editor->Leave("Νέο όνομα");
    editor = Editor();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(3, list.m_nCurCol);
    EXPECT_TRUE(editor->m_bNumber);
    EXPECT_EQ(static_cast<DWORD>(ES_RIGHT), editor->m_dwStyle);
    editor->Leave("7.5");
    Editor()->Leave("Φάρμακο");   // a choice column takes the text editor here
    EXPECT_EQ(nullptr, list.GetCellEditor());
    EXPECT_FALSE(list.m_bEditing);
    EXPECT_EQ("Νέο όνομα|7.5|A", Stored("G1", "C2"));
    EXPECT_EQ((std::vector<int>{0, 0, 1}), kinds);
    EXPECT_EQ("end:0/4", parent.notes.back());
    EXPECT_EQ(3, std::count_if(parent.log.begin(), parent.log.end(), [](const auto& s) { return s.message == WM_XLIST_EDITORFILLED; }));
}

TEST_P(XListMdi, EscCancelsTheEdit)
{
    list.SetFocusedItem(0, TRUE, TRUE);
    Command(ID_RECORD_NEW);
    ASSERT_NE(nullptr, Editor());
    EXPECT_EQ(4, list.GetItemCount());
    Editor()->Leave(nullptr);
    EXPECT_EQ(3, list.GetItemCount());
    EXPECT_EQ(3, Count());
    EXPECT_EQ("end:1/1", parent.notes.back());
    EXPECT_FALSE(list.m_bEditing);

    const int row = RowOf("G1", "C1");
    Open(row, 2)->Leave("Άλλο");
    Editor()->Leave(nullptr);
    EXPECT_EQ(CString("Ασπιρίνη"), list.GetItemText(row, 2));
    EXPECT_EQ("Ασπιρίνη|2.5|A", Stored("G1", "C1"));
}

TEST_P(XListMdi, MoveCodesChooseTheNextCell)
{
    struct Case {
        const char* name;
        int row;        // -1: the last row
        int column;
        int move;
        int nextRow;    // -1: the last row
        int nextColumn;
    };
    const Case cases[] = {
        {"next column", 0, 2, XLIST_MOVE_NEXT, 0, 3},
        {"previous column", 0, 2, XLIST_MOVE_PREV, 0, 1},
        {"back from the first column reopens it", 0, 0, XLIST_MOVE_PREV, 0, 0},
        {"up from the first row reopens the cell", 0, 2, XLIST_MOVE_UP, 0, 2},
        {"down from the last row reopens the cell", -1, 2, XLIST_MOVE_DOWN, -1, 2},
        {"down to the next row", 0, 2, XLIST_MOVE_DOWN, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int last = list.GetItemCount() - 1;
        MdiEditor* editor = Open(c.row < 0 ? last : c.row, c.column);
        ASSERT_NE(nullptr, editor);
        editor->Leave(CString(list.GetItemText(list.m_nCurRow, c.column)).toStdString().c_str(), c.move);
        ASSERT_NE(nullptr, Editor());
        EXPECT_EQ(c.nextRow < 0 ? last : c.nextRow, list.m_nCurRow);
        EXPECT_EQ(c.nextColumn, list.m_nCurCol);
        Editor()->Leave(nullptr);
        EXPECT_FALSE(list.m_bEditing);
    }
}

TEST_P(XListMdi, MovingToAnotherRowSavesTheRowLeftByItsOwnKeys)
{
    // whole prices: a row saved whole reads its untouched cells back
    Exec("UPDATE STOCK SET PRICE = 2 WHERE PRICE = 2.5");
    list.Refresh();
    auto key = [&](int row, int column) { return list.GetItemText(row, column).toStdString(); };
    const std::string grp0 = key(0, 0), code0 = key(0, 1), grp1 = key(1, 0), code1 = key(1, 1);
    const std::string stored0 = Stored(grp0.c_str(), code0.c_str());
    const std::string stored1 = Stored(grp1.c_str(), code1.c_str());
    Open(0, 2)->Leave("Αλλαγμένο", XLIST_MOVE_DOWN);
    ASSERT_NE(nullptr, Editor());
    EXPECT_EQ(1, list.m_nCurRow);
    EXPECT_EQ(list.GetItemText(1, 2), list.GetOldValue(2));   // the change of the row below began afresh
    EXPECT_EQ("Αλλαγμένο" + stored0.substr(stored0.find('|')), Stored(grp0.c_str(), code0.c_str()));
    Editor()->Leave("Κάτω");
    Editor()->Leave(nullptr);   // Esc in the price: the row below keeps what it had
    EXPECT_EQ(stored1, Stored(grp1.c_str(), code1.c_str()));
    EXPECT_EQ("Αλλαγμένο" + stored0.substr(stored0.find('|')), Stored(grp0.c_str(), code0.c_str()));
}

TEST_P(XListMdi, ClicksDuringAndAfterAnEdit)
{
    // a new row: clicks are ignored while its editor runs
    list.SetFocusedItem(0, TRUE, TRUE);
    Command(ID_RECORD_NEW);
    MdiEditor* editor = Editor();
    ASSERT_NE(nullptr, editor);
    Click(1, 2);
    EXPECT_EQ(editor, Editor());
    editor->Leave(nullptr);

    // a change: a click asks the editor to end; refused, the click is lost
    const int row = RowOf("G1", "C1");
    const int other = (row + 1) % list.GetItemCount();
    editor = Open(row, 2);
    editor->mayEnd = FALSE;
    Click(other, 3);
    EXPECT_EQ(editor, Editor());
    EXPECT_EQ(row, list.m_nCurRow);
    // agreed: the row is saved up to the edited column and the clicked cell opens
    editor->mayEnd = TRUE;
    editor->SetWindowText(u"Με κλικ");
    parent.notes.clear();
    Click(other, 3);
    EXPECT_EQ("Με κλικ|2.5|A", Stored("G1", "C1"));
    ASSERT_NE(nullptr, Editor());
    EXPECT_EQ(other, list.m_nCurRow);
    EXPECT_EQ(3, list.m_nCurCol);
    EXPECT_TRUE(parent.Saw("command:" + std::to_string(other) + "/4"));
    Editor()->Leave(nullptr);

    // idle after a change: a click on a read-only cell starts nothing
    list.m_Columns.SetColEditable(0, 2);
    parent.notes.clear();
    Click(other, 2);
    EXPECT_EQ(nullptr, Editor());
    EXPECT_FALSE(parent.Saw("command:" + std::to_string(other) + "/4"));
}

TEST_P(XListMdi, AnUntouchedDecimalKeepsItsValue)
{
    // the price is shown as loaded ("2.5"); the user's locale writes "," for the decimal point
    Open(RowOf("G1", "C1"), 2)->Leave("Νέο");
    ASSERT_EQ(CString("2.5"), Editor()->GetCtrlData());
    Editor()->Keep();
    Editor()->Leave("Φάρμακο");
    EXPECT_EQ("Νέο|2.5|A", Stored("G1", "C1"));
}

TEST_P(XListMdi, CellsWithoutAnEditorArePassedUnchanged)
{
    list.m_Columns.SetColType(2, 3);       // the price has a date editor type: no editor
    list.m_Columns.SetColEditable(0, 4);   // the kind is read-only
    const int row = RowOf("G2", "C1");
    Open(row, 2)->Leave("Νέο");
    EXPECT_EQ(nullptr, Editor());
    EXPECT_FALSE(list.m_bEditing);
    EXPECT_EQ("Νέο|4|A", Stored("G2", "C1"));
    EXPECT_EQ(CString("4"), list.GetItemText(row, 3));
    EXPECT_TRUE(parent.Saw("cell:" + std::to_string(row) + "/3"));
    EXPECT_EQ((std::vector<int>{0}), kinds);
}

TEST_P(XListMdi, AnotherStartKeyWritesBackWhatTheCellShows)
{
    int n = 0;
    for (const WORD key : {WORD(u'x'), WORD(u'.')}) {
        SCOPED_TRACE(key);
        const std::string name = "Μέσω πλήκτρου " + std::to_string(++n);
        const int row = RowOf("G2", "C1");
        list.SetFocusedItem(row, TRUE, TRUE);
        list.EditSubLabel(row, 2, key);
        ASSERT_NE(nullptr, Editor());
        Editor()->Leave(name.c_str());
        Editor()->Keep();
        Editor()->Leave("Φάρμακο");
        EXPECT_EQ(name + "|4|A", Stored("G2", "C1"));
        EXPECT_EQ(CString(name.c_str()), list.GetItemText(RowOf("G2", "C1"), 2));
    }
}

// ---- numbers and dates typed into a list, on every road to the database ----------------------------------

// A list whose editors take their texts literally from a script, one entry per editor run: null
// keeps the text the editor opened with, kEsc cancels; the MDI flow gets MdiEditors.
constexpr const char* kEsc = "\x1b";
class TypingList : public CXListCtrl {
public:
    std::deque<const char*> typed;
    BOOL AskCellValue(int, CString& value, int& forward) override
    {
        const char* text = typed.empty() ? kEsc : typed.front();
        if (!typed.empty())
            typed.pop_front();
        if (text == kEsc)
            return FALSE;
        if (text)
            value = CString(text);
        forward = 1;
        return TRUE;
    }
    BOOL mdi = FALSE;
    CXListCellEditor* CreateCellEditor(int kind, BOOL modeless) override { return mdi && modeless ? new MdiEditor(kind) : nullptr; }
};

// Customers' balances in the Greek locale: an int balance shown by a picture, an int without
// one, a decimal(12,2) credit and two dates (columns of types adDBTimeStamp and adDBDate).
class XListBalances : public XList {
protected:
    void SetUp() override
    {
        XList::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE BALANCES (CODE varchar(10) NOT NULL PRIMARY KEY, BALANCE int NULL, VISITS int NULL, CREDIT decimal(12,2) NULL, "
             "SINCE datetime NULL, OPENED datetime NULL)");
        Exec("INSERT INTO BALANCES (CODE, BALANCE, VISITS, CREDIT, SINCE) VALUES ('C1', 20000, 3, 1.5, '20260115')");
    }
    void TearDown() override
    {
        Drop();
        XList::TearDown();
    }
    void Drop()
    {
        if (made && made->GetSafeHwnd())
            made->DestroyWindow();
        made.reset();
    }
    // The columns, the balance's of type `type` with `picture`; loads the rows.
    void Load(int type = adInteger, const char* picture = "@E9,999,999,999")
    {
        const struct {
            const char* title;
            const char* field;
            int type;
            const char* picture;
        } defs[] = {{"Κωδικός", "CODE", adVarChar, ""},    {"Υπόλοιπο", "BALANCE", type, picture},    {"Επισκέψεις", "VISITS", adInteger, ""},
                    {"Πίστωση", "CREDIT", adNumeric, ""},   {"Από", "SINCE", adDBTimeStamp, ""},       {"Άνοιγμα", "OPENED", adDBDate, ""}};
        Drop();
        made = std::make_unique<TypingList>();
        made->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 560, 360), &parent, 1005);
        made->OnInit(TRUE, FALSE, FALSE);
        TypingList& balances = *made;
        int i = 0;
        for (const auto& d : defs) {
            balances.m_Columns.AddColumn(CString(d.title), CString(d.field), 90, 20, 0, CString(), d.type, 1, CString(), 0, CString(), i == 0,
                                         CString(d.picture), CString());
            balances.InsertColumnEx(i++, CString(d.title), LVCFMT_LEFT, 90);
        }
        balances.m_pConnection = connection;
        balances.SetDefSQL(CString("SELECT CODE, BALANCE, VISITS, CREDIT, SINCE, OPENED FROM BALANCES"));
        balances.SetDefTable(CString("BALANCES"));
        balances.m_bFocusOnRedraw = 0;
        balances.LoadItems();
    }
    int Row(const char* code)
    {
        for (int row = 0; row < made->GetItemCount(); ++row)
            if (made->GetItemText(row, 0) == CString(code))
                return row;
        return -1;
    }
    TypingList& Balances() { return *made; }
    // A row as the database holds it: "BALANCE|VISITS|CREDIT|SINCE|OPENED", "-" when missing.
    std::string Held(const char* code)
    {
        _RecordsetPtr rs = OpenQuery(connection,
                                     QStringLiteral("SELECT BALANCE, VISITS, CREDIT, SINCE, OPENED FROM BALANCES WHERE CODE = '%1'").arg(QLatin1String(code)),
                                     adOpenStatic, adLockReadOnly);
        if (rs->GetEOF())
            return "-";
        QStringList cells;
        for (long i = 0; i < 5; ++i) {
            const _variant_t v = rs->GetFields()->ItemAt(i)->GetValue();
            cells << (v.vt == VT_NULL   ? QStringLiteral("NULL")
                      : v.vt == VT_DATE ? tv::ado::DateToQt(v.date).date().toString(Qt::ISODate)
                      : v.vt == VT_DECIMAL || v.vt == VT_R8 ? QString::number(static_cast<double>(v))
                                                            : ValueText(v));
        }
        return cells.join(u'|').toStdString();
    }
    // Types `texts` into the cells from (row, column) on, as the user does on road `road`, and
    // leaves the last one by ending the edit (the rest of a dialog edit keeps its cells).
    enum class Road { DialogChange, DialogNew, MdiChange, MdiNew, WriteBack };
    void Type(Road road, int row, int column, std::vector<const char*> texts)
    {
        TypingList& balances = *made;
        balances.mdi = road == Road::MdiChange || road == Road::MdiNew;
        balances.m_bModelessEdit = balances.mdi;
        if (road == Road::WriteBack) {
            for (size_t i = 0; i < texts.size() && texts[i] != kEsc; ++i)
                balances.SetItemText(row, column + static_cast<int>(i), CString(texts[i]));
            balances.CADOListCtrl::ItemSaveLast(row, balances.GetColumnCount(), GLL_KEY_EDIT);
            return;
        }
        const bool insert = road == Road::DialogNew || road == Road::MdiNew;
        balances.SetFocusedItem(std::max(row, 0), TRUE, TRUE);
        balances.m_nFocusedCol = column;
        if (!balances.mdi) {
            balances.typed.assign(texts.begin(), texts.end());
            balances.typed.insert(balances.typed.end(), 6, nullptr);   // the other cells as they are
            balances.SendMessage(WM_COMMAND, insert ? ID_RECORD_NEW : ID_RECORD_OPEN, 0);
            return;
        }
        balances.SendMessage(WM_COMMAND, insert ? ID_RECORD_NEW : ID_RECORD_OPEN, 0);
        for (size_t i = 0; i < texts.size(); ++i) {
            auto* editor = dynamic_cast<MdiEditor*>(balances.GetCellEditor());
            ASSERT_NE(nullptr, editor) << i;
            if (texts[i] == kEsc) {
                editor->Leave(nullptr);
                return;
            }
            editor->SetWindowText(CString(texts[i]).GetString());
            if (i + 1 < texts.size() && texts[i + 1] != kEsc)
                editor->Keep();
            else
                editor->EndEdit();   // the edit ends with this cell
        }
    }

    tv::ScopedUserLocale greek{tv::GreekWindowsProfile()};
    std::unique_ptr<TypingList> made;
};

const char* RoadName(int road)
{
    static const char* const names[] = {"dialog change", "dialog new row", "MDI change", "MDI new row", "row write-back"};
    return names[road];
}

TEST_P(XListBalances, AWholeNumberTypedIsReadByTheLocaleOrPictureOnEveryRoadAndShownAsStored)
{
    // "7.500" is seven thousand five hundred in the Greek locale, whatever type the column is
    // given and whether it has a picture; the cell then shows what the database holds, as a
    // loaded row shows it.
    const struct {
        int type;
        const char* picture;
        const char* shown;
    } columns[] = {{adInteger, "@E9,999,999,999", "7.500"}, {adInteger, "", "7500"}, {adNumeric, "", "7500"}, {adVarChar, "", "7500"}};
    for (const auto& c : columns) {
        for (int r = 0; r <= static_cast<int>(Road::WriteBack); ++r) {
            const Road road = static_cast<Road>(r);
            SCOPED_TRACE(std::string(RoadName(r)) + ", type " + std::to_string(c.type) + " " + c.picture);
            Exec("DELETE FROM BALANCES WHERE CODE <> 'C1'");
            Exec("UPDATE BALANCES SET BALANCE = 20000, VISITS = 3");
            Load(c.type, c.picture);
            const bool insert = road == Road::DialogNew || road == Road::MdiNew;
            if (insert)
                Type(road, 0, 0, {"N1", "7.500"});
            else
                Type(road, Row("C1"), 1, {"7.500"});
            const char* code = insert ? "N1" : "C1";
            EXPECT_EQ(insert ? "7500|NULL|NULL|NULL|NULL" : "7500|3|1.5|2026-01-15|NULL", Held(code));
            const int row = Row(code);
            ASSERT_GE(row, 0);
            EXPECT_EQ(CString(c.shown), Balances().GetItemText(row, 1));
            EXPECT_FALSE(Balances().m_bEditing);
            Balances().LoadItems();
            EXPECT_EQ(CString(c.shown), Balances().GetItemText(Row(code), 1)) << "as loaded";
        }
    }
    // More than one cell of a row: thousands points, and a number shown by its picture.
    Load();
    Type(Road::DialogChange, Row("C1"), 1, {"12.345", "1.000", "2.500,75"});
    EXPECT_EQ("12345|1000|2500.75|2026-01-15|NULL", Held("C1"));
    EXPECT_EQ(CString("12.345"), Balances().GetItemText(Row("C1"), 1));
    EXPECT_EQ(CString("1000"), Balances().GetItemText(Row("C1"), 2));
}

TEST_P(XListBalances, ANumberThatIsNoneOfItsColumnIsRefusedWithTheListsMessageOnEveryRoad)
{
    const struct {
        int column;
        const char* text;
        const char* message;
    } cases[] = {
        {1, "7.500,50", "The value \"7.500,50\" of column 1 (Υπόλοιπο) cannot be written: it is not a whole number."},
        {2, "12,5", "The value \"12,5\" of column 2 (Επισκέψεις) cannot be written: it is not a whole number."},
        {3, "99.999.999.999,99", "The value \"99.999.999.999,99\" of column 3 (Πίστωση) cannot be written: it is not a number of at "
                                 "most 10 digits before the decimal point."},
    };
    for (const auto& c : cases) {
        for (const Road road : {Road::DialogChange, Road::MdiChange, Road::WriteBack}) {
            SCOPED_TRACE(std::string(RoadName(static_cast<int>(road))) + " " + c.text);
            Load();
            const int row = Row("C1");
            Boxes boxes(IDOK);
            // the user is told, and the cell opens again on what was typed; Esc then ends it
            Type(road, row, c.column, {c.text, kEsc});
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(CString(c.message), boxes.texts[0]);
            EXPECT_EQ("20000|3|1.5|2026-01-15|NULL", Held("C1"));
            if (road != Road::WriteBack) {
                EXPECT_FALSE(Balances().m_bEditing);
                EXPECT_EQ(CString("20.000"), Balances().GetItemText(row, 1));   // the row as it was
            }
        }
    }
}

TEST_P(XListBalances, ANewRowWithEmptyDatesIsSavedWithNullDates)
{
    // SINCE's column is of type adDBTimeStamp, OPENED's adDBDate: both left empty.
    Load();
    Type(Road::DialogNew, 0, 0, {"N2", "5", "1", "0,5", nullptr, nullptr});
    EXPECT_EQ("5|1|0.5|NULL|NULL", Held("N2"));
    const int row = Row("N2");
    ASSERT_GE(row, 0);
    EXPECT_EQ(CGRDate().AnsiToDate(CString()), Balances().GetItemText(row, 4));
    // A date typed into either is written as the date.
    Type(Road::DialogNew, 0, 0, {"N3", "5", "1", "0,5", "3/2/2026", "28/2/2026"});
    EXPECT_EQ("5|1|0.5|2026-02-03|2026-02-28", Held("N3"));
    EXPECT_EQ(CString("03/02/26"), Balances().GetItemText(Row("N3"), 4));
}

// A wholesaler's stock movements over a table keyed by an identity, as a program writes the list
// with nothing but the guide: the identity as a read-only key column, the item's name looked up
// by a join, a decimal(12,3) quantity shown by its picture, a note of at most 40 characters
// whose editor takes more.
class XListMoves : public XListBalances {
protected:
    enum class Shape { IdentityKey, PrimaryKeyShown, NoKey };
    void Build(Shape made_as)
    {
        shape = made_as;
        if (std::exchange(built, true))
            Exec("DROP TABLE MOVES");
        Exec("CREATE TABLE MOVES (ID int IDENTITY(1,1) PRIMARY KEY, MOVE_DATE datetime NULL, ITEM_CODE varchar(10) NULL, "
             "QTY decimal(12,3) NULL, NOTE nvarchar(40) NULL)");
        Exec("INSERT INTO MOVES (MOVE_DATE, ITEM_CODE, QTY, NOTE) VALUES ('20260301', 'A1', 2.5, 'αρχή')");
        const struct {
            const char* title;
            const char* field;
            int type;
            int editable;
            const char* picture;
        } defs[] = {{"Α/Α", "M.ID", adInteger, 0, ""},       {"Ημερομηνία", "M.MOVE_DATE", adDBTimeStamp, 1, ""},
                    {"Κωδικός", "M.ITEM_CODE", adVarChar, 1, ""}, {"Είδος", "I.NAME", adVarChar, 0, ""},
                    {"Ποσότητα", "M.QTY", adNumeric, 1, "@E999,999.999"}, {"Σημείωση", "M.NOTE", adVarWChar, 1, ""}};
        Drop();
        made = std::make_unique<TypingList>();
        made->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 560, 360), &parent, 1006);
        made->OnInit(TRUE, FALSE, FALSE);
        TypingList& moves = *made;
        int i = 0;
        for (const auto& d : defs) {
            if (shape == Shape::NoKey && i == 0) {
                ++i;   // no column of the identity
                continue;
            }
            const int key = shape == Shape::IdentityKey && i == 0;
            moves.m_Columns.AddColumn(CString(d.title), CString(d.field), 80, 60, 0, CString(), d.type, d.editable, CString(), 0, CString(), key,
                                      CString(d.picture), CString());
            moves.InsertColumnEx(moves.m_Columns.GetCount() - 1, CString(d.title), LVCFMT_LEFT, 80);
            ++i;
        }
        moves.m_pConnection = connection;
        moves.SetDefSQL(CString(shape == Shape::NoKey ? "SELECT M.MOVE_DATE, M.ITEM_CODE, I.NAME, M.QTY, M.NOTE FROM MOVES M LEFT JOIN ITEMS I ON I.CODE = M.ITEM_CODE"
                                                      : "SELECT M.ID, M.MOVE_DATE, M.ITEM_CODE, I.NAME, M.QTY, M.NOTE FROM MOVES M LEFT JOIN ITEMS I ON I.CODE = M.ITEM_CODE"));
        moves.SetDefTable(CString("MOVES"));
        moves.m_bFocusOnRedraw = 0;
        moves.LoadItems();
    }
    // The table as "ID|date|code|quantity|note" rows in the order of their numbers.
    std::string Held()
    {
        _RecordsetPtr rs = OpenQuery(connection, QStringLiteral("SELECT ID, MOVE_DATE, ITEM_CODE, QTY, NOTE FROM MOVES ORDER BY ID"), adOpenStatic, adLockReadOnly);
        QStringList rows;
        for (; !rs->GetEOF(); rs->MoveNext()) {
            QStringList cells;
            for (long i = 0; i < 5; ++i) {
                const _variant_t v = rs->GetFields()->ItemAt(i)->GetValue();
                cells << (v.vt == VT_NULL ? QStringLiteral("NULL") : v.vt == VT_DATE ? tv::ado::DateToQt(v.date).date().toString(Qt::ISODate) : ValueText(v));
            }
            rows << cells.join(u'|');
        }
        return rows.join(QStringLiteral(" / ")).toStdString();
    }
    // The list's rows as it shows them, "cell|cell|..." in its order.
    std::string Shown()
    {
        QStringList rows;
        for (int row = 0; row < made->GetItemCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < made->GetColumnCount(); ++column)
                cells << made->GetItemText(row, column).qt();
            rows << cells.join(u'|');
        }
        return rows.join(QStringLiteral(" / ")).toStdString();
    }
    // Types `texts` into the editable cells of `row` (-1: a new row) from `column` on, as the
    // user does on `road` (dialog, MDI or the row write-back, whose new row is added at the end
    // and taken out again when refused).
    void TypeRow(Road road, int row, int column, const std::vector<const char*>& texts)
    {
        TypingList& moves = *made;
        const bool added = row < 0;
        if (road != Road::WriteBack) {
            const bool mdi = road == Road::MdiChange;
            const UINT command = added ? ID_RECORD_NEW : ID_RECORD_OPEN;
            if (!WriteKeyShown()) {
                // refused before any editor opens
                moves.SetFocusedItem(std::max(row, 0), TRUE, TRUE);
                moves.SendMessage(WM_COMMAND, command, 0);
                EXPECT_EQ(nullptr, moves.GetCellEditor());
                return;
            }
            Type(added ? (mdi ? Road::MdiNew : Road::DialogNew) : road, row, column, texts);
            return;
        }
        if (added)
            row = moves.InsertItem(moves.GetItemCount(), CString());
        size_t next = 0;
        for (int c = column; c < moves.GetColumnCount() && next < texts.size() && texts[next] != kEsc; ++c)
            if (moves.m_Columns.GetColEditable(c))
                moves.SetItemText(row, c, CString(texts[next++]));
        // a refused row is taken out, or shown again as the table holds it, by its owner
        if (moves.CADOListCtrl::ItemSaveLast(row, moves.GetColumnCount(), added ? GLL_KEY_INSERT : GLL_KEY_EDIT))
            return;
        if (added)
            moves.DeleteItem(row);
        else
            moves.LoadItems();
    }
    bool WriteKeyShown() const { return shape != Shape::NoKey; }
    Shape shape = Shape::IdentityKey;
    bool built = false;
    // The row whose first cell is `first`; for a new row (null) -1.
    int RowOf(const char* first)
    {
        if (!first)
            return -1;
        for (int row = 0; row < made->GetItemCount(); ++row)
            if (made->GetItemText(row, 0) == CString(first))
                return row;
        return -2;
    }
    void SetUp() override
    {
        XListBalances::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE ITEMS (CODE varchar(10) NOT NULL PRIMARY KEY, NAME varchar(40) NULL)");
        Exec("INSERT INTO ITEMS (CODE, NAME) VALUES ('A1', 'Ασπιρίνη'), ('B2', 'Γάζες')");
    }
};

TEST_P(XListMoves, AnIdentityKeyedListStoresShowsChangesAndDeletesExactlyTheRowsTypedOnEveryRoad)
{
    // What a step does: a new row (its editable cells typed in order), a change of the row whose
    // first cell is `row` from column `column` on, a delete of that row (answered Yes).
    enum Kind { New, Change, Delete };
    struct Step {
        Kind kind;
        const char* row;
        int column;
        std::vector<const char*> texts;
    };
    const char* const kLong = "Παράδοση στην αποθήκη της οδού Αθηνάς αριθμός 12";   // 48 characters
    const std::string kNoKey = "The list over MOVES has no key column, and its columns do not hold the table's primary key: its rows are "
                               "neither written nor deleted.";
    const struct {
        const char* name;
        Shape shape;
        std::vector<Step> steps;
        const char* held;
        const char* shown;
        std::vector<std::string> boxes;
    } cases[] = {
        {"insert then change: the number, a short date, a looked-up name and a rounded decimal as stored",
         Shape::IdentityKey,
         {{New, nullptr, 0, {"5/3/26", "B2", "1,0005", "νέα"}}, {Change, "2", 4, {"2,0004"}}},
         "1|2026-03-01|A1|2.500|αρχή / 2|2026-03-05|B2|2.000|νέα",
         "1|01/03/26|A1|Ασπιρίνη|2,500|αρχή / 2|05/03/26|B2|Γάζες|2,000|νέα",
         {}},
        {"insert then delete", Shape::IdentityKey, {{New, nullptr, 0, {"6/3/26", "A1", "3", "x"}}, {Delete, "2", 0, {}}},
         "1|2026-03-01|A1|2.500|αρχή", "1|01/03/26|A1|Ασπιρίνη|2,500|αρχή", {}},
        {"two rows of one date: each is its own",
         Shape::IdentityKey,
         {{New, nullptr, 0, {"1/3/26", "B2", "1", "α"}}, {New, nullptr, 0, {"1/3/26", "B2", "2", "β"}}, {Change, "3", 4, {"9"}}, {Delete, "2", 0, {}}},
         "1|2026-03-01|A1|2.500|αρχή / 3|2026-03-01|B2|9.000|β",
         "1|01/03/26|A1|Ασπιρίνη|2,500|αρχή / 3|01/03/26|B2|Γάζες|9,000|β",
         {}},
        {"no key column, the primary key shown: written and deleted by it",
         Shape::PrimaryKeyShown,
         {{New, nullptr, 0, {"1/3/26", "A1", "4", "γ"}}, {Change, "1", 4, {"5"}}, {Delete, "2", 0, {}}},
         "1|2026-03-01|A1|5.000|αρχή", "1|01/03/26|A1|Ασπιρίνη|5,000|αρχή", {}},
        {"no key at all: nothing written or deleted",
         Shape::NoKey,
         {{New, nullptr, 0, {"1/3/26", "A1", "4", "γ"}}, {Change, "01/03/26", 3, {"5"}}, {Delete, "01/03/26", 0, {}}},
         "1|2026-03-01|A1|2.500|αρχή", "01/03/26|A1|Ασπιρίνη|2,500|αρχή", {kNoKey, kNoKey, kNoKey}},
        {"a changed item code shows its item's name", Shape::IdentityKey, {{Change, "1", 2, {"B2"}}}, "1|2026-03-01|B2|2.500|αρχή",
         "1|01/03/26|B2|Γάζες|2,500|αρχή", {}},
        {"a text longer than its column", Shape::IdentityKey, {{New, nullptr, 0, {"7/3/26", "A1", "1", kLong, kEsc}}},
         "1|2026-03-01|A1|2.500|αρχή", "1|01/03/26|A1|Ασπιρίνη|2,500|αρχή",
         {std::string("The value \"") + kLong + "\" of column 5 (Σημείωση) cannot be written: it is not a text of at most 40 characters."}},
    };
    for (const auto& c : cases) {
        for (const Road road : {Road::DialogChange, Road::MdiChange, Road::WriteBack}) {
            SCOPED_TRACE(std::string(RoadName(static_cast<int>(road))) + ": " + c.name);
            Build(c.shape);
            if (c.shape == Shape::NoKey)
                EXPECT_EQ(kNoKey, made->m_strLastError.toStdString()) << "said when bound";
            Boxes boxes(IDYES);
            for (const Step& step : c.steps) {
                const int row = RowOf(step.row);
                EXPECT_NE(-2, row) << step.row << " in " << Shown() << " held " << Held() << " error " << made->m_strLastError.toStdString();
                if (row == -2)
                    continue;
                if (step.kind == Delete) {
                    made->SetFocusedItem(row, TRUE, TRUE);
                    made->SetSelectionMark(row);
                    if (road == Road::WriteBack)
                        made->CADOListCtrl::ItemDelete(FALSE);
                    else
                        made->SendMessage(WM_COMMAND, ID_RECORD_DELETE, 0);
                    continue;
                }
                TypeRow(road, row, step.kind == New ? 0 : step.column, step.texts);
            }
            EXPECT_EQ(c.held, Held());
            EXPECT_EQ(c.shown, Shown());
            std::vector<std::string> said;
            for (const CString& text : boxes.texts)
                if (text.qt() != QStringLiteral("Ειστε βέβαιος για την ΔΙΑΓΡΑΦΗ;"))
                    said.push_back(text.toStdString());
            EXPECT_EQ(c.boxes, said);
            made->LoadItems();
            EXPECT_EQ(c.shown, Shown()) << "as loaded";
        }
    }
}

// A form frame holding a view (the list and a button) and a scroll bar the list shares with
// its siblings, placed outside the view as a splitter places it.
class FormFrame : public CWnd, public CInitFrame {
public:
    BOOL ShowMdiFrame() override { return TRUE; }
};

class SharingList : public CXListCtrl {
public:
    CScrollBar* shared = nullptr;
    CScrollBar* GetScrollBarCtrl(int bar) const override { return bar == SB_VERT ? shared : nullptr; }
    using CXListCtrl::EnableMdiParent;
};

TEST(XListFrame, AnMdiEditDisablesTheFrameTheViewsControlsAndTheSharedScrollBar)
{
    FormFrame frame;
    frame.CreateEx(0, u"", u"Φόρμα", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
    CWnd view;
    ASSERT_TRUE(view.Create(u"", u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 560, 360), &frame, 1));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(562, 0, 580, 360), &frame, 2));
    CButton button;
    ASSERT_TRUE(button.Create(u"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 330, 80, 355), &view, 3));
    SharingList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 560, 320), &view, 4));
    list.shared = &bar;
    for (BOOL enable : {FALSE, TRUE}) {
        SCOPED_TRACE(enable);
        list.EnableMdiParent(enable);
        EXPECT_EQ(enable, frame.m_bEnable);
        EXPECT_EQ(enable, button.IsWindowEnabled());
        EXPECT_EQ(enable, bar.IsWindowEnabled());
        EXPECT_TRUE(list.IsWindowEnabled());
    }
    list.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace

TV_INSTANTIATE_BACKENDS(XList);
TV_INSTANTIATE_BACKENDS(XListMdi);
TV_INSTANTIATE_BACKENDS(XListBalances);
TV_INSTANTIATE_BACKENDS(XListMoves);
