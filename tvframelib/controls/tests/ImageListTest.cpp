// The three-state image list: the hot and disabled images derived from the pixels.
#include "tvframelib/controls/XImageList.h"

#include "BitmapFixtures.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {

// Checks that a bitmap strip added to an image list gives the right pixels in the normal, hot and
// disabled lists. Pixel supplies the colours, SetUpTestSuite registers them as a 24-bit and a
// 32-bit strip, and At reads one pixel back by list, image and column. The common controls version
// is static state shared by the tests: a test that needs another one sets it before creating its
// list, and TearDown puts 6 back.
constexpr UINT kStrip24 = 7101;
constexpr UINT kStrip32 = 7102;
constexpr COLORREF kToolbarMask = RGB(192, 192, 192);

// Four 2 x 1 images side by side: white, black, mid grey, a colour; the second pixel of every
// image is the mask colour (or, at 32 bits, a half-transparent red).
QColor Pixel(int x, int, bool alpha)
{
    static const QColor first[] = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(128, 128, 128), QColor(10, 100, 200)};
    if (x % 2 == 1)
        return alpha ? QColor(200, 0, 0, 128) : QColor(192, 192, 192);
    // Even columns are the first pixel of an image: column 6 gives 6 / 2 = 3, the colour (10, 100,
    // 200) of the last image.
    return first[x / 2];
}

class ImageListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tv::test::RegisterFixtureModule({
            {kStrip24, tv::test::MakeBmp(8, 1, 24, [](int x, int y) { return Pixel(x, y, false); })},
            {kStrip32, tv::test::MakeBmp(8, 1, 32, [](int x, int y) { return Pixel(x, y, true); })},
        });
    }
    void TearDown() override { CXImageList::SetCommonControlsMajorVersion(6); }

    static QRgb At(CXImageList& list, int which, int image, int x)
    {
        // ARGB32 is not premultiplied, so a half-transparent red reads as 200 and not as about
        // 100.
        return list.GetImageList(which)->Image(image).toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, 0);
    }
};

TEST_F(ImageListTest, DerivedChannelValuesAreCutNotRounded)
{
    struct Case {
        BYTE r, g, b;
        BYTE grey, hot;
    };
    // Grey of the weighted sum under a square root, hot as gamma 1.4, both truncated.
    const Case cases[] = {
        {255, 255, 255, 255, 255},
        {0, 0, 0, 0, 0},
        {128, 128, 128, 180, 97},
        {192, 192, 192, 221, 171},
        {1, 1, 1, 15, 0},
    };
    // For 128 the grey is sqrt(128 * 255) = 180.67, cut to 180, and the hot value 255 * (128 /
    // 255)^1.4 = 97.2, cut to 97. The row for 1 shows the cut best: 15.97 becomes 15.
    for (const Case& c : cases) {
        EXPECT_EQ(CXImageList::GreyLevel(c.r, c.g, c.b, false), c.grey) << int(c.r);
        // With equal channels the last argument makes no difference to the result.
        EXPECT_EQ(CXImageList::GreyLevel(c.r, c.g, c.b, true), c.grey) << int(c.r);
        EXPECT_EQ(CXImageList::HotLevel(c.r), c.hot) << int(c.r);
    }
}

