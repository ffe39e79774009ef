// The file browser: its path rules, the folder it lists (order, dates, sizes) and the file
// commands, on a temporary drive offscreen.
#include "tvframelib/backup/DlgFilesView.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/backup/tests/BkpTestSupport.h"
#include "tvframelib/print/CmDlgAltE.h"
#include "tvframelib/print/EktReport.h"

#include "platform/win32/Clock.h"
#include "platform/win32/Path.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

using tv::test::ScriptedBoxes;

// The path rules are static functions, so they are checked without a window or a drive.
TEST(BkpBrowserRules, PatternsSplitAndNormaliseAsTheBrowserReadsThem)
{
    const struct {
        const char* pattern;
        const char* folder;
        const char* name;
        const char* ext;
    } parts[] = {
        {"C:\\Data\\Backup*.zip", "C:\\Data", "Backup*", "zip"},
        {"C:\\Data\\*.*", "C:\\Data", "*", "*"},
        {"C:\\a.b\\README", "C:\\a.b", "README", "b\\README"},
        {"README", "", "README", ""},
    };
    // The third row pins that, for a name without a dot, a dot in a folder's name still counts:
    // "C:\a.b\README" yields the extension "b\README". A pattern without a backslash has an empty
    // folder.
    for (const auto& p : parts) {
        CString folder, name, ext;
        CDlgFilesView::GetPathParts(CString(p.pattern), folder, name, ext);
        // Joining the three parts with a bar compares them at once, and a failure shows the whole
        // split.
        EXPECT_EQ(QString::fromUtf8(p.folder) + u'|' + QString::fromUtf8(p.name) + u'|' + QString::fromUtf8(p.ext),
                  QString(folder) + u'|' + QString(name) + u'|' + QString(ext))
            << p.pattern;
    }
    const struct {
        const char* typed;
        const char* normal;
    } typed[] = {
        {"D:", "D:\\*.*"}, {"C:\\Data\\", "C:\\Data\\*.*"}, {"C:\\Data\\Bkp", "C:\\Data\\Bkp.*"}, {"C:\\Data\\*.zip", "C:\\Data\\*.zip"},
    };
    // What is missing gets filled in: a bare drive gets "\*.*", a trailing backslash gets "*.*", a
    // name without extension gets ".*", and a complete pattern stays as it is.
    for (const auto& t : typed)
        EXPECT_EQ(QString::fromUtf8(t.normal), QString(CDlgFilesView::NormalisePattern(CString(t.typed)))) << t.typed;
    const struct {
        const char* in;
        const char* out;
    } up[] = {{"C:\\Data\\Sub", "C:\\Data"}, {"C:\\Data", "C:"}, {"C:", "C:"}};
    // Going up from a bare drive returns the drive itself, so the result is never empty here.
    for (const auto& u : up)
        EXPECT_EQ(QString::fromUtf8(u.out), QString(CDlgFilesView::GetFolderUpPath(CString(u.in)))) << u.in;
    const struct {
        const char* file;
        const char* archive;
    } zips[] = {{"report.txt", "report.zip"}, {"README", "README.zip"}, {"a.b.c", "a.b.zip"}, {"old.zip", "old.zip.zip"}, {"OLD.ZIP", "OLD.ZIP.zip"}};
    // The last extension gives way to "zip", so "a.b.c" becomes "a.b.zip". For "OLD.ZIP" the
    // result would differ from the file's own name by case alone, which counts as equal, so the
    // full name is kept and ".zip" added.
    for (const auto& z : zips)
        EXPECT_EQ(QString::fromUtf8(z.archive), QString(CDlgFilesView::ZipNameFor(CString(z.file)))) << z.file;
    EXPECT_EQ(QStringLiteral("log"), QString(CDlgFilesView::GetFileExtention(CString("my.bkp.log"))));
    EXPECT_TRUE(CDlgFilesView::GetFileExtention(CString("README")).IsEmpty());
}

