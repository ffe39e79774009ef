// The report list: columns, rows, display, keys, selection, find, sorting and paging.
#include "ListFixture.h"

#include "tvframelib/data/TVSession.h"
#include "tvframelib/lists/SortColumn.h"
#include "tvframelib/lists/XListCtrl.h"

#include "platform/mfc/ListView.h"
#include "tests/support/GuiHelpers.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using tv::test::ListOnParent;

namespace {

// Reads one column from the top row down, so a test can compare the whole row order in a single
// expectation.
std::vector<std::string> Column(CGLListCtrl& list, int column)
{
    std::vector<std::string> out;
    for (int row = 0; row < list.GetItemCount(); ++row)
        out.push_back(list.GetItemText(row, column).toStdString());
    return out;
}

// Sends a key to the list as a user would. The focus is set and the pending events are run first,
// so that the focus change has taken effect when the key is sent.
void PressKey(CGLListCtrl& list, UINT vk, UINT modifiers = 0)
{
    list.SetFocus();
    QApplication::processEvents();
    tv::SendKey(vk, modifiers);
}

} // namespace

// ---- columns and rows ------------------------------------------------------------------------------------

TEST(GLListCtrl, CaptionLinesRaiseTheHeaderAndNeverLowerIt)
{
    // The fixture's number is how many columns the list starts with. With 0 the test adds its own,
    // so the header height comes from these captions alone.
    ListOnParent f(0);
    EXPECT_EQ(f.list.GetHeaderLines(), 1);
    f.list.InsertColumnEx(0, CString("Κωδικός\nείδους\nΕΟΦ"), LVCFMT_LEFT, 80);
    EXPECT_EQ(f.list.GetHeaderLines(), 3);
    f.list.InsertColumnEx(1, CString("Τιμή"), LVCFMT_RIGHT, 80);
    EXPECT_EQ(f.list.GetHeaderLines(), 3);
    EXPECT_EQ(f.list.GetGlHeaderCtrl()->m_nHeaderLines, 3);
    EXPECT_EQ(f.list.GetSortOrder(1), 1);   // new columns sort ascending
}

TEST(GLListCtrl, TwoLineHeaderIsTwiceTheLineHeight)
{
    ListOnParent f(0);
    f.list.InsertColumnEx(0, CString("Ποσότητα\nπαραγγελίας"), LVCFMT_LEFT, 80);
    tv::ListView* view = qobject_cast<tv::ListView*>(f.list.GetWidget());
    ASSERT_NE(view, nullptr);
    // The expected height is measured from the header's own font, so the test does not depend on
    // the fonts of the machine.
    const int line = view->Header()->fontMetrics().boundingRect(QStringLiteral("F")).height();
    EXPECT_EQ(view->Header()->sizeHint().height(), 2 * line);
}

TEST(GLListCtrl, AddRowFillsUpToANullOrTheHeaderItems)
{
    ListOnParent f(5);
    // The null ends the texts: "γ" stands after it and is not used, and the cells from column 2 on
    // stay empty.
    const int row = f.list.AddRow("α", "β", nullptr, "γ");
    EXPECT_EQ(row, 0);
    EXPECT_EQ(f.list.GetItemText(0, 0), CString("α"));
    EXPECT_EQ(f.list.GetItemText(0, 1), CString("β"));
    EXPECT_EQ(f.list.GetItemText(0, 2), CString());
    // On a list that stores its rows, a count only makes room before a long fill: no row is made.
    f.list.SetItemCount(1000);
    EXPECT_EQ(f.list.GetItemCount(), 1);
    EXPECT_EQ(f.list.AddRow("δ"), 1);
    ListOnParent g(2);
    g.list.AddRow("1", "2", "3", "4");
    // The list has two columns, so "3" and "4" are dropped, and reading column 2 gives an empty
    // string.
    EXPECT_EQ(g.list.GetItemText(0, 1), CString("2"));
    EXPECT_EQ(g.list.GetItemText(0, 2), CString());
    EXPECT_EQ(g.list.AddRow(CString("Χ"), CString("Ψ")), 1);

    // The first text is cut at 1,023 characters, the others are kept whole.
    const CString longText(QString(2000, QChar(u'λ')));
    EXPECT_EQ(g.list.AddRow(longText, longText), 2);
    EXPECT_EQ(g.list.GetItemText(2, 0).GetLength(), 1023);
    EXPECT_EQ(g.list.GetItemText(2, 1).GetLength(), 2000);
    // With an image: the image and the texts up to the list's own column items.
    EXPECT_EQ(g.list.AddRow(3, "εικόνα", "β", "γ"), 3);
    EXPECT_EQ(g.list.GetItemText(3, 0), CString("εικόνα"));
    EXPECT_EQ(g.list.GetItemText(3, 1), CString("β"));
    LVITEM item{};
    // GetItem fills in the members the mask names, so LVIF_IMAGE is needed for iImage to hold the
    // row's image.
    item.mask = LVIF_IMAGE;
    item.iItem = 3;
    ASSERT_TRUE(g.list.GetItem(&item));
    // The leading 3 of that AddRow call is the image index. That the row number is also 3 is a
    // coincidence of the rows added before it.
    EXPECT_EQ(item.iImage, 3);

    // A list without columns gets its first column with its first row, and only the first text.
    ListOnParent bare(0);
    EXPECT_EQ(bare.list.AddRow("μόνο", "όχι"), 0);
    EXPECT_EQ(bare.list.GetColumnCount(), 1);
    EXPECT_EQ(bare.list.GetItemText(0, 0), CString("μόνο"));

    // A list made again on the same object fills its new window, not the old one.
    g.list.DestroyWindow();
    ASSERT_TRUE(g.list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 410, 260), &g.parent, 1002));
    // The new window starts without the old one's columns and rows, so a column goes in first and
    // the next row is number 0 again.
    g.list.InsertColumn(0, CString("Α"), LVCFMT_LEFT, 100);
    EXPECT_EQ(g.list.AddRow("νέα"), 0);
    EXPECT_EQ(g.list.GetItemCount(), 1);
    EXPECT_EQ(g.list.GetItemText(0, 0), CString("νέα"));
}

