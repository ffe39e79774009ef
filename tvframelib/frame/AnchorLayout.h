// CAnchorLayout: keeps child controls anchored to their parent's edges while it is resized.
//
// An anchor is a point of the parent given in percent of its width and height (TV_ANCHOR_*):
// a control's top-left corner follows its top-left anchor and its bottom-right corner its
// bottom-right anchor, by that share of the growth since the layout's reference size.
#pragma once

#include "platform/mfc/Wnd.h"

#include <map>

// Anchor points: x percent in the low word, y percent in the high word.
constexpr UINT TV_ANCHOR(UINT x, UINT y)
{
    return x | (y << 16);
}
constexpr UINT TV_ANCHOR_TOP_LEFT = TV_ANCHOR(0, 0);
constexpr UINT TV_ANCHOR_TOP_RIGHT = TV_ANCHOR(100, 0);
constexpr UINT TV_ANCHOR_BOTTOM_LEFT = TV_ANCHOR(0, 100);
constexpr UINT TV_ANCHOR_BOTTOM_RIGHT = TV_ANCHOR(100, 100);

class CAnchorLayout {
public:
    // The parent's client size against which the controls' rectangles are kept.
    void SetReference(CSize size) { m_reference = size; }
    CSize Reference() const { return m_reference; }
    // Anchors child `id` of `parent` at its present rectangle (an existing anchor is replaced;
    // an id without a window is ignored).
    void Add(CWnd* parent, UINT id, UINT topLeft, UINT bottomRight);
    void Remove(UINT id) { m_anchors.erase(id); }
    bool Has(UINT id) const { return m_anchors.count(id) != 0; }
    // Moves the anchored controls for a client size of `size`.
    void Arrange(CWnd* parent, CSize size) const;
    // The rectangle of a control anchored at `rect` for a parent grown by `growth`.
    static CRect Place(const CRect& rect, UINT topLeft, UINT bottomRight, CSize growth);

private:
    struct Anchor {
        CRect rect;
        UINT topLeft = 0;
        UINT bottomRight = 0;
    };
    CSize m_reference;
    std::map<UINT, Anchor> m_anchors;
};
