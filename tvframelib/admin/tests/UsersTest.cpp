// The users manager and the user card: users added, changed and deleted as a user does it, the
// password never written or shown, the refused names, and "SUPER" that cannot be deleted.
#include "tvframelib/admin/tests/AdminTestSupport.h"

#include "tvframelib/admin/AdminUsersResource.h"
#include "tvframelib/admin/UsersKartela.h"
#include "tvframelib/admin/UsersManager.h"
#include "tvframelib/data/UserPasswords.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/FrameResource.h"

#include <functional>

namespace {

using tv::test::MessageBoxAnswers;
using tv::test::ModalScript;

// The manager and its cards work on the root connection. Some tests go through the manager, as a
// user does, and others open a card directly to check its answers and its result on their own.
class UsersAdmin : public tv::test::AdminDbTest {
protected:
    // Runs the manager; `onManager` drives it, `onCard` each card it opens.
    void RunManager(const std::function<void(CUsersManager*)>& onManager, const std::function<void(CUsersKartela*)>& onCard)
    {
        CUsersManager manager;
        manager.m_pConnection = m_root;
        // The same script is called for the manager and for a card opened from it. A card has to
        // be closed by its own script, because the manager's command returns only after that; the
        // manager itself is closed here.
        ModalScript modal([&](CDialog* d) {
            if (auto* card = dynamic_cast<CUsersKartela*>(d)) {
                onCard(card);
                return;
            }
            onManager(static_cast<CUsersManager*>(d));
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        manager.DoModal();
    }
    static void Focus(CUsersManager* manager, const char* user)
    {
        for (int row = 0; row < manager->m_grid.GetItemCount(); ++row) {
            if (manager->m_grid.GetItemText(row, 0) == CString(user)) {
                manager->m_grid.SetFocusedItem(row, TRUE, TRUE);
                return;
            }
        }
        ADD_FAILURE() << user << " is not listed";
    }
    // SetWindowText fills the control without any key being pressed, so the tests that need a save
    // question mark the card as modified themselves.
    static void Type(CDialog* d, UINT id, const char* text) { d->GetDlgItem(static_cast<int>(id))->SetWindowText(CString(text)); }
    QString User(const char* name)
    {
        // PWD comes last, so a user without a password gives a text that ends in a comma. The
        // name's apostrophes are doubled for the SQL, and an unknown user gives an empty text.
        return RootRows(QStringLiteral("SELECT UserName, Eponymia, UsrGrpCode, LangCode, DOMAIN_USERNAME_ALLOW, DOMAIN_USERNAME_DENY, "
                                       "PWD FROM dbo.USERS WHERE UserName = '%1'")
                            .arg(QString::fromUtf8(name).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
};

TEST_P(UsersAdmin, ANewUserIsStoredAsTypedAndWithoutPassword)
{
    MessageBoxAnswers boxes({IDYES});
    RunManager([](CUsersManager* m) { m->SendMessage(WM_COMMAND, ID_TARVO_NEW_RC, 0); },
               [](CUsersKartela* card) {
                   EXPECT_EQ(TV_MODE_NEW, card->m_nDlgMode);
                   EXPECT_FALSE(card->GetDlgItem(IDC_USR_PASSWORD)->IsWindowEnabled());
                   // The outer blanks must be gone when the name is stored: the row is looked up
                   // below as o'brien[1], without them.
                   Type(card, IDC_USR_USERNAME, "  o'brien[1]  ");
                   Type(card, IDC_USR_EPONYMIA, "Ο'Μπράιαν [Δ] \"Ν\" ; DROP");
                   Type(card, IDC_USR_GROUP, "ADM");
                   Type(card, IDC_USR_LANGUAGE, "1253");
                   Type(card, IDC_USR_ALLOW, "PC1\\maria;PC2\\kostas");
                   Type(card, IDC_USR_DENY, "PC3\\'x]");
                   card->SetModified(TRUE);   // as the typing does
                   card->SendMessage(WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ(QStringLiteral("o'brien[1],Ο'Μπράιαν [Δ] \"Ν\" ; DROP,ADM,1253,PC1\\maria;PC2\\kostas,PC3\\'x],"), User("o'brien[1]"));
    // The one box is the save question, so neither the apostrophes and brackets nor the word DROP
    // brought up an error.
    EXPECT_EQ(1u, boxes.Count()) << Texts(boxes).toStdString();
}

TEST_P(UsersAdmin, AChangedCardNeverTouchesNorShowsThePassword)
{
    // The user needs a real password first; with an empty PWD the checks below could not show that
    // the card left it alone.
    ASSERT_TRUE(tv::users::StoreUserPassword(m_root, CString("μαρία"), CString("μυστικό1")));
    const QString hash = QueryRoot(QStringLiteral("SELECT PWD FROM dbo.USERS WHERE UserName = 'μαρία'"));
    ASSERT_TRUE(tv::users::IsPasswordHash(CString(hash)));
    MessageBoxAnswers boxes({IDYES});
    RunManager([](CUsersManager* m) {
                   Focus(m, "μαρία");
                   m->SendMessage(WM_COMMAND, ID_TARVO_OPEN_RC, 0);
               },
               [&](CUsersKartela* card) {
                   EXPECT_EQ(TV_MODE_MODIFY, card->m_nDlgMode);
                   EXPECT_FALSE(card->GetDlgItem(IDC_USR_USERNAME)->IsWindowEnabled());
                   EXPECT_FALSE(card->GetDlgItem(IDC_USR_PASSWORD)->IsWindowEnabled());
                   // The first ten characters are enough to find a hash that the field would show
                   // only in part.
                   EXPECT_FALSE(card->GetEditText(IDC_USR_PASSWORD).qt().contains(hash.mid(0, 10)));
                   EXPECT_FALSE(card->GetEditText(IDC_USR_PASSWORD).qt().contains(QStringLiteral("μυστικό")));
                   Type(card, IDC_USR_EPONYMIA, "Μαρία Ν'");
                   card->SetModified(TRUE);
                   card->SendMessage(WM_COMMAND, IDOK, 0);
               });
    // The whole hash has to be the same as before and not merely valid for the same password. The
    // two empty places before it are the allowed and denied names.
    EXPECT_EQ(QStringLiteral("μαρία,Μαρία Ν',ADM,1253,,,") + hash, User("μαρία"));
    EXPECT_EQ(tv::users::PasswordCheck::Accepted, tv::users::VerifyUserPassword(m_root, CString("μαρία"), CString("μυστικό1")));
}

TEST_P(UsersAdmin, TheUserNameCheckRefusesAdminEmptyAndUsedNames)
{
    struct Case {
        const char* typed;
        BOOL accepted;
        const char* box;
    };
    // The name is compared without its outer blanks and regardless of case, so " Admin " counts as
    // admin and ΜΑΡΊΑ as μαρία. A name of blanks only is empty and gets its own text.
    const Case cases[] = {
        {"admin", FALSE, "Ο Κωδικός Υπάρχει !"},
        {" Admin ", FALSE, "Ο Κωδικός Υπάρχει !"},
        {"  ", FALSE, "Πρέπει να εισάγετε ΚΩΔΙΚΟ"},
        {"ΜΑΡΊΑ", FALSE, "Ο Κωδικός Υπάρχει !"},   // another user's name in capitals
        {"κώστας'", TRUE, ""},
    };
    CUsersKartela card;
    card.m_nDlgMode = TV_MODE_NEW;
    card.m_pConnection = m_root;
    ModalScript modal([&](CDialog*) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            MessageBoxAnswers boxes;
            Type(&card, IDC_USR_USERNAME, c.typed);
            EXPECT_EQ(c.accepted, card.CheckKodikos());
            EXPECT_EQ(QString::fromUtf8(c.box), Texts(boxes));
        }
        // Now the card stands for μαρία herself. The same name in other capitals, which the
        // table's fourth case refused, has to pass because it is the card's own.
        card.m_strUserName = CString("μαρία");   // the card's own name is accepted
        Type(&card, IDC_USR_USERNAME, "Μαρία");
        EXPECT_TRUE(card.CheckKodikos());
    });
    card.DoModal();
}

TEST_P(UsersAdmin, TheSaveChecksTheNameAgainAndNeverStoresAdmin)
{
    // The IDYES is for the save question, the IDOK for the refusal that follows. A third box would
    // show up in the comparison of the texts below.
    MessageBoxAnswers boxes({IDYES, IDOK});
    CUsersKartela card;
    card.m_nDlgMode = TV_MODE_NEW;
    card.m_pConnection = m_root;
    ModalScript modal([&](CDialog* d) {
        Type(d, IDC_USR_USERNAME, "Admin");
        Type(d, IDC_USR_GROUP, "ADM");
        Type(d, IDC_USR_LANGUAGE, "1253");
        card.SetModified(TRUE);
        d->SendMessage(WM_COMMAND, IDOK, 0);   // the focus never left the name: the save refuses it
        EXPECT_TRUE(d->IsWindowVisible());
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);   // the focus is back in the name: no question
    });
    EXPECT_EQ(IDCANCEL, card.DoModal());
    EXPECT_EQ(std::string("Να γίνει καταχώρηση της εγγραφής;|Ο Κωδικός Υπάρχει !"),
              Texts(boxes).toStdString());
    // Only the two users that were there before: the yes to the save question must not have stored
    // the name.
    EXPECT_EQ(QStringLiteral("admin|μαρία"), RootRows(QStringLiteral("SELECT UserName FROM dbo.USERS ORDER BY UserName")));
}

TEST_P(UsersAdmin, AMissingGroupAnsweredWithCancelStoresNothing)
{
    // The group is left empty. IDCANCEL on the message gives up the whole card: DoModal returns
    // although the script sends no second command, and m_bNoSave records that nothing was saved.
    MessageBoxAnswers boxes({IDCANCEL});
    CUsersKartela card;
    card.m_nDlgMode = TV_MODE_NEW;
    card.m_pConnection = m_root;
    ModalScript modal([&](CDialog* d) {
        Type(d, IDC_USR_USERNAME, "νέος");
        Type(d, IDC_USR_LANGUAGE, "1253");
        d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDCANCEL, card.DoModal());
    EXPECT_TRUE(card.m_bNoSave);
    EXPECT_EQ(QStringLiteral("Πρέπει να εισάγετε Κωδικό Ομάδας."), Texts(boxes));
    EXPECT_EQ(QString(), User("νέος"));
}

TEST_P(UsersAdmin, EnterOpensTheCardInViewModeWithEveryControlDisabled)
{
    // Counts the cards, because the checks inside the card's script would pass unnoticed if no
    // card had opened at all.
    int cards = 0;
    RunManager([](CUsersManager* m) {
                   Focus(m, "μαρία");
                   m->SendMessage(WM_COMMAND, IDOK, 0);
               },
               [&](CUsersKartela* card) {
                   ++cards;
                   EXPECT_EQ(TV_MODE_VIEW, card->m_nDlgMode);
                   EXPECT_EQ(CString("μαρία"), card->GetEditText(IDC_USR_USERNAME));
                   for (UINT id : {IDC_USR_USERNAME, IDC_USR_PASSWORD, IDC_USR_EPONYMIA, IDC_USR_GROUP, IDC_USR_LANGUAGE, IDC_USR_ALLOW,
                                   IDC_USR_DENY})
                       EXPECT_FALSE(card->GetDlgItem(static_cast<int>(id))->IsWindowEnabled()) << id;
                   card->SendMessage(WM_COMMAND, IDCANCEL, 0);
               });
    EXPECT_EQ(1, cards);
}

TEST_P(UsersAdmin, DeletingAUserTakesHisPrintersAndSuperIsNeverDeleted)
{
    ExecRoot(QStringLiteral("INSERT INTO dbo.USERS (UserName, UsrGrpCode) VALUES ('super', 'ADM')"));
    // The printer row is written for ΜΑΡΊΑ while the user is stored as μαρία, so the deletion has
    // to match the printers regardless of case.
    ExecRoot(QStringLiteral("INSERT INTO dbo.PRTUSERS (UserName, KPP_PRN, USER_PATH, AA) VALUES "
                            "('ΜΑΡΊΑ', 'LASER', 'C:\\out', 1), ('admin', 'LASER', 'C:\\adm', 1), ('super', 'LASER', 'C:\\s', 1)"));
    struct Case {
        const char* user;
        int answer;
        const char* boxes;
        bool userLeft;
        const char* printers;
    };
    // Each case starts from what the last one left. For super no box appears although IDYES is
    // queued, and his row and printer stay; μαρία goes only after the yes, and the printers of the
    // others are untouched.
    const Case cases[] = {
        {"super", IDYES, "", true, "admin|super|ΜΑΡΊΑ"},
        {"μαρία", IDNO, "Θέλετε να γίνει διαγραφή της εγγραφής;", true, "admin|super|ΜΑΡΊΑ"},
        {"μαρία", IDYES, "Θέλετε να γίνει διαγραφή της εγγραφής;", false, "admin|super"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.answer));
        MessageBoxAnswers boxes({c.answer});
        RunManager([&](CUsersManager* m) {
                       Focus(m, c.user);
                       m->SendMessage(WM_COMMAND, ID_TARVO_DELETE_RC, 0);
                   },
                   [](CUsersKartela*) { ADD_FAILURE() << "no card is opened"; });
        EXPECT_EQ(std::string(c.boxes), Texts(boxes).toStdString());
        EXPECT_EQ(c.userLeft, !User(c.user).isEmpty());
        EXPECT_EQ(std::string(c.printers), RootRows(QStringLiteral("SELECT UserName FROM dbo.PRTUSERS ORDER BY UserName")).toStdString());
    }
}

TV_INSTANTIATE_BACKENDS(UsersAdmin);

} // namespace
