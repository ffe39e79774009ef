// The customer card of the frame application, driven by scripted keys, toolbar buttons and menu
// commands on both back-ends: navigation with sub-forms that follow, new, change, delete with
// its question, validation failures, a conflict with another connection's change, update-UI of
// toolbar and menu, and the rights of the user's group.
#include "tests/frameapp/CustomerCard.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Menu.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

using frameapp::CCustomerCard;

namespace {

// Every test starts from three customers that differ in their details: Π001 has two phones, Π002
// one phone and a note, Π003 neither. Run opens the card through the real menu command, and the
// static helpers act on it and read it from inside the script.
class CustomerCardTest : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // A skip or fatal failure in the base set-up returns here like a success, so it has to be
        // asked for before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_company = CompanyConnection();
        frameapp::CreateTables(m_company);
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π001', 'Παπαδόπουλος Γ.', 'Αθήνα')");
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π002', 'Αλεξίου Μ.', 'Πάτρα')");
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π003', 'Νικολάου Κ.', 'Βόλος')");
        ExecCompany("INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Π001', '2101234567')");
        ExecCompany("INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Π001', '6971234567')");
        ExecCompany("INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Π002', '2610111222')");
        ExecCompany("INSERT INTO PEL_NOTES (KOD, NOTE) VALUES ('Π002', 'Πελάτης χονδρικής')");
        // The session's members are static and outlive the test, so TearDown empties them again.
        // Otherwise the next test would begin with this user.
        CTVSession::m_strUserName = "μαρία";
        CTVSession::m_strUserGroup = "ADM";
        CTVSession::m_strRootConnection = CString(RootConnectionString());
    }
    void TearDown() override
    {
        CTVSession::m_strUserName.Empty();
        CTVSession::m_strUserGroup.Empty();
        CTVSession::m_strRootConnection.Empty();
        // Releases the fixture's reference to the connection before the base class tears down.
        m_company = nullptr;
        FrameworkDbTest::TearDown();
    }

    // Opens the card from the main window's menu command and runs `script` in it.
    INT_PTR Run(const std::function<void(CCustomerCard*)>& script)
    {
        // The script is registered before the command is sent, because the card is modal:
        // SendMessage returns only after it has closed. For the same reason a script has to end
        // with a key that closes the card.
        tv::test::ModalScript modal([&](CDialog* dialog) {
            auto* card = dynamic_cast<CCustomerCard*>(dialog);
            // A failed ASSERT leaves the lambda only. The script is then not run on a null card,
            // while Run itself goes on.
            ASSERT_NE(card, nullptr);
            script(card);
        });
        frameapp::CFrameAppMain main(m_company);
        main.SendMessage(WM_COMMAND, ID_FA_OPEN_CUSTOMERS, 0);
        // If the command opened no card, the expectations in the script would never be checked and
        // the test could pass unnoticed. This count prevents that.
        EXPECT_EQ(modal.Runs(), 1);
        return main.LastResult();
    }

    static void Press(CCustomerCard* card, UINT command)
    {
        CToolBar* bar = card->GetToolBar();
        ASSERT_TRUE(bar && bar->GetSafeHwnd());
        // CommandToIndex gives -1 for a command without a button, which must not reach
        // PressButton.
        ASSERT_GE(bar->CommandToIndex(command), 0);
        bar->PressButton(bar->CommandToIndex(command));
    }
    static bool ButtonEnabled(CCustomerCard* card, UINT command)
    {
        // The button styles are brought up to date first. Without this the answer could be the
        // state from before the last move or change.
        card->UpdateBarsState();
        CToolBar* bar = card->GetToolBar();
        return (bar->GetButtonStyle(bar->CommandToIndex(command)) & TBBS_DISABLED) == 0;
    }
    // The state of a menu item after the card prepared its pop-up.
    static bool MenuEnabled(CCustomerCard* card, int popupIndex, UINT command)
    {
        CMenu* popup = card->GetMenu()->GetSubMenu(popupIndex);
        // MFC runs the update handlers of a pop-up's items on this message, so GetMenuState then
        // reads what a user opening the menu would see.
        card->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), popupIndex);
        return (popup->GetMenuState(command, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
    // Replaces the text of an edit as the user's typing does (the edit notifies the change).
    static void Type(CCustomerCard* card, int id, const QString& text)
    {
        card->GetDlgItem(id)->SetWindowText(CString(text));
    }
    static std::vector<CString> Phones(CCustomerCard* card)
    {
        // Index 0 is expected to be the phones form. Another type gives an empty list, so the
        // comparison in the test fails instead of the cast crashing.
        auto* phones = dynamic_cast<frameapp::CPhonesForm*>(card->SubForms().GetForm(0));
        return phones ? phones->Phones() : std::vector<CString>{};
    }

    _ConnectionPtr m_company;
};

} // namespace

