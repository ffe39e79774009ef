// The tax-signature exchange through files, with a stand-in for the outside signing program.
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/devices/TaxSignature.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Path.h"
#include "tests/support/ConsoleProgram.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using tv::test::TempDrives;

// Plays the signing program: waits for the command file, keeps what it held, writes the answer.
class SigningProgram {
public:
    SigningProgram(TempDrives& drives, QString command, QString answer, QByteArray reply)
    {
        m_thread = std::thread([this, &drives, command, answer, reply] {
            for (int i = 0; i < 400 && !m_stop; ++i) {
                const QByteArray got = drives.Read(command);
                if (got != "<missing>") {
                    m_command = got;
                    drives.Write(answer, reply);
                    return;
                }
                QThread::msleep(10);
            }
        });
    }
    ~SigningProgram()
    {
        m_stop = true;
        m_thread.join();
    }
    QByteArray Command()
    {
        m_stop = false;
        m_thread.join();
        m_thread = std::thread([] {});
        return m_command;
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    QByteArray m_command;
};

struct TaxSignFixture : ::testing::Test {
    void SetUp() override
    {
        drives.Write(QStringLiteral("C:\\APP\\doc.txt"), "LINE 1\r\nLINE 2\r\n");
        CTVSession::m_strAppPath = CString("C:\\APP");
        tv::devices::SetTaxSignPolling({5, 20});
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            const int answer = answers.empty() ? IDNO : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        tv::devices::SetTaxSignPolling({});
    }
    BOOL Sign(const char* folder, int variant)
    {
        return CStringEx().GetTaxSignFrom(CString("C:\\APP\\doc.txt"), CString("N"), CString(folder), signature,
                                          variant);
    }
    TempDrives drives;
    CString signature = CString("unchanged");
    std::vector<CString> boxes;
    std::vector<int> answers;
};

const QByteArray Signature77(77, 'S');

} // namespace

TEST_F(TaxSignFixture, FirstVariantInTheApplicationFolder)
{
    SigningProgram program(drives, "C:\\APP\\FM\\N.TXT", "C:\\APP\\FM\\N.K77", "0\r\n" + Signature77 + "\r\n");
    EXPECT_TRUE(Sign("", 1));
    EXPECT_EQ(signature, CString(QString::fromLatin1(Signature77)));
    EXPECT_EQ(program.Command(), QByteArray("LINE 1\r\nLINE 2\r\n"));
    EXPECT_EQ(drives.Read("C:\\APP\\FM\\N.TXT"), "<missing>");
    EXPECT_EQ(drives.Read("C:\\APP\\FM\\N.K77"), "<missing>");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TaxSignFixture, SecondAndThirdVariantFiles)
{
    {
        SigningProgram program(drives, "C:\\X\\N.SAP", "C:\\X\\N.TAX", "0\r\nSIG 2\r\n");
        EXPECT_TRUE(Sign("C:\\X  ", 2));
        EXPECT_EQ(program.Command(), QByteArray("CHCK\r\nLINE 1\r\nLINE 2\r\n"));
        EXPECT_EQ(signature, CString("SIG 2"));
    }
    SigningProgram program(drives, "C:\\X\\Commands\\COMMAND.N", "C:\\X\\Answers\\ANSWER.N",
                           "0\r\nignored\r\nA\r\nB\r\nC\r\nD\r\nE\r\nF\r\n");
    EXPECT_TRUE(Sign("C:\\X\\", 3));
    EXPECT_EQ(program.Command(), QByteArray("I\r\nN.DAT\r\n"));
    EXPECT_EQ(drives.Read("C:\\X\\Commands\\N.DAT"), QByteArray("LINE 1\r\nLINE 2\r\n"));
    EXPECT_EQ(signature, CString("A B C D E"));
}

TEST_F(TaxSignFixture, StaleAnswerWithoutErrorIsUsedWithoutCommand)
{
    drives.Write("C:\\APP\\FM\\N.K77", "SIGNED TEXT\r\n");
    EXPECT_TRUE(Sign("", 1));
    EXPECT_EQ(signature, CString("SIGNED TEXT"));
    EXPECT_EQ(drives.Read("C:\\APP\\FM\\N.TXT"), "<missing>");
    EXPECT_EQ(drives.Read("C:\\APP\\FM\\N.K77"), "<missing>");
}

TEST_F(TaxSignFixture, ErrorAnswerAsksWhetherToCancel)
{
    struct Case {
        int choice;
        BOOL result;
    } cases[] = {{IDYES, FALSE}, {IDNO, TRUE}};
    for (const Case& c : cases) {
        boxes.clear();
        answers = {c.choice};
        SigningProgram program(drives, "C:\\APP\\FM\\N.TXT", "C:\\APP\\FM\\N.K77", "device #Error 12\r\n");
        EXPECT_EQ(Sign("", 1), c.result);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], CString("Δεν έγινε σήμανση του παρ/κού.\nΜήνυμα λάθους: [device #Error 12]\n"
                                    "Θέλετε την ακύρωση εκτύπωσης;"));
        EXPECT_EQ(signature, CString("unchanged"));
        EXPECT_EQ(drives.Read("C:\\APP\\FM\\N.TXT"), "<missing>");
    }
}

TEST_F(TaxSignFixture, NoAnswerAsksTheUser)
{
    answers = {IDRETRY, IDCANCEL, IDNO, IDCANCEL, IDYES};
    EXPECT_FALSE(Sign("", 1));
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0], CString("Δεν έγινε σήμανση του παρ/κού.\nΚάντε έλεγχο στη συσκευή."));
    EXPECT_EQ(boxes[2], CString("Δεν έγινε σήμανση του παρ/κού.\nΕπιμένετε στην ακύρωση εκτύπωσης;"));
    EXPECT_EQ(drives.Read("C:\\APP\\FM\\N.TXT"), "<missing>");
}

TEST_F(TaxSignFixture, OtherVariantsAndMissingName)
{
    EXPECT_TRUE(Sign("", 4));
    EXPECT_EQ(signature, CString("unchanged"));
    EXPECT_FALSE(CStringEx().GetTaxSignFrom(CString("C:\\APP\\doc.txt"), CString(), CString(), signature, 1));
}

TEST(TaxSignWithoutAScreen, AnAnswerThatNeverComesEndsThePrintingWithoutAskingAgain)
{
    // A console program (no QApplication): nobody checks the device, so the Retry/Cancel
    // question answers Cancel and the wait ends with the printing given up and its command
    // file gone, instead of asking again for ever.
    QTemporaryDir folder;
    const tv::test::ConsoleRun run = tv::test::RunConsoleProgram("tv_console_questions", {QStringLiteral("taxsign"), folder.path()}, 30000);
    ASSERT_TRUE(run.found);
    EXPECT_TRUE(run.finished) << run.err.right(2000).toStdString();
    EXPECT_EQ(QStringLiteral("taxsign: 0\n"), run.out) << run.err.toStdString();
    EXPECT_EQ(1, run.err.count(QStringLiteral("answered Cancel, its cautious answer: Δεν έγινε σήμανση"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("N.TXT"))));
}
