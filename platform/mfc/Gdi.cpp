// GDI objects and device contexts over QPainter (see Gdi.h).
#include "platform/mfc/Gdi.h"

#include <QtCore/QSet>
#include <climits>

#include "platform/mfc/OwnerDraw.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <cmath>
#include <mutex>

namespace tv {

struct GdiData {
    enum Kind { Font, Pen, Brush, Bitmap, Icon } kind = Font;
    LOGFONT lf{};
    QFont font;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF color = 0;
    bool nullBrush = false;
    QPixmap pixmap;
    QIcon icon;
    CGdiObject* wrapper = nullptr;   // the C++ object of the handle (made by it or for it)
    bool wrapperOwned = false;       // wrapper made by FromHandle (deleted with the data)
    bool stock = false;
};

namespace {

std::mutex g_gdiMutex;
QHash<void*, GdiData*>& handles()
{
    static auto* h = new QHash<void*, GdiData*>;
    return *h;
}

GdiData* findData(HGDIOBJ h)
{
    std::lock_guard<std::mutex> lock(g_gdiMutex);
    return handles().value(h, nullptr);
}

HGDIOBJ registerData(GdiData* d)
{
    std::lock_guard<std::mutex> lock(g_gdiMutex);
    handles().insert(d, d);
    return d;
}

void destroyData(GdiData* d)
{
    {
        std::lock_guard<std::mutex> lock(g_gdiMutex);
        handles().remove(d);
    }
    if (d->wrapperOwned && d->wrapper) {
        d->wrapper->m_hObject = nullptr;
        delete d->wrapper;
    }
    delete d;
}

template <class T>
T* wrapperOf(HGDIOBJ h)
{
    GdiData* d = findData(h);
    if (!d)
        return nullptr;
    if (!d->wrapper) {
        auto* w = new T;
        w->m_hObject = h;
        d->wrapper = w;
        d->wrapperOwned = true;
    }
    return static_cast<T*>(d->wrapper);
}

QString faceName(const LOGFONT& lf)
{
    int n = 0;
    while (n < 32 && lf.lfFaceName[n])
        ++n;
    return QString::fromUtf16(lf.lfFaceName, n);
}

GdiData* stockData(int index)
{
    static GdiData* stock[20] = {};
    if (index < 0 || index >= 20)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_gdiMutex);
    if (stock[index])
        return stock[index];
    auto* d = new GdiData;
    d->stock = true;
    switch (index) {
    case WHITE_BRUSH: d->kind = GdiData::Brush; d->color = RGB(255, 255, 255); break;
    case LTGRAY_BRUSH: d->kind = GdiData::Brush; d->color = RGB(192, 192, 192); break;
    case GRAY_BRUSH: d->kind = GdiData::Brush; d->color = RGB(128, 128, 128); break;
    case DKGRAY_BRUSH: d->kind = GdiData::Brush; d->color = RGB(64, 64, 64); break;
    case BLACK_BRUSH: d->kind = GdiData::Brush; d->color = 0; break;
    case NULL_BRUSH: d->kind = GdiData::Brush; d->nullBrush = true; break;
    case WHITE_PEN: d->kind = GdiData::Pen; d->color = RGB(255, 255, 255); break;
    case BLACK_PEN: d->kind = GdiData::Pen; d->color = 0; break;
    case NULL_PEN: d->kind = GdiData::Pen; d->penStyle = PS_NULL; break;
    default: {
        d->kind = GdiData::Font;
        d->lf.lfHeight = -11;
        d->lf.lfWeight = FW_NORMAL;
        const QString face = index == ANSI_FIXED_FONT ? QStringLiteral("Courier New") : QStringLiteral("MS Sans Serif");
        std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), d->lf.lfFaceName);
        d->font = FontFromLogFont(d->lf);
        break;
    }
    }
    handles().insert(d, d);
    stock[index] = d;
    return d;
}

} // namespace

QString StripMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

QString MapFontFamily(const QString& windowsName)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("ms sans serif"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("ms shell dlg"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("ms shell dlg 2"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("system"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("lucida console"), QStringLiteral("Liberation Mono")},
    };
    const QString key = windowsName.trimmed().toLower();
    if (key.isEmpty())
        return QStringLiteral("DejaVu Sans");
    return map.value(key, windowsName.trimmed());
}

QFont FontFromLogFont(const LOGFONT& lf)
{
    QFont f(MapFontFamily(faceName(lf)));
    int px = lf.lfHeight;
    if (px < 0) {
        px = -px;
    } else if (px > 0) {
        // A cell height: the character height is about 87% of it for the mapped families.
        px = std::max(1, static_cast<int>(std::lround(px * 0.87)));
    } else {
        px = 13;
    }
    f.setPixelSize(std::max(1, px));
    f.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : lf.lfWeight >= FW_SEMIBOLD ? QFont::DemiBold : QFont::Normal);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH)
        f.setFixedPitch(true);
    return f;
}

QIcon IconFromHandle(HICON icon)
{
    GdiData* d = findData(icon);
    if (!d)
        return QIcon();
    if (d->kind == GdiData::Icon)
        return d->icon;
    if (d->kind == GdiData::Bitmap)
        return QIcon(d->pixmap);
    return QIcon();
}

