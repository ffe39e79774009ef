// The status bar, logo pane and info bars (see XStatusBar.h).
#include "tvframelib/controls/XStatusBar.h"

#include "platform/mfc/CaptionBar.h"

#include <cstring>

namespace {

// The status font of the system's non-client metrics (8 points of the UI face).
LOGFONT StatusLogFont()
{
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"MS Sans Serif";
    // The copy takes in the terminating zero: 14 characters, well within the 32 of lfFaceName.
    std::memcpy(lf.lfFaceName, face, sizeof face);
    return lf;
}

// CalcFixedLayout measures and OnPaint draws with these same flags, so the text wraps under the
// same rules in both; changing one use alone would make the bar's height disagree with its text.
constexpr UINT kInfoTextFormat = DT_WORDBREAK | 0x200 /* DT_EXTERNALLEADING */ | 0x2000 /* DT_EDITCONTROL */;

} // namespace

// ---- CXStatusBar --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXStatusBar, CStatusBar)

BOOL CXStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update)
{
    // Pane 0 is also kept in m_strMessage, because DrawItem paints from that copy. A null text is
    // stored as empty.
    if (index == 0)
        m_strMessage = CString(text ? text : u"");
    return CStatusBar::SetPaneText(index, text, update);
}

LRESULT CXStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Text set on the bar's window goes to pane 0 through SetPaneText, which keeps m_strMessage in
    // step; the base class does not see the message.
    if (message == WM_SETTEXT) {
        const auto* text = reinterpret_cast<LPCTSTR>(lParam);
        SetPaneText(0, text, TRUE);
        return 0;
    }
    return CStatusBar::WindowProc(message, wParam, lParam);
}

void CXStatusBar::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc)
        return;
    CRect rect(item->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc->DrawText(m_strMessage, &rect, 0);
}

// ---- CXLogoPane ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CXLogoPane, CWnd)

