// The record-editing mixin's grid on both back-ends: loading with the first row focused, the
// pick and close answers to the owner after set-up, the second grid and column widths.
#include "tvframelib/frame/InitMDI.h"

#include "tests/support/AdoTestDb.h"
#include "tests/support/DbFixture.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/lists/tests/ListFixture.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a concrete host. The override adds no columns and only counts how often set-up
// asks for them, so the grids under test show just the columns that a fixture or the dictionary
// gave them.
class GridHost : public CInitMDI {
public:
    int columnsAsked = 0;
    void InitialColumns() override { ++columnsAsked; }
};

// An owner whose update handler enables its button only while the grid shows rows; its other
// button has no handler.
class GridOwner : public tv::test::RecordingParent {
public:
    static constexpr UINT kPickButton = 1001;
    static constexpr UINT kPlainButton = 1002;
    // Points at the host's grid, which the owner does not own. While it is null the handler below
    // is inactive and every message goes on to the recording parent.
    const CListCtrl* grid = nullptr;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        // MFC passes a handlerInfo when it only asks whether a handler exists. Such a query must
        // fall through, because extra is used as a CCmdUI only for a real update call.
        if (code == CN_UPDATE_COMMAND_UI && id == kPickButton && grid && !handlerInfo) {
            static_cast<CCmdUI*>(extra)->Enable(grid->GetItemCount() > 0);
            // TRUE ends the routing: the update counts as handled and the base class never sees
            // it.
            return TRUE;
        }
        return tv::test::RecordingParent::OnCmdMsg(id, code, extra, handlerInfo);
    }
};

class MixinGrid : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // again here before the connection is used. TearDown still runs after a skip, which is why
        // it tests each window handle first.
        if (IsSkipped())
            return;
        Exec("CREATE TABLE PELATES (KOD varchar(10) NOT NULL PRIMARY KEY, EPONYMIA varchar(40) NULL)");
        Exec("INSERT INTO PELATES (KOD, EPONYMIA) VALUES ('Π001', 'Παπαδόπουλος'), ('Π002', 'Αλεξίου'), "
             "('Π003', 'Ζαχαρίου')");
        owner.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
        // The owner window must exist before the grid is created as its child and before set-up
        // sends it messages.
        host.SetOwnerWnd(&owner);
        host.m_pConnection = Connection();
        CXListCtrl& grid = host.m_wndGrid;
        grid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 560, 360), &owner, CInitMDI::TV_GRID_ID);
        grid.OnInit(TRUE, FALSE, FALSE);
        // Each column is described twice: here as a field of the query, with its title, field name
        // and width, and below as a column of the list control. Both are needed because
        // GridHost::InitialColumns adds none. Keep the order and widths of the two in step.
        grid.m_Columns.AddColumn(CString("Κωδικός"), CString("KOD"), 100, 10, 0, CString(), 200, 1, CString(), 0,
                                 CString(), 0, CString(), CString());
        grid.m_Columns.AddColumn(CString("Επωνυμία"), CString("EPONYMIA"), 200, 40, 0, CString(), 200, 0, CString(),
                                 0, CString(), 0, CString(), CString());
        grid.InsertColumnEx(0, CString("Κωδικός"), LVCFMT_LEFT, 100);
        grid.InsertColumnEx(1, CString("Επωνυμία"), LVCFMT_LEFT, 200);
    }
    void TearDown() override
    {
        // Only one test creates the second grid, hence the handle check. The child grids go before
        // their owner, since destroying the owner first would take their windows with it.
        if (host.m_wndSynchroGrid.GetSafeHwnd())
            host.m_wndSynchroGrid.DestroyWindow();
        if (host.m_wndGrid.GetSafeHwnd())
            host.m_wndGrid.DestroyWindow();
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
        tv::test::AdoBackendTest::TearDown();
    }
    // The commands the owner was sent, in order.
    std::vector<WPARAM> Commands() const
    {
        // Keeps the whole wParam, so a command equals IDOK or IDCANCEL only when its high word,
        // the notification code, is zero. Other recorded messages are passed over.
        std::vector<WPARAM> ids;
        for (const auto& sent : owner.log)
            if (sent.message == WM_COMMAND)
                ids.push_back(sent.wParam);
        return ids;
    }

    // Declared before the host, so it is destroyed after it: the host was given this object's
    // address and must not outlive it.
    GridOwner owner;
    GridHost host;
};

