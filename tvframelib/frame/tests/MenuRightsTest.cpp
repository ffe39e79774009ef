// The menu-rights readers on both back-ends: which commands three groups lose in the main
// frame and in form windows, the removal switch, the table created on first use, and the
// fail-closed answers.
#include "tests/support/DbFixture.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/CardSave.h"
#include "tvframelib/frame/MenuRights.h"

#include <gtest/gtest.h>

#include <algorithm>

using tv::frame::CMenuRights;

namespace {

// A main menu: "Αρχείο" with 101, 102, 103 and exit; "Παράθυρα" with cascade.
class TestMenu {
public:
    TestMenu()
    {
        m_bar.CreateMenu();
        m_file.CreatePopupMenu();
        m_file.AppendMenu(MF_STRING, 101, CString("Πελάτες"));
        m_file.AppendMenu(MF_STRING, 102, CString("Προμηθευτές"));
        m_file.AppendMenu(MF_STRING, 103, CString("Είδη"));
        m_file.AppendMenu(MF_SEPARATOR);
        m_file.AppendMenu(MF_STRING, ID_APP_EXIT, CString("Έξοδος"));
        m_window.CreatePopupMenu();
        m_window.AppendMenu(MF_STRING, 57650, CString("Σε παράθεση"));
        m_bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(m_file.m_hMenu), CString("Αρχείο"));
        m_bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(m_window.m_hMenu), CString("Παράθυρα"));
    }
    CMenu* Bar() { return &m_bar; }
    // The command ids left in the menu, in order.
    std::vector<UINT> Commands()
    {
        std::vector<UINT> ids;
        for (CMenu* popup : {&m_file, &m_window})
            for (int i = 0; i < popup->GetMenuItemCount(); ++i)
                if (UINT id = popup->GetMenuItemID(i); id != 0)
                    ids.push_back(id);
        return ids;
    }

private:
    CMenu m_bar, m_file, m_window;
};

std::vector<UINT> Disabled(std::initializer_list<UINT> candidates)
{
    std::vector<UINT> ids;
    for (UINT id : candidates)
        if (CTVSession::IsCommandDisabled(id))
            ids.push_back(id);
    return ids;
}

class MenuRights : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        if (IsSkipped())
            return;
        ExecRoot(QStringLiteral("INSERT INTO dbo.USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES "
                                "('ΛΟΓ', '3', NULL, '101'), ('ΛΟΓ', '0', NULL, '102'), ('ΛΟΓ', '4', NULL, '103'), "
                                "('ΠΩΛ', '0', NULL, '103'), ('ΠΩΛ', '0', NULL, 'xx'), ('ADMIN', '0', NULL, '101'), "
                                "('ΛΟΓ', '31', '5001', '201'), ('ΛΟΓ', '31', '5002', '202'), ('ΛΟΓ', '32', '9999', '203'), "
                                "('ΛΟΓ', '34', '130', '60673'), ('ΛΟΓ', '34', '130', '7'), ('ADMIN', '34', '130', '8')"));
        m_connection = RootConnection();
        CTVSession::m_ptrConnection = m_connection;
        CTVSession::ResetDisabledCommands();
    }
    void TearDown() override
    {
        CTVSession::m_ptrConnection = nullptr;
        CTVSession::m_strUserGroup.Empty();
        CTVSession::m_nActiveProg = 0;
        CTVSession::ResetDisabledCommands();
        m_connection = nullptr;
        FrameworkDbTest::TearDown();
    }
    _ConnectionPtr m_connection;
};