// Each test gets a fresh folder C:\Files on a temporary drive and a dialog that is not yet
// created, so a test can add files or set members before the window reads the folder.
class BkpBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drive has to be mapped first, since the paths below are translated through it.
        m_drives.MapDrive(u'C');
        const QString folder = tv::NativePath(QStringLiteral("C:\\Files"));
        QDir().mkpath(folder + QStringLiteral("/Sub"));
        QDir().mkpath(folder + QStringLiteral("/alpha"));
        // The names mix upper and lower case so that a case-sensitive sort would give another
        // order, and the equal size of 3000 bytes makes the totals easy to work out.
        for (const char* name : {"b.txt", "A.txt", "a.log", "run.sh", "old.zip", "report.txt"})
            tv::test::WriteBytes(folder + u'/' + QString::fromUtf8(name), 3000);
        // b.txt is set back three days to give the date filter one file to leave out. The file is
        // opened because its time is set through the open handle.
        QFile old(folder + QStringLiteral("/b.txt"));
        old.open(QIODevice::ReadWrite);
        old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    }
    void TearDown() override
    {
        // The window goes while the fixture's members are still alive; the functions set in Open
        // write into lists that are destroyed before the dialog object.
        if (m_dialog.GetSafeHwnd())
            m_dialog.DestroyWindow();
    }
    void Open(const char* folder = "C:\\Files")
    {
        // The folder and the three functions are set before Create, so the dialog never has a
        // window while its default ways of showing a file are still in place. The functions just
        // record the path they are given.
        m_dialog.m_strFolder = folder;
        m_dialog.m_fnShellOpen = [this](const CString& path) {
            m_opened << QString(path);
            return 42;
        };
        m_dialog.m_fnOwnViewer = [this](const CString& path) { m_viewed << QString(path); };
        m_dialog.m_fnAltE = [this](const CString& path) { m_altE << QString(path); };
        // A failed ASSERT leaves only this function; the calling test runs on.
        ASSERT_TRUE(m_dialog.Create(IDD_FILESVIEW));
    }
    QStringList Rows()
    {
        // Column 0 is read row by row, so the list also shows the order on screen, folders
        // included.
        QStringList rows;
        for (int i = 0; i < m_dialog.m_List.GetItemCount(); ++i)
            rows << QString(m_dialog.m_List.GetItemText(i, 0));
        return rows;
    }
    void Focus(const char* name)
    {
        // The search is exact, so "a.txt" does not find "A.txt". The focus is set by row number
        // and has to be set again once the rows have changed.
        const int row = static_cast<int>(Rows().indexOf(QString::fromUtf8(name)));
        ASSERT_GE(row, 0) << name;
        m_dialog.m_List.SetFocusedItem(row);
    }

    // The drives are declared before the dialog and therefore outlive it, as members are destroyed
    // in reverse order.
    tv::test::TempDrives m_drives;
    CDlgFilesView m_dialog;
    QStringList m_opened, m_viewed, m_altE;
};

