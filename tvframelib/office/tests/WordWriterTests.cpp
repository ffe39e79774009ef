// The Word writer against our "Word.Application" server: a Greek report file becomes a Word
// document laid out for its width, Word missing or a file it cannot open gives FALSE, Close
// quits Word, and printing goes to the application's printer.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/office/CmWordWr.h"

#include "platform/mfc/PrintSpooler.h"
#include "platform/office/WordDocx.h"
#include "platform/office/WordServer.h"
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

using namespace tv::office;

class WordWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWordServer();
        RegisterWordServer();
    }
    void TearDown() override { RegisterWordServer(); }

    // A report file in code page 1253 whose widest line has `width` characters.
    QString ReportFile(int width, QStringList* lines = nullptr)
    {
        QStringList text{QStringLiteral("ΚΑΤΑΣΤΑΣΗ ΥΠΟΛΟΙΠΩΝ ΠΕΛΑΤΩΝ"), QString(),
                         QStringLiteral(" Κωδικός Επωνυμία             Υπόλοιπο").leftJustified(width, u' ', true),
                         QStringLiteral(" Π001    Φαρμακείο Αλεξίου      1.234,50")};
        if (lines)
            *lines = text;
        const QString path = m_dir.filePath(QStringLiteral("report%1.txt").arg(width));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tv::Encode(tv::CodePage::Ansi, text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(WordWriterTest, GreekReportBecomesADocumentLaidOutForItsWidth)
{
    struct Case {
        int width;
        int paper;
        int orientation;
        double spacing;
    } cases[] = {
        {40, kWordPaperA4, kWordPortrait, 0.0},   {80, kWordPaperA4, kWordPortrait, 0.0},
        {81, kWordPaperA4, kWordLandscape, 0.0},  {121, kWordPaperA4, kWordLandscape, 0.0},
        {122, kWordPaperA3, kWordLandscape, 0.0}, {179, kWordPaperA3, kWordLandscape, 0.0},
        {180, kWordPaperA3, kWordLandscape, -1.0}, {250, kWordPaperA3, kWordLandscape, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QStringList lines;
        const QString text = ReportFile(c.width, &lines);
        const QString doc = m_dir.filePath(QStringLiteral("report%1.doc").arg(c.width));
        CCmWordWr writer;
        ASSERT_TRUE(writer.Create(FALSE));
        ASSERT_TRUE(writer.Open(CString(text)));
        EXPECT_EQ(CString(text), writer.m_strFileName);
        ASSERT_TRUE(writer.AutoFormatText(c.width));
        ASSERT_TRUE(writer.SaveAs(CString(doc)));
        ASSERT_TRUE(writer.Close());

        WordContent read;
        QString error;
        ASSERT_TRUE(ReadDocx(doc, read, error)) << error.toStdString();
        EXPECT_EQ(lines, read.paragraphs);
        EXPECT_EQ((WordPageSetup{56, 56, 56, 56, c.paper, c.orientation}), read.page);
        EXPECT_EQ((WordFont{QStringLiteral("Courier New"), 10, c.spacing}), read.font);
    }
}

TEST_F(WordWriterTest, WordMissingOrAFileItCannotOpenGivesFalse)
{
    tv::com::UnregisterServer(kWordProgId);
    {
        CCmWordWr writer;
        EXPECT_FALSE(writer.Create(FALSE));
        EXPECT_FALSE(writer.Open(CString(ReportFile(80))));
        // Nothing open: formatting and saving have nothing to do, printing fails.
        EXPECT_TRUE(writer.AutoFormatText(80));
        EXPECT_TRUE(writer.SaveAs(CString(m_dir.filePath(QStringLiteral("x.doc")))));
        EXPECT_FALSE(writer.Print());
        EXPECT_TRUE(writer.Close());
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("x.doc"))));
    }
    RegisterWordServer();
    CCmWordWr writer;
    ASSERT_TRUE(writer.Create(FALSE));
    EXPECT_FALSE(writer.Open(CString(m_dir.filePath(QStringLiteral("missing.txt")))));
    EXPECT_TRUE(writer.m_strFileName.IsEmpty());
    ASSERT_TRUE(writer.Open(CString(ReportFile(80))));
    EXPECT_FALSE(writer.SaveAs(CString(m_dir.filePath(QStringLiteral("no/such/folder/x.doc")))));
    EXPECT_TRUE(writer.Close());
}

TEST_F(WordWriterTest, CloseQuitsWordForEveryCopy)
{
    CCmWordWr writer;
    ASSERT_TRUE(writer.Create(FALSE));
    CCmWordWr copy(writer);  // shares the running Word
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(copy.Open(CString(ReportFile(80))));

    // With a document: the document is closed, then Word quits; a second Close finds the
    // document gone.
    ASSERT_TRUE(writer.Create(TRUE));
    ASSERT_TRUE(writer.Open(CString(ReportFile(80))));
    CCmWordWr held(writer);
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(held.AutoFormatText(80));
    EXPECT_FALSE(writer.Close());
}

TEST_F(WordWriterTest, PrintGoesToTheApplicationPrinter)
{
    const QString pdf = m_dir.filePath(QStringLiteral("laser.pdf"));
    tv::print::TestPrinter laser;
    laser.name = QStringLiteral("HP LaserJet");
    laser.outputFile = pdf;
    tv::print::InstallPrinters({laser}, laser.name);
    CCmWordWr writer;
    ASSERT_TRUE(writer.Create(FALSE));
    ASSERT_TRUE(writer.Open(CString(ReportFile(132))));
    ASSERT_TRUE(writer.AutoFormatText(132));
    EXPECT_TRUE(writer.Print());
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    tv::print::InstallPrinters({}, QString());
    {
        tv::test::ModalScript cancel([](CDialog*) {}); // the print dialog offered instead, cancelled
        EXPECT_FALSE(writer.Print());
    }
    EXPECT_TRUE(writer.Close());
    tv::print::UseSystemPrinters();
}

} // namespace