TEST_P(MenuRights, MainFrameDeniesByGroupAndProgram)
{
    struct Case {
        const char* group;
        int program;
        const char* removal; // value of AEMF_EP_M_P, null for no row
        std::vector<UINT> disabled;
        std::vector<UINT> left;
    } cases[] = {
        // the program's rows and the rows of every program; another program's row is not read
        {"ΛΟΓ", 3, nullptr, {101, 102}, {101, 102, 103, ID_APP_EXIT, 57650}},
        {"λογ", 3, "0", {101, 102}, {103, ID_APP_EXIT, 57650}},
        {"ΛΟΓ", 4, "1", {102, 103}, {101, 102, 103, ID_APP_EXIT, 57650}},
        // a row that is not a number denies command 0, which no item carries
        {"ΠΩΛ", 3, "0", {103}, {101, 102, ID_APP_EXIT, 57650}},
        // the exempt groups keep everything, whatever rows they have
        {"ADMIN", 3, "0", {}, {101, 102, 103, ID_APP_EXIT, 57650}},
        {"super", 3, "0", {}, {101, 102, 103, ID_APP_EXIT, 57650}},
    };
    for (const Case& c : cases) {
        // an exempt group leaves the list as it was, even with reset
        CTVSession::ResetDisabledCommands();
        ExecRoot(QStringLiteral("DELETE FROM dbo.STO_ETA WHERE NAME = 'AEMF_EP_M_P'"));
        if (c.removal)
            ExecRoot(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL) VALUES ('AEMF_EP_M_P', '%1')").arg(QString::fromUtf8(c.removal)));
        CTVSession::m_strUserGroup = CString(c.group);
        CTVSession::m_nActiveProg = c.program;
        TestMenu menu;
        EXPECT_TRUE(CMenuRights::InitialUserRight(menu.Bar(), TRUE)) << c.group;
        EXPECT_EQ(Disabled({101, 102, 103, ID_APP_EXIT, 57650}), c.disabled) << c.group << " " << c.program;
        EXPECT_EQ(menu.Commands(), c.left) << c.group << " " << c.program;
    }
}

TEST_P(MenuRights, ResetEmptiesTheListOnlyWhenTheRowsWereRead)
{
    CTVSession::m_strUserGroup = "ΠΩΛ";
    CTVSession::m_nActiveProg = 3;
    CTVSession::SetDisabledCommandID(500, TRUE);
    TestMenu menu;
    EXPECT_TRUE(CMenuRights::InitialUserRight(menu.Bar(), FALSE));
    EXPECT_TRUE(CTVSession::IsCommandDisabled(500));
    EXPECT_TRUE(CMenuRights::InitialUserRight(menu.Bar(), TRUE));
    EXPECT_FALSE(CTVSession::IsCommandDisabled(500));
    EXPECT_TRUE(CTVSession::IsCommandDisabled(103));
}

TEST_P(MenuRights, FailsClosedWhenTheRowsCannotBeRead)
{
    struct Case {
        const char* what;
        const char* group;
        bool connection;
    } cases[] = {
        {"no group", "", true},
        {"blank group", "   ", true},
        {"no connection", "ΛΟΓ", false},
    };
    for (const Case& c : cases) {
        CTVSession::ResetDisabledCommands();
        CTVSession::SetDisabledCommandID(500, TRUE);
        CTVSession::m_strUserGroup = CString(c.group);
        CTVSession::m_ptrConnection = c.connection ? m_connection : nullptr;
        TestMenu menu;
        EXPECT_FALSE(CMenuRights::InitialUserRight(menu.Bar(), TRUE)) << c.what;
        // everything that needs a right is denied; exit and the window commands stay; the
        // list is not reset by a failed read
        EXPECT_EQ(Disabled({101, 102, 103, ID_APP_EXIT, 57650, 500}), (std::vector<UINT>{101, 102, 103, 500})) << c.what;
    }
    // a query that fails (the table is unreadable) fails closed too
    CTVSession::m_ptrConnection = m_connection;
    EXPECT_TRUE(CMenuRights::ReadMainFrame(m_connection, 3, CString("ΛΟΓ")).ok);
    ExecRoot(QStringLiteral("DROP TABLE dbo.USER_DENY"));
    ExecRoot(QStringLiteral("CREATE TABLE dbo.USER_DENY (UsrGrpCode char(5) NULL)"));
    EXPECT_FALSE(CMenuRights::ReadMainFrame(m_connection, 3, CString("ΛΟΓ")).ok);
}

