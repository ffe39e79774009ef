// The message catalogue and data dictionary: lookups with default texts, both memory models,
// field and table descriptions, day and month names, and the lookups that reach it.
#include "tests/support/DbFixture.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/GenMsg.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/tests/BoxResponder.h"

#include <QtCore/QRegularExpression>

namespace {

// The arguments stand in the order of the columns Prompt, MSG_LABEL, ToolTip, PrnLabel and Status
// in the INSERT statements below, so a row and its expectation can be compared from left to right.
CGenData::MSG_REC Texts(const char* prompt, const char* label, const char* tip, const char* prn, const char* status)
{
    CGenData::MSG_REC rec;
    rec.strPrompt = CString(prompt);
    rec.strLabel = CString(label);
    rec.strToolTip = CString(tip);
    rec.strPrnLabel = CString(prn);
    rec.strStatus = CString(status);
    return rec;
}

// EXPECT rather than ASSERT lets one run report all the texts that differ. gtest names the lines
// in here, not the line of the calling test.
void ExpectTexts(const CGenData::MSG_REC& want, const CGenData::MSG_REC& got)
{
    EXPECT_EQ(want.strPrompt, got.strPrompt);
    EXPECT_EQ(want.strLabel, got.strLabel);
    EXPECT_EQ(want.strToolTip, got.strToolTip);
    EXPECT_EQ(want.strPrnLabel, got.strPrnLabel);
    EXPECT_EQ(want.strStatus, got.strStatus);
}

// Keeps the session's catalogue settings of a test apart from the next one.
class SessionSettings {
public:
    SessionSettings() : m_model(CTVSession::m_eMemoryModel), m_root(CTVSession::m_strRootConnection), m_lang(CTVSession::m_nLangID) {}
    // Runs also when a failed ASSERT leaves the test early, so the static settings of CTVSession
    // don't leak into later tests.
    ~SessionSettings()
    {
        CTVSession::m_eMemoryModel = m_model;
        CTVSession::m_strRootConnection = m_root;
        CTVSession::m_nLangID = m_lang;
    }

private:
    CTVSession::eMemoryModel m_model;
    CString m_root;
    int m_lang;
};

TEST(GenMsgWithoutDatabase, DefaultTextsAndEmptyDictionary)
{
    SessionSettings saved;
    // The number at the start is part of the default text: it comes back unchanged in all five
    // fields.
    const char* def = "178, Ο κωδικός που εισάγεται ΔΕΝ υπάρχει !";
    for (auto model : {CTVSession::MemoryModelLoadAll, CTVSession::MemoryModelOnDemand}) {
        CTVSession::m_eMemoryModel = model;
        // With no root connection string the on-demand model has nothing to load from, so both
        // models must give the same answers.
        CTVSession::m_strRootConnection.Empty();
        CGenMsg catalogue;
        ExpectTexts(Texts(def, def, def, def, def), catalogue.GetMessageStr(178, CString(def), CString("PELATES")));
        ExpectTexts(Texts("x", "x", "x", "x", "x"), catalogue.GetMessageStr(0, CString("x"), CString("PELATES")));
        // The cast turns -5 into a very large unsigned number. Like number 0 and a blank group, it
        // leads to the default text and not to an error.
        ExpectTexts(Texts("x", "x", "x", "x", "x"), catalogue.GetMessageStr(static_cast<UINT>(-5), CString("x")));
        ExpectTexts(Texts("y", "y", "y", "y", "y"), catalogue.GetMessageStr(3, CString("y"), CString("   ")));

        EXPECT_TRUE(catalogue.GetDaysMonthsNames());
        // Day 0 and month 13 lie outside the ranges, while day 1 is valid but has no text. Callers
        // get an empty name in both cases, and GetDaysMonthsNames still reports TRUE.
        EXPECT_EQ(CString(), catalogue.GetDayName(0));
        EXPECT_EQ(CString(), catalogue.GetDayName(1));
        EXPECT_EQ(CString(), catalogue.GetMonthName(13));

        const CParamRecords::TBLINFO table = catalogue.GetTableInfo(CString("PELATES"));
        EXPECT_TRUE(table.strDescr.IsEmpty() && table.strTitle.IsEmpty() && table.strFields.IsEmpty());
        // An unknown field still gives a usable record: the name that was asked for in upper case,
        // type 200, alignment 0 and empty texts.
        const CParamRecords::FLDINFO field = catalogue.GetFieldInfo(CString("eponymia"), CString("PELATES"));
        EXPECT_EQ(200, field.nFldType);
        EXPECT_EQ(0, field.nAlign);
        EXPECT_EQ(CString("EPONYMIA"), field.strFldName);
        EXPECT_TRUE(field.strPrompt.IsEmpty() && field.strLabel.IsEmpty() && field.strToolTip.IsEmpty());
    }
}

class GenMsgDb : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that method. Without this
        // check the inserts would run although the fixture has not been set up completely.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The doubled backslashes store a backslash and a letter, not a control character; turning
        // them into line breaks and tabs is the catalogue's work. Message 101 exists for two
        // groups and, in ETEREIES, for two languages, so a lookup that ignores either one would
        // show the wrong text.
        ExecRoot(QStringLiteral(
            "INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, PrnLabel, Status) VALUES "
            "(1253, 'ETEREIES', 101, 'Εταιρείες', 'Εταιρ.', '', 'ΕΤΑΙΡΕΙΕΣ', 'Οι εταιρείες'), "
            "(1253, 'ETEREIES', 102, 'Γραμμή 1\\nΓραμμή 2\\tτέλος\\rεπόμενη', NULL, NULL, NULL, NULL), "
            "(1033, 'ETEREIES', 101, 'Companies', NULL, NULL, NULL, NULL), "
            "(1253, 'PELATES', 101, 'Πελάτες', NULL, NULL, NULL, NULL), "
            "(1253, 'PELATES', 5, 'Επωνυμία', 'Επων.', 'Η επωνυμία του πελάτη', 'ΕΠΩΝΥΜΙΑ', 'Γράψτε την επωνυμία'), "
            "(1253, 'PROIONTA', 7, 'Προϊόντα', NULL, NULL, NULL, NULL), "
            "(1253, 'DAYS', 1, 'Κυριακή', NULL, NULL, NULL, NULL), (1253, 'DAYS', 7, 'Σάββατο', NULL, NULL, NULL, NULL), "
            "(1253, 'MONTHS', 1, 'Ιανουάριος', NULL, NULL, NULL, NULL), (1253, 'MONTHS', 12, 'Δεκέμβριος', NULL, NULL, NULL, NULL)"));
        // The two rows cover the fallbacks. PELATES has no message numbers, so its description
        // comes from message 101 of its own group. PROIONTA has message 7 as description, but its
        // title number 3 has no message, so the title takes the description.
        ExecRoot(QStringLiteral("INSERT INTO dbo.zTABLES (TABLENAME, PERIGR_ID, TITLE_ID, SXOLIO, SQL_TEXT) VALUES "
                                "('PELATES', NULL, NULL, 'Οι πελάτες', 'SELECT * FROM PELATES'), ('PROIONTA', 7, 3, NULL, NULL)"));
        // The rows are inserted out of their FLDORDER on purpose: PELATES has 3, 1, 2, and the
        // field list must still come out as KODIKOS, EPONYMIA, POLI. The name ' eponymia ' has
        // blanks and small letters to show that names are trimmed and put in upper case.
        ExecRoot(QStringLiteral(
            "INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, EDT_PICTURE, PRN_PICTURE, WIDTH, OK_SORT, "
            "OK_DEF_SORT, SXOLIO, FLDORDER, ALIGN, COLKEY, VISIBLE) VALUES "
            "('PELATES', 'POLI', 200, 30, 0, NULL, NULL, NULL, 80, 0, 0, NULL, 3, 'C', -1, 0), "
            "('PELATES', 'KODIKOS', 200, 10, 0, NULL, '@!', NULL, 60, 1, 1, NULL, 1, 'R', 1, 1), "
            "('PELATES', ' eponymia ', 200, 50, 0, 5, NULL, '@S40', 200, 2, 0, 'σχόλιο', 2, NULL, 0, 1), "
            "('PROIONTA', 'TIMH', 5, 14, 2, NULL, NULL, NULL, 90, 0, 0, NULL, 2, 'R', 0, 1), "
            "('PROIONTA', 'KODIKOS', 200, 13, 0, NULL, NULL, NULL, 90, 0, 0, NULL, 1, 'L', 1, 1)"));
    }

    // Built with the fixture before SetUp and destroyed after TearDown, so each test may write to
    // the session settings without putting them back.
    SessionSettings m_saved;
};

