// Workbook names and contents.
#include "platform/office/WorkbookFiles.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using tv::office::FileContent;

TEST(WorkbookFiles, EndingsThatTakeSpreadsheetOutput)
{
    const struct {
        const char* name;
        bool workbook;
        bool spreadsheet;
    } cases[] = {{"C:\\Out\\prices.XLS", true, true},     {"C:\\Out\\prices.xlsx", true, true},
                 {"prices.XlSx", true, true},              {"C:\\Out\\prices.csv", false, true},
                 {"C:\\Out\\prices.txt", false, false},    {"C:\\Out.xls\\prices", false, false},
                 {"/home/u/out.xlsx/prices", false, false}, {"C:\\Out\\pricesxls", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(tv::office::HasWorkbookExtension(QString::fromUtf8(c.name)), c.workbook) << c.name;
        EXPECT_EQ(tv::office::HasSpreadsheetExtension(QString::fromUtf8(c.name)), c.spreadsheet) << c.name;
    }
}

TEST(WorkbookFiles, ContentTellsWhatAFileIs)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        FileContent content;
    } cases[] = {{"book.txt", QByteArray("PK\x03\x04", 4) + "rest", FileContent::OfficeOpenXml},
                 {"old.xlsx", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(8, '\0'), FileContent::BinaryXls},
                 {"short.xls", QByteArray("\xD0\xCF\x11", 3), FileContent::Text},
                 {"text.xls", "CODE;NAME\r\n", FileContent::Text},
                 {"empty.xls", QByteArray(), FileContent::Text}};
    for (const auto& c : cases) {
        QFile file(dir.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(tv::office::ContentOf(file.fileName()), c.content) << c.name;
    }
    EXPECT_EQ(tv::office::ContentOf(dir.filePath(QStringLiteral("none.xlsx"))), FileContent::Missing);
    EXPECT_EQ(tv::office::ContentOf(QString()), FileContent::Missing);
}
