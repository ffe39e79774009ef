// CADOCommand, CADOParameter and the number texts.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/ADONumberText.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/tests/BoxResponder.h"
#include "tvframelib/data/TVSession.h"

namespace {

_ParameterPtr Last(CADOCommand& cmd)
{
    ParametersPtr p = cmd.GetCommand()->GetParameters();
    return p->GetItem(_variant_t(static_cast<long>(p->GetCount() - 1)));
}

TEST(AdoCommand, DefaultsAndTypedParameters)
{
    const int saved = CTVSession::m_nCommandTimeOut;
    CTVSession::m_nCommandTimeOut = 77;
    CADOCommand cmd;
    CTVSession::m_nCommandTimeOut = saved;
    EXPECT_TRUE(cmd.GetText().IsEmpty());
    EXPECT_EQ(adCmdStoredProc, cmd.GetType());
    EXPECT_EQ(77, cmd.GetCommand()->GetCommandTimeout());
    EXPECT_TRUE(cmd.RemoveParameters());

    EXPECT_TRUE(cmd.AddParameter("a", adSmallInt, adParamInput, 2, 12));
    EXPECT_EQ(VT_I2, Last(cmd)->GetValue().vt);
    EXPECT_EQ(12, Last(cmd)->GetValue().iVal);
    EXPECT_TRUE(cmd.AddParameter("b", adInteger, adParamInput, 4, 40000L));
    EXPECT_EQ(VT_I4, Last(cmd)->GetValue().vt);
    EXPECT_EQ(40000, Last(cmd)->GetValue().lVal);
    const struct {
        int chars;
        long size;
        long declared;
    } sizes[] = {{30, 50, 30}, {30, 10, 10}, {0, 10, 1}};
    for (const auto& k : sizes) {
        EXPECT_TRUE(cmd.AddParameter("s", adVarChar, adParamInput, k.size, CString(u'x', k.chars)));
        EXPECT_EQ(k.declared, Last(cmd)->GetSize()) << k.chars << " in " << k.size;
    }
    EXPECT_TRUE(cmd.AddParameter("d", adNumeric, adParamInput, 8, 1.5, 10, 2));
    EXPECT_EQ(10, Last(cmd)->GetPrecision());
    EXPECT_EQ(2, Last(cmd)->GetNumericScale());
    EXPECT_TRUE(cmd.RemoveParameters());
    EXPECT_EQ(0, cmd.GetCommand()->GetParameters()->GetCount());
    cmd.SetShowErrorMsg(0);
    EXPECT_FALSE(cmd.Execute(4));  // no connection
    EXPECT_EQ(static_cast<DWORD>(AdoHr::InvalidConnection), cmd.GetLastError());
    EXPECT_EQ(4, cmd.GetType());
}

TEST(AdoParameter, SetValueSizesAndNulls)
{
    CADOParameter p(adInteger, 0, adParamInput, "p");
    EXPECT_TRUE(p.SetValue(5L));
    EXPECT_EQ(4, p.GetParameter()->GetSize());
    CADOParameter q(adDouble, 8);
    EXPECT_TRUE(q.SetValue(5L));
    EXPECT_EQ(8, q.GetParameter()->GetSize());
    CADOParameter s(adVarChar, 0);
    EXPECT_TRUE(s.SetValue(CString("")));
    EXPECT_EQ(VT_NULL, s.GetParameter()->GetValue().vt);
    EXPECT_TRUE(s.SetValue(CString("abc")));
    EXPECT_EQ(VT_BSTR, s.GetParameter()->GetValue().vt);
    EXPECT_EQ(3, s.GetParameter()->GetSize());  // the empty text left the size at 0
    CADOParameter t(adVarChar, 0);
    EXPECT_TRUE(t.SetValue(CString("abcd")));
    EXPECT_EQ(4, t.GetParameter()->GetSize());
}

TEST(AdoParameter, GetValueConversions)
{
    CADOParameter p(adVariant, 16);
    CString text("keep");
    EXPECT_TRUE(p.SetValue(_variant_t(tv::ado::DateFromQt(QDateTime(QDate(2009, 5, 15), QTime(14, 30))), VT_DATE)));
    EXPECT_TRUE(p.GetValue(text));
    EXPECT_EQ(QStringLiteral("2009-05-15 14:30:00"), text.qt());
    EXPECT_TRUE(p.GetValue(text, CString("%d/%m/%Y")));
    EXPECT_EQ(QStringLiteral("15/05/2009"), text.qt());

    DECIMAL d;
    ASSERT_TRUE(tv::ado::DecimalFromText(QStringLiteral("123.45"), d));
    p.SetValue(_variant_t(d));
    double value = 0;
    EXPECT_TRUE(p.GetValue(value));
    EXPECT_DOUBLE_EQ(123.45, value);
    ASSERT_TRUE(tv::ado::DecimalFromText(QStringLiteral("-98765432109.87"), d));  // beyond 32 bits
    p.SetValue(_variant_t(d));
    EXPECT_TRUE(p.GetValue(value));
    EXPECT_DOUBLE_EQ(-98765432109.87, value);

    p.SetValue(_variant_t::FromBytes(QByteArray("xy")));
    text = "keep";
    EXPECT_FALSE(p.GetValue(text));
    EXPECT_EQ(QStringLiteral("keep"), text.qt());

    p.SetValue(_variant_t::Null());
    int i = 9;
    long l = 9;
    EXPECT_TRUE(p.GetValue(i));
    EXPECT_TRUE(p.GetValue(l));
    EXPECT_EQ(0, i);
    EXPECT_EQ(0, l);
    // an int reads the value whole, never its low 16 bits; one beyond 32 bits is refused
    p.SetValue(_variant_t(70000L));
    EXPECT_TRUE(p.GetValue(i));
    EXPECT_EQ(70000, i);
    p.SetValue(_variant_t(5000000000LL));
    p.SetShowErrorMsg(0);
    i = 9;
    EXPECT_FALSE(p.GetValue(i));
    EXPECT_EQ(9, i);
    EXPECT_EQ(static_cast<DWORD>(AdoHr::Overflow), p.GetLastError());
}

TEST(AdoParameter, DatesTravelAsOleDates)
{
    const COleDateTime when(2009, 5, 15, 14, 30, 0);
    CADOCommand cmd;
    EXPECT_TRUE(cmd.AddParameter("at", adDBTimeStamp, adParamInput, 8, when));
    EXPECT_EQ(VT_DATE, Last(cmd)->GetValue().vt);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(when), Last(cmd)->GetValue().date);

