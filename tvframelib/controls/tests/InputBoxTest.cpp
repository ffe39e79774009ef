// The input box: caption and prompt, mask, password, choices, OK and Cancel.
#include "tvframelib/controls/XInputBox.h"

#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/ControlsResource.h"

#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

// Runs the modal input box and checks both what it shows and what it hands back. RunBox copies the
// dialog's state into this record while the dialog is up, then lets the test's own action change
// fields and end the dialog with OK or Cancel. What was shown is therefore read from the record,
// and what was returned from the box's public members once DoModal has ended.
struct Seen {
    CString caption;
    CString prompt;
    CString text;
    bool choiceVisible = false;
    bool choiceTabStop = false;
    int choices = 0;
    int selected = -1;
    bool password = false;
};

// Runs the box with `act` applied once it is up; what the dialog showed.
Seen RunBox(CXInputBox& box, const std::function<void(CXInputBox*)>& act, INT_PTR* result)
{
    Seen seen;
    // The script has to exist before DoModal, which does not return until the dialog is closed.
    tv::test::ModalScript modal([&](CDialog* dialog) {
        auto* shown = dynamic_cast<CXInputBox*>(dialog);
        // The assertion leaves only this lambda, not the test that called RunBox.
        ASSERT_NE(shown, nullptr);
        shown->GetWindowText(seen.caption);
        shown->GetDlgItem(IDC_INPUT_PROMPT)->GetWindowText(seen.prompt);
        shown->m_edText.GetWindowText(seen.text);
        seen.choiceVisible = shown->m_cbChoice.IsWindowVisible();
        seen.choiceTabStop = (shown->m_cbChoice.GetStyle() & WS_TABSTOP) != 0;
        seen.choices = shown->m_cbChoice.GetCount();
        seen.selected = shown->m_cbChoice.GetCurSel();
        auto* line = qobject_cast<QLineEdit*>(shown->m_edText.GetWidget());
        // An edit that is not backed by a QLineEdit counts as showing plain text.
        seen.password = line && line->echoMode() == QLineEdit::Password;
        // Runs last, so the record holds the initial values even when the action overwrites them.
        act(shown);
    });
    *result = box.DoModal();
    return seen;
}

TEST(InputBox, AsksForTextAndChoiceAndReturnsThemOnOk)
{
    CXInputBox box;
    box.m_strCaption = CString("Αποθήκευση κριτηρίων");
    box.m_strPrompt = CString("Περιγραφή:");
    box.m_strText = CString("Πωλήσεις");
    for (const char* choice : {"Μόνο για μένα", "Για την ομάδα", "Για όλους"})
        box.m_lstChoices.AddTail(CString(choice));
    // Zero-based: 1 preselects the second choice, and the action below moves it to 2, the third.
    box.m_nChoice = 1;
    INT_PTR result = 0;
    const Seen seen = RunBox(box, [](CXInputBox* b) {
        b->m_edText.SetWindowText(u"Πωλήσεις Ιανουαρίου");
        b->m_cbChoice.SetCurSel(2);
        b->SendMessage(WM_COMMAND, IDOK, 0);
    }, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(seen.caption, CString("Αποθήκευση κριτηρίων"));
    EXPECT_EQ(seen.prompt, CString("Περιγραφή:"));
    EXPECT_EQ(seen.text, CString("Πωλήσεις"));
    EXPECT_EQ(seen.choices, 3);
    EXPECT_EQ(seen.selected, 1);
    EXPECT_TRUE(seen.choiceVisible);
    EXPECT_EQ(box.m_strText, CString("Πωλήσεις Ιανουαρίου"));
    EXPECT_EQ(box.m_nChoice, 2);
    EXPECT_TRUE(box.m_lstChoices.IsEmpty()) << "the dialog takes the choices";

    // A second run shows no choices unless the list is filled again.
    const Seen again = RunBox(box, [](CXInputBox* b) { b->SendMessage(WM_COMMAND, IDOK, 0); }, &result);
    EXPECT_FALSE(again.choiceVisible);
    EXPECT_FALSE(again.choiceTabStop);
    EXPECT_EQ(box.m_nChoice, 2) << "without choices the index keeps its value";
}

TEST(InputBox, CancelKeepsTheFieldsAndAnEmptyCaptionStaysEmpty)
{
    CXInputBox box;
    box.m_strText = CString("αρχικό");
    // No choice is added here, so 4 matches no entry and must still come back as it was.
    box.m_nChoice = 4;
    box.m_bPassword = 1;
    INT_PTR result = 0;
    const Seen seen = RunBox(box, [](CXInputBox* b) {
        // The edit is changed before Cancel, so a copy back into m_strText would be noticed.
        b->m_edText.SetWindowText(u"άλλο");
        b->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }, &result);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(seen.caption, CString()) << "the template's caption is replaced";
    EXPECT_TRUE(seen.password);
    EXPECT_EQ(box.m_strText, CString("αρχικό"));
    EXPECT_EQ(box.m_nChoice, 4);
}

TEST(InputBox, MaskGoesToTheEdit)
{
    CXInputBox box;
    box.m_strMask = CString("(999)-999");
    INT_PTR result = 0;
    CString mask;
    RunBox(box, [&](CXInputBox* b) {
        // The edit is asked while the dialog is still up, before OK ends it.
        mask = b->m_edText.GetMask();
        b->SendMessage(WM_COMMAND, IDOK, 0);
    }, &result);
    EXPECT_EQ(mask, CString("(999)-999"));
    EXPECT_EQ(result, IDOK);
}

} // namespace
