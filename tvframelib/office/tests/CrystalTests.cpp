// The Crystal Reports dialog against our report runtime: creating the runtime, opening report
// files, data sources and sub-reports, parameters by position and by name, printing on the
// installed test printers, the field lists and the preview.
#include "OfficeFixture.h"

#include "platform/kits/CrystalRuntime.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/win32/CodePage.h"
#include "tests/support/PrintDialogAnswer.h"
#include "tvframelib/office/CmCrystal.h"

#include <QtCore/QFile>

namespace {

// Cities and customers, four string parameters taking values, a number parameter, a linked one.
const char* kCustomers =
    "CRYSTAL-REPORT 1\n"
    "TITLE Πελάτες\n"
    "QUERY SELECT \"CODE\", NAME FROM COMPANY.dbo.CUST WHERE CODE <> 'C3' ORDER BY CODE\n"
    "PARAMETER P1 STRING\n"
    "PARAMETER Amount NUMBER\n"
    "PARAMETER P2 STRING\n"
    "PARAMETER P3 STRING\n"
    "PARAMETER Linked STRING LINKED\n"
    "PARAMETER P4 STRING\n"
    "SECTION HEADER\n"
    "PARAM P1\nPARAM P2\nPARAM P3\nPARAM P4\nPARAM Amount\n"
    "SECTION DETAIL\n"
    "FIELD CODE\nFIELD NAME\n"
    "SECTION FOOTER\n"
    "PARAM P1\n"
    "SUBREPORT Cities\n"
    "SECTION DETAIL\nFIELD NAME\n"
    "END\n";

const QString kReportPath = QStringLiteral("C:\\App\\Reports\\cust.rpt");

class Crystal : public tv::test::OfficeDbTest {
protected:
    void SetUp() override
    {
        OfficeDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Registered once for the process before a test removes it, so that it stays removed.
        tv::crystal::EnsureCrystalRuntime();
        tv::crystal::RegisterCrystalRuntime();
        WriteReport(kReportPath, kCustomers);
        tv::print::TestPrinter laser;
        laser.name = QStringLiteral("HP LaserJet");
        laser.port = QStringLiteral("LPT1:");
        laser.orientation = DMORIENT_LANDSCAPE;
        laser.outputFile = m_drives.Root() + QStringLiteral("/laser.pdf");
        tv::print::TestPrinter label = laser;
        label.name = QStringLiteral("Label");
        label.orientation = DMORIENT_PORTRAIT;
        label.outputFile = m_drives.Root() + QStringLiteral("/label.pdf");
        tv::print::InstallPrinters({laser, label}, QStringLiteral("HP LaserJet"));
        tv::crystal::SetPrintRecorder([this](const tv::crystal::PrintJob& job) { m_jobs.push_back(job); });
    }
    void TearDown() override
    {
        tv::crystal::SetPrintRecorder({});
        tv::print::UseSystemPrinters();
        tv::crystal::RegisterCrystalRuntime();
        OfficeDbTest::TearDown();
    }
    void WriteReport(const QString& path, const char* text)
    {
        m_drives.Write(path, tv::Encode(tv::CodePage::Ansi, QString::fromUtf8(text)));
    }
    // A dialog through InitCall on the company connection.
    std::unique_ptr<CCmCrystal> Dialog(const QString& sql, const QString& file = kReportPath)
    {
        auto dialog = std::make_unique<CCmCrystal>();
        dialog->m_pConnection = CompanyConnection();
        EXPECT_TRUE(dialog->InitCall(CString(file), CString(sql), nullptr));
        return dialog;
    }
    QStringList PrintedLines() const
    {
        QStringList lines;
        for (const auto& job : m_jobs)
            for (const auto& page : job.pages)
                lines += page;
        return lines;
    }

