// Formula cells of our Excel server: Range.Value gives a formula's result and Range.Formula its
// text; results follow the cells they read; the .xlsx keeps each result beside its formula for
// readers that do not recalculate (python3-openpyxl); comma-separated output writes every cell
// as the workbook shows it (read back with iconv), through the number formats shown last.
#include "platform/office/ExcelWorkbook.h"
#include "platform/office/NumberFormat.h"
#include "platform/office/WorkbookFormula.h"
#include "platform/office/tests/ExcelTestSupport.h"
#include "platform/win32/Locale.h"
#include "platform/win32/OleDateTime.h"
#include "platform/win32/Path.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using tv::test::NewExcel;

// A cell value as a short text: numbers as they are, texts in quotes, TRUE/FALSE, Excel's error
// names, and "" for an empty value.
QString Shown(const _variant_t& v)
{
    switch (v.vt) {
    case VT_R8: return QString::number(v.dblVal, 'g', 15);
    case VT_BSTR: return u'\'' + v.BstrText() + u'\'';
    case VT_BOOL: return v.boolVal ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case VT_ERROR:
        switch (static_cast<unsigned>(v.scode)) {
        case 0x800A07D7u: return QStringLiteral("#DIV/0!");
        case 0x800A07DFu: return QStringLiteral("#VALUE!");
        case 0x800A07E7u: return QStringLiteral("#REF!");
        case 0x800A07F4u: return QStringLiteral("#NUM!");
        default: return QStringLiteral("error %1").arg(static_cast<unsigned>(v.scode), 0, 16);
        }
    case VT_EMPTY: return QString();
    default: return QStringLiteral("type %1").arg(v.vt);
    }
}

void Put(const COleDispatchDriver& range, const QString& property, const _variant_t& value)
{
    range.SetProperty(property, value);
}

QString ValueOf(const NewExcel& xl, const QString& cell)
{
    return Shown(xl.Range(cell).GetProperty(QStringLiteral("Value")));
}

struct FormulaCase {
    const char* formula;
    const char* value;   // as Shown writes it
};

// B2 1234.5, B3 0.5, B4 a text, B5 empty; Φύλλο2!A1 10 and A2 =A1*2.
const FormulaCase kFormulas[] = {
    {"=SUM(B2:B3)", "1235"},
    {"=B2+B3*2", "1235.5"},
    {"=(B2+B3)*2", "2470"},
    {"=10-4-3", "3"},
    {"=10/4*2", "5"},
    {"=-B3^2", "0.25"},                 // the sign binds before the power
    {"=2^3^2", "64"},                   // powers from the left
    {"=$B$2-B$3", "1234"},
    {"=B5+1", "1"},                     // an empty cell counts 0
    {"=50%*B2", "617.25"},
    {"=\"Σύνολο \"&B3", "'Σύνολο 0,5'"},  // a number joins a text as a Greek Excel shows it
    {"=B3<B2", "TRUE"},
    {"=B2<>1234.5", "FALSE"},
    {"=B4=\"ΑΣΠΙΡΊΝΗ\"", "TRUE"},       // texts compare without regard to case
    {"=AVERAGE(B2:B5)", "617.5"},       // texts and empty cells of a range do not count
    {"=MIN(B2:B5,7)", "0.5"},
    {"=MAX(B2:B3)", "1234.5"},
    {"=COUNT(B2:B5)", "2"},
    {"=COUNT(B2:B5,\"3\",TRUE,\"x\")", "4"},
    {"=ROUND(2.675,2)", "2.68"},        // as Excel rounds, on the decimal digits
    {"=ROUND(-1234.5,0)", "-1235"},
    {"=ROUND(1234.5,-2)", "1200"},
    {"=IF(B3>1,\"μεγάλο\",\"μικρό\")", "'μικρό'"},
    {"=IF(B5,1)", "FALSE"},
    {"=IF(B3>1,B2/0,B3)", "0.5"},       // the branch not taken is not computed
    {"=SUM(Φύλλο2!A1:A2)", "30"},
    {"='Φύλλο2'!A2+1", "21"},
    {"=B2/0", "#DIV/0!"},
    {"=B2/B5", "#DIV/0!"},
    {"=B4*2", "#VALUE!"},
    {"=SUM(B2,\"x\")", "#VALUE!"},
    {"=AVERAGE(B5:B6)", "#DIV/0!"},
    {"=B2/0+B4*2", "#DIV/0!"},          // the first error met
    {"=SUM(C2:C3)", "#VALUE!"},         // errors of the cells a range holds pass on (C3 is =B4*2 below)
    {"=Κανένα!A1", "#REF!"},
    {"=10^400", "#NUM!"},
    {"=SUM(IF(B3<1,B2,5):B3)", "1235"}, // a span of what IF returns
    {"=SUM(IF(B3>1,B2,5):B3)", "#VALUE!"}, // a span of a value
    {"=SUM(B2:B3:Κανένα!A1)", "#REF!"},
    // kept, without a value
    {"=VLOOKUP(1,B2:B3,1)", ""},
    {"=SUM(B2:B3", ""},
    {"=B2+", ""},
    {"=ΟΝΟΜΑ", ""},
    {"=B2:B3", ""},
    {"=SUM(B2:5)", ""},                 // a span of what is no reference
    {"=SUM((B2+1):B3)", ""},
    {"=SUM(B2:Φύλλο2!A2)", ""},          // a span over two sheets
    {"=D2+1", ""},                      // it reads a cell without a value
};

