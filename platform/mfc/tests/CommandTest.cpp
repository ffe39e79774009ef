// Command routing by id, update-UI of menus and toolbar buttons, control notifications with
// reflection, keys through PreTranslateMessage and the windows that pre-translate them.
#include "platform/mfc/Bars.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT ID_START = 32772;
constexpr UINT ID_STOP = 32773;
constexpr UINT ID_HELPLESS = 32790;   // no handler anywhere

// One flag drives both sides of the class: the command handlers set running, and the update
// handlers derive the enabled and checked states from it. The log keeps the order in which
// handlers ran.
class Engine : public CWnd {
public:
    bool running = false;
    std::vector<std::string> log;

protected:
    void OnStart()
    {
        running = true;
        log.push_back("start");
    }
    void OnStop()
    {
        running = false;
        log.push_back("stop");
    }
    void OnUpdateStart(CCmdUI* ui) { ui->Enable(!running); }
    void OnUpdateStop(CCmdUI* ui)
    {
        ui->Enable(running);
        // SetCheck also turns a plain toolbar button into a check-box button, which the style
        // comparison in the test relies on.
        ui->SetCheck(running ? 1 : 0);
    }
    void OnEditChange() { log.push_back("en_change"); }
    // The value stored in result becomes the return value of the WM_NOTIFY send, so the caller can
    // tell that this handler ran.
    void OnListDblClk(NMHDR* nm, LRESULT* result)
    {
        log.push_back("dblclk" + std::to_string(nm->idFrom));
        *result = 5;
    }
    DECLARE_MESSAGE_MAP()
};

// The control ids 1001 and 1002 tie the notification entries to the edit and list controls that
// the tests create with those ids.
BEGIN_MESSAGE_MAP(Engine, CWnd)
    ON_COMMAND(ID_START, OnStart)
    ON_COMMAND(ID_STOP, OnStop)
    ON_UPDATE_COMMAND_UI(ID_START, OnUpdateStart)
    ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateStop)
    ON_EN_CHANGE(1001, OnEditChange)
    ON_NOTIFY(NM_DBLCLK, 1002, OnListDblClk)
END_MESSAGE_MAP()

TEST(Commands, UpdateUiDisablesMenuItemsAndToolbarButtons)
{
    Engine engine;
    ASSERT_TRUE(engine.CreateEx(0, u"", u"engine", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_START, u"Έ&ναρξη");
    menu.AppendMenu(MF_STRING, ID_STOP, u"&Τερματισμός");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_HELPLESS, u"Χωρίς χειριστή");

    CToolBar bar;
    ASSERT_TRUE(bar.Create(&engine));
    // The separator takes an index of its own, so ID_STOP is button 2, not 1.
    const UINT buttons[] = {ID_START, ID_SEPARATOR, ID_STOP};
    ASSERT_TRUE(bar.SetButtons(buttons, 3));
    engine.ShowWindow(SW_SHOW);

    // The menu and the toolbar are refreshed by separate calls, and both must be repeated after
    // running changes or the old states would be read.
    engine.UpdateMenuUI(&menu);
    engine.SendIdleUpdate(TRUE);
    EXPECT_EQ(menu.GetMenuState(ID_START, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(menu.GetMenuState(ID_STOP, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // A command without a handler is greyed although no update handler exists for it.
    EXPECT_EQ(menu.GetMenuState(ID_HELPLESS, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
    EXPECT_EQ(bar.GetButtonStyle(2) & TBBS_DISABLED, TBBS_DISABLED);
    // Pressing a disabled button reports failure and sends no command.
    EXPECT_FALSE(bar.PressButton(2));

    // The toolbar button sends its command to the owner; the states follow.
    EXPECT_TRUE(bar.PressButton(0));
    EXPECT_TRUE(engine.running);
    engine.UpdateMenuUI(&menu);
    engine.SendIdleUpdate(TRUE);
    EXPECT_EQ(menu.GetMenuState(ID_START, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(menu.GetMenuState(ID_STOP, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, TBBS_DISABLED);
    // The whole style is compared here, so this also proves that the disabled bit is gone.
    EXPECT_EQ(bar.GetButtonStyle(2), TBBS_CHECKBOX | TBBS_CHECKED);

    // A menu or accelerator command that update-UI disables is not run.
    engine.SendMessage(WM_COMMAND, ID_START, 0);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"start"}));
    // A high word of 1 marks the command as coming from an accelerator. ID_STOP is enabled now, so
    // it does run.
    engine.SendMessage(WM_COMMAND, MAKELONG(ID_STOP, 1), 0);
    EXPECT_FALSE(engine.running);
    engine.DestroyWindow();
}

// Handles its own EN_CHANGE through reflection and counts it.
class ReflectingEdit : public CEdit {
public:
    int changes = 0;

protected:
    void OnChangeReflected() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChangeReflected)
END_MESSAGE_MAP()

TEST(Commands, NotificationsReachTheParentAndReflectToTheControl)
{
    Engine engine;
    ASSERT_TRUE(engine.CreateEx(0, u"", u"engine", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &engine, 1001));
    edit.SetWindowText(u"αβγ");   // EN_CHANGE, as on Windows
    EXPECT_EQ(engine.log, (std::vector<std::string>{"en_change"}));

    // A control that handles the reflected notification keeps it from the parent.
    ReflectingEdit reflecting;
    // The id is 1001 again, so the parent's EN_CHANGE entry would match. An empty log therefore
    // shows that the reflection stopped the notification, not that the ids differ.
    ASSERT_TRUE(reflecting.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 100, 50), &engine, 1001));
    engine.log.clear();
    reflecting.SetWindowText(u"δ");
    EXPECT_EQ(reflecting.changes, 1);
    EXPECT_TRUE(engine.log.empty());

    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 60, 200, 150), &engine, 1002));
    // The header is filled by hand: routing uses the id and code, and idFrom supplies the number
    // in "dblclk1002".
    NMHDR nm{list.m_hWnd, 1002, NM_DBLCLK};
    EXPECT_EQ(engine.SendMessage(WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&nm)), 5);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"dblclk1002"}));
    engine.DestroyWindow();
}