HICON MakeIcon(const QIcon& icon)
{
    if (icon.isNull())
        return nullptr;
    auto* d = new GdiData;
    d->kind = GdiData::Icon;
    d->icon = icon;
    return static_cast<HICON>(registerData(d));
}

QPixmap PixmapFromHandle(HBITMAP bitmap)
{
    GdiData* d = findData(bitmap);
    return d ? d->pixmap : QPixmap();
}

HBITMAP MakeBitmap(const QPixmap& pixmap)
{
    auto* d = new GdiData;
    d->kind = GdiData::Bitmap;
    d->pixmap = pixmap;
    return static_cast<HBITMAP>(registerData(d));
}

} // namespace tv

using namespace tv;

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 78, 152);
    case COLOR_ACTIVECAPTION: return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION: return RGB(191, 205, 219);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_CAPTIONTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case 19: return RGB(212, 208, 200); // COLOR_INACTIVECAPTIONTEXT
    case COLOR_MENUHILIGHT: return RGB(51, 153, 255);
    default: return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int index)
{
    static GdiData* brushes[32] = {};
    if (index < 0 || index >= 32)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_gdiMutex);
    if (!brushes[index]) {
        auto* d = new GdiData;
        d->kind = GdiData::Brush;
        d->color = GetSysColor(index);
        d->stock = true;
        handles().insert(d, d);
        brushes[index] = d;
    }
    return static_cast<HBRUSH>(static_cast<void*>(brushes[index]));
}

BOOL DeleteObject(HGDIOBJ object)
{
    GdiData* d = findData(object);
    if (!d || d->stock)
        return FALSE;
    if (d->wrapper && !d->wrapperOwned) {
        d->wrapper->m_hObject = nullptr;
        d->wrapper = nullptr;
    }
    destroyData(d);
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    return DeleteObject(icon);
}

HGDIOBJ GetStockObject(int index)
{
    return stockData(index);
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long p = static_cast<long long>(number) * numerator;
    // Rounds half away from zero, as Windows does.
    const long long half = (std::llabs(denominator)) / 2;
    long long q = (std::llabs(p) + half) / std::llabs(denominator);
    if ((p < 0) != (denominator < 0))
        q = -q;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}

// ---- CGdiObject and kinds ---------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    GdiData* d = findData(m_hObject);
    if (d && d->wrapper == this && !d->wrapperOwned)
        DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    const CGdiObject* self = tv::OpaquePointer(this);
    return self ? self->m_hObject : nullptr;
}

tv::GdiData* CGdiObject::Data() const
{
    return findData(m_hObject);
}

void CGdiObject::SetData(tv::GdiData* data)
{
    data->wrapper = this;
    m_hObject = registerData(data);
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    GdiData* d = findData(m_hObject);
    m_hObject = nullptr;
    if (!d || d->stock)
        return FALSE;
    if (d->wrapper == this)
        d->wrapper = nullptr;
    d->wrapperOwned = false;
    destroyData(d);
    return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (m_hObject || !object)
        return FALSE;
    GdiData* d = findData(object);
    if (!d)
        return FALSE;
    if (d->wrapperOwned && d->wrapper) {
        d->wrapper->m_hObject = nullptr;
        delete d->wrapper;
    }
    d->wrapper = this;
    d->wrapperOwned = false;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (GdiData* d = findData(h); d && d->wrapper == this)
        d->wrapper = nullptr;
    m_hObject = nullptr;
    return h;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (m_hObject || !lf)
        return FALSE;
    auto* d = new GdiData;
    d->kind = GdiData::Font;
    d->lf = *lf;
    d->font = FontFromLogFont(*lf);
    SetData(d);
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    for (int i = 0; face && face[i] && i < 31; ++i)
        lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc)
{
    LOGFONT lf{};
    lf.lfHeight = pointSize;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; face && face[i] && i < 31; ++i)
        lf.lfFaceName[i] = face[i];
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    LOGFONT copy = *lf;
    // Tenths of a point to the character height in pixels at the DC's resolution.
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    copy.lfHeight = -std::abs(MulDiv(lf->lfHeight, dpi, 720));
    return CreateFontIndirect(&copy);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    GdiData* d = Data();
    if (!d || !lf)
        return 0;
    *lf = d->lf;
    return sizeof(LOGFONT);
}

CFont* CFont::FromHandle(HFONT font)
{
    GdiData* d = findData(font);
    if (!d || d->kind != GdiData::Font)
        return nullptr;
    return wrapperOf<CFont>(font);
}

QFont CFont::GetQFont() const
{
    GdiData* d = Data();
    if (d && d->kind == GdiData::Font)
        return d->font;
    return QGuiApplication::font();
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    if (m_hObject)
        return FALSE;
    auto* d = new GdiData;
    d->kind = GdiData::Pen;
    d->penStyle = style;
    d->penWidth = width;
    d->color = color;
    SetData(d);
    return TRUE;
}

CPen* CPen::FromHandle(HPEN pen)
{
    GdiData* d = findData(pen);
    return d && d->kind == GdiData::Pen ? wrapperOf<CPen>(pen) : nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    if (m_hObject)
        return FALSE;
    auto* d = new GdiData;
    d->kind = GdiData::Brush;
    d->color = color;
    SetData(d);
    return TRUE;
}

