// The preset combo boxes: the fixed lists with their Greek defaults, catalogue texts from a
// fixture database, codes to and from items, grouping lists and the server's databases.
#include "tests/support/DbFixture.h"
#include "tvframelib/controls/XCBPreset.h"
#include "tvframelib/data/GenMsg.h"
#include "tvframelib/data/TVSession.h"

#include "platform/win32/FileSystem.h"

#include <gtest/gtest.h>

namespace {

// Reads the list back in display order, so comparing it with Texts checks the sequence as well as
// the wording. An empty box gives an empty vector, which is what the cases with {} expect.
std::vector<CString> Items(const CXCBPreset& box)
{
    std::vector<CString> out;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetLBText(i, text);
        out.push_back(text);
    }
    return out;
}

std::vector<CString> Texts(std::initializer_list<const char*> list)
{
    std::vector<CString> out;
    for (const char* t : list)
        out.emplace_back(t);
    return out;
}

class PresetTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on both
    // windows. The host comes first because the box is created as its child.
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr));
        // CBS_DROPDOWN and CBS_SORT are deliberately not the styles the box ends up with: the
        // tests check that it turns into an unsorted drop-down list.
        ASSERT_TRUE(m_box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(10, 10, 300, 200), &m_host, 70));
    }
    void TearDown() override { m_host.DestroyWindow(); }

    CWnd m_host;
    CXCBPreset m_box;
};

TEST_F(PresetTest, FixedListsWithTheirDefaults)
{
    // One box serves all the cases, so entries left over from the previous type would show up as
    // extra items. That is why the empty types 31 and 99 come last: they must clear the three
    // entries of type 29.
    struct Case {
        int type;
        std::vector<CString> items;
    } cases[] = {
        {0, Texts({"ΟΧΙ", "ΝΑΙ"})},
        {1, Texts({"B", "Γ", "ΑΒ", "ΑΓ"})},
        {2, Texts({"Πίστωση", "Χρέωση"})},
        {4, Texts({"ΟΧΙ", "ΝΑΙ", "*"})},
        {7, Texts({"", "Παραχθείσας ποσότητας", "Αξίας υλικών από προδιαγραφές", "Αξία υλικών αποτίμησης αναλώσεων"})},
        {14, Texts({"Οχι", "Επιλεγμένο Βαθμό "})},
        {16, Texts({"Απλό κείμενο", "XML", "XLS", "HTML"})},
        {18, Texts({"Τιμή Πώλησης 1", "Τιμή Πώλησης 2", "Τιμή Πώλησης 3", "Τιμή Πώλησης 4", "Τιμή Πώλησης 5",
                    "Τιμή Πώλησης 6", "Μέση Τιμή Πώλησης"})},
        {26, Texts({"Λογ/σμό Αρχικής Αξίας", "Λογ/σμό Αποσβεσθείσας Αξίας", "Λογ/σμό Αποσβέσεων Ομάδας 6",
                    "Λογ/σμό Αναλυτικής"})},
        {27, Texts({"Tab", "Κενο", "Τίποτα"})},
        {28, Texts({"Import", "Export"})},
        {29, Texts({"ΟΧΙ", "ΝΑΙ", "Ακύρωση BackOrder"})},
        {31, {}},
        {99, {}},
    };
    for (const Case& c : cases) {
        m_box.OnInit(0, c.type);
        EXPECT_EQ(Items(m_box), c.items) << "type " << c.type;
    }
    // For these types only the number of entries is checked, as pairs of type and count. They go
    // through FillComboBox directly, which must also replace the previous list.
    const std::pair<int, int> counts[] = {{8, 3}, {9, 3}, {10, 2}, {11, 2}, {12, 3}, {13, 6}, {15, 3}, {17, 2}, {19, 3},
                                          {20, 3}, {21, 2}, {22, 2}, {23, 9}, {24, 10}, {25, 6}};
    for (const auto& [type, count] : counts) {
        m_box.FillComboBox(type);
        EXPECT_EQ(m_box.GetCount(), count) << "type " << type;
    }
    // Type 23 has nine entries, so index 8 is the last one and its text starts with the same
    // number.
    m_box.FillComboBox(23);
    m_box.SetCurSel(8);
    CString text;
    m_box.GetLBText(8, text);
    EXPECT_EQ(text, CString("8 - Περιέχει"));   // not sorted although the template asked for it
}

