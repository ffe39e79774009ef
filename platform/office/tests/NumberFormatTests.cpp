// Number formats against an independent renderer: each case is written to a workbook through
// libxlsxwriter, LibreOffice's spreadsheet saves the workbook as CSV with its cells as shown, and
// every text it shows must be the one ShowValue makes of the same value and format.
#include "ExcelTestSupport.h"

#include "platform/office/NumberFormat.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

namespace {

struct Case {
    double number;
    const char* text;     // a text cell instead of the number when set
    const char* format;   // invariant form, as the file holds it
    const char* shown;    // in English (United States)
    bool names;           // month or day names, AM/PM or a locale tag: compared in English only
};

// Greek names differ between LibreOffice (genitive month names, capital designators) and a
// Greek Windows; every other case is compared in both locales.
const Case kCases[] = {
    {1234.5, nullptr, "0.00", "1234.50", false},
    {1234.5, nullptr, "#,##0.00", "1,234.50", false},
    {-1234.567, nullptr, "#,##0.00", "-1,234.57", false},
    {0.125, nullptr, "0.0%", "12.5%", false},
    {1234.5, nullptr, "0.00E+00", "1.23E+03", false},
    {0.000123, nullptr, "0.0E+0", "1.2E-4", false},
    {-1234, nullptr, "#,##0;(#,##0)", "(1,234)", false},
    {0, nullptr, "0.00;-0.00;\"zero\"", "zero", false},
    {3, nullptr, "[Red]0.0_);(0.0)", "3.0 ", false},
    {-3, nullptr, "[Red]0.0_);[Blue](0.0)", "(3.0)", false},
    {7, nullptr, "0 \"pcs\"", "7 pcs", false},
    {1234567, nullptr, "#,##0,", "1,235", false},
    {1234567, nullptr, "#,##0.0,,\"M\"", "1.2M", false},
    {12345, nullptr, "000-000", "012-345", false},
    {1234.5, nullptr, "[$$-409]#,##0.00", "$1,234.50", false},
    {1234.5, nullptr, "General", "1234.5", false},
    {1234.5, nullptr, "0.00[foo]", "1234.5", false},
    {0, nullptr, "#,###", "", false},
    // conditions
    {500, nullptr, "[>=1000]#,##0,\"K\";0", "500", false},
    {1500, nullptr, "[>=1000]#,##0,\"K\";0", "2K", false},
    {-500, nullptr, "[>=1000]#,##0,\"K\";0", "500", false},
    {50, nullptr, "[Red][<=100]0;[Blue][>100]0.0", "50", false},
    {150, nullptr, "[Red][<=100]0;[Blue][>100]0.0", "150.0", false},
    {-50, nullptr, "[Red][<=100]0;[Blue][>100]0.0", "-50", false},
    {2500000, nullptr, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "2.5M", false},
    {2500, nullptr, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "2.5K", false},
    {-25, nullptr, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "25", false},
    {-5, nullptr, "[>=0]0;0", "5", false},
    {-5, nullptr, "[<0]\"neg \"0;0", "neg 5", false},
    // engineering notation: the exponent a multiple of the digit places before the point
    {22543, nullptr, "##0.0E+0", "22.5E+3", false},
    {0.09738, nullptr, "##0.0E+0", "97.4E-3", false},
    {-1278.0856, nullptr, "##0.0E+0", "-1.3E+3", false},
    {12345678, nullptr, "##0.0E+00", "12.3E+06", false},
    {123.456, nullptr, "##0.0E+0", "123.5E+0", false},
    {1e-10, nullptr, "##0.0E+0", "100.0E-12", false},
    {999.96, nullptr, "##0.0E+0", "1.0E+3", false},
    {0, nullptr, "##0.0E+0", "0.0E+0", false},
    {0.001, nullptr, "##0E+0", "1E-3", false},
    {22543, nullptr, "00.0E+0", "02.3E+4", false},
    {-1278.0856, nullptr, "#0.0E+0", "-12.8E+2", false},
    {0.001, nullptr, "#00.0E+0", "01.0E-3", false},
    {12345678, nullptr, "###0.00E+0", "1234.57E+4", false},
    {22543, nullptr, ".0E+0", ".2E+5", false},
    {0.09738, nullptr, ".0E+0", ".1E+0", false},
    // fractions
    {1.5, nullptr, "# ?/?", "1 1/2", false},
    {0.25, nullptr, "?/?", "1/4", false},
    {1.5, nullptr, "?/?", "3/2", false},
    {0.99, nullptr, "?/?", "1/1", false},
    {0, nullptr, "?/?", "0/1", false},
    {2.3125, nullptr, "# ?\?/?\?", "2  5/16", false},
    {3.14159, nullptr, "# ?\?/?\?", "3 14/99", false},
    {0.333333, nullptr, "# ?\?\?/?\?\?", "   1/3  ", false},
    {1.375, nullptr, "# ?/8", "1 3/8", false},
    {0.3, nullptr, "# ?/8", " 2/8", false},
    {1.99, nullptr, "# ?/8", "2   ", false},
    {2, nullptr, "# ?/?", "2    ", false},
    {0, nullptr, "# ?/?", "0    ", false},
    {0.5, nullptr, "# ?/?", " 1/2", false},
    {0.5, nullptr, "0 ?/?", "0 1/2", false},
    {-1.5, nullptr, "# ?/?", "-1 1/2", false},
    {1.25, nullptr, "0 ?/100", "1 25/100", false},
    {1234.5, nullptr, "#,##0 ?/?", "1,234 1/2", false},
    {1.5, nullptr, "# ?/? \"kg\"", "1 1/2 kg", false},
    // elapsed times and fractions of a second
    {1.5, nullptr, "[h]:mm:ss", "36:00:00", false},
    {1.25, nullptr, "[h]:mm", "30:00", false},
    {0.0625, nullptr, "[mm]:ss", "90:00", false},
    {0.01, nullptr, "[s]", "864", false},
    {2.75, nullptr, "[hh]", "66", false},
    {1 + 1.26 / 86400, nullptr, "[h]:mm:ss.0", "24:00:01.3", false},
    {0.5 + 61.26 / 86400, nullptr, "hh:mm:ss.00", "12:01:01.26", false},
    {0.5 + 61.26 / 86400, nullptr, "mm:ss.0", "01:01.3", false},
    {0.5 + 61.26 / 86400, nullptr, "mm:ss.000", "01:01.260", false},
    {0.5 + 61.26 / 86400, nullptr, "h:mm:ss", "12:01:01", false},
    {0, nullptr, "hh:mm", "00:00", false},
    // dates, with literal text among their codes
    {46477, nullptr, "dd/mm/yyyy", "31/03/2027", false},
    {46477.5, nullptr, "dd/mm/yyyy hh:mm", "31/03/2027 12:00", false},
    {46477.75, nullptr, "yyyy-mm-dd hh:mm", "2027-03-31 18:00", false},
    {46477, nullptr, "yyyy\\-mm\\-dd", "2027-03-31", false},
    {46477, nullptr, "dd.mm.yyyy", "31.03.2027", false},
    {46477, nullptr, "dddd, mmmm d, yyyy", "Wednesday, March 31, 2027", true},
    {46477, nullptr, "d mmm yy", "31 Mar 27", true},
    {46477, nullptr, "mmmmm", "M", true},
    {46477, nullptr, "ddd dd \"of\" mmm", "Wed 31 of Mar", true},
    {46477, nullptr, "[$-409]mmmm d, yyyy", "March 31, 2027", true},
    {46477.75, nullptr, "h:mm AM/PM", "6:00 PM", true},
    // texts
    {0, "abc", "0.00;-0.00;0;\"Text: \"@", "Text: abc", false},
    {0, "abc", "@", "abc", false},
};

_variant_t ValueOf(const Case& c) { return c.text ? _variant_t(c.text) : _variant_t(c.number); }

TEST(NumberFormat, ShowsWhatLibreOfficeShows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formats.xlsx"));
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_row_t row = 0;
    for (const Case& c : kCases) {
        lxw_format* format = workbook_add_format(book);
        format_set_num_format(format, c.format);
        if (c.text)
            worksheet_write_string(sheet, row++, 0, c.text, format);
        else
            worksheet_write_number(sheet, row++, 0, c.number, format);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    std::map<QString, QStringList> rows;
    ASSERT_TRUE(tv::test::ConvertedByLibreOffice(path, {QStringLiteral("en-US"), QStringLiteral("el-GR")}, rows));
    // Each row holds one field, quoted when it has a comma or a quote.
    for (auto& [locale, lines] : rows)
        for (QString& field : lines)
            if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
                field = field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    const QStringList& english = rows[QStringLiteral("en-US")];
    const QStringList& greek = rows[QStringLiteral("el-GR")];
    qsizetype at = 0;
    for (const Case& c : kCases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(english.value(at).toStdString(), c.shown) << c.format;
        EXPECT_EQ(tv::office::ShowValue(ValueOf(c), format, tv::EnglishUsWindowsProfile()).toStdString(), english.value(at).toStdString())
            << c.format;
        if (!c.names) {
            EXPECT_EQ(tv::office::ShowValue(ValueOf(c), format, tv::GreekWindowsProfile()).toStdString(), greek.value(at).toStdString())
                << c.format;
        }
        ++at;
    }
}

// Serials before 1 March 1900 as Excel's 1900 date system counts them: 1 is 1 January 1900, 60
// the 29 February 1900 it counts though the day never was, 0 is January 0, and the days of the
// week run on from the serials (WEEKDAY(1) is Sunday). LibreOffice counts them a day earlier, so
// these cases follow Excel's documentation. A date value (an OLE date) shows its own day.
TEST(NumberFormat, SerialsBeforeMarch1900FollowExcels1900DateSystem)
{
    const struct {
        _variant_t value;
        const char* format;
        const char* shown;
    } cases[] = {
        {_variant_t(1.0), "dd/mm/yyyy", "01/01/1900"},
        {_variant_t(31.0), "dd/mm/yyyy", "31/01/1900"},
        {_variant_t(59.0), "dd/mm/yyyy", "28/02/1900"},
        {_variant_t(60.0), "dd/mm/yyyy", "29/02/1900"},
        {_variant_t(61.0), "dd/mm/yyyy", "01/03/1900"},
        {_variant_t(0.0), "dd/mm/yyyy", "00/01/1900"},
        {_variant_t(0.75), "dd/mm/yyyy hh:mm", "00/01/1900 18:00"},
        {_variant_t(1.5), "d \"days\" hh:mm", "1 days 12:00"},
        {_variant_t(0.5), "d \"days\" hh:mm", "0 days 12:00"},
        {_variant_t(45.25), "d \"days\" hh:mm", "14 days 06:00"},
        {_variant_t(1.0), "dddd d mmmm yyyy", "Sunday 1 January 1900"},
        {_variant_t(60.0), "ddd d mmm yyyy", "Wed 29 Feb 1900"},
        {_variant_t(61.0), "ddd d mmm yyyy", "Thu 1 Mar 1900"},
        {_variant_t(2.0, VT_DATE), "dd/mm/yyyy", "01/01/1900"},    // OLE 2 is 1 January 1900, serial 1
        {_variant_t(60.0, VT_DATE), "dd/mm/yyyy", "28/02/1900"},
        {_variant_t(61.0, VT_DATE), "dd/mm/yyyy", "01/03/1900"},
        {_variant_t(2.0, VT_DATE), "0", "1"},
        {_variant_t(-1.0, VT_DATE), "dd/mm/yyyy", "########"},   // before the 1900 system
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::office::ShowValue(c.value, QString::fromUtf8(c.format), tv::EnglishUsWindowsProfile()).toStdString(), c.shown)
            << c.format << " " << static_cast<double>(c.value);
}

// Codes the renderer does not take, which LibreOffice reads its own way: the value shows as
// General rather than as part of a text.
TEST(NumberFormat, CodesNotUnderstoodShowTheValueAsGeneral)
{
    const struct {
        double value;
        const char* format;
        const char* us;
        const char* greek;
    } cases[] = {
        {1234.5, "0.00 \"kg", "1234.5", "1234,5"},            // an unclosed quote
        {1234.5, "0.00[Red", "1234.5", "1234,5"},              // an unclosed bracket
        {46477, "dd/mm/yyyy 00", "46477", "46477"},            // digits in a date, not after its seconds
        {46477, "hh:mm:ss.0000", "46477", "46477"},            // more than thousandths of a second
        {-2.5, "0;0;0;@;0", "-2.5", "-2,5"},                   // a fifth section
        {1e20, "?/?", "1E+20", "1E+20"},                       // a fraction past 15 digits
    };
    for (const auto& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(tv::office::ShowValue(_variant_t(c.value), format, tv::EnglishUsWindowsProfile()).toStdString(), c.us) << c.format;
        EXPECT_EQ(tv::office::ShowValue(_variant_t(c.value), format, tv::GreekWindowsProfile()).toStdString(), c.greek) << c.format;
    }
}

} // namespace
