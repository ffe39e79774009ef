// The status bar's message text, the logo pane and the info bars.
#include "tvframelib/controls/XStatusBar.h"

#include "BitmapFixtures.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

constexpr UINT kLogoBitmap = 7301;

// The bitmap module is registered once for the whole suite, while each test gets a fresh visible
// host window. The bars are locals of the test bodies, so they are gone before TearDown destroys
// their parent.
class StatusBarsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One solid green fills all 12 x 10 pixels, so a single exact match later proves that the
        // bitmap was drawn.
        tv::test::RegisterFixtureModule(
            {{kLogoBitmap, tv::test::MakeBmp(12, 10, 24, [](int, int) { return QColor(0, 200, 0); })}});
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override { m_host.DestroyWindow(); }

    // The comparison is exact: a blended edge pixel does not count, so at least one pixel must
    // carry the pure colour.
    static bool HasColour(const QImage& image, const QColor& colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    }

    CWnd m_host;
};

TEST_F(StatusBarsTest, MessageTextIsTheLastTextOfPaneZero)
{
    CXStatusBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(panes, 3));
    ASSERT_TRUE(bar.SetPaneText(0, CString("Έτοιμο")));
    ASSERT_TRUE(bar.SetPaneText(2, CString("ΚΕΦ")));
    EXPECT_EQ(bar.GetMessageText(), CString("Έτοιμο"));
    EXPECT_EQ(bar.GetPaneText(2), CString("ΚΕΦ"));
    // WM_SETTEXT must change pane 0 and the message text together; the two checks below read the
    // same string by both ways.
    EXPECT_EQ(bar.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Αποθήκευση...")), 0);
    EXPECT_EQ(bar.GetMessageText(), CString("Αποθήκευση..."));
    EXPECT_EQ(bar.GetPaneText(0), CString("Αποθήκευση..."));

    // An owner-drawn pane shows the message on the button face.
    QImage image(200, 20, QImage::Format_RGB32);
    // Red is neither the face nor the text colour, so a pixel that DrawItem leaves out would show.
    // The bottom right corner, (199, 19), is checked to prove that the whole rectangle was filled.
    image.fill(Qt::red);
    CDC dc;
    ASSERT_TRUE(dc.AttachDevice(&image));
    DRAWITEMSTRUCT item;
    item.hDC = dc.GetSafeHdc();
    item.rcItem = RECT{0, 0, 200, 20};
    bar.DrawItem(&item);
    dc.ReleaseDevice();
    EXPECT_EQ(image.pixelColor(199, 19), tv::ToQColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(HasColour(image, QColor(0, 0, 0))) << "the text is drawn";
}

// The engraving is checked by its colours alone: the face in the top right corner, and some pixel
// each of shadow and highlight. The offset between the two layers is not checked.
TEST_F(StatusBarsTest, LogoIsEngravedInShadowOverHighlight)
{
    CXLogoPane logo;
    ASSERT_TRUE(logo.Create(CString("TVSuite ΜΜ"), WS_VISIBLE, &m_host, 1));
    logo.MoveWindow(0, 0, 200, 40);
    logo.SetLogoFont(CString("Arial"), 24, FW_BOLD, 1, 0);
    const QImage image = logo.GetWidget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(199, 0), tv::ToQColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(HasColour(image, tv::ToQColor(GetSysColor(COLOR_BTNSHADOW))));
    EXPECT_TRUE(HasColour(image, tv::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT))));
}

TEST_F(StatusBarsTest, InfoBarFontIsTheStatusFontBoldAndHigher)
{
    const LOGFONT lf = CInfoBar::InfoBarLogFont();
    // The weight is a bitwise OR of normal and bold, which gives 956 and not 700.
    EXPECT_EQ(lf.lfWeight, 400 | 700);
    // -11 x 1.8 is -19.8; rounding instead of cutting would give -20.
    EXPECT_EQ(lf.lfHeight, -19) << "-11 x 1.8 cut towards zero";
    const CString longFace("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ");
    // The face name field holds 32 characters with its terminator, so this name of 36 letters must
    // be cut to 31.
    EXPECT_EQ(CString(CInfoBar::InfoBarLogFont(longFace.GetString()).lfFaceName).GetLength(), 31);
}

