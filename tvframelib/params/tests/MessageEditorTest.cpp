// The dictionary cards: who may open them, the code checks and the stores (message card under
// the session language; table card with its message lookups restricted to the table).
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/PrmMsgDlg.h"
#include "tvframelib/params/PrmTblKartela.h"
#include "tvframelib/controls/ParamsMessages.h"

#include <gtest/gtest.h>

namespace {

// Opens the message card and the table card modally, types into their controls and reads the
// stored rows back over the root connection. The fixture seeds two messages and a caller's list
// whose focused row names message 5, which the message card takes as its record. Who may open a
// card depends on CTVSession::m_strUserGroup, a static shared with other tests, so a test sets it
// before DoModal and TearDown puts the old value back. Message boxes are answered and recorded by
// MessageBoxAnswers, which must exist before the card opens.
class MessageEditor : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, so it is checked here
        // together with a skip.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both rows are under language 1033, while Stored reads 1253. Message 5 is the one being
        // edited and message 6 supplies a number that is already taken.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, LABEL, ToolTip, DEFINE, MSGGROUP) VALUES "
                                "(1033, 'PELATES', 5, 'Name', 'Nm', 'The name', 'NAME', 'PELATES'), "
                                "(1033, 'PELATES', 6, 'Code', NULL, NULL, NULL, 'PELATES')"));
        m_group = CTVSession::m_strUserGroup;
        owner.CreateEx(0, u"", u"Μηνύματα", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 180), &owner, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        for (const char* title : {"Γλώσσα", "Ομάδα", "Αριθμός"}) {
            list.m_Columns.AddColumn(CString(title), CString(), 100, 20, 0, CString(), 200, 1, CString(), 0, CString(), 0, CString(), CString());
            list.InsertColumnEx(list.GetColumnCount(), CString(title), LVCFMT_LEFT, 100);
        }
        // Language, group and number together identify the message the card is to load.
        list.AddRow("1033", "PELATES", "5", nullptr);
        list.SetFocusedItem(0, TRUE, TRUE);
    }
    void TearDown() override
    {
        CTVSession::m_strUserGroup = m_group;
        // Destroying the owner also destroys the list, its child window. The handle is null when
        // SetUp returned early.
        if (owner.GetSafeHwnd())
            owner.DestroyWindow();
        tv::test::FrameworkDbTest::TearDown();
    }
    // No row for 1253 is seeded, so any value found here was written by the card. The column name
    // goes into the statement as text and must be a real column.
    QString Stored(const char* column)
    {
        return QueryRoot(QStringLiteral("SELECT %1 FROM dbo.zMessages_App WHERE LangID = 1253 AND TABLENAME = 'PELATES' AND MsgID = 5")
                             .arg(QLatin1String(column)));
    }

    CString m_group;
    CWnd owner;
    CGLListCtrl list;
};

TEST_P(MessageEditor, OnlyTheAdministratorsOpenIt)
{
    // ADM is refused here, while the tests below open the cards with "admin" and "SUPER".
    CTVSession::m_strUserGroup = CString("ADM");
    tv::test::MessageBoxAnswers boxes;
    CPrmMsgDlg card;
    card.m_pConnection = RootConnection();
    card.m_nDlgMode = 4;
    card.m_obList.AddTail(&list);
    // Had the card opened, the script would have ended it with IDOK; IDCANCEL thus shows that the
    // refusal came first.
    tv::test::ModalScript modal([](CDialog* d) { d->EndDialog(IDOK); });
    EXPECT_EQ(IDCANCEL, card.DoModal());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(QStringLiteral("Δεν έχετε δικαίωμα αλλαγής του λεξικού δεδομένων."), boxes.Shown()[0].text);
}

TEST_P(MessageEditor, ChecksTheNumberAndStoresUnderTheSessionLanguage)
{
    CTVSession::m_strUserGroup = CString("admin");
    tv::test::MessageBoxAnswers boxes;
    CPrmMsgDlg card;
    card.m_pConnection = RootConnection();
    card.m_nDlgMode = 4;
    card.m_obList.AddTail(&list);
    tv::test::ModalScript modal([&](CDialog* d) {
        auto* c = static_cast<CPrmMsgDlg*>(d);
        EXPECT_EQ(CString("Name"), c->GetEditText(IDC_MSG_PROMPT));
        CWnd* number = c->GetDlgItem(IDC_MSG_ID);
        struct Case {
            const char* number;
            BOOL accepted;
        };
        // An empty number and the taken 6 are refused, the free 9 is accepted, and so is 5, which
        // exists but is the card's own. 5 must stay last, because UpdateRecord stores under the
        // number left in the edit and Stored looks for 5.
        for (const Case& k : {Case{"", FALSE}, Case{"6", FALSE}, Case{"9", TRUE}, Case{"5", TRUE}}) {
            number->SetWindowText(CString(k.number));
            EXPECT_EQ(k.accepted, c->CtrlLostFocus(number, TRUE)) << k.number;
        }
        c->GetDlgItem(IDC_MSG_PROMPT)->SetWindowText(CString("Επωνυμία"));
        EXPECT_TRUE(c->UpdateRecord());
        d->EndDialog(IDOK);
    });
    card.DoModal();
    std::vector<QString> texts;
    for (const auto& box : boxes.Shown())
        texts.push_back(box.text);
    // The two refused numbers give one box apiece, in the order of the cases; the accepted ones
    // and the store itself give none.
    EXPECT_EQ((std::vector<QString>{QStringLiteral("Πρέπει να εισάγετε ΚΩΔΙΚΟ"), QStringLiteral("Ο Κωδικός Υπάρχει !")}), texts);
    EXPECT_EQ(QStringLiteral("Επωνυμία"), Stored("Prompt")) << "stored back under the session language";
    // DEFINE was not touched in the card, so its value must have been carried over from the 1033
    // row.
    EXPECT_EQ(QStringLiteral("NAME"), Stored("DEFINE"));
}

