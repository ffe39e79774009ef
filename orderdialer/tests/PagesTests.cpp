// The main dialog's pages and small dialogs: trace lines and daily files, history rows, the
// mode menu's buttons, the availability file and dialog, the settings write-back.
#include "ProtocolTestSupport.h"

#include "orderdialer/ConfigurationPage.h"
#include "orderdialer/DlgEleDiath.h"
#include "orderdialer/InfoPages.h"
#include "orderdialer/OrderDialerMenu.h"
#include "orderdialer/TracePage.h"
#include "platform/dpapi/DataProtection.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include <functional>

using odtest::ExpectGolden;

namespace {

SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return tv::ToSystemTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

// The condition never holds, so the wait ends only by its limit of 50. The messages queued
// meanwhile are handled, and that is how a logged line reaches the list and the file before a test
// looks at them.
void Pump()
{
    tv::WaitWithMessageLoop([] { return false; }, 50);
}

// The window the pages are children of, as the main dialog is.
class Host {
public:
    // A popup without an owner that stays hidden until a test calls ShowWindow. Tests declare the
    // host before the page, so that the child object goes first when the scope ends.
    Host() { m_wnd.CreateEx(0, u"", u"host", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr); }
    ~Host() { m_wnd.DestroyWindow(); }
    CWnd* Wnd() { return &m_wnd; }

private:
    CWnd m_wnd;
};

// ---- trace page ------------------------------------------------------------------------------

TEST(TracePage, LinesAreStampedAndNamedByTheirOwnTime)
{
    const SYSTEMTIME t = At(2026, 3, 5, 7, 8, 9, 45);
    // The text holds %s and %d on purpose: it is data, not a format, and must come out as it went
    // in. The last argument decides whether the date stands before the time.
    EXPECT_EQ(CTracePage::FormatLine(t, CString("<== 220 %s %d"), FALSE), CString("07:08:09.045 <== 220 %s %d"));
    EXPECT_EQ(CTracePage::FormatLine(t, CString("x"), TRUE), CString("2026/03/05 07:08:09.045 x"));
    // The daily name carries the date alone, so that a day's lines share one file. The name for
    // saving adds hour and minute: 07:08:09 gives 0708, without the seconds.
    EXPECT_EQ(CTracePage::DailyFileName(t), CString("ORDERDIALER20260305.txt"));
    EXPECT_EQ(CTracePage::SaveFileName(t), CString("ORDERDIALER202603050708.txt"));
}

TEST(TracePage, ALineQueuedBeforeMidnightGoesIntoThatDaysFile)
{
    tv::test::TempDrives drives;
    drives.SetProgramFile(QStringLiteral("C:\\TV\\OrderDialer.exe"));
    Host host;
    // The clock source below holds this variable by reference, so assigning to it moves the time
    // for the page as well. The source must be taken away before the variable goes out of scope,
    // as the last line of the test does.
    QDateTime now(QDate(2026, 12, 14), QTime(23, 59, 59, 999));
    tv::SetClockSource([&now] { return now; });
    CTracePage page;
    page.SetFolder(CString("C:\\TV\\"));
    ASSERT_TRUE(page.Create(CTracePage::IDD, host.Wnd()));
    // The text goes in as an argument of "%s", so its own %s and %d must not be expanded a second
    // time.
    page.Log("%s", CString("Η γραμμή με %s και %d"));
    // The day changes after the line is logged but before its message is handled. If the stamp
    // were taken during the handling, the line would read 00:00:01 and go into the file of the
    // 15th.
    now = QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1));
    Pump();
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\ORDERDIALER20261214.txt")),
              ToAnsi(CString("23:59:59.999 Η γραμμή με %s και %d\r\n")));
    // The helper gives "<missing>" for a file that does not exist, which tells it from an empty
    // one. Handling the line on the 15th must not create that day's file.
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\ORDERDIALER20261215.txt")), QByteArray("<missing>"));
    ASSERT_EQ(page.m_list.GetCount(), 1);
    // Kept for the comparison at the end, where a shorter line must give a smaller width than this
    // one.
    const int wide = page.m_list.MaxWidth();
    EXPECT_GT(wide, 0);

    // Clearing empties the list and its extent; saving then writes an empty file.
    page.m_list.ResetContent();
    EXPECT_EQ(page.m_list.MaxWidth(), 0);
    ASSERT_TRUE(page.SaveTo(CString("C:\\TV\\saved.txt")));
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\saved.txt")), QByteArray());
    page.Log("%s", CString("x"));
    Pump();
    // The widest width must start again from zero after a clear. If the old maximum were kept, the
    // short line "00:00:01.000 x" would leave the list as wide as before.
    EXPECT_LT(page.m_list.MaxWidth(), wide);
    page.DestroyWindow();
    tv::SetClockSource({});
}