TEST(GLListCtrl, DefaultWidthsSpreadTheListWidth)
{
    ListOnParent f(4, LVS_REPORT, 500);
    f.list.DefColWidth();
    // The widths are read from the column definitions in m_Columns, where DefColWidth puts them,
    // and not from the columns of the window. On 500 pixels column 1 gets 180, and columns 0 and 3
    // get 100.
    EXPECT_EQ(f.list.m_Columns.GetColWidth(1), 180);
    EXPECT_EQ(f.list.m_Columns.GetColWidth(0), 100);
    EXPECT_EQ(f.list.m_Columns.GetColWidth(3), 100);
}

TEST(GLListCtrl, PagedMultipleSelectionListGetsCheckBoxes)
{
    ListOnParent paged(1);
    paged.list.SetBufferMode(TRUE);
    // SetBufferMode(TRUE) makes the list a paged one, and GetBufferMode then answers FALSE. The
    // getter does not hand back the value that was set, so check the sense before using either.
    EXPECT_FALSE(paged.list.GetBufferMode());
    paged.list.OnInit(FALSE, FALSE, FALSE);
    EXPECT_TRUE(paged.list.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    ListOnParent all(1);
    // OnInit gets the same arguments as for the paged list, so the missing check boxes come from
    // the list's mode and not from this call.
    all.list.OnInit(FALSE, FALSE, FALSE);
    EXPECT_FALSE(all.list.GetExtendedStyle() & LVS_EX_CHECKBOXES);
}

TEST(GLListCtrl, HiddenColumnsCannotBeResized)
{
    ListOnParent f(0);
    f.list.m_Columns.AddColumn(CString("Κρυφή"), 0, 0, 0, CString(), 0, 0, 0, CString());
    f.list.m_Columns.AddColumn(CString("Ορατή"), 90, 0, 0, CString(), 0, 0, 0, CString());
    // A definition of width 0 counts as hidden. DrawCols makes the header sections from the
    // definitions, and section 0 must come out fixed, or dragging its edge would bring the hidden
    // column into view.
    f.list.DrawCols(FALSE);
    tv::ListView* view = qobject_cast<tv::ListView*>(f.list.GetWidget());
    EXPECT_TRUE(view->Header()->FixedSection(0));
    EXPECT_FALSE(view->Header()->FixedSection(1));
}

// ---- colours ----------------------------------------------------------------------------------------------

TEST(GLListCtrl, RowColoursAlternateAndMarkTheOrderedColumn)
{
    ListOnParent f(3);
    f.list.SetSortImage(2, 1);
    struct Case {
        int row;
        int column;
        COLORREF back;
    };
    // Odd and even rows have their own base colour, and the ordered column, 2 here, is darker by
    // 10 in each channel: row 3 goes from 230, 240, 254 to 220, 230, 244, and row 2 from 254, 242,
    // 239 to 244, 232, 229.
    for (const Case& c : {Case{3, 2, RGB(220, 230, 244)}, Case{3, 0, RGB(230, 240, 254)}, Case{2, 2, RGB(244, 232, 229)},
                          Case{2, 1, RGB(254, 242, 239)}})
        EXPECT_EQ(f.list.GetCellColours(c.row, c.column, FALSE).back, c.back) << c.row << "," << c.column;
    f.list.m_bGreyText = 1;
    EXPECT_EQ(f.list.GetCellColours(0, 0, FALSE).text, RGB(127, 127, 127));
}

TEST(GLListCtrl, ParentChoosesRowColoursOnlyWhenItAnswers)
{
    ListOnParent f(2);
    f.list.m_bAskRowColor = 1;
    f.list.m_bUseRowBkColor = 1;
    f.list.m_clrRowBk = RGB(255, 0, 0);
    f.list.m_bRowColorOnSelected = 1;
    // The parent answers for row 1 and not for row 0. Row 0 therefore keeps its even-row colour
    // although m_clrRowBk is set.
    f.parent.rowColours[1] = 1;
    EXPECT_EQ(f.list.GetCellColours(0, 1, FALSE).back, RGB(254, 242, 239));
    // The last argument asks for the row as selected. With m_bRowColorOnSelected on, the parent's
    // colour wins over the selection, and selectedShown tells the painter not to draw the
    // highlight.
    const auto chosen = f.list.GetCellColours(1, 1, TRUE);
    EXPECT_EQ(chosen.back, RGB(255, 0, 0));
    EXPECT_FALSE(chosen.selectedShown);
}

TEST(GLListCtrl, PaintingAsksOnlyForTheCellsOnScreen)
{
    ListOnParent f(2);
    f.list.m_bAskRowColor = 1;
    for (int i = 0; i < 5000; ++i)
        f.list.AddRow("κωδικός", "περιγραφή");
    QWidget* w = f.list.GetWidget();
    // Rendering into an image paints at once, without waiting for the window system to ask for a
    // repaint.
    QImage image(w->size(), QImage::Format_ARGB32);
    w->render(&image);
    EXPECT_GT(f.parent.rowColourQuestions, 0);
    // All 5000 rows exist, so a paint that walked the whole list would ask about row 4999. The
    // limit on questions, 120, is thirty rows by two columns with room for two questions a cell.
    EXPECT_LT(f.parent.highestRowAsked, 30);
    EXPECT_LT(f.parent.rowColourQuestions, 2 * 30 * 2);
}

// ---- keys -----------------------------------------------------------------------------------------------

TEST(GLListCtrl, KeyTableSendsRecordCommandsAndReports)
{
    // One key press and what the parent must have logged for it, in order: the command if the key
    // has one, then the report that the key was handled, with its virtual key code, such as 46 for
    // Delete.
    struct Case {
        UINT vk;
        UINT mods;
        bool editLabels;
        std::vector<std::string> expected;
    };
    // Insert, Home and F5 send their command when the list has LVS_EDITLABELS and are just
    // reported without it. Ctrl+Delete sends its command even without that style. Home and F2
    // share one command, and a key without a command, such as X, is still reported.
    const std::vector<Case> cases = {
        {VK_DELETE, 0, true, {"cmd:60679", "done:46"}},
        {VK_DELETE, MK_CONTROL, false, {"cmd:60680", "done:46"}},
        {VK_INSERT, 0, true, {"cmd:60672", "done:45"}},
        {VK_INSERT, 0, false, {"done:45"}},
        {VK_HOME, 0, true, {"cmd:60673", "done:36"}},
        {VK_HOME, 0, false, {"done:36"}},
        {VK_F2, 0, true, {"cmd:60673", "done:113"}},
        {VK_F5, 0, true, {"cmd:60675", "done:116"}},
        {VK_F5, 0, false, {"done:116"}},
        {'A', MK_CONTROL, true, {"cmd:60691", "done:65"}},
        {'P', MK_CONTROL, true, {"cmd:60684", "done:80"}},
        {'X', 0, true, {"done:88"}},
    };
    for (const Case& c : cases) {
        ListOnParent f(2);
        // The fixture's list has LVS_EDITLABELS from the start, so the cases without label editing
        // take it away.
        if (!c.editLabels)
            f.list.ModifyStyle(LVS_EDITLABELS, 0);
        f.list.AddRow("1", "α");
        // Setting up the list may already have sent messages to the parent; clearing the log
        // leaves those of the key press.
        f.parent.log.clear();
        PressKey(f.list, c.vk, c.mods);
        EXPECT_EQ(f.parent.Texts(), c.expected) << "key " << c.vk << " mods " << c.mods;
    }
}

TEST(GLListCtrl, ParentThatAnswersFirstTakesTheKey)
{
    ListOnParent f(2);
    f.list.AddRow("1", "α");
    f.parent.answers[WM_GLL_KEYFIRST] = 1;
    f.parent.log.clear();
    PressKey(f.list, VK_DELETE);
    // A nonzero answer to WM_GLL_KEYFIRST ends the handling: neither the delete command nor the
    // closing report follows. The key code travels in wParam.
    ASSERT_EQ(f.parent.log.size(), 1u);
    EXPECT_EQ(f.parent.log[0].message, WM_GLL_KEYFIRST);
    EXPECT_EQ(f.parent.log[0].wParam, VK_DELETE);
}

TEST(GLListCtrl, PagedListWrapsUpAndDownAndAsksForPages)
{
    ListOnParent f(1);
    f.list.SetBufferMode(TRUE);
    for (const char* t : {"α", "β", "γ"})
        f.list.AddRow(t);
    f.list.SetFocusedItem(0);
    // Up from row 0 goes round to the last row, 2, and Down from there returns to row 0.
    PressKey(f.list, VK_UP);
    EXPECT_EQ(f.list.GetFocusedItem(), 2);
    PressKey(f.list, VK_DOWN);
    EXPECT_EQ(f.list.GetFocusedItem(), 0);
    f.parent.log.clear();
    PressKey(f.list, VK_NEXT);
    // Page Down leads to a page request, which carries the key code 34 and a 1, and is then
    // reported like the other keys.
    EXPECT_EQ(f.parent.Texts(), (std::vector<std::string>{"page:34/1", "done:34"}));
}

TEST(GLListCtrl, CompanionHotKeyOfAGreekLetterSelectsTheLatinRow)
{
    ListOnParent f(1);
    CGLListCtrl companion;
    ASSERT_TRUE(companion.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 100), &f.parent, 1002));
    companion.InsertColumnEx(0, CString("Πλήκτρο"), LVCFMT_LEFT, 50);
    for (const char* t : {"A", "F", "Q"})
        companion.AddRow(t);
    f.list.SetSynchroCtrl(&companion);
    f.parent.log.clear();
    // The Greek φ is on the same key as the Latin F, so row 1 is chosen. A hit moves the
    // companion's focus and sends the parent a command.
    EXPECT_TRUE(f.list.CheckSynchroCtrl(u'φ'));
    EXPECT_EQ(companion.GetFocusedItem(), 1);
    EXPECT_EQ(f.parent.Texts(), (std::vector<std::string>{"cmd:1"}));
    // On a Greek keyboard the colon is typed with the Q key, so it finds the "Q" row. Z and the
    // space have no row and are answered FALSE.
    EXPECT_TRUE(f.list.CheckSynchroCtrl(':'));
    EXPECT_EQ(companion.GetFocusedItem(), 2);
    EXPECT_FALSE(f.list.CheckSynchroCtrl('Z'));
    EXPECT_FALSE(f.list.CheckSynchroCtrl(0x20));
    // The link is cut while the companion still exists. It was declared after the fixture and so
    // is destroyed before it, which would leave the list with a pointer to a dead object.
    f.list.SetSynchroCtrl(nullptr);
    companion.DestroyWindow();
}

