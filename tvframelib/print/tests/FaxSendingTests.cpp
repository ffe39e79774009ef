// Fax sending through the three back-ends' automation servers, with the outbox in a temporary
// folder: the probes, what each send queues, the messages of bad input and failed steps, the
// Zetafax retries, and Zetafax's failed messages listed, deleted and resent.
#include "tvframelib/print/Print2Txt.h"

#include "platform/com/Dispatch.h"
#include "platform/mfc/MsgBox.h"
#include "platform/office/FaxOutbox.h"
#include "platform/office/FaxServers.h"
#include "tvframelib/data/TVSession.h"

#include "tests/support/ConsoleProgram.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

using namespace tv::office;

class FaxSendingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TV_FAX_OUTBOX", m_dir.filePath(QStringLiteral("outbox")).toUtf8());
        RegisterFaxServers();
        SetWinFaxFailingMethod(0);
        SetZetafaxSendFailures(0);
        CPrint2Txt::SetFaxPauseHook([this](DWORD ms) { m_pauses.push_back(ms); });
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            m_boxes.push_back(r.text.qt());
            m_boxTypes.push_back(r.type);
            return m_answer;
        });
        m_file = m_dir.filePath(QStringLiteral("τιμολόγιο.txt"));
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ΤΙΜΟΛΟΓΙΟ 17\r\n");
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        CPrint2Txt::SetFaxPauseHook({});
        SetWinFaxFailingMethod(0);
        SetZetafaxSendFailures(0);
        RegisterFaxServers();
        qunsetenv("TV_FAX_OUTBOX");
    }
    std::vector<FaxJob> Jobs(const QString& service) const
    {
        std::vector<FaxJob> out;
        for (const FaxJob& job : ListFaxJobs())
            if (job.service == service)
                out.push_back(job);
        return out;
    }
    BOOL SendWinFax(const QString& file, const QString& number)
    {
        const CString none;
        return CPrint2Txt::SendWinFaxS(CString(file), none, CString("Τιμολόγιο 17"), CString(number), CString("Φαρμακείο Αλεξίου"),
                                       none, none, none, none, 0, 0);
    }
    BOOL SendZetafax(const QString& user, const QString& name, const QString& file, const QString& text,
                     const QString& number = QStringLiteral("2101234567"))
    {
        const CString none;
        return CPrint2Txt::SendZetaFaxS(CString(user), CString(name), CString(file), none, CString(text), CString(number),
                                        CString("Φαρμακείο Αλεξίου"), CString("Μαρία"), none, none, none, 0, 0);
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::vector<DWORD> m_pauses;
    QStringList m_boxes;
    std::vector<UINT> m_boxTypes;
    int m_answer = IDOK;
};