TEST_P(GenMsgDb, LoadAllFindsMessagesCustomTextsAndEscapes)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
    // The custom text has the same language, group and number as a stored message, so it must win
    // over it.
    ExecCompany(QStringLiteral("INSERT INTO dbo.TV_CUSTOM_ZMESSAGES_APP (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL, ToolTip, PrnLabel, "
                               "Status) VALUES (1253, 'PELATES', 101, 'Οι πελάτες μας', 'Π', 'Τ', 'Ε', 'Κ')"));
    CGenMsg catalogue;
    ASSERT_TRUE(catalogue.LoadMsgs(RootConnection(), CString()));
    ASSERT_TRUE(catalogue.LoadCustomMsgs(CompanyConnection()));

    // The group is found in spite of blanks and mixed case. The stored tooltip is empty and stays
    // empty: the default replaces a message that is missing, not a single empty text.
    ExpectTexts(Texts("Εταιρείες", "Εταιρ.", "", "ΕΤΑΙΡΕΙΕΣ", "Οι εταιρείες"),
                catalogue.GetMessageStr(101, CString("προεπιλογή"), CString(" eteReies ")));
    // A stored \r also becomes a line feed, so the text holds two line feeds and one tab.
    EXPECT_EQ(CString("Γραμμή 1\nΓραμμή 2\tτέλος\nεπόμενη"), catalogue.GetMessageStr(102, CString(), CString("ETEREIES")).strPrompt);
    ExpectTexts(Texts("Οι πελάτες μας", "Π", "Τ", "Ε", "Κ"), catalogue.GetMessageStr(101, CString(), CString("PELATES")));
    // Number 60 has a built-in text that goes before the caller's default, while 61 has none and
    // gives the default.
    EXPECT_EQ(CString("ΝνNn"), catalogue.GetMessageStr(60, CString("?")).strPrompt);
    EXPECT_EQ(CString("?"), catalogue.GetMessageStr(61, CString("?")).strLabel);

    // Custom messages are replaced as a whole; the stored message shows through again.
    ExecCompany(QStringLiteral("DELETE FROM dbo.TV_CUSTOM_ZMESSAGES_APP"));
    // FALSE means that no custom row was read, yet the call has still dropped the earlier custom
    // texts.
    EXPECT_FALSE(catalogue.LoadCustomMsgs(CompanyConnection()));
    EXPECT_EQ(CString("Πελάτες"), catalogue.GetMessageStr(101, CString(), CString("PELATES")).strPrompt);

    // Another language loads its own texts.
    CTVSession::m_nLangID = 1033;
    // The language is set before the load, because only the rows of the session's language are
    // taken. PELATES has no row for 1033, so its lookup gives the default and not the Greek text.
    CGenMsg english;
    ASSERT_TRUE(english.LoadMsgs(RootConnection(), CString()));
    EXPECT_EQ(CString("Companies"), english.GetMessageStr(101, CString(), CString("ETEREIES")).strPrompt);
    EXPECT_EQ(CString("-"), english.GetMessageStr(101, CString("-"), CString("PELATES")).strPrompt);
}

