#include "tvframelib/core/FileOperation.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/FileLayerBridge.h"

#include "tests/support/ConsoleProgram.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Box {
    CString text;
    CString caption;
    UINT style;
};

// Exposes the name rule for a table of cases.
class NamingProbe : public CFileOperation {
public:
    using CFileOperation::ChangeFileName;
    using CFileOperation::ParseFolderName;
};

class FileTreeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::vector<Box> boxes;
    std::vector<int> answers;  // what the next boxes answer

    void SetUp() override
    {
        qputenv("TV_DRIVE_W", QFile::encodeName(dir.path()));
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            boxes.push_back({r.text, r.caption, r.type});
            if (answers.empty())
                return IDOK;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        qunsetenv("TV_DRIVE_W");
    }
    QString Path(const QString& rel) const { return dir.filePath(rel); }
    void Write(const QString& rel, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
        QFile f(Path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Read(const QString& rel) const
    {
        QFile f(Path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void MakeReadOnly(const QString& rel) { QFile::setPermissions(Path(rel), QFileDevice::ReadOwner | QFileDevice::ReadUser); }
    // Every path below `rel`, sorted, folders ending in "/".
    QStringList Tree(const QString& rel) const
    {
        QStringList all;
        QDirIterator it(Path(rel), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            all << QDir(Path(rel)).relativeFilePath(p) + (it.fileInfo().isDir() ? "/" : "");
        }
        all.sort();
        return all;
    }
};

TEST_F(FileTreeTest, CopyNamesFollowTheCopyOfRule)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"W:\\Data\\report.txt", "W:\\Data\\Copy of report.txt"},
        {"W:\\Data\\Copy of report.txt", "W:\\Data\\Copy (1) of report.txt"},
        {"W:\\Data\\Copy (1) of report.txt", "W:\\Data\\Copy (2) of report.txt"},
        {"W:\\Data\\Copy (9) of report", "W:\\Data\\Copy (10) of report"},
        {"W:\\Data\\Copy (x.txt", "W:\\Data\\Copy of Copy (x.txt"},
        {"/tmp/a.b.txt", "/tmp/Copy of a.b.txt"},
        {"noext", "Copy of noext"},
    };
    NamingProbe probe;
    for (const auto& [from, to] : cases)
        EXPECT_EQ(probe.ChangeFileName(CString(from)), CString(to)) << from;
    EXPECT_EQ(probe.ParseFolderName(CString("W:\\Work\\Data\\*.*")), CString("Data"));
    EXPECT_EQ(probe.ParseFolderName(CString("W:\\*.*")), CString());
}

TEST_F(FileTreeTest, FileIntoFolderTakesTheNextFreeName)
{
    Write("data/a.txt", "A");
    QDir().mkpath(Path("BACKUP"));
    CFileOperation op;
    // Mixed case in the paths: existing names are found without regard to case.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(op.Copy("W:\\Data\\A.txt", "W:\\backup")) << op.GetErrorString();
    EXPECT_EQ(Tree("BACKUP"), QStringList({"A.txt", "Copy (1) of A.txt", "Copy (2) of A.txt", "Copy of A.txt"}));
    EXPECT_EQ(Read("BACKUP/Copy (2) of A.txt"), QByteArray("A"));
    EXPECT_EQ(Read("data/a.txt"), QByteArray("A"));
    EXPECT_EQ(op.GetErrorString(), CString("No error"));
}

TEST_F(FileTreeTest, FileOntoFileKeepsOrReplacesTheDestination)
{
    Write("a.txt", "new");
    Write("b.txt", "old");
    CFileOperation op;
    ASSERT_TRUE(op.Copy("W:\\a.txt", "W:\\b.txt"));
    EXPECT_EQ(Read("b.txt"), QByteArray("old"));
    EXPECT_EQ(Read("Copy of b.txt"), QByteArray("new"));

    op.SetOverwriteMode(true);
    ASSERT_TRUE(op.Copy("W:\\a.txt", "W:\\B.TXT"));
    EXPECT_EQ(Read("b.txt"), QByteArray("new"));

    // Never onto itself, even when overwriting.
    EXPECT_FALSE(op.Copy("W:\\a.txt", "W:\\A.TXT"));
    EXPECT_EQ(op.GetErrorCode(), 32u);
    EXPECT_EQ(Read("a.txt"), QByteArray("new"));

    // A read-only destination is not overwritten.
    MakeReadOnly("b.txt");
    Write("c.txt", "ccc");
    EXPECT_FALSE(op.Copy("W:\\c.txt", "W:\\b.txt"));
    EXPECT_EQ(op.GetErrorCode(), 5u);
    EXPECT_EQ(Read("b.txt"), QByteArray("new"));
}

