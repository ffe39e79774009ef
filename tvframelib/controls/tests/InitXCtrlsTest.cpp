// The control mixin: owner resolution, prompts and idle ids, label highlighting, focus moves,
// the field-information command; and the info tip's geometry.
#include "tvframelib/controls/InitXCtrls.h"
#include "tvframelib/controls/tests/RecordingOwner.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/Controls.h"
#include "tests/support/AdoTestDb.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using tv::test::RecordingOwner;
using tv::test::RecordingPane;

namespace {

// A plain edit with the mixin, its protected steps opened for the tests.
class MixinCtrl : public CEdit, public CInitXCtrls {
public:
    // The mixin is not a window, so it is told which one it serves. The call names its class
    // because CWnd has a SetOwner too and the plain name would be ambiguous.
    MixinCtrl() { CInitXCtrls::SetOwner(this); }
    using CInitXCtrls::SendStatusBarMessage;
    using CInitXCtrls::RestoreIdleMessage;
    using CInitXCtrls::SetNextDlgTabItem;
    using CInitXCtrls::ShowSpecial;
    using CInitXCtrls::SendToOwnerDlg;
};

std::unique_ptr<CStatic> AddLabel(CWnd* parent, UINT id, int y, bool visible)
{
    auto label = std::make_unique<CStatic>();
    label->Create(u"Ετικέτα", WS_CHILD | (visible ? WS_VISIBLE : 0), CRect(0, y, 80, y + 16), parent, id);
    // The caller has to hold on to the result: destroying a CStatic destroys its window, and the
    // label would be gone.
    return label;
}

TEST(InitXCtrls, OwnerIsTheParentOrTheGrandparentOfAControlInAPane)
{
    RecordingOwner owner;
    RecordingPane pane(&owner, CRect(0, 0, 300, 100), 50);
    MixinCtrl direct, inPane;
    ASSERT_TRUE(direct.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 120, 100, 140), &owner, 1));
    ASSERT_TRUE(inPane.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &pane, 2));
    // With FALSE the owner is looked for one level higher: the control's parent is the pane, and
    // the pane's parent is the owner.
    inPane.m_bOwnerIsParent = FALSE;

    EXPECT_EQ(direct.GetOwnerDlg(), &owner);
    EXPECT_EQ(inPane.GetOwnerDlg(), &owner);
    inPane.m_strMessage = "Κωδικός";
    inPane.SendStatusBarMessage();
    inPane.SendToOwnerDlg(WM_SETMODIFIED, 1, reinterpret_cast<LPARAM>(inPane.m_hWnd));
    // The message id was left at 0, so the idle id is 0 and no "msgstr" entry comes before the
    // text.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"idle(0)", "status(Κωδικός)", "modified"}));
    // The pane is passed over completely; the notices go straight to the owner.
    EXPECT_TRUE(pane.log.empty());

    MixinCtrl detached;   // no window: nothing to send to
    EXPECT_EQ(detached.GetOwnerDlg(), nullptr);
    // Without an owner the result is 0, the same value an owner gives to refuse a focus move.
    EXPECT_EQ(detached.SendToOwnerDlg(WM_CTRLLOSTFOCUS, 0, 1), 0);
}

