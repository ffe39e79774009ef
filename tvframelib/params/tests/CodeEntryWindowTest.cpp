// The code-entry field's own window: its frame, the "..." button following the window's
// enabled state, and a close request handed on to the form.
#include "tvframelib/params/GetPrmEditCtrl.h"

#include <gtest/gtest.h>

namespace {

class Form : public CWnd {
public:
    int closes = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE) {
            ++closes;
            return 0; // the form stays open: only the field goes
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(CodeEntryWindow, FrameButtonAndClose)
{
    Form form;
    form.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr);
    CGetPrmEditCtrl field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 10, 200, 32), &form, 101));

    // The border style gives way to a client edge; the field is a tool window with a button.
    EXPECT_EQ(field.GetStyle() & WS_BORDER, 0u);
    EXPECT_EQ(field.GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW), DWORD(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW));
    EXPECT_TRUE(field.HasBrowseButton());

    // The button goes and comes back with the window's state, whoever changes it.
    field.CWnd::EnableWindow(FALSE);
    EXPECT_FALSE(field.HasBrowseButton());
    field.EnableWindow(TRUE);
    EXPECT_TRUE(field.HasBrowseButton());

    // A close request reaches the form once, and the field's window is gone.
    field.SendMessage(WM_CLOSE);
    EXPECT_EQ(form.closes, 1);
    EXPECT_EQ(field.GetSafeHwnd(), nullptr);
    EXPECT_NE(form.GetSafeHwnd(), nullptr);
    form.DestroyWindow();
}

} // namespace