TEST_P(MixinGrid, SetUpLoadsTheRowsFocusesTheFirstAndTellsTheOwner)
{
    // The blanks around the statement are deliberate: the stored SQL is expected without them.
    host.m_wndGrid.SetDefSQL(CString("  SELECT KOD, EPONYMIA FROM PELATES ORDER BY KOD  "));
    host.InitGridControl();
    CXListCtrl& grid = host.m_wndGrid;
    EXPECT_EQ(grid.m_strDefSQL, CString("SELECT KOD, EPONYMIA FROM PELATES ORDER BY KOD"));
    EXPECT_EQ(host.columnsAsked, 1);
    EXPECT_EQ(grid.GetItemCount(), 3);
    EXPECT_EQ(grid.GetFocusedItem(), 0);
    EXPECT_FALSE(host.IsAutoMenu());
    ASSERT_FALSE(owner.log.empty());
    // The owner's log also holds other window messages, so the notice may stand anywhere in it. It
    // counts only if its wParam carries the owner's own window handle.
    bool ended = false;
    for (const auto& sent : owner.log)
        ended = ended || (sent.message == CInitMDI::WM_INITGRIDENDED &&
                          sent.wParam == reinterpret_cast<WPARAM>(owner.GetSafeHwnd()));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Commands().empty()); // neither flag: no answer
}

// The close flag is looked at first: with it set, only an empty grid answers, with IDCANCEL. The
// pick flag decides only when the close flag is off: no row gives IDCANCEL, one row gives IDOK,
// several give nothing. So a single row with both flags set sends no command, while the same count
// with the pick flag alone sends IDOK.
TEST_P(MixinGrid, PickAndCloseFlagsAnswerByTheNumberOfRows)
{
    struct Case {
        const char* what;
        const char* where;
        BOOL closeWhenEmpty;
        BOOL pickSingleRow;
        // Compared as a complete list: an empty one means that no command at all may reach the
        // owner, and a second command would fail the case too.
        std::vector<WPARAM> expected;
    };
    const Case cases[] = {
        {"empty grid closes", "KOD = 'X'", TRUE, FALSE, {IDCANCEL}},
        {"rows keep it open", "KOD > ''", TRUE, FALSE, {}},
        {"close flag ignores the pick flag", "KOD = 'Π001'", TRUE, TRUE, {}},
        {"no row to pick cancels", "KOD = 'X'", FALSE, TRUE, {IDCANCEL}},
        {"the one row is the choice", "KOD = 'Π002'", FALSE, TRUE, {IDOK}},
        {"several rows wait", "KOD > ''", FALSE, TRUE, {}},
    };
    for (const Case& c : cases) {
        // Owner, host and grid are shared by the cases, so answers from the previous case must be
        // dropped before the next set-up.
        owner.log.clear();
        host.m_bCloseWhenEmpty = c.closeWhenEmpty;
        host.m_bPickSingleRow = c.pickSingleRow;
        host.m_wndGrid.SetDefSQL(CString("SELECT KOD, EPONYMIA FROM PELATES WHERE ") + CString(c.where));
        // The grid has already been set up by an earlier case, so it is reset before the new query
        // is loaded. InitGridControl must then leave m_bReInitGrid off, as checked below.
        host.ReInitGrid();
        host.InitGridControl();
        EXPECT_EQ(Commands(), c.expected) << c.what;
        EXPECT_FALSE(host.m_bReInitGrid) << c.what;
    }
}