// ---- selection, find, editing helpers --------------------------------------------------------------------

TEST(GLListCtrl, FindExactAndByPrefix)
{
    ListOnParent f(1);
    for (const char* t : {"ΑΣΠΙΡΙΝΗ 500", "ΑΣΠΙΡΙΝΗ", "ΠΑΝΑΔΟΛ"})
        f.list.AddRow(t);
    // Case and the trailing blank are ignored, yet the whole text must match, so "ΑΣΠΙΡΙΝΗ 500" in
    // row 0 is passed over. The extra 0 in the next call accepts a beginning, and row 0 is found.
    EXPECT_EQ(f.list.FindItemExact(CString("ασπιρινη "), 0), 1);
    EXPECT_EQ(f.list.FindItemExact(CString("ασπιρινη "), 0, 0), 0);
    // A search text of blanks alone finds nothing, where an empty prefix would otherwise fit any
    // row.
    EXPECT_EQ(f.list.FindItemExact(CString("   "), 0), -1);
    EXPECT_EQ(f.list.ItemFind(CString("παν"), 0, FALSE), 2);
    EXPECT_EQ(f.list.GetFocusedItem(), 2);
}

TEST(GLListCtrl, SelectItemsChecksAndCollects)
{
    ListOnParent f(2);
    f.list.ModifyStyle(LVS_SINGLESEL, 0);
    for (const char* t : {"001", "002", "003"})
        f.list.AddRow(t, "x");
    // The store needs its columns before rows are collected: column 0 is the one whose texts
    // GetSelectedRows keeps. In GetSelected(0, 1) the first number is the store's column and the
    // second the collected row.
    f.list.InitSelected(1u, 0);
    f.list.SelectItems(0, CString("001;003"), CString(";"));
    f.list.GetSelectedRows();
    EXPECT_EQ(f.list.CountSelRows(), 2);
    EXPECT_EQ(f.list.GetSelected(0, 1), CString("003"));
    f.list.OnInit(FALSE, TRUE, FALSE);
    f.list.SetCheckItems(0, CString("002"), CString(";"));
    EXPECT_EQ(f.list.GetFirstCheckedItem(), 1);
    EXPECT_EQ(f.list.GetNextCheckedItem(1), -1);
    f.list.GetCheckedRows();
    // The count is 1 and not 3: collecting the checked rows replaces the two selected rows
    // collected before.
    EXPECT_EQ(f.list.CountSelRows(), 1);
}