TEST(ExcelFormulas, CellsHoldTheResultsOfTheirFormulas)
{
    const tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
    NewExcel xl;
    Put(xl.Range(QStringLiteral("B2")), QStringLiteral("Value"), _variant_t(1234.5));
    Put(xl.Range(QStringLiteral("B3")), QStringLiteral("Value"), _variant_t(0.5));
    Put(xl.Range(QStringLiteral("B4")), QStringLiteral("Value"), _variant_t("ασπιρίνη"));
    Put(xl.Range(QStringLiteral("C2")), QStringLiteral("Formula"), _variant_t("=B2"));
    Put(xl.Range(QStringLiteral("C3")), QStringLiteral("Formula"), _variant_t("=B4*2"));
    Put(xl.Range(QStringLiteral("D2")), QStringLiteral("Formula"), _variant_t("=HLOOKUP(1,B2:B3,1)"));
    const COleDispatchDriver second = xl.Sheet(2);
    Put(NewExcel::Range(second, QStringLiteral("A1")), QStringLiteral("Value"), _variant_t(10.0));
    Put(NewExcel::Range(second, QStringLiteral("A2")), QStringLiteral("Formula"), _variant_t("=A1*2"));

    int row = 1;
    for (const FormulaCase& c : kFormulas) {
        const QString cell = QStringLiteral("F%1").arg(row++);
        Put(xl.Range(cell), QStringLiteral("Formula"), _variant_t(c.formula));
        EXPECT_EQ(ValueOf(xl, cell).toStdString(), c.value) << c.formula;
        EXPECT_EQ(xl.Range(cell).GetProperty(QStringLiteral("Formula")).BstrText().toStdString(), c.formula);
    }

    // A result follows the cells it reads, through other formulas and other sheets.
    Put(xl.Range(QStringLiteral("G1")), QStringLiteral("Formula"), _variant_t("=F1*2+Φύλλο2!A2"));
    EXPECT_EQ(ValueOf(xl, QStringLiteral("G1")), QStringLiteral("2490"));
    Put(xl.Range(QStringLiteral("B3")), QStringLiteral("Value"), _variant_t(1.5));
    Put(NewExcel::Range(second, QStringLiteral("A1")), QStringLiteral("Value"), _variant_t(1.0));
    EXPECT_EQ(ValueOf(xl, QStringLiteral("F1")), QStringLiteral("1236"));
    EXPECT_EQ(ValueOf(xl, QStringLiteral("G1")), QStringLiteral("2474"));
    // A value written over a formula replaces it.
    Put(xl.Range(QStringLiteral("F1")), QStringLiteral("Value"), _variant_t(1.0));
    EXPECT_EQ(ValueOf(xl, QStringLiteral("G1")), QStringLiteral("4"));
}

TEST(ExcelFormulas, CircularReferencesAndLongChainsEndWithAValue)
{
    NewExcel xl;
    // A circle gives 0 in each of its cells, as Excel without iteration; a cell that only reads
    // the circle goes on with that 0.
    const std::pair<const char*, const char*> cells[] = {
        {"A1", "=B1+1"}, {"B1", "=A1+1"}, {"C1", "=A1+5"}, {"D1", "=D1"}, {"E1", "=SUM(E1:E3)"}, {"E2", "=IF(E1>0,1,2)"}};
    for (const auto& [cell, formula] : cells)
        Put(xl.Range(QString::fromLatin1(cell)), QStringLiteral("Formula"), _variant_t(formula));
    for (const auto& [cell, value] : {std::pair{"A1", "0"}, {"B1", "0"}, {"C1", "5"}, {"D1", "0"}, {"E1", "0"}, {"E2", "0"}})
        EXPECT_EQ(ValueOf(xl, QString::fromLatin1(cell)).toStdString(), value) << cell;

    // Each cell reads the one below: twenty thousand formulas deep.
    constexpr int kRows = 20000;
    const COleDispatchDriver third = xl.Sheet(3);
    for (int r = 1; r <= kRows; ++r)
        Put(NewExcel::Range(third, QStringLiteral("A%1").arg(r)), QStringLiteral("Formula"), _variant_t(QStringLiteral("=A%1+1").arg(r + 1)));
    EXPECT_EQ(Shown(NewExcel::Range(third, QStringLiteral("A1")).GetProperty(QStringLiteral("Value"))), QString::number(kRows));
}

// Signs, parentheses and spans of what IF returns nest to a limit: a formula nested deeper is
// kept without a value.
TEST(ExcelFormulas, FormulasNestedPastTheLimitHaveNoValue)
{
    NewExcel xl;
    Put(xl.Range(QStringLiteral("B1")), QStringLiteral("Value"), _variant_t(2.0));
    const auto signs = [](int n) { return u'=' + QString(n, u'-') + QStringLiteral("B1"); };
    const auto parentheses = [](int n) { return u'=' + QString(n, u'(') + QStringLiteral("B1") + QString(n, u')'); };
    const auto spans = [](int n) { return QStringLiteral("=SUM(") + QStringLiteral("IF(1=1,B1):").repeated(n) + QStringLiteral("B1)"); };
    const struct {
        QString formula;
        const char* value;
    } cases[] = {
        {signs(10), "2"}, {signs(1000), ""}, {parentheses(10), "2"}, {parentheses(1000), ""}, {spans(10), "2"}, {spans(200), ""},
    };
    for (const auto& c : cases) {
        Put(xl.Range(QStringLiteral("A1")), QStringLiteral("Formula"), _variant_t(c.formula));
        EXPECT_EQ(ValueOf(xl, QStringLiteral("A1")).toStdString(), c.value) << c.formula.left(40).toStdString();
    }
}

