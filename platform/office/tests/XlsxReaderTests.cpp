// The workbook reader: a named range as the Excel driver serves it, whole sheets, and files that
// are not workbooks or are damaged.
#include "platform/office/XlsxReader.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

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

} // namespace