TEST(GLListCtrl, NextEditableColumn)
{
    ListOnParent f(6);
    for (int i = 0; i < 6; ++i)
        f.list.m_Columns.SetColEditable(i == 4 ? 1 : 0, i);
    // Columns 2 and 3 are not editable, so the search to the right ends at 4, the one column that
    // is.
    EXPECT_EQ(f.list.GetNextColumnEditable(2, 1), 4u);
    f.list.m_Columns.SetColEditable(0, 4);
    // With no editable column left, a search to the right gives 6, the number of columns, and a
    // search to the left gives back its starting column. Callers must take the 6 as a miss and not
    // as a column index.
    EXPECT_EQ(f.list.GetNextColumnEditable(2, 1), 6u);
    EXPECT_EQ(f.list.GetNextColumnEditable(2, -1), 2u);
    EXPECT_EQ(f.list.GetNextColumnEditable(0, -1), 0u);
    f.list.m_Columns.SetColEditable(1, 0);
    // The result is unsigned, so a -1 arrives as a very large number and has to be cast back
    // before it is compared.
    EXPECT_EQ(static_cast<int>(f.list.GetNextColumnEditable(0, -1)), -1);
    EXPECT_EQ(f.list.GetNextColumnEditable(3, 7), 0u);
    f.list.SetNextCol2Edit(5);
    // A column set in advance takes the place of the search, even though column 5 is not marked
    // editable.
    EXPECT_EQ(f.list.GetNextColumnEditable(0, 1), 5u);
}

TEST(GLListCtrl, DatesAndTimesOfCells)
{
    struct Case {
        const char* text;
        int day, month, year;
    };
    // Day and month may have one digit or two. Two-digit years turn at 60: 59 is read as 2059 and
    // 60 as 1960, while 07 gives 2007 and 85 gives 1985.
    for (const Case& c : {Case{"5/3/2024", 5, 3, 2024}, Case{"15/03/85", 15, 3, 1985}, Case{"01/12/07", 1, 12, 2007},
                          Case{"1/11/59", 1, 11, 2059}, Case{"2/2/60", 2, 2, 1960}, Case{"31/1/1999", 31, 1, 1999}}) {
        int d = 0, m = 0, y = 0;
        CGLListCtrl::GetDayMonthYear(CString(c.text), &d, &m, &y);
        EXPECT_EQ(d, c.day) << c.text;
        EXPECT_EQ(m, c.month) << c.text;
        EXPECT_EQ(y, c.year) << c.text;
    }
    int minutes = 0, hours = 0;
    // The minutes pointer comes before the hours pointer, the reverse of the order in the text.
    // Both are int pointers, so the compiler would not notice a swap.
    CGLListCtrl::GetHoursMins(CString("9:45"), &minutes, &hours);
    EXPECT_EQ(hours, 9);
    EXPECT_EQ(minutes, 45);
    CGLListCtrl::GetHoursMins(CString("18:05"), &minutes, &hours);
    EXPECT_EQ(hours, 18);
    EXPECT_EQ(minutes, 5);
}

TEST(GLListCtrl, DeleteAsksAsManyAsAreSelected)
{
    ListOnParent f(1);
    f.list.ModifyStyle(LVS_SINGLESEL, 0);
    for (const char* t : {"α", "β", "γ", "δ"})
        f.list.AddRow(t);
    for (int row : {0, 1, 3})
        f.list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // The answers must be in place before ItemDelete is called, because the question is asked
    // inside that call.
    tv::test::MessageBoxAnswers answers({IDYES});
    f.list.ItemDelete(TRUE);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Shown()[0].text, CString("Θέλετε να γίνει διαγραφή των 3 εγγραφών;"));
    // Rows 0, 1 and 3 go and "γ" stays. Row numbers shift with each removal, so deleting by the
    // numbers first selected, from the top down, would hit the wrong rows.
    EXPECT_EQ(Column(f.list, 0), (std::vector<std::string>{"γ"}));
    EXPECT_EQ(f.list.m_bEditing, 0);
}

TEST(GLListCtrl, DeleteAllNeedsTwoYes)
{
    ListOnParent f(1);
    f.list.AddRow("α");
    {
        tv::test::MessageBoxAnswers answers({IDYES, IDNO});
        f.list.ItemDeleteAll();
        EXPECT_EQ(answers.Count(), 2u);
        // The No to the second question keeps the row. The block ends here so that the first set
        // of answers is gone before the next one is installed.
        EXPECT_EQ(f.list.GetItemCount(), 1);
    }
    tv::test::MessageBoxAnswers answers({IDYES, IDYES});
    f.list.ItemDeleteAll();
    EXPECT_EQ(f.list.GetItemCount(), 0);
}

// ---- sorting ----------------------------------------------------------------------------------------------

