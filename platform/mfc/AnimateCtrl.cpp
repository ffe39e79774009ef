// The animation control: the clip is decoded whole when it is opened (clips of this control are
// small), and a widget shows one frame at a time on a timer of the window's thread.
#include "platform/mfc/AnimateCtrl.h"

#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tv {

void NotifyParent(HWND hwnd, UINT code);

namespace {

constexpr int kMaxSide = 4096;
constexpr qint64 kMaxDecodedBytes = 256LL * 1024 * 1024;
constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiRle8 = 1;

quint32 u32(const char* p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

quint16 u16(const char* p)
{
    quint16 v;
    std::memcpy(&v, p, 2);
    return qFromLittleEndian(v);
}

bool fourcc(const char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

struct Chunk {
    const char* id;
    const char* body;
    quint32 size;
};

// The chunks of a RIFF list body, in order; false when one runs past the end.
bool chunksOf(const char* begin, qint64 length, std::vector<Chunk>& out)
{
    qint64 pos = 0;
    while (pos + 8 <= length) {
        const char* p = begin + pos;
        const quint32 size = u32(p + 4);
        if (static_cast<qint64>(size) > length - pos - 8)
            return false;
        out.push_back({p, p + 8, size});
        pos += 8 + size + (size & 1);
    }
    return true;
}

struct ClipFormat {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    DWORD compression = 0;
    std::vector<QRgb> palette;
};

bool fail(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
    return false;
}

bool readFormat(const Chunk& strf, ClipFormat& f, QString* error)
{
    if (strf.size < 40)
        return fail(error, "the video format is too short");
    const char* p = strf.body;
    const quint32 headerSize = u32(p);
    const qint32 width = static_cast<qint32>(u32(p + 4));
    const qint32 height = static_cast<qint32>(u32(p + 8));
    f.bits = u16(p + 14);
    f.compression = u32(p + 16);
    quint32 colours = u32(p + 32);
    if (headerSize < 40 || headerSize > strf.size)
        return fail(error, "the video format is damaged");
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
        return fail(error, "the frame size is not usable");
    f.width = width;
    f.height = std::abs(height);
    f.topDown = height < 0;
    if (f.compression == kBiRle8) {
        if (f.bits != 8 || f.topDown)
            return fail(error, "an RLE8 clip must have 8 bits per pixel, bottom up");
    } else if (f.compression != kBiRgb) {
        return fail(error, "the clip is compressed with a method the control cannot play");
    }
    if (f.bits != 4 && f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
        return fail(error, "the clip's pixel depth is not supported");
    if (f.bits <= 8) {
        const quint32 max = 1u << f.bits;
        if (colours == 0 || colours > max)
            colours = max;
        const quint32 have = (strf.size - headerSize) / 4;
        colours = std::min(colours, have);
        if (colours == 0)
            return fail(error, "the clip has no palette");
        const char* q = p + headerSize;
        f.palette.resize(max, qRgb(0, 0, 0));
        for (quint32 i = 0; i < colours; ++i)
            f.palette[i] = qRgb(static_cast<uchar>(q[i * 4 + 2]), static_cast<uchar>(q[i * 4 + 1]),
                                static_cast<uchar>(q[i * 4]));
    }
    return true;
}

// An uncompressed frame into the picture.
bool decodeRgb(const ClipFormat& f, const Chunk& c, QImage& image, QString* error)
{
    const qint64 stride = ((static_cast<qint64>(f.width) * f.bits + 31) / 32) * 4;
    if (stride * f.height > c.size)
        return fail(error, "a frame is shorter than its picture");
    for (int row = 0; row < f.height; ++row) {
        const auto* src = reinterpret_cast<const uchar*>(c.body) + stride * row;
        const int y = f.topDown ? row : f.height - 1 - row;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < f.width; ++x) {
            switch (f.bits) {
            case 4: dst[x] = f.palette[(src[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: dst[x] = f.palette[src[x]]; break;
            case 16: {
                const quint16 v = static_cast<quint16>(src[x * 2] | (src[x * 2 + 1] << 8));
                const int r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
                dst[x] = qRgb(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
                break;
            }
            case 24: dst[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
            default: dst[x] = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]); break;
            }
        }
    }
    return true;
}

// An RLE8 frame drawn over the colour indexes of the frame before it.
bool decodeRle8(const ClipFormat& f, const Chunk& c, std::vector<uchar>& indexes, QString* error)
{
    const auto* p = reinterpret_cast<const uchar*>(c.body);
    const quint32 n = c.size;
    quint32 i = 0;
    int x = 0;
    int y = 0;  // from the bottom row
    auto put = [&](uchar colour) {
        if (x < f.width && y < f.height)
            indexes[static_cast<size_t>(f.height - 1 - y) * f.width + x] = colour;
        ++x;
    };
    while (i + 1 < n) {
        const uchar count = p[i];
        const uchar value = p[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(value);
            continue;
        }
        if (value == 0) {          // end of line
            x = 0;
            ++y;
        } else if (value == 1) {   // end of picture
            return true;
        } else if (value == 2) {   // move right and up
            if (i + 2 > n)
                return fail(error, "a frame runs past its chunk");
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {                   // a run of literal indexes, padded to a word
            const quint32 bytes = value + (value & 1);
            if (i + value > n)
                return fail(error, "a frame runs past its chunk");
            for (int k = 0; k < value; ++k)
                put(p[i + k]);
            i += bytes;
        }
        if (y > f.height)
            break;
    }
    return true;
}

} // namespace

bool ReadAviClip(const QByteArray& data, AviClip& clip, QString* error)
{
    clip = AviClip();
    const char* d = data.constData();
    if (data.size() < 12 || !fourcc(d, "RIFF") || !fourcc(d + 8, "AVI "))
        return fail(error, "not an AVI clip");
    const qint64 riffLength = std::min<qint64>(u32(d + 4), data.size() - 8);
    std::vector<Chunk> top;
    if (riffLength < 4 || !chunksOf(d + 12, riffLength - 4, top))
        return fail(error, "the clip is cut short");

    ClipFormat f;
    int videoStream = -1;
    int microSec = 0;
    const Chunk* movi = nullptr;
    for (const Chunk& c : top) {
        if (!fourcc(c.id, "LIST") || c.size < 4)
            continue;
        if (fourcc(c.body, "movi") && !movi)
            movi = &c;
        if (!fourcc(c.body, "hdrl") || videoStream >= 0)
            continue;
        std::vector<Chunk> hdrl;
        if (!chunksOf(c.body + 4, c.size - 4, hdrl))
            return fail(error, "the clip's header is damaged");
        int stream = 0;
        for (const Chunk& h : hdrl) {
            if (fourcc(h.id, "avih") && h.size >= 4)
                microSec = static_cast<int>(std::min<quint32>(u32(h.body), 10'000'000));
            if (!fourcc(h.id, "LIST") || h.size < 4 || !fourcc(h.body, "strl") || videoStream >= 0)
                continue;
            std::vector<Chunk> strl;
            if (!chunksOf(h.body + 4, h.size - 4, strl))
                return fail(error, "the clip's stream header is damaged");
            bool video = false;
            for (const Chunk& s : strl) {
                if (fourcc(s.id, "strh") && s.size >= 4 && fourcc(s.body, "vids"))
                    video = true;
                if (fourcc(s.id, "strf") && video) {
                    if (!readFormat(s, f, error))
                        return false;
                    videoStream = stream;
                }
            }
            ++stream;
        }
    }
    if (videoStream < 0)
        return fail(error, "the clip has no video stream");
    if (!movi)
        return fail(error, "the clip has no frames");

    // The frames of the video stream ("00db", "00dc"), also inside "rec " lists.
    std::vector<Chunk> frames;
    std::vector<Chunk> body;
    if (!chunksOf(movi->body + 4, movi->size - 4, body))
        return fail(error, "the clip's frames are cut short");
    char prefix[2] = {static_cast<char>('0' + videoStream / 10), static_cast<char>('0' + videoStream % 10)};
    auto isFrame = [&](const Chunk& c) {
        return c.id[0] == prefix[0] && c.id[1] == prefix[1] &&
               ((c.id[2] == 'd' && c.id[3] == 'b') || (c.id[2] == 'd' && c.id[3] == 'c'));
    };
    for (const Chunk& c : body) {
        if (fourcc(c.id, "LIST") && c.size >= 4 && fourcc(c.body, "rec ")) {
            std::vector<Chunk> rec;
            if (!chunksOf(c.body + 4, c.size - 4, rec))
                return fail(error, "the clip's frames are cut short");
            for (const Chunk& r : rec)
                if (isFrame(r))
                    frames.push_back(r);
        } else if (isFrame(c)) {
            frames.push_back(c);
        }
    }
    if (frames.empty())
        return fail(error, "the clip has no frames");
    const qint64 frameBytes = static_cast<qint64>(f.width) * f.height * 4;
    if (frameBytes * static_cast<qint64>(frames.size()) > kMaxDecodedBytes)
        return fail(error, "the clip is too large to play");

    clip.width = f.width;
    clip.height = f.height;
    clip.microSecPerFrame = microSec > 0 ? microSec : 66'667;
    std::vector<uchar> indexes(static_cast<size_t>(f.width) * f.height, 0);
    QImage last(f.width, f.height, QImage::Format_ARGB32);
    last.fill(f.palette.empty() ? qRgb(0, 0, 0) : f.palette[0]);
    for (const Chunk& c : frames) {
        // An empty chunk repeats the frame before it.
        if (c.size > 0) {
            if (f.compression == kBiRle8) {
                if (!decodeRle8(f, c, indexes, error))
                    return false;
                for (int y = 0; y < f.height; ++y) {
                    auto* dst = reinterpret_cast<QRgb*>(last.scanLine(y));
                    const uchar* src = indexes.data() + static_cast<size_t>(y) * f.width;
                    for (int x = 0; x < f.width; ++x)
                        dst[x] = f.palette[src[x]];
                }
            } else if (!decodeRgb(f, c, last, error)) {
                return false;
            }
        }
        clip.frames.push_back(last.copy());
    }
    return true;
}

namespace {

// The control's widget: the frame now shown, the range and repeats of a play, and its timer.
class AnimateWidget : public QWidget {
public:
    AnimateWidget(HWND handle, DWORD style, QWidget* parent) : QWidget(parent), m_handle(handle), m_style(style)
    {
        m_timer.setSingleShot(false);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
    }

    bool OpenClip(const QByteArray& data)
    {
        Close();
        AviClip clip;
        if (!ReadAviClip(data, clip, nullptr))
            return false;
        if (m_style & ACS_TRANSPARENT) {
            const QRgb key = clip.frames.front().pixel(0, 0);
            for (QImage& frame : clip.frames) {
                for (int y = 0; y < frame.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
                    for (int x = 0; x < frame.width(); ++x)
                        if (line[x] == key)
                            line[x] = 0;
                }
            }
        }
        m_clip = std::move(clip);
        m_frame = 0;
        if (!(m_style & ACS_CENTER))
            resize(m_clip.width, m_clip.height);
        update();
        if (m_style & ACS_AUTOPLAY)
            Play(0, 0xFFFF, static_cast<UINT>(-1));
        return true;
    }

    void Close()
    {
        Stop();
        m_clip = AviClip();
        m_frame = 0;
        update();
    }

    bool Play(UINT from, UINT to, UINT repeat)
    {
        const int count = static_cast<int>(m_clip.frames.size());
        if (count == 0)
            return false;
        const int last = to == 0xFFFF ? count - 1 : static_cast<int>(to);
        if (static_cast<int>(from) >= count || last >= count || static_cast<int>(from) > last)
            return false;
        Stop();
        m_from = static_cast<int>(from);
        m_to = last;
        m_frame = m_from;
        update();
        if (m_from == m_to || repeat == 0)
            return true;  // a seek: the frame is shown, nothing plays
        m_repeats = repeat == static_cast<UINT>(-1) ? -1 : static_cast<int>(std::min<UINT>(repeat, std::numeric_limits<int>::max()));
        m_timer.start(std::max(10, m_clip.microSecPerFrame / 1000));
        NotifyParent(m_handle, ACN_START);
        return true;
    }

    void Stop()
    {
        if (!m_timer.isActive())
            return;
        m_timer.stop();
        NotifyParent(m_handle, ACN_STOP);
    }

    bool Playing() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_clip.frames.empty())
            return;
        QPainter p(this);
        const QImage& frame = m_clip.frames[static_cast<size_t>(m_frame)];
        QPoint at(0, 0);
        if (m_style & ACS_CENTER)
            at = QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2);
        p.drawImage(at, frame);
    }

private:
    void Step()
    {
        if (m_frame < m_to) {
            ++m_frame;
        } else {
            if (m_repeats > 0 && --m_repeats == 0) {
                Stop();
                return;
            }
            m_frame = m_from;
        }
        update();
    }

    HWND m_handle;
    DWORD m_style;
    AviClip m_clip;
    QTimer m_timer;
    int m_frame = 0;
    int m_from = 0;
    int m_to = 0;
    int m_repeats = 0;
};

AnimateWidget* animateOf(const WindowData& data)
{
    return dynamic_cast<AnimateWidget*>(data.widget.data());
}

// The clip named by ACM_OPEN: an "AVI" resource of the given module (or of any module), else a
// file of that path.
QByteArray clipData(HINSTANCE module, LPCTSTR name)
{
    const QString key = rc::CustomKey(rc::KeyOf(u"AVI"), rc::KeyOf(name));
    if (const rc::Module* m = module ? rc::ModuleOf(module) : nullptr) {
        auto it = m->customs.find(key);
        if (it != m->customs.end())
            return it->second;
    }
    QByteArray data = rc::FindCustomData(rc::KeyOf(u"AVI"), rc::KeyOf(name));
    if (!data.isEmpty() || IS_INTRESOURCE(name))
        return data;
    QFile file(NativePath(QString::fromUtf16(name)));
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    return data;
}

} // namespace

QWidget* MakeAnimateWidget(WindowData& data, QWidget* parent)
{
    return new AnimateWidget(data.handle, data.style, parent);
}

BOOL AnimateDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    AnimateWidget* w = animateOf(data);
    if (!w)
        return FALSE;
    switch (message) {
    case ACM_OPENA:
    case ACM_OPENW: {
        const auto name = reinterpret_cast<LPCTSTR>(lParam);
        if (!name) {
            w->Close();
            *result = TRUE;
            return TRUE;
        }
        const QByteArray clip = clipData(reinterpret_cast<HINSTANCE>(wParam), name);
        const bool opened = !clip.isEmpty() && w->OpenClip(clip);
        if (!opened)
            w->Close();
        *result = opened ? TRUE : FALSE;
        return TRUE;
    }
    case ACM_PLAY:
        *result = w->Play(LOWORD(lParam), HIWORD(lParam), static_cast<UINT>(wParam)) ? TRUE : FALSE;
        return TRUE;
    case ACM_STOP:
        w->Stop();
        *result = TRUE;
        return TRUE;
    case ACM_ISPLAYING:
        *result = w->Playing() ? TRUE : FALSE;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace tv

IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)

BOOL CAnimateCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysAnimate32", nullptr, style, rect, parent, id);
}

BOOL CAnimateCtrl::Open(UINT id)
{
    return Open(MAKEINTRESOURCE(id));
}

BOOL CAnimateCtrl::Open(LPCTSTR fileOrName)
{
    return static_cast<BOOL>(SendMessage(ACM_OPEN, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                                         reinterpret_cast<LPARAM>(fileOrName)));
}

BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat)
{
    return static_cast<BOOL>(SendMessage(ACM_PLAY, repeat, MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to))));
}

BOOL CAnimateCtrl::Stop()
{
    return static_cast<BOOL>(SendMessage(ACM_STOP, 0, 0));
}

BOOL CAnimateCtrl::Close()
{
    return static_cast<BOOL>(SendMessage(ACM_OPEN, 0, 0));
}

BOOL CAnimateCtrl::IsPlaying() const
{
    return SendMessage(ACM_ISPLAYING, 0, 0) != 0;
}
