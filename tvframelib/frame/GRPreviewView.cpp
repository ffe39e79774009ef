/*
 * Replaces the text buttons of the print preview toolbar with pictures and keeps the page-count
 * button in step with the view. OnCreate lets the base class build the toolbar, then loads a
 * picture into each button and copies the button's text into a tool tip. From then on
 * OnUpdateNumPageChange swaps the one-page and two-pages pictures, with m_bNumPageAlt remembering
 * which one is loaded.
 */
#include "tvframelib/frame/GRPreviewView.h"

#include "tvframelib/frame/Frame3Resource.h"

IMPLEMENT_DYNCREATE(CGRPreviewView, CPreviewView)

CGRPreviewView::CGRPreviewView() = default;
CGRPreviewView::~CGRPreviewView() = default;

CMappedBitmapButton* CGRPreviewView::ButtonFor(UINT command)
{
    switch (command) {
    case AFX_ID_PREVIEW_PRINT: return &m_btnPrint;
    case AFX_ID_PREVIEW_NEXT: return &m_btnNext;
    case AFX_ID_PREVIEW_PREV: return &m_btnPrev;
    case AFX_ID_PREVIEW_NUMPAGE: return &m_btnNumPage;
    case AFX_ID_PREVIEW_ZOOMIN: return &m_btnZoomIn;
    case AFX_ID_PREVIEW_ZOOMOUT: return &m_btnZoomOut;
    default: return nullptr;
    }
}

int CGRPreviewView::OnCreate(LPCREATESTRUCT cs)
{
    const int created = CPreviewView::OnCreate(cs);
    if (created == -1)
        return -1;
    // Must agree with the one-page picture that the table below loads, or the first update would
    // skip a needed swap.
    m_bNumPageAlt = FALSE;
    struct Picture {
        UINT command;
        UINT bitmap;
    };
    constexpr Picture kPictures[] = {
        {AFX_ID_PREVIEW_PRINT, IDB_TVPREVIEW_PRINT},     {AFX_ID_PREVIEW_NEXT, IDB_TVPREVIEW_NEXT},
        {AFX_ID_PREVIEW_PREV, IDB_TVPREVIEW_PREV},       {AFX_ID_PREVIEW_NUMPAGE, IDB_TVPREVIEW_ONEPAGE},
        {AFX_ID_PREVIEW_ZOOMIN, IDB_TVPREVIEW_ZOOMIN},   {AFX_ID_PREVIEW_ZOOMOUT, IDB_TVPREVIEW_ZOOMOUT},
    };
    for (const Picture& picture : kPictures)
        ButtonFor(picture.command)->AutoLoad(picture.command, m_pToolBar, picture.bitmap);
    // The button's own text becomes its tip: the picture replaced it on the face.
    if (m_pToolBar && m_toolTips.Create(m_pToolBar)) {
        for (const Picture& picture : kPictures) {
            CMappedBitmapButton* button = ButtonFor(picture.command);
            CString text;
            button->GetWindowText(text);
            m_toolTips.AddTool(button, text);
        }
        m_toolTips.Activate(TRUE);
    }
    // The pictures name nothing: the tips and the frame's fly-by prompts do.
    if (auto* bar = dynamic_cast<CControlBar*>(m_pToolBar))
        bar->SetBarStyle(bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    UpdateToolBar();
    return 0;
}

void CGRPreviewView::OnUpdateNumPageChange(CCmdUI* cmdUI)
{
    // While zoomed in, the button stands for the page count that zooming out returns to, not the
    // count now on screen.
    const UINT shown = m_nZoomState != ZOOM_OUT ? m_nZoomOutPages : m_nPages;
    // Update handlers run again and again, so the bitmap is loaded and the button repainted only
    // when the picture has to change.
    if (m_bNumPageAlt && shown == 1) {
        m_btnNumPage.LoadBitmapA(IDB_TVPREVIEW_ONEPAGE);
        m_bNumPageAlt = FALSE;
        m_btnNumPage.Invalidate();
    } else if (!m_bNumPageAlt && shown != 1) {
        m_btnNumPage.LoadBitmapA(IDB_TVPREVIEW_TWOPAGES);
        m_bNumPageAlt = TRUE;
        m_btnNumPage.Invalidate();
    }
    const UINT maxPage = m_pPreviewInfo ? m_pPreviewInfo->GetMaxPage() : 1;
    cmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && (maxPage > 1 || m_nPages > 1));
}