TEST(GLListCtrl, SortsByTheColumnsType)
{
    struct Case {
        int fieldType;
        CString mask;
        std::vector<const char*> cells;
        std::vector<std::string> ascending;
    };
    // The cells are chosen so that plain text order would be wrong. With the decimal comma
    // "1.000,00" is a thousand and comes after "99,00", though its first character is smaller. The
    // dates compare by year first, so 15/12/2023 comes before 03/01/2024.
    const std::vector<Case> cases = {
        {1, CString(), {"ωμέγα", "Άλφα", "βήτα", "αλφάβητο"}, {"Άλφα", "αλφάβητο", "βήτα", "ωμέγα"}},
        {5, CString("@E 999,999.99"), {"1.200,50", "99,00", "-5,25", "1.000,00"}, {"-5,25", "99,00", "1.000,00", "1.200,50"}},
        {7, CString(), {"01/02/2024", "15/12/2023", "03/01/2024"}, {"15/12/2023", "03/01/2024", "01/02/2024"}},
    };
    for (const Case& c : cases) {
        ListOnParent f(1);
        f.list.m_Columns.SetColFldType(c.fieldType, 0);
        f.list.m_Columns.SetColMask(c.mask, 0);
        for (const char* cell : c.cells)
            f.list.AddRow(cell);
        for (int row = 0; row < f.list.GetItemCount(); ++row)
            f.list.SetItemData(row, static_cast<DWORD_PTR>(100 + row));
        // FALSE gives ascending order on the column, and the later call with TRUE turns it round
        // to descending.
        f.list.SetOrderColumn(0, FALSE);
        EXPECT_EQ(Column(f.list, 0), c.ascending) << c.fieldType;
        f.list.SetOrderColumn(0, TRUE);
        std::vector<std::string> descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(Column(f.list, 0), descending) << c.fieldType;
        // The rows keep their own item data after the sort.
        for (int row = 0; row < f.list.GetItemCount(); ++row) {
            // The data is 100 plus the row's first position, so subtracting 100 leads back to the
            // cell the row began with, whatever row it is in now.
            const auto data = f.list.GetItemData(row);
            EXPECT_EQ(f.list.GetItemText(row, 0), CString(c.cells[data - 100]));
        }
    }
}

TEST(GLListCtrl, TextSortOrdersAsTheStableSortByCollateNoCase)
{
    // Ties for the collation ("άλφα" / "ΆΛΦΑ") and texts equal without regard to case keep the
    // order they had; the selected row moves with its row.
    const std::vector<const char*> cells = {"ωμέγα", "ΆΛΦΑ", "βήτα", "2800010", "άλφα", "Alpha", "alpha", "",
                                            "ΣΟΦΟΣ", "σοφός", "a-b", "ab", "a b", "ΒΗΤΑ", "2800001", "Ζήτα", "zeta", "Άλφα"};
    for (const BOOL toggle : {FALSE, TRUE}) {
        ListOnParent f(2);
        for (size_t i = 0; i < cells.size(); ++i)
            f.list.AddRow(cells[i], CString(QString::number(i)));
        f.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        // The descending pass needs an ascending one before it to turn round. Since that first
        // pass keeps ties in their old order, the end result can still be compared with one stable
        // sort of the original cells.
        if (toggle)
            f.list.SetOrderColumn(0, FALSE);
        f.list.SetOrderColumn(0, toggle);

        std::vector<std::pair<CString, int>> expected;
        for (size_t i = 0; i < cells.size(); ++i)
            expected.emplace_back(CString(cells[i]), static_cast<int>(i));
        const bool ascending = !toggle;
        // Descending order swaps the operands and does not reverse the ascending result. Reversing
        // would also turn round the rows that compare equal, which must keep their order.
        std::stable_sort(expected.begin(), expected.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first.CollateNoCase(b.first) < 0 : b.first.CollateNoCase(a.first) < 0;
        });
        std::vector<std::string> want, wantRows;
        for (const auto& [text, row] : expected) {
            want.push_back(text.toStdString());
            wantRows.push_back(std::to_string(row));
        }
        EXPECT_EQ(Column(f.list, 0), want) << toggle;
        // The second column holds each row's first position, so it shows the order among ties,
        // which equal texts in column 0 could not.
        EXPECT_EQ(Column(f.list, 1), wantRows) << toggle;
        // Row 2, "βήτα", was selected before sorting. Wherever it ends up, its second column must
        // still read "2".
        const int selected = f.list.GetNextItem(-1, LVNI_SELECTED);
        ASSERT_GE(selected, 0);
        EXPECT_EQ(f.list.GetItemText(selected, 1), CString("2"));
    }
}

// Rows of one to four texts (a row keeps its first two in place and the rest apart) keep every
// text, in its column, through a column put in and one taken out, a text past the row's last,
// and a new order.
TEST(GLListCtrl, RowsOfFewAndManyTextsKeepThemThroughColumnChangesAndArrange)
{
    ListOnParent f(4);
    f.list.AddRow("a1");
    f.list.AddRow("b1", "b2");
    f.list.AddRow("c1", "c2", "c3");
    f.list.AddRow("d1", "d2", "d3", "d4");
    // Joins each row's cells with a bar after each, so an empty cell still shows and a text that
    // slipped into the next column changes the string.
    const auto table = [&f] {
        std::vector<std::string> rows;
        for (int r = 0; r < f.list.GetItemCount(); ++r) {
            std::string row;
            for (int c = 0; c < f.list.GetColumnCount(); ++c)
                row += f.list.GetItemText(r, c).qt().toStdString() + "|";
            rows.push_back(row);
        }
        return rows;
    };
    ASSERT_EQ(f.list.InsertColumn(1, u"νέα", LVCFMT_LEFT, 40), 1);
    // The new column takes index 1, so texts from the old column 1 on move one place right, and
    // rows that never had a text there keep their empty cells.
    EXPECT_EQ(table(), (std::vector<std::string>{"a1|||||", "b1||b2|||", "c1||c2|c3||", "d1||d2|d3|d4|"}));
    ASSERT_TRUE(f.list.DeleteColumn(0));
    EXPECT_TRUE(f.list.SetItemText(0, 3, u"x"));
    // Taking out column 0 removes the first texts and moves the rest left. Row 0 now has no text
    // at all, and a text set at column 3 must not fill the columns before it.
    EXPECT_EQ(table(), (std::vector<std::string>{"|||x|", "|b2|||", "|c2|c3||", "|d2|d3|d4|"}));
    EXPECT_TRUE(f.list.ArrangeItems({3, 2, 1, 0}));
    EXPECT_EQ(table(), (std::vector<std::string>{"|d2|d3|d4|", "|c2|c3||", "|b2|||", "|||x|"}));
    // a row put in before the others moves each of them, texts and all, one place on
    EXPECT_EQ(f.list.InsertItem(0, u"e"), 0);
    EXPECT_EQ(table(), (std::vector<std::string>{"e||||", "|d2|d3|d4|", "|c2|c3||", "|b2|||", "|||x|"}));
}

