// GDI over QPainter: colours, mapping modes, text drawing flags, fonts, bitmaps.
#include "platform/mfc/Gdi.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <gtest/gtest.h>

namespace {

TEST(Gdi, MappingModesTurnLogicalUnitsIntoPixels)
{
    CDC dc;
    struct Case {
        int mode;
        POINT logical;
        POINT device;
    } cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},
        {MM_LOMETRIC, {254, -254}, {96, 96}},     // 25.4 mm = one inch; y grows upwards
        {MM_HIMETRIC, {2540, -5080}, {96, 192}},
        {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    for (const Case& c : cases) {
        dc.SetMapMode(c.mode);
        POINT p = c.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(p.x, c.device.x) << c.mode;
        EXPECT_EQ(p.y, c.device.y) << c.mode;
        dc.DPtoLP(&p);
        EXPECT_EQ(p.x, c.logical.x) << c.mode;
        EXPECT_EQ(p.y, c.logical.y) << c.mode;
    }
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, -50);
    dc.SetViewportOrg(10, 100);
    POINT p{50, 40};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 80);
    EXPECT_EQ(dc.SetMapMode(99), 0);   // unknown modes are refused
}

TEST(Gdi, DrawingReachesThePixelsOfAMemoryBitmap)
{
    CDC screen;
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 100, 40));
    mem.SelectObject(&bitmap);
    mem.FillSolidRect(CRect(0, 0, 100, 40), RGB(255, 255, 255));
    mem.FillSolidRect(10, 10, 5, 5, RGB(255, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    mem.SelectObject(&pen);
    mem.MoveTo(0, 30);
    mem.LineTo(100, 30);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "Courier New"));
    LOGFONT lf{};
    ASSERT_GT(font.GetLogFont(&lf), 0);
    EXPECT_EQ(lf.lfHeight, -13);   // 10 points at 96 dpi
    EXPECT_EQ(font.GetQFont().family(), QStringLiteral("Liberation Mono"));
    mem.SelectObject(&font);
    const CSize ab = mem.GetTextExtent(CString("ΑΒ"));
    const CSize abcd = mem.GetTextExtent(CString("ΑΒΓΔ"));
    EXPECT_EQ(abcd.cx, 2 * ab.cx);   // a fixed-pitch font
    CRect calc(0, 0, 0, 0);
    mem.DrawText(CString("&Ναι"), &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.Width(), mem.GetTextExtent(CString("Ναι")).cx);   // the prefix is not drawn
    mem.SelectObject(static_cast<CBitmap*>(nullptr));
    const QImage image = bitmap.GetPixmap().toImage();
    EXPECT_EQ(QColor(image.pixel(12, 12)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(50, 30)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(50, 5)), QColor(255, 255, 255));
}

TEST(Gdi, HandlesAndColours)
{
    EXPECT_EQ(tv::ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(tv::FromQColor(QColor(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(MulDiv(8, 96, 72), 11);
    EXPECT_EQ(MulDiv(-8, 96, 72), -11);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    CBrush brush(RGB(9, 9, 9));
    HBRUSH h = brush;
    EXPECT_EQ(CBrush::FromHandle(h), &brush);
    EXPECT_TRUE(brush.DeleteObject());
    EXPECT_EQ(CBrush::FromHandle(h), nullptr);
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));   // stock objects stay
    EXPECT_EQ(tv::MapFontFamily(QStringLiteral("MS Sans Serif")), QStringLiteral("DejaVu Sans"));
}

} // namespace
