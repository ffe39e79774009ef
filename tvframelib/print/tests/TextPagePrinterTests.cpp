// Text pages on Windows printers: loading print files into pages, drawing the mode codes,
// barcodes, the print cycle on an installed PDF printer, copying to ports and the default
// printer's questions; and the parallel ports' status.
#include "tvframelib/print/Barcode.h"
#include "tvframelib/print/LPTStatus.h"
#include "tvframelib/print/Print2Txt.h"
#include "tvframelib/print/TextPagePrinter.h"

#include "platform/win32/Path.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/TVWinApp.h"
#include "tests/support/PrintDialogAnswer.h"
#include "tvframelib/lists/ListsResource.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// Exposes the measured width tables.
class Probe : public CTextPagePrinter {
public:
    // The cast to uchar matters for Greek text: where char is signed, a byte above 127 would index
    // the table with a negative number.
    int Width(int table, char c) const { return m_nWidths[table][uchar(c)]; }
    static constexpr int kCourier18 = CN_18;
    static constexpr int kCourier12 = CN_12;
};

// Gives the tests a temporary drive C, one installed default printer on LPT1: that writes its
// pages to laser.pdf, and a recorder that copies what the printer draws into m_drawn. A test
// usually goes Write, Load, Print, then looks at Texts() or at the files left behind. Drawn items
// pile up from one print-out to the next, so a test that prints twice clears m_drawn in between.
class TextPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.MapDrive(u'C');
        tv::print::TestPrinter laser;
        laser.name = "HP LaserJet";
        laser.port = "LPT1:";
        laser.outputFile = m_drives.Root() + "/laser.pdf";
        tv::print::InstallPrinters({laser}, "HP LaserJet");
        m_printer.m_recorder = [this](const tv::print::DrawnItem& item) { m_drawn.push_back(item); };
    }
    // The installed printers and the readiness check live outside the fixture and would reach
    // later tests. The check may also hold a reference to a local variable of the test that set
    // it, so it must be gone before another test asks about a port.
    void TearDown() override
    {
        tv::print::UseSystemPrinters();
        CLPTStatus::SetReadinessCheck({});
    }
    void Write(const QByteArray& bytes) { m_drives.Write(QStringLiteral("C:\\Print\\page.txt"), bytes); }
    // The page length is set first because Load fills pages up to m_nLinesPerPage. FALSE keeps the
    // print file on disk; TRUE would delete it once loaded.
    BOOL Load(int linesPerPage)
    {
        m_printer.m_nLinesPerPage = linesPerPage;
        return m_printer.Load(CString("C:\\Print\\page.txt"), FALSE);
    }
    // Picks the text items out of the recording, leaving barcodes aside. Pages count from 1, so 0
    // is free to mean the whole print-out.
    std::vector<tv::print::DrawnItem> Texts(int page = 0) const
    {
        std::vector<tv::print::DrawnItem> items;
        for (const auto& item : m_drawn)
            if (item.kind == tv::print::DrawnItem::Text && (page == 0 || item.page == page))
                items.push_back(item);
        return items;
    }

    tv::test::TempDrives m_drives;
    Probe m_printer;
    std::vector<tv::print::DrawnItem> m_drawn;
};

// Builds numbered lines with CR LF ends: Lines(2) gives "line1\r\nline2\r\n". The numbers start at
// 1, so the name of a line is also its place in the text.
QByteArray Lines(int count, const char* prefix = "line")
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += prefix + QByteArray::number(i) + "\r\n";
    return bytes;
}

TEST_F(TextPages, LoadsPagesPaddedToWholePages)
{
    // A form feed fills the current page up with empty lines and takes no line of its own: 9
    // lines, a form feed and 3 more at 64 a page make 64 + 3 = 67. The last page stays as long as
    // its text unless a form feed ends it, so 70 lines stay 70, while 3 lines and a form feed
    // become 10 without opening a second page. The Ctrl-Z literal is split because b is a hex
    // digit and would join the escape.
    const struct {
        const char* name;
        QByteArray file;
        int linesPerPage;
        int lines;
        QStringList firstLines; // the first line of each page
    } cases[] = {
        {"no form feed", Lines(70), 64, 70, {"line1", "line65"}},
        {"a form feed alone", Lines(9) + "\f\r\n" + Lines(3, "next"), 64, 67, {"line1", "next1"}},
        {"a line starting with a form feed", Lines(2) + "\fnext1\r\n", 10, 11, {"line1", "next1"}},
        {"a line ending with a form feed", "a\r\nb\f\r\nc\r\n", 10, 11, {"a", "c"}},
        {"the file's last form feed", Lines(3) + "\f", 10, 10, {"line1"}},
        {"an empty file", "", 10, 0, {}},
        {"Ctrl-Z ends the text", "a\r\n\x1a" "b\r\n", 10, 1, {"a"}},
    };
    for (const auto& c : cases) {
        Write(c.file);
        ASSERT_TRUE(Load(c.linesPerPage)) << c.name;
        EXPECT_EQ(m_printer.m_nLines, c.lines) << c.name;
        // Pages lie one after the other in m_saLines, so page p, counted from 0, starts at p *
        // linesPerPage. With 64 lines a page the second page begins at index 64, which is line65
        // when there is no form feed.
        for (int p = 0; p < c.firstLines.size(); ++p)
            EXPECT_EQ(m_printer.m_saLines[p * c.linesPerPage], CString(c.firstLines[p])) << c.name << " page " << p + 1;
    }
    // The last case above left one line loaded, so a count of 0 here shows that a failed load
    // drops the earlier text instead of keeping it for the next print.
    EXPECT_FALSE(m_printer.Load(CString("C:\\Print\\missing.txt"), FALSE));
    EXPECT_EQ(m_printer.m_nLines, 0) << "a failed load leaves no lines";

    Write(Lines(2));
    // TRUE makes Load remove the print file after reading it; the lines are then held in memory
    // alone.
    ASSERT_TRUE(m_printer.Load(CString("C:\\Print\\page.txt"), TRUE));
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt"))));
}

