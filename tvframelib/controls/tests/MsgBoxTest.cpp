// The library's message boxes: captions, buttons by style, keys and layout of the box itself,
// the relabelled system box, and the rich-text reader.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/RtfText.h"
#include "tvframelib/controls/XMsgBox.h"
#include "tvframelib/controls/XMsgBox2.h"
#include "tvframelib/data/TVSession.h"

#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using Buttons = std::vector<std::pair<int, CString>>;

// Keeps the pairs in the order given. The tests compare the result with the recorded buttons as
// whole vectors, so a right set of buttons in the wrong order fails too.
Buttons Btns(std::initializer_list<std::pair<int, const char*>> list)
{
    Buttons out;
    for (const auto& [id, text] : list)
        out.emplace_back(id, CString(text));
    return out;
}

// Records the commands a main window receives.
class RecordingMain : public CWnd {
public:
    // Holds every wParam in order of arrival, so a test can tell one command from the same command
    // sent twice.
    std::vector<WPARAM> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(wParam);
        // TRUE reports the command as handled, and the base class is not called.
        return TRUE;
    }
};

TEST(XMsgBoxCaptions, GreekDefaultsAndCatalogueWords)
{
    {
        // This box lives and ends before the lookup below is installed, so its captions are the
        // built-in ones.
        CXMsgBox box;
        EXPECT_EQ(box.GetStandardCaption(IDOK), CString("ΟΚ"));
        EXPECT_EQ(box.GetStandardCaption(IDCANCEL), CString("Άκυρο"));
        EXPECT_EQ(box.GetStandardCaption(IDABORT), CString("&Ματαίωση"));
        EXPECT_EQ(box.GetStandardCaption(IDYES), CString("&Ναι"));
        EXPECT_EQ(box.GetStandardCaption(IDNO), CString("Ό&χι"));
        EXPECT_EQ(box.GetStandardCaption(IDTRYAGAIN), CString("&Ξαναπροσπάθησε"));
        EXPECT_EQ(box.GetStandardCaption(IDCONTINUE), CString("&Συνέχεια"));
        for (int i = 0; i < 10; ++i)
            EXPECT_NE(box.GetMetric(i), 0);
        // Reading an index outside the table gives 0 and writing to one does nothing. Slots 18 and
        // 19, the default and escape ids, are the highest ones these tests use.
        EXPECT_EQ(box.GetMetric(20), 0);
        box.SetMetric(25, 3);   // ignored
        box.SetMetric(9, 50);
        EXPECT_EQ(box.GetMetric(9), 50);
    }
    // Answers 101 with a lower-case word that has no access key, 102 with a different word, and
    // any other number with the default passed in. Abort must therefore come back as the built-in
    // caption with its capital and ampersand, while Cancel takes the catalogue text unchanged.
    CGenData::SetMessageLookup([](UINT number, const CString& def, const CString&) {
        CGenData::MSG_REC rec;
        rec.strPrompt = number == 101 ? CString("ματαίωση") : number == 102 ? CString("Ακύρωση") : def;
        return rec;
    });
    CXMsgBox box;
    EXPECT_EQ(box.GetStandardCaption(IDABORT), CString("&Ματαίωση"));   // the plain word gets its access key
    EXPECT_EQ(box.GetStandardCaption(IDCANCEL), CString("Ακύρωση"));     // any other text is used as it is
    // The lookup is static and outlives this test. Left in place, it would change the Abort and
    // Cancel captions that later tests expect.
    CGenData::SetMessageLookup(nullptr);
}

