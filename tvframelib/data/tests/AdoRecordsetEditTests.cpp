// CADORecordset: typed getters and setters, the SetFieldValue family, row edits and XML files;
// CGenData's record edits on top of them.
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/ADORecordset.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/tests/BoxResponder.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <array>
#include <string>
#include <variant>

namespace {

class AdoRecordsetEdit : public tv::test::AdoBackendTest {
protected:
    void SetUp() override
    {
        AdoBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec("CREATE TABLE VALS (ID int PRIMARY KEY, TXT varchar(40), N int, X float, NUM decimal(10,2), B bit, DT datetime)");
        Exec("CREATE TABLE REFS (ID int PRIMARY KEY, VAL int REFERENCES VALS(ID))");
        ASSERT_TRUE(m_db.Open(CString(ConnectionString())));
    }
    void Row(int id, const char* txt)
    {
        Exec(QStringLiteral("INSERT INTO VALS (ID, TXT) VALUES (%1, '%2')").arg(id).arg(QString::fromUtf8(txt)));
    }
    // The value of a column of VALS row `id`, read by a new recordset.
    _variant_t Stored(int id, const char* column)
    {
        CADORecordset rs(&m_db);
        EXPECT_TRUE(rs.Open(CString(QStringLiteral("SELECT %1 FROM VALS WHERE ID = %2").arg(QString::fromUtf8(column)).arg(id))));
        return rs.IsEOF() ? _variant_t(QStringLiteral("<none>")) : rs.GetVarField(column);
    }
    CADODatabase m_db;
    tv::test::BoxResponder m_boxes;
};

TEST_P(AdoRecordsetEdit, TypedGettersConvertTextsAndNumbers)
{
    Exec("INSERT INTO VALS (ID, TXT, N, X, B, DT) VALUES (1, 'A\\tB\\r\\n', 70000, 2.345, 1, '2009-05-17 10:20:30')");
    Exec("INSERT INTO VALS (ID, X) VALUES (2, -2.345)");
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT * FROM VALS ORDER BY ID"));
    EXPECT_EQ(QStringLiteral("A\tB\r\n"), rs.GetStrField("TXT", 1).qt());
    EXPECT_EQ(QStringLiteral("A\\tB\\r\\n"), rs.GetStrField("TXT", 0).qt());
    EXPECT_EQ(70000, rs.GetIntField("N"));
    EXPECT_DOUBLE_EQ(2.35, rs.GetDblField("X", 2));
    EXPECT_EQ(-1, rs.GetBoolField("B"));
    const SYSTEMTIME dt = rs.GetDateField("DT");
    EXPECT_EQ((std::array<int, 6>{2009, 5, 17, 10, 20, 30}), (std::array<int, 6>{dt.wYear, dt.wMonth, dt.wDay, dt.wHour, dt.wMinute, dt.wSecond}));
    EXPECT_EQ(VT_NULL, rs.GetVarField("").vt);
    EXPECT_EQ(0, m_boxes.Count());
    rs.MoveNext();
    EXPECT_DOUBLE_EQ(-2.35, rs.GetDblField("X", 2));
    EXPECT_EQ(0, rs.GetIntField("N"));  // NULL
    EXPECT_EQ(QString(), rs.GetStrField("TXT").qt());
    EXPECT_EQ(0, rs.GetDateField("DT").wYear);
    EXPECT_EQ(0, m_boxes.Count());
    rs.SetShowErrorMsg(0);
    EXPECT_EQ(0, rs.GetIntField("NOPE"));
    EXPECT_TRUE(rs.GetLastErrorString().qt().contains(QStringLiteral("Item cannot be found")));
}

// A long and an unsigned long (64 bits on this platform) are written whole, by name and by
// index: a column that holds the number stores it, one too narrow refuses it as ADO refuses a
// value its field cannot hold, and keeps what it had. SQLite keeps a decimal beyond 64-bit
// integers as a double, so there a number past them is refused when the row is written.
TEST_P(AdoRecordsetEdit, LongNumbersAreWrittenWholeOrRefused)
{
    Exec("CREATE TABLE WIDE (ID int PRIMARY KEY, N int, BIG bigint, DEC decimal(20,0))");
    Exec("INSERT INTO WIDE (ID, N, BIG, DEC) VALUES (1, 1, 1, 1)");
    struct Case {
        const char* column;
        int index;
        std::variant<long, unsigned long> value;
        const char* stored;  // null: refused, the column keeps 1
        bool pastSqlite = false;
    };
    const Case cases[] = {
        {"N", 1, 7UL, "7"},
        {"N", 1, 2147483647UL, "2147483647"},
        {"N", 1, 2147483648UL, nullptr},
        {"N", 1, 4294967295UL, nullptr},
        {"N", 1, 5000000000UL, nullptr},
        {"N", 1, -5000000000L, nullptr},
        {"BIG", 2, 5000000000UL, "5000000000"},
        {"BIG", 2, 9223372036854775807UL, "9223372036854775807"},
        {"BIG", 2, 9223372036854775808UL, nullptr},
        {"BIG", 2, -5000000000L, "-5000000000"},
        {"DEC", 3, 18446744073709551615UL, "18446744073709551615", true},
        {"DEC", 3, 5000000000L, "5000000000"},
    };
    for (const Case& c : cases) {
        for (const bool byIndex : {false, true}) {
            SCOPED_TRACE(std::string(c.column) + (byIndex ? " by index " : " by name ") +
                         std::visit([](auto v) { return std::to_string(v); }, c.value));
            Exec("UPDATE WIDE SET N = 1, BIG = 1, DEC = 1");
            CADORecordset rs(&m_db);
            ASSERT_TRUE(rs.Open("SELECT * FROM WIDE"));
            rs.SetShowErrorMsg(0);
            const BOOL written = std::visit([&](auto v) { return byIndex ? rs.SetFieldValue(c.index, v) : rs.SetFieldValue(c.column, v); }, c.value);
            EXPECT_EQ(c.stored != nullptr, written != FALSE);
            const bool kept = c.pastSqlite && !IsPostgres();
            if (!written)
                EXPECT_TRUE(rs.GetLastErrorString().qt().contains(QStringLiteral("out of the range of its type"))) << rs.GetLastErrorString().qt().toStdString();
            else if (kept)
                EXPECT_TRUE(!rs.Update() && rs.GetLastErrorString().qt().contains(QStringLiteral("it is not stored")));
            else
                EXPECT_TRUE(rs.Update()) << rs.GetLastErrorString().qt().toStdString();
            CADORecordset check(&m_db);
            ASSERT_TRUE(check.Open(CString(QStringLiteral("SELECT %1 FROM WIDE").arg(QLatin1String(c.column)))));
            const std::string expected = c.stored && !kept ? c.stored : "1";
            EXPECT_EQ(static_cast<const QString&>(static_cast<_bstr_t>(check.GetVarField(c.column))).toStdString(), expected);
            // read back whole into the type it was written from
            std::visit(
                [&](auto v) {
                    decltype(v) back = 0;
                    EXPECT_TRUE(check.GetFieldValue(c.column, back));
                    EXPECT_EQ(std::to_string(back), expected);
                },
                c.value);
        }
    }
    EXPECT_EQ(0, m_boxes.Count());
}

TEST_P(AdoRecordsetEdit, BinaryDataThroughChunksAndAsText)
{
    Exec("CREATE TABLE BLOBS (ID int PRIMARY KEY, BIN varbinary(10))");
    Exec("INSERT INTO BLOBS (ID) VALUES (1)");
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT * FROM BLOBS"));
    const char part1[] = {1, 2, 3};
    const char part2[] = {4, 5};
    EXPECT_TRUE(rs.AppendChunk("BIN", part1, 3));
    EXPECT_TRUE(rs.AppendChunk(1, part2, 2));
    ASSERT_TRUE(rs.Update());
    ASSERT_TRUE(rs.Requery());
    char buffer[8] = {};
    EXPECT_TRUE(rs.GetChunk("BIN", buffer));
    EXPECT_EQ(QByteArray("\x01\x02\x03\x04\x05"), QByteArray(buffer, 5));
    rs.SetShowErrorMsg(0);
    EXPECT_EQ(QString(), rs.GetStrField("BIN").qt());  // reported, not thrown at the reader
    EXPECT_FALSE(rs.GetLastErrorString().IsEmpty());
}

TEST_P(AdoRecordsetEdit, BooleanAndDateTextsOfATextField)
{
    struct Case {
        const char* text;
        BOOL asBool;
        int year, month, day;
    };
    const Case cases[] = {
        {"Ν", 1, 0, 0, 0},         {"ν", 1, 0, 0, 0},          {"1", 1, 0, 0, 0},
        {"ΝΑΙ", 0, 0, 0, 0},       {"0", 0, 0, 0, 0},          {"", 0, 0, 0, 0},
        {"2009-05-17", 0, 2009, 5, 17}, {"17/05/2009", 0, 2009, 5, 17}, {"χωρίς ψηφία", 0, 0, 0, 0},
        {"2009-13-40", 0, 0, 0, 0},
    };
    int id = 0;
    for (const Case& c : cases)
        Row(++id, c.text);
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT ID, TXT FROM VALS ORDER BY ID"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.asBool, rs.GetBoolField("TXT"));
        const SYSTEMTIME d = rs.GetDateField("TXT");
        EXPECT_EQ((std::array<int, 3>{c.year, c.month, c.day}), (std::array<int, 3>{d.wYear, d.wMonth, d.wDay}));
        rs.MoveNext();
    }
    EXPECT_EQ(0, m_boxes.Count());
}

