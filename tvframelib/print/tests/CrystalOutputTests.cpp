// The engine's Crystal Reports road (the dispatcher in modes 60726 and 60716, the stored
// procedure and sub-report names of TV_CRYSTAL_RPT), document forms laid out by a Crystal
// report (their temporary table and printing), and the engine's mail road.
#include "tests/support/GuiHelpers.h"
#include "tvframelib/print/DBECrystal.h"
#include "tvframelib/print/DBEPrint2Txt.h"
#include "tvframelib/print/TextPagePrinter.h"
#include "tvframelib/print/TextPrnManager.h"
#include "tvframelib/print/tests/ReportFixture.h"

#include "platform/kits/CrystalRuntime.h"
#include "platform/mapi/Mapi.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/win32/CodePage.h"
#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/office/CmCrystal.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using tv::test::StockReport;

// The PARAMETER takes its value from the report's list values, and the sub-report Totals has its
// own query, tied to it by name. Both names must match what Prepare supplies.
const char* kStockReport =
    "CRYSTAL-REPORT 1\n"
    "TITLE Αποθήκη\n"
    "PARAMETER Store STRING\n"
    "SECTION HEADER\nPARAM Store\n"
    "SECTION DETAIL\nFIELD CODE\nFIELD DESCR\nFIELD QTY\n"
    "SUBREPORT Totals\nSECTION DETAIL\nFIELD TOTAL\nEND\n";

// CODE stands twice in the detail section on purpose: the form must make one column of it and
// still print it twice. QTY is left out, although the form script has it, so a script value the
// report does not use is covered too.
const char* kFormReport =
    "CRYSTAL-REPORT 1\n"
    "PARAMETER TITLE STRING\n"
    "PARAMETER Customer STRING\n"
    "SECTION HEADER\nPARAM TITLE\nPARAM Customer\n"
    "SECTION DETAIL\nFIELD CODE\nFIELD DESCR\nFIELD CODE\n";