TEST_F(PresetTest, InitialIndexOutsideTheListSelectsTheFirstItem)
{
    // The last valid index is 2. So 2 is kept, while 3, just past the end, and -1, just before the
    // start, both fall back to item 0.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 0}, {50, 0}};
    for (const auto& [index, selected] : cases) {
        m_box.OnInit(index, CXCBPreset::cbtNoYesAll);
        EXPECT_EQ(m_box.GetCurSel(), selected) << index;
    }
    // The overload taking a string reads the index from the text: "1" selects item 1, and a
    // default-constructed string selects the first item.
    m_box.OnInit(CString("1"), CXCBPreset::cbtNoYes);
    EXPECT_EQ(m_box.GetCurSel(), 1);
    m_box.OnInit(CString(), CXCBPreset::cbtNoYes);
    EXPECT_EQ(m_box.GetCurSel(), 0);
    // The two lowest style bits hold the combo box kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. They must be compared as a whole, because testing for a non-zero result
    // would also accept CBS_DROPDOWN.
    EXPECT_EQ(m_box.GetStyle() & 3, static_cast<DWORD>(CBS_DROPDOWNLIST));
    EXPECT_EQ(m_box.GetStyle() & CBS_SORT, 0u);
}

TEST_F(PresetTest, CodesToAndFromItems)
{
    // The code depends on the type. Types 16 and 23 give the index as a number, 27 gives a letter,
    // 28 counts from one (index 0 is "1"), and 13 gives the item's own text.
    struct Case {
        int type;
        int index;
        const char* code;
    } cases[] = {
        {16, 0, "0"}, {16, 1, "1"}, {16, 2, "2"}, {16, 3, "3"}, {23, 4, "4"}, {23, 8, "8"},
        {27, 0, "Τ"}, {27, 1, "Κ"}, {27, 2, "Π"}, {28, 0, "1"}, {28, 1, "2"}, {13, 5, "Τιμή Πώλησης 6"},
    };
    for (const Case& c : cases) {
        m_box.OnInit(c.index, c.type);
        EXPECT_EQ(m_box.GetPresetSelection(c.type), CString(c.code)) << c.type << "/" << c.index;
        // The way back from code to item is checked for these two types. The selection is cleared
        // first, otherwise the index left by OnInit would pass the check even if
        // SetPresetSelection did nothing.
        if (c.type == 27 || c.type == 28) {
            m_box.SetCurSel(-1);
            m_box.SetPresetSelection(c.type, CString(c.code));
            EXPECT_EQ(m_box.GetCurSel(), c.index);
        }
    }
    m_box.OnInit(1, 27);
    m_box.SetPresetSelection(27, CString("X"));   // an unknown code changes nothing
    EXPECT_EQ(m_box.GetCurSel(), 1);
    // "0" is a code that type 16 hands out, yet setting it leaves item 1 selected.
    m_box.SetPresetSelection(16, CString("0"));
    EXPECT_EQ(m_box.GetCurSel(), 1);
    // An item that matches none of the four texts of type 16 is its own code.
    m_box.ResetContent();
    m_box.AddString(CString("CSV"));
    m_box.SetCurSel(0);
    EXPECT_EQ(m_box.GetPresetSelection(16), CString("CSV"));
}

TEST(PresetDrives, DriveMaskAndTheListItFilters)
{
    // Each name adds the bit 1 << its Win32 drive type: DRIVE_FIXED is 3 and gives 8, while
    // DRIVE_REMOVABLE (2) and DRIVE_CDROM (5) give 4 + 32 = 36. Commas and spaces both separate
    // names. No names at all means no filter, bits 0 to 6 or 127, but a text without a known name
    // gives 0.
    struct Case {
        const char* names;
        DWORD mask;
    } cases[] = {{"", 127},
                 {"DRIVE_FIXED", 8},
                 {"DRIVE_REMOVABLE,DRIVE_CDROM", 36},
                 {"DRIVE_UNKNOWN DRIVE_NO_ROOT_DIR DRIVE_REMOTE DRIVE_RAM_DISK", 1 + 2 + 16 + 64},
                 {"nothing", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CXCBPreset::GetDrivesMask(CString(c.names)), c.mask) << c.names;

    // The drive type is set in the platform layer, outside this test's own objects, so it is put
    // back to DRIVE_UNKNOWN at the end. Otherwise later tests would still find a CD drive E:.
    tv::SetDriveType(u'E', DRIVE_CDROM);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr));
    CXCBPreset box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 300, 200), &host, 71));
    box.OnInit(0, CXCBPreset::cbtDrives, 0, nullptr, CString("DRIVE_CDROM"));
    EXPECT_EQ(Items(box), Texts({"E:"}));
    // Without a filter the list may hold other drives too, so only the presence of C: and E: is
    // checked, not the whole list.
    box.OnInit(0, CXCBPreset::cbtDrives);
    const auto all = Items(box);
    EXPECT_NE(std::find(all.begin(), all.end(), CString("C:")), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), CString("E:")), all.end());
    tv::SetDriveType(u'E', DRIVE_UNKNOWN);
    host.DestroyWindow();
}

