// Resource scripts: parsing, the module search order, strings, menus, accelerators.
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Wnd.h"
#include "platform/rc/Resources.h"
#include "tests/support/GuiHelpers.h"

#include <QtCore/QDir>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <gtest/gtest.h>

namespace {

QString dataPath(const char* name)
{
    return QDir(QString::fromLocal8Bit(qgetenv("TV_TEST_DATA"))).filePath(QString::fromLatin1(name));
}

class Resources : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(tv::test::LoadResourceScript(dataPath("sample.rc"), &error)) << error.toStdString();
    }
};

TEST_F(Resources, ScriptParsesEveryStatementKind)
{
    QString error;
    auto m = tv::rc::ParseScript(dataPath("sample.rc"), {}, &error);
    ASSERT_TRUE(m) << error.toStdString();
    EXPECT_EQ(m->strings.at(102), QString::fromUtf8("Είπε \"ναι\"\tκαι\\έφυγε"));
    const tv::rc::DialogTemplate& d = m->dialogs.at(tv::rc::Key(133));
    EXPECT_EQ(d.caption, QString::fromUtf8("OrderDialer - Επιλογή Κατάστασης Λειτουργίας"));
    EXPECT_EQ(d.fontFace, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(d.exStyle, WS_EX_APPWINDOW);
    ASSERT_EQ(d.controls.size(), 18u);
    // Default styles per statement, with the script's additions and NOT removals.
    const auto& label = d.controls[0];
    EXPECT_EQ(label.className, QStringLiteral("Static"));
    EXPECT_EQ(label.style, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP);
    const auto& edit = d.controls[1];
    EXPECT_EQ(edit.style, WS_CHILD | WS_VISIBLE | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE);
    EXPECT_EQ(d.controls[8].className, QStringLiteral("SysListView32"));
    EXPECT_EQ(d.controls[8].style, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP);
    EXPECT_EQ(d.controls[14].text, tv::rc::Key(128));   // ICON control names its icon
    EXPECT_EQ(d.controls[16].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    const auto& menu = m->menus.at(tv::rc::Key(134));
    ASSERT_EQ(menu.items.size(), 1u);
    ASSERT_EQ(menu.items[0].children.size(), 4u);
    EXPECT_EQ(menu.items[0].children[0].text, QString::fromUtf8("Έ&ναρξη\tF5"));
    EXPECT_EQ(menu.items[0].children[1].flags, MF_GRAYED);
    EXPECT_EQ(menu.items[0].children[2].flags, MF_SEPARATOR);
    const auto& acc = m->accelerators.at(tv::rc::Key(135));
    ASSERT_EQ(acc.size(), 3u);
    EXPECT_EQ(acc[0].key, VK_F5);
    EXPECT_EQ(acc[1].key, 'S');
    EXPECT_EQ(acc[1].flags, FVIRTKEY | FCONTROL | FNOINVERT);
    EXPECT_EQ(acc[2].key, 17);   // "^Q"
    EXPECT_EQ(m->toolbars.at(tv::rc::Key(136)).buttons, (std::vector<UINT>{32772, 32773, 0, 32774}));
    // A serialised module reads back the same.
    auto back = tv::rc::Deserialize(tv::rc::Serialize(*m));
    ASSERT_TRUE(back);
    EXPECT_EQ(tv::rc::Serialize(*back), tv::rc::Serialize(*m));
    EXPECT_FALSE(tv::rc::Deserialize(QByteArray("garbage")));
}

TEST_F(Resources, StringsLoadThroughCStringAndLoadString)
{
    CString s;
    ASSERT_TRUE(s.LoadString(101));
    EXPECT_EQ(s, CString("Καλημέρα σας"));
    EXPECT_FALSE(s.LoadString(9999));
    EXPECT_EQ(s, CString("Καλημέρα σας"));
    char16_t buffer[6];
    EXPECT_EQ(LoadString(nullptr, 101, buffer, 6), 5);
    EXPECT_EQ(CString(buffer), CString("Καλημ"));
    EXPECT_EQ(LoadString(nullptr, 9999, buffer, 6), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(Resources, ResourceHandleIsSearchedFirst)
{
    auto other = std::make_shared<tv::rc::Module>();
    other->name = QStringLiteral("OtherLib");
    other->kind = static_cast<int>(tv::rc::ModuleKind::Library);
    other->strings[101] = QStringLiteral("from the library");
    other->strings[7777] = QStringLiteral("only in the library");
    const HINSTANCE lib = tv::rc::RegisterModule(other);
    CString s;
    ASSERT_TRUE(s.LoadString(101));
    EXPECT_EQ(s, CString("Καλημέρα σας"));   // program modules come first
    ASSERT_TRUE(s.LoadString(7777));
    EXPECT_EQ(s, CString("only in the library"));
    AfxSetResourceHandle(lib);
    ASSERT_TRUE(s.LoadString(101));
    EXPECT_EQ(s, CString("from the library"));
    AfxSetResourceHandle(nullptr);
}

TEST_F(Resources, MenusIconsBitmapsAndAccelerators)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(134));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 4);
    EXPECT_EQ(popup->GetMenuItemID(0), 32772u);
    EXPECT_EQ(popup->GetMenuItemID(2), 0u);
    EXPECT_EQ(popup->GetMenuState(32773, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_FALSE(menu.LoadMenu(134));   // already attached
    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(4242));

    HICON icon = AfxLoadIcon(128);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(tv::IconFromHandle(icon).pixmap(32, 32).size(), QSize(32, 32));
    EXPECT_EQ(AfxLoadIcon(4242), nullptr);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(140));
    EXPECT_EQ(bitmap.GetBitmapDimension(), CSize(48, 16));
    CImageList images;
    ASSERT_TRUE(images.Create(140, 16, 0, RGB(255, 0, 255)));
    EXPECT_EQ(images.GetImageCount(), 3);

    // F5 and Ctrl+S run their commands through the table; other keys do not.
    struct Target : CWnd {
        std::vector<WPARAM> commands;
        BOOL OnCommand(WPARAM w, LPARAM) override
        {
            commands.push_back(w);
            return TRUE;
        }
    } target;
    ASSERT_TRUE(target.CreateEx(0, u"", u"t", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(135));
    ASSERT_NE(table, nullptr);
    MSG f5{target.m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(target.m_hWnd, table, &f5), 1);
    MSG f6{target.m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(target.m_hWnd, table, &f6), 0);
    MSG ctrlQ{target.m_hWnd, WM_CHAR, 17, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(target.m_hWnd, table, &ctrlQ), 1);
    EXPECT_EQ(target.commands, (std::vector<WPARAM>{MAKELONG(32772, 1), MAKELONG(32774, 1)}));
    target.DestroyWindow();
}

} // namespace
