// The path layer: drive mapping, case-insensitive lookup (Greek included), "..", ports and the
// reverse mapping.
#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Gives each test its own temporary tree, with C mapped to its "c" folder and the data root beside
// it. The files on disk have mixed-case names, so a path typed in another case shows whether the
// lookup found the real spelling.
class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against an empty
        // root.
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        // Has to come before the two set calls below, so that they start from a cleared state
        // instead of being cleared themselves.
        tv::ResetPathOverrides();
        tv::SetDataRoot(m_root + "/data");
        QDir().mkpath(m_root + "/c/Data/Παραγγελίες");
        // Exists on disk but is mapped to no drive here; the drive test reaches it through an
        // environment variable.
        QDir().mkpath(m_root + "/d");
        Touch(m_root + "/c/Data/Orders.txt");
        Touch(m_root + "/c/Data/Παραγγελίες/Αρχείο.txt");
        tv::SetDriveRoot('C', m_root + "/c");
    }
    void TearDown() override { tv::ResetPathOverrides(); }
    // Returns void because ASSERT_TRUE needs that. The QFile destructor closes the new, empty
    // file.
    static void Touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Deletes the whole tree when the fixture is destroyed, after TearDown.
    QTemporaryDir m_dir;
    QString m_root;
};

TEST_F(PathTest, ResolvesWindowsPathsToExistingSpelling)
{
    // Parts that exist take their spelling from disk; from the first part not found on, the typed
    // spelling stays, as in "/Data/NEW/Sub/x.txt". A ".." at the root goes no higher, and trailing
    // dots, spaces and separators are dropped.
    const struct {
        const char* in;
        const char* out; // relative to the C root
    } cases[] = {
        {"C:\\Data\\Orders.txt", "/Data/Orders.txt"},
        {"c:\\DATA\\ORDERS.TXT", "/Data/Orders.txt"},
        {"C:/data/orders.txt", "/Data/Orders.txt"},
        {"C:\\DATA\\ΠΑΡΑΓΓΕΛΊΕΣ\\αρχείο.TXT", "/Data/Παραγγελίες/Αρχείο.txt"},
        {"C:\\DATA\\ΠΑΡΑΓΓΕΛΙΕΣ\\ΑΡΧΕΙΟ.TXT", "/Data/ΠΑΡΑΓΓΕΛΙΕΣ/ΑΡΧΕΙΟ.TXT"}, // no accent folding
        {"C:\\Data\\..\\Data\\.\\Orders.txt", "/Data/Orders.txt"},
        {"C:\\..\\..\\Data", "/Data"},
        {"C:\\Data\\\\", "/Data"},
        {"C:\\data\\New File.txt", "/Data/New File.txt"},
        {"C:\\DATA\\NEW\\Sub\\x.txt", "/Data/NEW/Sub/x.txt"},
        {"C:\\Data\\Orders.txt.  ", "/Data/Orders.txt"},
        {"C:", ""},
        {"C:\\", ""},
    };
    for (const auto& c : cases) {
        const tv::ResolvedPath r = tv::ResolvePath(QString::fromUtf8(c.in));
        ASSERT_TRUE(r.ok()) << c.in;
        QString expected = m_root + "/c" + QString::fromUtf8(c.out);
        EXPECT_EQ(r.native, expected) << c.in;
    }
}

TEST_F(PathTest, DriveRootsFromApiEnvironmentAndDefault)
{
    // With neither a mapping nor a variable, a drive falls back to a folder under the data root
    // named by its lower-case letter.
    EXPECT_EQ(tv::NativePath("D:\\x.txt"), m_root + "/data/drives/d/x.txt");
    EXPECT_FALSE(QFileInfo(m_root + "/data/drives/d").exists()); // only C is created on use
    // An empty root removes the mapping, so C falls back to its default folder, and resolving a
    // path on it creates that folder.
    tv::SetDriveRoot('C', QString());
    EXPECT_EQ(tv::NativePath("c:\\x.txt"), m_root + "/data/drives/c/x.txt");
    EXPECT_TRUE(QFileInfo(m_root + "/data/drives/c").isDir());
    tv::SetDriveRoot('C', m_root + "/c");

    // The variable ranks between the two other sources: it beats the default folder but loses to
    // SetDriveRoot, and it counts again once that mapping is removed. Drive letters work in either
    // case.
    qputenv("TV_DRIVE_D", (m_root + "/d").toUtf8());
    EXPECT_EQ(tv::NativePath("D:\\x.txt"), m_root + "/d/x.txt");
    tv::SetDriveRoot('d', m_root + "/c");
    EXPECT_EQ(tv::NativePath("d:\\DATA"), m_root + "/c/Data");
    tv::SetDriveRoot('D', QString());
    EXPECT_EQ(tv::NativePath("D:\\x.txt"), m_root + "/d/x.txt");
    // The environment belongs to the process, so a variable left set would redirect D in later
    // tests.
    qunsetenv("TV_DRIVE_D");

    EXPECT_EQ(tv::NativePath("Z:\\tmp"), QString("/tmp"));
}

