// The search-key panel built from fixture parameter rows on both back-ends (layout, default
// values, key order, closing), and the editors that sit directly on a list: their keys, move
// codes and end messages.
#include "tests/support/AdoTestDb.h"
#include "tests/support/GuiHelpers.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/params/GrdInPlaceMdi.h"
#include "tvframelib/params/GrdInPlacePPrm.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/lists/tests/ListFixture.h"

namespace {

// A panel whose "#" defaults answer "<command>!".
class CommandPanel : public CGrdInPlacePPrm {
public:
    using CGrdInPlacePPrm::CGrdInPlacePPrm;
    CString TranslateCommand(CString command) override { return command + CString("!"); }
};

class SearchPanel : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        if (IsSkipped())
            return;
        Exec("CREATE TABLE STO_ETA (NAME varchar(30) NOT NULL PRIMARY KEY, VAL varchar(4000) NULL, PERIGR varchar(255) NULL)");
        Exec("INSERT INTO STO_ETA (NAME, VAL, PERIGR) VALUES ('DEF_KOD', 'A100', 'Προεπιλογή')");
        Exec("CREATE TABLE PP_SEARCH_GROUP (KPP_SEARCH_GROUP varchar(20) NOT NULL PRIMARY KEY)");
        Exec("CREATE TABLE PP_SEARCH_KEY (KPP_SEARCH_GROUP varchar(20) NOT NULL, KPP_SEARCH_KEY varchar(50) NOT NULL, "
             "FL_VISIBLE char(1) NULL, FL_EDITABLE char(1) NULL, DEF_VALUE varchar(255) NULL, KEY_ORDER int NULL, "
             "PRIMARY KEY (KPP_SEARCH_GROUP, KPP_SEARCH_KEY))");
        Exec("CREATE TABLE PP_SEARCH_FIELD (KPP_SEARCH_GROUP varchar(20) NOT NULL, KPP_SEARCH_KEY varchar(50) NOT NULL, "
             "KPP_SEARCH_FIELD varchar(128) NOT NULL, FL_VISIBLE char(1) NULL, WIDTH int NULL, FIELD_ORDER int NULL, "
             "PRIMARY KEY (KPP_SEARCH_GROUP, KPP_SEARCH_KEY, KPP_SEARCH_FIELD))");
        Exec("INSERT INTO PP_SEARCH_GROUP (KPP_SEARCH_GROUP) VALUES ('EIDH'), ('ALLO')");
        // EIDH: KOD (two fields, 40 and 60), HIDDEN (invisible), DATE (one field of 30); a field
        // of another group and a hidden extra field of KOD that the query leaves out.
        Exec("INSERT INTO PP_SEARCH_KEY (KPP_SEARCH_GROUP, KPP_SEARCH_KEY, FL_VISIBLE, FL_EDITABLE, DEF_VALUE, KEY_ORDER) VALUES "
             "('EIDH', 'DATE', '1', '1', '#TODAY', 3), ('EIDH', 'KOD', '1', '1', '@DEF_KOD  ', 1), "
             "('EIDH', 'HIDDEN', '0', '1', '@@lit', 2), ('ALLO', 'KOD', '1', '1', 'x', 1)");
        Exec("INSERT INTO PP_SEARCH_FIELD (KPP_SEARCH_GROUP, KPP_SEARCH_KEY, KPP_SEARCH_FIELD, FL_VISIBLE, WIDTH, FIELD_ORDER) VALUES "
             "('EIDH', 'KOD', 'PER', '1', 60, 2), ('EIDH', 'KOD', 'KOD', '1', 40, 1), ('EIDH', 'KOD', 'EXTRA', '0', 70, 3), "
             "('EIDH', 'DATE', 'DATE', '1', 30, 1), ('ALLO', 'KOD', 'KOD', '1', 99, 1)");
        connection = Connection();
    }
    void TearDown() override
    {
        connection = nullptr;
        tv::test::AdoBackendTest::TearDown();
    }
    _ConnectionPtr connection;
};

