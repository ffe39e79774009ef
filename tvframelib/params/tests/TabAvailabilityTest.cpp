// The basic-archive lookup and the dialog of an archive's available tabs on both back-ends:
// Enter in the lookup opens the focused archive's tabs, the tab grid lists, adds, changes and
// deletes rows through its record notifications, and a store the database refuses is reported
// while the dialog stays open.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/GrdInPlace.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/PrmBasArx.h"
#include "tvframelib/params/PrmTabsDiath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>

namespace {

// Drives the two dialogs against seeded tables by sending them the commands a user would trigger.
// SetUp fills the tables and points the static CTVSession at the test database, and TearDown puts
// the session values back. A ModalScript callback receives the dialogs as they come up, nested
// cell editors included, so scripts that open editors hand the dialog to TypeIntoEditor before
// casting it to their own type. Values go into m_typed before the command that opens an editor.
// The checks then compare grid rows, the number of editors and message boxes, and what is left in
// the database.
class TabAvailability : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the seeding below needs its connection; when it
        // skips or fails, nothing is seeded.
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both tables get their code as field 1 and their description as field 2, and the tests
        // rely on the code being grid column 0.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, WIDTH, ALIGN, COLKEY, "
                                "VISIBLE, FLDORDER) VALUES "
                                "('PP_BAS_ARX', 'KPP_BAS_ARX', 200, 10, 0, 1, 60, 'L', 1, 1, 1), "
                                "('PP_BAS_ARX', 'PER_BAS_ARX', 200, 100, 0, 2, 200, 'L', 0, 1, 2), "
                                "('PP_TAB_DIATH', 'TAB_CODE', 200, 20, 0, 1, 80, 'L', 1, 1, 1), "
                                "('PP_TAB_DIATH', 'TAB_PERIGR', 200, 100, 0, 2, 200, 'L', 0, 1, 2)"));
        // Message 101 is the caption the first test expects on the lookup. The rows carry language
        // 1253, the same value m_nLangID gets below.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, PrnLabel) VALUES "
                                "(1253, 'PP_BAS_ARX', 101, 'Βασικά αρχεία', NULL), (1253, 'PP_TAB_DIATH', 1, 'Tab', 'ΚΩΔ. TAB'), "
                                "(1253, 'PP_TAB_DIATH', 2, 'Περιγραφή', 'ΠΕΡΙΓΡΑΦΗ')"));
        // The doubled quote is SQL escaping: the stored code is O'K, which shows whether a quote
        // in a code upsets the queries built for it.
        ExecRoot(QStringLiteral("INSERT INTO dbo.PP_BAS_ARX (KPP_BAS_ARX, PER_BAS_ARX) VALUES ('ΑΠΟ', 'Αποθήκη'), "
                                "('O''K', 'Αρχείο με απόστροφο')"));
        // Archive ΑΠΟ has T1 and T2 in its own group and X9 in group ΑΛΛΟ, so a filter on the
        // archive alone would list three tabs instead of two.
        ExecRoot(QStringLiteral("INSERT INTO dbo.PP_TAB_DIATH (KPP_BAS_ARX, KPP_TAB_GRP, TAB_CODE, TAB_PERIGR) VALUES "
                                "('ΑΠΟ', 'ΑΠΟ', 'T1', 'Γενικά'), ('ΑΠΟ', 'ΑΠΟ', 'T2', 'Τιμές'), ('ΑΠΟ', 'ΑΛΛΟ', 'X9', 'Άλλη ομάδα'), "
                                "('O''K', 'O''K', 'Q1', 'Πρώτο')"));
        // The old values must be saved before the assignments below overwrite them.
        m_model = CTVSession::m_eMemoryModel;
        m_lang = CTVSession::m_nLangID;
        m_user = CTVSession::m_strUserName;
        m_root = CTVSession::m_strRootConnection;
        // The dialogs' command rights are read for this user from the root database.
        CTVSession::m_strUserName = CString("admin");
        CTVSession::m_strRootConnection = CString(RootConnectionString());
        CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
        CTVSession::m_nLangID = 1253;
        // The loads come after the inserts and the language change, so the seeded texts and fields
        // are already there to be read.
        CTVSession::m_GenMsgs.LoadMsgs(RootConnection(), CString());
        CTVSession::m_GenMsgs.LoadTables(RootConnection());
        CTVSession::m_GenMsgs.LoadFlds(RootConnection(), CString());
    }
    void TearDown() override
    {
        // Static members outlive the test object; left as they are, later tests in the process
        // would run with this user, language and connection string.
        CTVSession::m_eMemoryModel = m_model;
        CTVSession::m_nLangID = m_lang;
        CTVSession::m_strUserName = m_user;
        CTVSession::m_strRootConnection = m_root;
        tv::test::FrameworkDbTest::TearDown();
    }

    // Runs the tab dialog of `code` with `script` while it is up. The grid's cell editors take
    // their values from m_typed, one per editor; an editor with nothing left is cancelled (Esc).
    void RunTabs(const char* code, const std::function<void(CPrmTabsDiath*)>& script)
    {
        CPrmTabsDiath tabs;
        // Connection and archive code are set before DoModal, because the grid is already filled
        // when the script gets the dialog.
        tabs.m_pConnection = RootConnection();
        tabs.m_strKppBasArx = CString(code);
        tabs.m_strPerBasArx = CString("Περιγραφή");
        tv::test::ModalScript modal([&](CDialog* d) {
            if (TypeIntoEditor(d))
                return;
            script(static_cast<CPrmTabsDiath*>(d));
            // A script may have ended the dialog itself. If it has not, it is ended here, since
            // DoModal would otherwise keep waiting.
            if (d->GetSafeHwnd() && d->ContinueModal())
                d->EndDialog(IDCANCEL);
        });
        tabs.DoModal();
    }

    // Answers a grid cell editor as the user would; false for any other dialog.
    bool TypeIntoEditor(CDialog* d)
    {
        auto* editor = dynamic_cast<CGrdInPlaceEdit*>(d);
        if (!editor)
            return false;
        // Cancelled editors count too: with two values typed, a third editor that is merely closed
        // brings the count to 3.
        ++m_editors;
        if (m_typed.empty()) {
            d->SendMessage(WM_CLOSE, 0, 0);
            return true;
        }
        editor->m_edEdit.SetWindowText(CString(m_typed.front().c_str()));
        // The value leaves the queue before Tab is sent, so an editor that opens while Tab is
        // being handled takes the next value and not the same one again.
        m_typed.pop_front();
        editor->m_edEdit.SendMessage(WM_KEYDOWN, VK_TAB, 0);
        return true;
    }

    // Reads the texts in grid order, so comparing the result with a list also checks the order of
    // the rows.
    static std::vector<CString> Column(CXListCtrl& grid, int column)
    {
        std::vector<CString> texts;
        for (int row = 0; row < grid.GetItemCount(); ++row)
            texts.push_back(grid.GetItemText(row, column));
        return texts;
    }
    // Finds a row by its code in column 0 and returns -1 when the code is not listed.
    static int RowOf(CXListCtrl& grid, const char* code)
    {
        for (int row = 0; row < grid.GetItemCount(); ++row)
            if (grid.GetItemText(row, 0) == CString(code))
                return row;
        return -1;
    }
    // The count comes back as text, which is why callers compare it with "1" or "0".
    QString Tabs(const char* where)
    {
        return QueryRoot(QStringLiteral("SELECT COUNT(*) FROM dbo.PP_TAB_DIATH WHERE ") + QString::fromUtf8(where));
    }

    std::deque<std::string> m_typed;
    int m_editors = 0;
    CTVSession::eMemoryModel m_model = CTVSession::MemoryModelLoadAll;
    int m_lang = 0;
    CString m_user;
    CString m_root;
};