TEST_F(BkpBrowser, FoldersComeFirstAndNamesSortWithoutRegardToCase)
{
    // The folder is given with a trailing backslash here; the caption below must show it without
    // one.
    Open("C:\\Files\\");
    // By plain character codes "Sub" would precede "alpha" and "A.txt" would precede "a.log".
    EXPECT_EQ((QStringList{"alpha", "Sub", "a.log", "A.txt", "b.txt", "old.zip", "report.txt", "run.sh"}), Rows());
    CString caption;
    m_dialog.GetWindowText(caption);
    EXPECT_EQ(QStringLiteral("Περιεχόμενα Φακέλλου :  C:\\Files  ( *.* )"), QString(caption));
    CString dirs, files;
    m_dialog.m_stDirs.GetWindowText(dirs);
    m_dialog.m_stFiles.GetWindowText(files);
    EXPECT_EQ(QStringLiteral("2  Φάκελλοι"), QString(dirs));
    // Six files of 3000 bytes make 18000 bytes, or 17.6 KB, shown as 17: the fraction is cut, not
    // rounded.
    EXPECT_EQ(QStringLiteral("6  Αρχεία,  (17 KB)"), QString(files));

    // only files written today (from today 00:00 to today 23:59:59); folders whatever their time
    SYSTEMTIME today = {};
    GetLocalTime(&today);
    m_dialog.m_dtFrom.SetTime(&today);
    m_dialog.OnTarvoRefresh();
    EXPECT_FALSE(Rows().contains(QStringLiteral("b.txt")));
    EXPECT_TRUE(Rows().contains(QStringLiteral("Sub")));

    // a click on the name column turns the order round; folders stay above the files
    m_dialog.m_dtFrom.SetTime(nullptr);
    m_dialog.OnTarvoRefresh();
    // OnChildNotify looks at the code and the column alone, so the rest of the notification can
    // stay zero.
    NMLISTVIEW click = {};
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = 0;
    LRESULT result = 0;
    m_dialog.m_List.OnChildNotify(WM_NOTIFY, IDC_FV_LIST, reinterpret_cast<LPARAM>(&click), &result);
    // The rows are copied between the two clicks because the second click turns the order back.
    const QStringList reversed = Rows();
    m_dialog.m_List.OnChildNotify(WM_NOTIFY, IDC_FV_LIST, reinterpret_cast<LPARAM>(&click), &result);
    // Each group is turned round by itself: the files now run from run.sh to a.log, yet stand
    // below the folders.
    EXPECT_EQ((QStringList{"Sub", "alpha", "run.sh", "report.txt", "old.zip", "b.txt", "A.txt", "a.log"}), reversed);
    EXPECT_EQ((QStringList{"alpha", "Sub", "a.log", "A.txt", "b.txt", "old.zip", "report.txt", "run.sh"}), Rows());

    // b.txt is back in the expected rows because the date was cleared above, and without folders
    // the pattern alone decides what is listed.
    m_dialog.m_bShowFolders = FALSE;
    m_dialog.m_edPattern.SetWindowText(CString("C:\\Files\\*.txt"));
    m_dialog.OnTarvoRefresh();
    EXPECT_EQ((QStringList{"A.txt", "b.txt", "report.txt"}), Rows());
}