// Columns of totals as long as a sheet gets: running totals (each row adds its number to the
// total above), totals and counts of the rows below each cell (each formula reads a range that
// holds the formulas below it), read back cell by cell.
TEST(ExcelFormulas, LongColumnsOfTotalsGiveEveryCellItsValue)
{
    using tv::office::ExcelSheet;
    constexpr int kRows = 100000;
    tv::office::ExcelWorkbook book;
    const auto sheet = std::make_shared<ExcelSheet>(QStringLiteral("Σύνολα"));
    book.sheets.push_back(sheet);
    const auto formula = [&](int row, int column, const QString& text) { sheet->Cell(row, column).formula = text; };
    for (int r = 1; r <= kRows; ++r) {
        sheet->Cell(r, 1).value = _variant_t(1.0);
        formula(r, 2, r == 1 ? QStringLiteral("=A1") : QStringLiteral("=B%1+A%2").arg(r - 1).arg(r));
        formula(r, 3, QStringLiteral("=SUM(A%1:A$%2)").arg(r).arg(kRows));
        if (r < kRows)
            formula(r, 4, QStringLiteral("=COUNT(D%1:D$%2)+1").arg(r + 1).arg(kRows));
        else
            sheet->Cell(r, 4).value = _variant_t(1.0);
        formula(r, 5, QStringLiteral("=SUM(C%1:D%2)").arg(r).arg(kRows));
    }
    const auto number = [&](int row, int column) { return static_cast<double>(book.Value(*sheet, row, column)); };
    int wrong = 0;
    for (int r = 1; r <= kRows; ++r) {
        const double below = kRows - r + 1;
        wrong += number(r, 2) != r || number(r, 3) != below || number(r, 4) != (r < kRows ? below : 1.0);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(number(kRows, 5), 2.0);
    EXPECT_EQ(number(1, 5), (kRows + 1.0) * kRows);   // C and D both hold n..1

    // A change reaches every total that reads it.
    sheet->Cell(kRows / 2, 1).value = _variant_t(3.0);
    EXPECT_EQ(number(kRows, 2), kRows + 2.0);
    EXPECT_EQ(number(1, 3), kRows + 2.0);
    EXPECT_EQ(number(kRows / 2 + 1, 3), kRows / 2.0);
}

// Results are kept between reads and follow every change: a cell's value or formula, a sheet
// renamed, added or removed.
TEST(ExcelFormulas, KeptResultsFollowEveryChangeOfTheWorkbook)
{
    using tv::office::ExcelSheet;
    tv::office::ExcelWorkbook book;
    const auto first = std::make_shared<ExcelSheet>(QStringLiteral("Πρώτο"));
    auto second = std::make_shared<ExcelSheet>(QStringLiteral("Δεύτερο"));
    book.sheets = {first, second};
    first->Cell(1, 1).formula = QStringLiteral("=SUM(Δεύτερο!A1:A3)*2");
    first->Cell(2, 1).formula = QStringLiteral("=A1+B1");
    second->Cell(1, 1).value = _variant_t(5.0);
    const auto shown = [&](int row) { return Shown(book.Value(*first, row, 1)).toStdString(); };
    EXPECT_EQ(shown(2), "10");

    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { second->Cell(3, 1).value = _variant_t(2.5); }, "15"},
        {[&] { first->Cell(1, 2).formula = QStringLiteral("=1/0"); }, "#DIV/0!"},
        {[&] { first->Cell(1, 2).formula.clear(); }, "15"},
        {[&] { second->SetName(QStringLiteral("Άλλο")); }, "#REF!"},
        {[&] { book.sheets.push_back(std::make_shared<ExcelSheet>(QStringLiteral("Δεύτερο"))); }, "0"},
        {[&] { book.sheets.back()->Cell(2, 1).value = _variant_t(4.0); }, "8"},
        {[&] { book.sheets.pop_back(); }, "#REF!"},
        {[&] {
             second = std::make_shared<ExcelSheet>(QStringLiteral("Δεύτερο"));
             book.sheets[1] = second;
         },
         "0"},
    };
    for (size_t step = 0; step < std::size(steps); ++step) {
        steps[step].first();
        EXPECT_EQ(shown(2), steps[step].second) << "step " << step;
    }
    // A copy of the workbook works out its own results.
    tv::office::ExcelWorkbook copy = book;
    copy.sheets[1] = std::make_shared<ExcelSheet>(QStringLiteral("Δεύτερο"));
    copy.sheets[1]->Cell(1, 1).value = _variant_t(1.0);
    EXPECT_EQ(Shown(copy.Value(*first, 2, 1)).toStdString(), "2");
    EXPECT_EQ(shown(2), "0");
}

