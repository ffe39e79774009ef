// Dial-up: the dial-up object against the scripted back-end (every outcome, an entry already
// up, a dial after a failed one) and the wizard's phonebook entry as golden files.
#include "ProtocolTestSupport.h"

#include "orderdialer/DialUp.h"
#include "orderdialer/DialUpSetupDlg.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinThread.h"
#include "platform/ras/Ras.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

using odtest::ExpectGolden;

namespace {

// Gives each test its own phonebook folder and device list through environment variables that the
// RAS layer reads. The folder is only named here, not created, so a test can prove that nothing
// was written by checking that it does not exist.
class DialUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        peers = drives.Root() + QStringLiteral("/peers");
        qputenv("TV_RAS_PEERS", peers.toUtf8());
        qputenv("TV_RAS_DEVICES", "/dev/ttyUSB0,/dev/ttyS1");
    }
    void TearDown() override
    {
        // The script, the responder and the variables belong to the whole process and would
        // otherwise leak into the next test.
        tv::ras::SetScript({}, false);
        // RecordBoxes installs a responder that captures this fixture, so it must be gone before
        // the fixture is destroyed.
        tv::SetMessageBoxResponder({});
        for (const char* name : {"TV_RAS_PEERS", "TV_RAS_DEVICES", "TV_RAS_ACTIVE"})
            qunsetenv(name);
    }
    // Message boxes are answered with OK and their texts kept in `boxes`.
    void RecordBoxes()
    {
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& box) {
            boxes << box.text.qt();
            return IDOK;
        });
    }
    QByteArray ReadPeer(const QString& name) const
    {
        QFile f(peers + QStringLiteral("/") + name);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    tv::test::TempDrives drives;
    QString peers;
    QStringList boxes;
};

// Dials and polls as the main dialog does; the states seen and the error recorded.
struct DialResult {
    // One entry for each GetState call, repeats included, so the list also shows how many polls
    // the dial took.
    QStringList states;
    DWORD error = 0;
    BOOL connected = FALSE;
};

// Dials once, then polls at most ten times. The loop ends on a refused dial, on an error recorded
// by the callback, or when GetState reports that the dial is over.
DialResult DialAndWatch(CRasDialUp& dialUp, const CString& entry)
{
    DialResult result;
    // The recorded error is static, shared by all CRasDialUp objects. Left uncleared, an earlier
    // failure would end this dial at its first poll.
    CRasDialUp::ClearDialError();
    result.error = dialUp.Dial(entry, &CRasDialUp::RecordDialError, CString("user"), CString("pwd"));
    for (int i = 0; i < 10 && !result.error; ++i) {
        // The error is looked at before the state. For a busy line the first pass may still see 0
        // and note "Dialing"; the next pass sees ERROR_LINE_BUSY and stops, leaving one state.
        result.error = CRasDialUp::DialError();
        if (result.error)
            break;
        CString state;
        const int done = dialUp.GetState(&state, &result.connected);
        result.states << state.qt();
        // A nonzero result means finished, not connected: "drop" ends here too, with error 0, and
        // only result.connected tells the two apart.
        if (done)
            break;
    }
    return result;
}

