/*
 * Tests packing and unpacking through CZipFiles, and the stored names made by CZipArchive. The
 * fixture maps drive Z: to a temporary folder through TV_DRIVE_Z, so the library is given Windows
 * paths while the checks look at the same files through Qt. Archives come from ZipFiles, from the
 * system's zip tool, or byte by byte from MakeRawZip when a test needs names, attributes or damage
 * that ordinary tools do not produce. Message boxes are collected in a vector, so a test can check
 * both what was reported and that nothing was.
 */
#include "tvframelib/core/ZipFiles.h"

#include "platform/win32/CodePage.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

namespace {

// A minimal zip writer (stored entries), so that tests can make archives that no well-behaved
// tool makes: names with "..", roots, drives, backslashes, link entries, OEM-coded names.
struct RawEntry {
    // The name is kept as raw bytes and written unchanged, so a test decides its encoding itself.
    QByteArray name;
    QByteArray data;
    // The high byte names the system that made the entry and decides how externalAttr is read: for
    // 3 the Unix mode sits in the upper 16 bits, for 0 the low bits are DOS attributes.
    quint16 madeBy = (3 << 8) | 20;  // Unix
    quint32 externalAttr = 0100644u << 16;
    // Bit 0x800 declares the name to be UTF-8. Without it the reader has to work out the encoding.
    quint16 flags = 0;
};

// Bit-by-bit CRC-32 as zip uses it. The term 0u - (crc & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied without a branch. Empty data gives 0.
quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The type has to be named at the call, because a plain literal is an int and would put four bytes
// where the format wants two. The bytes come out little-endian on any host.
template <class T>
void Put(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

// Lays out local headers with their data, then the central directory, then the end record. One
// entry "../x" holding "evil" takes 30 + 4 + 4 = 38 bytes, its central record 46 + 4 = 50 and the
// end record 22, so the archive has 110 bytes and its directory starts at 38.
QByteArray MakeRawZip(const std::vector<RawEntry>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const RawEntry& e : entries) {
        // Taken before the header is appended, because the central record must point at the first
        // byte of that header.
        const quint32 offset = static_cast<quint32>(out.size());
        const quint32 crc = Crc32(e.data);
        Put<quint32>(out, 0x04034b50);
        Put<quint16>(out, 20);
        Put<quint16>(out, e.flags);
        Put<quint16>(out, 0);  // stored
        Put<quint16>(out, 0);
        // The month sits above the five day bits: month 1 gives 32 and day 1 gives 1, together 33
        // or 0x21. Zero would mean month 0 and day 0, which is no date.
        Put<quint16>(out, 0x21);  // 1980-01-01
        Put<quint32>(out, crc);
        // The packed and the unpacked size are equal because the data is stored without
        // compression.
        Put<quint32>(out, static_cast<quint32>(e.data.size()));
        Put<quint32>(out, static_cast<quint32>(e.data.size()));
        Put<quint16>(out, static_cast<quint16>(e.name.size()));
        Put<quint16>(out, 0);
        out += e.name + e.data;

        Put<quint32>(central, 0x02014b50);
        Put<quint16>(central, e.madeBy);
        Put<quint16>(central, 20);
        Put<quint16>(central, e.flags);
        Put<quint16>(central, 0);
        Put<quint16>(central, 0);
        Put<quint16>(central, 0x21);
        Put<quint32>(central, crc);
        Put<quint32>(central, static_cast<quint32>(e.data.size()));
        Put<quint32>(central, static_cast<quint32>(e.data.size()));
        Put<quint16>(central, static_cast<quint16>(e.name.size()));
        Put<quint16>(central, 0);
        Put<quint16>(central, 0);
        Put<quint16>(central, 0);
        Put<quint16>(central, 0);
        Put<quint32>(central, e.externalAttr);
        Put<quint32>(central, offset);
        central += e.name;
    }
    // Must be read before the directory is appended, since it is the directory's starting
    // position.
    const quint32 centralOffset = static_cast<quint32>(out.size());
    out += central;
    Put<quint32>(out, 0x06054b50);
    Put<quint16>(out, 0);
    Put<quint16>(out, 0);
    // The format wants the entry count twice, once for this disk and once for the whole archive.
    Put<quint16>(out, static_cast<quint16>(entries.size()));
    Put<quint16>(out, static_cast<quint16>(entries.size()));
    Put<quint32>(out, static_cast<quint32>(central.size()));
    Put<quint32>(out, centralOffset);
    Put<quint16>(out, 0);
    return out;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // QFile does not create folders, so the parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Relative path -> contents of every file below `root` (folders as "<dir>").
std::map<QString, QByteArray> Tree(const QString& root)
{
    std::map<QString, QByteArray> tree;
    // Hidden and system entries are included, so a leftover with a dot name would show up in a
    // comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        // A link to a folder is not recorded as "<dir>". It goes to ReadBytes, which cannot open a
        // folder and gives "<missing>", so a link never compares equal to a real folder.
        tree[rel] = it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? QByteArray("<dir>") : ReadBytes(path);
    }
    return tree;
}

void Fill(CStringList& list, std::initializer_list<const char*> paths)
{
    for (const char* p : paths)
        list.AddTail(CString(p));
}

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

// Returns the tool's exit code, or -1 when it could not be started, ran longer than 60 seconds or
// crashed. Error output is merged into the normal output, so a failed assertion can print both.
int RunTool(const QString& program, const QStringList& args, const QString& workDir, QByteArray* output = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct Box {
    CString text;
    CString caption;
    UINT style;
};

class ZipFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::vector<Box> boxes;

    void SetUp() override
    {
        qputenv("TV_DRIVE_Z", QFile::encodeName(dir.path()));
        // The responder answers at once, so no dialog can hold up the run. It captures the
        // fixture, which is why TearDown has to remove it before the fixture is destroyed.
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            boxes.push_back({r.text, r.caption, r.type});
            return IDOK;
        });
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        qunsetenv("TV_DRIVE_Z");
    }
    QString Path(const QString& rel) const { return dir.filePath(rel); }

    // A small tree with sub-folders, Greek names, an empty file, a tiny one and an executable.
    void MakeSourceTree()
    {
        QByteArray text;
        for (int i = 0; i < 2000; ++i)
            text += "Γραμμή παραγγελίας " + QByteArray::number(i) + "\r\n";
        QByteArray noise(300000, '\0');
        // The fixed seed gives the same bytes on every run. Random bytes hardly compress, while
        // the repeated lines of the text do, so both kinds of data are packed.
        QRandomGenerator rng(7);
        for (char& c : noise)
            c = static_cast<char>(rng.bounded(256));
        WriteBytes(Path("Src/orders.txt"), text);
        WriteBytes(Path("Src/Sub/noise.bin"), noise);
        WriteBytes(Path("Src/Sub/Βαθύς/Αρχείο.txt"), "Καλημέρα\n");
        WriteBytes(Path("Src/empty.dat"), QByteArray());
        WriteBytes(Path("Src/tiny"), "ab");
        WriteBytes(Path("Src/run.sh"), "#!/bin/sh\necho ok\n");
        QFile::setPermissions(Path("Src/run.sh"), QFile::permissions(Path("Src/run.sh")) | QFile::ExeOwner);
        FillSources();
    }
    CStringList sources;
    void FillSources()
    {
        // "SRC\\sub" is deliberately spelt unlike the folder Src/Sub on disk: the file must be
        // found all the same, and the spelling of the list must reach the archive.
        Fill(sources, {"Z:\\Src\\orders.txt", "Z:\\SRC\\sub\\noise.bin", "Z:\\Src\\Sub\\Βαθύς\\Αρχείο.txt",
                       "Z:\\Src\\empty.dat", "Z:\\Src\\tiny", "Z:\\Src\\run.sh"});
    }
};

