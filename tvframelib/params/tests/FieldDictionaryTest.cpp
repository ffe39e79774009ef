// The field dictionary editor: who opens it, what it shows of an entry, the message-number
// check, the message buttons and the store of the entry with its texts and the site's overrides.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/InitXCtrls.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/PrmFldsDlg.h"

#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>

#include <functional>
#include <string>

namespace {

// Runs the CPrmFldsDlg editor over a seeded field dictionary and checks both what its controls
// show and what reaches the tables. SetUp puts the session into a known group, user, language and
// root database, and TearDown writes the old values back. A test hands Run a script, which works
// the open dialog through its controls, CtrlLostFocus, UpdateRecord or Press; the results are then
// queried from the root database for entries and messages, and from the company database for the
// site's overrides.
class FieldDictionary : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // These session values are static and outlive the test, so they are kept before being
        // replaced.
        m_group = CTVSession::m_strUserGroup;
        m_lang = CTVSession::m_nLangID;
        m_user = CTVSession::m_strUserName;
        m_root = CTVSession::m_strRootConnection;
        // A group that may open the editor; the refusal test replaces it before calling Run.
        CTVSession::m_strUserGroup = CString("SUPER");
        // The dialog's command rights are read for this user from the root database.
        CTVSession::m_strUserName = CString("admin");
        CTVSession::m_strRootConnection = CString(RootConnectionString());
        // Matches the LangID of most seeded messages. The 1033 row is there to show that saving
        // leaves the other language alone.
        CTVSession::m_nLangID = 1253;
        ExecRoot(QStringLiteral("INSERT INTO dbo.zFLDTYPE (FLDTYPE, SXOLIO) VALUES (1, 'Κείμενο'), (2, 'Αριθμός')"));
        // The doubled quote is SQL escaping: the stored table name is O'NEIL, so whatever the
        // editor reads or writes for this table has to cope with a quote in the name. COLKEY is -1
        // on purpose, to cover a yes flag that is not 1.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, EDT_PICTURE, WIDTH, "
                                "ALIGN, OK_DEF_SORT, COLKEY, VISIBLE, SXOLIO, FLDORDER) VALUES "
                                "('O''NEIL', 'KODIKOS', 1, 10, 0, 5, '!!!', 80, 'R', 1, -1, 0, 'κωδικός', 2), "
                                "('O''NEIL', 'ONOMA', 1, 40, 0, 6, NULL, 120, 'L', 0, 0, 1, NULL, 3)"));
        // Numbers 5 and 7 are taken and 12000 lies in the system's range, so the next free number
        // for a new message is 7 + 1 = 8.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, PrnLabel, Status) VALUES "
                                "(1253, 'O''NEIL', 5, 'Κωδικός', 'Κωδ.', 'Ο κωδικός', 'ΚΩΔ', 'Δώστε κωδικό'), "
                                "(1033, 'O''NEIL', 5, 'Code', 'Cd', 'The code', 'CODE', 'Type a code'), "
                                "(1253, 'O''NEIL', 7, 'Επώνυμο', NULL, NULL, NULL, NULL), "
                                "(1253, 'O''NEIL', 12000, 'Σύστημα', NULL, NULL, NULL, NULL)"));
        // Only Prompt is overridden, so the override's status box must show empty.
        ExecCompany(QStringLiteral("INSERT INTO dbo.TV_CUSTOM_ZMESSAGES_APP (LangID, TABLENAME, MsgID, Prompt) VALUES "
                                   "(1253, 'O''NEIL', 5, 'Κωδικός φαρμακείου')"));
    }
    void TearDown() override
    {
        CTVSession::m_strUserGroup = m_group;
        CTVSession::m_nLangID = m_lang;
        CTVSession::m_strUserName = m_user;
        CTVSession::m_strRootConnection = m_root;
        tv::test::FrameworkDbTest::TearDown();
    }
    // Runs the editor on KODIKOS of O'NEIL with `script` while it is up.
    INT_PTR Run(const std::function<void(CPrmFldsDlg*)>& script, int mode = 4, const char* field = "KODIKOS")
    {
        // Mode 4, the default, opens the existing entry with its name read-only; tests pass mode 1
        // to enter a new one, where the name can be typed.
        CPrmFldsDlg dialog;
        // The dictionary and its messages go through the root connection, the overrides through
        // the company connection.
        dialog.m_pConnection = RootConnection();
        dialog.m_pCustomConnection = CompanyConnection();
        dialog.InitCall(static_cast<DWORD>(mode), CString(field), CString("O'NEIL"));
        tv::test::ModalScript modal([&](CDialog* d) {
            script(static_cast<CPrmFldsDlg*>(d));
            // The script may have closed the window itself, hence the handle check. Ending with
            // IDCANCEL instead of sending OK means that tests store through UpdateRecord or the
            // message buttons.
            if (d->GetSafeHwnd())
                d->EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }
    // The command of button `id` as a click on it, or as a menu or accelerator gives it.
    static void Press(CWnd* dialog, UINT id, bool click)
    {
        // Sent straight to the dialog, the command bypasses the button and so its disabled state
        // too.
        if (!click) {
            dialog->SendMessage(WM_COMMAND, id, 0);
            return;
        }
        // Qt's click() does nothing on a disabled button, as with a real click.
        auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(static_cast<int>(id))->GetWidget());
        // A failure here leaves Press alone; the calling test goes on.
        ASSERT_NE(nullptr, button);
        button->click();
    }
    static CString Text(CWnd* dialog, UINT id)
    {
        CString text;
        dialog->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }

    CString m_group;
    CString m_user;
    CString m_root;
    int m_lang = 0;
};

