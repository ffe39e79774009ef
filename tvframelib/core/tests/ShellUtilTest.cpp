/*
 * Checks the CGeneric shell helpers without starting programs, opening dialogs or touching the
 * user's own menu. The fixture maps drive S: to a temporary folder, moves the desktop data folder
 * into it and installs a launcher that only records requests. Tests create files with Write, call
 * the helpers with Windows paths and compare the results with the native paths from Path. TearDown
 * removes the hooks and restores the data folder setting, since both are shared by the whole
 * process.
 */
#include "tvframelib/core/Generic.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include "platform/win32/Handle.h"
#include "platform/win32/Sync.h"
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

// One recorded request. Arguments stay a list, so spaces inside one of them survive without
// quoting.
struct Launch {
    QString program;
    QStringList args;
};

class ShellUtilTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::vector<Launch> launches;
    // Read while the fixture is constructed, before SetUp overwrites the variable.
    QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");

    void SetUp() override
    {
        qputenv("TV_DRIVE_S", QFile::encodeName(dir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("home-data")));
        tv::generic::SetLauncher([this](const QString& program, const QStringList& args) {
            launches.push_back({program, args});
            // Reports success, so callers behave as if the program had started.
            return true;
        });
    }
    void TearDown() override
    {
        // The launcher captures this and a test's file chooser captures its local variables, so
        // the hooks must not outlive the test.
        tv::generic::SetLauncher({});
        tv::generic::SetFileChooser({});
        tv::generic::SetFolderChooser({});
        qunsetenv("TV_DRIVE_S");
        // qgetenv returns a null array for an unset variable, which differs from one set to an
        // empty value; each is put back as it was.
        if (savedDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    }
    QString Path(const QString& rel) const { return dir.filePath(rel); }
    // Creates missing parent folders first. A failed ASSERT in here leaves only this helper, not
    // the calling test.
    void Write(const QString& rel, const QByteArray& bytes, bool executable = false)
    {
        QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
        QFile f(Path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
};

TEST_F(ShellUtilTest, ProgramsRunWithArgumentListsAndDocumentsGoToTheOpener)
{
    Write("Setup/mdac_typ.exe", "#!/bin/sh\n", true);
    // Folder names must match whatever their case, with or without a final backslash; the recorded
    // path carries the real spelling on disk.
    for (const char* folder : {"S:\\setup", "S:\\SETUP\\"}) {
        launches.clear();
        EXPECT_TRUE(CGeneric::RunMDACTyp(folder, "/q /c:\"setup x.exe\""));
        ASSERT_EQ(launches.size(), 1u) << folder;
        EXPECT_EQ(launches[0].program, Path("Setup/mdac_typ.exe"));
        // Quotes group text and are then removed: /c:"setup x.exe" becomes one argument with the
        // space inside.
        EXPECT_EQ(launches[0].args, QStringList({"/q", "/c:setup x.exe"}));
    }
    EXPECT_FALSE(CGeneric::RunMDACTyp("S:\\Nowhere", ""));

    launches.clear();
    // The space and semicolon would split the name if a shell ever read it; it must reach the
    // opener as a single argument.
    Write("Docs/Τιμολόγιο; rm -rf.pdf", "%PDF");
    // The parameter text is not passed on when a document is opened.
    EXPECT_TRUE(CGeneric::ExecProgram("S:\\docs\\Τιμολόγιο; rm -rf.pdf", "ignored", 0));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, QString("xdg-open"));
    EXPECT_EQ(launches[0].args, QStringList({Path("Docs/Τιμολόγιο; rm -rf.pdf")}));

    EXPECT_TRUE(CGeneric::ExecProgram("https://example.org/update", "", 0));
    EXPECT_EQ(launches.back().args, QStringList({"https://example.org/update"}));
    // A missing file or an empty name gives FALSE.
    EXPECT_FALSE(CGeneric::ExecProgram("S:\\missing.doc", "", 0));
    EXPECT_FALSE(CGeneric::ExecProgram("", "", 0));
}

TEST_F(ShellUtilTest, MenuShortcutsAreDesktopEntries)
{
    Write("Prog Files/Order $Dialer.exe", "#!/bin/sh\n", true);
    const CString target("S:\\Prog Files\\Order $Dialer.exe");
    // CSIDL_PROGRAMS leads to the applications folder under XDG_DATA_HOME, and the group name
    // becomes a subfolder there.
    ASSERT_EQ(CGeneric::CreateMenuShortcut(target, u"S:\\Prog Files", u"Παραγγελίες", u"TVSuite", CSIDL_PROGRAMS), S_OK);
    const QString file = Path("home-data/applications/TVSuite/Παραγγελίες.desktop");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nName=Παραγγελίες\n"));
    // The file holds two backslashes before the dollar sign: quoting in Exec turns $ into \$, and
    // desktop entry strings then double the backslash. GetShortcutTarget below has to undo both
    // steps.
    EXPECT_TRUE(text.contains("\nExec=\"" + Path("Prog Files/Order \\\\$Dialer.exe") + "\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nPath=" + Path("Prog Files") + "\n"));

    EXPECT_EQ(CGeneric::GetShortcutTarget(CString(file)), CString(Path("Prog Files/Order $Dialer.exe")));
    CGeneric::RemoveMenuShortcut(u"Παραγγελίες", u"TVSuite");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(CGeneric::GetShortcutTarget(CString(file)), CString());

    // An unknown special folder creates nothing.
    EXPECT_LT(CGeneric::CreateMenuShortcut(target, u"", u"X", u"G", 0x7E), 0);
    // SHGetFolderPathA is not told the buffer size, so the caller must provide MAX_PATH
    // characters.
    char buffer[MAX_PATH];
    EXPECT_EQ(CGeneric::GetFuncPtr_SHGetFolderPathA()(nullptr, CSIDL_PROGRAMS, nullptr, 0, buffer), S_OK);
    EXPECT_EQ(QString::fromUtf8(buffer), Path("home-data/applications"));
}

TEST_F(ShellUtilTest, MakeSureDirectoryPathExistsReportsTheLastCreation)
{
    QDir().mkpath(Path("A"));
    // The existing folder A is matched in spite of the lower-case a, and only B and C are made.
    EXPECT_TRUE(CGeneric::MakeSureDirectoryPathExists(u"S:\\a\\B\\C"));
    EXPECT_TRUE(QFileInfo(Path("A/B/C")).isDir());
    // FALSE here does not mean that the folder is missing: it exists, but this call created
    // nothing.
    EXPECT_FALSE(CGeneric::MakeSureDirectoryPathExists(u"S:\\A\\b\\c"));
    // With a final separator the whole path was made by the step before: FALSE, as on Windows.
    EXPECT_FALSE(CGeneric::MakeSureDirectoryPathExists(u"S:\\A\\D\\"));
    EXPECT_TRUE(QFileInfo(Path("A/D")).isDir());
}

TEST_F(ShellUtilTest, FileChooserResultCarriesTheDefaultExtension)
{
    QString chosen;
    QStringList seenFilters;
    // Captures chosen and seenFilters by reference, so the loop can change the pick without
    // installing a new chooser.
    tv::generic::SetFileChooser([&](bool, const QString&, const QString&, const QStringList& filters) {
        seenFilters = filters;
        return chosen;
    });
    // An extension equal to the default apart from case is kept, another is replaced, and a
    // missing one is added. The dot in /da.ta does not count as an extension, and an empty pick,
    // meaning cancel, stays empty.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/data/REPORT.TXT", "/data/REPORT.TXT"},
        {"/data/file.csv", "/data/file.txt"},
        {"/data/file", "/data/file.txt"},
        {"/da.ta/file.c", "/da.ta/file.txt"},
        {"", ""},
    };
    for (const auto& [pick, result] : cases) {
        chosen = pick;
        EXPECT_EQ(CGeneric::GenFileOpen(TRUE, "txt", "", "Κείμενο (*.txt)|*.txt|Όλα|*.*;*|"), CString(result)) << pick;
    }
    // Each label and pattern pair becomes one Qt filter. The pattern is added in brackets, with
    // spaces for semicolons, unless the label already shows it.
    EXPECT_EQ(seenFilters, QStringList({"Κείμενο (*.txt)", "Όλα (*.* *)"}));

    tv::generic::SetFolderChooser([](const QString& title, UINT) { return title == "Φάκελος" ? QString("/srv") : QString(); });
    EXPECT_EQ(CGeneric::BrowseForFolder(nullptr, u"Φάκελος", 0), CString("/srv"));
    EXPECT_EQ(CGeneric::BrowseForFolder(nullptr, u"Άκυρο", 0), CString());
}