TEST(InitXCtrls, FocusPromptsAndTheIdleIdGoBackOnLeaving)
{
    struct Case {
        UINT messageId;
        const char* message;
        std::vector<std::string> expected;
    };
    // The idle id is sent in each case, "msgstr" only for an id other than 0, and "status" only
    // for a text that is not empty. With both, the text comes last.
    const Case cases[] = {
        {0, "", {"idle(0)"}},
        {7, "", {"idle(7)", "msgstr(7)"}},
        {7, "Δώστε τον κωδικό", {"idle(7)", "msgstr(7)", "status(Δώστε τον κωδικό)"}},
        {0, "Μόνο κείμενο", {"idle(0)", "status(Μόνο κείμενο)"}},
    };
    for (const Case& c : cases) {
        RecordingOwner owner;
        // The owner answers the idle message with the id it had before, here 42. The control keeps
        // it in m_nPrevIdleID and sends it back when the focus leaves.
        owner.answers[WM_SETIDLEMESSAGE] = 42;
        MixinCtrl ctrl;
        ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &owner, 1));
        ctrl.SetMessageID(c.messageId);
        ctrl.SetMessageStr(c.message);
        ctrl.SendStatusBarMessage();
        EXPECT_EQ(owner.log, c.expected) << c.messageId << " " << c.message;
        EXPECT_EQ(ctrl.m_nPrevIdleID, 42u);
        // Emptied so that only what RestoreIdleMessage sends is compared.
        owner.Clear();
        ctrl.RestoreIdleMessage();
        EXPECT_EQ(owner.log, (std::vector<std::string>{"idle(42)"}));
    }
}

TEST(InitXCtrls, AStatusBarIdShowsThePromptInThatStaticOfADialogOnly)
{
    RecordingOwner owner;   // a plain window is no dialog base: nothing is shown, nothing sent
    MixinCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &owner, 1));
    const auto status = AddLabel(&owner, 9, 40, true);
    // AddLabel gives the label a text, so it is emptied first; otherwise the check at the end
    // could not tell that nothing was written.
    status->SetWindowText(u"");
    ctrl.SetMessageID(7);
    ctrl.SetStatusBarID(9);
    ctrl.SendStatusBarMessage();
    // Id 7 without a status bar id would also log "msgstr(7)", as in the test above. Setting the
    // status bar id stops that entry.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"idle(7)"}));
    CString text;
    status->GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(InitXCtrls, LabelsAreHighlightedUpToTheFirstHiddenOne)
{
    RecordingOwner owner;
    // The array owns the labels and keeps their windows alive for the whole test. Only the middle
    // one, 12, is hidden.
    const std::array labels{AddLabel(&owner, 11, 0, true), AddLabel(&owner, 12, 20, false), AddLabel(&owner, 13, 40, true)};
    MixinCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 200, 20), &owner, 1));
    owner.ShowWindow(SW_SHOW);
    // With several ids the first argument is their count; a single argument, as further down, is
    // the id itself.
    ctrl.SetLabelID(3, 11u, 12u, 13u);
    ASSERT_EQ(ctrl.GetLabelCount(), 3u);
    EXPECT_EQ(ctrl.GetLabelID(2), 13u);

    // The walk lights 11, stops at the hidden 12 and never gets to 13, although 13 is visible.
    ctrl.ShowSpecial(TRUE);
    EXPECT_TRUE(tv::IsLabelHighlighted(owner.GetDlgItem(11)));
    EXPECT_FALSE(tv::IsLabelHighlighted(owner.GetDlgItem(12)));
    EXPECT_FALSE(tv::IsLabelHighlighted(owner.GetDlgItem(13)));
    ctrl.ShowSpecial(FALSE);
    EXPECT_FALSE(tv::IsLabelHighlighted(owner.GetDlgItem(11)));

    ctrl.SetLabelID(13);   // replaces the three
    EXPECT_EQ(ctrl.GetLabelCount(), 1u);
    // 13 lights up now because it is the only label left and no hidden one stands before it.
    ctrl.ShowSpecial(TRUE);
    EXPECT_TRUE(tv::IsLabelHighlighted(owner.GetDlgItem(13)));
}

TEST(InitXCtrls, FocusMovesToTheNextOrPreviousTabStop)
{
    RecordingOwner owner;
    MixinCtrl a, b, c;
    ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &owner, 1));
    ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 30, 100, 50), &owner, 2));
    ASSERT_TRUE(c.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 60, 100, 80), &owner, 3));
    owner.ShowWindow(SW_SHOW);
    b.SetFocus();
    // FALSE moves forward and TRUE backward. The tab order is the order of creation a, b, c, so
    // the focus goes from b to c, back to b and then to a.
    b.SetNextDlgTabItem(FALSE);
    EXPECT_EQ(CWnd::GetFocus(), &c);
    c.SetNextDlgTabItem(TRUE);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    b.SetNextDlgTabItem(TRUE);
    EXPECT_EQ(CWnd::GetFocus(), &a);
}