TEST(TracePage, TheContextMenuClearsAndSavesAndTheScrollWidthFollowsTheWidestLine)
{
    tv::test::TempDrives drives;
    drives.SetProgramFile(QStringLiteral("C:\\TV\\OrderDialer.exe"));
    Host host;
    // A fixed time makes each stamp "10:20:30.000 ", so the file contents and the measured widths
    // can be given exactly.
    tv::SetClockSource([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)); });
    CTracePage page;
    page.SetFolder(CString("C:\\TV\\"));
    ASSERT_TRUE(page.Create(CTracePage::IDD, host.Wnd()));
    host.Wnd()->ShowWindow(SW_SHOW);
    page.ShowWindow(SW_SHOW);
    // Sixteen characters repeated twelve times after a prefix of four make 196, and the stamp adds
    // 13 more. This has to be wider than the list for the scroll bar to have a range.
    const QString wide = QStringLiteral("<== ") + QStringLiteral("ΠΑΡΑΓΓΕΛΙΑ 0042 ").repeated(12);
    page.Log("%s", CString("α"));
    page.Log("%s", CString(wide));
    Pump();
    // The extent: the widest line measured in the list's font, and three borders; the list
    // scrolls sideways.
    QWidget* list = page.m_list.GetWidget();
    ASSERT_NE(list, nullptr);
    // Measures as the list is expected to: in the list's own font, as another font would give
    // another width, with three border widths added. The old font is put back before the device
    // context is released.
    auto widthOf = [&page](const QString& line) {
        CClientDC dc(&page.m_list);
        CFont* old = dc.SelectObject(page.m_list.GetFont());
        const int width = dc.GetTextExtent(CString(line)).cx + 3 * GetSystemMetrics(SM_CXBORDER);
        dc.SelectObject(old);
        return width;
    };
    const int widest = widthOf(QStringLiteral("10:20:30.000 ") + wide);
    EXPECT_EQ(page.m_list.SendMessage(LB_GETHORIZONTALEXTENT), widest);
    EXPECT_EQ(page.m_list.MaxWidth(), widest);
    auto* scroller = qobject_cast<QAbstractScrollArea*>(list);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);

    // "&Αποθήκευση": the file dialog offers the name of the minute and the text filter.
    QStringList items;
    UINT choice = ID_FILE_SAVE_TRACE;
    // Plays the user at the popup menu: it notes each item as "id text" and answers with the
    // command in choice. As choice is captured by reference, changing it later makes the same
    // responder pick another item.
    tv::SetPopupMenuResponder([&](CMenu* menu) {
        items.clear();
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            items << QStringLiteral("%1 %2").arg(menu->GetMenuItemID(i)).arg(QString(text));
        }
        return choice;
    });
    CString offered;
    // Plays the user at the file dialog: it notes what was offered, joined by bars, and answers
    // with a path. The empty stretch between the first two bars expected below is the default
    // extension, which is not set.
    tv::SetFileDialogResponder([&offered](const CFileDialog& d) {
        offered = d.DefaultFileName() + CString("|") + d.DefaultExtension() + CString("|") + d.Filter();
        return CString("C:\\TV\\saved.txt");
    });
    // The message carries the window in its first parameter and the position, x in the low word
    // and y in the high one, in its second. The responders answer in place of the user, so nothing
    // waits for input.
    page.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page.GetSafeHwnd()), MAKELONG(5, 5));
    Pump();
    EXPECT_EQ(items, (QStringList{QStringLiteral("32778 &Εκκαθάριση"), QStringLiteral("57603 &Αποθήκευση")}));
    EXPECT_EQ(offered, CString("ORDERDIALER202612141020.txt||Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"));
    // The saved file holds the lines in the order they were logged, stamps included, each ended by
    // CR LF. The expected text is built with bare line feeds, which are widened after the
    // conversion to bytes.
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\TV\\saved.txt")),
              ToAnsi(CString("10:20:30.000 α\n10:20:30.000 ") + CString(wide) + CString("\n")).replace("\n", "\r\n"));

    // "&Εκκαθάριση": the list empties, the trace file stays; the next line alone sets the extent.
    choice = ID_TRACE_CLEAR;
    page.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page.GetSafeHwnd()), MAKELONG(5, 5));
    Pump();
    EXPECT_EQ(page.m_list.GetCount(), 0);
    EXPECT_EQ(page.m_list.MaxWidth(), 0);
    // Clearing affects the list alone: the long line, already written to the daily file, must
    // still be there.
    EXPECT_TRUE(drives.Read(QStringLiteral("C:\\TV\\ORDERDIALER20261214.txt")).contains(ToAnsi(CString(wide))));
    page.Log("%s", CString("x"));
    Pump();
    EXPECT_EQ(page.m_list.SendMessage(LB_GETHORIZONTALEXTENT), widthOf(QStringLiteral("10:20:30.000 x")));

    // The responders and the clock source outlive the test unless removed, and the responders
    // refer to local variables, so a later test would call into variables that are gone.
    tv::SetPopupMenuResponder({});
    tv::SetFileDialogResponder({});
    page.DestroyWindow();
    tv::SetClockSource({});
}

