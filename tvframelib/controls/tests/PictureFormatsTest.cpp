// Pictures of each format through the picture class, the refused metafile, the kept source
// bytes, and the bitmap button with its four mapped state images.
#include "tvframelib/controls/MappedBitmapButton.h"
#include "tvframelib/controls/Picture.h"

#include "BitmapFixtures.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace {

// Resource id under which the suite registers the strip and the button test loads it.
constexpr UINT kButtonStrip = 7401;

// Fills one solid colour, so a test can check any pixel. A format that Qt cannot write leaves the
// array empty, which the format test checks before it loads anything.
QByteArray Encoded(const char* format, const QColor& colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1 x 1 GIF whose only pixel is red (global colour table of two entries).
QByteArray RedGif()
{
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The length is passed explicitly because the data contains zero bytes, at which a C string
    // would end.
    return QByteArray(reinterpret_cast<const char*>(gif), sizeof gif);
}

// Stretches the picture over the whole 40 x 40 target, so every point should show it whatever its
// own size. The target starts white, so a picture that was not drawn does not pass for one of the
// coloured ones.
QColor ShownAt(CPicture& picture, int x, int y)
{
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.AttachDevice(&target);
    EXPECT_TRUE(picture.Show(&dc, CRect(0, 0, 40, 40)));
    // The image is detached from the device context before its pixels are read.
    dc.ReleaseDevice();
    return target.pixelColor(x, y);
}

TEST(PictureFormats, EachFormatLoadsWithItsSizeAndPixels)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int width, height;
        QColor colour;
        // Largest difference allowed per colour channel. JPEG is lossy and gets 8; the other
        // formats must match exactly.
        int tolerance;
    };
    const Case cases[] = {
        {"bmp", Encoded("BMP", QColor(0, 0, 255), 12, 8), 12, 8, QColor(0, 0, 255), 0},
        {"png", Encoded("PNG", QColor(0, 160, 0), 5, 7), 5, 7, QColor(0, 160, 0), 0},
        {"jpeg", Encoded("JPEG", QColor(200, 40, 40), 16, 16), 16, 16, QColor(200, 40, 40), 8},
        {"ico", Encoded("ICO", QColor(250, 200, 0), 16, 16), 16, 16, QColor(250, 200, 0), 0},
        {"gif", RedGif(), 1, 1, QColor(255, 0, 0), 0},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        CPicture picture;
        ASSERT_TRUE(picture.LoadPictureData(reinterpret_cast<const BYTE*>(c.bytes.constData()),
                                            static_cast<int>(c.bytes.size())))
            << c.name << ": " << picture.GetLoadError().toStdString();
        EXPECT_EQ(picture.GetLoadError(), CString()) << c.name;
        // UpdateSizeOnDC needs a device context to work with but draws nothing that is checked, so
        // one pixel is enough.
        QImage probe(1, 1, QImage::Format_RGB32);
        CDC screen;
        screen.AttachDevice(&probe);
        EXPECT_TRUE(picture.UpdateSizeOnDC(&screen));
        screen.ReleaseDevice();
        EXPECT_EQ(picture.m_Width, c.width) << c.name;
        EXPECT_EQ(picture.m_Height, c.height) << c.name;
        const QColor shown = ShownAt(picture, 20, 20);
        EXPECT_NEAR(shown.red(), c.colour.red(), c.tolerance) << c.name;
        EXPECT_NEAR(shown.green(), c.colour.green(), c.tolerance) << c.name;
        EXPECT_NEAR(shown.blue(), c.colour.blue(), c.tolerance) << c.name;
    }
}

TEST(PictureFormats, MetafilesAndDamagedDataAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // Only the first four bytes are set and the rest are zero, so the refusal has to come from the
    // start of the data. The plain metafile below lacks these bytes and must be recognised all the
    // same.
    QByteArray placeable(40, '\0');
    placeable[0] = char(0xD7);
    placeable[1] = char(0xCD);
    placeable[2] = char(0xC6);
    placeable[3] = char(0x9A);
    const QByteArray plain = QByteArray::fromHex("0100090000030000000000000000");
    // The damaged case gives its length, 11, because of the zero byte inside it: four bytes
    // followed by the seven letters of garbage.
    const Case cases[] = {
        {"placeable metafile", placeable, "Windows metafile"},
        {"metafile", plain, "Windows metafile"},
        {"damaged", QByteArray("BM\x10\x00garbage", 11), "not a picture"},
    };
    for (const Case& c : cases) {
        CPicture picture;
        EXPECT_FALSE(picture.LoadPictureData(reinterpret_cast<const BYTE*>(c.bytes.constData()),
                                             static_cast<int>(c.bytes.size())))
            << c.name;
        EXPECT_FALSE(picture.HasPicture());
        // Find returns -1 when the text is absent, so the reason may stand anywhere within a
        // longer message.
        EXPECT_NE(picture.GetLoadError().Find(CString(c.reason)), -1) << c.name << ": " << picture.GetLoadError().toStdString();
    }
}

