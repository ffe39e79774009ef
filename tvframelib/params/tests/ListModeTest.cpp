// The code-entry field in list mode: typing searches the list's search column, Up and Down move
// that column over the shown columns (wrapping around), and the field takes its length.
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/params/ADOGetPrmEditCtrl.h"

#include "platform/mfc/Controls.h"
#include "platform/win32/Locale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Connects a code-entry field to a list on one form and sends it real key input, then checks which
// list cell has the focus. The list's order column is the state both controls share: it decides
// where typed text is searched and how many characters the field accepts. The plain test after the
// fixture checks the same link in the SQL built by FormatSQL, with no database behind it.
class ListMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 300, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 40, 500, 280), &form, 300);
        list.OnInit(TRUE, FALSE, FALSE);
        // Κρυφή has width 0 and is therefore hidden. Its limit of 3 differs from the others, so
        // stopping on it by mistake would show in the limit as well.
        const struct {
            const char* title;
            int width;
            int limit;
        } columns[] = {{"Κωδικός", 80, 6}, {"Κρυφή", 0, 3}, {"Επωνυμία", 200, 40}, {"Πόλη", 100, 20}};
        int i = 0;
        for (const auto& c : columns) {
            // The column goes into m_Columns and into the list control in the same order, so one
            // index serves for both.
            list.m_Columns.AddColumn(CString(c.title), CString(), c.width, c.limit, 0, CString(), 200, 0, CString(), 0, CString(), 0,
                                     CString(), CString());
            list.InsertColumnEx(i++, CString(c.title), LVCFMT_LEFT, c.width);
        }
        list.AddRow("100001", "x", "Παπαδόπουλος Α.", "Αθήνα", nullptr);
        list.AddRow("100002", "x", "Γεωργίου Β.", "Πάτρα", nullptr);
        list.AddRow("200001", "x", "Νικολάου Γ.", "Λάρισα", nullptr);
        // Makes the code column the search column before the field is attached; the field's first
        // limit of 6 comes from it.
        list.SetSortImage(0, 1);
        field.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 32), &form, 101);
        field.Initialize();
        field.m_pList = &list;
        field.SetFocus();
    }
    void TearDown() override
    {
        // The field must not keep a pointer to the list while the windows are being destroyed.
        field.m_pList = nullptr;
        form.DestroyWindow();
    }
    std::string FocusedCell(int column) const { return list.GetItemText(list.GetFocusedItem(), column).toStdString(); }

    // Declared first, so the locale is set before the controls are built and restored after they
    // are gone.
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    CWnd form;
    CGLListCtrl list;
    CGetPrmEditCtrl field;
};

TEST_F(ListMode, TypingSearchesAndUpDownMoveTheSearchColumn)
{
    EXPECT_EQ(field.GetLimitText(), 6u);
    // Two characters are enough, as 200001 is the only code that begins with 20.
    tv::SendText("20");
    EXPECT_EQ(FocusedCell(0), "200001");

    struct Step {
        UINT key;
        int column;      // the search column afterwards
        UINT limit;
        const char* typed;
        const char* found;
    };
    // Each step starts from the column the previous one reached: 0 to 2, 2 to 3, 3 round to 0,
    // then up from 0 to 3.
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
    // Up has moved the search from column 3 to column 2, so names are typed now.
    tv::SendText("Νικ");
    EXPECT_EQ(FocusedCell(2), "Νικολάου Γ.");
    // Home and three deletes remove "Νικ" from the front. The "Γ" typed next finds Γεωργίου Β. and
    // not Νικολάου Γ., because the search compares the start of the cell.
    tv::SendKey(VK_HOME);
    tv::SendKey(VK_DELETE);
    tv::SendKey(VK_DELETE);
    tv::SendKey(VK_DELETE);
    tv::SendText("Γ");
    EXPECT_EQ(FocusedCell(2), "Γεωργίου Β.");
}

TEST(ListModeQuery, TheSearchColumnGivesTheKeyFieldItsNumberFormAndEmptyRows)
{
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    CWnd form;
    form.CreateEx(0, u"", u"Είδη", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr);
    CGLListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 40, 390, 280), &form, 300);
    list.OnInit(TRUE, FALSE, FALSE);
    list.m_Columns.AddColumn(CString("Κωδικός"), CString("CODE"), 80, 6, 0, CString(), 200, 0, CString(), 0, CString(), 1, CString(),
                             CString());
    list.m_Columns.AddColumn(CString("Τιμή"), CString("PRICE"), 80, 12, 0, CString(), 5, 0, CString(), 0, CString(), 0, CString(),
                             CString());
    list.InsertColumnEx(0, CString("Κωδικός"), LVCFMT_LEFT, 80);
    list.InsertColumnEx(1, CString("Τιμή"), LVCFMT_RIGHT, 80);
    CADOGetPrmEditCtrl field;
    field.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &form, 101);
    // A name that must not turn up in the SQL: with a list attached, its search column supplies
    // the key field.
    field.SetFldName(CString("OTHER"));
    field.m_pList = &list;
    // The placeholders are string macros joined at compile time. The key field stands here twice,
    // and both places must be filled.
    const CString prefix("SELECT * FROM EIDH WHERE " PRM_SQL_KFIELD " LIKE " PRM_SQL_VALUE " ORDER BY " PRM_SQL_KFIELD);
    struct Case {
        int column;
        const char* typed;
        BOOL exact;
        const char* sql;
        const char* value;
    };
    // LIKE '%' does not match NULL, so an empty entry adds the IS NULL test to keep rows without a
    // value. In the price column "1.234,5" is read in the Greek form, with a point for thousands
    // and a comma for decimals, and becomes 1234.5. The typed value travels as a parameter, with %
    // added for a prefix search.
    const Case cases[] = {
        {0, "10", FALSE, "SELECT * FROM EIDH WHERE CODE LIKE ? ORDER BY CODE", "10%"},
        {0, "", FALSE, "SELECT * FROM EIDH WHERE (CODE LIKE ? OR CODE IS NULL) ORDER BY CODE", "%"},
        {1, "1.234,5", FALSE, "SELECT * FROM EIDH WHERE PRICE LIKE ? ORDER BY PRICE", "1234.5%"},
        {1, "", FALSE, "SELECT * FROM EIDH WHERE (PRICE LIKE ? OR PRICE IS NULL) ORDER BY PRICE", "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        list.SetSortImage(c.column, 1);
        field.SetWindowText(CString(c.typed));
        const CPrmQuery query = field.FormatSQL(prefix, c.exact);
        EXPECT_EQ(query.sql.toStdString(), c.sql);
        ASSERT_EQ(query.values.size(), 1u);
        EXPECT_EQ(query.values[0].toStdString(), c.value);
    }
    field.SetWindowText(CString("5"));
    // The search column is still PRICE from the last case. An exact query puts the parameter into
    // the IN list.
    const CPrmQuery exact = field.FormatSQL(CString("SELECT * FROM EIDH WHERE " PRM_SQL_KFIELD " IN (" PRM_SQL_VALUE ")"), TRUE);
    EXPECT_EQ(exact.sql.toStdString(), "SELECT * FROM EIDH WHERE PRICE IN (?)");
    field.m_pList = nullptr;
    form.DestroyWindow();
}

} // namespace