TEST_P(SearchPanel, DefaultValuesFollowTheAtAndHashRules)
{
    CommandPanel panel;
    panel.SetConnectionPtr(connection);
    const struct {
        const char* stored;
        const char* value;
    } cases[] = {{"A", "A"},         {"@", "@"},          {"#", "#"},          {"@@x", "@x"}, {"@DEF_KOD", "A100"},
                 {"@NOPE", "NOPE"}, {"#TODAY", "TODAY!"}, {"##x", "#x"},       {"@@#x", "@#x"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(panel.TranslateDefValue(CString(c.stored)), CString(c.value)) << c.stored;
}

TEST_P(SearchPanel, LaysOutTheVisibleKeysAndHandsBackOneValuePerKey)
{
    CommandPanel panel;
    panel.SetGroup(CString("EIDH  "));
    panel.SetConnectionPtr(connection);
    panel.SetDefKodField(CString("KOD"));
    panel.m_rcCell = CRect(10, 10, 510, 20);
    std::vector<CRect> placed;
    int width = 0;
    std::vector<BOOL> enabledAtStart;
    std::vector<BOOL> enabledAfterKod;
    CString kodShown;
    tv::test::ModalScript script([&](CDialog* d) {
        for (int i = 0; i < 3; ++i) {
            CRect r;
            panel.m_ctl[i].GetWindowRect(&r);
            d->ScreenToClient(&r);
            placed.push_back(r);
            enabledAtStart.push_back(panel.m_ctl[i].IsWindowEnabled());
        }
        CRect client;
        d->GetClientRect(&client);
        width = client.Width();
        panel.m_ctl[0].GetWindowText(kodShown);
        panel.m_ctl[0].SetWindowText(CString("B200"));
        d->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(panel.m_ctl[1].GetSafeHwnd()), 1);
        for (int i = 0; i < 3; ++i)
            enabledAfterKod.push_back(panel.m_ctl[i].IsWindowEnabled());
        panel.m_ctl[2].SetWindowText(CString("2026"));
        d->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(panel.m_ctl[2].GetSafeHwnd()), 1);
    });
    ASSERT_EQ(panel.DoModal(), IDOK);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].left, 0);
    EXPECT_EQ(placed[1].left, 40);
    EXPECT_EQ(placed[2].left, 105);
    EXPECT_EQ(placed[2].Width(), 30);
    EXPECT_EQ(width, 135);
    EXPECT_EQ(kodShown, CString("A100"));
    // The first key open, the later one closed until the key before it is left.
    EXPECT_EQ(enabledAtStart, (std::vector<BOOL>{TRUE, TRUE, FALSE}));
    // The key after KOD is invisible: the walk never meets it, so every field opens.
    EXPECT_EQ(enabledAfterKod, (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(panel.m_strFirstField, CString("KOD"));
    EXPECT_EQ(panel.m_strLastKey, CString("DATE"));
    EXPECT_EQ(panel.GetCtrlData(), CString("B200"));
    EXPECT_EQ(panel.GetCtrlData(CString("HIDDEN")), CString("@lit"));
    EXPECT_EQ(panel.GetCtrlData(CString("DATE")), CString("2026"));
    EXPECT_EQ(panel.GetCtrlData(CString("NONE")), CString());
    EXPECT_EQ(panel.GetFieldWidth(CString("PER")), 60);
    EXPECT_EQ(panel.GetFieldIndex(CString("EXTRA")), -1);
}

TEST_P(SearchPanel, LeavingTheFirstFieldBackwardsClosesWithOk)
{
    CGrdInPlacePPrm panel;
    panel.SetGroup(CString("EIDH"));
    panel.SetConnectionPtr(connection);
    panel.SetCtrlData(CString("C300"));
    panel.SetDefKodField(CString("KOD"));
    tv::test::ModalScript script([&](CDialog* d) {
        d->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(panel.m_ctl[0].GetSafeHwnd()), 0);
    });
    EXPECT_EQ(panel.DoModal(), IDOK);
    EXPECT_EQ(panel.GetCtrlData(CString("KOD")), CString("C300"));
    EXPECT_EQ(panel.GetCtrlData(CString("DATE")), CString());
}

