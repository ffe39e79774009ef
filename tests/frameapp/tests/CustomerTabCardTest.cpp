// The customer tab card of the frame application on both back-ends: its pages saved in one
// transaction, a failing page that stops the save and shows itself, the pages of a card in
// delete mode, the tab rights and the tab keys, and a list page beside the record pages.
#include "tests/frameapp/CustomerTabCard.h"

#include "tests/frameapp/CustomerCard.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/MenuRights.h"
#include "tvframelib/cards/TabPageGrd.h"

#include <gtest/gtest.h>

using frameapp::CCustomerTabCard;

namespace {

// Seeds one customer, 'Τ7', and signs the session in to group ADM, whose denials decide which tabs
// the card offers. Run opens the card on that customer and hands it to a script while DoModal is
// still running: expectations inside the script see the live windows, those after Run see what
// reached the database.
class CustomerTabCardTest : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it is
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_company = CompanyConnection();
        frameapp::CreateTables(m_company);
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Τ7', 'Γεωργίου Ε.', 'Κοζάνη')");
        ASSERT_TRUE(tv::frame::CMenuRights::EnsureTable(m_company));
        // The group is static session state and outlives the fixture, which is why TearDown
        // empties it.
        CTVSession::m_strUserGroup = "ADM";
    }
    void TearDown() override
    {
        CTVSession::m_strUserGroup.Empty();
        m_company = nullptr;
        FrameworkDbTest::TearDown();
    }
    // Runs the card modally with `script`; the dialog's result.
    INT_PTR Run(int mode, const std::function<void(CCustomerTabCard*)>& script)
    {
        // The script has to be in place before DoModal, which does not return until the dialog
        // ends.
        tv::test::ModalScript modal([&](CDialog* dialog) {
            auto* card = dynamic_cast<CCustomerTabCard*>(dialog);
            ASSERT_NE(card, nullptr);
            script(card);
        });
        CCustomerTabCard card(m_company, "Τ7", mode);
        const INT_PTR result = card.DoModal();
        // Expectations in a script that never ran would pass unnoticed, so the number of runs is
        // checked too.
        EXPECT_EQ(modal.Runs(), 1);
        return result;
    }
    QString Query(const char* sql) { return QueryCompany(QString::fromUtf8(sql)); }

    _ConnectionPtr m_company;
};