// Runs reports against a test database with the outside world replaced: print jobs land in m_jobs,
// message box texts in m_boxes, and the printer is a test one. A test proves success by the
// recorded lines together with an empty m_boxes, since a failure shows up as a box text rather
// than a blocking dialog.
class CrystalOutput : public tv::test::ItemsDbTest {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp only returns from that function, so each derived SetUp has to
        // ask IsSkipped() itself before it touches the database.
        ItemsDbTest::SetUp();
        if (IsSkipped())
            return;
        // Registered once for the process before a test removes it, so that it stays removed.
        tv::crystal::EnsureCrystalRuntime();
        // Runs for each test, so a test that unregisters the server cannot leave the next one
        // without it.
        tv::crystal::RegisterCrystalRuntime();
        // The key allows one row per runtime class and print ID. The table starts empty; only a
        // test that calls StockRow gives its reports a procedure name or sub-report names.
        Exec(QStringLiteral("CREATE TABLE TV_CRYSTAL_RPT (RUNTIME_CLASS varchar(100) NOT NULL, PRINT_ID int NOT NULL, RPT_NAME varchar(255) NULL, "
                            "STORED_PROC_NAME varchar(128) NULL, SUB_RPT_NAMES varchar(1000) NULL, PRIMARY KEY (RUNTIME_CLASS, PRINT_ID))"));
        // The quantities add up to 5 + 12 = 17, the total the sub-report is expected to print.
        for (const tv::test::Item& item : {tv::test::Item{"Κ001", "Ασπιρίνη", 5}, tv::test::Item{"Κ002", "Βιταμίνη C", 12}})
            AddItem(item);
        Write(QStringLiteral("C:\\App\\Reports\\stock.rpt"), kStockReport);
        Write(QStringLiteral("C:\\App\\Reports\\form.rpt"), kFormReport);
        InstallLaser();
        // Both callbacks capture this fixture and are installed globally, so TearDown has to
        // remove them before the fixture is destroyed. Answering IDOK lets the code under test
        // carry on after an error message.
        tv::crystal::SetPrintRecorder([this](const tv::crystal::PrintJob& job) { m_jobs.push_back(job); });
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& request) {
            m_boxes << QString(request.text);
            return IDOK;
        });
    }
    // GoogleTest calls this even when SetUp stopped early on a skip, so each step must also work
    // when nothing was installed. The base part comes last, undoing its setup in reverse order.
    void TearDown() override
    {
        tv::SetMessageBoxResponder({});
        tv::crystal::SetPrintRecorder({});
        tv::print::UseSystemPrinters();
        ItemsDbTest::TearDown();
    }
    // Landscape is chosen so that a test can see the job take its orientation from the printer.
    // The name passed as default must equal laser.name. Also called in mid-test to bring the
    // printer back after it was removed.
    void InstallLaser()
    {
        tv::print::TestPrinter laser;
        laser.name = QStringLiteral("HP LaserJet");
        laser.orientation = DMORIENT_LANDSCAPE;
        laser.outputFile = m_drives.Root() + QStringLiteral("/laser.pdf");
        tv::print::InstallPrinters({laser}, QStringLiteral("HP LaserJet"));
    }
    // The literals are UTF-8 in the source, while the reports and form scripts are written in the
    // ANSI code page; the Greek text is converted here on its way to the file.
    void Write(const QString& path, const char* text) { m_drives.Write(path, tv::Encode(tv::CodePage::Ansi, QString::fromUtf8(text))); }
    // Joins the pages of one job, so page breaks do not show in the result. The index is not
    // checked: assert the size of m_jobs first.
    QStringList PrintedLinesOf(size_t job) const
    {
        QStringList lines;
        for (const auto& page : m_jobs[job].pages)
            lines += page;
        return lines;
    }
    QStringList PrintedLines() const
    {
        QStringList lines;
        for (size_t job = 0; job < m_jobs.size(); ++job)
            lines += PrintedLinesOf(job);
        return lines;
    }
    // Adds the row for class CPrint2Txt and print ID 1, the one a StockReport looks up unless its
    // m_nPrintID is changed. Trailing spaces in the arguments reach the table as given, which lets
    // a test check the trimming.
    void StockRow(const char* proc, const char* subReports)
    {
        Exec(QStringLiteral("INSERT INTO TV_CRYSTAL_RPT VALUES ('CPrint2Txt', 1, 'stock.rpt', '%1', '%2')")
                 .arg(QString::fromUtf8(proc), QString::fromUtf8(subReports)));
    }
    // A report of the stock table for the Crystal road.
    void Prepare(StockReport& report)
    {
        report.m_strRptFile = CString("C:\\App\\Reports\\stock.rpt");
        report.m_strSQL = CString("SELECT CODE, DESCR, QTY FROM ITEMS ORDER BY CODE");
        // List values carry no name; this single one ends up in the report's only parameter,
        // Store.
        report.m_lstCrystalParams.AddTail(CString("Κεντρική"));
        // The name has to be that of the SUBREPORT in the report file. The query sums the same
        // rows the main query lists.
        report.AddCrystalSubReport(CString("Totals"), CString("SELECT SUM(QTY) AS TOTAL FROM ITEMS"), nullptr);
    }

    CTextPrnManager m_manager;
    std::vector<tv::crystal::PrintJob> m_jobs;
    QStringList m_boxes;
};