// ---- history page --------------------------------------------------------------------------

TEST(HistoryPage, RowsAreNewestFirstWithTheEntryBetweenTheOuterTabs)
{
    const std::vector<CString> lines = {CString("20090515\t0042\tΑποστολή επιτυχής."),
                                        CString("20090516\tA\tB\tΑποτυχία 550 x"), CString("χωρίς στήλες"),
                                        CString("20090517\t\tΛήψη ΜΟΝΟ Απάντησης επιτυχής.")};
    const std::vector<CHistoryRow> rows = CHistoryPage::RowsOf(lines);
    // A fatal check, because the loop below indexes four rows and would read past the end of a
    // shorter result.
    ASSERT_EQ(rows.size(), 4u);
    const char* const expected[4][3] = {{"17/05/2009", "", "Λήψη ΜΟΝΟ Απάντησης επιτυχής."},
                                        {"//", "", "χωρίς στήλες"},
                                        {"16/05/2009", "A\tB", "Αποτυχία 550 x"},
                                        {"15/05/2009", "0042", "Αποστολή επιτυχής."}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].date, CString(expected[i][0])) << i;
        EXPECT_EQ(rows[i].entryNumber, CString(expected[i][1])) << i;
        EXPECT_EQ(rows[i].result, CString(expected[i][2])) << i;
    }
    EXPECT_TRUE(CHistoryPage::RowsOf({}).empty());
}

TEST(HistoryPage, AMissingFileShowsOneRowNamingIt)
{
    tv::test::TempDrives drives;
    Host host;
    CHistoryPage page;
    page.SetHistoryFile(CString("C:\\TV\\OrderDialer_History.txt"));
    ASSERT_TRUE(page.Create(CHistoryPage::IDD, host.Wnd()));
    ASSERT_EQ(page.m_list.GetItemCount(), 1);
    // The message stands in the result column, the third one, while the row count of 1 shows that
    // it takes the place of the history.
    EXPECT_EQ(page.m_list.GetItemText(0, 2), CString("Δεν βρέθηκε το αρχείο C:\\TV\\OrderDialer_History.txt."));
    page.DestroyWindow();

    drives.Write(QStringLiteral("C:\\TV\\OrderDialer_History.txt"), ToAnsi(CString("20090515\t1\tα\r\n20090516\t2\tβ\r\n")));
    // A second page is made because the list is filled while the page is being created; the file
    // written just now is read by this one. Its later line, of 16/05/2009, comes first.
    CHistoryPage filled;
    filled.SetHistoryFile(CString("C:\\TV\\OrderDialer_History.txt"));
    ASSERT_TRUE(filled.Create(CHistoryPage::IDD, host.Wnd()));
    ASSERT_EQ(filled.m_list.GetItemCount(), 2);
    EXPECT_EQ(filled.m_list.GetItemText(0, 0), CString("16/05/2009"));
    filled.DestroyWindow();
}

TEST(StatisticsPage, StartsWithTheFourFiguresAndTakesValues)
{
    Host host;
    CStatisticsPage page;
    ASSERT_TRUE(page.Create(CStatisticsPage::IDD, host.Wnd()));
    ASSERT_EQ(page.m_list.GetItemCount(), 4);
    EXPECT_EQ(page.m_list.GetItemText(3, 0), CString("Εστάλησαν συνολικά: "));
    EXPECT_EQ(page.m_list.GetItemText(2, 1), CString("0 Bytes"));
    // The row constants are positions in the list: the total is row 0 and the sent amount row 3.
    // Both setters change the second column and leave the caption in the first.
    page.SetCount(CStatisticsPage::kRowTotal, 3);
    page.SetValueText(CStatisticsPage::kRowSent, CString("2 KB"));
    EXPECT_EQ(page.m_list.GetItemText(0, 1), CString("3"));
    EXPECT_EQ(page.m_list.GetItemText(3, 1), CString("2 KB"));
    page.DestroyWindow();
}