    tv::test::OfficeBoxes m_boxes;
    std::vector<tv::crystal::PrintJob> m_jobs;
};

TEST_P(Crystal, InitCallSaysWhyItCannotStart)
{
    CCmCrystal noFile;
    EXPECT_FALSE(noFile.InitCall(CString(), CString("SELECT 1"), nullptr));
    EXPECT_EQ(noFile.m_Application.m_lpDispatch, nullptr);
    tv::com::UnregisterServer(tv::crystal::kProgId);
    CCmCrystal noRuntime;
    EXPECT_FALSE(noRuntime.InitCall(CString(kReportPath), CString(), nullptr));
    EXPECT_EQ(noRuntime.m_strRptFile, CString(kReportPath)) << "the arguments are kept";
    EXPECT_EQ(m_boxes.texts, (std::vector<std::string>{"Δεν έχει οριστεί αρχείο εκτύπωσης!", "Ο υπολογιστής δεν υποστηρίζει Crystal Reports.\n"}));
}

TEST_P(Crystal, AFileThatIsNotAReportIsRefusedWhenOpened)
{
    const struct {
        QString path;
        const char* text; // null: no file
    } cases[] = {
        {QStringLiteral("C:\\App\\Reports\\missing.rpt"), nullptr},
        {QStringLiteral("C:\\App\\Reports\\garbage.rpt"), "PK\x03\x04 not a report"},
        {QStringLiteral("C:\\App\\Reports\\broken.rpt"), "CRYSTAL-REPORT 1\nSECTION DETAIL\nPARAM Undeclared\n"},
    };
    for (const auto& c : cases) {
        if (c.text)
            WriteReport(c.path, c.text);
        m_boxes.texts.clear();
        auto dialog = Dialog(QStringLiteral("SELECT CODE FROM dbo.CUST"), c.path);
        EXPECT_FALSE(dialog->OpenReport());
        EXPECT_EQ(dialog->m_Report.m_lpDispatch, nullptr);
        EXPECT_EQ(m_boxes.texts, std::vector<std::string>{"Σφάλμα κατα το άνοιγμα του αρχείου " + c.path.toStdString() + ".\n"});
    }
}

TEST_P(Crystal, PrintsRowsAndListValuesOnTheDefaultPrinter)
{
    auto dialog = Dialog(QStringLiteral("SELECT CODE, NAME FROM dbo.CUST ORDER BY CODE"));
    for (const char* value : {"Α", "12", "Β", "Γ"})
        dialog->m_lstParamValues.AddTail(CString(value));
    ASSERT_TRUE(dialog->OpenReport());
    ASSERT_TRUE(dialog->SetDataSource());
    ASSERT_TRUE(dialog->SetCrytalLstParams());
    ASSERT_TRUE(dialog->PrintReport(FALSE, 2));
    ASSERT_EQ(m_jobs.size(), 1u);
    EXPECT_EQ(m_jobs[0].printer, QStringLiteral("HP LaserJet"));
    EXPECT_EQ(m_jobs[0].copies, 3);
    EXPECT_EQ(m_jobs[0].orientation, DMORIENT_LANDSCAPE) << "the default printer's orientation";
    // By position: P1, P2 and P3 take the first, third and fourth values; the number (second)
    // is never assigned and P4 (sixth) has no value.
    const QStringList lines = PrintedLines();
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"Πελάτες", "P1: Α  P2: Β  P3: Γ  P4:   Amount: ", "CODE  NAME", "C1  Παπαδόπουλος & Σια",
                                            "C2  Αλεξίου"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("C3  Νίκου")));
    EXPECT_GT(QFile(m_drives.Root() + QStringLiteral("/laser.pdf")).size(), 0);
    EXPECT_TRUE(m_boxes.texts.empty());
}

