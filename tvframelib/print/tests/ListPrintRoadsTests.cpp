// The lists' print commands to the end of their roads: an editable list in a form frame
// printed through the destination menu into a workbook (read back by openpyxl), and the report
// list's direct print on the application's printer, or on what the print dialog chooses when
// there is no printer (read back by poppler).
#include "tvframelib/data/TVSession.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/lists/GLListCtrl.h"
#include "tvframelib/lists/ListsIds.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/print/TextPrnManager.h"
#include "tvframelib/print/tests/ReportFixture.h"

#include "platform/mfc/DocView.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/PrintSpooler.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/PrintDialogAnswer.h"
#include "tests/support/PrintOutput.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// A frame of the library's kind (CInitFrame) holding a form's view.
class FormFrame : public CFrameWnd, public CInitFrame {
public:
    BOOL ShowMdiFrame() override { return TRUE; }
};

class ListPrintRoads : public tv::test::ItemsDbTest {
protected:
    void TearDown() override
    {
        tv::SetPopupMenuResponder({});
        tv::SetFileDialogResponder({});
        ItemsDbTest::TearDown();
    }
    QStringList TempFiles() const { return tv::test::TempDrives::FilesUnder(QStringLiteral("C:\\Temp")); }
};

TEST_P(ListPrintRoads, AListInAFormFramePrintsThroughTheDestinationMenuIntoAWorkbook)
{
    AddItem({"Κ001", "Ασπιρίνη", 12});
    AddItem({"Κ002", "Depon", 0});
    AddItem({"Κ003", "Γάζες", 7});
    // The frame and its view delete themselves when their windows go.
    auto* frame = new FormFrame;
    ASSERT_TRUE(frame->CreateEx(0, u"", u"Αποθήκη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 400, nullptr, nullptr));
    auto* view = new CView;
    ASSERT_TRUE(view->CreateEx(0, u"", u"Αποθήκη φαρμακείου", WS_CHILD | WS_VISIBLE, CRect(0, 0, 680, 360), frame, AFX_IDW_PANE_FIRST));
    frame->SetActiveView(view);
    CXListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 660, 340), view, 1001));
    list.OnInit(TRUE, FALSE, FALSE);
    list.m_pConnection = Connection();
    list.SetDefTable(CString("ITEMS"));
    const struct {
        const char* title;
        const char* field;
        int align;
        short type;
    } columns[] = {{"Κωδικός", "CODE", 0, 200}, {"Περιγραφή", "DESCR", 0, 200}, {"Ποσότητα", "QTY", 2, 3}};
    int i = 0;
    for (const auto& c : columns) {
        list.m_Columns.AddColumn(CString(c.title), CString(c.field), 100, 12, c.align, CString(), c.type, 1, CString(), 0, CString(), i == 0,
                                 CString(), CString());
        list.InsertColumnEx(i++, CString(c.title), LVCFMT_LEFT, 100);
    }
    list.SetDefSQL(CString("SELECT CODE, DESCR, QTY FROM ITEMS ORDER BY CODE"));

    CWnd* const mainWindow = CTVSession::m_pTVMainWnd;
    CTVSession::m_pTVMainWnd = frame;
    int menus = 0;
    tv::SetPopupMenuResponder([&](CMenu*) {
        ++menus;
        return static_cast<UINT>(ID_PRINTOUT_EXPORT);
    });
    tv::SetFileDialogResponder([](const CFileDialog&) { return CString("C:\\Print\\list.xlsx"); });
    const BOOL printed = list.Print();
    CTVSession::m_pTVMainWnd = mainWindow;
    list.DestroyWindow();
    frame->DestroyWindow();

    EXPECT_TRUE(printed);
    EXPECT_EQ(menus, 1) << "the destination is asked";
    const QString workbook = tv::NativePath(QStringLiteral("C:\\Print\\list.xlsx"));
    ASSERT_TRUE(QFile::exists(workbook));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
    if (!tv::test::HasWorkbookReader())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const QStringList rows = tv::test::WorkbookRows(workbook);
    // The form's caption heads the sheet; each record is a row of its cells in column order.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.join(u'\n').contains(QStringLiteral("Αποθήκη φαρμακείου"))) << rows.join(u'\n').toStdString();
    QStringList records;
    for (const QString& row : rows)
        if (row.startsWith(QStringLiteral("Κ0")))
            records << row.split(u'\t').mid(0, 3).replaceInStrings(QStringLiteral(" "), QString()).join(u'|');
    EXPECT_EQ(records, (QStringList{QStringLiteral("Κ001|Ασπιρίνη|12"), QStringLiteral("Κ002|Depon|0"), QStringLiteral("Κ003|Γάζες|7")}))
        << rows.join(u'\n').toStdString();
}