TEST(GLListCtrl, ArrangeItemsTakesEveryRowOnceOrNothing)
{
    ListOnParent f(1);
    for (const char* t : {"a", "b", "c"})
        f.list.AddRow(t);
    // In turn: too few rows, a row named twice, an index past the end, a negative index and too
    // many rows. A refused order must leave the rows as they were, so the order has to be checked
    // before any row moves.
    const std::vector<std::vector<int>> refused = {{0, 1}, {0, 1, 1}, {0, 1, 3}, {-1, 0, 1}, {0, 1, 2, 3}};
    for (const auto& order : refused) {
        EXPECT_FALSE(f.list.ArrangeItems(order));
        EXPECT_EQ(Column(f.list, 0), (std::vector<std::string>{"a", "b", "c"}));
    }
    // Each entry names the old row that goes to that place: old row 2 comes first, so the result
    // is c, a, b. Read the other way, as new places for old rows, it would be b, c, a.
    EXPECT_TRUE(f.list.ArrangeItems({2, 0, 1}));
    EXPECT_EQ(Column(f.list, 0), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(GLListCtrl, IntegerSortAndPrefixSearch)
{
    ListOnParent f(1);
    for (const char* t : {"10", "9", "100", "-1"})
        f.list.AddRow(t);
    {
        // Compared as text, "10" and "100" would come before "9"; the Int type compares the
        // numbers.
        CSortColumn sort(&f.list, 0, CSortColumn::Int, CString());
        sort.Sort(TRUE);
    }
    EXPECT_EQ(Column(f.list, 0), (std::vector<std::string>{"-1", "9", "10", "100"}));
    CSearchColumn search(&f.list, 0, 1);
    // The rows now read -1, 9, 10, 100. TRUE starts a new search and finds the prefix "1" in row
    // 2; FALSE goes on after that hit and finds row 3. "-1" does not count, as it begins with the
    // minus sign.
    EXPECT_EQ(search.Search(TRUE, CString("1"), 0, TRUE), 2);
    EXPECT_EQ(search.Search(FALSE, CString("1"), 0, TRUE), 3);
    EXPECT_EQ(search.Search(TRUE, CString(), 0, TRUE), -1);
    // A third argument of 0 switches the searching off: "9" is in the list, but the answer is -1.
    CSearchColumn off(&f.list, 0, 0);
    EXPECT_EQ(off.Search(TRUE, CString("9"), 0, TRUE), -1);
}

TEST(GLListCtrl, ColumnClicksToggleAndSkipColumnsWithoutArrow)
{
    ListOnParent f(2);
    for (const char* t : {"β", "α", "γ"})
        f.list.AddRow(t, t);
    f.list.SetDontShowSortArrow(1, TRUE);
    // The click is sent by hand as the WM_NOTIFY that a Windows list sends to its parent, and the
    // list has to get it back from there. The id 1001 and the window handle name the list as the
    // sender.
    NMLISTVIEW click{};
    click.hdr = {f.list.GetSafeHwnd(), 1001, LVN_COLUMNCLICK};
    click.iSubItem = 0;
    f.parent.SendMessage(WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(f.list.GetSortOrder(0), 0);   // the ordered column clicked again turns round
    EXPECT_EQ(Column(f.list, 0), (std::vector<std::string>{"γ", "β", "α"}));
    f.parent.SendMessage(WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Column(f.list, 0), (std::vector<std::string>{"α", "β", "γ"}));
    click.iSubItem = 1;
    f.parent.SendMessage(WM_NOTIFY, 1001, reinterpret_cast<LPARAM>(&click));
    // Column 1 was told to show no arrow, so clicking it does not sort and the order stays with
    // column 0.
    EXPECT_EQ(f.list.GetOrderColumn(), 0);
    // Relative moves stop at the edges.
    f.list.SetFocusedColumn(-1, FALSE);
    EXPECT_EQ(f.list.GetOrderColumn(), 0);
}

// ---- paging frame -----------------------------------------------------------------------------------------

class PagedList : public CGLListCtrl {
public:
    // With three pages the valid numbers are 0, 1 and 2. LoadPage notes each request before it
    // answers, so the tests can also see when no page was asked for.
    int pages = 3;   // pages that exist
    std::vector<unsigned long> loaded;
    BOOL LoadPage(unsigned long page, int, int, int) override
    {
        loaded.push_back(page);
        return page < static_cast<unsigned long>(pages);
    }
};

TEST(GLListCtrl, PagingFindsTheEndAndStaysThere)
{
    tv::test::RecordingParent parent;
    parent.CreateEx(0, u"", u"σελίδες", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr);
    PagedList list;
    list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &parent, 1003);
    list.SetBufferMode(TRUE);
    EXPECT_EQ(list.GridLoadPage(VK_NEXT, 1), 1);
    EXPECT_EQ(list.GridLoadPage(VK_NEXT, 1), 1);
    // The list starts at page 0 and has moved to 1 and 2. The failed load of page 3 tells it where
    // the end is: the page stays 2 and the page count becomes 3.
    EXPECT_EQ(list.GridLoadPage(VK_NEXT, 1), 0);   // page 3 does not exist
    EXPECT_EQ(list.m_nPage, 2);
    EXPECT_EQ(list.m_nPageCount, 3);
    EXPECT_EQ(list.GridLoadPage(VK_NEXT, 1), 1);   // stays on the last good page
    EXPECT_EQ(list.m_nPage, 2);
    list.m_nPage = 0;
    list.loaded.clear();
    // Page Up on page 0 still answers 1, but no load is tried.
    EXPECT_EQ(list.GridLoadPage(VK_PRIOR, 0), 1);
    EXPECT_TRUE(list.loaded.empty());
    // A parent that answers WM_GLL_LOADPAGE with a nonzero value has loaded the page itself, so
    // the list's own LoadPage is not called.
    parent.answers[WM_GLL_LOADPAGE] = 1;
    EXPECT_EQ(list.GridLoadPage(VK_NEXT, 1), 1);
    EXPECT_TRUE(list.loaded.empty());
    list.DestroyWindow();
    parent.DestroyWindow();
}

TEST(GLListCtrl, TotalColumnWidthProposedToTheParent)
{
    // Three definitions of 100 pixels on a 400-pixel list, measured against main windows of
    // different widths: a wider sum is capped by the main window, a narrower one is spread.
    struct Case {
        int mainWidth;
        int columnWidth;
        WPARAM width;
        LPARAM extra;
    };
    // Three columns of 200 make 600, which is proposed as it is. Three of 400 make 1200, which
    // main windows of 1100, 900 and 700 bring down to 975, 900 and 750. Three of 100 leave 100 of
    // the list's 400 pixels free, and the extra is that rest shared by three, 33.
    for (const Case& c : {Case{1100, 200, 600, 0}, Case{1100, 400, 975, 0}, Case{700, 400, 750, 0},
                          Case{900, 400, 900, 0}, Case{900, 100, 400, 33}}) {
        ListOnParent f(3);
        for (int i = 0; i < 3; ++i)
            f.list.m_Columns.SetColWidth(c.columnWidth, i);
        CWnd main;
        main.CreateEx(0, u"", u"Κύριο", WS_OVERLAPPED, 0, 0, c.mainWidth, 500, nullptr, nullptr);
        CRect client;
        main.GetClientRect(&client);
        // The case gives the client width, but CreateEx took it as the outer width. The window is
        // made wider by what its frame uses: if the client came out 16 pixels short, 16 are added.
        main.MoveWindow(0, 0, c.mainWidth + (c.mainWidth - client.Width()), 500);
        CWnd* saved = CTVSession::m_pTVMainWnd;
        CTVSession::m_pTVMainWnd = &main;
        f.parent.log.clear();
        f.list.CalcTotalColWidth();
        // The main window pointer is static and shared with the other tests. It is put back before
        // the checks, because a failing ASSERT leaves the function at once and would leave it
        // pointing at a local window.
        CTVSession::m_pTVMainWnd = saved;
        ASSERT_EQ(f.parent.log.size(), 1u) << c.mainWidth << "/" << c.columnWidth;
        EXPECT_EQ(f.parent.log[0].message, WM_GLL_WIDTHCHNG);
        EXPECT_EQ(f.parent.log[0].wParam, c.width) << c.mainWidth << "/" << c.columnWidth;
        EXPECT_EQ(f.parent.log[0].lParam, c.extra) << c.mainWidth << "/" << c.columnWidth;
        main.DestroyWindow();
    }
    // Without a main window the list's own top-level window is measured, never a null one.
    ListOnParent f(3);
    CWnd* saved = CTVSession::m_pTVMainWnd;
    CTVSession::m_pTVMainWnd = nullptr;
    f.parent.log.clear();
    f.list.CalcTotalColWidth();
    CTVSession::m_pTVMainWnd = saved;
    ASSERT_EQ(f.parent.log.size(), 1u);
    EXPECT_EQ(f.parent.log[0].wParam, 400u);
}

TEST(GLListCtrl, ResizeGrowsTheListOverItsParentOrMovesASmallParent)
{
    ListOnParent f(2);
    CRect parentClient;
    f.parent.GetClientRect(&parentClient);
    CRect parentWindow;
    f.parent.GetWindowRect(&parentWindow);
    // The parent's outer rectangle is turned into its own client coordinates, in which the child
    // list is placed. Left and top become negative if the parent has a frame.
    f.parent.ScreenToClient(&parentWindow);
    f.list.Resize(10, 5);
    CRect list;
    f.list.GetWindowRect(&list);
    f.parent.ScreenToClient(&list);
    EXPECT_EQ(list.left, parentWindow.left);
    EXPECT_EQ(list.top, parentWindow.top);
    // The list takes the parent's outer size, frame included, and the two arguments are added to
    // it: 10 to the width and 5 to the height.
    EXPECT_EQ(list.Width(), parentWindow.Width() + 10);
    EXPECT_EQ(list.Height(), parentWindow.Height() + 5);
    EXPECT_EQ(f.list.m_Columns.GetColWidth(1), LVSCW_AUTOSIZE_USEHEADER);   // the last column fits its header
    EXPECT_EQ(f.list.GetColumnWidth(1), 100);                               // the list column stays

    // A parent no higher than 20 pixels (a strip) is moved instead.
    tv::test::RecordingParent frame;
    frame.CreateEx(0, u"", u"Πλαίσιο", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    CWnd strip;
    // From 30 to 46 the strip is 16 pixels high, under the limit of 20, so Resize(4, 6) shifts it
    // from 20, 30 to 24, 36 and leaves its size alone.
    strip.CreateEx(0, u"", u"", WS_CHILD | WS_VISIBLE, CRect(20, 30, 220, 46), &frame, 1002);
    CGLListCtrl small;
    ASSERT_TRUE(small.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 16), &strip, 1003));
    small.Resize(4, 6);
    CRect moved;
    strip.GetWindowRect(&moved);
    frame.ScreenToClient(&moved);
    EXPECT_EQ(moved.left, 24);
    EXPECT_EQ(moved.top, 36);
    EXPECT_EQ(moved.Width(), 200);
    EXPECT_EQ(moved.Height(), 16);
    // The windows are destroyed from the innermost out, so that each one is closed through its own
    // object before its parent goes.
    small.DestroyWindow();
    strip.DestroyWindow();
    frame.DestroyWindow();
}

TEST(GLListCtrl, RowsAddedInABurstCanBeReachedBeforeTheViewCatchesUp)
{
    // The rows are announced to the view together; every function of the control sees them at once.
    ListOnParent f(2);
    for (int i = 0; i < 500; ++i) {
        CString code;
        code.Format("%05d", i);
        f.list.AddRow(code, "x");
    }
    EXPECT_EQ(f.list.GetItemCount(), 500);
    EXPECT_EQ(f.list.GetItemText(499, 0), CString("00499"));
    f.list.SetItemText(498, 1, u"αλλαγή");
    f.list.SetFocusedItem(499);
    EXPECT_EQ(f.list.GetFocusedItem(), 499);
    CRect rect;
    // The row's rectangle depends on the view's layout, so asking for it right after the burst
    // works only if the waiting rows are announced to the view first.
    EXPECT_TRUE(f.list.GetItemRect(499, &rect, 0));
    CRect client;
    f.list.GetClientRect(&client);
    EXPECT_LE(rect.bottom, client.bottom);   // scrolled into view
    f.list.AddRow("00500", "y");
    // One row is added and one removed, so the count is 500 again. What was row 498 is now 497
    // with its changed text, and the row added last is 499.
    f.list.DeleteItem(0);   // a removal after an append keeps the order
    EXPECT_EQ(f.list.GetItemCount(), 500);
    EXPECT_EQ(f.list.GetItemText(0, 0), CString("00001"));
    EXPECT_EQ(f.list.GetItemText(497, 1), CString("αλλαγή"));
    EXPECT_EQ(f.list.GetItemText(499, 0), CString("00500"));
    QImage image(f.list.GetWidget()->size(), QImage::Format_ARGB32);
    f.list.GetWidget()->render(&image);   // paints with every row known to the view
    EXPECT_EQ(qobject_cast<tv::ListView*>(f.list.GetWidget())->Model()->rowCount(), 500);
}

TEST(GLListCtrl, CallbackRowsAskForTextsUntilOneIsSetAndMoveWhenSorted)
{
    ListOnParent f(2);
    auto* model = qobject_cast<tv::ListView*>(f.list.GetWidget())->Model();
    QString prefix = QStringLiteral("a");
    int asked = 0;
    // The source builds a text from the prefix, the row's own value and the column, such as
    // "a10/1". The prefix is captured by reference, so changing it later shows whether a text is
    // asked for anew or was stored.
    model->SetTextSource([&](int, int column, LPARAM source) {
        ++asked;
        return QStringLiteral("%1%2/%3").arg(prefix).arg(source).arg(column);
    });
    const LPARAM sources[] = {30, 10, 20};
    ASSERT_EQ(0, model->AppendCallbackRows(sources, 3));
    EXPECT_EQ(0, asked);   // nothing is formatted when rows are added
    EXPECT_EQ(3, f.list.GetItemCount());
    EXPECT_EQ(CString("a10/1"), f.list.GetItemText(1, 1));

    // the texts follow their rows through a sort by item data
    for (int row = 0; row < 3; ++row)
        f.list.SetItemData(row, static_cast<DWORD_PTR>(sources[row]));
    // SortItems compares item data and not the source values, which is why the loop above gives
    // each row its source value as data. The rows end up as 10, 20, 30.
    f.list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : a > b ? 1 : 0; }, 0);
    EXPECT_EQ(CString("a10/0"), f.list.GetItemText(0, 0));
    EXPECT_EQ(CString("a30/0"), f.list.GetItemText(2, 0));

    // a text set keeps the row's other texts as they were; the other rows still ask
    f.list.SetItemText(1, 1, u"αλλαγή");
    prefix = QStringLiteral("b");
    EXPECT_EQ(CString("αλλαγή"), f.list.GetItemText(1, 1));
    // Setting column 1 made the row store its texts, so column 0 keeps the "a" it was formatted
    // with. Row 0 still asks and shows the new prefix "b".
    EXPECT_EQ(CString("a20/0"), f.list.GetItemText(1, 0));
    EXPECT_EQ(CString("b10/0"), f.list.GetItemText(0, 0));

    // a new column leaves every row with stored texts in their columns
    f.list.InsertColumn(0, u"Νέα", LVCFMT_LEFT, 50);
    prefix = QStringLiteral("c");
    EXPECT_EQ(CString(), f.list.GetItemText(0, 0));
    // The text kept its "b" after the prefix became "c", so it was stored when the column went in.
    // It was in column 1 and now stands in column 2.
    EXPECT_EQ(CString("b10/1"), f.list.GetItemText(0, 2));
    QImage image(f.list.GetWidget()->size(), QImage::Format_ARGB32);
    f.list.GetWidget()->render(&image);
    // The source refers to local variables that are destroyed before the fixture, so it is taken
    // off while they still exist.
    model->SetTextSource({});
}

