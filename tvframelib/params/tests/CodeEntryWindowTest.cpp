// The code-entry field's own window: its frame, the "..." button following the window's
// enabled state and where it sits, a close request handed on to the form, and the edit notices
// the field sends on request.
#include "tvframelib/params/GetPrmEditCtrl.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class Form : public CWnd {
public:
    int closes = 0;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            commands.emplace_back(wParam, lParam);
            return 7;
        }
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

    // The button sits inside the field at its right end; without the button there is no
    // rectangle. The button goes and comes back with the window's state, whoever changes it.
    CRect client;
    field.GetClientRect(&client);
    const CRect button = field.GetButtonRect();
    EXPECT_FALSE(button.IsRectEmpty());
    EXPECT_GT(button.left, client.Width() / 2);
    EXPECT_LE(button.right, client.right);
    EXPECT_GE(button.top, client.top);
    EXPECT_LE(button.bottom, client.bottom);
    field.CWnd::EnableWindow(FALSE);
    EXPECT_FALSE(field.HasBrowseButton());
    EXPECT_TRUE(field.GetButtonRect().IsRectEmpty());
    field.EnableWindow(TRUE);
    EXPECT_TRUE(field.HasBrowseButton());
    EXPECT_EQ(field.GetButtonRect(), button);

    // The edit notices go to the form as the edit's own WM_COMMAND (code high, id low, the
    // field's window), and the form's answer comes back; a hidden field sends none.
    EXPECT_EQ(field.OnEnSetFocus(), 7);
    EXPECT_EQ(field.OnEnChange(), 7);
    EXPECT_EQ(field.OnEnUpdate(), 7);
    const LPARAM window = reinterpret_cast<LPARAM>(field.GetSafeHwnd());
    auto notice = [window](UINT code) { return std::make_pair(static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(101, code))), window); };
    EXPECT_EQ(form.commands, (std::vector<std::pair<WPARAM, LPARAM>>{notice(EN_SETFOCUS), notice(EN_CHANGE), notice(EN_UPDATE)}));
    field.ShowWindow(SW_HIDE);
    EXPECT_EQ(field.OnEnChange(), 0);
    EXPECT_EQ(form.commands.size(), 3u);
    field.ShowWindow(SW_SHOW);

    // A close request reaches the form once, and the field's window is gone.
    field.SendMessage(WM_CLOSE);
    EXPECT_EQ(form.closes, 1);
    EXPECT_EQ(field.GetSafeHwnd(), nullptr);
    EXPECT_NE(form.GetSafeHwnd(), nullptr);
    form.DestroyWindow();
}

} // namespace
