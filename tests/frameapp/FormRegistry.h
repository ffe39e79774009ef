// What the frame application's tests ask of the session's registry of open forms.
#pragma once

#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/TVFormView.h"

namespace frameapp {

// TRUE while `form` is registered (it is gone once its window closed).
inline bool IsRegistered(const CWnd* form)
{
    for (INT_PTR i = 0; i < CTVSession::m_arrDlg.GetSize(); ++i) {
        if (CTVSession::m_arrDlg[i] == form)
            return true;
    }
    return false;
}

// Closes the frames of the forms a test left open, without questions.
inline void CloseOpenForms()
{
    for (INT_PTR i = CTVSession::m_arrDlg.GetSize() - 1; i >= 0; --i) {
        if (i >= CTVSession::m_arrDlg.GetSize())
            continue;
        if (auto* form = dynamic_cast<CTVFormView*>(CTVSession::m_arrDlg[i])) {
            if (CWnd* frame = form->GetParentFrame())
                frame->DestroyWindow();
        }
    }
}

} // namespace frameapp