bool tv::BrushColor(HBRUSH brush, COLORREF* color, bool* hollow)
{
    GdiData* d = findData(brush);
    const bool isBrush = d && d->kind == GdiData::Brush;
    if (hollow)
        *hollow = isBrush && d->nullBrush;
    if (!isBrush || d->nullBrush)
        return false;
    if (color)
        *color = d->color;
    return true;
}

CBrush* CBrush::FromHandle(HBRUSH brush)
{
    GdiData* d = findData(brush);
    return d && d->kind == GdiData::Brush ? wrapperOf<CBrush>(brush) : nullptr;
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    if (m_hObject)
        return FALSE;
    const QPixmap p = tv::rc::LoadBitmapPixmap(id);
    if (p.isNull())
        return FALSE;
    SetPixmap(p);
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    if (m_hObject || width <= 0 || height <= 0)
        return FALSE;
    QPixmap p(width, height);
    p.fill(Qt::black);
    SetPixmap(p);
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT, const void*)
{
    return CreateCompatibleBitmap(nullptr, width, height);
}

void CBitmap::SetPixmap(const QPixmap& pixmap)
{
    if (GdiData* d = Data()) {
        d->pixmap = pixmap;
        return;
    }
    auto* d = new GdiData;
    d->kind = GdiData::Bitmap;
    d->pixmap = pixmap;
    SetData(d);
}

QPixmap CBitmap::GetPixmap() const
{
    GdiData* d = Data();
    return d ? d->pixmap : QPixmap();
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    GdiData* d = Data();
    if (!d || !info)
        return 0;
    *info = BITMAP{0, d->pixmap.width(), d->pixmap.height(), d->pixmap.width() * 4, 1, 32, nullptr};
    return sizeof(BITMAP);
}

CSize CBitmap::GetBitmapDimension() const
{
    GdiData* d = Data();
    return d ? CSize(d->pixmap.width(), d->pixmap.height()) : CSize();
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    GdiData* d = findData(bitmap);
    return d && d->kind == GdiData::Bitmap ? wrapperOf<CBitmap>(bitmap) : nullptr;
}

// ---- CImageList ------------------------------------------------------------------------------------

namespace {
std::mutex g_listMutex;
QHash<void*, CImageList*>& imageLists()
{
    static auto* h = new QHash<void*, CImageList*>;
    return *h;
}
} // namespace

CImageList::~CImageList()
{
    DeleteImageList();
}

namespace {

// The lists created with 16 colours (ILC_COLOR4): their images are reduced to the standard
// 16-colour palette when they are added.
QSet<const CImageList*>& sixteenColourLists()
{
    static auto* lists = new QSet<const CImageList*>;
    return *lists;
}

bool isSixteenColour(const CImageList* list)
{
    std::lock_guard<std::mutex> lock(g_listMutex);
    return sixteenColourLists().contains(list);
}

// Each opaque pixel becomes the nearest colour (least squared distance, the first of equals)
// of the system's 16-colour palette; transparent pixels stay transparent.
QPixmap toSixteenColours(const QPixmap& pixmap)
{
    static const QRgb palette[16] = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            int best = 0;
            int bestDistance = INT_MAX;
            for (int i = 0; i < 16; ++i) {
                const int dr = qRed(line[x]) - qRed(palette[i]);
                const int dg = qGreen(line[x]) - qGreen(palette[i]);
                const int db = qBlue(line[x]) - qBlue(palette[i]);
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            line[x] = palette[best];
        }
    }
    return QPixmap::fromImage(img);
}

} // namespace

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int)
{
    if (m_handle || cx <= 0 || cy <= 0)
        return FALSE;
    m_size = CSize(cx, cy);
    m_handle = reinterpret_cast<HIMAGELIST>(this);
    std::lock_guard<std::mutex> lock(g_listMutex);
    imageLists().insert(this, this);
    if ((flags & 0xFE) == ILC_COLOR4)
        sixteenColourLists().insert(this);
    return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int, COLORREF mask)
{
    const QPixmap strip = tv::rc::LoadBitmapPixmap(bitmapId);
    if (strip.isNull() || cx <= 0 || !Create(cx, strip.height(), ILC_COLOR24 | ILC_MASK, 0, 0))
        return FALSE;
    CBitmap b;
    b.SetPixmap(strip);
    Add(&b, mask);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_handle)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(g_listMutex);
        imageLists().remove(this);
        sixteenColourLists().remove(this);
    }
    m_images.clear();
    m_handle = nullptr;
    return TRUE;
}

CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    std::lock_guard<std::mutex> lock(g_listMutex);
    return imageLists().value(list, nullptr);
}

int CImageList::Add(HICON icon)
{
    const QIcon i = IconFromHandle(icon);
    if (!m_handle || i.isNull())
        return -1;
    const QPixmap image = i.pixmap(QSize(m_size.cx, m_size.cy));
    m_images.push_back(isSixteenColour(this) ? toSixteenColours(image) : image);
    return static_cast<int>(m_images.size()) - 1;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    if (!m_handle || !bitmap)
        return -1;
    QPixmap strip = bitmap->GetPixmap();
    if (strip.isNull())
        return -1;
    if (mask != CLR_NONE && mask != CLR_DEFAULT) {
        QImage img = strip.toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[x] = 0;
            }
        }
        strip = QPixmap::fromImage(img);
    }
    if (isSixteenColour(this))
        strip = toSixteenColours(strip);
    const int first = static_cast<int>(m_images.size());
    for (int x = 0; x + m_size.cx <= strip.width(); x += m_size.cx)
        m_images.push_back(strip.copy(x, 0, m_size.cx, std::min<int>(m_size.cy, strip.height())));
    return static_cast<int>(m_images.size()) > first ? first : -1;
}