TEST_F(FileTreeTest, ErrorsAreKeptUntilTheNextFailure)
{
    Write("a.txt", "A");
    QDir().mkpath(Path("Folder"));
    CFileOperation op;
    EXPECT_FALSE(op.Copy("W:\\a.txt", "W:\\Nowhere"));
    EXPECT_EQ(op.GetErrorString(), CString("W:\\Nowhere not found"));
    EXPECT_EQ(op.GetErrorCode(), 0u);
    EXPECT_TRUE(op.Copy("W:\\a.txt", "W:\\Folder"));
    EXPECT_EQ(op.GetErrorString(), CString("W:\\Nowhere not found"));

    EXPECT_FALSE(op.Copy("W:\\Missing", "W:\\Folder"));
    EXPECT_EQ(op.GetErrorString(), CString("W:\\Missing not found"));
    EXPECT_FALSE(op.Copy("W:\\Folder", "W:\\a.txt"));
    EXPECT_EQ(op.GetErrorString(), CString("Wrong operation"));

    EXPECT_FALSE(op.Delete("W:\\Missing"));
    EXPECT_EQ(op.GetErrorCode(), 2u);
    EXPECT_EQ(op.GetErrorString(), CString("The system cannot find the file specified.\r\n"));

    op.ShowError();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, CString("Error"));
    EXPECT_EQ(boxes[0].style, MB_ICONERROR);

    EXPECT_EQ(op.CheckPath("W:\\A.TXT"), 1);
    EXPECT_EQ(op.CheckPath("W:\\folder\\"), 2);
    EXPECT_EQ(op.CheckPath("W:\\Missing"), 0);
}

TEST_F(FileTreeTest, FolderTreeCopiesAndMerges)
{
    Write("Data/top.txt", "t");
    Write("Data/Sub/inner.txt", "i");
    Write("Data/Sub/Deeper/d.txt", "d");
    QDir().mkpath(Path("Data/Empty"));
    QDir().mkpath(Path("D"));
    CFileOperation op;
    ASSERT_TRUE(op.Copy("W:\\DATA", "W:\\d\\")) << op.GetErrorString();
    const QStringList once{"DATA/", "DATA/Empty/", "DATA/Sub/", "DATA/Sub/Deeper/", "DATA/Sub/Deeper/d.txt",
                           "DATA/Sub/inner.txt", "DATA/top.txt"};
    EXPECT_EQ(Tree("D"), once);
    // Again: merged into the same folder, clashing files get new names.
    ASSERT_TRUE(op.Copy("W:\\Data", "W:\\D"));
    EXPECT_TRUE(Tree("D").contains("DATA/Sub/Deeper/Copy of d.txt"));
    EXPECT_TRUE(Tree("D").contains("DATA/Copy of top.txt"));
}

TEST_F(FileTreeTest, FolderIntoItsOwnParentDoesNothing)
{
    Write("Work/Data/a.txt", "a");
    const QStringList before = Tree("Work");
    CFileOperation op;
    for (const char* parent : {"W:\\Work", "W:\\work\\", "W:\\Work\\Data\\.."}) {
        EXPECT_TRUE(op.Copy("W:\\Work\\Data", parent)) << parent;
        EXPECT_TRUE(op.Replace("W:\\WORK\\data", parent)) << parent;
        EXPECT_EQ(Tree("Work"), before) << parent;
    }
}

TEST_F(FileTreeTest, FolderIntoItsOwnSubfolderStopsAfterOneLevel)
{
    Write("Data/f.txt", "f");
    Write("Data/A/a.txt", "a");
    Write("Data/A/Deep/d.txt", "d");
    QDir().mkpath(Path("Data/Sub"));
    CFileOperation op;
    ASSERT_TRUE(op.Copy("W:\\Data", "W:\\Data\\Sub"));
    const QStringList copied{"Data/", "Data/A/", "Data/A/a.txt", "Data/f.txt"};
    EXPECT_EQ(Tree("Data/Sub"), copied);

    // Moving a folder into itself would delete the copy with the source: refused.
    EXPECT_FALSE(op.Replace("W:\\Data", "W:\\Data\\Sub"));
    EXPECT_EQ(op.GetErrorString(), CString("Wrong operation"));
    EXPECT_EQ(Read("Data/A/Deep/d.txt"), QByteArray("d"));
}