TEST_P(SearchPanel, AGroupThatIsNotDefinedIsReportedAndCancelled)
{
    // The group reaches the query as a value: a quote in it is no SQL.
    for (const char* group : {"KANENA", "EIDH' OR '1'='1"}) {
        CGrdInPlacePPrm panel;
        panel.SetGroup(CString(group));
        panel.SetConnectionPtr(connection);
        tv::test::Boxes boxes(IDOK);
        EXPECT_EQ(panel.DoModal(), IDCANCEL) << group;
        ASSERT_EQ(boxes.texts.size(), 1u) << group;
        EXPECT_EQ(boxes.texts[0], CString("Δεν έχει οριστεί το γκρουπ παραμέτρων '") + CString(group) + CString("'"));
    }
}

TEST_P(SearchPanel, SearchOpensUnderAListAndHandsBackTheKeys)
{
    CWnd parent;
    parent.CreateEx(0, u"", u"Είδη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 520, 320, nullptr, nullptr);
    CXListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 480, 260), &parent, 1001);
    list.OnInit(TRUE, FALSE, FALSE);
    tv::test::RecordingParent status;
    status.CreateEx(0, u"", u"Κατάσταση", WS_OVERLAPPEDWINDOW, 0, 0, 100, 60, nullptr, nullptr);
    CRect listRect;
    list.GetWindowRect(&listRect);

    struct Case {
        bool typed;   // the keys are filled in; otherwise the search is cancelled
        BOOL result;
    } const cases[] = {{true, TRUE}, {false, FALSE}};
    for (const Case& c : cases) {
        CommandPanel panel;
        panel.SetGroup(CString("EIDH"));
        panel.SetConnectionPtr(connection);
        panel.SetDefKodField(CString("KOD"));
        status.log.clear();
        tv::test::ModalScript script([&](CDialog* d) {
            const CString text("Αναζήτηση ειδών");
            d->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&text));
            if (!c.typed) {
                d->EndDialog(IDCANCEL);
                return;
            }
            panel.m_ctl[0].SetWindowText(CString("B200"));
            d->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(panel.m_ctl[1].GetSafeHwnd()), 1);
            panel.m_ctl[2].SetWindowText(CString("2026"));
            d->SendMessage(WM_CTRLLOSTFOCUS, reinterpret_cast<WPARAM>(panel.m_ctl[2].GetSafeHwnd()), 1);
        });
        EXPECT_EQ(panel.Search(&list, &status), c.result);
        // A 500 x 10 strip near the list's bottom edge, inside the list's rectangle.
        EXPECT_EQ(panel.m_rcCell, CRect(listRect.left + 2, listRect.bottom - 20, listRect.left + 502, listRect.bottom - 10));
        EXPECT_EQ(panel.m_rcFrame, listRect);
        ASSERT_EQ(status.log.size(), 1u) << "status texts go to the window given";
        EXPECT_EQ(status.log[0].message, WM_SETSTATUSMSG);
        if (c.typed) {
            EXPECT_EQ(panel.GetCtrlData(), CString("B200"));
            EXPECT_EQ(panel.GetCtrlData(CString("DATE")), CString("2026"));
        }
    }
    status.DestroyWindow();
    parent.DestroyWindow();
}

TV_INSTANTIATE_BACKENDS(SearchPanel);

TEST(SearchPanelKeys, KeysAddedInCodeAreUsedWhenTheGroupHasNone)
{
    CGrdInPlacePPrm panel;
    panel.SetGroup(CString("TOPIKO"));
    panel.AddKeyInfo(CString("K"), CString("v"), TRUE, FALSE, CString("K,P"), CString("40,60"));
    // Nothing is editable: the panel closes with OK as soon as it opens.
    EXPECT_EQ(panel.DoModal(), IDOK);
    EXPECT_EQ(panel.GetCtrlData(CString("K")), CString("v"));
    EXPECT_EQ(panel.GetFieldWidth(CString("P")), 60);
    EXPECT_FALSE(panel.IsKeyEnabled(CString("K")));
    EXPECT_TRUE(panel.IsKeyVisible(CString("K")));
}

// ---- the editors on the list ------------------------------------------------------------------------

// A list that records the end messages and the editors' values at WM_USER+0xCB, and answers
// the lookup panel's leave requests.
class MdiList : public tv::test::RecordingParent {
public:
    CGrdInPlaceCommonMdi* editor = nullptr;
    std::vector<std::string> ends;   // "accepted/move/ended" at each WM_USER+0xCB
    int closes = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_XLIST_MDISETVALUES && editor) {
            ends.push_back(std::to_string(editor->m_bAccepted) + "/" + std::to_string(editor->m_nMove) + "/" +
                           std::to_string(editor->m_bEnded));
            return 0;
        }
        if (message == WM_XLIST_MDICLOSE) {
            ++closes;
            return 0;
        }
        return tv::test::RecordingParent::WindowProc(message, wParam, lParam);
    }
};

class MdiEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.CreateEx(0, u"", u"Λίστα", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr);
        owner.CreateEx(0, u"", u"Φόρμα", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr);
        owner.answers[WM_CTRLLOSTFOCUS] = 1;
    }
    void TearDown() override
    {
        list.DestroyWindow();
        owner.DestroyWindow();
    }
    MdiList list;
    tv::test::RecordingParent owner;
};

TEST_F(MdiEditors, TextEditorKeysEndTheEditWithTheirMoveCodes)
{
    // Each row: key, modifiers, mode, the owner's answer; the record at the end ("" none).
    struct Case {
        UINT key;
        UINT mods;
        int mode;
        LRESULT answer;
        const char* end;
    } const cases[] = {{VK_TAB, 0, 4, 1, "1/0/0"},          {VK_TAB, MK_SHIFT, 4, 1, "1/0/0"},
                       {VK_RETURN, 0, 1, 1, "1/0/0"},       {VK_UP, 0, 4, 1, "1/1/0"},
                       {VK_UP, MK_CONTROL, 4, 1, "1/2/0"},  {VK_UP, MK_CONTROL, 1, 1, "1/1/0"},
                       {VK_DOWN, MK_CONTROL, 4, 1, "1/3/0"}, {VK_DOWN, 0, 4, 1, "1/0/0"},
                       {VK_ESCAPE, 0, 4, 1, "0/0/0"},       {VK_TAB, 0, 4, 0, ""}};
    for (const Case& c : cases) {
        list.ends.clear();
        list.closes = 0;
        owner.answers[WM_CTRLLOSTFOCUS] = c.answer;
        CGrdInPlaceEditMdi edit;
        list.editor = &edit;
        edit.m_nMode = c.mode;
        edit.m_rcCell = CRect(20, 30, 120, 48);
        edit.m_pOwnerWnd = &owner;
        edit.SetCtrlData(CString("Τιμή"));
        edit.ShowCtrl(&list);
        ASSERT_TRUE(edit.GetSafeHwnd());
        edit.SetFocus();
        tv::SendKey(c.key, c.mods);
        const std::vector<std::string> expected = *c.end ? std::vector<std::string>{c.end} : std::vector<std::string>{};
        EXPECT_EQ(list.ends, expected) << c.key << "/" << c.mods << "/" << c.mode;
        EXPECT_EQ(list.closes, *c.end ? 1 : 0) << c.key;
        edit.DestroyWindow();
    }
}

TEST_F(MdiEditors, ChoiceAndUserLookupColumnsKeepOnlyValuesTheyCanStore)
{
    // Each row: the column's values (null: a user lookup, which needs a value), the text; whether
    // the edit ends.
    struct Case {
        const char* choices;
        const char* text;
        bool ends;
    } const cases[] = {{"Φάρμακο,Καλλυντικό", "φάρμακο", true}, {"Φάρμακο,Καλλυντικό", "2", false},
                       {"Φάρμακο,Καλλυντικό", "", false},      {nullptr, "", false},
                       {nullptr, "ΚΩΔ1", true}};
    for (const Case& c : cases) {
        list.ends.clear();
        CGrdInPlaceEditMdi edit;
        list.editor = &edit;
        edit.m_rcCell = CRect(20, 30, 120, 48);
        edit.m_pOwnerWnd = &owner;
        if (c.choices)
            CStringEx::GetKoma(CString(c.choices), edit.m_lstChoices, CString(","));
        edit.m_bRequired = c.choices == nullptr;
        edit.ShowCtrl(&list);
        edit.SetWindowText(CString(c.text));
        edit.SetFocus();
        tv::SendKey(VK_TAB);
        EXPECT_EQ(list.ends.size(), c.ends ? 1u : 0u) << c.text;
        edit.DestroyWindow();
    }
}

