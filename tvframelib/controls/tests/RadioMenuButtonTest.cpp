// Radio groups and their helpers, and the menu button.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/RadioGroup.h"
#include "tvframelib/controls/XMenuButton.h"

#include <gtest/gtest.h>

namespace {

// A parent that records the commands it receives.
class RecordingParent : public CWnd {
public:
    // Both parameters are kept raw: the low word of the first is the command number, the second is
    // the handle of the sending control, if there is one.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.emplace_back(wParam, lParam);
        return TRUE;
    }
};

class RadioTest : public ::testing::Test {
protected:
    // All the controls are children of m_host, the group box included, so only their position
    // decides which radios belong to the box. The three radios lie between 40 and 110 within its
    // 10 to 150, while m_outside starts at x = 220, beyond its right edge at 200.
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        // A group box with a check box and three automatic radios inside, a fourth radio and a
        // second group box outside.
        ASSERT_TRUE(m_group.Create(u"Τρόπος", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 200, 150), &m_host, 200));
        ASSERT_TRUE(m_check.Create(u"Όλα", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(20, 20, 150, 35), &m_host, 201));
        const char* names[] = {"Μόντεμ", "Δίκτυο", "Αρχείο"};
        for (int i = 0; i < 3; ++i) {
            // WS_GROUP marks the first radio of a group. The group runs until the next control
            // with that style, which here is m_outside.
            const DWORD group = i == 0 ? WS_GROUP : 0;
            ASSERT_TRUE(m_radios[i].Create(CString(names[i]).GetString(), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | group,
                                           CRect(20, 40 + 25 * i, 150, 60 + 25 * i), &m_host, 210 + i));
        }
        ASSERT_TRUE(m_outside.Create(u"Άλλο", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, CRect(220, 40, 380, 60),
                                     &m_host, 220));
        // Checked from the start, so that a group operation that wrongly touched the check box
        // would be noticed.
        m_check.SetCheck(BST_CHECKED);
    }
    void TearDown() override { m_host.DestroyWindow(); }

    RecordingParent m_host;
    CRadioGroup m_group;
    CButton m_check;
    CButton m_radios[3];
    CButton m_outside;
};

TEST_F(RadioTest, SetAndGetCountOnlyTheAutomaticRadiosInsideTheBox)
{
    // Radios are numbered from one and 0 means that none is checked, so SetRadio(2) below checks
    // m_radios[1].
    EXPECT_EQ(m_group.GetRadio(), 0);
    m_outside.SetCheck(BST_CHECKED);
    m_group.SetRadio(2);
    EXPECT_EQ(m_radios[0].GetCheck(), 0);
    EXPECT_EQ(m_radios[1].GetCheck(), 1);
    EXPECT_EQ(m_radios[2].GetCheck(), 0);
    EXPECT_EQ(m_group.GetRadio(), 2);
    EXPECT_EQ(m_check.GetCheck(), 1);     // the check box is no radio
    EXPECT_EQ(m_outside.GetCheck(), 1);   // outside the box
    m_group.SetRadio(0);
    EXPECT_EQ(m_group.GetRadio(), 0);
    // Checks a radio first, so that UnselectAll has something to clear.
    m_group.SetRadio(3);
    m_group.UnselectAll();
    EXPECT_EQ(m_group.GetRadio(), 0);
    // This rectangle covers the whole host and not just the box, so m_outside counts as the fourth
    // radio.
    EXPECT_EQ(CRadioGroup::DoRadioGroup(&m_host, CRect(0, 0, 400, 300), FALSE, 4), 4);
    EXPECT_EQ(m_outside.GetCheck(), 1);
    EXPECT_EQ(CRadioGroup::DoRadioGroup(&m_radios[0], CRect(0, 0, 400, 300), TRUE, 0), 0);   // no children
}

