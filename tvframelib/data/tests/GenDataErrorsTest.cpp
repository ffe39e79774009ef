// The data facade's error report: the Greek warning box, the kept error, the catalogue texts.
#include "tests/support/DbFixture.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/GenData.h"

namespace {

CString BoxText(const CString& server, const CString& database, const CString& command, const CString& operation, long code,
                const CString& d1, const CString& d2, const CString& catalogue)
{
    CString text;
    text.Format("SERVER   : %s\nDatabase : %s\nΕντολή : %s\nΣφάλμα : %s\n\nΚωδικός   : %d\n", server, database, command, operation, static_cast<int>(code));
    return text + CString("Περιγρ. 1 : ") + d1 + CString("\n") + CString("Περιγρ. 2 : ") + d2 + CString("\n\n\n") + catalogue;
}

class GenDataErrorBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        tv::data::SetMessageBoxHook(nullptr);
        tv::data::ClearRecordedBoxes();
        CGenData::SetMessageLookup(nullptr);
    }
    void TearDown() override { CGenData::SetMessageLookup(nullptr); }
};

TEST_F(GenDataErrorBox, IntegrityViolationsEndInTheirCatalogueText)
{
    struct Case {
        const char* description;
        const char* catalogue;
    } cases[] = {
        {"INSERT statement conflicted with FOREIGN KEY constraint FK_1.", TV_MSG178_DEFAULT},
        {"UPDATE statement conflicted with FOREIGN KEY constraint FK_1.", TV_MSG178_DEFAULT},
        {"DELETE statement conflicted with REFERENCE constraint FK_1.", TV_MSG179_DEFAULT},
        {"The INSERT statement conflicted with the FOREIGN KEY constraint.", ""},
        {"insert statement conflicted", ""},
    };
    for (const Case& c : cases) {
        tv::data::ClearRecordedBoxes();
        CGenData data;
        const _com_error error(AdoHr::IntegrityViolation, QString::fromUtf8(c.description));
        data.ADOError(CString("INSERT INTO T VALUES (1)"), CString("ADOExecuteSQL"), &error);
        ASSERT_EQ(1, tv::data::RecordedBoxCount()) << c.description;
        EXPECT_EQ(BoxText(CString(), CString(), CString("INSERT INTO T VALUES (1)"), CString("ADOExecuteSQL"), AdoHr::IntegrityViolation,
                          CString(c.description), error.ErrorMessage(), CString(c.catalogue)),
                  tv::data::LastRecordedBoxText())
            << c.description;
        EXPECT_EQ(MB_OK | MB_ICONWARNING, tv::data::LastRecordedBoxStyle());
    }
}

TEST_F(GenDataErrorBox, CatalogueTextComesFromTheMessageLookup)
{
    CGenData::SetMessageLookup([](UINT number, const CString& deflt, const CString& group) {
        CGenData::MSG_REC rec;
        rec.strPrompt = (number == 179 && group == CString("GENERAL")) ? CString("179, Σε χρήση") : deflt;
        return rec;
    });
    CGenData data;
    const _com_error error(AdoHr::IntegrityViolation, QStringLiteral("DELETE statement conflicted"));
    data.ADOError(CString("DELETE FROM T"), CString("Σφάλμα!"), &error);
    EXPECT_TRUE(tv::data::LastRecordedBoxText().qt().endsWith(QStringLiteral("\n\n\n179, Σε χρήση")));
}

TEST_F(GenDataErrorBox, WithShowErrorsClearedTheErrorIsKeptWithoutABox)
{
    CGenData data;
    data.m_bShowErrors = FALSE;
    const _com_error error(AdoHr::ErrorsInCommand, QStringLiteral("Invalid object name 'X'."));
    data.ADOError(CString("SELECT * FROM X"), CString("ADOOpenRecordset"), &error);
    EXPECT_EQ(0, tv::data::RecordedBoxCount());
    EXPECT_EQ(static_cast<DWORD>(AdoHr::ErrorsInCommand), data.m_dwErrorCode);
    EXPECT_EQ(CString("Invalid object name 'X'."), data.m_strErrorText);
    EXPECT_EQ(CString("SELECT * FROM X"), data.m_strErrorCommand);
}

TEST_F(GenDataErrorBox, FiveValueFormShowsOnlyAndKeepsNothing)
{
    CGenData data;
    data.ADOError(CString("CMD"), CString("OP"), 5u, _bstr_t("first"), CString("second"));
    EXPECT_EQ(BoxText(CString(), CString(), CString("CMD"), CString("OP"), 5, CString("first"), CString("second"), CString()),
              tv::data::LastRecordedBoxText());
    EXPECT_EQ(0u, data.m_dwErrorCode);
    EXPECT_TRUE(data.m_strErrorText.IsEmpty());
}

TEST_F(GenDataErrorBox, ComErrorTextAndMessageGroup)
{
    CGenData data;
    const _com_error bare(static_cast<HRESULT>(0x80004005u));
    EXPECT_TRUE(data.GetComError(bare).qt().startsWith(QStringLiteral("HRESULT: 0x80004005; Error: ")));
    EXPECT_FALSE(data.GetComError(bare).qt().contains(u'\n'));
    const _com_error rich(AdoHr::ErrorsInCommand, QStringLiteral("bad"), QStringLiteral("src"));
    EXPECT_TRUE(data.GetComError(rich).qt().endsWith(QStringLiteral("\nSource: src\nDescription: bad")));
    EXPECT_EQ(CString(" "), data.GetMsgGroup());
    EXPECT_TRUE(data.LoadMsgs(7, CString("x"), CString("ETEREIES")));
    EXPECT_EQ(CString("ETEREIES"), data.GetMsgGroup());
    EXPECT_EQ(CString("κείμενο"), data.GetMessageStr(12, CString("κείμενο")).strPrompt);
}

class GenDataErrorDb : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        tv::data::SetMessageBoxHook(nullptr);
        tv::data::ClearRecordedBoxes();
    }
};

TEST_P(GenDataErrorDb, AFailingInsertShowsServerDatabaseCommandAndMessage178)
{
    ExecCompany(QStringLiteral("CREATE TABLE PARENT (K varchar(5) NOT NULL PRIMARY KEY)"));
    ExecCompany(QStringLiteral("CREATE TABLE CHILD (ID int NOT NULL PRIMARY KEY, K varchar(5) REFERENCES PARENT (K))"));
    CGenData data;
    data.SetConnectionPtr(CompanyConnection());
    const CString sql("INSERT INTO CHILD (ID, K) VALUES (1, 'ΧΧ')");
    EXPECT_FALSE(data.ADOExecuteSQL(sql));
    ASSERT_EQ(1, tv::data::RecordedBoxCount());
    EXPECT_EQ(static_cast<DWORD>(AdoHr::IntegrityViolation), data.m_dwErrorCode);
    const _com_error same(AdoHr::IntegrityViolation);
    EXPECT_EQ(BoxText(data.GetServerName(), data.GetDatabaseName(), sql, CString("ADOExecuteSQL"), AdoHr::IntegrityViolation, data.m_strErrorText,
                      same.ErrorMessage(), CString(TV_MSG178_DEFAULT)),
              tv::data::LastRecordedBoxText());
    EXPECT_EQ(CString(CompanyDatabaseName()), data.GetDatabaseName());
}

TV_INSTANTIATE_BACKENDS(GenDataErrorDb);

} // namespace
