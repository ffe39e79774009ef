// CXMenuBar (see XMenuBar.h).
#include "tvframelib/controls/XMenuBar.h"

#include "platform/mfc/ReBar.h"

#include "platform/rc/Resources.h"

#include "platform/win32/System.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolBar>
#include <algorithm>

namespace {
constexpr COLORREF kToolbarMask = RGB(192, 192, 192);
// Flags for the high word of WM_MENUSELECT's wParam, sent when a button of the bar opens.
constexpr UINT kMenuSelectOpen = MF_POPUP | MF_HILITE | 0x8000;   // MF_MOUSESELECT
constexpr int kImageSize = 16;
// Leaves room for the 16-pixel image, which is drawn 2 pixels from the left and so ends at 18.
constexpr int kTextIndent = 24;

// Under flat menus the bar draws its buttons itself: lit when hot or pressed, the text in
// the bar's font with the access keys underlined while the cues are shown.
class ButtonPainter : public QObject {
public:
    // The toolbar is passed as the parent and deletes the filter with itself; the bar is only
    // pointed to.
    ButtonPainter(CXMenuBar* bar, QObject* parent) : QObject(parent), m_bar(bar) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The mode is asked at each paint, so a change taken up by UpdateMetrics needs no new
        // filter.
        if (event->type() != QEvent::Paint || !m_bar->IsFlatMenu())
            return QObject::eventFilter(watched, event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // True stops the button's own painting; false lets it draw itself.
        return widget && m_bar->PaintButton(widget);
    }

private:
    CXMenuBar* m_bar;
};

// Process-wide settings; a bar copies them in UpdateMetrics and works from its copies.
BOOL g_systemFlatMenu = TRUE;
BOOL g_systemKeyboardCues = FALSE;
} // namespace

IMPLEMENT_DYNAMIC(CXMenuBar, CToolBar)

CXMenuBar* CXMenuBar::s_pTrackingBar = nullptr;
// Set only while a popup of a bar is being tracked, together with s_pTrackingBar.
HHOOK CXMenuBar::s_hMsgHook = nullptr;

// Only stores the values; a bar shows them after its next UpdateMetrics.
void CXMenuBar::SetSystemMenuSettings(BOOL flatMenu, BOOL keyboardCues)
{
    g_systemFlatMenu = flatMenu;
    g_systemKeyboardCues = keyboardCues;
}

CXMenuBar::~CXMenuBar() = default;

BOOL CXMenuBar::Create(CWnd* parent, UINT id)
{
    // The bar starts with an empty rectangle and gets its size in UpdateMetrics, once it has
    // buttons.
    if (!CreateEx(parent, TBSTYLE_LIST | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE, WS_CHILD | WS_VISIBLE,
                  CRect(0, 0, 0, 0), id))
        return FALSE;
    // The buttons' clicks come back to the bar, which opens their popups.
    CWnd::SetOwner(this);
    return TRUE;
}

// Lets SwitchTo step past either end: with 5 items, -1 becomes 4 and 5 becomes 0. An empty bar
// gives -1, which TrackPopup refuses.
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

// Compares in upper case, so "&File" answers to both f and F. Only the first ampersand of a
// caption counts, and the first matching caption wins.
int CXMenuBar::FindAccessKey(const std::vector<CString>& captions, TCHAR key)
{
    CString wanted(key, 1);
    wanted.MakeUpper();
    for (size_t i = 0; i < captions.size(); ++i) {
        const CString& caption = captions[i];
        const int amp = caption.Find(u'&');
        // A caption without an ampersand, or with it as the last character, has no access key.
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
    // The menu is tested in the loop condition, so a bar without one gives an empty list.
    for (int i = 0; m_pMenu && i < m_nItems; ++i) {
        CString caption;
        m_pMenu->GetMenuString(static_cast<UINT>(i), caption, MF_BYPOSITION);
        captions.push_back(caption.Left(98));
    }
    return captions;
}

BOOL CXMenuBar::LoadMenu(UINT menuId, int imageMode)
{
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(menuId))
        return FALSE;
    return AttachMenu(std::move(menu), imageMode);
}