TEST_P(MixinGrid, SetUpUpdatesTheOwnersButtonsAgainstTheLoadedRows)
{
    CButton pick;
    CButton plain;
    // This button starts enabled and the other one disabled, each opposite to what a wrong update
    // would leave: the first case has to switch this one off, and no case may switch the other one
    // on.
    ASSERT_TRUE(pick.Create(u"Επιλογή", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 370, 80, 390), &owner,
                            GridOwner::kPickButton));
    ASSERT_TRUE(plain.Create(u"Κλείσιμο", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_DISABLED, CRect(90, 370, 170, 390),
                             &owner, GridOwner::kPlainButton));
    // From here on the owner's update handler answers for the pick button, reading the row count
    // at the moment it is asked.
    owner.grid = &host.m_wndGrid;
    host.m_bKeepAllRows = TRUE;
    struct Case {
        const char* where;
        bool pickEnabled;
    };
    // The order matters: no rows, rows, no rows again makes the button change in both directions,
    // so a state left over from the previous case cannot pass.
    const Case cases[] = {{"KOD = 'X'", false}, {"KOD > ''", true}, {"KOD = 'Y'", false}};
    for (const Case& c : cases) {
        host.m_wndGrid.SetDefSQL(CString("SELECT KOD, EPONYMIA FROM PELATES WHERE ") + CString(c.where));
        host.ReInitGrid();
        host.InitGridControl();
        EXPECT_EQ(pick.IsWindowEnabled() != FALSE, c.pickEnabled) << c.where;
        EXPECT_FALSE(plain.IsWindowEnabled()) << c.where << ": a control without a handler keeps its state";
    }
    // The owner can still receive messages while TearDown destroys the grid, so its handler must
    // no longer reach for it.
    owner.grid = nullptr;
}

TEST_P(MixinGrid, SecondGridOnlyBesideAPagedGridWithoutCheckBoxes)
{
    // Created tiny and without columns, so the size, the single column and the header lines
    // checked at the end must come from set-up.
    host.m_wndSynchroGrid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 10, 10), &owner,
                                 CInitMDI::TV_SYNCHRO_GRID_ID);
    // The flag is both request and result: the caller sets it to ask for the second grid, and
    // set-up clears it when the grid cannot have one. That is why it is set again before the
    // second attempt.
    host.m_bSynchroGrid = TRUE;
    host.m_bKeepAllRows = TRUE;
    host.m_wndGrid.SetDefSQL(CString("SELECT KOD, EPONYMIA FROM PELATES"));
    host.InitGridControl();
    EXPECT_FALSE(host.m_bSynchroGrid); // a grid holding all rows takes no second grid

    // a grid switched to paged loading (no rows loaded, so it stays paged) gets it
    host.m_bSynchroGrid = TRUE;
    host.m_bKeepAllRows = FALSE;
    host.m_wndGrid.SetDefSQL(CString());
    CRect before;
    host.m_wndGrid.GetWindowRect(&before);
    // GetWindowRect gives screen coordinates. All three rectangles are converted to the owner's
    // client area so that they can be compared.
    owner.ScreenToClient(&before);
    host.InitGridControl();
    ASSERT_TRUE(host.m_bSynchroGrid);
    CRect grid;
    host.m_wndGrid.GetWindowRect(&grid);
    owner.ScreenToClient(&grid);
    CRect strip;
    host.m_wndSynchroGrid.GetWindowRect(&strip);
    owner.ScreenToClient(&strip);
    // The grid moves right by the strip's width of 20 and keeps its own width, so its right edge
    // moves too. From 10 to 560 it would go to 30 to 580, with the strip filling 10 to 30.
    EXPECT_EQ(grid.left, before.left + 20);
    EXPECT_EQ(grid.Width(), before.Width());
    EXPECT_EQ(strip.left, before.left);
    EXPECT_EQ(strip.Width(), 20);
    // Equal height and equal header lines let the rows of the two grids stand side by side.
    EXPECT_EQ(strip.Height(), grid.Height());
    EXPECT_EQ(host.m_wndSynchroGrid.GetColumnCount(), 1);
    EXPECT_EQ(host.m_wndSynchroGrid.GetHeaderLines(), host.m_wndGrid.GetHeaderLines());
    EXPECT_TRUE(host.m_wndSynchroGrid.GetDontShowSortArrow(0));
}

TEST_P(MixinGrid, WidthChangeGrowsTheGridsColumnsOnly)
{
    struct Case {
        UINT id;
        long extra;
        BOOL proportional;
        int first, second;
    };
    // No extra width, or the id of another control, changes nothing. Otherwise the extra is meant
    // per column: 30 for two columns is 60 in all, given as 30 and 30 evenly, or as 16 and 44 when
    // proportional, where the wider column gets more.
    const Case cases[] = {
        {CInitMDI::TV_GRID_ID, 0, FALSE, 100, 200},
        {CInitMDI::TV_GRID_ID + 1, 30, FALSE, 100, 200},
        {CInitMDI::TV_GRID_ID, 30, FALSE, 130, 230},
        {CInitMDI::TV_GRID_ID, 30, TRUE, 116, 244},
    };
    for (const Case& c : cases) {
        // Widths are put back for each case because the growth is added to the current ones:
        // without this, the 130 of one case would be the start of the next.
        host.m_wndGrid.SetColumnWidth(0, 100);
        host.m_wndGrid.SetColumnWidth(1, 200);
        host.m_bProportionalWidths = c.proportional;
        host.GridWidthChng(c.id, c.extra);
        EXPECT_EQ(host.m_wndGrid.GetColumnWidth(0), c.first) << c.id << ' ' << c.extra;
        EXPECT_EQ(host.m_wndGrid.GetColumnWidth(1), c.second) << c.id << ' ' << c.extra;
    }
}