TEST_P(MessageEditor, TableCardChecksTheNameAndRestrictsItsLookups)
{
    // PELATES is the row to edit, with messages 5 and 6 as its references; PROIONTA is there to be
    // a name already in use.
    ExecRoot(QStringLiteral("INSERT INTO dbo.zTABLES (TABLENAME, PERIGR_ID, TITLE_ID, SXOLIO) VALUES ('PELATES', 5, 6, 'σχόλιο'), "
                            "('PROIONTA', NULL, NULL, NULL)"));
    CTVSession::m_strUserGroup = CString("SUPER");
    struct Case {
        int mode;
        const char* name;      // typed into the name edit (new card only)
        BOOL accepted;
        const char* stored;    // SXOLIO of the row afterwards
    };
    // Mode 4 edits an existing table and mode 1 enters a new one. The new names are one in use,
    // which is refused, and one with a quote, which must be stored intact.
    const Case cases[] = {{4, nullptr, TRUE, "νέο σχόλιο"}, {1, "PROIONTA", FALSE, ""}, {1, "O'TABLE", TRUE, "νέο σχόλιο"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tv::test::MessageBoxAnswers boxes;
        CPrmTblKartela card;
        card.m_pConnection = RootConnection();
        card.m_nDlgMode = c.mode;
        // An existing card is told its table through m_strList; a new card has no key to receive.
        if (c.mode != 1)
            card.m_strList.AddTail(CString("PELATES"));
        BOOL stored = FALSE;
        tv::test::ModalScript modal([&](CDialog* d) {
            auto* k = static_cast<CPrmTblKartela*>(d);
            CWnd* name = k->GetDlgItem(IDC_TBL_NAME);
            // The name is the key of the row, so it can be typed on a new card alone. Comparing
            // with FALSE turns the BOOL into a bool for the macro.
            EXPECT_EQ(c.mode == 1, name->IsWindowEnabled() != FALSE);
            if (c.mode != 1) {
                EXPECT_EQ(CString("5"), k->GetEditText(IDC_TBL_PERIGR));
                EXPECT_EQ(CString("PELATES"), k->m_lkPerigr.m_strBoundValue);
            } else {
                name->SetWindowText(CString(c.name));
            }
            EXPECT_EQ(c.accepted, k->CtrlLostFocus(name, TRUE));
            if (c.accepted && c.mode == 1) {
                EXPECT_EQ(CString(c.name), k->m_lkTitle.m_strBoundValue) << "the lookups follow the typed name";
                // Find gives -1 when the text is missing, and a condition cannot stand at position
                // 0 of a query, hence the test for more than 0.
                EXPECT_TRUE(k->m_lkTitle.m_strCheckSQL.Find(CString("TABLENAME = " PRM_SQL_BVALUE)) > 0);
            }
            k->GetDlgItem(IDC_TBL_SXOLIO)->SetWindowText(CString("νέο σχόλιο"));
            if (c.accepted)
                stored = k->UpdateRecord();
            // The record is already stored by UpdateRecord at this point, so the way the dialog
            // ends does not matter; `stored` carries the outcome.
            d->EndDialog(IDCANCEL);
        });
        card.DoModal();
        EXPECT_EQ(c.accepted, stored);
        const char* table = c.mode == 1 ? c.name : "PELATES";
        QString quoted = QString::fromUtf8(table);
        // Inside the SQL literal the quote has to be doubled: O'TABLE becomes 'O''TABLE'.
        quoted.replace(QStringLiteral("'"), QStringLiteral("''"));
        // A refused card was not stored, so no query is run and two empty strings are compared.
        EXPECT_EQ(QString::fromUtf8(c.accepted ? c.stored : ""),
                  c.accepted ? QueryRoot(QStringLiteral("SELECT SXOLIO FROM dbo.zTABLES WHERE TABLENAME = '%1'").arg(quoted)) : QString());
        EXPECT_EQ(c.accepted ? 0u : 1u, boxes.Count());
    }
}

TV_INSTANTIATE_BACKENDS(MessageEditor);

} // namespace
