// The masked edit in a window: the focus protocol with a recording owner, keys, typing,
// the clipboard, numbers and dates, browse modes, the calendar and the spin button.
#include "tvframelib/params/InitValidate.h"
#include "tvframelib/controls/XEdit.h"
#include "tvframelib/controls/XEditCalendar.h"
#include "tvframelib/controls/tests/RecordingOwner.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/TVSession.h"

#include "platform/win32/Locale.h"
#include "tests/support/GuiHelpers.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

using tv::test::RecordingOwner;
using tv::test::RecordingPane;
using Log = std::vector<std::string>;

namespace {

// Drives real edits in a window through keys, messages and the clipboard, while the owner window
// records what it receives as short strings in a log. SetUp creates two edits, gives the first the
// focus and empties the log, so a test sees only what it causes itself. Tests set the owner's
// answers and hooks to make it refuse, change or inspect something, and then compare text, focus
// and log, often with the exact order of messages. Later tests cover browse modes, the drop-down
// calendar, spin buttons and date fields bound as a pair.
class XEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The insert setting is static, shared by all edits and still there after a test ends, so
        // it is put back before each one.
        CTVSession::m_bCursorIns = TRUE;
        // The owner answers each new idle id with the one to restore. An edit keeps that answer
        // and sends it back on leaving, which is the idle(42) seen in the logs.
        owner.answers[WM_SETIDLEMESSAGE] = 42;
        ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 10, 200, 32), &owner, 101));
        ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 40, 200, 62), &owner, 102));
        owner.ShowWindow(SW_SHOW);
        first.SetFocus();
        owner.Clear();
    }
    // A closed calendar is deleted when the event loop comes back: it comes back once more here.
    void TearDown() override { QCoreApplication::processEvents(); }

    static std::string Text(const CWnd& w)
    {
        CString s;
        w.GetWindowText(s);
        return s.toStdString();
    }
    // Types characters as WM_CHAR messages to the focus window.
    static void Type(const char16_t* text)
    {
        // The focus is looked up again for each character, since a character can itself move it,
        // as the last one of a field with auto-enter does.
        for (; *text; ++text)
            CWnd::GetFocus()->SendMessage(WM_CHAR, *text, 1);
    }
    static void Key(UINT vk, UINT mods = 0) { tv::SendKey(vk, mods); }

    // Members are built in this order and destroyed in reverse, so the edits go before the owner
    // they were created in, and the locale outlasts them all.
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    RecordingOwner owner;
    CXEdit first;
    CXEdit second;
};

TEST_F(XEditTest, TabAsksTheOwnerAndLeavesWithTheProtocolMessagesInOrder)
{
    first.SetMessageID(7);
    first.SetMessageStr("Κωδικός πελάτη");
    // The focus leaves and returns because the ids are sent on entry, and the first edit already
    // had the focus when its id was set.
    second.SetFocus();
    first.SetFocus();
    owner.Clear();
    Type(u"ab");
    Key(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &second);
    // The question, lost(1), comes before anything changes. The edit then gives back idle id 42,
    // reports that it is left and, since text was typed, that it was modified. The closing idle(0)
    // is the second edit arriving without an id of its own.
    EXPECT_EQ(owner.log, (Log{"lost(1)", "idle(42)", "xkill", "modified", "islost(1)", "idle(0)"}));
    EXPECT_EQ(Text(first), "ab");
}

TEST_F(XEditTest, FocusSendsTheIdleIdAndPromptsAndGetsTheIdBackOnLeaving)
{
    second.SetMessageID(9);
    second.SetMessageStr("Δώστε την ποσότητα");
    // From here on an arriving edit is told 5 instead of 42. The first edit still returns 42,
    // which it got in SetUp, and the second returns 5 when it is left.
    owner.answers[WM_SETIDLEMESSAGE] = 5;
    second.SetFocus();
    EXPECT_EQ(owner.Only("idle"), (Log{"idle(42)", "idle(9)"}));   // the first edit gives its id back
    EXPECT_EQ(owner.Only("msgstr"), (Log{"msgstr(9)"}));
    EXPECT_EQ(owner.Only("status"), (Log{"status(Δώστε την ποσότητα)"}));
    owner.Clear();
    first.SetFocus();
    EXPECT_EQ(owner.log.front(), "idle(5)");
    EXPECT_EQ(owner.Only("modified"), Log{});   // nothing typed
}

TEST_F(XEditTest, ShiftTabMovesBackAndReportsBackwards)
{
    second.SetFocus();
    owner.Clear();
    Key(VK_TAB, MK_SHIFT);
    EXPECT_EQ(CWnd::GetFocus(), &first);
    // The number in both messages is the direction: 0 for backwards, 1 for forwards.
    EXPECT_EQ(owner.Only("lost"), (Log{"lost(0)"}));
    EXPECT_EQ(owner.Only("islost"), (Log{"islost(0)"}));
}

