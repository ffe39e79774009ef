// CMFCCaptionBar: the feature pack's caption bar, a control bar that shows one text (left,
// centred or right) in its font across the top of a frame.
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/Gdi.h"

class CMFCCaptionBar : public CControlBar {
    DECLARE_DYNAMIC(CMFCCaptionBar)

public:
    enum BarElementAlignment { ALIGN_INVALID, ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER };

    // A child bar of `height` pixels (-1: two lines of its font); FALSE when it cannot be made.
    BOOL Create(DWORD style, CWnd* parent, UINT id, int height = -1, BOOL flatBorder = FALSE);
    void SetText(const CString& text, BarElementAlignment align = ALIGN_LEFT);
    CString GetText() const { return m_strText; }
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
};
