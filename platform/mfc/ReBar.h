// Rebars: a control bar of bands, each holding one child window (a toolbar, the menu bar, a
// date field) at the size its band gives it.
//
//  1. Bands are kept in order; a band with RBBS_BREAK starts a new row, the others follow the
//     band before them in its row. A hidden band (RBBS_HIDDEN) takes no room.
//  2. A row is as high as its highest band (the band's child height, at least its minimum);
//     the bar is as high as its rows. In a row each band is as wide as its child's minimum
//     width (or its own width, when larger), the last band taking the rest of the row.
//  3. The children are moved into their bands whenever the bar is sized or a band changes.
#pragma once

#include "platform/mfc/Bars.h"

#include <vector>

constexpr UINT AFX_IDW_REBAR = 0xE804;

constexpr DWORD RBS_TOOLTIPS = 0x0100;
constexpr DWORD RBS_VARHEIGHT = 0x0200;
constexpr DWORD RBS_BANDBORDERS = 0x0400;
constexpr DWORD RBS_FIXEDORDER = 0x0800;

constexpr UINT RBBS_BREAK = 0x0001;
constexpr UINT RBBS_FIXEDSIZE = 0x0002;
constexpr UINT RBBS_CHILDEDGE = 0x0004;
constexpr UINT RBBS_HIDDEN = 0x0008;
constexpr UINT RBBS_FIXEDBMP = 0x0020;
constexpr UINT RBBS_GRIPPERALWAYS = 0x0080;
constexpr UINT RBBS_NOGRIPPER = 0x0100;

constexpr UINT RBBIM_STYLE = 0x0001;
constexpr UINT RBBIM_COLORS = 0x0002;
constexpr UINT RBBIM_TEXT = 0x0004;
constexpr UINT RBBIM_IMAGE = 0x0008;
constexpr UINT RBBIM_CHILD = 0x0010;
constexpr UINT RBBIM_CHILDSIZE = 0x0020;
constexpr UINT RBBIM_SIZE = 0x0040;
constexpr UINT RBBIM_BACKGROUND = 0x0080;
constexpr UINT RBBIM_ID = 0x0100;
constexpr UINT RBBIM_IDEALSIZE = 0x0200;
constexpr UINT RBBIM_LPARAM = 0x0400;

struct REBARBANDINFO {
    UINT cbSize = sizeof(REBARBANDINFO);
    UINT fMask = 0;
    UINT fStyle = 0;
    COLORREF clrFore = 0;
    COLORREF clrBack = 0;
    LPTSTR lpText = nullptr;
    UINT cch = 0;
    int iImage = -1;
    HWND hwndChild = nullptr;
    UINT cxMinChild = 0;
    UINT cyMinChild = 0;
    UINT cx = 0;
    HBITMAP hbmBack = nullptr;
    UINT wID = 0;
    UINT cyChild = 0;
    UINT cyMaxChild = 0;
    UINT cyIntegral = 0;
    UINT cxIdeal = 0;
    LPARAM lParam = 0;
    UINT cxHeader = 0;
};
using LPREBARBANDINFO = REBARBANDINFO*;

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)

public:
    using CWnd::Create;
    // A rebar along the top of `parent`; FALSE without a parent.
    BOOL Create(CWnd* parent, DWORD ctrlStyle = RBS_BANDBORDERS,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT id = AFX_IDW_REBAR);
    // A band for `bar` (made a child of the rebar) at the end; FALSE without a window.
    BOOL AddBar(CWnd* bar, LPCTSTR text = nullptr, CBitmap* background = nullptr,
                DWORD style = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);

    // ---- the rebar control's bands ----
    // The control itself: the framework's rebar and its control are one window here.
    CReBar& GetReBarCtrl() { return *this; }
    UINT GetBandCount() const { return static_cast<UINT>(m_bands.size()); }
    // Inserts before `band` (appends for -1 or one past the end); FALSE for a bad index.
    BOOL InsertBand(UINT band, REBARBANDINFO* info);
    BOOL DeleteBand(UINT band);
    // The fields of `info->fMask`; FALSE for a bad index.
    BOOL GetBandInfo(UINT band, REBARBANDINFO* info) const;
    BOOL SetBandInfo(UINT band, REBARBANDINFO* info);
    // The band of id `id`, -1 when none.
    int IDToIndex(UINT id) const;
    // The band's rectangle in the rebar's client area (empty for a bad index or hidden band).
    BOOL GetRect(UINT band, LPRECT rect) const;
    UINT GetBarHeight() const;
    // The band whose child is `child`, -1 when none.
    int BandOfChild(HWND child) const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    // Update-UI goes to the bars in the bands.
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Band {
        UINT style = 0;
        CString text;
        HWND child = nullptr;
        UINT cxMinChild = 0;
        UINT cyMinChild = 0;
        UINT cx = 0;
        UINT id = 0;
        UINT cyChild = 0;
        UINT cyMaxChild = 0;
        LPARAM lParam = 0;
    };
    static void Apply(Band& band, const REBARBANDINFO& info);
    std::vector<CRect> BandRects(int width) const;
    void Layout();

    std::vector<Band> m_bands;
};
