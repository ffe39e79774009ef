/*
 * Runs a card's save as one transaction and handles the rights of its tabs. Each exit of the save
 * after the transaction has begun either commits or rolls back, and COM errors end as FALSE. The
 * tab functions share the edit command's id: one puts it first in the rights menu, the other
 * treats its denial apart from the denied pages.
 */
#include "tvframelib/frame/CardSave.h"

#include "tvframelib/data/RootConnection.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"

namespace tv::frame {

namespace {

bool HasItem(const CMenu& menu, UINT id)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (menu.GetMenuItemID(i) == id)
            return true;
    }
    return false;
}

void RollBack(const _ConnectionPtr& connection)
{
    try {
        connection->RollbackTrans();
    } catch (const _com_error&) {
        // The transaction is gone with the failure that ended it.
    }
}

} // namespace

BOOL SaveCardPages(const _ConnectionPtr& connection, const std::vector<ICardPage*>& pages,
                   const std::function<BOOL()>& saveCard)
{
    if (!connection)
        return FALSE;
    try {
        connection->BeginTrans();
    } catch (const _com_error&) {
        return FALSE;
    }
    for (ICardPage* page : pages) {
        if (!page || !page->TakesPartInSave())
            continue;
        BOOL written = FALSE;
        try {
            // The order matters: a page that fails its check is never written.
            written = page->CheckAllValues() && page->UpdateRecord();
        } catch (const _com_error&) {
            written = FALSE;
        }
        if (!written) {
            // The transaction ends before the tab is shown, so it is not held open while the user
            // corrects the page.
            RollBack(connection);
            page->ShowTab();
            return FALSE;
        }
    }
    try {
        // An empty saveCard counts as success, and the pages alone are committed.
        if (saveCard && !saveCard()) {
            RollBack(connection);
            return FALSE;
        }
        connection->CommitTrans();
    } catch (const _com_error&) {
        RollBack(connection);
        return FALSE;
    }
    return TRUE;
}

void ApplyTabRights(const _ConnectionPtr& connection, UINT templateId, std::vector<UINT>& deniedPages,
                    const std::function<void()>& denyOpen)
{
    // Declared here so that it outlives the read, which may run over it.
    CCmRootConnection root;
    const DeniedCommands denied =
        CMenuRights::ReadTabs(CMenuRights::RightsConnection(kEntityTabs, connection, root), templateId, CTVSession::m_strUserGroup);
    if (!denied.ok)
        return;
    for (UINT id : denied.ids) {
        if (id != kTabEditCommand)
            deniedPages.push_back(id);
        else if (denyOpen)
            denyOpen();
    }
}

void BuildTabRightsMenu(CMenu& popup, const std::vector<std::pair<UINT, CString>>& tabs)
{
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, kTabEditCommand, CString("Διόρθωση (Home)"));
    for (const auto& [id, title] : tabs) {
        CString text;
        if (HasItem(popup, id)) {
            // The text is fetched before the item is removed. Titles "A" and "B" with the same id
            // end as "A & [B]".
            popup.GetMenuString(id, text, MF_BYCOMMAND);
            popup.RemoveMenu(id, MF_BYCOMMAND);
            popup.AppendMenu(MF_STRING, id, text + CString(" & [") + title + CString("]"));
        } else {
            popup.AppendMenu(MF_STRING, id, title);
        }
    }
}

} // namespace tv::frame