    CADOParameter p(adDBTimeStamp, 0);
    COleDateTime invalid = when;
    invalid.SetStatus(COleDateTime::invalid);  // the status is not looked at
    EXPECT_TRUE(p.SetValue(invalid));
    EXPECT_EQ(8, p.GetParameter()->GetSize());
    COleDateTime back;
    EXPECT_TRUE(p.GetValue(back));
    EXPECT_EQ(COleDateTime::valid, back.GetStatus());
    EXPECT_EQ(when.m_dt, back.m_dt);

    p.SetValue(_variant_t::Null());
    EXPECT_TRUE(p.GetValue(back));
    EXPECT_EQ(COleDateTime::null, back.GetStatus());
    p.SetValue(_variant_t("20090515"));
    back = when;
    EXPECT_FALSE(p.GetValue(back));  // text is not a date: the target stays
    EXPECT_EQ(when, back);
}

TEST(AdoNumberText, RuntimeForms)
{
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {2.0, 20, "2."},
        {0.5, 20, "0.5"},
        {-1234567890.123, 12, "-1234567890.12"},
        {-123456789012.3, 12, "-123456789012."},
        {-1234567890123.0, 12, "-1.23456789012e+012"},
        {0.0001, 10, "0.0001"},
        {0.0, 20, "0."},
        {123.45, 20, "123.45"},  // the runtime converts 17 significant digits, the rest are zeros
    };
    for (const auto& k : cases)
        EXPECT_EQ(QString::fromLatin1(k.text), FormatDoubleText(k.value, k.digits).qt()) << k.value;
    EXPECT_EQ(QStringLiteral("1.25"), FormatFloatText(1.25f).qt());
    EXPECT_EQ(QStringLiteral("-5"), FormatLongText(-5).qt());
    EXPECT_EQ(QStringLiteral("4294967295"), FormatULongText(0xFFFFFFFFul).qt());
    EXPECT_EQ(QStringLiteral("-32768"), FormatIntText(-32768).qt());
}

