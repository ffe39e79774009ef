// Rebars and their bands (see ReBar.h).
#include "platform/mfc/ReBar.h"

#include <algorithm>

// Keeps an ordered list of bands and turns it into positions for their child windows. Inserting,
// deleting or changing a band ends in a layout pass, as does a WM_SIZE, so the children follow
// both the list and the bar's width. The geometry comes from one function with no side effects,
// which the layout, the rectangle query and the height calculation share, so the three agree. Band
// data moves in and out through REBARBANDINFO, where a field counts only if its bit is set in
// fMask.
IMPLEMENT_DYNAMIC(CReBar, CControlBar)

namespace {

// The gripper a band shows before its child.
constexpr int kGripper = 10;

} // namespace

BOOL CReBar::Create(CWnd* parent, DWORD, DWORD style, UINT id)
{
    if (!parent)
        return FALSE;
    // The style carries two things: the low 16 bits hold the CBRS_ flags kept for the control bar,
    // the high 16 bits the window styles passed on below. The window starts with zero size.
    m_barStyle = style & 0xFFFF;
    return CWnd::CreateEx(0, u"ReBarWindow32", nullptr, (style & 0xFFFF0000) | WS_CHILD, 0, 0, 0, 0, parent->m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CReBar::AddBar(CWnd* bar, LPCTSTR text, CBitmap*, DWORD style)
{
    if (!GetSafeHwnd() || !bar || !bar->GetSafeHwnd())
        return FALSE;
    if (bar->GetParent() != this)
        bar->SetParent(this);
    CRect r;
    bar->GetWindowRect(&r);
    CSize size(r.Width(), r.Height());
    // A control bar states the size it needs; any other window is taken at its present size.
    if (auto* controlBar = dynamic_cast<CControlBar*>(bar))
        size = controlBar->CalcFixedLayout(FALSE, TRUE);
    REBARBANDINFO info;
    info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | (text ? RBBIM_TEXT : 0);
    info.fStyle = style;
    info.hwndChild = bar->m_hWnd;
    // Clamped before the cast, since a negative size would turn into a huge unsigned one.
    info.cxMinChild = static_cast<UINT>(std::max<LONG>(size.cx, 0));
    info.cyMinChild = static_cast<UINT>(std::max<LONG>(size.cy, 0));
    info.cx = info.cxMinChild;
    // The cast is harmless because inserting only reads the text and copies it into the band.
    info.lpText = const_cast<LPTSTR>(text);
    return InsertBand(static_cast<UINT>(-1), &info);
}

// Fields without their mask bit keep their old value, so a caller can change one property of a
// band. The text is copied, and a null text with its bit set clears it.
void CReBar::Apply(Band& band, const REBARBANDINFO& info)
{
    if (info.fMask & RBBIM_STYLE)
        band.style = info.fStyle;
    if (info.fMask & RBBIM_TEXT)
        band.text = CString(info.lpText ? info.lpText : u"");
    if (info.fMask & RBBIM_CHILD)
        band.child = info.hwndChild;
    if (info.fMask & RBBIM_CHILDSIZE) {
        band.cxMinChild = info.cxMinChild;
        band.cyMinChild = info.cyMinChild;
        band.cyChild = info.cyChild;
        band.cyMaxChild = info.cyMaxChild;
    }
    if (info.fMask & RBBIM_SIZE)
        band.cx = info.cx;
    if (info.fMask & RBBIM_ID)
        band.id = info.wID;
    if (info.fMask & RBBIM_LPARAM)
        band.lParam = info.lParam;
}

BOOL CReBar::InsertBand(UINT band, REBARBANDINFO* info)
{
    if (!info)
        return FALSE;
    // With three bands, -1 and 3 both append, while 4 is refused.
    const size_t at = band == static_cast<UINT>(-1) ? m_bands.size() : band;
    if (at > m_bands.size())
        return FALSE;
    Band b;
    Apply(b, *info);
    m_bands.insert(m_bands.begin() + static_cast<std::ptrdiff_t>(at), b);
    if (CWnd* child = CWnd::FromHandle(b.child); child && child->GetParent() != this && GetSafeHwnd())
        child->SetParent(this);
    Layout();
    return TRUE;
}

// Drops only the band's record and closes the gap; the child window is neither destroyed nor
// hidden here.
BOOL CReBar::DeleteBand(UINT band)
{
    if (band >= m_bands.size())
        return FALSE;
    m_bands.erase(m_bands.begin() + band);
    Layout();
    return TRUE;
}

BOOL CReBar::GetBandInfo(UINT band, REBARBANDINFO* info) const
{
    if (!info || band >= m_bands.size())
        return FALSE;
    const Band& b = m_bands[band];
    if (info->fMask & RBBIM_STYLE)
        info->fStyle = b.style;
    if ((info->fMask & RBBIM_TEXT) && info->lpText && info->cch > 0) {
        // `cch` counts the terminator: with room for 5, "Toolbar" comes back as "Tool".
        const UINT n = std::min<UINT>(static_cast<UINT>(b.text.GetLength()), info->cch - 1);
        std::copy_n(b.text.GetString(), n, info->lpText);
        info->lpText[n] = 0;
    }
    if (info->fMask & RBBIM_CHILD)
        info->hwndChild = b.child;
    if (info->fMask & RBBIM_CHILDSIZE) {
        info->cxMinChild = b.cxMinChild;
        info->cyMinChild = b.cyMinChild;
        info->cyChild = b.cyChild;
        info->cyMaxChild = b.cyMaxChild;
    }
    if (info->fMask & RBBIM_SIZE)
        info->cx = b.cx;
    if (info->fMask & RBBIM_ID)
        info->wID = b.id;
    if (info->fMask & RBBIM_LPARAM)
        info->lParam = b.lParam;
    return TRUE;
}

BOOL CReBar::SetBandInfo(UINT band, REBARBANDINFO* info)
{
    if (!info || band >= m_bands.size())
        return FALSE;
    Apply(m_bands[band], *info);
    Layout();
    return TRUE;
}

// The first match wins, and bands inserted without RBBIM_ID all have id 0.
int CReBar::IDToIndex(UINT id) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int CReBar::BandOfChild(HWND child) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (child && m_bands[i].child == child)
            return static_cast<int>(i);
    return -1;
}

// Works in two passes: visible bands are grouped into rows, then each row is placed below the
// last. Results are indexed by band, so hidden bands keep an empty rectangle.
std::vector<CRect> CReBar::BandRects(int width) const
{
    std::vector<CRect> rects(m_bands.size());
    // Rows of visible bands.
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        const Band& b = m_bands[i];
        if (b.style & RBBS_HIDDEN)
            continue;
        if (rows.empty() || (b.style & RBBS_BREAK))
            rows.emplace_back();
        rows.back().push_back(i);
    }
    int top = 0;
    for (const auto& row : rows) {
        int height = 0;
        for (size_t i : row)
            height = std::max<int>(height, static_cast<int>(std::max(m_bands[i].cyMinChild, m_bands[i].cyChild)));
        int left = 0;
        for (size_t n = 0; n < row.size(); ++n) {
            const Band& b = m_bands[row[n]];
            const int gripper = (b.style & RBBS_NOGRIPPER) ? 0 : kGripper;
            const int wanted = gripper + static_cast<int>(std::max(b.cxMinChild, b.cx));
            // At width 300, bands of 100 and 50 with grippers want 110 and 60: the first spans 0
            // to 110, the last 110 to 300. At width 100 the last ends at 170, as bands neither
            // shrink nor wrap.
            const int right = n + 1 == row.size() ? std::max(width, left + wanted) : left + wanted;
            rects[row[n]] = CRect(left, top, right, top + height);
            left = right;
        }
        top += height;
    }
    return rects;
}