TEST_P(Crystal, NamedParametersGoToTheReportsOwnPrinter)
{
    auto dialog = Dialog(QStringLiteral("SELECT CODE, NAME FROM dbo.CUST WHERE CODE = 'C2'"));
    dialog->m_arrParams.Add({CString("p4"), CString("Τέσσερα")});
    dialog->m_arrParams.Add({CString("P1"), CString("Ένα")});
    dialog->m_arrParams.Add({CString("Amount"), CString("12")});
    EXPECT_TRUE(dialog->FindParam({CString("P4"), CString()}));
    EXPECT_FALSE(dialog->FindParam({CString("P2"), CString()}));
    ASSERT_TRUE(dialog->OpenReport() && dialog->SetDataSource());
    tv::print::InstallPrinters({}, QString()); // a report printed on its own printer needs none chosen
    {
        tv::test::ModalScript cancel([](CDialog*) {}); // the print dialog offered instead, cancelled
        EXPECT_FALSE(dialog->PrintReport(TRUE, 0)) << "no printer at all and the print dialog cancelled";
    }
    EXPECT_TRUE(m_boxes.texts.empty());
    tv::print::TestPrinter laser;
    laser.name = QStringLiteral("HP LaserJet");
    laser.outputFile = m_drives.Root() + QStringLiteral("/laser.pdf");
    tv::print::InstallPrinters({laser}, QStringLiteral("HP LaserJet"));
    ASSERT_TRUE(dialog->PrintReport(TRUE, 0));
    ASSERT_EQ(m_jobs.size(), 1u);
    EXPECT_EQ(m_jobs[0].copies, 1);
    EXPECT_EQ(PrintedLines().mid(1, 4), (QStringList{"P1: Ένα  P2:   P3:   P4: Τέσσερα  Amount: ", "CODE  NAME", "C2  Αλεξίου", "P1: Ένα"}));
}

TEST_P(Crystal, WithoutAPrinterTheReportGoesToThePrintDialogsPdfFile)
{
    auto dialog = Dialog(QStringLiteral("SELECT CODE, NAME FROM dbo.CUST ORDER BY CODE"));
    ASSERT_TRUE(dialog->OpenReport() && dialog->SetDataSource());
    tv::print::InstallPrinters({}, QString());
    const QString pdf = m_drives.Root() + QStringLiteral("/Πελάτες.pdf");
    {
        tv::test::PrintDialogAnswer answer(pdf);
        ASSERT_TRUE(dialog->PrintReport(FALSE, 0));
        EXPECT_EQ(answer.Dialogs(), 1);
    }
    ASSERT_EQ(m_jobs.size(), 1u);
    EXPECT_TRUE(m_jobs[0].printer.isEmpty()) << "a file, no printer";
    ASSERT_TRUE(QFile::exists(pdf));
    if (tv::test::HasPdfToText()) {
        EXPECT_TRUE(tv::test::PdfText(pdf).contains(QStringLiteral("Αλεξίου")));
    }
    EXPECT_TRUE(m_boxes.texts.empty());
}

TEST_P(Crystal, WithoutSqlTheReportsOwnQueryRunsMended)
{
    EXPECT_EQ(CCmCrystal::FixSQLCommand(CString("SELECT \"CODE\"\r\n\tFROM Sales.dbo.CUST c, Sales.dbo.CITY")),
              CString("SELECT CODEFROM DBO.CUST C, DBO.CITY"));
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"select a from [db].dbo.t where x = 'dbo'", "SELECT A FROM DBO.T WHERE X = 'DBO'"},
        {"dbo.t", "DBO.T"},                 // "DBO" at the start: no qualifier
        {"select * from t", "SELECT * FROM T"}, // no "DBO" at all
        {"select * from x_dbo.t", "SELECT * FROM X_DBO.T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCmCrystal::FixSQLCommand(CString(c.in)), CString(c.out)) << c.in;

    auto dialog = Dialog(QString());
    ASSERT_TRUE(dialog->OpenReport());
    ASSERT_TRUE(dialog->SetDataSource());
    EXPECT_EQ(dialog->m_strSQL, CString("SELECT CODE, NAME FROM DBO.CUST WHERE CODE <> 'C3' ORDER BY CODE"));
    ASSERT_TRUE(dialog->PrintReport(TRUE, 0));
    EXPECT_TRUE(PrintedLines().contains(QStringLiteral("C2  Αλεξίου")));
    EXPECT_FALSE(PrintedLines().contains(QStringLiteral("C3  Νίκου")));
}