class AdoCommandDb : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        m_boxes.Clear();
    }
    tv::test::BoxResponder m_boxes;
};

TEST_P(AdoCommandDb, ExecutesTextWithParametersAndReportsErrors)
{
    Exec("CREATE TABLE LOGINS (NAME varchar(25), STATUS smallint, PID int, AT datetime)");
    CADODatabase db;
    ASSERT_TRUE(db.Open(CString(ConnectionString())));
    CADOCommand cmd(&db, "INSERT INTO LOGINS (NAME, STATUS, PID, AT) VALUES (?, ?, ?, ?)", adCmdText);
    EXPECT_TRUE(cmd.AddParameter("@AppUserNm", adChar, adParamInput, 25, CString("Χρήστης")));
    EXPECT_TRUE(cmd.AddParameter("@Status", adSmallInt, adParamInput, 2, 1));
    EXPECT_TRUE(cmd.AddParameter("@PID", adInteger, adParamInput, 4, 123456L));
    EXPECT_TRUE(cmd.AddParameter("@At", adDBTimeStamp, adParamInput, 8,
                                 _variant_t(tv::ado::DateFromQt(QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5))), VT_DATE)));
    EXPECT_TRUE(cmd.Execute(adCmdText));
    EXPECT_EQ(1, cmd.GetRecordsAffected());
    _RecordsetPtr rs = db.Execute("SELECT NAME, STATUS, PID, AT FROM LOGINS", 0);
    EXPECT_EQ(QStringLiteral("Χρήστης"), rs->GetFields()->ItemAt(0)->GetValue().BstrText());
    EXPECT_EQ(123456, static_cast<long>(rs->GetFields()->ItemAt(2)->GetValue()));
    EXPECT_EQ(QStringLiteral("2010-01-02 03:04:05"), static_cast<_bstr_t>(rs->GetFields()->ItemAt(3)->GetValue()).qt());
    EXPECT_EQ(0, m_boxes.Count());

    CADOCommand bad(&db, "INSERT INTO NOPE VALUES (1)", adCmdText);
    EXPECT_FALSE(bad.Execute(adCmdText));
    EXPECT_EQ(1, m_boxes.Count());
    EXPECT_TRUE(m_boxes.Last().text.qt().startsWith(QLatin1String("CADOCommand Error\n\tCode = 80040e37\n")));
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), m_boxes.Last().type);
    bad.SetShowErrorMsg(0);
    bad.SetThrowException(1);
    try {
        bad.Execute(adCmdText);
        ADD_FAILURE() << "no exception";
    } catch (const CADOException& e) {
        EXPECT_EQ(AdoHr::NoTable, e.GetError());
    }
    EXPECT_EQ(1, m_boxes.Count());
}