// ---- from a fixture database ---------------------------------------------------------------------

class PresetDbTest : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // code below would go on to use a database that is not there.
        if (IsSkipped())
            return;
        // The values follow the column order of the INSERT below. In a grouping list the first
        // row's MSG_LABEL holds the count, and the entries follow under the next numbers: 5999
        // says '2', so 6000 and 6001 belong to it. Rows 153 and 154 instead carry several item
        // texts in the columns of a single row.
        const char* rows[] = {
            "(1253, 'GENERAL', 107, '&ΝΑΙ', NULL, NULL, NULL, NULL)",
            "(1253, 'GENERAL', 817, 'Κείμενο', NULL, NULL, NULL, NULL)",
            "(1253, 'ΟΜΑΔΕΣ', 5999, 'Ομάδες', '2', NULL, NULL, NULL)",
            "(1253, 'ΟΜΑΔΕΣ', 6000, 'Κατηγορία', NULL, 'Ανά κατηγορία είδους', NULL, NULL)",
            "(1253, 'ΟΜΑΔΕΣ', 6001, 'Προμηθευτής', NULL, 'Ανά προμηθευτή', NULL, NULL)",
            "(1253, 'ΜΗΔΕΝ', 4999, 'Καμία', '0', NULL, NULL, NULL)",
            "(1253, 'TV_REP_HEAD', 154, 'Στηλοθέτης', 'Διάστημα', NULL, 'Κανένα', NULL)",
            "(1253, 'TV_REP_HEAD', 153, 'Εισαγωγή', 'Εξαγωγή', NULL, NULL, NULL)",
        };
        for (const char* row : rows)
            ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, "
                                    "PrnLabel, Status) VALUES %1")
                         .arg(QString::fromUtf8(row)));
        // The groups are loaded after the inserts, since they are read from those rows. The group
        // ΑΓΝΩΣΤΗ is left out, which lets a later test ask for one without a count.
        _ConnectionPtr root = RootConnection();
        for (const char* group : {"GENERAL", "ΟΜΑΔΕΣ", "ΜΗΔΕΝ", "TV_REP_HEAD"})
            m_catalogue.LoadMsgs(root, CString(group));
        // The lookup is shared by the whole program and captures this fixture, so TearDown must
        // remove it before m_catalogue is destroyed.
        CGenData::SetMessageLookup([this](UINT number, const CString& def, const CString& group) {
            return m_catalogue.GetMessageStr(number, def, group);
        });
        ASSERT_TRUE(m_host.CreateEx(0, u"", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr));
        ASSERT_TRUE(m_box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 300, 200), &m_host, 72));
    }
    void TearDown() override
    {
        CGenData::SetMessageLookup(nullptr);
        // TearDown also runs after a skipped SetUp, when the host window was never created.
        if (m_host.GetSafeHwnd())
            m_host.DestroyWindow();
        FrameworkDbTest::TearDown();
    }
    // The qualified name is needed: a plain IsSkipped() would call this method again without end.
    bool IsSkipped() const { return ::testing::Test::IsSkipped(); }

    CGenMsg m_catalogue;
    CWnd m_host;
    CXCBPreset m_box;
};

TEST_P(PresetDbTest, CatalogueTextsReplaceTheDefaults)
{
    m_box.OnInit(1, CXCBPreset::cbtNoYes);
    EXPECT_EQ(Items(m_box), Texts({"ΟΧΙ", "ΝΑΙ"}));   // "&" removed for the yes/no lists
    // The same message 107 keeps its "&" here, so the removal depends on the list type and not on
    // the catalogue.
    m_box.OnInit(0, CXCBPreset::cbtNoYesBackOrder);
    EXPECT_EQ(Items(m_box), Texts({"ΟΧΙ", "&ΝΑΙ", "Ακύρωση BackOrder"}));
    m_box.OnInit(0, CXCBPreset::cbtExportFormat);
    EXPECT_EQ(Items(m_box), Texts({"Κείμενο", "XML", "XLS", "HTML"}));
    // The code stays "0" although the catalogue has replaced the default text, so stored codes do
    // not depend on the wording.
    EXPECT_EQ(m_box.GetPresetSelection(CXCBPreset::cbtExportFormat), CString("0"));
    // All three texts come from row 154, in the order Prompt, MSG_LABEL, PrnLabel.
    m_box.OnInit(2, CXCBPreset::cbtSeparator);
    EXPECT_EQ(Items(m_box), Texts({"Στηλοθέτης", "Διάστημα", "Κανένα"}));
    EXPECT_EQ(m_box.GetPresetSelection(CXCBPreset::cbtSeparator), CString("Π"));
    m_box.SetCurSel(1);
    EXPECT_EQ(m_box.GetPresetSelection(CXCBPreset::cbtSeparator), CString("Κ"));
    m_box.OnInit(0, CXCBPreset::cbtImportExport);
    EXPECT_EQ(m_box.GetPresetSelection(CXCBPreset::cbtImportExport), CString("1"));
}

