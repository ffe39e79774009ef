// Saving the pages of one tabbed card: every page is checked and written inside one transaction
// on the card's connection, so a card is stored whole or not at all.
//
//  1. The pages are visited in tab order. A page whose values are not valid, or whose writing
//     fails, becomes the visible tab (so the user sees what stopped the save); the transaction is
//     rolled back and nothing of the card is stored.
//  2. The card's own record is written after its pages, in the same transaction.
//  3. A transaction that cannot be started or committed is a failed save.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Menu.h"

#include <functional>
#include <vector>

// What the save needs of one page of a card.
class ICardPage {
public:
    virtual ~ICardPage() = default;
    // Checks the page's values (it shows its own message); FALSE stops the save.
    virtual BOOL CheckAllValues() = 0;
    // Writes the page's part of the record; FALSE stops the save.
    virtual BOOL UpdateRecord() = 0;
    // Makes the page the visible tab of its card.
    virtual void ShowTab() = 0;
    // FALSE for pages that hold nothing to save (list pages, pages never shown).
    virtual BOOL TakesPartInSave() = 0;
};

namespace tv::frame {

// Saves `pages` and then the card itself (`saveCard`, may be empty) in one transaction on
// `connection`. TRUE when everything was written and committed. A null connection fails.
BOOL SaveCardPages(const _ConnectionPtr& connection, const std::vector<ICardPage*>& pages,
                   const std::function<BOOL()>& saveCard);

// Reads the tab rights of the user's group for the card of `templateId` (entity 34): the
// denied page ids are appended to `deniedPages`, and `denyOpen` runs when the card's open
// command is denied. Nothing is denied when the rows cannot be read: tabs are the one kind of
// right that fails open (MenuRights.h, invariant 3).
void ApplyTabRights(const _ConnectionPtr& connection, UINT templateId, std::vector<UINT>& deniedPages,
                    const std::function<void()>& denyOpen);

// Fills `popup` (a new pop-up menu) with the item 60673 "Διόρθωση (Home)" and one item per tab
// (page id, title); a tab whose id is there already joins that item: its text, " & [", the
// title and "]", moved to the end.
void BuildTabRightsMenu(CMenu& popup, const std::vector<std::pair<UINT, CString>>& tabs);

} // namespace tv::frame
