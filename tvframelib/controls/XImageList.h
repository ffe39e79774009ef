// CXImageList: the images of a toolbar or menu bar held three times (normal, hot, disabled),
// the two derived images computed from the bitmap's pixels when it is added.
//
//  1. In the colour modes (24 or 32 bits) the three lists hold the same number of images under
//     the same indexes; in the 16-colour mode only the normal list exists and the disabled
//     image is drawn embossed from it.
//  2. A pixel of the mask colour (24-bit processing) is transparent in all three lists; every
//     other pixel is kept in the normal list, turned grey for the disabled list and deepened
//     (gamma 1.4) for the hot list. 32-bit bitmaps added to 32-bit lists keep their alpha and
//     use no mask colour.
//  3. The arithmetic is done in double precision and cut towards zero, so the derived pixels
//     are exactly those of the Windows original.
#pragma once

#include "platform/mfc/Gdi.h"

class CXImageList {
public:
    CXImageList() = default;
    virtual ~CXImageList();
    CXImageList(const CXImageList&) = delete;
    CXImageList& operator=(const CXImageList&) = delete;

    // Deletes every image and makes the lists: mode 1 three lists at 32 bits (24 bits when
    // the common controls are older than version 6), any other mode one 16-colour list.
    // FALSE when a list cannot be made (then the size is forgotten).
    BOOL Create(int cx, int cy, int mode, int initialCount);
    // Adds the images of a bitmap resource; FALSE before Create, for a missing or undecodable
    // bitmap, or when a list refuses the images (images already added to other lists stay).
    BOOL AddBitmap(LPCTSTR bitmapName, COLORREF maskColour);
    BOOL AddBitmap(UINT bitmapId, COLORREF maskColour);
    // 0 normal, 1 hot, 2 disabled; null for another value or a list that was not made.
    CImageList* GetImageList(int which);
    // The image width; 0 before Create.
    int GetImgSize() const { return m_cx > 0 ? m_cx : 0; }
    int GetImgHeight() const { return m_cy > 0 ? m_cy : 0; }
    int GetColourDepth() const { return m_depth; }
    // Draws image `index` in state 0 normal, 1 hot, 2 disabled; FALSE for another state, a bad
    // index, and always for the embossed form of the 16-colour mode.
    BOOL Draw(CDC* dc, CPoint position, int state, int index);

    // The major version of the common controls the lists are made for (6 unless a test says
    // otherwise: 32-bit lists with alpha).
    static int CommonControlsMajorVersion();
    static void SetCommonControlsMajorVersion(int major);

    // The derived channel values (exposed for the menu and toolbar icons made by hand).
    // `alphaPath` picks the order of the weighted sum of the 32-bit processing.
    static BYTE GreyLevel(BYTE r, BYTE g, BYTE b, bool alphaPath);
    static BYTE HotLevel(BYTE c);

private:
    BOOL AddImage(const QImage& pixels, int bitsPerPixel, COLORREF maskColour);

    CImageList m_normal;
    CImageList m_hot;
    CImageList m_disabled;
    int m_depth = 0;
    int m_cx = -1;
    int m_cy = -1;
};