// ---- mode menu -----------------------------------------------------------------------------

TEST(ModeMenu, ButtonsFollowTheModeAndTheSettings)
{
    struct Case {
        int mode;
        BOOL productOnly;
        int btn1, btn2;
        const char* first;
        const char* enabled;   // the six buttons: 'e' enabled, 'd' disabled, 'h' hidden
        int choices[6];
    };
    // In these cases btn1 decides the first choice: 0 gives 5, 1 gives 0. Modes 2 and 3 hide the
    // fourth and fifth buttons and give the last three the choice -1. Disabled alone does not mean
    // -1: with productOnly the fifth button is disabled and still has choice 4.
    const Case cases[] = {
        {1, FALSE, 0, 0, "&1. Αποστολή/Λήψη Απάντησης", "eeddee", {5, 1, 2, 3, 4, 6}},
        {1, FALSE, 1, 1, "&1. Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ", "eeeeee", {0, 1, 2, 3, 4, 6}},
        {1, TRUE, 0, 0, "&1. Αποστολή/Λήψη Απάντησης", "ddeede", {5, 1, 2, 3, 4, 6}},
        {2, FALSE, 1, 1, "&1. Αποστολή/Λήψη Απάντησης Εντολών", "eeehhd", {0, 1, 2, -1, -1, -1}},
        {3, FALSE, 0, 1, "&1. Αποστολή/Λήψη Απάντησης", "eedhhd", {5, 1, 2, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto b = COrderDialerMenu::ButtonsFor(c.mode, c.productOnly, c.btn1, c.btn2);
        EXPECT_EQ(b[0].text, CString(c.first));
        for (size_t i = 0; i < 6; ++i) {
            // Visibility is looked at first, so a hidden button counts as 'h' whatever its enabled
            // flag says.
            const char state = !b[i].visible ? 'h' : (b[i].enabled ? 'e' : 'd');
            EXPECT_EQ(state, c.enabled[i]) << i;
            EXPECT_EQ(b[i].choice, c.choices[i]) << i;
        }
    }
    // Without its first three characters: the blank after the point stays.
    EXPECT_EQ(COrderDialerMenu::OperationText(CString("&2. Λήψη ΜΟΝΟ Απάντησης")), CString(" Λήψη ΜΟΝΟ Απάντησης"));
}

TEST(ModeMenu, ModeTwoChoosesFromTheSubCommandWithoutShowingTheMenu)
{
    // A menu that is shown (left open for the user) gets "&7. Άκυρο" pressed here.
    std::vector<UINT> shown;
    // Runs when a modal dialog is shown; it notes the template and presses cancel. The command is
    // posted, not sent, so it is handled by the dialog's own message loop and DoModal returns
    // instead of waiting for a user.
    tv::SetModalHook([&shown](CDialog* d) {
        shown.push_back(d->m_nTemplateId);
        d->PostMessage(WM_COMMAND, IDC_MODE_CANCEL, 0);
    });
    // Pairs of sub-command and expected choice. The menu must end with IDOK by itself, since the
    // hook's only answer would be a cancel.
    const std::pair<int, int> cases[] = {{1, 5}, {2, 1}, {3, 2}};
    for (const auto& [sub, choice] : cases) {
        COrderDialerMenu menu;
        menu.m_nMode = 2;
        menu.m_nSubCommand = sub;
        EXPECT_EQ(menu.DoModal(), IDOK) << sub;
        EXPECT_EQ(menu.m_nChoice, choice) << sub;
    }
    EXPECT_TRUE(shown.empty()) << "sub-commands 1-3 close the menu before it is shown";
    // Sub-command 9 leaves the menu open for the user.
    COrderDialerMenu open;
    open.m_nMode = 2;
    open.m_nSubCommand = 9;
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    tv::SetModalHook({});
    EXPECT_EQ(shown, std::vector<UINT>{IDD_MODE_MENU});
    // A cancelled menu leaves the choice at -1 and its text empty, so a caller can tell it from
    // every choice that a button gives.
    EXPECT_EQ(open.m_nChoice, -1);
    EXPECT_TRUE(open.m_strChoiceText.IsEmpty());
}

// ---- availability ------------------------------------------------------------------------

TEST(Availability, LinesAreReadFieldByFieldAndMalformedOnesAreNamed)
{
    struct Case {
        const char* line;
        const char* fields[9];
        int image;
        const char* problem;
    };
    // A field other than the last needs its closing tab, and the ninth is the first character
    // after the last tab. So "2xyz" gives "2", and "λέξη\tάλλη" leaves the second field empty and
    // puts "ά" in the ninth. Quantities are rounded and set right in five places: 12.6 becomes "
    // 13", while text or nothing becomes "    0". Trailing blanks are dropped, as "A  " shows. A
    // flag outside 0-3 keeps its text but gets image 0; a bad quantity leaves the image as the
    // flag says.
    const Case cases[] = {
        {"A1\tΑσπιρίνη\tB2\tΥποκατάστατο\tΕ\t12.6\t10\tμερικώς\t2xyz",
         {"A1", "Ασπιρίνη", "B2", "Υποκατάστατο", "Ε", "   13", "   10", "μερικώς", "2"}, 2, ""},
        {"λέξη\tάλλη", {"λέξη", "", "", "", "", "    0", "    0", "", "ά"}, 0, "2 fields of 9"},
        {"A\tB\tC\tD\tE\t1\t2\t\t", {"A", "B", "C", "D", "E", "    1", "    2", "", ""}, 0,
         "status flag \"\" is not 0-3"},
        {"", {"", "", "", "", "", "    0", "    0", "", ""}, 0, "empty line"},
        {"A  \tB\tC\tD\tE\tx\t3\tσ\t3", {"A", "B", "C", "D", "E", "    0", "    3", "σ", "3"}, 3,
         "a quantity is not a number"},
        {"A\tB\tC\tD\tE\t1\t2\tσ\t7", {"A", "B", "C", "D", "E", "    1", "    2", "σ", "7"}, 0,
         "status flag \"7\" is not 0-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const CAvailabilityRow row = CDlgEleDiath::ParseLine(CString(c.line));
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(row.fields[i], CString(c.fields[i])) << "field " << i + 1;
        EXPECT_EQ(row.image, c.image);
        EXPECT_EQ(row.problem, CString(c.problem));
    }
}

TEST(Availability, TheDialogShowsTheFileAndReportsMalformedLines)
{
    tv::test::TempDrives drives;
    drives.Write(QStringLiteral("C:\\Data\\ELDIA.TXT"),
                 ToAnsi(CString("A1\tΑσπιρίνη\t\t\tΑ\t12.6\t10\tμερικώς\t2\r\nB2\tμόνο δύο\r\n")));
    CDlgEleDiath dialog;
    dialog.m_strFileName = CString("C:\\Data\\ELDIA.TXT");
    QStringList traced;
    dialog.m_trace = [&traced](const CString& line) { traced << line.qt(); };
    ASSERT_TRUE(dialog.Create(CDlgEleDiath::IDD));
    ASSERT_EQ(dialog.m_list.GetItemCount(), 2);
    // A field stands one column further right than its index in the row: the name, index 1, is in
    // column 2, and the first quantity, index 5, in column 6.
    EXPECT_EQ(dialog.m_list.GetItemText(0, 2), CString("Ασπιρίνη"));
    EXPECT_EQ(dialog.m_list.GetItemText(0, 6), CString("   13"));
    // The short second line is reported with its number counted from 1, and it is still shown: the
    // list has two rows. The first line has empty fields in the middle but all nine of them, so it
    // is not reported.
    EXPECT_EQ(traced, QStringList{QStringLiteral("availability file line 2: 2 fields of 9")});
    EXPECT_EQ(dialog.m_nResult, 9);
    dialog.DestroyWindow();

    CDlgEleDiath missing;
    missing.m_strFileName = CString("C:\\Data\\NONE.TXT");
    ASSERT_TRUE(missing.Create(CDlgEleDiath::IDD));
    ASSERT_EQ(missing.m_list.GetItemCount(), 1);
    EXPECT_EQ(missing.m_list.GetItemText(0, 2), CString("Δεν βρέθηκε το αρχείο C:\\Data\\NONE.TXT."));
    missing.DestroyWindow();
}

// ---- settings page -------------------------------------------------------------------------

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dial-up entries are taken from this folder, one for each file name, and not from the
        // machine. In the page's list the empty item has position 0, so ALPHA is 1 and SUPPLIER is
        // 2.
        qputenv("TV_RAS_PEERS", drives.Root().toUtf8() + "/peers");
        QDir().mkpath(drives.Root() + QStringLiteral("/peers"));
        for (const char* entry : {"ALPHA", "SUPPLIER"}) {
            QFile f(drives.Root() + QStringLiteral("/peers/") + QString::fromLatin1(entry));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Other sections, comments and keys of the section that the page does not know.
        original = ToAnsi(CString("; σχόλιο της εγκατάστασης\r\n[ΑΛΛΟ]\r\nKEY=τιμή\r\n\r\n[ORDER_DIALER]\r\n"
                                  "CONNECT_ADSL=1\r\nCONNECTION=supplier\r\nCONNECTIONID=0\r\nUSERNAME=FARM01\r\n"
                                  "SERVERPORT=10200\r\nUPDATEPUBKEY=abc\r\n\r\n[ΤΕΛΟΣ]\r\nX=1\r\n"));
        // The connection is spelt in lower case with position 0, and there is no server address or
        // password. The tests rely on this to see what the page fills in.
        drives.Write(kIni, original);
        // The key file lies in the temporary tree, so each test works with its own key and leaves
        // the user's alone.
        tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/secret.key"));
        ASSERT_TRUE(settings.Read(CString(kIni)));
    }
    void TearDown() override
    {
        // The key file's path and the environment variable hold for the whole process, so both are
        // undone before the next test.
        tv::SetSecretKeyFile(QString());
        qunsetenv("TV_RAS_PEERS");
    }

    const QString kIni = QStringLiteral("C:\\TV\\OrderDialer.ini");
    // Declared before the host and the settings, so the temporary drives are there first and go
    // last.
    tv::test::TempDrives drives;
    Host host;
    QByteArray original;
    COrderDialerSettings settings;
};

TEST_F(SettingsPageTest, TheFileIsWrittenAtEveryEndAndPlainPasswordsBecomeProtected)
{
    // An installer's file: plain passwords, a key spelt in lower case, missing keys.
    drives.Write(kIni, odtest::Golden(QStringLiteral("settings_plain.ini")));
    ASSERT_TRUE(settings.Read(CString(kIni)));
    CConfigurationPage page;
    page.SetStart(CString(kIni), settings);
    ASSERT_TRUE(page.Create(CConfigurationPage::IDD, host.Wnd()));
    page.LoadControls();
    // Filling the controls from the settings must not count as an edit. The file is nevertheless
    // written when the window is destroyed, and this is how plain passwords become protected
    // without any input from the user.
    EXPECT_FALSE(page.IsModified());
    page.DestroyWindow();
    // Protected text differs from one write to the next, so it is masked before the comparison.
    // The two plain texts name the passwords that are expected behind it.
    EXPECT_EQ(odtest::MaskProtected(drives.Read(kIni), {QStringLiteral("dial pass"), QStringLiteral("μυστικό%s")}),
              odtest::Golden(QStringLiteral("settings_page_end.ini")));
}

TEST_F(SettingsPageTest, AWriteThatFailsAtTheEndGoesToTheTraceAndChangesNothing)
{
    CConfigurationPage page;
    page.SetStart(CString(kIni), settings);
    QStringList trace;
    page.m_trace = [&trace](const CString& line) { trace << line.qt(); };
    ASSERT_TRUE(page.Create(CConfigurationPage::IDD, host.Wnd()));
    page.LoadControls();
    page.SetDlgItemText(IDC_CFG_USERNAME, CString("FARM02"));
    // Only the step that writes the data fails; the other steps get 0 and go on. The hook is set
    // after the page is loaded and removed right after it is destroyed, so it meets just the write
    // at the end.
    tv::SetAtomicWriteFaultHook([](tv::AtomicWriteStep step, const QString&) -> DWORD {
        return step == tv::AtomicWriteStep::Write ? ERROR_DISK_FULL : 0;
    });
    page.DestroyWindow();
    tv::SetAtomicWriteFaultHook({});
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].startsWith(QStringLiteral("settings file C:\\TV\\OrderDialer.ini cannot be written: ")))
        << trace[0].toStdString();
    // The user name was edited, yet the file must be the same byte for byte: a failed write may
    // not leave a part of the new contents behind.
    EXPECT_EQ(drives.Read(kIni), original);
}

