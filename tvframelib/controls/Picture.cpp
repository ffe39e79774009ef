// CPicture (see Picture.h).
#include "tvframelib/controls/Picture.h"

#include "platform/rc/Resources.h"
#include "platform/win32/Path.h"
#include "tvframelib/controls/TVMemDC.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {
constexpr ULONG_PTR kRtIcon = 3;
constexpr ULONG_PTR kRtBitmap = 2;
constexpr ULONG_PTR kRtGroupIcon = 14;

// A Windows metafile: the placeable header's key, or a memory/disk metafile header (type 1 or
// 2, header size 9 words).
bool IsMetafile(const QByteArray& bytes)
{
    // The tests below read up to the sixth byte, so shorter data is ruled out first.
    if (bytes.size() < 6)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
        return true;
    // The header's words are little-endian: the type, then 9, then a version whose high byte is 3.
    return (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0 && (b[4] == 0 || b[4] == 1) && b[5] == 3;
}

QString NativePathOf(const CString& path)
{
    return tv::NativePath(path.qt());
}
} // namespace

// Leaves m_Name and the load error alone; the loads deal with those themselves.
void CPicture::FreePictureData()
{
    m_pPict.reset();
    m_data.clear();
    m_Height = m_Width = m_Size = 0;
    m_himetricX = m_himetricY = 0;
}

BOOL CPicture::LoadPictureData(const BYTE* data, int size)
{
    // The old picture goes before any check, so every failure below leaves HasPicture FALSE. The
    // pixel sizes are not set here; both Load overloads compute them afterwards.
    m_pPict.reset();
    m_strLoadError.Empty();
    if (!data || size <= 0) {
        m_strLoadError = CString("no picture data");
        return FALSE;
    }
    // This constructor copies the data, so the caller may release its buffer once the call
    // returns.
    QByteArray bytes(reinterpret_cast<const char*>(data), size);
    // Metafiles are picked out before decoding so that the caller gets this specific reason
    // instead of the general one about unknown formats.
    if (IsMetafile(bytes)) {
        m_strLoadError = CString("Windows metafile pictures (WMF) cannot be read here");
        return FALSE;
    }
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull()) {
        m_strLoadError = CString("the data is not a picture of a known format (BMP, JPEG, GIF, PNG, ICO)");
        return FALSE;
    }
    m_pPict = std::make_shared<const QImage>(std::move(image));
    m_data = bytes;
    // An inch is 2540 HIMETRIC units, and the picture is taken at 96 pixels per inch. A width of
    // 100 pixels becomes 2646 after rounding, and the reverse conversion in Load gives 100 again.
    m_himetricX = MulDiv(m_pPict->width(), 2540, 96);
    m_himetricY = MulDiv(m_pPict->height(), 2540, 96);
    return TRUE;
}

BOOL CPicture::Load(UINT resourceId, LPCTSTR resourceType)
{
    FreePictureData();
    QByteArray bytes;
    const QString key = tv::rc::Key(resourceId);
    // The type argument is either a small number cast to a pointer or a real string. It may be
    // read as text only in the second case, so the name stays empty when a number was given.
    const ULONG_PTR type = IS_INTRESOURCE(resourceType) ? reinterpret_cast<ULONG_PTR>(resourceType) : 0;
    const QString name = type ? QString() : CString(resourceType).qt().toUpper();
    if (type == kRtBitmap || name == QLatin1String("BITMAP"))
        bytes = tv::rc::FindBitmapData(key);
    else if (type == kRtIcon || type == kRtGroupIcon || name == QLatin1String("ICON"))
        bytes = tv::rc::FindIconData(key);
    else
        bytes = tv::rc::FindBitmapData(key);
    if (bytes.isEmpty())
        return FALSE;
    const BOOL ok = LoadPictureData(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<int>(bytes.size()));
    m_Size = static_cast<int>(bytes.size());
    if (!ok) {
        m_Width = m_Height = 0;
        return FALSE;
    }
    m_Width = MulDiv(m_himetricX, 96, 2540);
    m_Height = MulDiv(m_himetricY, 96, 2540);
    return TRUE;
}

