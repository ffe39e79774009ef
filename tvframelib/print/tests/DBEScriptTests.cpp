// Document-form scripts: loading sections and variables, evaluating lines against a printer
// definition, the box-character conversion, writing back, bad files and database lookups.
#include "tvframelib/print/DBEScript.h"

#include "tvframelib/data/tests/BoxResponder.h"
#include "tests/support/AdoTestDb.h"
#include "tvframelib/data/TVSession.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using S = CDBEScript;

QString DataFile(const char* name)
{
    return qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/") + QString::fromUtf8(name);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// "FORM": set-up ESC @, bold ESC E / ESC F, underline off ESC - 0.
void UseFormPrinter()
{
    PRTSETUP_REC rec;
    rec.KPP_PRN = "FORM";
    rec.SETUP = FromAnsi(QByteArray("\x1b@"));
    rec.EMP_ON = FromAnsi(QByteArray("\x1b" "E"));
    rec.EMP_OFF = FromAnsi(QByteArray("\x1b" "F"));
    rec.UND_OFF = FromAnsi(QByteArray("\x1b-0"));
    CTVSession::m_saPrtSetup.RemoveAll();
    CTVSession::m_saPrtSetup.SetCompareFunction(CTVSession::ComparePrtSetup);
    CTVSession::m_saPrtSetup.Add(rec);
}

class DBEScriptTest : public ::testing::Test {
protected:
    void SetUp() override { UseFormPrinter(); }
    void TearDown() override { CTVSession::m_saPrtSetup.RemoveAll(); }

    // A script loaded from `text` (Windows-1253 on disk).
    void LoadText(S& script, const QString& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("form.dbe"));
        WriteBytes(path, ToAnsi(CString(text)));
        ASSERT_TRUE(script.Initialize(CString(path), CString("FORM  "), 60686, 1));
    }

    QTemporaryDir m_dir;
};

TEST_F(DBEScriptTest, FixtureFormPrintsGoldenBytes)
{
    S script;
    ASSERT_TRUE(script.Initialize(CString(DataFile("Invoice.dbe")), CString("FORM"), 60686, 1));
    EXPECT_EQ(2, script.GetSize(S::HL));
    EXPECT_EQ(3, script.GetSize(S::LL)); // "@LLTOTAL" is dropped, "@LL" alone is an empty line
    EXPECT_EQ(1, script.GetSize(S::FL));
    ASSERT_EQ(2, script.GetOtherLines().GetSize());
    EXPECT_EQ(QStringLiteral("ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ"), QString(script.GetOtherLines()[0]));
    EXPECT_EQ(QStringLiteral("XY"), QString(script.GetOtherLines()[1]));
    EXPECT_EQ(8, script.GetVariableInfo(CString("@price")).width); // first use wins

    struct Record {
        const char16_t* code;
        const char16_t* descr;
        UINT descrType;
        const char16_t* qty;
        const char16_t* price;
    };
    const Record records[] = {{u"A100", u"ΑΣΠΙΡΙΝΗ 500MG TABS", 0, u"12", u"3,50"},
                              {u"B7", u"ΣΙΡΟΠ", 1, u"1234567", u"12,00"}};
    QByteArray out;
    auto put = [&](const CString& line) { out += ToAnsi(script.ReplaceRemoveBoxChar(line, 0)) + "\r\n"; };
    for (int i = 0; i < script.GetSize(S::HL); ++i)
        put(script.Evaluate(i, S::HL, 0, 1));
    for (const Record& r : records) {
        EXPECT_TRUE(script.SetValue(CString("@code"), CString(r.code), 0));
        EXPECT_TRUE(script.SetValue(CString("@DESCR"), CString(r.descr), r.descrType));
        EXPECT_TRUE(script.SetValue(CString("@Qty"), CString(r.qty), 2));
        EXPECT_TRUE(script.SetValue(CString("@PRICE"), CString(r.price), 2));
        for (int i = 0; i < script.GetSize(S::LL); ++i)
            put(script.Evaluate(i, S::LL, 0, 1));
    }
    put(script.Evaluate(0, S::FL, 0, 1));
    EXPECT_EQ(ReadBytes(DataFile("Invoice.golden")), out);
}