TEST_P(GenMsgDb, DaysAndMonthsByNumber)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
    CGenMsg catalogue;
    ASSERT_TRUE(catalogue.LoadMsgs(RootConnection(), CString()));
    // The rows for days 1 and 7 and months 1 and 12 test both ends of each range. Day 2 is within
    // the range but has no row, so it is empty just like the numbers outside.
    EXPECT_TRUE(catalogue.GetDaysMonthsNames());
    EXPECT_EQ(CString("Κυριακή"), catalogue.GetDayName(1));
    EXPECT_EQ(CString(), catalogue.GetDayName(2));
    EXPECT_EQ(CString("Σάββατο"), catalogue.GetDayName(7));
    EXPECT_EQ(CString(), catalogue.GetDayName(8));
    EXPECT_EQ(CString("Ιανουάριος"), catalogue.GetMonthName(1));
    EXPECT_EQ(CString("Δεκέμβριος"), catalogue.GetMonthName(12));
    EXPECT_EQ(CString(), catalogue.GetMonthName(0));
    EXPECT_EQ(CString(), catalogue.GetMonthName(13));
}

TEST_P(GenMsgDb, OnDemandLoadsAGroupOnceAndAnEmptyGroupNeverAgain)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelOnDemand;
    // In this model the catalogue connects by itself when a lookup needs a group, so it needs the
    // connection string and not just an open connection.
    CTVSession::m_strRootConnection = CString(RootConnectionString());
    CGenMsg catalogue;
    // On demand, a load without a table name fetches nothing up front and returns FALSE.
    EXPECT_FALSE(catalogue.LoadMsgs(RootConnection(), CString()));
    EXPECT_FALSE(catalogue.LoadFlds(RootConnection(), CString()));

    EXPECT_EQ(CString("Εταιρείες"), catalogue.GetMessageStr(101, CString("-"), CString("ETEREIES")).strPrompt);
    // The group has no rows, but the attempt is remembered. That is why the row inserted below
    // stays unseen under this name.
    EXPECT_EQ(CString("-"), catalogue.GetMessageStr(101, CString("-"), CString("NOGROUP")).strPrompt);

    // What the database says afterwards is not asked again for a group already tried.
    ExecRoot(QStringLiteral("UPDATE dbo.zMessages_App SET Prompt = 'Άλλο' WHERE TABLENAME = 'ETEREIES' AND MsgID = 101"));
    ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt) VALUES (1253, 'NOGROUP', 101, 'Νέο')"));
    EXPECT_EQ(CString("Εταιρείες"), catalogue.GetMessageStr(101, CString("-"), CString("ETEREIES")).strPrompt);
    EXPECT_EQ(CString("-"), catalogue.GetMessageStr(101, CString("-"), CString("NOGROUP")).strPrompt);
    // Blanks are removed before the name is compared with those already tried, so this is no new
    // attempt. LoadMsgTable keeps to the same memory and returns FALSE although the row now
    // exists.
    EXPECT_EQ(CString("-"), catalogue.GetMessageStr(101, CString("-"), CString(" NOGROUP ")).strPrompt);
    EXPECT_FALSE(catalogue.LoadMsgTable(CString("NOGROUP")));

    // A group tried under another letter case is a new name: it is asked for and found.
    EXPECT_EQ(CString("Νέο"), catalogue.GetMessageStr(101, CString("-"), CString("nogroup")).strPrompt);
}

