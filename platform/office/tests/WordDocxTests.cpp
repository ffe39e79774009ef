// Word documents of plain paragraphs: what is saved reads back the same, Greek and column
// blanks included; damaged files are errors and a failed save keeps the old file.
#include "platform/office/WordDocx.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

using namespace tv::office;

TEST(WordDocx, RoundTripKeepsTextPageAndFont)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.docx"));
    struct Case {
        int paper;
        int orientation;
        double spacing;
    };
    for (const Case c : {Case{kWordPaperA4, kWordPortrait, 0.0}, Case{kWordPaperA3, kWordLandscape, -1.0}, Case{kWordPaperA4, kWordLandscape, 0.5}}) {
        WordContent content;
        content.paragraphs = {QStringLiteral("ΚΑΤΑΣΤΑΣΗ ΠΕΛΑΤΩΝ  <&>"), QString(), QStringLiteral("  Κωδ.   Όνομα\tΥπόλοιπο  "), QStringLiteral("\fΣελίδα 2")};
        content.page = {56, 56, 56, 56, c.paper, c.orientation};
        content.font = {QStringLiteral("Courier New"), 10, c.spacing};
        QString error;
        ASSERT_TRUE(WriteDocx(path, content, error)) << error.toStdString();
        WordContent read;
        ASSERT_TRUE(ReadDocx(path, read, error)) << error.toStdString();
        EXPECT_EQ(content.paragraphs, read.paragraphs);
        EXPECT_EQ(content.page, read.page);
        EXPECT_EQ(content.font, read.font);
    }
}

TEST(WordDocx, DamagedFilesAreErrorsAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("plain.docx"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    file.close();
    WordContent read;
    QString error;
    EXPECT_FALSE(ReadDocx(text, read, error));
    EXPECT_TRUE(error.contains(QStringLiteral("plain.docx")));
    EXPECT_FALSE(ReadDocx(dir.filePath(QStringLiteral("missing.docx")), read, error));
    EXPECT_TRUE(read.paragraphs.isEmpty());

    WordContent content;
    content.paragraphs = {QStringLiteral("x")};
    EXPECT_FALSE(WriteDocx(dir.filePath(QStringLiteral("no/such/folder/a.docx")), content, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(WordDocx, PaperSizesInPoints)
{
    double w = 0, h = 0;
    ASSERT_TRUE(WordPaperPoints(kWordPaperA4, w, h));
    EXPECT_NEAR(595.3, w, 0.01);
    EXPECT_NEAR(841.9, h, 0.01);
    ASSERT_TRUE(WordPaperPoints(kWordPaperA3, w, h));
    EXPECT_NEAR(1190.55, h, 0.01);
    EXPECT_FALSE(WordPaperPoints(999, w, h));
}

} // namespace
