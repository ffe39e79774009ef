// The list view's header window: the header messages it answers and its place above the rows.
#include "platform/mfc/Controls.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtGui/QMouseEvent>
#include <gtest/gtest.h>

#include <string>

namespace {

// A shown window with a report list of three columns, 80, 100 and 60 pixels wide.
struct HeaderOnList {
    CWnd parent;
    CListCtrl list;

    HeaderOnList()
    {
        parent.CreateEx(0, u"", u"Κεφαλίδα", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 220, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 360, 180), &parent, 1001);
        list.InsertColumn(0, u"Κωδικός", LVCFMT_LEFT, 80);
        list.InsertColumn(1, u"Περιγραφή", LVCFMT_CENTER, 100);
        list.InsertColumn(2, u"Τιμή", LVCFMT_RIGHT, 60);
        list.InsertItem(0, u"2804501");
        QApplication::processEvents();
    }
    ~HeaderOnList()
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    int HeaderHeight() const
    {
        CRect client;
        list.GetHeaderCtrl()->GetClientRect(&client);
        return client.Height();
    }
    // The first row's top less the header's bottom, both in the list's coordinates.
    int RowGap() const
    {
        CRect row;
        list.GetItemRect(0, &row, 0);
        CRect header;
        list.GetHeaderCtrl()->GetWindowRect(&header);
        list.ScreenToClient(&header);
        return row.top - header.bottom;
    }
};

