// The record-editing mixin's grid on both back-ends: loading with the first row focused, the
// pick and close answers to the owner after set-up, the second grid and column widths.
#include "tvframelib/frame/InitMDI.h"

#include "tests/support/AdoTestDb.h"
#include "tvframelib/lists/tests/ListFixture.h"

#include <gtest/gtest.h>

namespace {

class GridHost : public CInitMDI {
public:
    int columnsAsked = 0;
    void InitialColumns() override { ++columnsAsked; }
};

class MixinGrid : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE PELATES (KOD varchar(10) NOT NULL PRIMARY KEY, EPONYMIA varchar(40) NULL)");
        Exec("INSERT INTO PELATES (KOD, EPONYMIA) VALUES ('Π001', 'Παπαδόπουλος'), ('Π002', 'Αλεξίου'), "
             "('Π003', 'Ζαχαρίου')");
        owner.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr);
        host.SetOwnerWnd(&owner);
        host.m_pConnection = Connection();
        CXListCtrl& grid = host.m_wndGrid;
        grid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 560, 360), &owner, CInitMDI::TV_GRID_ID);
        grid.OnInit(TRUE, FALSE, FALSE);
        grid.m_Columns.AddColumn(CString("Κωδικός"), CString("KOD"), 100, 10, 0, CString(), 200, 1, CString(), 0,
                                 CString(), 0, CString(), CString());
        grid.m_Columns.AddColumn(CString("Επωνυμία"), CString("EPONYMIA"), 200, 40, 0, CString(), 200, 0, CString(),
                                 0, CString(), 0, CString(), CString());
        grid.InsertColumnEx(0, CString("Κωδικός"), LVCFMT_LEFT, 100);
        grid.InsertColumnEx(1, CString("Επωνυμία"), LVCFMT_LEFT, 200);
    }
    void TearDown() override
    {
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
        std::vector<WPARAM> ids;
        for (const auto& sent : owner.log)
            if (sent.message == WM_COMMAND)
                ids.push_back(sent.wParam);
        return ids;
    }

    tv::test::RecordingParent owner;
    GridHost host;
};

TEST_P(MixinGrid, SetUpLoadsTheRowsFocusesTheFirstAndTellsTheOwner)
{
    host.m_wndGrid.SetDefSQL(CString("  SELECT KOD, EPONYMIA FROM PELATES ORDER BY KOD  "));
    host.InitGridControl();
    CXListCtrl& grid = host.m_wndGrid;
    EXPECT_EQ(grid.m_strDefSQL, CString("SELECT KOD, EPONYMIA FROM PELATES ORDER BY KOD"));
    EXPECT_EQ(host.columnsAsked, 1);
    EXPECT_EQ(grid.GetItemCount(), 3);
    EXPECT_EQ(grid.GetFocusedItem(), 0);
    EXPECT_FALSE(host.IsAutoMenu());
    ASSERT_FALSE(owner.log.empty());
    bool ended = false;
    for (const auto& sent : owner.log)
        ended = ended || (sent.message == CInitMDI::WM_INITGRIDENDED &&
                          sent.wParam == reinterpret_cast<WPARAM>(owner.GetSafeHwnd()));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Commands().empty()); // neither flag: no answer
}

TEST_P(MixinGrid, PickAndCloseFlagsAnswerByTheNumberOfRows)
{
    struct Case {
        const char* what;
        const char* where;
        BOOL closeWhenEmpty;
        BOOL pickSingleRow;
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
        owner.log.clear();
        host.m_bCloseWhenEmpty = c.closeWhenEmpty;
        host.m_bPickSingleRow = c.pickSingleRow;
        host.m_wndGrid.SetDefSQL(CString("SELECT KOD, EPONYMIA FROM PELATES WHERE ") + CString(c.where));
        host.ReInitGrid();
        host.InitGridControl();
        EXPECT_EQ(Commands(), c.expected) << c.what;
        EXPECT_FALSE(host.m_bReInitGrid) << c.what;
    }
}

TEST_P(MixinGrid, SecondGridOnlyBesideAPagedGridWithoutCheckBoxes)
{
    host.m_wndSynchroGrid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 10, 10), &owner,
                                 CInitMDI::TV_SYNCHRO_GRID_ID);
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
    owner.ScreenToClient(&before);
    host.InitGridControl();
    ASSERT_TRUE(host.m_bSynchroGrid);
    CRect grid;
    host.m_wndGrid.GetWindowRect(&grid);
    owner.ScreenToClient(&grid);
    CRect strip;
    host.m_wndSynchroGrid.GetWindowRect(&strip);
    owner.ScreenToClient(&strip);
    EXPECT_EQ(grid.left, before.left + 20);
    EXPECT_EQ(grid.Width(), before.Width());
    EXPECT_EQ(strip.left, before.left);
    EXPECT_EQ(strip.Width(), 20);
    EXPECT_EQ(strip.Height(), grid.Height());
    EXPECT_EQ(host.m_wndSynchroGrid.GetColumnCount(), 1);
    EXPECT_EQ(host.m_wndSynchroGrid.GetHeaderLines(), host.m_wndGrid.GetHeaderLines());
}

TEST_P(MixinGrid, WidthChangeGrowsTheGridsColumnsOnly)
{
    struct Case {
        UINT id;
        long extra;
        BOOL proportional;
        int first, second;
    };
    const Case cases[] = {
        {CInitMDI::TV_GRID_ID, 0, FALSE, 100, 200},
        {CInitMDI::TV_GRID_ID + 1, 30, FALSE, 100, 200},
        {CInitMDI::TV_GRID_ID, 30, FALSE, 130, 230},
        {CInitMDI::TV_GRID_ID, 30, TRUE, 116, 244},
    };
    for (const Case& c : cases) {
        host.m_wndGrid.SetColumnWidth(0, 100);
        host.m_wndGrid.SetColumnWidth(1, 200);
        host.m_bProportionalWidths = c.proportional;
        host.GridWidthChng(c.id, c.extra);
        EXPECT_EQ(host.m_wndGrid.GetColumnWidth(0), c.first) << c.id << ' ' << c.extra;
        EXPECT_EQ(host.m_wndGrid.GetColumnWidth(1), c.second) << c.id << ' ' << c.extra;
    }
}

TV_INSTANTIATE_BACKENDS(MixinGrid);

} // namespace
