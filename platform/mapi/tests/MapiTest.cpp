// Simple MAPI: how a message record is resolved (recipients, attachments, refusals), the
// composer's argument list and the transfer program's MIME message through stand-in
// programs, the missing programs, and loading the library by name.
#include "platform/mapi/Mapi.h"

#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace {

class MapiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.MapDrive('C');
        QDir().mkpath(m_c + "/Reports");
        ASSERT_TRUE(m_drives.Write(QStringLiteral("C:\\Reports\\Πωλήσεις.txt"), "line1\r\nline2\r\n"));
    }
    void TearDown() override
    {
        tv::mapi::SetMailHandler({});
        tv::mapi::SetMailPrograms(QString(), QString());
        tv::mapi::SetMailAvailable(true);
    }

    // A stand-in program that writes its arguments (one a line) to <name>.args and its
    // input to <name>.in, then exits with `exitCode`.
    QString Program(const QString& name, int exitCode)
    {
        const QString path = m_drives.Root() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.args'\n"
                               "cat > '%1.in'\nexit %2\n")
                    .arg(path)
                    .arg(exitCode)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray Output(const QString& name, const char* kind)
    {
        QFile f(m_drives.Root() + "/" + name + "." + kind);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The message of these tests: To with two addresses in one name, CC by address, a
    // subject and body in Greek, one attachment with a display name.
    ULONG Send(FLAGS flags)
    {
        MapiRecipDesc recips[2] = {};
        recips[0].ulRecipClass = MAPI_TO;
        recips[0].lpszName = m_to.data();
        recips[1].ulRecipClass = MAPI_CC;
        recips[1].lpszName = m_ccName.data();
        recips[1].lpszAddress = m_ccAddress.data();
        MapiFileDesc file = {};
        file.nPosition = 7;
        file.lpszPathName = m_path.data();
        file.lpszFileName = m_shown.data();
        MapiMessage m = {};
        m.lpszSubject = m_subject.data();
        m.lpszNoteText = m_body.data();
        m.nRecipCount = 2;
        m.lpRecips = recips;
        m.nFileCount = 1;
        m.lpFiles = &file;
        return MAPISendMail(0, 0, &m, flags, 0);
    }

public:
    tv::test::TempDrives m_drives;
    QString m_c;
    std::u16string m_to = u"a@x.gr; b@y.gr";
    std::u16string m_ccName = u"Λογιστήριο";
    std::u16string m_ccAddress = u"SMTP:c@z.gr";
    std::u16string m_subject = u"Θέμα";
    std::u16string m_body = u"Κείμενο";
    std::u16string m_path = u"C:\\Reports\\Πωλήσεις.txt";
    std::u16string m_shown = u"sales.txt";
};

TEST_F(MapiTest, RequestHoldsResolvedRecipientsAndAttachments)
{
    tv::mapi::MailRequest seen;
    tv::mapi::SetMailHandler([&](const tv::mapi::MailRequest& r) {
        seen = r;
        return SUCCESS_SUCCESS;
    });
    EXPECT_EQ(Send(MAPI_LOGON_UI), SUCCESS_SUCCESS);
    EXPECT_EQ(seen.flags, MAPI_LOGON_UI);
    ASSERT_EQ(seen.recipients.size(), 3u);
    EXPECT_EQ(seen.recipients[0].address, CString("a@x.gr"));
    EXPECT_EQ(seen.recipients[1].address, CString("b@y.gr"));
    EXPECT_EQ(seen.recipients[2].recipClass, MAPI_CC);
    EXPECT_EQ(seen.recipients[2].address, CString("c@z.gr"));
    EXPECT_EQ(seen.subject, CString("Θέμα"));
    EXPECT_EQ(seen.body, CString("Κείμενο"));
    ASSERT_EQ(seen.attachments.size(), 1u);
    EXPECT_EQ(seen.attachments[0].name, CString("sales.txt"));
    EXPECT_EQ(seen.attachments[0].position, 7u);
    EXPECT_EQ(seen.attachments[0].nativePath.qt(), m_c + "/Reports/Πωλήσεις.txt");
}

TEST_F(MapiTest, BadRecordsAreRefusedBeforeAnythingRuns)
{
    int handled = 0;
    tv::mapi::SetMailHandler([&](const tv::mapi::MailRequest&) {
        ++handled;
        return SUCCESS_SUCCESS;
    });
    const struct {
        const char* what;
        std::function<void(MapiTest&)> change;
        ULONG result;
    } cases[] = {
        {"option-like recipient", [](MapiTest& t) { t.m_to = u"--attach /etc/passwd"; }, MAPI_E_UNKNOWN_RECIPIENT},
        {"line break in recipient", [](MapiTest& t) { t.m_to = u"a@x.gr\r\nBcc: z@z.gr"; }, MAPI_E_UNKNOWN_RECIPIENT},
        {"empty recipient", [](MapiTest& t) { t.m_to = u" ; "; }, MAPI_E_UNKNOWN_RECIPIENT},
        {"missing attachment", [](MapiTest& t) { t.m_path = u"C:\\Reports\\none.txt"; }, MAPI_E_ATTACHMENT_NOT_FOUND},
    };
    const std::u16string to = m_to;
    const std::u16string path = m_path;
    for (const auto& c : cases) {
        m_to = to;
        m_path = path;
        c.change(*this);
        EXPECT_EQ(Send(0), c.result) << c.what;
    }
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(MAPISendMail(0, 0, nullptr, 0, 0), MAPI_E_INVALID_MESSAGE);
    MapiRecipDesc orig = {};
    orig.ulRecipClass = MAPI_ORIG;
    orig.lpszName = m_to.data();
    MapiMessage m = {};
    m.nRecipCount = 1;
    m.lpRecips = &orig;
    EXPECT_EQ(MAPISendMail(0, 0, &m, 0, 0), MAPI_E_BAD_RECIPTYPE);
}