TEST_F(ShellUtilTest, DirListAndEnvironment)
{
    Write("List/b.txt", "b");
    Write("List/a.dat", "a");
    QDir().mkpath(Path("List/Sub"));
    CStringList list;
    list.AddTail(CString("KEPT"));
    CGeneric::GetDirList(list, "S:\\List", "S:\\List\\");
    std::vector<CString> got;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        got.push_back(list.GetNext(pos));
    // Entries are added after those already in the list, in upper case and sorted, and the
    // subfolder is left out.
    EXPECT_EQ(got, std::vector<CString>({"KEPT", "A.DAT", "B.TXT"}));
    // A path of 300 characters exceeds MAX_PATH, and the list must stay as it was.
    CGeneric::GetDirList(list, CString(QString(300, 'x')), "");
    EXPECT_EQ(list.GetCount(), 3);

    qputenv("TMP", "/var/tmp/tv");
    EXPECT_EQ(CGeneric::GetTmpPath(), CString("/var/tmp/tv"));
    qunsetenv("TMP");
    qputenv("TEMP", "/tmp/t2");
    EXPECT_EQ(CGeneric::GetTmpPath(), CString("/tmp/t2"));
    qunsetenv("TEMP");
    // With neither variable set the result is empty; there is no fallback folder.
    EXPECT_EQ(CGeneric::GetTmpPath(), CString());

    const CString name = CGeneric::GetMyComputerName();
    // Windows limits a NetBIOS computer name to 15 characters and keeps it in upper case.
    EXPECT_LE(name.GetLength(), 15);
    // Works on a copy because MakeUpper changes the string in place.
    EXPECT_EQ(CString(name).MakeUpper(), name);
    CString appDir;
    CGeneric::GetAppDir(appDir);
    EXPECT_TRUE(appDir.qt().endsWith('\\'));

    QWidget w;
    w.setWindowTitle("Αποστολή παραγγελιών");
    EXPECT_TRUE(CGeneric::IsShellExec("Αποστολή παραγγελιών"));
    // The whole window title must match, not just its beginning.
    EXPECT_FALSE(CGeneric::IsShellExec("Αποστολή"));
}

