// CPicture: one picture (BMP, JPEG, GIF, PNG, ICO; Windows metafiles are refused with a
// reason) loaded from a resource, a file or bytes, drawn
// on a device context.
//
//  1. A picture keeps the bytes it was loaded from (SaveAsBitmap writes them back) and its
//     extent in HIMETRIC units at 96 pixels per inch; copies share the decoded picture.
//  2. Every load releases the picture held before, except a file load of a file that does not
//     exist, which changes nothing. A failed load leaves no picture (width and height 0).
#pragma once

#include "platform/mfc/Gdi.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <memory>

class CPicture {
public:
    CPicture() = default;
    CPicture(const CPicture&) = default;
    CPicture& operator=(const CPicture&) = default;
    virtual ~CPicture() = default;

    // From a bitmap or icon resource of the registered modules (type RT_BITMAP or RT_ICON by
    // its number, or "BITMAP"/"ICON"); FALSE when missing or undecodable.
    BOOL Load(UINT resourceId, LPCTSTR resourceType);
    // From a file; FALSE when it does not exist (nothing changes) or cannot be read or decoded.
    BOOL Load(const CString& path);
    // From bytes; FALSE when they are not a picture.
    BOOL LoadPictureData(const BYTE* data, int size);
    void FreePictureData();
    // Stretched into the rectangle; FALSE without a device context or picture.
    BOOL Show(CDC* dc, const CRect& rect);
    // At `topLeft`, sized as the picture on the device context times the magnification plus
    // `extra`; FALSE without a device context or picture.
    BOOL Show(CDC* dc, CPoint topLeft, CPoint extra, int magnifyX, int magnifyY);
    // Draws bitmap resource `bitmapId` (not the held picture) at its own size; FALSE without a
    // device context or when the bitmap cannot be loaded.
    static BOOL ShowBitmapResource(CDC* dc, UINT bitmapId, CPoint topLeft);
    // Why the last load failed ("" after a successful one), e.g. that Windows metafiles are
    // not read.
    const CString& GetLoadError() const { return m_strLoadError; }
    // Width and height for the device context (96 pixels per inch when it prints); FALSE (and
    // 0 x 0) without a device context or picture.
    BOOL UpdateSizeOnDC(CDC* dc);
    // Writes the bytes the picture came from; FALSE without a picture or when the file cannot
    // be written.
    BOOL SaveAsBitmap(const CString& path);

    BOOL HasPicture() const { return m_pPict != nullptr; }

    CString m_Name;      // the file the picture came from; empty for other sources
    int m_Height = 0;    // pixels
    int m_Size = 0;      // bytes of the source data
    int m_Width = 0;     // pixels

private:
    std::shared_ptr<const QImage> m_pPict;
    QByteArray m_data;
    CString m_strLoadError;
    int m_himetricX = 0;
    int m_himetricY = 0;
};
