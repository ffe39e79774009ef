// CFile, CStdioFile and CFileFind: text mode byte for byte, error causes, directory search.
#include "platform/mfc/File.h"
#include "platform/mfc/FileFind.h"
#include "platform/mfc/StdioFile.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.MapDrive('C');
        QDir().mkpath(m_c + "/Data");
    }
    void Put(const QString& rel, const QByteArray& bytes) { ASSERT_TRUE(m_drives.Write(m_c + "/" + rel, bytes)); }
    QByteArray Get(const QString& rel) { return m_drives.Read(m_c + "/" + rel); }

    tv::test::TempDrives m_drives;
    QString m_c; // the native folder of drive C
};

TEST_F(FileTest, TextModeWritesCrLfAndGreekAs1253)
{
    CStdioFile file;
    ASSERT_TRUE(file.Open(u"C:\\Data\\Trace.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    file.WriteString(CString("Γειά σου\nline2\n"));
    file.WriteString(CString("tail"));
    file.Close();
    EXPECT_EQ(Get("Data/Trace.txt"),
              QByteArray("\xC3\xE5\xE9\xDC\x20\xF3\xEF\xF5\r\nline2\r\ntail"));

    // Appending keeps what is there (modeNoTruncate + SeekToEnd).
    ASSERT_TRUE(file.Open(u"C:\\DATA\\TRACE.TXT", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(file.SeekToEnd(), 21u);
    file.WriteString(CString("\n"));
    file.Close();
    EXPECT_TRUE(Get("Data/Trace.txt").endsWith("tail\r\n"));

    // Binary mode writes "\n" as it is.
    ASSERT_TRUE(file.Open(u"C:\\Data\\Bin.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    file.WriteString(CString("a\nb"));
    file.Close();
    EXPECT_EQ(Get("Data/Bin.txt"), QByteArray("a\nb"));
}

TEST_F(FileTest, TextModeReadsLinesUpToCtrlZ)
{
    Put("Data/In.txt", QByteArray("\xC3\xE5\xE9\xDC\r\n\r\nb\rc\r\nlast\x1A" "after\r\n", 25));
    CStdioFile file;
    ASSERT_TRUE(file.Open(u"C:\\Data\\in.TXT", CFile::modeRead | CFile::typeText));
    CString line;
    const char* expected[] = {"Γειά", "", "b\rc", "last"};
    for (const char* want : expected) {
        ASSERT_TRUE(file.ReadString(line)) << want;
        EXPECT_EQ(line, CString(want));
    }
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
    file.Close();

    // Binary mode: CR kept, Ctrl-Z is data.
    ASSERT_TRUE(file.Open(u"C:\\Data\\In.txt", CFile::modeRead | CFile::typeBinary));
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, CString("Γειά\r"));
    file.SeekToBegin();
    char raw[64];
    EXPECT_EQ(file.Read(raw, sizeof raw), 25u);
    file.Close();

    // The buffer form keeps "\n" and splits long lines at maxChars - 1.
    Put("Data/Long.txt", "abcdef\r\nxy");
    ASSERT_TRUE(file.Open(u"C:\\Data\\Long.txt", CFile::modeRead));
    TCHAR buffer[5];
    const char* parts[] = {"abcd", "ef\n", "xy"};
    for (const char* want : parts) {
        ASSERT_NE(file.ReadString(buffer, 5), nullptr) << want;
        EXPECT_EQ(CString(buffer), CString(want));
    }
    EXPECT_EQ(file.ReadString(buffer, 5), nullptr);
    file.Close();

    // Read() translates too, and positions are byte offsets.
    Put("Data/Pos.txt", "ab\r\ncd");
    ASSERT_TRUE(file.Open(u"C:\\Data\\Pos.txt", CFile::modeRead));
    char three[3];
    EXPECT_EQ(file.Read(three, 3), 3u);
    EXPECT_EQ(QByteArray(three, 3), QByteArray("ab\n"));
    EXPECT_EQ(file.GetPosition(), 4u);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, CString("cd"));
}

TEST_F(FileTest, OpenFailuresGiveCausesAndWindowsCodes)
{
    Put("Data/Orders.txt", "x");
    ASSERT_TRUE(SetFileAttributes(u"C:\\Data\\ReadOnly.txt", 0) == FALSE); // missing yet
    Put("Data/ReadOnly.txt", "r");
    ASSERT_TRUE(SetFileAttributes(u"C:\\Data\\ReadOnly.txt", FILE_ATTRIBUTE_READONLY));
    CFile held(u"C:\\Data\\Orders.txt", CFile::modeRead); // shareCompat: exclusive

    const struct {
        const char16_t* name;
        UINT flags;
        int cause;
        LONG osError;
    } cases[] = {
        {u"C:\\Data\\None.txt", CFile::modeRead, CFileException::fileNotFound, 2},
        {u"C:\\None\\x.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath, 3},
        {u"C:\\Data\\ReadOnly.txt", CFile::modeWrite, CFileException::accessDenied, 5},
        {u"C:\\Data\\ReadOnly.txt", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied, 5},
        {u"C:\\Data", CFile::modeRead, CFileException::accessDenied, 5},
        {u"C:\\Data\\orders.txt", CFile::modeRead | CFile::shareDenyNone, CFileException::sharingViolation, 32},
        {u"C:\\Data\\a|b.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath, 123},
        {u"\\\\server\\share\\x.txt", CFile::modeRead, CFileException::badPath, 53},
    };
    for (const auto& c : cases) {
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.name, c.flags, &error)) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(error.m_cause, c.cause) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(error.m_lOsError, c.osError) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(error.m_strFileName, CString(c.name));
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    }
    EXPECT_EQ(CFileException(CFileException::fileNotFound, 2, u"C:\\Data\\None.txt").GetErrorText(),
              CString("C:\\Data\\None.txt was not found."));
    EXPECT_EQ(CFileException(CFileException::diskFull).GetErrorText(), CString("Disk full while accessing an unnamed file."));

    try {
        CFile::Remove(u"C:\\Data\\ReadOnly.txt");
        ADD_FAILURE() << "removing a read-only file must throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        EXPECT_EQ(e->m_lOsError, LONG(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
        TCHAR text[64];
        EXPECT_TRUE(e->GetErrorMessage(text, 64));
        EXPECT_EQ(CString(text), CString("Access to C:\\Data\\ReadOnly.txt was denied."));
        e->Delete();
    }
    try {
        CFile missing(u"C:\\Data\\None.txt", CFile::modeRead);
        ADD_FAILURE() << "the opening constructor must throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST_F(FileTest, BinaryFileOperations)
{
    CFile file;
    ASSERT_TRUE(file.Open(u"C:\\Data\\Blob.bin", CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetFilePath(), CString("C:\\Data\\Blob.bin"));
    EXPECT_EQ(file.GetFileName(), CString("Blob.bin"));
    EXPECT_EQ(file.GetFileTitle(), CString("Blob"));
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    try {
        file.Seek(-1, CFile::begin);
        ADD_FAILURE() << "a seek before the start must throw";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        EXPECT_EQ(e->m_lOsError, LONG(ERROR_NEGATIVE_SEEK));
        e->Delete();
    }
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 3u);
    EXPECT_EQ(CString(status.m_szFullName), CString("C:\\Data\\Blob.bin"));
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    file.Close(); // closing twice does nothing

    CFile::Rename(u"C:\\data\\blob.BIN", u"C:\\Data\\Renamed.bin");
    EXPECT_EQ(Get("Data/Renamed.bin"), QByteArray("012"));
    EXPECT_FALSE(CFile::GetStatus(u"C:\\Data\\Blob.bin", status));
    CFile::Remove(u"C:\\Data\\Renamed.bin");
    EXPECT_EQ(Get("Data/Renamed.bin"), QByteArray("<missing>"));
}

TEST_F(FileTest, FileFindWalksMatchesLikeWindows)
{
    Put("Data/Orders.txt", "12345");
    Put("Data/ΠΑΡΑΓΓΕΛΙΑ.TXT", "1");
    Put("Data/notes.doc", "");
    QDir().mkpath(m_c + "/Data/Archive");

    CFileFind finder;
    BOOL more = finder.FindFile(u"c:\\data\\*.*");
    ASSERT_TRUE(more);
    EXPECT_TRUE(finder.GetFileName().IsEmpty()); // nothing current before FindNextFile
    QStringList seen;
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots())
            continue;
        seen << finder.GetFileName().qt() + (finder.IsDirectory() ? "/" : "");
        if (finder.GetFileName() == "Orders.txt") {
            EXPECT_EQ(finder.GetLength(), 5u);
            EXPECT_EQ(finder.GetFilePath(), CString("C:\\Data\\Orders.txt"));
            EXPECT_EQ(finder.GetRoot(), CString("C:\\Data\\"));
            CTime written;
            EXPECT_TRUE(finder.GetLastWriteTime(written));
            EXPECT_NEAR(double(written.GetTime()), double(CTime::GetCurrentTime().GetTime()), 120.0);
        }
    }
    EXPECT_EQ(seen, QStringList({"Archive/", "notes.doc", "Orders.txt", "ΠΑΡΑΓΓΕΛΙΑ.TXT"}));

    ASSERT_TRUE(finder.FindFile(u"C:\\Data\\παρ*.txt"));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFileName(), CString("ΠΑΡΑΓΓΕΛΙΑ.TXT"));
    EXPECT_FALSE(finder.IsReadOnly());
    EXPECT_FALSE(finder.FindFile(u"C:\\Data\\*.xls"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileTest, PortsAndNul)
{
    tv::SetPortTarget("LPT1", m_c + "/printer.out");
    CStdioFile printer;
    ASSERT_TRUE(printer.Open(u"LPT1:", CFile::modeWrite | CFile::modeCreate));
    printer.WriteString(CString("line\n"));
    printer.Close();
    ASSERT_TRUE(printer.Open(u"PRN", CFile::modeWrite | CFile::modeCreate));
    printer.WriteString(CString("second\n"));
    printer.Close();
    EXPECT_EQ(Get("printer.out"), QByteArray("line\r\nsecond\r\n")); // a port is written in sequence

    CFile nul;
    ASSERT_TRUE(nul.Open(u"NUL", CFile::modeWrite));
    nul.Write("discarded", 9);
    nul.Close();
}

TEST_F(FileTest, APortThatNeverTakesTheDataGivesUpWhileTheThreadKeepsAnswering)
{
    // LPT2 is a FIFO: nobody reads it at first, then a reader that never reads, then one that
    // reads everything, then none again.
    const QString fifo = m_c + "/lpt2.fifo";
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    tv::SetPortTarget("LPT2", fifo);
    tv::SetPortWait(300);
    int timers = 0;
    const auto open = [&] {
        QTimer::singleShot(20, [&timers] { ++timers; });
        return CreateFile(u"LPT2:", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    EXPECT_EQ(INVALID_HANDLE_VALUE, open());
    EXPECT_EQ(ERROR_NOT_READY, GetLastError());
    EXPECT_EQ(1, timers) << "the thread's events go on while the port is waited for";

    const int idle = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(idle, 0);
    HANDLE port = open();
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    const QByteArray bytes(1 << 20, 'x');
    DWORD done = 0;
    EXPECT_FALSE(WriteFile(port, bytes.constData(), DWORD(bytes.size()), &done));
    EXPECT_EQ(ERROR_NOT_READY, GetLastError());
    EXPECT_GT(done, 0u) << "what the pipe took";
    EXPECT_LT(done, DWORD(bytes.size()));
    EXPECT_EQ(2, timers);
    CloseHandle(port);

    // Drained by a reader, the port takes the whole megabyte.
    const qsizetype expected = qsizetype(done) + bytes.size();
    QByteArray read;
    std::thread reader([&read, idle, expected] {
        char buffer[65536];
        for (ssize_t n; (n = ::read(idle, buffer, sizeof buffer)) != 0;) {
            if (n > 0)
                read.append(buffer, n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (read.size() >= expected)
                break;
        }
    });
    port = open();
    ASSERT_NE(INVALID_HANDLE_VALUE, port);
    EXPECT_TRUE(WriteFile(port, bytes.constData(), DWORD(bytes.size()), &done));
    EXPECT_EQ(DWORD(bytes.size()), done);
    reader.join();
    EXPECT_EQ(expected, read.size());

    // A reader that went away is a broken pipe, not a signal that ends the program.
    ::close(idle);
    EXPECT_FALSE(WriteFile(port, "x", 1, &done));
    EXPECT_EQ(ERROR_BROKEN_PIPE, GetLastError());
    CloseHandle(port);
    tv::SetPortWait(0);
    tv::SetPortTarget("LPT2", QString());
    struct stat st {};
    EXPECT_TRUE(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";
}

} // namespace