TEST_P(AdoRecordsetEdit, SettersWriteTheirTypesAndAReadOnlyRecordsetSkipsSetFieldValue)
{
    Row(1, "x");
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT * FROM VALS"));
    EXPECT_TRUE(rs.SetFieldValue("N", 40000));  // kept whole, not narrowed to 16 bits
    EXPECT_TRUE(rs.SetFieldValue("TXT", CString()));
    EXPECT_TRUE(rs.SetFieldValue(3, 1.25));
    EXPECT_FALSE(rs.SetFieldValue("NUM", [] {
        COleCurrency c(1, 0);
        c.SetStatus(COleCurrency::invalid);
        return c;
    }()));
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(40000, static_cast<long>(Stored(1, "N")));
    EXPECT_EQ(VT_NULL, Stored(1, "TXT").vt);
    EXPECT_DOUBLE_EQ(1.25, static_cast<double>(Stored(1, "X")));

    rs.SetStrField("TXT", CString());
    rs.SetStrField("NUM", CString(" 12,50"));
    rs.SetBoolField("N", 5);
    rs.SetDateField("DT", SYSTEMTIME{});
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(QString(), Stored(1, "TXT").BstrText());
    EXPECT_EQ(VT_BSTR, Stored(1, "TXT").vt);  // empty text, not NULL
    EXPECT_DOUBLE_EQ(12.5, static_cast<double>(Stored(1, "NUM")));
    EXPECT_EQ(5, static_cast<long>(Stored(1, "N")));
    EXPECT_EQ(QStringLiteral("1899-12-30"), CString(COleDateTime(Stored(1, "DT").date).Format("%Y-%m-%d")).qt());
    rs.SetStrField("TXT", CString(" 12,50"));
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(QStringLiteral(" 12,50"), Stored(1, "TXT").BstrText());
    EXPECT_EQ(0, m_boxes.Count());

    CADORecordset ro(&m_db);
    ASSERT_TRUE(ro.Open("SELECT * FROM VALS"));
    ro.GetRecordset()->Close();
    ro.GetRecordset()->Open(_variant_t(QStringLiteral("SELECT * FROM VALS")), m_db.GetActiveConnection(), adOpenStatic, adLockReadOnly, adCmdText);
    EXPECT_TRUE(ro.SetFieldValue("N", 7L));
    EXPECT_TRUE(ro.SetFieldNull("TXT"));
    EXPECT_EQ(5, ro.GetIntField("N"));
    ro.SetShowErrorMsg(0);
    ro.SetIntField("N", 7);
    EXPECT_TRUE(ro.GetLastErrorString().qt().contains(QStringLiteral("does not support updating")));
}