TEST_F(FileTreeTest, ReadOnlyFilesAreConfirmedBeforeDeletion)
{
    Write("T/keep.txt", "k");
    Write("T/other.txt", "o");
    MakeReadOnly("T/keep.txt");
    CFileOperation op;

    answers = {IDNO};
    EXPECT_TRUE(op.Delete("W:\\t"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString("keep.txt is read olny. Do you want delete it?"));
    EXPECT_EQ(boxes[0].caption, CString("Warning"));
    EXPECT_EQ(boxes[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(op.IsAborted());
    EXPECT_EQ(Tree("T"), QStringList({"keep.txt"}));

    CFileOperation cancel;
    answers = {IDCANCEL};
    Write("T/z.txt", "z");
    EXPECT_TRUE(cancel.Delete("W:\\T"));
    EXPECT_TRUE(cancel.IsAborted());
    EXPECT_EQ(cancel.GetErrorString(), CString("The operation completed successfully.\r\n"));
    EXPECT_EQ(Tree("T"), QStringList({"keep.txt", "z.txt"}));

    // Called directly, the cancel reaches the caller as a new object.
    answers = {IDCANCEL};
    try {
        cancel.CanDelete("W:\\T\\keep.txt");
        ADD_FAILURE() << "no exception";
    } catch (CFExeption* e) {
        EXPECT_EQ(e->GetErrorCode(), 0u);
        delete e;
    }

    CFileOperation yes;
    answers = {IDYES};
    EXPECT_TRUE(yes.Delete("W:\\T"));
    EXPECT_FALSE(yes.IsAborted());
    EXPECT_FALSE(QFileInfo::exists(Path("T")));
}

TEST_F(FileTreeTest, WithoutAScreenAReadOnlyFileIsKept)
{
    // In a console program (no QApplication) nobody answers the question, whose default is Yes:
    // it answers Cancel, its cautious answer, and the read-only file stays.
    Write("T/keep.txt", "k");
    MakeReadOnly("T/keep.txt");
    const tv::test::ConsoleRun run = tv::test::RunConsoleProgram("tv_console_questions", {QStringLiteral("delete"), Path("T")});
    ASSERT_TRUE(run.found);
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(QStringLiteral("delete: 1\n"), run.out) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("answered Cancel, its cautious answer: keep.txt is read olny."))) << run.err.toStdString();
    EXPECT_EQ(Tree("T"), QStringList({"keep.txt"}));
}

TEST_F(FileTreeTest, MoveDeletesReadOnlySourcesWithoutAsking)
{
    Write("Src/ro.txt", "r");
    Write("Src/Sub/x.txt", "x");
    MakeReadOnly("Src/ro.txt");
    QDir().mkpath(Path("Dst"));
    CFileOperation op;
    ASSERT_TRUE(op.Replace("W:\\src", "W:\\dst")) << op.GetErrorString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(op.IsAskIfReadOnly());
    EXPECT_FALSE(QFileInfo::exists(Path("Src")));
    EXPECT_EQ(Tree("Dst"), QStringList({"src/", "src/Sub/", "src/Sub/x.txt", "src/ro.txt"}));
    // The copy keeps the read-only attribute, as Windows does.
    EXPECT_FALSE(QFileInfo(Path("Dst/src/ro.txt")).permissions() & QFileDevice::WriteOwner);

    // A failed move leaves the option as it was too.
    op.SetAskIfReadOnly(false);
    EXPECT_FALSE(op.Replace("W:\\Dst", "W:\\Nowhere"));
    EXPECT_FALSE(op.IsAskIfReadOnly());
    EXPECT_TRUE(QFileInfo::exists(Path("Dst/src/ro.txt")));

    // A single file moved into a folder.
    Write("one.txt", "1");
    EXPECT_TRUE(op.Replace("W:\\one.txt", "W:\\Dst"));
    EXPECT_EQ(Read("Dst/one.txt"), QByteArray("1"));
    EXPECT_FALSE(QFileInfo::exists(Path("one.txt")));
}

TEST_F(FileTreeTest, RenameAndLinks)
{
    Write("a.txt", "a");
    Write("b.txt", "b");
    CFileOperation op;
    EXPECT_FALSE(op.Rename("W:\\a.txt", "W:\\B.TXT"));
    EXPECT_EQ(op.GetErrorCode(), 183u);
    EXPECT_TRUE(op.Rename("W:\\a.txt", "W:\\A.TXT"));  // a change of letter case
    EXPECT_EQ(Tree(""), QStringList({"A.TXT", "b.txt"}));
    QDir().mkpath(Path("Sub"));
    EXPECT_TRUE(op.Rename("W:\\a.txt", "W:\\sub\\c.txt"));
    EXPECT_EQ(Read("Sub/c.txt"), QByteArray("a"));

    // Deleting a tree removes a link inside it, never what the link points to.
    Write("Outside/precious.txt", "p");
    ASSERT_TRUE(QFile::link(Path("Outside"), Path("Sub/link")));
    EXPECT_TRUE(op.Delete("W:\\Sub"));
    EXPECT_FALSE(QFileInfo::exists(Path("Sub")));
    EXPECT_EQ(Read("Outside/precious.txt"), QByteArray("p"));
}

} // namespace
