// The application object: the start as far as the main dialog, its message boxes and the
// icon menu's commands.
#include "orderdialer/OrderDialerApp.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"
#include "platform/rc/Resources.h"
#include "platform/win32/CodePage.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

namespace {

struct ShownBox {
    QString text;
    QString caption;
    UINT type = 0;
    QStringList buttons; // the texts of the box's buttons while it was shown
};

// A main dialog that records what it was handed and whether it was the main window.
class FakeMainDialog : public COrderDialerMainDialog {
public:
    explicit FakeMainDialog(COrderDialerStart* seen, bool* wasMain) : m_seen(seen), m_wasMain(wasMain) {}
    void SetStart(const COrderDialerStart& start) override { *m_seen = start; }
    CWnd* Window() override { return &m_window; }
    INT_PTR DoModal() override
    {
        *m_wasMain = AfxGetMainWnd() == &m_window;
        return IDOK;
    }

private:
    COrderDialerStart* m_seen;
    bool* m_wasMain;
    CWnd m_window;
};

// A window that records the messages the application forwards.
class RecordingWindow : public CWnd {
public:
    QList<QPair<UINT, WPARAM>> messages;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND || message == WM_SYSCOMMAND)
            messages.append({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class OrderDialerAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drives.SetProgramFile(QStringLiteral("C:\\Prog\\Debug\\OrderDialer.exe"));
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& box) {
            ShownBox shown{box.text.qt(), box.caption.qt(), box.type, {}};
            for (const auto& button : box.buttons)
                shown.buttons << button.second.qt();
            boxes << shown;
            return tv::MessageBoxDefault(box.type);
        });
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        COrderDialerApp::SetMainDialogFactory({});
    }

    tv::test::TempDrives drives;
    COrderDialerApp app;
    QList<ShownBox> boxes;
};

} // namespace

TEST_F(OrderDialerAppTest, StartWithoutSettingsFileSaysWhereItLookedAndEnds)
{
    bool made = false;
    COrderDialerApp::SetMainDialogFactory([&] {
        made = true;
        return std::unique_ptr<COrderDialerMainDialog>();
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.m_strIniPath.qt(), QStringLiteral("C:\\Prog\\OrderDialer.ini"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("ΔΕΝ βρέθηκε το αρχείο εκκίνησης (C:\\Prog\\OrderDialer.ini)"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("OrderDialer"));
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_FALSE(made);
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Prog\\OrderDialer.ini")), QByteArray("<missing>"));
}

TEST_F(OrderDialerAppTest, StartReadsTheSettingsBesideTheProgramAndRunsTheMainDialog)
{
    drives.Write(QStringLiteral("C:\\Prog\\OrderDialer.ini"),
                 ToAnsi(CString("[ORDER_DIALER]\r\nUSERNAME=ΦΑΡΜ01\r\nSERVERPORT=10201\r\nENERG_BTN3=1\r\n")));
    COrderDialerStart seen;
    bool wasMain = false;
    COrderDialerApp::SetMainDialogFactory([&] { return std::make_unique<FakeMainDialog>(&seen, &wasMain); });
    const char* argv[] = {"OrderDialer", "1~x~1234~PF"};
    app.SetCommandLine(2, const_cast<char**>(argv));

    EXPECT_FALSE(app.InitInstance()); // the program ends when the dialog has closed
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(wasMain);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(seen.m_strIniPath.qt(), QStringLiteral("C:\\Prog\\OrderDialer.ini"));
    EXPECT_EQ(seen.m_settings.m_strUserName.qt(), QStringLiteral("ΦΑΡΜ01"));
    EXPECT_EQ(seen.m_settings.m_strServerPort.qt(), QStringLiteral("10201"));
    EXPECT_EQ(seen.m_settings.m_nEnergBtn3, 1);
    EXPECT_EQ(seen.m_settings.m_strPathSite, COrderDialerSettings::kDefaultSiteUrl);
    EXPECT_EQ(seen.m_commandLine.m_nMode, 1);
    EXPECT_TRUE(seen.m_commandLine.m_bUnattended);
    EXPECT_TRUE(seen.m_commandLine.m_bProductFileOnly);
    EXPECT_EQ(app.m_strEntryNumber.qt(), QStringLiteral("1234"));
}

TEST_F(OrderDialerAppTest, BoxesGetTheProgramNameTheIconRuleAndGreekButtons)
{
    struct Case {
        UINT requested;
        UINT shown;
        QStringList buttons;
    };
    const Case cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION, {"OK"}},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION, {"OK", "Άκυρο"}},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION, {"&Ναι", "Ό&χι", "Άκυρο"}},
        {MB_YESNO | MB_DEFBUTTON2, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, {"&Ναι", "Ό&χι"}},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE, {"&Ματαίωση", "&Επανάληψη", "Πα&ράβλεψη"}},
        {MB_RETRYCANCEL, MB_RETRYCANCEL, {"&Επανάληψη", "Άκυρο"}},
        {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION, {"&Ναι", "Ό&χι"}},
        {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION, {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        boxes.clear();
        AfxMessageBox(CString("Η νέα έκδοση δεν ενημερώθηκε από την Φαρμακαποθήκη."), c.requested);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("OrderDialer"));
        EXPECT_EQ(boxes[0].type, c.shown);
        EXPECT_EQ(boxes[0].buttons, c.buttons);
    }
}

TEST_F(OrderDialerAppTest, IconMenuCommandsGoToTheMainWindow)
{
    for (UINT id : {ID_APP_RESTORE, ID_EXCHANGE_START, ID_EXCHANGE_STOP, ID_APP_ABOUT, ID_APP_CLOSE})
        EXPECT_TRUE(app.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)); // no main window: nothing happens
    RecordingWindow main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), u"OrderDialer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    app.m_pMainWnd = &main;
    for (UINT id : {ID_APP_RESTORE, ID_EXCHANGE_START, ID_EXCHANGE_STOP, ID_APP_ABOUT, ID_APP_CLOSE})
        app.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    const QList<QPair<UINT, WPARAM>> expected = {{WM_SYSCOMMAND, SC_RESTORE},
                                                 {WM_COMMAND, ID_EXCHANGE_START},
                                                 {WM_COMMAND, ID_EXCHANGE_STOP},
                                                 {WM_COMMAND, ID_APP_ABOUT},
                                                 {WM_COMMAND, IDCANCEL}};
    EXPECT_EQ(main.messages, expected);
}

TEST(OrderDialerAbout, AboutBoxShowsTheVersionAndReleaseDate)
{
    CAboutDlg about;
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX));
    CString caption;
    about.GetWindowText(caption);
    EXPECT_EQ(caption.qt(), QStringLiteral("About OrderDialer"));
    QStringList texts;
    for (CWnd* child = about.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CString text;
        child->GetWindowText(text);
        texts << text.qt();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("OrderDialer Version 5.0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Release Date 14/04/2009")));
    EXPECT_TRUE(texts.contains(QStringLiteral("OK")));
    about.DestroyWindow();
    CString item;
    EXPECT_TRUE(item.LoadString(IDS_ABOUTBOX));
    EXPECT_EQ(item.qt(), QStringLiteral("&About OrderDialer..."));
}
