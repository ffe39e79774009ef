// CGRPreviewView: the print preview whose toolbar shows picture buttons instead of text buttons.
// It keeps the preview's behaviour and replaces the look of six buttons; the one/two-pages
// button shows the one-page picture while one page is shown and the two-pages picture else.
#pragma once

#include "platform/mfc/PreviewView.h"
#include "tvframelib/controls/MappedBitmapButton.h"

class CGRPreviewView : public CPreviewView {
    DECLARE_DYNCREATE(CGRPreviewView)

public:
    CGRPreviewView();
    ~CGRPreviewView() override;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnUpdateNumPageChange(CCmdUI* cmdUI) override;

    // TRUE while the one/two-pages button shows its two-pages picture.
    BOOL ShowsTwoPagesPicture() const { return m_bNumPageAlt; }
    // The picture button of a preview command; null for another command.
    CMappedBitmapButton* ButtonFor(UINT command);

private:
    CMappedBitmapButton m_btnPrint;
    CMappedBitmapButton m_btnNext;
    CMappedBitmapButton m_btnPrev;
    CMappedBitmapButton m_btnNumPage;
    CMappedBitmapButton m_btnZoomIn;
    CMappedBitmapButton m_btnZoomOut;
    BOOL m_bNumPageAlt = FALSE;
};