TEST_P(CrystalOutput, PrintModePrintsTheReportWithItsListValuesAndSubReports)
{
    StockReport report(Connection());
    Prepare(report);
    EXPECT_TRUE(m_manager.PrintOut(&report, 5000, FALSE, nullptr, FALSE, ID_PRINTOUT_CRYSTAL_PRINT, FALSE, FALSE, CString(), CString()));
    ASSERT_EQ(m_jobs.size(), 1u) << m_boxes.join(u'|').toStdString();
    EXPECT_EQ(m_jobs[0].copies, 1);
    EXPECT_EQ(m_jobs[0].orientation, DMORIENT_LANDSCAPE);
    // The report's own order: title, header parameter, column titles, one line per item by CODE,
    // then an empty line and the sub-report with its total of 17.
    EXPECT_EQ(PrintedLines(), (QStringList{"Αποθήκη", "Store: Κεντρική", "CODE  DESCR  QTY", "Κ001  Ασπιρίνη  5", "Κ002  Βιταμίνη C  12", "",
                                           "Totals", "TOTAL", "17"}));
    // A run uses up the list values, so a caller who prints the same report again must add them
    // again.
    EXPECT_EQ(report.m_lstCrystalParams.GetCount(), 0);
    EXPECT_EQ(report.m_nOutputMode, ID_PRINTOUT_CRYSTAL_PRINT);
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_P(CrystalOutput, RunReportFailsWithTheDialogsReasonAndEmptiesTheListValues)
{
    StockReport report(Connection());
    Prepare(report);
    // RunReport is called directly here, so the mode that PrintOut would have set on the report
    // has to be set by hand.
    report.m_nOutputMode = ID_PRINTOUT_CRYSTAL_PRINT;
    tv::com::UnregisterServer(tv::crystal::kProgId);
    EXPECT_FALSE(report.RunReport(0));
    EXPECT_EQ(report.m_lstCrystalParams.GetCount(), 0);
    // The server is put back before the second run, so that run can fail only on its query and not
    // again on the missing runtime.
    tv::crystal::RegisterCrystalRuntime();
    report.m_strSQL = CString("SELECT CODE FROM NO_SUCH_TABLE");
    EXPECT_FALSE(report.RunReport(0));
    EXPECT_TRUE(m_jobs.empty());
    // One box per failed run. Only the first text is compared; the second belongs to the failed
    // query.
    ASSERT_EQ(m_boxes.size(), 2);
    EXPECT_EQ(m_boxes[0], QStringLiteral("Ο υπολογιστής δεν υποστηρίζει Crystal Reports.\n"));
}

TEST_P(CrystalOutput, PreviewModeLeavesTheViewerOpen)
{
    StockReport report(Connection());
    Prepare(report);
    report.m_strCrystalCaption = CString("Αποθήκη στην οθόνη");
    EXPECT_TRUE(m_manager.PrintOut(&report, 5000, FALSE, nullptr, FALSE, ID_PRINTOUT_CRYSTAL_PREVIEW, FALSE, FALSE, CString(), CString()));
    EXPECT_TRUE(m_jobs.empty());
    CCmCrystal* preview = nullptr;
    // The viewer outlives PrintOut and is not returned by it, so it is looked up among the
    // session's open dialogs. The cast passes over dialogs of other types.
    for (INT_PTR i = 0; i < CTVSession::m_arrDlg.GetSize(); ++i)
        if (auto* dialog = dynamic_cast<CCmCrystal*>(CTVSession::m_arrDlg[i]))
            preview = dialog;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->m_bViewing);
    CString caption;
    preview->GetWindowText(caption);
    EXPECT_EQ(caption, CString("Αποθήκη στην οθόνη"));
    EXPECT_TRUE(preview->m_Viewer.GetShownText().qt().contains(QStringLiteral("Κ002  Βιταμίνη C  12")));
    EXPECT_EQ(report.m_lstCrystalParams.GetCount(), 0);
    // Nothing else in the test closes the viewer, so it is sent a Cancel. This stays the last
    // statement, because preview may no longer be valid after it.
    preview->SendMessage(WM_COMMAND, IDCANCEL);
}