TEST_F(FaxSendingTest, ProbesTellWhetherEachBackEndIsInstalled)
{
    EXPECT_TRUE(CPrint2Txt::WinFaxAPI());
    EXPECT_TRUE(CPrint2Txt::FaxXPAPI());
    EXPECT_TRUE(CPrint2Txt::ZetaFaxAPI());
    for (const QString& progId : {kWinFaxProgId, kFaxServerProgId, kZetafaxProgId})
        tv::com::UnregisterServer(progId);
    EXPECT_FALSE(CPrint2Txt::WinFaxAPI());
    EXPECT_FALSE(CPrint2Txt::FaxXPAPI());
    EXPECT_FALSE(CPrint2Txt::ZetaFaxAPI());
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(FaxSendingTest, WinFaxQueuesTheFaxAndWaitsForIt)
{
    ASSERT_TRUE(SendWinFax(m_file, QStringLiteral("210 1234567")));
    EXPECT_TRUE(m_boxes.isEmpty());
    const auto jobs = Jobs(kWinFaxService);
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(QStringLiteral("210 1234567"), jobs[0].Field(QStringLiteral("number")));
    EXPECT_EQ(QStringLiteral("Φαρμακείο Αλεξίου"), jobs[0].Field(QStringLiteral("recipient")));
    EXPECT_EQ(QStringLiteral("Τιμολόγιο 17"), jobs[0].Field(QStringLiteral("subject")));
    EXPECT_EQ(QStringList{QStringLiteral("τιμολόγιο.txt")}, jobs[0].documentNames);
    EXPECT_EQ(std::vector<DWORD>{2000}, m_pauses);
}

TEST_F(FaxSendingTest, WinFaxFailuresShowTheirMessage)
{
    struct Case {
        const char* what;
        QString file;
        QString number;
        long failing;      // the method that fails
        bool installed;
        QString message;
        bool waits;        // the job is still waited for and ended
    } cases[] = {
        {"missing file", m_dir.filePath(QStringLiteral("none.txt")), QStringLiteral("2101"), 0, true,
         QStringLiteral("Mising File : ") + m_dir.filePath(QStringLiteral("none.txt")), false},
        {"not installed", m_file, QStringLiteral("2101"), 0, false, QStringLiteral("WinFax.SDKSend - Create Dispatch Failed"), false},
        {"empty number", m_file, QString(), 0, true, QStringLiteral("WinFax.SDKSend - Could not set recipient Local number"), true},
        {"recipient refused", m_file, QStringLiteral("2101"), 33, true, QStringLiteral("WinFax.SDKSend - Could not Add recipient"), true},
        {"cover page", m_file, QStringLiteral("2101"), 22, true, QStringLiteral("WinFax.SDKSend - Could not set ues Cover"), true},
        {"send refused", m_file, QStringLiteral("2101"), 6, true, QStringLiteral("WinFax.SDKSend - Could not Send the Fax Job..to WinFax"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        m_pauses.clear();
        RegisterFaxServers();
        if (!c.installed)
            tv::com::UnregisterServer(kWinFaxProgId);
        SetWinFaxFailingMethod(c.failing);
        EXPECT_FALSE(SendWinFax(c.file, c.number));
        EXPECT_EQ(QStringList{c.message}, m_boxes);
        EXPECT_EQ(c.waits, !m_pauses.empty());
        EXPECT_TRUE(Jobs(kWinFaxService).empty());
    }
}

TEST_F(FaxSendingTest, FaxServiceQueuesTheDocumentWithItsSettings)
{
    FaxServiceState() = FaxServiceSettings();
    const CString none;
    ASSERT_TRUE(CPrint2Txt::SendFaxS(CString(m_file), CString("Τιμολόγιο"), CString("Θέμα"), CString("2107654321"), CString("Αλεξίου"),
                                     none, none, none, none, -1, -1));
    EXPECT_EQ(3, FaxServiceState().retries);
    EXPECT_EQ(10, FaxServiceState().retryDelay);
    EXPECT_EQ(1, FaxServiceState().queueSaves);
    EXPECT_TRUE(FaxServiceState().sendEnabled);
    auto jobs = Jobs(kFaxService);
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(QStringLiteral("2107654321"), jobs[0].Field(QStringLiteral("number")));
    EXPECT_EQ(QStringLiteral("Αλεξίου"), jobs[0].Field(QStringLiteral("recipient")));
    EXPECT_EQ(QStringLiteral("Τιμολόγιο"), jobs[0].Field(QStringLiteral("documentName")));
    EXPECT_EQ(QStringLiteral("2"), jobs[0].Field(QStringLiteral("scheduleType")));
    EXPECT_EQ(QStringLiteral("1"), jobs[0].Field(QStringLiteral("priority")));
    EXPECT_FALSE(jobs[0].fields.contains(QStringLiteral("senderName")));

    ASSERT_TRUE(CPrint2Txt::SendFaxS(CString(m_file), none, none, CString("2107654321"), none, CString("Μαρία"), none,
                                     CString("Λογιστήριο"), none, 5, 7));
    EXPECT_EQ(5, FaxServiceState().retries);
    EXPECT_EQ(7, FaxServiceState().retryDelay);
    jobs = Jobs(kFaxService);
    ASSERT_EQ(2u, jobs.size());
    EXPECT_EQ(QStringLiteral("Μαρία"), jobs[1].Field(QStringLiteral("senderName")));
    EXPECT_EQ(QStringLiteral("Λογιστήριο"), jobs[1].Field(QStringLiteral("senderDepartment")));
    EXPECT_FALSE(jobs[1].fields.contains(QStringLiteral("senderBillingCode")));

    // Bad input and a missing service: FALSE, nothing shown, nothing queued.
    EXPECT_FALSE(CPrint2Txt::SendFaxS(CString(m_dir.filePath(QStringLiteral("none.tif"))), none, none, CString("2101"), none,
                                      none, none, none, none, -1, -1));
    EXPECT_FALSE(CPrint2Txt::SendFaxS(CString(m_file), none, none, CString(" "), none, none, none, none, none, -1, -1));
    tv::com::UnregisterServer(kFaxDocumentProgId);
    EXPECT_FALSE(CPrint2Txt::SendFaxS(CString(m_file), none, none, CString("2101"), none, none, none, none, none, -1, -1));
    EXPECT_EQ(2u, Jobs(kFaxService).size());
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(FaxSendingTest, ZetafaxSendsWithRetries)
{
    const QString longText = QString(80, u'Α');
    ASSERT_TRUE(SendZetafax(QStringLiteral("maria"), QStringLiteral("Τιμολόγιο 17"), m_file, longText));
    auto jobs = Jobs(kZetafaxService);
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(QString(50, u'Α'), jobs[0].Field(QStringLiteral("subject")));
    EXPECT_EQ(QStringLiteral("Τιμολόγιο 17"), jobs[0].Field(QStringLiteral("name")));
    EXPECT_EQ(QStringLiteral("Μαρία"), jobs[0].Field(QStringLiteral("sender")));
    EXPECT_EQ(QStringLiteral("Φαρμακείο Αλεξίου"), jobs[0].Field(QStringLiteral("recipient1.name")));
    EXPECT_EQ(QString(), jobs[0].Field(QStringLiteral("recipient1.organisation")));
    EXPECT_EQ(QStringLiteral("2101234567"), jobs[0].Field(QStringLiteral("recipient1.fax")));
    EXPECT_EQ(QStringLiteral("1"), jobs[0].Field(QStringLiteral("priority")));
    EXPECT_EQ(QStringLiteral("maria"), jobs[0].owner);

    const QString question = QStringLiteral("Αποτυχία αποστολής FAX!\n\nΝα γίνει επανάληψη;");
    struct Case {
        int failures;
        int answer;
        BOOL sent;
        int questions;
    } cases[] = {{2, IDNO, TRUE, 0}, {3, IDNO, FALSE, 1}, {3, IDYES, TRUE, 1}, {4, IDYES, TRUE, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        m_boxes.clear();
        m_boxTypes.clear();
        m_pauses.clear();
        m_answer = c.answer;
        SetZetafaxSendFailures(c.failures);
        EXPECT_EQ(c.sent, SendZetafax(QStringLiteral("maria"), QStringLiteral("x"), m_file, QStringLiteral("y")));
        EXPECT_EQ((std::vector<DWORD>{1000, 1000}), m_pauses);
        EXPECT_EQ(c.questions, m_boxes.count(question));
        EXPECT_EQ(c.questions, static_cast<int>(m_boxes.size()));
        for (const UINT type : m_boxTypes)
            EXPECT_EQ(static_cast<UINT>(MB_ICONERROR | MB_YESNO), type);
    }
}

TEST_F(FaxSendingTest, ZetafaxErrorsShowSourceDescriptionAndMessage)
{
    struct Case {
        const char* what;
        QString user;
        QString file;
        QString number;
        bool installed;
        QString description;
    } cases[] = {
        {"missing file", QStringLiteral("maria"), m_dir.filePath(QStringLiteral("none.txt")), QStringLiteral("2101"), true,
         QStringLiteral("Description : The file %1 cannot be found\n").arg(m_dir.filePath(QStringLiteral("none.txt")))},
        {"empty number", QStringLiteral("maria"), m_file, QString(), true,
         QStringLiteral("Description : The recipient Φαρμακείο Αλεξίου has no fax number\n")},
        {"no user", QString(), m_file, QStringLiteral("2101"), true, QStringLiteral("Description : The user cannot log on to Zetafax: no user id\n")},
        {"not installed", QStringLiteral("maria"), m_file, QStringLiteral("2101"), false, QStringLiteral("Description : \n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        m_boxTypes.clear();
        RegisterFaxServers();
        if (!c.installed)
            tv::com::UnregisterServer(kZetafaxProgId);
        EXPECT_FALSE(SendZetafax(c.user, QStringLiteral("x"), c.file, QStringLiteral("y"), c.number));
        ASSERT_EQ(1, m_boxes.size());
        EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), m_boxTypes[0]);
        const QStringList lines = m_boxes[0].split(u'\n');
        ASSERT_EQ(4, lines.size()) << m_boxes[0].toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Source : ")));
        EXPECT_EQ(c.description, lines[1] + u'\n');
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("ErrorMessage : ")));
        EXPECT_TRUE(lines[3].isEmpty());
    }
    EXPECT_TRUE(Jobs(kZetafaxService).empty());
}

TEST_F(FaxSendingTest, ZetafaxFailedMessagesAreListedDeletedAndResent)
{
    ASSERT_TRUE(SendZetafax(QStringLiteral("maria"), QStringLiteral(" Α1 "), m_file, QStringLiteral("Κείμενο 1  ")));
    ASSERT_TRUE(SendZetafax(QStringLiteral("MARIA"), QStringLiteral("B2"), m_file, QStringLiteral("Κείμενο 2"), QStringLiteral("2109999999")));
    ASSERT_TRUE(SendZetafax(QStringLiteral("maria"), QStringLiteral("C3"), m_file, QStringLiteral("Κείμενο 3")));
    ASSERT_TRUE(SendZetafax(QStringLiteral("nikos"), QStringLiteral("D4"), m_file, QStringLiteral("Κείμενο 4")));
    ASSERT_TRUE(SendZetafax(QStringLiteral("maria"), QStringLiteral("b2"), m_file, QStringLiteral("Κείμενο 5")));
    auto jobs = Jobs(kZetafaxService);
    ASSERT_EQ(5u, jobs.size());
    QString error;
    for (size_t i : {0u, 1u, 3u, 4u})
        ASSERT_TRUE(SetFaxJobStatus(jobs[i].id, kFaxFailed, error));

    CPrint2Txt::ZETAFAX_ARRAY records;
    ASSERT_EQ(0, CPrint2Txt::ZetaFaxGetFailed(CString("maria"), records));
    ASSERT_EQ(3, records.GetSize());
    EXPECT_EQ(CString("Α1"), records[0].strMsgName);
    EXPECT_EQ(CString("Κείμενο 1"), records[0].strMsgText);
    EXPECT_EQ(CString("B2"), records[1].strMsgName);
    EXPECT_EQ(CString("b2"), records[2].strMsgName);
    EXPECT_EQ(0, records[0].nData + records[0].bSelected + records[0].bDone);

    // Select the second "b2" only: the first record of that name is passed over, and each of
    // the two failed messages named so is matched to the selected record.
    records[2].bSelected = 1;
    ASSERT_EQ(0, CPrint2Txt::ZetaFaxDeleteFailed(CString("maria"), records));
    EXPECT_EQ(0, records[0].bDone);
    EXPECT_EQ(0, records[1].bDone);
    EXPECT_EQ(1, records[2].bDone);
    jobs = Jobs(kZetafaxService);
    ASSERT_EQ(3u, jobs.size());
    EXPECT_EQ(QStringLiteral(" Α1 "), jobs[0].Field(QStringLiteral("name")));
    EXPECT_EQ(QStringLiteral("C3"), jobs[1].Field(QStringLiteral("name")));

    // Resend: the failed message of maria is replaced by a new one from the logged-in user.
    CTVSession::m_strUsrEponymia = CString("Μαρία Παππά");
    ASSERT_EQ(0, CPrint2Txt::ZetaFaxResendFailed(CString("maria")));
    jobs = Jobs(kZetafaxService);
    ASSERT_EQ(3u, jobs.size());
    EXPECT_EQ(QStringLiteral("C3"), jobs[0].Field(QStringLiteral("name")));
    EXPECT_EQ(QStringLiteral("nikos"), jobs[1].owner);
    const FaxJob& resent = jobs[2];
    EXPECT_EQ(kFaxQueued, resent.status);
    EXPECT_EQ(QStringLiteral(" Α1 "), resent.Field(QStringLiteral("name")));
    EXPECT_EQ(QStringLiteral("Κείμενο 1"), resent.Field(QStringLiteral("subject")));
    EXPECT_EQ(QStringLiteral("Μαρία Παππά"), resent.Field(QStringLiteral("sender")));
    EXPECT_EQ(QStringLiteral("2101234567"), resent.Field(QStringLiteral("recipient1.fax")));
    EXPECT_EQ(QStringLiteral("Φαρμακείο Αλεξίου"), resent.Field(QStringLiteral("recipient1.name")));
    ASSERT_EQ(1, resent.documents.size());
    QFile copy(resent.documents[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("ΤΙΜΟΛΟΓΙΟ 17\r\n"), copy.readAll());

    ASSERT_EQ(0, CPrint2Txt::ZetaFaxGetFailed(CString("maria"), records));
    EXPECT_EQ(0, records.GetSize());
    tv::com::UnregisterServer(kZetafaxProgId);
    EXPECT_EQ(-1, CPrint2Txt::ZetaFaxGetFailed(CString("maria"), records));
    EXPECT_EQ(-1, CPrint2Txt::ZetaFaxDeleteFailed(CString("maria"), records));
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(FaxSendingTest, WithoutAScreenARefusedZetafaxSendIsNotTriedAgainOnNobodysWord)
{
    // A console program (no QApplication) whose Zetafax refuses every send: after the quiet
    // attempts the retry question answers No, its cautious answer, and the send ends failed.
    const tv::test::ConsoleRun run =
        tv::test::RunConsoleProgram("tv_console_questions", {QStringLiteral("fax"), m_dir.filePath(QStringLiteral("outbox")), m_file}, 30000);
    ASSERT_TRUE(run.found);
    EXPECT_TRUE(run.finished) << run.err.right(2000).toStdString();
    EXPECT_EQ(QStringLiteral("fax: 0\n"), run.out) << run.err.toStdString();
    EXPECT_EQ(1, run.err.count(QStringLiteral("answered No, its cautious answer: Αποτυχία αποστολής FAX!"))) << run.err.toStdString();
}

} // namespace
