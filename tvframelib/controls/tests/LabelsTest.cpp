// The labels: coloured label with its tip, link label, seven-segment digits, picture label and
// the buffered device context.
#include "tvframelib/controls/DigitStatic.h"
#include "tvframelib/controls/PictureStatic.h"
#include "tvframelib/controls/StaticLink.h"
#include "tvframelib/controls/TVMemDC.h"
#include "tvframelib/controls/XStatic.h"
#include "tvframelib/core/Generic.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPicture>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

// Checks the labels in three ways: by painting them into images and reading pixels, by calling
// their static layout functions with known sizes, and by sending them mouse messages. The fixture
// supplies a visible host window for tests that need a real child, while pure calculations run as
// plain tests without one. Labels are locals of the test body, so they are gone before TearDown
// destroys the host. The link test also replaces the program launcher, which is shared state, and
// resets it at its end.
class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
    }
    void TearDown() override { m_host.DestroyWindow(); }

    // Renders the widget at once, so a test need not wait for a paint event.
    QImage Grab(CWnd& wnd) { return wnd.GetWidget()->grab().toImage(); }

    CWnd m_host;
};

// ---- coloured label ---------------------------------------------------------------------------

TEST_F(LabelsTest, EmptyLabelPaintsOnlyItsBackground)
{
    CXStatic label;
    ASSERT_TRUE(label.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 24), &m_host, 100));
    // The order is text, background, shadow. With an empty caption neither the text colour nor the
    // shadow colour may appear.
    label.SetColors(RGB(0, 0, 0), RGB(10, 200, 30), RGB(255, 0, 0));
    const QImage image = Grab(label);
    // Every third pixel in both directions is enough: 40 x 8 = 320 samples for 120 x 24. The
    // assertion stops at the first wrong one instead of reporting them all.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_EQ(image.pixelColor(x, y), QColor(10, 200, 30)) << x << "," << y;
}

TEST_F(LabelsTest, TextAndShadowAreDrawnInTheirColours)
{
    CXStatic label;
    ASSERT_TRUE(label.Create(u"Προσοχή ΜΜΜ", WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 30), &m_host, 100));
    label.SetFontAttr(CString("DejaVu Sans"), 14, FW_BOLD, 0);
    label.SetColors(RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0));
    label.SetSpacing(2);
    const QImage image = Grab(label);
    bool blue = false;
    bool red = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed glyph edges blend with the white background, so one nearly pure pixel is
            // enough. White itself fails the test, because its red and green are 255.
            blue |= c.blue() > 200 && c.red() < 60 && c.green() < 60;
            red |= c.red() > 200 && c.blue() < 60 && c.green() < 60;
        }
    }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(red);
}