BOOL CXMenuBar::AttachMenu(std::unique_ptr<CMenu> menu, int imageMode)
{
    // This frees the menu owned before, while m_pMenu may still point to it; nothing may use
    // m_pMenu until ShowMenu has set it.
    m_pOwnedMenu = std::move(menu);
    return ShowMenu(m_pOwnedMenu.get(), imageMode);
}

BOOL CXMenuBar::ShowMenu(CMenu* menu, int imageMode)
{
    // AttachMenu passes the owned menu itself, which has to stay. Any other menu belongs to the
    // caller and must outlive its use here, as the bar keeps only the pointer.
    if (menu != m_pOwnedMenu.get())
        m_pOwnedMenu.reset();
    m_pMenu = menu;
    // Making the lists again drops every image, so LoadToolBarImages has to be called after this,
    // not before.
    if (!m_pMenu || !m_pMenu->GetSafeHmenu() || !m_xImageList.Create(16, 16, imageMode, 0))
        return FALSE;
    // The command ids run parallel to the images and are emptied along with them.
    m_arrCommandIds.clear();
    while (GetCount() > 0)
        DeleteButton(0);
    m_nItems = m_pMenu->GetMenuItemCount();
    SetSizes(CSize(8, 7), CSize(1, 1));
    const std::vector<CString> captions = Captions();
    for (int i = 0; i < m_nItems; ++i) {
        // The button's command id is its position in the menu; the WM_COMMAND of a click therefore
        // carries the index that TrackPopup needs.
        if (!InsertButton(-1, static_cast<UINT>(i), -1, TBBS_BUTTON, captions[static_cast<size_t>(i)]))
            return FALSE;
    }
    if (auto* toolbar = qobject_cast<QToolBar*>(GetWidget())) {
        auto* painter = new ButtonPainter(this, toolbar);
        // The filter sits on the button widgets, so it can only be installed once the buttons have
        // been inserted.
        for (QAction* action : toolbar->actions())
            if (QWidget* button = toolbar->widgetForAction(action))
                button->installEventFilter(painter);
    }
    UpdateMetrics();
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

// The place of a command in the list is also its image index; -1 means that the item is drawn
// without an image. For a repeated id the first place counts.
int CXMenuBar::ImageOfCommand(UINT command) const
{
    for (size_t i = 0; i < m_arrCommandIds.size(); ++i)
        if (m_arrCommandIds[i] == command)
            return static_cast<int>(i);
    return -1;
}

void CXMenuBar::ShowKeyboardCues(BOOL show)
{
    // Both sides are reduced to true or false, since a BOOL may hold any non-zero value; an
    // unchanged state costs no repaint.
    if ((show != FALSE) == (m_bShowAccessKeys != FALSE))
        return;
    // While the system wants the cues always shown they are never hidden.
    if (!show && m_bKeyboardCues)
        return;
    m_bShowAccessKeys = show;
    RepaintButtons();
}

void CXMenuBar::RepaintButtons()
{
    auto* toolbar = qobject_cast<QToolBar*>(GetWidget());
    if (!toolbar)
        return;
    toolbar->update();
    // The buttons are widgets of their own, so each is updated as well as the toolbar.
    for (QAction* action : toolbar->actions())
        if (QWidget* button = toolbar->widgetForAction(action))
            button->update();
}

bool CXMenuBar::PaintButton(QWidget* button)
{
    auto* toolbar = qobject_cast<QToolBar*>(GetWidget());
    if (!toolbar)
        return false;
    const QList<QAction*> actions = toolbar->actions();
    int index = -1;
    // The widget does not know its position, so it is looked up among the toolbar's actions; a
    // widget that is not found is left to draw itself.
    for (int i = 0; i < actions.size() && index < 0; ++i)
        if (toolbar->widgetForAction(actions[i]) == button)
            index = i;
    if (index < 0)
        return false;
    // Lit for any of three reasons: chosen by keyboard, popup open, or mouse over it.
    const bool lit = index == m_nHot || IsButtonPressed(index) || button->underMouse();
    QPainter painter(button);
    CDC dc;
    dc.AttachPainter(&painter);
    CRect box(0, 0, button->width(), button->height());
    dc.FillSolidRect(&box, GetSysColor(COLOR_MENU));
    if (lit) {
        dc.FillSolidRect(&box, GetSysColor(COLOR_MENUHILIGHT));
        CBrush frame(GetSysColor(COLOR_HIGHLIGHT));
        dc.FrameRect(&box, &frame);
    }
    dc.SetBkMode(TRANSPARENT);
    CFont* old = dc.SelectObject(&m_font);
    dc.SetTextColor(GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    dc.DrawText(GetButtonText(index), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | (m_bShowAccessKeys ? 0 : DT_HIDEPREFIX));
    // m_font is deleted and made again in UpdateMetrics, so it must not stay selected.
    dc.SelectObject(old);
    dc.ReleaseDevice();
    return true;
}

// An index from 0 up makes that button hot and takes the focus; a negative one clears it and gives
// the focus back.
void CXMenuBar::SelectHotItem(int index)
{
    m_nHot = index;
    RepaintButtons();
    if (index >= 0) {
        CWnd* focus = CWnd::GetFocus();
        // The former focus is noted only when it was elsewhere; otherwise the bar would note
        // itself and could not give the focus back.
        if (focus != this) {
            m_hWndOldFocus = focus ? focus->m_hWnd : nullptr;
            SetFocus();
        }
        return;
    }
    // The window may have been destroyed in the meantime, hence the test.
    if (m_hWndOldFocus && ::IsWindow(m_hWndOldFocus))
        ::SetFocus(m_hWndOldFocus);
    m_hWndOldFocus = nullptr;
}

void CXMenuBar::NotifyParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, wParam, lParam);
}