UINT CReBar::GetBarHeight() const
{
    int height = 0;
    // Width 0 will do, because rows depend on RBBS_BREAK and heights on the bands, not on the
    // width.
    for (const CRect& r : BandRects(0))
        height = std::max<int>(height, r.bottom);
    return static_cast<UINT>(height);
}

BOOL CReBar::GetRect(UINT band, LPRECT rect) const
{
    if (!rect || band >= m_bands.size())
        return FALSE;
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    *rect = BandRects(client.Width())[band];
    return TRUE;
}

void CReBar::Layout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const std::vector<CRect> rects = BandRects(client.Width());
    for (size_t i = 0; i < m_bands.size(); ++i) {
        CWnd* child = CWnd::FromHandle(m_bands[i].child);
        if (!child)
            continue;
        if (m_bands[i].style & RBBS_HIDDEN) {
            child->ShowWindow(SW_HIDE);
            continue;
        }
        CRect r = rects[i];
        // The child starts after the gripper but gets the full row height, even if its own minimum
        // is smaller.
        r.left += (m_bands[i].style & RBBS_NOGRIPPER) ? 0 : kGripper;
        child->MoveWindow(&r);
    }
}

CSize CReBar::CalcFixedLayout(BOOL, BOOL)
{
    // The height comes from the rows; 32767 is MFC's customary width for a bar that stretches
    // along its frame.
    return CSize(32767, static_cast<int>(GetBarHeight()));
}

void CReBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    for (const Band& b : m_bands)
        if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(b.child)); bar && bar->IsWindowVisible())
            bar->OnUpdateCmdUI(target, disableIfNoHandler);
}

LRESULT CReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        Layout();
    return result;
}