TEST_F(LabelsTest, SetColorsMinusOneKeepsColoursAndDropsTheShadow)
{
    CXStatic label;
    // No window is created: the colours are kept in the object and can be set before Create.
    label.SetColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    // For text and background -1 means "leave as it is", but for the shadow it is the stored value
    // that stands for no shadow.
    label.SetColors(static_cast<DWORD>(-1), static_cast<DWORD>(-1), static_cast<DWORD>(-1));
    EXPECT_EQ(label.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(label.GetBkColor(), RGB(4, 5, 6));
    EXPECT_EQ(label.GetShadowColor(), static_cast<COLORREF>(-1));
}

TEST_F(LabelsTest, TipShowsOnlyWhileTheLabelIsTooNarrow)
{
    CXStatic plain;
    ASSERT_TRUE(plain.Create(u"Κείμενο", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 20), &m_host, 101));
    EXPECT_FALSE(plain.SetToolTipText(CString("x")));   // no tip enabled

    CXStatic label;
    // Set before Create on purpose: the style passed below has no SS_NOTIFY, yet the created label
    // is expected to have it, which a static needs to receive mouse messages.
    label.SetShowToolTipText(TRUE);
    const CString text("Φαρμακείο Παπαδόπουλου, Λεωφόρος Αλεξάνδρας 100");
    // At 1000 pixels the text fits, so the first mouse move must leave the tip inactive and its
    // text empty.
    ASSERT_TRUE(label.Create(text.GetString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 20), &m_host, 102));
    EXPECT_TRUE(label.GetStyle() & SS_NOTIFY);
    MSG msg{};
    msg.message = WM_MOUSEMOVE;
    // The message is handed over directly, without a message loop; this call is where the label
    // decides whether a tip is needed.
    label.PreTranslateMessage(&msg);
    CString tool;
    label.GetToolTip().GetText(tool, &label, CXStatic::kToolId);
    EXPECT_FALSE(label.GetToolTip().IsActive());
    EXPECT_TRUE(tool.IsEmpty());
    EXPECT_EQ(label.GetToolTipText(), text);

    label.MoveWindow(0, 0, 60, 20);
    label.SetToolTipText(CString(" "));   // a different text forces the re-check
    label.PreTranslateMessage(&msg);
    // Although the tip text was just set to a single blank, the tip is expected to carry the
    // label's full caption, since 60 pixels cut it off.
    label.GetToolTip().GetText(tool, &label, CXStatic::kToolId);
    EXPECT_TRUE(label.GetToolTip().IsActive());
    EXPECT_EQ(tool, text);
    EXPECT_EQ(label.GetToolTip().TipTextAt(&label, CPoint(5, 5)), text);
}

// ---- link label -------------------------------------------------------------------------------

TEST(StaticLinkRules, OnlyWebAndMailLinksOpen)
{
    struct Case {
        const char* link;
        BOOL openable;
    } cases[] = {
        {"https://www.example.gr/", TRUE},
        {"http://example.gr/a?b=1", TRUE},
        {"mailto:info@example.gr", TRUE},
        {"HTTPS://EXAMPLE.GR", TRUE},
        {"file:///etc/passwd", FALSE},
        {"javascript:alert(1)", FALSE},
        {"C:\\Windows\\notepad.exe", FALSE},
        {"http://example.gr/ ; rm -rf ~", FALSE},
        {"http://", FALSE},
        {"mailto:", FALSE},
        {"", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStaticLink::IsOpenableLink(CString(c.link)), c.openable) << c.link;
}

TEST_F(LabelsTest, ClickOpensTheLinkAsOneArgumentAndMarksItVisited)
{
    std::vector<std::pair<QString, QStringList>> launches;
    // Records each launch instead of starting a program. Returning true reports success, which the
    // label needs before it counts as visited. The lambda holds the vector by reference, so it
    // must be replaced before the vector goes away.
    tv::generic::SetLauncher([&](const QString& program, const QStringList& args) {
        launches.emplace_back(program, args);
        return true;
    });
    CStaticLink link;
    EXPECT_EQ(link.GetLink(), CStaticLink::GetDefaultLink());
    ASSERT_TRUE(link.Create(u"Ιστότοπος", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 0, 100, 20), &m_host, 103));
    link.SetLink(CString("https://www.example.gr/παραγγελίες"));
    // The position is packed with x in the low word and y in the high word. Pressing the button is
    // enough; no release is sent.
    link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, QString("xdg-open"));
    // The address arrives as a single list element with its Greek letters unchanged, neither split
    // nor percent-encoded.
    EXPECT_EQ(launches[0].second, QStringList{QString("https://www.example.gr/παραγγελίες")});
    EXPECT_TRUE(link.IsVisited());

    CStaticLink bad;
    ASSERT_TRUE(bad.Create(u"x", WS_CHILD | WS_VISIBLE, CRect(0, 30, 100, 50), &m_host, 104));
    bad.SetLink(CString("file:///bin/sh"));
    bad.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    // The count is still 1 from the first link, so the refused one was stopped before the launcher
    // was called.
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_FALSE(bad.IsVisited());

    // This launcher reports failure, so an acceptable link that could not be opened must stay
    // unvisited.
    tv::generic::SetLauncher([](const QString&, const QStringList&) { return false; });
    CStaticLink failing;
    ASSERT_TRUE(failing.Create(u"y", WS_CHILD | WS_VISIBLE, CRect(0, 60, 100, 80), &m_host, 105));
    failing.SetLink(CString("http://example.gr"));
    failing.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    EXPECT_FALSE(failing.IsVisited());
    // An empty function removes the replacement; otherwise later tests would inherit the launcher
    // that fails.
    tv::generic::SetLauncher({});
}

