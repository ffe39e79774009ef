// The output dispatcher on both back-ends: a report run in the preview while its pages appear,
// the page hand-off to a preview window, the ownership of a handed-over report on every way
// out of PrintOut, dot-matrix copies to a port, and the destination menu.
#include "tvframelib/print/TextPrnManager.h"

#include "tvframelib/net/Mailer.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/EktReportMdi.h"
#include "tvframelib/print/PrintResource.h"
#include "tvframelib/print/TextPagePrinter.h"
#include "tvframelib/print/tests/PrintTestSupport.h"
#include "tvframelib/print/tests/ReportFixture.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Path.h"
#include "platform/win32/Sync.h"
#include "tests/support/AdoTestDb.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/PrintOutput.h"
#include "tvframelib/lists/GLPrintDialog.h"
#include "tvframelib/lists/ListsResource.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

using tv::test::StockReport;

class PrintOut : public tv::test::ItemsDbTest {
protected:
    void SetUp() override
    {
        ItemsDbTest::SetUp();
        tv::print::TextPagePrinting printing;
        printing.linesPerPage = [](BOOL, int&) { return 60; };
        tv::print::SetTextPagePrinting(printing);
    }
    void TearDown() override
    {
        tv::SetModalHook({});
        tv::SetPopupMenuResponder({});
        tv::print::SetCopiesPrompt({});
        tv::print::SetAvailablePrinterChoice({});
        tv::print::SetTextPagePrinting({});
        ItemsDbTest::TearDown();
    }
    void AddItems(int count)
    {
        for (int i = 1; i <= count; ++i)
            Exec(QStringLiteral("INSERT INTO ITEMS VALUES ('Κ%1', 'είδος %1', %1)").arg(i, 3, 10, QLatin1Char('0')));
    }
    // The files left in the temporary folder.
    QStringList TempFiles() const
    {
        return tv::test::TempDrives::FilesUnder(QStringLiteral("C:\\Temp"));
    }

    CTextPrnManager m_manager;
};

TEST_P(PrintOut, APreviewRunsTheReportOnItsWorkerWhilePagesAppear)
{
    AddItems(70);  // 31 lines a page: three pages
    StockReport report(Connection());
    report.m_strViewTitle = "Αποθήκη";
    int pages = 0;
    QString firstOfLast;
    QString title;
    tv::SetModalHook([&](CDialog* shown) {
        auto* preview = dynamic_cast<CEktReport*>(shown);
        ASSERT_NE(nullptr, preview);
        EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !preview->m_bWaiting; }, 10000));
        pages = preview->GetPageCount();
        title = QString(preview->m_strTitle);
        preview->SendMessage(WM_COMMAND, ID_EKT_END);
        firstOfLast = QString(preview->m_List.GetItemText(1, 0)).trimmed();
        preview->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_PREVIEW, FALSE, FALSE, CString(), CString()));
    EXPECT_EQ(3, pages);
    EXPECT_EQ(QStringLiteral("Αποθήκη"), title);
    EXPECT_EQ(QStringLiteral("Κ060  είδος 060      60"), firstOfLast);  // page 3: title, then record 60
    EXPECT_TRUE(report.m_bPreview);
    EXPECT_EQ(31, report.m_nLinesPerPage);
    EXPECT_EQ(3, report.GetPageNum());
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();  // the preview removed both files
}

TEST_P(PrintOut, PrintingAgainFromThePreviewSendsTheReportToTheChosenPrinter)
{
    AddItems(3);
    const QString port = m_drives.Root() + QStringLiteral("/lpt2.out");
    tv::SetPortTarget(QStringLiteral("LPT2"), port);
    tv::print::SetAvailablePrinterChoice([](_ConnectionPtr, BOOL automatic, CString& code, CString& path) {
        EXPECT_FALSE(automatic);
        code = "EPSON";
        path = "LPT2:";
        return TRUE;
    });
    tv::SetPopupMenuResponder([](CMenu*) { return static_cast<UINT>(ID_EKT_MODE_DOTMATRIX); });
    const CString rootConnection = CTVSession::m_strRootConnection;
    CTVSession::m_strRootConnection = CString(ConnectionString());  // the printers' database
    StockReport report(Connection());
    tv::SetModalHook([&](CDialog* shown) {
        auto* preview = static_cast<CEktReport*>(shown);
        tv::WaitWithMessageLoop([&] { return !preview->m_bWaiting; }, 10000);
        preview->SendMessage(WM_COMMAND, ID_EKT_PRINT);
        preview->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_PREVIEW, FALSE, FALSE, CString(), CString()));
    tv::SetPortTarget(QStringLiteral("LPT2"), QString());
    CTVSession::m_strRootConnection = rootConnection;
    EXPECT_TRUE(report.m_bPreview);  // still the preview's report
    EXPECT_EQ(ID_PRINTOUT_DOTMATRIX, report.m_nOutputMode);
    QFile out(port);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    // The printer's sequences around one page; the report header was printed in the preview.
    EXPECT_TRUE(bytes.startsWith(QByteArray(tv::test::kSetup) + ToOem(CString("  Κωδ "))));
    EXPECT_FALSE(bytes.contains(ToOem(CString("ΑΠΟΘΗΚΗ"))));
    EXPECT_TRUE(bytes.endsWith(QByteArray(tv::test::kReset) + "\r\n\f"));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
}

