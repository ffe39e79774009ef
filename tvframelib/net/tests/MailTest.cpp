// CMapiMessage and CMailer through the mail layer's capture handler: what reaches the mail
// system (recipients, CC, subject, body, attachments and their positions), which results
// count as success, the prompts of a missing library and of a failed send, and the dialog.
#include "tvframelib/net/Mailer.h"
#include "tvframelib/net/MapiMessage.h"

#include "platform/rc/Resources.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

namespace {

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.MapDrive('C');
        ASSERT_TRUE(m_drives.Write(QStringLiteral("C:\\Out\\a.txt"), "a"));
        ASSERT_TRUE(m_drives.Write(QStringLiteral("C:\\Out\\b.txt"), "b"));
        tv::mapi::SetMailHandler([this](const tv::mapi::MailRequest& r) {
            m_sent.push_back(r);
            return m_result;
        });
    }
    void TearDown() override
    {
        tv::mapi::SetMailHandler({});
        tv::mapi::SetMailAvailable(true);
    }
    static CString Prompt(UINT id)
    {
        QString text;
        tv::rc::FindString(id, text);
        return CString(text);
    }

    tv::test::TempDrives m_drives;
    std::vector<tv::mapi::MailRequest> m_sent;
    ULONG m_result = SUCCESS_SUCCESS;
};

TEST_F(MailTest, AttachmentsSitOnBlanksAfterTheBody)
{
    tv::test::MessageBoxAnswers boxes;
    CString subject("Αναφορά");
    {
        CMapiMessage message;
        EXPECT_EQ(message.m_nError, 0);
        EXPECT_TRUE(message.AddTo(u"a@x.gr; b@y.gr"));
        EXPECT_EQ(message.m_message.nRecipCount, 1u);   // several addresses stay one name
        EXPECT_TRUE(message.AddCc(u"c@z.gr"));
        EXPECT_TRUE(message.AddAttachment(u"C:\\Out\\a.txt"));
        EXPECT_TRUE(message.AddAttachment(u"C:\\Out\\b.txt", u"δεύτερο.txt"));
        message.m_message.lpszSubject = const_cast<LPTSTR>(subject.GetString());
        message.m_strNoteText = CString("0123456789");
        EXPECT_TRUE(message.Send(0));
        EXPECT_EQ(tv::mapi::MailLibraryLoadCount(), 1);
    }
    EXPECT_EQ(tv::mapi::MailLibraryLoadCount(), 0);   // released with the last message
    ASSERT_EQ(m_sent.size(), 1u);
    const tv::mapi::MailRequest& r = m_sent[0];
    EXPECT_EQ(r.flags, MAPI_LOGON_UI);
    EXPECT_EQ(r.body, CString("0123456789  "));
    EXPECT_EQ(r.subject, subject);
    ASSERT_EQ(r.recipients.size(), 3u);
    EXPECT_EQ(r.recipients[2].recipClass, MAPI_CC);
    ASSERT_EQ(r.attachments.size(), 2u);
    EXPECT_EQ(r.attachments[0].position, 10u);
    EXPECT_EQ(r.attachments[0].name, CString("a.txt"));
    EXPECT_EQ(r.attachments[1].position, 11u);
    EXPECT_EQ(r.attachments[1].name, CString("δεύτερο.txt"));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MailTest, CancelAndLogonFailureAreNoErrors)
{
    const struct {
        ULONG result;
        BOOL ok;
    } cases[] = {{SUCCESS_SUCCESS, TRUE},       {MAPI_E_USER_ABORT, TRUE},          {MAPI_E_LOGIN_FAILURE, TRUE},
                 {MAPI_E_FAILURE, FALSE},       {MAPI_E_UNKNOWN_RECIPIENT, FALSE}, {MAPI_E_NOT_SUPPORTED, FALSE}};
    for (const auto& c : cases) {
        tv::test::MessageBoxAnswers boxes;
        m_result = c.result;
        CMapiMessage message;
        message.AddTo(u"a@x.gr");
        EXPECT_EQ(message.Send(0), c.ok) << c.result;
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), c.ok ? 0u : 1u) << c.result;
        if (!c.ok) {
            EXPECT_EQ(shown[0].text, Prompt(AFX_IDP_FAILED_MAPI_SEND));
        }
    }
}

TEST_F(MailTest, MissingLibraryPromptsOnceAndSendsNothing)
{
    tv::mapi::SetMailAvailable(false);
    tv::test::MessageBoxAnswers boxes;
    CMapiMessage message;
    EXPECT_EQ(message.m_nError, 1);
    message.AddTo(u"a@x.gr");
    EXPECT_FALSE(message.Send(0));
    EXPECT_TRUE(m_sent.empty());
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(Prompt(AFX_IDP_FAILED_MAPI_LOAD).IsEmpty());
    EXPECT_EQ(shown[0].text, Prompt(AFX_IDP_FAILED_MAPI_LOAD));
}

TEST_F(MailTest, MailerSendsWhatTheControlsHold)
{
    for (int button : {IDOK, IDCANCEL}) {
        m_sent.clear();
        CMailer mailer;
        mailer.m_strTo = CString("a@x.gr");
        mailer.m_strSubject = CString("Θέμα");
        mailer.m_strAttachment = CString("C:\\Out\\a.txt");
        mailer.m_strBody = CString("Κείμενο");
        CString caption, shownTo;
        tv::test::ModalScript script([&](CDialog* dlg) {
            dlg->GetWindowText(caption);
            dlg->GetDlgItemText(IDC_MAIL_TO, shownTo);
            dlg->SetDlgItemText(IDC_MAIL_CC, CString("Λογιστήριο <c@z.gr>"));
            dlg->SendMessage(WM_COMMAND, static_cast<WPARAM>(button), 0);
        });
        EXPECT_EQ(mailer.DoModal(), button);
        EXPECT_EQ(caption, CString("Αποστολή e-Mail"));
        EXPECT_EQ(shownTo, CString("a@x.gr"));
        if (button == IDCANCEL) {
            EXPECT_TRUE(m_sent.empty());
            continue;
        }
        ASSERT_EQ(m_sent.size(), 1u);
        const tv::mapi::MailRequest& r = m_sent[0];
        ASSERT_EQ(r.recipients.size(), 2u);
        EXPECT_EQ(r.recipients[0].address, CString("a@x.gr"));
        EXPECT_EQ(r.recipients[1].recipClass, MAPI_CC);
        EXPECT_EQ(r.recipients[1].address, CString("Λογιστήριο <c@z.gr>"));
        EXPECT_EQ(r.subject, CString("Θέμα"));
        EXPECT_EQ(r.body, CString("Κείμενο "));   // one blank for the one attachment
        ASSERT_EQ(r.attachments.size(), 1u);
        EXPECT_EQ(r.attachments[0].path, CString("C:\\Out\\a.txt"));
    }
}

} // namespace
