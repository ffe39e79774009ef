// The code-entry field bound to a table, on both back-ends: scripted typing of codes (valid,
// unknown, prefixes, hostile text), the descriptions that appear, the leave protocol, chains of
// fields, several codes in one entry, numeric keys and the SQL variables.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/params/ADOGetPrmEditCtrl.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Locale.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// SetDescrCtrl names its control by id, so a description control must be created with the same id
// its field was given.
constexpr UINT kCodeId = 101;
constexpr UINT kAfterId = 102;
constexpr UINT kDescrId = 201;
constexpr UINT kSecondId = 103;
constexpr UINT kSecondDescrId = 202;

// The form that holds the fields: records what the fields tell it and answers as told.
class FormParent : public CWnd {
public:
    // Entries stand in the order the messages arrive. TypeAndLeave empties the log just before the
    // leaving key, so a test sees what the leave itself sent.
    std::vector<std::string> log;
    // Zero leaves the field to give its own not-found message and put the old value back; with 1
    // the form has dealt with it, and the field goes on to its prefix search.
    LRESULT notValidAnswer = 0;
    BOOL overrideResult = -1; // -1: leave the check's result
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PRM_NOTVALID:
            log.push_back("notvalid");
            return notValidAnswer;
        case WM_PRM_NOPREFIX:
            log.push_back("noprefix");
            return 0;
        case WM_PRM_ROWFOUND:
            log.push_back("row");
            return 0;
        case WM_PRM_VALIDATED:
            // The result travels by pointer: the form writes over it here and the field acts on
            // what it finds afterwards. Logging comes after the overwrite, so the log holds the
            // final outcome.
            if (overrideResult >= 0)
                *reinterpret_cast<BOOL*>(lParam) = overrideResult;
            log.push_back(*reinterpret_cast<BOOL*>(lParam) ? "valid" : "invalid");
            return 0;
        case WM_CTRLLOSTFOCUS:
            log.push_back(lParam ? "lost(1)" : "lost(0)");
            return 1;
        case WM_CTRLFOCUSISLOST:
            log.push_back("islost");
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    // Whole entries are compared, so "valid" does not match "invalid", and "lost(0)" is told from
    // "lost(1)".
    bool Saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    long Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
};

// A field whose lookup answers as the test says and counts the not-found messages.
class ScriptedField : public CADOGetPrmEditCtrl {
public:
    int browses = 0;
    int noRecs = 0;
    CString browseAnswer; // empty: the lookup is cancelled
    // Takes the place of the lookup window. A cancelled call is counted too, and a chosen code is
    // put in the entry before TRUE goes back, so the field can check it like a typed one.
    BOOL ExecuteBrowse(int) override
    {
        ++browses;
        if (browseAnswer.IsEmpty())
            return FALSE;
        SetEditText(browseAnswer);
        return TRUE;
    }
    void NoRecsMsg(int) override { ++noRecs; }
    // Fills the entry without keystrokes, for tests that call Validate themselves or need text
    // longer than the typing limit.
    void SetEditTextForTest(const char* text) { SetEditText(CString(text)); }
    using CADOGetPrmEditCtrl::FormatSQLVars;
};