TEST_F(XEditTest, AnOwnerThatRefusesKeepsTheFocus)
{
    owner.answers[WM_CTRLLOSTFOCUS] = 0;
    for (UINT key : {VK_TAB, VK_RETURN, VK_DOWN, VK_UP}) {
        owner.Clear();
        Key(key);
        EXPECT_EQ(CWnd::GetFocus(), &first) << key;
        // One entry means that only the question was sent: after a refusal no idle, kill-focus or
        // modified message may follow.
        EXPECT_EQ(owner.log.size(), 1u) << key;
    }
}

TEST_F(XEditTest, EnterMovesOnOrEndsTheDialogAfterTheOwnerAgreed)
{
    Key(VK_RETURN);
    EXPECT_EQ(CWnd::GetFocus(), &second);
    // Without m_bEnterNext, Enter does not go to the next field. Once the owner agrees it sends
    // command 1, the OK of a dialog, and the focus stays.
    second.m_bEnterNext = FALSE;
    owner.Clear();
    owner.answers[WM_CTRLLOSTFOCUS] = 0;
    Key(VK_RETURN);
    EXPECT_EQ(owner.log, (Log{"lost(1)"}));
    owner.Clear();
    owner.answers[WM_CTRLLOSTFOCUS] = 1;
    Key(VK_RETURN);
    EXPECT_EQ(owner.log, (Log{"lost(1)", "command(1,0)"}));
    EXPECT_EQ(CWnd::GetFocus(), &second);
}

TEST_F(XEditTest, EnterInAnEmptyFieldOnlyAsksWhenSoSet)
{
    // In an empty field Enter still puts the question to the owner, but the focus stays whatever
    // the answer. As soon as there is text, Enter moves on as usual.
    first.m_bAskOnEmptyEnter = TRUE;
    Key(VK_RETURN);
    EXPECT_EQ(owner.log, (Log{"lost(1)"}));
    EXPECT_EQ(CWnd::GetFocus(), &first);
    Type(u"1");
    Key(VK_RETURN);
    EXPECT_EQ(CWnd::GetFocus(), &second);
}

TEST_F(XEditTest, EscAndCtrlBreakCloseTheOwner)
{
    Key(VK_ESCAPE);
    // Ctrl+Break arrives as VK_CANCEL and is treated like Esc.
    first.SendMessage(WM_KEYDOWN, VK_CANCEL, 0);
    EXPECT_EQ(owner.log, (Log{"close", "close"}));
}

TEST_F(XEditTest, CtrlEnterOffersTheTextToTheOwner)
{
    Type(u"abc");
    Key(VK_RETURN, MK_CONTROL);
    EXPECT_EQ(owner.Only("enter"), (Log{"enter(abc)"}));
    EXPECT_EQ(Text(first), "abc");
    owner.answers[WM_CTRLENTER] = 1;
    // The hook gets a pointer to a text the owner may change. Together with the answer 1 the
    // changed text goes back into the edit.
    owner.onCtrlEnter = [](CString* text) { *text = "Αλλαγμένο"; };
    Key(VK_RETURN, MK_CONTROL);
    EXPECT_EQ(Text(first), "Αλλαγμένο");
    EXPECT_EQ(CWnd::GetFocus(), &first);
}

TEST_F(XEditTest, TheOwnerMayRejectOrSkipTheValidationOnLeaving)
{
    tv::test::MessageBoxAnswers boxes;
    first.SetFilter("0123456789", 1, "Μόνο ψηφία");
    Type(u"12");
    // "12" passes the filter, but the owner marks the record as not valid, and that alone brings
    // up the field's error message.
    owner.onKillFocusRecord = [](NMXEDIT* record) { record->bValid = 0; };
    Key(VK_TAB);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Μόνο ψηφία"));

    // A value the validator refuses: the owner's record decides whether it is checked.
    second.SetFilter("0123456789", 1, "Μόνο ψηφία");
    second.SetFocus();
    // Setting the text directly goes round the typing check, which would have refused the x.
    second.SetWindowText(u"x");
    // With bValidate cleared the edit skips its validator, so the wrong text leaves without a
    // second message. Once the hook is gone, the same text is reported.
    owner.onKillFocusRecord = [](NMXEDIT* record) { record->bValidate = 0; };
    first.SetFocus();
    EXPECT_EQ(boxes.Count(), 1u);
    second.SetFocus();
    owner.onKillFocusRecord = nullptr;
    first.SetFocus();
    EXPECT_EQ(boxes.Count(), 2u);   // reported once
}

