// CCommandLists: disabled and forced-enabled commands, redirections and extra accelerators.
#include "tvframelib/frame/CommandLists.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<UINT>& list, UINT id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The return value tells whether an entry exists; `target` is null after a miss, but a stored
// handle may be null as well.
bool Lookup(const std::map<UINT, HWND>& map, UINT key, HWND& target)
{
    target = nullptr;
    const auto it = map.find(key);
    if (it == map.end())
        return false;
    target = it->second;
    return true;
}

} // namespace

bool CCommandLists::IsDisabled(UINT id) const
{
    return Contains(m_disabled, id);
}

bool CCommandLists::IsForcedEnabled(UINT id) const
{
    return Contains(m_enabled, id);
}

// FALSE means that the id was already listed, so repeated calls add no second entry and one Enable
// undoes them.
bool CCommandLists::Disable(UINT id)
{
    if (Contains(m_disabled, id))
        return false;
    m_disabled.push_back(id);
    return true;
}

bool CCommandLists::Enable(UINT id)
{
    const auto it = std::find(m_disabled.begin(), m_disabled.end(), id);
    if (it == m_disabled.end())
        return false;
    m_disabled.erase(it);
    return true;
}

// Repeating a call changes nothing: an id is added only when absent and removed only when present.
void CCommandLists::SetForcedEnabled(UINT id, bool enable)
{
    const auto it = std::find(m_enabled.begin(), m_enabled.end(), id);
    if (enable && it == m_enabled.end())
        m_enabled.push_back(id);
    else if (!enable && it != m_enabled.end())
        m_enabled.erase(it);
}

bool CCommandLists::GetMsgRedirect(UINT message, HWND& target) const
{
    return Lookup(m_msgRedirect, message, target);
}

// Commands have a map of their own, so a command and a message with the same number do not
// collide.
bool CCommandLists::GetCmdRedirect(UINT command, HWND& target) const
{
    return Lookup(m_cmdRedirect, command, target);
}

void CCommandLists::AddXtraAccel(UINT command, UINT virtualKey, bool ctrl, bool shift, bool alt)
{
    // The record takes Shift before Ctrl, the reverse of the parameters here.
    m_xtraAccels.push_back({shift ? 1 : 0, ctrl ? 1 : 0, alt ? 1 : 0, virtualKey, command});
}

UINT CCommandLists::MatchXtraAccel(bool shift, bool ctrl, bool alt, UINT virtualKey) const
{
    for (const REC_XTRA_ACCEL& accel : m_xtraAccels) {
        // All three modifiers must agree exactly: an entry for Ctrl+F5 does not answer
        // Ctrl+Shift+F5. The first match in order of adding wins, and 0 means none.
        if (accel.nShift == (shift ? 1 : 0) && accel.nCtrl == (ctrl ? 1 : 0) && accel.nAlt == (alt ? 1 : 0)
            && accel.nVirtKey == virtualKey)
            return accel.nCmdID;
    }
    return 0;
}

// Takes over only the disabled and forced-enabled ids; redirections and accelerators stay with
// `other`.
void CCommandLists::AppendLists(const CCommandLists& other)
{
    m_disabled.insert(m_disabled.end(), other.m_disabled.begin(), other.m_disabled.end());
    m_enabled.insert(m_enabled.end(), other.m_enabled.begin(), other.m_enabled.end());
}

void CCommandLists::Clear()
{
    m_enabled.clear();
    m_disabled.clear();
    m_msgRedirect.clear();
    m_cmdRedirect.clear();
    m_xtraAccels.clear();
}
