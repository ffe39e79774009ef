// Subsystem menus from the root database, the menu lookups, the subsystem catalogue, the menu
// search keystrokes and the reopen message.
#include "tests/support/DbFixture.h"
#include "tvframelib/data/SessionIds.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

namespace {

QStringList Items(const CStringList& list)
{
    QStringList items;
    for (POSITION p = list.GetHeadPosition(); p;)
        items << list.GetNext(p).qt();
    return items;
}

class SessionMenusDb : public tv::test::FrameworkDbTest {
protected:
    void TearDown() override
    {
        CTVSession::m_strRootConnection.Empty();
        CTVSession::m_arrSSMenu.RemoveAll();
        FrameworkDbTest::TearDown();
    }
};

TEST_P(SessionMenusDb, OneRecordPerSubsystemGroupInATableOf256)
{
    ExecRoot(QStringLiteral("UPDATE dbo.PP_YPOSYS SET KPP_BAS_ARX = 'ΑΠΟ', SEPARATOR_GRP = '1' WHERE KPP_YPOSYS = 1"));
    CTVSession::m_strRootConnection = CString(RootConnectionString());
    ASSERT_TRUE(CTVSession::LoadSubSystemsMenues());
    ASSERT_EQ(CTVSession::m_arrSSMenu.GetSize(), 256);

    const MENU_STRUCT& warehouse = CTVSession::m_arrSSMenu[0];
    EXPECT_EQ(warehouse.nKppYposys, 1);
    EXPECT_EQ(warehouse.strPerYposys, "Αποθήκη");
    EXPECT_EQ(warehouse.nResourceID, 501);
    EXPECT_TRUE(warehouse.bActive);
    EXPECT_EQ(warehouse.strKppBasArx, "ΑΠΟ");
    EXPECT_EQ(warehouse.strSeparatorGrp, "1");
    EXPECT_EQ(warehouse.strDefCodeApo, "ΑΠΟ");
    EXPECT_EQ(warehouse.strDefCodeEta, "ΦΑΡΜ01");
    EXPECT_EQ(Items(warehouse.lstMenuID), (QStringList{"33920", "33921"}));
    EXPECT_EQ(Items(warehouse.lstDefCode), (QStringList{"Α", "Β"}));

    const MENU_STRUCT& sales = CTVSession::m_arrSSMenu[1];
    EXPECT_EQ(sales.nKppYposys, 2);
    EXPECT_EQ(Items(sales.lstMenuID), (QStringList{"34000"}));
    EXPECT_EQ(Items(sales.lstDefCode), (QStringList{"Γ"}));

    EXPECT_EQ(CTVSession::m_arrSSMenu[2].nKppYposys, 0);
    EXPECT_EQ(CTVSession::m_arrSSMenu[2].strKppBasArx, "   ");
    EXPECT_TRUE(CTVSession::m_arrSSMenu[255].lstMenuID.IsEmpty());
}

TEST_P(SessionMenusDb, WithoutARootConnectionTheTableKeepsItsInitialRecords)
{
    CTVSession::m_arrSSMenu.SetSize(3);
    CTVSession::m_arrSSMenu[0].nKppYposys = 5;
    EXPECT_FALSE(CTVSession::LoadSubSystemsMenues());
    ASSERT_EQ(CTVSession::m_arrSSMenu.GetSize(), 256);
    EXPECT_EQ(CTVSession::m_arrSSMenu[0].nKppYposys, 0);
}

TV_INSTANTIATE_BACKENDS(SessionMenusDb);

MENU_STRUCT Subsystem(int resourceID, const char* basArx, std::vector<std::pair<const char*, const char*>> entries)
{
    MENU_STRUCT menu;
    menu.nResourceID = resourceID;
    menu.strKppBasArx = CString(basArx);
    menu.strDefCodeApo = CString("Κ01");
    for (const auto& [id, code] : entries) {
        menu.lstMenuID.AddTail(CString(id));
        menu.lstDefCode.AddTail(CString(code));
    }
    return menu;
}

class SessionMenuLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTVSession::m_arrEteSSMenu.RemoveAll();
        CTVSession::m_arrEteSSMenu.Add(Subsystem(5030, "ΠΕΛ", {{"100", "A"}, {"101", "  "}, {"102", "C"}}));
        CTVSession::m_arrEteSSMenu.Add(Subsystem(5089, "ΑΠΟ", {{"33920", "X"}, {"33921", " "}, {"33922", "Z"}}));
        CTVSession::m_arrEteSSMenu.Add(Subsystem(5090, "ONE", {{"777", "Q"}}));
        // the last record is never looked at
        CTVSession::m_arrEteSSMenu.Add(Subsystem(9999, "LAST", {{"999", "L"}}));
    }
    void TearDown() override
    {
        CTVSession::m_arrEteSSMenu.RemoveAll();
        CTVSession::m_nDisabledID = 0;
    }
};