TEST_P(AdoRecordsetEdit, DateSettersOfADb2RecordsetWriteText)
{
    Exec("CREATE TABLE D2 (ID int PRIMARY KEY, T varchar(30))");
    Exec("INSERT INTO D2 VALUES (1, NULL)");
    _ConnectionPtr conn = Connection();
    tv::ado::SetReportedProperty(*conn, "DBMS Name", _variant_t("DB2/NT"));
    CADORecordset rs;
    rs.SetConnection(conn);
    ASSERT_EQ(CADOTypes::dbtDB2, rs.GetDbKind());
    ASSERT_TRUE(rs.Open(conn, CString("SELECT * FROM D2")));
    rs.SetDateField("T", SYSTEMTIME{});
    EXPECT_EQ(QStringLiteral("0000-00-00"), rs.GetStrField("T").qt());
    SYSTEMTIME st{};
    st.wYear = 2009;
    st.wMonth = 5;
    st.wDay = 17;
    st.wHour = 8;
    rs.SetDateField("T", st);
    EXPECT_EQ(QStringLiteral("2009-05-17"), rs.GetStrField("T").qt());
    EXPECT_TRUE(rs.Update());
}

TEST_P(AdoRecordsetEdit, AFailedUpdateIsReportedAndKeepsTheChanges)
{
    Exec("CREATE TABLE NN (ID int PRIMARY KEY, NAME varchar(20) NOT NULL, Q int)");
    Exec("INSERT INTO NN VALUES (1, 'Ασπιρίνη', 1)");
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT * FROM NN"));
    rs.SetFieldNull("NAME");
    rs.SetFieldValue("Q", 2L);
    EXPECT_FALSE(rs.Update());
    ASSERT_EQ(1, m_boxes.Count());
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("Update()")));
    EXPECT_EQ(2, rs.GetIntField("Q"));  // the user's changes are still there
    rs.SetFieldValue("NAME", CString("Ασπιρίνη C"));
    EXPECT_TRUE(rs.Update());
    rs.SetFieldValue("Q", 9L);
    rs.CancelUpdate();
    EXPECT_EQ(2, rs.GetIntField("Q"));
    EXPECT_TRUE(rs.AddNew());
    rs.SetFieldValue("ID", 2L);
    rs.SetFieldValue("NAME", CString("Νέο"));
    EXPECT_TRUE(rs.Update());
    CADORecordset check(&m_db);
    ASSERT_TRUE(check.Open("SELECT NAME FROM NN ORDER BY ID"));
    EXPECT_EQ(QStringLiteral("Ασπιρίνη C"), check.GetStrField("NAME").qt());
    check.MoveNext();
    EXPECT_EQ(QStringLiteral("Νέο"), check.GetStrField("NAME").qt());
}