TEST(InitXCtrls, KeyStateSamplesShiftCtrlAndAlt)
{
    MixinCtrl ctrl;
    ctrl.TVGetKeyState();   // no key held outside a key message
    EXPECT_EQ(ctrl.m_nKeyState, 0u);
    ctrl.m_nKeyState = TVKS_SHIFT | TVKS_ALT;
    // The result is the overlap of the held and the asked keys, not a yes or no: Shift and Alt
    // against Ctrl and Alt leaves Alt.
    EXPECT_EQ(ctrl.IsKeyState(TVKS_CTRL | TVKS_ALT), TVKS_ALT);
}

// Stands in for the field dictionary editor and records how it is called. MayEdit notes the group
// and answers with allowed, which a test can switch between calls; Run notes its arguments as one
// line of text.
class FakeDictionary : public CFieldInfoEditor {
public:
    bool allowed = true;
    std::vector<std::string> runs;
    BOOL MayEdit(const CString& group) override
    {
        groups.push_back(group.toStdString());
        return allowed;
    }
    void Run(_ConnectionPtr connection, _ConnectionPtr custom, int mode, const CString& field, const CString& table) override
    {
        // The state is read during the call because the connection is no longer open once
        // ShowFldInfo has returned. "same" means that both pointers refer to one connection
        // object.
        runs.push_back(std::to_string(mode) + " " + field.toStdString() + " " + table.toStdString() +
                       (connection && connection->GetState() == adStateOpen ? " open" : " closed") +
                       (custom == connection ? " same" : " other"));
    }
    std::vector<std::string> groups;
};

class FieldInformation : public tv::test::AdoBackendTest {};

TEST_P(FieldInformation, OpensOnlyForAGroupThatMayEditTheDictionary)
{
    // These session values are static and shared with other tests, so they are saved here and put
    // back at the end.
    const CString savedRoot = CTVSession::m_strRootConnection;
    const CString savedGroup = CTVSession::m_strUserGroup;
    CTVSession::m_strRootConnection = CString(ConnectionString());
    CTVSession::m_strUserGroup = "ADMIN";
    FakeDictionary dictionary;
    // The registration holds a pointer to a local object, so it has to be replaced before this
    // test returns. The previous editor is kept for that.
    CFieldInfoEditor* previous = CInitXCtrls::SetFieldInfoEditor(&dictionary);
    {
        MixinCtrl ctrl;
        ctrl.m_strFieldName = "KODIKOS";
        ctrl.m_strTableName = "PELATES";
        ctrl.ShowFldInfo();
        dictionary.allowed = false;
        ctrl.ShowFldInfo();
        // Both calls asked about the group, but only the allowed one reached Run.
        EXPECT_EQ(dictionary.groups, (std::vector<std::string>{"ADMIN", "ADMIN"}));
        EXPECT_EQ(dictionary.runs, (std::vector<std::string>{"4 KODIKOS PELATES open same"}));
        EXPECT_NE(ctrl.m_RootConn.m_pConnection->GetState(), adStateOpen);
    }
    // With null registered, ShowFldInfo must return without calling an editor.
    CInitXCtrls::SetFieldInfoEditor(nullptr);
    {
        MixinCtrl ctrl;
        ctrl.ShowFldInfo();   // no editor registered: nothing happens
    }
    CInitXCtrls::SetFieldInfoEditor(previous);
    CTVSession::m_strRootConnection = savedRoot;
    CTVSession::m_strUserGroup = savedGroup;
}