// Receives the page hand-off as a preview does, recording the pages written at each message.
class HandOffWindow : public CDialog {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TARVO_PRNVIEWENDPRINT) {
            handOffs << QStringLiteral("end");
            return 0;
        }
        if (message == WM_TARVO_PRNVIEWOPEN) {
            QFile file(tv::NativePath(file_.qt()));
            handOffs << QStringLiteral("%1:%2").arg(wParam).arg(file.open(QIODevice::ReadOnly) ? file.readAll().count('\f') : -1);
            SetEvent(reinterpret_cast<HANDLE>(lParam));
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    CString file_;
    QStringList handOffs;
};

TEST_P(PrintOut, TwelvePagesAreHandedOverAfterPagesOneFiveAndTen)
{
    AddItems(24);  // two records a page
    StockReport report(Connection());
    report.m_bPrintRepHeader = FALSE;
    report.m_bPrintRepFooter = FALSE;
    report.m_nOutputMode = ID_PRINTOUT_PREVIEW;
    report.m_bPreview = TRUE;
    report.m_nLinesPerPage = 3;
    report.m_strFileName = "C:\\Print\\run.txt";
    m_drives.Write(QStringLiteral("C:\\Print\\run.txt"), QByteArray());
    HandOffWindow window;
    window.file_ = report.m_strFileName;
    ASSERT_TRUE(window.CreateIndirect(PrintTemplate(IDD_EKTREPORT_FIND)));
    report.SetViewWnd(&window);
    std::atomic<bool> done{false};
    BOOL result = FALSE;
    std::thread worker([&] {
        result = report.DoPreparePrint();
        done = true;
    });
    EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return done.load(); }, 20000));
    worker.join();
    window.DestroyWindow();
    EXPECT_TRUE(result);
    // Each page the preview reads is complete: the file holds exactly the pages handed over.
    EXPECT_EQ((QStringList{"1:1", "5:5", "10:10"}), window.handOffs);
    EXPECT_EQ(12, m_drives.Read(QStringLiteral("C:\\Print\\run.txt")).count('\f'));
}

TEST_P(PrintOut, AReportWithoutOutputHandsOverOneEmptyPage)
{
    StockReport report(Connection());
    report.m_bWriteEmptyPage = TRUE;
    report.m_strFileName = "C:\\Print\\empty.txt";
    HandOffWindow window;
    window.file_ = report.m_strFileName;
    ASSERT_TRUE(window.CreateIndirect(PrintTemplate(IDD_EKTREPORT_FIND)));
    report.SetViewWnd(&window);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        report.DoWriteEmptyPage();
        done = true;
    });
    EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return done.load() && window.handOffs.size() == 2; }, 10000));
    worker.join();
    window.DestroyWindow();
    EXPECT_EQ((QStringList{"1:1", "end"}), window.handOffs);
    // The page header, the empty line and the page's end.
    EXPECT_EQ(ToOem(CString("  Κωδ    Περιγραφή   Ποσ")) + "\r\n\r\n\r\n\f", m_drives.Read(QStringLiteral("C:\\Print\\empty.txt")));
}

