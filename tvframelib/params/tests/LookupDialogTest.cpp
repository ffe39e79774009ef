// The lookup dialog on both back-ends: run modally over a customers' table, searched, answered
// and closed by itself; the caller's row filling its query; the width rules of its columns.
#include "tests/support/AdoTestDb.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/params/GetPrmDlg.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs CGetPrmDlg as a real modal window over a small CUST table and checks how it closes and what
// it leaves in its members. The fixture creates the table, SetUpDialog points a dialog at it, and
// Run drives the dialog from inside its modal loop and hands back DoModal's result. The value 77
// marks a dialog that was still open when the script reached it; it differs from IDOK and
// IDCANCEL, so the three outcomes cannot be confused. The width tests at the end call a static
// function and need neither database nor window.
constexpr int kStayedOpen = 77;

class LookupDialog : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be asked for
        // here before any statement goes to the database.
        if (IsSkipped())
            return;
        Exec("CREATE TABLE CUST (CODE varchar(6) NOT NULL PRIMARY KEY, NAME varchar(40) NULL)");
        // The codes are picked for the filters below: '1%' matches two rows, '200001' one and
        // 'none' no row. The doubled quotes store the code O'NE.
        Exec("INSERT INTO CUST VALUES ('100001', 'Παπαδόπουλος Α.'), ('100002', 'Γεωργίου Β.'), "
             "('200001', 'Νικολάου Γ.'), ('O''NE', 'Φαρμακείο O''Neil')");
        connection = Connection();
    }

    // A dialog over CUST whose grid collects the code of the chosen rows.
    void SetUpDialog(CGetPrmDlg& dlg, const char* sql)
    {
        dlg.m_pConnection = connection;
        dlg.m_bCheckRights = FALSE;
        dlg.SetDefCaption(CString("Πελάτες"));
        // Column 0 is the code and column 1 the name, in the order of the SELECT lists below;
        // GetItemText(0, 1) therefore reads a name and GetSelected(0, 0) a code.
        dlg.m_Grid.m_Columns.AddColumn(CString("Κωδικός"), CString("CODE"), 80, 6, 0, CString(), 200, 0, CString(), 0, CString(), 1,
                                       CString(), CString());
        dlg.m_Grid.m_Columns.AddColumn(CString("Επωνυμία"), CString("NAME"), 200, 40, 0, CString(), 200, 0, CString(), 0, CString(), 0,
                                       CString(), CString());
        dlg.m_Grid.m_strDefTable = "CUST";
        dlg.m_Grid.SetDefSQL(CString(sql));
        dlg.m_Grid.InitSelected(1, 0);
    }

    // Runs the dialog; `script` sees it once it is up (when it did not close by itself).
    // Without a script a dialog that stays open ends with kStayedOpen.
    INT_PTR Run(CGetPrmDlg& dlg, const std::function<void(CGetPrmDlg&)>& script = {})
    {
        // The script has to be in place before DoModal, which does not return until the dialog has
        // ended. It captures `script` by reference, which is sound because both live until Run
        // returns.
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* lookup = dynamic_cast<CGetPrmDlg*>(d);
            ASSERT_NE(lookup, nullptr);
            if (script)
                script(*lookup);
            else
                lookup->EndDialog(kStayedOpen);
        });
        return dlg.DoModal();
    }

    _ConnectionPtr connection;
};

