// Users' passwords: the login check over hashed and legacy plain values, and the password-change
// dialog's steps, refusals and store.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/UserPasswords.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/PrmAlagKodXrh.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tv::users::PasswordCheck;

// Starts every test with a plain stored password for admin and gives helpers to drive the dialog
// and read the stored value. All checks go through one root connection, so each step sees what the
// step before stored.
class UserPasswords : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Written directly to the table, because StoreUserPassword would not leave a plain legacy
        // value behind.
        ExecRoot(QStringLiteral("UPDATE dbo.USERS SET PWD = 'παλιός1' WHERE UserName = 'admin'"));
        m_root = RootConnection();
    }
    // Reads the column itself, so a test can tell a plain value from a hash.
    QString StoredPassword() { return QueryRoot(QStringLiteral("SELECT PWD FROM dbo.USERS WHERE UserName = 'admin'")); }

    // Runs the dialog on the root database; `script` drives it and may end it.
    INT_PTR RunDialog(const std::function<void(CPrmAlagKodXrh*)>& script)
    {
        CPrmAlagKodXrh dialog;
        dialog.m_pConnection = m_root;
        // Declared after the dialog and before DoModal, so the script is in place when the dialog
        // opens. The cast relies on this being the only dialog that the script is run for.
        tv::test::ModalScript modal([&](CDialog* d) { script(static_cast<CPrmAlagKodXrh*>(d)); });
        return dialog.DoModal();
    }
    // Calls the dialog's focus handler directly instead of moving the focus. A null text leaves
    // the box as it is, while an empty one clears it. The expected value is the handler's answer
    // on whether the field may be left.
    static void Leave(CPrmAlagKodXrh* d, UINT id, const char* text, BOOL forward, BOOL expected)
    {
        CWnd* edit = d->GetDlgItem(static_cast<int>(id));
        if (text)
            edit->SetWindowText(CString(text));
        EXPECT_EQ(expected, d->CtrlLostFocus(edit, forward)) << id;
    }
    static bool NewPasswordsEnabled(CPrmAlagKodXrh* d)
    {
        // True only when both boxes are enabled.
        return d->GetDlgItem(IDC_ALAG_PWD_NEW)->IsWindowEnabled() && d->GetDlgItem(IDC_ALAG_PWD_NEW2)->IsWindowEnabled();
    }

    _ConnectionPtr m_root;
};

TEST_P(UserPasswords, LoginAcceptsALegacyValueOnceThenOnlyItsHash)
{
    struct Step {
        const char* user;
        const char* password;
        PasswordCheck expected;
        bool hashedAfter;
    };
    // The order of the rows matters, since each one starts from the value the one before left
    // stored. The wrong first attempt must not convert anything, the second replaces the plain
    // text by its hash, and the later ones are checked against that hash.
    const Step steps[] = {
        {"admin", "ΠΑΛΙΌΣ1", PasswordCheck::WrongPassword, false},   // exact, case counts
        {"admin", "παλιός1", PasswordCheck::Accepted, true},         // legacy value replaced
        {"  ADMIN ", "παλιός1", PasswordCheck::Accepted, true},      // name normalised
        {"admin", "παλιός", PasswordCheck::WrongPassword, true},
        {"nobody", "παλιός1", PasswordCheck::NoSuchUser, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.user) + " / " + s.password);
        EXPECT_EQ(s.expected, tv::users::VerifyUserPassword(m_root, CString(s.user), CString(s.password)));
        EXPECT_EQ(s.hashedAfter, StoredPassword().startsWith(QStringLiteral("$argon2")));
        // Once the value is hashed, no piece of the plain password may still be found in the
        // column.
        EXPECT_FALSE(StoredPassword().contains(QStringLiteral("λιός")) && s.hashedAfter);
    }
    EXPECT_FALSE(tv::users::StoreUserPassword(m_root, CString("nobody"), CString("x"))) << "no row, no success";
    // A missing connection is reported as Failed and not as a wrong password or an unknown user.
    EXPECT_EQ(PasswordCheck::Failed, tv::users::VerifyUserPassword(nullptr, CString("admin"), CString("x")));
}