TEST_P(AdoRecordsetEdit, DeleteRefusedForARowInUseAndDeleteAll)
{
    Row(1, "a");
    Row(2, "b");
    Row(3, "c");
    Exec("INSERT INTO REFS VALUES (1, 2)");
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT ID, TXT FROM VALS ORDER BY ID"));
    rs.MoveNext();
    EXPECT_FALSE(rs.Delete());
    ASSERT_EQ(1, m_boxes.Count());
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QString::fromUtf8(TV_MSG179_DEFAULT)));
    EXPECT_EQ(QStringLiteral("b"), rs.GetStrField("TXT").qt());  // the row stays
    EXPECT_FALSE(rs.DeleteAll());  // the first row goes, the second stops it
    EXPECT_EQ(QStringLiteral("<none>"), Stored(1, "TXT").BstrText());
    EXPECT_EQ(QStringLiteral("c"), Stored(3, "TXT").BstrText());
    Exec("DELETE FROM REFS");
    ASSERT_TRUE(rs.Requery());
    EXPECT_TRUE(rs.DeleteAll());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_TRUE(rs.DeleteAll());  // nothing left: at once
    EXPECT_EQ(QStringLiteral("<none>"), Stored(3, "TXT").BstrText());
}

TEST_P(AdoRecordsetEdit, SaveAsXmlAndOpenXml)
{
    Row(1, "Ελληνικά");
    Exec("INSERT INTO VALS (ID, NUM, DT) VALUES (2, 12.34, '2009-05-17 00:00:00')");
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("vals.xml")).toUtf8();
    CADORecordset rs(&m_db);
    ASSERT_TRUE(rs.Open("SELECT * FROM VALS ORDER BY ID"));
    EXPECT_TRUE(rs.SaveAsXML(path.constData()));
    EXPECT_FALSE(rs.SaveAsXML(path.constData()));  // never overwritten
    ASSERT_EQ(1, m_boxes.Count());
    EXPECT_TRUE(m_boxes.Last().text.qt().contains(QStringLiteral("SaveAsXML(") + QString::fromUtf8(path) + u')'));

    CADORecordset copy(&m_db);
    ASSERT_TRUE(copy.OpenXML(path.constData()));
    EXPECT_EQ(2u, copy.GetRecordCount());
    EXPECT_EQ(QStringLiteral("Ελληνικά"), copy.GetStrField("TXT").qt());
    copy.MoveNext();
    EXPECT_DOUBLE_EQ(12.34, copy.GetDblField("NUM", 2));
    EXPECT_EQ(17, copy.GetDateField("DT").wDay);
    EXPECT_FALSE(copy.OpenXML(dir.filePath(QStringLiteral("none.xml")).toUtf8().constData()));
    EXPECT_FALSE(copy.IsOpen());
}

// A procedure that answers one row holding its inputs, as columns P0, P1, ...
tv::ado::ExecResult EchoInputs(_Connection&, const std::vector<_variant_t>& inputs)
{
    struct Echo : tv::ado::RowSource {
        explicit Echo(const std::vector<_variant_t>& in) : values(in)
        {
            for (size_t i = 0; i < in.size(); ++i) {
                tv::ado::ColumnInfo c;
                c.name = QStringLiteral("P%1").arg(i);
                c.type = in[i].vt == VT_BSTR ? adVarChar : adInteger;
                m_columns.push_back(c);
            }
        }
        bool Next(_variant_t* out) override
        {
            if (done)
                return false;
            std::copy(values.begin(), values.end(), out);
            done = true;
            return true;
        }
        std::vector<_variant_t> values;
        bool done = false;
    };
    tv::ado::ExecResult r;
    r.rows = std::make_unique<Echo>(inputs);
    return r;
}