TEST_P(MenuRights, TheTableIsCreatedForAGroupThatNeedsIt)
{
    ExecRoot(QStringLiteral("DROP TABLE dbo.USER_DENY"));
    CTVSession::m_strUserGroup = "ADMIN";
    TestMenu menu;
    EXPECT_TRUE(CMenuRights::InitialUserRight(menu.Bar(), TRUE));
    EXPECT_EQ(QueryRoot(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'USER_DENY'")), "0");
    CTVSession::m_strUserGroup = "ΛΟΓ";
    EXPECT_TRUE(CMenuRights::InitialUserRight(menu.Bar(), TRUE));
    EXPECT_TRUE(Disabled({101, 102, 103}).empty());
    ExecRoot(QStringLiteral("INSERT INTO USER_DENY (UsrGrpCode, EntityCode, MENUID, ObjCode) VALUES ('ΛΟΓ', '0', '0', '102')"));
    EXPECT_TRUE(CMenuRights::InitialUserRight(menu.Bar(), TRUE));
    EXPECT_EQ(Disabled({101, 102, 103}), (std::vector<UINT>{102}));
}

TEST_P(MenuRights, WindowAndTabReaders)
{
    struct Case {
        const char* what;
        int entity;
        UINT menu;
        std::vector<UINT> ids;
    } cases[] = {
        {"own menu", 31, 5001, {201}},
        {"other menu", 31, 5002, {202}},
        {"menu without rows", 31, 5003, {}},
        {"entity 32 ignores the menu id", 32, 1, {203}},
    };
    for (const Case& c : cases) {
        const auto denied = CMenuRights::ReadWindow(m_connection, c.entity, c.menu, CString("ΛΟΓ"));
        EXPECT_TRUE(denied.ok) << c.what;
        EXPECT_EQ(denied.ids, c.ids) << c.what;
    }
    auto tabs = CMenuRights::ReadTabs(m_connection, 130, CString("ΛΟΓ"));
    std::sort(tabs.ids.begin(), tabs.ids.end());
    EXPECT_EQ(tabs.ids, (std::vector<UINT>{7, 60673}));
    // tabs have no exemption: the administrators' group gets its own tab rows
    EXPECT_EQ(CMenuRights::ReadTabs(m_connection, 130, CString("ADMIN")).ids, (std::vector<UINT>{8}));
    EXPECT_FALSE(CMenuRights::ReadWindow(nullptr, 31, 5001, CString("ΛΟΓ")).ok);
}

TEST_P(MenuRights, TabsAreTheOneRightThatFailsOpen)
{
    CTVSession::m_strUserGroup = CString("ΛΟΓ");
    std::vector<UINT> pages;
    int openDenied = 0;
    tv::frame::ApplyTabRights(m_connection, 130, pages, [&] { ++openDenied; });
    EXPECT_EQ(pages, (std::vector<UINT>{7}));
    EXPECT_EQ(1, openDenied);
    // rows that cannot be read withhold no tab, where the window readers deny everything
    ExecRoot(QStringLiteral("DROP TABLE dbo.USER_DENY"));
    ExecRoot(QStringLiteral("CREATE TABLE dbo.USER_DENY (UsrGrpCode char(5) NULL)"));
    EXPECT_FALSE(CMenuRights::ReadWindow(m_connection, 31, 5001, CString("ΛΟΓ")).ok);
    pages.clear();
    openDenied = 0;
    tv::frame::ApplyTabRights(m_connection, 130, pages, [&] { ++openDenied; });
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(0, openDenied);
}

TEST_P(MenuRights, TheBuiltInAccountIsExemptWhateverUsersHolds)
{
    // "ADMIN" logs in with the service password, never through USERS: a row that the database
    // matches to it (the fixture's 'admin' of group ADM) gives it nothing and takes nothing.
    // Any other name follows its row: 'admin' its group, "SUPER" without a row is denied all.
    const struct {
        const char* user;
        MenuRightsResult::Kind kind;
    } cases[] = {{"ADMIN", MenuRightsResult::Exempt}, {"admin", MenuRightsResult::Denied}, {"SUPER", MenuRightsResult::DenyAll}};
    for (const auto& c : cases)
        EXPECT_EQ(CMenuRights::Read(m_connection, m_connection, CString(c.user), 31, 5001).kind, c.kind) << c.user;
}

TV_INSTANTIATE_BACKENDS(MenuRights);

} // namespace