// The TEST_P bodies above run only through this instantiation, once for each back-end parameter.
TV_INSTANTIATE_BACKENDS(MixinGrid);

// A grid built from a small data dictionary: table PELATES with three visible fields and one
// hidden, its rows, and the grid's idle prompt (message 200 of the table's messages).
class DictionaryGrid : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        // A fatal assertion in the base SetUp, like a skip, leaves only that function, so both are
        // checked before the root connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Messages 5 and 6 are the field titles that the PERIGR_ID column of zFIELDS refers to
        // below, so the numbers have to agree: KOD uses 6 and PERIGR uses 5.
        ExecRoot(QStringLiteral(
            "INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, PrnLabel, Status) VALUES "
            "(1253, 'PELATES', 5, 'Επωνυμία', 'Επωνυμία', NULL, 'ΕΠΩΝΥΜΙΑ', NULL), "
            "(1253, 'PELATES', 6, 'Κωδικός', 'Κωδικός', NULL, 'ΚΩΔ.', NULL), "
            "(1253, 'PELATES', 200, 'Επιλέξτε πελάτη', NULL, NULL, NULL, NULL)"));
        // PROIONTA has its own SQL text, which reads from PELATES, and no rows in zFIELDS. It is
        // the case of a table whose query is known but whose columns are not.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zTABLES (TABLENAME, PERIGR_ID, TITLE_ID, SXOLIO, SQL_TEXT) VALUES "
                                "('PELATES', NULL, NULL, NULL, NULL), "
                                "('PROIONTA', NULL, NULL, NULL, 'SELECT KOD, PERIGR FROM PELATES WHERE KOD <> ''Π02''')"));
        // FLDORDER gives the order KOD, PERIGR, POLI, AFM. The last value, VISIBLE, is 0 for AFM
        // alone, which keeps it out of the default columns.
        ExecRoot(QStringLiteral(
            "INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, EDT_PICTURE, PRN_PICTURE, WIDTH, OK_SORT, "
            "OK_DEF_SORT, SXOLIO, FLDORDER, ALIGN, COLKEY, VISIBLE) VALUES "
            "('PELATES', 'KOD', 200, 8, 0, 6, NULL, NULL, 60, 1, 1, NULL, 1, 'L', 1, 1), "
            "('PELATES', 'PERIGR', 200, 40, 0, 5, NULL, NULL, 200, 0, 0, NULL, 2, 'L', 0, 1), "
            "('PELATES', 'POLI', 200, 30, 0, NULL, NULL, NULL, 80, 0, 0, NULL, 3, 'L', 0, 1), "
            "('PELATES', 'AFM', 200, 9, 0, NULL, NULL, NULL, 80, 0, 0, NULL, 4, 'L', 0, 0)"));
        ExecRoot(QStringLiteral("CREATE TABLE PELATES (KOD varchar(8) NOT NULL PRIMARY KEY, PERIGR varchar(40) NULL, "
                                "POLI varchar(30) NULL, AFM varchar(9) NULL)"));
        ExecRoot(QStringLiteral("INSERT INTO PELATES VALUES ('Π01', 'Παπαδόπουλος', 'Αθήνα', '1'), "
                                "('Π02', 'Γεωργίου', 'Πάτρα', '2'), ('Π03', 'Ζαχαρίου', 'Λάρισα', '3')"));
        // The memory model is static and shared with other tests, so the earlier value is kept for
        // TearDown to restore.
        m_model = CTVSession::m_eMemoryModel;
        CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
        // The loads read the dictionary rows inserted above, so they must come after the inserts.
        CTVSession::m_GenMsgs.LoadMsgs(RootConnection(), CString());
        CTVSession::m_GenMsgs.LoadTables(RootConnection());
        CTVSession::m_GenMsgs.LoadFlds(RootConnection(), CString());
        owner.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
        CTVSession::m_eMemoryModel = m_model;
        tv::test::FrameworkDbTest::TearDown();
    }

    CTVSession::eMemoryModel m_model = CTVSession::MemoryModelLoadAll;
    tv::test::RecordingParent owner;
};

