/*
 * Carries a control through gaining and losing the focus, and keeps the label, status-line and
 * dictionary helpers this needs. On focus, AnnounceFocus shows the tip and sends the prompt,
 * saving the idle id the owner dialog returns; on leaving, AskToLeave puts the question to that
 * dialog and FinishLeaving undoes the visible state. Label highlighting is the caller's step on
 * the way in but part of FinishLeaving on the way out, and handing the idle id back is a separate
 * call. A label's original look is stored on its own widget, while the registered dictionary
 * editor is one pointer shared by all controls.
 */
#include "tvframelib/controls/InitXCtrls.h"

#include "tvframelib/controls/ControlServices.h"

#include "tvframelib/data/TVSession.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <cstdarg>

namespace {

CFieldInfoEditor* g_fieldInfoEditor = nullptr;
const char* const kHighlightProperty = "tvLabelHighlight";
const char* const kSavedPaletteProperty = "tvLabelPalette";
const char* const kSavedFillProperty = "tvLabelAutoFill";

// The flag property makes a second call do nothing. Without it, the highlight palette would be
// saved over the original one, and the label could not get its own look back.
void HighlightLabel(CWnd* label)
{
    QWidget* w = label->GetWidget();
    if (!w || w->property(kHighlightProperty).toBool())
        return;
    w->setProperty(kSavedPaletteProperty, QVariant::fromValue(w->palette()));
    w->setProperty(kSavedFillProperty, w->autoFillBackground());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, tv::ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
    p.setColor(QPalette::WindowText, tv::ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    w->setPalette(p);
    w->setAutoFillBackground(true);
    w->setProperty(kHighlightProperty, true);
    w->update();
}

// Acts only on a label that carries the flag, because only then do the saved palette and fill
// properties hold the look to restore.
void UnhighlightLabel(CWnd* label)
{
    QWidget* w = label->GetWidget();
    if (!w || !w->property(kHighlightProperty).toBool())
        return;
    w->setPalette(w->property(kSavedPaletteProperty).value<QPalette>());
    w->setAutoFillBackground(w->property(kSavedFillProperty).toBool());
    w->setProperty(kHighlightProperty, false);
    label->SetRedraw(TRUE);
    w->repaint();
}

// The frame that holds a view or a page: the nearest ancestor that is a frame window, else
// the top-level window.
CWnd* ParentFrameOf(CWnd* wnd)
{
    for (CWnd* p = wnd->GetParent(); p; p = p->GetParent()) {
        if (tv::IsKindOfName(p, "CFrameWnd"))
            return p;
    }
    return wnd->GetTopLevelParent();
}

} // namespace

namespace tv {

BOOL IsKindOfName(const CObject* object, const char* className)
{
    if (!object || !className)
        return FALSE;
    // Walks from the object's own class up to its bases and compares names exactly, so a derived
    // dialog still matches "CMDIDialog".
    for (const CRuntimeClass* c = object->GetRuntimeClass(); c; c = c->m_pBaseClass) {
        if (std::strcmp(c->m_lpszClassName, className) == 0)
            return TRUE;
    }
    return FALSE;
}

// A dialog holds the status label itself, whereas for a form view or property page the label is
// looked up in the surrounding frame. An owner of another class gets no text.
void SetStatusLabelText(CWnd* owner, UINT labelId, const CString& text)
{
    if (!owner || labelId == 0)
        return;
    if (IsKindOfName(owner, "CMDIDialog"))
        owner->SetDlgItemText(static_cast<int>(labelId), text);
    if (IsKindOfName(owner, "CTVFormView") || IsKindOfName(owner, "CTVPropertyPage")) {
        if (CWnd* frame = ParentFrameOf(owner))
            frame->SetDlgItemText(static_cast<int>(labelId), text);
    }
}

BOOL IsLabelHighlighted(const CWnd* label)
{
    const QWidget* w = label ? label->GetWidget() : nullptr;
    return w && w->property(kHighlightProperty).toBool();
}

} // namespace tv

CInitXCtrls::~CInitXCtrls() = default;

CFieldInfoEditor* CInitXCtrls::SetFieldInfoEditor(CFieldInfoEditor* editor)
{
    CFieldInfoEditor* previous = g_fieldInfoEditor;
    g_fieldInfoEditor = editor;
    return previous;
}

void CInitXCtrls::StoreLabels(const std::vector<UINT>& ids)
{
    // Clears the old array and sets the count together, so an empty list leaves a count of 0 and
    // GetLabelID never indexes a null array.
    m_pLabelIDs.reset();
    m_nLabelCount = static_cast<UINT>(ids.size());
    if (ids.empty())
        return;
    m_pLabelIDs = std::make_unique<UINT[]>(ids.size());
    std::copy(ids.begin(), ids.end(), m_pLabelIDs.get());
}

void CInitXCtrls::SetLabelID(UINT id)
{
    StoreLabels({id});
}

// The count must match the ids passed, since va_arg cannot detect a missing one. With a count of
// 3, `id` is the first and two more are read; with 0, `id` is ignored and the stored labels are
// cleared.
void CInitXCtrls::SetLabelID(UINT count, UINT id, ...)
{
    std::vector<UINT> ids;
    if (count > 0) {
        ids.push_back(id);
        va_list args;
        va_start(args, id);
        for (UINT i = 1; i < count; ++i)
            ids.push_back(va_arg(args, UINT));
        va_end(args);
    }
    StoreLabels(ids);
}

void CInitXCtrls::TVGetKeyState()
{
    m_nKeyState = 0;
    // GetKeyState sets the high bit of its short result while a key is down, hence the test for a
    // negative value. Shift and Ctrl held together give 1 | 2 = 3.
    if (GetKeyState(VK_SHIFT) < 0)
        m_nKeyState |= TVKS_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        m_nKeyState |= TVKS_CTRL;
    if (GetKeyState(VK_MENU) < 0)
        m_nKeyState |= TVKS_ALT;
}

CWnd* CInitXCtrls::GetOwnerDlg() const
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return nullptr;
    CWnd* parent = m_pOwner->GetParent();
    // With m_bOwnerIsParent FALSE the control sits one window deeper, so the dialog is the
    // parent's parent.
    if (m_bOwnerIsParent || !parent)
        return parent;
    return parent->GetParent();
}

