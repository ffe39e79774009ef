/*
 * Shows a text in a small popup window that is sized to it and kept on the screen. Displaying runs
 * in a fixed order: the window is hidden, the text is measured with the tip's font, the rectangle
 * is moved to the wanted position and pushed back inside the screen, and the window is shown and
 * repainted. Measuring and painting share the font, margins, draw format and pointer height, so a
 * change to one of them has to suit both.
 */
#include "tvframelib/controls/XInfoTip.h"

#include <QtGui/QFontInfo>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CXInfoTip, CWnd)

BEGIN_MESSAGE_MAP(CXInfoTip, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_SETFONT, OnSetFontMsg)
    ON_MESSAGE(WM_GETFONT, OnGetFontMsg)
END_MESSAGE_MAP()

namespace {
constexpr UINT TIP_CLASS_STYLE = 0x0800 | 0x0040;   // CS_SAVEBITS | CS_CLASSDC
constexpr UINT SWP_NOCOPYBITS = 0x0100;
}

// Without an owner no window is made; Create can be called later, and until then displaying only
// stores the text and width.
CXInfoTip::CXInfoTip(CWnd* owner)
{
    if (owner)
        Create(owner);
}

CXInfoTip::~CXInfoTip()
{
    // The window goes while the object is still a CXInfoTip, so its last messages still find this
    // class's message map.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CXInfoTip::Create(CWnd* owner)
{
    m_pOwnerWnd = owner;
    LPCTSTR cls = AfxRegisterWndClass(TIP_CLASS_STYLE);
    // The 10 by 10 size is provisional, since DisplayInfoTip sizes the window before showing it.
    if (!CreateEx(0, cls, nullptr, WS_POPUP, 0, 0, 10, 10, owner ? owner->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    SetLogFont(GetSystemToolTipFont(), FALSE);
    return TRUE;
}

LOGFONT* CXInfoTip::GetSystemToolTipFont()
{
    // Filled on the first call only; a later change of the application font does not reach it.
    static LOGFONT font = [] {
        LOGFONT lf{};
        const QFont f = QApplication::font();
        const QFontInfo info(f);
        // A negative height asks for the character height, without the internal leading.
        lf.lfHeight = -info.pixelSize();
        lf.lfWeight = FW_BOLD;
        lf.lfCharSet = DEFAULT_CHARSET;
        // The face name field holds 32 characters; stopping at 31 keeps the terminating zero from
        // the cleared structure.
        const QString face = info.family().left(31);
        std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), lf.lfFaceName);
        return lf;
    }();
    return &font;
}

BOOL CXInfoTip::SetLogFont(const LOGFONT* font, BOOL redraw)
{
    if (!font)
        return FALSE;
    // The description is copied, so the caller's may be a local one, as in OnSetFontMsg.
    m_logFont = *font;
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_logFont);
    if (redraw && GetSafeHwnd())
        Invalidate();
    return TRUE;
}

LRESULT CXInfoTip::OnSetFontMsg(WPARAM font, LPARAM)
{
    Default();
    LOGFONT lf{};
    CFont* f = CFont::FromHandle(reinterpret_cast<HFONT>(font));
    if (f && f->GetLogFont(&lf))
        SetLogFont(&lf, TRUE);
    else
        SetLogFont(GetSystemToolTipFont(), TRUE);
    return 0;
}

LRESULT CXInfoTip::OnGetFontMsg(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_font.GetSafeHandle());
}

void CXInfoTip::SetColors(COLORREF background, COLORREF text)
{
    m_crBack = background;
    m_crText = text;
    if (GetSafeHwnd())
        Invalidate();
}

CString CXInfoTip::GetFieldFromString(const CString& text, int index, const CString& separator)
{
    // An empty separator cannot split anything, so the whole text is field 0 and any other index
    // gives an empty string.
    if (index < 0 || separator.IsEmpty())
        return index == 0 ? text : CString();
    int start = 0;
    for (int field = 0; field < index; ++field) {
        const int at = text.Find(separator, start);
        if (at < 0)
            return CString();
        // Skips the whole separator: in "a\nb" field 1 starts at 2 and gives "b", while field 2
        // finds no further separator and gives an empty string.
        start = at + separator.GetLength();
    }
    const int end = text.Find(separator, start);
    return end < 0 ? text.Mid(start) : text.Mid(start, end - start);
}

