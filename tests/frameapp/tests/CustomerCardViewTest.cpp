// The customer card view of the frame application on both back-ends: pages filled on their first
// show, all pages saved in one transaction, a failing page that stops the save and shows itself,
// the tab rights of the user's group and the rules of tab selection; on the grouped card, the
// nested pages of a tab page (filled on first show, saved with the card, shown through both
// sheets when they fail, denied by the card's tab rights) and a list page.
#include "tests/frameapp/CustomerCardView.h"

#include "tests/frameapp/CustomerCard.h"
#include "tests/frameapp/FormRegistry.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/FrameworkExceptions.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"

#include <gtest/gtest.h>

using frameapp::CCustomerCardView;
using frameapp::CCustomerGroupedView;

namespace {

// Drives a card opened modelessly on customer Κ10, for whom SetUp stores a master row and a note
// but no phone. Tests move between pages with SelectTab, type into them, close the card with OnOK
// or OnCancel, and then judge the result by querying the tables, since the card may be gone by
// then. Message boxes take their answers from a queue that must be filled before the call that
// raises them. Rows that deny rights have to be inserted before the card is opened. The user group
// is static state, so it is set before each test and emptied after it.
class CustomerCardViewTest : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_company = CompanyConnection();
        frameapp::CreateTables(m_company);
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Κ10', 'Βασιλείου Α.', 'Χανιά')");
        ExecCompany("INSERT INTO PEL_NOTES (KOD, NOTE) VALUES ('Κ10', 'Πληρώνει τοις μετρητοίς')");
        // The rights tests insert USER_DENY rows, so the rights table is ensured before any card
        // is opened.
        ASSERT_TRUE(tv::frame::CMenuRights::EnsureTable(m_company));
        CTVSession::m_strUserGroup = "ADM";
    }
    void TearDown() override
    {
        // Cards still open were constructed with m_company, so they are closed before that pointer
        // is released and before the base class tears down.
        frameapp::CloseOpenForms();
        CTVSession::m_strUserGroup.Empty();
        m_company = nullptr;
        FrameworkDbTest::TearDown();
    }
    // Returns null when the card does not open, so callers assert the result before using it. The
    // tests never delete a card: it goes through OnOK, OnCancel, the destruction of its frame, or
    // CloseOpenForms in TearDown.
    CCustomerCardView* Open(int mode)
    {
        auto* card = new CCustomerCardView(m_company, "Κ10", mode);
        return card->DoModeless(FALSE) ? card : nullptr;
    }
    // The same customer on the grouped card (a tab page with the phone and note pages, a list
    // page of phones).
    CCustomerGroupedView* OpenGrouped(int mode)
    {
        auto* card = new CCustomerGroupedView(m_company, "Κ10", mode);
        return card->DoModeless(FALSE) ? card : nullptr;
    }
    // The pointer is handed to the registry and not dereferenced here, because tests also ask
    // about cards that have just closed.
    static bool IsOpen(const CWnd* form) { return frameapp::IsRegistered(form); }
    // The SQL literals hold Greek text, hence the conversion from UTF-8. Results come back as
    // text, so counts are compared with strings such as "0".
    QString Query(const char* sql) { return QueryCompany(QString::fromUtf8(sql)); }

    _ConnectionPtr m_company;
};