BEGIN_MESSAGE_MAP(CXLogoPane, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CXLogoPane::CXLogoPane()
{
    m_fontLogo.CreateFont(18, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

BOOL CXLogoPane::Create(CString text, DWORD style, CWnd* parent, UINT id)
{
    m_strLogo = text;
    constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
    // The pane is created with an empty rectangle, so it shows nothing until its owner gives it a
    // size.
    return CWnd::Create(AfxRegisterWndClass(CS_BYTEALIGNCLIENT), text.GetString(), style | WS_CHILD, CRect(0, 0, 0, 0),
                        parent, id);
}

void CXLogoPane::SetLogoFont(CString faceName, int height, int weight, BYTE italic, BYTE underline)
{
    // The old font is released first, since the object holds one font at a time. The new one takes
    // effect at the next paint, requested below when there is a window.
    m_fontLogo.DeleteObject();
    m_fontLogo.CreateFont(height, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, faceName.GetString());
    if (m_hWnd)
        Invalidate();
}

void CXLogoPane::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(&m_fontLogo);
    const COLORREF oldColour = dc.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    // The embossed look comes from two passes: the highlight colour one pixel right and down, then
    // the shadow colour on top at the original place. The transparent mode set above keeps the
    // second pass from erasing the first.
    CRect shifted = client;
    shifted.OffsetRect(1, 1);
    // DT_VCENTER works only together with DT_SINGLELINE.
    dc.DrawText(m_strLogo, &shifted, DT_VCENTER | DT_SINGLELINE);
    dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    dc.DrawText(m_strLogo, &client, DT_VCENTER | DT_SINGLELINE);
    dc.SetTextColor(oldColour);
    dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
}

// ---- CInfoBar -----------------------------------------------------------------------------------

void CStaticCmdUI::SetText(LPCTSTR text)
{
    CCmdUI::SetText(text);
    // The cast gives null when the object being updated is not a CInfoBar, and then only the base
    // class call counts.
    if (auto* bar = dynamic_cast<CInfoBar*>(m_pOther))
        bar->SetText(text);
}

IMPLEMENT_DYNAMIC(CInfoBar, CControlBar)

BEGIN_MESSAGE_MAP(CInfoBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CInfoBar::CInfoBar()
    : m_strText(".")
    , m_crBackground(GetSysColor(COLOR_BTNSHADOW))
{
}

// Builds the enlarged bold font shared by CInfoBar and CInfoBarEx; a null face name keeps the
// status font's face.
LOGFONT CInfoBar::InfoBarLogFont(LPCTSTR faceName)
{
    LOGFONT lf = StatusLogFont();
    lf.lfWeight |= FW_BOLD;
    // The product is cut towards zero: -11 * 1.8 is -19.8, which becomes -19.
    lf.lfHeight = static_cast<LONG>(lf.lfHeight * 1.8);
    if (faceName) {
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        // Copying stops at 31 characters, so the last element stays zero from the memset and ends
        // the name.
        for (int i = 0; i < 31 && faceName[i]; ++i)
            lf.lfFaceName[i] = faceName[i];
    }
    return lf;
}

BOOL CInfoBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (!parent)
        return FALSE;
    // The style carries two sets of bits: the low 16 are the control bar's own, the high 16 the
    // window's. 0x50002000 gives a bar style of 0x2000 and a window style of 0x50000000.
    m_barStyle = style & 0xFFFF;
    return CreateEx(0, AfxRegisterWndClass(0), nullptr, (style & 0xFFFF0000) | WS_CHILD, 0, 0, 0, 0, parent->m_hWnd,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

int CInfoBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    ModifyStyleEx(0, WS_EX_STATICEDGE);
    const LOGFONT lf = InfoBarLogFont();
    m_font.CreateFontIndirect(&lf);
    return 0;
}

CString CInfoBar::SetText(LPCTSTR text)
{
    const CString previous = m_strText;
    const CString next(text ? text : u"");
    // Command updates call this again and again with the same text, so a repaint is requested only
    // when it differs. The former text is returned either way.
    if (next != m_strText) {
        m_strText = next;
        if (m_hWnd)
            Invalidate(TRUE);
    }
    return previous;
}

BOOL CInfoBar::SetBitmap(UINT bitmapId)
{
    CBitmap loaded;
    // Loading into a local object first means that a missing resource leaves the present bitmap
    // and its size untouched.
    if (!loaded.LoadBitmap(bitmapId))
        return FALSE;
    m_bitmap.DeleteObject();
    m_bitmap.SetPixmap(loaded.GetPixmap());
    BITMAP info{};
    m_bitmap.GetBitmap(&info);
    // OnPaint centres and copies the bitmap by these cached sizes, so they must change together
    // with it.
    m_nBitmapWidth = info.bmWidth;
    m_nBitmapHeight = info.bmHeight;
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CInfoBar::SetTextFont(LPCTSTR faceName)
{
    const LOGFONT lf = InfoBarLogFont(faceName);
    m_font.DeleteObject();
    const BOOL made = m_font.CreateFontIndirect(&lf);
    if (m_hWnd)
        Invalidate(TRUE);
    return made;
}

void CInfoBar::SetBackgroundColor(COLORREF colour)
{
    m_crBackground = colour;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CInfoBar::SetTextColor(COLORREF colour)
{
    m_crText = colour;
    if (m_hWnd)
        Invalidate(TRUE);
}

LRESULT CInfoBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZEPARENT) {
        // The rectangle is the space the parent still has to share out. Its width is stored before
        // the base class handles the message, because that handling asks CalcFixedLayout for a
        // height, which depends on the width.
        if (const auto* layout = reinterpret_cast<const AFX_SIZEPARENTPARAMS*>(lParam))
            m_nAvailableWidth = layout->rect.right - layout->rect.left;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

int CInfoBar::AvailableWidth() const
{
    // Until a first layout message has brought a width, the parent's client width stands in for
    // it.
    if (m_nAvailableWidth > 0)
        return m_nAvailableWidth;
    CRect client;
    if (CWnd* parent = GetParent())
        parent->GetClientRect(&client);
    return client.Width();
}

CSize CInfoBar::CalcFixedLayout(BOOL, BOOL)
{
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    // At least one pixel is kept, so a bar narrower than its two borders never gives a zero or
    // negative wrapping width.
    CRect text(0, 0, std::max(AvailableWidth() - 2 * kBorder, 1), 0);
    dc.DrawText(m_strText, &text, DT_CALCRECT | kInfoTextFormat);
    dc.SelectObject(old);
    // The width 32767 asks for the whole row; only the height is worked out, as the wrapped text
    // plus a border above and below.
    return CSize(32767, text.Height() + 2 * kBorder);
}

CRect CInfoBar::InsideRect() const
{
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(kBorder, kBorder);
    return client;
}

BOOL CInfoBar::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_crBackground);
    // TRUE tells the system that the background is done, so it does no erasing of its own.
    return TRUE;
}

void CInfoBar::OnPaint()
{
    CPaintDC dc(this);
    // The whole background is filled again because the text is drawn transparently over it.
    OnEraseBkgnd(&dc);
    CRect client;
    GetClientRect(&client);
    const CRect inside = InsideRect();
    // The sides follow InsideRect, but the top and bottom reach two pixels further into the
    // border.
    CRect text(inside.left, client.top - 2 + kBorder, inside.right, client.bottom + 2 - kBorder);
    CFont* old = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    dc.DrawText(m_strText, &text, DT_RIGHT | kInfoTextFormat | DT_END_ELLIPSIS);
    dc.SelectObject(old);
    if (m_bitmap.GetSafeHandle()) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* previous = memory.SelectObject(&m_bitmap);
        // The bitmap sits at the left edge, centred between the top of the client area and the
        // lower inside edge: with that edge at 36 and a height of 16 it starts at 10.
        dc.BitBlt(0, (inside.bottom - m_nBitmapHeight) / 2, m_nBitmapWidth, m_nBitmapHeight, &memory, 0, 0, SRCCOPY);
        // A bitmap can be selected into one device context at a time, so it is released before the
        // memory context goes away.
        memory.SelectObject(previous);
    }
}

void CInfoBar::OnUpdateCmdUI(CCmdTarget* target, BOOL)
{
    CStaticCmdUI state;
    // The bar passes itself as the object updated; this is how CStaticCmdUI::SetText finds its way
    // back to CInfoBar::SetText.
    state.m_pOther = this;
    state.m_nID = AFX_IDW_STATUS_BAR;
    state.m_nIndexMax = 1;
    // The bar's own handlers come first, and the target is asked only when none of them took the
    // update. FALSE means that a missing handler does not disable anything.
    if (!state.DoUpdate(this, FALSE) && target)
        state.DoUpdate(target, FALSE);
}

// ---- CInfoBarEx ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInfoBarEx, CMFCCaptionBar)

BEGIN_MESSAGE_MAP(CInfoBarEx, CMFCCaptionBar)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int CInfoBarEx::OnCreate(LPCREATESTRUCT cs)
{
    if (CMFCCaptionBar::OnCreate(cs) == -1)
        return -1;
    // Made once per bar and kept for the life of the process, as the caption bar holds it.
    auto* font = new CFont;
    // Taking the font from CInfoBar gives both kinds of bar the same caption face and size.
    const LOGFONT lf = CInfoBar::InfoBarLogFont();
    font->CreateFontIndirect(&lf);
    SetCaptionFont(font);
    return 0;
}