TEST_F(XEditTest, AControlInAPaneTalksToTheOwnerAndTellsThePaneItLeft)
{
    RecordingPane pane(&owner, CRect(0, 70, 300, 120), 60);
    CXEdit inner;
    ASSERT_TRUE(inner.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &pane, 61));
    // The edit's parent is the pane, so this flag sends the protocol messages past it to the
    // owner. The pane itself is told only that its control was left.
    inner.m_bOwnerIsParent = FALSE;
    inner.SetFocus();
    owner.Clear();
    pane.Clear();
    Type(u"x");
    first.SetFocus();
    // One idle message gives the old id back as the inner edit is left, and the other comes from
    // the first edit as it gets the focus.
    EXPECT_EQ(owner.Only("idle").size(), 2u);
    EXPECT_EQ(owner.Only("modified"), (Log{"modified"}));
    EXPECT_EQ(owner.Only("xkill"), (Log{"xkill"}));
    EXPECT_EQ(owner.Only("islost"), Log{});
    EXPECT_EQ(pane.log, (Log{"islost(1)"}));
}

TEST_F(XEditTest, LabelsLightUpWhileTheFieldHasTheFocus)
{
    CStatic label;
    ASSERT_TRUE(label.Create(u"Πελάτης", WS_CHILD | WS_VISIBLE, CRect(210, 40, 280, 60), &owner, 150));
    // The label is tied to the edit by its control id, 150, and both are children of the owner.
    second.SetLabelID(150);
    second.m_strTipText = "Ο πελάτης της παραγγελίας";
    second.SetFocus();
    tv::test::PumpFor(20);   // the tip shows without taking the focus away
    EXPECT_EQ(CWnd::GetFocus(), &second);
    EXPECT_TRUE(second.m_InfoTip.IsWindowVisible());
    EXPECT_TRUE(tv::IsLabelHighlighted(&label));
    EXPECT_EQ(second.GetCurrentBackColor(), GetSysColor(COLOR_INFOBK));
    first.SetFocus();
    EXPECT_FALSE(tv::IsLabelHighlighted(&label));
    EXPECT_FALSE(second.m_InfoTip.IsWindowVisible());
    EXPECT_EQ(second.GetCurrentBackColor(), GetSysColor(COLOR_WINDOW));
    second.EnableWindow(FALSE);
    EXPECT_EQ(second.GetCurrentBackColor(), GetSysColor(COLOR_BTNFACE));
}

TEST_F(XEditTest, WantsAllKeys)
{
    // With this bit a dialog passes Tab, Enter, Esc and the arrows to the edit, which needs them
    // itself to ask the owner before any move.
    EXPECT_TRUE(first.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
}

TEST_F(XEditTest, MaskedTypingFillsTheInputPositions)
{
    first.SetMask("(999)-999");
    // Position 0 is the bracket, so the first digit goes to the next input position, 1.
    first.SetSel(0, 0);
    Type(u"12");
    EXPECT_EQ(Text(first), "(12 )-   ");
    CString byMask;
    first.GetTextByMask(byMask);
    EXPECT_EQ(byMask, CString("(12"));
    Type(u"x");   // refused: nothing changes
    EXPECT_EQ(Text(first), "(12 )-   ");
    // The 3 fills position 3 and the next digit passes over the two literals to position 6.
    Type(u"3456");
    EXPECT_EQ(Text(first), "(123)-456");
    first.SendMessage(WM_CHAR, 8, 1);   // backspace
    EXPECT_EQ(Text(first), "(123)-45 ");
    first.SetSel(1, 1);
    // Deleting the 1 pulls the later digits forward across the literals, so the 4 moves from the
    // second group into the first.
    first.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(first), "(234)-5  ");
}

TEST_F(XEditTest, OverwriteReplacesTheCharacterUnderTheCaret)
{
    first.SetMask("9999");
    Type(u"1234");
    first.SetSel(1, 1);
    // Insert switches the shared setting to overwrite and widens the caret. The 9 then takes the
    // place of the 2 at position 1 instead of pushing it on.
    Key(VK_INSERT);
    EXPECT_FALSE(CTVSession::m_bCursorIns);
    EXPECT_GT(CXEdit::CaretWidth(), 2);
    Type(u"9");
    EXPECT_EQ(Text(first), "1934");
    second.SetFocus();   // the setting belongs to the process
    Key(VK_INSERT);
    EXPECT_TRUE(CTVSession::m_bCursorIns);
    EXPECT_EQ(CXEdit::CaretWidth(), 2);
}

TEST_F(XEditTest, AFullPlainFieldDropsOrReplacesItsLastCharacter)
{
    first.SetLimitText(4);
    Type(u"abcd");
    Type(u"x");   // insert mode: the last character makes room
    EXPECT_EQ(Text(first), "abcx");
    CTVSession::m_bCursorIns = FALSE;
    Type(u"y");   // overwrite at the end of a full text: the last one is replaced
    EXPECT_EQ(Text(first), "abcy");
    CTVSession::m_bCursorIns = TRUE;
}