// A header that lays itself out 50 pixels high.
class TallHeader : public CHeaderCtrl {
protected:
    LRESULT OnLayout(WPARAM, LPARAM lParam)
    {
        const LRESULT result = Default();
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        layout->pwpos->cy = 50;
        layout->prc->top = layout->pwpos->y + 50;
        return result;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TallHeader, CHeaderCtrl)
    ON_MESSAGE(HDM_LAYOUT, OnLayout)
END_MESSAGE_MAP()

// Records the column clicks the list reports.
class ClickParent : public CWnd {
public:
    std::vector<int> clicked;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_COLUMNCLICK)
            clicked.push_back(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(HeaderCtrl, TheListsHeaderIsItsChildWindowAndAnswersForItsItems)
{
    HeaderOnList f;
    const HWND h = reinterpret_cast<HWND>(f.list.SendMessage(LVM_GETHEADER));
    ASSERT_NE(h, nullptr);
    CHeaderCtrl* header = f.list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetSafeHwnd(), h);
    EXPECT_EQ(::GetParent(h), f.list.GetSafeHwnd());
    EXPECT_EQ(::GetDlgCtrlID(h), 0);
    EXPECT_EQ(::SendMessage(h, HDM_GETITEMCOUNT, 0, 0), 3);

    const struct {
        const char16_t* text;
        int width;
        int format;
    } items[] = {{u"Κωδικός", 80, HDF_LEFT}, {u"Περιγραφή", 100, HDF_CENTER}, {u"Τιμή", 60, HDF_RIGHT}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TCHAR text[32] = {};
        HDITEM item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_ORDER;
        item.pszText = text;
        item.cchTextMax = 32;
        item.lParam = -1;
        ASSERT_TRUE(header->GetItem(i, &item));
        EXPECT_EQ(std::u16string(text), std::u16string(items[i].text));
        EXPECT_EQ(item.cxy, items[i].width);
        EXPECT_EQ(item.fmt, items[i].format | HDF_STRING);
        EXPECT_EQ(item.lParam, 0);
        EXPECT_EQ(item.iOrder, i);
    }
    // A short buffer takes what fits and its end; an item out of range is refused.
    TCHAR shortText[4] = {u'x', u'x', u'x', u'x'};
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = shortText;
    item.cchTextMax = 4;
    ASSERT_TRUE(header->GetItem(0, &item));
    EXPECT_EQ(std::u16string(shortText), u"Κωδ");
    EXPECT_FALSE(header->GetItem(3, &item));
    EXPECT_FALSE(header->GetItem(-1, &item));

    // Setting an item sets the list's column: caption, width, format; the value stays with it.
    HDITEM set{};
    set.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
    TCHAR caption[] = u"Τιμή λιανικής";
    set.pszText = caption;
    set.cxy = 90;
    set.fmt = HDF_CENTER | HDF_STRING;
    set.lParam = 77;
    ASSERT_TRUE(header->SetItem(2, &set));
    EXPECT_FALSE(header->SetItem(5, &set));
    TCHAR listText[32] = {};
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = listText;
    column.cchTextMax = 32;
    ASSERT_TRUE(f.list.GetColumn(2, &column));
    EXPECT_EQ(std::u16string(listText), u"Τιμή λιανικής");
    EXPECT_EQ(column.cx, 90);
    EXPECT_EQ(column.fmt, LVCFMT_CENTER);
    HDITEM value{};
    value.mask = HDI_LPARAM;
    ASSERT_TRUE(header->GetItem(2, &value));
    EXPECT_EQ(value.lParam, 77);
    // Inserting a column moves the items and their values along.
    f.list.InsertColumn(0, u"Α/Α", LVCFMT_LEFT, 30);
    EXPECT_EQ(header->GetItemCount(), 4);
    ASSERT_TRUE(header->GetItem(3, &value));
    EXPECT_EQ(value.lParam, 77);
}

TEST(HeaderCtrl, ItemRectanglesAndHitTestsFollowTheColumns)
{
    HeaderOnList f;
    CHeaderCtrl* header = f.list.GetHeaderCtrl();
    const int h = f.HeaderHeight();
    ASSERT_GT(h, 0);
    const RECT expected[] = {{0, 0, 80, h}, {80, 0, 180, h}, {180, 0, 240, h}};
    for (int i = 0; i < 3; ++i) {
        CRect rect;
        ASSERT_TRUE(header->GetItemRect(i, &rect));
        EXPECT_EQ(rect, CRect(expected[i])) << i;
    }
    CRect rect;
    EXPECT_FALSE(header->GetItemRect(3, &rect));

    CRect client;
    header->GetClientRect(&client);
    const int y = h / 2;
    const struct {
        POINT at;
        UINT flags;
        int item;
    } cases[] = {
        {{40, y}, HHT_ONHEADER, 0},
        {{130, y}, HHT_ONHEADER, 1},
        {{80, y}, HHT_ONDIVIDER, 0},          // the divider belongs to the item on its left
        {{79, y}, HHT_ONDIVIDER, 0},
        {{181, y}, HHT_ONDIVIDER, 1},
        {{240, y}, HHT_ONDIVIDER, 2},         // the last item's divider still resizes it
        {{300, y}, HHT_NOWHERE, -1},          // beyond the last item
        {{-5, y}, HHT_TOLEFT, -1},
        {{client.right + 3, y}, HHT_TORIGHT, -1},
        {{40, -2}, HHT_ABOVE, -1},
        {{40, h + 2}, HHT_BELOW, -1},
        {{-5, -2}, HHT_TOLEFT | HHT_ABOVE, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        HDHITTESTINFO hit{};
        hit.pt = c.at;
        EXPECT_EQ(header->HitTest(&hit), c.item);
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(hit.iItem, c.item);
    }
    // A column of no width: its divider, right of the place, opens it.
    f.list.SetColumnWidth(1, 0);
    HDHITTESTINFO hit{};
    hit.pt = {81, y};
    EXPECT_EQ(header->HitTest(&hit), 1);
    EXPECT_EQ(hit.flags, HHT_ONDIVOPEN);
    hit.pt = {79, y};
    EXPECT_EQ(header->HitTest(&hit), 0);
    EXPECT_EQ(hit.flags, HHT_ONDIVIDER);
}

TEST(HeaderCtrl, LayoutPlacesTheHeaderAndTheRowsStartBelowIt)
{
    HeaderOnList f;
    const int h = f.HeaderHeight();
    RECT area{10, 20, 310, 220};
    WINDOWPOS place{};
    HDLAYOUT layout{&area, &place};
    ASSERT_TRUE(f.list.GetHeaderCtrl()->Layout(&layout));
    EXPECT_EQ(place.hwnd, f.list.GetHeaderCtrl()->GetSafeHwnd());
    EXPECT_EQ(place.x, 10);
    EXPECT_EQ(place.y, 20);
    EXPECT_EQ(place.cx, 300);
    EXPECT_EQ(place.cy, h);
    EXPECT_EQ(area.top, 20 + h);
    EXPECT_EQ(area.bottom, 220);
    EXPECT_EQ(f.RowGap(), 0);

    // A header that answers the layout otherwise moves the rows.
    TallHeader tall;
    ASSERT_TRUE(tall.SubclassWindow(f.list.GetHeaderCtrl()->GetSafeHwnd()));
    EXPECT_EQ(f.list.GetHeaderCtrl(), &tall);
    f.list.MoveWindow(0, 0, 360, 181);
    QApplication::processEvents();
    EXPECT_EQ(f.HeaderHeight(), 50);
    EXPECT_EQ(f.RowGap(), 0);
    tall.UnsubclassWindow();
}

TEST(HeaderCtrl, AClickOnACaptionIsTheListsColumnClick)
{
    ClickParent parent;
    parent.CreateEx(0, u"", u"Κεφαλίδα", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 220, nullptr, nullptr);
    CListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 360, 180), &parent, 1001);
    list.InsertColumn(0, u"Κωδικός", LVCFMT_LEFT, 80);
    list.InsertColumn(1, u"Περιγραφή", LVCFMT_LEFT, 100);
    QApplication::processEvents();
    auto* header = qobject_cast<QHeaderView*>(list.GetHeaderCtrl()->GetWidget());
    ASSERT_NE(header, nullptr);
    QWidget* target = header->viewport();
    const QPoint at(130, header->height() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    EXPECT_EQ(parent.clicked, std::vector<int>{1});
    list.DestroyWindow();
    parent.DestroyWindow();
}
