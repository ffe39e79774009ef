// CSubFormCollection: creating, placing and showing the sub-forms.
#include "tvframelib/frame/SubFormCollection.h"

#include "tvframelib/frame/ADODialog.h"

#include <new>

// Each window is destroyed while its object still exists. Forms whose window was never made are
// just deleted, and forms added through AddForm are deleted as well, so they must come from new.
CSubFormCollection::~CSubFormCollection()
{
    for (CADODialog* form : m_forms) {
        if (form->GetSafeHwnd())
            form->DestroyWindow();
        delete form;
    }
    m_forms.clear();
    m_pConnection = nullptr;
}

void CSubFormCollection::SetRelPos(const RECT& rect)
{
    m_rcHost = rect;
    m_bCenter = FALSE;
}

void CSubFormCollection::SetCenterPos(const RECT& rect)
{
    m_rcHost = rect;
    m_bCenter = TRUE;
}

CADODialog* CSubFormCollection::GetForm(int index) const
{
    // The range check also covers the active index -1, which gives null.
    return index >= 0 && index < GetCount() ? m_forms[static_cast<size_t>(index)] : nullptr;
}

BOOL CSubFormCollection::CreateSubForm(UINT templateId, CWnd* parent)
{
    auto* form = new (std::nothrow) CADODialog();
    if (!form)
        return FALSE;
    // Stored before the window is made, so the collection owns the form and its index is taken
    // even when Create fails.
    m_forms.push_back(form);
    if (form->Create(templateId, parent))
        PlaceForm(form);
    return TRUE;
}

int CSubFormCollection::AddForm(CADODialog* form)
{
    m_forms.push_back(form);
    return GetCount() - 1;
}

void CSubFormCollection::PlaceForm(CADODialog* form) const
{
    CRect window;
    form->GetWindowRect(&window);
    CPoint target(m_rcHost.left, m_rcHost.top);
    if (m_bCenter) {
        // With a host from 100 to 500 and a window 300 wide, x becomes 100 + (400 - 300) / 2 =
        // 150. A window wider than the host starts left of it.
        target.x += (m_rcHost.Width() - window.Width()) / 2;
        target.y += (m_rcHost.Height() - window.Height()) / 2;
    }
    form->SetWindowPos(nullptr, target.x - window.left, target.y - window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CSubFormCollection::SetActive(int index)
{
    if (index < -1 || index >= GetCount())
        return FALSE;
    // Only records the index; no window is shown or hidden until ShowSubForm(-1) is called.
    m_nActive = index;
    return TRUE;
}

BOOL CSubFormCollection::ShowSubForm(int index)
{
    if (index < -1 || index >= GetCount())
        return FALSE;
    if (index != -1) {
        // If the active form has no window, the call ends here with the active index unchanged.
        if (CADODialog* shown = GetForm(m_nActive)) {
            if (!shown->GetSafeHwnd())
                return FALSE;
            shown->ShowWindow(SW_HIDE);
        }
        // Asking for the form already active hides it and shows it again below.
        m_nActive = index;
    } else if (m_nActive == -1) {
        m_nActive = 0;
    }
    CADODialog* form = GetForm(m_nActive);
    if (!form || !form->GetSafeHwnd())
        return FALSE;
    form->m_pConnection = m_pConnection;
    form->ShowWindow(SW_SHOW);
    form->Invalidate(TRUE);
    form->UpdateWindow();
    return TRUE;
}