TEST_F(ImageListTest, TwentyFourBitStripGivesMaskedNormalHotAndDisabledImages)
{
    CXImageList list;
    ASSERT_TRUE(list.Create(2, 1, 1, 4));
    ASSERT_TRUE(list.AddBitmap(kStrip24, kToolbarMask));
    for (int which = 0; which < 3; ++which)
        ASSERT_EQ(list.GetImageList(which)->GetImageCount(), 4);

    struct Case {
        int image;
        QRgb normal, hot, disabled;
    };
    // The channels differ here, so the expected grey is taken from GreyLevel itself; the fixed
    // numbers are in the test above.
    const BYTE g = CXImageList::GreyLevel(10, 100, 200, false);
    const Case cases[] = {
        {0, qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {1, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {2, qRgb(128, 128, 128), qRgb(97, 97, 97), qRgb(180, 180, 180)},
        {3, qRgb(10, 100, 200), qRgb(CXImageList::HotLevel(10), CXImageList::HotLevel(100), CXImageList::HotLevel(200)),
         qRgb(g, g, g)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(list, 0, c.image, 0), c.normal) << c.image;
        EXPECT_EQ(At(list, 1, c.image, 0), c.hot) << c.image;
        EXPECT_EQ(At(list, 2, c.image, 0), c.disabled) << c.image;
        // The mask colour is transparent in all three lists.
        for (int which = 0; which < 3; ++which)
            EXPECT_EQ(qAlpha(At(list, which, c.image, 1)), 0) << c.image << "/" << which;
    }
}

TEST_F(ImageListTest, ThirtyTwoBitStripKeepsAlphaAndIgnoresTheMaskColour)
{
    CXImageList list;
    ASSERT_TRUE(list.Create(2, 1, 1, 4));
    EXPECT_EQ(list.GetColourDepth(), 32);
    // The mask colour given is the red of the half-transparent pixel, so that pixel would turn
    // clear if the mask were applied to a 32-bit strip.
    ASSERT_TRUE(list.AddBitmap(kStrip32, RGB(200, 0, 0)));
    const QRgb normal = At(list, 0, 0, 1);
    const QRgb hot = At(list, 1, 0, 1);
    const QRgb disabled = At(list, 2, 0, 1);
    // The small tolerances leave room for rounding of half-transparent pixels.
    EXPECT_NEAR(qAlpha(normal), 128, 1);
    EXPECT_NEAR(qAlpha(hot), 128, 1);
    EXPECT_NEAR(qAlpha(disabled), 128, 1);
    EXPECT_NEAR(qRed(normal), 200, 2);
    const BYTE grey = CXImageList::GreyLevel(200, 0, 0, true);
    EXPECT_NEAR(qRed(disabled), grey, 2);
    EXPECT_NEAR(qGreen(disabled), grey, 2);
    EXPECT_NEAR(qRed(hot), CXImageList::HotLevel(200), 2);
}

TEST_F(ImageListTest, OlderCommonControlsGiveTwentyFourBitListsThatDropAlpha)
{
    // Set before Create, so that the list made below gets 24 bits.
    CXImageList::SetCommonControlsMajorVersion(5);
    CXImageList list;
    ASSERT_TRUE(list.Create(2, 1, 1, 4));
    EXPECT_EQ(list.GetColourDepth(), 24);
    ASSERT_TRUE(list.AddBitmap(kStrip32, kToolbarMask));
    // qRgb carries alpha 255, so this also checks that the pixel became opaque and its red stayed
    // 200 without being blended.
    EXPECT_EQ(At(list, 0, 0, 1), qRgb(200, 0, 0));
    EXPECT_EQ(At(list, 1, 0, 1), qRgb(CXImageList::HotLevel(200), 0, 0));
}

TEST_F(ImageListTest, SixteenColourModeKeepsOneListAndRefusesBadStates)
{
    CXImageList list;
    EXPECT_EQ(list.GetImgSize(), 0);
    EXPECT_FALSE(list.AddBitmap(kStrip24, kToolbarMask)) << "nothing is added before Create";
    // The third argument is 0 here and 1 in the other tests: with 0 only list 0 exists, and asking
    // for lists 1 and 2 gives null.
    ASSERT_TRUE(list.Create(2, 1, 0, 4));
    EXPECT_EQ(list.GetImgSize(), 2);
    EXPECT_EQ(list.GetImageList(1), nullptr);
    EXPECT_EQ(list.GetImageList(2), nullptr);
    EXPECT_EQ(list.GetImageList(3), nullptr);
    ASSERT_TRUE(list.AddBitmap(kStrip24, kToolbarMask));
    EXPECT_EQ(list.GetImageList(0)->GetImageCount(), 4);
    EXPECT_FALSE(list.AddBitmap(9999, kToolbarMask)) << "missing bitmap";
    // The images hold the nearest colours of the 16-colour palette; the mask stays clear.
    const struct {
        int image;
        QRgb reduced;
    } reductions[] = {{0, qRgb(255, 255, 255)}, {1, qRgb(0, 0, 0)}, {2, qRgb(128, 128, 128)}, {3, qRgb(0, 128, 128)}};
    // For (10, 100, 200) the squared distance to (0, 128, 128) is 100 + 784 + 5184 = 6068, less
    // than the 13125 to pure blue (0, 0, 255).
    for (const auto& r : reductions)
        EXPECT_EQ(At(list, 0, r.image, 0), r.reduced) << r.image;
    EXPECT_EQ(qAlpha(At(list, 0, 3, 1)), 0);

    QImage target(8, 8, QImage::Format_ARGB32);
    target.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachDevice(&target));
    // The last two arguments are the state and the image. State 1 works although there is no hot
    // list, and the last check shows that it draws the normal image.
    EXPECT_TRUE(list.Draw(&dc, CPoint(0, 0), 1, 1));
    EXPECT_FALSE(list.Draw(&dc, CPoint(0, 0), 3, 1));
    EXPECT_FALSE(list.Draw(&dc, CPoint(0, 0), -1, 1));
    // State 2 does draw, as the pixels below show, so FALSE from Draw does not mean that the
    // target is unchanged.
    EXPECT_FALSE(list.Draw(&dc, CPoint(4, 4), 2, 1)) << "the embossed form reports FALSE";
    dc.ReleaseDevice();
    // The black image is embossed: shadow in place, highlight one pixel down and right.
    EXPECT_EQ(target.pixel(4, 4) & 0xFFFFFF, tv::ToQColor(GetSysColor(COLOR_BTNSHADOW)).rgb() & 0xFFFFFF);
    // The black pixel was drawn at (4, 4), so its highlight falls on (5, 5). The mask takes off
    // the alpha byte before comparing.
    EXPECT_EQ(target.pixel(5, 5) & 0xFFFFFF, tv::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)).rgb() & 0xFFFFFF);
    EXPECT_EQ(target.pixel(6, 4) & 0xFFFFFF, 0xFFFFFFu) << "the masked pixel leaves the target as it was";
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFF, 0x000000u) << "state 1 draws the normal black image";
}

} // namespace