// Radios, check boxes and group boxes share the window class of buttons, so the helpers have to
// tell them apart by style. The check box and the group box serve as the cases to reject.
TEST_F(RadioTest, HelpersRecogniseRadiosGroupsAndBoxes)
{
    EXPECT_TRUE(CRadioHelpers::IsRadio(&m_radios[1]));
    EXPECT_FALSE(CRadioHelpers::IsRadio(&m_check));
    EXPECT_TRUE(CRadioHelpers::IsAutoRadio(&m_radios[1]));
    EXPECT_FALSE(CRadioHelpers::IsAutoRadio(&m_group));
    EXPECT_FALSE(CRadioHelpers::IsAutoRadio(&m_check));
    EXPECT_TRUE(CRadioHelpers::IsRadioGroup(&m_radios[0]));
    // An ordinary radio inside a group is not a start; only the one with WS_GROUP is.
    EXPECT_FALSE(CRadioHelpers::IsRadioGroup(&m_radios[1]));
    EXPECT_TRUE(CRadioHelpers::IsGroupBox(&m_group));
    EXPECT_FALSE(CRadioHelpers::IsGroupBox(&m_radios[0]));
    EXPECT_EQ(CRadioHelpers::GetAutoRadio(&m_check), 0);
    // The search goes back from the third radio to the one with WS_GROUP, and a radio that is
    // itself the start is returned unchanged.
    EXPECT_EQ(CRadioHelpers::FindStartOfRadioGroup(&m_radios[2]), &m_radios[0]);
    EXPECT_EQ(CRadioHelpers::FindStartOfRadioGroup(&m_radios[0]), &m_radios[0]);
}

TEST_F(RadioTest, HittingARadioChecksItAloneAndTellsTheOverlappingBox)
{
    // Another radio is checked beforehand, so that the test sees it being cleared by the hit.
    m_radios[0].SetCheck(BST_CHECKED);
    CRadioHelpers::HitRadioItem(&m_radios[2]);
    EXPECT_EQ(m_radios[0].GetCheck(), 0);
    EXPECT_EQ(m_radios[2].GetCheck(), 1);
    // Drops anything the steps above may have sent, so that the count below covers
    // TellGroupClicked alone.
    m_host.commands.clear();
    CRadioHelpers::TellGroupClicked(&m_radios[2]);
    ASSERT_EQ(m_host.commands.size(), 1u);
    EXPECT_EQ(LOWORD(m_host.commands[0].first), 200);   // the group box
    EXPECT_EQ(m_host.commands[0].second, reinterpret_cast<LPARAM>(m_group.m_hWnd));
    m_host.commands.clear();
    // This radio overlaps no group box, so there is nobody to tell and the parent receives
    // nothing.
    CRadioHelpers::TellGroupClicked(&m_outside);
    EXPECT_TRUE(m_host.commands.empty());
}

TEST(XMenuButtonTest, ChosenCommandGoesToTheParent)
{
    RecordingParent host;
    ASSERT_TRUE(host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CXMenuButton button;
    ASSERT_TRUE(button.Create(u"Εξαγωγή", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 35), &host, 300));
    EXPECT_FALSE(button.IsChanged());
    EXPECT_TRUE(button.AddMenuItem(301, CString("Excel")));
    EXPECT_TRUE(button.AddMenuItem(302, CString("Κείμενο")));
    EXPECT_TRUE(button.IsChanged());
    EXPECT_EQ(button.m_hMenu, button.GetPopupMenu().GetSafeHmenu());
    button.EnableMenuItem(302, MF_GRAYED);

    std::vector<CString> offered;
    // Takes the place of the user: it notes the texts offered and answers with command 301. It
    // refers to the local vector offered, so it must be removed before this test returns.
    tv::SetPopupMenuResponder([&](CMenu* menu) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            offered.push_back(text);
        }
        return 301u;
    });
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    tv::test::PumpFor(20);   // the chosen command is posted, as Windows does
    EXPECT_EQ(offered, (std::vector<CString>{CString("Excel"), CString("Κείμενο")}));
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(LOWORD(host.commands[0].first), 301);   // the parent owns the menu: the command itself
    EXPECT_FALSE(button.m_bMenuIsActive);

    // Commands kept by the button: the parent gets the button's own command after a choice.
    host.commands.clear();
    // From here on the choice stays with the button, and the parent sees 300, the button's own
    // number, with its handle in place of 301.
    button.SetReturnCommandToParrent(FALSE);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    tv::test::PumpFor(20);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(LOWORD(host.commands[0].first), 300);
    EXPECT_EQ(host.commands[0].second, reinterpret_cast<LPARAM>(button.m_hWnd));

    // An attached menu is the one shown from then on.
    CMenu other;
    other.CreatePopupMenu();
    other.AppendMenu(MF_STRING, 401, u"PDF");
    // Detach gives up the handle, so the destructor of other does not destroy the menu the button
    // is now using.
    EXPECT_TRUE(button.AttachMenu(other.Detach()));
    // The responder only appends, so the earlier texts must go first. It still answers 301, which
    // the new menu does not contain, so only the offered texts are checked.
    offered.clear();
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    EXPECT_EQ(offered, std::vector<CString>{CString("PDF")});

    tv::SetPopupMenuResponder({});
    host.DestroyWindow();
}

} // namespace