TEST_F(SessionMenuLookups, DefinitionCodeOfAMenuId)
{
    struct Case {
        const char* menuID;
        int byDisabled;
        UINT disabledID;
        const char* code;
        const char* others;
    } cases[] = {
        {"100", 0, 0, "A", "C"},
        {"101", 0, 0, "  ", "A,C"},
        {"33921", 0, 0, " ", "X,Z"},
        {"555", 0, 0, "", ""},
        {"999", 0, 0, "", ""},
        {"102", 1, 5030, "C", "A"},
        {"100", 1, 4242, "", ""},
    };
    for (const Case& c : cases) {
        CTVSession::m_nDisabledID = c.disabledID;
        CString others("stale");
        EXPECT_EQ(CTVSession::GetMnuDefCode(CString(c.menuID), others, c.byDisabled), c.code) << c.menuID;
        EXPECT_EQ(others, c.others) << c.menuID;
    }
}

TEST_F(SessionMenuLookups, MenuIdOfADefinitionCode)
{
    struct Case {
        const char* code;
        const char* basArx;
        const char* menuID;
        const char* resourceID;
    } cases[] = {
        {"x", "ΑΠΟ  ", "33920", "5089"},
        {"Y", "ΑΠΟ", "33921", "5089"},
        {"", "ΑΠΟ", "33921", "5089"},
        {"z ", "απο", "33922", "5089"},
        {"anything", "ONE", "777", "5090"},
        {"A", "NONE", "", ""},
        {"L", "LAST", "", ""},
    };
    for (const Case& c : cases) {
        CString resourceID("stale");
        EXPECT_EQ(CTVSession::GetMnuIDFromDefCode(CString(c.code), CString(c.basArx), resourceID), c.menuID) << c.code;
        EXPECT_EQ(resourceID, c.resourceID) << c.code;
    }
}

TEST_F(SessionMenuLookups, WarehouseKindsAndDefaultWarehouse)
{
    EXPECT_EQ(CTVSession::GetArxFromCode(9, CString("X")), 1u);
    EXPECT_EQ(CTVSession::GetArxFromCode(9, CString("Q")), 2u); // the blank code's entry
    EXPECT_EQ(CTVSession::GetArxFromCode(9, CString("Z")), 3u);
    EXPECT_EQ(CTVSession::GetArxFromCode(8, CString("X")), 0u);
    EXPECT_EQ(CTVSession::GetDefaultCodeApo(5089), "Κ01");
    EXPECT_EQ(CTVSession::GetDefaultCodeApo(9999), "");
}