TEST_F(PathTest, RelativeAndRootRelativeFollowTheCurrentFolder)
{
    // The current folder is shared by the whole process and is about to point into a tree that is
    // deleted after the test, so it has to be put back.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_root + "/c/Data"));
    EXPECT_EQ(tv::NativePath("orders.TXT"), m_root + "/c/Data/Orders.txt");
    EXPECT_EQ(tv::NativePath("..\\data\\orders.txt"), m_root + "/c/Data/Orders.txt");
    // A path with a leading backslash but no drive starts at the root of the drive that holds the
    // current folder, here C.
    EXPECT_EQ(tv::NativePath("\\Data"), m_root + "/c/Data");
    // Without a backslash after the colon the path is relative to the current folder, not to the
    // drive root.
    EXPECT_EQ(tv::NativePath("C:orders.txt"), m_root + "/c/Data/Orders.txt");
    QDir::setCurrent(saved);
}

TEST_F(PathTest, RefusesBadPaths)
{
    const struct {
        const char* in;
        DWORD error;
    } cases[] = {
        {"", ERROR_PATH_NOT_FOUND},
        {"\\\\server\\share\\x.txt", ERROR_BAD_NETPATH},
        {"C:\\Data\\a<b.txt", ERROR_INVALID_NAME},
        {"C:\\Data\\a|b", ERROR_INVALID_NAME},
        {"C:\\Data\\what?.txt", ERROR_INVALID_NAME},
        {"C:\\Data\\x:y", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        // Several rows expect the same code, so a value left by the row before could hide a call
        // that sets none.
        SetLastError(0);
        EXPECT_EQ(tv::NativePath(QString::fromUtf8(c.in)), QString()) << c.in;
        EXPECT_EQ(GetLastError(), c.error) << c.in;
    }
}

TEST_F(PathTest, PortsMapToTargets)
{
    const QString lpt = m_root + "/data/ports/LPT1";
    // A trailing colon, the device prefix, the alias PRN and lower case all lead to the one name
    // LPT1. The prefix form must not be taken for a network path, which is refused.
    for (const char* name : {"LPT1", "lpt1:", "PRN", "\\\\.\\LPT1"}) {
        const tv::ResolvedPath r = tv::ResolvePath(name);
        EXPECT_EQ(r.port, QString("LPT1")) << name;
        EXPECT_EQ(r.native, lpt) << name;
    }
    // Set with a colon and in capitals, read back without a colon in lower case: both spellings
    // have to reach the same entry.
    tv::SetPortTarget("COM2:", m_root + "/com2");
    EXPECT_EQ(tv::NativePath("com2"), m_root + "/com2");
    qputenv("TV_PORT_COM3", "/dev/ttyS9");
    EXPECT_EQ(tv::NativePath("COM3:"), QString("/dev/ttyS9"));
    // Must happen before the loop below, which expects COM3 to have no target.
    qunsetenv("TV_PORT_COM3");
    // A serial port without a setting is a port the machine lacks, never a file of the data
    // folder (which the serial layer would take for the port's device).
    for (const char* name : {"COM3", "aux", "\\\\.\\COM4"}) {
        // ResolvePath reports the failure in its result, while NativePath returns an empty string
        // and sets the last error; both ways are checked.
        const tv::ResolvedPath r = tv::ResolvePath(name);
        EXPECT_EQ(r.error, DWORD(ERROR_FILE_NOT_FOUND)) << name;
        EXPECT_TRUE(r.native.isEmpty()) << name;
        SetLastError(0);
        EXPECT_EQ(tv::NativePath(name), QString()) << name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND)) << name;
        // A port still has a Windows name without a target, since WindowsPath needs no device
        // behind it.
        EXPECT_EQ(tv::WindowsPath(name), tv::PortName(name) + ":") << name;
    }
    EXPECT_FALSE(QFileInfo::exists(m_root + "/data/ports/COM3"));
    const tv::ResolvedPath nul = tv::ResolvePath("NUL");
    EXPECT_TRUE(nul.discard);
    EXPECT_EQ(nul.native, QString("/dev/null"));
    // A port number has one digit, and a port name must be the whole text: as a file name inside a
    // folder path it does not count.
    EXPECT_EQ(tv::PortName("LPT10"), QString());
    EXPECT_EQ(tv::PortName("C:\\LPT1.txt"), QString());
}