// Takes over the system settings, makes the menu font again and fits the bar to its buttons. In a
// rebar the band is resized instead and the frame laid out again.
void CXMenuBar::UpdateMetrics()
{
    // Set before ShowKeyboardCues, which refuses to hide the cues while this flag is on.
    m_bKeyboardCues = g_systemKeyboardCues;
    m_bFlatMenu = g_systemFlatMenu;
    ShowKeyboardCues(m_bKeyboardCues);
    LOGFONT lf{};
    if (CFont* menuFont = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))))
        menuFont->GetLogFont(&lf);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    // The bar gets the new font before its last button is measured below.
    if (m_hWnd)
        SetFont(&m_font, TRUE);
    CRect last;
    if (GetCount() > 0)
        GetItemRect(GetCount() - 1, &last);
    // Before the buttons are laid out the bar keeps its size.
    if (!m_hWnd || last.IsRectEmpty())
        return;
    auto* rebar = dynamic_cast<CReBar*>(GetParent());
    if (!rebar) {
        // The right and bottom of the last button serve as the size of the whole bar.
        MoveWindow(0, 0, last.right, last.bottom, FALSE);
        return;
    }
    // In a rebar the band takes the bar's size; the rebar and its frame lay out again.
    const int band = rebar->BandOfChild(m_hWnd);
    if (band < 0)
        return;
    REBARBANDINFO info;
    info.fMask = RBBIM_CHILDSIZE;
    info.cxMinChild = static_cast<UINT>(last.right);
    // Equal least, current and greatest heights fix the height of the band.
    info.cyMinChild = info.cyChild = info.cyMaxChild = static_cast<UINT>(last.bottom);
    rebar->SetBandInfo(static_cast<UINT>(band), &info);
    CRect client;
    rebar->GetClientRect(&client);
    CRect placed;
    rebar->GetWindowRect(&placed);
    if (CWnd* frame = rebar->GetParent()) {
        // MoveWindow takes coordinates of the parent, so the screen rectangle is converted to the
        // frame's.
        frame->ScreenToClient(&placed);
        // Setting the present size again would change nothing; going through 1 by 1 makes the
        // second call a real change of size.
        rebar->MoveWindow(placed.left, placed.top, 1, 1, FALSE);
        rebar->MoveWindow(placed.left, placed.top, client.Width(), client.Height(), FALSE);
        frame->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    }
}