LRESULT CInitXCtrls::SendToOwnerDlg(UINT message, WPARAM wParam, LPARAM lParam) const
{
    CWnd* owner = GetOwnerDlg();
    return owner ? owner->SendMessage(message, wParam, lParam) : 0;
}

BOOL CInitXCtrls::CreateTip(CWnd* parent)
{
    if (m_bTipCreated)
        return TRUE;
    // Trimming first makes a tip of nothing but blanks count as empty, so no window is created for
    // it.
    m_strTipText.TrimRight();
    if (m_strTipText.IsEmpty() || !parent || !parent->GetSafeHwnd())
        return FALSE;
    if (!m_InfoTip.Create(parent))
        return FALSE;
    m_bTipCreated = TRUE;
    return TRUE;
}

void CInitXCtrls::ShowTip(CWnd* parent)
{
    if (CreateTip(parent) && m_pOwner)
        m_InfoTip.DisplayInfoTip(m_strTipText, 0, m_pOwner);
}

void CInitXCtrls::HideTip()
{
    if (m_bTipCreated)
        m_InfoTip.HideInfoTip();
}

void CInitXCtrls::ShowSpecial(BOOL highlight)
{
    CWnd* owner = GetOwnerDlg();
    if (!owner)
        return;
    for (UINT i = 0; i < m_nLabelCount; ++i) {
        CWnd* label = owner->GetDlgItem(static_cast<int>(m_pLabelIDs[i]));
        if (!label || !label->IsWindowVisible())
            return;
        label->Invalidate();
        if (highlight)
            HighlightLabel(label);
        else
            UnhighlightLabel(label);
    }
}