TEST_F(XEditTest, ValidCharsDropOthersSilently)
{
    tv::test::MessageBoxAnswers boxes;
    // The mask's one position takes any letter, so the x is refused by the set of valid characters
    // alone, and without a message.
    first.SetMask("@!A");
    first.m_strValidChars = "ΝΟ";
    Type(u"xΝ");
    EXPECT_EQ(Text(first), "Ν");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(XEditTest, UpperCaseAndKeyboardLanguageApplyToPlainTyping)
{
    first.SetMask("@!@G");   // codes only: no positions, the flags act on plain typing
    Type(u"abg");
    EXPECT_EQ(Text(first), "ΑΒΓ");
}

TEST_F(XEditTest, AFullFieldWithAutoEnterMovesOn)
{
    first.SetMask("99");
    // Filling the last position acts like Enter: the owner is asked with lost(1) and the focus
    // moves on. One digit of two is not enough.
    first.m_bAutoEnter = TRUE;
    Type(u"1");
    EXPECT_EQ(CWnd::GetFocus(), &first);
    Type(u"2");
    EXPECT_EQ(CWnd::GetFocus(), &second);
    EXPECT_EQ(owner.Only("lost"), (Log{"lost(1)"}));
}

TEST_F(XEditTest, PastingIntoADigitMaskKeepsTheDigits)
{
    first.SetMask("99999");
    QGuiApplication::clipboard()->setText(QStringLiteral("a1b2c3"));
    first.SetSel(0, 0);
    // Pasting filters like typing: the letters fall out, the digits close up, and the caret ends
    // behind the last one taken in.
    first.SendMessage(WM_PASTE);
    EXPECT_EQ(Text(first), "123  ");
    int start = 0, end = 0;
    first.GetSel(start, end);
    EXPECT_EQ(start, 3);
    first.SetSel(0, 2);
    // Cutting puts "12" on the clipboard and lets the 3 move up to the first position.
    first.SendMessage(WM_CUT);
    EXPECT_EQ(Text(first), "3    ");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12"));
}

TEST_F(XEditTest, NumbersAreReshownBeforeTheOwnerIsAsked)
{
    first.SetMask("@E999,999.99");
    EXPECT_EQ(Text(first), "   .  0,00");   // the separators stand in the mask
    // The eight characters fill the input positions in turn: two blanks and 1, then 2, 3, 4, then
    // 5 and a blank.
    first.SetInputData(CString("  12345 "));   // shows 1.234,5
    EXPECT_EQ(Text(first), "  1.234,5 ");
    std::string shownWhenAsked;
    // The text is caught at the moment of the question, which shows that the number is put in
    // order first. The owner may read the field then and must find "1.234,50", not "1.234,5 ".
    owner.onMessage = [&](UINT message) {
        if (message == WM_CTRLLOSTFOCUS)
            shownWhenAsked = Text(first);
    };
    Key(VK_TAB);
    EXPECT_EQ(shownWhenAsked, "  1.234,50");
    EXPECT_DOUBLE_EQ(first.GetNumber(), 1234.5);
    first.SetNumber(-5.25);
    EXPECT_EQ(Text(first), "   . -5,25");
}

TEST_F(XEditTest, DatesThroughTheMask)
{
    first.SetMask("@D");
    first.SetCentury(TRUE);
    // The mask is set a second time so that it is compiled with the century switch on.
    first.SetMask("@D");
    // Each character belongs to the mask position with its own index: 1 and 5 go to the day, the 0
    // at index 2 falls on a slash and is lost, 3 and 2 go to the month, the next 0 is lost too,
    // and 0 and 9 begin the year.
    first.SetWindowText(u"15032009");   // laid like the mask: the separator positions are dropped
    EXPECT_EQ(Text(first), "15/32/09  ");
    first.SetWindowText(u"15/03/2009");
    EXPECT_EQ(Text(first), "15/03/2009");
    SYSTEMTIME st{};
    first.GetDateTime(st);
    EXPECT_EQ(st.wYear, 2009);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 15);

    tv::test::MessageBoxAnswers boxes;
    first.SetValidator(new CDateValidator(FALSE, nullptr), 1);
    first.SetSel(0, 0);
    // The plus key of the number pad moves the date one day on at key-down. The same key then
    // sends a character, which must not change the text again. The minus key goes one day back.
    first.SendMessage(WM_KEYDOWN, VK_ADD, 0);
    EXPECT_EQ(Text(first), "16/03/2009");
    first.SendMessage(WM_CHAR, u'+', 1);   // the character the same key types
    EXPECT_EQ(Text(first), "16/03/2009");
    EXPECT_EQ(boxes.Count(), 1u);
    first.SendMessage(WM_KEYDOWN, VK_SUBTRACT, 0);
    first.SendMessage(WM_KEYDOWN, VK_SUBTRACT, 0);
    EXPECT_EQ(Text(first), "14/03/2009");

    // A zeroed SYSTEMTIME stands for no date and clears the field to the blank mask.
    first.SetDateTime(SYSTEMTIME{});   // the empty date
    EXPECT_EQ(Text(first), "  /  /    ");
}

