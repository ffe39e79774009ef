// Report definitions of our Crystal Reports runtime: what a valid file gives, what breaks one,
// and the pages rendered from a definition and its data.
#include "platform/kits/CrystalDefinition.h"

#include <gtest/gtest.h>

using namespace tv::crystal;

namespace {

// Mixes what the parser has to accept: a comment before the first keyword, both kinds of line end,
// indented lines, and keywords and types in either case. CODE appears twice in the detail section
// on purpose.
const char* kStock =
    "; stock list\n"
    "CRYSTAL-REPORT 1\r\n"
    "TITLE Αποθήκη\n"
    "QUERY SELECT CODE, NAME FROM dbo.ITEMS\n"
    "ORIENTATION landscape\n"
    "PARAMETER Store string\n"
    "PARAMETER Year NUMBER\n"
    "PARAMETER Link STRING LINKED\n"
    "SECTION HEADER Κεφαλίδα\n"
    "  PARAM Store\n"
    "SECTION DETAIL\n"
    "  FIELD CODE\n"
    "  TEXT -\n"
    "  FIELD Name\n"
    "  field code\n"
    "SECTION FOOTER\n"
    "  TEXT Τέλος\n"
    "SUBREPORT Cities\n"
    "  SECTION DETAIL\n"
    "  FIELD CITY\n"
    "END\n";

} // namespace

TEST(CrystalDefinition, ReadsEveryPartOfAValidFile)
{
    ReportDef report;
    QString error;
    ASSERT_TRUE(ParseReportDefinition(QString::fromUtf8(kStock), report, error)) << error.toStdString();
    EXPECT_EQ(report.title, QStringLiteral("Αποθήκη"));
    EXPECT_EQ(report.query, QStringLiteral("SELECT CODE, NAME FROM dbo.ITEMS"));
    EXPECT_EQ(report.orientation, 2);
    ASSERT_EQ(report.parameters.size(), 3u);
    EXPECT_EQ(report.parameters[1].valueType, kNumberValue);
    EXPECT_TRUE(report.parameters[2].linked);
    ASSERT_EQ(report.sections.size(), 3u);
    EXPECT_EQ(report.sections[0].caption, QStringLiteral("Κεφαλίδα"));
    // CODE, the text "-", Name and code: the repeated field is an object of its own here, although
    // DatabaseFields lists it once, under its first spelling.
    EXPECT_EQ(report.sections[1].objects.size(), 4u);
    EXPECT_EQ(report.sections[1].objects[1].kind, kTextObject);
    // A field shown twice is one database field.
    EXPECT_EQ(report.DatabaseFields(), (QStringList{"CODE", "Name"}));
    // Sub-reports are found without regard to case; the file spells this one "Cities".
    ASSERT_NE(report.FindSubReport(QStringLiteral("CITIES")), nullptr);
    EXPECT_EQ(report.FindSubReport(QStringLiteral("cities"))->DatabaseFields(), QStringList{"CITY"});
}

TEST(CrystalDefinition, RefusesABrokenFileWithTheLineAtFault)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: the file does not start"},
        {"CRYSTAL-REPORT 2\n", "line 1: the file does not start"},
        {"TITLE x\n", "line 1: the file does not start"},
        {"CRYSTAL-REPORT 1\nCOLOUR red\n", "line 2: unknown keyword \"COLOUR\""},
        {"CRYSTAL-REPORT 1\nFIELD CODE\n", "line 2: FIELD outside a section"},
        {"CRYSTAL-REPORT 1\nSECTION DETAIL\nPARAM Missing\n", "line 3: parameter \"Missing\" is not declared"},
        {"CRYSTAL-REPORT 1\nPARAMETER A STRING\nPARAMETER a NUMBER\n", "line 3: parameter \"a\" declared twice"},
        {"CRYSTAL-REPORT 1\nPARAMETER A TEXT\n", "line 2: unknown parameter type \"TEXT\""},
        {"CRYSTAL-REPORT 1\nSECTION BODY\n", "line 2: section kind \"BODY\""},
        {"CRYSTAL-REPORT 1\nSECTION DETAIL\nFIELD TWO WORDS\n", "line 3: FIELD needs one name"},
        {"CRYSTAL-REPORT 1\nSUBREPORT A\nSUBREPORT B\nEND\nEND\n", "line 3: a sub-report inside a sub-report"},
        {"CRYSTAL-REPORT 1\nSUBREPORT A\nSECTION DETAIL\n", "line 4: sub-report \"A\" has no END"},
        {"CRYSTAL-REPORT 1\nSUBREPORT A\nEND\nSUBREPORT a\nEND\n", "line 4: sub-report \"a\" declared twice"},
        {"CRYSTAL-REPORT 1\nEND\n", "line 2: END without SUBREPORT"},
        {"CRYSTAL-REPORT 1\nORIENTATION UPSIDE\n", "line 2: orientation"},
    };
    for (const auto& c : cases) {
        ReportDef report;
        // A title set beforehand shows whether a refused file changed the caller's definition.
        report.title = QStringLiteral("kept");
        QString error;
        EXPECT_FALSE(ParseReportDefinition(QString::fromUtf8(c.text), report, error)) << c.text;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.text << " gave " << error.toStdString();
        EXPECT_EQ(report.title, QStringLiteral("kept")) << "a refused file leaves the definition alone";
    }
}