int CImageList::Add(CBitmap* bitmap, CBitmap*)
{
    return Add(bitmap, CLR_NONE);
}

BOOL CImageList::Replace(int index, HICON icon)
{
    if (index < 0 || index >= GetImageCount())
        return FALSE;
    const QPixmap image = IconFromHandle(icon).pixmap(QSize(m_size.cx, m_size.cy));
    m_images[static_cast<size_t>(index)] = isSixteenColour(this) ? toSixteenColours(image) : image;
    return TRUE;
}

BOOL CImageList::Remove(int index)
{
    if (index == -1) {
        m_images.clear();
        return TRUE;
    }
    if (index < 0 || index >= GetImageCount())
        return FALSE;
    m_images.erase(m_images.begin() + index);
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return static_cast<int>(m_images.size());
}

BOOL CImageList::GetImageInfo(int index, CRect* rect) const
{
    if (index < 0 || index >= GetImageCount() || !rect)
        return FALSE;
    *rect = CRect(0, 0, m_size.cx, m_size.cy);
    return TRUE;
}

QPixmap CImageList::Image(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return QPixmap();
    return m_images[static_cast<size_t>(index)];
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT)
{
    if (!dc || index < 0 || index >= GetImageCount())
        return FALSE;
    CBitmap b;
    b.SetPixmap(m_images[static_cast<size_t>(index)]);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    mem.SelectObject(&b);
    dc->BitBlt(point.x, point.y, m_size.cx, m_size.cy, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(static_cast<CBitmap*>(nullptr));
    return TRUE;
}

HICON CImageList::ExtractIcon(int index)
{
    if (index < 0 || index >= GetImageCount())
        return nullptr;
    return MakeIcon(QIcon(m_images[static_cast<size_t>(index)]));
}

COLORREF CImageList::SetBkColor(COLORREF color)
{
    const COLORREF old = m_bk;
    m_bk = color;
    return old;
}

namespace {

// Text widths as GDI measures them: the sum of the characters' whole-pixel advances.
int textWidth(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    int width = 0;
    for (const QChar c : text)
        width += fm.horizontalAdvance(c);
    return width;
}

} // namespace

// ---- CDC --------------------------------------------------------------------------------------------

struct CDC::Saved {
    CFont* font;
    CPen* pen;
    CBrush* brush;
    COLORREF text, bk;
    int bkMode;
    UINT align;
    int mapMode;
    CPoint windowOrg, viewportOrg;
    CSize windowExt, viewportExt;
};

namespace {
std::mutex g_dcMutex;
QHash<void*, CDC*>& dcs()
{
    static auto* h = new QHash<void*, CDC*>;
    return *h;
}
} // namespace

CDC::CDC()
{
    m_hDC = reinterpret_cast<HDC>(this);
    m_hAttribDC = m_hDC;
    std::lock_guard<std::mutex> lock(g_dcMutex);
    dcs().insert(this, this);
}

CDC::~CDC()
{
    ReleaseDevice();
    delete m_saved;
    std::lock_guard<std::mutex> lock(g_dcMutex);
    dcs().remove(this);
}

CDC* CDC::FromHandle(HDC dc)
{
    std::lock_guard<std::mutex> lock(g_dcMutex);
    return dcs().value(dc, nullptr);
}

void CDC::BeginOn(QPaintDevice* device)
{
    m_device = device;
    m_painter = new QPainter(device);
    m_ownsPainter = true;
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
}

BOOL CDC::AttachDevice(QPaintDevice* device)
{
    if (m_painter || !device)
        return FALSE;
    BeginOn(device);
    return m_painter->isActive();
}

BOOL CDC::AttachPainter(QPainter* painter)
{
    if (m_painter || !painter)
        return FALSE;
    m_painter = painter;
    m_ownsPainter = false;
    m_device = painter->device();
    return TRUE;
}

void CDC::ReleaseDevice()
{
    if (m_ownsPainter && m_painter) {
        if (m_painter->isActive())
            m_painter->end();
        delete m_painter;
    }
    m_painter = nullptr;
    m_ownsPainter = false;
    m_device = nullptr;
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (m_painter)
        return FALSE;
    m_memory = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    ReleaseDevice();
    m_bitmap = nullptr;
    return TRUE;
}

CFont* CDC::SelectObject(CFont* font)
{
    CFont* old = m_font;
    m_font = font;
    return old;
}

CPen* CDC::SelectObject(CPen* pen)
{
    CPen* old = m_pen;
    m_pen = pen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* old = m_brush;
    m_brush = brush;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    CBitmap* old = m_bitmap;
    if (!m_memory)
        return nullptr;
    if (m_bitmap && m_device) {
        // Store what was drawn into the bitmap that is taken out.
        auto* pixmap = static_cast<QPixmap*>(m_device);
        ReleaseDevice();
        m_bitmap->SetPixmap(*pixmap);
        delete pixmap;
    }
    m_bitmap = bitmap;
    if (bitmap) {
        auto* pixmap = new QPixmap(bitmap->GetPixmap());
        BeginOn(pixmap);
    }
    return old;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ h = GetStockObject(index);
    GdiData* d = findData(h);
    if (!d)
        return nullptr;
    switch (d->kind) {
    case GdiData::Font: return SelectObject(CFont::FromHandle(static_cast<HFONT>(h)));
    case GdiData::Pen: return SelectObject(CPen::FromHandle(static_cast<HPEN>(h)));
    case GdiData::Brush: return SelectObject(CBrush::FromHandle(static_cast<HBRUSH>(h)));
    default: return nullptr;
    }
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    std::swap(m_textColor, color);
    return color;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    std::swap(m_bkColor, color);
    return color;
}

int CDC::SetBkMode(int mode)
{
    std::swap(m_bkMode, mode);
    return mode;
}

UINT CDC::SetTextAlign(UINT flags)
{
    std::swap(m_textAlign, flags);
    return flags;
}

int CDC::SetMapMode(int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    std::swap(m_mapMode, mode);
    return mode;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_windowOrg;
    m_windowOrg = CPoint(x, y);
    return old;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_viewportOrg;
    m_viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const CPoint old = m_viewportOrg;
    m_viewportOrg.Offset(dx, dy);
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = m_windowExt;
    if (cx != 0 && cy != 0 && (m_mapMode == MM_ISOTROPIC || m_mapMode == MM_ANISOTROPIC))
        m_windowExt = CSize(cx, cy);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = m_viewportExt;
    if (cx != 0 && cy != 0 && (m_mapMode == MM_ISOTROPIC || m_mapMode == MM_ANISOTROPIC))
        m_viewportExt = CSize(cx, cy);
    return old;
}

int CDC::GetDeviceCaps(int index) const
{
    const int dpiX = m_device ? m_device->logicalDpiX() : 96;
    const int dpiY = m_device ? m_device->logicalDpiY() : 96;
    // Screens count as 96 dpi, as a Windows screen at 100%.
    const bool screen = !m_device || m_device->devType() == QInternal::Widget || m_device->devType() == QInternal::Pixmap ||
                        m_device->devType() == QInternal::Image;
    switch (index) {
    case LOGPIXELSX: return screen ? 96 : dpiX;
    case LOGPIXELSY: return screen ? 96 : dpiY;
    case HORZRES:
    case PHYSICALWIDTH: return m_device ? m_device->width() : 1024;
    case VERTRES:
    case PHYSICALHEIGHT: return m_device ? m_device->height() : 768;
    case HORZSIZE: return m_device ? m_device->widthMM() : 270;
    case VERTSIZE: return m_device ? m_device->heightMM() : 203;
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

double CDC::ScaleX() const
{
    const double dpi = GetDeviceCaps(LOGPIXELSX);
    switch (m_mapMode) {
    case MM_LOMETRIC: return dpi / 254.0;
    case MM_HIMETRIC: return dpi / 2540.0;
    case MM_LOENGLISH: return dpi / 100.0;
    case MM_HIENGLISH: return dpi / 1000.0;
    case MM_TWIPS: return dpi / 1440.0;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: return static_cast<double>(m_viewportExt.cx) / m_windowExt.cx;
    default: return 1.0;
    }
}

double CDC::ScaleY() const
{
    const double dpi = GetDeviceCaps(LOGPIXELSY);
    switch (m_mapMode) {
    case MM_LOMETRIC: return -dpi / 254.0;
    case MM_HIMETRIC: return -dpi / 2540.0;
    case MM_LOENGLISH: return -dpi / 100.0;
    case MM_HIENGLISH: return -dpi / 1000.0;
    case MM_TWIPS: return -dpi / 1440.0;
    case MM_ISOTROPIC: {
        // Same scale on both axes (the smaller), keeping each axis's sign.
        const double sx = std::abs(static_cast<double>(m_viewportExt.cx) / m_windowExt.cx);
        const double sy = static_cast<double>(m_viewportExt.cy) / m_windowExt.cy;
        return std::copysign(std::min(sx, std::abs(sy)), sy);
    }
    case MM_ANISOTROPIC: return static_cast<double>(m_viewportExt.cy) / m_windowExt.cy;
    default: return 1.0;
    }
}

QPointF CDC::ToDevice(int x, int y) const
{
    return QPointF((x - m_windowOrg.x) * ScaleX() + m_viewportOrg.x, (y - m_windowOrg.y) * ScaleY() + m_viewportOrg.y);
}

QRectF CDC::ToDevice(const RECT& r) const
{
    return QRectF(ToDevice(r.left, r.top), ToDevice(r.right, r.bottom)).normalized();
}

void CDC::LPtoDP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        const QPointF p = ToDevice(points[i].x, points[i].y);
        points[i].x = static_cast<LONG>(std::lround(p.x()));
        points[i].y = static_cast<LONG>(std::lround(p.y()));
    }
}

void CDC::LPtoDP(LPRECT rect) const
{
    LPtoDP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::DPtoLP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        const double x = (points[i].x - m_viewportOrg.x) / ScaleX() + m_windowOrg.x;
        const double y = (points[i].y - m_viewportOrg.y) / ScaleY() + m_windowOrg.y;
        points[i].x = static_cast<LONG>(std::lround(x));
        points[i].y = static_cast<LONG>(std::lround(y));
    }
}