TEST_F(TextPages, PrintsEveryPageOnTheApplicationsPrinter)
{
    // FALSE asks for no print dialog and 1 for portrait. The bound is loose on purpose of the
    // arithmetic: 1169 / 17 gives at most 68 lines, and the test needs just a plausible A4 page.
    // The call also sets m_nLinesPerPage, which is read next.
    ASSERT_GT(m_printer.GetLinesPerPage(FALSE, 1), 60) << "A4 portrait: 1169 hundredths of an inch, 17 a line";
    const int perPage = m_printer.m_nLinesPerPage;
    // Six lines more than a page holds must give exactly two pages, so the recording has text on
    // page 2 and none on page 3.
    Write(Lines(perPage + 6));
    ASSERT_TRUE(Load(perPage));
    m_printer.Print();
    ASSERT_FALSE(Texts(2).empty());
    EXPECT_TRUE(Texts(3).empty());
    // The second page starts again at the top, one line 17 below the other.
    const auto page2 = Texts(2);
    EXPECT_EQ(page2.front().y, 0);
    // Ordinary text is drawn one character at a time, so the first item of the page is the "l" of
    // its first line and not the whole line.
    EXPECT_EQ(page2.front().text, QString("l"));
    // Skips the remaining characters of the first line, which share y 0, to reach the start of the
    // second line. Going down the page makes y smaller, hence the -17.
    const auto later = std::find_if(page2.begin(), page2.end(), [](const auto& i) { return i.y != 0; });
    ASSERT_NE(later, page2.end());
    EXPECT_EQ(later->y, -17);
    EXPECT_GT(QFile(m_drives.Root() + "/laser.pdf").size(), 0);

    // An empty file prints one blank page.
    m_drawn.clear();
    // The recording is cleared first because the recorder appends. A blank page draws no text, so
    // the proof is that nothing is recorded.
    Write("");
    ASSERT_TRUE(Load(perPage));
    m_printer.Print();
    EXPECT_TRUE(m_drawn.empty());
}

TEST_F(TextPages, MeasuringAPageSendsNothingToThePrinter)
{
    const QString laser = m_drives.Root() + "/laser.pdf";
    ASSERT_GT(m_printer.GetLinesPerPage(FALSE, 1), 60);
    EXPECT_FALSE(QFile::exists(laser)) << "a measurement is no print job";
    // The print dispatcher reaches the page printer through this set of functions, so the
    // measurement is repeated by that route. The file must still be missing after both, which
    // holds only while nothing in this test prints.
    const tv::print::TextPagePrinting services = tv::print::TextPagePrinterServices();
    int copies = 1;
    ASSERT_GT(services.linesPerPage(FALSE, copies), 60);
    EXPECT_FALSE(QFile::exists(laser));
}

// Follows the dialog's choice across two calls: linesPerPage(TRUE, ...) shows the dialog and
// measures the page, and printPages later writes to the file chosen there without asking again.
// The missing folder shows a failure: FALSE is returned, one message names the folder, and no file
// appears.
TEST_F(TextPages, GraphicPrintingWritesTheFileThePrintDialogChose)
{
    const QString laser = m_drives.Root() + "/laser.pdf";
    const struct {
        const char* name;
        bool printerInstalled;
        bool toFile;
        const char* file;
        bool written;
    } cases[] = {
        {"no printer: the dialog's PDF file", false, false, "/report.pdf", true},
        {"a printer, \"Σε αρχείο\" checked", true, true, "/tofile.pdf", true},
        {"a file in a missing folder", false, false, "/no such folder/report.pdf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tv::print::TestPrinter printer;
        printer.name = "HP LaserJet";
        printer.outputFile = laser;
        // Replaces the fixture's printer for this case. An empty list with an empty default name
        // means that no printer is installed, and the dialog's file is then the sole way out.
        tv::print::InstallPrinters(c.printerInstalled ? std::vector<tv::print::TestPrinter>{printer} : std::vector<tv::print::TestPrinter>{},
                                   c.printerInstalled ? QStringLiteral("HP LaserJet") : QString());
        const QString file = m_drives.Root() + c.file;
        // Must exist before linesPerPage is called, since the dialog opens inside that call and
        // this object answers it. The message box answers likewise have to be in place before
        // printPages can fail.
        tv::test::PrintDialogAnswer answer(file, c.toFile);
        tv::test::MessageBoxAnswers boxes;
        const tv::print::TextPagePrinting services = tv::print::TextPagePrinterServices();
        int copies = 1;
        ASSERT_GT(services.linesPerPage(TRUE, copies), 60);
        EXPECT_EQ(answer.Dialogs(), 1);
        Write("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ\r\nDEPON 500MG\r\n\f");
        // Two copies are asked for, and the text count further down must still be 1: copies are
        // not repeated inside a file.
        EXPECT_EQ(services.printPages(CString("C:\\Print\\page.txt"), 2), c.written ? TRUE : FALSE);
        EXPECT_EQ(QFile::exists(file), c.written);
        EXPECT_FALSE(QFile::exists(laser)) << "nothing reaches the printer";
        // The failed case ends here, as there is no document to read. The checks on the written
        // PDF's text also need a text extraction tool and are left out where it is not installed.
        if (!c.written) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_TRUE(QString(boxes.Shown()[0].text).contains(QStringLiteral("no such folder"))) << QString(boxes.Shown()[0].text).toStdString();
            continue;
        }
        EXPECT_EQ(boxes.Count(), 0u);
        if (!tv::test::HasPdfToText())
            continue;
        const QString text = tv::test::PdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("DEPON 500MG"))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("DEPON")), 1) << "a file holds the document once";
    }
}

