// Commands of a property view's frame go first to the active page of the active page's own
// sheet, then to the active page: each refuses what its disabled list holds and takes what its
// routing accepts; anything else is left to the view.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/cards/TVPropertySheet.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A page whose routing accepts the commands in `handled`.
class RoutedPage : public CTVPropertyPageCommon {
public:
    explicit RoutedPage(UINT templateId, std::set<UINT> handled) : CTVPropertyPageCommon(templateId), m_handled(std::move(handled)) {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (m_handled.count(id))
            return TRUE;
        return CTVPropertyPageCommon::OnCmdMsg(id, code, extra, info);
    }

private:
    std::set<UINT> m_handled;
};

// A page that holds a sheet of its own, as CTVPropertyPageTab does.
class HostPage : public RoutedPage, public CTVPropertyTabCommon {
public:
    HostPage(std::set<UINT> handled) : RoutedPage(7101, std::move(handled)), CTVPropertyTabCommon(this, 0) {}
};

class PageRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/PageRoutingTest.rc", &error))
            << error.toStdString();
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"Καρτέλα", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
        m_view.m_wndPropSheet.AddPage(&m_outer);
        ASSERT_TRUE(m_view.m_wndPropSheet.Create(&m_host));
        ASSERT_TRUE(m_view.m_wndPropSheet.SetActivePage(0));
        m_outer.m_wndPropSheet.AddPage(&m_inner);
        ASSERT_TRUE(m_outer.m_wndPropSheet.Create(&m_outer));
        ASSERT_TRUE(m_outer.m_wndPropSheet.SetActivePage(0));
    }
    void TearDown() override
    {
        m_outer.m_wndPropSheet.DestroyWindow();
        m_view.m_wndPropSheet.DestroyWindow();
        m_host.DestroyWindow();
    }
    int Route(UINT id) { return static_cast<IFrameView&>(m_view).PageCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    CWnd m_host;
    CTVPropertyView m_view;
    HostPage m_outer{{200, 300}};
    RoutedPage m_inner{7102, {100, 400}};
};

TEST_F(PageRouting, InnerPageFirstThenTheActivePage)
{
    m_inner.Commands().Disable(300);
    m_outer.Commands().Disable(400);
    m_outer.Commands().Disable(100);
    const std::pair<UINT, int> cases[] = {
        {100, 1},  // the inner page takes it before the outer page could refuse it
        {200, 1},  // only the outer page takes it
        {300, 0},  // refused by the inner page although the outer page would take it
        {400, 1},  // taken by the inner page before the outer page's refusal
        {500, -1}, // nobody's: left to the view
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(Route(id), expected) << id;

    // without the inner sheet the outer page decides alone
    m_outer.m_wndPropSheet.DestroyWindow();
    EXPECT_EQ(Route(100), 0);
    EXPECT_EQ(Route(400), 0);
    EXPECT_EQ(Route(200), 1);
}

TEST_F(PageRouting, AViewWithoutLibraryPagesLeavesEveryCommand)
{
    m_view.m_wndPropSheet.DestroyWindow();
    EXPECT_EQ(Route(200), -1);
}

} // namespace