void CDC::DPtoLP(LPRECT rect) const
{
    DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!size)
        return;
    size->cx = static_cast<LONG>(std::lround(std::abs(size->cx * ScaleX())));
    size->cy = static_cast<LONG>(std::lround(std::abs(size->cy * ScaleY())));
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!size)
        return;
    size->cx = static_cast<LONG>(std::lround(std::abs(size->cx / ScaleX())));
    size->cy = static_cast<LONG>(std::lround(std::abs(size->cy / ScaleY())));
}

QFont CDC::DeviceFont() const
{
    QFont f = m_font ? m_font->GetQFont() : QGuiApplication::font();
    if (m_font && m_mapMode != MM_TEXT) {
        // Font heights are logical units in the mapped modes.
        LOGFONT lf{};
        m_font->GetLogFont(&lf);
        const int px = static_cast<int>(std::lround(std::abs(lf.lfHeight * ScaleY())));
        f.setPixelSize(std::max(1, lf.lfHeight > 0 ? static_cast<int>(px * 0.87) : px));
    }
    return f;
}

void CDC::ApplyPen()
{
    GdiData* d = m_pen ? m_pen->Data() : nullptr;
    if (!d) {
        m_painter->setPen(QPen(Qt::black, 1));
        return;
    }
    if (d->penStyle == PS_NULL) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    const double width = std::max(1.0, std::abs(d->penWidth * ScaleX()));
    QPen pen(ToQColor(d->color), d->penWidth <= 1 ? 1.0 : width);
    switch (d->penStyle) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    m_painter->setPen(pen);
}

