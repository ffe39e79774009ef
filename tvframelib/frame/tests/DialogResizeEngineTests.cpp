// The resize engine on a window with child controls: moving, stretching, groups that share
// the change of size, maps with missing controls and markers, the grip and minimising.
#include "tvframelib/frame/DialogResizeEngine.h"

#include "platform/mfc/Exception.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/FrameworkExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A top-level window with a 400 x 300 client area and the children a test adds.
class ResizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // WS_POPUP without a border makes the client area as large as the window. The checks below
        // pin it to 400 x 300, because the rectangles the tests expect are worked out from the
        // change against that size.
        ASSERT_TRUE(dialog.CreateEx(0, u"", u"resize", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        CRect client;
        dialog.GetClientRect(&client);
        ASSERT_EQ(client.Width(), 400);
        ASSERT_EQ(client.Height(), 300);
    }
    void TearDown() override
    {
        // The child objects go while their parent window still exists; destroying the parent first
        // would take their windows away beneath them.
        children.clear();
        dialog.DestroyWindow();
    }

    void Child(int id, const CRect& r)
    {
        auto child = std::make_unique<CWnd>();
        ASSERT_TRUE(child->Create(u"Static", u"", WS_CHILD | WS_VISIBLE, r, &dialog, static_cast<UINT>(id)));
        children.push_back(std::move(child));
    }
    CRect RectOf(int id)
    {
        CRect r;
        dialog.GetDlgItem(id)->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        return r;
    }

    CWnd dialog;
    std::vector<std::unique_ptr<CWnd>> children;
    CDialogResizeEngine engine;
};

TEST_F(ResizeTest, SingleControlsMoveStretchOrBoth)
{
    Child(1, CRect(10, 10, 60, 30));
    Child(2, CRect(10, 40, 60, 60));
    Child(3, CRect(10, 70, 60, 90));
    Child(4, CRect(10, 100, 60, 120));
    const AfxResizeMap map[] = {{1, kResizeMoveX}, {2, kResizeSizeX}, {3, kResizeSizeX | kResizeMoveX},
                                {4, kResizeSizeY | kResizeMoveY}, {-1, 0}};
    engine.InitResizing(&dialog, map, FALSE, FALSE, 0);
    // The client grows by 100 x 50. Moving shifts both edges (10..60 becomes 110..160), stretching
    // shifts the right edge alone (60 becomes 160), and both flags on one axis give the same
    // result as moving: control 4 goes from 100..120 to 150..170 and keeps its height.
    engine.UpdateLayout(500, 350);
    EXPECT_EQ(RectOf(1), CRect(110, 10, 160, 30));
    EXPECT_EQ(RectOf(2), CRect(10, 40, 160, 60));
    EXPECT_EQ(RectOf(3), CRect(110, 70, 160, 90));
    EXPECT_EQ(RectOf(4), CRect(10, 150, 60, 170));
}

TEST_F(ResizeTest, GroupsShareTheChangeInProportionAndKeepTheirGaps)
{
    // Two 50-pixel buttons moving in a 200-pixel group; two grids side by side stretching.
    Child(1, CRect(0, 0, 50, 20));
    Child(2, CRect(150, 0, 200, 20));
    Child(3, CRect(0, 50, 95, 100));
    Child(4, CRect(105, 50, 200, 100));
    const AfxResizeMap map[] = {{-1, kResizeGroupStart}, {1, kResizeMoveX}, {2, kResizeMoveX}, {-1, kResizeGroupEnd},
                                {-1, kResizeGroupStart}, {3, kResizeSizeX}, {4, kResizeSizeX}, {-1, kResizeGroupEnd},
                                {-1, 0}};
    engine.InitResizing(&dialog, map, FALSE, FALSE, 0);
    // Nine map entries give four records, as the group markers and the terminator make none. The
    // start flag and the member count, here 2 in the upper 16 bits, are kept in the record of the
    // group's first member.
    ASSERT_EQ(engine.Records().size(), 4u);
    EXPECT_EQ(engine.Records()[0].dwResizeFlags, kResizeMoveX | kResizeGroupStart | (2u << 16));
    // Each 200-pixel group gets 100 pixels more. Button 2 starts at 150 of 200, so it moves by 75
    // to 225, while button 1 at 0 stays. The second grid's left edge goes from 105 to 157.5,
    // expected as 158, and the kept 10-pixel gap puts the first grid's right edge at 148.
    engine.UpdateLayout(500, 300);
    EXPECT_EQ(RectOf(1), CRect(0, 0, 50, 20));
    EXPECT_EQ(RectOf(2), CRect(225, 0, 275, 20));
    EXPECT_EQ(RectOf(3), CRect(0, 50, 148, 100));
    EXPECT_EQ(RectOf(4), CRect(158, 50, 300, 100));
}