BOOL CPicture::Load(const CString& path)
{
    const QString native = NativePathOf(path);
    // This check comes before FreePictureData, so a wrong path leaves the current picture
    // untouched. From there on the old picture is gone, even if opening or decoding fails.
    if (native.isEmpty() || !QFileInfo(native).isFile())
        return FALSE;
    FreePictureData();
    m_Name.Empty();
    QFile file(native);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    m_Size = static_cast<int>(bytes.size());
    if (!LoadPictureData(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<int>(bytes.size()))) {
        m_Width = m_Height = 0;
        return FALSE;
    }
    m_Width = MulDiv(m_himetricX, 96, 2540);
    m_Height = MulDiv(m_himetricY, 96, 2540);
    // The name is set only after decoding succeeds, so a failed read leaves it empty.
    m_Name = path;
    return TRUE;
}

BOOL CPicture::UpdateSizeOnDC(CDC* dc)
{
    if (!dc || !m_pPict) {
        m_Width = m_Height = 0;
        return FALSE;
    }
    // A printing context is measured at 96 pixels per inch instead of its own resolution. On a 120
    // ppi screen a picture 100 pixels wide gets 2646 * 120 / 2540 = 125.
    const bool printing = CTVMemDC::IsPrinting(dc);
    const int ppiX = printing ? 96 : dc->GetDeviceCaps(LOGPIXELSX);
    const int ppiY = printing ? 96 : dc->GetDeviceCaps(LOGPIXELSY);
    m_Width = MulDiv(m_himetricX, ppiX, 2540);
    m_Height = MulDiv(m_himetricY, ppiY, 2540);
    return TRUE;
}

BOOL CPicture::Show(CDC* dc, const CRect& rect)
{
    if (!dc || !m_pPict)
        return FALSE;
    CBitmap bitmap;
    bitmap.SetPixmap(QPixmap::fromImage(*m_pPict));
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    const BOOL ok = dc->StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, m_pPict->width(),
                                   m_pPict->height(), SRCCOPY);
    // The previous bitmap is selected back before the local objects are destroyed, since a GDI
    // bitmap should not be deleted while a device context still holds it.
    memory.SelectObject(old);
    return ok;
}

BOOL CPicture::Show(CDC* dc, CPoint topLeft, CPoint extra, int magnifyX, int magnifyY)
{
    if (!dc || !m_pPict)
        return FALSE;
    // Magnification applies before the extra pixels: 96 pixels at 96 ppi, magnified by 2 with an
    // extra of 10, give 202. Unlike UpdateSizeOnDC, this uses the device's own resolution when
    // printing too.
    const int width = MulDiv(m_himetricX, dc->GetDeviceCaps(LOGPIXELSX), 2540) * magnifyX + extra.x;
    const int height = MulDiv(m_himetricY, dc->GetDeviceCaps(LOGPIXELSY), 2540) * magnifyY + extra.y;
    return Show(dc, CRect(topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height));
}

BOOL CPicture::ShowBitmapResource(CDC* dc, UINT bitmapId, CPoint topLeft)
{
    CBitmap bitmap;
    if (!dc || !bitmap.LoadBitmap(bitmapId))
        return FALSE;
    BITMAP info{};
    bitmap.GetBitmap(&info);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(&bitmap);
    // BitBlt copies pixel for pixel, so the size on paper or screen depends on the device's
    // resolution.
    dc->BitBlt(topLeft.x, topLeft.y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    return TRUE;
}

BOOL CPicture::SaveAsBitmap(const CString& path)
{
    // The stored bytes are written in their original format, so a picture loaded from a JPEG is
    // saved as JPEG data whatever the path's extension.
    if (!m_pPict || m_data.isEmpty())
        return FALSE;
    QFile file(NativePathOf(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return FALSE;
    // A short write, such as on a full disk, counts as failure; the earlier content of the file is
    // already gone, because opening truncates it.
    return file.write(m_data) == m_data.size();
}
