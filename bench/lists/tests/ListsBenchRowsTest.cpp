// The report-list bench's rows: the codes of a full-size run stay in range and never repeat, and
// the bench's fill, run at a small size, stores every row and sorts them with their names.
#include "bench/lists/ListsBenchRows.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

using tv::bench::kListRows;

TEST(ListsBenchRows, CodesOfAFullSizeRunArePermutedAndInRange)
{
    std::vector<bool> seen(static_cast<size_t>(kListRows));
    for (qint64 row = 0; row < kListRows; ++row) {
        const qint64 code = tv::bench::ListCode(row, kListRows);
        ASSERT_GE(code, 0) << row;
        ASSERT_LT(code, kListRows) << row;
        ASSERT_FALSE(seen[static_cast<size_t>(code)]) << row;
        seen[static_cast<size_t>(code)] = true;
    }
    EXPECT_EQ(tv::bench::ListCell(kListRows - 1, 0), QStringLiteral("3792081"));
}

TEST(ListsBenchRows, FillAtASmallSizeStoresEveryRowAndSortsIt)
{
    constexpr int kRows = 3000;
    CWnd parent;
    parent.CreateEx(0, u"", u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 820, 620, nullptr, nullptr);
    CGLListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 800, 600), &parent, 1001);
    list.OnInit(TRUE, FALSE, FALSE);
    for (int c = 0; c < 2; ++c)
        list.InsertColumnEx(c, CString("Στήλη"), LVCFMT_LEFT, 150);
    tv::bench::FillList(list, kRows);
    ASSERT_EQ(list.GetItemCount(), kRows);

    for (const BOOL toggle : {FALSE, TRUE}) {
        list.SetOrderColumn(0, toggle);
        const bool ascending = list.GetItemText(0, 0) < list.GetItemText(kRows - 1, 0);
        EXPECT_EQ(ascending, !toggle);
        for (int row = 0; row < kRows; ++row) {
            const QString name = list.GetItemText(row, 1);
            const qint64 source = name.mid(name.indexOf(u' ') + 1).toLongLong();
            // Every code once, in order, still beside the name of its own row.
            ASSERT_EQ(list.GetItemText(row, 0), CString(tv::bench::ListCell(source, 0, kRows))) << row;
            ASSERT_EQ(list.GetItemText(row, 0), CString(QString::number(2800000 + (ascending ? row : kRows - 1 - row)))) << row;
        }
    }
    list.DestroyWindow();
    parent.DestroyWindow();

    std::vector<std::pair<QString, QString>> plain;
    tv::bench::FillPlain(plain, kRows);
    ASSERT_EQ(plain.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(plain[7], std::make_pair(tv::bench::ListCell(7, 0, kRows), QStringLiteral("ΕΙΔΟΣ 7")));
}