TEST_F(StatusBarsTest, InfoBarWrapsWordsAndGrowsInHeight)
{
    CInfoBar bar;
    ASSERT_TRUE(bar.Create(&m_host));
    // A new bar holds "." and not an empty text. SetText returns the text it replaces, which is
    // why the first call below gives the "." back.
    EXPECT_EQ(bar.GetText(), CString("."));
    bar.SetAvailableWidth(160);
    EXPECT_EQ(bar.SetText(CString("Πελάτες")), CString("."));
    const CSize oneLine = bar.CalcFixedLayout(TRUE, TRUE);
    EXPECT_EQ(oneLine.cx, 32767);
    bar.SetText(CString("Καρτέλα πελατών και προμηθευτών της εταιρείας"));
    // 8 is the part of the height that does not grow with the lines. If one line makes the bar 28
    // high, the line takes 20 and two lines need at least 2 * 20 + 8 = 48.
    EXPECT_GE(bar.CalcFixedLayout(TRUE, TRUE).cy, 2 * (oneLine.cy - 8) + 8) << "several words wrap";
    bar.SetText(CString("Πολύ_μεγάλη_λέξη_που_δεν_χωράει_στη_μπάρα"));
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cy, oneLine.cy) << "one word stays on one line";

    EXPECT_FALSE(bar.SetBitmap(9999));
    ASSERT_TRUE(bar.SetBitmap(kLogoBitmap));
    bar.SetBackgroundColor(RGB(0, 0, 128));
    bar.SetTextColor(RGB(255, 255, 0));
    bar.MoveWindow(0, 0, 160, oneLine.cy);
    const QImage image = bar.GetWidget()->grab().toImage();
    // Column 80 is well to the right of the 12 pixel bitmap and row 1 lies in the top margin, so
    // this pixel is plain background.
    EXPECT_EQ(image.pixelColor(80, 1), QColor(0, 0, 128));
    EXPECT_TRUE(HasColour(image, QColor(0, 200, 0))) << "the bitmap at the left";
    // The row is taken from the measured height, since the font decides it: for a bar 28 high it
    // is (28 - 8) / 2 + 1 = 11.
    EXPECT_EQ(image.pixelColor(2, (oneLine.cy - 8) / 2 + 1), QColor(0, 200, 0));
}

TEST_F(StatusBarsTest, InfoBarTextComesFromTheUpdateHandler)
{
    class Frame : public CWnd {
    public:
        BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
        {
            if (code != static_cast<int>(CN_UPDATE_COMMAND_UI) || id != AFX_IDW_STATUS_BAR)
                return CWnd::OnCmdMsg(id, code, extra, info);
            // A non-null `info` means the caller is asking whether a handler exists. The text is
            // set in the real call alone, but both must return TRUE.
            if (!info)
                static_cast<CCmdUI*>(extra)->SetText(u"Εταιρεία: Φαρμακείο");
            return TRUE;
        }
    } frame;
    ASSERT_TRUE(frame.CreateEx(0, u"", u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
    CInfoBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    bar.OnUpdateCmdUI(&frame, TRUE);
    EXPECT_EQ(bar.GetText(), CString("Εταιρεία: Φαρμακείο"));
    // The bar goes before the frame that is its parent.
    bar.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(StatusBarsTest, CaptionInfoBarTakesTheBigFont)
{
    CInfoBarEx bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &m_host, 3000, 40));
    bar.SetText(CString("Παραγγελίες"), CMFCCaptionBar::ALIGN_RIGHT);
    EXPECT_EQ(bar.GetText(), CString("Παραγγελίες"));
    ASSERT_NE(bar.GetCaptionFont(), nullptr);
    LOGFONT lf{};
    bar.GetCaptionFont()->GetLogFont(&lf);
    // The same height as InfoBarLogFont gives the plain info bar.
    EXPECT_EQ(lf.lfHeight, -19);
}

} // namespace