TEST_P(PrintOut, AHandedOverReportIsDeletedOnEveryWayOutButANonInteractivePreview)
{
    AddItems(3);
    std::atomic<int> destroyed{0};
    auto heapReport = [&] {
        auto* report = new StockReport(Connection(), &destroyed);
        report->m_bOnHeap = TRUE;
        report->m_strFileName = "C:\\Print\\report.txt";
        return report;
    };
    auto run = [&](StockReport* report, BOOL interactive, BOOL askMode, UINT mode, BOOL useReportFile) {
        return m_manager.PrintOut(report, 0, interactive, nullptr, askMode, mode, FALSE, useReportFile, CString(), CString());
    };

    tv::SetPopupMenuResponder([](CMenu*) { return 0u; });  // the destination menu dismissed
    EXPECT_FALSE(run(heapReport(), TRUE, TRUE, 0, FALSE));
    EXPECT_EQ(1, destroyed);
    EXPECT_FALSE(run(heapReport(), TRUE, FALSE, ID_PRINTOUT_FILE, FALSE));  // the file dialog cancelled
    EXPECT_EQ(2, destroyed);
    EXPECT_FALSE(run(heapReport(), FALSE, FALSE, ID_PRINTOUT_DOTMATRIX, FALSE));  // no default printer port
    EXPECT_EQ(3, destroyed);
    EXPECT_FALSE(run(heapReport(), FALSE, FALSE, 4711, FALSE));  // no such output
    EXPECT_EQ(4, destroyed);

    StockReport* failing = heapReport();
    failing->failAt = 2;
    EXPECT_FALSE(run(failing, FALSE, FALSE, ID_PRINTOUT_FILE, TRUE));
    EXPECT_EQ(5, destroyed);
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\report.txt"))));  // a failed run leaves no file

    EXPECT_TRUE(run(heapReport(), FALSE, FALSE, ID_PRINTOUT_FILE, TRUE));
    EXPECT_EQ(6, destroyed);
    EXPECT_TRUE(m_drives.Read(QStringLiteral("C:\\Print\\report.txt")).endsWith(ToOem(CString("ΣΥΝΟΛΟ6")) + "\r\n\r\n\f"));  // no printer: no sequences

    // A non-interactive preview leaves the report and its file to the caller; a heap report's
    // file is told apart by "P_", eight digits and "_P".
    StockReport* kept = heapReport();
    EXPECT_TRUE(run(kept, FALSE, FALSE, ID_PRINTOUT_PREVIEW, FALSE));
    EXPECT_EQ(6, destroyed);
    const QRegularExpressionMatch mark = QRegularExpression(QStringLiteral("P_[0-9]{8}_P$")).match(QString(kept->m_strFileName));
    ASSERT_TRUE(mark.hasMatch()) << QString(kept->m_strFileName).toStdString();
    EXPECT_TRUE(QString(kept->m_strXnfFileName).endsWith(mark.captured(0) + QStringLiteral(".XNF")));
    EXPECT_TRUE(QFile::exists(tv::NativePath(QString(kept->m_strFileName))));
    delete kept;
    EXPECT_EQ(7, destroyed);

    // The interactive preview is the modeless MDI view, which deletes the report once it is
    // closed.
    tv::SetModalHook([](CDialog*) { ADD_FAILURE() << "a heap report goes to the modeless preview"; });
    StockReport* previewed = heapReport();
    EXPECT_TRUE(run(previewed, TRUE, FALSE, ID_PRINTOUT_PREVIEW, FALSE));
    EXPECT_EQ(7, destroyed);
    auto* view = dynamic_cast<CEktReportMdi*>(previewed->GetViewWnd());
    ASSERT_NE(nullptr, view);
    tv::WaitWithMessageLoop([&] { return !view->m_bWaiting; }, 10000);
    const HWND window = view->GetSafeHwnd();
    view->SendMessage(WM_COMMAND, IDCANCEL);
    tv::WaitWithMessageLoop([&] { return !::IsWindow(window); }, 5000);
    EXPECT_EQ(8, destroyed);

    // A report on the stack stays its caller's, whatever happens.
    StockReport onStack(Connection(), &destroyed);
    onStack.failAt = 1;
    onStack.m_strFileName = "C:\\Print\\report.txt";
    EXPECT_FALSE(run(&onStack, FALSE, FALSE, ID_PRINTOUT_FILE, TRUE));
    EXPECT_EQ(8, destroyed);
}

