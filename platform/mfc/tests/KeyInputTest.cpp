// Synthesised keys: posted to the focus window as a keyboard driver would, and taken by a
// popup menu's loop when the menu starts tracking before they were handled.
#include "platform/mfc/Hooks.h"
#include "platform/mfc/KeyInput.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class KeyWindow : public CWnd {
public:
    std::vector<std::string> keys;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN || message == WM_KEYUP) {
            char text[64];
            std::snprintf(text, sizeof text, "%s %02X %08lX", message == WM_KEYDOWN ? "down" : "up",
                          static_cast<unsigned>(wParam), static_cast<unsigned long>(lParam));
            keys.emplace_back(text);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

std::vector<std::string> g_menuKeys;

LRESULT MenuFilter(int code, WPARAM, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_MENU && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP))
        g_menuKeys.push_back((msg->message == WM_KEYDOWN ? "down " : "up ") + std::to_string(msg->wParam));
    return 0;
}

TEST(KeyInput, KeysArePostedToTheFocusWindowWithTheDriversLParam)
{
    KeyWindow window;
    window.CreateEx(0, u"", u"Πλήκτρα", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 80, nullptr, nullptr);
    window.SetFocus();

    keybd_event(VK_DOWN, 0x50, 0, 0);
    keybd_event(VK_DOWN, 0x50, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(window.keys.empty()) << "posted, not sent";
    Pump();
    EXPECT_EQ(window.keys, (std::vector<std::string>{"down 28 00500001", "up 28 C0500001"}));

    window.keys.clear();
    INPUT inputs[3];
    inputs[0].ki.wVk = VK_RETURN;
    inputs[0].ki.wScan = 0x1C;
    inputs[1].ki.wVk = VK_RETURN;
    inputs[1].ki.wScan = 0x1C;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY;
    inputs[2].type = INPUT_MOUSE;
    EXPECT_EQ(SendInput(3, inputs, sizeof(INPUT)), 2u) << "the mouse entry is not inserted";
    EXPECT_EQ(SendInput(1, inputs, sizeof(INPUT) - 1), 0u);
    EXPECT_EQ(SendInput(1, nullptr, sizeof(INPUT)), 0u);
    Pump();
    EXPECT_EQ(window.keys, (std::vector<std::string>{"down 0D 001C0001", "up 0D C11C0001"}));
    window.DestroyWindow();
}

TEST(KeyInput, AMenuThatStartsTrackingTakesTheWaitingKeys)
{
    KeyWindow window;
    window.CreateEx(0, u"", u"Μενού", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 80, nullptr, nullptr);
    window.SetFocus();
    g_menuKeys.clear();
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &MenuFilter, nullptr, GetCurrentThreadId());
    tv::SetPopupMenuResponder([](CMenu*) { return 0u; });

    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 100, CString("&1 Πρώτο"));
    keybd_event(VK_DOWN, 0x50, 0, 0);
    keybd_event(VK_DOWN, 0x50, KEYEVENTF_KEYUP, 0);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, &window);
    Pump();

    EXPECT_EQ(g_menuKeys, (std::vector<std::string>{"down 40", "up 40"}));
    EXPECT_TRUE(window.keys.empty()) << "the Down never reached the window";
    tv::SetPopupMenuResponder(nullptr);
    UnhookWindowsHookEx(hook);
    menu.DestroyMenu();
    window.DestroyWindow();
}

} // namespace