TEST_F(DBEScriptTest, TokensEvaluate)
{
    S script;
    LoadText(script, QStringLiteral("@LL @NAME{5} @N2{5} @N3{5} #XYZ #UOFF #LH{3} @WIDE{1}\n"));
    script.SetValue(CString("@NAME"), CString("ALEXANDROS"), 0);
    script.SetValue(CString("@N2"), CString("ALEXANDROS"), 2);
    script.SetValue(CString("@N3"), CString("AB"), 1);
    script.SetValue(CString("@WIDE"), CString("LONG VALUE"), 0);
    EXPECT_FALSE(script.SetValue(CString("@MISSING"), CString("x"), 0));
    const S::VARIABLE_REC unknown = script.GetVariableInfo(CString("@MISSING"));
    EXPECT_EQ(-1, unknown.width);
    EXPECT_EQ(-1, script.GetVariableInfo(CString("#uoff")).width);
    EXPECT_EQ(QStringLiteral("\x1b-0"), QString(script.GetVariableInfo(CString("#UOFF")).value));

    const QString lh = QString(QChar(17));
    struct Case {
        const char16_t* line;
        int keepText;
        int prototype;
        QString expected;
    };
    const Case cases[] = {
        {u"@NAME{5}", 0, 0, QStringLiteral("ALEXA")},
        {u"@n2{5}", 0, 0, QStringLiteral("NDROS")},
        {u"@N3{5}", 0, 0, QStringLiteral("  AB ")},
        {u"@NAME", 0, 0, QString()},
        {u"@NAME{0}", 0, 0, QString()},
        {u"@MISSING{4}", 0, 0, QString()},
        {u"@WIDE{3}", 0, 0, QStringLiteral("LON")}, // each line prints in its own width
        {u"SP{3} | sp{2} | SP", 0, 0, QStringLiteral("   |  |")},
        {u"#LH{3} #lh", 0, 0, lh + lh + lh + lh},
        {u"#XYZ", 0, 0, QString()},
        {u"#XYZ", 1, 0, QStringLiteral("#XYZ")},
        {u"#SQL", 0, 0, QString()},
        {u"#UOFF #bon X #BOFF", 0, 0, QStringLiteral("\x1b-0\x1b" "EX\x1b" "F")},
        {u"#PROTOTYPE", 0, 1, QStringLiteral("ΠΡΩΤΟΤΥΠΟ")},
        {u"#PROTOTYPE", 0, 0, QStringLiteral("ΑΝΤΙΓΡΑΦΟ")},
        {u"#FF{2} WORD{9}", 0, 0, QStringLiteral("\f\fWORD")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, QString(script.Evaluate(CString(c.line), c.keepText, c.prototype))) << QString::fromUtf16(c.line).toStdString();

    script.ResetVariables();
    EXPECT_EQ(QStringLiteral("     "), QString(script.Evaluate(CString("@NAME{5}"), 0, 0)));
    EXPECT_EQ(-1, script.GetVariableInfo(CString("#UOFF")).width); // keywords stay registered
}

TEST_F(DBEScriptTest, BoxCharactersAndGraphicsMode)
{
    S script;
    LoadText(script, QStringLiteral("@HL #LUC #LH #RUC #LV #LVT #RVT #UHT #DHT #+ #LDC #RDC\n"));
    const CString placeholders = script.Evaluate(0, S::HL, 0, 0);
    ASSERT_EQ(11, placeholders.GetLength());
    EXPECT_EQ(QByteArray("\xda\xc4\xbf\xb3\xc3\xb4\xc2\xc1\xc5\xc0\xd9"), ToAnsi(script.ReplaceRemoveBoxChar(placeholders, 0)));
    EXPECT_EQ(QString(11, u' '), QString(script.ReplaceRemoveBoxChar(placeholders, 1)));
    // a placeholder typed straight into the text is converted the same way
    EXPECT_EQ(QByteArray("a\xc4z"), ToAnsi(script.ReplaceRemoveBoxChar(CString(QStringLiteral("a") + QChar(17) + "z"), 0)));

    script.SetGraphics(1);
    EXPECT_EQ(QString(11, u' '), QString(script.Evaluate(0, S::HL, 0, 0)));
    EXPECT_EQ(QString(placeholders), QString(script.ReplaceRemoveBoxChar(placeholders, 0)));
    EXPECT_EQ(QStringLiteral("   "), QString(script.Evaluate(CString("#LH{3}"), 0, 0)));

    S windowsPrinter;
    const QString path = m_dir.filePath(QStringLiteral("g.dbe"));
    WriteBytes(path, "@HL #LH{2}\r\n");
    ASSERT_TRUE(windowsPrinter.Initialize(CString(path), CString("FORM"), 60688, 1));
    EXPECT_TRUE(windowsPrinter.IsGraphics());
    EXPECT_EQ(QStringLiteral("  "), QString(windowsPrinter.Evaluate(0, S::HL, 0, 0)));
}

TEST_F(DBEScriptTest, BarcodeKeywordsGiveTheWindowsPrinterModeCodes)
{
    // A Windows printer's definition carries the barcode run codes (19 opens, 21 closes with the
    // readable text); a text printer's has none, and the keywords then print nothing.
    const QString path = m_dir.filePath(QStringLiteral("bc.dbe"));
    WriteBytes(path, "@LL #BC @CODE{13} #BCR\r\n@LL #bc #bcr\r\n");
    const struct {
        UINT mode;
        QString line0, line1;
    } cases[] = {{60688, QChar(19) + QStringLiteral("5201234567890") + QChar(21), QString(QChar(19)) + QChar(21)},
                 {60687, QStringLiteral("5201234567890"), QString()}};
    for (const auto& c : cases) {
        S script;
        ASSERT_TRUE(script.Initialize(CString(path), CString("FORM"), c.mode, 1));
        EXPECT_TRUE(script.SetValue(CString("@CODE"), CString("5201234567890"), 0));
        EXPECT_EQ(c.line0, QString(script.Evaluate(0, S::LL, 0, 0))) << c.mode;
        EXPECT_EQ(c.line1, QString(script.Evaluate(1, S::LL, 0, 0))) << c.mode;
    }
}

TEST_F(DBEScriptTest, MarkersAndMalformedLines)
{
    S script;
    LoadText(script, QStringLiteral("@ll #BON TOTAL #BOFF\n@LLTOTAL\n@LL\nAB\nXYZ 1\n@tf  last   line \n@H2{x}\n"));
    ASSERT_EQ(2, script.GetSize(S::LL));
    EXPECT_EQ(QStringLiteral("#BON TOTAL #BOFF"), QString(script.GetLine(0, S::LL)));
    EXPECT_EQ(QString(), QString(script.GetLine(1, S::LL)));
    EXPECT_EQ(QStringLiteral("last line"), QString(script.GetLine(0, S::TF)));
    EXPECT_EQ(0, script.GetSize(S::H2));
    ASSERT_EQ(2, script.GetOtherLines().GetSize());
    EXPECT_EQ(QStringLiteral("XYZ 1"), QString(script.GetOtherLines()[1]));
    EXPECT_EQ(QString(), QString(script.GetLine(2, S::LL)));
    EXPECT_EQ(QString(), QString(script.GetLine(-1, S::LL)));
    EXPECT_EQ(0, script.GetSize(static_cast<S::SectionTypeEnum>(23)));
    EXPECT_EQ(QString(), QString(script.Evaluate(-1, S::LL, 0, 0)));
    const auto& vars = script.GetVariables();
    ASSERT_EQ(2u, vars.size());

    // hostile tokens: unbalanced or empty braces, bare markers, a huge width
    S hostile;
    LoadText(hostile, QStringLiteral("@LL @A{ {} #{ @{ { } @B{99999999999} SP{-5} @C{x} X{\n"));
    ASSERT_EQ(1, hostile.GetSize(S::LL));
    hostile.SetValue(CString("@C"), CString("abc"), 0);
    EXPECT_EQ(QStringLiteral("}") + QString(S::kMaxFieldWidth, u' ') + QStringLiteral("X"), QString(hostile.Evaluate(0, S::LL, 0, 0)));
    EXPECT_EQ(S::kMaxFieldWidth, hostile.GetVariableInfo(CString("@B")).width);
    EXPECT_EQ(S::kMaxFieldWidth, hostile.Evaluate(CString("#LH{4294967297}"), 0, 0).GetLength());
    EXPECT_EQ(QStringLiteral("#BOFF"), QString(vars[0].name));
    EXPECT_EQ(QStringLiteral("#BON"), QString(vars[1].name));
}

TEST_F(DBEScriptTest, SaveAndLoadKeepEverySection)
{
    S script;
    QString text = QStringLiteral("Σχόλιο στην αρχή\n");
    for (int type = S::SectionCount - 1; type >= 0; --type)
        text += QString(S::SectionMarker(type)) + QStringLiteral(" ΓΡΑΜΜΗ %1 @V%1{4}\n").arg(type);
    text += QStringLiteral("@HL\n@TH δεύτερη\n");
    LoadText(script, text);

    const QString copy = m_dir.filePath(QStringLiteral("copy.dbe"));
    ASSERT_TRUE(script.SaveScript(CString(copy)));
    S reloaded;
    reloaded.SetScriptFile(CString(copy));
    ASSERT_TRUE(reloaded.LoadScript());
    for (int type = 0; type < S::SectionCount; ++type) {
        const auto t = static_cast<S::SectionTypeEnum>(type);
        ASSERT_EQ(script.GetSize(t), reloaded.GetSize(t)) << type;
        for (int i = 0; i < script.GetSize(t); ++i)
            EXPECT_EQ(QString(script.GetLine(i, t)), QString(reloaded.GetLine(i, t)));
    }
    EXPECT_EQ(2, reloaded.GetSize(S::HL));
    EXPECT_EQ(QStringLiteral("Σχόλιο στην αρχή"), QString(reloaded.GetOtherLines()[0]));
    const QByteArray bytes = ReadBytes(copy);
    EXPECT_TRUE(bytes.startsWith(ToAnsi(CString(QStringLiteral("Σχόλιο στην αρχή\r\n@HL ΓΡΑΜΜΗ 0 @V0{4}\r\n@HL \r\n@LL ")))));
    EXPECT_TRUE(bytes.endsWith("@TF \xc3\xd1\xc1\xcc\xcc\xc7 22 @V22{4}\r\n"));
}

// Saving over a script replaces it whole: a write that fails leaves the old script as it was,
// with the file-error box, and no piece of the new one beside it.
TEST_F(DBEScriptTest, SavingKeepsTheOldScriptUntilTheNewOneIsWhole)
{
    tv::test::BoxResponder boxes;
    S script;
    LoadText(script, QStringLiteral("@LL νέα γραμμή\n"));
    const QString path = m_dir.filePath(QStringLiteral("old.dbe"));
    WriteBytes(path, "@LL old line\r\n");
    tv::SetAtomicWriteFaultHook([](tv::AtomicWriteStep step, const QString&) -> DWORD { return step == tv::AtomicWriteStep::Write ? ERROR_DISK_FULL : 0; });
    EXPECT_FALSE(script.SaveScript(CString(path)));
    tv::SetAtomicWriteFaultHook(nullptr);
    EXPECT_EQ(QByteArray("@LL old line\r\n"), ReadBytes(path));
    ASSERT_EQ(1, boxes.Count());
    EXPECT_TRUE(QString(boxes.Last().text).contains(QStringLiteral("old.dbe"))) << QString(boxes.Last().text).toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("form.dbe"), QStringLiteral("old.dbe")}), QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name));

    ASSERT_TRUE(script.SaveScript(CString(path)));
    EXPECT_EQ(ToAnsi(CString(QStringLiteral("@LL νέα γραμμή\r\n"))), ReadBytes(path));
}