TEST_P(PrintOut, DotMatrixCopiesGoToTheChosenPortAndOnlyTheLastDeletesTheFile)
{
    AddItems(2);
    const QString port = m_drives.Root() + QStringLiteral("/lpt1.out");
    tv::SetPortTarget(QStringLiteral("LPT1"), port);
    tv::print::SetCopiesPrompt([](_ConnectionPtr, int& copies) {
        copies = 3;
        return TRUE;
    });
    tv::print::SetAvailablePrinterChoice([](_ConnectionPtr, BOOL, CString&, CString&) {
        ADD_FAILURE() << "no printer dialog with a given port";
        return FALSE;
    });
    StockReport report(Connection());
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_DOTMATRIX, TRUE, FALSE, CString("EPSON"), CString("LPT1:")));
    tv::SetPortTarget(QStringLiteral("LPT1"), QString());
    QFile out(port);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    // Three identical copies of one page: set-up, column titles, ..., the total, reset, form feed.
    ASSERT_EQ(0, bytes.size() % 3);
    const QByteArray copy = bytes.left(bytes.size() / 3);
    EXPECT_EQ(copy + copy + copy, bytes);
    EXPECT_TRUE(copy.startsWith(QByteArray(tv::test::kSetup) + ToOem(CString("  Κωδ "))));
    EXPECT_TRUE(copy.endsWith(ToOem(CString("ΣΥΝΟΛΟ3")) + "\r\n\x1b\x32\r\n\f"));
    EXPECT_EQ(CString("EPSON"), report.m_strPrinterCode);
    EXPECT_EQ(59, report.m_nLinesPerPage);
    EXPECT_FALSE(QFile::exists(tv::NativePath(QString(report.m_strFileName))));

    // Cancelling the copies prompt prints nothing.
    tv::print::SetCopiesPrompt([](_ConnectionPtr, int&) { return FALSE; });
    EXPECT_FALSE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_DOTMATRIX, TRUE, FALSE, CString("EPSON"), CString("LPT1:")));
}

// A report whose data cannot be read: its error reaches the preview's worker.
class BrokenReport : public StockReport {
public:
    using StockReport::StockReport;
    BOOL Print() override { throw _com_error(E_FAIL); }
};

TEST_P(PrintOut, APreviewSurvivesAReportThatFailsWithAnError)
{
    BrokenReport report(Connection());
    BOOL completed = FALSE;
    tv::SetModalHook([&](CDialog* shown) {
        auto* preview = static_cast<CEktReport*>(shown);
        completed = tv::WaitWithMessageLoop([&] { return !preview->m_bWaiting; }, 10000) == WAIT_OBJECT_0;
        shown->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_PREVIEW, FALSE, FALSE, CString(), CString()));
    EXPECT_TRUE(completed);
    // Run by the dispatcher itself, the error is a failed run that leaves no file.
    report.m_strFileName = "C:\\Print\\broken.txt";
    m_drives.Write(QStringLiteral("C:\\Print\\broken.txt"), QByteArray("old"));
    EXPECT_FALSE(m_manager.PrintOut(&report, 5000, FALSE, nullptr, FALSE, ID_PRINTOUT_FILE, FALSE, TRUE, CString(), CString()));
    EXPECT_FALSE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\broken.txt"))));
}

