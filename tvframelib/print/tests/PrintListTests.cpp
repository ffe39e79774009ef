// The template-line report: sections from lists or format texts, "@" fields and "%" directives
// filled from the records of its own query, and what it does with bad templates and queries.
#include "tvframelib/print/PrintList.h"
#include "tvframelib/print/Print2TxtEx.h"
#include "tvframelib/print/tests/ReportFixture.h"

#include "platform/mfc/MsgBox.h"
#include "tests/support/GuiHelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <memory>

namespace {

QByteArray Golden(const char* name)
{
    QFile file(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing golden>");
}

void Fill(CStringList& list, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        list.AddTail(CString(line));
}

class ListReport : public tv::test::ItemsDbTest {
protected:
    void SetUp() override
    {
        tv::test::ItemsDbTest::SetUp();
        if (IsSkipped())
            return;
        for (const tv::test::Item& item : {tv::test::Item{"Α01", "Ασπιρίνη", 12}, tv::test::Item{"Α02", "Βιταμίνη C 100%", 3},
                                           tv::test::Item{"Β01", "Depon", 40}})
            AddItem(item);
        Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('Β02', NULL, NULL)"));
    }
    // A report over ITEMS into C:\list.txt in Windows-1253 bytes.
    void Prepare(CPrintList& report, const char* sql = "SELECT CODE, DESCR, QTY FROM ITEMS ORDER BY CODE")
    {
        report.m_pListConnection = Connection();
        report.m_strListSQL = sql;
        report.m_strFileName = "C:\\list.txt";
        report.m_bOEM = FALSE;
        report.m_bFormFeed = FALSE;
    }
    QByteArray Bytes() const { return m_drives.Read(QStringLiteral("C:\\list.txt")); }
    QString Text() const { return QString(FromAnsi(Bytes())); }
};

TEST_P(ListReport, TemplatesFillFieldsAndDirectivesOnEveryPage)
{
    CPrintList report;
    Prepare(report);
    report.m_nLinesPerPage = 6;
    Fill(report.m_lstReportHeader, {"ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ"});
    Fill(report.m_lstPageHeader, {"Σελίδα @PAGE", "Κωδ.  Περιγραφή             Ποσ."});
    Fill(report.m_lstLines, {"%-5s %-20s %5d", "      κωδικός @CODE  100%% (@QTY )"});
    Fill(report.m_lstPageFooter, {"--- γραμμές @PLINE ---"});
    Fill(report.m_lstReportFooter, {"τέλος"});
    ASSERT_TRUE(report.Execute());
    EXPECT_EQ(Golden("PrintList.golden"), Bytes()) << Text().toStdString();
    EXPECT_EQ(1, report.m_nRepHeadLines);
    EXPECT_EQ(2, report.m_nPageHeadLines);
    EXPECT_EQ(1, report.m_nPageFooterLines);
    EXPECT_EQ(1, report.m_nRepFooterLines);
}

// Records the section hooks; the line hook may rewrite the detail list.
class HookedList : public CPrintList {
public:
    void OnReportHeader() override { calls << QStringLiteral("RH"); }
    void OnPageHeader() override { calls << QStringLiteral("PH"); }
    void OnLine() override
    {
        calls << QStringLiteral("L");
        if (GetLineNum() == 1) {
            m_lstLines.RemoveAll();
            m_lstLines.AddTail(CString("δεύτερη %s"));
        }
    }
    void OnPageFooter() override { calls << QStringLiteral("PF"); }
    void OnReportFooter() override { calls << QStringLiteral("RF"); }
    QStringList calls;
};

TEST_P(ListReport, FormatTextsReplaceTheirSectionsAndTheLineFormatComesFirst)
{
    HookedList report;
    Prepare(report, "SELECT CODE, QTY FROM ITEMS WHERE CODE < 'Β' ORDER BY CODE");
    Fill(report.m_lstReportHeader, {"list header"});
    Fill(report.m_lstPageHeader, {"list page header"});
    Fill(report.m_lstLines, {"πρώτη @CODE "});
    report.m_strGrdRepHeadFmt = "Αρχή από %s";
    report.m_strGrdPageHeadFmt = "Κωδ. %s";
    report.m_strGrdLineFmt = "[%s|%03d]";
    // The report header's first line opens the page, so the page header is written before it.
    report.m_strRepFooter = "Τέλος 100%%";
    ASSERT_TRUE(report.Execute());
    EXPECT_EQ(QStringLiteral("Κωδ. Α01\r\nΑρχή από Α01\r\n[Α01|012]\r\nπρώτη Α01 \r\n[Α02|003]\r\nδεύτερη Α02\r\nΤέλος 100%\r\n\r\n"),
              Text())
        << Text().toStdString();
    EXPECT_EQ(QStringList({"RH", "PH", "L", "L", "RF"}), report.calls.mid(0, 5));

    // After the last record there is no record to take a field from: the footer says so.
    tv::test::MessageBoxAnswers boxes;
    CPrintList past;
    Prepare(past, "SELECT CODE FROM ITEMS");
    past.m_strRepFooter = "Τέλος στο %s";
    EXPECT_FALSE(past.Execute());
    EXPECT_EQ(1u, boxes.Count());
}

TEST_P(ListReport, EmptySectionsPrintNothing)
{
    CPrintList report;
    Prepare(report, "SELECT CODE FROM ITEMS ORDER BY CODE");
    Fill(report.m_lstLines, {"@CODE "});
    ASSERT_TRUE(report.Execute());
    EXPECT_EQ(QStringLiteral("Α01 \r\nΑ02 \r\nΒ01 \r\nΒ02 \r\n\r\n"), Text());
    EXPECT_EQ(0, report.m_nRepHeadLines + report.m_nPageHeadLines + report.m_nPageFooterLines + report.m_nRepFooterLines);
}

TEST_P(ListReport, TheQueryDecidesWhatIsPrinted)
{
    tv::test::MessageBoxAnswers boxes;
    {
        CPrintList report;
        Prepare(report);
        report.m_pListConnection = nullptr;
        Fill(report.m_lstLines, {"@CODE "});
        EXPECT_FALSE(report.Execute());
    }
    {
        // Without SQL the caller's recordset is printed; a statement that fails is reported and
        // the recordset held before is printed; a statement without rows prints nothing.
        CPrintList report;
        Prepare(report, "");
        report.m_pListRecordset = OpenQuery(Connection(), QStringLiteral("SELECT CODE FROM ITEMS WHERE CODE = 'Β01'"), adOpenStatic,
                                            adLockReadOnly);
        Fill(report.m_lstLines, {"@CODE "});
        ASSERT_TRUE(report.Execute());
        EXPECT_EQ(QStringLiteral("Β01 \r\n\r\n"), Text());
        EXPECT_EQ(0u, boxes.Count());

        report.m_strListSQL = "SELECT NOTHING FROM NO_SUCH_TABLE";
        report.m_bFirstOpen = TRUE;
        EXPECT_TRUE(report.Execute());
        EXPECT_EQ(1u, boxes.Count());

        report.m_strListSQL = "UPDATE ITEMS SET QTY = QTY WHERE 1 = 0";
        EXPECT_FALSE(report.Execute());
    }
    {
        CPrintList report;
        Prepare(report, "SELECT NOTHING FROM NO_SUCH_TABLE");
        EXPECT_FALSE(report.Execute());
    }
}

TEST_P(ListReport, BadDirectivesAreNamedAndEndTheRun)
{
    const char* const templates[] = {"%q", "%*d", "τέλος %", "%.*f", "%99999d", "%s %s %s %s", "%-5s %ld %n"};
    for (const char* line : templates) {
        tv::test::MessageBoxAnswers boxes;
        CPrintList report;
        Prepare(report);
        Fill(report.m_lstLines, {line});
        EXPECT_FALSE(report.Execute()) << line;
        ASSERT_EQ(1u, boxes.Count()) << line;
        EXPECT_GE(boxes.Shown()[0].text.Find(CString(line)), 0) << line;
    }
    // What is well formed prints, whatever its flags, sizes and literal percents; a line with
    // fewer directives than fields takes the first fields.
    tv::test::MessageBoxAnswers boxes;
    CPrintList report;
    Prepare(report, "SELECT CODE, QTY FROM ITEMS WHERE CODE = 'Α01'");
    Fill(report.m_lstLines, {"%%%-4s|%+05ld|%%", "<%s>"});
    ASSERT_TRUE(report.Execute());
    EXPECT_EQ(QStringLiteral("%Α01 |+0012|%\r\n<Α01>\r\n\r\n"), Text());
    EXPECT_EQ(0u, boxes.Count());
}

TV_INSTANTIATE_BACKENDS(ListReport);

} // namespace

namespace {

TEST(TextReports, BothAreCreatedByClassNameAsReports)
{
    for (const char* name : {"CPrintList", "CPrint2TxtEx"}) {
        std::unique_ptr<CObject> report(CRuntimeClass::CreateObject(name));
        ASSERT_NE(nullptr, report) << name;
        EXPECT_TRUE(report->IsKindOf(RUNTIME_CLASS(CPrint2Txt))) << name;
    }
}

} // namespace