// Opens the popup of button m_nCurrent and returns only when it has closed. While it is open,
// OnMenuMessage sees the menu's messages through the hook and leaves its decisions in the flags
// read at the end.
void CXMenuBar::TrackPopup()
{
    if (!m_pMenu || m_nCurrent < 0 || m_nCurrent >= m_nItems)
        return;
    if (CWnd::GetFocus() == this && m_hWndOldFocus && ::IsWindow(m_hWndOldFocus)) {
        // Giving the focus back sends WM_KILLFOCUS to the bar, which hides the cues; the saved
        // flag restores them for the popup.
        const BOOL shown = m_bShowAccessKeys;
        ::SetFocus(m_hWndOldFocus);
        m_bShowAccessKeys = shown;
        m_hWndOldFocus = nullptr;
    }
    // These four describe one tracking only, so they are cleared before the hook can set them.
    m_bItemOpensSubmenu = FALSE;
    m_hItemMenu = nullptr;
    m_bKeepHot = FALSE;
    m_bSwitching = FALSE;
    CMenu* popup = m_pMenu->GetSubMenu(m_nCurrent);
    m_nHot = -1;
    SetButtonPressed(m_nCurrent, TRUE);
    const LPARAM menu = reinterpret_cast<LPARAM>(m_pMenu->GetSafeHmenu());
    NotifyParent(WM_MENUSELECT, MAKELONG(m_nCurrent, kMenuSelectOpen), menu);
    // An item without a submenu is only pressed, reported and released.
    if (popup) {
        CRect button;
        GetItemRect(m_nCurrent, &button);
        ClientToScreen(&button);
        // The hook procedure is static and gets no object, so the bar is reached through this
        // pointer. It and the hook must be in place before TrackPopupMenu, which runs its own
        // message loop until the popup closes.
        s_pTrackingBar = this;
        s_hMsgHook = SetWindowsHookEx(WH_MSGFILTER, &CXMenuBar::MenuFilterProc, nullptr, GetCurrentThreadId());
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.bottom, this, &button);
        UnhookWindowsHookEx(s_hMsgHook);
        s_hMsgHook = nullptr;
        s_pTrackingBar = nullptr;
    }
    SetButtonPressed(m_nCurrent, FALSE);
    m_bSelectFirst = FALSE;
    // The cues stay when Escape, a switch or a click on the open button ended the popup from
    // OnMenuMessage.
    if (!m_bKeepHot)
        ShowKeyboardCues(FALSE);
    // The high word 0xFFFF reports the menu as closed. After a switch the parent does not get it,
    // as the next popup is about to open.
    if (!m_bSwitching)
        NotifyParent(WM_MENUSELECT, MAKELONG(m_nCurrent, 0xFFFF), menu);
}

LRESULT CXMenuBar::MenuFilterProc(int code, WPARAM wParam, LPARAM lParam)
{
    // A result of 1 takes the message away from the menu's loop; anything the bar does not want
    // goes on to the next hook.
    if (code == MSGF_MENU && s_pTrackingBar && lParam && s_pTrackingBar->OnMenuMessage(*reinterpret_cast<const MSG*>(lParam)))
        return 1;
    return CallNextHookEx(s_hMsgHook, code, wParam, lParam);
}

