// The animation control: reading AVI clips (uncompressed and RLE8, refusals) and playing them.
#include "platform/mfc/AnimateCtrl.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

namespace {

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray b(id, 4);
    put32(b, static_cast<quint32>(body.size()));
    b += body;
    if (body.size() & 1)
        b.append('\0');
    return b;
}

QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// A clip of one video stream: the format header, a palette of `colours` and the frame chunks.
QByteArray clip(int width, int height, int bits, quint32 compression, const std::vector<QRgb>& colours,
                const std::vector<QByteArray>& frames, const char* frameId = "00db")
{
    QByteArray avih;
    put32(avih, 50000);  // 20 frames a second
    avih += QByteArray(52, '\0');
    QByteArray strh("vids", 4);
    strh += QByteArray(52, '\0');
    QByteArray strf;
    put32(strf, 40);
    put32(strf, static_cast<quint32>(width));
    put32(strf, static_cast<quint32>(height));
    strf += QByteArray("\1\0", 2);
    strf.append(static_cast<char>(bits));
    strf.append('\0');
    put32(strf, compression);
    for (int i = 0; i < 3; ++i)
        put32(strf, 0);
    put32(strf, static_cast<quint32>(colours.size()));
    put32(strf, 0);
    for (QRgb c : colours) {
        strf.append(static_cast<char>(qBlue(c)));
        strf.append(static_cast<char>(qGreen(c)));
        strf.append(static_cast<char>(qRed(c)));
        strf.append('\0');
    }
    QByteArray movi;
    for (const QByteArray& f : frames)
        movi += chunk(frameId, f);
    const QByteArray body = QByteArray("AVI ", 4) + list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf))) +
                            list("movi", movi);
    return chunk("RIFF", body);
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);

TEST(AviClip, UncompressedAndRle8Frames)
{
    // 3 x 2, 8 bits: rows bottom up, each padded to 4 bytes
    const QByteArray raw("\0\1\2\0" "\2\2\2\0", 8);
    tv::AviClip c;
    QString error;
    ASSERT_TRUE(tv::ReadAviClip(clip(3, 2, 8, 0, {kRed, kGreen, kBlue}, {raw, QByteArray()}), c, &error)) << error.toStdString();
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.microSecPerFrame, 50000);
    ASSERT_EQ(c.frames.size(), 2u);  // the empty chunk repeats the frame
    EXPECT_EQ(c.frames[0].pixel(0, 1), kRed);    // bottom row, left
    EXPECT_EQ(c.frames[0].pixel(2, 1), kBlue);
    EXPECT_EQ(c.frames[0].pixel(1, 0), kBlue);   // top row
    EXPECT_EQ(c.frames[1], c.frames[0]);

    // RLE8: a key frame, then a delta that moves one right and paints one pixel green
    const QByteArray key("\3\2" "\0\0" "\3\0" "\0\1", 8);          // bottom row blue, top row red
    const QByteArray delta("\0\2\1\0" "\1\1" "\0\1", 8);           // move (1,0), one green
    ASSERT_TRUE(tv::ReadAviClip(clip(3, 2, 8, 1, {kRed, kGreen, kBlue}, {key, delta}, "00dc"), c, &error)) << error.toStdString();
    ASSERT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(c.frames[0].pixel(0, 1), kBlue);
    EXPECT_EQ(c.frames[0].pixel(2, 0), kRed);
    EXPECT_EQ(c.frames[1].pixel(0, 1), kBlue);
    EXPECT_EQ(c.frames[1].pixel(1, 1), kGreen);
    EXPECT_EQ(c.frames[1].pixel(2, 1), kBlue);

    // 24 bits, top down
    const QByteArray rgb("\0\0\xff" "\xff\0\0" "\0\0", 8);
    ASSERT_TRUE(tv::ReadAviClip(clip(2, -1, 24, 0, {}, {rgb}), c, &error)) << error.toStdString();
    EXPECT_EQ(c.frames[0].pixel(0, 0), kRed);
    EXPECT_EQ(c.frames[0].pixel(1, 0), kBlue);
}

TEST(AviClip, ClipsTheControlCannotPlayAreRefused)
{
    const QByteArray raw("\0\1\2\0" "\2\2\2\0", 8);
    const QByteArray good = clip(3, 2, 8, 0, {kRed, kGreen, kBlue}, {raw});
    struct Case {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"not RIFF", QByteArray("RIFX") + good.mid(4)},
        {"a wave file", good.left(8) + "WAVE" + good.mid(12)},
        {"cut short", good.left(good.size() - 6)},
        {"another compression", clip(3, 2, 8, 0x64697663, {kRed}, {raw})},
        {"a frame shorter than its picture", clip(3, 2, 8, 0, {kRed}, {raw.left(5)})},
        {"an RLE run past its chunk", clip(3, 2, 8, 1, {kRed}, {QByteArray("\0\5\1\1", 4)}, "00dc")},
        {"no frames", clip(3, 2, 8, 0, {kRed}, {})},
        {"a giant frame", clip(5000, 5000, 8, 0, {kRed}, {raw})},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tv::AviClip out;
        QString error;
        EXPECT_FALSE(tv::ReadAviClip(c.data, out, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(out.frames.empty());
    }
}

class Parent : public CWnd {
public:
    std::vector<UINT> codes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && LOWORD(wParam) == 34179)
            codes.push_back(HIWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(AnimateCtrl, OpensPlaysAndStops)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.avi"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray raw("\0\1\2\0" "\2\2\2\0", 8);
        f.write(clip(3, 2, 8, 0, {kRed, kGreen, kBlue}, {raw, raw, raw}));
    }
    const QString bad = dir.filePath(QStringLiteral("bad.avi"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF....AVI ");
    }
    Parent top;
    ASSERT_TRUE(top.CreateEx(0, u"", u"Anim", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
    CAnimateCtrl anim;
    ASSERT_TRUE(anim.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &top, 34179));
    EXPECT_FALSE(anim.Play(0, 0xFFFF, static_cast<UINT>(-1)));  // nothing open

    ASSERT_TRUE(anim.Open(reinterpret_cast<LPCTSTR>(path.utf16())));
    EXPECT_EQ(anim.GetWidget()->size(), QSize(3, 2));  // without ACS_CENTER it takes the clip's size
    EXPECT_FALSE(anim.Play(0, 3, 1));                  // past the last frame
    EXPECT_FALSE(anim.Play(2, 1, 1));
    EXPECT_TRUE(anim.Play(0, 0xFFFF, static_cast<UINT>(-1)));
    EXPECT_TRUE(anim.IsPlaying());
    EXPECT_TRUE(anim.Stop());
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_EQ(top.codes, (std::vector<UINT>{ACN_START, ACN_STOP}));
    EXPECT_TRUE(anim.Play(1, 1, 1));  // one frame: shown, not played
    EXPECT_FALSE(anim.IsPlaying());

    EXPECT_FALSE(anim.Open(reinterpret_cast<LPCTSTR>(bad.utf16())));
    EXPECT_FALSE(anim.Play(0, 0xFFFF, 1));  // the failed open left no clip
    EXPECT_TRUE(anim.Close());
    top.DestroyWindow();
}

} // namespace