// Walks Π001, Π002, Π003 and back to Π002 by key, toolbar and key again, checking the sub-form at
// the stops and the commands that must be disabled at either end.
TEST_P(CustomerCardTest, NavigationMovesTheCardAndTheSubFormsFollow)
{
    const INT_PTR result = Run([&](CCustomerCard* card) {
        EXPECT_EQ(card->CurrentCode(), CString("Π001"));
        EXPECT_EQ(Phones(card), (std::vector<CString>{"2101234567", "6971234567"}));
        EXPECT_FALSE(ButtonEnabled(card, ID_FA_PREV));
        EXPECT_FALSE(MenuEnabled(card, 0, ID_FA_PREV));
        EXPECT_TRUE(MenuEnabled(card, 0, ID_FA_NEXT));

        // The focus is put in an edit so that the key combination has to work while the user is in
        // a field, not only on the bare dialog.
        card->GetDlgItem(IDC_FA_NAME)->SetFocus();
        tv::SendKey(VK_NEXT, MK_CONTROL);
        EXPECT_EQ(card->CurrentCode(), CString("Π002"));
        EXPECT_EQ(Phones(card), std::vector<CString>{"2610111222"});
        EXPECT_TRUE(ButtonEnabled(card, ID_FA_PREV));

        // Changes the visible sub-form without moving the card. The notes form must show Π002 at
        // once, although the card was on Π001 when it opened.
        card->SendMessage(WM_COMMAND, ID_FA_SHOW_NOTES, 0);
        EXPECT_FALSE(card->SubForms().GetForm(0)->IsWindowVisible());
        EXPECT_EQ(card->ActiveSubForm()->ShownCode(), CString("Π002"));
        CString note;
        card->ActiveSubForm()->GetDlgItemText(IDC_FA_NOTES, note);
        EXPECT_EQ(note, CString("Πελάτης χονδρικής"));

        // Π003 has neither phones nor a note, so ShownCode is what proves that the sub-form
        // followed.
        Press(card, ID_FA_LAST);
        EXPECT_EQ(card->CurrentCode(), CString("Π003"));
        EXPECT_EQ(card->ActiveSubForm()->ShownCode(), CString("Π003"));
        EXPECT_FALSE(ButtonEnabled(card, ID_FA_NEXT));
        EXPECT_FALSE(MenuEnabled(card, 0, ID_FA_LAST));
        tv::SendKey(VK_PRIOR, MK_CONTROL);
        EXPECT_EQ(card->CurrentCode(), CString("Π002"));
        tv::SendKey(VK_ESCAPE);
    });
    // Moving about changes no record, so no answers are scripted here and Escape simply cancels.
    EXPECT_EQ(result, IDCANCEL);
}