TEST_P(TabAvailability, EnterInTheLookupOpensTheFocusedArchivesTabsAndStaysOpen)
{
    // The values are copied out while the tab dialog is up, because it is gone by the time the
    // expectations run.
    struct Opened {
        CString code;
        CString description;
        CString caption;
        std::vector<CString> tabs;
    };
    std::vector<Opened> opened;
    bool lookupOpenAfterEnter = false;
    CString lookupCaption;
    CPrmBasArx lookup;
    lookup.m_pConnection = RootConnection();
    ASSERT_TRUE(lookup.InitCall());
    tv::test::ModalScript modal([&](CDialog* d) {
        // The same callback serves both dialogs: Enter in the lookup opens the tab dialog modally,
        // and this branch records it and closes it so that the lookup's SendMessage can return.
        if (auto* tabs = dynamic_cast<CPrmTabsDiath*>(d)) {
            Opened o{tabs->m_strKppBasArx, CString(), CString(), Column(tabs->m_Grid, 0)};
            tabs->GetDlgItem(IDC_TABS_ARXEIO_PERIGR)->GetWindowText(o.description);
            tabs->GetWindowText(o.caption);
            opened.push_back(o);
            tabs->EndDialog(IDCANCEL);
            return;
        }
        auto* dlg = static_cast<CPrmBasArx*>(d);
        dlg->GetWindowText(lookupCaption);
        EXPECT_FALSE(dlg->IsCommandDisabled(ID_TARVO_VIEW));
        ASSERT_EQ(2, dlg->m_Grid.GetItemCount());
        // O'K goes first, so opened[0] belongs to it and opened[1] to ΑΠΟ. Reaching the second
        // code already needs the lookup to survive the first Enter.
        for (const char* code : {"O'K", "ΑΠΟ"}) {
            dlg->m_Grid.SetFocusedItem(RowOf(dlg->m_Grid, code), TRUE, TRUE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        }
        // Read before EndDialog, which would make ContinueModal false whatever Enter had done.
        lookupOpenAfterEnter = dlg->GetSafeHwnd() && dlg->ContinueModal();
        dlg->EndDialog(IDCANCEL);
    });
    lookup.DoModal();
    EXPECT_TRUE(lookupOpenAfterEnter);
    EXPECT_EQ(CString("Βασικά αρχεία"), lookupCaption);
    ASSERT_EQ(2u, opened.size());
    EXPECT_EQ(CString("O'K"), opened[0].code);
    EXPECT_EQ(CString("Αρχείο με απόστροφο"), opened[0].description);
    EXPECT_EQ(std::vector<CString>{CString("Q1")}, opened[0].tabs) << "a quote in the code still lists its tabs";
    EXPECT_EQ(CString("ΑΠΟ"), opened[1].code);
    EXPECT_EQ((std::vector<CString>{CString("T1"), CString("T2")}), opened[1].tabs) << "only the archive's own tab group";
    EXPECT_EQ(CString("ΔΙΑΘΕΣΙΜΑ TABS"), opened[1].caption);
}

TEST_P(TabAvailability, TheLookupStoresANewArchiveItselfAndStartsTheNext)
{
    tv::test::MessageBoxAnswers boxes;
    // Two values for the two cells of one archive; the editor of the following row finds the queue
    // empty and is cancelled.
    m_typed = {"ΠΕΛ", "Πελάτες"};
    CPrmBasArx lookup;
    lookup.m_pConnection = RootConnection();
    lookup.InitCall();
    tv::test::ModalScript modal([&](CDialog* d) {
        if (TypeIntoEditor(d))
            return;
        auto* dlg = static_cast<CPrmBasArx*>(d);
        dlg->SendMessage(WM_COMMAND, ID_TARVO_NEW, 0);
        EXPECT_EQ(2, m_editors);
        // The next row is not started inside the command itself, so messages must be pumped before
        // the third editor appears.
        tv::test::PumpFor(50);
        EXPECT_EQ(3, m_editors) << "the grid starts the next new archive";
        // Two seeded archives plus the stored one; the cancelled row leaves nothing behind.
        EXPECT_EQ(3, dlg->m_Grid.GetItemCount());
        dlg->EndDialog(IDCANCEL);
    });
    lookup.DoModal();
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_EQ(QString::fromUtf8("Πελάτες"), QueryRoot(QStringLiteral("SELECT PER_BAS_ARX FROM dbo.PP_BAS_ARX WHERE KPP_BAS_ARX = 'ΠΕΛ'")));
}

TEST_P(TabAvailability, EnterReloadsAndOpenOrDeleteOnAnEmptyGridDoNothing)
{
    tv::test::MessageBoxAnswers boxes;
    // No tabs are seeded for ΝΕΟ, so the dialog starts with an empty grid.
    RunTabs("ΝΕΟ", [&](CPrmTabsDiath* d) {
        EXPECT_EQ(0, d->m_Grid.GetItemCount());
        ASSERT_NE(nullptr, d->GetToolBar());
        EXPECT_TRUE(d->GetToolBar()->IsWindowVisible());
        EXPECT_TRUE(d->GetStatusBar().IsWindowVisible());
        EXPECT_TRUE(d->IsCommandDisabled(ID_TARVO_FIND));
        d->SendMessage(WM_COMMAND, ID_TARVO_OPEN, 0);
        d->SendMessage(WM_COMMAND, ID_TARVO_DELETE, 0);
        // Neither command may open a cell editor without a row, and the box count after the run
        // shows that delete did not ask either.
        EXPECT_EQ(0, m_editors);
        // The row is written past the dialog, so it can reach the grid only if Enter reads the
        // table again.
        ExecRoot(QStringLiteral("INSERT INTO dbo.PP_TAB_DIATH VALUES ('ΝΕΟ', 'ΝΕΟ', 'N1', 'Νέο')"));
        d->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d->ContinueModal()) << "Enter keeps the dialog open";
        EXPECT_EQ(1, d->m_Grid.GetItemCount());
    });
    EXPECT_EQ(0u, boxes.Count());
}