TEST_F(TextPages, ThePageChosenThroughPropertiesShapesPrinterAndFileAlike)
{
    // "Ιδιότητες" of the print dialog: the paper and orientation chosen there make the pages on
    // a printer of the print service as in the PDF file of "Σε αρχείο": lines per page (17
    // hundredths of an inch a line) and the paper of the document.
    tv::print::TestPrinter service;
    service.name = "Laser_Service";
    // Marks the printer as a queue of the print service, so its pages go through lp, where the
    // recorder below catches them, and not to an output file.
    service.printService = true;
    tv::print::InstallPrinters({service}, "Laser_Service");
    const struct {
        const char* name;
        bool toFile;
        const char* paper;
        bool landscape;
        // The count follows from the paper's height at 72 points an inch. A4 landscape is 595.3
        // points high, 827 hundredths of an inch, and 827 / 17 gives 48 whole lines. A3 upright is
        // 1190.6 points, 1654 hundredths, and gives 97.
        int lines;
        double width; // points
        double height;
    } cases[] = {
        {"printer, A4 landscape", false, "A4", true, 48, 841.9, 595.3},
        {"printer, A3", false, "A3", false, 97, 841.9, 1190.6},
        {"file, A4 landscape", true, "A4", true, 48, 841.9, 595.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_drives.Root() + QStringLiteral("/chosen.pdf");
        QFile::remove(file);
        tv::test::RecordingPrintService lp;
        // The script runs once for each dialog that opens, and the runs nest. The print dialog
        // comes first and presses its properties button; the page set-up then opens inside that
        // SendMessage and enters the script again. It is closed with OK before the print dialog's
        // own OK is sent, so the choice has been taken by then. That makes the two runs expected
        // below.
        tv::test::ModalScript script([&](CDialog* d) {
            if (dynamic_cast<CGLPageSetupDialog*>(d)) {
                auto* sizes = static_cast<CComboBox*>(d->GetDlgItem(IDC_PRN_PAPER_SIZE));
                sizes->SetCurSel(sizes->FindStringExact(-1, CString(c.paper).GetString()));
                d->CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2, c.landscape ? IDC_PRN_RADIO2 : IDC_PRN_RADIO1);
                // Zero margins let the whole paper height count, which the expected numbers of
                // lines rely on.
                for (int id : {IDC_PRN_MARGIN_LEFT, IDC_PRN_MARGIN_TOP, IDC_PRN_MARGIN_RIGHT, IDC_PRN_MARGIN_BOTTOM})
                    d->SetDlgItemText(id, u"0");
                d->SendMessage(WM_COMMAND, IDOK, 0);
                return;
            }
            auto* print = dynamic_cast<CGLPrintDialog*>(d);
            // An ASSERT in here leaves the lambda and not the test, so a wrong dialog is reported
            // but the test body goes on.
            ASSERT_NE(print, nullptr);
            print->m_strOutputFile = CString(file);
            print->CheckDlgButton(IDC_PRN_TOFILE, c.toFile ? BST_CHECKED : BST_UNCHECKED);
            // WM_COMMAND carries the control's id in the low word and the notification in the high
            // word, as a real click on the button would send it.
            d->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_PRN_PROPERTIES, BN_CLICKED)), 0);
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
        const tv::print::TextPagePrinting services = tv::print::TextPagePrinterServices();
        int copies = 1;
        EXPECT_EQ(services.linesPerPage(TRUE, copies), c.lines);
        EXPECT_EQ(script.Runs(), 2);
        // The Greek text is written as OEM bytes, the form print files use, and is looked for
        // below as Unicode text in the PDF. This covers the conversion on the way as well as the
        // page size.
        Write(ToOem(CString("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ")) + "\r\n");
        ASSERT_TRUE(services.printPages(CString("C:\\Print\\page.txt"), copies));
        EXPECT_EQ(QFile::exists(file), c.toFile);
        const QStringList arguments = lp.Arguments();
        if (c.toFile) {
            EXPECT_TRUE(arguments.isEmpty()) << arguments.join(u' ').toStdString();
        } else {
            // The queue must come first in the arguments. The raw option must be absent because
            // what goes to lp here is a PDF that the print service has to render.
            ASSERT_GE(arguments.size(), 2);
            EXPECT_EQ(arguments.mid(0, 2), (QStringList{"-d", "Laser_Service"}));
            EXPECT_FALSE(arguments.contains(QStringLiteral("raw"))) << "a document, not a printer's own bytes";
        }
        if (!tv::test::HasPdfToText())
            continue;
        // Both routes end in a PDF: the chosen file, or the bytes handed to lp. The same size and
        // text checks can therefore run on either.
        const QString pdf = c.toFile ? file : lp.BytesFile();
        const tv::test::PdfInfo info = tv::test::ReadPdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.width, c.width, 1.0);
        EXPECT_NEAR(info.height, c.height, 1.0);
        EXPECT_TRUE(tv::test::PdfText(pdf).contains(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ")));
    }
}

