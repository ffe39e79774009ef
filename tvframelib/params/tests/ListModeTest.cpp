// The code-entry field in list mode: typing searches the list's search column, Up and Down move
// that column over the shown columns (wrapping around), and the field takes its length.
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/params/GetPrmEditCtrl.h"

#include "platform/mfc/Controls.h"
#include "platform/win32/Locale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ListMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 300, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 40, 500, 280), &form, 300);
        list.OnInit(TRUE, FALSE, FALSE);
        const struct {
            const char* title;
            int width;
            int limit;
        } columns[] = {{"Κωδικός", 80, 6}, {"Κρυφή", 0, 3}, {"Επωνυμία", 200, 40}, {"Πόλη", 100, 20}};
        int i = 0;
        for (const auto& c : columns) {
            list.m_Columns.AddColumn(CString(c.title), CString(), c.width, c.limit, 0, CString(), 200, 0, CString(), 0, CString(), 0,
                                     CString(), CString());
            list.InsertColumnEx(i++, CString(c.title), LVCFMT_LEFT, c.width);
        }
        list.AddRow("100001", "x", "Παπαδόπουλος Α.", "Αθήνα", nullptr);
        list.AddRow("100002", "x", "Γεωργίου Β.", "Πάτρα", nullptr);
        list.AddRow("200001", "x", "Νικολάου Γ.", "Λάρισα", nullptr);
        list.SetSortImage(0, 1);
        field.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 32), &form, 101);
        field.Initialize();
        field.m_pList = &list;
        field.SetFocus();
    }
    void TearDown() override
    {
        field.m_pList = nullptr;
        form.DestroyWindow();
    }
    std::string FocusedCell(int column) const { return list.GetItemText(list.GetFocusedItem(), column).toStdString(); }

    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    CWnd form;
    CGLListCtrl list;
    CGetPrmEditCtrl field;
};

TEST_F(ListMode, TypingSearchesAndUpDownMoveTheSearchColumn)
{
    EXPECT_EQ(field.GetLimitText(), 6u);
    tv::SendText("20");
    EXPECT_EQ(FocusedCell(0), "200001");

    struct Step {
        UINT key;
        int column;      // the search column afterwards
        UINT limit;
        const char* typed;
        const char* found;
    };
    const Step steps[] = {
        {VK_DOWN, 2, 40, "Γεω", "Γεωργίου Β."},   // the hidden column is skipped
        {VK_DOWN, 3, 20, "Λάρ", "Λάρισα"},
        {VK_DOWN, 0, 6, "1000", "100001"},          // wraps around to the first
        {VK_UP, 3, 20, "Αθ", "Αθήνα"},              // and back from the first to the last
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        tv::SendKey(s.key);
        EXPECT_EQ(list.GetOrderColumn(), s.column);
        EXPECT_EQ(field.GetLimitText(), s.limit);
        CString text;
        field.GetWindowText(text);
        EXPECT_TRUE(text.IsEmpty()) << "the entry starts over";
        tv::SendText(QString::fromUtf8(s.typed));
        EXPECT_EQ(FocusedCell(s.column), s.found);
    }

    // Deleting characters searches again with what is left.
    tv::SendKey(VK_UP);
    tv::SendText("Νικ");
    EXPECT_EQ(FocusedCell(2), "Νικολάου Γ.");
    tv::SendKey(VK_HOME);
    tv::SendKey(VK_DELETE);
    tv::SendKey(VK_DELETE);
    tv::SendKey(VK_DELETE);
    tv::SendText("Γ");
    EXPECT_EQ(FocusedCell(2), "Γεωργίου Β.");
}

} // namespace
