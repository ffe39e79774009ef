// CGLHeaderCtrl: the column header of every report list.
//
// It keeps the sort state of the list (per column the direction and whether the column shows a
// sort arrow at all, the ordered column) and the number of caption lines, and is the header
// window of the list once the list subclasses it (CGLListCtrl::OnInit, report style):
//  1. WM_PAINT (OnPaint) paints the captions itself: the ordered column bold in RGB(200, 0, 195)
//     with a filled triangle as its arrow, "\n" in a caption starting a new line; the item under
//     the mouse is drawn hot (lighter) and, while the button went down on the header and is
//     held, pressed (sunk, darker); the part beyond the last item is drawn as an empty item.
//  2. HDM_LAYOUT (OnLayout) makes the header as high as its caption lines, so the list's rows
//     start below the last line.
//  3. The bits of column i are bit (i % 32). The state lives in the object, so it is kept
//     before the header has a window and copied without one.
#pragma once

#include "platform/mfc/Controls.h"

class CGLHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNCREATE(CGLHeaderCtrl)

public:
    CGLHeaderCtrl() = default;
    CGLHeaderCtrl(const CGLHeaderCtrl&) = delete;
    ~CGLHeaderCtrl() override = default;
    // Copies the sort state; not the number of caption lines.
    CGLHeaderCtrl& operator=(const CGLHeaderCtrl& other);

    DWORD m_dwNoArrow = 0;
    DWORD m_dwSortAsc = 0;
    int m_nSortDir = 1;
    int m_bArrowAlways = 0;
    int m_nOrderCol = 0;
    int m_nHeaderLines = 1;

    int GetOrderColumn() const { return m_nOrderCol; }
    // Orders by `column` in `direction` (1 ascending); the column ordered before.
    int SetSortImage(int column, int direction);
    void SetSortOrder(int column, BOOL ascending);
    int GetSortOrder(int column) const;
    void SetDontShowSortArrow(int column, BOOL flag);
    int GetDontShowSortArrow(int column) const;
    BOOL SetShowSortArrowAlways(BOOL always);

    // The number of caption lines the header makes room for (from the next layout on).
    void SetHeaderLines(int lines);
    // An item's caption (at most 254 characters); empty without a window or for a bad item.
    CString GetItemText(int item) const;

    // Draws one item (-1: the tail beyond the last item) into `rect`.
    virtual void OnDrawItem(CDC* dc, int item, CRect rect, BOOL pressed, BOOL highlighted);
    virtual void OnFillBackground(CDC* dc, CRect rect);
    // The fill of an item's face in a state.
    static COLORREF FaceColour(BOOL pressed, BOOL highlighted);

protected:
    void OnPaint();
    // The default layout; with more than one caption line the header is that many times the
    // height of "F" in its own font, and the rest of the rectangle starts below it.
    LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();
};
