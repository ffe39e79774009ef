/*
 * Keeps a start rectangle and two anchors per control id, and computes every new position from
 * these and the growth since the reference size. The reference must therefore match the size at
 * which Add is called.
 */
#include "tvframelib/frame/AnchorLayout.h"

namespace {

int Share(int growth, UINT percent)
{
    // Rounds toward zero: half of 5 is 2, and half of -5 is -2.
    return growth * static_cast<int>(percent) / 100;
}

} // namespace

void CAnchorLayout::Add(CWnd* parent, UINT id, UINT topLeft, UINT bottomRight)
{
    CWnd* control = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!control)
        return;
    CRect rect;
    control->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    m_anchors[id] = Anchor{rect, topLeft, bottomRight};
}

CRect CAnchorLayout::Place(const CRect& rect, UINT topLeft, UINT bottomRight, CSize growth)
{
    return CRect(rect.left + Share(growth.cx, LOWORD(topLeft)), rect.top + Share(growth.cy, HIWORD(topLeft)),
                 rect.right + Share(growth.cx, LOWORD(bottomRight)),
                 rect.bottom + Share(growth.cy, HIWORD(bottomRight)));
}

void CAnchorLayout::Arrange(CWnd* parent, CSize size) const
{
    const CSize growth(size.cx - m_reference.cx, size.cy - m_reference.cy);
    for (const auto& [id, anchor] : m_anchors) {
        CWnd* control = parent->GetDlgItem(static_cast<int>(id));
        if (!control)
            continue;
        // Starting from the stored rectangle, not the present one, keeps rounding from adding up
        // over many resizes.
        const CRect rect = Place(anchor.rect, anchor.topLeft, anchor.bottomRight, growth);
        control->MoveWindow(&rect, TRUE);
    }
}
