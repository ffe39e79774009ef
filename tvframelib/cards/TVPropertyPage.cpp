/*
 * Turns a property page into a working part of a record form: it links the page to its hosts,
 * routes its messages, commands and keys, and keeps its controls anchored while it is resized. A
 * host fills in the owner pointers before the window exists, and OnInitDialog then borrows the
 * form's status bar and toolbar. From there WindowProc and OnCommand look for a redirect target
 * before they handle anything themselves, while PreTranslateMessage shares the keys between page
 * and form. The record page adds its own set-up, accelerators and first-show step on top of that.
 */
#include "tvframelib/cards/TVPropertyPage.h"

#include "platform/mfc/MsgBox.h"
#include "platform/rc/Resources.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/TVFormView.h"
#include "tvframelib/cards/TVPropertySheet.h"
#include "tvframelib/cards/TVPropertyPageTab.h"

IMPLEMENT_DYNAMIC(CTVPropertyPageCommon, CPropertyPage)
IMPLEMENT_DYNAMIC(CTVPropertyPage, CTVPropertyPageCommon)

namespace {

bool KeyIsDown(int vk)
{
    // GetKeyState reports a pressed key in the high bit; the low bit is only the toggle state and
    // must not count.
    return (GetKeyState(vk) & 0x8000) != 0;
}

bool SameWindow(const CWnd* a, const CWnd* b)
{
    // Handles are compared, not pointers, because MFC may return a temporary CWnd object for a
    // window that also has a permanent one.
    return a && b && a->m_hWnd == b->m_hWnd;
}

} // namespace

CTVPropertyPageCommon::CTVPropertyPageCommon(UINT templateId) : CPropertyPage(templateId)
{
    SetOwnerWnd(this);
    m_nPageTemplateID = templateId;
    Init();
}

CTVPropertyPageCommon::~CTVPropertyPageCommon()
{
    // A toolbar assigned after OnInitDialog no longer equals the borrowed one and therefore stays
    // in m_pToolBar.
    if (m_pToolBar == m_pBorrowedToolBar)
        m_pToolBar = nullptr; // the form's toolbar: the form deletes it
}

// Clears the table name and the owner links, so it belongs before a host links the page; run
// later, it would cut the page off from its form.
void CTVPropertyPageCommon::Init()
{
    InitPageState();
    m_strTableName.Empty();
    m_pOwnerTabPage = nullptr;
    m_pPropertyView = nullptr;
    m_pOwnerFormView = nullptr;
}

BOOL CTVPropertyPageCommon::Create(UINT templateId, CPropertySheet*)
{
    // Zero keeps the template id given to the constructor; AddHostedPage relies on this when it
    // calls Create(0, sheet).
    if (templateId != 0)
        m_nPageTemplateID = templateId;
    if (m_pOwnerFormView)
        m_nOpenCmdID = m_pOwnerFormView->m_nOpenCmdID;
    return TRUE;
}

BOOL CTVPropertyPageCommon::SetPageTitle(const CString& title)
{
    m_strTitle = title;
    m_psp.dwFlags |= PSP_USETITLE;
    // The header structure points into the buffer of m_strTitle and owns no copy, so the string
    // must outlive its use and change only together with this pointer.
    m_psp.pszTitle = m_strTitle.GetString();
    CInitMDI::SetDefCaption(title);
    return TRUE;
}

CString CTVPropertyPageCommon::GetPageTitle() const
{
    return m_psp.pszTitle ? CString(m_psp.pszTitle) : CString();
}

// A page of a nested sheet first makes its tab page visible in the tab page's own host.
void CTVPropertyPageCommon::ShowTab()
{
    if (m_pOwnerTabPage) {
        // Hosts are shown from the outside in: the tab page calls its own ShowTab first, then its
        // nested sheet selects this page. Passing FALSE lets even a disabled tab come to the
        // front.
        m_pOwnerTabPage->ShowTab();
        if (m_pOwnerTabPage->m_wndPropSheet.GetSafeHwnd())
            m_pOwnerTabPage->m_wndPropSheet.SelectTab(m_nPageIndex, FALSE);
        return;
    }
    if (m_pPropertyView && m_pPropertyView->m_wndPropSheet.GetSafeHwnd())
        m_pPropertyView->m_wndPropSheet.SelectTab(m_nPageIndex, FALSE);
}