// The same catalogue is asked three times: with no connection string, with one that can't be
// opened and with a good one. A group counts as tried only once the database could be asked;
// otherwise one failed connection would hide its texts for the catalogue's whole life.
TEST_P(GenMsgDb, OnDemandRetriesAfterAConnectionThatFailed)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelOnDemand;
    // In place before the lookups, since a root connection that fails to open can raise an error
    // box.
    tv::test::BoxResponder boxes;
    CGenMsg catalogue;
    CTVSession::m_strRootConnection.Empty();
    EXPECT_EQ(CString("-"), catalogue.GetMessageStr(101, CString("-"), CString("ETEREIES")).strPrompt);
    QString unreachable = RootConnectionString();
    // Only the value up to the next semicolon is replaced, so the other keys stay as the backend
    // under test needs them.
    unreachable.replace(QRegularExpression(QStringLiteral("Data Source=[^;]*")), QStringLiteral("Data Source=/nonexistent-tv-folder"));
    CTVSession::m_strRootConnection = CString(unreachable);
    EXPECT_EQ(CString("-"), catalogue.GetMessageStr(101, CString("-"), CString("ETEREIES")).strPrompt);
    CTVSession::m_strRootConnection = CString(RootConnectionString());
    EXPECT_EQ(CString("Εταιρείες"), catalogue.GetMessageStr(101, CString("-"), CString("ETEREIES")).strPrompt);
}