TEST_P(FieldDictionary, ShowsTheEntryItsMessageAndTheSiteOverride)
{
    tv::test::MessageBoxAnswers boxes;
    Run([&](CPrmFldsDlg* d) {
        // Entry 5 supplies the message texts from the session language, and the last two pairs
        // come from the override row, where Status was never filled.
        const std::pair<UINT, const char*> shown[] = {
            {IDC_FLD_TABLE, "O'NEIL"}, {IDC_FLD_NAME, "KODIKOS"}, {IDC_FLD_TYPE, "1"}, {IDC_FLD_LEN, "10"},
            {IDC_FLD_EDT_PICTURE, "!!!"}, {IDC_FLD_WIDTH, "80"}, {IDC_FLD_SXOLIO, "κωδικός"}, {IDC_FLD_ORDER, "2"},
            {IDC_FLD_MSG_NUMBER, "5"}, {IDC_FLD_MSG_SHOWN, "5"}, {IDC_FLD_PROMPT, "Κωδικός"}, {IDC_FLD_STATUS, "Δώστε κωδικό"},
            {IDC_FLD_CUSTOM_PROMPT, "Κωδικός φαρμακείου"}, {IDC_FLD_CUSTOM_STATUS, ""}};
        for (const auto& [id, text] : shown)
            EXPECT_EQ(CString(text), Text(d, id)) << id;
        // ALIGN 'R' is entry 1 of the box; the saving test picks entry 2 and finds 'C' stored.
        EXPECT_EQ(1, d->m_cbAlign.GetCurSel());
        EXPECT_EQ(1, d->m_cbDefSort.GetCurSel());
        EXPECT_EQ(1, d->m_cbColKey.GetCurSel()) << "a negative key flag reads as yes";
        EXPECT_EQ(0, d->m_cbVisible.GetCurSel());
        EXPECT_EQ(3, d->m_cbAlign.GetCount());
        EXPECT_TRUE(d->m_edName.GetStyle() & ES_READONLY);
        EXPECT_FALSE(d->GetDlgItem(IDC_FLD_MSG_DELETE)->IsWindowEnabled());
    });
    EXPECT_EQ(0u, boxes.Count());
}

TEST_P(FieldDictionary, RefusesAGroupThatMayNotEditTheDictionary)
{
    // TearDown restores the group saved by SetUp, so the change does not reach the next test.
    CTVSession::m_strUserGroup = CString("USERS");
    tv::test::MessageBoxAnswers boxes;
    EXPECT_EQ(IDCANCEL, Run([](CPrmFldsDlg* d) { d->EndDialog(IDOK); }));
    EXPECT_EQ(1u, boxes.Count());
}

