// The workbook reader: a named range as the Excel driver serves it, whole sheets, and files that
// are not workbooks or are damaged.
#include "platform/office/ExcelWorkbook.h"
#include "platform/office/XlsxReader.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

namespace {

QString Fixture(const char* name) { return QDir(qEnvironmentVariable("TV_TEST_DATA")).filePath(QString::fromLatin1(name)); }

TEST(XlsxReader, NamedRangeWithTitleRowAndSheetCells)
{
    tv::office::WorkbookRange range;
    QString error;
    ASSERT_TRUE(tv::office::ReadNamedRange(Fixture("import.xlsx"), QStringLiteral("import"), range, error)) << error.toStdString();
    EXPECT_EQ(QStringList({"CODE", "NAME", "BAL"}), range.columns);
    ASSERT_EQ(3u, range.rows.size());
    EXPECT_EQ(QStringList({"  K1 ", "Παπαδόπουλος & Σια", "12.5"}), range.rows[0]);
    EXPECT_EQ(QStringList({"K2", "Αλεξίου", "1234.75"}), range.rows[1]);
    EXPECT_EQ(QStringList({"K3", "", "3"}), range.rows[2]);

    std::vector<QStringList> rows;
    ASSERT_TRUE(tv::office::ReadSheetCells(Fixture("import.xlsx"), 0, rows, error));
    ASSERT_EQ(7u, rows.size());
    EXPECT_EQ(QStringList({"Notes", "", "", ""}), rows[0]);
    EXPECT_EQ(QStringLiteral("outside"), rows[6][1]);
}

TEST(XlsxReader, CellReferencesStayWithinExcelsSheet)
{
    struct Case {
        const char* name;
        bool ok;
        int row, column;
    };
    const Case cases[] = {{"A1", true, 1, 1},        {"$xfd$1048576", true, 1048576, 16384},
                          {"XFE1", false, 0, 0},     {"A1048577", false, 0, 0},
                          {"ZZZ9999999", false, 0, 0}, {"A0", false, 0, 0},
                          {"A+1", false, 0, 0},      {"1", false, 0, 0}};
    for (const Case& c : cases) {
        int row = 0, column = 0;
        EXPECT_EQ(c.ok, tv::office::ParseCellName(QString::fromLatin1(c.name), row, column)) << c.name;
        if (c.ok) {
            EXPECT_EQ(std::make_pair(c.row, c.column), std::make_pair(row, column)) << c.name;
        }
    }
    // A cell or a range beyond the sheet is an error, not a grid.
    for (const char* file : {"beyond-cell.xlsx", "beyond-range.xlsx"}) {
        tv::office::WorkbookRange range;
        QString error;
        EXPECT_FALSE(tv::office::ReadNamedRange(Fixture(file), QStringLiteral("IMPORT"), range, error)) << file;
        EXPECT_FALSE(error.isEmpty()) << file;
    }
}

TEST(XlsxReader, SheetsStaySparseAndRangesEndAtTheirLastCell)
{
    // One cell at XFD1048576: the sheet is that one cell, a grid of it is refused, and the
    // workbook model loads it where it stands.
    tv::office::SheetCells cells;
    QString error;
    ASSERT_TRUE(tv::office::ReadSheet(Fixture("xfd-cell.xlsx"), 0, cells, error)) << error.toStdString();
    EXPECT_EQ((tv::office::SheetCells{{{1048575, 16383}, QStringLiteral("far")}}), cells);
    std::vector<QStringList> rows;
    EXPECT_FALSE(tv::office::ReadSheetCells(Fixture("xfd-cell.xlsx"), 0, rows, error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    tv::office::ExcelWorkbook book;
    ASSERT_TRUE(tv::office::ExcelWorkbook::LoadXlsx(Fixture("xfd-cell.xlsx"), book, error)) << error.toStdString();
    ASSERT_EQ(1u, book.sheets.size());
    EXPECT_EQ(1u, book.sheets[0]->Cells().size());
    EXPECT_EQ(1048576, book.sheets[0]->LastRow());
    EXPECT_EQ(16384, book.sheets[0]->LastColumn());
    // Its range A1:C3 holds no cell.
    tv::office::WorkbookRange range;
    ASSERT_TRUE(tv::office::ReadNamedRange(Fixture("xfd-cell.xlsx"), QStringLiteral("IMPORT"), range, error));
    EXPECT_TRUE(range.columns.isEmpty());
    EXPECT_TRUE(range.rows.empty());

    // The whole-sheet range A1:XFD1048576 over four cells ends at C3; each row at its last cell.
    ASSERT_TRUE(tv::office::ReadNamedRange(Fixture("whole-sheet.xlsx"), QStringLiteral("IMPORT"), range, error)) << error.toStdString();
    EXPECT_EQ(QStringList({"CODE", "NAME", ""}), range.columns);
    const std::vector<QStringList> expected{{"K1"}, {"", "", "x"}};
    EXPECT_EQ(expected, range.rows);
}

// A small workbook whose range IMPORT is the whole sheet while each of its 6,000 rows holds one
// cell in the last column: the range would lay out about a hundred million cells, so it is
// refused by name before any is made; the sheet itself is read as its 6,000 cells.
TEST(XlsxReader, ARangeOfFarCellsIsRefusedNotLaidOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.xlsx"));
    constexpr int kRows = 6000;
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(book, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Φύλλο1");
    for (lxw_row_t r = 0; r < kRows; ++r)
        worksheet_write_string(sheet, r, tv::office::kMaxSheetColumns - 1, "x", nullptr);
    workbook_define_name(book, "IMPORT", "=Φύλλο1!$A$1:$XFD$1048576");
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    ASSERT_LT(QFileInfo(path).size(), 64 * 1024);

    tv::office::WorkbookRange range;
    QString error;
    EXPECT_FALSE(tv::office::ReadNamedRange(path, QStringLiteral("IMPORT"), range, error));
    EXPECT_TRUE(error.contains(QStringLiteral("IMPORT")) && error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_TRUE(range.columns.isEmpty() && range.rows.empty());

    tv::office::SheetCells cells;
    ASSERT_TRUE(tv::office::ReadSheet(path, 0, cells, error)) << error.toStdString();
    EXPECT_EQ(cells.size(), static_cast<size_t>(kRows));
}

TEST(XlsxReader, DamagedOrForeignFilesAreErrors)
{
    QTemporaryDir dir;
    QFile source(Fixture("import.xlsx"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray workbook = source.readAll();
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // a zip with one entry that is not a workbook
    const QByteArray lonelyZip = QByteArray::fromHex(
        "504b03040a0000000000000000000000000000000000000000000100000061504b01021e030a00000000000000000000000000000000"
        "00000000010000000000000000000000a4810000000061504b0506000000000100010024000000190000000000");
    const struct {
        const char* file;
        QByteArray bytes;
        const char* range;
        const char* error;
    } cases[] = {
        {"text.xls", "CODE;NAME\r\nK1;x\r\n", "IMPORT", "is not an Excel workbook"},
        {"cut.xlsx", workbook.left(workbook.size() / 2), "IMPORT", ""},
        {"empty.xlsx", QByteArray(), "IMPORT", "is not an Excel workbook"},
        {"lonely.xlsx", lonelyZip, "IMPORT", "has no part"},
        {"good.xlsx", workbook, "OTHER", "has no range named OTHER"},
    };
    for (const auto& c : cases) {
        tv::office::WorkbookRange range;
        range.columns << "stale";
        QString error;
        EXPECT_FALSE(tv::office::ReadNamedRange(write(c.file, c.bytes), QString::fromLatin1(c.range), range, error)) << c.file;
        EXPECT_FALSE(error.isEmpty()) << c.file;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << c.file << ": " << error.toStdString();
        EXPECT_TRUE(range.columns.isEmpty() && range.rows.empty()) << c.file;
    }
    std::vector<QStringList> rows;
    QString error;
    EXPECT_FALSE(tv::office::ReadSheetCells(write("good.xlsx", workbook), 3, rows, error));
    EXPECT_TRUE(error.contains(QStringLiteral("no sheet number 4")));
}

// A workbook opened again keeps its numbers as numbers and its texts as texts, also texts that
// a number reader would take for an infinity or a non-number ("inf", "nan", "1e400").
TEST(XlsxReader, LoadedWorkbookKeepsTextsThatLookLikeEndlessNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xlsx"));
    lxw_workbook* file = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(file, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(file, nullptr);
    const char* texts[] = {"inf", "nan", "Infinity", "-INF", "1e400"};
    lxw_row_t row = 0;
    for (const char* text : texts)
        worksheet_write_string(sheet, row++, 0, text, nullptr);
    worksheet_write_number(sheet, row, 0, 12.5, nullptr);
    ASSERT_EQ(workbook_close(file), LXW_NO_ERROR);

    tv::office::ExcelWorkbook book;
    QString error;
    ASSERT_TRUE(tv::office::ExcelWorkbook::LoadXlsx(path, book, error)) << error.toStdString();
    ASSERT_EQ(1u, book.sheets.size());
    int at = 1;
    for (const char* text : texts) {
        const tv::office::ExcelCell* cell = book.sheets[0]->Find(at++, 1);
        ASSERT_NE(cell, nullptr) << text;
        EXPECT_EQ(cell->value.vt, VT_BSTR) << text;
        EXPECT_EQ(cell->value.BstrText().toStdString(), text);
    }
    const tv::office::ExcelCell* number = book.sheets[0]->Find(at, 1);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->value.vt, VT_R8);
    EXPECT_EQ(number->value.dblVal, 12.5);
}

} // namespace