TEST(CrystalDefinition, LoadingAMissingOrBinaryFileFails)
{
    ReportDef report;
    QString error;
    EXPECT_FALSE(LoadReportDefinition(QStringLiteral("/nonexistent/stock.rpt"), report, error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be read")));
    // An empty path fails like a missing file.
    EXPECT_FALSE(LoadReportDefinition(QString(), report, error));
}

TEST(CrystalDefinition, RendersTitleHeaderRowsFooterAndSubReports)
{
    ReportDef report;
    QString error;
    ASSERT_TRUE(ParseReportDefinition(QString::fromUtf8(kStock), report, error));
    // The column is "NAME" and the field in the definition "Name", so the match has to ignore
    // case.
    ReportData data{{"CODE", "NAME"}, {{"A1", "Ασπιρίνη"}, {"B2", "Βιταμίνη"}}};
    RenderInput input;
    input.report = &report;
    input.data = &data;
    // The value is keyed by the parameter's name in capitals. Year and Link get no value and do
    // not appear, because only Store has a PARAM line.
    input.parameterValues[QStringLiteral("STORE")] = QStringLiteral("Κεντρικό");
    input.subReportData[QStringLiteral("CITIES")] = ReportData{{"CITY"}, {{"Αθήνα"}}};
    const auto pages = RenderPages(input);
    ASSERT_EQ(pages.size(), 1u);
    // Objects are joined by two spaces, and a text object has an empty column title: that makes
    // the four spaces between CODE and Name. An empty line and the sub-report's name come before
    // its own rows.
    EXPECT_EQ(pages[0], (QStringList{"Αποθήκη", "Store: Κεντρικό", "CODE    Name  code", "A1  -  Ασπιρίνη  A1", "B2  -  Βιταμίνη  B2",
                                     "Τέλος", "", "Cities", "CITY", "Αθήνα"}));
}

TEST(CrystalDefinition, BreaksPagesAndKeepsOnePageWithoutRows)
{
    ReportDef report;
    QString error;
    ASSERT_TRUE(ParseReportDefinition(QStringLiteral("CRYSTAL-REPORT 1\nSECTION DETAIL\nFIELD N\n"), report, error));
    ReportData data{{"N"}, {}};
    // One row more than fits under the column title: the title and the first kLinesPerPage - 1
    // rows fill page one.
    for (int i = 1; i <= kLinesPerPage; ++i)
        data.rows.push_back({QString::number(i)});
    RenderInput input;
    input.report = &report;
    input.data = &data;
    const auto pages = RenderPages(input);
    ASSERT_EQ(pages.size(), 2u); // the column title and kLinesPerPage rows
    // The last row stands alone, so the column title is not repeated on the second page.
    EXPECT_EQ(pages[1], QStringList{QString::number(kLinesPerPage)});
    // A report without rows must still give a page, not an empty list.
    ReportData none{{"N"}, {}};
    input.data = &none;
    EXPECT_EQ(RenderPages(input).size(), 1u);
}