TEST_P(FieldDictionary, ChecksTheNameOfANewEntry)
{
    struct Case {
        const char* name;
        BOOL accepted;
        size_t boxes;
    };
    // An empty name and one that O'NEIL already has are each refused with one message; a new name
    // is taken even with a quote in it.
    const Case cases[] = {{"", FALSE, 1}, {"ONOMA", FALSE, 1}, {"NEO'PEDIO", TRUE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tv::test::MessageBoxAnswers boxes;
        Run(
            [&](CPrmFldsDlg* d) {
                EXPECT_FALSE(d->m_edName.GetStyle() & ES_READONLY);
                d->m_edName.SetWindowText(CString(c.name));
                // Calls the check made when the box loses focus; FALSE means the name was refused.
                EXPECT_EQ(c.accepted, d->CtrlLostFocus(&d->m_edName, TRUE));
                if (c.accepted) {
                    // The length is a marker: the query after the loop finds the new row by name
                    // and expects 12 in it.
                    d->GetDlgItem(IDC_FLD_LEN)->SetWindowText(CString("12"));
                    EXPECT_TRUE(d->UpdateRecord());
                }
            },
            1);
        EXPECT_EQ(c.boxes, boxes.Count());
    }
    EXPECT_EQ(QStringLiteral("12"), QueryRoot(QStringLiteral("SELECT FLDLEN FROM dbo.zFIELDS WHERE FLDNAME = 'NEO''PEDIO'")));
}

TEST_P(FieldDictionary, AMessageNumberShowsItsTextsOrIsCreatedOnYes)
{
    struct Case {
        const char* number;
        int answer;           // to the question for a missing number; 0: none asked
        BOOL moves;
        const char* prompt;   // shown afterwards
        const char* shown;    // in the message-id box afterwards
    };
    // Message 7 exists and is shown at once. Number 8 is missing and answered No, so the box of
    // the shown message stays at 5. Number 9 is missing and answered Yes, so an empty message is
    // created. Nothing stores the entry itself between cases, so each run starts again from
    // message 5.
    const Case cases[] = {{"7", 0, TRUE, "Επώνυμο", "7"}, {"8", IDNO, FALSE, "Κωδικός", "5"}, {"9", IDYES, TRUE, "", "9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        tv::test::MessageBoxAnswers boxes;
        // An answer is queued only where a question is expected; the count below catches one asked
        // without need.
        if (c.answer)
            boxes.Queue(c.answer);
        Run([&](CPrmFldsDlg* d) {
            CWnd* number = d->GetDlgItem(IDC_FLD_MSG_NUMBER);
            number->SetWindowText(CString(c.number));
            EXPECT_EQ(c.moves, d->CtrlLostFocus(number, TRUE));
            EXPECT_EQ(CString(c.prompt), Text(d, IDC_FLD_PROMPT));
            EXPECT_EQ(CString(c.shown), Text(d, IDC_FLD_MSG_SHOWN));
            EXPECT_EQ(CString("Κωδικός φαρμακείου"), Text(d, IDC_FLD_CUSTOM_PROMPT)) << "the overrides stay";
        });
        // Fatal, because the first box is read by index next.
        ASSERT_EQ(c.answer ? 1u : 0u, boxes.Count());
        if (c.answer) {
            EXPECT_EQ(QString::fromUtf8("ΔΕΝ ΥΠΑΡΧΕΙ ΕΓΓΡΑΦΗ ΜΕ ID = %1. Θέλετε να τη δημιουργήσετε;").arg(QLatin1String(c.number)),
                      boxes.Shown()[0].text.qt());
            EXPECT_TRUE(boxes.Shown()[0].type & MB_DEFBUTTON2) << "No is the default";
        }
    }
    // Yes created one row in the session language, while No left nothing behind for 8.
    EXPECT_EQ(QStringLiteral("1"), QueryRoot(QStringLiteral("SELECT COUNT(*) FROM dbo.zMessages_App WHERE MsgID = 9 AND LangID = 1253")));
    EXPECT_EQ(QStringLiteral("0"), QueryRoot(QStringLiteral("SELECT COUNT(*) FROM dbo.zMessages_App WHERE MsgID = 8")));
}

TEST_P(FieldDictionary, MessageButtonsSaveNumberAndDelete)
{
    // Each button's command as the user gives it: a click (the button's own notice) or the
    // menu and accelerator form (lParam 0). The delete button is disabled, so its click is lost
    // and only the menu form reaches it.
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "click" : "menu");
        tv::test::MessageBoxAnswers boxes;
        Run([&](CPrmFldsDlg* d) {
            d->GetDlgItem(IDC_FLD_TOOLTIP)->SetWindowText(CString("Νέα συμβουλή"));
            // Blanks alone count as no override text, which the query on Prompt below confirms.
            d->GetDlgItem(IDC_FLD_CUSTOM_PROMPT)->SetWindowText(CString("  "));
            d->GetDlgItem(IDC_FLD_CUSTOM_STATUS)->SetWindowText(CString("Δικό μας"));
            Press(d, IDC_FLD_MSG_NEW, click);   // saves message 5 first, then takes 8
            EXPECT_EQ(CString("8"), Text(d, IDC_FLD_MSG_SHOWN)) << "numbers from 10000 up are the system's own";
            EXPECT_EQ(CString("8"), Text(d, IDC_FLD_MSG_NUMBER));
            EXPECT_EQ(CString(""), Text(d, IDC_FLD_TOOLTIP));
            if (click) {
                Press(d, IDC_FLD_MSG_DELETE, true);
                EXPECT_EQ(CString("8"), Text(d, IDC_FLD_MSG_SHOWN)) << "a disabled button is not clicked";
            }
            // The menu form reaches the command although the button is disabled, and removes
            // message 8 without asking, as the box count after the run shows.
            Press(d, IDC_FLD_MSG_DELETE, false);
            EXPECT_EQ(CString(""), Text(d, IDC_FLD_MSG_SHOWN));
        });
        EXPECT_EQ(0u, boxes.Count());
        EXPECT_EQ(QString::fromUtf8("Νέα συμβουλή"),
                  QueryRoot(QStringLiteral("SELECT ToolTip FROM dbo.zMessages_App WHERE LangID = 1253 AND MsgID = 5")));
        // Saving message 5 changed the row of the session language and not its 1033 twin.
        EXPECT_EQ(QStringLiteral("The code"),
                  QueryRoot(QStringLiteral("SELECT ToolTip FROM dbo.zMessages_App WHERE LangID = 1033 AND MsgID = 5")));
        EXPECT_EQ(QString::fromUtf8("Δικό μας"), QueryCompany(QStringLiteral("SELECT Status FROM dbo.TV_CUSTOM_ZMESSAGES_APP WHERE MsgID = 5")));
        // Qt treats a null and an empty QString as equal, so NULL and an empty text both pass. The
        // row itself is there, since Status was just read from it.
        EXPECT_EQ(QString(), QueryCompany(QStringLiteral("SELECT Prompt FROM dbo.TV_CUSTOM_ZMESSAGES_APP WHERE MsgID = 5")));
        EXPECT_EQ(QStringLiteral("0"), QueryRoot(QStringLiteral("SELECT COUNT(*) FROM dbo.zMessages_App WHERE MsgID = 8")));
    }
}