TEST_P(GenMsgDb, TableDescriptionsAndFieldLists)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
    CGenMsg catalogue;
    ASSERT_TRUE(catalogue.LoadMsgs(RootConnection(), CString()));
    ASSERT_TRUE(catalogue.LoadTables(RootConnection()));
    ASSERT_TRUE(catalogue.LoadFlds(RootConnection(), CString()));

    const CParamRecords::TBLINFO pelates = catalogue.GetTableInfo(CString("PELATES"));
    EXPECT_EQ(CString("Πελάτες"), pelates.strDescr);   // empty PERIGR_ID: message 101 of its group
    // TITLE_ID is empty as well, so the title repeats the description.
    EXPECT_EQ(CString("Πελάτες"), pelates.strTitle);
    EXPECT_EQ(CString("Οι πελάτες"), pelates.strComment);
    EXPECT_EQ(CString("SELECT * FROM PELATES"), pelates.strSQL);
    EXPECT_EQ(CString("KODIKOS,EPONYMIA,POLI"), pelates.strFields);
    const CParamRecords::TBLINFO proionta = catalogue.GetTableInfo(CString("PROIONTA"));
    EXPECT_EQ(CString("Προϊόντα"), proionta.strTitle);
    EXPECT_EQ(CString("KODIKOS,TIMH"), proionta.strFields);   // the last table read
    // GetTableInfo compares the table name with its letter case, while GetFieldInfo accepts
    // "pelates".
    EXPECT_TRUE(catalogue.GetTableInfo(CString("pelates")).strFields.IsEmpty());
}

TEST_P(GenMsgDb, FieldDescriptions)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
    CGenMsg catalogue;
    ASSERT_TRUE(catalogue.LoadMsgs(RootConnection(), CString()));
    ASSERT_TRUE(catalogue.LoadFlds(RootConnection(), CString()));

    // Neither name is written as stored: the field has blanks and small letters in the table, and
    // the table name is in capitals there.
    const CParamRecords::FLDINFO name = catalogue.GetFieldInfo(CString("Eponymia"), CString("pelates"));
    EXPECT_EQ(CString("EPONYMIA"), name.strFldName);
    EXPECT_EQ(200, name.nFldType);
    EXPECT_EQ(50, name.nFldLen);
    // Number 5 leads to message 5 of the group PELATES, which supplies the prompt, labels, status
    // and tooltip checked below.
    EXPECT_EQ(5, name.nMsgID);
    EXPECT_EQ(200, name.nWidth);
    EXPECT_EQ(0, name.bSort);   // stored 2: only 1 counts
    EXPECT_EQ(1, name.bVisible);
    EXPECT_EQ(CString("Επωνυμία"), name.strPrompt);
    EXPECT_EQ(CString("ΕΠΩΝΥΜΙΑ"), name.strPrnLabel);
    EXPECT_EQ(CString("Επων."), name.strLabel);
    EXPECT_EQ(CString("Γράψτε την επωνυμία"), name.strStatus);
    EXPECT_EQ(CString("Η επωνυμία του πελάτη"), name.strToolTip);
    EXPECT_EQ(CString("@S40"), name.strPrnPicture);
    EXPECT_EQ(CString("σχόλιο"), name.strComment);

    // Alignment is stored as a letter: C gives 1, R gives 2 and a missing letter 0. A negative key
    // column becomes 0. The field MISSING gets type 200 like the real ones, so the type alone does
    // not tell whether a field was found.
    struct Case {
        const char* field;
        int align, colKey, okSort, defSort, visible, type;
    } cases[] = {
        {"KODIKOS", 2, 1, 1, 1, 1, 200},   // "R"
        {"POLI", 1, 0, 0, 0, 0, 200},      // "C", negative key column
        {"EPONYMIA", 0, 0, 0, 0, 1, 200},  // no alignment
        {"MISSING", 0, 0, 0, 0, 0, 200},
    };
    for (const Case& c : cases) {
        const CParamRecords::FLDINFO f = catalogue.GetFieldInfo(CString(c.field), CString("PELATES"));
        EXPECT_EQ(c.align, f.nAlign) << c.field;
        EXPECT_EQ(c.colKey, f.nColKey) << c.field;
        EXPECT_EQ(c.okSort, f.bSort) << c.field;
        EXPECT_EQ(c.defSort, f.bDefSort) << c.field;
        EXPECT_EQ(c.visible, f.bVisible) << c.field;
        EXPECT_EQ(c.type, f.nFldType) << c.field;
    }
    // Type 5 shows that the stored type is used. Without a table name the same field is not found,
    // and the default 200 comes back.
    EXPECT_EQ(5, catalogue.GetFieldInfo(CString("TIMH"), CString("PROIONTA")).nFldType);
    EXPECT_EQ(200, catalogue.GetFieldInfo(CString("TIMH"), CString()).nFldType);
}

