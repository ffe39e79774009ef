// The test application's main frame: its menu numbering and window menu, the rights of three
// groups over its commands on both back-ends, the reopen-menu message, Esc, the system menu,
// the shortcut-bar notices and the helpers on connection strings and paths.
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/TVMainFrame.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the classic main frame with real menus, bars and messages, and checks its static helpers on
// strings and paths without a frame. TestFrame stands in for the application and lists the
// commands that get through to it, so a test sends WM_COMMAND and reads the list. The user group,
// denied commands and Esc switch are static members of the session; they are set by a test and
// cleared in TearDown. The rights tests at the end add a database and follow denials from the
// table rows to refused commands and greyed menu items.
constexpr UINT kAppMenu = 500;

// The application's frame class: it records the commands that reach their handlers.
class TestFrame : public CTVMainFrame {
public:
    std::vector<UINT> ran;
    int securityCalls = 0;
    void OnSecurity() override { ++securityCalls; }
    // Plays the application's handlers for the ids 101 to 104. An id on the session's disabled
    // list that the base class does not take is refused before it can be recorded, so the list
    // holds what really ran.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        // FALSE from the base class is no denial by itself, as it can also mean that there is no
        // handler; it counts as one just for ids on the disabled list.
        if (!CTVMainFrame::OnCmdMsg(id, code, extra, info) && CTVSession::IsCommandDisabled(id))
            return FALSE;
        if (id >= 101 && id <= 104) {
            // A call with info filled asks whether a handler exists and must not run it. Such
            // queries, and the updates that enable menu items, get TRUE without leaving an entry.
            if (code == CN_COMMAND && !info)
                ran.push_back(id);
            return TRUE;
        }
        return CTVMainFrame::OnCmdMsg(id, code, extra, info);
    }
};

void LoadTestResources()
{
    QString error;
    // A failed ASSERT leaves this helper alone and does not stop the caller.
    ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/MainFrameTest.rc", &error))
        << error.toStdString();
}

std::unique_ptr<TestFrame> NewFrame()
{
    auto frame = std::make_unique<TestFrame>();
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(frame->LoadFrame(CString("Εφαρμογή"), CRect(0, 0, 900, 650)));
    return frame;
}

std::vector<CString> Labels(CMenu* menu)
{
    std::vector<CString> labels;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        // Read by position, because pop-up items have no command id to look them up by.
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        labels.push_back(text);
    }
    return labels;
}

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override { LoadTestResources(); }
    void TearDown() override
    {
        CTVSession::m_strUserGroup.Empty();
        CTVSession::m_bDisableEscKey = FALSE;
        CTVSession::ResetDisabledCommands();
    }
};

TEST_F(MainFrame, CreationPublishesTheFrame)
{
    {
        auto frame = NewFrame();
        EXPECT_EQ(CTVSession::m_pTVMainWnd, frame.get());
        EXPECT_TRUE(frame->m_wndMDIClient.GetSafeHwnd());
    }
    // The frame has to withdraw its pointer on destruction, or the session would keep the address
    // of a deleted window.
    EXPECT_EQ(CTVSession::m_pTVMainWnd, nullptr);
}

