// The in-place cell editors: opening, moving along a row, the end notice and cancelling.
#include "ListFixture.h"

#include "tvframelib/lists/InPlaceEditors.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using tv::test::ListOnParent;

namespace {

// A list of two editable text columns with default values.
struct EditableList : ListOnParent {
    EditableList() : ListOnParent(2)
    {
        list.m_Columns.SetColDefValue(CString("ΝΕΟ"), 0);
        list.m_Columns.SetColDefValue(CString("1"), 1);
        list.AddRow("001", "5");
        QApplication::processEvents();
    }
    CString Typed(CWnd* editor)
    {
        CString text;
        editor->GetWindowText(text);
        return text;
    }
};

} // namespace

TEST(InPlaceEditors, NarrowColumnOpensNoEditor)
{
    EditableList f;
    f.list.SetColumnWidth(1, 4);
    EXPECT_EQ(f.list.EditSubLabel(0, 1, GLL_KEY_EDIT), nullptr);
    EXPECT_EQ(f.list.m_bEditing, 0);
    EXPECT_EQ(f.list.EditSubLabel(0, 2, GLL_KEY_EDIT), nullptr);   // one past the last column
}

TEST(InPlaceEditors, NewRowStartsWithDefaultsAndTabMovesAlong)
{
    EditableList f;
    f.list.ItemInsert();
    ASSERT_EQ(f.list.GetItemCount(), 2);
    CWnd* first = f.list.m_pEditWnd;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDlgCtrlID(), static_cast<int>(IDC_INPLACE_EDITOR));
    EXPECT_EQ(f.Typed(first), CString("ΝΕΟ"));
    EXPECT_EQ(f.list.GetItemText(1, 1), CString("1"));   // the other cells take their defaults
    first->SetWindowText(u"002");
    tv::SendKey(VK_TAB);
    QApplication::processEvents();
    // The first editor ended with its notice: the cell holds the text.
    EXPECT_EQ(f.list.GetItemText(1, 0), CString("002"));
    CWnd* second = CWnd::GetFocus();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDlgCtrlID(), static_cast<int>(IDC_INPLACE_EDITOR));
    second->SetWindowText(u"7");
    tv::SendKey(VK_TAB);   // the last column of a new row starts another new row
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemText(1, 1), CString("7"));
    EXPECT_EQ(f.list.GetItemCount(), 3);
}

TEST(InPlaceEditors, EscOnANewRowRemovesIt)
{
    EditableList f;
    f.list.ItemInsert();
    ASSERT_NE(f.list.m_pEditWnd, nullptr);
    tv::SendKey(VK_TAB);
    QApplication::processEvents();
    ASSERT_EQ(f.list.GetItemCount(), 2);
    tv::SendKey(VK_ESCAPE, 0, u'\x1b');
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemCount(), 1);
    EXPECT_EQ(f.list.GetItemText(0, 0), CString("001"));
}

TEST(InPlaceEditors, EscOnAnExistingRowRestoresItsValues)
{
    EditableList f;
    f.list.SetFocusedItem(0);
    f.list.m_nFocusedCol = 1;
    f.list.ItemEdit();
    CWnd* editor = f.list.m_pEditWnd;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(f.Typed(editor), CString("5"));
    f.list.SetItemText(0, 1, u"πρόχειρο");
    tv::SendKey(VK_ESCAPE, 0, u'\x1b');
    QApplication::processEvents();
    EXPECT_EQ(f.list.GetItemText(0, 1), CString("5"));
    EXPECT_EQ(f.list.GetItemCount(), 1);
}
