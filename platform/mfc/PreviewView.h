// CPreviewView: the print preview of a view: a toolbar of preview commands over the area where
// the printing subsystem draws one or two pages, with the zoom and page state the commands
// change. The pages themselves are drawn by the owner of the preview (DrawPages).
//
//  1. The toolbar holds one push button per preview command, with the command's id; a button
//     sends its command to the view.
//  2. One/two pages switches between one and two pages shown; zooming in shows one page.
#pragma once

#include "platform/mfc/DocView.h"
#include "platform/mfc/Print.h"

#include <functional>

constexpr UINT AFX_ID_PREVIEW_CLOSE = 58112;
constexpr UINT AFX_ID_PREVIEW_NUMPAGE = 58113;
constexpr UINT AFX_ID_PREVIEW_NEXT = 58114;
constexpr UINT AFX_ID_PREVIEW_PREV = 58115;
constexpr UINT AFX_ID_PREVIEW_PRINT = 58116;
constexpr UINT AFX_ID_PREVIEW_ZOOMIN = 58117;
constexpr UINT AFX_ID_PREVIEW_ZOOMOUT = 58118;

class CPreviewView : public CView {
    DECLARE_DYNCREATE(CPreviewView)

public:
    enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };

    CPreviewView();
    ~CPreviewView() override;

    // Creates the preview window in `parent` with its toolbar; FALSE when it cannot.
    BOOL CreatePreview(CWnd* parent, CPrintInfo* info);
    // The toolbar window (null before creation).
    CWnd* GetToolBar() const { return m_pToolBar; }

    virtual int OnCreate(LPCREATESTRUCT cs) override;
    virtual void OnDisplayPageNumber(UINT page, UINT pagesDisplayed);
    virtual void OnUpdateNumPageChange(CCmdUI* cmdUI);
    virtual void OnPreviewPrint();
    void OnNumPageChange();
    void OnZoomIn();
    void OnZoomOut();
    void OnNextPage();
    void OnPrevPage();
    // Brings the toolbar's buttons up to date (update-UI of the preview commands).
    void UpdateToolBar();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Draws the pages shown (first page number, count) into the area: the printing subsystem's.
    std::function<void(CDC* dc, const CRect& area, UINT firstPage, UINT count)> DrawPages;
    // Told when the user asks to print from the preview.
    std::function<void()> PrintRequested;

    CPrintInfo* m_pPreviewInfo = nullptr;
    UINT m_nZoomState = ZOOM_OUT;
    UINT m_nPages = 1;        // pages shown side by side
    UINT m_nZoomOutPages = 1; // pages shown when zoomed out
    UINT m_nMaxPages = 2;     // most pages the preview can show at once
    UINT m_nCurrentPage = 1;

protected:
    void OnPaint();
    void LayoutToolBar();

    CWnd* m_pToolBar = nullptr; // owned
    CString m_strPageNumber;
};
