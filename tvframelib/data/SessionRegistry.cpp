// The session's registry of open modeless dialogs and forms, and the disabled command ids.
//
// Each registered window has one entry at the same index of m_arrDlg, m_arrID and m_arrMenuID,
// and its unique id once in m_arrZOrder (front-most first). A modal-like window disables its
// registered caller while it is open and gives it back the focus when it closes.
#include "tvframelib/data/SessionIds.h"
#include "tvframelib/data/SessionWindows.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/Wnd.h"

namespace {

ISessionDialog* AsDialog(CWnd* wnd)
{
    return dynamic_cast<ISessionDialog*>(wnd);
}

ISessionForm* AsForm(CWnd* wnd)
{
    return dynamic_cast<ISessionForm*>(wnd);
}

// The index of the first element of `array` equal to `value`; -1 when there is none.
template <typename T>
INT_PTR IndexOf(const CArray<T, T>& array, T value)
{
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        if (array[i] == value)
            return i;
    }
    return -1;
}

void RemoveFromZOrder(UINT uid)
{
    const INT_PTR index = IndexOf(CTVSession::m_arrZOrder, uid);
    if (index >= 0)
        CTVSession::m_arrZOrder.RemoveAt(index);
}

// Removes the entry at `index` from the z-order and the three parallel arrays.
void RemoveEntry(INT_PTR index)
{
    RemoveFromZOrder(CTVSession::m_arrID[index]);
    CTVSession::m_arrDlg.RemoveAt(index);
    CTVSession::m_arrID.RemoveAt(index);
    CTVSession::m_arrMenuID.RemoveAt(index);
}

// Registers `wnd` with its registration part: a new unique id, the active program, the menu id.
void Register(CWnd* wnd, ISessionRegistrant* part)
{
    const UINT uid = ++CTVSession::m_nIDCounter;
    CTVSession::m_arrDlg.Add(wnd);
    CTVSession::m_arrID.Add(uid);
    CTVSession::m_arrZOrder.InsertAt(0, uid);
    part->SetUID(uid);
    part->SetActiveProg(CTVSession::m_nActiveProg);

    UINT menuID = 0;
    const UINT caller = part->GetCaller();
    if (caller != 0) {
        const INT_PTR callerIndex = IndexOf(CTVSession::m_arrID, caller);
        menuID = callerIndex >= 0 ? CTVSession::m_arrMenuID[callerIndex] : 0;
    } else if (!CTVSession::m_bReOpen) {
        menuID = CTVSession::m_nLastCommandID;
    }
    CTVSession::m_arrMenuID.Add(menuID);
    CTVSession::m_bReOpen = FALSE;
}

// The registered window of a caller id; NULL for 0 or an id that is not registered.
CWnd* RegisteredCaller(UINT caller)
{
    return caller != 0 ? CTVSession::GetDlgFromUID(caller) : nullptr;
}

void FocusFirstZDialog()
{
    if (CWnd* next = CTVSession::GetFirstZDlg())
        next->SetFocus();
}

} // namespace

void CTVSession::AddModlessDialog(CWnd* dialog)
{
    ISessionDialog* part = AsDialog(dialog);
    if (!part || IndexOf(CTVSession::m_arrDlg, dialog) >= 0)
        return;
    Register(dialog, part);
    if (!part->GetModality())
        return;
    CWnd* caller = RegisteredCaller(part->GetCaller());
    if (!caller)
        return;
    if (AsDialog(caller))
        caller->EnableWindow(FALSE);
    else if (ISessionForm* form = AsForm(caller))
        form->EnableWindow(FALSE);
}

void CTVSession::AddMdiChildDlg(CWnd* form)
{
    ISessionForm* view = AsForm(form);
    if (!view)
        return;
    ISessionRegistrant* part = view->GetRegistrant();
    Register(form, part);
    if (!part->GetModality())
        return;
    CWnd* caller = RegisteredCaller(part->GetCaller());
    if (caller && AsDialog(caller)) {
        caller->EnableWindow(FALSE);
        caller->ShowWindow(SW_HIDE);
    }
}

