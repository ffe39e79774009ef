// CGLHeaderCtrl: the column header of every report list.
//
// It keeps the sort state of the list (per column the direction and whether the column shows a
// sort arrow at all, the ordered column) and the number of caption lines, and paints the
// captions itself: the ordered column bold in RGB(200, 0, 195) with a filled triangle as its
// arrow, "\n" in a caption starting a new line; the item under the mouse is drawn hot (lighter)
// and, while the button went down on the header and is held, pressed (sunk, darker). The bits of
// column i are bit (i % 32).
// The list attaches it to its view's header when it is initialised in report style. The header
// window may go before this object (a list's window destroyed with its parent's): the object
// then holds no header and paints nothing.
#pragma once

#include "platform/mfc/Gdi.h"

#include <QtCore/QPointer>

class QPainter;
class QRect;

namespace tv {
class ListHeader;
}

class CGLHeaderCtrl {
public:
    CGLHeaderCtrl() = default;
    CGLHeaderCtrl(const CGLHeaderCtrl&) = delete;
    virtual ~CGLHeaderCtrl();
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

    // Attaches to a view's header (null detaches); the header then paints through this object.
    void Attach(tv::ListHeader* header);
    // The attached header; null when none is attached or its window is gone.
    tv::ListHeader* Header() const;
    BOOL IsAttached() const { return !m_header.isNull(); }
    void SetHeaderLines(int lines);
    // The header's height for its lines: lines × the height of "F" in its font (one line: the
    // default height).
    int LayoutHeight() const;
    int GetItemCount() const;
    CString GetItemText(int item) const;

    // Draws one item (-1: the tail beyond the last item) into `rect`.
    virtual void OnDrawItem(CDC* dc, int item, CRect rect, BOOL pressed, BOOL highlighted);
    virtual void OnFillBackground(CDC* dc, CRect rect);
    // The fill of an item's face in a state.
    static COLORREF FaceColour(BOOL pressed, BOOL highlighted);

private:
    void Paint(QPainter* painter, const QRect& rect, int item);
    void Invalidate();

    QPointer<tv::ListHeader> m_header;
};