TEST_F(TextPages, ThePaperOfThePrintSetUpIsThePaperPrinted)
{
    // The paper chosen in the print set-up, opened by itself or from the page set-up's
    // "Εκτυπωτής...", is the layout of the print-out: the printer's device mode made of the
    // choice and the page of the document the printer writes.
    const QString laser = m_drives.Root() + "/laser.pdf";
    const struct {
        const char* name;
        bool fromPageSetup;
        const char* paper;
        double width; // points
        double height;
    } cases[] = {
        {"print set-up, Letter", false, "Letter", 612, 792},
        {"print set-up, A3", false, "A3", 841.9, 1190.6},
        {"page set-up's printer, Letter", true, "Letter", 612, 792},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases print to the same file, so it is removed first; otherwise a page left by the
        // case before could be measured.
        QFile::remove(laser);
        // Serves both ways in. A dialog that is not the print set-up is taken as the page set-up:
        // its printer button opens the print set-up, which runs this script again and picks the
        // paper, and then the page set-up is confirmed. Opened by itself, the print set-up goes
        // straight to the choice of paper.
        tv::test::ModalScript script([&](CDialog* d) {
            auto* setup = dynamic_cast<CGLPrintDialog*>(d);
            if (!setup) {
                d->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_PRN_PRINTER, BN_CLICKED)), 0);
                d->SendMessage(WM_COMMAND, IDOK, 0);
                return;
            }
            auto* sizes = static_cast<CComboBox*>(d->GetDlgItem(IDC_PRN_PAPER_SIZE));
            ASSERT_NE(sizes, nullptr);
            sizes->SetCurSel(sizes->FindStringExact(-1, CString(c.paper).GetString()));
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
        tv::print::PrintOutput output;
        if (c.fromPageSetup) {
            CGLPageSetupDialog page;
            ASSERT_EQ(page.DoModal(), IDOK);
            ASSERT_NE(page.m_pLayout, nullptr);
            // The printer's name and the layout are copied into output because the dialog object
            // ends with this block, while output is used after it.
            output.printer = page.m_strPrinter.qt();
            output.layout = *page.m_pLayout;
        } else {
            CGLPrintDialog setup(TRUE);
            ASSERT_EQ(setup.DoModal(), IDOK);
            output = setup.Output();
        }
        ASSERT_EQ(output.printer, QStringLiteral("HP LaserJet"));
        // The caller owns this memory: it is unlocked after reading and then freed. The form name
        // is compared by its text, so the printer has to know the paper under the same name as the
        // dialog's list.
        HGLOBAL mode = tv::print::OutputDevMode(output);
        const auto* devMode = static_cast<const DEVMODE*>(GlobalLock(mode));
        ASSERT_NE(devMode, nullptr);
        EXPECT_EQ(QString::fromUtf16(devMode->dmFormName), QString::fromUtf8(c.paper));
        GlobalUnlock(mode);
        GlobalFree(mode);

        // Goes through the printing steps in their required order, document, page, text, end of
        // page, end of document. The PDF is measured after EndDoc, when the document is finished.
        CPrinterDC dc;
        ASSERT_TRUE(dc.CreateOutputDC(output));
        ASSERT_GT(dc.StartDoc(u"Χαρτί"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(100, 100, CString(c.paper));
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
        if (!tv::test::HasPdfToText())
            continue;
        const tv::test::PdfInfo info = tv::test::ReadPdfInfo(laser);
        EXPECT_NEAR(info.width, c.width, 1.0);
        EXPECT_NEAR(info.height, c.height, 1.0);
    }
}

TEST_F(TextPages, TheFileMenusPrintSetUpChoosesTheApplicationsPrinter)
{
    // The set-up starts from the application's printer (not the default one) with its paper
    // and orientation; OK makes the printer with the paper and orientation chosen the
    // application's, on which a text print-out then comes out; Cancel changes nothing.
    tv::print::TestPrinter laser;
    laser.name = "HP LaserJet";
    laser.port = "LPT1:";
    laser.outputFile = m_drives.Root() + "/laser.pdf";
    tv::print::TestPrinter epson;
    epson.name = "Epson LX";
    epson.port = "LPT2:";
    // The forms this printer offers have to include both the A3 it starts with and the Letter the
    // dialog chooses.
    epson.forms = {"A4", "A3", "Letter"};
    epson.outputFile = m_drives.Root() + "/epson.pdf";
    const struct {
        const char* name;
        int answer;
        const char* form;
        short orientation;
        double width; // points
        double height;
    } cases[] = {
        {"Letter landscape taken", IDOK, "Letter", DMORIENT_LANDSCAPE, 792, 612},
        {"cancelled", IDCANCEL, "A3", DMORIENT_PORTRAIT, 841.9, 1190.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed anew for each case so that the second does not start from the choice taken in
        // the first. The default printer is the laser, which differs from the application's
        // printer selected next; that difference shows which of the two the dialog starts from.
        tv::print::InstallPrinters({laser, epson}, "HP LaserJet");
        tv::print::PrintOutput a3;
        a3.printer = "Epson LX";
        a3.layout = QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Portrait, QMarginsF());
        tv::print::SelectPrinter(tv::print::PrinterDevNames(a3.printer), tv::print::OutputDevMode(a3), TRUE);

        // The paper and orientation start with values the checks below reject, Custom and
        // landscape against A3 and portrait. A dialog that never opened could not pass.
        CString shownPrinter;
        QPageSize::PageSizeId shownPaper = QPageSize::Custom;
        bool shownLandscape = true;
        UINT shownTemplate = 0;
        tv::test::ModalScript script([&](CDialog* d) {
            auto* setup = dynamic_cast<CGLPrintDialog*>(d);
            ASSERT_NE(setup, nullptr);
            shownTemplate = d->m_nTemplateId;
            d->GetDlgItemText(IDC_PRN_SETUP_NAME, shownPrinter);
            auto* sizes = static_cast<CComboBox*>(d->GetDlgItem(IDC_PRN_PAPER_SIZE));
            ASSERT_NE(sizes, nullptr);
            // Each entry of the paper list carries its QPageSize id as item data, so the paper
            // shown can be compared without relying on its wording.
            shownPaper = static_cast<QPageSize::PageSizeId>(sizes->GetItemData(sizes->GetCurSel()));
            shownLandscape = d->IsDlgButtonChecked(IDC_PRN_RADIO2) == BST_CHECKED;
            // The choice is changed to Letter landscape in both cases, before the answer is sent.
            // With Cancel, the A3 portrait expected afterwards therefore proves that a real change
            // was thrown away.
            sizes->SetCurSel(sizes->FindStringExact(-1, u"Letter"));
            d->CheckRadioButton(IDC_PRN_RADIO1, IDC_PRN_RADIO2, IDC_PRN_RADIO2);
            d->SendMessage(WM_COMMAND, static_cast<WPARAM>(c.answer), 0);
        });
        CTVWinApp app;
        // Sends the menu command through the application's command routing, as choosing it from
        // the menu would; TRUE means that a handler took it. The dialog runs inside this call, so
        // the shown values are filled in when it returns.
        EXPECT_TRUE(app.OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(script.Runs(), 1);
        EXPECT_EQ(shownTemplate, static_cast<UINT>(IDD_GLPRINTSETUP_DLG));
        EXPECT_EQ(shownPrinter, CString("Epson LX"));
        EXPECT_EQ(shownPaper, QPageSize::A3);
        EXPECT_FALSE(shownLandscape);

        HGLOBAL names = nullptr, mode = nullptr;
        ASSERT_TRUE(tv::print::GetPrinterDeviceDefaults(&names, &mode));
        CString device, port;
        ASSERT_TRUE(ReadDevNames(names, nullptr, &device, &port));
        EXPECT_EQ(device, CString("Epson LX"));
        EXPECT_EQ(port, CString("LPT2:"));
        const auto* devMode = static_cast<const DEVMODE*>(GlobalLock(mode));
        ASSERT_NE(devMode, nullptr);
        EXPECT_EQ(QString::fromUtf16(devMode->dmFormName), QString::fromUtf8(c.form));
        EXPECT_EQ(devMode->dmOrientation, c.orientation);
        GlobalUnlock(mode);

        QFile::remove(epson.outputFile);
        // 0 is neither portrait (1) nor landscape (2) and leaves the orientation of the set-up
        // alone. Passing 1 here would turn the first case's page back to 612 by 792 instead of the
        // expected 792 by 612.
        ASSERT_GT(m_printer.GetLinesPerPage(FALSE, 0), 0);
        Write("page\r\n");
        ASSERT_TRUE(Load(m_printer.m_nLinesPerPage));
        m_printer.Print();
        ASSERT_TRUE(QFile::exists(epson.outputFile));
        if (!tv::test::HasPdfToText())
            continue;
        const tv::test::PdfInfo info = tv::test::ReadPdfInfo(epson.outputFile);
        EXPECT_NEAR(info.width, c.width, 1.0);
        EXPECT_NEAR(info.height, c.height, 1.0);
    }
}

TEST_F(TextPages, ModeCodesSwitchFontsAndPitches)
{
    // Comes before Load because it sets the page length used there. In the text written next, each
    // mode byte is a toggle: the first one switches a style on and the same byte switches it off.
    // The literals are split after the escapes because letters such as B, C, D and E are hex
    // digits and would be read as part of the code.
    m_printer.GetLinesPerPage(FALSE, 1);
    // A, then B and C compressed, D bold, E italic and underlined, F expanded, then OCR "12".
    Write("A\x1e" "BC\x1e\x1f" "D\x1f\x04\x11" "E\x04\x11\x12" "F\x12\x14" "12\x14" "G\r\n");
    ASSERT_TRUE(Load(m_printer.m_nLinesPerPage));
    m_printer.Print();
    const auto t = Texts();
    // Seven single characters and the OCR pair "12", which counts as one item, make eight.
    ASSERT_EQ(t.size(), 8u);
    const struct {
        const char* text;
        int height;
        int weight;
        bool italic;
        bool underline;
        // Measured upwards from the top line at 0: compressed print sits 4 units lower than normal
        // text, and expanded print starts 17 units, one whole line, higher.
        int y;
    } expected[] = {{"A", 18, 400, false, false, 0},  {"B", 12, 400, false, false, -4}, {"C", 12, 400, false, false, -4},
                    {"D", 18, 700, false, false, 0},  {"E", 18, 400, true, true, 0},    {"F", 40, 400, false, false, 17},
                    {"12", 18, 400, false, false, 0}};
    // Stops before the last item, the G, which has no row in the table and is checked by itself
    // afterwards.
    for (size_t i = 0; i < t.size() - 1; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(t[i].text, QString(expected[i].text));
        EXPECT_EQ(t[i].face, QString("Courier New"));
        EXPECT_EQ(t[i].height, expected[i].height);
        EXPECT_EQ(t[i].weight, expected[i].weight);
        EXPECT_EQ(t[i].italic, expected[i].italic);
        EXPECT_EQ(t[i].underline, expected[i].underline);
        EXPECT_EQ(t[i].y, expected[i].y);
    }
    EXPECT_EQ(t[1].x, m_printer.Width(Probe::kCourier18, 'A'));
    EXPECT_EQ(t[2].x - t[1].x, m_printer.Width(Probe::kCourier12, 'B') + 1) << "compressed advances by its width plus 1";
    EXPECT_EQ(t[6].text, QString("12")) << "an OCR run is drawn whole";
    // The run starts where the expanded F ends, so the advance comes from width table 5 and not
    // from the normal one.
    EXPECT_EQ(t[6].x, t[5].x + m_printer.Width(5, 'F'));
    EXPECT_EQ(t[7].text, QString("G"));
    EXPECT_EQ(t[7].height, 18) << "back to pitch 10 after the run";

    // While the dispatcher runs a print-out, characters advance one unit less, except in
    // compressed print.
    for (CTextPrnManager* dispatcher : {&CTVSession::m_TextPrnManager, static_cast<CTextPrnManager*>(nullptr)}) {
        // Print-out mode 1 is on in both passes and only the dispatcher pointer changes. The
        // second pass shows that the mode alone does not narrow the text: without a dispatcher,
        // less is 0 and the positions are those of the first print.
        m_printer.m_pDispatcher = dispatcher;
        const int previous = CTVSession::m_TextPrnManager.SetModePrintout(1);
        m_drawn.clear();
        ASSERT_TRUE(Load(m_printer.m_nLinesPerPage));
        m_printer.Print();
        // The manager is static and shared with other tests, so the earlier mode is put back as
        // soon as the print is done, ahead of the checks on the result.
        CTVSession::m_TextPrnManager.SetModePrintout(previous);
        const auto run = Texts();
        ASSERT_EQ(run.size(), 8u);
        const int less = dispatcher ? 1 : 0;
        EXPECT_EQ(run[1].x, m_printer.Width(Probe::kCourier18, 'A') - less);
        EXPECT_EQ(run[2].x - run[1].x, m_printer.Width(Probe::kCourier12, 'B') + 1);
        EXPECT_EQ(run[4].x - run[3].x, m_printer.Width(Probe::kCourier18, 'D') - less);
    }
    // The loop's last pass left the pointer null.
    m_printer.m_pDispatcher = &CTVSession::m_TextPrnManager;

    // The toggles carry over to the next line: a line that opens bold and never closes it.
    m_drawn.clear();
    Write("\x1f" "a\r\nb\r\n");
    ASSERT_TRUE(Load(m_printer.m_nLinesPerPage));
    m_printer.Print();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1].weight, 700);
}