TEST_P(LookupDialog, ClosesByItselfAsItsOptionsSay)
{
    struct Case {
        const char* where;
        BOOL autoOne;
        BOOL cancelEmpty;
        INT_PTR result;
    };
    // With autoOne a single row answers OK, no row cancels and two rows leave the choice to the
    // user. With cancelEmpty alone an empty result cancels. With both set a single row no longer
    // answers by itself, and with neither set even an empty grid stays open.
    const Case cases[] = {
        {"CODE = '200001'", TRUE, FALSE, IDOK},     {"CODE = 'none'", TRUE, FALSE, IDCANCEL},
        {"CODE LIKE '1%'", TRUE, FALSE, kStayedOpen}, {"CODE = 'none'", FALSE, TRUE, IDCANCEL},
        {"CODE = '200001'", TRUE, TRUE, kStayedOpen}, {"CODE = 'none'", FALSE, FALSE, kStayedOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        CGetPrmDlg dlg;
        // The joined string is a temporary that lives to the end of this statement; that is long
        // enough, as SetUpDialog makes a CString of it.
        SetUpDialog(dlg, (std::string("SELECT CODE, NAME FROM CUST WHERE ") + c.where + " ORDER BY CODE").c_str());
        dlg.m_bAutoOne = c.autoOne;
        dlg.m_bCancelEmpty = c.cancelEmpty;
        EXPECT_EQ(Run(dlg), c.result);
        // No script ran in this case, so the selection was made by the dialog itself and is still
        // readable after it closed.
        if (c.result == IDOK) {
            EXPECT_EQ(CString(dlg.m_Grid.GetSelected(0, 0)), CString("200001"));
        }
    }
}

TEST_P(LookupDialog, AnswersTheRowTheUserChoseInBothLoadingModes)
{
    // Both loading modes have to give the same count, focus and answer; the buffer mode of the
    // grid is the one expected difference.
    for (BOOL loadAll : {FALSE, TRUE}) {
        SCOPED_TRACE(loadAll);
        CGetPrmDlg dlg;
        SetUpDialog(dlg, "SELECT CODE, NAME FROM CUST ORDER BY CODE");
        dlg.m_bLoadAll = loadAll;
        int notices = 0;
        const INT_PTR result = Run(dlg, [&](CGetPrmDlg& d) {
            EXPECT_EQ(d.m_Grid.GetItemCount(), 4);
            EXPECT_EQ(d.m_Grid.GetFocusedItem(), 0);
            EXPECT_EQ(d.m_Grid.GetBufferMode(), loadAll);
            EXPECT_TRUE(d.IsCommandDisabled(ID_TARVO_VIEW));
            CString caption;
            d.GetWindowText(caption);
            EXPECT_EQ(caption, CString("Πελάτες"));
            // The reply to the message is kept in a variable outside the lambda and compared with
            // TRUE once the dialog has closed.
            notices = static_cast<int>(d.SendMessage(WM_GETPRM_INITDLG, 0, 0));
            // Rows are ordered by code: 100001, 100002, 200001, O'NE. Index 2 is therefore 200001,
            // the code expected at the end.
            d.m_Grid.SetFocusedItem(2, TRUE, TRUE);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(notices, TRUE);
        // These values are read after DoModal has returned, so the dialog must keep the count and
        // the chosen rows in members that outlive its window.
        EXPECT_EQ(dlg.m_nItemCount, 4);
        ASSERT_EQ(dlg.m_Grid.CountSelRows(), 1);
        EXPECT_EQ(CString(dlg.m_Grid.GetSelected(0, 0)), CString("200001"));
    }
}

TEST_P(LookupDialog, TheCallersRowFillsTheQueryAndTheFormatComesBack)
{
    // The caller's list, its chosen row holding a code with a quote.
    CWnd owner;
    owner.CreateEx(0, u"", u"Παραγγελίες", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr);
    CGLListCtrl callerList;
    callerList.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 180), &owner, 1001);
    callerList.OnInit(TRUE, FALSE, FALSE);
    for (const char* title : {"Α/Α", "Πελάτης"}) {
        // The column is described in m_Columns and then inserted into the control; passing the
        // current column count as the index appends it.
        callerList.m_Columns.AddColumn(CString(title), CString(), 100, 20, 0, CString(), 200, 1, CString(), 0, CString(), 0, CString(),
                                       CString());
        callerList.InsertColumnEx(callerList.GetColumnCount(), CString(title), LVCFMT_LEFT, 100);
    }
    callerList.AddRow("1", "100002", nullptr);
    callerList.AddRow("2", "O'NE", nullptr);

    const char* format = "SELECT CODE, NAME FROM CUST WHERE CODE = '%s' ORDER BY CODE";
    // Row 1 holds O'NE, whose quote must be doubled to give CODE = 'O''NE'; row 0 holds the plain
    // code 100002. A different name is expected for each, so a query left over from the other row
    // would show.
    for (int row : {1, 0}) {
        callerList.SetFocusedItem(row, TRUE, TRUE);
        CGetPrmDlg dlg(&owner);
        SetUpDialog(dlg, format);
        dlg.m_bSQLParams = TRUE;
        dlg.m_bLoadAll = TRUE;
        // The "1" is the zero-based column of the caller's list that fills %s, and the list itself
        // goes into m_obList. Column 0 would give "1" or "2", which match no customer.
        dlg.m_strList.AddTail(CString("1"));
        dlg.m_obList.AddTail(&callerList);
        CString shown;
        Run(dlg, [&](CGetPrmDlg& d) {
            ASSERT_EQ(d.m_Grid.GetItemCount(), 1);
            shown = d.m_Grid.GetItemText(0, 1);
            // One pass closes with OK and the other with Cancel, because the format has to come
            // back either way.
            d.SendMessage(WM_COMMAND, row == 1 ? IDOK : IDCANCEL, 0);
        });
        EXPECT_EQ(shown, CString(row == 1 ? "Φαρμακείο O'Neil" : "Γεωργίου Β."));
        // The %s must be in the query again, not the code that was filled in, or a second run
        // would search for the old row.
        EXPECT_EQ(dlg.m_Grid.m_strDefSQL, CString(format));
    }
    callerList.DestroyWindow();
    owner.DestroyWindow();
}

TEST_P(LookupDialog, ShowsTheCompanionListOnlyOverAPagedGridWithoutCheckBoxes)
{
    struct Case {
        BOOL loadAll;
        int checkMarks;
        BOOL shown;
    };
    for (const Case& c : {Case{FALSE, 0, TRUE}, Case{TRUE, 0, FALSE}, Case{FALSE, 1, FALSE}}) {
        SCOPED_TRACE(testing::Message() << c.loadAll << c.checkMarks);
        CGetPrmDlg dlg;
        SetUpDialog(dlg, "SELECT CODE, NAME FROM CUST ORDER BY CODE");
        dlg.m_bCompanion = TRUE;
        dlg.m_bLoadAll = c.loadAll;
        dlg.m_Grid.m_bCheckMarks = c.checkMarks;
        // Check marks go with multiple selection, so single selection is switched off for that
        // case.
        dlg.m_Grid.m_bSingleSel = c.checkMarks ? 0 : 1;
        BOOL visible = FALSE;
        // The handle is tested first because the companion list may have no window at all, and
        // IsWindowVisible needs one.
        Run(dlg, [&](CGetPrmDlg& d) { visible = d.m_CompanionList.GetSafeHwnd() && d.m_CompanionList.IsWindowVisible(); });
        // The flag was set to TRUE before the run, so FALSE here means that the dialog itself
        // cleared it.
        EXPECT_EQ(dlg.m_bCompanion, c.shown);
        EXPECT_EQ(visible, c.shown);
    }
}

TV_INSTANTIATE_BACKENDS(LookupDialog);

TEST(LookupDialogWidths, ExtraWidthIsSpreadAsTheOptionSays)
{
    struct Case {
        std::vector<int> widths;
        int extra;
        BOOL proportional;
        std::vector<int> grown;
    };
    // The extra is an amount per column. In the third case 20 for three columns makes 60, handed
    // out as 23, 11 and 26; in the first, 10 goes to both visible columns and the zero width is
    // left alone.
    const Case cases[] = {
        {{100, 50, 0}, 10, FALSE, {110, 60, 0}},    // hidden columns stay hidden
        {{100, 50, 50}, 0, TRUE, {100, 50, 50}},    // nothing to spread
        {{100, 50, 50}, 20, TRUE, {123, 61, 76}},   // E = 60 over S = 200; the last takes the rest
        {{80}, 7, TRUE, {87}},
    };
    for (const Case& c : cases) {
        const std::vector<int> grown = CGetPrmDlg::GrowWidths(c.widths, c.extra, c.proportional);
        EXPECT_EQ(grown, c.grown);
        // The total is checked for proportional growth alone. In the even case the hidden column
        // takes no share, so the sum grows by 20 and not by 10 * 3 = 30.
        if (c.proportional) {
            int before = 0, after = 0;
            for (size_t i = 0; i < grown.size(); ++i) {
                before += c.widths[i];
                after += grown[i];
            }
            EXPECT_EQ(after, before + c.extra * static_cast<int>(c.widths.size()));
        }
    }
}

} // namespace
