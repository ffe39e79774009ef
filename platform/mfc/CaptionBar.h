// CMFCCaptionBar: the feature pack's caption bar, a control bar that shows one text (left,
// centred or right) in its font across the top of a frame.
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/Gdi.h"

#include <QtGui/QPixmap>

class CMFCCaptionBar : public CControlBar {
    DECLARE_DYNAMIC(CMFCCaptionBar)

public:
    enum BarElementAlignment { ALIGN_INVALID, ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER };

    using CWnd::Create;
    // A child bar of `height` pixels (-1: two lines of its font); FALSE when it cannot be made.
    BOOL Create(DWORD style, CWnd* parent, UINT id, int height = -1, BOOL flatBorder = FALSE);
    void SetText(const CString& text, BarElementAlignment align = ALIGN_LEFT);
    CString GetText() const { return m_strText; }
    // The bitmap resource `id` shown beside the text, with `transparent` drawn clear; stretched
    // over the bar's height or at its own size. FALSE (and no bitmap) when it cannot be loaded.
    BOOL SetBitmap(UINT id, COLORREF transparent, BOOL stretch = FALSE, BarElementAlignment align = ALIGN_RIGHT);
    void RemoveBitmap();
    BOOL HasBitmap() const { return !m_bitmap.isNull(); }
    BarElementAlignment GetBitmapAlignment() const { return m_bmpAlign; }
    // The font of the text (not owned; null: the window's font).
    void SetCaptionFont(CFont* font);
    CFont* GetCaptionFont() const { return m_pFont; }
    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText;
    BarElementAlignment m_align = ALIGN_LEFT;
    CFont* m_pFont = nullptr;
    int m_nHeight = -1;
    QPixmap m_bitmap;
    BarElementAlignment m_bmpAlign = ALIGN_RIGHT;
    BOOL m_bStretch = FALSE;
};
