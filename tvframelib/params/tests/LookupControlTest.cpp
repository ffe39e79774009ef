// The lookup field on both back-ends: the lookup opened by the button, by Ctrl+"." and by
// request over the rows that begin with the entry, answered or cancelled; bound and list modes;
// the query the lookup set-up receives.
#include "tests/support/AdoTestDb.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/params/GetPrmCtrl.h"

#include "platform/mfc/Controls.h"
#include "platform/win32/Locale.h"

#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Exercises the CGetPrmCtrl lookup from opening to result over a small CUST table. A test types an
// entry, prepares the user's choice with Answer and opens the lookup; the modal script records the
// rows offered and picks one or cancels, and the test then checks the code, description, selection
// and focus left in the form. The message responder and the lookup runner are process-wide hooks,
// so TearDown clears them.
constexpr UINT kCodeId = 101;
constexpr UINT kNextId = 102;
constexpr UINT kDescrId = 201;

// SetUp builds a form with two lookup fields, of which the second receives the focus after a
// choice, and a box for the description.
class LookupControl : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE CUST (CODE varchar(6) NOT NULL PRIMARY KEY, NAME varchar(40) NULL, AREA varchar(4) NULL)");
        // The last code contains a quote, so lookups must also find a key that would break a
        // statement if pasted in unescaped.
        Exec("INSERT INTO CUST VALUES ('100001', 'Παπαδόπουλος Α.', 'A1'), ('100002', 'Γεωργίου Β.', 'A2'), "
             "('200001', 'Νικολάου Γ.', 'B2'), ('O''NE', 'Φαρμακείο O''Neil', 'B2')");
        // Records each message and answers OK, so a test does not wait for a user.
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            boxes.push_back(r.text.toStdString());
            return IDOK;
        });
        form.CreateEx(0, u"", u"Παραγγελίες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 200, nullptr, nullptr);
        PlaceField(field, kCodeId, 10);
        PlaceField(next, kNextId, 40);
        descr.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(210, 10, 480, 32), &form, kDescrId);
        field.SetDescrCtrl(kDescrId);
        field.SetNextCtrl(&next);
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture and must be gone before the fixture is.
        tv::SetMessageBoxResponder({});
        CGetPrmCtrl::SetLookupRunner({});
        // A skipped SetUp returns before the form is created.
        if (form.GetSafeHwnd())
            form.DestroyWindow();
        tv::test::AdoBackendTest::TearDown();
    }

    void PlaceField(CGetPrmCtrl& f, UINT id, int top)
    {
        f.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, top, 200, top + 22), &form, id);
        f.Initialize();
        f.m_pConnection = Connection();
        f.SetTblName("CUST");
        f.SetFldName("CODE");
        f.SetFldPerigr("NAME");
        f.SetLimitText(6);
        f.SetParamTable(CString("CUST"));
        // The check asks for the exact code through IN, while the browse uses LIKE so that an
        // entry can act as a prefix.
        f.m_strCheckSQL = "SELECT * FROM CUST WHERE CODE IN (" PRM_SQL_VALUE ")";
        f.m_strBrowseSQL = "SELECT CODE, NAME, AREA FROM CUST WHERE CODE LIKE " PRM_SQL_VALUE " ORDER BY CODE";
        CGetPrmDlg& dlg = f.m_Dlg;
        // The lookup opens here without a rights check.
        dlg.m_bCheckRights = FALSE;
        dlg.m_bLoadAll = TRUE;
        const char* fields[] = {"CODE", "NAME", "AREA"};
        for (const char* name : fields)
            dlg.m_Grid.m_Columns.AddColumn(CString(name), CString(name), 90, 40, 0, CString(), 200, 0, CString(), 0, CString(),
                                           CString(name) == CString("CODE"), CString(), CString());
        // Two columns are handed back from the chosen row, 0 (CODE) and 2 (AREA). That is why a
        // choice leaves two selected values, and why bound mode gets the area.
        dlg.m_Grid.InitSelected(2, 0, 2);
    }

    // The lookup's rows as "CODE" texts, and the row the user picks (-1: cancel).
    void Answer(int pick)
    {
        shownRows.clear();
        // The old script has to go first; plain assignment would build the new one while the old
        // was still installed.
        script.reset();
        script = std::make_unique<tv::test::ModalScript>([this, pick](CDialog* d) {
            auto* dlg = dynamic_cast<CGetPrmDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            // The rows are copied while the dialog is up, for the test to compare after it has
            // closed.
            for (int i = 0; i < dlg->m_Grid.GetItemCount(); ++i)
                shownRows.push_back(dlg->m_Grid.GetItemText(i, 0).toStdString());
            if (pick < 0) {
                dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
                return;
            }
            dlg->m_Grid.SetFocusedItem(pick, TRUE, TRUE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
    }
    void Type(const QString& text)
    {
        // Text is sent to whichever control has the focus, so the field takes it first. Unlike
        // setting the window text, this passes through the field's own key handling.
        field.SetFocus();
        field.SetSel(0, -1);
        field.Clear();
        tv::SendText(text);
    }
    static std::string Text(const CWnd& w)
    {
        CString s;
        w.GetWindowText(s);
        return s.toStdString();
    }
    static void ClickBrowseButton(CWnd& w)
    {
        auto* edit = qobject_cast<QLineEdit*>(w.GetWidget());
        ASSERT_NE(edit, nullptr);
        // The browse button is an action on the Qt line edit, recognised by its "..." text.
        for (QAction* action : edit->actions())
            if (action->text() == QStringLiteral("..."))
                action->trigger();
    }

    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    CWnd form;
    CGetPrmCtrl field;
    CGetPrmCtrl next;
    CEdit descr;
    std::vector<std::string> boxes;
    std::vector<std::string> shownRows;
    std::unique_ptr<tv::test::ModalScript> script;
};

TEST_P(LookupControl, OpensOverTheTypedPrefixAndTakesTheChosenCode)
{
    struct Case {
        const char* how;
        std::function<void()> open;
        const char* typed;
        int pick;
        std::vector<std::string> rows;
        const char* code;
        const char* description;
    };
    // Each row types, opens and picks in turn. The entry 10 limits the lookup to the two codes
    // that begin with it; the empty entry lists all four, where pick 2 is 200001.
    const Case cases[] = {
        {"button", [this] { ClickBrowseButton(field); }, "10", 1, {"100001", "100002"}, "100002", "Γεωργίου Β."},
        {"Ctrl+.", [] { tv::SendKey(VK_OEM_PERIOD, MK_CONTROL); }, "10", 0, {"100001", "100002"}, "100001", "Παπαδόπουλος Α."},
        {"request", [this] { field.SendMessage(WM_PRM_BROWSE); }, "", 2, {"100001", "100002", "200001", "O'NE"}, "200001", "Νικολάου Γ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Emptied so that the description checked below must come from this round.
        descr.SetWindowText(u"");
        Type(QString::fromUtf8(c.typed));
        Answer(c.pick);
        c.open();
        EXPECT_EQ(shownRows, c.rows);
        EXPECT_EQ(Text(field), c.code);
        EXPECT_EQ(Text(descr), c.description);
        EXPECT_EQ(field.m_lstSelected.GetCount(), 2);
        EXPECT_EQ(field.m_strBoundValue.toStdString(), c.code);
        EXPECT_EQ(CWnd::GetFocus(), &next) << "the next lookup field takes the focus";
    }
}

TEST_P(LookupControl, ACancelledLookupChangesNothing)
{
    field.SetWindowTextA(CString("200001"));
    // Stands for an earlier selection: after cancelling the count must still be 1, neither cleared
    // nor added to.
    field.m_lstSelected.AddTail(CString("200001"));
    field.SetFocus();
    Answer(-1);
    EXPECT_FALSE(field.ExecuteBrowse(0));
    // Shows that the lookup did open, over the rows matching the entry, before it was cancelled.
    EXPECT_EQ(shownRows, (std::vector<std::string>{"200001"}));
    EXPECT_EQ(Text(field), "200001");
    EXPECT_EQ(Text(descr), "Νικολάου Γ.");
    EXPECT_EQ(field.m_lstSelected.GetCount(), 1);

    field.m_pConnection = nullptr;
    EXPECT_FALSE(field.ExecuteBrowse(0)) << "without a connection there is no lookup";
}

TEST_P(LookupControl, BoundModeTakesTheSecondSelectionColumn)
{
    // The text still takes the code 200001, but the bound value comes from the second selected
    // column, AREA, which is B2 for that row.
    field.m_bBoundFixed = TRUE;
    Type("2");
    Answer(0);
    ASSERT_TRUE(field.ExecuteBrowse(0));
    EXPECT_EQ(Text(field), "200001");
    EXPECT_EQ(field.m_strBoundValue.toStdString(), "B2");
}

TEST_P(LookupControl, ListModeMovesTheListAndKeepsTheText)
{
    CXListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 80, 480, 190), &form, 300);
    list.OnInit(TRUE, FALSE, FALSE);
    list.m_Columns.AddColumn(CString("CODE"), CString("CODE"), 90, 6, 0, CString(), 200, 0, CString(), 0, CString(), 1, CString(),
                             CString());
    list.m_pConnection = Connection();
    list.SetDefSQL(CString("SELECT CODE FROM CUST ORDER BY CODE"));
    list.LoadItems();
    field.m_pList = &list;
    field.SetNextCtrl(nullptr);
    Type("2");
    const std::string before = Text(field);
    Answer(0);
    ASSERT_TRUE(field.ExecuteBrowse(0));
    EXPECT_EQ(shownRows, (std::vector<std::string>{"200001"}));
    // In code order 200001 follows 100001 and 100002, so its index is 2.
    EXPECT_EQ(list.GetFocusedItem(), 2);
    EXPECT_EQ(Text(field), before);
    // The list is local to this test, so the field must let go of it before it is destroyed.
    field.m_pList = nullptr;
    list.DestroyWindow();
}

TEST_P(LookupControl, TheSetUpReceivesAQueryThatTheEntryCannotChange)
{
    struct Case {
        const char* typed;
        BOOL numeric;
        const char* sql;
    };
    // A text entry is quoted, with inner quotes doubled and % added at the end. A numeric key goes
    // in bare and without %, and an entry that is not a number becomes NULL, which matches no row.
    const Case cases[] = {
        {"10", FALSE, "SELECT CODE, NAME, AREA FROM CUST WHERE CODE LIKE '10%' ORDER BY CODE"},
        {"O' OR 1=1 --", FALSE, "SELECT CODE, NAME, AREA FROM CUST WHERE CODE LIKE 'O'' OR 1=1 --%' ORDER BY CODE"},
        {"12", TRUE, "SELECT CODE, NAME, AREA FROM CUST WHERE CODE LIKE 12 ORDER BY CODE"},
        {"1 OR 1", TRUE, "SELECT CODE, NAME, AREA FROM CUST WHERE CODE LIKE NULL ORDER BY CODE"},
    };
    CLookupRequest seen;
    // This runner takes the place of the dialog: it copies the request and returns FALSE, as for a
    // cancelled lookup, so no window opens. It refers to a local variable and is therefore removed
    // before the test ends.
    CGetPrmCtrl::SetLookupRunner([&seen](CLookupRequest& r) {
        seen = r;
        return FALSE;
    });
    // The longest entry has 12 characters and would be cut at the usual limit of 6.
    field.SetLimitText(20);
    field.m_strGrdFields = "CODE,NAME";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field.m_bNumericKey = c.numeric;
        Type(QString::fromUtf8(c.typed));
        EXPECT_FALSE(field.ExecuteBrowse(0));
        EXPECT_EQ(seen.sql.toStdString(), c.sql);
        EXPECT_EQ(seen.initKey.toStdString(), c.typed);
        EXPECT_EQ(seen.table.toStdString(), "CUST");
        EXPECT_EQ(seen.grdFields.toStdString(), "CODE,NAME");
    }
    // A quoted entry also finds its row through the default runner.
    CGetPrmCtrl::SetLookupRunner({});
    // The last case left the key numeric, which would turn the entry below into NULL.
    field.m_bNumericKey = FALSE;
    Type("o'");
    Answer(0);
    ASSERT_TRUE(field.ExecuteBrowse(0));
    EXPECT_EQ(Text(field), "O'NE");
}

TEST_P(LookupControl, NotFoundIsTheFieldsOwnMessage)
{
    // Prepared for both calls, though just the second opens the lookup; the run count at the end
    // proves it.
    Answer(-1);
    field.NoRecsMsg(0);
    field.NoRecsMsg(1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Δεν βρέθηκε.", "Δεν βρέθηκε."}));
    EXPECT_EQ(script->Runs(), 1) << "a nonzero argument opens the lookup";
}

TV_INSTANTIATE_BACKENDS(LookupControl);

} // namespace