TEST_F(MapiTest, ComposerGetsAnArgumentList)
{
    tv::mapi::SetMailPrograms(Program("composer", 0), QString());
    EXPECT_EQ(Send(MAPI_DIALOG), SUCCESS_SUCCESS);
    const QString attachment = m_c + "/Reports/Πωλήσεις.txt";
    EXPECT_EQ(QString::fromUtf8(Output("composer", "args")),
              "--utf8\n--cc\nc@z.gr\n--subject\nΘέμα\n--body\nΚείμενο\n--attach\n" + attachment + "\na@x.gr\nb@y.gr\n");

    // A composer that fails, or none, is a failure.
    tv::mapi::SetMailPrograms(Program("broken", 3), QString());
    EXPECT_EQ(Send(MAPI_DIALOG), MAPI_E_FAILURE);
    tv::mapi::SetMailPrograms(m_drives.Root() + "/no-such-composer", QString());
    EXPECT_EQ(Send(MAPI_DIALOG), MAPI_E_FAILURE);
}

TEST_F(MapiTest, SendWithoutDialogHandsMimeToTheTransferProgram)
{
    tv::mapi::SetMailPrograms(QString(), Program("sendmail", 0));
    ASSERT_EQ(Send(0), SUCCESS_SUCCESS);
    EXPECT_EQ(Output("sendmail", "args"), QByteArray("-t\n-oi\n"));
    const QByteArray mime = Output("sendmail", "in");
    EXPECT_TRUE(mime.startsWith("To: a@x.gr, b@y.gr\r\nCc: c@z.gr\r\nSubject: =?UTF-8?B?" +
                                QString("Θέμα").toUtf8().toBase64() + "?=\r\nMIME-Version: 1.0\r\n"))
        << mime.constData();
    EXPECT_TRUE(mime.contains(QString("Κείμενο").toUtf8().toBase64())) << mime.constData();
    EXPECT_TRUE(mime.contains("filename=\"sales.txt\"")) << mime.constData();
    EXPECT_TRUE(mime.contains(QByteArray("line1\r\nline2\r\n").toBase64())) << mime.constData();

    // A transfer program that fails is a failure; none at all is "not supported".
    tv::mapi::SetMailPrograms(QString(), Program("refusing", 75));
    EXPECT_EQ(Send(0), MAPI_E_FAILURE);
    tv::mapi::SetMailPrograms(QString(), m_drives.Root() + "/no-such-sendmail");
    EXPECT_EQ(Send(0), MAPI_E_NOT_SUPPORTED);
}

TEST_F(MapiTest, MimeHeadersStayWellFormed)
{
    tv::mapi::MailRequest r;
    r.recipients.push_back({MAPI_TO, CString("a@x.gr")});
    r.recipients.push_back({MAPI_TO, CString("Λογιστήριο <c@z.gr>")});
    r.subject = CString("one\r\nBcc: evil@x.gr");
    r.body = CString("a\nb");
    const QByteArray mime = tv::mapi::MimeMessage(r, "B");
    EXPECT_TRUE(mime.startsWith("To: a@x.gr, =?UTF-8?B?" + QString("Λογιστήριο").toUtf8().toBase64() + "?= <c@z.gr>\r\n"))
        << mime.constData();
    EXPECT_TRUE(mime.contains("Subject: one  Bcc: evil@x.gr\r\n")) << mime.constData();
    EXPECT_FALSE(mime.contains("\r\nBcc:")) << mime.constData();
    EXPECT_TRUE(mime.contains(QByteArray("a\r\nb").toBase64())) << mime.constData();
}

TEST_F(MapiTest, LibraryLoadsByNameOnly)
{
    const struct {
        const char16_t* name;
        bool loads;
    } cases[] = {{u"MAPI32.DLL", true}, {u"mapi32.dll", true}, {u"C:\\Windows\\System32\\MAPI32.DLL", true},
                 {u"KERNEL32.DLL", false}, {u"", false}};
    for (const auto& c : cases) {
        HINSTANCE h = tv::mapi::LoadMailLibrary(c.name);
        EXPECT_EQ(h != nullptr, c.loads) << QString::fromUtf16(c.name).toStdString();
        if (h) {
            EXPECT_TRUE(tv::mapi::FreeMailLibrary(h));
        }
    }
    HINSTANCE h = tv::mapi::LoadMailLibrary(u"MAPI32.DLL");
    EXPECT_EQ(tv::mapi::GetMailProcAddress(h, "MAPISendMail"), reinterpret_cast<void*>(&MAPISendMail));
    EXPECT_EQ(tv::mapi::GetMailProcAddress(h, "MAPILogon"), nullptr);
    tv::mapi::FreeMailLibrary(h);
    tv::mapi::SetMailAvailable(false);
    EXPECT_EQ(tv::mapi::LoadMailLibrary(u"MAPI32.DLL"), nullptr);
}

} // namespace