void CDC::ApplyBrush()
{
    GdiData* d = m_brush ? m_brush->Data() : nullptr;
    if (!d) {
        m_painter->setBrush(Qt::white);
        return;
    }
    if (d->nullBrush)
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(ToQColor(d->color));
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    if (!Ready())
        return FALSE;
    const QFont f = DeviceFont();
    const QFontMetricsF fm(f);
    QPointF p = ToDevice(x, y);
    const double width = textWidth(f, text.qt());
    if ((m_textAlign & TA_CENTER) == TA_CENTER)
        p.rx() -= width / 2;
    else if (m_textAlign & TA_RIGHT)
        p.rx() -= width;
    double top = p.y();
    if ((m_textAlign & TA_BASELINE) == TA_BASELINE)
        top -= fm.ascent();
    else if (m_textAlign & TA_BOTTOM)
        top -= fm.height();
    LOGFONT lf{};
    if (m_font)
        m_font->GetLogFont(&lf);
    const bool turned = lf.lfEscapement % 3600 != 0;
    if (turned) {
        // Lay the text out around the reference point, then turn it there.
        const QPointF reference = ToDevice(x, y);
        m_painter->save();
        m_painter->translate(reference);
        m_painter->rotate(-lf.lfEscapement / 10.0);
        top -= reference.y();
        p -= QPointF(reference.x(), 0);
    }
    const QRectF box(p.x(), top, width, fm.height());
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(box, ToQColor(m_bkColor));
    m_painter->setFont(f);
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->drawText(QPointF(p.x(), top + fm.ascent()), text.qt());
    if (turned)
        m_painter->restore();
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT)
{
    if (!Ready())
        return FALSE;
    constexpr UINT ETO_OPAQUE = 2;
    constexpr UINT ETO_CLIPPED = 4;
    if (rect && (options & ETO_OPAQUE))
        m_painter->fillRect(ToDevice(*rect), ToQColor(m_bkColor));
    m_painter->save();
    if (rect && (options & ETO_CLIPPED))
        m_painter->setClipRect(ToDevice(*rect), Qt::IntersectClip);
    const int mode = m_bkMode;
    m_bkMode = TRANSPARENT;
    TextOut(x, y, text);
    m_bkMode = mode;
    m_painter->restore();
    return TRUE;
}

