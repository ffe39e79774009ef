// CGRPreviewView: the print preview whose toolbar shows picture buttons instead of text buttons.
// It keeps the preview's behaviour and replaces the look of six buttons; the one/two-pages
// button shows the one-page picture while one page is shown and the two-pages picture else.
// As the pictures carry no words, each picture button has a tool tip with the button's text.
#pragma once

#include "platform/mfc/PreviewView.h"
#include "platform/mfc/ToolTip.h"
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
    // The tool tips of the picture buttons (made with the view).
    CToolTipCtrl& ToolTips() { return m_toolTips; }

private:
    CMappedBitmapButton m_btnPrint;
    CMappedBitmapButton m_btnNext;
    CMappedBitmapButton m_btnPrev;
    CMappedBitmapButton m_btnNumPage;
    CMappedBitmapButton m_btnZoomIn;
    CMappedBitmapButton m_btnZoomOut;
    BOOL m_bNumPageAlt = FALSE;
    CToolTipCtrl m_toolTips;
};