TEST_F(TextPages, BarcodeRunsAreEan13OnlyWithAValidCheckDigit)
{
    m_printer.GetLinesPerPage(FALSE, 1);
    // 19 opens a barcode; 19 or 21 closes it, and 21 also asks for readable digits. For
    // 400638133393 the digits in odd places add up to 20 and those in even places to 23, so 20 + 3
    // * 23 = 89 and the check digit is 1. The first code ends in 1 and is EAN-13; the second ends
    // in 2 and falls back to Code 39, as does the text with letters.
    Write("\x13" "4006381333931\x13\r\n\x13" "4006381333932\x15\r\n\x13" "ABC-1\x13\r\n");
    ASSERT_TRUE(Load(m_printer.m_nLinesPerPage));
    m_printer.Print();
    std::vector<tv::print::DrawnItem> codes;
    for (const auto& item : m_drawn)
        if (item.kind == tv::print::DrawnItem::Barcode)
            codes.push_back(item);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].face, QString("EAN-13"));
    EXPECT_FALSE(codes[0].readable);
    EXPECT_EQ(codes[1].face, QString("Code 39"));
    EXPECT_TRUE(codes[1].readable) << "closed by 21";
    EXPECT_EQ(codes[2].text, QString("ABC-1"));
    // the bars are the barcode classes' own: 95 modules for EAN-13, Code 39 as it encodes
    CBarcode39 code39;
    ASSERT_TRUE(code39.Encode39("4006381333932"));
    CBarcode39 abc;
    ASSERT_TRUE(abc.Encode39("ABC-1"));
    // EAN-13 is always this wide: guards of 3 + 5 + 3 modules and twelve digits of 7 modules, 11 +
    // 84 = 95. Code 39 grows with its text, so its expected lengths come from encoding the same
    // text again.
    EXPECT_EQ(codes[0].modules, 95);
    EXPECT_EQ(codes[1].modules, code39.GetEncodeLength());
    EXPECT_EQ(codes[2].modules, abc.GetEncodeLength());
    // 1.4 lines of 17 units are 23.8, cut down to 23.
    EXPECT_EQ(codes[0].height, 23) << "pitch 10: 1.4 lines";
    EXPECT_GT(codes[0].width, 0);
}