// Enter on a new record asks once, stores it on Yes and closes the card with IDOK. The name is
// read back from the database, not from the card.
TEST_P(CustomerCardTest, NewRecordIsStoredAfterTheQuestion)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    const INT_PTR result = Run([&](CCustomerCard* card) {
        Press(card, ID_TARVO_NEW);
        Type(card, IDC_FA_CODE, "Π004");
        Type(card, IDC_FA_NAME, "Γεωργίου Α.");
        Type(card, IDC_FA_CITY, "Λάρισα");
        tv::SendKey(VK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Να γίνει καταχώρηση της εγγραφής;"));
    EXPECT_EQ(QueryCompany("SELECT EPONYMIA FROM PELATES WHERE KOD = 'Π004'"), QString("Γεωργίου Α."));
}

// Tries a free code with no name, then a valid name under the taken code Π001. Either way the card
// must stay open in new mode after the error, and leaving with No must store nothing.
TEST_P(CustomerCardTest, InvalidRecordKeepsTheCardOpenAndDecliningStoresNothing)
{
    struct Case {
        const char* code;
        const char* name;
        const char* message;
    };
    for (const Case& c : {Case{"Π005", "", "Η επωνυμία είναι υποχρεωτική."},
                          Case{"Π001", "Διπλός", "Ο κωδικός υπάρχει ήδη."}}) {
        // Yes to the question, OK to the error, No to the question when leaving.
        tv::test::MessageBoxAnswers boxes({IDYES, IDOK, IDNO});
        // Kept outside the script, because the card no longer exists once Run returns.
        bool stayedOpen = false;
        const INT_PTR result = Run([&](CCustomerCard* card) {
            Press(card, ID_TARVO_NEW);
            Type(card, IDC_FA_CODE, c.code);
            Type(card, IDC_FA_NAME, c.name);
            tv::SendKey(VK_RETURN);
            // Still open means that the window exists and the modal loop has not been told to end.
            // The mode shows that the record is still the unsaved new one.
            stayedOpen = card->GetSafeHwnd() && card->ContinueModal() && card->m_nDlgMode == TV_MODE_NEW;
            tv::SendKey(VK_ESCAPE);
        });
        EXPECT_TRUE(stayedOpen) << c.message;
        EXPECT_EQ(result, IDCANCEL) << c.message;
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 3u) << c.message;
        EXPECT_EQ(shown[1].text, CString(c.message));
        // The count shows that no row was added. The name of Π001 shows that the duplicate did not
        // overwrite the existing customer either.
        EXPECT_EQ(QueryCompany("SELECT COUNT(*) FROM PELATES"), QString("3"));
        EXPECT_EQ(QueryCompany("SELECT EPONYMIA FROM PELATES WHERE KOD = 'Π001'"), QString("Παπαδόπουλος Γ."));
    }
}

// Moving on with a changed city asks once, and Yes stores it before the card goes to Π002. Only
// one answer is scripted: the later Escape must not ask again, since nothing is left unsaved.
TEST_P(CustomerCardTest, ChangeIsAskedForAndStoredWhenMovingOn)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    Run([&](CCustomerCard* card) {
        Type(card, IDC_FA_CITY, "Πειραιάς");
        tv::SendKey(VK_NEXT, MK_CONTROL);
        EXPECT_EQ(card->CurrentCode(), CString("Π002"));
        tv::SendKey(VK_ESCAPE);
    });
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Να γίνει καταχώρηση των τροποποιήσεων;"));
    EXPECT_EQ(QueryCompany("SELECT POLI FROM PELATES WHERE KOD = 'Π001'"), QString("Πειραιάς"));
}