TEST_F(MainFrame, TheMenuIsNumberedAndGetsTheWindowMenu)
{
    auto frame = NewFrame();
    frame->LoadMenuID(kAppMenu);
    EXPECT_EQ(Labels(&frame->m_menu),
              (std::vector<CString>{CString("&Αρχείο"), CString("&Αποθήκη"), CString("&3. Παράθυρα"), CString("&4. Βοήθεια")}));
    // the help menu keeps its items
    ASSERT_NE(frame->m_menu.GetSubMenu(3), nullptr);
    EXPECT_EQ(frame->m_menu.GetSubMenu(3)->GetMenuItemID(0), 57664u);
    CMenu* window = frame->m_menu.GetSubMenu(2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Labels(window), (std::vector<CString>{CString("&1. Σε παράθεση"), CString("&2. Τακτοποίηση")}));

    // two children: cascade, tile, the separator and two windows, then the manager's item
    std::vector<std::unique_ptr<CWnd>> children; // child windows go with the frame, their objects here
    // Nothing asks for a menu refresh after this loop, so creating and activating the children
    // must itself have updated the window menu.
    for (const char* title : {"Πελάτες", "Είδη"}) {
        auto* child = children.emplace_back(std::make_unique<CWnd>()).get();
        ASSERT_TRUE(child->CreateEx(0, u"", CString(title).GetString(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 200, 150,
                                    frame->m_wndMDIClient.GetSafeHwnd(), nullptr));
        frame->m_wndMDIClient.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetSafeHwnd()));
    }
    // Two arrangement items, one separator, two windows and the manager's item make 6. The
    // separator takes a position but no number, so the manager sits at position 5 and is also
    // labelled 5.
    ASSERT_EQ(window->GetMenuItemCount(), 6);
    EXPECT_EQ(window->GetMenuItemID(5), ID_WINDOW_MANAGER);
    CString label;
    window->GetMenuString(5, label, MF_BYPOSITION);
    EXPECT_EQ(label, CString("&5. &Διαχείριση Παραθύρων..."));
    // refreshing again leaves one list and one manager item
    frame->m_wndMDIClient.SendMessage(WM_MDIREFRESHMENU);
    // The refresh has to remove its earlier entries before adding new ones. It changes the menu in
    // place, which is why the pointer taken at the start is still good.
    EXPECT_EQ(window->GetMenuItemCount(), 6);
    // with no child, no list and no manager item
    for (CWnd* child : frame->m_wndMDIClient.Children())
        child->DestroyWindow();
    frame->m_wndMDIClient.SendMessage(WM_MDIREFRESHMENU);
    EXPECT_EQ(window->GetMenuItemCount(), 2);
}

TEST_F(MainFrame, ReopenMenuNeverRunsTheCommand)
{
    auto frame = NewFrame();
    frame->LoadMenuID(kAppMenu);
    EXPECT_EQ(frame->SendMessage(WM_REOPENMENU, 101), 0);
    // Gives posted messages time to arrive, so a command that was posted and not sent would be
    // caught too.
    tv::test::PumpFor(20);
    EXPECT_TRUE(frame->ran.empty());
    frame->SendMessage(WM_COMMAND, 101);
    EXPECT_EQ(frame->ran, (std::vector<UINT>{101}));
    EXPECT_EQ(CTVSession::m_nLastCommandID, 101u);
}

TEST_F(MainFrame, EscClosesOnlyAnEmptyApplication)
{
    struct Case {
        const char* what;
        bool child;
        BOOL disabled;
        bool closes;
    } cases[] = {
        {"no child", false, FALSE, true},
        {"one child open", true, FALSE, false},
        {"Esc switched off", false, TRUE, false},
    };
    // Declared outside the loop so that the objects outlive the frame of their pass, whose
    // destruction takes the child windows with it.
    std::vector<std::unique_ptr<CWnd>> children; // child windows go with the frame, their objects here
    for (const Case& c : cases) {
        // Each case needs its own frame, because a successful Esc destroys the window.
        auto frame = NewFrame();
        if (c.child) {
            auto* child = children.emplace_back(std::make_unique<CWnd>()).get();
            child->CreateEx(0, u"", u"Πελάτες", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame->m_wndMDIClient.GetSafeHwnd(), nullptr);
        }
        CTVSession::m_bDisableEscKey = c.disabled;
        MSG msg{frame->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        // The return value and the closing must agree: the key is swallowed exactly when the frame
        // goes away.
        EXPECT_EQ(frame->PreTranslateMessage(&msg) != FALSE, c.closes) << c.what;
        EXPECT_EQ(frame->GetSafeHwnd() == nullptr, c.closes) << c.what;
    }
}

TEST_F(MainFrame, TheRightsItemIsForTheExemptGroups)
{
    struct Case {
        const char* group;
        bool rightsItem;
    } cases[] = {{"ADMIN", true}, {"super", true}, {"ΛΟΓ", false}, {"", false}};
    for (const Case& c : cases) {
        // Set before the frame is made, since the system menu is examined straight after creation.
        // The lower-case group name has to be recognised as well.
        CTVSession::m_strUserGroup = CString(c.group);
        auto frame = NewFrame();
        CMenu* system = frame->GetSystemMenu(FALSE);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetMenuItemID(0), static_cast<UINT>(SC_RESTORE)) << c.group;
        // GetMenuState answers 0xFFFFFFFF for an item that does not exist.
        EXPECT_EQ(system->GetMenuState(SC_SECURITY, MF_BYCOMMAND) != 0xFFFFFFFF, c.rightsItem) << c.group;
        frame->SendMessage(WM_SYSCOMMAND, SC_SECURITY);
        EXPECT_EQ(frame->securityCalls, 1) << c.group;
    }
}

