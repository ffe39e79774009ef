// The dialog base: command routing, keys, the focus wrap to a standard button, closing with
// redirections, registry runs with MDI ids and callers, status-text wrapping.
#include "tvframelib/frame/MDIDialog.h"

#include "platform/mfc/ToolTip.h"
#include "tvframelib/frame/Frame2Resource.h"

#include "platform/mfc/Gdi.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

namespace {

// Drives CMDIDialog through a recording subclass, which notes commands, drop-downs, close calls
// and closed-child messages in vectors that the tests compare afterwards. Two lifetimes occur: a
// dialog from Open belongs to the test's unique_ptr, while one started with DoModeless is
// allocated with new and left to the framework to delete, which the counter g_deleted makes
// visible. The session keeps its state in static members, so the fixture resets it after each
// test. The dialog templates come from a resource script that is loaded once, before the first
// test runs.
constexpr UINT kTemplate = 7001;
constexpr UINT kTemplateButton8 = 7002;
constexpr UINT kCommand = 32801;

// Lives outside the class because a dialog that has deleted itself can no longer be asked; the
// fixture sets it back to zero before each test.
int g_deleted = 0;

// A dialog that records the commands that reach it and answers CtrlLostFocus with 0.
class RecordingDialog : public CMDIDialog {
public:
    explicit RecordingDialog(UINT templateId = kTemplate) : CMDIDialog(templateId, nullptr) {}
    ~RecordingDialog() override { ++g_deleted; }

    // Notes the id before the base class sees it, so a command is listed whatever the base then
    // does with it. LOWORD drops the notification code that shares the parameter.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return CMDIDialog::OnCommand(wParam, lParam);
    }
    // The answer 0 differs from the 1 the base class gives when it handles the focus wrap itself,
    // so the result of WM_CTRLLOSTFOCUS tells who decided.
    BOOL CtrlLostFocus(CWnd*, BOOL) override { return 0; }
    BOOL ToolbarDropDown(UINT command) override
    {
        dropDowns.push_back(command);
        return TRUE;
    }
    // Does not call the base class, so a call leaves a trace in the list and has no other effect.
    void DlgClose(int how) override { closes.push_back(how); }
    // Keeps the child's address for comparison and must not follow it: the child may be deleted by
    // the time a test reads the list.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MDIDIALOGCLOSED)
            closedChildren.push_back(reinterpret_cast<CWnd*>(wParam));
        return CMDIDialog::WindowProc(message, wParam, lParam);
    }

    std::vector<UINT> commands;
    std::vector<UINT> dropDowns;
    std::vector<int> closes;
    std::vector<CWnd*> closedChildren;
};

class MDIDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/FrameTest.rc", &error))
            << error.toStdString();
    }
    void SetUp() override { g_deleted = 0; }
    // The state is static, so constructing and dropping a session object is enough to stop dialogs
    // and flags from leaking into the next test.
    void TearDown() override { CTVSession reset; }

    // A modeless dialog outside the registry, shown with the focus in its first edit.
    static std::unique_ptr<RecordingDialog> Open(UINT templateId = kTemplate)
    {
        auto dialog = std::make_unique<RecordingDialog>(templateId);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper has to
        // return the dialog.
        EXPECT_TRUE(dialog->Create(templateId, nullptr));
        dialog->ShowWindow(SW_SHOW);
        // tv::SendKey names no target window, so the key tests rely on the focus being inside this
        // dialog.
        dialog->GetDlgItem(1001)->SetFocus();
        tv::test::PumpFor(10);
        return dialog;
    }
};

} // namespace