TEST_F(ZipFilesTest, RoundTripsWithDebianTools)
{
    if (!HaveTool("unzip") || !HaveTool("zip"))
        GTEST_SKIP() << "Debian's zip and unzip are not installed";
    MakeSourceTree();
    // ZipFiles does not create the archive's folder; OpenFailures checks that a missing one makes
    // it fail.
    QDir().mkpath(Path("Out"));
    CZipFiles zip;
    ASSERT_TRUE(zip.ZipFiles(sources, "Z:\\Out\\backup.zip"));
    EXPECT_TRUE(boxes.empty());

    // The stored names are the paths as given, without the drive; the case of the list is kept.
    ASSERT_TRUE(zip.Open("Z:\\Out\\backup.zip", 1));
    std::vector<CString> names;
    for (int i = 0; i < zip.GetCount(); ++i)
        names.push_back(zip.GetFileName(i));
    zip.Close();
    const std::vector<CString> expected{"Src/orders.txt", "SRC/sub/noise.bin", "Src/Sub/Βαθύς/Αρχείο.txt",
                                        "Src/empty.dat", "Src/tiny", "Src/run.sh"};
    EXPECT_EQ(names, expected);

    QByteArray out;
    ASSERT_EQ(RunTool("unzip", {"-t", Path("Out/backup.zip")}, dir.path(), &out), 0) << out.toStdString();
    ASSERT_EQ(RunTool("unzip", {"-q", Path("Out/backup.zip"), "-d", Path("ByUnzip")}, dir.path(), &out), 0)
        << out.toStdString();
    // unzip keeps names that differ in case apart here, so SRC/sub and Src/Sub become two folders.
    // UnzipFiles joins them, as the next test shows.
    EXPECT_EQ(ReadBytes(Path("ByUnzip/SRC/sub/noise.bin")), ReadBytes(Path("Src/Sub/noise.bin")));
    EXPECT_EQ(ReadBytes(Path("ByUnzip/Src/Sub/Βαθύς/Αρχείο.txt")), QByteArray("Καλημέρα\n"));
    EXPECT_EQ(ReadBytes(Path("ByUnzip/Src/orders.txt")), ReadBytes(Path("Src/orders.txt")));
    EXPECT_TRUE(QFileInfo(Path("ByUnzip/Src/run.sh")).isExecutable());

    // And the other way: an archive of Debian's zip unpacked by UnzipFiles.
    ASSERT_EQ(RunTool("zip", {"-q", "-r", "-6", Path("Out/bydebian.zip"), "Src"}, dir.path(), &out), 0)
        << out.toStdString();
    ASSERT_TRUE(zip.UnzipFiles("Z:\\Out\\bydebian.zip", "Z:\\Unpacked"));
    EXPECT_TRUE(boxes.empty());
    // Comparing whole trees also covers sub-folders, the empty file and anything that should not
    // be there.
    EXPECT_EQ(Tree(Path("Unpacked/Src")), Tree(Path("Src")));
    EXPECT_TRUE(QFileInfo(Path("Unpacked/Src/run.sh")).isExecutable());
}