// Puts a CUST table, a form, a code field, the edit that follows it and a description control
// before each test. The field reports to the form by messages and queries the back-end's
// connection.
class CodeEntry : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        tv::test::AdoBackendTest::SetUp();
        // A skip in the base class returns from the base's SetUp alone, so this one must stop by
        // itself before it uses the connection.
        if (IsSkipped())
            return;
        Exec("CREATE TABLE CUST (CODE varchar(6) NOT NULL PRIMARY KEY, NAME varchar(40) NULL, AREA varchar(4) NULL)");
        // The codes are chosen by their prefixes: "10" fits two rows, "2" and "o'" fit one, "9"
        // fits none. O'NE holds a quote, doubled here because it is written inside an SQL literal.
        Exec("INSERT INTO CUST VALUES ('100001', 'Παπαδόπουλος Α.', 'A1'), ('100002', 'Γεωργίου Β.', 'A1'), "
             "('200001', 'Νικολάου Γ.', 'B2'), ('O''NE', 'Φαρμακείο O''Neil', 'B2'), ('300001', NULL, 'A1')");
        // Answers message boxes at once, so no test waits for a user. TearDown takes the responder
        // off again.
        tv::SetMessageBoxResponder([](const tv::MessageBoxRequest&) { return IDOK; });
        form.CreateEx(0, u"", u"Πελάτες", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 200, nullptr, nullptr);
        PlaceField(field, kCodeId, kDescrId, 10);
        // Created right after the field, so it is the next tab stop; the description control has
        // no WS_TABSTOP. Focus on this edit is how the tests see that the field let go.
        after.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 70, 200, 92), &form, kAfterId);
        descr.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(210, 10, 480, 32), &form, kDescrId);
        field.SetDescrCtrl(kDescrId);
        field.SetFocus();
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        // After a skipped SetUp there is no window to destroy. Otherwise the child windows go with
        // the form while their C++ objects still exist.
        if (form.GetSafeHwnd())
            form.DestroyWindow();
        tv::test::AdoBackendTest::TearDown();
    }

    // Needs the form's window, which becomes the parent. The field is pointed at CUST; a test on
    // another table overwrites the column names and both statements afterwards.
    void PlaceField(ScriptedField& f, UINT id, UINT, int top)
    {
        f.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, top, 200, top + 22), &form, id);
        f.Initialize();
        f.m_pConnection = Connection();
        f.SetTblName("CUST");
        f.SetFldName("CODE");
        f.SetFldPerigr("NAME");
        // Equal to the width of CODE: six characters make a complete code, which gets the exact
        // check first, while a shorter entry is taken as a prefix.
        f.SetLimitText(6);
        // IN lets one statement serve a single code as well as a list of codes; the browse
        // statement uses LIKE so that it can match a prefix.
        f.m_strCheckSQL = "SELECT * FROM CUST WHERE CODE IN (" PRM_SQL_VALUE ")";
        f.m_strBrowseSQL = "SELECT * FROM CUST WHERE CODE LIKE " PRM_SQL_VALUE " ORDER BY CODE";
    }

    // Types `text` over the field's text and leaves it with `key`.
    void TypeAndLeave(CADOGetPrmEditCtrl& f, const QString& text, UINT key = VK_RETURN, UINT mods = 0)
    {
        // Keys go to the window that has the focus, so the field takes it first; the old text is
        // then selected and cleared, or the new text would be added to it.
        f.SetFocus();
        f.SetSel(0, -1);
        f.Clear();
        tv::SendText(text);
        // Clearing between the typing and the key keeps messages caused by typing out of the log.
        form.log.clear();
        tv::SendKey(key, mods);
    }
    static std::string Text(const CWnd& w)
    {
        CString s;
        w.GetWindowText(s);
        return s.toStdString();
    }
    static bool HasFocus(const CWnd& w) { return CWnd::GetFocus() == &w; }

    // Declared ahead of the windows, so it is constructed before them and destroyed after them.
    tv::ScopedUserLocale locale{tv::GreekWindowsProfile()};
    FormParent form;
    ScriptedField field;
    CEdit after;
    CEdit descr;
};