// The two changes touch different columns, the name here and the city elsewhere, and still count
// as a conflict. The user's change is refused as a whole instead of being merged.
TEST_P(CustomerCardTest, ChangeOverAnotherConnectionsChangeIsAConflict)
{
    // Yes to storing, OK to the conflict message, No to storing when leaving.
    tv::test::MessageBoxAnswers boxes({IDYES, IDOK, IDNO});
    bool stayedOpen = false;
    const INT_PTR result = Run([&](CCustomerCard* card) {
        Type(card, IDC_FA_NAME, "Παπαδόπουλος Γεώργιος");
        // Has to run after the card has read its rows and before Enter, so that the card saves
        // against values that are out of date.
        ExecCompany("UPDATE PELATES SET POLI = 'Κηφισιά' WHERE KOD = 'Π001'");
        tv::SendKey(VK_RETURN);
        stayedOpen = card->GetSafeHwnd() && card->ContinueModal();
        tv::SendKey(VK_ESCAPE);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Shown()[1].text, CString("Η εγγραφή άλλαξε από άλλο χρήστη. Οι αλλαγές σας δεν καταχωρήθηκαν."));
    EXPECT_EQ(QueryCompany("SELECT EPONYMIA FROM PELATES WHERE KOD = 'Π001'"), QString("Παπαδόπουλος Γ."));
    // The other change survives, so the refused save wrote neither column.
    EXPECT_EQ(QueryCompany("SELECT POLI FROM PELATES WHERE KOD = 'Π001'"), QString("Κηφισιά"));
}

// The same command is given twice. No leaves three rows with Π002 current, while Yes removes Π002
// from row 1, and Π003 moves up into its place and becomes current together with its sub-form.
TEST_P(CustomerCardTest, DeleteAsksFirstAndDeletesOnYes)
{
    tv::test::MessageBoxAnswers boxes({IDNO, IDYES});
    Run([&](CCustomerCard* card) {
        Press(card, ID_FA_NEXT);
        Press(card, ID_TARVO_DELETE);
        EXPECT_EQ(card->RowCount(), 3);
        EXPECT_EQ(card->CurrentCode(), CString("Π002"));
        Press(card, ID_TARVO_DELETE);
        EXPECT_EQ(card->RowCount(), 2);
        EXPECT_EQ(card->CurrentCode(), CString("Π003"));
        EXPECT_EQ(card->ActiveSubForm()->ShownCode(), CString("Π003"));
        tv::SendKey(VK_ESCAPE);
    });
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("ΠΡΟΣΟΧΗ!!!\nΕίστε βέβαιος για την διαγραφή ;"));
    // The mask isolates the default button from the other style bits. With the second button as
    // default, a hasty Enter does not delete.
    EXPECT_EQ(boxes.Shown()[0].type & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_EQ(QueryCompany("SELECT COUNT(*) FROM PELATES WHERE KOD = 'Π002'"), QString("0"));
    // The total shows that Π002 was the only row to go.
    EXPECT_EQ(QueryCompany("SELECT COUNT(*) FROM PELATES"), QString("2"));
}

// Opens the card once for each user and checks delete, new and next. MENUID 32950 in the first
// denial is ID_FA_OPEN_CUSTOMERS, the command that opens this card, so that row takes delete away
// from group ADM.
TEST_P(CustomerCardTest, RightsRestOnTheUsersGroupAndFailClosed)
{
    ExecRoot("INSERT INTO USERS (UserName, UsrGrpCode, LangCode) VALUES ('διαχειριστής', 'ADMIN', 1253)");
    ExecCompany("INSERT INTO USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('ADM', '31', '32950', '60679')");
    // A row for another menu leaves this card alone.
    ExecCompany("INSERT INTO USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('ADM', '31', '1', '32902')");
    // "admin" is the fixture's user of group ADM: a name alone grants nothing. "ADMIN" in capitals
    // is the built-in account, which the login admits only with the service password: it is an
    // administrator even though the database matches it to the row of "admin".
    struct Case {
        const char* user;
        bool deleteAllowed;
        bool newAllowed;
    };
    for (const Case& c : {Case{"μαρία", false, true}, Case{"admin", false, true}, Case{"ADMIN", true, true},
                          Case{"διαχειριστής", true, true},
                          Case{"άγνωστος", false, false}}) {
        // Only the name changes. The session's group stays ADM from SetUp for every case, so the
        // different results come from the user's name, and the unknown user is denied in spite of
        // that group.
        CTVSession::m_strUserName = c.user;
        tv::test::MessageBoxAnswers boxes;
        Run([&](CCustomerCard* card) {
            // Delete can be reached from the toolbar, a button on the dialog and the menu, and the
            // three must agree.
            EXPECT_EQ(ButtonEnabled(card, ID_TARVO_DELETE), c.deleteAllowed) << c.user;
            EXPECT_EQ(card->GetDlgItem(ID_TARVO_DELETE)->IsWindowEnabled() != FALSE, c.deleteAllowed) << c.user;
            EXPECT_EQ(MenuEnabled(card, 0, ID_TARVO_DELETE), c.deleteAllowed) << c.user;
            EXPECT_EQ(ButtonEnabled(card, ID_TARVO_NEW), c.newAllowed) << c.user;
            // The other denial names 32902, which is ID_FA_NEXT, but for menu 1. Next therefore
            // stays enabled for the users of ADM.
            EXPECT_EQ(ButtonEnabled(card, ID_FA_NEXT), c.newAllowed) << c.user;
            // Taken just before the command, so that a message shown while the card opened is not
            // mistaken for the delete question.
            const size_t before = boxes.Count();
            // Sent straight to the card, past the disabled controls: a denied command must not
            // even ask. Where the question does appear, no Yes is scripted, so the three rows
            // remain.
            card->SendMessage(WM_COMMAND, ID_TARVO_DELETE, 0);
            EXPECT_EQ(boxes.Count() > before, c.deleteAllowed) << c.user;
            EXPECT_EQ(card->RowCount(), 3) << c.user;
            tv::SendKey(VK_ESCAPE);
        });
    }
}

// Without the table the rights cannot be read, and that must count as denied, not as free of
// restrictions.
TEST_P(CustomerCardTest, UnreadableRightsTableDeniesEveryCommand)
{
    ExecCompany("DROP TABLE USER_DENY");
    tv::test::MessageBoxAnswers boxes;
    Run([&](CCustomerCard* card) {
        // The cast gives the braced list a single element type, which the loop needs.
        for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, static_cast<UINT>(ID_FA_NEXT)})
            EXPECT_FALSE(ButtonEnabled(card, command)) << command;
        EXPECT_FALSE(MenuEnabled(card, 0, ID_TARVO_NEW));
        tv::SendKey(VK_ESCAPE);
    });
    // The reason is shown once; the card opens all the same.
    EXPECT_EQ(boxes.Count(), 1u);
}

// A TEST_P body runs only through an instantiation, so without this line none of the tests above
// would be executed.
TV_INSTANTIATE_BACKENDS(CustomerCardTest);
