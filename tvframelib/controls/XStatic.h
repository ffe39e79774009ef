// CXStatic: a coloured label with an optional shadow, a font of its own, and a tip that shows
// the whole text while the label is too narrow for it.
//
//  1. The label paints itself: background, then (with a shadow colour) the text in the shadow
//     colour offset by spacing + 1, then the text in the text colour offset by 1. An empty text
//     paints the background alone.
//  2. The tip is tool 256 of the label's tool-tip control, over the client area. It holds the
//     text and is active only while the text is wider than the client area; SetToolTipText and
//     every translated message re-check.
//  3. The label is initialised once: by Create, or when a template control is subclassed.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/ToolTip.h"

class CXStatic : public CStatic {
    DECLARE_DYNAMIC(CXStatic)

public:
    // The id of the label's tool in its tool tip.
    static constexpr UINT_PTR kToolId = 256;

    CXStatic();
    ~CXStatic() override;

    // Creates the static control, then InitControl; FALSE when either fails.
    virtual BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    virtual BOOL InitControl();

    // (DWORD)-1 keeps the text or background colour; the shadow colour is always replaced
    // (-1 removes the shadow). Redraws at once.
    void SetColors(DWORD text, DWORD background, DWORD shadow);
    void SetSpacing(int spacing);
    // Empty face, 0 points, 0 weight, italic other than 0/1: that attribute stays.
    void SetFontAttr(CString face, int points, int weight, int italic);
    // To be called before the label is initialised.
    void SetShowToolTipText(BOOL show) { m_bShowToolTip = show; }
    // FALSE when the label has no tip (not enabled, or not initialised yet).
    BOOL SetToolTipText(const CString& text);
    CString GetToolTipText() const { return m_strToolTip; }
    // The tool-tip control (no window unless the tip is enabled and the label initialised).
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBkColor() const { return m_crBack; }
    COLORREF GetShadowColor() const { return m_crShadow; }
    int GetSpacing() const { return m_nSpacing; }
    CFont* GetLabelFont() { return &m_font; }

    BOOL PreTranslateMessage(MSG* msg) override;
    // The reflected colour request: text and background colours set; the background brush.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void RedrawNow();

    COLORREF m_crBack;
    CBrush m_brBack;
    COLORREF m_crText;
    COLORREF m_crShadow = static_cast<COLORREF>(-1);
    int m_nSpacing = 1;
    CFont m_font;
    CString m_strToolTip = CString(" ");
    BOOL m_bShowToolTip = FALSE;
    BOOL m_bInitialised = FALSE;
    BOOL m_bCreating = FALSE;
    CToolTipCtrl m_toolTip;
};
