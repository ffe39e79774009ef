// Files and folders by name: attributes, the read-only and share-mode rules, copy/move/delete
// failures, temporary names, atomic replace, current folder, computer name.
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "platform/win32/System.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.MapDrive('C');
        QDir().mkpath(m_c + "/Data");
        Put("Data/Orders.txt", "old");
    }
    void TearDown() override { tv::SetAtomicWriteFaultHook(nullptr); }
    void Put(const QString& rel, const QByteArray& bytes) { ASSERT_TRUE(m_drives.Write(m_c + "/" + rel, bytes)); }
    QByteArray Get(const QString& rel) { return m_drives.Read(m_c + "/" + rel); }
    QStringList Entries(const QString& rel)
    {
        return QDir(m_c + "/" + rel).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    tv::test::TempDrives m_drives;
    QString m_c; // the native folder of drive C
};

TEST_F(FileSystemTest, ReadOnlyFilesRefuseDeleteReplaceAndWrite)
{
    EXPECT_EQ(GetFileAttributes(u"C:\\DATA\\orders.TXT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(u"C:\\DATA"), FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(SetFileAttributes(u"C:\\Data\\Orders.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(u"C:\\Data\\Orders.txt"), FILE_ATTRIBUTE_READONLY);

    EXPECT_FALSE(DeleteFile(u"C:\\Data\\Orders.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFile(u"C:\\Data\\Orders.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    Put("Data/New.txt", "new");
    EXPECT_FALSE(CopyFile(u"C:\\Data\\New.txt", u"C:\\Data\\Orders.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileEx(u"C:\\Data\\New.txt", u"C:\\Data\\Orders.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    QString error;
    EXPECT_FALSE(tv::AtomicWriteFile("C:\\Data\\Orders.txt", "x", &error));
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("old"));

    ASSERT_TRUE(SetFileAttributes(u"C:\\Data\\Orders.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile(u"c:\\data\\ORDERS.txt"));
    EXPECT_EQ(GetFileAttributes(u"C:\\Data\\Orders.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, FailuresSetWindowsCodes)
{
    Put("Data/New.txt", "new");
    QDir().mkpath(m_c + "/Full/Sub");
    const struct {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    } cases[] = {
        {"delete missing", [] { return DeleteFile(u"C:\\Data\\None.txt"); }, ERROR_FILE_NOT_FOUND},
        {"delete in missing folder", [] { return DeleteFile(u"C:\\None\\x.txt"); }, ERROR_PATH_NOT_FOUND},
        {"delete folder", [] { return DeleteFile(u"C:\\Data"); }, ERROR_ACCESS_DENIED},
        {"copy exists", [] { return CopyFile(u"C:\\Data\\New.txt", u"C:\\Data\\orders.txt", TRUE); }, ERROR_FILE_EXISTS},
        {"copy missing", [] { return CopyFile(u"C:\\Data\\None.txt", u"C:\\Data\\x.txt", FALSE); }, ERROR_FILE_NOT_FOUND},
        {"copy to missing folder", [] { return CopyFile(u"C:\\Data\\New.txt", u"C:\\None\\x.txt", FALSE); }, ERROR_PATH_NOT_FOUND},
        {"move onto existing", [] { return MoveFile(u"C:\\Data\\New.txt", u"C:\\Data\\Orders.txt"); }, ERROR_ALREADY_EXISTS},
        {"move missing", [] { return MoveFile(u"C:\\Data\\None.txt", u"C:\\Data\\y.txt"); }, ERROR_FILE_NOT_FOUND},
        {"move reboot", [] { return MoveFileEx(u"C:\\Data\\New.txt", u"C:\\Data\\z.txt", MOVEFILE_DELAY_UNTIL_REBOOT); }, ERROR_NOT_SUPPORTED},
        {"mkdir exists", [] { return CreateDirectory(u"C:\\data"); }, ERROR_ALREADY_EXISTS},
        {"mkdir no parent", [] { return CreateDirectory(u"C:\\None\\Sub"); }, ERROR_PATH_NOT_FOUND},
        {"rmdir not empty", [] { return RemoveDirectory(u"C:\\Full"); }, ERROR_DIR_NOT_EMPTY},
        {"rmdir file", [] { return RemoveDirectory(u"C:\\Data\\New.txt"); }, ERROR_DIRECTORY},
        {"rmdir missing", [] { return RemoveDirectory(u"C:\\None"); }, ERROR_FILE_NOT_FOUND},
        {"unc", [] { return DeleteFile(u"\\\\server\\share\\x.txt"); }, ERROR_BAD_NETPATH},
        {"open missing", [] { return BOOL(CreateFile(u"C:\\Data\\None.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE); }, ERROR_FILE_NOT_FOUND},
        {"create new exists", [] { return BOOL(CreateFile(u"C:\\Data\\New.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr) != INVALID_HANDLE_VALUE); }, ERROR_FILE_EXISTS},
        {"open folder", [] { return BOOL(CreateFile(u"C:\\Data", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE); }, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("old"));
    EXPECT_EQ(Get("Data/New.txt"), QByteArray("new"));
}

TEST_F(FileSystemTest, CopyMoveAndRenameKeepContentsAndCase)
{
    Put("Data/New.txt", "new");
    EXPECT_TRUE(CopyFile(u"C:\\DATA\\NEW.TXT", u"C:\\Data\\Copy.txt", TRUE));
    EXPECT_EQ(Get("Data/Copy.txt"), QByteArray("new"));
    EXPECT_TRUE(CopyFile(u"C:\\Data\\New.txt", u"C:\\Data\\ORDERS.TXT", FALSE));
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("new"));
    EXPECT_TRUE(MoveFileEx(u"C:\\Data\\Copy.txt", u"C:\\data\\orders.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Entries("Data"), QStringList({"New.txt", "Orders.txt"}));
    EXPECT_TRUE(MoveFile(u"C:\\Data\\New.txt", u"C:\\Data\\NEW.TXT")); // change of case only
    EXPECT_EQ(Entries("Data"), QStringList({"NEW.TXT", "Orders.txt"}));
    EXPECT_TRUE(CreateDirectory(u"C:\\Data\\Αρχείο"));
    EXPECT_TRUE(MoveFile(u"C:\\Data\\NEW.TXT", u"C:\\DATA\\ΑΡΧΕΊΟ\\Νέο.txt"));
    EXPECT_EQ(Entries("Data/Αρχείο"), QStringList({"Νέο.txt"}));
    EXPECT_TRUE(DeleteFile(u"C:\\Data\\αρχείο\\νέο.TXT"));
    EXPECT_TRUE(RemoveDirectory(u"C:\\DATA\\ΑΡΧΕΊΟ"));
}

TEST_F(FileSystemTest, ShareModesBetweenOpens)
{
    const auto open = [](DWORD access, DWORD share) {
        return CreateFile(u"C:\\Data\\Orders.txt", access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    HANDLE first = open(GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE reader = open(GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(open(GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFile(u"C:\\Data\\Orders.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFile(u"C:\\Data\\Orders.txt", u"C:\\Data\\x.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_FALSE(CloseHandle(reader));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE shared = open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_TRUE(DeleteFile(u"C:\\Data\\Orders.txt"));
    CloseHandle(shared);
}

TEST_F(FileSystemTest, HandlesReadWriteSeekAndTruncate)
{
    HANDLE h = CreateFile(u"C:\\Data\\orders.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 3u);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "12345", 5, &done));
    EXPECT_EQ(GetFileSize(h, nullptr), 8u);
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &done));
    EXPECT_EQ(QByteArray(buffer, int(done)), QByteArray("d12345"));
    SetFilePointer(h, 4, nullptr, FILE_BEGIN);
    EXPECT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("old1"));

    h = CreateFile(u"C:\\Data\\Orders.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(h);
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray());
}

TEST_F(FileSystemTest, AtomicReplaceKeepsOldFileOnEveryFailure)
{
    EXPECT_TRUE(tv::AtomicWriteFile("C:\\DATA\\ORDERS.TXT", "new contents"));
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("new contents"));
    EXPECT_EQ(Entries("Data"), QStringList({"Orders.txt"}));

    for (tv::AtomicWriteStep failing : {tv::AtomicWriteStep::Create, tv::AtomicWriteStep::Write,
                                        tv::AtomicWriteStep::Sync, tv::AtomicWriteStep::Rename}) {
        tv::SetAtomicWriteFaultHook([failing](tv::AtomicWriteStep step, const QString&) -> DWORD {
            return step == failing ? ERROR_DISK_FULL : 0;
        });
        QString error;
        SetLastError(0);
        EXPECT_FALSE(tv::AtomicWriteFile("C:\\Data\\Orders.txt", "half", &error)) << int(failing);
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        EXPECT_TRUE(error.contains("C:\\Data\\Orders.txt")) << error.toStdString();
        EXPECT_TRUE(error.contains("There is not enough space on the disk.")) << error.toStdString();
        EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("new contents")) << int(failing);
        EXPECT_EQ(Entries("Data"), QStringList({"Orders.txt"})) << int(failing); // no temporary left
    }
    tv::SetAtomicWriteFaultHook(nullptr);

    QString error;
    EXPECT_FALSE(tv::AtomicWriteFile("C:\\Missing\\Orders.txt", "x", &error));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    tv::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open("C:\\Data\\Stream.txt"));
    EXPECT_TRUE(writer.Write("part 1, "));
    EXPECT_TRUE(writer.Write("part 2"));
    EXPECT_EQ(Get("Data/Stream.txt"), QByteArray("<missing>")); // nothing visible before Commit
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(Get("Data/Stream.txt"), QByteArray("part 1, part 2"));
    {
        tv::AtomicFileWriter abandoned;
        ASSERT_TRUE(abandoned.Open("C:\\Data\\Stream.txt"));
        abandoned.Write("lost");
    }
    EXPECT_EQ(Get("Data/Stream.txt"), QByteArray("part 1, part 2"));
    EXPECT_EQ(Entries("Data"), QStringList({"Orders.txt", "Stream.txt"}));
}

TEST_F(FileSystemTest, AtomicReplaceRemovesTemporariesLeftByAnInterruptedOne)
{
    // Left by a replace that never finished, and names that only look alike.
    Put("Data/.Orders.txt.tvtmp-Ab12Cd", "stale");
    Put("Data/.Orders.txt.tvtmp-Ab12Cde", "not ours");
    Put("Data/.Other.txt.tvtmp-Ab12Cd", "another file's");
    tv::AtomicFileWriter live;   // a replace under way keeps its temporary
    ASSERT_TRUE(live.Open("C:\\Data\\Orders.txt"));
    ASSERT_TRUE(live.Write("live"));
    EXPECT_TRUE(tv::AtomicWriteFile("C:\\Data\\Orders.txt", "next"));
    QStringList left = Entries("Data");
    left.removeIf([](const QString& e) { return e.startsWith(".Orders.txt.tvtmp-") && e.size() == 24; });
    EXPECT_EQ(Entries("Data").size(), left.size() + 1);   // only the live one
    EXPECT_EQ(left, QStringList({".Orders.txt.tvtmp-Ab12Cde", ".Other.txt.tvtmp-Ab12Cd", "Orders.txt"}));
    EXPECT_TRUE(live.Commit());
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("live"));
}

TEST_F(FileSystemTest, AtomicReplaceLeavesTheUmaskAndModesOfOtherThreadsAlone)
{
    const mode_t saved = ::umask(027);
    std::atomic<bool> stop{false};
    std::vector<mode_t> modes;
    const QByteArray probe = QFile::encodeName(m_c + "/Data/probe");
    std::thread creator([&] {
        while (!stop) {
            const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0)
                modes.push_back(st.st_mode & 0777);
            if (fd >= 0)
                ::close(fd);
            ::unlink(probe.constData());
        }
    });
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(tv::AtomicWriteFile(QStringLiteral("C:\\Data\\New%1.txt").arg(i), "x"));
    stop = true;
    creator.join();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(m_c + "/Data/New0.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::umask(saved);
    for (mode_t mode : modes)
        ASSERT_EQ(mode, 0640u);
}

TEST_F(FileSystemTest, TemporaryNamesAndFolders)
{
    char16_t buffer[MAX_PATH];
    EXPECT_EQ(GetTempFileName(u"C:\\Data", u"ORDERS", 0x1F, buffer), 0x1Fu);
    EXPECT_EQ(QString::fromUtf16(buffer), QString("C:\\Data\\ORD1F.TMP"));
    EXPECT_EQ(Entries("Data"), QStringList({"Orders.txt"})); // a given number creates nothing

    const UINT made = GetTempFileName(u"C:\\Data\\", u"tv", 0, buffer);
    ASSERT_NE(made, 0u);
    const QString name = QString::fromUtf16(buffer);
    EXPECT_TRUE(name.startsWith("C:\\Data\\tv")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(".TMP"));
    EXPECT_EQ(GetFileAttributes(reinterpret_cast<LPCTSTR>(name.utf16())), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetTempFileName(u"C:\\Missing", u"tv", 0, buffer), 0u);

    tv::SetTempFolder(m_c + "/Data");
    const DWORD length = GetTempPath(MAX_PATH, buffer);
    EXPECT_EQ(QString::fromUtf16(buffer, length), QString("C:\\Data\\"));
    EXPECT_EQ(GetTempPath(3, buffer), length + 1); // size needed

    const QString saved = QDir::currentPath();
    EXPECT_TRUE(SetCurrentDirectory(u"c:\\data"));
    EXPECT_EQ(QString::fromUtf16(buffer, GetCurrentDirectory(MAX_PATH, buffer)), QString("C:\\Data"));
    EXPECT_FALSE(RemoveDirectory(u"C:\\Data"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(SetCurrentDirectory(u"C:\\Data\\Orders.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    QDir::setCurrent(saved);
}

TEST_F(FileSystemTest, DirectorySearchWithWildcards)
{
    Put("Data/a.TXT", "1");
    Put("Data/B.txt", "22");
    Put("Data/c.dat", "");
    QDir().mkpath(m_c + "/Data/Sub.txt");
    const auto names = [](const char16_t* pattern) {
        QStringList found;
        WIN32_FIND_DATA data;
        HANDLE h = FindFirstFile(pattern, &data);
        if (h == INVALID_HANDLE_VALUE)
            return QStringList({QString("error %1").arg(GetLastError())});
        do
            found << QString::fromUtf16(data.cFileName);
        while (FindNextFile(h, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        FindClose(h);
        return found;
    };
    EXPECT_EQ(names(u"C:\\data\\*.txt"), QStringList({"a.TXT", "B.txt", "Orders.txt", "Sub.txt"}));
    EXPECT_EQ(names(u"C:\\Data\\*.*"), QStringList({".", "..", "a.TXT", "B.txt", "c.dat", "Orders.txt", "Sub.txt"}));
    EXPECT_EQ(names(u"C:\\Data\\?.*"), QStringList({".", "..", "a.TXT", "B.txt", "c.dat"})); // "?" may match nothing
    EXPECT_EQ(names(u"C:\\*"), QStringList({"Data"})); // no dots at a drive's root
    EXPECT_EQ(names(u"C:\\Data\\*.doc"), QStringList({"error 2"}));
    EXPECT_EQ(names(u"C:\\None\\*.*"), QStringList({"error 3"}));
}

// Links are reported as Windows reports them (a reparse point, a folder when they lead to one),
// a link to nothing is listed too, and removing a link to a folder removes the link alone.
TEST_F(FileSystemTest, LinksAreSeenAndRemovedAsThemselves)
{
    QDir().mkpath(m_c + "/Kept/Inner");
    Put("Kept/Inner/x.txt", "x");
    ASSERT_TRUE(QFile::link(m_c + "/Kept/Inner", m_c + "/Data/ToFolder"));
    ASSERT_TRUE(QFile::link(m_c + "/Data/Orders.txt", m_c + "/Data/ToFile"));
    ASSERT_TRUE(QFile::link(m_c + "/Data/None", m_c + "/Data/ToNothing"));
    QStringList found;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(u"C:\\Data\\To*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do
        found << QStringLiteral("%1 %2").arg(QString::fromUtf16(data.cFileName)).arg(data.dwFileAttributes, 0, 16);
    while (FindNextFile(h, &data));
    FindClose(h);
    EXPECT_EQ(found, QStringList({"ToFile 400", "ToFolder 410", "ToNothing 400"}));

    EXPECT_FALSE(RemoveDirectory(u"C:\\Data\\ToFile"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_TRUE(RemoveDirectory(u"C:\\Data\\ToFolder"));
    EXPECT_TRUE(DeleteFile(u"C:\\Data\\ToFile"));
    EXPECT_TRUE(DeleteFile(u"C:\\Data\\ToNothing"));
    EXPECT_EQ(Entries("Data"), QStringList({"Orders.txt"}));
    EXPECT_EQ(Entries("Kept/Inner"), QStringList({"x.txt"}));
}

// A file that a writer builds at a path of its own replaces the target whole, or not at all.
TEST_F(FileSystemTest, AtomicReplaceOfAFileBuiltAtAPath)
{
    const auto build = [](const QByteArray& bytes) {
        return [bytes](const QString& scratch, QString&) {
            QFile f(scratch);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
    };
    EXPECT_TRUE(tv::AtomicWriteBuilt(QStringLiteral("C:\\Data\\Orders.txt"), build("built")));
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("built"));
    QString error;
    EXPECT_FALSE(tv::AtomicWriteBuilt(QStringLiteral("C:\\Data\\Orders.txt"), [](const QString&, QString& why) {
        why = QStringLiteral("the writer's own complaint");
        return false;
    }, &error));
    EXPECT_EQ(error, QStringLiteral("the writer's own complaint"));
    tv::SetAtomicWriteFaultHook([](tv::AtomicWriteStep step, const QString&) -> DWORD { return step == tv::AtomicWriteStep::Rename ? ERROR_DISK_FULL : 0; });
    EXPECT_FALSE(tv::AtomicWriteBuilt(QStringLiteral("C:\\Data\\Orders.txt"), build("half"), &error));
    EXPECT_TRUE(error.contains("C:\\Data\\Orders.txt")) << error.toStdString();
    EXPECT_EQ(Get("Data/Orders.txt"), QByteArray("built"));
    EXPECT_EQ(Entries("Data"), QStringList({"Orders.txt"}));
}

TEST(Drives, TypesLabelsAndListsOfDrives)
{
    tv::test::TempDrives drives;
    drives.MapDrive('A');
    tv::SetDriveType('A', DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveType(u"A:\\"), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveType(u"c:"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType(u"Q:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveType(u"1:\\"), DRIVE_NO_ROOT_DIR);
    const DWORD mask = GetLogicalDrives();
    EXPECT_EQ(mask & ((1u << 0) | (1u << 2) | (1u << 16) | (1u << 25)), (1u << 0) | (1u << 2) | (1u << 25));
    char16_t list[128];
    const DWORD length = GetLogicalDriveStrings(128, list);
    EXPECT_TRUE(QString::fromUtf16(list, length).startsWith(QString::fromUtf16(u"A:\\\0C:\\\0", 8)));

    EXPECT_TRUE(SetVolumeLabel(u"A:\\", u"_LAST_DISK_"));
    char16_t label[40];
    char16_t fs[16];
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformation(u"A:\\", label, 40, &serial, nullptr, nullptr, fs, 16));
    EXPECT_EQ(QString::fromUtf16(label), QString("_LAST_DISK_"));
    EXPECT_EQ(QString::fromUtf16(fs), QString("FAT32"));
    EXPECT_FALSE(GetVolumeInformation(u"A:\\", label, 4, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(SetVolumeLabel(u"A:\\", QString()));
    ASSERT_TRUE(GetVolumeInformation(u"A:\\", label, 40, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(QString::fromUtf16(label), QString());
    EXPECT_FALSE(GetVolumeInformation(u"Q:\\", label, 40, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    tv::SetDriveType('A', DRIVE_UNKNOWN);

    ULARGE_INTEGER freeBytes{}, total{};
    EXPECT_TRUE(GetDiskFreeSpaceEx(u"C:\\", &freeBytes, &total, nullptr));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(freeBytes.QuadPart, total.QuadPart);
}

TEST(Drives, ProgramFileThroughTheTestHelper)
{
    tv::test::TempDrives drives;
    drives.SetProgramFile("C:\\TV\\OrderDialer.exe");
    char16_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileName(nullptr, buffer, MAX_PATH);
    EXPECT_EQ(QString::fromUtf16(buffer, n), QString("C:\\TV\\OrderDialer.exe"));
    EXPECT_EQ(tv::ProgramFolder(), QString("C:\\TV"));
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(QString::fromUtf16(buffer), QString("C:\\T"));
    LPTSTR filePart = nullptr;
    const DWORD full = GetFullPathName(u"c:\\tv\\..\\TV\\orderdialer.EXE", MAX_PATH, buffer, &filePart);
    EXPECT_EQ(QString::fromUtf16(buffer, full), QString("C:\\TV\\OrderDialer.exe"));
    ASSERT_NE(filePart, nullptr);
    EXPECT_EQ(QString::fromUtf16(filePart), QString("OrderDialer.exe"));
    EXPECT_TRUE(drives.Write("C:\\Data\\x.txt", "abc"));
    EXPECT_EQ(drives.Read("c:\\DATA\\X.TXT"), QByteArray("abc"));
}

TEST(SystemIdentity, ComputerNameAsNetBios)
{
    tv::SetHostNameForTests("pharmacy-server-athens.example.com");
    char16_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerName(buffer, &size));
    EXPECT_EQ(QString::fromUtf16(buffer, size), QString("PHARMACY-SERVER"));
    size = 4;
    EXPECT_FALSE(GetComputerName(buffer, &size));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, 16u);
    tv::SetHostNameForTests("φαρμακείο.local");
    EXPECT_EQ(tv::ComputerName(), QString("ΦΑΡΜΑΚΕΊΟ"));
    tv::SetHostNameForTests(QString());

    char16_t user[UNLEN + 1];
    DWORD userSize = UNLEN + 1;
    ASSERT_TRUE(GetUserName(user, &userSize));
    EXPECT_EQ(userSize, DWORD(tv::UserName().size() + 1));
    DWORD tiny = 1;
    EXPECT_FALSE(GetUserName(user, &tiny));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

} // namespace