TEST_F(MainFrame, ShortcutBarNotices)
{
    auto frame = NewFrame();
    ASSERT_EQ(frame->CreateOutBar(), 1);
    const int folder = frame->m_wndOutBar.AddFolder(CString("Εργασίες"));
    frame->m_wndOutBar.InsertItem(folder, -1, CString("Πελάτες"), -1);
    // Must be in place before the click notice, whose handler shows a message box that nobody
    // would answer.
    tv::test::MessageBoxAnswers boxes;
    EXPECT_EQ(frame->SendMessage(COutBarCtrl::WM_OUTBAR_NOTIFY, COutBarCtrl::NM_OB_ITEMCLICK, 0), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Πελάτες"));
    EXPECT_EQ(boxes.Shown()[0].caption, CString("Outlook Bar"));
    for (WPARAM code : {2, 3, 4})
        EXPECT_EQ(frame->SendMessage(COutBarCtrl::WM_OUTBAR_NOTIFY, code, 0), 1) << code;
    EXPECT_EQ(frame->SendMessage(COutBarCtrl::WM_OUTBAR_NOTIFY, 5, 0), 0);
}

TEST_F(MainFrame, BarsShareTheTopRowsAndToggle)
{
    auto frame = NewFrame();
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(frame->CreateToolBar(5018));
    ASSERT_TRUE(frame->CreateDateTimeBar());
    // without its window the info bar keeps no text
    EXPECT_EQ(frame->SetInfoBarText(CString("Παραγγελίες")), CString());
    EXPECT_EQ(frame->GetInfoBarText(), CString());
    ASSERT_TRUE(frame->m_wndInfoBar.Create(frame.get()));
    frame->CreateStatusBar();
    frame->SetInfoBarText(CString("Παραγγελίες"));
    EXPECT_EQ(frame->SetInfoBarText(CString("Πελάτες")), CString("Παραγγελίες"));
    EXPECT_EQ(frame->GetInfoBarText(), CString("Πελάτες"));
    EXPECT_EQ(frame->m_wndDateTime.GetParent(), &frame->m_wndDateBar);
    EXPECT_EQ(frame->m_wndDateTime.GetDlgCtrlID(), 60729);

    frame->MoveWindow(0, 0, 1000, 700);
    CRect client, tools, date, info, mdi;
    frame->GetClientRect(&client);
    // Window rectangles come in screen coordinates; they are converted to the frame's client area
    // so that they can be compared with each other and with the client rectangle.
    const auto place = [&frame](CWnd& bar, CRect& rect) {
        bar.GetWindowRect(&rect);
        frame->ScreenToClient(&rect);
    };
    place(frame->m_wndToolBar, tools);
    place(frame->m_wndDateBar, date);
    place(frame->m_wndInfoBar, info);
    place(frame->m_wndMDIClient, mdi);
    // the date bar at the right end of the toolbar's row, the info bar below, then the client
    EXPECT_EQ(tools.top, client.top);
    EXPECT_EQ(date.top, tools.top);
    EXPECT_EQ(date.right, client.right);
    EXPECT_GE(date.left, tools.right);
    EXPECT_GE(info.top, std::max(tools.bottom, date.bottom));
    EXPECT_GE(mdi.top, info.bottom);

    // the view menu's toggles
    frame->SendMessage(WM_COMMAND, 60692);
    EXPECT_FALSE(frame->m_wndDateBar.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, 59392);
    EXPECT_FALSE(frame->m_wndToolBar.IsWindowVisible());
    place(frame->m_wndInfoBar, info);
    // With the toolbar and the date bar both hidden, their shared row has to collapse and the info
    // bar moves up to the top edge. The rectangle is fetched again because it is a copy.
    EXPECT_EQ(info.top, client.top);
    frame->SendMessage(WM_COMMAND, 60692);
    EXPECT_TRUE(frame->m_wndDateBar.IsWindowVisible());
}

TEST_F(MainFrame, PromptsAndTipsOfCommands)
{
    auto frame = NewFrame();
    struct Case {
        UINT id;
        const char* prompt;
    } prompts[] = {{50, "Πενήντα"}, {101, "Καρτέλα πελατών"}, {102, "Χωρίς συμβουλή"}, {57345, "Αναμονή εντολής"}, {9999, ""}};
    // Replaces the text shown while idle, which is then expected under id 57345. An id without a
    // string, such as 9999, gives an empty prompt.
    frame->SetIdleMessage(4711);
    for (const Case& c : prompts) {
        CString prompt;
        frame->GetMessageString(c.id, prompt);
        EXPECT_EQ(prompt, CString(c.prompt)) << c.id;
    }
    struct Tip {
        UINT id;
        BOOL answered;
        int length;
    } tips[] = {{101, TRUE, 7}, {102, TRUE, 0}, {4712, TRUE, 79}, {0, FALSE, 0}};
    for (const Tip& t : tips) {
        CString tip;
        // The answer and the text are separate: 102 has a prompt but no tip and is still answered
        // with an empty string, while id 0 is not answered at all.
        EXPECT_EQ(frame->OnToolTipText(t.id, tip), t.answered) << t.id;
        EXPECT_EQ(tip.GetLength(), t.length) << t.id;
    }
    // the status bar shows the prompt of a highlighted item and the idle text after the menu
    frame->CreateStatusBar();
    frame->SendMessage(WM_MENUSELECT, 101);
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), CString("Καρτέλα πελατών"));
    // Flags of 0xFFFF in the high word together with a null menu are how Windows reports that the
    // menu was closed.
    frame->SendMessage(WM_MENUSELECT, static_cast<WPARAM>(0xFFFF0000u), 0);
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), CString("Αναμονή εντολής"));
}

