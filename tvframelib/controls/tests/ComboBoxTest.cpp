// The data-entry combo box: keys, focus protocol, modified notice, type-ahead and list width.
#include "tvframelib/controls/XComboBox.h"
#include "tvframelib/controls/tests/RecordingOwner.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using tv::test::RecordingOwner;
using Log = std::vector<std::string>;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_before.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 100, 30), &m_owner, 10));
        ASSERT_TRUE(m_combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(10, 40, 200, 200), &m_owner, 11));
        ASSERT_TRUE(m_after.Create(u"Edit", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 80, 100, 100), &m_owner, 12));
        for (const char* text : {"Κανονικός", "Barcode με βάρος", "Barcode με τιμή"})
            m_combo.AddString(CString(text));
        m_owner.ShowWindow(SW_SHOW);
    }

    // Focus on the combo with a clean log.
    void Enter()
    {
        m_combo.SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), &m_combo);
        m_owner.Clear();
    }

    RecordingOwner m_owner;
    CWnd m_before, m_after;
    CXComboBox m_combo;
};

TEST_F(ComboTest, TabAsksTheOwnerAndMovesOnlyWithItsConsent)
{
    m_combo.SetCurSel(0);
    m_owner.answers[WM_SETIDLEMESSAGE] = 5;
    Enter();
    m_owner.answers[WM_CTRLLOSTFOCUS] = 0;
    tv::SendKey(VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), &m_combo);
    EXPECT_EQ(m_owner.Only("lost"), Log{"lost(1)"});

    m_owner.answers[WM_CTRLLOSTFOCUS] = 1;
    m_owner.Clear();
    tv::SendKey(VK_TAB, MK_SHIFT);
    EXPECT_EQ(CWnd::GetFocus(), &m_before);
    // Asked backwards; on leaving the idle id goes back, no modified notice (same selection),
    // then focus-is-lost with the backward flag.
    Log protocol;
    for (const auto& e : m_owner.log) {
        if (e.rfind("command", 0) != 0)
            protocol.push_back(e);
    }
    EXPECT_EQ(protocol, (Log{"lost(0)", "idle(5)", "islost(1)"}));
}

TEST_F(ComboTest, EnterDownAndUpLeaveForwardAndBackward)
{
    const std::vector<std::tuple<UINT, std::string, CWnd*>> cases = {
        {VK_RETURN, "lost(1)", &m_after}, {VK_DOWN, "lost(1)", &m_after}, {VK_UP, "lost(0)", &m_before}};
    for (const auto& [vk, asked, target] : cases) {
        Enter();
        tv::SendKey(vk);
        EXPECT_EQ(CWnd::GetFocus(), target) << vk;
        EXPECT_EQ(m_owner.Only("lost"), Log{asked}) << vk;
    }
}

TEST_F(ComboTest, LeavingWithAnotherSelectionReportsModifiedEveryTime)
{
    m_combo.SetCurSel(0);
    Enter();
    tv::SendKey(VK_SPACE);   // next item, and a user's choice for the parent
    EXPECT_EQ(m_combo.GetCurSel(), 1);
    EXPECT_EQ(m_owner.Only("command(11,1)").size(), 1u);
    m_after.SetFocus();
    EXPECT_EQ(m_owner.Only("modified").size(), 1u);
    // The selection at the first focus stays the reference: leaving again reports again.
    Enter();
    m_after.SetFocus();
    EXPECT_EQ(m_owner.Only("modified").size(), 1u);
    EXPECT_EQ(m_combo.m_nSelAtFocus, 0);
    // Back to the first selection: nothing to report.
    m_combo.SetCurSel(0);
    Enter();
    m_after.SetFocus();
    EXPECT_TRUE(m_owner.Only("modified").empty());
}

TEST_F(ComboTest, SpaceWrapsFromTheLastItemToTheFirst)
{
    m_combo.SetCurSel(2);
    Enter();
    tv::SendKey(VK_SPACE);
    EXPECT_EQ(m_combo.GetCurSel(), 0);
    EXPECT_EQ(m_owner.Only("command(11,1)").size(), 1u);
}