TEST_P(TabAvailability, ANewTabCarriesTheArchiveTwiceAndTheNextNewRowFollows)
{
    tv::test::MessageBoxAnswers boxes;
    m_typed = {"T3", "Εκπτώσεις"};
    RunTabs("ΑΠΟ", [&](CPrmTabsDiath* d) {
        d->SendMessage(WM_COMMAND, ID_TARVO_NEW, 0);
        EXPECT_EQ(2, m_editors);
        tv::test::PumpFor(50);
        EXPECT_EQ(3, m_editors) << "the grid starts the next new row";
        // The codes are sorted first, so the check does not depend on where the grid puts the new
        // row.
        EXPECT_EQ((std::vector<CString>{CString("T1"), CString("T2"), CString("T3")}), [&] {
            auto codes = Column(d->m_Grid, 0);
            std::sort(codes.begin(), codes.end(), [](const CString& a, const CString& b) { return a.qt() < b.qt(); });
            return codes;
        }());
    });
    EXPECT_EQ(0u, boxes.Count());
    // Archive and group both have to hold ΑΠΟ; a row with another group would not be listed when
    // the dialog is next opened.
    EXPECT_EQ(QStringLiteral("1"), Tabs("KPP_BAS_ARX = 'ΑΠΟ' AND KPP_TAB_GRP = 'ΑΠΟ' AND TAB_CODE = 'T3' AND TAB_PERIGR = 'Εκπτώσεις'"));
}

