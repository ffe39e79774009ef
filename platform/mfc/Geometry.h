// CPoint, CSize and CRect: the framework's geometry classes over POINT, SIZE and RECT.
//
//  1. They are the Windows structures (same members, same layout), so a CRect passes where a
//     RECT* is expected and back.
//  2. A rectangle's right and bottom edges are exclusive, as on Windows: Width() is right-left.
//  3. Nothing is normalised behind the caller's back; NormalizeRect does it on request.
#pragma once

#include "platform/win32/WinTypes.h"

// Wraps the plain Windows point, size and rectangle structures in value classes with constructors,
// arithmetic and comparison. Points and sizes convert implicitly into each other, x pairing with
// cx and y with cy, so either can act as an offset. Most rectangle operations work directly on the
// four edges: the inflate, deflate and offset overloads reduce to a few edge-moving ones, and the
// operators delegate to the named methods. The classes add no data members or virtual functions,
// and the rectangle's pointer conversions and casts to the base structure depend on that.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int initX, int initY) { x = initX; y = initY; }
    CPoint(POINT p) { x = p.x; y = p.y; }
    CPoint(SIZE s) { x = s.cx; y = s.cy; }
    // The low word is x, the high word y, both signed (a mouse message's lParam).
    explicit CPoint(LPARAM l) { x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(l))); y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(l))); }

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void SetPoint(int X, int Y) { x = X; y = Y; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    // Two points compare exactly, so that C++20's reversed candidates are no better.
    bool operator==(const CPoint& p) const { return *this == static_cast<const POINT&>(p); }
    bool operator!=(const CPoint& p) const { return !(*this == p); }
    void operator+=(POINT p) { Offset(p); }
    void operator-=(POINT p) { Offset(-p.x, -p.y); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CSize : public SIZE {
public:
    CSize() { cx = 0; cy = 0; }
    CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
    CSize(SIZE s) { cx = s.cx; cy = s.cy; }
    CSize(POINT p) { cx = p.x; cy = p.y; }

    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    // The cast selects the SIZE overload; without it the comparison would resolve to this same
    // function and recurse without end.
    bool operator==(const CSize& s) const { return *this == static_cast<const SIZE&>(s); }
    bool operator!=(const CSize& s) const { return !(*this == s); }
    void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
    void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    void SetSize(int CX, int CY) { cx = CX; cy = CY; }
};

class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    // A null pointer gives the all-zero rectangle, which UnionRect relies on to treat a null
    // argument as absent.
    CRect(LPCRECT r) { if (r) *static_cast<RECT*>(this) = *r; else left = top = right = bottom = 0; }
    // Edges come from origin plus extent: point (10, 20) with size (30, 40) gives right 40 and
    // bottom 60. A negative extent leaves the edges reversed.
    CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
    CRect(POINT topLeft, POINT bottomRight) { left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y; }

    // Negative while left is greater than right; NormalizeRect makes it positive.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // TRUE when width or height is zero or negative.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom edges are outside the rectangle.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    // Null leaves the current edges as they are, whereas the pointer constructor zeroes them.
    void CopyRect(LPCRECT r) { if (r) *static_cast<RECT*>(this) = *r; }
    BOOL EqualRect(LPCRECT r) const { return r && left == r->left && top == r->top && right == r->right && bottom == r->bottom; }
    void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    // Each amount pushes its own edge outwards; negative amounts pull it in, which is how
    // DeflateRect works.
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // Nothing stops the edges from crossing: deflating 0..10 by 6 gives left 6 and right 4, which
    // IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // The right edge must move first, because the shift is computed from the old left. With edges
    // 10..30, MoveToX(5) sets right to 25 and then left to 5, keeping the width of 20.
    void MoveToX(int x) { right += x - left; left = x; }
    void MoveToY(int y) { bottom += y - top; top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    void NormalizeRect()
    {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    // FALSE (and an empty rectangle) when the two do not overlap.
    BOOL IntersectRect(LPCRECT a, LPCRECT b)
    {
        // Takes the larger of the left and top edges and the smaller of the right and bottom ones.
        // Both pointers must be non-null. Either may point to this rectangle, since each edge is
        // read only before it is overwritten.
        left = a->left > b->left ? a->left : b->left;
        top = a->top > b->top ? a->top : b->top;
        right = a->right < b->right ? a->right : b->right;
        bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
        // Rectangles that merely touch do not overlap: 0..10 and 10..20 give left 10 and right 10,
        // so the result is zeroed.
        if (IsRectEmpty()) { SetRectEmpty(); return FALSE; }
        return TRUE;
    }
    // The smallest rectangle holding both; an empty one counts as absent.
    BOOL UnionRect(LPCRECT a, LPCRECT b)
    {
        // Copies are taken first so that writing the result cannot disturb an argument that points
        // to this rectangle.
        const CRect ra(a), rb(b);
        // When both are empty, the result takes b's edges, which need not be zero, and the return
        // value is FALSE.
        if (ra.IsRectEmpty()) { *this = rb; return !IsRectEmpty(); }
        if (rb.IsRectEmpty()) { *this = ra; return TRUE; }
        left = ra.left < rb.left ? ra.left : rb.left;
        top = ra.top < rb.top ? ra.top : rb.top;
        right = ra.right > rb.right ? ra.right : rb.right;
        bottom = ra.bottom > rb.bottom ? ra.bottom : rb.bottom;
        return TRUE;
    }
    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    // An exact match for two CRects, so neither operand needs a conversion to RECT.
    bool operator==(const CRect& r) const { return EqualRect(&r); }
    bool operator!=(const CRect& r) const { return !EqualRect(&r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    // Disjoint operands give the all-zero rectangle; IntersectRect's return value is dropped, so
    // callers test the result with IsRectEmpty.
    CRect operator&(const RECT& r) const { CRect out; out.IntersectRect(this, &r); return out; }
    CRect operator|(const RECT& r) const { CRect out; out.UnionRect(this, &r); return out; }
};

inline BOOL SetRect(LPRECT r, int l, int t, int rt, int b)
{
    if (!r) return FALSE;
    r->left = l; r->top = t; r->right = rt; r->bottom = b;
    return TRUE;
}
// A null rectangle contains no point. The copy into a CRect reuses the member test with its
// exclusive right and bottom edges.
inline BOOL PtInRect(const RECT* r, POINT p) { return r && CRect(*r).PtInRect(p); }
