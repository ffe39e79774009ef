// CXImageList (see XImageList.h).
#include "tvframelib/controls/XImageList.h"

#include "platform/rc/Resources.h"

#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <cmath>

namespace {

// Shared by all image lists and read in Create, so a change affects later Create calls only.
int g_commonControlsMajor = 6;

constexpr COLORREF kNoMask = CLR_NONE;

// The pixels and bit depth of a bitmap resource. 32-bit uncompressed bitmaps are read as they
// are, alpha included (Qt's reader drops the alpha of BI_RGB bitmaps); every other bitmap goes
// through Qt's reader. A null image when the bytes are not a bitmap.
QImage ReadBitmap(const QByteArray& bytes, int* bitsPerPixel)
{
    *bitsPerPixel = 0;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets
    // below stay inside the data.
    if (n >= 54 && p[0] == 'B' && p[1] == 'M') {
        const quint32 offBits = qFromLittleEndian<quint32>(p + 10);
        const qint32 width = qFromLittleEndian<qint32>(p + 18);
        const qint32 height = qFromLittleEndian<qint32>(p + 22);
        const quint16 bits = qFromLittleEndian<quint16>(p + 28);
        const quint32 compression = qFromLittleEndian<quint32>(p + 30);
        *bitsPerPixel = bits;
        // A negative height marks rows stored top-down. Widening before the negation keeps the
        // smallest 32-bit value from overflowing.
        const qint64 rows = height < 0 ? -qint64(height) : height;
        // The size test runs in 64 bits and proves that every row lies within the data. Rows of
        // 32-bit pixels need no padding, so a row takes exactly width * 4 bytes.
        if (bits == 32 && (compression == 0 || compression == 3) && width > 0 && rows > 0 && width < 65536 &&
            rows < 65536 && offBits + qint64(width) * 4 * rows <= n) {
            QImage image(width, static_cast<int>(rows), QImage::Format_ARGB32);
            for (qint64 row = 0; row < rows; ++row) {
                const uchar* src = p + offBits + row * width * 4;
                // Bottom-up files store the last row first: with 10 rows, file row 0 goes to y =
                // 9.
                const int y = static_cast<int>(height < 0 ? row : rows - 1 - row);
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x, src += 4)
                    line[x] = qRgba(src[2], src[1], src[0], src[3]);
            }
            return image;
        }
    }
    QImage image;
    if (!image.loadFromData(bytes))
        return QImage();
    // Only data without a bitmap header gets here with no depth, so it is judged by its alpha
    // channel.
    if (*bitsPerPixel == 0)
        *bitsPerPixel = image.hasAlphaChannel() ? 32 : 24;
    return image;
}

BOOL AddTo(CImageList& list, const QImage& image, COLORREF mask)
{
    CBitmap bitmap;
    bitmap.SetPixmap(QPixmap::fromImage(image));
    return list.Add(&bitmap, mask) >= 0;
}

} // namespace

CXImageList::~CXImageList() = default;

int CXImageList::CommonControlsMajorVersion()
{
    return g_commonControlsMajor;
}

void CXImageList::SetCommonControlsMajorVersion(int major)
{
    g_commonControlsMajor = major;
}

// A square-root curve over the weighted sum, which lightens middle tones: a grey of 64 gives 127.
// The result is truncated, so the order of the additions matters: a last-bit difference can shift
// the level by one.
BYTE CXImageList::GreyLevel(BYTE r, BYTE g, BYTE b, bool alphaPath)
{
    const double sum = alphaPath ? (0.587 * g + 0.299 * r) + 0.114 * b : (0.299 * r + 0.587 * g) + 0.114 * b;
    return static_cast<BYTE>(std::trunc(255.0 * std::pow(sum / 255.0, 0.5)));
}

// The power 1.4 darkens middle tones and leaves both ends alone: 128 becomes 97, while 0 and 255
// stay.
BYTE CXImageList::HotLevel(BYTE c)
{
    return static_cast<BYTE>(std::trunc(255.0 * std::pow(c / 255.0, 1.4)));
}

// Mode 1 builds normal, hot and disabled lists, 32 bits deep from major version 6 and 24 below.
// Any other mode builds one 4-bit list, whose disabled look is made in Draw.
BOOL CXImageList::Create(int cx, int cy, int mode, int initialCount)
{
    m_normal.DeleteImageList();
    m_hot.DeleteImageList();
    m_disabled.DeleteImageList();
    // The size stays -1 until every list exists, so AddBitmap refuses to work after a failed
    // Create.
    m_cx = m_cy = -1;
    if (mode == 1) {
        m_depth = CommonControlsMajorVersion() >= 6 ? 32 : 24;
        const UINT flags = (m_depth == 32 ? ILC_COLOR32 : ILC_COLOR24) | ILC_MASK;
        if (!m_normal.Create(cx, cy, flags, initialCount, 1) || !m_hot.Create(cx, cy, flags, initialCount, 1) ||
            !m_disabled.Create(cx, cy, flags, initialCount, 1))
            return FALSE;
    } else {
        m_depth = 4;
        if (!m_normal.Create(cx, cy, ILC_COLOR4 | ILC_MASK, initialCount, 1))
            return FALSE;
    }
    m_cx = cx;
    m_cy = cy;
    return TRUE;
}

BOOL CXImageList::AddBitmap(UINT bitmapId, COLORREF maskColour)
{
    return AddBitmap(MAKEINTRESOURCE(bitmapId), maskColour);
}

BOOL CXImageList::AddBitmap(LPCTSTR bitmapName, COLORREF maskColour)
{
    if (m_cx <= 0)
        return FALSE;
    int bits = 0;
    const QImage image = ReadBitmap(tv::rc::FindBitmapData(tv::rc::KeyOf(bitmapName)), &bits);
    if (image.isNull())
        return FALSE;
    return AddImage(image, bits, maskColour);
}

BOOL CXImageList::AddImage(const QImage& pixels, int bitsPerPixel, COLORREF maskColour)
{
    if (m_depth == 4)
        return AddTo(m_normal, pixels.convertToFormat(QImage::Format_RGB32), maskColour);

    // Alpha is used only when both list and bitmap are 32 bits deep; otherwise the mask colour
    // decides what is transparent.
    const bool alpha = m_depth == 32 && bitsPerPixel == 32;
    const COLORREF mask = alpha ? kNoMask : maskColour;
    QImage normal = pixels.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The copies share their pixels until scanLine() detaches them, so the normal image stays
    // intact as the source for both.
    QImage hot = normal;
    QImage disabled = normal;
    const QRgb key = qRgb(GetRValue(maskColour), GetGValue(maskColour), GetBValue(maskColour)) & 0xFFFFFF;
    for (int y = 0; y < normal.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(normal.constScanLine(y));
        auto* h = reinterpret_cast<QRgb*>(hot.scanLine(y));
        auto* d = reinterpret_cast<QRgb*>(disabled.scanLine(y));
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb c = src[x];
            // Mask pixels keep their colour in all three images, or the list could no longer match
            // them. Magenta would turn into grey 163 in the disabled image and show as a solid
            // background.
            if (!alpha && (c & 0xFFFFFF) == key)
                continue;
            const int a = alpha ? qAlpha(c) : 255;
            const BYTE grey = GreyLevel(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)),
                                        static_cast<BYTE>(qBlue(c)), alpha);
            d[x] = qRgba(grey, grey, grey, a);
            h[x] = qRgba(HotLevel(static_cast<BYTE>(qRed(c))), HotLevel(static_cast<BYTE>(qGreen(c))),
                         HotLevel(static_cast<BYTE>(qBlue(c))), a);
        }
    }
    // On success each list has received the same picture, so one index serves all three states.
    return AddTo(m_normal, normal, mask) && AddTo(m_disabled, disabled, mask) && AddTo(m_hot, hot, mask);
}

// Takes 0 for normal, 1 for hot and 2 for disabled. Any other number, or a list that was not
// created, gives null; in the 4-bit mode that leaves only 0.
CImageList* CXImageList::GetImageList(int which)
{
    CImageList* list = which == 0 ? &m_normal : which == 1 ? &m_hot : which == 2 ? &m_disabled : nullptr;
    return list && list->GetSafeHandle() ? list : nullptr;
}

BOOL CXImageList::Draw(CDC* dc, CPoint position, int state, int index)
{
    if (!dc || state < 0 || state > 2)
        return FALSE;
    // A 4-bit list has no hot images, so states 0 and 1 both draw the normal one, and only state 2
    // goes on to the embossing.
    if (m_depth != 4 || state < 2) {
        CImageList* list = GetImageList(m_depth == 4 ? 0 : state);
        return list ? list->Draw(dc, index, position, ILD_NORMAL) : FALSE;
    }
    // Embossed: every pixel that is not white over a white background is painted, once in the
    // highlight colour one pixel down and right, then in the shadow colour in place.
    const QPixmap source = m_normal.Image(index);
    if (source.isNull())
        return FALSE;
    // Drawing over white turns the transparent parts white, so one colour test finds them along
    // with the white pixels.
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawPixmap(0, 0, source);
    }
    auto paintThrough = [&](COLORREF colour, int dx, int dy) {
        QImage stencil(flat.size(), QImage::Format_ARGB32);
        stencil.fill(Qt::transparent);
        const QRgb ink = tv::ToQColor(colour).rgba();
        for (int y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x)
                if ((flat.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    stencil.setPixel(x, y, ink);
        CBitmap b;
        b.SetPixmap(QPixmap::fromImage(stencil));
        CDC mem;
        mem.CreateCompatibleDC(dc);
        mem.SelectObject(&b);
        dc->BitBlt(position.x + dx, position.y + dy, m_cx, m_cy, &mem, 0, 0, SRCCOPY);
        // Takes the bitmap out of the memory DC before both are destroyed at the end of the scope.
        mem.SelectObject(static_cast<CBitmap*>(nullptr));
    };
    // The highlight goes first so that the shadow covers it where they overlap. A source pixel at
    // (3, 3) paints highlight at (4, 4) and shadow at (3, 3), relative to the position.
    paintThrough(GetSysColor(COLOR_BTNHIGHLIGHT), 1, 1);
    paintThrough(GetSysColor(COLOR_BTNSHADOW), 0, 0);
    return FALSE;
}
