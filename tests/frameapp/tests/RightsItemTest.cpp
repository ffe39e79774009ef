// The rights item of the system menu, chosen in a record dialog, a form view and a tab card on
// both back-ends: the groups dialog opens for that window's entity, menu id and menu; a command
// denied there is disabled when the window opens again for a user of that group; the rights
// live in the company database, where the windows read them.
#include "tests/frameapp/CustomerCard.h"
#include "tests/frameapp/CustomerForm.h"
#include "tests/frameapp/CustomerTabCard.h"
#include "tests/frameapp/FormRegistry.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"

#include "platform/mfc/Menu.h"
#include "tvframelib/admin/DikaiomataTree.h"
#include "tvframelib/admin/UsersGroup.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/FrameIds.h"
#include "tvframelib/frame/MenuRights.h"

#include <gtest/gtest.h>

#include <optional>

using frameapp::CCustomerCard;
using frameapp::CCustomerForm;
using frameapp::CCustomerTabCard;

namespace {

// What the groups dialog was opened with.
struct Opened {
    // Entity and menu id together say which window's rights are edited; denials are stored under
    // the same pair.
    int entity = 0;
    int menuId = 0;
    CString caption;
    std::vector<UINT> commands; // the top-level and pop-up command ids of its menu, in order
    std::vector<CString> texts; // the texts of the menu's top-level items
    // True when the dialog was handed the very connection object the fixture holds, not merely one
    // to the same database.
    bool companyConnection = false;
};

// Walks the menu depth first and puts a pop-up's commands in the pop-up's place: a pop-up with
// New, a separator and Exit, followed by Help, gives New, Exit, Help. Separators have id 0 and are
// left out, and a null menu adds nothing.
void CollectCommands(CMenu* menu, std::vector<UINT>& ids)
{
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        if (CMenu* popup = menu->GetSubMenu(i))
            CollectCommands(popup, ids);
        else if (menu->GetMenuItemID(i) != 0)
            ids.push_back(menu->GetMenuItemID(i));
    }
}

