// Thread hooks and the message box's window as the CBT hooks see it.
#include "platform/mfc/Hooks.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string g_trace;
HHOOK g_first = nullptr;
HHOOK g_second = nullptr;

LRESULT FirstHook(int code, WPARAM wParam, LPARAM lParam)
{
    g_trace += "1:" + std::to_string(code) + " ";
    return CallNextHookEx(g_first, code, wParam, lParam);
}

// Removes itself on its first call and still passes the event on.
LRESULT SecondHook(int code, WPARAM wParam, LPARAM lParam)
{
    g_trace += "2:" + std::to_string(code) + " ";
    UnhookWindowsHookEx(g_second);
    return CallNextHookEx(g_second, code, wParam, lParam) + 100;
}

TEST(Hooks, NewestFirstPassOnAndRemoveThemselves)
{
    g_trace.clear();
    g_first = SetWindowsHookEx(WH_CBT, &FirstHook, nullptr, GetCurrentThreadId());
    g_second = SetWindowsHookEx(WH_CBT, &SecondHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(g_first && g_second);
    EXPECT_EQ(100, tv::CallHooks(WH_CBT, HCBT_ACTIVATE, 0, 0));
    EXPECT_EQ(0, tv::CallHooks(WH_CBT, HCBT_SETFOCUS, 0, 0));
    EXPECT_EQ("2:5 1:5 1:9 ", g_trace);
    EXPECT_FALSE(UnhookWindowsHookEx(g_second));
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    EXPECT_FALSE(tv::HasHooks(WH_CBT));
}

TEST(Hooks, GlobalAndOtherKindsAreRefused)
{
    EXPECT_EQ(nullptr, SetWindowsHookEx(WH_CBT, &FirstHook, nullptr, 0));
    EXPECT_EQ(nullptr, SetWindowsHookEx(WH_CBT, nullptr, nullptr, GetCurrentThreadId()));
    EXPECT_EQ(nullptr, SetWindowsHookEx(2 /* WH_KEYBOARD */, &FirstHook, nullptr, GetCurrentThreadId()));
}

HHOOK g_renamer = nullptr;

LRESULT RenamingHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        SetWindowText(box, u"Νέος τίτλος");
        SetWindowText(GetDlgItem(box, IDNO), u"Όχι τώρα");
        EXPECT_EQ(nullptr, GetDlgItem(box, IDOK));
        char16_t prompt[64] = {};
        GetWindowText(GetDlgItem(box, 0xFFFF), prompt, 64);
        EXPECT_EQ(std::u16string(u"Ερώτηση"), std::u16string(prompt));
    }
    return CallNextHookEx(g_renamer, code, wParam, lParam);
}

TEST(Hooks, TextsSetOnTheActivatedBoxAreTheOnesShown)
{
    tv::MessageBoxRequest shown;
    tv::SetMessageBoxResponder([&](const tv::MessageBoxRequest& req) {
        shown = req;
        return IDYES;
    });
    g_renamer = SetWindowsHookEx(WH_CBT, &RenamingHook, nullptr, GetCurrentThreadId());
    EXPECT_EQ(IDYES, tv::ShowMessageBox(nullptr, CString("Ερώτηση"), CString("Τίτλος"), MB_YESNO));
    UnhookWindowsHookEx(g_renamer);
    tv::SetMessageBoxResponder({});
    EXPECT_EQ(CString("Νέος τίτλος"), shown.caption);
    const std::vector<std::pair<int, CString>> buttons{{IDYES, tv::MessageBoxButtonText(IDYES)},
                                                       {IDNO, CString("Όχι τώρα")}};
    EXPECT_EQ(buttons, shown.buttons);
}

} // namespace