TEST_F(MDIDialogTest, DisabledListWinsAndForcedEnabledCommandsAreSwallowed)
{
    struct Case {
        const char* name;
        UINT id;
        bool disabled;
        bool forced;
        BOOL handled;
    };
    const Case cases[] = {
        {"disabled and forced", kCommand, true, true, FALSE},
        {"forced only", kCommand + 1, false, true, TRUE},
        {"function key, empty handler", ID_TARVO_F5, false, false, TRUE},
        {"function key, disabled", ID_TARVO_F8, true, false, FALSE},
        {"unknown", kCommand + 2, false, false, FALSE},
    };
    // No window is created here: command routing and the two command lists have to work on the
    // bare object.
    RecordingDialog dialog;
    // All flags are set before anything is checked, so a flag that spilled over to another id
    // would show up in that id's case.
    for (const Case& c : cases) {
        if (c.disabled)
            dialog.DisableCommand(c.id, TRUE);
        if (c.forced)
            dialog.SetEnabledCommand(c.id, TRUE);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled) << c.name;
        CCmdUI state;
        state.m_nID = c.id;
        // TRUE asks for a command without a handler to be disabled, so the unknown id ends up
        // disabled just like the banned ones, and the same expected value serves both checks.
        state.DoUpdate(&dialog, TRUE);
        EXPECT_EQ(state.m_bEnabled, c.handled) << c.name;
    }
    // The return value reports a change, not the resulting state: banning a banned command gives
    // FALSE. Lifting the ban uncovers the forced entry made in the loop above, which is why the
    // command is handled again at the end.
    EXPECT_FALSE(dialog.DisableCommand(kCommand, TRUE)) << "already disabled";
    EXPECT_TRUE(dialog.EnableCommand(kCommand, TRUE));
    EXPECT_TRUE(dialog.OnCmdMsg(kCommand, CN_COMMAND, nullptr, nullptr));
}

TEST_F(MDIDialogTest, DisabledCommandDisablesTheDialogsOwnButton)
{
    auto dialog = Open();
    // The command id is also the id of a button in the template, and the dialog has to carry the
    // ban over to that button's window and take it back again.
    dialog->DisableCommand(1005, TRUE);
    EXPECT_FALSE(dialog->GetDlgItem(1005)->IsWindowEnabled());
    dialog->EnableCommand(1005, TRUE);
    EXPECT_TRUE(dialog->GetDlgItem(1005)->IsWindowEnabled());
}

TEST_F(MDIDialogTest, ExtraAcceleratorsMatchExactModifiersOnKeyUp)
{
    auto dialog = Open();
    // The flags ask for Ctrl alone. Of the four cases below, just MK_CONTROL fits; adding Shift to
    // it must already prevent the match.
    dialog->SetXtraAccel(kCommand, VK_F5, TRUE, FALSE, FALSE);
    struct Case {
        UINT modifiers;
        bool fires;
    };
    for (const Case c : {Case{MK_CONTROL, true}, Case{MK_CONTROL | MK_SHIFT, false}, Case{0, false}, Case{0x20, false}}) {
        dialog->commands.clear();
        tv::SendKey(VK_F5, c.modifiers);
        // Exactly one entry is required, so an accelerator that ran twice for one keystroke would
        // fail as well.
        const bool fired = std::count(dialog->commands.begin(), dialog->commands.end(), kCommand) == 1;
        EXPECT_EQ(fired, c.fires) << "modifiers " << c.modifiers;
    }
}

TEST_F(MDIDialogTest, TabPageKeysSendNextAndPreviousPage)
{
    auto dialog = Open();
    dialog->m_bTabPage = TRUE;
    struct Case {
        UINT vk;
        UINT modifiers;
        UINT command;
    };
    for (const Case c : {Case{VK_NEXT, MK_CONTROL, ID_TARVO_NEXTTAB}, Case{VK_PRIOR, MK_CONTROL, ID_TARVO_PREVTAB},
                         Case{VK_TAB, MK_CONTROL, ID_TARVO_NEXTTAB},
                         Case{VK_TAB, MK_CONTROL | MK_SHIFT, ID_TARVO_NEXTTAB}}) {
        dialog->commands.clear();
        tv::SendKey(c.vk, c.modifiers);
        EXPECT_NE(std::find(dialog->commands.begin(), dialog->commands.end(), c.command), dialog->commands.end())
            << "key " << c.vk;
    }
    // With the flag off the list must be empty altogether, which is stricter than the absence of
    // the page command.
    dialog->m_bTabPage = FALSE;
    dialog->commands.clear();
    tv::SendKey(VK_NEXT, MK_CONTROL);
    EXPECT_TRUE(dialog->commands.empty());
}