// Each test works in two steps: as administrator it opens a window, chooses the rights item and
// denies one command to group ADM; then, as a user of ADM, it opens the window again and looks for
// the effect. Script answers the nested dialogs, and m_opened keeps what the groups dialog was
// given so that it can be checked after everything has closed.
class RightsItemTest : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_company = CompanyConnection();
        frameapp::CreateTables(m_company);
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π001', 'Παπαδόπουλος Γ.', 'Αθήνα')");
        ExecCompany("INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Τ7', 'Γεωργίου Ε.', 'Κοζάνη')");
        CTVSession::m_strRootConnection = CString(RootConnectionString());
        BeAdministrator();
    }
    void TearDown() override
    {
        // Forms are modeless and can still be open when a test body ends, so they are closed
        // before the session and the connection they were opened with are cleared.
        frameapp::CloseOpenForms();
        CTVSession::m_strUserName.Empty();
        CTVSession::m_strUserGroup.Empty();
        CTVSession::m_strRootConnection.Empty();
        m_company = nullptr;
        FrameworkDbTest::TearDown();
    }
    // The built-in administrator sees the rights item; "μαρία" is a user of group ADM.
    static void BeAdministrator()
    {
        CTVSession::m_strUserName = "ADMIN";
        CTVSession::m_strUserGroup = "ADMIN";
    }
    static void BeUserOfADM()
    {
        CTVSession::m_strUserName = "μαρία";
        CTVSession::m_strUserGroup = "ADM";
    }

    // Answers the groups dialog: records what it was given and, with `deny`, focuses group ADM,
    // opens its rights tree, ticks `deny` and saves it.
    void AnswerGroups(CUsersGroup* groups, std::optional<UINT> deny)
    {
        // The values are copied now because the dialog and its menu may be gone when the test
        // compares them.
        Opened opened;
        opened.entity = groups->m_nEntityCode;
        opened.menuId = groups->m_nMenuID;
        opened.caption = groups->m_strEntityCaption;
        CollectCommands(groups->m_pMenu, opened.commands);
        for (int i = 0; groups->m_pMenu && i < groups->m_pMenu->GetMenuItemCount(); ++i) {
            CString text;
            groups->m_pMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            opened.texts.push_back(text);
        }
        opened.companyConnection = groups->m_pConnection == m_company;
        m_opened.push_back(opened);
        if (!deny)
            return;
        // Set before OnOK, because that call brings up the rights tree, and AnswerTree reads the
        // command to tick from here.
        m_deny = *deny;
        for (int row = 0; row < groups->m_grid.GetItemCount(); ++row) {
            // The row is found by its text, so the test does not depend on the order of the
            // groups; trimming allows for padded codes.
            if (groups->m_grid.GetItemText(row, 0).Trim() == CString("ADM"))
                groups->m_grid.SetFocusedItem(row, TRUE, TRUE);
        }
        groups->OnOK();
    }
    void AnswerTree(CDikaiomataTree* tree)
    {
        // Pumps messages until the tree reports its rights loaded, for at most 50 rounds, so a
        // tree that never loads leads to a failed check below and not to a hang.
        for (int i = 0; i < 50 && !tree->m_bRightsLoaded; ++i)
            tv::test::PumpFor(10);
        bool ticked = false;
        for (HTREEITEM item = tree->m_wndTree.GetRootItem(); item; item = tree->m_wndTree.GetNextVisibleItem(item)) {
            // Each item's data is compared with the command id, so the test does not depend on the
            // captions. The walk covers visible items; one in a collapsed branch would leave
            // `ticked` false.
            if (static_cast<UINT>(tree->m_wndTree.GetItemData(item)) == m_deny) {
                tree->m_wndTree.SetCheck(item, TRUE);
                ticked = true;
            }
        }
        EXPECT_TRUE(ticked) << m_deny << " is not in the rights tree";
        tree->SendMessage(WM_COMMAND, IDOK, 0); // "Να γίνει καταχώρηση...;" is answered Yes
    }
    // One script for every modal window: `window` gets the window under test, the groups
    // dialog and the rights tree are answered as above.
    tv::test::ModalScript Script(const std::function<void(CDialog*)>& window, std::optional<UINT> deny = std::nullopt)
    {
        // The tree and the groups dialog open on top of the window under test, so they are
        // recognised by type first and any other dialog goes to `window`. Both arguments are
        // captured by value because the returned script outlives this call.
        return tv::test::ModalScript([this, window, deny](CDialog* dialog) {
            if (auto* tree = dynamic_cast<CDikaiomataTree*>(dialog))
                return AnswerTree(tree);
            if (auto* groups = dynamic_cast<CUsersGroup*>(dialog))
                return AnswerGroups(groups, deny);
            window(dialog);
        });
    }
    static bool CardButtonEnabled(CCustomerCard* card, UINT command)
    {
        // The bar's state is refreshed first so that the style read below reflects the current
        // rights. GetButtonStyle expects a position, hence the conversion from the command id.
        card->UpdateBarsState();
        CToolBar* bar = card->GetToolBar();
        return (bar->GetButtonStyle(bar->CommandToIndex(command)) & TBBS_DISABLED) == 0;
    }
    static bool HasRightsItem(CMenu* systemMenu)
    {
        // GetMenuState returns -1 as an unsigned value when the menu has no such item.
        return systemMenu && systemMenu->GetMenuState(ID_TV_SECURITY, MF_BYCOMMAND) != static_cast<UINT>(-1);
    }
    CCustomerForm* OpenForm()
    {
        auto* form = new CCustomerForm(m_company, "Π001", TV_MODE_MODIFY);
        form->SetMenuID(IDR_FRAMEAPP_CUSTOMER);
        // The opening command is what the rights are filed under: the test expects this id, not
        // the menu resource's, as the groups dialog's menu id.
        form->m_nOpenCmdID = ID_FA_OPEN_CUSTOMERS;
        return form->DoModeless(FALSE) ? form : nullptr;
    }
    // Counts every denial of the group, whatever its entity or menu, so a stray extra row would
    // show as well.
    QString Denials() { return QueryCompany("SELECT COUNT(*) FROM USER_DENY WHERE UsrGrpCode = 'ADM'"); }

    _ConnectionPtr m_company;
    // One entry per opening of the groups dialog; a size of 1 also proves that it was not opened
    // twice.
    std::vector<Opened> m_opened;
    UINT m_deny = 0;
};