void CXInfoTip::CalculateWindowPos(CWnd* window, CPoint& position)
{
    // Without a window the caller's position stays as it was.
    if (!window || !window->GetSafeHwnd())
        return;
    CRect r;
    window->GetWindowRect(&r);
    position = CPoint(r.left + 10, r.bottom);
}

CRect CXInfoTip::GetBoundsRect(const CString& text, int width)
{
    CClientDC dc(nullptr);
    CFont* old = dc.SelectObject(&m_font);
    if (width == 0) {
        // The lines up to the first empty one decide the width.
        int lines = 0;
        for (int pos = 0;;) {
            const int at = text.Find(u'\n', pos);
            ++lines;
            // The empty line is counted before the loop ends: "a\n\nb" gives two lines, and "b"
            // has no say in the width.
            if (at < 0 || at == pos)
                break;
            pos = at + 1;
        }
        for (int i = 0; i < lines; ++i) {
            // The two added spaces make the box wider than its longest measured line, so that line
            // is not wrapped when drawn.
            const CString line = GetFieldFromString(text, i, CString("\n")) + CString("  ");
            width = std::max(width, static_cast<int>(dc.GetTextExtent(line).cx));
        }
    }
    CRect r(0, 0, width, 0);
    dc.DrawText(text, &r, m_nFormat | DT_CALCRECT);
    dc.SelectObject(old);
    // OnPaint takes the same margins and pointer height off again. With the default margins, text
    // of 100 by 13 needs a window of 105 by 28.
    r.bottom += m_rcMargins.bottom + m_rcMargins.top + TIP_POINTER_HEIGHT;
    r.right += m_rcMargins.right + m_rcMargins.left;
    return r;
}

CRect CXInfoTip::CalculateInfoBoxRect(CRect rect)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The right edge is handled before the left: a box wider than the screen is first shifted to a
    // negative left and then cut to start at 0.
    if (rect.right > screenWidth)
        rect.OffsetRect(screenWidth - rect.right, 0);
    if (rect.left < 0)
        rect.left = 0;
    if (rect.bottom > screenHeight - 30)
        rect.OffsetRect(0, screenHeight - 30 - rect.bottom);
    return rect;
}

void CXInfoTip::DisplayInfoTip(const CString& text, CPoint& position, int width, BOOL positionFromFocus)
{
    if (text.IsEmpty())
        return;
    if (positionFromFocus)
        CalculateWindowPos(CWnd::GetFocus(), position);
    m_strText = text;
    m_nWidth = width;
    if (!GetSafeHwnd())
        return;
    // Hidden first, so the old text is not seen moving or changing size.
    ShowWindow(SW_HIDE);
    CRect r = GetBoundsRect(text, width);
    r.OffsetRect(position.x, position.y);
    r = CalculateInfoBoxRect(r);
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                 SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    Invalidate();
}

void CXInfoTip::DisplayInfoTip(const CString& text, int width, CWnd* window)
{
    CPoint position;
    CalculateWindowPos(window ? window : CWnd::GetFocus(), position);
    DisplayInfoTip(text, position, width, FALSE);
}

void CXInfoTip::HideInfoTip()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
}

void CXInfoTip::OnPaint()
{
    CPaintDC dc(this);
    if (m_strText.IsEmpty())
        return;
    CRect client;
    GetClientRect(&client);
    CRect box = client;
    box.top += TIP_POINTER_HEIGHT;

    CBrush back;
    back.CreateSolidBrush(m_crBack);
    CPen black;
    black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&back);
    CPen* oldPen = dc.SelectObject(&black);
    dc.Rectangle(&box);
    // The old pen and brush go back before the local ones are destroyed, as a selected object must
    // not be deleted.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);

    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    CRect textRect(box.left + m_rcMargins.left, box.top + m_rcMargins.top, box.right - m_rcMargins.right,
                   box.bottom - m_rcMargins.bottom);
    dc.DrawText(m_strText, &textRect, m_nFormat);
    dc.SelectObject(oldFont);

    // The pointer: a wedge whose rows widen downwards into the box's top border.
    for (int y = 0; y <= TIP_POINTER_HEIGHT; ++y) {
        // Row 0 is the single pixel x = 5 and row 10 runs from 15 to 25. That last row lies on the
        // box's top border and replaces its inner pixels with the background colour, so the
        // pointer opens into the box.
        const int first = y + 5;
        const int last = 2 * y + 5;
        for (int x = first; x <= last; ++x)
            dc.SetPixel(x, y, (x == first || x == last) ? RGB(0, 0, 0) : m_crBack);
    }
}