// ---- seven-segment digits ----------------------------------------------------------------------

TEST(DigitStaticLayout, ClockTextInAHundredPixelLabel)
{
    int T = 0, L = 0;
    CDigitStatic::SizesForHeight(100, T, L);
    EXPECT_EQ(T, 6);
    EXPECT_EQ(L, 35);
    const auto layout = CDigitStatic::LayoutText(CString("12:34"), T, L, 250);
    EXPECT_EQ(layout.cells, 5);
    // A digit following a digit starts 59 pixels further on: 0 to 59 and 136 to 195. The colon
    // sits closer, 41 pixels after the start of "2", and the next digit starts 36 pixels after the
    // colon.
    EXPECT_EQ(layout.left, (std::vector<int>{0, 59, 100, 136, 195}));
}

TEST(DigitStaticLayout, ShortTextIsRightAlignedLongTextDrawnWhole)
{
    // A full cell is 59 pixels wide at these sizes. 250 pixels hold four (4 * 59 = 236), so "7"
    // gets three blanks in front. 120 pixels hold only two, yet longer texts keep all their
    // characters and are not cut. An empty text still yields one blank cell.
    struct Case {
        const char* text;
        int width;
        const char* shown;
        int cells;
    } cases[] = {
        {"7", 250, "   7", 4},
        {"-1.5", 120, "-1.5", 4},
        {"123456789", 120, "123456789", 9},
        {"", 59, " ", 1},
    };
    for (const Case& c : cases) {
        const auto layout = CDigitStatic::LayoutText(CString(c.text), 6, 35, c.width);
        EXPECT_EQ(layout.text, CString(c.shown)) << c.text;
        EXPECT_EQ(layout.cells, c.cells) << c.text;
        // One left edge per character of the padded text, not of the text passed in.
        EXPECT_EQ(static_cast<int>(layout.left.size()), layout.text.GetLength());
    }
    int T = 0, L = 0;
    CDigitStatic::SizesForHeight(2, T, L);   // tiny labels still get one-pixel segments
    EXPECT_EQ(T, 1);
    EXPECT_EQ(L, 1);
}

TEST(DigitStaticLayout, SegmentsOfEachCharacter)
{
    const int T = 6, L = 35;
    struct Case {
        char16_t ch;
        size_t strokes;
    } cases[] = {{u'8', 7}, {u'1', 2}, {u'7', 3}, {u'0', 6}, {u'-', 1}, {u'.', 1}, {u':', 2}, {u'x', 0}, {u' ', 0}};
    // A character without a pattern, such as x, gives no strokes, just like a blank, and is not an
    // error.
    for (const Case& c : cases)
        EXPECT_EQ(CDigitStatic::StrokesOf(c.ch, 0, T, L).size(), c.strokes) << static_cast<int>(c.ch);
    // The middle bar of "-" in the cell at x = 59.
    const auto minus = CDigitStatic::StrokesOf(u'-', 59, T, L);
    // 12 and 35 are offsets inside the cell, so the bar runs from x = 71 to x = 94 at y = 53.
    EXPECT_EQ(minus[0].from, CPoint(59 + 12, 35 + 18));
    EXPECT_EQ(minus[0].to, CPoint(59 + 35, 35 + 18));
    // The point is one stroke on the bottom line.
    const auto point = CDigitStatic::StrokesOf(u'.', 0, T, L);
    // y = 94 is one segment thickness above the bottom of the 100-pixel label that these sizes
    // belong to: 100 - 6.
    EXPECT_EQ(point[0].from, CPoint(12, 94));
    EXPECT_EQ(point[0].to, CPoint(17, 94));
    EXPECT_EQ(CDigitStatic::StrokesOf(u':', 0, T, L, true).size(), 7u);   // faded pass draws every segment
}