TEST_P(FieldDictionary, SaveButtonStoresTheShownMessageByClickAndByMenu)
{
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "click" : "menu");
        // A different text per pass, so the menu pass cannot succeed on what the click pass
        // stored.
        const CString text(click ? "Από κλικ" : "Από μενού");
        Run([&](CPrmFldsDlg* d) {
            d->GetDlgItem(IDC_FLD_PRNLABEL)->SetWindowText(text);
            Press(d, IDC_FLD_MSG_SAVE, click);
        });
        EXPECT_EQ(text.qt(), QueryRoot(QStringLiteral("SELECT PrnLabel FROM dbo.zMessages_App WHERE LangID = 1253 AND MsgID = 5")));
    }
}

TEST_P(FieldDictionary, ARefusedNewEntryLeavesNoRowAndIsStoredOnceMended)
{
    if (!IsPostgres())
        GTEST_SKIP() << "only the server refuses a picture longer than its column";
    tv::test::MessageBoxAnswers boxes;
    // Answers the message shown when the server refuses the first store.
    boxes.Queue(IDOK);
    Run(
        [&](CPrmFldsDlg* d) {
            d->m_edName.SetWindowText(CString("NEO"));
            // Sixty characters are more than the EDT_PICTURE column takes.
            d->GetDlgItem(IDC_FLD_EDT_PICTURE)->SetWindowText(CString(std::string(60, '9').c_str()));
            EXPECT_FALSE(d->UpdateRecord());
            // Queried while the editor is still open: the refused store must not leave a
            // half-filled row.
            EXPECT_EQ(QStringLiteral("0"), QueryRoot(QStringLiteral("SELECT COUNT(*) FROM dbo.zFIELDS WHERE FLDNAME = 'NEO'")));
            d->GetDlgItem(IDC_FLD_EDT_PICTURE)->SetWindowText(CString("999"));
            // The same dialog tries again and must still treat the entry as new; updating a row
            // that does not exist would store nothing.
            EXPECT_TRUE(d->UpdateRecord());
        },
        1);
    EXPECT_EQ(QStringLiteral("999"), QueryRoot(QStringLiteral("SELECT EDT_PICTURE FROM dbo.zFIELDS WHERE FLDNAME = 'NEO'")));
}