TEST(MainFrameFont, TheBarcodeFontIsCopiedOnlyOnce)
{
    // Both folders are temporary, so the copy never touches the fonts of the machine running the
    // tests.
    QTemporaryDir app, fonts;
    const CString appFolder(app.path()), fontsFolder(fonts.path());
    // no font beside the program: nothing happens
    EXPECT_FALSE(CTVMainFrame::InstallBarcodeFont(appFolder, fontsFolder));
    EXPECT_FALSE(QFile::exists(fonts.filePath("Free3of9.ttf")));
    QFile source(app.filePath("Free3of9.ttf"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("font");
    source.close();
    EXPECT_TRUE(CTVMainFrame::InstallBarcodeFont(appFolder, fontsFolder));
    EXPECT_TRUE(QFile::exists(fonts.filePath("Free3of9.ttf")));
    // an installed font is left as it is
    QFile installed(fonts.filePath("Free3of9.ttf"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    // Different content from the source file, so that an overwritten font could be told from one
    // left alone.
    installed.write("installed");
    installed.close();
    EXPECT_FALSE(CTVMainFrame::InstallBarcodeFont(appFolder, fontsFolder));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), QByteArray("installed"));
}

TEST(MainFrameText, ProvidersFileNamesAndFolders)
{
    struct Provider {
        const char* text;
        int kind;
    } providers[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv", 1}, {"Data Source=x; provider = IBMDADB2.1 ;", 9}, {"PROVIDER=sqlora32.1", 6},
        {"Provider=SQLOLEDB", 0},                    {"Data Source=x", 0},                           {"Provider", 0},
    };
    // The key is found in any case, with blanks around the equals sign and behind other entries.
    // The provider name needs its version suffix: without the .1 the result is 0, as it is for a
    // missing key or value.
    for (const Provider& p : providers)
        EXPECT_EQ(CTVMainFrame::GetOLEDBProvider(CString(p.text)), p.kind) << p.text;

    TCHAR buffer[8] = {};
    // Without a buffer the result is the size needed: 12 characters of file name plus the
    // terminator.
    EXPECT_EQ(CTVMainFrame::AfxGetFileName(u"C:\\Apps\\Brevanto.exe", nullptr, 0), 13u);
    // A buffer of 8 is too small for those 13, so the call returns 0 but still leaves the first 7
    // characters and a terminator.
    EXPECT_EQ(CTVMainFrame::AfxGetFileName(u"C:\\Apps\\Brevanto.exe", buffer, 8), 0u);
    EXPECT_EQ(CString(buffer), CString("Brevant"));
    // The drive colon ends the path just as a backslash does, leaving 8 characters plus the
    // terminator.
    EXPECT_EQ(CTVMainFrame::AfxGetFileName(u"D:file.txt", nullptr, 0), 9u);

    struct Folder {
        const char* module;
        const char* folder;
    } folders[] = {{"C:\\Brevanto.exe", "C:\\"}, {"C:\\Apps\\TV\\Brevanto.exe", "C:\\Apps\\TV"}, {"/opt/tv/app", "/opt/tv/"}};
    // The separator at the end is kept for a drive root and for the path with forward slashes but
    // dropped for the deeper folder, so code that appends a file name must not assume either form.
    for (const Folder& f : folders)
        EXPECT_EQ(CTVMainFrame::AppFolderOf(CString(f.module)), CString(f.folder)) << f.module;
}

// Which commands of the main menu three groups keep, on both back-ends.
class MainFrameRights : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // A skip in the base class just leaves its own SetUp; without this check the statements
        // below would run without a database.
        if (IsSkipped())
            return;
        LoadTestResources();
        // The test runs as program 2. The rows with entity code 2 and those with 0 both take
        // effect there, while the row for ADMIN must have none because that group is exempt.
        ExecRoot(QStringLiteral("INSERT INTO dbo.USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES "
                                "('ΛΟΓ', '2', NULL, '103'), ('ΛΟΓ', '2', NULL, '104'), ('ΠΩΛ', '0', NULL, '101'), ('ADMIN', '0', NULL, '102')"));
        ExecRoot(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL) VALUES ('AEMF_EP_M_P', '1')"));
    }
    void TearDown() override
    {
        // The session's reference to the connection is dropped before the base class takes the
        // database down.
        CTVSession::m_ptrConnection = nullptr;
        CTVSession::m_strUserGroup.Empty();
        CTVSession::m_nActiveProg = 0;
        CTVSession::ResetDisabledCommands();
        FrameworkDbTest::TearDown();
    }
};