TEST_P(PrintOut, AWindowsPrinterGetsThePagesAndAFileNameGetsTheExtensionOfItsType)
{
    AddItems(2);
    QStringList printed;
    tv::print::TextPagePrinting printing;
    printing.linesPerPage = [&](BOOL showDialog, int& copies) {
        printed << QStringLiteral("dialog %1").arg(showDialog);
        copies = 2;
        return 40;
    };
    printing.printPages = [&](const CString& file, int copies) {
        printed << QStringLiteral("%1 %2 %3").arg(copies).arg(QFile::exists(tv::NativePath(file.qt()))).arg(file.Right(4) == CString(".XNF"));
        return DeleteFile(file);
    };
    tv::print::SetTextPagePrinting(printing);
    StockReport report(Connection());
    report.m_bNoPrintDialog = TRUE;
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_GRAPHIC, FALSE, FALSE, CString(), CString()));
    EXPECT_EQ((QStringList{"dialog 0", "2 1 0"}), printed);
    EXPECT_EQ(40, report.m_nLinesPerPage);
    EXPECT_EQ(ID_PRINTOUT_GRAPHIC, report.m_nOutputMode);

    // The file dialogs: the path comes back with the extension its type expects.
    // Workbooks are named for what they hold (.xlsx); a workbook name the user typed is kept.
    CString answer;
    CString offered;
    tv::SetFileDialogResponder([&](const CFileDialog& d) {
        offered = d.DefaultExtension() + CString(" ") + d.Filter();
        return answer;
    });
    const struct {
        const char* chosen;
        BOOL excel;
        const char* expected;
        short format;
    } cases[] = {{"C:\\Print\\a.csv", TRUE, "C:\\Print\\a.csv", 6},
                 {"C:\\Print\\a.txt", TRUE, "C:\\Print\\a.xlsx", 0},
                 {"C:\\Print\\a", TRUE, "C:\\Print\\a.xlsx", 0},
                 {"C:\\Print\\a.XLS", TRUE, "C:\\Print\\a.XLS", 0},
                 {"C:\\Print\\a.Xlsx", TRUE, "C:\\Print\\a.Xlsx", 0},
                 {"C:\\Print\\a.csv", FALSE, "C:\\Print\\a.txt", 0}};
    for (const auto& c : cases) {
        StockReport xls(Connection());
        answer = c.chosen;
        const CString path = c.excel ? m_manager.GetXLSFileName(&xls) : m_manager.GetFileName(ID_PRINTOUT_FILE, CString(), CString(), 1);
        EXPECT_EQ(CString(c.expected), path) << c.chosen;
        EXPECT_EQ(c.format, xls.m_nXLSFileFormat) << c.chosen;
        if (c.excel) {
            EXPECT_EQ(CString("xlsx MS Excel File|*.xlsx|CSV (Comma delimited)|*.csv||"), offered);
        }
    }
    answer = CString("C:\\Print\\b.txt");
    EXPECT_EQ(CString("C:\\Print\\b.xlsx"), m_manager.GetFileName(ID_PRINTOUT_EXPORT, CString(), CString(), 1));
    EXPECT_EQ(CString(" MS Excel File|*.xlsx|Text - WINDOWS Format|*.txt|Text - MS-DOS Format|*.txt||"), offered);
    answer.Empty();
    EXPECT_EQ(CString(), m_manager.GetFileName(ID_PRINTOUT_EXPORT, CString(), CString(), 3));
    tv::SetFileDialogResponder({});
}

