// CXStatic (see XStatic.h).
#include "tvframelib/controls/XStatic.h"

#include <QtWidgets/QWidget>

namespace {
// Paints a coloured label with an optional shadow and manages a tip for text that does not fit.
// Create and PreSubclassWindow both lead to InitControl, which makes the tip and sets the font.
// After that the setters change the stored colours, spacing or font and repaint, and OnPaint draws
// from those members. PreTranslateMessage feeds the current window text to SetToolTipText before
// relaying each message to the tip. The constant here is the argument value that leaves a colour
// as it is.
constexpr DWORD kKeep = static_cast<DWORD>(-1);
} // namespace

IMPLEMENT_DYNAMIC(CXStatic, CStatic)

BEGIN_MESSAGE_MAP(CXStatic, CStatic)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CXStatic::CXStatic() : m_crBack(GetSysColor(COLOR_BTNFACE)), m_crText(GetSysColor(COLOR_WINDOWTEXT))
{
    m_brBack.CreateSolidBrush(m_crBack);
    // The label's font begins as a copy of the stock GUI font, so SetFontAttr can later change one
    // attribute and keep the rest.
    LOGFONT lf{};
    if (auto* stock = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))))
        stock->GetLogFont(&lf);
    m_font.CreateFontIndirect(&lf);
}

CXStatic::~CXStatic() = default;

BOOL CXStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Window creation itself calls PreSubclassWindow; the flag keeps it from running InitControl
    // there, so that Create runs it once and can return its result.
    m_bCreating = TRUE;
    const BOOL created = CStatic::Create(text, style, rect, parent, id);
    m_bCreating = FALSE;
    if (!created)
        return FALSE;
    return InitControl();
}

void CXStatic::PreSubclassWindow()
{
    if (!m_bCreating && !m_bInitialised)
        InitControl();
    CStatic::PreSubclassWindow();
}

int CXStatic::OnCreate(LPCREATESTRUCT cs)
{
    if (CStatic::OnCreate(cs) == -1)
        return -1;
    return 0;
}

BOOL CXStatic::InitControl()
{
    if (m_bShowToolTip) {
        // Without SS_NOTIFY a static control lets mouse hits through to its parent, and the tip
        // would see no mouse messages.
        ModifyStyle(0, SS_NOTIFY);
        if (m_toolTip.Create(this)) {
            CRect client;
            GetClientRect(&client);
            m_toolTip.AddTool(this, m_strToolTip, &client, kToolId);
        }
    }
    SetFont(&m_font, FALSE);
    m_bInitialised = TRUE;
    return TRUE;
}

void CXStatic::RedrawNow()
{
    if (GetSafeHwnd())
        RedrawWindow();   // invalidate, erase and update now
}

void CXStatic::SetColors(DWORD text, DWORD background, DWORD shadow)
{
    if (text != kKeep)
        m_crText = text;
    if (background != kKeep) {
        m_crBack = background;
        // CtlColor hands out this brush, so it has to follow the background colour.
        m_brBack.DeleteObject();
        m_brBack.CreateSolidBrush(m_crBack);
    }
    m_crShadow = shadow;
    RedrawNow();
}

void CXStatic::SetSpacing(int spacing)
{
    m_nSpacing = spacing;
    RedrawNow();
}

void CXStatic::SetFontAttr(CString face, int points, int weight, int italic)
{
    LOGFONT lf{};
    m_font.GetLogFont(&lf);
    if (!face.IsEmpty()) {
        // lfFaceName holds 32 characters, so a longer name is cut to 31 plus the terminator.
        const int n = std::min(face.GetLength(), 31);
        for (int i = 0; i < n; ++i)
            lf.lfFaceName[i] = face[i];
        lf.lfFaceName[n] = 0;
    }
    if (points != 0) {
        int dpi = 96;
        if (GetSafeHwnd()) {
            CClientDC dc(this);
            dpi = dc.GetDeviceCaps(LOGPIXELSY);
        }
        // A negative height asks for character height rather than cell height: 8 points at 96 dpi
        // give -11. Without a window, 96 dpi is assumed.
        lf.lfHeight = -MulDiv(points, dpi, 72);
    }
    if (weight != 0)
        lf.lfWeight = weight;
    if (italic == 0 || italic == 1)
        lf.lfItalic = static_cast<BYTE>(italic);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    // The old font handle is gone, so the window has to be given the new one.
    if (GetSafeHwnd())
        SetFont(&m_font, TRUE);
}

