// The small windows of the frames: the status bar that always paints its last message, the
// engraved logo pane, and the info bars with a wrapped, right-aligned text on a coloured
// background.
//
//  1. CXStatusBar keeps the last text given to pane 0 (SetPaneText or WM_SETTEXT) as its
//     message text; texts of other panes leave it alone.
//  2. CInfoBar is as wide as its frame and as high as its text wrapped in the width the frame
//     offers, plus its borders; a single word wider than the bar ends with an ellipsis.
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/CaptionBar.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/OwnerDraw.h"

class CXStatusBar : public CStatusBar {
    DECLARE_DYNAMIC(CXStatusBar)

public:
    // For pane 0 the text is also kept as the message text. FALSE for a bad index.
    BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
    BOOL SetPaneText(int index, const CString& text, BOOL update = TRUE) { return SetPaneText(index, text.GetString(), update); }
    const CString& GetMessageText() const { return m_strMessage; }
    // Draws the message text into an owner-drawn pane's rectangle on the button face.
    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CString m_strMessage;
};

class CXLogoPane : public CWnd {
    DECLARE_DYNCREATE(CXLogoPane)

public:
    CXLogoPane();
    using CWnd::Create;
    // A child window of an empty rectangle that shows `text`; FALSE when it cannot be made.
    virtual BOOL Create(CString text, DWORD style, CWnd* parent, UINT id);
    void SetLogoFont(CString faceName, int height = 18, int weight = FW_BOLD, BYTE italic = 1, BYTE underline = 0);
    const CString& GetLogoText() const { return m_strLogo; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strLogo;
    CFont m_fontLogo;
};

class CInfoBar;

// The command-UI object of the info bar: SetText sets the bar's text.
class CStaticCmdUI : public CCmdUI {
public:
    void SetText(LPCTSTR text) override;
};

class CInfoBar : public CControlBar {
    DECLARE_DYNAMIC(CInfoBar)

public:
    CInfoBar();
    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_STATUS_BAR + 0x20);
    // The previous text; a different text (case-sensitive) is shown at once.
    CString SetText(LPCTSTR text);
    CString SetText(const CString& text) { return SetText(text.GetString()); }
    const CString& GetText() const { return m_strText; }
    // FALSE when the bitmap resource is missing.
    BOOL SetBitmap(UINT bitmapId);
    // The bar's big bold font in another face (at most 31 characters).
    BOOL SetTextFont(LPCTSTR faceName);
    void SetBackgroundColor(COLORREF colour);
    void SetTextColor(COLORREF colour);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;
    // The width offered by the frame's layout (the frame's client width when none was given);
    // WM_SIZEPARENT sets it from the layout rectangle.
    void SetAvailableWidth(int width) { m_nAvailableWidth = width; }

    // The logical font of the info bars: the status font, bold (weight ORed with 700), 1.8
    // times as high (cut towards zero).
    static LOGFONT InfoBarLogFont(LPCTSTR faceName = nullptr);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kBorder = 4;
    int AvailableWidth() const;
    CRect InsideRect() const;

    int m_nAvailableWidth = 0;
    CFont m_font;
    CString m_strText;
    CBitmap m_bitmap;
    COLORREF m_crBackground;
    COLORREF m_crText = RGB(255, 255, 255);
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
};

// The same idea on the framework's caption bar: the caption bar with the info bars' font.
class CInfoBarEx : public CMFCCaptionBar {
    DECLARE_DYNAMIC(CInfoBarEx)

public:
    CString GetText() const { return CMFCCaptionBar::GetText(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    DECLARE_MESSAGE_MAP()
};