TEST_P(PrintOut, MailAttachesTheExportAndCrystalOutputSaysWhenItHasNoReportFile)
{
    AddItems(1);
    StockReport report(Connection());
    report.m_strMailTo = "farmakeio@example.gr";
    report.m_strFileName = "C:\\Print\\mail.txt";
    QString mailed;
    tv::SetModalHook([&](CDialog* shown) {
        auto* mailer = dynamic_cast<CMailer*>(shown);
        ASSERT_NE(nullptr, mailer);
        mailed = QString(mailer->m_strTo) + u' ' + QString(mailer->m_strAttachment);
        shown->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, FALSE, nullptr, FALSE, ID_PRINTOUT_EMAIL, FALSE, TRUE, CString(), CString()));
    EXPECT_EQ(QStringLiteral("farmakeio@example.gr C:\\Print\\mail.txt"), mailed);
    EXPECT_EQ(ID_PRINTOUT_EMAIL, report.m_nOutputMode);
    EXPECT_TRUE(m_drives.Read(QStringLiteral("C:\\Print\\mail.txt")).startsWith(ToOem(CString("\tΚ001 "))));  // the unpaged export

    QStringList boxes;
    tv::SetMessageBoxResponder([&](const tv::MessageBoxRequest& request) {
        boxes << QString(request.text);
        return IDOK;
    });
    StockReport crystal(Connection());
    EXPECT_FALSE(m_manager.PrintOut(&crystal, 5000, TRUE, nullptr, FALSE, ID_PRINTOUT_CRYSTAL_PREVIEW, FALSE, FALSE, CString(), CString()));
    crystal.m_strRptFile = "C:\\Reports\\missing.rpt";
    EXPECT_FALSE(m_manager.PrintOut(&crystal, 5000, TRUE, nullptr, FALSE, ID_PRINTOUT_CRYSTAL_PRINT, FALSE, FALSE, CString(), CString()));
    tv::SetMessageBoxResponder({});
    EXPECT_EQ((QStringList{QStringLiteral("Δεν έχει οριστεί αρχείο εκτύπωσης !"),
                           QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης : C:\\Reports\\missing.rpt")}),
              boxes);
}

TEST_P(PrintOut, AReportOnTheLibrarysWindowsPrinterServicesComesOutPageByPage)
{
    // The total in bold: in Windows-printer mode the definition gives the drawing's mode codes.
    struct BoldTotal : StockReport {
        using StockReport::StockReport;
        BOOL PrintReportFooter() override
        {
            return WriteLine(m_PrtSetup.GetEmphasized(1) + CString("ΣΥΝΟΛΟ") + m_PrtSetup.GetEmphasized(0), CString("total"));
        }
    };
    AddItems(100);
    tv::print::TestPrinter laser;
    laser.name = "HP LaserJet";
    laser.port = "LPT1:";
    laser.outputFile = m_drives.Root() + "/laser.pdf";
    tv::print::InstallPrinters({laser}, "HP LaserJet");
    std::vector<tv::print::DrawnItem> drawn;
    tv::print::SetTextPagePrinting(tv::print::TextPagePrinterServices([&](const tv::print::DrawnItem& item) { drawn.push_back(item); }));

    BoldTotal report(Connection());
    report.m_bNoPrintDialog = TRUE;
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_GRAPHIC, FALSE, FALSE, CString(), CString()));
    tv::print::UseSystemPrinters();
    EXPECT_EQ(QString(QChar(31)), QString(report.m_PrtSetup.GetEmphasized(1)));
    const int perPage = report.m_nLinesPerPage;
    ASSERT_GT(perPage, 60) << "A4 portrait";
    // The column title on every page, then the report header, 100 lines and the total.
    const int pages = (1 + 100 + 1 + perPage - 2) / (perPage - 1);
    std::map<int, QString> text;
    QString bold;
    for (const auto& item : drawn) {
        ASSERT_EQ(tv::print::DrawnItem::Text, item.kind);
        text[item.page] += item.text;
        if (item.weight > 400)
            bold += item.text;
    }
    ASSERT_EQ(static_cast<size_t>(pages), text.size());
    EXPECT_EQ(pages, text.rbegin()->first);
    for (const auto& [page, content] : text)
        EXPECT_TRUE(content.trimmed().startsWith(QStringLiteral("Κωδ"))) << page << " " << content.left(40).toStdString();
    EXPECT_TRUE(text.begin()->second.contains(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ")));
    EXPECT_TRUE(text.rbegin()->second.contains(QStringLiteral("Κ100")));
    EXPECT_EQ(QStringLiteral("ΣΥΝΟΛΟ"), bold);
    EXPECT_GT(QFile(m_drives.Root() + "/laser.pdf").size(), 0);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
}

TEST_P(PrintOut, APortTheLibrarysServicesCannotWriteIsAFailedPrintOut)
{
    AddItems(2);
    tv::SetPortTarget(QStringLiteral("LPT1"), m_drives.Root() + QStringLiteral("/no such folder/lpt1.out"));
    tv::print::SetTextPagePrinting(tv::print::TextPagePrinterServices({}));
    tv::print::SetCopiesPrompt([](_ConnectionPtr, int& copies) {
        copies = 1;
        return TRUE;
    });
    tv::test::MessageBoxAnswers boxes;
    StockReport report(Connection());
    EXPECT_FALSE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_DOTMATRIX, TRUE, FALSE, CString("EPSON"), CString("LPT1:")));
    tv::SetPortTarget(QStringLiteral("LPT1"), QString());
    // The user is told which port and device failed; the report's text is not kept.
    ASSERT_EQ(boxes.Count(), 1u);
    const QString text = boxes.Shown()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("LPT1")) && text.contains(QStringLiteral("no such folder"))) << text.toStdString();
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
}

TEST_P(PrintOut, ASerialPortWithoutADeviceIsRefusedOnceAndNothingLandsInAFile)
{
    AddItems(2);
    tv::print::SetTextPagePrinting(tv::print::TextPagePrinterServices({}));
    tv::print::InstallPrinters({}, QString());
    tv::print::SetCopiesPrompt([](_ConnectionPtr, int& copies) {
        copies = 2;
        return TRUE;
    });
    const QString portsFile = tv::DataRoot() + QStringLiteral("/ports/COM2");
    QFile::remove(portsFile);
    tv::test::MessageBoxAnswers boxes;
    StockReport report(Connection());
    EXPECT_FALSE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_DOTMATRIX, TRUE, FALSE, CString("EPSON"), CString("COM2:")));
    tv::print::UseSystemPrinters();
    EXPECT_FALSE(QFile::exists(portsFile));
    ASSERT_EQ(boxes.Count(), 1u) << "one refusal, not one a copy";
    EXPECT_TRUE(QString(boxes.Shown()[0].text).contains(QStringLiteral("TV_PORT_COM2"))) << QString(boxes.Shown()[0].text).toStdString();
    EXPECT_TRUE(TempFiles().isEmpty()) << "the refused report's text is not kept: " << TempFiles().join(u' ').toStdString();
}

