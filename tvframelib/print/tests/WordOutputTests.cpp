// The dispatcher's Word output: a Greek print file becomes a Word document through the Word
// writer; Word missing gives FALSE without a message; a cancelled file dialog writes nothing.
#include "tvframelib/print/TextPrnManager.h"

#include "platform/com/Dispatch.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/office/WordDocx.h"
#include "platform/office/WordServer.h"
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

using namespace tv::office;

class WordOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWordServer();
        RegisterWordServer();
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& r) {
            m_boxes << r.text.qt();
            return IDOK;
        });
        m_text = m_dir.filePath(QStringLiteral("print.txt"));
        QFile file(m_text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tv::Encode(tv::CodePage::Ansi, m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        tv::SetFileDialogResponder({});
        RegisterWordServer();
    }

    QTemporaryDir m_dir;
    QString m_text;
    QStringList m_lines{QStringLiteral("ΚΙΝΗΣΗ ΑΠΟΘΗΚΗΣ"), QStringLiteral(" Κ001 είδος 1       12,00"), QStringLiteral(" Κ002 είδος 2        3,50")};
    QStringList m_boxes;
    CTextPrnManager m_manager;
};

TEST_F(WordOutput, PrintFileBecomesAWordDocument)
{
    const QString doc = m_dir.filePath(QStringLiteral("κίνηση.doc"));
    ASSERT_TRUE(m_manager.SaveToMsWord(CString(m_text), 132, CString(doc)));
    WordContent read;
    QString error;
    ASSERT_TRUE(ReadDocx(doc, read, error)) << error.toStdString();
    EXPECT_EQ(m_lines, read.paragraphs);
    EXPECT_EQ(kWordPaperA3, read.page.paperSize);
    EXPECT_EQ(kWordLandscape, read.page.orientation);
    EXPECT_EQ(QStringLiteral("Courier New"), read.font.name);
    EXPECT_EQ(10.0, read.font.size);
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(WordOutput, TheDialogOffersADocumentNamedForItsContent)
{
    const QString doc = m_dir.filePath(QStringLiteral("κίνηση.docx"));
    CString offered;
    tv::SetFileDialogResponder([&](const CFileDialog& d) {
        offered = d.DefaultExtension() + CString(" ") + d.Filter();
        return CString(doc);
    });
    ASSERT_TRUE(m_manager.SaveToMsWord(CString(m_text), 80, CString()));
    EXPECT_EQ(CString("docx MS Word File|*.docx||"), offered);
    WordContent read;
    QString error;
    ASSERT_TRUE(ReadDocx(doc, read, error)) << error.toStdString();
    EXPECT_EQ(m_lines, read.paragraphs);
}

TEST_F(WordOutput, WordMissingOrAFailedStepIsFalseAndACancelledDialogWritesNothing)
{
    const QString doc = m_dir.filePath(QStringLiteral("out.doc"));
    tv::com::UnregisterServer(kWordProgId);
    EXPECT_FALSE(m_manager.SaveToMsWord(CString(m_text), 80, CString(doc)));
    RegisterWordServer();
    EXPECT_FALSE(m_manager.SaveToMsWord(CString(m_dir.filePath(QStringLiteral("none.txt"))), 80, CString(doc)));
    EXPECT_FALSE(QFileInfo::exists(doc));
    EXPECT_TRUE(m_boxes.isEmpty());

    int asked = 0;
    tv::SetFileDialogResponder([&](const CFileDialog&) {
        ++asked;
        return CString();
    });
    EXPECT_TRUE(m_manager.SaveToMsWord(CString(m_text), 80, CString()));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(QStringList{QStringLiteral("print.txt")}, QDir(m_dir.path()).entryList(QDir::Files));
}

} // namespace