TEST_F(ZipFilesTest, OwnArchiveUnpacksWithSubFolders)
{
    MakeSourceTree();
    CZipFiles zip;
    ASSERT_TRUE(zip.ZipFiles(sources, "Z:\\backup.zip"));
    // The archive is found although its name is in the wrong case, and both missing levels of the
    // target are created.
    ASSERT_TRUE(zip.UnzipFiles("Z:\\BACKUP.ZIP", "Z:\\Restore\\Here"));
    // "SRC/sub" and "Src/Sub" name one folder, spelt as it was first made, as on Windows.
    EXPECT_EQ(ReadBytes(Path("Restore/Here/Src/sub/Βαθύς/Αρχείο.txt")), QByteArray("Καλημέρα\n"));
    // The first entry creates "Src". "SRC/sub/noise.bin" then reuses it and creates "sub", and the
    // later "Src/Sub/..." lands in that same "sub".
    EXPECT_EQ(ReadBytes(Path("Restore/Here/Src/sub/noise.bin")), ReadBytes(Path("Src/Sub/noise.bin")));
    EXPECT_EQ(QDir(Path("Restore/Here")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Src"}));
    EXPECT_EQ(ReadBytes(Path("Restore/Here/Src/empty.dat")), QByteArray());
    EXPECT_EQ(ReadBytes(Path("Restore/Here/Src/tiny")), QByteArray("ab"));
    // Unpacking again replaces the files.
    WriteBytes(Path("Restore/Here/Src/tiny"), "changed");
    ASSERT_TRUE(zip.UnzipFiles("Z:\\backup.zip", "Z:\\Restore\\Here"));
    EXPECT_EQ(ReadBytes(Path("Restore/Here/Src/tiny")), QByteArray("ab"));
}

TEST_F(ZipFilesTest, MissingFilesAreSkippedAndAnEmptyListMakesAnEmptyArchive)
{
    WriteBytes(Path("a.txt"), "A");
    CZipFiles zip;
    CStringList oneMissing;
    Fill(oneMissing, {"Z:\\a.txt", "Z:\\missing.txt"});
    // A missing source does not fail the call or raise a box; the archive just holds one entry
    // less.
    ASSERT_TRUE(zip.ZipFiles(oneMissing, "Z:\\one.zip"));
    ASSERT_TRUE(zip.Open("Z:\\one.zip", 1));
    EXPECT_EQ(zip.GetCount(), 1);
    EXPECT_EQ(zip.GetFileName(0), CString("a.txt"));
    // An index past the last entry gives an empty string.
    EXPECT_EQ(zip.GetFileName(1), CString());
    zip.Close();

    CStringList none;
    ASSERT_TRUE(zip.ZipFiles(none, "Z:\\empty.zip"));
    ASSERT_TRUE(zip.Open("Z:\\empty.zip", 1));
    EXPECT_EQ(zip.GetCount(), 0);
    zip.Close();
    EXPECT_EQ(zip.GetCount(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ZipFilesTest, OpenFailures)
{
    WriteBytes(Path("not.zip"), "this is not an archive");
    CZipFiles zip;
    EXPECT_FALSE(zip.Open("Z:\\not.zip", 1));
    EXPECT_FALSE(zip.Open("Z:\\absent.zip", 1));
    EXPECT_FALSE(zip.UnzipFiles("Z:\\absent.zip", "Z:\\T"));
    CStringList none;
    EXPECT_FALSE(zip.ZipFiles(none, "Z:\\no\\such\\folder\\x.zip"));
    // Failure to open or create an archive is told by the return value alone, without a box.
    EXPECT_TRUE(boxes.empty());
    // The target folder is not created when the archive cannot be opened.
    EXPECT_FALSE(QFileInfo::exists(Path("T")));
    // Nothing open: the single calls report failure.
    EXPECT_FALSE(zip.ExtractFile(0, "Z:\\T"));
    EXPECT_FALSE(zip.AddNewFile("Z:\\not.zip"));
}

// Every known way out of the target folder fails the whole extraction and writes nothing.
TEST_F(ZipFilesTest, ZipSlipEntriesAreRefusedBeforeAnythingIsWritten)
{
    // Cutting the last two characters, "/x", leaves the folder itself, which becomes the target of
    // the link entry. Mode 0120777 marks a symbolic link, whose data is the path it points to.
    const QByteArray outside = QFile::encodeName(Path("outside/x"));
    RawEntry link{"link", outside.left(outside.size() - 2), (3 << 8) | 20, 0120777u << 16, 0};
    // The last case is made by system 0, so its attributes are Windows ones: 0x410 is 0x400 for a
    // reparse point plus 0x10 for a folder. In the symlink case the link entry itself is refused,
    // so the expected message names "link" and not "link/x".
    const std::vector<std::pair<const char*, std::vector<RawEntry>>> cases = {
        {"../x", {{"../x", "evil"}}},
        {"a/../../x", {{"a/../../x", "evil"}}},
        {"absolute", {{outside, "evil"}}},
        {"C:\\x", {{"C:\\x", "evil"}}},
        {"C:x", {{"C:x", "evil"}}},
        {"..\\x", {{"..\\x", "evil"}}},
        {"a\\..\\..\\x", {{"a\\..\\..\\x", "evil"}}},
        {"symlink", {link, {"link/x", "evil"}}},
        {"reparse point", {{"junction", "x", 20, 0x410, 0}}},
    };
    for (const auto& [label, malicious] : cases) {
        SCOPED_TRACE(label);
        boxes.clear();
        // The harmless entry comes first on purpose. If names were checked one at a time while
        // unpacking, first.txt would already be on disk when the refusal came.
        std::vector<RawEntry> entries{{"first.txt", "harmless"}};
        entries.insert(entries.end(), malicious.begin(), malicious.end());
        WriteBytes(Path("evil.zip"), MakeRawZip(entries));
        // The ExtractFile call at the end of the previous case creates the target, so it must be
        // removed before its absence can be checked.
        QDir(Path("target")).removeRecursively();
        QDir(Path("outside")).removeRecursively();

        CZipFiles zip;
        EXPECT_FALSE(zip.UnzipFiles("Z:\\evil.zip", "Z:\\target"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, CString("Σφάλμα κατά το Unzip αρχείου : ") + FromAnsi(malicious.front().name));
        EXPECT_FALSE(QFileInfo::exists(Path("target"))) << "something was written";
        EXPECT_FALSE(QFileInfo::exists(Path("outside")));
        EXPECT_FALSE(QFileInfo::exists(Path("x")));

        // The single call refuses the entry too, with the kit's exception.
        ASSERT_TRUE(zip.Open("Z:\\evil.zip", 1));
        // ExtractFile judges only the entry it is given, so the harmless one still unpacks. The
        // refused one reaches the caller as an exception, whereas UnzipFiles turns it into FALSE
        // and a single box.
        EXPECT_TRUE(zip.ExtractFile(0, "Z:\\target"));
        try {
            zip.ExtractFile(1, "Z:\\target");
            ADD_FAILURE() << "no exception";
        } catch (const CZipException& e) {
            EXPECT_EQ(e.m_iCause, CZipException::unsafeEntry);
        }
        zip.Close();
        EXPECT_FALSE(QFileInfo::exists(Path("outside")));
    }
}

TEST_F(ZipFilesTest, ExistingLinkInTargetDoesNotLeadOutside)
{
    QDir().mkpath(Path("outside"));
    QDir().mkpath(Path("target"));
    // The entry name "escape/x" is harmless in itself. It leads outside only because of the link
    // already on disk, so the check has to look at the target folder and not just at the names.
    ASSERT_TRUE(QFile::link(Path("outside"), Path("target/escape")));
    WriteBytes(Path("sneaky.zip"), MakeRawZip({{"escape/x", "evil"}}));
    CZipFiles zip;
    EXPECT_FALSE(zip.UnzipFiles("Z:\\sneaky.zip", "Z:\\target"));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(Path("outside/x")));

    // A link in the place of a file is replaced, not written through.
    WriteBytes(Path("outside/victim"), "keep");
    ASSERT_TRUE(QFile::link(Path("outside/victim"), Path("target/file")));
    WriteBytes(Path("replace.zip"), MakeRawZip({{"file", "new"}}));
    EXPECT_TRUE(zip.UnzipFiles("Z:\\replace.zip", "Z:\\target"));
    EXPECT_EQ(ReadBytes(Path("outside/victim")), QByteArray("keep"));
    EXPECT_EQ(ReadBytes(Path("target/file")), QByteArray("new"));
    EXPECT_FALSE(QFileInfo(Path("target/file")).isSymLink());
}

TEST_F(ZipFilesTest, DamagedEntryIsReportedAndLeavesNoPartialFile)
{
    QByteArray bytes = MakeRawZip({{"good.txt", "good"}, {"bad.txt", "payload that will be damaged"}});
    // The first match lies in the stored data of bad.txt. Changing one byte keeps every size and
    // offset valid, but the CRC in the headers no longer fits.
    const qsizetype at = bytes.indexOf("payload");
    bytes[at] = 'X';
    WriteBytes(Path("damaged.zip"), bytes);
    CZipFiles zip;
    EXPECT_FALSE(zip.UnzipFiles("Z:\\damaged.zip", "Z:\\target"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString("Σφάλμα κατά το Unzip αρχείου : bad.txt"));
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONWARNING);
    // Damage comes to light only while an entry is being unpacked, so files finished before it
    // stay. An unsafe name, by contrast, stops the extraction before the first write.
    EXPECT_EQ(ReadBytes(Path("target/good.txt")), QByteArray("good"));
    // Neither the damaged file nor a temporary one is left behind.
    EXPECT_EQ(QDir(Path("target")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"good.txt"}));
}

TEST_F(ZipFilesTest, ExistingNamesAreMatchedWithoutRegardToCase)
{
    WriteBytes(Path("target/DATA/readme.txt"), "old");
    // The first entry overwrites the existing readme.txt. The second adds Νέο.txt, and the third
    // matches it although its Greek letters differ in case, so that file ends up with the third
    // entry's data under the second one's name.
    WriteBytes(Path("case.zip"), MakeRawZip({{"Data/README.TXT", "new"}, {"data/Νέο.txt", "ν"}, {"DATA/νέο.TXT", "Ν"}}));
    CZipFiles zip;
    ASSERT_TRUE(zip.UnzipFiles("Z:\\case.zip", "Z:\\TARGET"));
    EXPECT_EQ(QDir(Path("target")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"DATA"}));
    EXPECT_EQ(QDir(Path("target/DATA")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"readme.txt", "Νέο.txt"}));
    EXPECT_EQ(ReadBytes(Path("target/DATA/readme.txt")), QByteArray("new"));
    EXPECT_EQ(ReadBytes(Path("target/DATA/Νέο.txt")), QByteArray("Ν"));
}

TEST_F(ZipFilesTest, NamesFromWindowsArchiversAreDecoded)
{
    // No UTF-8 flag and bytes that are not UTF-8: the OEM code page of a Greek Windows.
    const QByteArray oemName = ToOem(CString("ΠΑΡΑΓΓΕΛΙΑ.TXT"));
    // Made by system 0 with flags 0, as an entry whose name carries no statement of its encoding.
    RawEntry e{oemName, "x", 20, 0x20, 0};
    RawEntry flagged{QByteArray("Φάκελος/ένα.txt"), "y", 20, 0x20, 0x800};
    // A byte-order mark at the start of a name is part of it, flagged or not.
    RawEntry marked{QByteArray("\xEF\xBB\xBF" "b.txt"), "z", 20, 0x20, 0x800};
    RawEntry markedGuess{QByteArray("\xEF\xBB\xBF" "c.txt"), "w", 20, 0x20, 0};
    WriteBytes(Path("win.zip"), MakeRawZip({e, flagged, marked, markedGuess}));
    CZipFiles zip;
    ASSERT_TRUE(zip.Open("Z:\\win.zip", 1));
    EXPECT_EQ(zip.GetFileName(0), CString("ΠΑΡΑΓΓΕΛΙΑ.TXT"));
    EXPECT_EQ(zip.GetFileName(1), CString("Φάκελος/ένα.txt"));
    EXPECT_EQ(zip.GetFileName(2), CString(u"\xFEFF" u"b.txt"));
    EXPECT_EQ(zip.GetFileName(3), CString(u"\xFEFF" u"c.txt"));
    zip.Close();
    ASSERT_TRUE(zip.UnzipFiles("Z:\\win.zip", "Z:\\target"));
    EXPECT_EQ(ReadBytes(Path("target/ΠΑΡΑΓΓΕΛΙΑ.TXT")), QByteArray("x"));
    EXPECT_EQ(ReadBytes(Path("target/Φάκελος/ένα.txt")), QByteArray("y"));
}

TEST_F(ZipFilesTest, StoredNamesLeaveOutDriveRootAndDots)
{
    // Dot parts are dropped and not resolved, so "..\\..\\x.txt" becomes "x.txt". For a network
    // path only the leading backslashes go, and the server and share stay as folders.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C:\\Data\\Sub\\x.txt", "Data/Sub/x.txt"}, {"/var/tmp/x.txt", "var/tmp/x.txt"},
        {"..\\..\\x.txt", "x.txt"},                  {"Data/./x.txt", "Data/x.txt"},
        {"\\\\server\\share\\x", "server/share/x"},
    };
    for (const auto& [given, stored] : cases)
        EXPECT_EQ(CZipArchive::StoredNameFor(CString(given), true), CString(stored)) << given;
    // With FALSE as the second argument only the last part of the path is stored.
    EXPECT_EQ(CZipArchive::StoredNameFor(CString("C:\\Data\\x.txt"), false), CString("x.txt"));
}

} // namespace