// Tells whether the selected item lies deeper than the bar's direct popups, by comparing its menu
// with each of them. With nothing selected yet the answer is FALSE.
BOOL CXMenuBar::InNestedSubmenu() const
{
    if (!m_hItemMenu)
        return FALSE;
    for (int i = 0; i < m_nItems; ++i) {
        const CMenu* top = m_pMenu->GetSubMenu(i);
        if (top && top->GetSafeHmenu() == m_hItemMenu)
            return FALSE;
    }
    return TRUE;
}

void CXMenuBar::SwitchTo(int next, BOOL selectFirst)
{
    SetButtonPressed(m_nCurrent, FALSE);
    // The flags are set before WM_CANCELMODE ends the popup, because TrackPopup reads them as it
    // returns.
    m_bKeepHot = TRUE;
    m_bSwitching = TRUE;
    SendMessage(WM_CANCELMODE);
    m_nCurrent = next;
    m_bSelectFirst = selectFirst;
    // Posted, not sent, so that the present TrackPopup can finish before the next begins. The
    // index may be one past either end here; it is wrapped when the message arrives.
    PostMessage(WM_MENUBAR_OPENPOPUP);
}

// Handles the messages of the open popup. TRUE means that the bar has dealt with the message and
// the menu must not see it; FALSE leaves it to the menu.
BOOL CXMenuBar::OnMenuMessage(const MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
            // In a nested submenu Escape is left to the menu, which closes just that level.
            if (InNestedSubmenu())
                return FALSE;
            // No longer equal to the last position seen, so the next mouse message counts as a
            // move.
            m_ptMouse = CPoint(-1, -1);
            m_bKeepHot = TRUE;
            SendMessage(WM_CANCELMODE);
            // The popup is closed but its button stays hot and the bar takes the focus, so the
            // keyboard can go on from there.
            SelectHotItem(m_nCurrent);
            return TRUE;
        }
        if (msg.wParam == VK_LEFT) {
            // In a nested submenu the Left key goes back one level, which the menu does itself;
            // elsewhere it moves to the neighbouring button, from the first to the last.
            if (InNestedSubmenu())
                return FALSE;
            SwitchTo(m_nCurrent - 1, TRUE);
            return TRUE;
        }
        if (msg.wParam == VK_RIGHT) {
            // On an item with a submenu the Right key has to open that submenu.
            if (m_bItemOpensSubmenu)
                return FALSE;
            SwitchTo(m_nCurrent + 1, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_MENUSELECT:
        // Notes which menu holds the selected item and whether it opens a submenu; InNestedSubmenu
        // and the arrow keys decide by these.
        m_hItemMenu = reinterpret_cast<HMENU>(msg.lParam);
        m_bItemOpensSubmenu = (HIWORD(msg.wParam) & MF_POPUP) != 0;
        // The closing report is held back here, since TrackPopup sends its own when it is due.
        if (HIWORD(msg.wParam) != 0xFFFF)
            NotifyParent(WM_MENUSELECT, msg.wParam, msg.lParam);
        return TRUE;
    case WM_MOUSEMOVE: {
        CPoint at(msg.pt);
        ScreenToClient(&at);
        // A mouse at rest can repeat its position; such messages are dropped, so they do not undo
        // a switch made by keyboard.
        if (at == m_ptMouse)
            return TRUE;
        m_ptMouse = at;
        const int over = HitButton(at);
        if (over < 0 || over == m_nCurrent)
            return FALSE;
        SwitchTo(over, FALSE);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        CPoint at(msg.pt);
        ScreenToClient(&at);
        // A click on the button whose popup is open closes it. The message is kept from the menu
        // and no popup is posted, so the button does not open again.
        if (HitButton(at) != m_nCurrent)
            return FALSE;
        m_bKeepHot = TRUE;
        m_bSwitching = TRUE;
        SendMessage(WM_CANCELMODE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

int CXMenuBar::HitButton(CPoint at) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect button;
        GetItemRect(i, &button);
        if (button.PtInRect(at))
            return i;
    }
    return -1;
}

void CXMenuBar::OnInitMenuPopup(HMENU popupHandle)
{
    // The parent comes first: the greying and check marks it sets now are read from the items
    // below.
    NotifyParent(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popupHandle), MAKELONG(m_nCurrent, 0));
    CMenu* popup = CMenu::FromHandle(popupHandle);
    for (int i = 0; popup && i < popup->GetMenuItemCount(); ++i) {
        const UINT state = popup->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        // Separators and items with submenus keep their ordinary drawing.
        if (state & (MF_SEPARATOR | MF_POPUP))
            continue;
        CString text;
        popup->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // ModifyMenu replaces the state of the item as well, so these flags have to be passed
        // again.
        const UINT kept = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        popup->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_OWNERDRAW | kept, popup->GetMenuItemID(i), text);
    }
    // The first item is selected by a Down key handed to the popup's loop.
    if (m_bSelectFirst) {
        MSG down{};
        down.message = WM_KEYDOWN;
        down.wParam = VK_DOWN;
        tv::FilterMenuMessage(down);
        // Submenus send WM_INITMENUPOPUP too; clearing the flag keeps them from getting a Down key
        // of their own.
        m_bSelectFirst = FALSE;
    }
}

