#include "platform/mfc/PreviewView.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndPrivate.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CPreviewView, CView)

namespace {

struct PreviewButton {
    UINT id;
    const char16_t* text;
};
constexpr PreviewButton kButtons[] = {
    {AFX_ID_PREVIEW_PRINT, u"Εκτύπωση..."}, {AFX_ID_PREVIEW_NEXT, u"Επόμενη"},
    {AFX_ID_PREVIEW_PREV, u"Προηγούμενη"},  {AFX_ID_PREVIEW_NUMPAGE, u"Δύο σελίδες"},
    {AFX_ID_PREVIEW_ZOOMIN, u"Μεγέθυνση"},  {AFX_ID_PREVIEW_ZOOMOUT, u"Σμίκρυνση"},
    {AFX_ID_PREVIEW_CLOSE, u"Κλείσιμο"},
};
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 22;
constexpr int kToolBarHeight = kButtonHeight + 6;

// The toolbar: a control bar whose buttons are child windows; their commands go to the preview,
// which also keeps their state up to date. Its bar styles (tool tips, fly-by help) are the
// preview's to set.
class CPreviewToolBar : public CControlBar {
public:
    CPreviewToolBar() { m_barStyle = CBRS_TOP; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        CWnd* preview = GetParent();
        return preview ? static_cast<BOOL>(preview->SendMessage(WM_COMMAND, wParam, lParam)) : FALSE;
    }
    void OnUpdateCmdUI(CCmdTarget*, BOOL) override
    {
        if (auto* preview = dynamic_cast<CPreviewView*>(GetParent()))
            preview->UpdateToolBar();
    }
};

// The update-UI of one toolbar button.
class CButtonCmdUI : public CCmdUI {
public:
    explicit CButtonCmdUI(CWnd* button) : m_button(button) {}
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        m_button->EnableWindow(on);
    }
    void SetText(LPCTSTR text) override { m_button->SetWindowText(text); }

private:
    CWnd* m_button;
};

} // namespace

CPreviewView::CPreviewView() = default;

CPreviewView::~CPreviewView()
{
    delete m_pToolBar;
}

BOOL CPreviewView::CreatePreview(CWnd* parent, CPrintInfo* info)
{
    m_pPreviewInfo = info;
    CRect rect;
    if (parent)
        parent->GetClientRect(&rect);
    return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, AFX_IDW_PANE_FIRST);
}

int CPreviewView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    auto* bar = new CPreviewToolBar;
    if (!bar->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, kToolBarHeight), this, AFX_IDW_CONTROLBAR_FIRST)) {
        delete bar;
        return -1;
    }
    m_pToolBar = bar;
    int x = 3;
    for (const PreviewButton& b : kButtons) {
        // A plain button the layer owns: a picture button may take it over by its id.
        auto* button = new CButton;
        if (!button->Create(b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(x, 3, x + kButtonWidth, 3 + kButtonHeight), bar, b.id)) {
            delete button;
            return -1;
        }
        if (auto data = tv::FindWindowData(button->m_hWnd))
            data->ownsWnd = true;
        x += kButtonWidth + 2;
    }
    LayoutToolBar();
    UpdateToolBar();
    return 0;
}

void CPreviewView::LayoutToolBar()
{
    if (!m_pToolBar || !m_pToolBar->GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_pToolBar->MoveWindow(0, 0, client.Width(), kToolBarHeight);
}

void CPreviewView::OnDisplayPageNumber(UINT page, UINT pagesDisplayed)
{
    if (pagesDisplayed > 1)
        m_strPageNumber.Format("Σελίδες %u - %u", page, page + pagesDisplayed - 1);
    else
        m_strPageNumber.Format("Σελίδα %u", page);
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* cmdUI)
{
    const UINT shown = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
    cmdUI->SetText(shown == 1 ? u"Δύο σελίδες" : u"Μία σελίδα");
    const UINT maxPage = m_pPreviewInfo ? m_pPreviewInfo->GetMaxPage() : 1;
    cmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && (maxPage > 1 || m_nPages > 1));
}

void CPreviewView::OnPreviewPrint()
{
    if (PrintRequested)
        PrintRequested();
}

void CPreviewView::OnNumPageChange()
{
    if (m_nZoomState != ZOOM_OUT)
        return;
    m_nPages = m_nPages == 1 ? std::min<UINT>(2, m_nMaxPages) : 1;
    m_nZoomOutPages = m_nPages;
    OnDisplayPageNumber(m_nCurrentPage, m_nPages);
    Invalidate();
}

void CPreviewView::OnZoomIn()
{
    if (m_nZoomState == ZOOM_IN)
        return;
    if (m_nZoomState == ZOOM_OUT)
        m_nZoomOutPages = m_nPages;
    ++m_nZoomState;
    m_nPages = 1;
    Invalidate();
}

void CPreviewView::OnZoomOut()
{
    if (m_nZoomState == ZOOM_OUT)
        return;
    --m_nZoomState;
    if (m_nZoomState == ZOOM_OUT)
        m_nPages = m_nZoomOutPages;
    Invalidate();
}

void CPreviewView::OnNextPage()
{
    const UINT maxPage = m_pPreviewInfo ? m_pPreviewInfo->GetMaxPage() : 1;
    if (m_nCurrentPage + m_nPages <= maxPage)
        ++m_nCurrentPage;
    OnDisplayPageNumber(m_nCurrentPage, m_nPages);
    Invalidate();
}

void CPreviewView::OnPrevPage()
{
    if (m_nCurrentPage > 1)
        --m_nCurrentPage;
    OnDisplayPageNumber(m_nCurrentPage, m_nPages);
    Invalidate();
}

void CPreviewView::UpdateToolBar()
{
    if (!m_pToolBar)
        return;
    if (CWnd* button = m_pToolBar->GetDlgItem(AFX_ID_PREVIEW_NUMPAGE)) {
        CButtonCmdUI cmdUI(button);
        cmdUI.m_nID = AFX_ID_PREVIEW_NUMPAGE;
        OnUpdateNumPageChange(&cmdUI);
    }
}

BOOL CPreviewView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case AFX_ID_PREVIEW_NUMPAGE: OnNumPageChange(); break;
    case AFX_ID_PREVIEW_NEXT: OnNextPage(); break;
    case AFX_ID_PREVIEW_PREV: OnPrevPage(); break;
    case AFX_ID_PREVIEW_PRINT: OnPreviewPrint(); break;
    case AFX_ID_PREVIEW_ZOOMIN: OnZoomIn(); break;
    case AFX_ID_PREVIEW_ZOOMOUT: OnZoomOut(); break;
    default: return CView::OnCommand(wParam, lParam);
    }
    UpdateToolBar();
    return TRUE;
}

void CPreviewView::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    area.top += kToolBarHeight;
    dc.FillSolidRect(&area, RGB(128, 128, 128));
    if (DrawPages)
        DrawPages(&dc, area, m_nCurrentPage, m_nPages);
}

LRESULT CPreviewView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE: {
        const LRESULT result = CView::WindowProc(message, wParam, lParam);
        LayoutToolBar();
        return result;
    }
    default:
        return CView::WindowProc(message, wParam, lParam);
    }
}