// Records keys and characters before passing them to CEdit, so the records show what arrived even
// when the edit's text does not change.
class KeyEdit : public CEdit {
public:
    std::vector<UINT> keys;
    std::vector<bool> ctrlHeld;   // GetKeyState(VK_CONTROL) at each key
    std::u16string chars;
    bool eatDigits = false;

protected:
    void OnKeyDown(UINT vk, UINT repeat, UINT flags)
    {
        keys.push_back(vk);
        // GetKeyState sets the high bit of its SHORT while a key is down, which makes the value
        // negative.
        ctrlHeld.push_back(GetKeyState(VK_CONTROL) < 0);
        CEdit::OnKeyDown(vk, repeat, flags);
    }
    void OnChar(UINT ch, UINT repeat, UINT flags)
    {
        // Recorded before the digit check, so a swallowed digit still appears in chars.
        chars += static_cast<char16_t>(ch);
        if (eatDigits && ch >= '0' && ch <= '9')
            return;   // not passed on: the edit never sees it
        CEdit::OnChar(ch, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeyEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
END_MESSAGE_MAP()

// A shown window with a focused edit that records its keys.
class Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.CreateEx(0, u"", u"keys", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &top, 1));
        top.ShowWindow(SW_SHOW);
        // Focus is set last, once the window is shown, because the simulated keys go to the
        // focused control.
        edit.SetFocus();
    }
    // Destroying the top window also destroys the child edit's window, while both C++ objects are
    // still alive as fixture members.
    void TearDown() override { top.DestroyWindow(); }

    CWnd top;
    KeyEdit edit;
};

TEST_F(Keys, KeysArriveAsVirtualKeysAndCharactersAndHandlersCanSwallowThem)
{
    edit.eatDigits = true;
    tv::SendText(QString::fromUtf8("α1β"));
    tv::SendKey(VK_F2, MK_CONTROL);
    CString text;
    edit.GetWindowText(text);
    // The "1" reached OnChar but was not passed on, so it is missing from the text though present
    // in chars.
    EXPECT_EQ(text, CString("αβ"));
    EXPECT_EQ(edit.chars, u"α1β");
    // Greek letters come with the virtual key of their place on the keyboard, α as 'A'. F2 adds a
    // key but no character.
    EXPECT_EQ(edit.keys, (std::vector<UINT>{'A', '1', 'B', VK_F2}));
}

TEST_F(Keys, AModifierIsHeldWhileItsKeyIsHandledAndReleasedAfter)
{
    struct Case {
        UINT vk;
        UINT mods;
        int held;   // the key whose state is asked after the send
    };
    const Case cases[] = {
        {VK_RETURN, MK_CONTROL, VK_CONTROL},
        {'A', MK_CONTROL, VK_CONTROL},
        {'B', MK_SHIFT, VK_SHIFT},
        {VK_F3, 0x20, VK_MENU},
    };
    for (const Case& c : cases) {
        tv::SendKey(c.vk, c.mods);
        EXPECT_GE(GetKeyState(c.held), 0) << "still held after key " << c.vk;
    }
    // Three of the four rows are required: on Windows a key pressed with Alt comes as
    // WM_SYSKEYDOWN, which this message map does not record.
    ASSERT_GE(edit.ctrlHeld.size(), 3u);
    EXPECT_EQ(edit.ctrlHeld[0] && edit.ctrlHeld[1], true) << "held while handled";
    // Entry 2 is 'B' with Shift, so Control from the row before must be up again.
    EXPECT_FALSE(edit.ctrlHeld[2]);
}

// A window that records the keys offered to its PreTranslateMessage.
class KeyWatcher : public CWnd {
public:
    // The log is borrowed, not owned, and has to outlive the watcher.
    explicit KeyWatcher(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            m_log->push_back(m_name);
        // FALSE leaves the message unclaimed, so the walk goes on to the next window; TRUE would
        // end it here.
        return FALSE;
    }

private:
    std::vector<std::string>* m_log;
    const char* m_name;
};

// A key typed in a pop-up made over a child window (as a cell editor over its list) is offered
// to the pop-up and then to its owner, the child's top-level window: never to the child or to
// the windows between them.
TEST(PreTranslation, APopUpOverAChildWindowPassesItsKeysToTheTopLevelOwner)
{
    std::vector<std::string> offered;
    KeyWatcher top(&offered, "top");
    KeyWatcher pane(&offered, "pane");
    KeyWatcher list(&offered, "list");
    KeyWatcher popup(&offered, "popup");
    ASSERT_TRUE(top.CreateEx(0, u"", u"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(pane.CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 180, top.m_hWnd, nullptr));
    ASSERT_TRUE(list.CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE, 0, 0, 260, 160, pane.m_hWnd, nullptr));
    // The child list is passed as parent, but a WS_POPUP window is owned by a top-level window, so
    // the owner becomes top.
    ASSERT_TRUE(popup.CreateEx(0, u"", u"", WS_POPUP | WS_VISIBLE, 10, 10, 100, 20, list.m_hWnd, nullptr));
    KeyEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &popup, 1));
    MSG msg{edit.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
    // The walk starts at the message's window and ends with top, which is still offered the key.
    // The edit adds nothing to the log because it does not override PreTranslateMessage.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_EQ(offered, (std::vector<std::string>{"popup", "top"}));
    top.DestroyWindow();
}

} // namespace
