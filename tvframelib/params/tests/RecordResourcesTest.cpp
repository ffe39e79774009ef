// The library's record menu and toolbar and the saved criteria's button images, as a lookup
// dialog and a criteria window load them.
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/params/ParamsResource.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/rc/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lists a menu as one text per item, ID first. Items are read by position because separators share
// the ID 0; with no text of their own they appear as "0 ".
std::vector<std::string> Items(CMenu* menu)
{
    std::vector<std::string> items;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        items.push_back(std::to_string(menu->GetMenuItemID(i)) + " " + text.toStdString());
    }
    return items;
}

TEST(RecordResources, MenuToolbarAndImages)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TVDEFMENU));
    // There are three drop-down menus and one plain command. The count is asserted because the
    // positions 0 to 3 are used below.
    ASSERT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(Items(menu.GetSubMenu(0)),
              (std::vector<std::string>{"60672 Εισαγωγή\tInsert", "60673 Διόρθωση\tHome", "60679 Διαγραφή\tDelete", "0 ",
                                        "60680 Διαγραφή Ολων\tCtrl+Del", "0 ", "60675 Ανανέωση\tF5", "60691 Ανεύρεση\tA"}));
    EXPECT_EQ(Items(menu.GetSubMenu(1)), (std::vector<std::string>{"60684 Εκτύπωση\tCtrl+P", "0 ", "57606 Ρύθμιση εκτυπωτή"}));
    EXPECT_EQ(Items(menu.GetSubMenu(2)), (std::vector<std::string>{"9 Βοήθεια "}));
    CString exit;
    menu.GetMenuString(3, exit, MF_BYPOSITION);
    EXPECT_EQ(exit.toStdString(), "Εξοδος");
    // The exit command has the value of IDCANCEL, so choosing it acts like cancelling a dialog.
    EXPECT_EQ(menu.GetMenuItemID(3), 2u);

    const tv::rc::ToolbarTemplate* bar = tv::rc::FindToolbar(tv::rc::Key(IDR_TVDEFTOOLBAR));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->cx, 16);
    EXPECT_EQ(bar->cy, 16);
    // A 0 is a separator. Thirteen entries less four separators leave nine buttons, which is the
    // image count in the width 9 * 16 = 144 below.
    EXPECT_EQ(bar->buttons,
              (std::vector<UINT>{60672, 60673, 0, 60679, 60680, 0, 60674, 0, 60691, 60721, 60675, 0, 60684}));

    // One 16-pixel image per button of the bar, and one image per criteria command.
    const struct {
        UINT id;
        int width;
    } images[] = {{IDR_TVDEFTOOLBAR, 9 * 16}, {IDB_CRIT_SAVE, 16}, {IDB_CRIT_SAVEAS, 16}, {IDB_CRIT_BROWSE, 16}};
    for (const auto& image : images) {
        CBitmap bitmap;
        // Asserted, since GetBitmap below needs a loaded image. The ID in the message tells which
        // one was absent.
        ASSERT_TRUE(bitmap.LoadBitmap(image.id)) << image.id;
        BITMAP info{};
        bitmap.GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, image.width) << image.id;
        EXPECT_EQ(info.bmHeight, 16) << image.id;
    }
}

} // namespace