TEST_P(MainFrameRights, EachGroupRunsWhatItMay)
{
    // In each case the two lists together cover all four commands: whatever a group may not run
    // has to appear greyed, and nothing else may.
    struct Case {
        const char* group;
        std::vector<UINT> runs;
        std::vector<UINT> greyed;
    } cases[] = {
        {"ΛΟΓ", {101, 102}, {103, 104}},
        {"ΠΩΛ", {102, 103, 104}, {101}},
        {"ADMIN", {101, 102, 103, 104}, {}},
    };
    for (const Case& c : cases) {
        // The denials of the previous group are static and would otherwise add to those of this
        // one.
        CTVSession::ResetDisabledCommands();
        CTVSession::m_strUserGroup = CString(c.group);
        CTVSession::m_nActiveProg = 2;
        auto frame = NewFrame();
        frame->LoadMenuID(kAppMenu);
        CTVSession::m_ptrConnection = RootConnection();
        // Reads the denials for the group, program and connection set above, so these have to be
        // in place before the call.
        EXPECT_TRUE(frame->InitialUserRight(TRUE));
        for (UINT id : {101u, 102u, 103u, 104u})
            frame->SendMessage(WM_COMMAND, id);
        EXPECT_EQ(frame->ran, c.runs) << c.group;
        // denied items stay in the menu, greyed when their pop-up opens (the menu bar sends
        // WM_INITMENUPOPUP to the frame first)
        EXPECT_EQ(frame->m_menu.GetSubMenu(1)->GetMenuItemCount(), 2) << c.group;
        std::vector<UINT> greyed;
        for (int popup : {0, 1}) {
            CMenu* items = frame->m_menu.GetSubMenu(popup);
            // Greying happens when the pop-up opens and not when the rights are loaded; without
            // this message the states would still be those of the freshly loaded menu.
            frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(items->GetSafeHmenu()), MAKELONG(popup, 0));
            for (UINT id : {101u, 102u, 57665u, 103u, 104u})
                if (items->GetMenuState(id, MF_BYCOMMAND) != 0xFFFFFFFF && (items->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED))
                    greyed.push_back(id);
        }
        EXPECT_EQ(greyed, c.greyed) << c.group;
        CTVSession::m_ptrConnection = nullptr;
    }
}

// Creates the test once for each database back-end; without it a TEST_P has no instances to run.
TV_INSTANTIATE_BACKENDS(MainFrameRights);

} // namespace