TEST_F(XEditTest, AnEmptyDateFieldShowsToday)
{
    first.SetMask("@D");
    const COleDateTime today = COleDateTime::GetCurrentTime();
    // The mask engine gives an invalid date for a blank text, but the edit answers with today.
    // GetDateTime alone therefore does not tell an empty field from one that holds today's date.
    const COleDateTime shown = first.GetDateTime();
    ASSERT_EQ(shown.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(shown.GetDay(), today.GetDay());
    EXPECT_EQ(shown.GetMonth(), today.GetMonth());
}

TEST_F(XEditTest, RangeFieldsCanBeTypedAndAreCheckedOnLeaving)
{
    tv::test::MessageBoxAnswers boxes;
    // The empty last argument leaves the validator's own range message in use, as the text checked
    // at the end shows.
    first.SetRange(10, 99, 1, "");
    Type(u"5");
    // 5 is outside the range but must stay, or 50 could never be typed. Only leaving the field
    // tests the range, and typing tests characters.
    EXPECT_EQ(Text(first), "5");
    Type(u"a");
    EXPECT_EQ(Text(first), "5");
    Type(u"0");
    EXPECT_EQ(Text(first), "50");
    second.SetFocus();
    EXPECT_EQ(boxes.Count(), 0u);
    first.SetFocus();
    first.SetWindowText(u"5");
    second.SetFocus();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Ο αριθμός δεν ανήκει στο εύρος 10.00000 - 99.00000"));
}

TEST_F(XEditTest, ARangeSetBeforeTheMaskReadsThroughThePicture)
{
    tv::test::MessageBoxAnswers boxes;
    // The range comes first on purpose: a mask set later has to reach the validator that is
    // already there, or the number would be read without its picture.
    first.SetRange(1000, 2000, 1, "");
    first.SetMask("@E9,999.99");
    first.SetNumber(1500);
    second.SetFocus();
    EXPECT_EQ(boxes.Count(), 0u);   // "1.500,00" is 1500, not 1.5
}

TEST_F(XEditTest, APictureFillsInItsLiteralsWhileTyping)
{
    tv::test::MessageBoxAnswers boxes;
    first.SetPictureEx("##/##/####", 1, 1, "");
    Type(u"12");
    // After two digits only a slash can follow, so it is added at once, and the next digit typed
    // goes behind it.
    EXPECT_EQ(Text(first), "12/");
    Type(u"0a");
    EXPECT_EQ(Text(first), "12/0");   // the letter is refused and reported
    EXPECT_EQ(boxes.Count(), 0u);     // appending at the end: no message
    first.SetSel(1, 1);
    Type(u"x");                       // a change inside the text is checked with a message
    EXPECT_EQ(Text(first), "12/0");
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(XEditTest, MultiLineEditsKeepTheArrowsAndCtrlEnter)
{
    CXEdit memo;
    ASSERT_TRUE(memo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, CRect(10, 70, 200, 130), &owner, 104));
    memo.SetFocus();
    owner.Clear();
    // In a field with several lines the down arrow and Ctrl+Enter belong to the text, so the owner
    // hears of neither. Tab still asks to leave.
    Key(VK_DOWN);
    Key(VK_RETURN, MK_CONTROL);
    EXPECT_EQ(CWnd::GetFocus(), &memo);
    EXPECT_EQ(owner.Only("lost"), Log{});
    EXPECT_EQ(owner.Only("enter"), Log{});
    Key(VK_TAB);
    EXPECT_EQ(owner.Only("lost"), (Log{"lost(1)"}));
}

TEST_F(XEditTest, AClickInAnEmptyFieldPutsTheCaretOnTheFirstInput)
{
    second.SetMask("(999)");
    // The caret starts at the far end, so finding it on 1, behind the bracket, is the work of the
    // click.
    second.SetSel(5, 5);
    second.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(CWnd::GetFocus(), &second);
    int start = 0, end = 0;
    second.GetSel(start, end);
    EXPECT_EQ(start, 1);
}

TEST_F(XEditTest, ChangingTheMaskKeepsTheValue)
{
    first.SetMask("@N999.99");
    first.SetNumber(12.5);
    // The value is carried over as a number: 12.5 is written anew with three decimals instead of
    // its old characters being laid on the new mask. For text, as below, the input characters are
    // kept and the new literals go between them.
    first.SetMask("@N99,999.999");
    EXPECT_DOUBLE_EQ(first.GetNumber(), 12.5);
    EXPECT_EQ(Text(first), "  , 12.500");
    second.SetMask("AAAA");
    second.SetWindowText(u"ΑΒΓΔ");
    second.SetMask("AA-AA");
    EXPECT_EQ(Text(second), "ΑΒ-ΓΔ");
}

// ---- browse modes ----------------------------------------------------------------------------------

int g_customCalls = 0;
// Browse function for the custom mode. It counts its calls, so a test can see whether the browse
// ran more often than it should, and its result comes back from ButtonClicked.
int CustomBrowse(CXEdit* edit)
{
    ++g_customCalls;
    edit->SetWindowText(u"ΕΠΙΛΟΓΗ");
    return 1;
}

TEST_F(XEditTest, BrowseModesComeFromTheMaskAndAccumulate)
{
    first.SetMask("@\\");
    // The folder code sets two browse bits at once, the folder mode and its extra.
    EXPECT_EQ(first.GetFlags(), 0x6u);
    EXPECT_TRUE(first.HasBrowseButton());
    second.SetMask("@DXX");
    EXPECT_FALSE(second.HasBrowseButton());   // no calendar allowed
    EXPECT_EQ(second.GetFlags(), 0u);
    CXEdit third;
    third.m_bCalendar = TRUE;
    third.SetFlags(XBV_CUSTOM | XBV_FIRST_CALL);
    // A new mode takes the place of the old one, so the custom bit goes, while XBV_FIRST_CALL is
    // no mode and stays.
    third.SetFlags(XBV_CALENDAR);
    EXPECT_EQ(third.GetFlags(), XBV_CALENDAR | XBV_FIRST_CALL);
}

TEST_F(XEditTest, ACustomModeWithoutAFunctionDoesNothing)
{
    first.SetCustomDialog(TRUE);
    first.SetFlags(XBV_CUSTOM);
    // Without a function the click returns 0 and the owner hears nothing. With one, the owner gets
    // the command from edit 101 first and the modified message after it.
    EXPECT_EQ(first.ButtonClicked(), 0);
    EXPECT_TRUE(owner.log.empty());
    first.SetParameterFunction(CustomBrowse);
    EXPECT_EQ(first.ButtonClicked(), 1);
    EXPECT_EQ(owner.log, (Log{"command(101,0)", "modified"}));
    EXPECT_EQ(Text(first), "ΕΠΙΛΟΓΗ");
}

TEST_F(XEditTest, ARefusedMoveOpensTheBrowseAndAutoEnterAsksOnceMore)
{
    g_customCalls = 0;
    first.SetFlags(XBV_CUSTOM);
    first.SetParameterFunction(CustomBrowse);
    first.m_bAutoEnter = TRUE;
    // The refused Enter opens the browse, which fills the field. Auto-enter then presses Enter
    // again and is refused again; if that refusal opened the browse too, the two would go round
    // without end.
    owner.answers[WM_CTRLLOSTFOCUS] = 0;
    Key(VK_RETURN);
    EXPECT_EQ(g_customCalls, 1);   // the second Enter does not browse again
    EXPECT_EQ(owner.Only("lost"), (Log{"lost(1)", "lost(1)"}));
    EXPECT_EQ(CWnd::GetFocus(), &first);
    owner.answers[WM_CTRLLOSTFOCUS] = 1;
    owner.Clear();
    Key(VK_RETURN);
    EXPECT_EQ(CWnd::GetFocus(), &second);
}

CString g_lastFilter;
// Answers in place of the file and folder dialogs: kind 0 gets a folder, any other a file. It
// keeps the filter it was given so that the test can compare it.
BOOL ChooseFile(int kind, const CString& filter, CString& path)
{
    g_lastFilter = filter;
    path = kind == 0 ? CString("C:\\Data") : CString("C:\\Data\\Orders.txt");
    return TRUE;
}

TEST_F(XEditTest, FileAndFolderModesUseTheFilterGivenBeforeTheMask)
{
    // The responder is not tied to an edit, so it would also answer for later tests if it were not
    // taken out again at the end.
    SetXEditBrowseResponder(ChooseFile);
    // The filter has to be there before the mask sets the file mode. The one given afterwards does
    // not reach the dialog.
    first.SetFileFilter("Κείμενα|*.txt|");
    first.SetMask("@F");
    first.SetFileFilter("Όλα|*.*|");
    EXPECT_EQ(first.ButtonClicked(), TRUE);
    EXPECT_EQ(g_lastFilter, CString("Κείμενα|*.txt|"));
    EXPECT_EQ(Text(first), "C:\\Data\\Orders.txt");
    EXPECT_EQ(owner.Only("command"), (Log{"command(101,0)"}));
    first.SendMessage(WM_KEYDOWN, VK_DECIMAL, 0);   // without Ctrl: no browse
    EXPECT_EQ(owner.Only("command").size(), 1u);
    SetXEditBrowseResponder(nullptr);
}

// Plays the user filling in the connection dialog; true stands for confirming it.
bool AcceptConnection(COLEDBDataLink::Fields& fields)
{
    fields.backend = QStringLiteral("SQLite");
    fields.dataSource = QStringLiteral("/tmp/orders");
    return true;
}

TEST_F(XEditTest, TheDataLinkModeWritesTheConnectionString)
{
    COLEDBDataLink::SetResponder(AcceptConnection);
    first.SetMask("@L");
    // The owner logs the notices of edits only on request, which keeps the change notices caused
    // by typing out of the exact logs other tests compare.
    owner.recordEditNotices = true;
    EXPECT_EQ(first.ButtonClicked(), TRUE);
    EXPECT_NE(Text(first).find("/tmp/orders"), std::string::npos);
    EXPECT_FALSE(owner.Only("command(101,768)").empty());   // EN_CHANGE to the owner
    COLEDBDataLink::SetResponder(nullptr);
}

// ---- calendar and spin --------------------------------------------------------------------------------

TEST_F(XEditTest, TheCalendarDropsDownAndWritesThePickedDay)
{
    // The calendar must be allowed before the mask is set; otherwise "@D" leaves the field without
    // a browse mode.
    first.m_bCalendar = TRUE;
    first.SetMask("@D");
    first.SetWindowText(u"  /  /  ");
    // The click only opens the calendar and returns 0 at once. The date comes later through
    // notifications, and the focus stays in the edit all the while.
    EXPECT_EQ(first.ButtonClicked(), 0);
    CTVMonthCalWnd* calendar = first.GetCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(CWnd::GetFocus(), &first);
    SYSTEMTIME selected{};
    calendar->GetCalendar()->GetCurSel(selected);
    const COleDateTime today = COleDateTime::GetCurrentTime();
    EXPECT_EQ(selected.wDay, today.GetDay());   // an empty field selects today
    EXPECT_EQ(owner.log, (Log{"notify(-754)"}));
    EXPECT_EQ(owner.Only("command"), Log{});

    NMSELCHANGE change{};
    change.nmhdr = NMHDR{calendar->GetCalendar()->m_hWnd, IDC_XEDIT_CALENDAR, MCN_SELCHANGE};
    // SYSTEMTIME has the day of the week between month and day, so the 0 is the weekday and 20 the
    // day.
    change.stSelStart = SYSTEMTIME{2021, 5, 0, 20, 0, 0, 0, 0};
    calendar->SendMessage(WM_NOTIFY, IDC_XEDIT_CALENDAR, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(Text(first), "20/05/21");
    EXPECT_NE(first.GetCalendar(), nullptr);
    // A change of selection, as sent above, writes the date and keeps the calendar open; this code
    // writes it and closes.
    change.nmhdr.code = MCN_SELECT;
    change.stSelStart.wDay = 21;
    calendar->SendMessage(WM_NOTIFY, IDC_XEDIT_CALENDAR, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(Text(first), "21/05/21");
    EXPECT_EQ(first.GetCalendar(), nullptr);
    // The owner sees -754 on opening, -759 for each date written and -753 on closing, in that
    // order.
    EXPECT_EQ(owner.Only("notify"), (Log{"notify(-754)", "notify(-759)", "notify(-759)", "notify(-753)"}));
    tv::test::PumpFor(20);
}

TEST_F(XEditTest, TheBrowseButtonTogglesTheCalendarAndEscClosesIt)
{
    first.m_bCalendar = TRUE;
    first.SetMask("@D");
    first.ButtonClicked();
    ASSERT_NE(first.GetCalendar(), nullptr);
    // With the calendar open, the same button closes it instead of opening another.
    first.ButtonClicked();
    EXPECT_EQ(first.GetCalendar(), nullptr);
    first.ButtonClicked();
    Key(VK_ESCAPE);   // closes the calendar, not the dialog
    EXPECT_EQ(first.GetCalendar(), nullptr);
    EXPECT_EQ(owner.Only("close"), Log{});
    EXPECT_EQ(owner.Only("modified"), Log{});
    tv::test::PumpFor(20);
}

TEST_F(XEditTest, ScrollingTheMonthsMovesTheDateWithoutClosing)
{
    first.m_bCalendar = TRUE;
    first.SetMask("@D");
    // The 31st has no match in February, so the next month gives its last day, the 29th in the
    // leap year 2024.
    first.SetDateTime(COleDateTime(2024, 1, 31, 0, 0, 0));
    first.ButtonClicked();
    ASSERT_NE(first.GetCalendar(), nullptr);
    // The test goes through the Qt calendar inside the control, so the month changes as it does
    // for a user and the edit has to follow by its own notifications.
    auto* calendar = first.GetCalendar()->GetCalendar()->GetWidget()->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    owner.Clear();
    calendar->showNextMonth();
    EXPECT_EQ(Text(first), "29/02/24");
    EXPECT_NE(first.GetCalendar(), nullptr);
    EXPECT_EQ(owner.Only("notify"), (Log{"notify(-759)"}));
    first.GetCalendar()->SendMessage(WM_ACTIVATEAPP, 0, 0);   // the application loses activation
    tv::test::PumpFor(20);
    EXPECT_EQ(first.GetCalendar(), nullptr);
}

TEST_F(XEditTest, AClickOutsideTheCalendarClosesIt)
{
    first.m_bCalendar = TRUE;
    first.SetMask("@D");
    first.ButtonClicked();
    ASSERT_NE(first.GetCalendar(), nullptr);
    QWidget* elsewhere = second.GetWidget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), elsewhere->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The press is sent straight to the other edit. It has to close the calendar and be used up by
    // that, or the focus would move to the edit under it.
    QCoreApplication::sendEvent(elsewhere, &press);
    tv::test::PumpFor(20);
    EXPECT_EQ(first.GetCalendar(), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), &first);   // the click went no further
}

TEST_F(XEditTest, NearTheBottomOfTheScreenTheCalendarOpensAbove)
{
    CXEdit low;
    const int bottom = GetSystemMetrics(SM_CYSCREEN);
    // The owner's top is 120 pixels above the bottom of the screen and the edit ends at 92 inside
    // it, so at most 28 pixels remain below, too few for a calendar.
    owner.MoveWindow(0, bottom - 120, 400, 100);
    ASSERT_TRUE(low.Create(WS_CHILD | WS_VISIBLE, CRect(10, 70, 200, 92), &owner, 103));
    low.m_bCalendar = TRUE;
    low.SetMask("@D");
    low.ButtonClicked();
    ASSERT_NE(low.GetCalendar(), nullptr);
    CRect edit, popup;
    low.GetWindowRect(&edit);
    low.GetCalendar()->GetWindowRect(&popup);
    EXPECT_LE(popup.bottom, edit.top + 4);   // above the edit (frames aside)
    EXPECT_LT(popup.top, edit.top - 100);
    // The calendar is closed, and the event loop run, while this local edit still exists.
    low.ButtonClicked();
    tv::test::PumpFor(20);
}

TEST_F(XEditTest, DeletingASpinButtonDestroysItsEdit)
{
    // Created with new because the test deletes it itself, before the edit it is attached to.
    auto* spin = new CXSpinButtonCtrl;
    ASSERT_TRUE(spin->Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, CRect(200, 40, 216, 62), &owner, 120));
    spin->SetBuddy(&second);
    EXPECT_EQ(second.GetSpinCtrl(), spin);
    spin->SetRange32(0, 10);
    spin->Step(1);
    EXPECT_EQ(Text(second), "1");
    delete spin;
    // The spin button takes its buddy's window with it. The CXEdit object belongs to the fixture
    // and lives on with a null handle and no spin button.
    EXPECT_EQ(second.GetSafeHwnd(), nullptr);
    EXPECT_EQ(second.GetSpinCtrl(), nullptr);
}