TEST_F(TextPages, DefaultPrinterQuestionsAndOrientation)
{
    EXPECT_EQ(m_printer.GetDeviceName(), CString("HP LaserJet"));
    EXPECT_EQ(m_printer.GetPortName(), CString("LPT1:"));
    EXPECT_EQ(m_printer.GetDriverName(), CString("winspool"));
    EXPECT_FALSE(m_printer.GetPrintOrientation());
    const int portrait = m_printer.GetLinesPerPage(FALSE, 1);
    EXPECT_EQ(m_printer.GetLinesPerPage(FALSE, 3), portrait) << "3 leaves the orientation as it was";
    // Turns the printer to landscape for good, not just for the measurement: the orientation asked
    // for afterwards is landscape (TRUE).
    const int landscape = m_printer.GetLinesPerPage(FALSE, 2);
    EXPECT_LT(landscape, portrait);
    EXPECT_TRUE(m_printer.GetPrintOrientation());
    // 3 is refused as an orientation to set, even with a real device mode, and a null device mode
    // is refused even with a valid orientation.
    EXPECT_FALSE(m_printer.SetPrintOrientation(tv::print::ApplicationDevMode(), 3));
    EXPECT_FALSE(m_printer.SetPrintOrientation(nullptr, 1));
    {
        // The printer taken in the print dialog becomes the application's with its own port.
        tv::test::PrintDialogAnswer answer(m_drives.Root() + "/unused.pdf");
        EXPECT_GT(m_printer.GetLinesPerPage(TRUE, 1), 0);
        EXPECT_EQ(answer.Dialogs(), 1);
        EXPECT_EQ(m_printer.GetDeviceName(), CString("HP LaserJet"));
        EXPECT_EQ(m_printer.GetPortName(), CString("LPT1:"));
    }

    tv::print::InstallPrinters({}, QString());
    // A new object made after the printers are gone, so nothing chosen earlier through m_printer
    // can answer. Every question must then give an empty value, 0 or FALSE instead of failing.
    CTextPagePrinter none;
    EXPECT_EQ(none.GetLinesPerPage(FALSE, 1), 0);
    EXPECT_TRUE(none.GetPortName().IsEmpty());
    EXPECT_TRUE(none.GetDeviceName().IsEmpty());
    EXPECT_FALSE(none.GetPrintOrientation());
    none.Print(); // nothing happens without a printer
}