TEST_F(ResizeTest, MissingControlsAndForeignMarkersAreSkipped)
{
    Child(1, CRect(0, 0, 50, 20));
    Child(2, CRect(150, 0, 200, 20));
    // 77 does not exist, also inside the group; 0x40 is no marker the engine knows.
    const AfxResizeMap map[] = {{77, kResizeMoveX}, {-1, 0x40}, {-1, kResizeGroupStart}, {1, kResizeMoveX},
                                {78, kResizeMoveX}, {2, kResizeMoveX}, {-1, kResizeGroupEnd}, {-1, 0}};
    engine.InitResizing(&dialog, map, FALSE, FALSE, 0);
    // Controls 77 and 78 and the unknown marker leave no record, and the group counts the members
    // it found, 2 and not 3. Control 2 therefore lands on 225, as in a group with no missing
    // member.
    ASSERT_EQ(engine.Records().size(), 2u);
    EXPECT_EQ(engine.Records()[0].dwResizeFlags >> 16, 2u);
    engine.UpdateLayout(500, 300);
    EXPECT_EQ(RectOf(2), CRect(225, 0, 275, 20));
}

TEST_F(ResizeTest, TheRunTimeMapComesFirstAndMapErrorsAreRefused)
{
    Child(1, CRect(10, 10, 60, 30));
    engine.AddToResizeMap(1, kResizeMoveY);
    engine.InitResizing(&dialog, nullptr, FALSE, FALSE, 0);
    ASSERT_EQ(engine.Records().size(), 1u);
    engine.UpdateLayout(400, 340);
    EXPECT_EQ(RectOf(1), CRect(10, 50, 60, 70));

    CDialogResizeEngine unbalanced;
    const AfxResizeMap endWithoutStart[] = {{1, kResizeMoveX}, {-1, kResizeGroupEnd}, {-1, 0}};
    EXPECT_TRUE(tv::test::ThrowsFramework<CInvalidArgException>([&] { unbalanced.InitResizing(&dialog, endWithoutStart, FALSE, FALSE, 0); }));
    // A missing control is normally skipped, but here 99 was the group's one member, and a group
    // left empty is refused.
    const AfxResizeMap emptyGroup[] = {{-1, kResizeGroupStart}, {99, kResizeMoveX}, {-1, kResizeGroupEnd}, {-1, 0}};
    EXPECT_TRUE(tv::test::ThrowsFramework<CInvalidArgException>([&] { unbalanced.InitResizing(&dialog, emptyGroup, FALSE, FALSE, 0); }));
}

TEST_F(ResizeTest, MinimisingLaysNothingOutAndRestoringPutsControlsBack)
{
    Child(1, CRect(10, 10, 60, 30));
    const AfxResizeMap map[] = {{1, kResizeSizeX | kResizeSizeY}, {-1, 0}};
    engine.InitResizing(&dialog, map, FALSE, TRUE, 0);
    CRect window;
    dialog.GetWindowRect(&window);
    EXPECT_EQ(engine.MinimumTrackSize().cx, window.Width()); // the window's size, frame included
    engine.OnSize(SIZE_RESTORED, 450, 320);
    const CRect before = RectOf(1);
    // A minimised window reports 0 x 0. Laid out for that size, the control would shrink by 400 x
    // 300, so the message has to leave it alone.
    engine.OnSize(SIZE_MINIMIZED, 0, 0);
    EXPECT_EQ(RectOf(1), before);
    engine.OnSize(SIZE_RESTORED, 450, 320);
    EXPECT_EQ(RectOf(1), CRect(10, 10, 110, 50));
    MINMAXINFO info{};
    engine.OnGetMinMaxInfo(&info);
    EXPECT_EQ(info.ptMinTrackSize.x, window.Width());
}

TEST_F(ResizeTest, AGripIsMadeOnlyWhereThereIsNoStatusBar)
{
    // With no map at all, the grip's own record is the one record expected.
    engine.InitResizing(&dialog, nullptr, TRUE, FALSE, 0);
    ASSERT_TRUE(engine.HasGrip());
    ASSERT_EQ(engine.Records().size(), 1u);
    EXPECT_EQ(engine.Records()[0].dwResizeFlags, 0x401Cu);

    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, u"", u"bar", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CWnd statusBar;
    ASSERT_TRUE(statusBar.Create(u"Static", u"", WS_CHILD | WS_VISIBLE, CRect(0, 180, 300, 200), &other, kResizeGripId));
    CDialogResizeEngine withBar;
    withBar.InitResizing(&other, nullptr, TRUE, FALSE, 0);
    EXPECT_FALSE(withBar.HasGrip());
    EXPECT_TRUE(withBar.Records().empty());
    other.DestroyWindow();
}

} // namespace