TEST(XMsgBoxStyles, ButtonsIdsAndRolesByStyle)
{
    // One style and what it must produce. The buttons are listed from left to right: MB_RIGHT
    // reverses the row, yet the default stays Yes, so MB_DEFBUTTONn counts in the unreversed
    // order. Style 7 falls back to a lone Cancel and 12 to a lone OK.
    struct Case {
        UINT style;
        Buttons buttons;
        // Id expected in metric 18, or 0 when the style asks for a button that is not there:
        // MB_YESNO with MB_DEFBUTTON3 has two buttons, so no third one can be the default.
        int def;
        // Id expected in metric 19. Cancel has the role where there is one, a lone OK takes it,
        // and Abort takes it in Abort/Retry/Ignore. Yes/No offers no way out, hence 0.
        int esc;
    } cases[] = {
        {MB_OK, Btns({{IDOK, "ΟΚ"}}), IDOK, IDOK},
        {MB_OKCANCEL, Btns({{IDOK, "ΟΚ"}, {IDCANCEL, "Άκυρο"}}), IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, Btns({{IDOK, "ΟΚ"}, {IDCANCEL, "Άκυρο"}}), IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         Btns({{IDABORT, "&Ματαίωση"}, {IDRETRY, "&Επανάληψη"}, {IDIGNORE, "Πα&ράβλεψη"}}), IDIGNORE, IDABORT},
        {MB_YESNOCANCEL, Btns({{IDYES, "&Ναι"}, {IDNO, "Ό&χι"}, {IDCANCEL, "Άκυρο"}}), IDYES, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, Btns({{IDYES, "&Ναι"}, {IDNO, "Ό&χι"}}), IDNO, 0},
        {MB_YESNO | MB_DEFBUTTON3, Btns({{IDYES, "&Ναι"}, {IDNO, "Ό&χι"}}), 0, 0},
        {MB_RETRYCANCEL | MB_DEFBUTTON4, Btns({{IDRETRY, "&Επανάληψη"}, {IDCANCEL, "Άκυρο"}}), 0, IDCANCEL},
        {MB_CANCELTRYCONTINUE,
         Btns({{IDCANCEL, "&Ματαίωση"}, {IDTRYAGAIN, "&Ξαναπροσπάθησε"}, {IDCONTINUE, "&Συνέχεια"}}), IDCANCEL, IDCANCEL},
        {7, Btns({{IDCANCEL, "Άκυρο"}}), IDCANCEL, IDCANCEL},
        {12, Btns({{IDOK, "ΟΚ"}}), IDOK, IDOK},
        {MB_YESNOCANCEL | MB_RIGHT, Btns({{IDCANCEL, "Άκυρο"}, {IDNO, "Ό&χι"}, {IDYES, "&Ναι"}}), IDYES, IDCANCEL},
        {MB_OKCANCEL | MB_HELP, Btns({{IDOK, "ΟΚ"}, {IDCANCEL, "Άκυρο"}, {IDHELP, "&Βοήθεια"}}), IDOK, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count of 1 and the first request belong to this style
        // alone. IDRETRY is the answer even where no Retry button exists, which shows that the
        // answer is handed back unchanged.
        tv::test::MessageBoxAnswers answers({IDRETRY});
        CXMsgBox box;
        EXPECT_EQ(box.MessageBoxInt(nullptr, u"Να συνεχίσω;", u"Παραγγελίες", c.style), IDRETRY);
        ASSERT_EQ(answers.Count(), 1u);
        const tv::MessageBoxRequest shown = answers.Shown()[0];
        EXPECT_EQ(shown.text, CString("Να συνεχίσω;"));
        EXPECT_EQ(shown.caption, CString("Παραγγελίες"));
        // The whole style is passed on, with its default-button, alignment and help bits.
        EXPECT_EQ(shown.type, c.style);
        EXPECT_EQ(shown.buttons, c.buttons) << "style " << c.style;
        // Both roles are read after the box has ended, so they must outlast the modal run.
        EXPECT_EQ(box.GetMetric(18), c.def) << "style " << c.style;
        EXPECT_EQ(box.GetMetric(19), c.esc) << "style " << c.style;
    }
}

TEST(XMsgBoxStyles, IconsRichTextAndCustomButtons)
{
    // The answers are used up in order: IDOK for the icon box, IDOK for the rich text box, and 42
    // for the box with its own buttons.
    tv::test::MessageBoxAnswers answers({IDOK, IDOK, 42});
    {
        CXMsgBox box;
        box.MessageBoxInt(nullptr, u"x", u"t", MB_ICONWARNING);
        EXPECT_NE(box.GetIconHandle(), nullptr);
        EXPECT_FALSE(box.IsRtf());
    }
    {
        CXMsgBox box;
        // The bit 0x100000 in the style switches the box to rich text. No icon bit is set, so the
        // icon handle stays null.
        box.MessageBoxInt(nullptr, u"{\\rtf1 x}", u"t", MB_OK | 0x100000);
        EXPECT_EQ(box.GetIconHandle(), nullptr);
        EXPECT_TRUE(box.IsRtf());
    }
    CXMsgBox box;
    box.SetTitle("Εκτύπωση");
    EXPECT_TRUE(box.FormatMsg(CString("Σελίδες: %d από %s"), 3, CString("δέκα")));
    // The first flag marks the default button and the second the escape button. Hence 42 ends up
    // in metric 18 and 41 in metric 19, whatever the order of adding.
    box.AddButton(40, FALSE, FALSE, "Οθόνη");
    box.AddButton(41, FALSE, TRUE, "Εκτυπωτής");
    box.AddButton(42, TRUE, FALSE, "Αρχείο");
    EXPECT_EQ(box.DoModal(), 42);
    // The recorder has seen three boxes by now, and the last request is the one from DoModal.
    const auto shown = answers.Shown().back();
    EXPECT_EQ(shown.text, CString("Σελίδες: 3 από δέκα"));
    EXPECT_EQ(shown.caption, CString("Εκτύπωση"));
    EXPECT_EQ(shown.buttons, Btns({{40, "Οθόνη"}, {41, "Εκτυπωτής"}, {42, "Αρχείο"}}));
    EXPECT_EQ(box.GetMetric(18), 42);
    EXPECT_EQ(box.GetMetric(19), 41);
    EXPECT_FALSE(box.SetMsg(23999u));   // no such string: the text stays
    EXPECT_EQ(box.GetMsg(), CString("Σελίδες: 3 από δέκα"));
}

// ---- the box window itself (no responder: a scripted modal run) ------------------------------

struct RunResult {
    // Starts at -1 because 0 is a real result: a Yes/No box ended by Esc returns it.
    int result = -1;
    bool sawBox = false;
};

// Runs `box` modally with `script` acting on it once it is up.
RunResult RunBox(CXMsgBox& box, UINT style, const char* text, std::function<void(CXMsgBox*)> script)
{
    RunResult out;
    // Must be in place before MessageBoxInt, which does not return until the box has ended. The
    // scripts passed in each end the box themselves, by a key, a click, WM_CLOSE or EndDialog.
    tv::test::ModalScript modal([&](CDialog* dialog) {
        // Any other kind of dialog gives null here; the script is then skipped and sawBox stays
        // false.
        auto* shown = dynamic_cast<CXMsgBox*>(dialog);
        out.sawBox = shown != nullptr;
        if (shown)
            script(shown);
    });
    // The temporary CString lives until the whole call has returned, so the text pointer stays
    // valid for the modal run.
    out.result = box.MessageBoxInt(nullptr, CString(text).GetString(), u"Έλεγχος", style);
    return out;
}

// Each block uses a new box, so no buttons or roles carry over from the one before.
TEST(XMsgBoxWindow, EscapeEnterAndCloseEndTheBoxAsTheirRolesSay)
{
    {
        CXMsgBox box;
        const RunResult r = RunBox(box, MB_YESNOCANCEL, "Αποθήκευση;", [](CXMsgBox*) { tv::SendKey(VK_ESCAPE); });
        EXPECT_TRUE(r.sawBox);
        EXPECT_EQ(r.result, IDCANCEL);
    }
    {
        CXMsgBox box;   // Yes/No has no escape button: Esc ends with 0
        const RunResult r = RunBox(box, MB_YESNO, "Διαγραφή;", [](CXMsgBox*) { tv::SendKey(VK_ESCAPE); });
        EXPECT_EQ(r.result, 0);
    }
    {
        CXMsgBox box;   // Yes/No, close button: 0 as well
        const RunResult r = RunBox(box, MB_YESNO, "Διαγραφή;", [](CXMsgBox* b) { b->SendMessage(WM_CLOSE); });
        EXPECT_EQ(r.result, 0);
    }
    {
        CXMsgBox box;   // Enter takes the default button
        const RunResult r = RunBox(box, MB_YESNO | MB_DEFBUTTON2, "Διαγραφή;", [](CXMsgBox*) { tv::SendKey(VK_RETURN); });
        EXPECT_EQ(r.result, IDNO);
    }
    {
        CXMsgBox box;   // no default marked: the first button has the focus and Enter takes it
        const RunResult r = RunBox(box, MB_YESNO | MB_DEFBUTTON4, "Διαγραφή;", [](CXMsgBox*) { tv::SendKey(VK_RETURN); });
        EXPECT_EQ(r.result, IDYES);
    }
    {
        CXMsgBox box;   // Enter on a focused button makes it the default
        const RunResult r = RunBox(box, MB_ABORTRETRYIGNORE, "Σφάλμα γραμμής", [](CXMsgBox* b) {
            // The style makes Abort the default. Enter must follow the focus instead, so the
            // result is Ignore and not Abort.
            b->GetDlgItem(IDIGNORE)->SetFocus();
            tv::SendKey(VK_RETURN);
        });
        EXPECT_EQ(r.result, IDIGNORE);
    }
    {
        CXMsgBox box;   // escape id -1: no close button, Esc does nothing
        // Set before DoModal, because the window style depends on it. The button is then added
        // with its escape flag FALSE, so nothing names another escape id.
        box.SetMetric(19, -1);
        box.AddButton(IDOK, TRUE, FALSE, "ΟΚ");
        DWORD style = 0;
        // Runs DoModal directly instead of through RunBox, as MessageBoxInt would take the buttons
        // and roles from a style. The window style is copied out here, while the window still
        // exists.
        tv::test::ModalScript modal([&](CDialog* d) {
            style = d->GetStyle();
            tv::SendKey(VK_ESCAPE);
            EXPECT_TRUE(d->IsWindowVisible());
            // Esc has left the box open, so a click on OK has to end it.
            d->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        });
        EXPECT_EQ(box.DoModal(), IDOK);
        EXPECT_EQ(style & WS_SYSMENU, 0u);
    }
}

TEST(XMsgBoxWindow, HelpGoesToTheMainWindowAndTheBoxStaysOpen)
{
    RecordingMain main;
    ASSERT_TRUE(main.CreateEx(0, u"", u"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The main window pointer is static and shared by the whole program. It is saved here and put
    // back at the end, or later code would reach a local object that no longer exists.
    CWnd* saved = CTVSession::m_pTVMainWnd;
    CTVSession::m_pTVMainWnd = &main;
    {
        CXMsgBox box;
        const RunResult r = RunBox(box, MB_OKCANCEL | MB_HELP, "Βοήθεια;", [](CXMsgBox* b) {
            // Help is the one button here that must not end the box, so the script goes on to
            // click OK.
            b->GetDlgItem(IDHELP)->SendMessage(BM_CLICK);
            EXPECT_TRUE(b->IsWindowVisible());
            b->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        });
        EXPECT_EQ(r.result, IDOK);
        // Exactly one command is expected: the click sends ID_HELP, not the button's own IDHELP,
        // and the OK that follows sends nothing to the main window.
        EXPECT_EQ(main.commands, std::vector<WPARAM>{ID_HELP});
    }
    CTVSession::m_pTVMainWnd = nullptr;   // no main window: Help is harmless
    {
        CXMsgBox box;
        const RunResult r = RunBox(box, MB_OK | MB_HELP, "Βοήθεια;", [](CXMsgBox* b) {
            b->GetDlgItem(IDHELP)->SendMessage(BM_CLICK);
            b->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        });
        EXPECT_EQ(r.result, IDOK);
    }
    CTVSession::m_pTVMainWnd = saved;
    main.DestroyWindow();
}

TEST(XMsgBoxWindow, LayoutPutsTheButtonsInOneCentredRow)
{
    CXMsgBox box;
    // Filled inside the script, since the controls have positions only while the box is up. The
    // checks follow once it has closed.
    CRect client, first, last, message;
    int width = 0;
    RunBox(box, MB_YESNOCANCEL | MB_ICONQUESTION, "Να σταλεί η παραγγελία στον προμηθευτή;", [&](CXMsgBox* b) {
        b->GetClientRect(&client);
        b->GetDlgItem(IDYES)->GetWindowRect(&first);
        b->GetDlgItem(IDCANCEL)->GetWindowRect(&last);
        // GetWindowRect gives screen coordinates. They are turned into client ones so that they
        // can be compared with the client rectangle.
        b->ScreenToClient(&first);
        b->ScreenToClient(&last);
        b->GetMessageCtrl()->GetWindowRect(&message);
        b->ScreenToClient(&message);
        width = b->GetMetric(12);
        b->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(first.top, last.top);
    EXPECT_EQ(first.Width(), width);
    EXPECT_EQ(last.Width(), width);
    // The left margin must equal the right one, give or take a pixel for an odd remainder: a row
    // of 200 in a client width of 301 leaves 50 and 51.
    EXPECT_NEAR(first.left, client.right - last.right, 1);   // centred
    EXPECT_LT(message.bottom, first.top);
    EXPECT_GE(box.GetMetric(14), 16);   // the question icon
    EXPECT_GT(box.GetMetric(10), 0);
}

TEST(XMsgBoxWindow, AMessageTallerThanTheScreenScrolls)
{
    CString text;
    // 400 lines are meant to exceed the height of the screen; a short text would never reach the
    // limit checked below.
    for (int i = 0; i < 400; ++i)
        text.AppendFormat("Γραμμή %d\n", i);
    CXMsgBox box;
    bool scrolls = false;
    // The UTF-8 bytes belong to a temporary that lives until RunBox returns, so the pointer holds
    // for the whole modal run.
    RunBox(box, MB_OK, text.qt().toUtf8().constData(), [&](CXMsgBox* b) {
        auto* edit = qobject_cast<QPlainTextEdit*>(b->GetMessageCtrl()->GetWidget());
        // If the control is not a plain text edit, the cast gives null and the test fails on
        // scrolls instead of crashing.
        scrolls = edit && edit->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        b->EndDialog(IDOK);
    });
    EXPECT_TRUE(scrolls);
    const int fullHeight = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION);
    // The message height is capped at 100 pixels less than the screen without a caption bar. With
    // a screen of 1080 and a caption of 23, that is 1057 - 100 = 957.
    EXPECT_EQ(box.GetMetric(11), fullHeight - 100);
}

TEST(XMsgBoxWindow, RichTextIsShownWhole)
{
    CString rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}");
    // Of the two spaces after \b0, the first ends the control word and the second is text. This is
    // why the words are expected with a single space between them.
    for (int i = 0; i < 300; ++i)
        rtf.AppendFormat("\\b Τμήμα %d\\b0  \\cf1 κόκκινο\\cf0\\par ", i);
    // The outer group closes only here, so the last word appears only if the reader gets through
    // all 300 sections.
    rtf += CString("ΤΕΛΟΣ}");
    CXMsgBox box;
    // No style is passed to DoModal, so rich text has to be switched on by hand.
    box.SetRtf(TRUE);
    box.SetMsg(rtf);
    box.AddButton(IDOK, TRUE, TRUE, "ΟΚ");
    QString shown;
    tv::test::ModalScript modal([&](CDialog* d) {
        auto* b = dynamic_cast<CXMsgBox*>(d);
        if (auto* edit = qobject_cast<QPlainTextEdit*>(b->GetMessageCtrl()->GetWidget()))
            shown = edit->toPlainText();
        d->EndDialog(IDOK);
    });
    box.DoModal();
    EXPECT_TRUE(shown.startsWith(QString("Τμήμα 0 κόκκινο")));
    EXPECT_TRUE(shown.contains(QString("Τμήμα 299 κόκκινο")));
    EXPECT_TRUE(shown.endsWith(QString("ΤΕΛΟΣ")));
    // The font table is a definition, not text, so its font name must not reach the reader.
    EXPECT_FALSE(shown.contains(QString("Arial")));
}

// ---- the relabelled system box -------------------------------------------------------------------

TEST(XMsgBox2Test, RelabelsEachButtonByItsOwnId)
{
    // Expected captions by style, paired with their ids, so that a label placed on the wrong
    // button is caught even when the set of labels is right.
    struct Case {
        DWORD style;
        Buttons buttons;
    } cases[] = {
        {MB_OKCANCEL | MB_ICONQUESTION, Btns({{IDOK, "ΟΚ"}, {IDCANCEL, "Άκυρο"}})},
        {MB_OKCANCEL, Btns({{IDOK, "ΟΚ"}, {IDCANCEL, "Άκυρο"}})},   // Cancel keeps its own label
        {MB_OK, Btns({{IDOK, "ΟΚ"}})},
        {MB_YESNO | MB_ICONWARNING, Btns({{IDYES, "&Ναι"}, {IDNO, "Ό&χι"}})},
        {MB_ABORTRETRYIGNORE, Btns({{IDABORT, "&Ματαίωση"}, {IDRETRY, "&Επανάληψη"}, {IDIGNORE, "Πα&ράβλεψη"}})},
    };
    for (const Case& c : cases) {
        tv::test::MessageBoxAnswers answers({IDOK});
        CXMsgBox2 box(nullptr, "Να συνεχίσω;", "Παραγγελίες", c.style);
        // Must come before MsgBoxEx, which shows the box with the captions held at that moment.
        box.SetDefaultCaptions();
        EXPECT_EQ(box.MsgBoxEx(), IDOK);
        ASSERT_EQ(answers.Count(), 1u);
        EXPECT_EQ(answers.Shown()[0].buttons, c.buttons) << "style " << c.style;
        EXPECT_EQ(answers.Shown()[0].caption, CString("Παραγγελίες"));
    }
    // Once answered the hook is gone: a plain box shows the layer's own texts.
    tv::test::MessageBoxAnswers answers;
    MessageBox(nullptr, u"x", u"y", MB_OKCANCEL);
    EXPECT_EQ(answers.Shown()[0].buttons[1].second, tv::MessageBoxButtonText(IDCANCEL));
}

TEST(XMsgBox2Test, ItsIconReplacesTheStyles)
{
    {
        tv::test::MessageBoxAnswers answers;
        CXMsgBox2 box(nullptr, "Προσοχή", "Αποθήκη", MB_OK | MB_ICONWARNING);
        box.SetStandardIcon(IDI_ERROR);
        // The icon is read through the class and not the object: it is shared state, which is why
        // a second box is tested below.
        ASSERT_NE(CXMsgBox2::GetMsgIcon(), nullptr);
        box.MsgBoxEx();
        // The error icon set by hand wins over the warning icon that the style asks for.
        EXPECT_EQ(answers.Shown()[0].icon, CXMsgBox2::GetMsgIcon());
    }
    tv::test::MessageBoxAnswers answers;
    CXMsgBox2 plain(nullptr, "x", "y", MB_OK);   // a new box starts without one
    plain.MsgBoxEx();
    EXPECT_EQ(answers.Shown()[0].icon, nullptr);
}

TEST(XMsgBox2Test, CaptionsBeyondSevenAndHighStylesAreIgnored)
{
    CXMsgBox2 box(nullptr, "x", "y", 0x00100001);   // a bit above 0xFFFF: no default captions
    box.SetDefaultCaptions();
    // Captions are held by the class too, so an empty one also shows that nothing is left over
    // from an earlier box.
    EXPECT_TRUE(CXMsgBox2::GetCaption(IDOK).IsEmpty());
    // Captions are kept for ids up to 7, which is IDNO. 11 is IDCONTINUE, so the call has no
    // effect.
    box.SetCaptions(11, CString("&Συνέχεια"));
    EXPECT_TRUE(CXMsgBox2::GetCaption(11).IsEmpty());
    box.SetCaptions(IDOK, CString("Εντάξει"));
    EXPECT_EQ(CXMsgBox2::GetCaption(IDOK), CString("Εντάξει"));
    tv::test::MessageBoxAnswers answers;
    box.MsgBoxEx();
    // The high bit blocks only the default captions; one set by hand is still shown. The low bits,
    // 1, are MB_OKCANCEL, which puts OK first.
    EXPECT_EQ(answers.Shown()[0].buttons[0].second, CString("Εντάξει"));
}

// ---- rich text ----------------------------------------------------------------------------------

TEST(RtfTextTest, ReadsTheCommonSubset)
{
    struct Case {
        const char* rtf;
        const char* html;
    } cases[] = {
        {"απλό κείμενο", "απλό κείμενο"},
        {"a < b\nc", "a &lt; b<br/>c"},
        {"{\\rtf1 Γεια\\par σου}", "Γεια<br/>σου"},
        {"{\\rtf1 {\\b έντονα} και {\\i πλάγια}}",
         "<span style=\"font-weight:bold;\">έντονα</span> και <span style=\"font-style:italic;\">πλάγια</span>"},
        {"{\\rtf1 \\ul a\\ulnone b}", "<span style=\"text-decoration:underline;\">a</span>b"},
        {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 R\\cf0 N}", "<span style=\"color:#ff0000;\">R</span>N"},
        {"{\\rtf1 \\'c1\\'e8\\'de\\'ed\\'e1}", "Αθήνα"},
        {"{\\rtf1 \\u937?\\uc2\\u8364??x}", "Ω€x"},
        {"{\\rtf1 a\\\\b\\{c\\}}", "a\\b{c}"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator X;}{\\info{\\title T}}ok}", "ok"},
        {"{\\rtf1 open {\\b group", "open <span style=\"font-weight:bold;\">group</span>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tv::controls::RtfToHtml(CString(c.rtf)), QString::fromUtf8(c.html)) << c.rtf;
}

} // namespace

TEST(XMsgBoxTexts, CustomResourcesGiveTheTextByNameAndType)
{
    QString error;
    // Every check below reads from this script, so the test stops here, with the loader's message,
    // if it cannot be read.
    ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/Messages.rc", &error))
        << error.toStdString();
    CXMsgBox box;
    EXPECT_TRUE(box.SetMsgEx(u"IDR_WELCOME", u"TEXT"));
    EXPECT_EQ(box.GetMsg(), CString("Καλώς ήρθατε στο φαρμακείο"));
    // Another type, or a name that is not there: FALSE and the text stays.
    EXPECT_FALSE(box.SetMsgEx(u"IDR_WELCOME", u"HTML"));
    EXPECT_FALSE(box.SetMsgEx(u"IDR_MISSING", u"TEXT"));
    EXPECT_EQ(box.GetMsg(), CString("Καλώς ήρθατε στο φαρμακείο"));
    // A standard type by number, with the name as an id.
    EXPECT_TRUE(box.FormatMsgEx(reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(2001)),
                                reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(10)), 12, "Βιοφάρμ"));
    // A pointer value that fits in 16 bits stands for a number, as with MAKEINTRESOURCE: 2001 is
    // the name and 10 the type. The resource supplies the format, which 12 and the company name
    // fill in.
    EXPECT_EQ(box.GetMsg(), CString("Παραγγελία 12 από Βιοφάρμ"));
}