TEST_P(CustomerTabCardTest, PagesAreSavedTogetherAfterTheQuestion)
{
    // One answer for two changed pages: the count of 1 below shows that the question is asked once
    // for the card and not once per page.
    tv::test::MessageBoxAnswers boxes({IDYES});
    Run(TV_MODE_MODIFY, [](CCustomerTabCard* card) {
        ASSERT_EQ(card->m_wndTabCtrl.GetItemCount(), 2);
        EXPECT_EQ(card->Details()->GetEditText(IDC_FA_NAME), CString("Γεωργίου Ε."));
        card->Details()->Type(IDC_FA_CITY, "Πτολεμαΐδα");
        ASSERT_TRUE(card->SelectTab(1));
        card->Phone()->Type(IDC_FA_PHONE, "2461012345");
        // The script makes no EndDialog call here; closing the card is left to the successful
        // save.
        card->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Τ7'"), QString("Πτολεμαΐδα"));
    // SetUp stores no phone, so this row can come only from the phone page.
    EXPECT_EQ(Query("SELECT TEL FROM PEL_TEL WHERE KOD = 'Τ7'"), QString("2461012345"));
}

TEST_P(CustomerTabCardTest, FailingPageStopsTheSaveAndShowsItself)
{
    // Yes answers the save question and OK closes the page's error message.
    tv::test::MessageBoxAnswers boxes({IDYES, IDOK});
    Run(TV_MODE_MODIFY, [&](CCustomerTabCard* card) {
        card->Details()->Type(IDC_FA_CITY, "Πτολεμαΐδα");
        ASSERT_TRUE(card->SelectTab(1));
        card->Phone()->Type(IDC_FA_PHONE, "24610-ΑΒΓ");
        // Going back to the first tab makes the later check meaningful: tab 1 can be current again
        // only because the failed save selected it.
        ASSERT_TRUE(card->SelectTab(0));
        card->OnOK();
        EXPECT_TRUE(card->GetSafeHwnd() && card->IsWindowVisible());
        EXPECT_EQ(card->GetCurSelOfTab(), 1);
        // Fatal, because the next line reads the second box by index.
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Shown()[1].text, CString("Το τηλέφωνο δέχεται μόνο ψηφία."));
        // The new city is valid, yet it must not be stored when the phone page fails. The old
        // value is read while the card is still open.
        EXPECT_EQ(Query("SELECT POLI FROM PELATES WHERE KOD = 'Τ7'"), QString("Κοζάνη"));
        // A refused save leaves the card open, so the script has to end it.
        card->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(Query("SELECT COUNT(*) FROM PEL_TEL"), QString("0"));
}

TEST_P(CustomerTabCardTest, PagesOfACardInDeleteModeOpenForViewing)
{
    Run(TV_MODE_DELETE, [](CCustomerTabCard* card) {
        EXPECT_EQ(card->Details()->m_nDlgMode, TV_MODE_VIEW);
        EXPECT_EQ(card->Phone()->m_nDlgMode, TV_MODE_VIEW);
        card->EndDialog(IDCANCEL);
    });
}

TEST_P(CustomerTabCardTest, DeniedPageGetsNoTabAndOneEnabledTabDoesNotMove)
{
    const QString insert("INSERT INTO USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('ADM', '34', '%1', '%2')");
    // A denial names the group, the card's dialog id as MENUID and the page id as ObjCode. It is
    // stored before the card opens, because the tabs are counted on the freshly opened card.
    ExecCompany(insert.arg(IDD_FRAMEAPP_TAB_CARD).arg(ID_FA_PAGE_PHONE));
    Run(TV_MODE_VIEW, [](CCustomerTabCard* card) {
        EXPECT_EQ(card->m_wndTabCtrl.GetItemCount(), 1);
        // With a single tab the move reports FALSE instead of wrapping round to the same page; the
        // key command below must likewise leave index 0 selected.
        EXPECT_FALSE(card->SelectNextTab(TRUE, TRUE));
        card->SendMessage(WM_COMMAND, ID_TARVO_NEXTTAB, 0);
        EXPECT_EQ(card->GetCurSelOfTab(), 0);
        card->EndDialog(IDCANCEL);
    });
}

TEST_P(CustomerTabCardTest, WideningTheCardWidensEveryPage)
{
    Run(TV_MODE_VIEW, [](CCustomerTabCard* card) {
        ASSERT_TRUE(card->SelectTab(1));
        CRect before;
        card->Phone()->GetWindowRect(&before);
        CRect tabs;
        card->m_wndTabCtrl.GetWindowRect(&tabs);
        // Only the width and height are used afterwards, and converting to client coordinates does
        // not change them.
        card->m_wndTabCtrl.ScreenToClient(&tabs);
        // The dialog's layout grows the tab control; the pages follow by the same amount.
        card->m_wndTabCtrl.SetWindowPos(nullptr, 0, 0, tabs.Width() + 40, tabs.Height() + 30,
                                        SWP_NOMOVE | SWP_NOZORDER);
        // The card itself was not resized, so the message is sent by hand. Its sizes are zero, so
        // the page's new width has to come from the tab control.
        card->SendMessage(WM_SIZE, 0, 0);
        CRect after;
        card->Phone()->GetWindowRect(&after);
        EXPECT_EQ(after.Width(), before.Width() + 40);
        // The control grew by 40 by 30, but the page takes over just the 40 in width; its height
        // stays as it was.
        EXPECT_EQ(after.Height(), before.Height());
        card->EndDialog(IDCANCEL);
    });
}

// The card with a third, list page of the customer's phones.
class PhoneListPage : public CTabPageGrd {
public:
    PhoneListPage()
    {
        m_strPageName = "Κατάλογος";
        m_bLoadAll = TRUE;
        m_Grid.SetDefSQL(CString("SELECT KOD, TEL FROM PEL_TEL WHERE KOD = 'Τ7' ORDER BY TEL"));
    }
    void InitialColumns() override
    {
        // Columns already defined are kept, so a repeated call does not add the phone column
        // twice.
        if (m_Grid.m_Columns.GetCount() > 0)
            return;
        // The column is set up in two places with the same heading and width: here bound to the
        // field TEL, and below in the list control at index 0.
        m_Grid.m_Columns.AddColumn(CString("Τηλέφωνο"), CString("TEL"), 120, 20, 0, CString(), 200, 1, CString(), 0,
                                   CString(), 0, CString(), CString());
        m_Grid.InsertColumnEx(0, CString("Τηλέφωνο"), LVCFMT_LEFT, 120);
    }
};

class ListCard : public CCustomerTabCard {
public:
    using CCustomerTabCard::CCustomerTabCard;
    BOOL OnInitDialog() override
    {
        // The base card adds its own two pages first, which puts the list at index 2.
        if (!CCustomerTabCard::OnInitDialog())
            return FALSE;
        list = new PhoneListPage;
        // The result is kept for the test scripts to check, since the dialog is already being
        // built here.
        listAdded = InitTabGrd(list, nullptr, "Κατάλογος", 7199);
        return TRUE;
    }
    PhoneListPage* list = nullptr;
    BOOL listAdded = FALSE;
};

TEST_P(CustomerTabCardTest, ListPageShowsItsRowsAndSwitchesCommandsNotTheWindow)
{
    // Two of the three rows belong to 'Τ7', so a list of 2 items shows that the page's query
    // filters by customer.
    ExecCompany("INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Τ7', '2461011111'), ('Τ7', '6971111111'), ('Τ8', '2461022222')");
    tv::test::ModalScript modal([&](CDialog* dialog) {
        auto* card = dynamic_cast<ListCard*>(dialog);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->listAdded);
        ASSERT_EQ(card->m_wndTabCtrl.GetItemCount(), 3);
        ASSERT_TRUE(card->SelectTab(2));
        PhoneListPage* list = card->list;
        EXPECT_TRUE(list->m_bInitialised);
        EXPECT_EQ(list->m_Grid.GetItemCount(), 2);
        EXPECT_FALSE(list->m_bCloseOnOK) << "OK on the grid keeps the page";
        EXPECT_FALSE(list->TakesPartInSave());
        // Disabling this page leaves its window enabled and switches off the new, delete and
        // delete-all commands instead; enabling it brings them back.
        list->EnableWindow(FALSE);
        EXPECT_TRUE(list->IsWindowEnabled());
        for (UINT command : {ID_TARVO_NEW, ID_TARVO_DELETE, ID_TARVO_DELETEALL})
            EXPECT_TRUE(list->IsCommandDisabled(command)) << command;
        list->EnableWindow(TRUE);
        EXPECT_FALSE(list->IsCommandDisabled(ID_TARVO_NEW));
        card->EndDialog(IDCANCEL);
    });
    // Built directly because Run creates the plain card without the list page.
    ListCard card(m_company, "Τ7", TV_MODE_MODIFY);
    card.DoModal();
    EXPECT_EQ(modal.Runs(), 1);
}

TEST_P(CustomerTabCardTest, ANewRecordGetsNoListPage)
{
    tv::test::ModalScript modal([&](CDialog* dialog) {
        auto* card = dynamic_cast<ListCard*>(dialog);
        ASSERT_NE(card, nullptr);
        // For a new record InitTabGrd still reports success, but no third tab appears and the page
        // object gets no window.
        EXPECT_TRUE(card->listAdded);
        EXPECT_EQ(card->m_wndTabCtrl.GetItemCount(), 2);
        EXPECT_FALSE(card->list->GetSafeHwnd());
        card->EndDialog(IDCANCEL);
    });
    ListCard card(m_company, "Τ7", TV_MODE_NEW);
    card.DoModal();
    EXPECT_EQ(modal.Runs(), 1);
}

TV_INSTANTIATE_BACKENDS(CustomerTabCardTest);

} // namespace
