// CTVMemDC: a device context that collects drawing in a bitmap and copies it to the real one
// when it is destroyed, so a control repaints without flicker.
//
//  1. On a printing device context nothing is buffered: drawing goes straight to it and the
//     destructor copies nothing.
//  2. Otherwise the bitmap covers the given rectangle (the target's clip box, that is its whole
//     surface, when the rectangle is empty) and the window origin is its top-left corner, so
//     callers draw in the target's coordinates.
#pragma once

#include "platform/mfc/Gdi.h"

class CTVMemDC : public CDC {
public:
    CTVMemDC(CDC* dc, const CRect& rect = CRect(0, 0, 0, 0));
    ~CTVMemDC() override;
    CTVMemDC(const CTVMemDC&) = delete;
    CTVMemDC& operator=(const CTVMemDC&) = delete;

    CTVMemDC* operator->() { return this; }
    operator CTVMemDC*() { return this; }

    BOOL IsMemory() const { return m_bMemDC; }
    CRect GetRect() const { return m_rect; }

    // TRUE when `dc` draws on a printer or into a print file.
    static BOOL IsPrinting(const CDC* dc);

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};