TEST_F(BkpBrowser, AFileOfFiveGigabytesShowsItsWholeLength)
{
    QFile big(tv::NativePath(QStringLiteral("C:\\Files\\big.dat")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(5LL * 1024 * 1024 * 1024));
    big.close();
    Open();
    Focus("big.dat");
    // The cell is padded with blanks by LoadObjects, hence the trim.
    EXPECT_EQ(QStringLiteral("5.368.709.120"), QString(m_dialog.m_List.GetItemText(m_dialog.m_List.GetFocusedItem(), 1)).trimmed());
    // The six files of the set-up add 18000 bytes to the total.
    EXPECT_EQ(5ULL * 1024 * 1024 * 1024 + 6 * 3000, m_dialog.m_List.GetFilesSize());
}

TEST_F(BkpBrowser, OpeningAsksFirstAndNeverStartsAProgram)
{
    Open();
    const struct {
        const char* name;
        int answer;
        const char* error;  // the error box after the question, if any
        bool opened;
    } cases[] = {
        {"report.txt", IDNO, nullptr, false},
        {"report.txt", IDYES, nullptr, true},
        {"run.sh", IDYES, "Δεν επιτρέπεται η πρόσβαση !", false},
    };
    for (const auto& c : cases) {
        m_opened.clear();
        // A new object for each case starts with no recorded texts, so the first text is this
        // case's question.
        ScriptedBoxes boxes(c.answer);
        Focus(c.name);
        m_dialog.OnFileOpen();
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_EQ(QStringLiteral("Είστε βέβαιος για το άνοιγμα του αρχείου \n'") + c.name + QStringLiteral("';"), boxes.texts.first());
        // The question comes first even for a program; the refusal is a second box after the Yes.
        EXPECT_EQ(c.error ? 2 : 1, boxes.texts.size()) << c.name;
        if (c.error) {
            EXPECT_EQ(QString::fromUtf8(c.error), boxes.texts.last());
        }
        EXPECT_EQ(c.opened, !m_opened.isEmpty()) << c.name;
    }
    // a file without extension goes to the library's own viewer
    tv::test::WriteBytes(tv::NativePath(QStringLiteral("C:\\Files\\README")), 10);
    // README was written after the dialog had read the folder, so without this refresh Focus would
    // not find it.
    m_dialog.OnTarvoRefresh();
    Focus("README");
    ScriptedBoxes yes(IDYES);
    m_dialog.OnFileOpen();
    // The list holds README alone, so report.txt, opened above with Yes, did not go to this
    // viewer. README gets there although m_bOwnViewer is not set.
    EXPECT_EQ(QStringList{QStringLiteral("C:\\Files\\README")}, m_viewed);
}

TEST_F(BkpBrowser, CompressingKeepsTheFileAndDeletingAsks)
{
    Open();
    // The bytes are kept to prove later that compressing old.zip left old.zip itself unchanged.
    const QByteArray original = tv::test::ReadBytes(tv::NativePath(QStringLiteral("C:\\Files\\old.zip")));
    for (const char* name : {"report.txt", "old.zip"}) {
        Focus(name);
        m_dialog.OnTarvoZip();
    }
    // No refresh is called in between: compressing has to bring the new archives into the list by
    // itself.
    EXPECT_TRUE(Rows().contains(QStringLiteral("report.zip")));
    EXPECT_TRUE(Rows().contains(QStringLiteral("old.zip.zip")));
    EXPECT_EQ(original, tv::test::ReadBytes(tv::NativePath(QStringLiteral("C:\\Files\\old.zip"))));

    // the archive unpacks next to it
    QFile::remove(tv::NativePath(QStringLiteral("C:\\Files\\report.txt")));
    // The refresh drops the removed report.txt from the rows, so its return below can come from
    // the archive alone.
    m_dialog.OnTarvoRefresh();
    Focus("report.zip");
    m_dialog.OnTarvoUnZip();
    EXPECT_TRUE(Rows().contains(QStringLiteral("report.txt")));

    {
        // The inner block ends the No answers before the Yes answers are installed.
        ScriptedBoxes no(IDNO);
        Focus("a.log");
        m_dialog.OnDelete();
        // value(0) yields an empty text when no box was shown, so the check fails instead of
        // reading past the end.
        EXPECT_EQ(QStringLiteral("Είστε βέβαιος για τη διαγραφή του αρχείου \n'a.log';"), no.texts.value(0));
        EXPECT_TRUE(Rows().contains(QStringLiteral("a.log")));
    }
    ScriptedBoxes yes(IDYES);
    Focus("a.log");
    m_dialog.OnDelete();
    // List and disk are checked apart, since a row could vanish while its file stays.
    EXPECT_FALSE(Rows().contains(QStringLiteral("a.log")));
    EXPECT_FALSE(QFileInfo::exists(tv::NativePath(QStringLiteral("C:\\Files\\a.log"))));
}

TEST_F(BkpBrowser, LeavingThePatternCompletesItAndTheDatesKeepTheirOrder)
{
    Open();
    const struct {
        const char* typed;
        const char* shown;
        const char* folder;
    } cases[] = {
        {"C:\\Files\\Sub\\", "C:\\Files\\Sub\\*.*", "C:\\Files\\Sub"},
        {"C:\\Files\\report", "C:\\Files\\report.*", "C:\\Files"},
        {"C:", "C:\\*.*", "C:"},
    };
    for (const auto& c : cases) {
        m_dialog.m_edPattern.SetWindowText(CString(c.typed));
        // Leaving forwards completes the text and also moves the dialog to the folder in it.
        // "C:\Files\report" is taken as a name in C:\Files, not as a folder.
        EXPECT_TRUE(m_dialog.CtrlLostFocus(&m_dialog.m_edPattern, TRUE));
        EXPECT_EQ(QString::fromUtf8(c.shown), tv::test::ItemText(m_dialog, IDC_FV_PATTERN));
        EXPECT_EQ(QString::fromUtf8(c.folder), QString(m_dialog.m_strFolder));
    }
    EXPECT_FALSE(m_dialog.CtrlLostFocus(&m_dialog.m_edPattern, FALSE));  // never backwards
    m_dialog.m_edPattern.SetWindowText(CString("C:\\Files\\report"));
    m_dialog.CtrlLostFocus(&m_dialog.m_edPattern, TRUE);
    // "report.*" matches one file here, since this test makes no archive of it.
    EXPECT_EQ(QStringList{QStringLiteral("report.txt")}, Rows());

    // a from date not before the to date becomes the day before it
    SYSTEMTIME to = {2026, 12, 0, 15, 23, 59, 59, 0};
    SYSTEMTIME from = {2026, 12, 0, 20, 0, 0, 0, 0};
    m_dialog.m_dtTo.SetTime(&to);
    m_dialog.m_dtFrom.SetTime(&from);
    m_dialog.OnDatetimechangeDtNewer();
    SYSTEMTIME moved = {};
    // GetTime returns 0 for a set date and 1 for a cleared check box. The 20th lies after the
    // 15th, so it moved to the 14th.
    ASSERT_EQ(0u, m_dialog.m_dtFrom.GetTime(&moved));
    EXPECT_EQ(14, moved.wDay);
    m_dialog.m_dtFrom.SetTime(nullptr);
    m_dialog.OnDatetimechangeDtNewer();  // no from date: nothing moves
    EXPECT_EQ(1u, m_dialog.m_dtFrom.GetTime(&moved));
}

TEST_F(BkpBrowser, AltEShowsOnlyTextFiles)
{
    Open();
    for (const char* name : {"a.log", "A.txt"}) {
        Focus(name);
        m_dialog.OnTarvoAltE();
    }
    // One path in the list covers both files: a.log was refused, and the next check shows that it
    // did not go to the viewer either.
    EXPECT_EQ(QStringList{QStringLiteral("C:\\Files\\A.txt")}, m_altE);
    EXPECT_TRUE(m_viewed.isEmpty());
}

TEST_F(BkpBrowser, NavigationGoesIntoFoldersAndBackUp)
{
    Open();
    Focus("Sub");
    // OK on a focused folder enters it instead of closing the dialog.
    m_dialog.OnOK();
    EXPECT_EQ(QStringLiteral("C:\\Files\\Sub"), QString(m_dialog.m_strFolder));
    m_dialog.OnTarvoFolderUp();
    EXPECT_EQ(QStringLiteral("C:\\Files"), QString(m_dialog.m_strFolder));
    m_dialog.OnTarvoFolderRoot();
    EXPECT_EQ(QStringLiteral("C:"), QString(m_dialog.m_strFolder));
    m_dialog.OnTarvoFolderUp();  // at the drive: a beep, nothing else
    EXPECT_EQ(QStringLiteral("C:"), QString(m_dialog.m_strFolder));
    // The rows still show the contents of the root after the refused step up.
    EXPECT_TRUE(Rows().contains(QStringLiteral("Files")));
}

} // namespace

