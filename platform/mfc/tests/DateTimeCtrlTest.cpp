// The date-time picker's "no date" state: the check box of a DTS_SHOWNONE control.
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QWidget>

#include <vector>

namespace {

class Parent : public CWnd {
public:
    struct Notice {
        UINT code;
        DWORD flags;
        WORD day;
    };
    std::vector<Notice> notices;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
            if (nm->nmhdr.code == DTN_DATETIMECHANGE)
                notices.push_back({nm->nmhdr.code, nm->dwFlags, nm->st.wDay});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct Window {
    explicit Window(DWORD style)
    {
        EXPECT_TRUE(top.CreateEx(0, u"", u"Date", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
        EXPECT_TRUE(date.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, CRect(10, 10, 160, 30), &top, 1040));
    }
    ~Window() { top.DestroyWindow(); }
    QCheckBox* Check() const { return date.GetWidget()->findChild<QCheckBox*>(); }
    Parent top;
    CDateTimeCtrl date;
};

TEST(DateTimeCtrl, ShowNoneCheckBoxGivesNoDate)
{
    Window w(DTS_SHOWNONE);
    ASSERT_NE(w.Check(), nullptr);
    SYSTEMTIME day = {2026, 12, 2, 15, 10, 30, 0, 0};
    ASSERT_TRUE(w.date.SetTime(&day));
    SYSTEMTIME read = {};
    EXPECT_EQ(w.date.GetTime(&read), GDT_VALID);
    EXPECT_EQ(read.wDay, 15);

    // the program clears the date: no notice, GDT_NONE
    EXPECT_TRUE(w.date.SetTime(nullptr));
    EXPECT_FALSE(w.Check()->isChecked());
    EXPECT_EQ(w.date.GetTime(&read), GDT_NONE);
    EXPECT_TRUE(w.top.notices.empty());

    // the user ticks the box: the date comes back and the parent hears of it
    w.Check()->click();
    EXPECT_EQ(w.date.GetTime(&read), GDT_VALID);
    ASSERT_EQ(w.top.notices.size(), 1u);
    EXPECT_EQ(w.top.notices[0].flags, GDT_VALID);
    EXPECT_EQ(w.top.notices[0].day, 15);

    // and clears it again
    w.Check()->click();
    ASSERT_EQ(w.top.notices.size(), 2u);
    EXPECT_EQ(w.top.notices[1].flags, GDT_NONE);

    // a date set by the program ticks the box again
    EXPECT_TRUE(w.date.SetTime(&day));
    EXPECT_TRUE(w.Check()->isChecked());
    EXPECT_EQ(w.date.GetTime(&read), GDT_VALID);
}

TEST(DateTimeCtrl, WithoutShowNoneThereIsAlwaysADate)
{
    Window w(0);
    EXPECT_EQ(w.Check(), nullptr);
    EXPECT_FALSE(w.date.SetTime(nullptr));
    SYSTEMTIME read = {};
    EXPECT_EQ(w.date.GetTime(&read), GDT_VALID);
}

} // namespace
