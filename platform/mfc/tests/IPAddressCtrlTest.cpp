// The IP address control: its text, its fields and the blank control.
#include "platform/mfc/IPAddressCtrl.h"

#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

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

TEST(IPAddressCtrl, FourCentredFieldsOfEqualWidthWithTheDotsBetweenThem)
{
    Window w;
    w.top.ShowWindow(SW_SHOW);
    w.ip.SetWindowText(CString("192.168.1.20"));
    QWidget* box = w.ip.GetWidget();
    ASSERT_NE(box, nullptr);
    const auto fields = box->findChildren<QLineEdit*>();
    const auto dots = box->findChildren<QLabel*>();
    ASSERT_EQ(fields.size(), 4);
    ASSERT_EQ(dots.size(), 3);
    const char* texts[] = {"192", "168", "1", "20"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fields[i]->text(), QString::fromLatin1(texts[i]));
        EXPECT_TRUE(fields[i]->alignment() & Qt::AlignHCenter);
        EXPECT_LE(std::abs(fields[i]->width() - fields[0]->width()), 1);
        if (i < 3) {
            EXPECT_EQ(dots[i]->text(), QStringLiteral("."));
            EXPECT_LE(fields[i]->geometry().right(), dots[i]->geometry().left());
            EXPECT_LE(dots[i]->geometry().right(), fields[i + 1]->geometry().left());
        }
    }
}

TEST(IPAddressCtrl, TypingMovesOnAtADotOrAThirdDigitAndNotifiesTheParent)
{
    struct Parent : CWnd {
        int changes = 0;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
        {
            if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == 1013)
                ++changes;
            return CWnd::OnCommand(wParam, lParam);
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, u"", u"IP", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
    CIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 160, 30), &parent, 1013));
    parent.ShowWindow(SW_SHOW);
    ip.SetFocus();
    QApplication::processEvents();
    // "1", "0", "." closes the first field; "255" fills the second and moves on by itself.
    for (const QChar c : QStringLiteral("10.2554.3")) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "the control has no focus";
        const int key = c == u'.' ? Qt::Key_Period : Qt::Key_0 + c.digitValue();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focused, &press);
    }
    CString text;
    ip.GetWindowText(text);
    EXPECT_EQ(text, CString("10.255.4.3"));
    EXPECT_EQ(parent.changes, 7) << "one notice per digit typed";
    parent.DestroyWindow();
}

} // namespace