TEST_F(SettingsPageTest, AnEditIsWrittenIntoTheFileKeepingEverythingElse)
{
    CConfigurationPage page;
    page.SetStart(CString(kIni), settings);
    ASSERT_TRUE(page.Create(CConfigurationPage::IDD, host.Wnd()));
    page.LoadControls();
    // The entry is found by its name (the saved position 0 is the empty item).
    CString shown;
    page.GetDlgItem(IDC_CFG_CONNECTION)->GetWindowText(shown);
    EXPECT_EQ(shown, CString("SUPPLIER"));
    page.SetDlgItemText(IDC_CFG_USERNAME, CString("FARM02"));
    EXPECT_TRUE(page.IsModified());
    page.DestroyWindow();
    QByteArray written = drives.Read(kIni);
    // The passwords are protected with a fresh nonce each time: compare them by their mark.
    QString text = QString::fromLatin1(written);
    // Latin-1 gives one character for each byte and back again, so the Greek bytes of the file
    // pass through the replacement unchanged.
    text.replace(QRegularExpression(QStringLiteral("ENC1:[A-Za-z0-9+/=]+")), QStringLiteral("ENC1:<protected>"));
    ExpectGolden(QStringLiteral("settings_page_written.ini"), text.toLatin1());
    COrderDialerSettings back;
    ASSERT_TRUE(back.Read(CString(kIni)));
    EXPECT_EQ(back.m_strUserName, CString("FARM02"));
    EXPECT_EQ(back.m_strConnection, CString("SUPPLIER"));
    // The file said "supplier" with position 0. The entry was found by name whatever the case, so
    // its listed spelling and its real position, 2, are written back.
    EXPECT_EQ(back.m_nConnectionId, 2);
    EXPECT_EQ(back.m_strDupPassword, settings.m_strDupPassword);
    EXPECT_EQ(back.m_strServerIpAddress, CString("0.0.0.0"));
}