TEST_P(CodeEntry, TypedCodesShowTheirDescriptionOrKeepTheFocus)
{
    if (IsSkipped())
        return;
    struct Case {
        const char* typed;
        const char* shown;       // the field's text afterwards
        const char* description; // the description control's text
        bool moved;              // the focus went on to the next field
        int browses;
    };
    const Case cases[] = {
        {"100001", "100001", "Παπαδόπουλος Α.", true, 0}, // complete code
        {"2", "200001", "Νικολάου Γ.", true, 0},          // unique prefix completed
        {"o'", "O'NE", "Φαρμακείο O'Neil", true, 0},      // quote in a code, any case
        {"10", "", "", false, 1},                         // two rows: the lookup, cancelled: old value back
        {"9", "", "", false, 0},                          // no row: message, entry cleared
        {"1' OR '1'='1", "", "", false, 0},               // hostile text matches nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field.browses = 0;
        // An entry that is refused falls back to the old value. Without this reset, "10" could
        // bring back O'NE, accepted one case earlier, instead of an empty entry.
        field.SetOldValue(CString());
        // Emptied so that a description seen afterwards was written in this case and is not left
        // over from the one before.
        descr.SetWindowText(u"");
        TypeAndLeave(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(Text(field), c.shown);
        EXPECT_EQ(Text(descr), c.description);
        EXPECT_EQ(HasFocus(after), c.moved);
        EXPECT_EQ(field.IsValidated() != FALSE, c.moved);
        EXPECT_EQ(field.browses, c.browses);
    }
    EXPECT_TRUE(Text(field).empty());
}

TEST_P(CodeEntry, NotFoundIsReportedOnceAndTheParentMayTakeItOver)
{
    if (IsSkipped())
        return;
    // Gives the field a value to return to that differs from the typed one, so the restore can be
    // seen.
    field.SetOldValue("100002");
    TypeAndLeave(field, "999999"); // full length: the exact check fails first
    EXPECT_EQ(form.Count("notvalid"), 1);
    EXPECT_EQ(field.noRecs, 1);
    EXPECT_EQ(field.browses, 0) << "a shown message opens no lookup";
    EXPECT_EQ(Text(field), "100002") << "the last accepted value comes back";
    EXPECT_TRUE(HasFocus(field));

    // The parent deals with it: no message of the field; the prefix search runs and finds nothing.
    form.notValidAnswer = 1;
    // TypeAndLeave clears the form's log but not the field's own counters. The browse count is
    // still 0 from the first half, so the 1 expected below belongs to this leave.
    field.noRecs = 0;
    TypeAndLeave(field, "999999");
    EXPECT_EQ(form.Count("notvalid"), 1) << "reported once, not again by the prefix search";
    EXPECT_TRUE(form.Saw("noprefix"));
    EXPECT_EQ(field.noRecs, 0);
    EXPECT_EQ(field.browses, 1);
    EXPECT_TRUE(HasFocus(field));
}

TEST_P(CodeEntry, TheParentCanReverseTheOutcome)
{
    if (IsSkipped())
        return;
    // Code 100001 exists, so the field's own check succeeds; the form then writes FALSE through
    // the pointer, and the field must stay unvalidated and keep the focus.
    form.overrideResult = FALSE;
    TypeAndLeave(field, "100001");
    EXPECT_FALSE(field.IsValidated());
    EXPECT_TRUE(HasFocus(field));
}

TEST_P(CodeEntry, LeavingBackwardsNeverChecksAndWildcardNeedsNoRow)
{
    if (IsSkipped())
        return;
    // No row has this code, yet going back with Up is accepted: the check is not run, so the form
    // gets no WM_PRM_VALIDATED.
    TypeAndLeave(field, "nonsense", VK_UP);
    EXPECT_TRUE(field.IsValidated());
    EXPECT_FALSE(form.Saw("valid") || form.Saw("invalid"));
    EXPECT_EQ(form.log.front(), "lost(0)");

    // The wildcard is six asterisks, the same length as the limit set in PlaceField. It is
    // accepted without reading a row, so no description appears and no row message is sent.
    field.SetTextBalander();
    EXPECT_EQ(Text(field), "******");
    TypeAndLeave(field, "******", VK_TAB, MK_SHIFT); // Shift+Tab still goes forwards
    EXPECT_TRUE(field.IsValidated());
    EXPECT_TRUE(HasFocus(after));
    EXPECT_TRUE(Text(descr).empty());
    EXPECT_FALSE(form.Saw("row"));
}

TEST_P(CodeEntry, SeveralCodesAreValidOnlyWhenEveryOneExists)
{
    if (IsSkipped())
        return;
    field.m_strSeparator = ",";
    struct Case {
        const char* typed;
        bool valid;
    };
    // A code given twice is refused although it exists: the IN list returns one row for the two
    // entries. The single code must stay last, because the description is compared after the loop.
    const Case cases[] = {{"100001,200001", true}, {"100001,999999", false}, {"100001,100001", false}, {"100002", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field.SetFocus();
        // Set directly, since two codes and the comma make 13 characters against a typing limit of
        // 6.
        field.SetEditTextForTest(c.typed);
        field.m_bForceCheck = TRUE;
        EXPECT_EQ(field.Validate() != FALSE, c.valid);
    }
    EXPECT_EQ(Text(descr), "Γεωργίου Β.") << "one code shows its description";
}

TEST_P(CodeEntry, TheSameTextIsQueriedOnceUnlessBufferingIsOff)
{
    if (IsSkipped())
        return;
    field.SetEditTextForTest("100001");
    ASSERT_TRUE(field.Validate());
    // The first Validate read a row and logged it; left in place, that entry would make the check
    // for "no second query" fail.
    form.log.clear();
    // Removed without the field knowing. The buffered answer for the same text stays TRUE, and
    // turning buffering off makes the field query again and miss the row.
    Exec("DELETE FROM CUST WHERE CODE = '100001'");
    EXPECT_TRUE(field.Validate()) << "buffered: no second query";
    EXPECT_FALSE(form.Saw("row"));
    field.SetBufMode(FALSE);
    EXPECT_FALSE(field.Validate());
}

TEST_P(CodeEntry, ANumericKeyMatchesOnlyANumber)
{
    if (IsSkipped())
        return;
    Exec("CREATE TABLE AREAS (NUM int NOT NULL PRIMARY KEY, TITLE varchar(20) NULL)");
    Exec("INSERT INTO AREAS VALUES (7, 'Αττική'), (71, 'Κρήτη')");
    ScriptedField num;
    PlaceField(num, kSecondId, kSecondDescrId, 40);
    num.SetFldName("NUM");
    num.SetFldPerigr("TITLE");
    num.m_bNumericKey = TRUE;
    num.SetLimitText(3);
    num.m_strCheckSQL = "SELECT * FROM AREAS WHERE NUM IN (" PRM_SQL_VALUE ")";
    // An equality in place of LIKE: 7 must find row 7 and not also 71, which begins with the same
    // digit.
    num.m_strBrowseSQL = "SELECT * FROM AREAS WHERE NUM = " PRM_SQL_VALUE;
    struct Case {
        const char* typed;
        bool valid;
    };
    // "7a" and "0 OR 1=1" are not numbers, while 8 is a number without a row. Had the second
    // reached the database as SQL, its condition would hold for both rows; GetRecs must return 0.
    const Case cases[] = {{"7", true}, {"71", true}, {"7a", false}, {"0 OR 1=1", false}, {"8", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        num.SetEditTextForTest(c.typed);
        num.m_bForceCheck = TRUE;
        EXPECT_EQ(num.Validate() != FALSE, c.valid);
        CGenData rows;
        EXPECT_EQ(num.GetRecs(rows), c.valid ? 1 : 0) << "a prefix of a number is the number itself";
        rows.ADOCloseRecordset();
    }
}

TEST_P(CodeEntry, AChainHandsTheRowsValuesOn)
{
    if (IsSkipped())
        return;
    Exec("CREATE TABLE AREA (AREA varchar(4) NOT NULL PRIMARY KEY, TITLE varchar(20) NULL)");
    Exec("INSERT INTO AREA VALUES ('A1', 'Αθήνα'), ('B2', 'Πειραιάς')");
    ScriptedField area;
    PlaceField(area, kSecondId, kSecondDescrId, 40);
    CEdit areaDescr;
    areaDescr.Create(WS_CHILD | WS_VISIBLE, CRect(210, 40, 480, 62), &form, kSecondDescrId);
    area.SetFldName("AREA");
    area.SetFldPerigr("TITLE");
    area.SetDescrCtrl(kSecondDescrId);
    area.m_strCheckSQL = "SELECT * FROM AREA WHERE AREA IN (" PRM_SQL_VALUE ")";
    area.m_strBrowseSQL = "SELECT * FROM AREA WHERE AREA LIKE " PRM_SQL_VALUE;
    CEdit last;
    // Created last, so it is the next tab stop after the second field. Focus on the earlier edit
    // would mean the leave went on from the first field and not from the end of the chain.
    last.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 100, 200, 122), &form, 104);
    // The fields are linked both ways. Accepting 200001 reads its row, whose AREA is B2; the next
    // field is bound to the column AREA, takes B2 and looks up its own description.
    field.m_pNextCtrl = &area;
    area.m_pPrevCtrl = &field;

    TypeAndLeave(field, "200001");
    EXPECT_EQ(Text(area), "B2");
    EXPECT_EQ(Text(areaDescr), "Πειραιάς");
    EXPECT_TRUE(HasFocus(last)) << "forwards from the last field of the chain";
}

TEST(CodeEntryVariables, VariablesKeepTheFirstValueAndLongerNamesComeFirst)
{
    FormParent form;
    form.CreateEx(0, u"", u"Φόρμα", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr);
    ScriptedField f;
    f.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &form, kCodeId);
    f.AddSQLVarValue("CODE", "A");
    // Adding a name that exists leaves its value alone, so CODE stays A; replacing it takes
    // ChangeSQLVarValue, as further down.
    f.AddSQLVarValue("CODE", "B");
    f.AddSQLVarValue("CODE2", "Z");
    EXPECT_EQ(f.GetSQLVarValue("CODE"), "A");
    // Changing an unknown name does not create it, and removing one does no harm: reading it gives
    // an empty text.
    f.ChangeSQLVarValue("MISSING", "X");
    f.RemoveSQLVarValue("MISSING");
    EXPECT_EQ(f.GetSQLVarValue("MISSING"), "");
    // %CODE is also the start of %CODE2. Replaced first, it would turn '%CODE2' into 'A2'; taking
    // the longer name first gives 'Z'.
    EXPECT_EQ(f.FormatSQLVars("WHERE X = '%CODE2' AND Y = '%CODE'", "K"), "WHERE X = 'Z' AND Y = 'A'");
    f.ChangeSQLVarValue("CODE", "C");
    f.RemoveSQLVarValue("CODE2");
    EXPECT_EQ(f.GetSQLVarValue("CODE2"), "");
    EXPECT_EQ(f.FormatSQLVars("'%CODE'", "K"), "'C'");
    form.DestroyWindow();
}

