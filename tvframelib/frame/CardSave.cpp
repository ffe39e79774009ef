#include "tvframelib/frame/CardSave.h"

namespace tv::frame {

namespace {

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
            written = page->CheckAllValues() && page->UpdateRecord();
        } catch (const _com_error&) {
            written = FALSE;
        }
        if (!written) {
            RollBack(connection);
            page->ShowTab();
            return FALSE;
        }
    }
    try {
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

} // namespace tv::frame