// ---- what the shared page part asks ---------------------------------------------------------------------

void CTVPropertyPageCommon::SetPageCommand(UINT command, BOOL enable)
{
    if (enable)
        EnableCommand(command, TRUE);
    else
        DisableCommand(command, TRUE);
}

CString CTVPropertyPageCommon::HostRecordSource() const
{
    return m_pOwnerFormView ? m_pOwnerFormView->m_strRecordSource : CString();
}

void CTVPropertyPageCommon::FocusHostTab(BOOL first)
{
    // A nested page also has m_pPropertyView set, so the tab page must be tested first; otherwise
    // the focus would move among the outer tabs.
    if (m_pOwnerTabPage)
        m_pOwnerTabPage->SetFirstControl(first);
    else if (m_pPropertyView)
        m_pPropertyView->SetFirstControl(first);
}

BOOL CTVPropertyPageCommon::EnableWindow(BOOL enable)
{
    return CWnd::EnableWindow(enable);
}

void CTVPropertyPageCommon::InitAnchors()
{
    CRect client;
    GetClientRect(&client);
    m_anchors.SetReference(CSize(client.Width(), client.Height()));
    // Every direct child with a nonzero id starts out tied to the top left with both corners.
    // Derived pages then replace the entries of controls that should grow.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (id != 0)
            m_anchors.Add(this, static_cast<UINT>(id), TV_ANCHOR_TOP_LEFT, TV_ANCHOR_TOP_LEFT);
    }
}

void CTVPropertyPageCommon::AddWndAnchor(UINT id, UINT topLeft, UINT bottomRight)
{
    m_anchors.Add(this, id, topLeft, bottomRight);
}

void CTVPropertyPageCommon::RemoveWndAnchor(UINT id)
{
    m_anchors.Remove(id);
}

BOOL CTVPropertyPageCommon::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // InitAnchors is virtual, so the grid and tab pages enter their own growing areas during this
    // call.
    InitAnchors();
    // Status texts and toolbar commands of a page use the form's bars.
    if (m_pOwnerFormView) {
        SetStatusBar(&m_pOwnerFormView->GetStatusBar());
        m_pToolBar = m_pBorrowedToolBar = m_pOwnerFormView->GetToolBar();
    }
    return TRUE;
}

// ---- leaving controls ----------------------------------------------------------------------------------

LRESULT CTVPropertyPageCommon::OnCtrlLostFocus(WPARAM wParam, LPARAM lParam)
{
    CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
    const BOOL forward = lParam != 0;
    CWnd* first = GetNextDlgTabItem(nullptr);
    if (SameWindow(control, first) && !forward) {
        CWnd* last = GetNextDlgTabItem(nullptr, TRUE);
        const int id = last ? last->GetDlgCtrlID() : 0;
        // Going backwards from the first control, a last tab stop with an id from 1 (IDOK) to 7,
        // or 9, is marked as default button and 1 is returned without asking CtrlLostFocus. With
        // id 8 both tests fail and CtrlLostFocus decides, as it does for any forward move.
        if ((id >= IDOK && id <= 7) || id == 9) {
            last->ModifyStyle(0, BS_DEFPUSHBUTTON);
            last->Invalidate();
            return 1;
        }
    }
    return CtrlLostFocus(control, forward);
}

// ---- messages, commands, keys ----------------------------------------------------------------------------

LRESULT CTVPropertyPageCommon::ToOwnerFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* frame = m_pOwnerFormView ? m_pOwnerFormView->GetParentFrame() : nullptr;
    // Without an owner form or a parent frame the message is dropped and 0 is returned.
    return frame ? frame->SendMessage(message, wParam, lParam) : 0;
}

