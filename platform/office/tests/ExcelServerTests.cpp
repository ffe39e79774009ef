// Our Excel server beyond what the writers test: cell names and areas, number formats in the
// file, query tables filled through ADO, printing through the spooler, and members that
// refuse bad values.
#include "platform/com/Dispatch.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/office/ExcelServer.h"
#include "platform/office/ExcelWorkbook.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/tests/ExcelTestSupport.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/AdoTestDb.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tv::office::ExcelArea;

using tv::test::ErrorOf;
using tv::test::NewExcel;

} // namespace

TEST(ExcelWorkbook, CellNamesAndAreas)
{
    struct Case {
        const char* text;
        bool ok;
        ExcelArea area;
    };
    const Case cases[] = {{"A1", true, {1, 1, 1, 1}},           {"$B$7", true, {7, 2, 7, 2}},
                          {"C3:A1", true, {1, 1, 3, 3}},        {"AA10:AB12", true, {10, 27, 12, 28}},
                          {"B:D", true, {1, 2, 1048576, 4}},    {"XFD1", true, {1, 16384, 1, 16384}},
                          {"XFE1", false, {}},                  {"A0", false, {}},
                          {"1A", false, {}},                    {"A1:B2:C3", false, {}},
                          {"", false, {}},                      {"A-1", false, {}}};
    for (const Case& c : cases) {
        ExcelArea area;
        ASSERT_EQ(tv::office::ParseArea(QString::fromUtf8(c.text), area), c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(area.firstRow == c.area.firstRow && area.firstColumn == c.area.firstColumn && area.lastRow == c.area.lastRow &&
                        area.lastColumn == c.area.lastColumn)
                << c.text;
        }
    }
    EXPECT_EQ(tv::office::ColumnLetters(28), QStringLiteral("AB"));
    EXPECT_EQ(tv::office::ColumnLetters(16384), QStringLiteral("XFD"));
}

// A workbook saved over an old file replaces it whole: a step of the replace that fails leaves
// the old file as it was and nothing beside it, in both of the saved forms.
TEST(ExcelWorkbook, SavingKeepsTheOldFileUntilTheNewOneIsWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    tv::office::ExcelWorkbook book;
    book.sheets.push_back(std::make_shared<tv::office::ExcelSheet>(QStringLiteral("Φύλλο1")));
    book.sheets.front()->Cell(1, 1).value = _variant_t("νέο");
    const QByteArray old("the old workbook");
    const auto readBack = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const std::function<bool(QString&)> saves[] = {
        [&](QString& error) { return book.SaveXlsx(path, error); },
        [&](QString& error) { return book.SaveCsv(path, *book.sheets.front(), error); },
    };
    for (const auto& save : saves) {
        for (const tv::AtomicWriteStep failing : {tv::AtomicWriteStep::Create, tv::AtomicWriteStep::Write, tv::AtomicWriteStep::Rename}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
            f.close();
            tv::SetAtomicWriteFaultHook([failing](tv::AtomicWriteStep step, const QString&) -> DWORD { return step == failing ? ERROR_DISK_FULL : 0; });
            QString error;
            EXPECT_FALSE(save(error)) << static_cast<int>(failing);
            tv::SetAtomicWriteFaultHook(nullptr);
            EXPECT_TRUE(error.contains(QStringLiteral("book.xlsx"))) << error.toStdString();
            EXPECT_EQ(old, readBack()) << static_cast<int>(failing);
            EXPECT_EQ(QStringList{QStringLiteral("book.xlsx")}, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden));
        }
        QString error;
        EXPECT_TRUE(save(error)) << error.toStdString();
        const QByteArray saved = readBack();
        EXPECT_TRUE(saved.startsWith("PK") || saved == tv::Encode(tv::CodePage::Ansi, QStringLiteral("νέο")) + "\r\n") << saved.constData();
    }
}

TEST(ExcelServer, MembersRefuseBadValuesAndAQuitExcelIsGone)
{
    NewExcel xl;
    COleDispatchDriver a1 = xl.Range("A1");
    EXPECT_EQ(ErrorOf([&] { a1.SetProperty(QStringLiteral("HorizontalAlignment"), _variant_t(3L)); }), E_FAIL);
    EXPECT_EQ(ErrorOf([&] { a1.SetProperty(QStringLiteral("ColumnWidth"), _variant_t(300.0)); }), E_FAIL);
    EXPECT_EQ(ErrorOf([&] { xl.sheet.GetObject(QStringLiteral("Range"), {_variant_t("A0")}); }), E_FAIL);
    EXPECT_EQ(ErrorOf([&] { xl.sheet.SetProperty(QStringLiteral("Name"), _variant_t("a/b")); }), E_FAIL);
    // A text beginning with "=" is a formula, as Excel reads it: Formula gives its text and
    // Value its result.
    a1.SetProperty(QStringLiteral("Value"), _variant_t("=B1+1"));
    EXPECT_EQ(a1.GetProperty(QStringLiteral("Formula")).BstrText(), QStringLiteral("=B1+1"));
    EXPECT_EQ(a1.GetProperty(QStringLiteral("Value")), _variant_t(1.0));

    xl.app.Call(QStringLiteral("Quit"));
    EXPECT_EQ(ErrorOf([&] { a1.GetProperty(QStringLiteral("Value")); }), RPC_E_DISCONNECTED);
}