TEST_F(DBEScriptTest, MissingOrUnwritableFilesFailWithMessage)
{
    tv::test::BoxResponder boxes;
    S script;
    LoadText(script, QStringLiteral("@LL @A{3}\n"));
    script.SetScriptFile(CString());
    EXPECT_FALSE(script.LoadScript()); // no name: nothing touched, nothing shown
    EXPECT_EQ(1, script.GetSize(S::LL));
    EXPECT_EQ(0, boxes.Count());

    EXPECT_FALSE(script.Initialize(CString(m_dir.filePath(QStringLiteral("none.dbe"))), CString("FORM"), 60686, 1));
    ASSERT_EQ(1, boxes.Count());
    EXPECT_TRUE(QString(boxes.Last().text).contains(QStringLiteral("none.dbe")));
    EXPECT_EQ(0, script.GetSize(S::LL));
    EXPECT_TRUE(script.GetVariables().empty());

    EXPECT_FALSE(script.SaveScript(CString()));
    EXPECT_EQ(1, boxes.Count());
    EXPECT_FALSE(script.SaveScript(CString(m_dir.filePath(QStringLiteral("no/such/folder/x.dbe")))));
    EXPECT_EQ(2, boxes.Count());
}

TEST(DBEScriptCounter, TempTableNamesCount)
{
    S first;
    S second;
    const int a = QString(first.m_strTempTable).mid(10).toInt();
    EXPECT_TRUE(QString(first.m_strTempTable).startsWith(QStringLiteral("#tmpDbe2Cr")));
    EXPECT_EQ(QStringLiteral("#tmpDbe2Cr%1").arg(a + 1), QString(second.m_strTempTable));
}