// The text is looked up by command in the whole menu, submenus included, each time an item is
// measured or drawn.
CString CXMenuBar::ItemText(UINT id) const
{
    CString text;
    if (m_pMenu)
        m_pMenu->GetMenuString(id, text, MF_BYCOMMAND);
    return text;
}

void CXMenuBar::MeasureItem(MEASUREITEMSTRUCT* item)
{
    CDC dc;
    // Measured on a memory DC, as no drawing surface is at hand at this point.
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&m_font);
    const CString text = ItemText(item->itemID);
    const int tab = text.Find(u'\t');
    const CString label = tab >= 0 ? text.Left(tab) : text;
    const CString accelerator = tab >= 0 ? text.Mid(tab + 1) : CString();
    CRect box(0, 0, 0, 0);
    dc.DrawText(label, &box, DT_SINGLELINE | DT_CALCRECT);
    // A row is at least 20 high, and half its height is the gap after each text. A label 60 wide
    // and 16 high gives 60 + 10 + 24 = 94; an accelerator 40 wide adds 10 + 40, making 144.
    const int height = std::max(20, box.Height());
    int width = box.Width() + height / 2 + kTextIndent;
    if (!accelerator.IsEmpty()) {
        CRect accel(0, 0, 0, 0);
        dc.DrawText(accelerator, &accel, DT_SINGLELINE | DT_CALCRECT);
        width += height / 2 + accel.Width();
    }
    dc.SelectObject(old);
    item->itemWidth = static_cast<UINT>(width);
    item->itemHeight = static_cast<UINT>(height);
}

void CXMenuBar::DrawCheckMark(CDC& dc, const CRect& box, COLORREF colour)
{
    // The check glyph of the symbol font, drawn as its pixels: a tick centred in the box.
    const int x = box.left + (box.Width() - 7) / 2;
    const int y = box.top + (box.Height() - 7) / 2 + 1;
    for (int i = 0; i < 7; ++i) {
        // The seven columns are offset by 0, 1, 2, 1, 0, -1, -2: two steps down, then four up,
        // each column 3 pixels high.
        const int dy = i < 3 ? i : 4 - i;
        dc.FillSolidRect(x + i, y + 2 + dy, 1, 3, colour);
    }
}