TEST_F(TextPages, CopiesToPortsUnlessAParallelPortIsNotReady)
{
    std::vector<UINT> asked;
    // Answers that the port is not ready and notes which port was asked about, so the test can
    // tell a refused port from one that was not checked. The list is captured by reference, and
    // TearDown removes the check.
    CLPTStatus::SetReadinessCheck([&](UINT port) {
        asked.push_back(port);
        return FALSE;
    });
    Write("text\r\n");
    // The last argument allows the file to be deleted after copying, yet it has to stay because
    // nothing was copied. The name is lower case and lacks the colon but still means port 2.
    m_printer.PrintText(CString("lpt2"), CString("C:\\Print\\page.txt"), TRUE);
    EXPECT_EQ(asked, std::vector<UINT>{2});
    EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt")))) << "the file stays";

    // the report engine asks the same way: only a parallel port's name reaches the check
    asked.clear();
    // A name without a port number and a network share count as ready without asking, which is why
    // the list of asked ports holds just the 3.
    const struct {
        const char* name;
        BOOL ready;
    } engine[] = {{"Lpt3", FALSE}, {"LPT", TRUE}, {"\\\\server\\epson", TRUE}};
    for (const auto& c : engine)
        EXPECT_EQ(c.ready, CPrint2Txt::IsLPTReady(CString(c.name))) << c.name;
    EXPECT_EQ(asked, std::vector<UINT>{3});

    // A plain path is written even though the check would refuse any port, and this time the file
    // is deleted because the copy was made.
    m_printer.PrintText(CString("C:\\net.prn"), CString("C:\\Print\\page.txt"), TRUE);
    EXPECT_EQ(m_drives.Read(QStringLiteral("C:\\net.prn")), QByteArray("text\r\n"));
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt"))));
    EXPECT_EQ(asked.size(), 1u) << "a path is no parallel port";
}