TEST(XMsgBoxWindow, ButtonsPaintTheirOwnFaceWithTheDefaultFramed)
{
    CXMsgBox box;
    QImage yes, no;
    DWORD style = 0;
    RunBox(box, MB_YESNO | MB_DEFBUTTON2, "Να διαγραφεί η γραμμή;", [&](CXMsgBox* b) {
        CWnd* first = b->GetDlgItem(IDYES);
        CWnd* second = b->GetDlgItem(IDNO);
        style = first->GetStyle();
        // The buttons are drawn into images while the box is up, because their widgets may not be
        // used once it has closed.
        yes = QImage(first->GetWidget()->size(), QImage::Format_ARGB32);
        first->GetWidget()->render(&yes);
        no = QImage(second->GetWidget()->size(), QImage::Format_ARGB32);
        second->GetWidget()->render(&no);
        b->EndDialog(IDNO);
    });
    // The low four bits of a button's style hold its type, so the other style bits are masked off.
    EXPECT_EQ(style & 0xF, static_cast<DWORD>(BS_OWNERDRAW));
    ASSERT_FALSE(yes.isNull());
    const QColor face = tv::ToQColor(CXMsgBoxButton::FaceColour());
    // Five pixels in at half height lies inside the edge and left of the caption, so only the face
    // colour shows there.
    EXPECT_EQ(yes.pixelColor(5, yes.height() / 2), face);
    // The default button (with the focus) has a dark frame; the other a light raised edge.
    EXPECT_EQ(no.pixelColor(0, no.height() / 2), tv::ToQColor(GetSysColor(COLOR_WINDOWFRAME)));
    // Column 0 is the outermost edge. MB_DEFBUTTON2 makes No the default, so Yes is the one
    // without the dark frame.
    EXPECT_EQ(yes.pixelColor(0, yes.height() / 2), tv::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
}