TEST_P(CustomerCardViewTest, PagesAreFilledOnTheirFirstShow)
{
    CCustomerCardView* card = Open(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    CTVPropertySheet& sheet = card->m_wndPropSheet;
    // The tab order used throughout the plain card's tests is 0 details, 1 phone, 2 note.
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
    // One answer is enough for three changed pages, because the card asks once for the whole save.
    tv::test::MessageBoxAnswers boxes({IDYES});
    CCustomerCardView* card = Open(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
    // Each further page is shown before anything is typed into it, since its controls do not exist
    // until then. The details page needs no such call because the card opens on it.
    ASSERT_TRUE(card->SelectTab(1));
    card->Phone()->Type(IDC_FA_PHONE, "2821012345");
    ASSERT_TRUE(card->SelectTab(2));
    card->Note()->Type(IDC_FA_NOTE, "Με πίστωση 30 ημερών");
    EXPECT_TRUE(card->IsModified()); // the pages' changes reach the card
    card->OnOK();
    EXPECT_FALSE(IsOpen(card));
    EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Ρέθυμνο"));
    // Κ10 had no phone row, so the phone page has to add one, whereas the note page has to change
    // the row that SetUp inserted. Both ways of storing are covered by the same save.
    EXPECT_EQ(Query("SELECT TEL FROM PEL_TEL WHERE KOD = 'Κ10'"), QString("2821012345"));
    EXPECT_EQ(Query("SELECT NOTE FROM PEL_NOTES WHERE KOD = 'Κ10'"), QString("Με πίστωση 30 ημερών"));
}

// Filling a page puts text into its edit controls. That must neither count as saving nor clear the
// changed state that the details page has already passed to the card.
TEST_P(CustomerCardViewTest, ShowingAnotherPageKeepsTheChangesOfTheFirst)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    CCustomerCardView* card = Open(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
    ASSERT_TRUE(card->SelectTab(2)); // first show of the note page fills it
    EXPECT_TRUE(card->IsModified());
    // Cancelling a changed card raises the save question, and Yes stores the changes, so the new
    // city is expected in the table although the card was left by cancel.
    card->OnCancel();
    EXPECT_EQ(boxes.Count(), 1u); // the save question, not a silent close
    EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Ρέθυμνο"));
}

TEST_P(CustomerCardViewTest, FailingPageStopsTheSaveShowsItselfAndStoresNothing)
{
    // The failing tab index both selects which page gets the bad input and is the tab expected to
    // be current after the refused save.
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
        // Made anew for each case: IDYES answers the save question and IDOK dismisses the page's
        // error message, which is why the message is looked up at index 1.
        tv::test::MessageBoxAnswers boxes({IDYES, IDOK});
        CCustomerCardView* card = Open(TV_MODE_MODIFY);
        ASSERT_NE(card, nullptr);
        card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
        ASSERT_TRUE(card->SelectTab(1));
        card->Phone()->Type(IDC_FA_PHONE, c.failingTab == 1 ? "28210-abc" : "2821012345");
        // Leaves the note page current, so that the sheet has to move in both cases: from 2 to 1
        // for the bad phone, from 2 to 0 for the empty name.
        ASSERT_TRUE(card->SelectTab(2));
        if (c.failingTab == 0)
            card->Details()->Type(IDC_FA_NAME, "");
        card->OnOK();
        ASSERT_TRUE(IsOpen(card));
        EXPECT_EQ(card->m_wndPropSheet.GetCurSel(), c.failingTab);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Shown()[1].text, CString(c.message));
        // The city is valid in both cases. With the bad phone, the details page comes earlier in
        // the tab order, so finding the old city shows that its change was not kept on its own.
        // With the empty name, the valid phone must be missing too.
        EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Χανιά"));
        EXPECT_EQ(Query("SELECT COUNT(*) FROM PEL_TEL WHERE KOD = 'Κ10'"), QString("0"));
        // The card is still modified and both answers are used up, so the frame is destroyed
        // directly instead of going through OnCancel, which would ask again. The next case then
        // opens a fresh card.
        card->GetParentFrame()->DestroyWindow();
    }
}