TEST(ExcelServer, NumberFormatsReachTheFileInItsOwnForm)
{
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    NewExcel xl;
    const std::pair<const char*, const char*> formats[] = {
        {"#.##0,00", "#,##0.00"}, {"###0", "###0"}, {"@", "@"}, {"0,0\" τεμ.\"", "0.0&quot; τεμ.&quot;"}};
    int row = 1;
    for (const auto& [local, file] : formats) {
        COleDispatchDriver cell = xl.Range(QStringLiteral("A%1").arg(row++).toUtf8().constData());
        cell.SetProperty(QStringLiteral("NumberFormat"), _variant_t(local));
        cell.SetProperty(QStringLiteral("Value"), _variant_t(1234.5));
    }
    xl.book.Call(QStringLiteral("SaveAs"), {_variant_t("C:\\f.xlsx")});
    QByteArray styles;
    QString error;
    ASSERT_TRUE(tv::office::ReadPackagePart(tv::NativePath(QStringLiteral("C:\\f.xlsx")), QStringLiteral("xl/styles.xml"), styles, error));
    for (const auto& [local, file] : formats) {
        if (QByteArray(file) == "@")
            continue;
        EXPECT_TRUE(styles.contains(QByteArray("formatCode=\"") + file + "\"")) << local << "\n" << styles.constData();
    }
}

TEST(ExcelServer, PrintOutSendsTheSheetToThePrinter)
{
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    tv::print::TestPrinter laser;
    laser.name = "HP LaserJet";
    laser.outputFile = drives.Root() + "/laser.pdf";
    tv::print::InstallPrinters({laser}, "HP LaserJet");
    NewExcel xl;
    xl.Range("A1").SetProperty(QStringLiteral("Value"), _variant_t("Ασπιρίνη"));
    EXPECT_EQ(ErrorOf([&] { xl.sheet.Invoke(QStringLiteral("PrintOut"), DISPATCH_METHOD, {vtMissing, vtMissing, _variant_t(1L), vtMissing, _variant_t("Κανένας")}); }),
              E_FAIL);
    EXPECT_EQ(ErrorOf([&] { xl.sheet.Invoke(QStringLiteral("PrintOut"), DISPATCH_METHOD, {vtMissing, vtMissing, _variant_t(1L)}); }), S_OK);
    EXPECT_GT(QFile(laser.outputFile).size(), 0);
    tv::print::UseSystemPrinters();
}

class ExcelQueryTable : public tv::test::AdoBackendTest {};

TEST_P(ExcelQueryTable, FillsTheSheetFromSqlAndNamesAnUnknownProvider)
{
    Exec(QStringLiteral("CREATE TABLE ITEMS (CODE varchar(5), PRICE float)"));
    Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('Α1', 12.5)"));
    Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('Β2', 3)"));
    NewExcel xl;
    xl.Range("B3").SetProperty(QStringLiteral("Formula"), _variant_t("=1+1"));   // replaced by the rows
    COleDispatchDriver tables(xl.sheet.GetObject(QStringLiteral("QueryTables")));
    const _variant_t destination(xl.Range("B2").m_lpDispatch);
    COleDispatchDriver table(tables.GetObject(QStringLiteral("Add"), {_variant_t(QStringLiteral("OLEDB;") + ConnectionString()), destination,
                                                                       _variant_t("SELECT CODE, PRICE FROM ITEMS ORDER BY CODE")}));
    table.Call(QStringLiteral("Refresh"), {vtMissing});
    EXPECT_EQ(xl.Range("B2").GetProperty(QStringLiteral("Value")).BstrText().toUpper(), QStringLiteral("CODE"));
    EXPECT_EQ(xl.Range("B3").GetProperty(QStringLiteral("Value")).BstrText(), QStringLiteral("Α1"));
    EXPECT_DOUBLE_EQ(static_cast<double>(xl.Range("C3").GetProperty(QStringLiteral("Value"))), 12.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(xl.Range("C4").GetProperty(QStringLiteral("Value"))), 3.0);

    COleDispatchDriver bad(tables.GetObject(QStringLiteral("Add"), {_variant_t("OLEDB;Provider=Nowhere.1;Data Source=x"), destination,
                                                                     _variant_t("SELECT 1")}));
    EXPECT_EQ(ErrorOf([&] { bad.Call(QStringLiteral("Refresh")); }), E_FAIL);
}

TV_INSTANTIATE_BACKENDS(ExcelQueryTable);