TEST_F(MdiEditors, TextEditorSitsOnTheCellAndTellsTheList)
{
    CGrdInPlaceEditMdi edit;
    list.editor = &edit;
    edit.m_rcCell = CRect(20, 30, 120, 48);
    edit.m_dwStyle = ES_RIGHT;
    edit.SetCtrlData(CString("12"));
    edit.ShowCtrl(&list);
    CRect r;
    edit.GetWindowRect(&r);
    list.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(20, 30, 120, 48));
    EXPECT_EQ(edit.GetDlgCtrlID(), IDC_GRD_EDIT_MDI);
    EXPECT_TRUE(edit.GetStyle() & ES_RIGHT);
    ASSERT_FALSE(list.log.empty());
    EXPECT_EQ(list.log[0].message, WM_XLIST_INITDLG);
    EXPECT_EQ(reinterpret_cast<HWND>(list.log[0].wParam), edit.GetSafeHwnd());
    EXPECT_EQ(edit.GetCtrlData(), CString("12"));
    // Typed keys reach the editor although it takes every key before the form.
    edit.SetFocus();
    edit.SetWindowText(CString());
    tv::SendText(QStringLiteral("Αβ1"));
    EXPECT_EQ(edit.GetCtrlData(), CString("Αβ1"));
    edit.SetWindowText(CString("12"));
    // Ended from outside: accepted and ended; refused by the owner: nothing is sent.
    EXPECT_TRUE(edit.EndEdit());
    EXPECT_EQ(list.ends, (std::vector<std::string>{"1/0/1"}));
    owner.answers[WM_CTRLLOSTFOCUS] = 0;
    edit.m_pOwnerWnd = &owner;
    EXPECT_FALSE(edit.EndEdit());
    EXPECT_EQ(list.ends.size(), 1u);
    edit.DestroyWindow();
    EXPECT_EQ(edit.GetCtrlData(), CString("12"));
}

TEST_F(MdiEditors, LookupPanelIsTheCellPlusTheDescriptionAndSlidesLeftAtTheEdge)
{
    // Each row: the cell's left edge, whether the description is hidden; the panel's rectangle
    // in the list (empty: it slides left until its right edge meets the list's).
    struct Case {
        int left;
        BOOL hidden;
        CRect panel;
    } const cases[] = {{20, FALSE, CRect(20, 30, 300, 48)}, {20, TRUE, CRect(20, 30, 100, 48)}, {300, FALSE, CRect()}};
    for (const Case& c : cases) {
        CGrdInPlacePrmMdi panel;
        list.editor = &panel;
        panel.m_rcCell = CRect(c.left, 30, c.left + 80, 48);
        panel.m_bHidePerigr = c.hidden;
        panel.SetCtrlData(CString("K1"));
        panel.ShowCtrl(&list);
        ASSERT_TRUE(panel.GetSafeHwnd());
        CRect r;
        panel.GetWindowRect(&r);
        CRect listWindow;
        list.GetWindowRect(&listWindow);
        list.ScreenToClient(&r);
        if (c.panel.IsRectEmpty()) {
            EXPECT_EQ(r.Width(), 280);
            CRect screen;
            panel.GetWindowRect(&screen);
            EXPECT_EQ(screen.right, listWindow.right);
        } else {
            EXPECT_EQ(r, c.panel) << c.left << " " << c.hidden;
        }
        EXPECT_EQ(panel.m_ctlPerigr.IsWindowVisible(), !c.hidden);
        EXPECT_EQ(panel.GetCtrlData(), CString("K1"));
    }
}

