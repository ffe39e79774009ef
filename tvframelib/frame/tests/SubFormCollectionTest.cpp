// Sub-forms: one shown at a time, placement in the host area, refused indexes.
#include "tvframelib/frame/SubFormCollection.h"

#include "tests/support/GuiHelpers.h"
#include "tvframelib/frame/ADODialog.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kSubForm = 7003;

class SubFormCollectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(tv::test::LoadResourceScript(qEnvironmentVariable("TV_TEST_DATA") + "/FrameTest.rc", &error))
            << error.toStdString();
    }
    void SetUp() override
    {
        m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 600, 400, nullptr, nullptr);
    }

    bool Visible(CSubFormCollection& forms, int index) { return forms.GetForm(index)->IsWindowVisible() != FALSE; }

    CWnd m_host;
};

} // namespace

TEST_F(SubFormCollectionTest, ShowsOneFormAtATime)
{
    CSubFormCollection forms;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(forms.CreateSubForm(kSubForm, &m_host));
    EXPECT_TRUE(forms.ShowSubForm(-1));
    EXPECT_EQ(forms.GetActive(), 0);
    EXPECT_TRUE(Visible(forms, 0));

    EXPECT_TRUE(forms.ShowSubForm(1));
    EXPECT_TRUE(forms.ShowSubForm(0));
    EXPECT_FALSE(Visible(forms, 1));
    EXPECT_TRUE(Visible(forms, 0));
    EXPECT_TRUE(forms.ShowSubForm(0));
    EXPECT_TRUE(Visible(forms, 0));
    EXPECT_TRUE(forms.ShowSubForm(-1));
    EXPECT_EQ(forms.GetActive(), 0);
}

TEST_F(SubFormCollectionTest, RefusesBadIndexesAndFormsWithoutWindow)
{
    CSubFormCollection empty;
    EXPECT_FALSE(empty.ShowSubForm(-1));
    CSubFormCollection forms;
    ASSERT_TRUE(forms.CreateSubForm(kSubForm, &m_host));
    ASSERT_TRUE(forms.CreateSubForm(9999, &m_host)); // no such template: a form without window
    for (int index : {-2, 2, 7}) {
        EXPECT_FALSE(forms.ShowSubForm(index)) << index;
        EXPECT_FALSE(forms.SetActive(index)) << index;
    }
    EXPECT_FALSE(forms.ShowSubForm(1));
    EXPECT_TRUE(forms.SetActive(-1));
}

TEST_F(SubFormCollectionTest, ShownFormTakesTheCollectionsConnection)
{
    CSubFormCollection forms;
    ASSERT_TRUE(forms.CreateSubForm(kSubForm, &m_host));
    forms.m_pConnection.CreateInstance();
    EXPECT_TRUE(forms.ShowSubForm(0));
    EXPECT_TRUE(forms.GetForm(0)->m_pConnection == forms.m_pConnection);
}

TEST_F(SubFormCollectionTest, PlacesFormsAtTheCornerOrInTheCentreOfTheArea)
{
    CRect client;
    m_host.GetClientRect(&client);
    m_host.ClientToScreen(&client);
    CSubFormCollection forms;
    const CRect area(client.left + 10, client.top + 20, client.left + 410, client.top + 320);
    forms.SetRelPos(area);
    ASSERT_TRUE(forms.CreateSubForm(kSubForm, &m_host));
    forms.SetCenterPos(area);
    ASSERT_TRUE(forms.CreateSubForm(kSubForm, &m_host));

    CRect corner;
    forms.GetForm(0)->GetWindowRect(&corner);
    EXPECT_EQ(corner.TopLeft(), area.TopLeft());
    CRect centred;
    forms.GetForm(1)->GetWindowRect(&centred);
    EXPECT_EQ(centred.left - area.left, (400 - centred.Width()) / 2);
    EXPECT_EQ(centred.top - area.top, (300 - centred.Height()) / 2);
}
