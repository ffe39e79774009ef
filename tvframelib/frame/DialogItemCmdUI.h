// Update-UI for the controls of a dialog-like window: a control's id is its command, and the
// state a handler sets goes straight to the control's window.
#pragma once

#include "platform/mfc/Wnd.h"

namespace tv {

// Applies the enabled state that an update-UI handler sets to the control in m_pOther.
class CDialogItemCmdUI : public CCmdUI {
public:
    void Enable(BOOL on = TRUE) override
    {
        CCmdUI::Enable(on);
        if (m_pOther)
            m_pOther->EnableWindow(on);
    }
};

// Runs the update-UI handlers of `target` for every child of `parent` that has a control id.
// A control without a handler keeps its state; nothing happens without a window or a target.
inline void UpdateChildControls(CWnd* parent, CCmdTarget* target)
{
    if (!parent || !parent->GetSafeHwnd() || !target)
        return;
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(child->GetDlgCtrlID());
        if (id == 0)
            continue;
        CDialogItemCmdUI state;
        state.m_nID = id;
        state.m_pOther = child;
        state.DoUpdate(target, FALSE);
    }
}

} // namespace tv