// The program's own cycle (read at start, page opened and loaded, page destroyed at the end)
// in a run that cannot open the file's passwords: they come back byte for byte, until the user
// types into their fields.
TEST_F(SettingsPageTest, PasswordsThatCannotBeOpenedSurviveTheRunUntilTheUserTypesNewOnes)
{
    // The connection's spelling and position and the address are given as the page itself would
    // write them. Otherwise the page would put them in order, SUPPLIER for supplier and 2 for 0,
    // and the comparison byte by byte would fail for a reason unrelated to passwords.
    COrderDialerSettings owner = settings;
    owner.m_strConnection = CString("SUPPLIER");
    owner.m_nConnectionId = 2;
    owner.m_strServerIpAddress = CString("10.0.0.1");
    owner.m_strDupPassword = CString("dial pass");
    owner.m_strPassword = CString("μυστικό");
    ASSERT_TRUE(owner.Write(CString(kIni)));
    const QByteArray stored = drives.Read(kIni);
    // One whole run of the program with an edit in the middle. The check on the empty password
    // makes sure that it really could not be opened, as the run would prove nothing otherwise.
    // Destroying the page writes the file.
    const auto run = [&](const std::function<void(CConfigurationPage&)>& edit) {
        COrderDialerSettings start;
        ASSERT_TRUE(start.Read(CString(kIni)));
        EXPECT_TRUE(start.m_strDupPassword.IsEmpty());
        CConfigurationPage page;
        page.SetStart(CString(kIni), start);
        ASSERT_TRUE(page.Create(CConfigurationPage::IDD, host.Wnd()));
        page.LoadControls();
        edit(page);
        page.DestroyWindow();
    };
    // Another account's key, then a key file that others may read.
    const QString keyFile = drives.Root() + QStringLiteral("/keys/secret.key");
    tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/other.key"));
    run([](CConfigurationPage&) {});
    EXPECT_EQ(drives.Read(kIni), stored);
    tv::SetSecretKeyFile(keyFile);
    // The key itself is right here, but a key file readable by others is refused, so the passwords
    // stay closed as with a wrong key.
    ASSERT_TRUE(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    run([](CConfigurationPage& page) { page.SetDlgItemText(IDC_CFG_USERNAME, CString("FARM02")); });
    // An edit of another field must reach the file while the protected texts stay as they were, so
    // the expected contents differ from the stored ones in the user name alone.
    QByteArray expected = stored;
    expected.replace("USERNAME=FARM01", "USERNAME=FARM02");
    EXPECT_EQ(drives.Read(kIni), expected);

    // Under the other key: a typed password replaces its stored text; a field typed into and
    // emptied again stores an empty password.
    tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/other.key"));
    run([](CConfigurationPage& page) {
        page.SetDlgItemText(IDC_CFG_PWD, CString("νέο"));
        page.SetDlgItemText(IDC_CFG_DUPPWD, CString("x"));
        page.SetDlgItemText(IDC_CFG_DUPPWD, CString());
    });
    // Read back while the other key is still set: the new password was protected with that key and
    // opens with it.
    COrderDialerSettings back;
    ASSERT_TRUE(back.Read(CString(kIni)));
    EXPECT_EQ(back.m_strPassword, CString("νέο"));
    EXPECT_TRUE(back.m_strDupPassword.IsEmpty());
    // The kept text of the unopened password must be gone as well; if it remained, the next write
    // would have the old password to put back in place of the empty one.
    EXPECT_TRUE(back.m_strDupPasswordUnopened.IsEmpty());
    EXPECT_TRUE(drives.Read(kIni).contains("\r\nDUPPWD=\r\n"));
}

TEST_F(SettingsPageTest, AnEntryNoLongerListedKeepsItsName)
{
    // The name is not among the entries, while position 1 belongs to ALPHA. If the page trusted
    // the position, it would quietly change the connection to ALPHA; name and position must both
    // come back as they were.
    settings.m_strConnection = CString("GONE");
    settings.m_nConnectionId = 1;
    CConfigurationPage page;
    page.SetStart(CString(kIni), settings);
    ASSERT_TRUE(page.Create(CConfigurationPage::IDD, host.Wnd()));
    page.LoadControls();
    page.SetDlgItemText(IDC_CFG_SERVERPORT, CString("10300"));
    // Saves explicitly while the page is open. The changed port shows that the file was really
    // written, so the kept name is not just what stood there before.
    ASSERT_TRUE(page.SaveSettings());
    page.DestroyWindow();
    COrderDialerSettings back;
    ASSERT_TRUE(back.Read(CString(kIni)));
    EXPECT_EQ(back.m_strConnection, CString("GONE"));
    EXPECT_EQ(back.m_nConnectionId, 1);
    EXPECT_EQ(back.m_strServerPort, CString("10300"));
}

} // namespace

