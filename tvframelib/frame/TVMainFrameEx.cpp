// The feature-pack main frame (see TVMainFrameEx.h).
#include "tvframelib/frame/TVMainFrameEx.h"

#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/frame/WindowManagerDlg.h"

#include <memory>

IMPLEMENT_DYNAMIC(CTVMainFrameEx, CTVMainFrame)

namespace {

constexpr int kDateTimeWidthEx = 220;
constexpr UINT kOutBarNotice = 0x0401;

} // namespace

UINT ToolbarResetMessage()
{
    static const UINT message = ::RegisterWindowMessage("AFX_WM_RESETTOOLBAR");
    return message;
}

CTVMainFrameEx::~CTVMainFrameEx() = default;

BOOL CTVMainFrameEx::LoadFrame(const CString& title, const RECT& rect)
{
    if (!CTVMainFrame::LoadFrame(title, rect))
        return FALSE;
    CMDITabInfo tabs;
    tabs.m_bActiveTabCloseButton = TRUE; // the close box sits on the tab it closes
    m_wndMDIClient.EnableTabbedGroups(TRUE, tabs);
    return TRUE;
}

INT_PTR CTVMainFrameEx::ShowWindowsDialog()
{
    CWindowsDialogEx dialog(&m_wndMDIClient, this);
    return dialog.DoModal();
}

LRESULT CTVMainFrameEx::OnToolbarReset(WPARAM resourceId)
{
    if (resourceId == ID_DATEBAR_EX)
        PlaceDateTimePicker(kDateTimeWidthEx);
    return 0;
}

int CTVMainFrameEx::OnCreate(LPCREATESTRUCT cs)
{
    if (!m_wndMenuBar.Create(this, ID_MAINFRAME_MENUBAR))
        return -1;
    m_wndMenuBar.SetBarStyle(m_wndMenuBar.GetBarStyle() | CBRS_TOP | CBRS_SIZE_DYNAMIC | CBRS_TOOLTIPS | CBRS_FLYBY);
    return CTVMainFrame::OnCreate(cs);
}

BOOL CTVMainFrameEx::CreateDateTimeBar()
{
    if (!CreateDateBar(ID_DATEBAR_EX))
        return FALSE;
    SendMessage(ToolbarResetMessage(), ID_DATEBAR_EX);
    return TRUE;
}

CString CTVMainFrameEx::SetInfoBarText(const CString& text, UINT bitmapId)
{
    if (m_wndInfoBar.GetSafeHwnd()) {
        m_wndInfoBar.SetText(text, CMFCCaptionBar::ALIGN_RIGHT);
        if (bitmapId != 0)
            m_wndInfoBar.SetBitmap(bitmapId, RGB(0, 0, 0), FALSE, CMFCCaptionBar::ALIGN_LEFT);
        RecalcLayout();
    }
    return CString();
}

CString CTVMainFrameEx::GetInfoBarText() const
{
    return m_wndInfoBar.GetSafeHwnd() ? m_wndInfoBar.GetText() : CString();
}

void CTVMainFrameEx::LoadMenuID(UINT menuID)
{
    if (menuID == 0)
        return;
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(menuID))
        menu->CreateMenu();
    AddWindowMenu(*menu, {{ID_WINDOW_CLOSE_ALL, "&Κλείσιμο Όλων"}, {ID_WINDOW_MANAGER, "&Παράθυρα"}});
    m_wndMenuBar.AttachMenu(std::move(menu));
    RecalcLayout();
}

CMenu* CTVMainFrameEx::ReopenMenu()
{
    return m_wndMenuBar.GetMenu();
}

BOOL CTVMainFrameEx::OnDateTimeCheck(UINT id)
{
    if (id == ID_VIEW_OUTBAR)
        return FALSE;
    return CTVMainFrame::OnDateTimeCheck(id);
}

BOOL CTVMainFrameEx::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // no shortcut bar here: its toggle has no handler
    if (id == ID_VIEW_OUTBAR)
        return FALSE;
    // the windows command opens the framework's own dialog
    if (id == ID_WINDOW_MANAGER && code == CN_COMMAND && !CTVSession::IsCommandDisabled(id)) {
        ShowWindowsDialog();
        return TRUE;
    }
    return CTVMainFrame::OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CTVMainFrameEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kOutBarNotice)
        return CWnd::WindowProc(message, wParam, lParam);
    if (message == ToolbarResetMessage())
        return OnToolbarReset(wParam);
    return CTVMainFrame::WindowProc(message, wParam, lParam);
}

BOOL CTVMainFrameEx::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && CTVSession::m_arrDlg.GetSize() == 0 && !CTVSession::m_bDisableEscKey) {
        OnClose();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}