// The lookup panel's edits run the code-entry field's in-place keys: each row types an entry
// (one with the wildcard passes the check without a table), presses a key in a mode while the
// list answers the leave request; the record at the end ("" none) and whether the code edit
// keeps the focus.
TEST_F(MdiEditors, LookupPanelKeysEndTheEditThroughTheCodeEntryField)
{
    struct Case {
        const char* text;
        UINT key;
        UINT mods;
        int mode;
        LRESULT answer;
        const char* end;
    } const cases[] = {
        {"Α*", VK_RETURN, 0, 4, 1, "1/0/0"},          {"Α*", VK_TAB, MK_SHIFT, 4, 1, "1/0/0"},
        {"Α*", VK_DOWN, 0, 4, 1, "1/0/0"},            {"Α*", VK_DOWN, MK_CONTROL, 4, 1, "1/3/0"},
        {"Α*", VK_UP, MK_CONTROL, 4, 1, "1/2/0"},     {"Α*", VK_UP, MK_CONTROL, 1, 1, "1/1/0"},
        {"Α*", VK_UP, 0, 4, 0, "1/1/0"},              // backwards needs no consent
        {"Α*", VK_RETURN, 0, 4, 0, ""},               // the list refuses: the edit goes on
        {"Α*", VK_ESCAPE, 0, 4, 1, "0/0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " key " << c.key << " mods " << c.mods << " mode " << c.mode);
        list.ends.clear();
        list.closes = 0;
        list.answers[WM_CTRLLOSTFOCUS] = c.answer;
        CGrdInPlacePrmMdi panel;
        list.editor = &panel;
        panel.m_nMode = c.mode;
        panel.m_rcCell = CRect(20, 30, 100, 48);
        panel.m_pOwnerWnd = &owner;
        panel.ShowCtrl(&list);
        ASSERT_TRUE(panel.m_ctlKod.GetSafeHwnd());
        EXPECT_TRUE(panel.m_ctlKod.m_bMdiMode);
        panel.m_ctlKod.m_strWildcard = CString("*");
        panel.m_ctlKod.SetFocus();
        tv::SendText(QString::fromUtf8(c.text));
        EXPECT_EQ(panel.GetCtrlData(), CString(c.text)) << "typed keys reach the code edit";
        tv::SendKey(c.key, c.mods);
        const std::vector<std::string> expected = *c.end ? std::vector<std::string>{c.end} : std::vector<std::string>{};
        EXPECT_EQ(list.ends, expected);
        EXPECT_EQ(list.closes, *c.end ? 1 : 0);
        if (!*c.end)
            EXPECT_EQ(CWnd::GetFocus(), &panel.m_ctlKod);
        else if (c.key != VK_ESCAPE && c.key != VK_UP)
            EXPECT_EQ(panel.m_strKod, CString(c.text)) << "a code accepted forwards is the panel's value";
        list.editor = nullptr;
    }
}

// Ended from outside, the panel runs the code edit's forwards leave: a granted leave ends the
// row's edit, a refused one sends nothing.
TEST_F(MdiEditors, LookupPanelEndsFromOutsideOnlyWhenItsCodeMayBeLeft)
{
    for (const LRESULT answer : {LRESULT(1), LRESULT(0)}) {
        SCOPED_TRACE(answer);
        list.ends.clear();
        list.answers[WM_CTRLLOSTFOCUS] = answer;
        CGrdInPlacePrmMdi panel;
        list.editor = &panel;
        panel.m_nMode = 4;
        panel.m_rcCell = CRect(20, 30, 100, 48);
        panel.m_pOwnerWnd = &owner;
        panel.SetCtrlData(CString("Β*"));
        panel.ShowCtrl(&list);
        panel.m_ctlKod.m_strWildcard = CString("*");
        EXPECT_EQ(panel.EndEdit(), answer != 0);
        EXPECT_EQ(list.ends, answer ? std::vector<std::string>{"1/0/1"} : std::vector<std::string>{});
        list.editor = nullptr;
    }
}

TEST_F(MdiEditors, LookupPanelEscEndsWithoutAValueAndForwardsNotices)
{
    CGrdInPlacePrmMdi panel;
    list.editor = &panel;
    panel.m_rcCell = CRect(20, 30, 100, 48);
    panel.m_strField = CString("KOD");
    panel.ShowCtrl(&list);
    panel.m_ctlKod.SetFocus();
    tv::SendKey(VK_ESCAPE);
    EXPECT_EQ(list.ends, (std::vector<std::string>{"0/0/0"}));
    // Without an owner the notices go to the list; the text question goes to the owner only.
    list.log.clear();
    list.answers[WM_PRM_NOPREFIX] = 7;
    EXPECT_EQ(panel.SendMessage(WM_PRM_NOPREFIX, 0, 0), 7);
    EXPECT_EQ(panel.SendMessage(WM_PRM_GETTEXT, 0, 0), 0);
    ASSERT_EQ(list.log.size(), 1u);
    EXPECT_EQ(CString(reinterpret_cast<const char16_t*>(list.log[0].lParam)), CString("KOD"));
}

} // namespace
