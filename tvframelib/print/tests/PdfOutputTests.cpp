// Print-outs on a machine without a printer: HTML pages, workbooks and Word documents are
// offered the print dialog's PDF file, as the text reports are, and the file holds what was
// printed; a dialog that is cancelled prints nothing.
#include "tvframelib/office/CmExcelWr.h"
#include "tvframelib/office/CmWordWr.h"
#include "tvframelib/print/HtmlPrint.h"

#include "platform/mfc/PrintSpooler.h"
#include "platform/office/ExcelServer.h"
#include "platform/office/WordServer.h"
#include "platform/win32/CodePage.h"
#include "tests/support/PrintDialogAnswer.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class PdfOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.MapDrive(u'C');
        tv::print::InstallPrinters({}, QString());
        tv::office::RegisterExcelServer();
        tv::office::EnsureWordServer();
        tv::office::RegisterWordServer();
    }
    void TearDown() override { tv::print::UseSystemPrinters(); }

    tv::test::TempDrives m_drives;
};

BOOL PrintHtml()
{
    CPrintHtml dialog;
    dialog.m_strTitle = CString("Τιμές");
    dialog.m_lstPages.AddTail(CString("<p>Σελίδα πρώτη</p>"));
    dialog.m_lstPages.AddTail(CString("<p>Σελίδα δεύτερη</p>"));
    dialog.DoModal();
    return dialog.m_strNotifications.Find(CString("PrintFinished")) >= 0;
}

BOOL PrintWorkbook()
{
    CCmExcelWr xl;
    const BOOL printed = xl.Create() && xl.SetValue(1, CString("A1"), CString("Ασπιρίνη"))
                         && xl.SetValue(1, CString("B1"), CString("ΦΠΑ")) && xl.PrintOutWorkSheet(1, CString());
    if (LPDISPATCH app = xl.GetAppDispatch())
        app->Release();   // the started application is the caller's
    return printed;
}

BOOL PrintDocument(const QString& textFile)
{
    QFile file(textFile);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    file.write(tv::Encode(tv::CodePage::Ansi, QStringLiteral("ΚΑΤΑΣΤΑΣΗ ΥΠΟΛΟΙΠΩΝ\r\n Π001 Φαρμακείο Αλεξίου\r\n")));
    file.close();
    CCmWordWr word;
    const BOOL printed = word.Create(FALSE) && word.Open(CString(textFile)) && word.AutoFormatText(40) && word.Print();
    word.Close();
    return printed;
}

TEST_F(PdfOutput, WithoutAPrinterEveryPrintOutWritesTheDialogsPdfFile)
{
    const QString textFile = m_drives.Root() + QStringLiteral("/report.txt");
    const struct {
        const char* name;
        std::function<BOOL()> print;
        QStringList texts;
    } cases[] = {
        {"HTML", PrintHtml, {QStringLiteral("Σελίδα πρώτη"), QStringLiteral("Σελίδα δεύτερη")}},
        {"workbook", PrintWorkbook, {QStringLiteral("Ασπιρίνη"), QStringLiteral("ΦΠΑ")}},
        {"document", [&] { return PrintDocument(textFile); }, {QStringLiteral("ΚΑΤΑΣΤΑΣΗ ΥΠΟΛΟΙΠΩΝ"), QStringLiteral("Φαρμακείο Αλεξίου")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = m_drives.Root() + QStringLiteral("/%1.pdf").arg(QString::fromUtf8(c.name));
        {
            tv::test::PrintDialogAnswer answer(pdf);
            EXPECT_TRUE(c.print());
            EXPECT_EQ(answer.Dialogs(), 1);
        }
        ASSERT_TRUE(QFile::exists(pdf));
        if (tv::test::HasPdfToText()) {
            const QString text = tv::test::PdfText(pdf);
            for (const QString& expected : c.texts)
                EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        }
        // The dialog cancelled: nothing is printed or written.
        QFile::remove(pdf);
        tv::test::ModalScript cancel([](CDialog*) {});
        EXPECT_FALSE(c.print());
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace
