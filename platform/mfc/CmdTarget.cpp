// Message-map search, command dispatch and CCmdUI (see CmdTarget.h).
#include "platform/mfc/CmdTarget.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

// Root of the map chain: it holds just the end marker and has no base, which is what stops the
// walk in FindEntry.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, static_cast<AFX_PMSG>(nullptr)}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

// Searches the most derived map first, then follows the base functions, so a derived class
// overrides a base entry for the same message. Within one map the earlier entry wins.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            UINT entryMessage = e->nMessage;
            // A registered message has no number at compile time. Its entry stores the address of
            // the variable in nSig, and the number is read at each lookup, so the variable may be
            // filled after the table is built.
            if (entryMessage == WM_REGISTERED_FIRST)
                entryMessage = *reinterpret_cast<const UINT*>(e->nSig);
            else if (entryMessage == WM_REGISTERED_FIRST + 1)
                continue;   // registered thread messages: CWinThread only
            if (entryMessage != message)
                continue;
            // Notification codes are compared on their low word, as the framework stores them.
            const bool notify = message == WM_NOTIFY || message == WM_NOTIFY + WM_REFLECT_BASE;
            // A map may hold the full 32-bit code while OnCmdMsg passes 16 bits: MCN_SELECT is
            // 0xFFFFFD16 in the entry and 0xFD16 in the search, and the low words agree.
            if (notify ? LOWORD(e->nCode) != LOWORD(code) : e->nCode != code)
                continue;
            // Ids count just for these two messages. Reflected ones carry an added base and skip
            // the test, as their entries have id 0.
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                if (id < e->nID || id > e->nLastID)
                    continue;
            }
            return e;
        }
    }
    return nullptr;
}

// nSig must name the true signature of the stored function, because the pointer is converted back
// to that type and called.
BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* target, UINT id, int code, const AFX_MSGMAP_ENTRY* entry, void* extra)
{
    switch (entry->nSig) {
    case AfxSig_v_v: {
        auto fn = entry->pfn;
        (target->*fn)();
        return TRUE;
    }
    case AfxSig_v_u: {
        auto fn = tv::FromPmsg<void (CCmdTarget::*)(UINT)>(entry->pfn);
        (target->*fn)(id);
        return TRUE;
    }
    case AfxSig_b_u: {
        auto fn = tv::FromPmsg<BOOL (CCmdTarget::*)(UINT)>(entry->pfn);
        // The handler's own result is returned, so a FALSE counts as not handled.
        return (target->*fn)(id);
    }
    case AfxSig_cmdui:
    case AfxSig_cmdui_u: {
        auto* ui = static_cast<CCmdUI*>(extra);
        if (!ui)
            return FALSE;
        // Cleared before the call, since the object may come from an earlier pass. A handler that
        // calls ContinueRouting makes this return FALSE although it ran.
        ui->m_bContinueRouting = FALSE;
        auto fn = tv::FromPmsg<void (CCmdTarget::*)(CCmdUI*)>(entry->pfn);
        (target->*fn)(ui);
        return !ui->m_bContinueRouting;
    }
    case AfxSig_notify:
    case AfxSig_notify_u: {
        auto* notify = static_cast<AFX_NOTIFY*>(extra);
        if (!notify)
            return FALSE;
        if (entry->nSig == AfxSig_notify) {
            auto fn = tv::FromPmsg<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(entry->pfn);
            (target->*fn)(notify->pNMHDR, notify->pResult);
        } else {
            auto fn = tv::FromPmsg<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(entry->pfn);
            (target->*fn)(id, notify->pNMHDR, notify->pResult);
        }
        return TRUE;
    }
    default:
        (void)code;
        return FALSE;
    }
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Codes: CN_COMMAND, CN_UPDATE_COMMAND_UI, control notifications (WM_COMMAND), and
    // MAKELONG(notify code, WM_NOTIFY) for WM_NOTIFY.
    UINT message = WM_COMMAND;
    UINT entryCode = static_cast<UINT>(code);
    // WM_NOTIFY is 0x004E, so a code of 0x004EFD16 is split into that message and the notification
    // code 0xFD16. Other codes stay WM_COMMAND.
    if (code != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<UINT>(code)) == WM_NOTIFY) {
        message = WM_NOTIFY;
        entryCode = LOWORD(static_cast<UINT>(code));
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, entryCode, id);
    if (!entry)
        return FALSE;
    // Query mode: the handler is reported but not run. DoUpdate relies on this to learn whether a
    // command could be carried out.
    if (handlerInfo) {
        handlerInfo->pTarget = this;
        handlerInfo->pmf = entry->pfn;
        return TRUE;
    }
    return DispatchCmdMsg(this, id, code, entry, extra);
}

void CCmdTarget::BeginWaitCursor()
{
    // Override cursors exist just in a GUI application; under a plain QCoreApplication the cast
    // fails and nothing happens. Qt stacks these cursors, so each call needs its own
    // EndWaitCursor.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void CCmdTarget::RestoreWaitCursor()
{
    BeginWaitCursor();
}

// Besides the state, this records that a choice was made, which stops DoUpdate from applying its
// default.
void CCmdUI::Enable(BOOL on)
{
    m_bEnabled = on;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    m_nCheck = check;
}

void CCmdUI::SetRadio(BOOL on)
{
    m_nCheck = on ? 1 : 0;
}

void CCmdUI::SetText(LPCTSTR text)
{
    m_strText = CString(text);
    m_bTextSet = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    // An item without an id or a target has nothing to ask and counts as handled.
    if (m_nID == 0 || !target)
        return TRUE;
    // Reset so that an Enable from an earlier pass is not mistaken for an answer in this one.
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that called Enable and then ContinueRouting is reported as unhandled, yet its
    // choice is kept.
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // Enabled when a command handler exists, as the framework does.
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        // The same target is asked whether it has a handler for the command itself, without
        // running it. If it has none, the item is disabled. The return value still says that no
        // update handler answered.
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
