// The preview view with picture buttons: the one/two-pages button's picture and its enabled state,
// and the tips and fly-by prompts that name what each picture does.
#include "tvframelib/frame/GRPreviewView.h"

#include "tvframelib/frame/FrameIds.h"

#include "tests/support/GuiHelpers.h"
#include "tests/support/Hovering.h"

#include <gtest/gtest.h>

namespace {

struct PreviewHost {
    explicit PreviewHost(UINT maxPage)
    {
        info.SetMaxPage(maxPage);
        host.CreateEx(0, nullptr, nullptr, WS_OVERLAPPEDWINDOW, 0, 0, 700, 400, nullptr, nullptr);
        view = new CGRPreviewView;
        created = view->CreatePreview(&host, &info);
    }
    ~PreviewHost() { host.DestroyWindow(); }
    bool NumPageEnabled() { return view->GetToolBar()->GetDlgItem(AFX_ID_PREVIEW_NUMPAGE)->IsWindowEnabled() != FALSE; }

    CPrintInfo info;
    CWnd host;
    CGRPreviewView* view = nullptr; // deleted with its window
    BOOL created = FALSE;
};

TEST(GRPreviewView, OnePageDocumentKeepsTheOnePagePictureAndADisabledButton)
{
    PreviewHost preview(1);
    ASSERT_TRUE(preview.created);
    EXPECT_EQ(preview.view->ButtonFor(AFX_ID_PREVIEW_NUMPAGE)->GetSafeHwnd(),
              preview.view->GetToolBar()->GetDlgItem(AFX_ID_PREVIEW_NUMPAGE)->GetSafeHwnd());
    EXPECT_FALSE(preview.view->ShowsTwoPagesPicture());
    EXPECT_FALSE(preview.NumPageEnabled());
}

TEST(GRPreviewView, PictureButtonsTellWhatTheyDoInTheirTips)
{
    PreviewHost preview(3);
    ASSERT_TRUE(preview.created);
    struct Case {
        UINT command;
        const char* tip;
    };
    for (const Case c : {Case{AFX_ID_PREVIEW_PRINT, "Εκτύπωση..."}, Case{AFX_ID_PREVIEW_NEXT, "Επόμενη"},
                         Case{AFX_ID_PREVIEW_ZOOMOUT, "Σμίκρυνση"}}) {
        CWnd* button = preview.view->ButtonFor(c.command);
        EXPECT_EQ(preview.view->ToolTips().TipTextAt(button, CPoint(2, 2)), CString(c.tip)) << c.command;
    }
    // The close button keeps its text and needs no tip.
    CWnd* close = preview.view->GetToolBar()->GetDlgItem(AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(preview.view->ToolTips().TipTextAt(close, CPoint(2, 2)), CString());
}

TEST(GRPreviewView, TwoPagesChangeThePictureAndOnePageRestoresIt)
{
    PreviewHost preview(5);
    ASSERT_TRUE(preview.created);
    EXPECT_TRUE(preview.NumPageEnabled());
    preview.view->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE, 0);
    EXPECT_EQ(preview.view->m_nPages, 2u);
    EXPECT_TRUE(preview.view->ShowsTwoPagesPicture());
    // Zoomed in, the button is disabled and keeps the picture of the zoomed-out pages.
    preview.view->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN, 0);
    EXPECT_FALSE(preview.NumPageEnabled());
    EXPECT_TRUE(preview.view->ShowsTwoPagesPicture());
    preview.view->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT, 0);
    preview.view->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE, 0);
    EXPECT_EQ(preview.view->m_nPages, 1u);
    EXPECT_FALSE(preview.view->ShowsTwoPagesPicture());
    EXPECT_TRUE(preview.NumPageEnabled());
}

TEST(GRPreviewView, TheFrameShowsThePromptOfTheButtonUnderTheMouse)
{
    struct Case {
        bool pictures;   // a preview with picture buttons, else the plain preview
        std::vector<UINT> prompts;
    };
    for (const Case& c : {Case{true, {AFX_ID_PREVIEW_PRINT, AFX_ID_PREVIEW_ZOOMIN, AFX_ID_PREVIEW_CLOSE, AFX_IDS_IDLEMESSAGE}},
                          Case{false, {}}}) {
        // Away from the pointer, so that the window system sends no hovering of its own.
        auto* frame = new tv::test::PromptFrame;   // deleted with its window, the view with it
        ASSERT_TRUE(frame->CreateEx(0, nullptr, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400, 700, 300, nullptr, nullptr));
        CPrintInfo info;
        info.SetMaxPage(3);
        CPreviewView* view = c.pictures ? new CGRPreviewView : new CPreviewView;
        ASSERT_TRUE(view->CreatePreview(frame, &info));
        auto* bar = dynamic_cast<CControlBar*>(view->GetToolBar());
        ASSERT_NE(bar, nullptr);
        const DWORD styles = CBRS_TOOLTIPS | CBRS_FLYBY;
        EXPECT_EQ(bar->GetBarStyle() & styles, c.pictures ? styles : 0u);
        QCoreApplication::processEvents();
        frame->prompts.clear();

        // Onto the print button, across to zoom in, over to the text button that closes, and off.
        QWidget* print = bar->GetDlgItem(AFX_ID_PREVIEW_PRINT)->GetWidget();
        QWidget* zoomIn = bar->GetDlgItem(AFX_ID_PREVIEW_ZOOMIN)->GetWidget();
        QWidget* close = bar->GetDlgItem(AFX_ID_PREVIEW_CLOSE)->GetWidget();
        tv::test::Hover(bar->GetWidget(), true);
        tv::test::Hover(print, true);
        tv::test::Hover(print, false);
        tv::test::Hover(zoomIn, true);
        tv::test::Hover(zoomIn, false);
        tv::test::Hover(close, true);
        tv::test::Hover(close, false);
        tv::test::Hover(bar->GetWidget(), false);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->prompts, c.prompts) << (c.pictures ? "picture buttons" : "plain preview");
        frame->DestroyWindow();
    }
}

} // namespace