// A formula written over a range moves with each of its cells, as Excel fills it.
TEST(ExcelFormulas, AFormulaWrittenOverARangeMovesWithEachCell)
{
    const struct {
        const char* formula;
        int rows, columns;
        const char* moved;
    } cases[] = {
        {"=SUM(B2:B3)", 0, 1, "=SUM(C2:C3)"},
        {"=A$1+$A1+$A$1+a1", 2, 3, "=D$1+$A3+$A$1+D3"},
        {"='Φύλλο 2'!B2*Φύλλο2!A1:B2", 1, 1, "='Φύλλο 2'!C3*Φύλλο2!B2:C3"},
        {"=ROUND(A1,2)&\"A1 \"\"B2\"\"\"", 1, 0, "=ROUND(A2,2)&\"A1 \"\"B2\"\"\""},
        {"=IF(B1>1.5E+3,TRUE,SUM (B1))", 1, 0, "=IF(B2>1.5E+3,TRUE,SUM (B2))"},
        {"=SUM(A:B)", 5, 1, "=SUM(B:C)"},
        {"=A2-1", -2, 0, "=#REF!-1"},
        {"=SUM(A1:B2)", 0, -1, "=SUM(#REF!)"},
        {"=Φύλλο2!A1", -1, 0, "=Φύλλο2!#REF!"},
        {"=XFD1048576", 0, 1, "=#REF!"},
        {"=SUM(B2:B3)", 0, 0, "=SUM(B2:B3)"},
        {"κείμενο A1", 1, 1, "κείμενο A1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::office::MovedFormula(QString::fromUtf8(c.formula), c.rows, c.columns).toStdString(), c.moved) << c.formula;

    NewExcel xl;
    for (const auto& [cell, value] : {std::pair{"B2", 1234.0}, {"B3", 2.0}, {"C2", 10.0}, {"C3", 20.0}})
        Put(xl.Range(QString::fromLatin1(cell)), QStringLiteral("Value"), _variant_t(value));
    Put(xl.Range(QStringLiteral("B5:C6")), QStringLiteral("Formula"), _variant_t("=SUM(B2:B3)+$B$2"));
    Put(xl.Range(QStringLiteral("XFC1:XFD1")), QStringLiteral("Formula"), _variant_t("=XFD2"));
    const struct {
        const char* cell;
        const char* formula;
        const char* value;
    } cells[] = {
        {"B5", "=SUM(B2:B3)+$B$2", "2470"}, {"C5", "=SUM(C2:C3)+$B$2", "1264"}, {"C6", "=SUM(C3:C4)+$B$2", "1254"},
        {"XFC1", "=XFD2", "0"},             {"XFD1", "=#REF!", "#REF!"},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(xl.Range(QString::fromLatin1(c.cell)).GetProperty(QStringLiteral("Formula")).BstrText().toStdString(), c.formula);
        EXPECT_EQ(ValueOf(xl, QString::fromLatin1(c.cell)).toStdString(), c.value) << c.cell;
    }
}

TEST(ExcelFormulas, TheWorkbookFileKeepsEachResultBesideItsFormula)
{
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    NewExcel xl;
    Put(xl.Range(QStringLiteral("B2")), QStringLiteral("Value"), _variant_t(1234.5));
    Put(xl.Range(QStringLiteral("B3")), QStringLiteral("Value"), _variant_t(0.5));
    Put(xl.Range(QStringLiteral("B5")), QStringLiteral("Value"), _variant_t("x"));
    const std::pair<const char*, const char*> formulas[] = {
        {"B4", "=SUM(B2:B3)"},   {"C1", "=IF(B3<1,\"μικρό\",\"μεγάλο\")"}, {"C2", "=B2/0"},         {"C3", "=B2>B3"},
        {"C4", "=VLOOKUP(1,B2:B3,1)"}, {"C5", "=B2<B3"},                   {"C6", "=B5*2"},         {"C7", "=SUM(C5:C6)"}};
    for (const auto& [cell, formula] : formulas)
        Put(xl.Range(QString::fromLatin1(cell)), QStringLiteral("Formula"), _variant_t(formula));
    xl.book.Call(QStringLiteral("SaveAs"), {_variant_t("C:\\Out\\sums.xlsx")});

    QJsonObject book;
    ASSERT_TRUE(tv::test::ReadWithOpenpyxl(tv::NativePath(QStringLiteral("C:\\Out\\sums.xlsx")), book));
    const QJsonObject sheet = book.value(QStringLiteral("Φύλλο1")).toObject();
    // Each result as its own kind of cell: numbers, texts, booleans and errors.
    const struct {
        const char* cell;
        QJsonValue value;
        const char* type;
    } results[] = {
        {"B4", 1235.0, "n"},        {"C1", QStringLiteral("μικρό"), "s"},    {"C2", QStringLiteral("#DIV/0!"), "e"},
        {"C3", true, "b"},          {"C5", false, "b"},                       {"C6", QStringLiteral("#VALUE!"), "e"},
        {"C7", QStringLiteral("#VALUE!"), "e"},
    };
    for (const auto& r : results) {
        const QJsonObject cell = sheet.value(QLatin1String(r.cell)).toObject();
        EXPECT_EQ(cell.value(QStringLiteral("value")), r.value) << r.cell << " " << cell.value(QStringLiteral("value")).toVariant().toString().toStdString();
        EXPECT_EQ(cell.value(QStringLiteral("type")).toString().toStdString(), r.type) << r.cell;
    }
    // A formula outside what the workbook computes is kept, without a value.
    const QJsonValue unknown = sheet.value(QStringLiteral("C4")).toObject().value(QStringLiteral("value"));
    EXPECT_TRUE(unknown.isNull() || unknown.toString().isEmpty()) << unknown.toVariant().toString().toStdString();
    for (const auto& [cell, formula] : formulas)
        EXPECT_EQ(sheet.value(QLatin1String(cell)).toObject().value(QStringLiteral("formula")).toString(), QString::fromUtf8(formula)) << cell;
}

TEST(ExcelFormulas, CommaSeparatedTextWritesEachCellAsTheWorkbookShowsIt)
{
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    NewExcel xl;
    // Number formats as the system writes them, in a Greek Excel's form.
    const struct {
        const char* cell;
        _variant_t value;
        const char* format;
    } cells[] = {
        {"A1", _variant_t(46477.0, VT_DATE), nullptr},          // 31/03/2027
        {"B1", _variant_t(1234.5), "#.##0,00"},
        {"C1", _variant_t("=B1*2"), "#.##0,00"},
        {"D1", _variant_t(-1234.5), "#.##0,00"},
        {"E1", _variant_t(0.125), "0,0%"},
        {"F1", _variant_t(1234.5), nullptr},
        {"G1", _variant_t("Αθήνα, Κέντρο"), nullptr},
        {"H1", _variant_t("=B1/0"), nullptr},
        {"I1", _variant_t("=VLOOKUP(1,B1:B2,1)"), nullptr},
        {"J1", _variant_t("=ΚΩΔ-1"), "@"},                     // a text cell keeps a leading "=" as text
        {"K1", _variant_t(1234.5), "###0"},
        {"L1", _variant_t(7.0), "0\" τεμ.\""},
        {"M1", _variant_t(46477.5), "dd/mm/yyyy hh:mm"},
    };
    for (const auto& c : cells) {
        const COleDispatchDriver range = xl.Range(QString::fromLatin1(c.cell));
        if (c.format)
            Put(range, QStringLiteral("NumberFormat"), _variant_t(c.format));
        Put(range, QStringLiteral("Value"), c.value);
    }
    EXPECT_EQ(ValueOf(xl, QStringLiteral("J1")), QStringLiteral("'=ΚΩΔ-1'"));
    xl.book.Call(QStringLiteral("SaveAs"), {_variant_t("C:\\shown.csv"), _variant_t(6L)});
    QString text;
    ASSERT_TRUE(tv::test::ReadWithIconv(tv::NativePath(QStringLiteral("C:\\shown.csv")), text));
    EXPECT_EQ(text.toStdString(), "31/03/2027,\"1,234.50\",\"2,469.00\",\"-1,234.50\",12.5%,1234.5,\"Αθήνα, Κέντρο\",#DIV/0!,,=ΚΩΔ-1,1235,7 τεμ.,"
                                  "31/03/2027 12:00\r\n");
}

// The text of a value under a number format, in the form Excel's CSV uses (US English) and in
// a Greek Excel's.
TEST(ExcelNumberFormat, ValuesShowAsTheirFormatSays)
{
    const struct {
        _variant_t value;
        const char* format;
        const char* us;
        const char* greek;
    } cases[] = {
        {_variant_t(1234.5), "", "1234.5", "1234,5"},
        {_variant_t(-0.1 - 0.2), "General", "-0.3", "-0,3"},
        {_variant_t(1e20), "", "1E+20", "1E+20"},
        {_variant_t(1234.5), "#,##0.00", "1,234.50", "1.234,50"},
        {_variant_t(-1234567.891), "#,##0.00", "-1,234,567.89", "-1.234.567,89"},
        {_variant_t(2.675), "0.00", "2.68", "2,68"},
        {_variant_t(-0.001), "0.00", "0.00", "0,00"},
        {_variant_t(0.5), "#,##0", "1", "1"},
        {_variant_t(0.25), "#.##", ".25", ",25"},
        {_variant_t(5.0), "#.##", "5.", "5,"},
        {_variant_t(1.5), "0.0#", "1.5", "1,5"},
        {_variant_t(0.0), "#,###", "", ""},
        {_variant_t(12.0), "0,000", "0,012", "0.012"},
        {_variant_t(12345.0), "000-000", "012-345", "012-345"},
        {_variant_t(1234567.0), "#,##0,", "1,235", "1.235"},
        {_variant_t(0.125), "0.0%", "12.5%", "12,5%"},
        {_variant_t(1234.5), "0.00E+00", "1.23E+03", "1,23E+03"},
        {_variant_t(0.000123), "0.0E+0", "1.2E-4", "1,2E-4"},
        {_variant_t(-1234.0), "#,##0;(#,##0)", "(1,234)", "(1.234)"},
        {_variant_t(0.0), "0.00;-0.00;\"μηδέν\"", "μηδέν", "μηδέν"},
        {_variant_t(3.0), "[Red]0.0_);(0.0)", "3.0 ", "3,0 "},
        {_variant_t(7.0), "0 \"τεμ.\"", "7 τεμ.", "7 τεμ."},
        {_variant_t(1234.5), "@", "1234.5", "1234,5"},
        {_variant_t("Κ1"), "\"Κωδ. \"@", "Κωδ. Κ1", "Κωδ. Κ1"},
        {_variant_t("Κ1"), "0.00", "Κ1", "Κ1"},
        {_variant_t(46477.0, VT_DATE), "dd/mm/yyyy", "31/03/2027", "31/03/2027"},
        {_variant_t(46477.75), "d/m/yy h:mm AM/PM", "31/3/27 6:00 PM", "31/3/27 6:00 μμ"},
        {_variant_t(46477.0), "dddd d mmmm yyyy", "Wednesday 31 March 2027", "Τετάρτη 31 Μάρτιος 2027"},
        {_variant_t(46477.0), "ddd mmm", "Wed Mar", "Τετ Μαρ"},
        {_variant_t(0.5 + 61.0 / 86400), "hh:mm:ss", "12:01:01", "12:01:01"},
        {_variant_t(-1.0), "dd/mm/yyyy", "########", "########"},
        {_variant_t(true), "0.00", "TRUE", "TRUE"},
        {tv::office::ErrorValue(tv::office::CellError::Div0), "0.00", "#DIV/0!", "#DIV/0!"},
        {_variant_t(), "0.00", "", ""},
    };
    for (const auto& c : cases) {
        const QString format = QString::fromUtf8(c.format);
        EXPECT_EQ(tv::office::ShowValue(c.value, format, tv::EnglishUsWindowsProfile()).toStdString(), c.us) << c.format;
        EXPECT_EQ(tv::office::ShowValue(c.value, format, tv::GreekWindowsProfile()).toStdString(), c.greek) << c.format;
    }
    // The local form the system writes is the invariant form with the separators exchanged.
    EXPECT_EQ(tv::office::InvariantNumberFormat(QStringLiteral("#.##0,00\\.\"a,b\"")), QStringLiteral("#,##0.00\\.\"a,b\""));
    EXPECT_EQ(tv::office::RoundDecimal(1.005, 2), 1.01);
    EXPECT_EQ(tv::office::RoundDecimal(-2.5, 0), -3.0);
    EXPECT_EQ(tv::office::RoundDecimal(0.0004, 3), 0.0);
    EXPECT_EQ(tv::office::RoundDecimal(999.96, 1), 1000.0);
}


namespace edges {

using tv::office::ExcelSheet;
using tv::office::ExcelWorkbook;

// The cells the formulas below read: A1 empty, B1 5, C1 "x", D1 =1=1 (TRUE), E1 the text "7",
// F1 3 and F2 4, G1 =F1*2 (6); each formula goes in column A from row 3 on.
ExcelWorkbook EdgeBook(const std::vector<const char*>& formulas)
{
    ExcelWorkbook book;
    const auto sheet = std::make_shared<ExcelSheet>(QStringLiteral("Φύλλο1"));
    book.sheets.push_back(sheet);
    sheet->Cell(1, 2).value = _variant_t(5.0);
    sheet->Cell(1, 3).value = _variant_t("x");
    sheet->Cell(1, 4).formula = QStringLiteral("=1=1");
    sheet->Cell(1, 5).value = _variant_t("7");
    sheet->Cell(1, 6).value = _variant_t(3.0);
    sheet->Cell(2, 6).value = _variant_t(4.0);
    sheet->Cell(1, 7).formula = QStringLiteral("=F1*2");
    int row = 3;
    for (const char* formula : formulas)
        sheet->Cell(row++, 1).formula = QString::fromUtf8(formula);
    return book;
}

// The result of the formula in row `row` as a General cell shows it in `profile`, worked out
// with that profile as the user's locale.
QString ShownResult(const ExcelWorkbook& book, int row, const tv::LocaleProfile& profile)
{
    const tv::ScopedUserLocale locale(profile);
    tv::office::FormulaResults results(book);
    return tv::office::ShowValue(results.Value(*book.sheets.front(), row, 1), QString(), profile);
}

// The first field of a line of comma-separated text, without its quotes.
QString FirstField(const QString& line)
{
    if (!line.startsWith(u'"'))
        return line.section(u',', 0, 0);
    QString field;
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == u'"' && (i + 1 >= line.size() || line[i + 1] != u'"'))
            break;
        if (line[i] == u'"')
            ++i;
        field += line[i];
    }
    return field;
}

struct EdgeCase {
    const char* formula;
    const char* us;      // shown in English (United States); null: not asked in that locale
    const char* greek;   // shown in Greek
};

// Cases where LibreOffice computes as Excel does, with its conversion of texts to numbers set
// to the locale's own forms (as Excel reads a text).
const EdgeCase kComparedCases[] = {
    // A reference that IF returns stays a reference: the functions take only its numbers.
    {"=MIN(IF(1=1,A1),B1)", "5", "5"},
    {"=AVERAGE(IF(1=1,A1),B1)", "5", "5"},
    {"=COUNT(IF(1=1,A1))", "0", "0"},
    {"=MAX(IF(1=1,C1))", "0", "0"},
    {"=SUM(IF(1=1,C1))", "0", "0"},
    {"=SUM(IF(1=1,E1))", "0", "0"},                 // a number's text in a cell is no number to SUM
    {"=SUM(IF(1=1,IF(1=1,E1)),B1)", "5", "5"},
    {"=SUM(IF(1=0,1,F1:F2))", "7", "7"},            // a range through IF
    {"=COUNT(IF(1=1,A1),IF(1=0,1,B1))", "1", "1"},
    {"=COUNT(IF(1=1,C1,1))", "0", "0"},
    {"=ROUND(IF(1=1,E1),0)", "7", "7"},             // where one value is wanted, the cell's value
    {"=IF(1=1,B1)*2", "10", "10"},
    // A reference stays a reference through a unary plus, parentheses and the span ':' of two
    // references; a unary minus and % give values.
    {"=MIN(+A1,B1)", "5", "5"},
    {"=AVERAGE(+A1,B1)", "5", "5"},
    {"=COUNT(+A1)", "0", "0"},
    {"=SUM(+C1,B1)", "5", "5"},
    {"=SUM(+F1:F2)", "7", "7"},
    {"=COUNT(++A1)", "0", "0"},
    {"=COUNT((+A1))", "0", "0"},
    {"=SUM(+(F1:F2))", "7", "7"},
    {"=COUNT(+IF(1=1,A1))", "0", "0"},
    {"=SUM(F1:F1:F2)", "7", "7"},
    {"=SUM((F1):F2)", "7", "7"},
    {"=SUM(F1:(F2))", "7", "7"},
    {"=SUM(Φύλλο1!F1:Φύλλο1!F2)", "7", "7"},
    {"=SUM(IF(1=1,F1):F2)", "7", "7"},
    {"=SUM(IF(1=1,F1:F2):F1)", "7", "7"},
    {"=SUM(IF(1=1,F1):G1)", "9", "9"},               // a span over a formula's cell
    {"=COUNT(IF(1=1,A1):A1)", "0", "0"},
    {"=SUM(IF(1=1,#REF!):F2)", "#REF!", "#REF!"},
    {"=COUNT(-A1)", "1", "1"},
    {"=COUNT(A1%)", "1", "1"},
    {"=SUM(-C1,B1)", "#VALUE!", "#VALUE!"},
    // Texts compare in the linguistic order without regard to case: base letters first,
    // accents breaking ties, equal when they differ in case or letter form alone.
    {"=(\"Ήλιος\">\"Βήτα\")*1", "1", "1"},
    {"=(\"Ζήτα\">\"Ήλιος\")*1", "0", "0"},
    {"=(\"Άννα\"<\"Βήτα\")*1", "1", "1"},
    {"=(\"ωμέγα\">\"Ψ\")*1", "1", "1"},
    {"=(\"αλφα\"<\"άλφα\")*1", "1", "1"},
    {"=(\"άλφα\"<\"αλφβ\")*1", "1", "1"},
    {"=(\"άλφα\"=\"ΆΛΦΑ\")*1", "1", "1"},
    {"=(\"ω\">=\"ώ\")*1", "0", "0"},
    {"=(\"ϊ\">\"ι\")*1", "1", "1"},
    {"=(\"ΐ\">\"ϊ\")*1", "1", "1"},
    {"=(\"ς\"=\"σ\")*1", "1", "1"},
    {"=(\"é\"<\"f\")*1", "1", "1"},
    {"=(\"e\"<\"é\")*1", "1", "1"},
    {"=(\"é\"<>\"e\")*1", "1", "1"},
    {"=(\"É\"=\"é\")*1", "1", "1"},
    {"=(\"côte\"<=\"coté\")*1", "0", "0"},
    {"=(\"ß\"=\"ss\")*1", "0", "0"},
    {"=(\"ß\">\"ss\")*1", "1", "1"},
    {"=(\"ß\"<\"st\")*1", "1", "1"},
    {"=(\"a-b\"<\"ab\")*1", "1", "1"},
    {"=(\"10\"<\"9\")*1", "1", "1"},
    {"=(C1>=\"X\")*1", "1", "1"},
    {"=(C1<>\"X\")*1", "0", "0"},
    // Latin before Greek (LibreOffice's Greek locale puts Greek first).
    {"=(\"z\"<\"α\")*1", "1", nullptr},
    {"=(\"Ω\"<\"a\")*1", "0", nullptr},
    // An addition or subtraction that is the formula's last operation and is zero but for the
    // binary error of its operands gives 0.
    {"=0.1+0.2-0.3", "0", "0"},
    {"=1-0.9-0.1", "0", "0"},
    {"=0.3-0.1-0.2", "0", "0"},
    {"=-0.45+0.43+0.02", "0", "0"},
    {"=100000.1-100000", "0.100000000005821", "0,100000000005821"},
    // Texts met by arithmetic, read as a text typed into a cell.
    {"=\"inf\"+1", "#VALUE!", "#VALUE!"},
    {"=\"nan\"+1", "#VALUE!", "#VALUE!"},
    {"=\"Infinity\"+1", "#VALUE!", "#VALUE!"},
    {"=\"0x10\"+1", "#VALUE!", "#VALUE!"},
    {"=\"8+1\"+0", "#VALUE!", "#VALUE!"},
    {"=\"\"+1", "#VALUE!", "#VALUE!"},
    {"=\" \"+1", "#VALUE!", "#VALUE!"},
    {"=\"--5\"+0", "#VALUE!", "#VALUE!"},
    {"=\"1e\"+0", "#VALUE!", "#VALUE!"},
    {"=\" 7 \"+0", "7", "7"},
    {"=\"+5\"+0", "5", "5"},
    {"=\"50%\"+0", "0.5", "0,5"},
    {"=\"-50%\"+0", "-0.5", "-0,5"},
    {"=\"50 %\"+0", "0.5", "0,5"},
    {"=\"(100)\"+0", "-100", "-100"},
    {"=\"1 1/2\"+0", "1.5", "1,5"},
    {"=\"0 1/2\"+0", "0.5", "0,5"},
    {"=\"12:00\"+0", "0.5", "0,5"},
    {"=\"25:00\"*24", "25", "25"},
    {"=\"2020-01-15\"+0", "43845", "43845"},
    // the locale's separators, currency, date order and names
    {"=\"1,000\"+0", "1000", "1"},
    {"=\"1,000.5\"+0", "1000.5", nullptr},
    {"=\"1.000\"+0", "1", "1000"},
    {"=\"1.000,5\"+0", "#VALUE!", "1000,5"},
    {"=\"12.345.678\"+0", nullptr, "12345678"},
    {"=\"1,00\"+0", "#VALUE!", "1"},
    {"=\"1,0000\"+0", "#VALUE!", nullptr},
    {"=\"1.00\"+0", "1", "#VALUE!"},
    {"=\"1.5\"+0", "1.5", "#VALUE!"},
    {"=\"1.2345\"+0", nullptr, "#VALUE!"},
    {"=\"1 000\"+0", "#VALUE!", "#VALUE!"},
    {"=\"1e3\"+0", "1000", "1000"},
    {"=\"1,5E3\"+0", "#VALUE!", "1500"},
    {"=\".5\"+0", "0.5", nullptr},
    {"=\"5.\"+0", "5", nullptr},
    {"=\"$1,000\"+0", "1000", "#VALUE!"},
    {"=\"($1,000)\"+0", "-1000", nullptr},
    {"=\"-$5\"+0", "-5", nullptr},
    {"=\"$-5\"+0", "-5", nullptr},
    {"=\"5 €\"+0", "#VALUE!", "5"},
    {"=\"€5\"+0", nullptr, "5"},
    {"=\"-5 €\"+0", nullptr, "-5"},
    {"=\"(1.000)\"+0", nullptr, "-1000"},
    {"=\"1/1/2020\"+0", "43831", "43831"},
    {"=\"1/2/2020\"+0", "43832", "43862"},
    {"=\"15/1/2020\"+0", "#VALUE!", "43845"},
    {"=\"1/15/2020\"+0", "43845", "#VALUE!"},
    {"=\"13/13/2020\"+0", "#VALUE!", "#VALUE!"},
    {"=\"3/4/5\"+0", "38415", "38445"},
    {"=\"12:30:15\"+0", "0.521006944444444", "0,521006944444444"},
    {"=\"1/1/2020 12:00\"+0", "43831.5", "43831,5"},
    {"=\"Jan 5, 2020\"+0", "43835", nullptr},
    {"=\"5-Jan-2020\"+0", "43835", nullptr},
    {"=\"5 Jan 2020\"+0", nullptr, "#VALUE!"},
    {"=\"5 Ιαν 2020\"+0", nullptr, "43835"},
    {"=\"5-Ιαν-2020\"+0", nullptr, "43835"},
    {"=\"12:00 PM\"+0", "0.5", nullptr},
    {"=\"3 PM\"+0", "0.625", nullptr},
    {"=\"12:00 μμ\"+0", nullptr, "0,5"},
    {"=\"3 μμ\"+0", nullptr, "0,625"},
};

TEST(ExcelFormulaEdges, ResultsAreThoseLibreOfficeComputes)
{
    std::vector<const char*> formulas;
    for (const EdgeCase& c : kComparedCases)
        formulas.push_back(c.formula);
    const ExcelWorkbook book = EdgeBook(formulas);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edges.xlsx"));
    QString error;
    ASSERT_TRUE(book.SaveXlsx(path, error)) << error.toStdString();

    std::map<QString, QStringList> rows;
    ASSERT_TRUE(tv::test::ConvertedByLibreOffice(
        path, {QStringLiteral("en-US"), QStringLiteral("el-GR")}, rows,
        QStringLiteral(R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Syntax"><prop oor:name="StringConversion" oor:op="fuse"><value>3</value></prop></item>
)")));
    const struct {
        const char* locale;
        tv::LocaleProfile profile;
        const char* EdgeCase::*expected;
    } locales[] = {{"en-US", tv::EnglishUsWindowsProfile(), &EdgeCase::us}, {"el-GR", tv::GreekWindowsProfile(), &EdgeCase::greek}};
    for (const auto& locale : locales) {
        const QStringList& lines = rows[QString::fromLatin1(locale.locale)];
        int row = 3;
        for (const EdgeCase& c : kComparedCases) {
            const char* expected = c.*locale.expected;
            const QString ours = ShownResult(book, row, locale.profile);
            const QString theirs = FirstField(lines.value(row - 1));
            ++row;
            if (!expected)
                continue;
            EXPECT_EQ(theirs.toStdString(), expected) << c.formula << " in " << locale.locale;
            EXPECT_EQ(ours.toStdString(), expected) << c.formula << " in " << locale.locale;
        }
    }
}

// Cases where LibreOffice parts from Excel, as Excel documents them.
TEST(ExcelFormulaEdges, ResultsFollowExcelWhereLibreOfficeDiffers)
{
    const EdgeCase cases[] = {
        // Only the formula's last operation is brought to 0; parentheses are an operation of
        // their own (LibreOffice brings every addition and subtraction to 0).
        {"=1*(0.5-0.4-0.1)", "-2.77555756156289E-17", "-2,77555756156289E-17"},
        {"=(0.5-0.4-0.1)", "-2.77555756156289E-17", "-2,77555756156289E-17"},
        {"=0=0.5-0.4-0.1", "FALSE", "FALSE"},
        // Logical values in references are no numbers to SUM and COUNT (LibreOffice takes TRUE as 1).
        {"=SUM(IF(1=1,D1))", "0", "0"},
        {"=COUNT(IF(1=1,D1),D1)", "0", "0"},
        // Beyond Excel's largest number a text is no number (LibreOffice reads the largest double).
        {"=\"1e400\"+0", "#VALUE!", "#VALUE!"},
        {"=\"TRUE\"+0", "#VALUE!", "#VALUE!"},
        // Excel's 1900 date system: the days before 1 March 1900 and its 29 February 1900
        // (LibreOffice counts them one day later).
        {"=\"1/1/1900\"+0", "1", "1"},
        {"=\"2/28/1900\"+0", "59", nullptr},
        {"=\"28/2/1900\"+0", nullptr, "59"},
        {"=\"29/2/1900\"+0", nullptr, "60"},
        {"=\"1900-03-01\"+0", "61", "61"},
        {"=\"31/12/1899\"+0", "#VALUE!", "#VALUE!"},
    };
    std::vector<const char*> formulas;
    for (const EdgeCase& c : cases)
        formulas.push_back(c.formula);
    const ExcelWorkbook book = EdgeBook(formulas);
    int row = 3;
    for (const EdgeCase& c : cases) {
        if (c.us)
            EXPECT_EQ(ShownResult(book, row, tv::EnglishUsWindowsProfile()).toStdString(), c.us) << c.formula;
        if (c.greek)
            EXPECT_EQ(ShownResult(book, row, tv::GreekWindowsProfile()).toStdString(), c.greek) << c.formula;
        ++row;
    }
}

// A date before 1 March 1900 keeps its day on every road: shown through a date format, read by
// a formula, saved as comma-separated text and in the workbook file (read back with
// python3-openpyxl, which counts serials as Excel's 1900 date system does).
TEST(ExcelFormulaEdges, DatesBeforeMarch1900KeepTheirDayOnEveryRoad)
{
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    NewExcel xl;
    const struct {
        const char* cell;
        int year, month, day;
        const char* serial;
        const char* iso;
    } dates[] = {
        {"A1", 1900, 1, 1, "1", "1900-01-01T00:00:00"},
        {"A2", 1900, 2, 28, "59", "1900-02-28T00:00:00"},
        {"A3", 1900, 3, 1, "61", "1900-03-01T00:00:00"},
    };
    for (const auto& d : dates) {
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(d.year);
        st.wMonth = static_cast<WORD>(d.month);
        st.wDay = static_cast<WORD>(d.day);
        DATE date = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &date));
        Put(xl.Range(QString::fromLatin1(d.cell)), QStringLiteral("Value"), _variant_t(date, VT_DATE));
        const QString row = QString::fromLatin1(d.cell).mid(1);
        Put(xl.Range(QStringLiteral("B") + row), QStringLiteral("NumberFormat"), _variant_t("0"));
        Put(xl.Range(QStringLiteral("B") + row), QStringLiteral("Formula"), _variant_t(QStringLiteral("=A") + row));
    }
    for (const auto& d : dates)
        EXPECT_EQ(ValueOf(xl, QStringLiteral("B") + QString::fromLatin1(d.cell).mid(1)).toStdString(), d.serial) << d.cell;
    xl.book.Call(QStringLiteral("SaveAs"), {_variant_t("C:\\Out\\early.xlsx")});
    xl.book.Call(QStringLiteral("SaveAs"), {_variant_t("C:\\Out\\early.csv"), _variant_t(6L)});
    QString text;
    ASSERT_TRUE(tv::test::ReadWithIconv(tv::NativePath(QStringLiteral("C:\\Out\\early.csv")), text));
    EXPECT_EQ(text.toStdString(), "01/01/1900,1\r\n28/02/1900,59\r\n01/03/1900,61\r\n");
    QJsonObject file;
    ASSERT_TRUE(tv::test::ReadWithOpenpyxl(tv::NativePath(QStringLiteral("C:\\Out\\early.xlsx")), file));
    const QJsonObject sheet = file.value(QStringLiteral("Φύλλο1")).toObject();
    for (const auto& d : dates)
        EXPECT_EQ(sheet.value(QLatin1String(d.cell)).toObject().value(QStringLiteral("value")).toString().toStdString(), d.iso) << d.cell;
}

} // namespace edges

} // namespace