TEST_F(ShellUtilTest, WaitServesEventsUntilTheHandleIsSignalled)
{
    // Manual reset and initially unsignalled: once set, it stays signalled until ResetEvent.
    const HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // Only an event served during the wait can signal the handle.
    QTimer::singleShot(30, [event] { SetEvent(event); });
    // The timer fires on this same thread, so a wait that blocked without serving events would use
    // up the 5000 ms and return FALSE.
    EXPECT_TRUE(CGeneric::WaitWithMessageLoop(event, 5000));

    // Without this the event would still be signalled and the timeout case below would return at
    // once.
    ResetEvent(event);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(CGeneric::WaitWithMessageLoop(event, 60));
    EXPECT_GE(t.elapsed(), 60);
    CloseHandle(event);
    EXPECT_TRUE(CGeneric::WaitWithMessageLoop(event, 60));  // a closed handle: the wait fails

    bool served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    CGeneric::DoEvents();
    EXPECT_TRUE(served);
}

TEST_F(ShellUtilTest, AutoSizeColumnsFitsHeadersAndContents)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 1));
    // The starting widths of 1 and 500 are deliberately wrong, so a sensible result must come from
    // the sizing itself.
    list.InsertColumn(0, CString("Κωδικός είδους"), LVCFMT_LEFT, 1);
    list.InsertColumn(1, CString(""), LVCFMT_LEFT, 500);
    CGeneric::AutoSizeColumns(&list);
    const int headerOnly = list.GetColumnWidth(0);
    EXPECT_GT(headerOnly, 30);
    // An empty header over an empty column still keeps a usable minimum width.
    EXPECT_GE(list.GetColumnWidth(1), 10);

    list.InsertItem(0, CString("Πολύ μακρύ όνομα είδους που δεν χωράει στην επικεφαλίδα"));
    CGeneric::AutoSizeColumns(&list);
    // The new text is longer than the header, so the column must follow the wider of the two.
    EXPECT_GT(list.GetColumnWidth(0), headerOnly);
    // A null list is accepted and ignored.
    CGeneric::AutoSizeColumns(nullptr);
    parent.DestroyWindow();
}

} // namespace