TEST(DigitStaticColours, FadedDefaultsToANinthOfTheForeground)
{
    CDigitStatic digits;
    digits.SetColourForeGround(RGB(255, 180, 90));
    // Each channel is divided by nine and rounded down: 255 / 9 = 28, 180 / 9 = 20, 90 / 9 = 10.
    // An explicit faded colour, set below, replaces this default.
    EXPECT_EQ(digits.FadedColour(), RGB(28, 20, 10));
    digits.SetColourFaded(RGB(1, 2, 3));
    EXPECT_EQ(digits.FadedColour(), RGB(1, 2, 3));
    // -1 is not kept as a colour; it selects the system's button text colour.
    digits.SetColourForeGround(static_cast<COLORREF>(-1));
    EXPECT_EQ(digits.GetForeground(), GetSysColor(COLOR_BTNTEXT));
}

TEST(DigitStaticText, SpansAndTimes)
{
    // The span is 183845 seconds. %H gives the hours left after whole days, 3 and not 51. Days are
    // printed without padding, the other parts with two digits.
    EXPECT_EQ(CDigitStatic::FormatSpan(((2LL * 24 + 3) * 60 + 4) * 60 + 5, CString("%D %H:%M:%S")), CString("2 03:04:05"));
    EXPECT_EQ(CDigitStatic::FormatSpan(59, CString("%M:%S %%")), CString("00:59 %"));
    CDigitStatic digits;
    EXPECT_EQ(digits.GetText(), CString("0"));
    // The arguments run from the smallest unit up: seconds, minutes, hours, days.
    digits.Display(5, 4, 3, 0, CString("%H:%M:%S"));
    EXPECT_EQ(digits.GetText(), CString("03:04:05"));
}

TEST_F(LabelsTest, DigitsPaintLitSegmentsInTheForegroundColour)
{
    CDigitStatic digits;
    ASSERT_TRUE(digits.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 100), &m_host, 106));
    // No colours are set, so the pixels below also pin the defaults, yellow on black.
    digits.Display(CString("8"));
    const QImage image = Grab(digits);
    // The cell of "8" is the last of four (x = 3 * 59 = 177); its top bar is at y = T.
    EXPECT_EQ(image.pixelColor(177 + 20, 6), QColor(255, 255, 0));
    EXPECT_EQ(image.pixelColor(20, 6), QColor(0, 0, 0));   // the empty cells stay background
}

// ---- buffered device context --------------------------------------------------------------------

TEST(TVMemDCTest, DrawsInMemoryAndCopiesTheRectangleOnDestruction)
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    CDC target;
    ASSERT_TRUE(target.AttachDevice(&image));
    {
        // Drawing keeps the target's coordinates: the fill below uses the same rectangle as the
        // constructor, not one starting at 0, 0.
        CTVMemDC memory(&target, CRect(10, 10, 40, 40));
        EXPECT_TRUE(memory.IsMemory());
        memory.FillSolidRect(CRect(10, 10, 40, 40), RGB(255, 0, 0));
        // The target lets go of the image so that it can be read, and takes it again before the
        // block ends, because the destructor of the buffered context copies into the target.
        target.ReleaseDevice();
        EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));   // nothing reached the target yet
        target.AttachDevice(&image);
    }
    target.ReleaseDevice();
    // (20, 20) lies inside the copied rectangle and (5, 5) outside it, where the image must be
    // untouched.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

