// The customer card view of the frame application on both back-ends: pages filled on their first
// show, all pages saved in one transaction, a failing page that stops the save and shows itself,
// the tab rights of the user's group and the rules of tab selection.
#include "tests/frameapp/CustomerCardView.h"

#include "tests/frameapp/CustomerCard.h"
#include "tests/frameapp/FormRegistry.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"

#include <gtest/gtest.h>

using frameapp::CCustomerCardView;

namespace {

class CustomerCardViewTest : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_company = CompanyConnection();
        frameapp::CreateTables(m_company);
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Κ10', 'Βασιλείου Α.', 'Χανιά')");
        ExecCompany("INSERT INTO PEL_NOTES (KOD, NOTE) VALUES ('Κ10', 'Πληρώνει τοις μετρητοίς')");
        ASSERT_TRUE(tv::frame::CMenuRights::EnsureTable(m_company));
        CTVSession::m_strUserGroup = "ADM";
    }
    void TearDown() override
    {
        frameapp::CloseOpenForms();
        CTVSession::m_strUserGroup.Empty();
        m_company = nullptr;
        FrameworkDbTest::TearDown();
    }
    CCustomerCardView* Open(int mode)
    {
        auto* card = new CCustomerCardView(m_company, "Κ10", mode);
        return card->DoModeless(FALSE) ? card : nullptr;
    }
    static bool IsOpen(const CWnd* form) { return frameapp::IsRegistered(form); }
    QString Query(const char* sql) { return QueryCompany(QString::fromUtf8(sql)); }

    _ConnectionPtr m_company;
};

