// The preview view with picture buttons: the one/two-pages button's picture and its enabled state,
// and the tips that name what each picture does.
#include "tvframelib/frame/GRPreviewView.h"

#include "tests/support/GuiHelpers.h"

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

} // namespace