// A C++ int is never cut to 16 bits: what fits SQL Server's int (-2^31 to 2^31-1, "int, bigint,
// smallint, and tinyint (Transact-SQL)") is stored as given, and what does not fit the
// parameter's declared smallint (-32768 to 32767) is refused naming the parameter, nothing stored.
TEST_P(AdoCommandDb, AnIntParameterTravelsWhole)
{
    Exec("CREATE TABLE LIMITS (ID int NOT NULL, CREDIT int NULL, S smallint NULL)");
    CADODatabase db;
    ASSERT_TRUE(db.Open(CString(ConnectionString())));
    const struct {
        int id;
        int credit;
    } whole[] = {{1, 2000000}, {2, -2000000}, {3, 40000}, {4, 2147483647}, {5, -32769}};
    for (const auto& k : whole) {
        CADOCommand cmd(&db, "INSERT INTO LIMITS (ID, CREDIT) VALUES (?, ?)", adCmdText);
        EXPECT_TRUE(cmd.AddParameter("@ID", adInteger, adParamInput, 4, k.id));
        // the same int through both typed roads: AddParameter and a parameter's SetValue
        CADOParameter credit(adInteger, 4, adParamInput, "@CREDIT");
        EXPECT_TRUE(credit.SetValue(k.credit));
        EXPECT_TRUE(cmd.AddParameter(&credit));
        EXPECT_TRUE(cmd.Execute(adCmdText)) << k.credit;
        CADOCommand again(&db, "UPDATE LIMITS SET CREDIT = ? WHERE ID = ? AND CREDIT IS NOT NULL", adCmdText);
        EXPECT_TRUE(again.AddParameter("@CREDIT", adInteger, adParamInput, 4, k.credit));
        EXPECT_TRUE(again.AddParameter("@ID", adInteger, adParamInput, 4, k.id));
        EXPECT_TRUE(again.Execute(adCmdText));
        EXPECT_EQ(1, again.GetRecordsAffected());
    }
    _RecordsetPtr rs = db.Execute("SELECT CREDIT FROM LIMITS ORDER BY ID", 0);
    for (const auto& k : whole) {
        ASSERT_FALSE(rs->GetEOF());
        EXPECT_EQ(k.credit, static_cast<long>(rs->GetFields()->ItemAt(0)->GetValue()));
        rs->MoveNext();
    }

    CADOCommand small(&db, "INSERT INTO LIMITS (ID, S) VALUES (9, ?)", adCmdText);
    small.SetShowErrorMsg(0);
    EXPECT_TRUE(small.AddParameter("@S", adSmallInt, adParamInput, 2, 40000));
    EXPECT_FALSE(small.Execute(adCmdText));
    EXPECT_TRUE(small.GetLastErrorString().qt().contains(QStringLiteral("'@S'"))) << small.GetLastErrorString().qt().toStdString();
    EXPECT_TRUE(small.GetLastErrorString().qt().contains(QStringLiteral("40000")));
    _RecordsetPtr none = db.Execute("SELECT COUNT(*) FROM LIMITS WHERE ID = 9", 0);
    EXPECT_EQ(0, static_cast<long>(none->GetFields()->ItemAt(0)->GetValue()));
}

TEST_P(AdoCommandDb, StoredProceduresRunFromTheRegistry)
{
    Exec("CREATE TABLE CALLS (N int)");
    tv::ado::RegisterProcedure("TV_TestProc", [](_Connection& c, const std::vector<_variant_t>& in) {
        return c.Run("INSERT INTO CALLS VALUES (?)", in, 30);
    });
    CADODatabase db;
    ASSERT_TRUE(db.Open(CString(ConnectionString())));
    CADOCommand cmd(&db, "dbo.TV_TestProc");
    cmd.AddParameter("@N", adInteger, adParamInput, 4, 42L);
    EXPECT_TRUE(cmd.Execute());
    EXPECT_EQ(1, cmd.GetRecordsAffected());
    CADOCommand missing(&db, "TV_Nothing");
    missing.SetShowErrorMsg(0);
    EXPECT_FALSE(missing.Execute());
    EXPECT_EQ(static_cast<DWORD>(AdoHr::ErrorsInCommand), missing.GetLastError());
}

TV_INSTANTIATE_BACKENDS(AdoCommandDb);

} // namespace