TEST_P(PrintOut, ANameThatIsNoPrinterOrAPortThatTakesNothingIsAFailedPrintOutAndLeavesNoFile)
{
    // The dispatcher's copy to a dot-matrix target: a name the print service lists no queue of
    // (or cannot list, being stopped) is refused by name, a file name is written where named,
    // and a port that never takes the data gives up saying it is not ready.
    AddItems(2);
    tv::print::SetTextPagePrinting(tv::print::TextPagePrinterServices({}));
    tv::print::SetCopiesPrompt([](_ConnectionPtr, int& copies) {
        copies = 1;
        return TRUE;
    });
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    const QString fifo = current.filePath(QStringLiteral("lpt2.fifo"));
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    tv::SetPortTarget(QStringLiteral("LPT2"), fifo);
    tv::SetPortWait(200);
    tv::test::PrintServiceDevices devices({"device for Epson_LQ: usb://Epson/LQ-590"});
    const struct {
        const char* port;
        bool serviceStopped;
        const char* refusal;   // what the one box says; null when printed
    } cases[] = {
        {"EPSON_LX", false, "Ο εκτυπωτής EPSON_LX δεν υπάρχει"},
        {"Epson_LQ", true, "Η υπηρεσία εκτυπώσεων δεν απαντά"},
        {"LPT2:", false, "Η θύρα LPT2 δεν είναι έτοιμη"},
        {"out.txt", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        std::unique_ptr<tv::test::ScriptedProgram> stopped;
        if (c.serviceStopped)
            stopped = std::make_unique<tv::test::ScriptedProgram>("TV_LPSTAT", QStringLiteral("lpstat"),
                                                                  "echo 'lpstat: Unable to connect to server' >&2\nexit 1\n");
        tv::test::RecordingPrintService lp;
        tv::test::MessageBoxAnswers boxes;
        StockReport report(Connection());
        EXPECT_EQ(!c.refusal, m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_DOTMATRIX, TRUE, FALSE, CString("EPSON"),
                                                 CString(c.port)) != FALSE);
        EXPECT_TRUE(lp.Arguments().isEmpty());
        QStringList written = QDir(current.path()).entryList(QDir::Files | QDir::System);
        written.removeOne(QStringLiteral("lpt2.fifo"));
        if (c.refusal) {
            ASSERT_EQ(boxes.Count(), 1u);
            const QString text = boxes.Shown()[0].text;
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.refusal))) << text.toStdString();
            EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
            ASSERT_EQ(1, written.size());
            EXPECT_EQ(0, written[0].compare(QStringLiteral("out.txt"), Qt::CaseInsensitive));
            QFile::remove(current.filePath(written[0]));
        }
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
    }
    tv::SetPortWait(0);
    tv::SetPortTarget(QStringLiteral("LPT2"), QString());
    QDir::setCurrent(previous);
}