TEST_F(MDIDialogTest, LeavingTheFirstControlBackwardsMakesAStandardLastButtonTheDefault)
{
    auto dialog = Open();
    CWnd* first = dialog->GetDlgItem(1001);
    CWnd* cancel = dialog->GetDlgItem(IDCANCEL);
    // The first parameter is the control that loses the focus and the second the direction, 0 for
    // backwards. The answer 1 can come just from the base class, since the override returns 0.
    EXPECT_EQ(dialog->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(first->m_hWnd), 0), 1);
    EXPECT_TRUE(cancel->GetStyle() & BS_DEFPUSHBUTTON);
    // Forwards, the dialog's own decision applies.
    EXPECT_EQ(dialog->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(first->m_hWnd), 1), 0);

    // The last button of this template has the id 8, which does not count as a standard button.
    // The backwards wrap therefore falls through to CtrlLostFocus, giving 0, and the button's
    // style stays as it was.
    auto other = Open(kTemplateButton8);
    CWnd* button8 = other->GetDlgItem(8);
    EXPECT_EQ(other->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(other->GetDlgItem(1001)->m_hWnd), 0), 0);
    EXPECT_FALSE(button8->GetStyle() & BS_DEFPUSHBUTTON);
}

TEST_F(MDIDialogTest, CloseRedirectionWithoutTargetKeepsTheDialogOpen)
{
    auto dialog = Open();
    dialog->AddMsgRedirect(WM_CLOSE, nullptr);
    dialog->OnOK();
    EXPECT_TRUE(dialog->GetSafeHwnd() && dialog->IsWindowVisible());
    EXPECT_TRUE(dialog->closes.empty());
    // Starts with a value other than null, so the check below proves that the lookup wrote the
    // null target and did not merely leave the variable alone.
    HWND target = reinterpret_cast<HWND>(1);
    EXPECT_TRUE(dialog->GetMsgRedirect(WM_CLOSE, target));
    EXPECT_EQ(target, nullptr);
    EXPECT_FALSE(dialog->GetCmdRedirect(kCommand, target));
}

TEST_F(MDIDialogTest, SecondOpenOfAnMdiIdReusesTheOpenDialog)
{
    // With the first id the second dialog finds the open one: one registry entry remains and one
    // object is deleted. An empty id never counts as a match, so both dialogs stay and none is
    // deleted.
    for (const char* id : {"ΠΕΛΑΤΕΣ", ""}) {
        CTVSession reset;
        // Zeroed after the session reset, so that deletions belonging to the previous pass are not
        // counted in this one.
        g_deleted = 0;
        for (int i = 0; i < 2; ++i) {
            auto* dialog = new RecordingDialog;
            dialog->SetMdiID(id);
            // The pointer must not be used after this call: in the second pass with a shared id
            // the object is already gone.
            dialog->DoModeless(SW_SHOW);
        }
        const bool shared = CString(id).GetLength() > 0;
        EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), shared ? 1 : 2) << id;
        EXPECT_EQ(g_deleted, shared ? 1 : 0) << id;
        auto* open = dynamic_cast<RecordingDialog*>(CTVSession::m_arrDlg[0]);
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->IsWndInserted());
        EXPECT_NE(open->GetUID(), 0u);
    }
}