TEST_F(PathTest, ReverseMappingGivesWindowsForms)
{
    EXPECT_EQ(tv::WindowsPath(m_root + "/c/Data/Orders.txt"), QString("C:\\Data\\Orders.txt"));
    // Windows paths are accepted too and come back with the spelling found on disk.
    EXPECT_EQ(tv::WindowsPath("c:\\data\\orders.txt"), QString("C:\\Data\\Orders.txt"));
    EXPECT_EQ(tv::WindowsPath("/usr/bin"), QString("Z:\\usr\\bin"));
    EXPECT_EQ(tv::WindowsPath("LPT1"), QString("LPT1:"));

    // The longest root holding the path wins; a root is matched at a folder boundary only; a
    // default drive folder counts once it exists.
    QDir().mkpath(m_root + "/c/Data/Deep");
    QDir().mkpath(m_root + "/cc");
    tv::SetDriveRoot('E', m_root + "/c/Data");
    EXPECT_EQ(tv::WindowsPath(m_root + "/c/Data/Deep"), QString("E:\\Deep"));
    EXPECT_EQ(tv::WindowsPath(m_root + "/c/Data"), QString("E:\\"));
    // The text of this path begins with the C root, ".../c", yet it lies outside that folder, so
    // it falls to Z, the file system root.
    EXPECT_EQ(tv::WindowsPath(m_root + "/cc"), QString("Z:") + QString(m_root + "/cc").replace('/', '\\'));
    EXPECT_EQ(tv::WindowsPath(m_root + "/data/drives/g/x.txt").left(2), QString("Z:"));
    QDir().mkpath(m_root + "/data/drives/g");
    EXPECT_EQ(tv::WindowsPath(m_root + "/data/drives/g/x.txt"), QString("G:\\x.txt"));

    // Takes a native path, while the getters answer in Windows form. The Prog folder is never
    // created, so the mapping does not depend on it existing.
    tv::SetProgramFile(m_root + "/c/Prog/OrderDialer");
    EXPECT_EQ(tv::ProgramFile(), QString("C:\\Prog\\OrderDialer"));
    EXPECT_EQ(tv::ProgramFolder(), QString("C:\\Prog"));
}

TEST(Wildcard, MatchesAsWindows)
{
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},     {"*.*", "a.b.c", true},        {"*.txt", "ORDERS.TXT", true},
        {"*.txt", "orders.txt.bak", false}, {"ord??.txt", "Order.txt", true}, {"ord??.txt", "Ord.txt", true},
        {"ord?.txt", "orders.txt", false},   {"*.", "README", true},         {"*.", "a.txt", false},
        {"ab*.*", "ab", true},       {"παρ*.TXT", "ΠΑΡΑΓΓΕΛΙΑ.txt", true}, {"x?", "x", true},
        {"a*b", "aXXb", true},       {"a*b", "aXXc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::WildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.match)
            << c.pattern << " / " << c.name;
    // Many stars against a long name that does not match finish at once.
    EXPECT_FALSE(tv::WildcardMatch(QString("*a").repeated(30) + "b", QString(250, u'a')));
}

TEST(SafeFileName, OnlyBareNamesOfSafeCharacters)
{
    // Letters of any script, digits and inner spaces, dots, hyphens and underscores pass. A
    // leading dot, hyphen or space and a trailing dot or space do not. Device names are refused
    // even with an extension, but COM10 is not one.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"FM01", true},          {"ΠΡΟΜΗΘΕΥΤΗΣ 2", true},  {"office.v2_a-b", true},  {"_x", true},
        {"", false},             {"C:\\Keep", false},      {"..\\..\\Keep", false},  {"../x", false},
        {"a/b", false},          {".hidden", false},       {"-x", false},            {" x", false},
        {"x ", false},           {"x.", false},            {"Office'; touch ran", false},
        {":res", false},         {"a\tb", false},          {"a$b", false},           {"a\"b", false},
        {"CON", false},          {"com1.txt", false},      {"Nul ", false},          {"COM10", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, tv::IsSafeFileName(QString::fromUtf8(c.name))) << c.name;
    EXPECT_TRUE(tv::IsSafeFileName(QString(100, u'Ω')));    // 200 bytes
    // Omega takes two bytes in UTF-8, so this name has 202 bytes and goes over the limit that 100
    // letters just meet.
    EXPECT_FALSE(tv::IsSafeFileName(QString(101, u'Ω')));
}

TEST(SystemMessages, FormatMessageGivesSystemTexts)
{
    char16_t buffer[256];
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, 256);
    // The returned count leaves out the terminator, so it serves directly as the length of the
    // text.
    EXPECT_EQ(QString::fromUtf16(buffer, n), QString("The system cannot find the file specified.\r\n"));
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, buffer, 256), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    // Five characters cannot hold the message; the call fails instead of cutting the text short.
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 5), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    const QStringList inserts = {"a", "b"};
    // Step by step: %2 gives b, %1!d! gives a with its format part dropped, %% gives one percent
    // sign, %n a line break, and %3 stays because there are just two inserts.
    EXPECT_EQ(tv::FormatMessageText("%2-%1!d!%%%n%3", inserts), QString("b-a%\r\n%3"));
    // %0 ends the message at once, so the y is lost and no line break is added.
    EXPECT_EQ(tv::FormatMessageText("x%0y", inserts), QString("x"));
    EXPECT_EQ(tv::FormatMessageText("%1", inserts, true), QString("%1"));
}

} // namespace