TEST_P(CustomerCardViewTest, TabRightsOfTheGroupRemovePagesOrTheOpenCommand)
{
    // The placeholders are the user group, the card's identifier and the denied object, which may
    // be a page or a command.
    const QString insert("INSERT INTO USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('%1', '34', '%2', '%3')");
    ExecCompany(insert.arg("ADM").arg(IDD_FRAMEAPP_CARD_VIEW).arg(ID_FA_PAGE_PHONE));
    ExecCompany(insert.arg("ADM").arg(IDD_FRAMEAPP_CARD_VIEW).arg(60673));
    // This row belongs to another group and must have no effect on ADM, so the note page is
    // expected to stay.
    ExecCompany(insert.arg("ΑΛΛΗ").arg(IDD_FRAMEAPP_CARD_VIEW).arg(ID_FA_PAGE_NOTE));
    CCustomerCardView* card = Open(TV_MODE_VIEW);
    ASSERT_NE(card, nullptr);
    CTVPropertySheet& sheet = card->m_wndPropSheet;
    // Three pages less the denied phone page leave two. The note page moves from index 2 to index
    // 1, so the checks below identify pages by ID and not by position.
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

    // The current tab is 0 here. With tab 1 disabled, selecting it directly fails, and moving to
    // the next tab goes from 0 straight to 2.
    sheet.EnableTab(1, FALSE);
    EXPECT_FALSE(sheet.SelectTab(1, TRUE));
    EXPECT_TRUE(sheet.SelectNextTab(TRUE, TRUE)); // skips the disabled tab
    EXPECT_EQ(sheet.GetCurSel(), 2);
    EXPECT_TRUE(sheet.SelectTabByName("στοιχεία"));
    EXPECT_EQ(sheet.GetCurSel(), 0);
    // Tabs 0 and 2 are enabled and the answer is 2, so FALSE searches from the last tab backwards.
    EXPECT_EQ(sheet.GetFirstEnabled(FALSE), 2);

    // The next-tab command from a page reaches the view through the page's redirection.
    card->Details()->SendMessage(WM_COMMAND, ID_TARVO_NEXTTAB, 0);
    EXPECT_EQ(sheet.GetCurSel(), 2);

    sheet.EnableTab(0, FALSE);
    // Wrapping from tab 2 finds 0 and 1 disabled and comes back to where it started. That counts
    // as no move, so the call returns false and the selection stays.
    EXPECT_FALSE(sheet.SelectNextTab(TRUE, TRUE)); // only one enabled tab is left
    EXPECT_EQ(sheet.GetCurSel(), 2);
    // Valid indexes are 0 to 2. One past the end and one below zero are both rejected by an
    // exception, for setting the state as well as for reading it.
    EXPECT_TRUE(tv::test::ThrowsFramework<CInvalidArgException>([&] { sheet.EnableTab(3, TRUE); }));
    EXPECT_TRUE(tv::test::ThrowsFramework<CInvalidArgException>([&] { sheet.IsTabEnabled(-1); }));

    sheet.DeleteAllTabs();
    EXPECT_EQ(sheet.GetItemCount(), 0);
    // The enabled flags are kept in an array beside the tabs, so they must be emptied together
    // with them.
    EXPECT_TRUE(sheet.m_arrEnabled.empty());
}

// ---- the grouped card: nested pages and a list page ----------------------------------------------------

TEST_P(CustomerCardViewTest, NestedPagesAreMadeAndFilledWhenTheirTabIsShown)
{
    CCustomerGroupedView* card = OpenGrouped(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->m_wndPropSheet.GetItemCount(), 3);
    // The page object can be reached before its tab is shown; only its window and its nested sheet
    // are created later.
    frameapp::CContactPage* contact = card->Contact();
    EXPECT_FALSE(contact->m_wndPropSheet.GetSafeHwnd()); // made on the tab page's first show
    ASSERT_TRUE(card->SelectTab(1));
    ASSERT_TRUE(contact->m_wndPropSheet.GetSafeHwnd());
    ASSERT_EQ(contact->m_wndPropSheet.GetItemCount(), 2);
    // A nested page has two owners: the tab page that holds its sheet, and the card itself, from
    // which it takes its mode.
    EXPECT_EQ(contact->Phone()->m_pOwnerTabPage, contact);
    EXPECT_EQ(contact->Phone()->m_pOwnerFormView, card);
    EXPECT_EQ(contact->Phone()->GetDlgMode_(), TV_MODE_MODIFY);
    ASSERT_TRUE(contact->SelectTab(1));
    EXPECT_EQ(contact->Note()->GetEditText(IDC_FA_NOTE), CString("Πληρώνει τοις μετρητοίς"));
    // Choosing a nested tab must leave the outer selection where it was.
    EXPECT_EQ(card->m_wndPropSheet.GetCurSel(), 1);
    // The nested sheet follows the tab page's size.
    CRect page;
    CRect sheet;
    contact->GetClientRect(&page);
    contact->m_wndPropSheet.GetWindowRect(&sheet);
    // Half the width is a loose bound that leaves room for margins but fails if the sheet keeps a
    // small initial size.
    EXPECT_GT(sheet.Width(), page.Width() / 2);
}

TEST_P(CustomerCardViewTest, NestedPagesAreSavedWithTheCard)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    CCustomerGroupedView* card = OpenGrouped(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
    // The card still shows tab 0 and nothing has opened the contact tab, so this call on the page
    // must itself make the nested phone page ready for typing.
    ASSERT_TRUE(card->Contact()->SelectTab(0));
    card->Contact()->Phone()->Type(IDC_FA_PHONE, "2821033333");
    EXPECT_TRUE(card->IsModified());
    card->OnOK();
    EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Ρέθυμνο"));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM PEL_TEL WHERE KOD = 'Κ10' AND TEL = '2821033333'"), QString("1"));
}