// Walks through the dialog in field order, with one refusal at the user and one at the old
// password, then backs out of the confirmation and repeats the last steps before storing.
TEST_P(UserPasswords, ChangeStepsThroughUserOldAndConfirmedNewPassword)
{
    tv::test::MessageBoxAnswers boxes;
    const INT_PTR result = RunDialog([&](CPrmAlagKodXrh* d) {
        EXPECT_FALSE(NewPasswordsEnabled(d)) << "not reachable before the old password is verified";
        Leave(d, IDC_ALAG_USER, "", TRUE, FALSE);                  // message 99
        Leave(d, IDC_ALAG_USER, "nobody", TRUE, FALSE);            // no message
        Leave(d, IDC_ALAG_USER, " admin ", TRUE, TRUE);
        // The name is trimmed and put in upper case, so admin with blanks around it becomes ADMIN.
        EXPECT_EQ(CString("ADMIN"), d->m_strUser);
        Leave(d, IDC_ALAG_PWD_OLD, "λάθος", TRUE, FALSE);
        EXPECT_FALSE(NewPasswordsEnabled(d));
        Leave(d, IDC_ALAG_PWD_OLD, "παλιός1", TRUE, TRUE);
        EXPECT_TRUE(NewPasswordsEnabled(d));
        Leave(d, IDC_ALAG_PWD_NEW, "νέος-2", TRUE, TRUE);
        Leave(d, IDC_ALAG_PWD_NEW2, "νέος-2", TRUE, TRUE);
        // Set when the second box is left forwards with the same text as the first.
        EXPECT_EQ(1, d->m_bConfirmed);

        // Back out of the confirmation: both emptied and disabled until the old one is left again.
        Leave(d, IDC_ALAG_PWD_NEW2, nullptr, FALSE, TRUE);
        EXPECT_EQ(0, d->m_bConfirmed);
        EXPECT_FALSE(NewPasswordsEnabled(d));
        EXPECT_EQ(CString(), d->GetEditText(IDC_ALAG_PWD_NEW));
        // The old password is still in its box; leaving the box again verifies it and enables the
        // two new ones.
        Leave(d, IDC_ALAG_PWD_OLD, nullptr, TRUE, TRUE);
        Leave(d, IDC_ALAG_PWD_NEW, "νέος-2", TRUE, TRUE);
        Leave(d, IDC_ALAG_PWD_NEW2, "νέος-2", TRUE, TRUE);
        d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, result);
    std::vector<std::string> texts;
    for (const auto& box : boxes.Shown())
        texts.push_back(box.text.toStdString());
    // There are three boxes for the whole run, in this order: the empty user, the wrong old
    // password and the success. The unknown user is refused without one.
    EXPECT_EQ((std::vector<std::string>{"Πρέπει να εισάγετε ΧΡΗΣΤΗ", "Λάθος Κωδικός", "Ο Κωδικός άλλαξε επιτυχώς"}), texts);
    EXPECT_TRUE(StoredPassword().startsWith(QStringLiteral("$argon2")));
    EXPECT_EQ(PasswordCheck::Accepted, tv::users::VerifyUserPassword(m_root, CString("admin"), CString("νέος-2")));
    EXPECT_EQ(PasswordCheck::WrongPassword, tv::users::VerifyUserPassword(m_root, CString("admin"), CString("παλιός1")));
}

TEST_P(UserPasswords, RefusedChangesStoreNothingAndSaySo)
{
    struct Case {
        const char* name;
        const char* newPassword;
        const char* confirmation;
        const char* changedAfter;   // new-password text changed with the mouse after confirming
        std::vector<std::string> boxes;
    };
    // In the first case the differing confirmation may be left, but it does not confirm, so OK
    // gives one message. In the second the texts were equal when confirmed and differ at OK, which
    // adds the message about the two fields.
    const Case cases[] = {
        {"never confirmed", "νέος", "άλλος", nullptr, {"Δεν αλλάχτηκε ο κωδικός"}},
        {"changed after confirming", "νέος", "νέος", "νέος2",
         {"Δεν δόθηκε ο ίδιος κωδικός και στα δύο πεδία.", "Δεν αλλάχτηκε ο κωδικός"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tv::test::MessageBoxAnswers boxes;
        const QString before = StoredPassword();
        bool stillOpen = false;
        const INT_PTR result = RunDialog([&](CPrmAlagKodXrh* d) {
            Leave(d, IDC_ALAG_USER, "admin", TRUE, TRUE);
            Leave(d, IDC_ALAG_PWD_OLD, "παλιός1", TRUE, TRUE);
            Leave(d, IDC_ALAG_PWD_NEW, c.newPassword, TRUE, TRUE);
            Leave(d, IDC_ALAG_PWD_NEW2, c.confirmation, TRUE, TRUE);
            // Written without calling the focus handler, so the earlier confirmation still stands
            // and only the check at OK can notice the difference.
            if (c.changedAfter)
                d->GetDlgItem(IDC_ALAG_PWD_NEW)->SetWindowText(CString(c.changedAfter));
            d->SendMessage(WM_COMMAND, IDOK, 0);
            // Read inside the script, straight after OK, because the dialog is gone once DoModal
            // has returned.
            stillOpen = d->GetSafeHwnd() && d->IsWindowVisible();
        });
        EXPECT_NE(IDOK, result);
        EXPECT_TRUE(stillOpen);
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text.toStdString());
        EXPECT_EQ(c.boxes, texts);
        // The old password must still be accepted, whichever form it is stored in by now.
        EXPECT_EQ(PasswordCheck::Accepted, tv::users::VerifyUserPassword(m_root, CString("admin"), CString("παλιός1")));
        EXPECT_TRUE(StoredPassword() == before || StoredPassword().startsWith(QStringLiteral("$argon2")))
            << "only the verification's own rehash may change the stored form";
    }
}

// Runs each of the TEST_P cases above on the configured back-ends.
TV_INSTANTIATE_BACKENDS(UserPasswords);

} // namespace
