// The chart's GDI pieces: pie slices between two radials, text turned by its font's
// escapement, and a bitmap handed to the clipboard.
#include "platform/mfc/Gdi.h"
#include "platform/mfc/OleData.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

// A white 100 x 100 memory bitmap; `draw` paints on it.
QImage Draw(const std::function<void(CDC&)>& draw)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&mem, 100, 100);
    mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
    draw(mem);
    mem.SelectObject(static_cast<CBitmap*>(nullptr));
    return bitmap.GetPixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels that are not white.
QRect Inked(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(GdiChartPieces, PieFillsCounterClockwiseBetweenTheRadials)
{
    const struct {
        const char* name;
        POINT start;
        POINT end;
        QPoint inside;
        QPoint outside;
    } cases[] = {
        {"upper right quarter", {100, 50}, {50, 0}, {75, 25}, {25, 75}},
        {"lower half", {0, 50}, {100, 50}, {50, 80}, {50, 20}},
        {"all but the upper right quarter", {50, 0}, {100, 50}, {25, 75}, {75, 25}},
        {"same radials: the whole ellipse", {100, 50}, {100, 50}, {25, 25}, {2, 2}},
    };
    for (const auto& c : cases) {
        const QImage image = Draw([&](CDC& dc) {
            CBrush brush(RGB(255, 0, 0));
            CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
            dc.SelectObject(&brush);
            dc.SelectObject(&pen);
            const CRect box(0, 0, 100, 100);
            EXPECT_TRUE(dc.Pie(&box, c.start, c.end));
        });
        EXPECT_EQ(qRgb(255, 0, 0), image.pixel(c.inside)) << c.name;
        EXPECT_EQ(qRgb(255, 255, 255), image.pixel(c.outside)) << c.name;
    }
}

TEST(GdiChartPieces, EscapementTurnsTextUpwardsFromItsReferencePoint)
{
    const QImage image = Draw([](CDC& dc) {
        CFont font;
        font.CreateFont(16, 0, 900, 900, FW_NORMAL, 0, 0, 0, GREEK_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                        PROOF_QUALITY, DEFAULT_PITCH, "Arial");
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, 90, CString("Ποσό σε ευρώ"));
    });
    const QRect ink = Inked(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 3 * ink.width());   // reads bottom to top
    EXPECT_LE(ink.bottom(), 90);
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 10 + 16);
}

TEST(GdiChartPieces, ClipboardTakesABitmapOnlyWhileOpen)
{
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, 30, 20);
    EXPECT_EQ(nullptr, SetClipboardData(CF_BITMAP, bitmap.m_hObject));   // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));   // already open
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(nullptr, SetClipboardData(CF_TEXT, bitmap.m_hObject));
    int notABitmap = 0;
    EXPECT_EQ(nullptr, SetClipboardData(CF_BITMAP, &notABitmap));
    EXPECT_NE(nullptr, SetClipboardData(CF_BITMAP, bitmap.m_hObject));
    bitmap.Detach();   // the clipboard owns it now
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(QSize(30, 20), QGuiApplication::clipboard()->image().size());
}