TEST(SessionCatalogue, SubsystemsByCommandId)
{
    struct Case {
        unsigned long command;
        int appType;
        UINT resourceID;
        const char* title;
        const char* picture;
        int program;
        const char* prefix;
    } cases[] = {
        {33748, 0, 5089, "Αποθήκη     ", "AP.jpg", 9, ""},
        {339, 0, 5030, "Πελάτες", "PE.jpg", 7, "PE_"},
        {33765, 0, 5118, "Γενική Λογιστική   ", "GL.jpg", 2, "GL_"},
        {33766, 0, 5120, "Αναλυτική Λογιστική     ", "ΑL.jpg", 3, "AL_"},
        {33759, 0, 5088, "Λοιποί Συνεργάτες     ", "PR.jpg", 15, "PE_"},
        {33759, 4, 5088, "Διαχείριση Καταναλωτικών Καρτών     ", "PR.jpg", 15, "PE_"},
        {33837, 4, 5093, "Στατιστική Επεξεργασία(MIS/EIS)     ", "DP.jpg", 20, ""},
        {34948, 0, 5215, "Διαχείριση Εργαστηρίων (LIS)", "BI.jpg", 28, "BI_"},
        {34948, 80, 5180, "Διαχείριση Εργαστηρίων (LIS)", "BI.jpg", 28, "BI_"},
        {430, 0, 5075, "Στατιστική Επεξεργασία", "", 20, ""},
        {35550, 0, 5225, "Κάρτες Καταναλωτών", "CC.jpg", 34, "CC_"},
        {1, 0, 0, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        CTVSession::m_nAppType = c.appType;
        const SUBSYSTEM_REC rec = CTVSession::GetSubSystemInfoFromCmdID(c.command);
        EXPECT_EQ(rec.nResourceID, c.resourceID) << c.command;
        EXPECT_EQ(rec.strTitle, c.title) << c.command;
        EXPECT_EQ(rec.strPicture, c.picture) << c.command;
        EXPECT_EQ(rec.nActiveProg, c.program) << c.command;
        EXPECT_EQ(rec.strPrefix, c.prefix) << c.command;
        EXPECT_EQ(rec.nExtra, 0);
    }
    CTVSession::m_nAppType = 0;
}

// Records the key presses of the menu search (releases are checked to pair up).
class KeyRecorder {
public:
    KeyRecorder()
    {
        tv::session::SetKeystrokeSink([this](BYTE vk, BYTE scan, DWORD flags) {
            if (flags == 0) {
                m_presses.push_back({vk, scan});
                ++m_open;
            } else {
                --m_open;
            }
        });
    }
    ~KeyRecorder() { tv::session::SetKeystrokeSink({}); }
    std::vector<std::pair<int, int>> m_presses;
    int m_open = 0;
};

constexpr std::pair<int, int> kAlt{0x12, 0x38};
constexpr std::pair<int, int> kRight{0x27, 0x4D};
constexpr std::pair<int, int> kDown{0x28, 0x50};

// Menu bar: "File" (10, 11) and "Edit" (20, separator, 22, popup "More" (30, 31), 24).
struct TestMenuBar {
    CMenu bar, file, edit, more;
    TestMenuBar()
    {
        bar.CreateMenu();
        file.CreatePopupMenu();
        edit.CreatePopupMenu();
        more.CreatePopupMenu();
        file.AppendMenu(MF_STRING, 10, u"Νέο");
        file.AppendMenu(MF_STRING, 11, u"Άνοιγμα");
        more.AppendMenu(MF_STRING, 30, u"Α");
        more.AppendMenu(MF_STRING, 31, u"Β");
        edit.AppendMenu(MF_STRING, 20, u"Αποκοπή");
        edit.AppendMenu(MF_SEPARATOR);
        edit.AppendMenu(MF_STRING, 22, u"Επικόλληση");
        edit.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(more.m_hMenu), u"Περισσότερα");
        edit.AppendMenu(MF_STRING, 24, u"Διαγραφή");
        bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.m_hMenu), u"Αρχείο");
        bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit.m_hMenu), u"Επεξεργασία");
    }
};

TEST(SessionMenuSearch, KeystrokesOpenThePathToTheCommand)
{
    TestMenuBar menus;
    struct Case {
        UINT command;
        std::vector<std::pair<int, int>> keys;
    } cases[] = {
        {11, {kAlt, kDown, kDown}},
        {22, {kAlt, kRight, kDown, kDown}}, // the separator before it is not counted
        {31, {kAlt, kRight, kDown, kDown, kDown, kRight, kDown}},
        {24, {kAlt, kRight, kDown, kDown, kDown, kDown}},
    };
    for (const Case& c : cases) {
        KeyRecorder keys;
        EXPECT_TRUE(CTVSession::SearchMenuForID(&menus.bar, c.command, 1)) << c.command;
        EXPECT_EQ(keys.m_presses, c.keys) << c.command;
        EXPECT_EQ(keys.m_open, 0);
    }
    KeyRecorder none;
    EXPECT_FALSE(CTVSession::SearchMenuForID(&menus.bar, 4242, 1));
    EXPECT_FALSE(CTVSession::SearchMenuForID(nullptr, 11, 1));
    EXPECT_TRUE(none.m_presses.empty());
}

class ReopenTarget : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_REOPENMENU)
            m_reopened.push_back(static_cast<UINT>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> m_reopened;
};

TEST(SessionMenuSearch, ReopenSendsTheLastCommandToTheMainWindow)
{
    ReopenTarget main;
    ASSERT_TRUE(main.CreateEx(0, u"", u"main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CTVSession::m_pTVMainWnd = &main;
    CTVSession::SetLastCommandID(0);
    CTVSession::ReOpenMenu();
    EXPECT_EQ(CTVSession::SetLastCommandID(33748), 33748u);
    CTVSession::ReOpenMenu();
    CTVSession::m_pTVMainWnd = nullptr;
    CTVSession::ReOpenMenu();
    EXPECT_EQ(main.m_reopened, std::vector<UINT>{33748});
    EXPECT_EQ(CTVSession::GetLastCommandID(), 33748u);
    CTVSession::SetLastCommandID(0);
}

} // namespace