TEST_P(CrystalOutput, TheReportRowNamesTheProcedureAndTheSubReports)
{
    // Both values end in a space; the checks below expect the names without it, "sp_stk001" and
    // "Totals".
    StockRow("sp_stk001 ", "Lines,Totals ");
    // The whole text comes out in upper case. In an EXEC the row's procedure replaces the one
    // named and the arguments stay: "exec sp_stk 1" becomes "EXEC SP_STK001 1". A SELECT names no
    // procedure, so only its case changes.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"exec sp_stk 1", "EXEC SP_STK001 1"},
        {"select * from t", "SELECT * FROM T"},
    };
    for (const auto& c : cases) {
        StockReport report(Connection());
        report.m_strSQL = CString(c.sql);
        report.InitRptSqlCommands();
        EXPECT_EQ(report.m_strSQL, CString(c.expected)) << c.sql;
    }
    StockReport withCommand(Connection());
    CADOCommand command;
    withCommand.m_pCrystalCmd = &command;
    withCommand.m_strSQL = CString("exec sp_stk");
    withCommand.InitRptSqlCommands();
    // A command receives the trimmed procedure name in its original case, unlike the upper-cased
    // SQL text.
    EXPECT_EQ(command.GetText(), CString("sp_stk001"));
    EXPECT_EQ(withCommand.m_strSQL, CString("exec sp_stk")) << "with a command the SQL text stays";

    StockReport report(Connection());
    // The row lists two names, so index 0 gives Lines and 1 gives Totals; -1 and 2 lie outside the
    // list and add nothing. The empty name below is dropped as well, which leaves two entries from
    // five calls.
    for (int index : {-1, 0, 1, 2})
        report.AddCrystalSubReport(index, CString("SELECT 1"), nullptr);
    report.AddCrystalSubReport(CString(), CString("SELECT 2"), nullptr);
    ASSERT_EQ(report.m_arrSubReports.GetSize(), 2);
    EXPECT_EQ(report.m_arrSubReports[0].strName, CString("Lines"));
    EXPECT_EQ(report.m_arrSubReports[1].strName, CString("Totals"));

    // Without a row the SQL text is not even upper-cased, and index 0 has no name to resolve to,
    // so no sub-report is added.
    StockReport other(Connection());
    other.m_nPrintID = 2; // no row
    other.m_strSQL = CString("exec sp_stk");
    other.InitRptSqlCommands();
    other.AddCrystalSubReport(0, CString("SELECT 1"), nullptr);
    EXPECT_EQ(other.m_strSQL, CString("exec sp_stk"));
    EXPECT_EQ(other.m_arrSubReports.GetSize(), 0);
}

// The leading # makes this a temporary table in SQL Server syntax.
const CString kFormTable("#tmpFormTest");

