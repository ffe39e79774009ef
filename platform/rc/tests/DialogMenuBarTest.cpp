// The menu bar of a dialog whose template names a menu: what it shows, where it sits, and the
// commands its items send.
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/MenuBar.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiHelpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr UINT IDD_WITH_MENU = 150;
constexpr UINT IDD_WITHOUT_MENU = 151;
constexpr int IDC_NAME = 1000;

// Records the menu commands (those of no control) that reach the dialog's WindowProc.
class OrderDialog : public CDialog {
public:
    explicit OrderDialog(UINT id) : CDialog(id) {}
    std::vector<UINT> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && lParam == 0)
            commands.push_back(LOWORD(wParam));
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

class DialogMenuBar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("TV_TEST_DATA"))).filePath(QStringLiteral("menubar.rc"));
        ASSERT_TRUE(tv::test::LoadResourceScript(path, &error)) << error.toStdString();
    }
};

CRect ScreenRectIn(CWnd* dialog, int id)
{
    CRect r;
    dialog->GetDlgItem(id)->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    return r;
}

TEST_F(DialogMenuBar, TheBarShowsTheMenuAndTheClientAreaKeepsTheTemplatesSize)
{
    OrderDialog with(IDD_WITH_MENU);
    OrderDialog without(IDD_WITHOUT_MENU);
    ASSERT_TRUE(with.Create(IDD_WITH_MENU));
    ASSERT_TRUE(without.Create(IDD_WITHOUT_MENU));

    // The top-level items of the resource, in its order, with their mnemonics.
    const std::vector<tv::MenuBarItem> items = tv::MenuBarItems(&with);
    ASSERT_EQ(items.size(), 4u);
    const char* texts[] = {"&Soup", "S&alad", "&Entree", "&Dessert"};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, QString::fromUtf8(texts[i]));
        EXPECT_EQ(items[i].popup, i == 2) << i;
        EXPECT_TRUE(items[i].enabled) << i;
        EXPECT_EQ(items[i].rect.top(), 0) << "one row: " << i;
        if (i > 0) {
            EXPECT_EQ(items[i].rect.left(), items[i - 1].rect.right() + 1) << i;
        }
    }
    // The twin without a MENU line has no bar, and its window is its client area.
    EXPECT_EQ(tv::MenuBarOf(&without), nullptr);
    EXPECT_TRUE(tv::MenuBarItems(&without).empty());

    // The client area is the template's, as in the twin; the window is higher by the bar, and
    // the controls sit at the same client positions, below the bar.
    CRect client;
    CRect twinClient;
    with.GetClientRect(&client);
    without.GetClientRect(&twinClient);
    EXPECT_EQ(client, twinClient);
    QWidget* bar = tv::MenuBarOf(&with);
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->height(), GetSystemMetrics(SM_CYMENU));
    CRect window;
    CRect twinWindow;
    with.GetWindowRect(&window);
    without.GetWindowRect(&twinWindow);
    EXPECT_EQ(window.Width(), twinWindow.Width());
    EXPECT_EQ(window.Height(), twinWindow.Height() + bar->height());
    EXPECT_EQ(twinWindow.Height(), twinClient.Height());
    for (int id : {1001, IDC_NAME, IDOK})
        EXPECT_EQ(ScreenRectIn(&with, id), ScreenRectIn(&without, id)) << id;
    CPoint origin(0, 0);
    with.ClientToScreen(&origin);
    EXPECT_EQ(origin.y, bar->mapToGlobal(QPoint(0, 0)).y() + bar->height());

    // The window sized again, before it shows: the client area takes the change at once.
    with.SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + 30, SWP_NOMOVE | SWP_NOZORDER);
    with.GetClientRect(&client);
    EXPECT_EQ(client.Height(), twinClient.Height() + 30);

    // A grey item shows grey as soon as the menu says so.
    with.GetMenu()->EnableMenuItem(101, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_FALSE(tv::MenuBarItems(&with)[1].enabled);
    with.DestroyWindow();
    without.DestroyWindow();
}

TEST_F(DialogMenuBar, AnItemChosenOnTheBarComesToTheDialogAsItsCommand)
{
    struct Case {
        const char* what;
        int clickAt;                 // the bar item clicked, -1: none
        char16_t altKey;             // the character typed with Alt, 0: none
        UINT answer;                 // the pop-up's answer
        int greyed;                  // the bar item greyed first, -1: none
        std::vector<UINT> commands;  // what reaches WindowProc
    } cases[] = {
        {"click on a command of the bar", 1, 0, 0, -1, {101}},
        {"click on the pop-up, an item chosen", 2, 0, 201, -1, {201}},
        {"Alt with a command's mnemonic", -1, u'a', 0, -1, {101}},
        {"Alt with the pop-up's mnemonic", -1, u'e', 200, -1, {200}},
        {"click on a greyed command", 0, 0, 0, 0, {}},
        {"Alt with a greyed command's mnemonic", -1, u's', 0, 0, {}},
        {"click on a greyed pop-up", 2, 0, 201, 2, {}},
    };
    for (const Case& c : cases) {
        OrderDialog dlg(IDD_WITH_MENU);
        ASSERT_TRUE(dlg.Create(IDD_WITH_MENU));
        dlg.ShowWindow(SW_SHOW);
        dlg.GetWidget()->activateWindow();
        dlg.GetDlgItem(IDC_NAME)->SetFocus();
        if (c.greyed >= 0)
            dlg.GetMenu()->EnableMenuItem(static_cast<UINT>(c.greyed), MF_BYPOSITION | MF_GRAYED);
        std::optional<UINT> shown;   // the first item of the pop-up shown
        tv::SetPopupMenuResponder([&](CMenu* popup) {
            shown = popup->GetMenuItemID(0);
            return c.answer;
        });
        dlg.commands.clear();
        if (c.clickAt >= 0) {
            QWidget* bar = tv::MenuBarOf(&dlg);
            ASSERT_NE(bar, nullptr);
            const QPointF at = QRectF(tv::MenuBarItems(&dlg).at(static_cast<size_t>(c.clickAt)).rect).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &press);
        } else {
            tv::SendKey(QChar(c.altKey).toUpper().unicode(), 0x20, c.altKey);
        }
        tv::test::PumpFor(30);
        tv::SetPopupMenuResponder({});
        EXPECT_EQ(dlg.commands, c.commands) << c.what;
        // Alt with a letter is no typing: the edit that has the focus keeps its text.
        CString typed;
        dlg.GetDlgItemText(IDC_NAME, typed);
        EXPECT_EQ(typed, CString()) << c.what;
        // Only the pop-up's own items are offered, and only when it may open.
        EXPECT_EQ(shown.has_value(), c.answer != 0 && c.commands == std::vector<UINT>{c.answer}) << c.what;
        if (shown) {
            EXPECT_EQ(*shown, 200u) << c.what;
        }
        dlg.DestroyWindow();
    }
}

} // namespace