TEST_P(AdoRecordsetEdit, ParametersOfTheOwnCommandReachTheProcedureWhole)
{
    tv::ado::RegisterProcedure(QStringLiteral("TV_EditEcho"), EchoInputs);
    CADORecordset rs(&m_db);
    EXPECT_TRUE(rs.RemoveParameters());  // none yet
    ASSERT_TRUE(rs.AddParameter(CString("@a"), adInteger, adParamInput, 4, 70000));
    ASSERT_TRUE(rs.AddParameter(CString("@b"), adInteger, adParamInput, 4, 70000L));
    ASSERT_TRUE(rs.AddParameter(CString("@c"), adVarChar, adParamInput, 50, CString("Ελλάδα")));
    ASSERT_TRUE(rs.Open("TV_EditEcho", CADORecordset::openStoredProc));
    EXPECT_EQ(70000, rs.GetIntField("P0"));
    EXPECT_EQ(70000, rs.GetIntField("P1"));
    EXPECT_EQ(QStringLiteral("Ελλάδα"), rs.GetStrField("P2").qt());
    EXPECT_TRUE(rs.RemoveParameters());
    ASSERT_TRUE(rs.Open("TV_EditEcho", CADORecordset::openStoredProc));
    EXPECT_EQ(0, rs.GetRecordset()->GetFields()->GetCount());
    EXPECT_EQ(0, m_boxes.Count());
}

class GenDataEdits : public AdoRecordsetEdit {};

TEST_P(GenDataEdits, InsertUpdateAndDeleteThroughTheFacade)
{
    Row(1, "a");
    Row(2, "b");
    CGenData data;
    data.SetConnectionPtr(Connection());
    ASSERT_TRUE(data.ADOOpenRecordset(CString("SELECT * FROM VALS ORDER BY ID")));
    ASSERT_TRUE(data.ADOInsertRecord());
    data.SetIntField(CString("ID"), 3);
    data.SetStrField(CString("TXT"), CString("Γ"));
    data.SetDblField(CString("NUM"), 1.005, 2);
    ASSERT_TRUE(data.ADOUpdateRecord());
    EXPECT_EQ(QStringLiteral("Γ"), Stored(3, "TXT").BstrText());
    EXPECT_DOUBLE_EQ(1.01, static_cast<double>(Stored(3, "NUM")));

    data.ADOMoveFirst();
    data.SetStrField(CString("NOPE"), CString("x"));  // a field access failure is never shown
    data.SetStrField(CString("TXT"), CString("α2"));
    ASSERT_TRUE(data.ADOUpdateRecord());
    EXPECT_EQ(QStringLiteral("α2"), Stored(1, "TXT").BstrText());
    EXPECT_EQ(0, m_boxes.Count());

    data.SetDblField(CString("NUM"), 1e12, 2);  // too large for decimal(10,2)
    data.SetStrField(CString("TXT"), CString("πολύ μεγάλο κείμενο για σαράντα χαρακτήρες!"));
    data.SetIntField(CString("ID"), 2);  // the key of another row
    EXPECT_EQ(0, m_boxes.Count());
    EXPECT_FALSE(data.ADOUpdateRecord());  // the failed setters keep the row from being saved
    EXPECT_EQ(1, m_boxes.Count());         // and the record-level failure is shown
    data.SetDblField(CString("NUM"), 2.5, 2);
    data.SetStrField(CString("TXT"), CString("α3"));
    EXPECT_FALSE(data.ADOUpdateRecord());  // now the database refuses the key
    EXPECT_EQ(2, m_boxes.Count());
    data.SetIntField(CString("ID"), 1);  // mended, the kept changes save
    ASSERT_TRUE(data.ADOUpdateRecord());
    EXPECT_EQ(QStringLiteral("α3"), Stored(1, "TXT").BstrText());

    data.ADOMoveLast();
    ASSERT_TRUE(data.ADODeleteRecord(0));
    EXPECT_EQ(QStringLiteral("<none>"), Stored(3, "TXT").BstrText());
}

TV_INSTANTIATE_BACKENDS(AdoRecordsetEdit);
TV_INSTANTIATE_BACKENDS(GenDataEdits);

} // namespace