TV_INSTANTIATE_BACKENDS(ListPrintRoads);

// The list's parent, which answers the framework's direct-print command with the list's print.
class DirectPrintParent : public CWnd {
public:
    CGLListCtrl* list = nullptr;
    int result = -1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && LOWORD(wParam) == ID_FILE_PRINT_DIRECT) {
            result = list->Print();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(ListDirectPrint, GoesToTheApplicationsPrinterOrAsksWhenThereIsNone)
{
    // The direct print takes the application's printer without a dialog; only a machine
    // without a printer asks, in the print dialog, where the pages go.
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    DirectPrintParent parent;
    ASSERT_TRUE(parent.CreateEx(0, u"", u"Κατάλογος ειδών", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 440, 300, nullptr, nullptr));
    CGLListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 410, 260), &parent, 1001));
    list.OnInit(TRUE, FALSE, FALSE);
    for (int i = 0; i < 2; ++i) {
        const CString title = i == 0 ? CString("Κωδικός") : CString("Περιγραφή");
        list.m_Columns.AddColumn(title, CString(), 100, 20, 0, CString(), 1, 1, CString(), 0, CString(), 0, CString(), CString());
        list.InsertColumnEx(i, title, LVCFMT_LEFT, 100);
    }
    for (int row = 1; row <= 150; ++row)
        list.AddRow(CString(QStringLiteral("Κ%1").arg(row, 3, 10, QLatin1Char('0'))), CString("Ασπιρίνη"));
    parent.list = &list;

    tv::print::TestPrinter laser;
    laser.name = "Laser";
    laser.outputFile = drives.Root() + QStringLiteral("/laser.pdf");
    tv::print::TestPrinter service;
    service.name = "Laser_Service";
    service.printService = true;
    const QString chosen = drives.Root() + QStringLiteral("/chosen.pdf");
    const struct {
        const char* name;
        bool printers;
        bool answer;   // the print dialog, when it comes, is accepted
        int result;
        int dialogs;
        bool service;  // the pages reached the application's printer through the print service
        bool file;     // the pages are in the file the dialog chose
    } cases[] = {
        {"the application's printer", true, true, TRUE, 0, true, false},
        {"no printer: the dialog's file", false, true, TRUE, 1, false, true},
        {"no printer, the dialog cancelled", false, false, FALSE, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(chosen);
        if (c.printers) {
            // The system's default is the laser; the application's printer the other one.
            tv::print::InstallPrinters({laser, service}, "Laser");
            HGLOBAL mode = nullptr;
            tv::print::PrintOutput output;
            output.printer = service.name;
            mode = tv::print::OutputDevMode(output);
            tv::print::SelectPrinter(MakeDevNames(CString("winspool"), CString(service.name), CString(service.name)), mode);
        } else {
            tv::print::InstallPrinters({}, QString());
        }
        tv::test::RecordingPrintService lp;
        int dialogs = 0;
        tv::test::ModalScript script([&](CDialog* d) {
            auto* print = dynamic_cast<CGLPrintDialog*>(d);
            ASSERT_NE(print, nullptr);
            ++dialogs;
            print->m_strOutputFile = CString(chosen);
            if (c.answer)
                print->SendMessage(WM_COMMAND, IDOK, 0);
        });
        parent.result = -1;
        parent.SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        EXPECT_EQ(parent.result, c.result);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_FALSE(QFile::exists(laser.outputFile)) << "the system's default is not the application's printer";
        EXPECT_EQ(QFile::exists(chosen), c.file);
        EXPECT_EQ(!lp.Arguments().isEmpty(), c.service) << lp.Arguments().join(u' ').toStdString();
        const QString pdf = c.service ? lp.BytesFile() : chosen;
        if (!(c.service || c.file) || !tv::test::HasPdfToText())
            continue;
        if (c.service) {
            EXPECT_EQ(lp.Arguments().mid(0, 2), (QStringList{"-d", "Laser_Service"}));
            EXPECT_FALSE(lp.Arguments().contains(QStringLiteral("raw")));
        }
        EXPECT_GE(tv::test::ReadPdfInfo(pdf).pages, 2);
        const QString text = tv::test::PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Κ001")) && text.contains(QStringLiteral("Κ150"))) << text.left(400).toStdString();
    }
    tv::print::UseSystemPrinters();
    list.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