TEST_P(CustomerCardViewTest, FailingNestedPageShowsItselfThroughBothSheets)
{
    tv::test::MessageBoxAnswers boxes({IDYES, IDOK});
    CCustomerGroupedView* card = OpenGrouped(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    card->Details()->Type(IDC_FA_CITY, "Ρέθυμνο");
    ASSERT_TRUE(card->Contact()->SelectTab(0));
    card->Contact()->Phone()->Type(IDC_FA_PHONE, "28210-αβγ");
    // Both sheets are moved off the failing page, the nested one to tab 1 and then the outer one
    // to tab 0. After the save they must stand at 0 and 1, which needs a switch in each.
    ASSERT_TRUE(card->Contact()->SelectTab(1));
    ASSERT_TRUE(card->SelectTab(0));
    card->OnOK();
    ASSERT_TRUE(frameapp::IsRegistered(card));
    EXPECT_EQ(card->m_wndPropSheet.GetCurSel(), 1);
    EXPECT_EQ(card->Contact()->m_wndPropSheet.GetCurSel(), 0);
    EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Κ10'"), QString("Χανιά"));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM PEL_TEL WHERE KOD = 'Κ10'"), QString("0"));
}

TEST_P(CustomerCardViewTest, CardsTabRightsReachTheNestedSheet)
{
    const QString insert("INSERT INTO USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('ADM', '34', '%1', '%2')");
    // The denial names the card's identifier, not the contact page's, although the phone page sits
    // one level deeper here. One of the two nested pages must disappear.
    ExecCompany(insert.arg(IDD_FRAMEAPP_CARD_VIEW).arg(ID_FA_PAGE_PHONE));
    CCustomerGroupedView* card = OpenGrouped(TV_MODE_VIEW);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->SelectTab(1));
    CTVPropertySheet& nested = card->Contact()->m_wndPropSheet;
    ASSERT_EQ(nested.GetItemCount(), 1);
    EXPECT_EQ(nested.GetTabPageID(0), static_cast<UINT>(ID_FA_PAGE_NOTE));
}

TEST_P(CustomerCardViewTest, ListPageShowsItsRowsAndSwitchesCommandsNotTheWindow)
{
    // Three phones are stored, two of them for Κ10. A grid count of 2 therefore shows that the
    // list is limited to the card's customer.
    ExecCompany("INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Κ10', '2821011111'), ('Κ10', '6971111111'), "
                "('Κ11', '2821022222')");
    CCustomerGroupedView* card = OpenGrouped(TV_MODE_MODIFY);
    ASSERT_NE(card, nullptr);
    frameapp::CPhonesPage* phones = card->Phones();
    ASSERT_TRUE(card->SelectTab(2));
    ASSERT_TRUE(phones->GetSafeHwnd());
    EXPECT_EQ(phones->m_wndGrid.GetItemCount(), 2);
    EXPECT_TRUE(phones->m_bInitialised);
    EXPECT_FALSE(phones->m_bPick) << "the page chooses nothing once its grid is set up";
    EXPECT_TRUE(phones->Commands().IsDisabled(ID_TARVO_VIEW));
    EXPECT_FALSE(phones->TakesPartInSave());
    phones->EnableWindow(FALSE);
    // Disabling a list page leaves its window enabled and instead disables the commands that
    // change rows. Enabling it again gives those commands back.
    EXPECT_TRUE(phones->IsWindowEnabled());
    for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL})
        EXPECT_TRUE(phones->Commands().IsDisabled(command)) << command;
    phones->EnableWindow(TRUE);
    EXPECT_FALSE(phones->Commands().IsDisabled(ID_TARVO_NEW));
}

TEST_P(CustomerCardViewTest, ANewRecordGetsNoListPage)
{
    CCustomerGroupedView* card = OpenGrouped(TV_MODE_NEW);
    ASSERT_NE(card, nullptr);
    // In modify mode this card has three tabs; for a new record the phone list is left out, which
    // leaves two.
    EXPECT_EQ(card->m_wndPropSheet.GetItemCount(), 2);
}

TV_INSTANTIATE_BACKENDS(CustomerCardViewTest);

} // namespace