TEST_P(PresetDbTest, GroupingListsCountFromTheCatalogue)
{
    m_box.OnInitOma(1, CXCBPreset::cbtGroupingA, 0, nullptr, CString("ΟΜΑΔΕΣ"));
    EXPECT_EQ(Items(m_box), Texts({"Κατηγορία", "Προμηθευτής"}));
    EXPECT_EQ(m_box.GetCurSel(), 1);
    // The text is the ToolTip of message 5999 + 1 = 6000, not the Prompt shown in the list.
    EXPECT_EQ(m_box.FormatSelection(5999, 1), CString("Ανά κατηγορία είδους"));

    CXCBPreset withNone;
    ASSERT_TRUE(withNone.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 300, 200), &m_host, 73));
    // A start index of -1 adds the leading "no grouping" entry and selects it. The box above,
    // started with 1, has no such entry.
    withNone.OnInitOma(-1, CXCBPreset::cbtGroupingA, 0, nullptr, CString("ΟΜΑΔΕΣ"));
    EXPECT_EQ(Items(withNone), Texts({"< Χωρίς Ομαδοποίηση >", "Κατηγορία", "Προμηθευτής"}));
    EXPECT_EQ(withNone.GetCurSel(), 0);
    EXPECT_TRUE(withNone.FormatSelection(5999, 0).IsEmpty());
    // The leading entry shifts the numbers by one: 2 gives the text of message 6000 here, where 1
    // gave it in the box without the entry. Number 0 stands for the entry itself and has no text.
    EXPECT_EQ(withNone.FormatSelection(5999, 2), CString("Ανά κατηγορία είδους"));

    // A count of 0, or no count at all: only the leading entry (when on), or nothing.
    CXCBPreset empty;
    ASSERT_TRUE(empty.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 300, 200), &m_host, 74));
    empty.OnInitOma(-1, CXCBPreset::cbtGroupingB, 0, nullptr, CString("ΜΗΔΕΝ"));
    EXPECT_EQ(Items(empty), Texts({"< Χωρίς Ομαδοποίηση >"}));
    empty.m_bNoGroupEntry = 0;
    empty.OnInitOma(0, CXCBPreset::cbtGroupingA, 0, nullptr, CString("ΑΓΝΩΣΤΗ"));
    EXPECT_TRUE(Items(empty).empty());
    empty.OnInitOma(0, CXCBPreset::cbtNoYes, 0, nullptr, CString("ΟΜΑΔΕΣ"));   // not a grouping type
    EXPECT_TRUE(Items(empty).empty());
}

TEST_P(PresetDbTest, DatabaseListComesFromTheServer)
{
    // The list of databases is read through the session's static connection, so it is swapped for
    // the fill and restored before the checks. Later tests would otherwise inherit this one.
    _ConnectionPtr saved = CTVSession::m_ptrConnection;
    CTVSession::m_ptrConnection = CompanyConnection();
    m_box.OnInit(0, CXCBPreset::cbtDatabases);
    const auto names = Items(m_box);
    CTVSession::m_ptrConnection = saved;
    bool found = false;
    for (const CString& name : names) {
        // The server may hold other databases, so the test asks only that the company's is listed
        // and that master and tempdb are not. Names are compared without regard to case.
        found |= name.CompareNoCase(CString(CompanyDatabaseName())) == 0;
        EXPECT_NE(name.CompareNoCase(CString("master")), 0);
        EXPECT_NE(name.CompareNoCase(CString("tempdb")), 0);
    }
    EXPECT_TRUE(found);
}

// TEST_P only defines the bodies; they run once this line supplies the parameters.
TV_INSTANTIATE_BACKENDS(PresetDbTest);

} // namespace