TEST_P(RightsItemTest, RecordDialogDeniesThroughTheEditorAndTheCardThenRefusesTheCommand)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    std::vector<UINT> cardMenu;
    {
        // Each script lives in its own block, so the first one is gone before the second is set up
        // for the other user.
        auto modal = Script(
            [&](CDialog* dialog) {
                auto* card = dynamic_cast<CCustomerCard*>(dialog);
                ASSERT_NE(card, nullptr);
                EXPECT_TRUE(HasRightsItem(card->GetSystemMenu(FALSE)));
                CollectCommands(card->GetMenu(), cardMenu);
                // SendMessage returns after the groups dialog and the rights tree have been
                // answered, so the card can be closed right after it.
                card->SendMessage(WM_SYSCOMMAND, ID_TV_SECURITY, 0);
                card->EndDialog(IDCANCEL);
            },
            ID_TARVO_DELETE);
        frameapp::CFrameAppMain main(m_company);
        // Opening the card through the main window's command, not directly, is what ties it to
        // ID_FA_OPEN_CUSTOMERS as its menu id.
        main.SendMessage(WM_COMMAND, ID_FA_OPEN_CUSTOMERS, 0);
    }
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].entity, tv::frame::kEntityDefault);
    EXPECT_EQ(m_opened[0].menuId, ID_FA_OPEN_CUSTOMERS);
    EXPECT_EQ(m_opened[0].commands, cardMenu);
    EXPECT_TRUE(m_opened[0].companyConnection);
    // Greater than 0 means that some title text stands before the mode; a missing mode would give
    // -1.
    EXPECT_GT(m_opened[0].caption.Find(CString("< Τροποποίηση >")), 0) << m_opened[0].caption.toStdString();
    // the denial is in the company database, beside the tables the card works on
    EXPECT_EQ(QueryCompany("SELECT ObjCode FROM USER_DENY WHERE UsrGrpCode = 'ADM' AND EntityCode = '31' AND MENUID = '32950'"),
              QString::number(ID_TARVO_DELETE));
    // The denial must not end up in the root database, although the session also holds a
    // connection string for it.
    EXPECT_EQ(QueryRoot("SELECT COUNT(*) FROM USER_DENY"), QString("0"));

    BeUserOfADM();
    // Both start as the opposite of what is expected, so a script that never runs fails the test.
    bool deleteEnabled = true, newEnabled = false;
    {
        auto modal = Script([&](CDialog* dialog) {
            auto* card = dynamic_cast<CCustomerCard*>(dialog);
            ASSERT_NE(card, nullptr);
            EXPECT_FALSE(HasRightsItem(card->GetSystemMenu(FALSE)));
            deleteEnabled = CardButtonEnabled(card, ID_TARVO_DELETE);
            newEnabled = CardButtonEnabled(card, ID_TARVO_NEW);
            card->EndDialog(IDCANCEL);
        });
        frameapp::CFrameAppMain main(m_company);
        main.SendMessage(WM_COMMAND, ID_FA_OPEN_CUSTOMERS, 0);
    }
    EXPECT_FALSE(deleteEnabled);
    EXPECT_TRUE(newEnabled);
}

