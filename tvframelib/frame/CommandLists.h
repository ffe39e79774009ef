// CCommandLists: the command state a dialog or a form keeps beside the framework's routing:
// commands reported unavailable, commands forced enabled, redirections of single messages and
// commands to other windows, and extra accelerators compared with exact modifier states.
//
// Invariants:
//  1. Each list holds an id at most once; a command in both lists counts as disabled.
//  2. A later redirection of the same message or command replaces the target.
//  3. Extra accelerators keep the order in which they were added; the first match wins.
#pragma once

#include "platform/win32/WinTypes.h"

#include <map>
#include <vector>

// One extra accelerator: modifier states (1 must be down, 0 must be up), key and command.
struct REC_XTRA_ACCEL {
    int nShift = 0;
    int nCtrl = 0;
    int nAlt = 0;
    UINT nVirtKey = 0;
    UINT nCmdID = 0;
};

class CCommandLists {
public:
    bool IsDisabled(UINT id) const;
    bool IsForcedEnabled(UINT id) const;
    // True when the disabled list changed.
    bool Disable(UINT id);
    bool Enable(UINT id);
    void SetForcedEnabled(UINT id, bool enable);
    const std::vector<UINT>& Disabled() const { return m_disabled; }

    void AddMsgRedirect(UINT message, HWND target) { m_msgRedirect[message] = target; }
    void AddCmdRedirect(UINT command, HWND target) { m_cmdRedirect[command] = target; }
    // False (and a null target) when there is no entry.
    bool GetMsgRedirect(UINT message, HWND& target) const;
    bool GetCmdRedirect(UINT command, HWND& target) const;

    void AddXtraAccel(UINT command, UINT virtualKey, bool ctrl, bool shift, bool alt);
    // The command of the first extra accelerator for exactly these states and key; 0 when none.
    UINT MatchXtraAccel(bool shift, bool ctrl, bool alt, UINT virtualKey) const;

    // Appends the other's disabled and forced-enabled commands (as a copy of settings does).
    void AppendLists(const CCommandLists& other);
    void Clear();

private:
    std::vector<UINT> m_enabled;
    std::vector<UINT> m_disabled;
    std::map<UINT, HWND> m_msgRedirect;
    std::map<UINT, HWND> m_cmdRedirect;
    std::vector<REC_XTRA_ACCEL> m_xtraAccels;
};