BOOL CXStatic::SetToolTipText(const CString& text)
{
    if (!m_toolTip.GetSafeHwnd())
        return FALSE;
    // PreTranslateMessage calls this for every message; unchanged text leaves before any
    // measuring.
    if (text.CompareNoCase(m_strToolTip) == 0)
        return TRUE;
    m_strToolTip = text;
    m_toolTip.UpdateTipText(text, this, kToolId);
    m_toolTip.Activate(!text.IsEmpty());
    CRect client;
    GetClientRect(&client);
    CRect need(client);
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        // DT_CALCRECT draws nothing; it sets the rectangle to the size of the text in the label's
        // own font.
        dc.DrawText(text, &need, DT_CALCRECT | DT_NOPREFIX);
        dc.SelectObject(old);
    }
    // In a client area 100 pixels wide, text of 120 keeps its tip while text of 80 has it emptied
    // and switched off. m_strToolTip still holds the text in both cases.
    if (need.Width() <= client.Width()) {
        m_toolTip.UpdateTipText(u"", this, kToolId);
        m_toolTip.Activate(FALSE);
    }
    return TRUE;
}

BOOL CXStatic::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip.GetSafeHwnd()) {
        CString text;
        GetWindowText(text);
        SetToolTipText(text);
        m_toolTip.RelayEvent(msg);
    }
    return CStatic::PreTranslateMessage(msg);
}

HBRUSH CXStatic::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(m_crText);
    dc->SetBkColor(m_crBack);
    return m_brBack;
}

void CXStatic::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CFont* old = dc.SelectObject(&m_font);
    dc.FillSolidRect(&rc, m_crBack);
    UINT flags = DT_NOPREFIX;
    const DWORD style = GetStyle();
    // The static types are values in a field, not separate flags, so the masked field is compared
    // whole.
    if ((style & SS_TYPEMASK) == SS_CENTER)
        flags |= DT_CENTER;
    if ((style & SS_TYPEMASK) == SS_RIGHT || (GetExStyle() & WS_EX_RIGHT))
        flags |= DT_RIGHT;
    CString text;
    GetWindowText(text);
    if (dc.GetTextExtent(text).cx == 0) {
        dc.SelectObject(old);
        return;
    }
    if (m_crShadow != static_cast<COLORREF>(-1)) {
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(m_crBack);
        dc.SetTextColor(m_crShadow);
        CRect shadow(rc);
        // With spacing 1 and left-aligned text the shadow starts at (2, 2) and the front text at
        // (1, 1).
        shadow.left = m_nSpacing + 1;
        shadow.top = m_nSpacing + 1;
        dc.DrawText(text, &shadow, flags);
        // The front text must be drawn transparently, or its background would wipe out the shadow
        // just drawn.
        dc.SetBkMode(TRANSPARENT);
    } else {
        dc.SetBkMode(TRANSPARENT);
    }
    dc.SetTextColor(m_crText);
    CRect front(rc);
    front.left = 1;
    front.top = 1;
    dc.DrawText(text, &front, flags);
    dc.SelectObject(old);
}

void CXStatic::OnDestroy()
{
    // The tool is removed while both the label and the tip still have their windows, before the
    // base class handles the destruction.
    if (m_toolTip.GetSafeHwnd()) {
        m_toolTip.DelTool(this, kToolId);
        m_toolTip.DestroyWindow();
    }
    CStatic::OnDestroy();
}
