// CDialogResize and CInfobarCtrl.
#include "orderdialer/DialogResize.h"

#include "orderdialer/OrderDialerIds.h"

#include "platform/mfc/Menu.h"

#include <QtGui/QCursor>

namespace {

const AfxResizeMap kEmptyMap[] = {{-1, 0}};
constexpr UINT_PTR kHotTimer = 1;
constexpr int kBarBand = 22;           // the band in which the title stays hot
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr BYTE kOutCharacterPrecis = 2;
constexpr BYTE kClipCharacterPrecis = 1;

} // namespace

BEGIN_MESSAGE_MAP(CDialogResize, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CDialogResize::CDialogResize(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

// Derived pages override this to hand their own table to InitResizing; a class that does not gets
// a table holding just the terminator, so no control is listed for moving or sizing.
const AfxResizeMap* CDialogResize::GetDlgResizeMap() const
{
    return kEmptyMap;
}

// The virtual call to GetDlgResizeMap picks the derived class's table. In a base constructor it
// would still give the empty one, and no controls would exist yet.
void CDialogResize::InitResizing(BOOL addGrip, BOOL useMinTrackSize, DWORD forcedStyle)
{
    m_resize.InitResizing(this, GetDlgResizeMap(), addGrip, useMinTrackSize, forcedStyle);
}

void CDialogResize::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    m_resize.OnSize(type, cx, cy);
}

void CDialogResize::OnGetMinMaxInfo(MINMAXINFO* info)
{
    m_resize.OnGetMinMaxInfo(info);
    CDialog::OnGetMinMaxInfo(info);
}

// ---------------------------------------------------------------------------------------------
// Caption bar

BEGIN_MESSAGE_MAP(CInfobarCtrl, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CInfobarCtrl::CInfobarCtrl() = default;

// Must succeed before SetTitle, which measures with m_font on this window's DC. On FALSE no font
// has been made.
BOOL CInfobarCtrl::Attach(UINT id, CWnd* parent)
{
    if (!SubclassDlgItem(id, parent))
        return FALSE;
    m_font.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, kOutCharacterPrecis, kClipCharacterPrecis,
                      DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    return TRUE;
}

void CInfobarCtrl::SetTitle(const CString& title)
{
    m_strTitle = title;
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    const CSize size = dc.GetTextExtent(m_strTitle);
    dc.SelectObject(old);
    // The 23 is the left edge of 1 plus the 22 pixels OnPaint takes off around the text: 5 on each
    // side and 12 for the arrow. A title 100 wide gives right = 123, and OnPaint then draws the
    // text from 6 to 106, exactly 100.
    m_rcTitle = CRect(1, 1, size.cx + 23, client.Height() - 1);
    Invalidate();
}

void CInfobarCtrl::SetText(const CString& text)
{
    m_strText = text;
    // With no title yet, the first text also becomes the title, so the button has a width to be
    // hit and drawn.
    if (m_strTitle.IsEmpty())
        SetTitle(text);
    Invalidate();
}

BOOL CInfobarCtrl::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNSHADOW));
    return TRUE;
}

void CInfobarCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNSHADOW));
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kWhite);

    CRect title = m_rcTitle;
    // Only the copy is cut to the bar, so m_rcTitle keeps its full width for when the bar grows
    // again. With right = 123 in a bar 80 wide, the text runs from 6 to 63 and the arrow from 67
    // to 75, still inside the frame.
    title.right = std::min(title.right, client.right);
    // Swapping the two colours turns the raised edge into a sunken one while the button is down.
    if (m_bHot)
        dc.Draw3dRect(&title, m_bPressed ? kBlack : kWhite, m_bPressed ? kWhite : kBlack);
    CRect text = title;
    text.DeflateRect(5, 0);
    text.right -= 12;
    dc.DrawText(m_strTitle, &text, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS | DT_LEFT);

    const int r = text.right;
    const int m = (title.top + title.bottom) / 2 - 1;
    const POINT arrow[3] = {{r + 4, m}, {r + 12, m}, {r + 8, m + 4}};
    CBrush white;
    white.CreateSolidBrush(kWhite);
    CBrush* oldBrush = dc.SelectObject(&white);
    CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
    dc.Polygon(arrow, 3);
    dc.SelectObject(oldBrush);
    if (oldPen)
        dc.SelectObject(static_cast<CPen*>(oldPen));

    // SetText may have copied the text into the title; the comparison keeps it from being drawn
    // twice.
    if (!m_strText.IsEmpty() && m_strText != m_strTitle) {
        CRect second(m_rcTitle.right + 2, title.top, client.right - 1, title.bottom);
        dc.DrawText(m_strText, &second, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_LEFT);
    }
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, being declared after it, and GDI does not
    // delete a bitmap still selected into a DC. It must therefore be deselected here, after the
    // BitBlt that reads it.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
}

void CInfobarCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // The mouse is not captured, so a release outside the bar sends no button-up here; the button
    // state is read again from each move.
    m_bPressed = (flags & MK_LBUTTON) != 0;
    const BOOL hot = m_rcTitle.PtInRect(point);
    if (hot != m_bHot) {
        m_bHot = hot;
        Invalidate(FALSE);
        // No mouse move arrives once the pointer has left the control, so a timer polls the cursor
        // to end the hot state. Setting it again under the same id just restarts it.
        SetTimer(kHotTimer, 10);
    }
}

void CInfobarCtrl::OnTimer(UINT_PTR id)
{
    if (id != kHotTimer)
        return;
    const QPoint screen = QCursor::pos();
    CPoint cursor(screen.x(), screen.y());
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    // The band spans the whole width, not just the title: moves off the title inside the bar are
    // handled by OnMouseMove. PtInRect excludes the bottom edge, so y = 21 is inside and y = 22
    // ends the hot state.
    const CRect band(client.left, client.top, client.right, client.top + kBarBand);
    if (band.PtInRect(cursor))
        return;
    KillTimer(kHotTimer);
    m_bHot = FALSE;
    m_bPressed = FALSE;
    Invalidate();
}

void CInfobarCtrl::OnLButtonDown(UINT, CPoint)
{
    if (!m_bHot)
        return;
    m_bPressed = TRUE;
    Invalidate();
}

void CInfobarCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bHot)
        return;
    // Releasing off the title cancels the click: the button is redrawn and no menu opens.
    m_bHot = m_rcTitle.PtInRect(point);
    m_bPressed = FALSE;
    if (!m_bHot) {
        Invalidate();
        return;
    }
    Invalidate();
    OpenPageMenu();
}

void CInfobarCtrl::OpenPageMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_INFOBAR_MENU))
        return;
    CMenu* pages = menu.GetSubMenu(0);
    CRect window;
    GetWindowRect(&window);
    // TPM_RETURNCMD makes the call wait for the choice and return its id instead of posting it,
    // which is why the command is sent to the parent below. It returns 0 when the menu is
    // dismissed, and that 0 is sent as well.
    const UINT command = pages ? static_cast<UINT>(pages->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD |
                                                                             TPM_NONOTIFY,
                                                                         window.left, window.bottom, this))
                               : 0;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, command, 0);
}