TEST_P(Crystal, SubReportsGetTheirOwnRowsAndAFailingOneStopsEverything)
{
    auto dialog = Dialog(QStringLiteral("SELECT CODE, NAME FROM dbo.CUST WHERE CODE = 'C1'"));
    dialog->AddSubReport(CString("cities"), CString("SELECT NAME FROM dbo.CITY ORDER BY CODE"), nullptr);
    ASSERT_TRUE(dialog->OpenReport() && dialog->SetDataSource() && dialog->PrintReport(TRUE, 0));
    const QStringList lines = PrintedLines();
    const qsizetype sub = lines.indexOf(QStringLiteral("Cities"));
    ASSERT_GT(sub, 0);
    EXPECT_EQ(lines.mid(sub + 1), (QStringList{"NAME", "Αθήνα", "Θεσσαλονίκη"}));

    const struct {
        const char* name;
        const char* sql;
        size_t boxes; // the data layer's own box, or the dialog's
    } failing[] = {{"Cities", "SELECT NAME FROM dbo.NO_SUCH_TABLE", 1}, {"Unknown", "SELECT NAME FROM dbo.CITY", 1}, {"Cities", "SELECT CODE FROM dbo.CITY", 1}};
    for (const auto& f : failing) {
        m_boxes.texts.clear();
        auto broken = Dialog(QStringLiteral("SELECT CODE, NAME FROM dbo.CUST"));
        broken->AddSubReport(CString(f.name), CString(f.sql), nullptr);
        ASSERT_TRUE(broken->OpenReport());
        EXPECT_FALSE(broken->SetDataSource()) << f.name << " " << f.sql;
        EXPECT_EQ(m_boxes.texts.size(), f.boxes) << f.sql;
    }
    EXPECT_EQ(m_boxes.texts.back(), "Σφάλμα κατά την ανάθεση SQL RECORDSET!\n\n") << "a sub-report without the report's column";
}

TEST_P(Crystal, ListsFieldsInReportOrderWithRepeats)
{
    auto dialog = Dialog(QString());
    ASSERT_TRUE(dialog->OpenReport());
    CStringList fields, params;
    ASSERT_TRUE(dialog->GetDatabaseFields(fields));
    ASSERT_TRUE(dialog->GetParameterFields(params));
    QStringList f, p;
    for (POSITION pos = fields.GetHeadPosition(); pos;)
        f << fields.GetNext(pos).qt();
    for (POSITION pos = params.GetHeadPosition(); pos;)
        p << params.GetNext(pos).qt();
    EXPECT_EQ(f, (QStringList{"@CODE", "@NAME"}));
    EXPECT_EQ(p, (QStringList{"@P1", "@P2", "@P3", "@P4", "@Amount", "@P1"}));
}

TEST_P(Crystal, PreviewShowsTheReportAndEscapeClosesItOnlyOnceOnView)
{
    auto* dialog = new CCmCrystal();
    dialog->m_pConnection = CompanyConnection();
    ASSERT_TRUE(dialog->InitCall(CString(kReportPath), CString("SELECT CODE, NAME FROM dbo.CUST ORDER BY CODE"), nullptr));
    dialog->m_lstParamValues.AddTail(CString("Προβολή"));
    MSG esc{};
    esc.message = WM_KEYDOWN;
    esc.wParam = VK_ESCAPE;
    EXPECT_TRUE(dialog->PreTranslateMessage(&esc)) << "Esc is consumed before the report is on view";
    dialog->DoModeless(SW_SHOW);
    ASSERT_TRUE(dialog->GetSafeHwnd());
    EXPECT_TRUE(dialog->m_bViewing);
    CString caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, CString("ΕΚΤΥΠΩΣΗ ΜΕ CRYSTAL REPORT"));
    const QString shown = dialog->m_Viewer.GetShownText().qt();
    EXPECT_TRUE(shown.contains(QStringLiteral("P1: Προβολή"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("C2  Αλεξίου")));
    EXPECT_FALSE(dialog->m_Viewer.GetSwitches().refresh);
    EXPECT_TRUE(dialog->m_Viewer.GetSwitches().search);
    EXPECT_TRUE(m_jobs.empty());
    HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_TRUE(dialog->PreTranslateMessage(&esc)); // closes: the dialog is gone afterwards
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_P(Crystal, APreviewThatFailsClosesItself)
{
    auto* dialog = new CCmCrystal();
    dialog->m_pConnection = CompanyConnection();
    ASSERT_TRUE(dialog->InitCall(CString(kReportPath), CString("SELECT CODE FROM dbo.NO_SUCH_TABLE"), nullptr));
    dialog->DoModeless(SW_SHOW);
    EXPECT_EQ(m_boxes.texts.size(), 1u) << "the data layer's own error";
}

TV_INSTANTIATE_BACKENDS(Crystal);

} // namespace