// Runs one fresh CRasDialUp per outcome and ends each with a hang-up, so no connection is left for
// the next case.
TEST_F(DialUpTest, EveryScriptedOutcomeEndsTheDialAsTheDialogExpects)
{
    struct Case {
        const char* outcome;
        DWORD error;
        BOOL connected;
        const char* states;
    };
    // For "connect", the first address is the one read back as Address(0) and the second as
    // Address(1).
    const Case cases[] = {
        {"connect:10.0.0.2:10.0.0.1", 0, TRUE, "Dialing,Dialing,Connected"},
        {"busy", ERROR_LINE_BUSY, FALSE, "Dialing"},
        {"noanswer", ERROR_NO_ANSWER, FALSE, "Dialing"},
        {"nocarrier", ERROR_NO_CARRIER, FALSE, "Dialing"},
        {"auth", ERROR_AUTHENTICATION_FAILURE, FALSE, "Dialing"},
        {"drop", 0, FALSE, "Dialing,Disconnected"},
        // A dial that never ends stays in dialling for as long as it is watched.
        {"hang", 0, FALSE, "Dialing,Dialing,Dialing,Dialing,Dialing,Dialing,Dialing,Dialing,Dialing,Dialing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        tv::ras::SetScript({QString::fromLatin1(c.outcome)});
        CRasDialUp dialUp;
        const DialResult r = DialAndWatch(dialUp, CString("SUPPLIER"));
        if (c.error) {
            // The callback recorded the error while the dial was in progress.
            EXPECT_TRUE(r.states.isEmpty() || r.states.join(u',') == QLatin1String(c.states));
            EXPECT_EQ(CRasDialUp::DialError(), c.error);
        } else {
            EXPECT_EQ(r.states.join(u','), QString::fromLatin1(c.states));
            EXPECT_EQ(r.error, 0u);
        }
        EXPECT_EQ(r.connected, c.connected);
        if (c.connected) {
            // The lower-case name shows that a connection is found whatever the case of its entry
            // name.
            EXPECT_EQ(dialUp.Address(0, CString("supplier")), CString("10.0.0.2"));
            EXPECT_EQ(dialUp.Address(1, CString("SUPPLIER")), CString("10.0.0.1"));
        }
        // Hanging up succeeds after failed and dropped dials as well, as long as this object has
        // dialled. Compare the idle object in ErrorsHaveTextsAndBadEntriesAreRefused, which gets
        // FALSE.
        EXPECT_EQ(dialUp.HangUp(CString("SUPPLIER")), TRUE);
        EXPECT_FALSE(dialUp.FindConnection(CString("SUPPLIER"), nullptr));
    }
}

TEST_F(DialUpTest, ADialAfterAFailedOneIsJudgedByItsOwnOutcome)
{
    // Outcomes are used up in order, one per dial: the first object gets "busy", the second
    // "connect".
    tv::ras::SetScript({QStringLiteral("busy"), QStringLiteral("connect")});
    CRasDialUp first;
    DialAndWatch(first, CString("SUPPLIER"));
    EXPECT_EQ(CRasDialUp::DialError(), ERROR_LINE_BUSY);
    first.HangUp(CString("SUPPLIER"));
    CRasDialUp second;
    const DialResult r = DialAndWatch(second, CString("SUPPLIER"));
    // ERROR_LINE_BUSY was still recorded when the second dial began; it is DialAndWatch's clearing
    // that keeps it out of this result.
    EXPECT_EQ(r.error, 0u);
    EXPECT_TRUE(r.connected);
    second.HangUp(CString("SUPPLIER"));
}

TEST_F(DialUpTest, ErrorsHaveTextsAndBadEntriesAreRefused)
{
    EXPECT_EQ(CRasDialUp::ErrorText(ERROR_LINE_BUSY, 0), CString("The phone line is busy."));
    // The second argument is the extended code. It is appended only when it is not zero: 12 adds a
    // sentence, while 0 above adds nothing.
    EXPECT_EQ(CRasDialUp::ErrorText(ERROR_NO_ANSWER, 12), CString("There was no answer. Extended Error Code: 12"));
    EXPECT_EQ(CRasDialUp::ErrorText(4711, 0), CString("Fail to get error string"));
    tv::ras::SetScript({QStringLiteral("connect")});
    CRasDialUp dialUp;
    // The script would let any dial connect, so this error can only come from the check of the
    // name, made before an outcome is used.
    EXPECT_EQ(dialUp.Dial(CString("../etc"), &CRasDialUp::RecordDialError, CString(), CString()),
              ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    // 300 characters exceed the user-name field of the RAS dial parameters; the name is refused
    // rather than cut short.
    EXPECT_EQ(dialUp.Dial(CString("SUPPLIER"), &CRasDialUp::RecordDialError, CString(QString(300, u'x')), CString()),
              ERROR_INVALID_SIZE);
    CRasDialUp idle; // never dialled, and no connection of that name is up
    EXPECT_FALSE(idle.HangUp(CString("NOTHING")));
}

TEST_F(DialUpTest, PppdIsCalledWithAnArgumentListAndItsExitCodesBecomeRasErrors)
{
    // Each word is a separate argument, with no shell in between. The options file is the seventh,
    // a position the fake pppd in PppdTest relies on.
    EXPECT_EQ(tv::ras::PppdArguments(QStringLiteral("SUPPLIER"), QStringLiteral("/tmp/x/options")),
              (QStringList{QStringLiteral("call"), QStringLiteral("SUPPLIER"), QStringLiteral("linkname"),
                           QStringLiteral("SUPPLIER"), QStringLiteral("nodetach"), QStringLiteral("file"),
                           QStringLiteral("/tmp/x/options")}));
    const std::pair<int, DWORD> codes[] = {{8, ERROR_NO_ANSWER}, {16, ERROR_PORT_DISCONNECTED},
                                           {19, ERROR_AUTHENTICATION_FAILURE}, {5, ERROR_USER_DISCONNECTION},
                                           {7, ERROR_PORT_NOT_AVAILABLE}, {1, ERROR_HARDWARE_FAILURE}};
    for (const auto& [code, error] : codes)
        EXPECT_EQ(tv::ras::ErrorOfPppdExit(code), error) << code;
}

TEST_F(DialUpTest, TheWizardWritesThePeersFileTheChatScriptAndProtectedDialParameters)
{
    RecordBoxes();
    CDialUpSetupDlg wizard;
    ASSERT_TRUE(wizard.Create(CDialUpSetupDlg::IDD));
    // Without a name nothing is written.
    wizard.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Εισάγετε το Όνομα Σύνδεσης!")});
    // The name is checked before the folder is created, otherwise an empty folder would be left
    // behind.
    EXPECT_FALSE(QDir(peers).exists());

    wizard.SetDlgItemText(IDC_WIZ_ENTRYNAME, CString("ΠΡΟΜΗΘΕΥΤΗΣ"));
    wizard.Page(0).SetDlgItemText(IDC_WIZ_USER, CString("farm01"));
    wizard.Page(0).SetDlgItemText(IDC_WIZ_PASSWORD, CString("μυστικό"));
    wizard.Page(0).CheckDlgButton(IDC_WIZ_SAVEPWD, BST_CHECKED);
    wizard.Page(1).CheckDlgButton(IDC_WIZ_USE_COUNTRY, BST_CHECKED);
    wizard.Page(1).SetDlgItemText(IDC_WIZ_AREA, CString("210"));
    wizard.Page(1).SetDlgItemText(IDC_WIZ_PHONE, CString("555-1234"));
    wizard.Page(3).SetDlgItemText(IDC_WIZ_DNS, CString("10.0.0.53")); // box not ticked: address still taken
    wizard.Page(4).CheckDlgButton(IDC_WIZ_OPT_GATEWAY, BST_CHECKED);
    wizard.Page(4).CheckDlgButton(IDC_WIZ_OPT_SWCOMP, BST_CHECKED);
    CString country;
    wizard.Page(1).GetDlgItem(IDC_WIZ_COUNTRY)->GetWindowText(country);
    EXPECT_EQ(country, CString("Greece (30)"));
    // TakeValues reads the controls of every page into one structure, and BuildEntry turns that
    // into a RASENTRY without writing anything, so the flags can be checked before OK is pressed.
    const CDialUpEntryData data = wizard.TakeValues();
    const RASENTRY entry = CDialUpRasEntry::BuildEntry(data, 30, 30);
    // Compared for equality, so three ticked boxes must give exactly three flags. The DNS address
    // typed without its box adds no flag, though its numbers are still taken over.
    EXPECT_EQ(entry.dwfOptions, RASEO_UseCountryAndAreaCodes | RASEO_RemoteDefaultGateway | RASEO_SwCompression);
    EXPECT_EQ(entry.ipaddrDns.a, 10);
    EXPECT_EQ(entry.ipaddrDns.d, 53);

    wizard.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(boxes.last(), QStringLiteral("Η νέα Σύνδεση δημιουργήθηκε επιτυχώς."));
    EXPECT_EQ(wizard.m_strNewEntry, CString("ΠΡΟΜΗΘΕΥΤΗΣ"));
    QByteArray peersFile = ReadPeer(QStringLiteral("ΠΡΟΜΗΘΕΥΤΗΣ"));
    // The temporary folder's path changes from run to run and would never match the golden file.
    peersFile.replace(peers.toUtf8(), "<peers>");
    ExpectGolden(QStringLiteral("wizard_peers"), peersFile);
    ExpectGolden(QStringLiteral("wizard_entry.chat"), ReadPeer(QStringLiteral("ΠΡΟΜΗΘΕΥΤΗΣ.chat")));
    const QByteArray dial = ReadPeer(QStringLiteral("ΠΡΟΜΗΘΕΥΤΗΣ.dial"));
    // The password must be stored in its protected form; the next check makes sure its plain UTF-8
    // bytes appear nowhere in the file.
    EXPECT_TRUE(dial.startsWith("user=farm01\npassword=ENC1:")) << dial.constData();
    EXPECT_FALSE(dial.contains(QStringLiteral("μυστικό").toUtf8()));
    // The mask leaves the read bits of group and others, and both must be clear.
    EXPECT_EQ(QFile(peers + QStringLiteral("/ΠΡΟΜΗΘΕΥΤΗΣ.dial")).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    wizard.DestroyWindow();

    DWORD bytes = 0;
    DWORD count = 0;
    // A null buffer asks for the count alone. The wizard wrote three files for the entry, yet it
    // counts as one.
    RasEnumEntries(nullptr, nullptr, nullptr, &bytes, &count);
    EXPECT_EQ(count, 1u);
}

// The names of the phonebook, as the settings page reads them.
QStringList EntryNames()
{
    DWORD bytes = 0;
    DWORD count = 0;
    // The first call only learns the size. With entries present it fails with
    // ERROR_BUFFER_TOO_SMALL and fills in bytes and count; any other result is taken as an empty
    // phonebook.
    if (RasEnumEntries(nullptr, nullptr, nullptr, &bytes, &count) != ERROR_BUFFER_TOO_SMALL)
        return {};
    std::vector<RASENTRYNAME> entries(count);
    // The marker keeps a failed second call from looking like an empty phonebook.
    if (RasEnumEntries(nullptr, nullptr, entries.data(), &bytes, &count) != 0)
        return {QStringLiteral("<failed>")};
    QStringList names;
    for (const RASENTRYNAME& e : entries)
        names << QString::fromUtf16(e.szEntryName);
    return names;
}

TEST_F(DialUpTest, TheWizardRefusesUnsafeEntryNamesAndListsEveryEntryItWrote)
{
    RecordBoxes();
    CDialUpSetupDlg wizard;
    ASSERT_TRUE(wizard.Create(CDialUpSetupDlg::IDD));
    // An entry name becomes a file name, a pppd argument and part of a shell line, and each sample
    // breaks one of these uses. "Office.chat", for instance, is the file name of the chat script
    // belonging to an entry "Office", and "-Office" reads like an option.
    for (const char* name : {"Office'; touch ran; echo '", ":res", "../peers", "Office.chat", "x$(id)", " Office",
                             "Office.", "-Office", "CON"}) {
        boxes.clear();
        wizard.SetDlgItemText(IDC_WIZ_ENTRYNAME, CString(name));
        wizard.SendMessage(WM_COMMAND, IDOK, 0);
        // An ASSERT, because boxes[0] is read next and would be out of range if no box had come
        // up.
        ASSERT_EQ(boxes.size(), 1) << name;
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Μη αποδεκτό Όνομα Σύνδεσης!"))) << name;
        EXPECT_TRUE(wizard.m_strNewEntry.IsEmpty()) << name;
    }
    EXPECT_FALSE(QDir(peers).exists());

    // A name with a point, one in Greek with a blank: written, and both listed.
    for (const char* name : {"office.v2", "Γραφείο 2"}) {
        boxes.clear();
        wizard.SetDlgItemText(IDC_WIZ_ENTRYNAME, CString(name));
        wizard.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Η νέα Σύνδεση δημιουργήθηκε επιτυχώς.")}) << name;
    }
    wizard.DestroyWindow();
    // The point in "office.v2" does not hide it, while the .chat and .dial files beside the
    // entries are not listed.
    EXPECT_EQ(EntryNames(), (QStringList{QStringLiteral("office.v2"), QStringLiteral("Γραφείο 2")}));
    // Two entries with three files each: the peers file, the chat script and the dial parameters.
    // The nine refused names added none.
    EXPECT_EQ(QDir(peers).entryList(QDir::Files, QDir::Name).size(), 6);
    // The platform refuses such names whoever asks.
    RASENTRY entry;
    // Calls the RAS layer directly, without the wizard, to show that the rule holds there as well.
    EXPECT_EQ(RasSetEntryProperties(nullptr, u":res", &entry, sizeof entry, nullptr, 0), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    tv::ras::SetScript({QStringLiteral("connect")});
    CRasDialUp dialUp;
    EXPECT_EQ(dialUp.Dial(CString("Office'; touch ran; echo '"), &CRasDialUp::RecordDialError, CString(), CString()),
              ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

// A pppd word as pppd reads it: quotes removed, backslash escapes (three octal digits or
// the character itself) resolved. Empty when the word is not one quoted word.
QByteArray ReadPppdWord(const QByteArray& word)
{
    // The size test comes first, since a lone quote would pass as both the opening and the closing
    // one.
    if (word.size() < 2 || !word.startsWith('"') || !word.endsWith('"'))
        return {};
    QByteArray out;
    for (qsizetype i = 1; i < word.size() - 1; ++i) {
        // A bare quote inside would end the word early, so the text is more than one word.
        if (word[i] == '"')
            return {};
        if (word[i] != '\\') {
            out += word[i];
        } else if (word[i + 1] >= '0' && word[i + 1] <= '7') {
            // Three octal digits make one byte: \101 gives 65, the letter A. Values above 127 stay
            // raw bytes, so UTF-8 text survives.
            out += static_cast<char>(word.mid(i + 1, 3).toInt(nullptr, 8));
            // Moves to the last digit; the loop's own step then goes past it.
            i += 3;
        } else {
            out += word[++i];
        }
    }
    return out;
}

TEST_F(DialUpTest, PeersFileQuotesTheDeviceAndTheShellLineWhateverTheFolderHolds)
{
    // A peers folder whose path holds an apostrophe, a command substitution and a quote.
    peers = drives.Root() + QStringLiteral("/it's $(touch ran) \"peers\"");
    // SetUp has already set the variable to the plain folder, so it must be set again after peers
    // changes.
    qputenv("TV_RAS_PEERS", peers.toUtf8());
    RASENTRY entry;
    const QString device = QStringLiteral("/dev/tty S0");
    std::copy(device.utf16(), device.utf16() + device.size(), entry.szDeviceName);
    const QList<QByteArray> lines = tv::ras::PeersFileText(QStringLiteral("Office 2"), entry).split('\n');
    ASSERT_GE(lines.size(), 2);
    // The blank in the device name would split it into two words for pppd, hence the quotes around
    // it.
    EXPECT_EQ(lines[1], QByteArray("\"/dev/tty S0\""));
    EXPECT_EQ(ReadPppdWord(lines[1]), device.toUtf8());
    QByteArray connect;
    for (const QByteArray& line : lines)
        if (line.startsWith("connect "))
            connect = ReadPppdWord(line.mid(8));
    ASSERT_TRUE(connect.startsWith("/usr/sbin/chat -v -f ")) << connect.constData();

    // What /bin/sh makes of the line: chat's three arguments, the script's path as one.
    QProcess shell;
    // If the shell ran the substitution in the folder's name, "touch ran" would create the file
    // here, where the last check of it looks.
    shell.setWorkingDirectory(drives.Root());
    // Dropping 14 characters removes "/usr/sbin/chat", and printf takes its place. It prints each
    // argument on its own line, so a path split at a blank would show up as extra lines.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8("printf '%s\\n'" + connect.mid(14))});
    ASSERT_TRUE(shell.waitForFinished(5000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()),
              QStringLiteral("-v\n-f\n") + peers + QStringLiteral("/Office 2.chat\n"));
    EXPECT_FALSE(QFile::exists(drives.Root() + QStringLiteral("/ran")));

    // A relative folder, also one Qt would read as a resource, is a folder of the current one.
    qputenv("TV_RAS_PEERS", ":peers");
    EXPECT_EQ(tv::ras::PeersFolder(), QDir::currentPath() + QStringLiteral("/:peers"));
}

} // namespace

namespace {

// pppd played by a script: it records its arguments and whether the options file was private,
// then either brings the link up and waits to be ended, or fails with an exit code.
class PppdTest : public DialUpTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it sets peers, which the lines below build on.
        DialUpTest::SetUp();
        // With no scripted outcomes, a dial starts the program named by TV_RAS_PPPD.
        tv::ras::SetScript({}, false);
        QDir().mkpath(peers);
        // An empty file is enough for the entry to exist in the phonebook; without it, Dial
        // refuses the name before pppd starts.
        QFile entry(peers + QStringLiteral("/SUPPLIER"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.close();
        fake = drives.Root() + QStringLiteral("/pppd");
        qputenv("TV_RAS_PPPD", fake.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("TV_RAS_PPPD");
        DialUpTest::TearDown();
    }
    void WriteFake(const QByteArray& body)
    {
        QFile script(fake);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "log=\"$(dirname \"$0\")/pppd.log\"\n"
                     "echo \"$@\" > \"$log\"\n"
                     "eval options=\\${7}\n"
                     "stat -c %a \"$options\" >> \"$log\"\n"
                     "cat \"$options\" >> \"$log\"\n" + body);
        script.close();
        // The script is started as a program of its own, so it needs the execute bit besides read
        // and write.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QByteArray Log() const
    {
        QFile f(drives.Root() + QStringLiteral("/pppd.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Polls the state every 50 ms until the dial has an outcome (at most 10 s).
    static int Watch(CRasDialUp& dialUp, BOOL* connected)
    {
        // 200 rounds of 50 ms make the 10 seconds; 0 is returned when they pass without an
        // outcome.
        for (int i = 0; i < 200; ++i) {
            if (dialUp.GetState(nullptr, connected))
                return 1;
            // The condition is never true, so the full 50 ms pass while messages are still
            // handled.
            tv::WaitWithMessageLoop([] { return false; }, 50);
        }
        return 0;
    }

    QString fake;
};

TEST_F(PppdTest, TheLinkComesUpFromPppdsOwnReportAndHangingUpEndsIt)
{
    // Plays the messages the link state and both addresses are read from. The exec puts sleep in
    // the shell's place, so ending the started process ends the sleep too, with no child left
    // over.
    WriteFake("echo 'Using interface ppp0'\n"
              "echo 'Connect: ppp0 <--> /dev/ttyUSB0'\n"
              "echo 'local  IP address 10.1.1.2'\n"
              "echo 'remote IP address 10.1.1.1'\n"
              "exec sleep 30\n");
    CRasDialUp dialUp;
    CRasDialUp::ClearDialError();
    // The quotes and Greek letters test the escaping in the options file: the log must show \" for
    // each quote and the letters as plain UTF-8.
    ASSERT_EQ(dialUp.Dial(CString("SUPPLIER"), &CRasDialUp::RecordDialError, CString("farm01"), CString("μυστικό \"1\"")), 0u);
    BOOL connected = FALSE;
    ASSERT_EQ(Watch(dialUp, &connected), 1);
    EXPECT_TRUE(connected);
    EXPECT_EQ(dialUp.Address(0, CString("SUPPLIER")), CString("10.1.1.2"));
    EXPECT_EQ(dialUp.Address(1, CString("SUPPLIER")), CString("10.1.1.1"));
    // The arguments, the options file readable by the user alone, the password only in it.
    const QList<QByteArray> log = Log().split('\n');
    // The checks below read up to index 3, so fewer lines must stop the test here.
    ASSERT_GE(log.size(), 4);
    EXPECT_TRUE(log.at(0).startsWith("call SUPPLIER linkname SUPPLIER nodetach file /")) << log.at(0).constData();
    EXPECT_EQ(log.at(1), QByteArray("600"));
    EXPECT_EQ(log.at(2), QByteArray("user \"farm01\""));
    EXPECT_EQ(log.at(3), QStringLiteral("password \"μυστικό \\\"1\\\"\"").toUtf8());
    // The options file exists only while pppd starts.
    const QByteArray options = log.at(0).mid(log.at(0).indexOf(" file ") + 6);
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(options))) << options.constData();
    EXPECT_TRUE(dialUp.HangUp(CString("SUPPLIER")));
    EXPECT_FALSE(dialUp.FindConnection(CString("SUPPLIER"), nullptr));
}

TEST_F(PppdTest, PppdsExitCodeBecomesTheDialsError)
{
    WriteFake("exit 8\n");
    CRasDialUp dialUp;
    CRasDialUp::ClearDialError();
    // Dial returns 0 because pppd did start; its exit code arrives later through the callback and
    // is read with DialError.
    ASSERT_EQ(dialUp.Dial(CString("SUPPLIER"), &CRasDialUp::RecordDialError, CString(), CString()), 0u);
    // Starts as TRUE so that the check below proves GetState wrote FALSE.
    BOOL connected = TRUE;
    ASSERT_EQ(Watch(dialUp, &connected), 1);
    EXPECT_FALSE(connected);
    EXPECT_EQ(CRasDialUp::DialError(), ERROR_NO_ANSWER);
    dialUp.HangUp(CString("SUPPLIER"));
    // An entry that is not in the phonebook is refused before pppd runs.
    CRasDialUp other;
    // Here the error is Dial's own return value, not one recorded by the callback, since no
    // process was started.
    EXPECT_EQ(other.Dial(CString("OTHER"), &CRasDialUp::RecordDialError, CString(), CString()),
              ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

} // namespace