namespace {

TEST_F(BkpBrowser, FilesOpenInThePrintPreviewAndAltEInThePrintFileDialog)
{
    // The library's own windows, as the browser has them by default.
    m_dialog.m_strFolder = "C:\\Files";
    // Create is called directly because Open would replace the three functions that this test
    // wants at their defaults.
    ASSERT_TRUE(m_dialog.Create(IDD_FILESVIEW));
    m_dialog.m_bOwnViewer = TRUE;
    QStringList shown;
    // Both windows are modal, so the hook is the place to look at them while they are open; the
    // type of the dialog tells which one came up.
    tv::SetModalHook([&](CDialog* dialog) {
        if (auto* preview = dynamic_cast<CEktReport*>(dialog))
            shown << QStringLiteral("preview ") + QString(preview->m_strFileName) + QStringLiteral(" %1").arg(preview->GetPageCount());
        else if (auto* altE = dynamic_cast<CCmDlgAltE*>(dialog))
            shown << QStringLiteral("alt-e ") + QString(altE->m_strFileName);
        // Cancel ends the modal loop; without it OnFileOpen and OnTarvoAltE would not return.
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
    });
    ScriptedBoxes yes(IDYES);
    Focus("A.txt");
    m_dialog.OnFileOpen();
    Focus("report.txt");
    m_dialog.OnTarvoAltE();
    // The hook holds references to locals of this test and must not outlive it.
    tv::SetModalHook({});
    EXPECT_EQ((QStringList{QStringLiteral("preview C:\\Files\\A.txt 1"), QStringLiteral("alt-e C:\\Files\\report.txt")}), shown);
    // Closing the preview must leave the file it showed on the disk.
    EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Files\\A.txt"))));
}

} // namespace