void CInitXCtrls::SendStatusBarMessage()
{
    if (!m_pOwner)
        return;
    CWnd* owner = GetOwnerDlg();
    // The reply is the idle id in force until now, which RestoreIdleMessage sends back later.
    // Without an owner dialog it is 0.
    m_nPrevIdleID = static_cast<UINT>(SendToOwnerDlg(WM_SETIDLEMESSAGE, m_nMessageID, 0));
    if (m_nMessageID != 0 && owner) {
        // With a status label the prompt text is loaded here and written to it; otherwise the
        // owner receives only the string's id.
        if (m_nStatusBarID != 0) {
            CString prompt;
            prompt.LoadString(m_nMessageID);
            tv::SetStatusLabelText(owner, m_nStatusBarID, prompt);
        } else {
            owner->SendMessage(WM_SETMESSAGESTRING, m_nMessageID, 0);
        }
    }
    // The address of the member can be passed because SendMessage returns only after the owner has
    // handled the message.
    if (!m_strMessage.IsEmpty())
        SendToOwnerDlg(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&m_strMessage));
}

void CInitXCtrls::RestoreIdleMessage()
{
    SendToOwnerDlg(WM_SETIDLEMESSAGE, m_nPrevIdleID, 0);
}

void CInitXCtrls::SetNextDlgTabItem(BOOL previous)
{
    CWnd* owner = GetOwnerDlg();
    if (!owner)
        return;
    CWnd* next = owner->GetNextDlgTabItem(m_pOwner, previous);
    // When the search comes round to this control itself, the focus is left where it is.
    if (next && next != m_pOwner)
        next->SetFocus();
}

void CInitXCtrls::ShowFldInfo()
{
    tv::RunFieldInfo(m_RootConn, m_strFieldName, m_strTableName);
}

// The editor's permission is checked before the root connection is opened, so a user who may not
// edit causes no connection attempt.
void tv::RunFieldInfo(CCmRootConnection& root, const CString& field, const CString& table)
{
    CFieldInfoEditor* editor = g_fieldInfoEditor;
    if (!editor || !editor->MayEdit(CTVSession::m_strUserGroup))
        return;
    if (!root.OpenRootConnection() || !root.m_pConnection)
        return;   // the connection reported its own error
    _ConnectionPtr custom = root.m_pConnection;
    // Site messages use the session's connection only while it is open; otherwise the editor gets
    // the root connection for both roles.
    if (CTVSession::m_ptrConnection && CTVSession::m_ptrConnection->GetState() == adStateOpen)
        custom = CTVSession::m_ptrConnection;
    editor->Run(root.m_pConnection, custom, 4, field, table);
    try {
        root.CloseRootConnection();
    } catch (const _com_error&) {
        // The dialog is closed; a connection that fails to close leaves nothing to undo.
    }
}

// The flag is inverted on the way: backward 0 is sent as lParam 1. Without an owner dialog the
// result is 0, which does not grant leaving.
LRESULT CInitXCtrls::AskToLeave(int backward) const
{
    const HWND self = m_pOwner ? m_pOwner->m_hWnd : nullptr;
    return SendToOwnerDlg(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(self), backward == 0 ? 1 : 0);
}

void CInitXCtrls::FinishLeaving(int backward)
{
    HideTip();
    ShowSpecial(FALSE);
    if (!m_pOwner)
        return;
    // This goes to the direct parent even when the owner dialog is a level higher, and unlike in
    // AskToLeave the backward flag is passed unchanged.
    if (CWnd* parent = m_pOwner->GetParent())
        parent->SendMessage(WM_CTRLFOCUSISLOST, reinterpret_cast<WPARAM>(m_pOwner->m_hWnd), backward);
    m_pOwner->Invalidate();
}

void CInitXCtrls::AnnounceFocus()
{
    if (!m_pOwner)
        return;
    ShowTip(m_pOwner->GetParent());
    SendStatusBarMessage();
    m_pOwner->Invalidate();
}