TEST_P(TabAvailability, ChangesAndDeletesTheRowOfTheFocusedTab)
{
    tv::test::MessageBoxAnswers boxes;
    // The answer to the delete confirmation has to be queued before the dialog runs.
    boxes.Queue(IDYES);
    // Opening a row edits both cells, so the unchanged code T2 is typed again ahead of the new
    // description.
    m_typed = {"T2", "Τιμές πώλησης"};
    RunTabs("ΑΠΟ", [&](CPrmTabsDiath* d) {
        d->m_Grid.SetFocusedItem(RowOf(d->m_Grid, "T2"), TRUE, TRUE);
        d->SendMessage(WM_COMMAND, ID_TARVO_OPEN, 0);
        // The row is looked up by code after the change, so no row index from before it is reused.
        d->m_Grid.SetFocusedItem(RowOf(d->m_Grid, "T1"), TRUE, TRUE);
        d->SendMessage(WM_COMMAND, ID_TARVO_DELETE, 0);
        EXPECT_EQ(std::vector<CString>{CString("T2")}, Column(d->m_Grid, 0));
    });
    EXPECT_EQ(1u, boxes.Count()) << "the delete is confirmed";
    EXPECT_EQ(QString::fromUtf8("Τιμές πώλησης"), QueryRoot(QStringLiteral("SELECT TAB_PERIGR FROM dbo.PP_TAB_DIATH WHERE TAB_CODE = 'T2'")));
    EXPECT_EQ(QStringLiteral("0"), Tabs("TAB_CODE = 'T1'"));
    EXPECT_EQ(QStringLiteral("1"), Tabs("TAB_CODE = 'X9'")) << "another group's row stays";
}

TEST_P(TabAvailability, AStoreTheDatabaseRefusesIsShownAndTheDialogStaysOpen)
{
    tv::test::MessageBoxAnswers boxes;
    boxes.Queue(IDOK);
    // T1 already exists for ΑΠΟ, so the insert is refused by the database.
    m_typed = {"T1", "Διπλό"};
    RunTabs("ΑΠΟ", [&](CPrmTabsDiath* d) {
        d->SendMessage(WM_COMMAND, ID_TARVO_NEW, 0);
        tv::test::PumpFor(50);
        EXPECT_TRUE(d->ContinueModal());
        EXPECT_EQ(2, d->m_Grid.GetItemCount()) << "the refused row leaves the grid";
    });
    EXPECT_EQ(1u, boxes.Count()) << "the database error is shown";
    EXPECT_EQ(QStringLiteral("1"), Tabs("TAB_CODE = 'T1'"));
    // The first description must survive, which rules out that the refused insert overwrote the
    // existing row.
    EXPECT_EQ(QString::fromUtf8("Γενικά"), QueryRoot(QStringLiteral("SELECT TAB_PERIGR FROM dbo.PP_TAB_DIATH WHERE TAB_CODE = 'T1'")));
}

// TEST_P only defines the test bodies; this instantiation is what makes them run, with the
// back-end as parameter.
TV_INSTANTIATE_BACKENDS(TabAvailability);

} // namespace