TV_INSTANTIATE_BACKENDS(CodeEntry);

} // namespace

namespace {

// Inherits the whole setup but is a suite of its own, so it needs its own instantiation for the
// back-ends.
class CodeLookup : public CodeEntry {};

TEST_P(CodeLookup, TheLookupOpensByRequestAndOnAnEmptyEntry)
{
    if (IsSkipped())
        return;
    field.browseAnswer = "200001";
    struct Case {
        const char* how;
        std::function<void()> open;
    };
    // Two ways into ExecuteBrowse: a message sent to the field, and leaving it with nothing typed.
    // Both must end with the chosen code in the entry.
    const Case cases[] = {
        {"request", [this] { field.SendMessage(WM_PRM_BROWSE); }},
        {"empty entry", [this] { TypeAndLeave(field, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        field.browses = 0;
        field.SetEditTextForTest("");
        descr.SetWindowText(u"");
        field.SetFocus();
        c.open();
        EXPECT_EQ(field.browses, 1);
        EXPECT_EQ(Text(field), "200001");
    }
    EXPECT_EQ(Text(descr), "Νικολάου Γ.") << "a chosen code is checked and described";
    EXPECT_TRUE(HasFocus(after));

    // An empty entry that may stay empty moves on without a lookup.
    field.m_bEmptyValid = TRUE;
    // The scripted lookup would still answer 200001, so a wrongly opened one would show in this
    // counter.
    field.browses = 0;
    TypeAndLeave(field, "");
    EXPECT_EQ(field.browses, 0);
    EXPECT_TRUE(field.IsValidated());
    EXPECT_TRUE(HasFocus(after));
}

TV_INSTANTIATE_BACKENDS(CodeLookup);

} // namespace
