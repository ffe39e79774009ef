// CXMenuBar (see XMenuBar.h).
#include "tvframelib/controls/XMenuBar.h"

#include "platform/rc/Resources.h"

namespace {
constexpr COLORREF kToolbarMask = RGB(192, 192, 192);
constexpr UINT kMenuSelectOpen = MF_POPUP | MF_HILITE | 0x8000;   // MF_MOUSESELECT
} // namespace

IMPLEMENT_DYNAMIC(CXMenuBar, CToolBar)

CXMenuBar::~CXMenuBar() = default;

BOOL CXMenuBar::Create(CWnd* parent, UINT id)
{
    if (!CreateEx(parent, TBSTYLE_LIST | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE, WS_CHILD | WS_VISIBLE,
                  CRect(0, 0, 0, 0), id))
        return FALSE;
    // The buttons' clicks come back to the bar, which opens their popups.
    CWnd::SetOwner(this);
    return TRUE;
}

int CXMenuBar::WrapIndex(int index, int count)
{
    if (count <= 0)
        return -1;
    if (index < 0)
        return count - 1;
    if (index >= count)
        return 0;
    return index;
}

int CXMenuBar::FindAccessKey(const std::vector<CString>& captions, TCHAR key)
{
    CString wanted(key, 1);
    wanted.MakeUpper();
    for (size_t i = 0; i < captions.size(); ++i) {
        const CString& caption = captions[i];
        const int amp = caption.Find(u'&');
        if (amp < 0 || amp + 1 >= caption.GetLength())
            continue;
        CString letter = caption.Mid(amp + 1, 1);
        letter.MakeUpper();
        if (letter == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<CString> CXMenuBar::Captions() const
{
    std::vector<CString> captions;
    for (int i = 0; m_pMenu && i < m_nItems; ++i) {
        CString caption;
        m_pMenu->GetMenuString(static_cast<UINT>(i), caption, MF_BYPOSITION);
        captions.push_back(caption.Left(98));
    }
    return captions;
}

BOOL CXMenuBar::LoadMenu(UINT menuId, int imageMode)
{
    m_pMenu = std::make_unique<CMenu>();
    if (!m_pMenu->LoadMenu(menuId) || !m_xImageList.Create(16, 16, imageMode, 0))
        return FALSE;
    m_arrCommandIds.clear();
    while (GetCount() > 0)
        DeleteButton(0);
    m_nItems = m_pMenu->GetMenuItemCount();
    SetSizes(CSize(8, 7), CSize(1, 1));
    const std::vector<CString> captions = Captions();
    for (int i = 0; i < m_nItems; ++i) {
        if (!InsertButton(-1, static_cast<UINT>(i), -1, TBBS_BUTTON, captions[static_cast<size_t>(i)]))
            return FALSE;
    }
    return TRUE;
}

BOOL CXMenuBar::LoadToolBarImages(UINT toolbarId)
{
    const tv::rc::ToolbarTemplate* layout = tv::rc::FindToolbar(tv::rc::Key(toolbarId));
    if (!layout)
        return FALSE;
    for (UINT id : layout->buttons)
        if (id != 0)
            m_arrCommandIds.push_back(id);
    return m_xImageList.AddBitmap(toolbarId, kToolbarMask);
}

int CXMenuBar::ImageOfCommand(UINT command) const
{
    for (size_t i = 0; i < m_arrCommandIds.size(); ++i)
        if (m_arrCommandIds[i] == command)
            return static_cast<int>(i);
    return -1;
}

void CXMenuBar::ShowKeyboardCues(BOOL show)
{
    if ((show != FALSE) == (m_bShowAccessKeys != FALSE))
        return;
    m_bShowAccessKeys = show;
    if (m_hWnd)
        Invalidate();
}

void CXMenuBar::SelectHotItem(int index)
{
    m_nHot = index;
    if (index >= 0) {
        CWnd* focus = CWnd::GetFocus();
        if (focus != this) {
            m_hWndOldFocus = focus ? focus->m_hWnd : nullptr;
            SetFocus();
        }
        return;
    }
    if (m_hWndOldFocus && ::IsWindow(m_hWndOldFocus))
        ::SetFocus(m_hWndOldFocus);
    m_hWndOldFocus = nullptr;
}

void CXMenuBar::NotifyParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, wParam, lParam);
}

void CXMenuBar::TrackPopup()
{
    if (!m_pMenu || m_nCurrent < 0 || m_nCurrent >= m_nItems)
        return;
    if (CWnd::GetFocus() == this && m_hWndOldFocus && ::IsWindow(m_hWndOldFocus)) {
        ::SetFocus(m_hWndOldFocus);
        m_hWndOldFocus = nullptr;
    }
    CMenu* popup = m_pMenu->GetSubMenu(m_nCurrent);
    m_nHot = -1;
    SetButtonPressed(m_nCurrent, TRUE);
    const LPARAM menu = reinterpret_cast<LPARAM>(m_pMenu->GetSafeHmenu());
    NotifyParent(WM_MENUSELECT, MAKELONG(m_nCurrent, kMenuSelectOpen), menu);
    if (popup) {
        NotifyParent(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), MAKELONG(m_nCurrent, 0));
        CRect button;
        GetItemRect(m_nCurrent, &button);
        ClientToScreen(&button);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.bottom, this);
    }
    SetButtonPressed(m_nCurrent, FALSE);
    m_bSelectFirst = FALSE;
    NotifyParent(WM_MENUSELECT, MAKELONG(m_nCurrent, 0xFFFF), menu);
}

BOOL CXMenuBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    return parent ? static_cast<BOOL>(parent->SendMessage(WM_COMMAND, wParam, lParam)) : FALSE;
}

BOOL CXMenuBar::PreTranslateMessage(MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return CToolBar::PreTranslateMessage(msg);
    const UINT vk = static_cast<UINT>(msg->wParam);
    if (vk == VK_RETURN || vk == VK_UP || vk == VK_DOWN) {
        m_nCurrent = m_nHot;
        m_bSelectFirst = TRUE;
        PostMessage(WM_MENUBAR_OPENPOPUP);
        return TRUE;
    }
    if (vk == VK_ESCAPE) {
        m_nHot = -1;
        if (m_hWndOldFocus && ::IsWindow(m_hWndOldFocus))
            ::SetFocus(m_hWndOldFocus);
        else if (CWnd* parent = GetParent())
            parent->SetFocus();
        m_hWndOldFocus = nullptr;
        return TRUE;
    }
    const int found = FindAccessKey(Captions(), static_cast<TCHAR>(vk));
    if (found >= 0) {
        m_nCurrent = found;
        m_bSelectFirst = TRUE;
        PostMessage(WM_MENUBAR_OPENPOPUP);
        ShowKeyboardCues(TRUE);
        return TRUE;
    }
    return CToolBar::PreTranslateMessage(msg);
}

LRESULT CXMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MENUBAR_OPENPOPUP) {
        m_nCurrent = WrapIndex(m_nCurrent, m_nItems);
        TrackPopup();
        return 0;
    }
    if (message == WM_COMMAND && lParam == reinterpret_cast<LPARAM>(m_hWnd)) {
        m_nCurrent = LOWORD(wParam);
        m_bSelectFirst = FALSE;
        TrackPopup();
        return 0;
    }
    if (message == WM_KILLFOCUS) {
        m_nHot = -1;
        ShowKeyboardCues(FALSE);
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}