void CTVSession::DestroyModlessDialog(CWnd* dialog)
{
    // Only a registered dialog is closed here: a form belongs to its frame and is never deleted.
    ISessionDialog* part = AsDialog(dialog);
    const INT_PTR index = IndexOf(CTVSession::m_arrDlg, dialog);
    if (!part || index < 0)
        return;
    CWnd* caller = RegisteredCaller(part->GetCaller());
    if (part->GetModality() && caller) {
        if (AsDialog(caller)) {
            caller->EnableWindow(TRUE);
        } else if (ISessionForm* form = AsForm(caller)) {
            form->EnableWindow(TRUE);
            form->ActivateParentFrame();
        }
        caller->SetFocus();
    } else if (!part->GetModality() && !part->IsAutoMenu()) {
        FocusFirstZDialog();
    }
    RemoveEntry(index);
    if (dialog->GetSafeHwnd())
        dialog->DestroyWindow();
    delete dialog;
}

void CTVSession::RemoveMdiChildDlg(CWnd* form)
{
    ISessionForm* view = AsForm(form);
    for (INT_PTR index = IndexOf(CTVSession::m_arrDlg, form); index >= 0; index = IndexOf(CTVSession::m_arrDlg, form)) {
        if (view) {
            ISessionRegistrant* part = view->GetRegistrant();
            CWnd* caller = RegisteredCaller(part->GetCaller());
            if (part->GetModality() && caller && AsDialog(caller)) {
                caller->ShowWindow(SW_SHOWNORMAL);
                caller->EnableWindow(TRUE);
                caller->SetFocus();
            } else if (!part->GetModality() && !part->IsAutoMenu()) {
                FocusFirstZDialog();
            }
        }
        RemoveEntry(index);
    }
}

void CTVSession::ChangeModlessDialog(UINT uid, UINT showKind)
{
    CWnd* wnd = GetDlgFromUID(uid);
    if (!wnd)
        return;
    BOOL modal = FALSE;
    CWnd* caller = nullptr;
    if (ISessionDialog* part = AsDialog(wnd)) {
        modal = part->GetModality();
        caller = RegisteredCaller(part->GetCaller());
    }
    const auto showCaller = [caller](int command) {
        if (ISessionForm* form = AsForm(caller))
            form->ShowParentFrame(command);
        else
            caller->ShowWindow(command);
    };
    if (showKind == TV_SESSION_SHOW_RESTORED) {
        if (modal && caller)
            showCaller(SW_SHOW);
        RemoveFromZOrder(uid);
        m_arrZOrder.InsertAt(0, uid);
    } else if (showKind == TV_SESSION_SHOW_MINIMIZED) {
        if (modal && caller)
            showCaller(SW_HIDE);
        FocusFirstZDialog();
    }
}

CWnd* CTVSession::GetDlgFromUID(UINT uid)
{
    const INT_PTR index = IndexOf(m_arrID, uid);
    return index >= 0 ? m_arrDlg[index] : nullptr;
}

CWnd* CTVSession::GetDlgFromMID(UINT menuID)
{
    for (INT_PTR i = 0; i < m_arrMenuID.GetSize(); ++i) {
        CWnd* wnd = m_arrDlg[i];
        if (m_arrMenuID[i] == menuID && wnd->IsWindowEnabled() && wnd->IsWindowVisible())
            return wnd;
    }
    return nullptr;
}

CWnd* CTVSession::GetFirstZDlg()
{
    for (INT_PTR i = 1; i < m_arrZOrder.GetSize(); ++i) {
        CWnd* wnd = GetDlgFromUID(m_arrZOrder[i]);
        if (wnd && AsDialog(wnd) && wnd->IsWindowEnabled() && wnd->IsWindowVisible())
            return wnd;
    }
    return nullptr;
}

void CTVSession::SetDisabledCommandID(UINT commandID, int disable)
{
    POSITION position = m_lstuiDisabledID.Find(commandID);
    if (position && !disable)
        m_lstuiDisabledID.RemoveAt(position);
    else if (!position && disable)
        m_lstuiDisabledID.AddTail(commandID);
}

void CTVSession::ResetDisabledCommands()
{
    m_lstuiDisabledID.RemoveAll();
}

BOOL CTVSession::IsCommandDisabled(UINT commandID)
{
    return !m_lstuiDisabledID.IsEmpty() && m_lstuiDisabledID.Find(commandID) != nullptr;
}