TEST_P(RightsItemTest, FormViewOpensTheEditorForItsFrameMenuAndItsFrameRefusesTheDeniedCommand)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    std::vector<UINT> frameMenu;
    {
        // The form itself is modeless; apart from the groups dialog and the tree, no modal window
        // should reach the script.
        auto modal = Script([](CDialog*) { ADD_FAILURE() << "no other modal window"; }, ID_TARVO_DELETE);
        CCustomerForm* form = OpenForm();
        ASSERT_NE(form, nullptr);
        CInitFrame* frame = form->GetFormFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->m_wndMenuBar.GetMenu(), nullptr);
        CollectCommands(frame->m_wndMenuBar.GetMenu(), frameMenu);
        EXPECT_TRUE(HasRightsItem(frame->m_pFrameWnd->GetSystemMenu(FALSE)));
        frame->m_pFrameWnd->SendMessage(WM_SYSCOMMAND, ID_TV_SECURITY, 0);
        // The form is closed so that the next OpenForm builds a new one, which takes the saved
        // denial into account.
        frameapp::CloseOpenForms();
    }
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].entity, tv::frame::kEntityDefault);
    EXPECT_EQ(m_opened[0].menuId, ID_FA_OPEN_CUSTOMERS);
    EXPECT_EQ(m_opened[0].commands, frameMenu);
    EXPECT_TRUE(m_opened[0].companyConnection);
    EXPECT_EQ(m_opened[0].caption, CString("Πελάτης < Τροποποίηση >"));
    EXPECT_EQ(Denials(), QString("1"));

    BeUserOfADM();
    CCustomerForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    // Deleting is denied while adding stays allowed, so the denial hits one command and not the
    // whole form.
    EXPECT_TRUE(form->Commands().IsDisabled(ID_TARVO_DELETE));
    EXPECT_FALSE(form->Commands().IsDisabled(ID_TARVO_NEW));
}

TEST_P(RightsItemTest, TabCardOpensTheEditorForItsTabsAndTheDeniedTabIsWithheld)
{
    tv::test::MessageBoxAnswers boxes({IDYES});
    // Runs the card once with the given script and closes it afterwards, so the scripts need no
    // EndDialog of their own.
    auto runCard = [this](const std::function<void(CCustomerTabCard*)>& script, std::optional<UINT> deny) {
        auto modal = Script(
            [&](CDialog* dialog) {
                auto* card = dynamic_cast<CCustomerTabCard*>(dialog);
                ASSERT_NE(card, nullptr);
                script(card);
                card->EndDialog(IDCANCEL);
            },
            deny);
        CCustomerTabCard card(m_company, "Τ7", TV_MODE_VIEW);
        card.DoModal();
    };
    runCard([](CCustomerTabCard* card) { card->SendMessage(WM_SYSCOMMAND, ID_TV_SECURITY, 0); }, ID_FA_PAGE_PHONE);
    ASSERT_EQ(m_opened.size(), 1u) << "the card has no menu of its own: one run, for its tabs";
    EXPECT_EQ(m_opened[0].entity, tv::frame::kEntityTabs);
    EXPECT_EQ(m_opened[0].menuId, IDD_FRAMEAPP_TAB_CARD);
    // The card's tabs are offered as a menu: the edit command first, then the pages in tab order.
    EXPECT_EQ(m_opened[0].commands, (std::vector<UINT>{tv::frame::kTabEditCommand, ID_FA_PAGE_MAIN, ID_FA_PAGE_PHONE}));
    EXPECT_EQ(m_opened[0].texts, (std::vector<CString>{"Διόρθωση (Home)", "Στοιχεία", "Τηλέφωνα"}));
    // Position 0 means that the caption begins with the card's title; what follows it is left
    // open.
    EXPECT_EQ(m_opened[0].caption.Find(CString("Καρτέλα πελάτη με σελίδες")), 0);
    EXPECT_TRUE(m_opened[0].companyConnection);

    BeUserOfADM();
    // Starts at 0, which neither a full card of two tabs nor the expected single tab would give,
    // so a script that did not run is noticed.
    int tabs = 0;
    runCard([&](CCustomerTabCard* card) { tabs = card->m_wndTabCtrl.GetItemCount(); }, std::nullopt);
    EXPECT_EQ(tabs, 1);
}

TV_INSTANTIATE_BACKENDS(RightsItemTest);

} // namespace