namespace {

// ---- caption bar ---------------------------------------------------------------------------

TEST(CaptionBar, TheTitleButtonOpensThePageMenuOnlyWhenReleasedOnIt)
{
    CDialog dialog(IDD_ORDERDIALER_DIALOG); // the main dialog's template holds the bar's static
    ASSERT_TRUE(dialog.Create(IDD_ORDERDIALER_DIALOG));
    CInfobarCtrl bar;
    ASSERT_TRUE(bar.Attach(IDC_CAPTION_BAR, &dialog));
    CRect client;
    bar.GetClientRect(&client);
    // A text set before any title becomes the title too.
    bar.SetText(CString("Ρυθμίσεις"));
    EXPECT_EQ(bar.GetTitle(), CString("Ρυθμίσεις"));
    bar.SetTitle(CString("Καταγραφή"));
    // The button lies one pixel inside the bar at the left, top and bottom; its right edge is the
    // bound used for the release beside it.
    const CRect title = bar.TitleRect();
    EXPECT_EQ(title.left, 1);
    EXPECT_EQ(title.top, 1);
    EXPECT_EQ(title.bottom, client.Height() - 1);
    EXPECT_GT(title.right, 23);

    int menus = 0;
    // Counts the menus opened and answers 0, which means that no command was chosen, so the bar
    // has nothing to carry out.
    tv::SetPopupMenuResponder([&menus](CMenu*) {
        ++menus;
        return 0u;
    });
    const auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<unsigned>(x), static_cast<unsigned>(y))); };
    bar.SendMessage(WM_MOUSEMOVE, 0, at(5, 5));
    EXPECT_TRUE(bar.IsHot());
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // The press was on the button, but the release is 50 to the right of its edge: no menu opens
    // and the highlight goes out, so the user can still back out after pressing.
    bar.SendMessage(WM_LBUTTONUP, 0, at(title.right + 50, 5)); // released beside the button
    EXPECT_EQ(menus, 0);
    EXPECT_FALSE(bar.IsHot());
    bar.SendMessage(WM_MOUSEMOVE, 0, at(5, 5));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // The release need not be at the point of the press: (6, 6) after (5, 5) is still on the
    // button and opens the menu once.
    bar.SendMessage(WM_LBUTTONUP, 0, at(6, 6));
    EXPECT_EQ(menus, 1);
    tv::SetPopupMenuResponder({});
    dialog.DestroyWindow();
}

} // namespace