// A TEST_P body runs only for the parameters its suite is instantiated with, so the test above
// depends on this line.
TV_INSTANTIATE_BACKENDS(FieldInformation);

TEST(InitXCtrls, TheTipIsCreatedOnceAndOnlyWithText)
{
    RecordingOwner owner;
    MixinCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &owner, 1));
    EXPECT_FALSE(ctrl.CreateTip(&owner));   // no text
    ctrl.m_strTipText = "Ο κωδικός του πελάτη   ";
    // The text is set by now, so it is the null parent that makes this call fail.
    EXPECT_FALSE(ctrl.CreateTip(nullptr));
    EXPECT_TRUE(ctrl.CreateTip(&owner));
    // CreateTip cuts the trailing blanks and stores the shortened text back in the control.
    EXPECT_EQ(ctrl.m_strTipText, CString("Ο κωδικός του πελάτη"));
    owner.ShowWindow(SW_SHOW);
    // Lets the messages of the newly shown window be handled before positions on the screen are
    // compared.
    tv::test::PumpFor(20);
    ctrl.ShowTip(&owner);
    EXPECT_TRUE(ctrl.m_InfoTip.IsWindowVisible());
    EXPECT_EQ(ctrl.m_InfoTip.GetText(), CString("Ο κωδικός του πελάτη"));
    CRect tip, edit;
    ctrl.m_InfoTip.GetWindowRect(&tip);
    ctrl.GetWindowRect(&edit);
    EXPECT_NEAR(tip.left, edit.left + 10, 2);   // under the control, a little to the right
    EXPECT_NEAR(tip.top, edit.bottom, 2);
    ctrl.HideTip();
    EXPECT_FALSE(ctrl.m_InfoTip.IsWindowVisible());
}

TEST(XInfoTip, BoxesAreKeptOnTheScreen)
{
    CXInfoTip tip;
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        CRect in, out;
    };
    // A box 50 pixels past the right edge moves left by 50 and keeps its width of 100. One that
    // starts at -20 is cut at 0 and shrinks to 80. One that passes the bottom by 10 moves up by 40
    // and keeps its height of 50.
    const Case cases[] = {
        {CRect(10, 10, 110, 60), CRect(10, 10, 110, 60)},
        {CRect(w - 50, 10, w + 50, 60), CRect(w - 100, 10, w, 60)},
        {CRect(-20, 10, 80, 60), CRect(0, 10, 80, 60)},
        {CRect(10, h - 40, 110, h + 10), CRect(10, h - 80, 110, h - 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tip.CalculateInfoBoxRect(c.in), c.out);
}

TEST(XInfoTip, AutomaticWidthComesFromTheLinesBeforeTheFirstEmptyOne)
{
    CXInfoTip tip;
    const CString longLine("α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π");
    // The lines are Α, ΒΓ, an empty one and the long one. A width argument of 0 asks for the
    // automatic width, which here comes from Α and ΒΓ only.
    const CRect shortLines = tip.GetBoundsRect(CString("Α\nΒΓ\n\n") + longLine, 0);
    const CRect alone = tip.GetBoundsRect(longLine, 0);
    const CRect oneLine = tip.GetBoundsRect(CString("ΒΓ"), 0);
    EXPECT_LT(shortLines.Width(), alone.Width() / 2);         // the long line does not widen it
    // The first three lines take about three line heights, so a total above four means that the
    // long line was wrapped.
    EXPECT_GT(shortLines.Height(), oneLine.Height() * 4);    // it wraps within that width

    // Fields count from 0, so 1 is the second. An index past the last field gives an empty string,
    // and a text without the separator is field 0 as a whole.
    EXPECT_EQ(CXInfoTip::GetFieldFromString("α|β|γ", 1, "|"), CString("β"));
    EXPECT_EQ(CXInfoTip::GetFieldFromString("α|β", 2, "|"), CString(""));
    EXPECT_EQ(CXInfoTip::GetFieldFromString("α", 0, "|"), CString("α"));
}

} // namespace