class DBEScriptSql : public tv::test::AdoBackendTest {};

TEST_P(DBEScriptSql, LookupQuotesVariableValues)
{
    Exec(QStringLiteral("CREATE TABLE ITEMS (CODE varchar(20), DESCR varchar(40))"));
    Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('A1', 'ΑΣΠΙΡΙΝΗ')"));
    Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('O''K', 'ΜΕ ΑΠΟΣΤΡΟΦΟ')"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sql.dbe"));
    WriteBytes(path, "@LL @CODE{10} #SQL#SELECT#DESCR#FROM#ITEMS#WHERE#CODE=@CODE@\r\n");
    S script;
    script.m_pConnection = Connection();
    ASSERT_TRUE(script.Initialize(CString(path), CString(), 60686, 0));
    const CString token("#SQL#SELECT#DESCR#FROM#ITEMS#WHERE#CODE=@CODE@");

    struct Case {
        const char16_t* code;
        const char16_t* expected;
    };
    const Case cases[] = {{u"A1", u"ΑΣΠΙΡΙΝΗ"},
                          {u"O'K", u"ΜΕ ΑΠΟΣΤΡΟΦΟ"},
                          {u"X' OR '1'='1", u""}, // stays a literal: no row matches
                          {u"ZZ", u""}};
    for (const Case& c : cases) {
        script.SetValue(CString("@CODE"), CString(c.code), 0);
        EXPECT_EQ(QString::fromUtf16(c.expected), QString(script.GetSqlCmdValue(token))) << QString::fromUtf16(c.code).toStdString();
    }
    script.SetValue(CString("@CODE"), CString("A1"), 0);
    EXPECT_EQ(QStringLiteral("A1        ΑΣΠΙΡΙΝΗ"), QString(script.Evaluate(0, S::LL, 0, 0)));
    EXPECT_EQ(QString(), QString(script.GetSqlCmdValue(CString("#SQL#SELECT#NOPE#FROM#NOWHERE"))));

    S unconnected;
    EXPECT_EQ(QString(), QString(unconnected.GetSqlCmdValue(token)));
}

TV_INSTANTIATE_BACKENDS(DBEScriptSql);

} // namespace