TEST_P(DictionaryGrid, SimpleGridTakesItsQueryColumnsAndFieldInformationFromTheDictionary)
{
    struct Case {
        const char* what;
        const char* table;
        const char* recordSource;
        const char* gridSQL;
        const char* fields;
        const char* expectedSQL;
        std::vector<const char*> expectedColumns;
        int rows;
    };
    // Shows which source of the query wins. A record source beats the grid's SQL, here 'SELECT 1';
    // the grid's SQL beats the plain SELECT on the table; a table with its own SQL text uses that;
    // otherwise SELECT * is built from the table name. The field list picks and orders columns
    // without changing the query.
    const Case cases[] = {
        {"the table itself, visible fields", "PELATES", "", "", "", "SELECT * FROM PELATES", {"KOD", "PERIGR", "POLI"}, 3},
        {"the listed fields in their order", "PELATES", "", "", "PERIGR,KOD", "SELECT * FROM PELATES", {"PERIGR", "KOD"}, 3},
        {"the grid's SQL before the table", "PELATES", "", "SELECT * FROM PELATES WHERE KOD = 'Π03'", "KOD",
         "SELECT * FROM PELATES WHERE KOD = 'Π03'", {"KOD"}, 1},
        {"a record source is kept, trimmed", "PELATES", "  SELECT * FROM PELATES WHERE KOD > 'Π01'  ", "SELECT 1", "KOD",
         "SELECT * FROM PELATES WHERE KOD > 'Π01'", {"KOD"}, 2},
        {"the table's own SQL text", "PROIONTA", "", "", "", "SELECT KOD, PERIGR FROM PELATES WHERE KOD <> 'Π02'", {}, 2},
    };
    for (const Case& c : cases) {
        // A fresh host for each case, because set-up writes the chosen query back into
        // m_strRecordSource, where it would win over the sources of the next case.
        GridHost host;
        host.SetOwnerWnd(&owner);
        host.m_pConnection = RootConnection();
        host.m_strTableName = c.table;
        host.m_strRecordSource = c.recordSource;
        host.m_strGridSQL = c.gridSQL;
        host.m_strGridFields = c.fields;
        host.m_bKeepAllRows = TRUE;
        CXListCtrl& grid = host.m_wndGrid;
        ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 560, 360), &owner, CInitMDI::TV_GRID_ID));
        host.InitSimpleGrid();
        EXPECT_EQ(host.m_strRecordSource, CString(c.expectedSQL)) << c.what;
        EXPECT_EQ(grid.m_strDefSQL, CString(c.expectedSQL)) << c.what;
        EXPECT_EQ(grid.m_strDefTable, CString(c.table)) << c.what;
        EXPECT_EQ(grid.m_strParamGroup, CString(c.table)) << c.what << ": the field information's table";
        EXPECT_GT(grid.CountSelCols(), 0) << c.what;
        // Fatal on purpose: the loop below indexes the columns by the expected count.
        ASSERT_EQ(grid.m_Columns.GetCount(), static_cast<int>(c.expectedColumns.size())) << c.what;
        for (size_t i = 0; i < c.expectedColumns.size(); ++i)
            EXPECT_EQ(grid.m_Columns.GetColField(static_cast<int>(i)), CString(c.expectedColumns[i])) << c.what;
        // The row count and idle text are compared only where columns are expected, since the
        // table without dictionary fields gives the grid none to show.
        if (!c.expectedColumns.empty()) {
            grid.m_GenData.SetMsgGroup(CString(c.table)); // the grid's messages: its table's
            host.InitGridControl();
            EXPECT_EQ(grid.GetItemCount(), c.rows) << c.what;
            EXPECT_EQ(grid.m_strStatusText, CString("Επιλέξτε πελάτη")) << c.what << ": the grid's copy of the idle text";
        }
        // Removes the window before its host leaves scope and before the next case creates a grid
        // with the same id under the same owner.
        grid.DestroyWindow();
    }
}

TV_INSTANTIATE_BACKENDS(DictionaryGrid);

} // namespace
