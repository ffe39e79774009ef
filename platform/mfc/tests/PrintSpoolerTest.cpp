// The printer context's documents: nothing reaches a printer or a file before EndDoc, a file
// output appears whole or the document fails with the reason, and the print service takes
// its jobs through `lp` with the arguments as a list.
#include "platform/mfc/PrintSpooler.h"

#include "tests/support/PrintOutput.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An unreadable or missing file gives an empty array, so a comparison with "%PDF-" fails as an
// ordinary mismatch.
QByteArray Head(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

// The one installed printer writes to laser.pdf in a temporary directory, so whether that file
// exists tells whether a document was printed. Each test gets its own fixture object and
// directory, and starts without the file.
class PrinterDC : public ::testing::Test {
protected:
    void SetUp() override
    {
        tv::print::TestPrinter laser;
        laser.name = "HP LaserJet";
        laser.outputFile = Laser();
        tv::print::InstallPrinters({laser}, "HP LaserJet");
    }
    // The printer list is set through a free function, not held by the fixture, so it has to be
    // put back here or it would outlast the test.
    void TearDown() override { tv::print::UseSystemPrinters(); }
    QString Laser() const { return m_dir.filePath(QStringLiteral("laser.pdf")); }
    // A context on the application's printer.
    bool Open(CPrinterDC& dc)
    {
        // The handles start null and CreatePrinterDC runs just when the defaults were found, so
        // false means that either step failed.
        HGLOBAL names = nullptr, mode = nullptr;
        return tv::print::GetPrinterDeviceDefaults(&names, &mode) && dc.CreatePrinterDC(names, mode);
    }

    QTemporaryDir m_dir;
};

TEST_F(PrinterDC, AnAbortedOrMeasuredDocumentNeverPrints)
{
    // No case reaches EndDoc. A failed ASSERT inside a lambda leaves that lambda alone; the loop
    // still makes its file check and goes on.
    const struct {
        const char* name;
        std::function<void(CPrinterDC&)> run;
    } cases[] = {
        {"aborted after a page",
         [](CPrinterDC& dc) {
             ASSERT_GT(dc.StartDoc(u"Έγγραφο"), 0);
             ASSERT_GT(dc.StartPage(), 0);
             dc.TextOut(100, 100, CString("σελίδα"));
             EXPECT_GT(dc.AbortDoc(), 0);
         }},
        {"destroyed inside the document",
         [](CPrinterDC& dc) {
             ASSERT_GT(dc.StartDoc(u"Έγγραφο"), 0);
             ASSERT_GT(dc.StartPage(), 0);
         }},
        {"measured",
         [](CPrinterDC& dc) {
             ASSERT_TRUE(dc.BeginMeasuring());
             EXPECT_GT(dc.GetDeviceCaps(VERTSIZE), 250) << "A4";
             EXPECT_GT(dc.GetTextExtent(CString("ABC")).cx, 0);
             EXPECT_LE(dc.StartDoc(u"x"), 0) << "no document while measuring";
             dc.EndMeasuring();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope destroys the context before the file is looked for. The case
            // "destroyed inside the document" depends on it, as the destructor is what ends that
            // document.
            CPrinterDC dc;
            ASSERT_TRUE(Open(dc));
            c.run(dc);
        }
        EXPECT_FALSE(QFile::exists(Laser()));
    }
    // The same printer with a completed document does produce the file, which shows that the
    // absence checked above comes from the missing EndDoc and not from a wrong path.
    CPrinterDC dc;
    ASSERT_TRUE(Open(dc));
    ASSERT_GT(dc.StartDoc(u"Έγγραφο"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    ASSERT_GT(dc.EndPage(), 0);
    EXPECT_FALSE(QFile::exists(Laser())) << "nothing before the document ends";
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(Head(Laser()), QByteArray("%PDF-"));
}

TEST_F(PrinterDC, AFileOutputIsWrittenWholeOrTheDocumentFails)
{
    tv::print::PrintOutput output;
    output.file = m_dir.filePath(QStringLiteral("Εκτύπωση.pdf"));
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreateOutputDC(output));
    EXPECT_EQ(dc.OutputFile(), output.file);
    ASSERT_GT(dc.StartDoc(u"Έγγραφο"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(100, 100, CString("ΑΠΟΘΗΚΗ"));
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(Head(output.file), QByteArray("%PDF-"));
    // Output to a named file must not also reach the default printer.
    EXPECT_FALSE(QFile::exists(Laser()));
    if (tv::test::HasPdfToText()) {
        EXPECT_TRUE(tv::test::PdfText(output.file).contains(QStringLiteral("ΑΠΟΘΗΚΗ")));
    }

    // Creating the context succeeds although the folder is missing; StartDoc is the call that
    // fails, and ErrorText names the path.
    output.file = m_dir.filePath(QStringLiteral("no such folder/Εκτύπωση.pdf"));
    CPrinterDC missing;
    ASSERT_TRUE(missing.CreateOutputDC(output));
    EXPECT_LE(missing.StartDoc(u"Έγγραφο"), 0);
    EXPECT_TRUE(missing.ErrorText().contains(output.file)) << missing.ErrorText().toStdString();

    output.printer = QStringLiteral("Κανένας");
    EXPECT_FALSE(CPrinterDC().CreateOutputDC(output)) << "a printer the spooler does not know";
}

TEST(PrintService, TakesTheBytesWithItsArgumentsAsAList)
{
    QString error;
    {
        tv::test::RecordingPrintService lp;
        // The length is given explicitly: 17 bytes with the escape, carriage return, line feed and
        // form feed each counted as one.
        const QByteArray bytes("\x1b@ ; rm -rf / \r\n\f", 17);
        ASSERT_TRUE(tv::print::SubmitToPrintService(QStringLiteral("Epson LQ; echo"), bytes, TRUE, 2, QStringLiteral("Τιμολόγιο $(id)"), &error))
            << error.toStdString();
        // The spaces, semicolon and $(id) stay inside single list elements, as no shell parses
        // them. TRUE becomes "-o raw" and 2 copies become "-n 2".
        EXPECT_EQ(lp.Arguments(), (QStringList{"-d", "Epson LQ; echo", "-o", "raw", "-n", "2", "-t", "Τιμολόγιο $(id)"}));
        EXPECT_EQ(lp.Bytes(), bytes);
    }
    {
        tv::test::RecordingPrintService lp(true);
        EXPECT_FALSE(tv::print::SubmitToPrintService(QStringLiteral("kitchen"), "x", FALSE, 1, QString(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("kitchen")) && error.contains(QStringLiteral("does not exist"))) << error.toStdString();
        // Without raw mode, with one copy and an empty title, those options are left out
        // altogether.
        EXPECT_EQ(lp.Arguments(), (QStringList{"-d", "kitchen"}));
    }
    qputenv("TV_LP", "/nonexistent/lp");
    // EXPECT rather than ASSERT, so that a failure still reaches the qunsetenv below and TV_LP
    // does not leak into later tests.
    EXPECT_FALSE(tv::print::SubmitToPrintService(QStringLiteral("kitchen"), "x", TRUE, 1, QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/lp"))) << error.toStdString();
    qunsetenv("TV_LP");
}

} // namespace