int CDC::DrawText(const CString& text, int count, LPRECT rect, UINT format)
{
    return DrawText(count < 0 ? text : text.Left(count), rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    if (!rect)
        return 0;
    const QFont f = DeviceFont();
    QString t = text.qt();
    if (format & DT_EXPANDTABS)
        t.replace(QLatin1Char('\t'), QStringLiteral("        "));
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
        flags |= Qt::TextSingleLine;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (!(format & DT_NOPREFIX))
        flags |= (format & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
    QRectF box = ToDevice(*rect);
    const QFontMetricsF fm(f);
    if ((format & DT_CALCRECT) && (format & DT_SINGLELINE)) {
        const QString shown = (format & DT_NOPREFIX) ? t : tv::StripMnemonic(t);
        POINT p{static_cast<LONG>(std::lround(box.left())) + textWidth(f, shown),
                static_cast<LONG>(std::lround(box.top() + fm.height()))};
        DPtoLP(&p, 1);
        rect->right = p.x;
        rect->bottom = p.y;
        return static_cast<int>(std::abs(std::lround(fm.height() / ScaleY())));
    }
    if (format & DT_CALCRECT) {
        const QRectF need = fm.boundingRect(QRectF(box.left(), box.top(), (format & DT_WORDBREAK) ? box.width() : 1e6, 1e6),
                                            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
                                            t);
        QPoint br(static_cast<int>(std::ceil(box.left() + need.width())), static_cast<int>(std::ceil(box.top() + need.height())));
        POINT p{br.x(), br.y()};
        DPtoLP(&p, 1);
        rect->right = p.x;
        rect->bottom = p.y;
        return static_cast<int>(std::abs(std::lround(need.height() / ScaleY())));
    }
    if (!Ready())
        return 0;
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && (format & DT_SINGLELINE))
        t = fm.elidedText(t, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, box.width(),
                          (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic);
    m_painter->save();
    if (!(format & DT_NOCLIP))
        m_painter->setClipRect(box, Qt::IntersectClip);
    m_painter->setFont(f);
    QRectF used;
    if (m_bkMode == OPAQUE) {
        used = fm.boundingRect(box, flags, t);
        m_painter->fillRect(used, ToQColor(m_bkColor));
    }
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->drawText(box, flags, t, &used);
    m_painter->restore();
    return static_cast<int>(std::abs(std::lround(used.height() / ScaleY())));
}

CSize CDC::GetTextExtent(const CString& text) const
{
    const QFont f = DeviceFont();
    const QFontMetrics fm(f);
    SIZE s{textWidth(f, text.qt()), fm.height()};
    DPtoLP(&s);
    return CSize(s);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    return GetTextExtent(CString(text, count));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!metrics)
        return FALSE;
    const QFont f = DeviceFont();
    const QFontMetrics fm(f);
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    metrics->tmAscent = fm.ascent();
    metrics->tmDescent = fm.descent();
    metrics->tmHeight = fm.ascent() + fm.descent();
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - f.pixelSize());
    metrics->tmExternalLeading = fm.leading();
    metrics->tmAveCharWidth = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
    metrics->tmMaxCharWidth = fm.maxWidth();
    metrics->tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    return TRUE;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    if (!Ready() || !rect)
        return;
    m_painter->fillRect(ToDevice(*rect), ToQColor(color));
    m_bkColor = color;   // as the framework's FillSolidRect leaves it
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    GdiData* d = brush ? brush->Data() : nullptr;
    if (!Ready() || !rect || !d || d->nullBrush)
        return;
    m_painter->fillRect(ToDevice(*rect), ToQColor(d->color));
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    GdiData* d = brush ? brush->Data() : nullptr;
    if (!Ready() || !rect || !d)
        return;
    const QRectF r = ToDevice(*rect);
    const QColor c = ToQColor(d->color);
    m_painter->fillRect(QRectF(r.left(), r.top(), r.width(), 1), c);
    m_painter->fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), c);
    m_painter->fillRect(QRectF(r.left(), r.top(), 1, r.height()), c);
    m_painter->fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), c);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect)
{
    if (!Ready() || !rect)
        return;
    m_painter->save();
    m_painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(ToDevice(*rect).adjusted(0, 0, -1, -1));
    m_painter->restore();
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!Ready())
        return FALSE;
    ApplyPen();
    ApplyBrush();
    m_painter->drawRect(ToDevice(RECT{x1, y1, x2, y2}).adjusted(0, 0, -1, -1));
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int w, int h)
{
    if (!Ready())
        return FALSE;
    ApplyPen();
    ApplyBrush();
    m_painter->drawRoundedRect(ToDevice(RECT{x1, y1, x2, y2}).adjusted(0, 0, -1, -1), std::abs(w * ScaleX()) / 2,
                               std::abs(h * ScaleY()) / 2);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!Ready())
        return FALSE;
    ApplyPen();
    ApplyBrush();
    m_painter->drawEllipse(ToDevice(RECT{x1, y1, x2, y2}).adjusted(0, 0, -1, -1));
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!Ready())
        return FALSE;
    ApplyPen();
    ApplyBrush();
    const QRectF box = ToDevice(RECT{x1, y1, x2, y2}).normalized().adjusted(0, 0, -1, -1);
    const QPointF centre = box.center();
    // Angles of the radials, counter-clockwise from the right as the screen shows them.
    auto angleOf = [&](int x, int y) {
        const QPointF d = ToDevice(x, y) - centre;
        return std::atan2(-d.y(), d.x()) * 180.0 / M_PI;
    };
    const double start = angleOf(x3, y3);
    double span = angleOf(x4, y4) - start;
    if (span <= 0)
        span += 360.0;
    m_painter->drawPie(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    if (!Ready())
        return FALSE;
    ApplyPen();
    m_painter->drawLine(ToDevice(m_pos.x, m_pos.y), ToDevice(x, y));
    m_pos = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!Ready() || !points || count < 2)
        return FALSE;
    ApplyPen();
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << ToDevice(points[i].x, points[i].y);
    m_painter->drawPolyline(poly);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!Ready() || !points || count < 2)
        return FALSE;
    ApplyPen();
    ApplyBrush();
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << ToDevice(points[i].x, points[i].y);
    m_painter->drawPolygon(poly);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!Ready())
        return CLR_NONE;
    m_painter->fillRect(QRectF(ToDevice(x, y), QSizeF(1, 1)), ToQColor(color));
    return color;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_device || m_device->devType() != QInternal::Pixmap)
        return CLR_NONE;
    const QPointF p = ToDevice(x, y);
    const QImage img = static_cast<QPixmap*>(m_device)->toImage();
    if (!img.valid(static_cast<int>(p.x()), static_cast<int>(p.y())))
        return CLR_NONE;
    return FromQColor(img.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y())));
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    const QIcon i = IconFromHandle(icon);
    if (!Ready() || i.isNull())
        return FALSE;
    m_painter->drawPixmap(ToDevice(x, y), i.pixmap(QSize(32, 32)));
    return TRUE;
}