TEST_P(PrintOut, AGraphicPrintOutReachesThePrintServiceAsOnePdfWithTheDialogsCopies)
{
    // The pages drawn on a printer of the print service go to `lp` as a PDF document (not raw
    // bytes), once, with the copies of the print dialog for the printer to make. The dialog
    // of this print-out offers no page range: every page is printed.
    AddItems(100);
    tv::print::TestPrinter service;
    service.name = "Laser_Service";
    service.printService = true;
    tv::print::InstallPrinters({service}, "Laser_Service");
    tv::print::SetTextPagePrinting(tv::print::TextPagePrinterServices({}));
    tv::test::RecordingPrintService lp;
    bool rangeOffered = true;
    tv::SetModalHook([&](CDialog* d) {
        auto* print = dynamic_cast<CGLPrintDialog*>(d);
        ASSERT_NE(print, nullptr);
        rangeOffered = print->GetDlgItem(IDC_PRN_RADIO3)->IsWindowEnabled() || print->GetDlgItem(IDC_PRN_FROM)->IsWindowEnabled();
        print->SetDlgItemInt(IDC_PRN_COPIES, 3, FALSE);
        print->SendMessage(WM_COMMAND, IDOK, 0);
    });
    StockReport report(Connection());
    EXPECT_TRUE(m_manager.PrintOut(&report, 0, TRUE, nullptr, FALSE, ID_PRINTOUT_GRAPHIC, FALSE, FALSE, CString(), CString()));
    tv::SetModalHook({});
    tv::print::UseSystemPrinters();
    EXPECT_FALSE(rangeOffered);
    const QStringList arguments = lp.Arguments();
    ASSERT_GE(arguments.size(), 4) << arguments.join(u' ').toStdString();
    EXPECT_EQ(arguments.mid(0, 4), (QStringList{"-d", "Laser_Service", "-n", "3"}));
    EXPECT_EQ(arguments.count(QStringLiteral("-d")), 1) << "one job";
    EXPECT_FALSE(arguments.contains(QStringLiteral("raw")));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
    if (!tv::test::HasPdfToText())
        return;
    // The column title on every page, then the report header, 100 lines and the total.
    const int perPage = report.m_nLinesPerPage;
    ASSERT_GT(perPage, 60) << "A4 portrait";
    const int pages = (1 + 100 + 1 + perPage - 2) / (perPage - 1);
    EXPECT_EQ(tv::test::ReadPdfInfo(lp.BytesFile()).pages, pages);
    EXPECT_TRUE(tv::test::PdfText(lp.BytesFile(), 1).contains(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ")));
    const QString last = tv::test::PdfText(lp.BytesFile(), pages);
    EXPECT_TRUE(last.contains(QStringLiteral("Κ100")) && last.contains(QStringLiteral("ΣΥΝΟΛΟ"))) << last.toStdString();
}

TV_INSTANTIATE_BACKENDS(PrintOut);

TEST(PrintOutMenu, TheDestinationMenuListsEveryOutputWithThePreviewFirst)
{
    QStringList items;
    tv::SetPopupMenuResponder([&](CMenu* menu) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            items << QStringLiteral("%1 %2").arg(menu->GetMenuItemID(i)).arg(QString(text));
        }
        return static_cast<UINT>(ID_PRINTOUT_EXPORT);
    });
    CTextPrnManager manager;
    EXPECT_EQ(ID_PRINTOUT_EXPORT, manager.GetPrintOutMode());
    tv::SetPopupMenuResponder({});
    EXPECT_EQ(static_cast<int>(ID_PRINTOUT_EXPORT), CTVSession::m_nPopupMenuID);
    EXPECT_EQ((QStringList{"60686 &1 Προεπισκόπηση εκτύπωσης", "60687 &2 Εκτύπωση σε DOT-MATRIX", "60688 &3 Γραφική εκτύπωση/Αποστολή Fax", "0 ",
                           "60689 &4 Εκτύπωση σε αρχείο", "60690 &5 Εξαγωγή σε αρχείο", "60722 &6 Εξαγωγή σε αρχείο MS Word",
                           "60714 &7 Αποστολή με e-Mail", "60716 &8 Προεκτύπωση με Crystal Report", "60726 &9 Εκτύπωση με Crystal Report"}),
              items);
}

TEST(PrintOutMenu, TheOldDestinationBoxAnswersTheFrameworksCommands)
{
    QStringList shown;
    int button = 0;
    tv::SetMessageBoxResponder([&](const tv::MessageBoxRequest& request) {
        QString buttons;
        for (const auto& [id, caption] : request.buttons)
            buttons += QStringLiteral(" %1 %2").arg(id).arg(QString(caption));
        shown << QString(request.text) + buttons;
        return button;
    });
    CTextPrnManager manager;
    const struct {
        int button;
        UINT answer;
    } cases[] = {{3, 57609}, {4, 57607}, {5, 57608}, {6, 57604}, {IDCANCEL, IDCANCEL}};
    for (const auto& c : cases) {
        button = c.button;
        EXPECT_EQ(c.answer, manager.GetPrintOutMode(0x20 | 0x100)) << c.button;
    }
    tv::SetMessageBoxResponder({});
    EXPECT_EQ(5, shown.size());
    EXPECT_EQ(QStringLiteral("Επιλογή εκτύπωσης κατάστασης σε:  3 Οθόνη 4 Γραφική 5 Κειμένου 6 Αρχείο 2 Άκυρο"), shown.value(0));
}

} // namespace
