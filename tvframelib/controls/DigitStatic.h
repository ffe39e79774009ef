// CDigitStatic: a label that draws its text as seven-segment digits, for clocks and counters.
//
//  1. Sizes are fixed on the first paint from the height the label has then: segment thickness
//     T = height x 0.06 and length L = height x 0.35 (each at least 1).
//  2. The text is right-aligned in as many cells as fit (cell width L + 4T), never fewer than
//     its own length; a text longer than the cells that fit is drawn whole, past the right edge.
//  3. Characters: digits, "-", "." and ":"; others leave their cell empty.
#pragma once

#include "platform/mfc/Controls.h"

#include <vector>

class CDigitStatic : public CStatic {
    DECLARE_DYNAMIC(CDigitStatic)

public:
    // Where each character of a text is drawn in a label of a given size.
    struct Layout {
        int T = 0;                // segment thickness (and pen width)
        int L = 0;                // segment length
        int cells = 0;            // character cells
        CString text;             // the text right-aligned in the cells
        std::vector<int> left;    // left edge of each character's cell
    };
    // A segment stroke of one character, in the label's coordinates.
    struct Stroke {
        CPoint from;
        CPoint to;
    };

    CDigitStatic();
    ~CDigitStatic() override;

    void Display(const CString& text);
    // The span of ((days x 24 + hours) x 60 + minutes) x 60 + seconds seconds in `format`
    // (%D days, %H hours 00-23, %M minutes, %S seconds, %% a percent sign).
    void Display(UINT seconds, UINT minutes, UINT hours, UINT days, const CString& format);
    void DisplayCurrentTime(const CString& format);
    // -1: the button-face colour.
    void SetColourBackGround(COLORREF colour);
    // -1: the button-text colour.
    void SetColourForeGround(COLORREF colour);
    void SetColourFaded(COLORREF colour);
    void SetDrawFaded(BOOL faded);
    void Update();

    CString GetText() const { return m_strText; }
    COLORREF GetForeground() const { return m_crFore; }
    COLORREF GetBackground() const { return m_crBack; }
    // The colour of unlit segments: the one set, else a ninth of each foreground component.
    COLORREF FadedColour() const;

    // The layout of `text` with sizes T and L in a client area `clientWidth` wide.
    static Layout LayoutText(const CString& text, int T, int L, int clientWidth);
    // Sizes from the client height (see 1.).
    static void SizesForHeight(int height, int& T, int& L);
    // The segment bits of a character (0 for ".", ":" and characters outside the table).
    static BYTE SegmentsOf(TCHAR ch);
    // The strokes that draw `ch` in the cell starting at x: lit segments only, or every segment
    // (for the faded pass) when `all` is set.
    static std::vector<Stroke> StrokesOf(TCHAR ch, int x, int T, int L, bool all = false);
    // The span text of Display(seconds, minutes, hours, days, format).
    static CString FormatSpan(long long totalSeconds, const CString& format);

    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText = CString("0");
    BOOL m_bDrawFaded = FALSE;
    BOOL m_bSizesComputed = FALSE;
    int m_nPenWidth = 0;
    int m_nL = 0;
    int m_nT = 0;
    COLORREF m_crBack = RGB(0, 0, 0);
    CBrush m_brBack;
    COLORREF m_crFore = RGB(255, 255, 0);
    COLORREF m_crFaded = 0;
    BOOL m_bFadedSet = FALSE;
    CRect m_rcClient;
};
