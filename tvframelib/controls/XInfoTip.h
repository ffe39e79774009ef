// CXInfoTip: the balloon tip a data-entry control shows under itself while it has the focus.
//
// A popup box with a small pointer at its top-left corner, multi-line text in its own font and
// colours. The owning control creates it once and shows and hides it as the focus comes and goes.
//
//  1. The window is a WS_POPUP owned by the owner control's window; it never takes the focus
//     (it is shown with SWP_NOACTIVATE).
//  2. The box is the client area less TIP_POINTER_HEIGHT pixels at the top; the pointer is
//     drawn in those pixels.
//  3. The tip always fits the screen: a box passing the right edge ends at it, a negative left
//     becomes 0, and a box passing the bottom less 30 pixels ends there.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

constexpr UINT XINFOTIP_DRAW_FORMAT = 0xA50;   // DT_WORDBREAK|DT_EXPANDTABS|DT_EXTERNALLEADING|DT_NOPREFIX

class CXInfoTip : public CWnd {
    DECLARE_DYNAMIC(CXInfoTip)

public:
    static constexpr int TIP_POINTER_HEIGHT = 10;

    explicit CXInfoTip(CWnd* owner = nullptr);
    ~CXInfoTip() override;

    using CWnd::Create;
    // Creates the popup window owned by `owner`; FALSE when the window cannot be created.
    BOOL Create(CWnd* owner);
    // Shows `text` with its top-left at `position` (or under the focus window when
    // `positionFromFocus`); width 0 sizes the box on the text's lines. An empty text shows nothing.
    void DisplayInfoTip(const CString& text, CPoint& position, int width, BOOL positionFromFocus);
    // The position is worked out from `window` (the focus window when null).
    void DisplayInfoTip(const CString& text, int width, CWnd* window);
    void HideInfoTip();
    void SetColors(COLORREF background, COLORREF text);
    // FALSE for null; copies the font and recreates it, repainting when asked.
    BOOL SetLogFont(const LOGFONT* font, BOOL redraw);
    // The status-bar font of the system in bold, one copy for the process.
    static LOGFONT* GetSystemToolTipFont();
    // Field number `index` (from 0) of `text` between separators; empty when there are fewer.
    static CString GetFieldFromString(const CString& text, int index, const CString& separator);

    virtual CRect GetBoundsRect(const CString& text, int width);
    CRect CalculateInfoBoxRect(CRect rect);
    void CalculateWindowPos(CWnd* window, CPoint& position);

    const CString& GetText() const { return m_strText; }
    COLORREF GetBackColor() const { return m_crBack; }
    COLORREF GetTextColor() const { return m_crText; }
    CWnd* GetOwnerWnd() const { return m_pOwnerWnd; }

protected:
    void OnPaint();
    LRESULT OnSetFontMsg(WPARAM font, LPARAM redraw);
    LRESULT OnGetFontMsg(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* m_pOwnerWnd = nullptr;
    int m_nWidth = 0;
    CFont m_font;
    LOGFONT m_logFont{};
    CRect m_rcMargins{2, 2, 3, 3};
    UINT m_nFormat = XINFOTIP_DRAW_FORMAT;
    CString m_strText;
    COLORREF m_crBack = RGB(128, 0, 128);
    COLORREF m_crText = RGB(255, 255, 100);
};

namespace tv {
// Makes a pop-up window (tip, drop-down) a frameless tool window that never takes the activation
// or the keyboard focus from the control that opened it.
void ShowWithoutActivating(CWnd* popup);
} // namespace tv