TEST_P(FieldDictionary, SavingStoresTheEntryAndDropsBlankOverrides)
{
    tv::test::MessageBoxAnswers boxes;
    Run([&](CPrmFldsDlg* d) {
        d->GetDlgItem(IDC_FLD_WIDTH)->SetWindowText(CString("95"));
        d->m_cbAlign.SetCurSel(2);
        d->m_cbVisible.SetCurSel(1);
        d->GetDlgItem(IDC_FLD_PRNLABEL)->SetWindowText(CString("ΚΩΔ.ΦΑΡΜ."));
        // Prompt was the only text in the override row. Once it is cleared nothing is left to
        // override, so the row is deleted, as the count of 0 below shows; in the button test a
        // filled Status keeps the row.
        d->GetDlgItem(IDC_FLD_CUSTOM_PROMPT)->SetWindowText(CString(""));
        EXPECT_TRUE(d->UpdateRecord());
    });
    EXPECT_EQ(0u, boxes.Count());
    // WIDTH, ALIGN and VISIBLE were changed by the script. COLKEY was not touched, yet its seeded
    // -1 comes back as 1, because the box keeps only yes or no.
    for (const auto& [column, value] : {std::pair<const char*, const char*>{"WIDTH", "95"}, {"ALIGN", "C"}, {"VISIBLE", "1"}, {"COLKEY", "1"}})
        EXPECT_EQ(QLatin1String(value), QueryRoot(QStringLiteral("SELECT %1 FROM dbo.zFIELDS WHERE FLDNAME = 'KODIKOS'").arg(QLatin1String(column))))
            << column;
    EXPECT_EQ(QString::fromUtf8("ΚΩΔ.ΦΑΡΜ."), QueryRoot(QStringLiteral("SELECT PrnLabel FROM dbo.zMessages_App WHERE LangID = 1253 AND MsgID = 5")));
    EXPECT_EQ(QStringLiteral("0"), QueryCompany(QStringLiteral("SELECT COUNT(*) FROM dbo.TV_CUSTOM_ZMESSAGES_APP")));
}

TEST(FieldDictionaryEditor, IsTheEditorBehindTheControlsFieldInformation)
{
    // Setting an editor returns the one it replaces, which is how the installed one is obtained
    // here. Until it is put back at the end, no editor is installed for the process.
    CFieldInfoEditor* installed = CInitXCtrls::SetFieldInfoEditor(nullptr);
    ASSERT_NE(nullptr, installed);
    // "super " passes in lower case and with a trailing blank, so neither matters to the
    // comparison; an empty group is refused.
    for (const auto& [group, allowed] : {std::pair<const char*, BOOL>{"ADMIN", TRUE}, {"super ", TRUE}, {"USERS", FALSE}, {"", FALSE}})
        EXPECT_EQ(allowed, installed->MayEdit(CString(group))) << group;
    CInitXCtrls::SetFieldInfoEditor(installed);
}

// Applies to the TEST_P cases; the plain test above needs no database and runs once.
TV_INSTANTIATE_BACKENDS(FieldDictionary);

} // namespace