void CXMenuBar::DrawItemText(CDC& dc, const DRAWITEMSTRUCT* item, COLORREF colour, int shift)
{
    const CString text = ItemText(item->itemID);
    const int tab = text.Find(u'\t');
    const CRect rc(item->rcItem);
    // The right side stays one row height clear of the edge. The shift moves the whole box right
    // and down, for the embossed text of disabled items.
    CRect box(rc.left + kTextIndent + shift, rc.top + shift, rc.right - rc.Height() + shift, rc.bottom + shift);
    const UINT prefix = m_bShowAccessKeys ? 0 : DT_HIDEPREFIX;
    dc.SetTextColor(colour);
    dc.DrawText(tab >= 0 ? text.Left(tab) : text, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
    if (tab >= 0)
        dc.DrawText(text.Mid(tab + 1), &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | prefix);
}

void CXMenuBar::DrawFlatItem(CDC& dc, const DRAWITEMSTRUCT* item, int image)
{
    const CRect rc(item->rcItem);
    const BOOL selected = (item->itemState & ODS_SELECTED) != 0;
    const BOOL disabled = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // Centres the image in the row: a row of 20 gives 2 pixels above and below.
    const int offset = (rc.Height() - kImageSize) / 2;
    dc.FillSolidRect(&rc, GetSysColor(COLOR_MENU));
    if (selected) {
        dc.FillSolidRect(&rc, GetSysColor(COLOR_MENUHILIGHT));
        CBrush frame(GetSysColor(COLOR_HIGHLIGHT));
        dc.FrameRect(&rc, &frame);
    }
    if (item->itemState & ODS_CHECKED) {
        CRect box(rc.left + 2, rc.top + offset, rc.left + 18, rc.top + offset + kImageSize);
        // On a selected row the check box is cut out in the plain menu colour; otherwise it is
        // framed one pixel outside, so the frame does not touch the image.
        if (selected) {
            dc.FillSolidRect(&box, GetSysColor(COLOR_MENU));
        } else {
            CRect outside(box);
            outside.InflateRect(1, 1);
            CBrush frame(GetSysColor(COLOR_HIGHLIGHT));
            dc.FrameRect(&outside, &frame);
        }
        if (image < 0)
            DrawCheckMark(dc, box, GetSysColor(COLOR_MENUTEXT));
    }
    // Drawn after the box, whose fill would cover it. Disabled goes before selected, so a greyed
    // item never shows the hot image.
    if (image >= 0)
        m_xImageList.Draw(&dc, CPoint(rc.left + 2, rc.top + offset), disabled ? 2 : selected ? 1 : 0, image);
    COLORREF text = GetSysColor(COLOR_MENUTEXT);
    if (disabled)
        text = GetSysColor(selected ? COLOR_BTNSHADOW : COLOR_GRAYTEXT);
    else if (selected)
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    DrawItemText(dc, item, text, 0);
}

void CXMenuBar::DrawClassicItem(CDC& dc, const DRAWITEMSTRUCT* item, int image)
{
    const CRect rc(item->rcItem);
    const BOOL selected = (item->itemState & ODS_SELECTED) != 0;
    const BOOL checked = (item->itemState & ODS_CHECKED) != 0;
    const BOOL disabled = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const int offset = (rc.Height() - kImageSize) / 2;
    dc.FillSolidRect(&rc, GetSysColor(COLOR_MENU));
    if (selected) {
        CRect lit(rc);
        // The highlight starts to the right of the 20-pixel box that holds the image or check
        // mark; without either it covers the full row.
        if (image >= 0 || checked)
            lit.left = 21;
        dc.FillSolidRect(&lit, GetSysColor(COLOR_HIGHLIGHT));
    }
    if (!disabled && (checked || (selected && image >= 0))) {
        // In a row of 20 the offset is 2 and the box fills the full height, leaving 2 pixels
        // around the image.
        const CRect box(0, rc.top + offset - 2, 20, rc.top + offset + 18);
        if (checked && !selected) {
            // The dithered face of a pressed check box: alternating face and highlight pixels.
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    dc.SetPixel(x, y, GetSysColor((x + y) % 2 ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
        } else {
            dc.FillSolidRect(&box, GetSysColor(COLOR_MENU));
        }
        if (checked && image < 0)
            DrawCheckMark(dc, box, GetSysColor(COLOR_MENUTEXT));
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        // Shadow at the top left makes a checked item look pressed in; the reverse order makes a
        // selected one look raised.
        if (checked)
            dc.Draw3dRect(&box, shadow, light);
        else
            dc.Draw3dRect(&box, light, shadow);
    }
    if (image >= 0)
        m_xImageList.Draw(&dc, CPoint(rc.left + 2, rc.top + offset), disabled ? 2 : selected ? 1 : 0, image);
    if (!disabled) {
        DrawItemText(dc, item, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), 0);
        return;
    }
    if (selected) {
        DrawItemText(dc, item, GetSysColor(COLOR_GRAYTEXT), 0);
        return;
    }
    // The light copy goes first, one pixel right and down, and the dark text over it, which gives
    // the engraved look; in reverse order the light copy would cover the dark.
    DrawItemText(dc, item, GetSysColor(COLOR_BTNHIGHLIGHT), 1);
    DrawItemText(dc, item, GetSysColor(COLOR_BTNSHADOW), 0);
}

void CXMenuBar::DrawItem(const DRAWITEMSTRUCT* item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc)
        return;
    // The DC belongs to the menu, so its state is saved here and restored at the end.
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    CFont* old = dc->SelectObject(&m_font);
    const int image = ImageOfCommand(item->itemID);
    if (m_bFlatMenu)
        DrawFlatItem(*dc, item, image);
    else
        DrawClassicItem(*dc, item, image);
    dc->SelectObject(old);
    dc->RestoreDC(saved);
}

// Popups are tracked with the bar as their window, so the chosen command arrives here and is
// handed to the parent. Clicks on the bar's own buttons are taken out earlier, in WindowProc.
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
        // The popup of the hot button opens, with its first item selected by OnInitMenuPopup.
        m_nCurrent = m_nHot;
        m_bSelectFirst = TRUE;
        PostMessage(WM_MENUBAR_OPENPOPUP);
        return TRUE;
    }
    if (vk == VK_ESCAPE) {
        m_nHot = -1;
        // The focus returns to the window that had it before the bar, or to the parent when that
        // one is gone or was never noted.
        if (m_hWndOldFocus && ::IsWindow(m_hWndOldFocus))
            ::SetFocus(m_hWndOldFocus);
        else if (CWnd* parent = GetParent())
            parent->SetFocus();
        m_hWndOldFocus = nullptr;
        return TRUE;
    }
    // For letters and digits the virtual key code equals the upper-case character, so it can be
    // compared with the access keys directly.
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
    switch (message) {
    case WM_MENUBAR_OPENPOPUP:
        // SwitchTo posts its index unwrapped; it is brought into range before use.
        m_nCurrent = WrapIndex(m_nCurrent, m_nItems);
        TrackPopup();
        return 0;
    case WM_CANCELMODE:
        ::EndMenu();
        // The base class still gets the message after the menu has been ended.
        break;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MEASUREITEM:
        if (lParam)
            MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DRAWITEM:
        if (lParam)
            DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_ENTERIDLE:
    // Sent by the menu's loop to the bar as its window; the parent gets them as if the menu were
    // its own.
    case WM_MENUSELECT:
        if (CWnd* parent = GetParent())
            return parent->SendMessage(message, wParam, lParam);
        return 0;
    case WM_KILLFOCUS:
        // A bar without the focus has no hot button and hides its cues, unless the system wants
        // them always shown.
        m_nHot = -1;
        ShowKeyboardCues(FALSE);
        break;
    case WM_COMMAND:
        // A button's own click: open its popup.
        if (lParam == reinterpret_cast<LPARAM>(m_hWnd)) {
            // The low word is the id given in ShowMenu, which is the button's index. Other
            // commands go on to the base class.
            m_nCurrent = LOWORD(wParam);
            m_bSelectFirst = FALSE;
            TrackPopup();
            return 0;
        }
        break;
    default:
        break;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}