TEST_F(TextPages, EveryCopyToAPortMappedToAFileIsKept)
{
    // A port written as a file takes each copy after the one before, as the device would; a
    // plain path holds the last copy only. The dispatcher's services copy the same way.
    const QString portFile = m_drives.Root() + QStringLiteral("/lpt3.out");
    tv::SetPortTarget(QStringLiteral("LPT3"), portFile);
    const tv::print::TextPagePrinting services = tv::print::TextPagePrinterServices();
    const struct {
        const char* target;
        int kept;
    } cases[] = {{"LPT3:", 3}, {"lpt3", 3}, {"C:\\Print\\copy.prn", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The number of copies expected also tells the two kinds of target apart: ports keep all
        // three, a path keeps one.
        const bool port = c.kept == 3;
        // A port's file is appended to, so bytes left by the earlier target would add to the
        // count.
        QFile::remove(portFile);
        for (int copy = 1; copy <= 3; ++copy) {
            Write("copy\r\n\f");
            const BOOL last = copy == 3;
            // The second copy takes the dispatcher's route between two made directly, so both must
            // add to the same file. The print file may go only after the third copy, when last is
            // TRUE.
            if (copy == 2)
                EXPECT_TRUE(services.printText(CString(c.target), CString("C:\\Print\\page.txt"), last));
            else
                m_printer.PrintText(CString(c.target), CString("C:\\Print\\page.txt"), last);
            EXPECT_EQ(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt"))), !last);
        }
        QFile out(portFile);
        // A port file that cannot be opened gives a marker text, so the comparison fails with a
        // visible reason and not with an empty value.
        const QByteArray written = port ? (out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray("<missing>"))
                                        : m_drives.Read(QString::fromUtf8(c.target));
        EXPECT_EQ(written, QByteArray("copy\r\n\f").repeated(c.kept));
    }
    // The port's mapping lies outside the fixture and TearDown does not reset it, so it is cleared
    // here.
    tv::SetPortTarget(QStringLiteral("LPT3"), QString());
}

TEST_F(TextPages, PrintersOfThePrintServiceTakeTheRawBytes)
{
    // A port or printer name the print service knows goes to `lp -d <queue> -o raw` with the
    // bytes a port would get; an unmapped parallel port fails, naming the setting to make.
    tv::print::TestPrinter epson;
    epson.name = "Epson_LQ";
    epson.port = "LPT2:";
    tv::print::InstallPrinters({epson}, "Epson_LQ");
    // An escape sequence, OEM Greek and a form feed: any conversion or page layout on the way
    // would change these bytes, so equality shows they went through untouched.
    const QByteArray bytes = QByteArray("\x1b@") + ToOem(CString("ΑΠΟΘΗΚΗ")) + "\r\n\f";
    // A queue is found by its name in either case or by its port. For a network share the last
    // part of the path is the queue, even though no printer of that name is installed here.
    const struct {
        const char* target;
        const char* queue;
    } cases[] = {{"Epson_LQ", "Epson_LQ"}, {"epson_lq", "Epson_LQ"}, {"LPT2:", "Epson_LQ"}, {"\\\\server\\kitchen", "kitchen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        tv::test::RecordingPrintService lp;
        tv::test::MessageBoxAnswers boxes;
        Write(bytes);
        EXPECT_TRUE(tv::print::CopyToPort(CString(c.target), CString("C:\\Print\\page.txt"), TRUE));
        EXPECT_EQ(lp.Arguments(), (QStringList{"-d", c.queue, "-o", "raw"}));
        EXPECT_EQ(lp.Bytes(), bytes);
        EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt"))));
        EXPECT_EQ(boxes.Count(), 0u);
    }

    const QString portsFolder = tv::DataRoot() + QStringLiteral("/ports/LPT4");
    // A file left by an earlier run would make the check for a quietly written port file fail for
    // the wrong reason.
    QFile::remove(portsFolder);
    {
        tv::test::RecordingPrintService lp;
        tv::test::MessageBoxAnswers boxes;
        Write(bytes);
        EXPECT_FALSE(tv::print::CopyToPort(CString("LPT4:"), CString("C:\\Print\\page.txt"), TRUE));
        EXPECT_TRUE(lp.Arguments().isEmpty());
        EXPECT_FALSE(QFile::exists(portsFolder)) << "no quiet file in place of the printer";
        EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt")))) << "the print file stays";
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(QString(boxes.Shown()[0].text).contains(QStringLiteral("TV_PORT_LPT4"))) << QString(boxes.Shown()[0].text).toStdString();
    }
    {
        // This print service fails the job. The file must survive although deletion was allowed,
        // so the text can be printed again, and the service's own reason has to reach the message
        // box.
        tv::test::RecordingPrintService lp(true);
        tv::test::MessageBoxAnswers boxes;
        Write(bytes);
        EXPECT_FALSE(tv::print::CopyToPort(CString("Epson_LQ"), CString("C:\\Print\\page.txt"), TRUE));
        EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt"))));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(QString(boxes.Shown()[0].text).contains(QStringLiteral("does not exist"))) << QString(boxes.Shown()[0].text).toStdString();
    }
}

TEST_F(TextPages, APortReachesThePrintServicesQueueOnItsDevice)
{
    // With the system's printers, a port's printer is the print service's queue whose device
    // is the port's (LPTn: parallel:/dev/lp(n-1), COMn: serial:/dev/ttyS(n-1)), as `lpstat -v`
    // reports it, and a queue it reports is found by its name (not written as a file of that
    // name). A port with neither a setting nor such a queue is refused, naming both.
    tv::print::UseSystemPrinters();
    // Takes the place of the system's list of devices. The baud setting after the question mark
    // must not stop the match with COM1, and the USB queue belongs to no port, so it can be
    // reached by name alone.
    tv::test::PrintServiceDevices devices({"device for Kitchen: serial:/dev/ttyS0?baud=9600", "device for Epson_LQ: parallel:/dev/lp1",
                                           "device for Laser: usb://HP/LaserJet"});
    const QByteArray bytes = QByteArray("\x1b@") + ToOem(CString("ΑΠΟΘΗΚΗ")) + "\r\n\f";
    // The number in the device is one less than the port's: LPT2 is lp1 and COM1 is ttyS0. AUX is
    // the old name of the first serial port and so finds the same queue as COM1. LPT1 and COM2
    // would need lp0 and ttyS1, which no queue has, so they are refused.
    const struct {
        const char* target;
        const char* queue;   // null: refused
        const char* named;   // what the refusal names
    } cases[] = {{"LPT2:", "Epson_LQ", ""},     {"lpt2", "Epson_LQ", ""},   {"COM1", "Kitchen", ""},
                 {"epson_lq", "Epson_LQ", ""},  {"Laser", "Laser", ""},
                 {"AUX", "Kitchen", ""},        {"LPT1:", nullptr, "parallel:/dev/lp0"},
                 {"COM2:", nullptr, "serial:/dev/ttyS1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Empty when the target is a queue's name and not a port. The path of the port file is
        // then empty too, and the check for a quiet file has something to find just for real
        // ports.
        const QString port = tv::PortName(QString::fromUtf8(c.target));
        const QString portsFile = port.isEmpty() ? QString() : tv::DataRoot() + QStringLiteral("/ports/") + port;
        QFile::remove(portsFile);
        tv::test::RecordingPrintService lp;
        tv::test::MessageBoxAnswers boxes;
        Write(bytes);
        EXPECT_EQ(tv::print::CopyToPort(CString(c.target), CString("C:\\Print\\page.txt"), TRUE), c.queue ? TRUE : FALSE);
        EXPECT_FALSE(QFile::exists(portsFile)) << "no quiet file in place of the printer";
        if (c.queue) {
            EXPECT_EQ(lp.Arguments(), (QStringList{"-d", c.queue, "-o", "raw"}));
            EXPECT_EQ(lp.Bytes(), bytes);
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        EXPECT_TRUE(lp.Arguments().isEmpty());
        EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\page.txt")))) << "the print file stays";
        ASSERT_EQ(boxes.Count(), 1u);
        const QString text = boxes.Shown()[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("TV_PORT_") + port)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.named))) << text.toStdString();
    }
    EXPECT_FALSE(devices.Calls().isEmpty());
    // The arguments recorded for the first call show that the devices were really asked for with
    // lpstat -v.
    EXPECT_EQ(devices.Calls().front(), QStringLiteral("-v"));
}

TEST(ParallelPorts, NamesAndStatusBytes)
{
    // 0 means that the name is no parallel port. Case and the closing colon make no difference, a
    // number is required, and in a list of ports the first one counts.
    const struct {
        const char* name;
        UINT port;
    } names[] = {{"LPT2", 2}, {"lpt2:", 2}, {"Lpt3:", 3}, {"LPT", 0}, {"LPT1:,LPT2:", 1}, {"\\\\server\\epson", 0}, {"", 0}, {"COM1:", 0}};
    for (const auto& c : names)
        EXPECT_EQ(tv::print::ParallelPortOf(CString(c.name)), c.port) << c.name;

    // Out of paper and off exclude each other in these rows, and both imply not ready. The reverse
    // does not hold: 0x18 is not ready without being either of them.
    const struct {
        BYTE status;
        BOOL outOfPaper, off, notReady;
    } bytes[] = {{0x38, TRUE, FALSE, TRUE}, {0x30, FALSE, TRUE, TRUE}, {0x18, FALSE, FALSE, TRUE}, {0x10, FALSE, FALSE, FALSE}, {0x00, FALSE, FALSE, FALSE}};
    for (const auto& c : bytes) {
        EXPECT_EQ(CLPTStatus::IsOutOfPaper(c.status), c.outOfPaper) << int(c.status);
        EXPECT_EQ(CLPTStatus::IsOff(c.status), c.off) << int(c.status);
        EXPECT_EQ(CLPTStatus::IsNotReady(c.status), c.notReady) << int(c.status);
    }
    // With no readiness check installed a port counts as ready, so printing is not held up where
    // the status cannot be asked.
    EXPECT_TRUE(CLPTStatus().IsLPTReady(1));
    EXPECT_TRUE(tv::print::IsPortReady(CString("LPT1:")));
}

} // namespace
