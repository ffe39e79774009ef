// The pop-up menu of the tab rights editor: the card's open command first, one item per tab, and
// tabs that share an id joined into one item.
#include "tvframelib/frame/CardSave.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<UINT, CString>> Items(CMenu& menu)
{
    std::vector<std::pair<UINT, CString>> items;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        items.emplace_back(menu.GetMenuItemID(i), text);
    }
    return items;
}

} // namespace

TEST(TabRightsMenu, OpenCommandFirstThenTabsWithSharedIdsJoined)
{
    struct Case {
        const char* name;
        std::vector<std::pair<UINT, CString>> tabs;
        std::vector<std::pair<UINT, CString>> expected;
    };
    const Case cases[] = {
        {"no tabs", {}, {{60673, "Διόρθωση (Home)"}}},
        {"distinct ids", {{7001, "Στοιχεία"}, {7002, "Τηλέφωνα"}},
         {{60673, "Διόρθωση (Home)"}, {7001, "Στοιχεία"}, {7002, "Τηλέφωνα"}}},
        {"a shared id moves to the end, joined",
         {{7001, "Στοιχεία"}, {7002, "Τηλέφωνα"}, {7001, "Σημειώσεις"}},
         {{60673, "Διόρθωση (Home)"}, {7002, "Τηλέφωνα"}, {7001, "Στοιχεία & [Σημειώσεις]"}}},
        {"a tab with the open command's id joins it", {{60673, "Κύρια"}}, {{60673, "Διόρθωση (Home) & [Κύρια]"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMenu popup;
        tv::frame::BuildTabRightsMenu(popup, c.tabs);
        EXPECT_EQ(Items(popup), c.expected);
        popup.DestroyMenu();
    }
}
