// CMappedBitmapButton: an owner-drawn button whose four state images (normal, pressed,
// focused, disabled, left to right) are cut from one bitmap whose greys are mapped to the
// user's button colours, and mapped again when the system colours change.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/OwnerDraw.h"

class CMappedBitmapButton : public CButton {
    DECLARE_DYNAMIC(CMappedBitmapButton)

public:
    // FALSE when the bitmap resource is missing or the images cannot be made.
    BOOL LoadBitmapA(UINT bitmapId);
    // The button takes the size of one image (no move, no z-order change).
    void SizeToContent();
    // Takes over the dialog's button `id`, loads the bitmap and sizes the button; FALSE when
    // either fails.
    BOOL AutoLoad(UINT id, CWnd* parent, UINT bitmapId);
    // Image 1 when selected, else 2 when focused, else 3 when disabled, else 0, at the item's
    // top-left corner.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    CImageList& GetImageList() { return m_imageList; }
    // The colour a pixel of the bitmap takes: black, dark grey, light grey and white become
    // the button text, shadow, face and highlight colours; others stay.
    static QRgb MapColour(QRgb pixel);

protected:
    void OnSysColorChange();
    void OnPaint();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CImageList m_imageList;
    UINT m_idResource = static_cast<UINT>(-1);
};