TEST_P(CustomerCardViewTest, PagesAreFilledOnTheirFirstShow)
{
    CCustomerCardView* card = Open(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    CTVPropertySheet& sheet = card->m_wndPropSheet;
    ASSERT_EQ(sheet.GetItemCount(), 3);
    EXPECT_EQ(sheet.GetCurSel(), 0);
    EXPECT_EQ(card->Details()->GetEditText(IDC_FA_NAME), CString("Βασιλείου Α."));
    EXPECT_FALSE(card->Note()->GetSafeHwnd()); // made when first shown
    ASSERT_TRUE(card->SelectTab(2));
    EXPECT_EQ(card->Note()->GetEditText(IDC_FA_NOTE), CString("Πληρώνει τοις μετρητοίς"));
    EXPECT_EQ(sheet.GetSelectedTabName(), CString("Σημείωση"));
    // Pages of a card in delete mode open for viewing.
    EXPECT_EQ(card->Details()->GetDlgMode_(), TV_MODE_MODIFY);
}

TEST_P(CustomerCardViewTest, AllPagesAreSavedTogetherAfterTheQuestion)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    CCustomerCardView* card = Open(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
    ASSERT_TRUE(card->SelectTab(1));
    card->Phone()->Type(IDC_FA_PHONE, "2821012345");
    ASSERT_TRUE(card->SelectTab(2));
    card->Note()->Type(IDC_FA_NOTE, "Με πίστωση 30 ημερών");
    EXPECT_TRUE(card->IsModified()); // the pages' changes reach the card
    card->OnOK();
    EXPECT_FALSE(IsOpen(card));
    EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Ρέθυμνο"));
    EXPECT_EQ(Query("SELECT TEL FROM PEL_TEL WHERE KOD = 'Κ10'"), QString("2821012345"));
    EXPECT_EQ(Query("SELECT NOTE FROM PEL_NOTES WHERE KOD = 'Κ10'"), QString("Με πίστωση 30 ημερών"));
}

TEST_P(CustomerCardViewTest, ShowingAnotherPageKeepsTheChangesOfTheFirst)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    CCustomerCardView* card = Open(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
    ASSERT_TRUE(card->SelectTab(2)); // first show of the note page fills it
    EXPECT_TRUE(card->IsModified());
    card->OnCancel();
    EXPECT_EQ(boxes.Count(), 1u); // the save question, not a silent close
    EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Ρέθυμνο"));
}

TEST_P(CustomerCardViewTest, FailingPageStopsTheSaveShowsItselfAndStoresNothing)
{
    struct Case {
        const char* name;
        int failingTab;
        const char* message;
    };
    const Case cases[] = {
        {"phone with letters", 1, "Το τηλέφωνο δέχεται μόνο ψηφία."},
        {"empty name", 0, "Η επωνυμία δεν μπορεί να είναι κενή."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tv::test::MessageBoxAnswers boxes({IDYES, IDOK});
        CCustomerCardView* card = Open(TV_MODE_MODIFY);
        ASSERT_NE(card, nullptr);
        card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
        ASSERT_TRUE(card->SelectTab(1));
        card->Phone()->Type(IDC_FA_PHONE, c.failingTab == 1 ? "28210-abc" : "2821012345");
        ASSERT_TRUE(card->SelectTab(2));
        if (c.failingTab == 0)
            card->Details()->Type(IDC_FA_NAME, "");
        card->OnOK();
        ASSERT_TRUE(IsOpen(card));
        EXPECT_EQ(card->m_wndPropSheet.GetCurSel(), c.failingTab);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Shown()[1].text, CString(c.message));
        EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Χανιά"));
        EXPECT_EQ(Query("SELECT COUNT(*) FROM PEL_TEL WHERE KOD = 'Κ10'"), QString("0"));
        card->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(CustomerCardViewTest, TabRightsOfTheGroupRemovePagesOrTheOpenCommand)
{
    const QString insert("INSERT INTO USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('%1', '34', '%2', '%3')");
    ExecCompany(insert.arg("ADM").arg(IDD_FRAMEAPP_CARD_VIEW).arg(ID_FA_PAGE_PHONE));
    ExecCompany(insert.arg("ADM").arg(IDD_FRAMEAPP_CARD_VIEW).arg(60673));
    ExecCompany(insert.arg("ΑΛΛΗ").arg(IDD_FRAMEAPP_CARD_VIEW).arg(ID_FA_PAGE_NOTE));
    CCustomerCardView* card = Open(TV_MODE_VIEW);
    ASSERT_NE(card, nullptr);
    CTVPropertySheet& sheet = card->m_wndPropSheet;
    ASSERT_EQ(sheet.GetItemCount(), 2);
    EXPECT_EQ(sheet.GetTabPageID(0), static_cast<UINT>(ID_FA_PAGE_MAIN));
    EXPECT_TRUE(card->SelectTab(1));
    EXPECT_EQ(sheet.GetTabPageID(1), static_cast<UINT>(ID_FA_PAGE_NOTE));
    EXPECT_TRUE(card->Commands().IsDisabled(60673));
}

TEST_P(CustomerCardViewTest, TabSelectionFollowsTheEnabledTabs)
{
    CCustomerCardView* card = Open(TV_MODE_VIEW);
    ASSERT_NE(card, nullptr);
    CTVPropertySheet& sheet = card->m_wndPropSheet;
    ASSERT_TRUE(sheet.SelectTab(2, TRUE));
    EXPECT_FALSE(sheet.SelectNextTab(TRUE, FALSE)); // past the end without wrap
    EXPECT_EQ(sheet.GetCurSel(), 2);
    EXPECT_TRUE(sheet.SelectNextTab(TRUE, TRUE));
    EXPECT_EQ(sheet.GetCurSel(), 0);

    sheet.EnableTab(1, FALSE);
    EXPECT_FALSE(sheet.SelectTab(1, TRUE));
    EXPECT_TRUE(sheet.SelectNextTab(TRUE, TRUE)); // skips the disabled tab
    EXPECT_EQ(sheet.GetCurSel(), 2);
    EXPECT_TRUE(sheet.SelectTabByName("στοιχεία"));
    EXPECT_EQ(sheet.GetCurSel(), 0);
    EXPECT_EQ(sheet.GetFirstEnabled(FALSE), 2);

    // The next-tab command from a page reaches the view through the page's redirection.
    card->Details()->SendMessage(WM_COMMAND, ID_TARVO_NEXTTAB, 0);
    EXPECT_EQ(sheet.GetCurSel(), 2);

    sheet.EnableTab(0, FALSE);
    EXPECT_FALSE(sheet.SelectNextTab(TRUE, TRUE)); // only one enabled tab is left
    EXPECT_EQ(sheet.GetCurSel(), 2);
    EXPECT_THROW(sheet.EnableTab(3, TRUE), CInvalidArgException*);
    EXPECT_THROW(sheet.IsTabEnabled(-1), CInvalidArgException*);

    sheet.DeleteAllTabs();
    EXPECT_EQ(sheet.GetItemCount(), 0);
    EXPECT_TRUE(sheet.m_arrEnabled.empty());
}

TV_INSTANTIATE_BACKENDS(CustomerCardViewTest);

} // namespace