// A form script with a header, detail lines and a footer; its variables give the widths.
class CrystalForm : public CrystalOutput {
protected:
    void SetUp() override
    {
        CrystalOutput::SetUp();
        if (IsSkipped())
            return;
        // The number in braces is a variable's width, which becomes the width of its table column:
        // 8 for @CODE, 30 for @DESCR. @TITLE stands in both header and footer, yet must give a
        // single parameter.
        Write(QStringLiteral("C:\\Forms\\invoice.dbe"), "@HL @TITLE{20} @Customer{20}\n@LL @CODE{8} @DESCR{30} @QTY{4}\n@FL @TITLE{20}\n");
        m_script.SetScriptFile(CString("C:\\Forms\\invoice.dbe"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may take a
        // loaded script for granted.
        ASSERT_TRUE(m_script.LoadScript());
    }
    // Writes one complete line and keeps it, as EndLine gets TRUE. The answers of SetValue are
    // dropped, so a variable that does not belong to the section is passed over silently; a test
    // that cares calls SetValue itself.
    void Line(CDBECrystalForm& form, int section, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        form.BeginLine(section);
        for (const auto& [name, value] : values)
            form.SetValue(CString(name), CString(value));
        form.EndLine(TRUE);
    }

    CDBEScript m_script;
};

TEST_P(CrystalForm, LinesBecomeRowsAndHeaderValuesParameters)
{
    // The table is temporary: it lives on the one connection that made it.
    const _ConnectionPtr connection = Connection();
    CDBECrystalForm form(kFormTable);
    ASSERT_TRUE(form.Load(CString("C:\\App\\Reports\\form.rpt"), connection, m_script));
    ASSERT_TRUE(form.IsTableCreated());
    const auto& vars = form.GetVars();
    // The four are TITLE and Customer from the parameters, then CODE and DESCR from the fields;
    // the second CODE adds none. Parameters come first, which is why index 2 is @CODE.
    ASSERT_EQ(vars.size(), 4u) << "a field listed twice is one record";
    EXPECT_EQ(vars[2].name, CString("@CODE"));
    EXPECT_EQ(vars[2].width, 8);
    EXPECT_EQ(vars[3].width, 30);
    // The spaces around the title are there to be trimmed. @CODE is a detail field and must leave
    // no trace when set in a header line.
    Line(form, CDBEScript::HL, {{"@TITLE", " Τιμολόγιο "}, {"@Customer", "Φαρμακείο Νίκου"}, {"@CODE", "ignored"}});
    // The apostrophe checks that a value survives being stored through SQL. @QTY is in the script
    // but not in the report, so it has no column.
    Line(form, CDBEScript::LL, {{"@CODE", " Κ001 "}, {"@DESCR", "Ασπιρίνη o'Neil"}, {"@QTY", "5"}});
    // DESCR is left unset and prints as empty: "Κ002", two spaces, nothing, two spaces, "Κ002",
    // hence the four spaces expected below.
    Line(form, CDBEScript::LL, {{"@CODE", "Κ002"}});
    form.BeginLine(CDBEScript::LL);
    EXPECT_FALSE(form.SetValue(CString("@TITLE"), CString("x"))) << "a header variable is no database field";
    // FALSE discards the line, so only the two rows above are printed.
    form.EndLine(FALSE);

    CCmCrystal dialog;
    // The caller's parameter differs from the report's Customer in case only. It must count as the
    // same one and keep the caller's value, so the form appends just TITLE and the total is 2, not
    // 3.
    dialog.m_arrParams.Add({CString("customer"), CString("από τον καλούντα")});
    form.SetCrystalReportParams(&dialog);
    ASSERT_EQ(dialog.m_arrParams.GetSize(), 2);
    EXPECT_EQ(dialog.m_arrParams[0].strValue, CString("από τον καλούντα"));
    EXPECT_EQ(dialog.m_arrParams[1].strName, CString("TITLE"));
    EXPECT_EQ(dialog.m_arrParams[1].strValue, CString("Τιμολόγιο"));

    // The last argument counts the extra copies: 2 of them make a job of 3.
    ASSERT_TRUE(PrintDBEForm2Crystal(form, connection, 2)) << m_boxes.join(u'|').toStdString();
    ASSERT_EQ(m_jobs.size(), 1u);
    EXPECT_EQ(m_jobs[0].copies, 3);
    EXPECT_EQ(PrintedLines(), (QStringList{"TITLE: Τιμολόγιο  Customer: Φαρμακείο Νίκου", "CODE  DESCR  CODE", "Κ001  Ασπιρίνη o'Neil  Κ001", "Κ002    Κ002"}));
    form.Drop();
    EXPECT_FALSE(form.IsTableCreated());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(u'|').toStdString();
}

TEST_P(CrystalForm, AReportThatCannotServeAFormIsRefused)
{
    const struct {
        const char* report; // null: the file is missing
        bool table;
    } cases[] = {
        {nullptr, false},
        {"CRYSTAL-REPORT 1\nSECTION DETAIL\nFIELD CODE;DROP\n", false},  // not a column name
        {"CRYSTAL-REPORT 1\nSECTION DETAIL\nFIELD UNKNOWN\n", false},    // varchar(0)
        {"CRYSTAL-REPORT 1\nPARAMETER P STRING\nSECTION HEADER\nPARAM P\n", false}, // no columns
    };
    for (const auto& c : cases) {
        m_boxes.clear();
        const QString path = QStringLiteral("C:\\App\\Reports\\bad.rpt");
        // Removed on each pass so that a case with a null report really finds no file, whatever
        // ran before it.
        QFile::remove(tv::NativePath(path));
        if (c.report)
            Write(path, c.report);
        CDBECrystalForm form(kFormTable);
        EXPECT_FALSE(form.Load(CString(path), Connection(), m_script)) << (c.report ? c.report : "missing");
        EXPECT_EQ(bool(form.IsTableCreated()), c.table);
        EXPECT_EQ(m_boxes.size(), 1) << m_boxes.join(u'|').toStdString();
    }
    CDBECrystalForm noRuntime(kFormTable);
    tv::com::UnregisterServer(tv::crystal::kProgId);
    // The form was never loaded, so the call has to succeed before it needs the runtime, which is
    // unregistered at this point.
    EXPECT_TRUE(PrintDBEForm2Crystal(noRuntime, Connection(), 0)) << "a form without a report prints nothing and is not a failure";
    tv::crystal::RegisterCrystalRuntime();
}

// An invoice laid out by the form report: its main and copy scripts name the report, the header
// values come from the hook, the lines from ITEMS.
class CrystalInvoice : public CDBEPrint2Txt {
public:
    explicit CrystalInvoice(_ConnectionPtr connection) { m_pConnection = connection; }
    // The base class goes first and its failure ends the setup. The main script is always given
    // the report; the copy script only when UseCopyScript() says so.
    BOOL InitDBEScript() override
    {
        if (!CDBEPrint2Txt::InitDBEScript())
            return FALSE;
        m_nCopies = m_copies;
        for (CDBEScript* script : {&m_Script, &m_Script2}) {
            if (script == &m_Script2 && !UseCopyScript())
                break;
            // Report and connection are put on the script before Initialize, whose arguments carry
            // neither of them.
            script->m_strCrystalReport = CString("C:\\App\\Reports\\form.rpt");
            script->m_pConnection = m_pConnection;
            script->Initialize(CString("C:\\Forms\\invoice.dbe"), CString(), m_nOutputMode, 1);
        }
        return TRUE;
    }
    // Sets the same header values on every call, whatever bDetail says. The using declaration
    // below keeps the base class's other overloads visible, which this override would otherwise
    // hide.
    BOOL UpdateCustomScriptValues(int /*bDetail*/) override
    {
        SetDBEValue(CString("@TITLE"), CString("Τιμολόγιο"), 0);
        SetDBEValue(CString("@Customer"), CString("Φαρμακείο Νίκου"), 0);
        return TRUE;
    }
    using CDBEPrint2Txt::UpdateCustomScriptValues;

    int m_copies = 0;
};

class CrystalFormDispatch : public CrystalForm {
protected:
    void SetUp() override
    {
        CrystalForm::SetUp();
        if (IsSkipped())
            return;
        // The company tables the dispatcher reads its settings and currency from, empty.
        Exec(QStringLiteral("CREATE TABLE STO_ETA (NAME varchar(30) NOT NULL, VAL varchar(255) NULL, PERIGR varchar(100) NULL)"));
        Exec(QStringLiteral("CREATE TABLE PP_XEN_NOM (KPP_XEN_NOM varchar(10) NOT NULL, DEKAD_AXIA int NULL, DEKAD_TIM_MON int NULL)"));
        m_savedConnection = CTVSession::m_ptrConnection;
        // One connection is kept for the whole test and shared with the session, so that TableRows
        // can see the temporary tables the forms create.
        m_connection = Connection();
        CTVSession::m_ptrConnection = m_connection;
    }
    void TearDown() override
    {
        // The session gets its former connection back and the fixture lets go of its own before
        // the base class takes the database down.
        CTVSession::m_ptrConnection = m_savedConnection;
        m_connection = nullptr;
        CrystalForm::TearDown();
    }
    // Rows of a table on the forms' connection (their tables are temporary); -1 when there is
    // no such table.
    long TableRows(const CString& table)
    {
        // A missing table shows itself only as a _com_error from the query, so every such error is
        // answered with -1. A table without rows gives 0 and stays distinguishable.
        try {
            _RecordsetPtr rows = OpenQuery(m_connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString(table)), adOpenStatic, adLockReadOnly);
            return long(rows->GetFields()->GetItem(_variant_t(0L))->GetValue());
        } catch (const _com_error&) {
            return -1;
        }
    }

    static QStringList TempFiles() { return QDir(tv::NativePath(QStringLiteral("C:\\Temp"))).entryList(QDir::Files); }

    _ConnectionPtr m_savedConnection;
    _ConnectionPtr m_connection;
};

TEST_P(CrystalFormDispatch, TheFormAndItsCopiesPrintFromTheirTablesWhichGoWithTheForm)
{
    // The third line is the row of the empty detail line: three empty cells joined by two
    // separators of two spaces, so exactly four spaces.
    const QStringList page{"TITLE: Τιμολόγιο  Customer: Φαρμακείο Νίκου", "CODE  DESCR  CODE", "    ", "Κ001  Ασπιρίνη  Κ001", "Κ002  Βιταμίνη C  Κ002"};
    // A second job needs both a copies file and a copy count above 0. In the first case the main
    // form prints once and the copies job carries all 3; in the second the count of 3 has no
    // effect for want of the file.
    const struct {
        const char* what;
        bool extraFile;
        int copies;
        bool printer;
        std::vector<int> jobCopies; // the copies of each job printed
        BOOL printed;               // what printing the main report again answers
    } cases[] = {
        {"copies file with 3 copies", true, 3, true, {1, 3}, TRUE},
        {"no copies file", false, 3, true, {1}, TRUE},
        {"no copies asked", true, 0, true, {1}, TRUE},
        {"no printer", true, 2, false, {}, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_jobs.clear();
        m_boxes.clear();
        // Held in an optional so that the script exists only in the case without a printer, and
        // then to the end of the pass, covering the second print as well.
        std::optional<tv::test::ModalScript> cancel; // without a printer the print dialog, cancelled
        if (!c.printer) {
            tv::print::InstallPrinters({}, QString());
            cancel.emplace([](CDialog*) {});
        }
        CString mainTable, copyTable;
        {
            // The form lives in an inner block because its destruction is what must remove the
            // tables. Their names are copied out beforehand for the check after the block.
            CrystalInvoice form(m_connection);
            form.m_bExtraFile = c.extraFile;
            form.m_copies = c.copies;
            form.m_nDetailLines = 4;
            ASSERT_TRUE(TempFiles().isEmpty());
            ASSERT_TRUE(CTVSession::m_TextPrnManager.PrintDBEScript(&form, CString(), CString("SELECT CODE, DESCR, QTY FROM ITEMS ORDER BY CODE"), 0, 0,
                                                                     ID_PRINTOUT_GRAPHIC));
            // The report printed from the tables: neither the print file nor the copies file stays.
            EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
            ASSERT_EQ(m_jobs.size(), c.jobCopies.size()) << m_boxes.join(u'|').toStdString();
            for (size_t i = 0; i < m_jobs.size(); ++i) {
                EXPECT_EQ(m_jobs[i].copies, c.jobCopies[i]);
                EXPECT_EQ(PrintedLinesOf(i), page);
            }
            mainTable = form.m_Script.m_strTempTable;
            copyTable = form.m_Script2.m_strTempTable;
            EXPECT_EQ(TableRows(mainTable), 3) << "the empty detail line evaluated first, then one row per record";
            // The copy table is filled whenever there is a copies file, even with no copies asked
            // for or no printer to print them.
            EXPECT_EQ(TableRows(copyTable), c.extraFile ? 3 : -1);
            // Prints from the tables that are still there, so it may add a job. It therefore
            // follows the checks on m_jobs, which the next pass clears.
            EXPECT_EQ(form.PrintDBE2Crystal(), c.printed);
            EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(u'|').toStdString();
        }
        EXPECT_EQ(TableRows(mainTable), -1);
        EXPECT_EQ(TableRows(copyTable), -1);
        if (!c.printer)
            InstallLaser();
    }
}

TEST_P(CrystalFormDispatch, AFormWhoseReportCannotBePreparedPrintsAsText)
{
    // Replaces the good report from SetUp. UNKNOWN is not a variable of the script and has no
    // width, so the form's table cannot be created.
    Write(QStringLiteral("C:\\App\\Reports\\form.rpt"), "CRYSTAL-REPORT 1\nSECTION DETAIL\nFIELD UNKNOWN\n");
    std::vector<QByteArray> pages;
    tv::print::TextPagePrinting printing;
    // Reads the bytes during the call, since the print file is temporary and need not exist once
    // printing has returned.
    printing.printPages = [&pages](const CString& file, int) {
        QFile bytes(tv::NativePath(QString(file)));
        pages.push_back(bytes.open(QIODevice::ReadOnly) ? bytes.readAll() : QByteArray());
        return TRUE;
    };
    tv::print::SetTextPagePrinting(printing);
    CrystalInvoice form(m_connection);
    form.m_nDetailLines = 0;
    EXPECT_TRUE(CTVSession::m_TextPrnManager.PrintDBEScript(&form, CString(), CString("SELECT CODE, DESCR, QTY FROM ITEMS ORDER BY CODE"), 0, 0,
                                                            ID_PRINTOUT_GRAPHIC));
    // The stub refers to the local vector pages, so the standard services are put back before an
    // assertion can leave the function.
    tv::print::SetTextPagePrinting(tv::print::TextPagePrinterServices());
    EXPECT_TRUE(form.m_Script.m_strCrystalReport.IsEmpty());
    EXPECT_TRUE(m_jobs.empty());
    ASSERT_EQ(pages.size(), 1u);
    // The text road writes the OEM code page, not the ANSI one used for the report and script
    // files.
    EXPECT_TRUE(pages[0].contains(tv::Encode(tv::CodePage::Oem, QStringLiteral("Ασπιρίνη")))) << pages[0].toStdString();
    EXPECT_EQ(m_boxes.size(), 1) << "the refused table is reported once : " << m_boxes.join(u'|').toStdString();
}

TEST(CrystalMail, SendMailHandsTheMessageToTheMailLayer)
{
    std::vector<tv::mapi::MailRequest> sent;
    // The handler refers to the local vector sent. It is removed right after the two calls, ahead
    // of the assertions that can end the test early.
    tv::mapi::SetMailHandler([&](const tv::mapi::MailRequest& request) {
        sent.push_back(request);
        return ULONG(SUCCESS_SUCCESS);
    });
    tv::test::TempDrives drives;
    drives.MapDrive(u'C');
    drives.Write(QStringLiteral("C:\\Print\\stock.txt"), "stock");
    EXPECT_TRUE(CPrint2Txt::SendMailS(CString("farmakeio@example.gr"), CString("C:\\Print\\stock.txt"), CString("Αποθήκη"), CString("Η κατάσταση"),
                                      CString("logistirio@example.gr")));
    // With everything but the recipient empty the mail still goes out; the empty strings must not
    // turn into a blank copy recipient or attachment.
    EXPECT_TRUE(CPrint2Txt::SendMailS(CString("farmakeio@example.gr"), CString(), CString(), CString(), CString()));
    tv::mapi::SetMailHandler({});
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].recipients.size(), 2u);
    EXPECT_EQ(sent[0].recipients[0].address, CString("farmakeio@example.gr"));
    EXPECT_EQ(sent[0].recipients[1].recipClass, MAPI_CC);
    EXPECT_EQ(sent[0].subject, CString("Αποθήκη"));
    // Only the start is compared, so the mail road may add text after the caller's.
    EXPECT_TRUE(sent[0].body.qt().startsWith(QStringLiteral("Η κατάσταση")));
    ASSERT_EQ(sent[0].attachments.size(), 1u);
    EXPECT_EQ(sent[0].attachments[0].path, CString("C:\\Print\\stock.txt"));
    EXPECT_EQ(sent[1].recipients.size(), 1u) << "no cc, no attachment";
    EXPECT_TRUE(sent[1].attachments.empty());
}

// A derived fixture does not inherit the instantiation of its base, so each of the three needs its
// own line for its TEST_P tests to run.
TV_INSTANTIATE_BACKENDS(CrystalOutput);
TV_INSTANTIATE_BACKENDS(CrystalForm);
TV_INSTANTIATE_BACKENDS(CrystalFormDispatch);

} // namespace