TEST_F(ComboTest, EscClosesTheListFirstThenTheOwner)
{
    m_combo.SetCurSel(0);
    Enter();
    tv::SendKey(VK_RETURN, MK_CONTROL);   // Ctrl+Enter opens the list
    ASSERT_TRUE(m_combo.GetDroppedState());
    tv::SendKey(VK_F12);   // Qt keeps the modifiers of the last key: Ctrl is up again
    m_combo.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(m_combo.GetDroppedState());
    EXPECT_TRUE(m_owner.Only("close").empty());
    m_combo.SetCurSel(2);
    m_owner.Clear();
    m_combo.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(m_owner.log, (Log{"modified", "close"}));
}

TEST_F(ComboTest, OpenListMovesThroughTheItemsWrapping)
{
    m_combo.SetCurSel(2);
    Enter();
    m_combo.ShowDropDown(TRUE);
    ASSERT_TRUE(m_combo.GetDroppedState());
    m_combo.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(m_combo.GetCurSel(), 0);
    m_combo.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(m_combo.GetCurSel(), 2);
    EXPECT_TRUE(m_owner.Only("lost").empty());
    m_combo.ShowDropDown(FALSE);
}

TEST_F(ComboTest, SelectionTextsAndListWidth)
{
    EXPECT_EQ(m_combo.GetCurrentSel(), CString("-1"));
    EXPECT_EQ(m_combo.SetCurrentSel(CString("2")), 2);
    EXPECT_EQ(m_combo.GetCurrentSel(), CString("2"));
    EXPECT_EQ(m_combo.SetCurrentSel(CString()), 0);
    EXPECT_EQ(m_combo.SetCurrentSel(CString("9")), CB_ERR);
    const int before = m_combo.GetDroppedWidth();
    m_combo.AddString(CString("Ένα πολύ μεγάλο κείμενο επιλογής που δεν χωράει στο πλαίσιο"));
    EXPECT_GT(m_combo.GetDroppedWidth(), before);
    const int wide = m_combo.GetDroppedWidth();
    m_combo.InsertString(0, CString("Μικρό"));
    EXPECT_EQ(m_combo.GetDroppedWidth(), wide);   // never narrower
}

TEST(ComboTypeAhead, CompletesAfterTypingButNotAfterBackspace)
{
    RecordingOwner owner;
    CXComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(10, 10, 300, 200), &owner, 20));
    for (const char* text : {"Αθήνα", "Αθηνών Λεωφόρος", "Θεσσαλονίκη"})
        combo.AddString(CString(text));
    owner.ShowWindow(SW_SHOW);
    combo.SetFocus();
    tv::SendText(QString("Θε"));
    CString text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString("Θεσσαλονίκη"));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(MAKELONG(2, 11)));

    combo.SetWindowText(u"");
    tv::SendText(QString("Αθ"));
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString("Αθήνα"));
    tv::SendKey(VK_BACK);   // removes the completion: no new completion
    combo.GetWindowText(text);
    EXPECT_EQ(text, CString("Αθ"));
    EXPECT_EQ(combo.m_bAutoComplete, 0);
}

// A box that counts the last message of its window.
class EndCountingCombo : public CXComboBox {
public:
    int* m_ends = nullptr;
    void PostNcDestroy() override { ++*m_ends; }
};

TEST(ComboLifetime, ATakenOverWindowIsLetGoOnDestroyAndACreatedOneIsKept)
{
    RecordingOwner owner;
    CWnd plain;
    ASSERT_TRUE(plain.Create(u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 100), &owner, 30));
    const HWND taken = plain.Detach();
    int takenEnds = 0;
    int createdEnds = 0;
    auto subclassed = std::make_unique<EndCountingCombo>();
    subclassed->m_ends = &takenEnds;
    ASSERT_TRUE(subclassed->SubclassWindow(taken));
    EndCountingCombo created;
    created.m_ends = &createdEnds;
    ASSERT_TRUE(created.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 40, 200, 200), &owner, 31));
    owner.DestroyWindow();
    // The taken-over window ended with the plain window object: the box is free and may go.
    EXPECT_EQ(subclassed->GetSafeHwnd(), nullptr);
    EXPECT_EQ(takenEnds, 0);
    subclassed.reset();
    // The created one saw its window to the end.
    EXPECT_EQ(createdEnds, 1);
    EXPECT_EQ(created.GetSafeHwnd(), nullptr);
}

} // namespace