TEST(TVMemDCTest, PrintingContextIsDrawnDirectly)
{
    // A QPicture records drawing commands instead of pixels and plays the part of the printer
    // here.
    QPicture picture;
    CDC printer;
    ASSERT_TRUE(printer.AttachDevice(&picture));
    EXPECT_TRUE(CTVMemDC::IsPrinting(&printer));
    {
        CTVMemDC memory(&printer, CRect(0, 0, 10, 10));
        EXPECT_FALSE(memory.IsMemory());
        memory.FillSolidRect(CRect(0, 0, 10, 10), RGB(0, 0, 255));
    }
    printer.ReleaseDevice();
    // Read after the device is released, when the recording is complete. A size above zero shows
    // that the fill reached the picture.
    EXPECT_GT(picture.size(), 0u);
}

// ---- pictures -----------------------------------------------------------------------------------

TEST_F(LabelsTest, PictureLoadsKeepsAndReleasesAsItShould)
{
    QTemporaryDir dir;
    QImage logo(24, 12, QImage::Format_RGB32);
    logo.fill(QColor(0, 128, 0));
    const QString good = dir.filePath("logo.png");
    ASSERT_TRUE(logo.save(good));
    const QString damaged = dir.filePath("damaged.png");
    {
        // The file starts with the PNG signature and goes on with junk, so it exists and looks
        // like a picture but cannot be decoded. The block closes it before it is loaded.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n not really");
    }

    CPicture picture;
    ASSERT_TRUE(picture.Load(CString(good)));
    EXPECT_EQ(picture.m_Width, 24);
    EXPECT_EQ(picture.m_Height, 12);
    EXPECT_EQ(picture.m_Name, CString(good));

    EXPECT_FALSE(picture.Load(CString(dir.filePath("missing.png"))));   // keeps what it had
    EXPECT_TRUE(picture.HasPicture());
    EXPECT_EQ(picture.m_Width, 24);

    EXPECT_FALSE(picture.Load(CString(damaged)));   // releases it
    // Size and name are cleared together with the image, so neither outlives the picture it
    // described.
    EXPECT_FALSE(picture.HasPicture());
    EXPECT_EQ(picture.m_Width, 0);
    EXPECT_TRUE(picture.m_Name.IsEmpty());

    ASSERT_TRUE(picture.Load(CString(good)));
    const QString copy = dir.filePath("copy.png");
    ASSERT_TRUE(picture.SaveAsBitmap(CString(copy)));
    QFile a(good), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The copy equals the source byte for byte, so it is still a PNG and not a converted bitmap,
    // whatever the method's name says.
    EXPECT_EQ(a.readAll(), b.readAll());

    QPicture printerDevice;
    CDC printer;
    printer.AttachDevice(&printerDevice);
    EXPECT_TRUE(picture.UpdateSizeOnDC(&printer));
    EXPECT_EQ(picture.m_Width, 24);
    printer.ReleaseDevice();
    // A null context is answered with FALSE, and the width drops to 0 instead of keeping the last
    // value.
    EXPECT_FALSE(picture.UpdateSizeOnDC(nullptr));
    EXPECT_EQ(picture.m_Width, 0);

    CPictureStatic label;
    // The label is twice as large as the 24 x 12 picture in both directions, so (40, 20) is green
    // only when the picture is stretched.
    ASSERT_TRUE(label.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 48, 24), &m_host, 107));
    ASSERT_TRUE(label.LoadPicture(CString(good)));
    const QImage shown = Grab(label);
    EXPECT_EQ(shown.pixelColor(40, 20), QColor(0, 128, 0));   // stretched over the label
    label.m_bKeepSize = TRUE;
    // The flag is a plain field, so the label is told to show itself again after the change.
    label.Display();
    const QImage kept = Grab(label);
    EXPECT_EQ(kept.pixelColor(10, 5), QColor(0, 128, 0));
    EXPECT_NE(kept.pixelColor(40, 20), QColor(0, 128, 0));   // outside the picture's own size
}

} // namespace