LRESULT CTVPropertyPageCommon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    // The page itself is ruled out as target, because sending the message to its own window would
    // enter this method again without end.
    if (GetMsgRedirect(message, target) && target != m_hWnd)
        return ::SendMessage(target, message, wParam, lParam);
    switch (message) {
    case WM_ENTERIDLE:
    case WM_SETMESSAGESTRING:
    case WM_SETSTATUSMSG:
    case WM_SETIDLEMESSAGE:
        return ToOwnerFrame(message, wParam, lParam);
    case WM_CTRLLOSTFOCUS:
        return OnCtrlLostFocus(wParam, lParam);
    case WM_SETMODIFIED:
        CInitMDI::SetModified(static_cast<BOOL>(wParam));
        return 0;
    case WM_SIZE: {
        // The base class handles the new size first; the anchored controls are then arranged for
        // the width in the low word and the height in the high word.
        const LRESULT result = CPropertyPage::WindowProc(message, wParam, lParam);
        m_anchors.Arrange(this, CSize(LOWORD(lParam), HIWORD(lParam)));
        return result;
    }
    default:
        break;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

BOOL CTVPropertyPageCommon::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND target = nullptr;
    if (GetCmdRedirect(LOWORD(wParam), target) && target != m_hWnd)
        return static_cast<BOOL>(::SendMessage(target, WM_COMMAND, wParam, lParam));
    if (LOWORD(wParam) == IDOK) {
        OnOK();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CTVPropertyPageCommon::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The disabled test comes first, so a command in both lists counts as disabled. A forced
    // command is reported as handled for every code, without asking the handlers below.
    if (Commands().IsDisabled(id))
        return FALSE;
    if (Commands().IsForcedEnabled(id))
        return TRUE;
    return CPropertyPage::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CTVPropertyPageCommon::PreTranslateMessage(MSG* msg)
{
    const UINT key = static_cast<UINT>(msg->wParam);
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool ctrl = KeyIsDown(VK_CONTROL);
    // Tested before the accelerator table, so that a page accelerator cannot claim Ctrl+Tab.
    if (keyDown && key == VK_TAB && ctrl && m_pOwnerFormView)
        return m_pOwnerFormView->PreTranslateMessage(msg);
    if (m_hAccel && ::TranslateAccelerator(m_hWnd, m_hAccel, msg))
        return TRUE;
    if (keyDown && key == VK_RETURN) {
        CWnd* last = GetNextDlgTabItem(nullptr, TRUE);
        // Enter means OK only on the last tab stop; on other controls it goes on to the base
        // class.
        if (SameWindow(CWnd::GetFocus(), last)) {
            OnOK();
            return TRUE;
        }
    }
    if (keyDown && key == VK_ESCAPE && m_pOwnerFormView)
        return m_pOwnerFormView->PreTranslateMessage(msg);
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) {
        // Extra accelerators fire when the key is released, and the message is consumed only if
        // the command returned nonzero.
        const UINT command = Commands().MatchXtraAccel(KeyIsDown(VK_SHIFT), ctrl, KeyIsDown(VK_MENU), key);
        if (command != 0 && SendMessage(WM_COMMAND, command, 0))
            return TRUE;
    }
    if (keyDown && key == VK_SPACE && ctrl && m_pOwnerFormView) {
        // Ctrl+Space ends here whatever the form answers, so the focused control does not receive
        // it.
        m_pOwnerFormView->PreTranslateMessage(msg);
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(msg);
}

// ---- record page ---------------------------------------------------------------------------------------------

CTVPropertyPage::CTVPropertyPage() : CTVPropertyPageCommon(0)
{
    SetAccelID(0);
}

CTVPropertyPage::CTVPropertyPage(UINT templateId, CWnd*) : CTVPropertyPageCommon(templateId)
{
    SetTemplateID(templateId);
    SetAccelID(0);
}

BOOL CTVPropertyPage::EnableWindow(BOOL enable)
{
    if (m_bListPage) {
        EnableCommands(enable);
        return TRUE;
    }
    // The state is kept even without a window; WindowProc applies it on WM_SHOWWINDOW. Until the
    // window exists the method returns FALSE.
    m_bEnabled = enable;
    return GetSafeHwnd() ? CWnd::EnableWindow(enable) : FALSE;
}

BOOL CTVPropertyPage::OnInitDialog()
{
    CTVPropertyPageCommon::OnInitDialog();
    // InitDlg runs before the accelerators are made, so it can still choose m_nAccelID; if it
    // fails, no table is created here.
    if (!InitDlg())
        return FALSE;
    CreateAccelerators(m_nAccelID != 0 ? m_nAccelID : IDR_TV_ACCEL_TABS);
    return TRUE;
}

LRESULT CTVPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW) {
        OnMsgShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        if (!m_bListPage)
            EnableWindow(m_bEnabled);
    }
    return CTVPropertyPageCommon::WindowProc(message, wParam, lParam);
}