TEST_F(XEditTest, ASpinButtonReplacedOnTheEditLosesItsWindow)
{
    CXSpinButtonCtrl a, b;
    ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE, CRect(200, 40, 216, 62), &owner, 121));
    ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE, CRect(220, 40, 236, 62), &owner, 122));
    first.SetSpinCtrl(&a);
    // Attaching another spin button, or nullptr as below, destroys the window of the one before.
    // The objects themselves stay with the caller.
    first.SetSpinCtrl(&b);
    EXPECT_EQ(a.GetSafeHwnd(), nullptr);
    EXPECT_NE(b.GetSafeHwnd(), nullptr);
    first.SetSpinCtrl(nullptr);
    EXPECT_EQ(b.GetSafeHwnd(), nullptr);
}

} // namespace

namespace {

TEST_F(XEditTest, DateFieldsOfAFromToPair)
{
    tv::test::MessageBoxAnswers boxes;
    CInitValidate binder;
    ASSERT_TRUE(binder.InitDateCtrl(&first, "APO_DATE", 150, FALSE));
    // The second field gets the first as its FROM side, so its validator compares the two.
    ASSERT_TRUE(binder.InitDateCtrl(&second, &first, "EOS_DATE", 151, TRUE));
    // The original mask is kept as it was given, not as the date picture made from it.
    EXPECT_EQ(first.GetOriginalMask(), CString("@D"));
    EXPECT_EQ(first.m_strFieldName, CString("APO_DATE"));
    EXPECT_EQ(first.GetLabelID(0), 150u);
    ASSERT_NE(second.GetValidator(), nullptr);
    EXPECT_EQ(second.GetValidator()->GetValidatorType(), XVT_DATE);

    first.SetDateTime(COleDateTime(2024, 3, 20, 0, 0, 0));
    second.SetDateTime(COleDateTime(2024, 3, 10, 0, 0, 0));
    EXPECT_FALSE(second.OnValidate());
    EXPECT_EQ(second.GetValidator()->GetErrorMessage(),
              CString("Η ημερομηνία ΑΠΟ πρέπει να είναι μικρότερη από την ημερομηνία ΕΩΣ."));
    // The same day in both fields passes, as a period may begin and end on one day.
    second.SetDateTime(COleDateTime(2024, 3, 20, 0, 0, 0));
    EXPECT_TRUE(second.OnValidate());
    EXPECT_EQ(boxes.Count(), 0u);   // error flags 0: the message is kept, not shown
}

} // namespace