// ---- life of the window ------------------------------------------------------------------------------------

TEST(GLListCtrl, AListDestroyedWithItsParentWindowLetsGoOfItsHeader)
{
    // An application's view owns its list object and destroys the window of its frame first: the
    // list's window goes with its parent's, and the object is destroyed afterwards.
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<CGLListCtrl>()> make;
    };
    // The three kinds share the base class's header, so each must let go of it in the same way;
    // the factories give every case a new object.
    const Case cases[] = {
        {"report list", [] { return std::make_unique<CGLListCtrl>(); }},
        {"database list", [] { return std::make_unique<CADOListCtrl>(); }},
        {"editable list", [] { return std::make_unique<CXListCtrl>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto parent = std::make_unique<CWnd>();
        ASSERT_TRUE(parent->CreateEx(0, u"", u"Είδη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        std::unique_ptr<CGLListCtrl> list = c.make();
        ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), parent.get(), 1001));
        list->OnInit(TRUE, FALSE, FALSE);
        list->InsertColumnEx(0, CString("Κωδικός"), LVCFMT_LEFT, 80);
        list->AddRow("ΑΣΠ01");
        // Makes sure that the header has a window at this point; without this the null handle
        // expected after the parent is gone would prove nothing.
        ASSERT_NE(list->m_HeaderCtrl.GetSafeHwnd(), nullptr);

        parent->DestroyWindow();
        // the widgets go when the event loop next runs, as in an application
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(list->GetSafeHwnd(), nullptr);
        // The header object is a member of the list and outlives its window. A handle left in it
        // would lead later calls, such as the SetSortImage below, to a window that no longer
        // exists.
        EXPECT_EQ(list->m_HeaderCtrl.GetSafeHwnd(), nullptr) << "the header went with the window";
        list->m_HeaderCtrl.SetSortImage(0, 1);   // nothing left to repaint
        list.reset();
        parent.reset();
    }
}