TEST_P(GenMsgDb, OnDemandFieldsOfOneTable)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelOnDemand;
    CTVSession::m_strRootConnection = CString(RootConnectionString());
    CGenMsg catalogue;
    // Unlike the messages and fields, the table descriptions are loaded at once in this model too.
    ASSERT_TRUE(catalogue.LoadTables(RootConnection()));
    // This lookup fetches the fields of PELATES and the message group for the prompt. As a side
    // effect the table's field list is filled, which the next check relies on.
    EXPECT_EQ(CString("Επωνυμία"), catalogue.GetFieldInfo(CString("EPONYMIA"), CString("PELATES")).strPrompt);
    EXPECT_EQ(CString("KODIKOS,EPONYMIA,POLI"), catalogue.GetTableInfo(CString("PELATES")).strFields);
    EXPECT_TRUE(catalogue.GetTableInfo(CString("PROIONTA")).strFields.IsEmpty());   // not asked for yet

    // With the rows gone, only what was already loaded can answer. KODIKOS keeps its alignment 2,
    // while TIMH is asked for the first time now and gets the default type 200 instead of its
    // stored 5.
    ExecRoot(QStringLiteral("DELETE FROM dbo.zFIELDS"));
    EXPECT_EQ(2, catalogue.GetFieldInfo(CString("KODIKOS"), CString("PELATES")).nAlign);   // kept, not asked again
    EXPECT_EQ(200, catalogue.GetFieldInfo(CString("TIMH"), CString("PROIONTA")).nFldType);
}

TEST_P(GenMsgDb, SessionCatalogueAnswersTheFacadeAndTheCore)
{
    CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
    // With no lookup set, the facade answers from the session's own catalogue, as the labels below
    // show.
    CGenData::SetMessageLookup(nullptr);
    ExecCompany(QStringLiteral("INSERT INTO dbo.TV_CUSTOM_ZMESSAGES_APP (LangID, TABLENAME, MsgID, Prompt, MSG_LABEL) VALUES "
                               "(1253, 'GENERAL', 60, 'ΝνYy', 'Ναι'), (1253, 'ETEREIES', 12, 'Κωδικός', 'Κωδ.')"));
    ASSERT_TRUE(CTVSession::m_GenMsgs.LoadCustomMsgs(CompanyConnection()));
    CGenData data;
    // GetMessageStr is called without a group here, so the group set last decides where number 12
    // or 60 is looked up.
    data.SetMsgGroup(CString("ETEREIES"));
    EXPECT_EQ(CString("Κωδ."), data.GetMessageStr(12, CString("-")).strLabel);
    data.SetMsgGroup(CString("GENERAL"));
    EXPECT_EQ(CString("Ναι"), data.GetMessageStr(60, CString("-")).strLabel);
    // Message 60 lists the letters that mean yes. The custom text has the Greek letter that looks
    // like N but not the Latin one, so Y is accepted and N is not; the built-in text contains
    // both.
    EXPECT_TRUE(CStringEx::IsYes(u'Y'));
    EXPECT_FALSE(CStringEx::IsYes(u'N'));

    ExecCompany(QStringLiteral("DELETE FROM dbo.TV_CUSTOM_ZMESSAGES_APP"));
    // The session catalogue is static and outlives this test, so the custom texts are taken out
    // again. The result is not checked, since an empty table gives FALSE.
    CTVSession::m_GenMsgs.LoadCustomMsgs(CompanyConnection());
    EXPECT_TRUE(CStringEx::IsYes(u'N'));   // the built-in letters again
    EXPECT_EQ(CString("-"), data.GetMessageStr(12, CString("-")).strLabel);
}

// The TEST_P bodies run only through this instantiation, once for each backend it supplies.
TV_INSTANTIATE_BACKENDS(GenMsgDb);

} // namespace