TEST_F(MDIDialogTest, ClosingAModalToCallerDialogTellsAndEnablesTheCaller)
{
    auto* caller = new RecordingDialog;
    caller->DoModeless(SW_SHOW);
    auto* child = new RecordingDialog;
    // The caller is named by the id it got from the registry, so it has to be running first;
    // caller and modality are both set before the child starts, since starting it is what disables
    // the caller.
    child->SetCaller(caller->GetUID());
    child->SetModality(TRUE);
    child->DoModeless(SW_SHOW);
    EXPECT_FALSE(caller->IsWindowEnabled());

    // Deletes the child, so from here on its pointer serves as a mere value in the comparison. The
    // caller must have been told exactly once and be enabled again.
    child->OnCancel();
    EXPECT_EQ(caller->closedChildren, std::vector<CWnd*>{child});
    EXPECT_TRUE(caller->IsWindowEnabled());
    EXPECT_EQ(CTVSession::m_arrDlg.GetSize(), 1);
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(MDIDialogTest, ControlTextGetsColonOnRightAlignedLabelsEvenWithDotLeaders)
{
    auto dialog = Open();
    // The style has to be in place before the text is set, because SetControlText chooses between
    // colon and dot leaders by the label's alignment.
    dialog->GetDlgItem(1003)->ModifyStyleEx(0, WS_EX_RIGHT);
    dialog->SetControlText(1003, "  Κωδικός ", TRUE);
    dialog->SetControlText(1004, "Επωνυμία", TRUE);
    CString right;
    CString left;
    dialog->GetDlgItem(1003)->GetWindowText(right);
    dialog->GetDlgItem(1004)->GetWindowText(left);
    EXPECT_EQ(right, CString("Κωδικός :"));
    EXPECT_TRUE(left.Left(10) == CString("Επωνυμία .")) << left.qt().toStdString();
    // The label has 8 letters and the filler adds 140 characters, the first two being the blank
    // and the dot checked above.
    EXPECT_EQ(left.GetLength(), 8 + 140);
}

TEST_F(MDIDialogTest, StatusTextsWrapAfterTheBlankOfTheLastWordThatFits)
{
    auto dialog = Open();
    CClientDC dc(dialog.get());
    // Text widths depend on the selected font, so the limits measured here hold for WrapStatusText
    // only because it works on the same device context.
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    // Measured without a trailing blank. At exactly this width both words stay on the first line
    // although the blank after them is kept too; one pixel less moves the second word to a line of
    // its own.
    const int twoWords = dc.GetTextExtent(CString("αα ββ")).cx;
    const int oneChar = dc.GetTextExtent(CString("a")).cx;
    EXPECT_EQ(CMDIDialog::WrapStatusText(&dc, "αα ββ γγ", twoWords), CString("αα ββ \nγγ"));
    EXPECT_EQ(CMDIDialog::WrapStatusText(&dc, "αα ββ γγ", twoWords - 1), CString("αα \nββ \nγγ"));
    EXPECT_EQ(CMDIDialog::WrapStatusText(&dc, "abcdefgh", oneChar), CString("a\nbcdefgh\n"));
}

TEST_F(MDIDialogTest, StatusTextAndTipComeFromTheTwoPartsOfTheString)
{
    RecordingDialog dialog;
    // String 7901 of the test script: "Μετάβαση\nΠρώτη"; 7902 has no newline.
    EXPECT_EQ(dialog.GetStatusText(7901, "x"), CString("Μετάβαση"));
    EXPECT_EQ(dialog.GetTipText(7901), CString("Πρώτη"));
    EXPECT_EQ(dialog.GetStatusText(7902, "x"), CString("Ολόκληρο κείμενο"));
    EXPECT_EQ(dialog.GetTipText(7902), CString());
    EXPECT_EQ(dialog.GetStatusText(7999, "προεπιλογή"), CString("προεπιλογή"));
}

TEST_F(MDIDialogTest, ToolbarDropDownReachesTheDialogWithTheButtonsCommand)
{
    auto dialog = Open();
    ASSERT_TRUE(dialog->CreateToolBar(IDR_TVDATEBAR));
    EXPECT_FALSE(dialog->CreateToolBar(IDR_TVDATEBAR)) << "a second toolbar";
    CXToolBar* bar = dialog->GetToolBar();
    const int index = bar->CommandToIndex(ID_TVDATETIME);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(bar->GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS);
    // Before the style is set the bar must refuse without asking the dialog. The list checked at
    // the end proves it: two DropDown calls leave one entry.
    EXPECT_EQ(bar->DropDown(index), TBDDRET_NODEFAULT) << "not a drop-down button yet";
    dialog->SetDropDownStyle(ID_TVDATETIME);
    dialog->SetDropDownStyle(kCommand); // no such button: nothing
    EXPECT_TRUE(bar->GetButtonStyle(index) & TBSTYLE_DROPDOWN);
    EXPECT_EQ(bar->DropDown(index), 0);
    EXPECT_EQ(dialog->dropDowns, std::vector<UINT>{ID_TVDATETIME});
}

TEST_F(MDIDialogTest, ToolTipRequestsAnswerTheTipAndShowTheStatusText)
{
    auto dialog = Open();
    ASSERT_TRUE(dialog->CreateStatusBar(1));
    dialog->RepositionsCtrls();
    ASSERT_TRUE(dialog->CreateToolBar(IDR_TVDATEBAR));
    // Through the toolbar: the bar asks its owner for what it cannot answer itself.
    CXToolBar* bar = dialog->GetToolBar();
    // Asking for a tip has a second effect: the status part of the same string goes to pane 0, so
    // the status bar has to exist first.
    EXPECT_EQ(bar->ToolTipTextOf(bar->CommandToIndex(ID_TVDATETIME)), CString("Ημερομηνία"));
    EXPECT_EQ(dialog->GetStatusBar().GetPaneText(0), CString("Η ημερομηνία εργασίας"));

    // Both forms of the request, by id and by window (the control's id is asked then).
    NMTTDISPINFOW wide{};
    wide.hdr.code = TTN_GETDISPINFOW;
    wide.hdr.idFrom = 7901;
    // Starts at -1 so that the 0 expected below must have been written by the handler.
    LRESULT result = -1;
    EXPECT_TRUE(dialog->OnNotify(0, reinterpret_cast<LPARAM>(&wide), &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CString(wide.lpszText), CString("Πρώτη"));
    // The text has to sit in the request's own buffer, so it stays valid as long as the request
    // does.
    EXPECT_EQ(wide.lpszText, wide.szText);
    EXPECT_EQ(dialog->GetStatusBar().GetPaneText(0), CString("Μετάβαση"));

    NMTTDISPINFOA ansi{};
    ansi.hdr.code = TTN_GETDISPINFOA;
    ansi.hdr.idFrom = 7901;
    EXPECT_TRUE(dialog->OnNotify(0, reinterpret_cast<LPARAM>(&ansi), &result));
    // Compared as bytes in the ANSI code page, since the narrow form of the request cannot carry
    // the Unicode text.
    EXPECT_EQ(QByteArray(ansi.szText), ToAnsi(CString("Πρώτη")));

    NMTTDISPINFOW byWindow{};
    byWindow.hdr.code = TTN_GETDISPINFOW;
    // With TTF_IDISHWND the field holds a window handle instead of an id, and the dialog must
    // first turn it into the control's id. A control without a string also has to clear the pane,
    // or the text of the previous request would remain.
    byWindow.hdr.idFrom = reinterpret_cast<UINT_PTR>(dialog->GetDlgItem(1001)->GetSafeHwnd());
    byWindow.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(dialog->OnNotify(0, reinterpret_cast<LPARAM>(&byWindow), &result));
    EXPECT_EQ(CString(byWindow.szText), CString()); // string 1001 does not exist
    EXPECT_EQ(dialog->GetStatusBar().GetPaneText(0), CString()) << "control 1001 has no status text";
}

namespace {

TEST_F(MDIDialogTest, WithoutAMainWindowTheDialogShowsTheLibrarysIcon)
{
    // A precondition, not a result: with a main window left over from elsewhere, the icon would
    // prove nothing about the fallback.
    ASSERT_EQ(CTVSession::m_pTVMainWnd, nullptr);
    auto dialog = Open();
    EXPECT_NE(dialog->GetIcon(TRUE), nullptr);
}

} // namespace