TEST(PictureFormats, FileLoadKeepsTheSourceBytesForSaving)
{
    QTemporaryDir dir;
    const QByteArray jpeg = Encoded("JPEG", QColor(10, 20, 30), 9, 9);
    const QString source = dir.filePath(QStringLiteral("photo.jpg"));
    QFile out(source);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpeg);
    // Closing writes out any buffered bytes, so that Load finds the complete file.
    out.close();

    CPicture picture;
    ASSERT_TRUE(picture.Load(CString(source)));
    EXPECT_EQ(picture.m_Size, jpeg.size());
    const QString copy = dir.filePath(QStringLiteral("copy.bmp"));
    // Despite the method's name and the .bmp extension, the file written holds the JPEG bytes that
    // were loaded.
    ASSERT_TRUE(picture.SaveAsBitmap(CString(copy)));
    QFile in(copy);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), jpeg) << "the kept source bytes, not a re-encoding";

    EXPECT_FALSE(picture.Load(CString(dir.filePath(QStringLiteral("missing.gif")))));
    EXPECT_TRUE(picture.HasPicture()) << "a missing file keeps the picture held";
    const QString damaged = dir.filePath(QStringLiteral("damaged.gif"));
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // This file can be opened and starts like a GIF, so it fails only when its contents are
    // decoded. Unlike a missing file, that drops the picture held before, along with its name.
    bad.write("GIF89a-broken");
    bad.close();
    EXPECT_FALSE(picture.Load(CString(damaged)));
    EXPECT_FALSE(picture.HasPicture());
    EXPECT_EQ(picture.m_Name, CString());
}

TEST(PictureFormats, ShowAtPositionScalesByMagnificationPlusExtra)
{
    const QByteArray bmp = Encoded("BMP", QColor(0, 0, 0), 4, 3);
    CPicture picture;
    ASSERT_TRUE(picture.LoadPictureData(reinterpret_cast<const BYTE*>(bmp.constData()), static_cast<int>(bmp.size())));
    QImage target(30, 30, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.AttachDevice(&target);
    // Width is 4 * 3 + 1 = 13 and height 3 * 2 + 1 = 7. From (2, 2) the picture covers columns 2
    // to 14 and rows 2 to 8, so (14, 8) is its last pixel, while column 15 and row 9 stay white.
    EXPECT_TRUE(picture.Show(&dc, CPoint(2, 2), CPoint(1, 1), 3, 2));   // 13 x 7 pixels
    dc.ReleaseDevice();
    EXPECT_EQ(target.pixelColor(14, 8), QColor(0, 0, 0));
    EXPECT_EQ(target.pixelColor(15, 8), QColor(255, 255, 255));
    EXPECT_EQ(target.pixelColor(14, 9), QColor(255, 255, 255));
}

class MappedButtonTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the strip is registered by the time a
    // button loads it.
    static void SetUpTestSuite()
    {
        // Four 16 x 16 images: light grey (the face colour), red, green, blue.
        tv::test::RegisterFixtureModule({{kButtonStrip, tv::test::MakeBmp(64, 16, 24, [](int x, int) {
                                              static const QColor c[] = {QColor(192, 192, 192), QColor(255, 0, 0),
                                                                         QColor(0, 255, 0), QColor(0, 0, 255)};
                                              // Integer division picks the image: columns 0 to 15
                                              // give 0, 16 to 31 give 1, and 48 to 63 give 3.
                                              return c[x / 16];
                                          })}});
    }
};

TEST_F(MappedButtonTest, StateChoosesTheImageAndGreysFollowTheButtonColours)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CMappedBitmapButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 50, 30), &host, 5));
    // An id that was not registered must be refused, and the failed call must not prevent the
    // proper load that follows.
    EXPECT_FALSE(button.LoadBitmapA(9999));
    ASSERT_TRUE(button.LoadBitmapA(kButtonStrip));
    EXPECT_EQ(button.GetImageList().GetImageCount(), 4);
    button.SizeToContent();
    CRect rect;
    button.GetWindowRect(&rect);
    // The button was created 50 x 30 and has to shrink to one image of the strip, not to its full
    // width of 64.
    EXPECT_EQ(rect.Size(), CSize(16, 16));

    struct Case {
        UINT state;
        QColor colour;
    };
    // Selected wins over focus, and focus wins over disabled. The normal image is drawn in light
    // grey, 192 in each channel, but must appear in the system's button face colour; the red,
    // green and blue images keep their own colours.
    const Case cases[] = {
        {0, tv::ToQColor(GetSysColor(COLOR_BTNFACE))},
        {ODS_SELECTED, QColor(255, 0, 0)},
        {ODS_SELECTED | ODS_FOCUS, QColor(255, 0, 0)},
        {ODS_FOCUS, QColor(0, 255, 0)},
        {ODS_FOCUS | ODS_DISABLED, QColor(0, 255, 0)},
        {ODS_DISABLED, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        QImage target(20, 20, QImage::Format_RGB32);
        target.fill(Qt::black);
        CDC dc;
        dc.AttachDevice(&target);
        DRAWITEMSTRUCT item;
        item.hDC = dc.GetSafeHdc();
        item.itemState = c.state;
        // The item starts at (2, 2) in a black 20 x 20 target. An image drawn at the origin
        // instead would cover (1, 1), which must stay black, while (10, 10) lies well inside the
        // image.
        item.rcItem = RECT{2, 2, 18, 18};
        button.DrawItem(&item);
        dc.ReleaseDevice();
        EXPECT_EQ(target.pixelColor(10, 10), c.colour) << c.state;
        EXPECT_EQ(target.pixelColor(1, 1), QColor(0, 0, 0)) << "drawn at the item's corner";
    }
    // Destroying the host window also destroys the button's window, which is its child.
    host.DestroyWindow();
}

} // namespace
