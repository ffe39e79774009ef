// The IP address control: its text, its fields and the blank control.
#include "platform/mfc/IPAddressCtrl.h"

#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Window {
    Window()
    {
        EXPECT_TRUE(top.CreateEx(0, u"", u"IP", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
        EXPECT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 160, 30), &top, 1013));
    }
    ~Window() { top.DestroyWindow(); }
    CWnd top;
    CIPAddressCtrl ip;
};

TEST(IPAddressCtrl, TextAndFields)
{
    struct Case {
        const char* set;
        const char* text;   // as the control gives it
        int filled;         // fields that are not blank
        DWORD address;
    } cases[] = {
        {"192.168.1.20", "192.168.1.20", 4, MAKEIPADDRESS(192, 168, 1, 20)},
        {"", "0.0.0.0", 0, 0},
        {"10.0", "10.0.0.0", 2, MAKEIPADDRESS(10, 0, 0, 0)},
        {"300.1.2.3", "255.1.2.3", 4, MAKEIPADDRESS(255, 1, 2, 3)},
        {"a.b.c.d", "0.0.0.0", 0, 0},
    };
    Window w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        w.ip.SetWindowText(CString(c.set));
        CString text;
        w.ip.GetWindowText(text);
        EXPECT_EQ(text, CString(c.text));
        DWORD address = 1;
        EXPECT_EQ(w.ip.GetAddress(address), c.filled);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(w.ip.IsBlank(), c.filled == 0);
    }
}

TEST(IPAddressCtrl, AddressesSetAndClearedByTheProgram)
{
    Window w;
    w.ip.SetAddress(127, 0, 0, 1);
    CString text;
    w.ip.GetWindowText(text);
    EXPECT_EQ(text, CString("127.0.0.1"));
    BYTE a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(w.ip.GetAddress(a, b, c, d), 4);
    EXPECT_EQ((std::array<int, 4>{a, b, c, d}), (std::array<int, 4>{127, 0, 0, 1}));
    w.ip.ClearAddress();
    EXPECT_TRUE(w.ip.IsBlank());
    w.ip.GetWindowText(text);
    EXPECT_EQ(text, CString("0.0.0.0"));
}

} // namespace