BOOL CDC::DrawState(CPoint p, CSize s, HICON icon, UINT, CBrush*)
{
    const QIcon i = IconFromHandle(icon);
    if (!Ready() || i.isNull())
        return FALSE;
    m_painter->drawPixmap(ToDevice(p.x, p.y), i.pixmap(QSize(s.cx, s.cy)));
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop)
{
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop)
{
    if (!Ready())
        return FALSE;
    const QRectF target = ToDevice(RECT{x, y, x + width, y + height});
    if (rop == WHITENESS || rop == BLACKNESS) {
        m_painter->fillRect(target, rop == WHITENESS ? Qt::white : Qt::black);
        return TRUE;
    }
    if (!source || !source->m_device || source->m_device->devType() != QInternal::Pixmap)
        return FALSE;
    const auto* pixmap = static_cast<QPixmap*>(source->m_device);
    const QRectF src = source->ToDevice(RECT{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight});
    // Flush what the source painter drew so far.
    source->m_painter->end();
    m_painter->save();
    if (rop == SRCAND)
        m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    else if (rop == SRCPAINT)
        m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    else if (rop == SRCINVERT)
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter->drawPixmap(target, *pixmap, src);
    m_painter->restore();
    source->m_painter->begin(source->m_device);
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (!Ready())
        return FALSE;
    const QRectF target = ToDevice(RECT{x, y, x + width, y + height});
    if (rop == WHITENESS || rop == BLACKNESS) {
        m_painter->fillRect(target, rop == WHITENESS ? Qt::white : Qt::black);
        return TRUE;
    }
    GdiData* d = m_brush ? m_brush->Data() : nullptr;
    m_painter->fillRect(target, d ? ToQColor(d->color) : QColor(Qt::white));
    return TRUE;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    if (!Ready())
        return 0;
    m_painter->setClipRect(ToDevice(RECT{x1, y1, x2, y2}), m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    return 2;   // SIMPLEREGION
}

int CDC::SelectClipRgn(void*)
{
    if (Ready())
        m_painter->setClipping(false);
    return 2;
}

int CDC::SaveDC()
{
    if (!m_saved)
        m_saved = new std::vector<Saved>;
    m_saved->push_back(Saved{m_font, m_pen, m_brush, m_textColor, m_bkColor, m_bkMode, m_textAlign, m_mapMode,
                             m_windowOrg, m_viewportOrg, m_windowExt, m_viewportExt});
    if (Ready())
        m_painter->save();
    return static_cast<int>(m_saved->size());
}

BOOL CDC::RestoreDC(int saved)
{
    if (!m_saved || m_saved->empty())
        return FALSE;
    int index = saved < 0 ? static_cast<int>(m_saved->size()) + saved : saved - 1;
    if (index < 0 || index >= static_cast<int>(m_saved->size()))
        return FALSE;
    const Saved s = (*m_saved)[static_cast<size_t>(index)];
    while (static_cast<int>(m_saved->size()) > index) {
        m_saved->pop_back();
        if (Ready())
            m_painter->restore();
    }
    m_font = s.font;
    m_pen = s.pen;
    m_brush = s.brush;
    m_textColor = s.text;
    m_bkColor = s.bk;
    m_bkMode = s.bkMode;
    m_textAlign = s.align;
    m_mapMode = s.mapMode;
    m_windowOrg = s.windowOrg;
    m_viewportOrg = s.viewportOrg;
    m_windowExt = s.windowExt;
    m_viewportExt = s.viewportExt;
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd)
{
    m_ps.hdc = m_hDC;
    // A dialog with a menu bar paints below the bar, in its client widget.
    const auto data = wnd ? tv::FindWindowData(wnd->m_hWnd) : nullptr;
    QWidget* w = data ? data->ClientWidget() : nullptr;
    if (!w)
        return;
    // A scroll area (a list's header) paints in its viewport, the client area.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        w = area->viewport();
    m_ps.rcPaint = RECT{0, 0, w->width(), w->height()};
    BeginOn(w);
    if (CFont* f = wnd->GetFont())
        SelectObject(f);
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* wnd)
{
    const auto data = wnd ? tv::FindWindowData(wnd->m_hWnd) : nullptr;
    QWidget* w = data ? data->ClientWidget() : nullptr;
    m_measure = QPixmap(w ? std::max(1, w->width()) : 1, w ? std::max(1, w->height()) : 1);
    m_measure.fill(Qt::white);
    BeginOn(&m_measure);
    if (wnd) {
        if (CFont* f = wnd->GetFont())
            SelectObject(f);
    }
}

CClientDC::~CClientDC()
{
    ReleaseDevice();
}

HICON LoadIcon(HINSTANCE, LPCTSTR name)
{
    if (!name)
        return nullptr;
    const QIcon icon = tv::rc::LoadIconResource(tv::rc::KeyOf(name));
    return tv::MakeIcon(icon);
}

HICON AfxLoadIcon(UINT id)
{
    return LoadIcon(nullptr, MAKEINTRESOURCE(id));
}
