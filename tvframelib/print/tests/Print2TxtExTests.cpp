// The grouped report: columns from the dictionary corrected by TV_USR_PRN_FLD, the page header,
// record lines with group changes, group and grand totals, the company's picture settings, and
// what it does with missing columns, groups and data.
#include "tvframelib/print/Print2TxtEx.h"
#include "tvframelib/print/tests/PrintTestSupport.h"

#include "platform/mfc/MsgBox.h"
#include "platform/office/ExcelServer.h"
#include "platform/office/XlsxReader.h"
#include "platform/win32/Path.h"
#include "tests/support/DbFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/TempDrives.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace {

QByteArray Golden(const char* name)
{
    QFile file(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing golden>");
}

constexpr const char* kSelect = "SELECT KATHG, KODIKOS, PERIGR, POSOTHTA, AXIA, HMER FROM dbo.FARMAKA ORDER BY KATHG, KODIKOS";

// Stock of medicines by category: group totals of its own after each category, grand totals by
// the report; every hook call is recorded.
class StockByCategory : public CPrint2TxtEx {
public:
    explicit StockByCategory(_ConnectionPtr connection, const char* sql = kSelect) : m_sql(sql)
    {
        m_pConnection = connection;
        m_strFileName = "C:\\stock.txt";
        m_bOEM = FALSE;
        m_bStdHeader = FALSE;
        InitCall(CString("FARMAKA"), CString("KATHG, KODIKOS, PERIGR, POSOTHTA, AXIA, HMER"), CString("KATHG"));
    }
    void InitSqlCommands() override { m_strSQL = CString(m_sql); }
    void SetFieldParameters() override
    {
        SetInTotals(CString("posothta"), TRUE);
        SetInTotals(CString("AXIA"), TRUE);
        SetEmptyOnZero(CString("POSOTHTA"), TRUE);
    }
    BOOL ThisRecordTasks(int level) override
    {
        calls << QStringLiteral("this%1").arg(level);
        m_group = COUNTERS_POS_AXI();
        m_groupName = m_keyCurrent.lstValues.GetHead();
        return TRUE;
    }
    BOOL PreviousRecordTasks(int level) override
    {
        calls << QStringLiteral("prev%1").arg(level);
        return PrintPosAxiSums(m_group, CString("Σύνολο ") + m_groupName, '-');
    }
    BOOL EndRecord(int level, CString& line) override
    {
        calls << QStringLiteral("end%1").arg(level);
        return !dropCode || line.Find(CString(dropCode)) < 0;
    }
    BOOL AfterEndRecord() override
    {
        AddTotalValues(m_cntLine, m_group);
        return TRUE;
    }

    using CPrint2TxtEx::FormatPrint;
    using CPrint2TxtEx::GetFieldParameters;
    using CPrint2TxtEx::GetLength;
    using CPrint2TxtEx::GetType;

    const char* m_sql;
    const char* dropCode = nullptr;
    COUNTERS_POS_AXI m_group;
    CString m_groupName;
    QStringList calls;
};

class GroupedReport : public tv::test::FrameworkDbTest {
protected:
    void SetUp() override
    {
        tv::test::FrameworkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_drives.MapDrive(u'C');
        m_lang = CTVSession::m_nLangID;
        m_model = CTVSession::m_eMemoryModel;
        CTVSession::m_nLangID = 1253;
        CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
        ExecRoot(QStringLiteral(
            "INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, PRN_PICTURE, ALIGN) VALUES "
            "('FARMAKA', 'KATHG', 200, 6, 0, 1, NULL, 'L'), ('FARMAKA', 'KODIKOS', 200, 5, 0, 2, NULL, 'L'), "
            "('FARMAKA', 'PERIGR', 200, 30, 0, 3, NULL, 'L'), ('FARMAKA', 'POSOTHTA', 5, 7, 0, 4, '99999', 'R'), "
            "('FARMAKA', 'AXIA', 5, 10, 2, 5, '99999.99', 'R'), ('FARMAKA', 'HMER', 7, 10, 0, 6, NULL, 'C')"));
        ExecRoot(QStringLiteral("INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, PrnLabel) VALUES "
                                "(1253, 'FARMAKA', 1, 'Κατηγορία', 'Κατηγ.'), (1253, 'FARMAKA', 2, 'Κωδικός', 'Κωδ.'), "
                                "(1253, 'FARMAKA', 3, 'Περιγραφή', 'Περιγραφή'), (1253, 'FARMAKA', 4, 'Ποσότητα', 'Ποσότ.'), "
                                "(1253, 'FARMAKA', 5, 'Αξία', 'Αξία'), (1253, 'FARMAKA', 6, 'Ημερομηνία', 'Ημ/νία'), "
                                "(1253, 'FARMAKA', 101, 'Απογραφή φαρμάκων', NULL)"));
        CTVSession::m_GenMsgs.LoadFlds(RootConnection(), CString("FARMAKA"));
        CTVSession::m_GenMsgs.LoadMsgs(RootConnection(), CString("FARMAKA"));
        ExecCompany(QStringLiteral("CREATE TABLE dbo.FARMAKA (KATHG varchar(10), KODIKOS varchar(10), PERIGR varchar(40), "
                                   "POSOTHTA float, AXIA float, HMER datetime)"));
        ExecCompany(QStringLiteral("INSERT INTO dbo.FARMAKA VALUES "
                                   "('ΑΝΑΛΓ', 'Α01', 'Ασπιρίνη 500mg', 10, 25.5, '20261201'), "
                                   "('ΑΝΑΛΓ', 'Α02', 'Depon 500mg', 0, 0, '20261202'), "
                                   "('ΑΝΤΙΒ', 'Β01', 'Amoxil 1g', 3, 1234.5, '20261203'), "
                                   "('ΑΝΤΙΒ ', 'Β02', 'Zinadol 500mg', 2, 30.25, NULL)"));
        // The site's corrections: the description narrower under its own title (the field is
        // named in another case), the amount under a two-line title; rows of another table or
        // of a field the report does not print change nothing.
        ExecCompany(QStringLiteral(
            "INSERT INTO dbo.TV_USR_PRN_FLD (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR, PICTURE, ALIGN) VALUES "
            "('FARMAKA', 'perigr', 200, 16, 0, 'Ονομασία', NULL, 'L'), "
            "('FARMAKA', 'AXIA', 5, 9, 2, 'Αξία\nευρώ', '99999.99', 'R'), "
            "('FARMAKA', 'TIMH', 5, 3, 0, 'x', NULL, 'R'), ('ALLO', 'KODIKOS', 200, 1, 0, 'x', NULL, 'C')"));
    }
    void TearDown() override
    {
        CTVSession::m_nLangID = m_lang;
        CTVSession::m_eMemoryModel = m_model;
        tv::test::FrameworkDbTest::TearDown();
    }
    QString Printed() { return QString(FromAnsi(m_drives.Read(QStringLiteral("C:\\stock.txt")))); }
    // Excel export to `file`; the company writes totals rows and wants the workbook saved, not
    // shown.
    void UseExcel(CPrint2TxtEx& report, const char* file)
    {
        tv::office::RegisterExcelServer();
        ExecCompany(QStringLiteral("DELETE FROM dbo.STO_ETA WHERE NAME IN ('2XLS_EMF_SYNOL', '2XLS_DO_PREVIEW')"));
        ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL) VALUES ('2XLS_EMF_SYNOL', '1'), ('2XLS_DO_PREVIEW', '0')"));
        report.m_bExcel = TRUE;
        report.m_nOutputMode = ID_PRINTOUT_EXPORT;
        report.m_nLinesPerPage = 65535;
        report.m_strFileName = CString(file);
    }
    // The cells of the workbook's first sheet, a row a line, cells joined by "|".
    static std::string SheetRows(const char* file)
    {
        std::vector<QStringList> rows;
        QString error;
        if (!tv::office::ReadSheetCells(tv::NativePath(QString::fromUtf8(file)), 0, rows, error))
            return error.toStdString();
        return Joined(rows);
    }
    static std::string Joined(const std::vector<QStringList>& table)
    {
        QStringList lines;
        for (const QStringList& row : table)
            lines << row.join(u'|');
        return lines.join(u'\n').toStdString();
    }

    tv::test::TempDrives m_drives;
    int m_lang = 0;
    CTVSession::eMemoryModel m_model{};
};

TEST_P(GroupedReport, PrintsGroupsWithTheirTotalsAndTheGrandTotals)
{
    StockByCategory report(CompanyConnection());
    report.m_lstFilters.AddTail(CString("Κατηγορίες: όλες"));
    report.m_lstFilters.AddTail(CString("Αποθήκη: κεντρική"));
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(Golden("GroupedReport.golden"), m_drives.Read(QStringLiteral("C:\\stock.txt"))) << Printed().toStdString();
    EXPECT_EQ(QStringList({"this0", "end0", "end-1", "prev0", "this0", "end0", "end-1", "prev0"}), report.calls);
    EXPECT_EQ(1, report.m_nRecordset);

    // The same object prints again to the same text.
    report.calls.clear();
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(Golden("GroupedReport.golden"), m_drives.Read(QStringLiteral("C:\\stock.txt")));
}

TEST_P(GroupedReport, ColumnsComeFromTheDictionaryCorrectedByTheSiteRows)
{
    StockByCategory report(CompanyConnection());
    ASSERT_TRUE(report.FormatPrint(CString("FARMAKA"), CString("KATHG,PERIGR , AXIA,KEIMENO"), CString()));
    CPrint2TxtEx::FLDPARAM fld;
    ASSERT_TRUE(report.GetFieldParameters(CString("PERIGR"), &fld));
    EXPECT_EQ(16, fld.nLength);
    EXPECT_EQ(CString("Ονομασία"), fld.strTitle);
    EXPECT_EQ(CString("Ονομασία"), fld.strPrompt);
    EXPECT_EQ(0, fld.nAlign);
    ASSERT_TRUE(report.GetFieldParameters(CString("AXIA"), &fld));
    EXPECT_EQ(5, fld.nFldType);
    EXPECT_EQ(9, fld.nLength);
    EXPECT_EQ(2, fld.nDecimals);
    EXPECT_EQ(CString("99999.99"), fld.strPrintPicture);
    EXPECT_EQ(2, fld.nAlign);
    ASSERT_TRUE(report.GetFieldParameters(CString("KATHG"), &fld));
    EXPECT_EQ(CString("Κατηγ."), fld.strTitle);
    EXPECT_EQ(CString("Κατηγορία"), fld.strPrompt);
    EXPECT_EQ(6, fld.nLength);
    // A field the dictionary does not know is an empty text column of no width.
    EXPECT_EQ(200, report.GetType(CString("keimeno")));
    EXPECT_EQ(0, report.GetLength(CString("KEIMENO")));
    // Rule and titles line up: 6 + 16 + 9 + 0 and a separator before each later column.
    EXPECT_EQ(CString("------ ---------------- --------- "), report.m_strRule);
    // Each title centred in its column (an odd blank to the left), the second title line blank
    // where a title has no line break.
    EXPECT_EQ(CString("Κατηγ.") + CString("     Ονομασία    ") + CString("    Αξία  ") + CString(" "), report.m_strTitles1);
    EXPECT_EQ(CString("      ") + CString("                 ") + CString("    ευρώ  ") + CString(" "), report.m_strTitles2);
    EXPECT_EQ(34, report.m_nLineWidth);
    EXPECT_EQ(35, report.GetFieldsLen());
    EXPECT_EQ(QStringList({"Απογραφή φαρμάκων"}), QStringList({QString(report.m_lstHeaders.GetHead())}));
}

TEST_P(GroupedReport, WithoutGroupFieldsEveryLineHasNoLevelAndTheEndStillClosesTheGroup)
{
    StockByCategory report(CompanyConnection());
    report.m_strGroupFields.Empty();
    report.dropCode = "Α02";
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(QStringList({"end-1", "end-1", "end-1", "end-1", "prev0"}), report.calls);
    EXPECT_FALSE(report.m_bGrouping);
    const QString text = Printed();
    EXPECT_FALSE(text.contains(QStringLiteral("Α02"))) << "a line EndRecord refuses is dropped";
    EXPECT_TRUE(text.contains(QStringLiteral("Β02")));
    EXPECT_TRUE(text.contains(QStringLiteral("   1290.25"))) << "the dropped record still counts";
}

TEST_P(GroupedReport, ASecondGroupFieldReportsItsOwnLevel)
{
    StockByCategory report(CompanyConnection());
    report.m_strGroupFields = CString("KATHG,KODIKOS");
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(QStringList({"this0", "end0", "prev1", "this1", "end1", "prev0", "this0", "end0", "prev1", "this1", "end1", "prev0"}),
              report.calls);
}

// Two recordsets, one medicine each, all printed.
struct TwoRecordsets : StockByCategory {
    TwoRecordsets(_ConnectionPtr connection)
        : StockByCategory(connection, "SELECT * FROM dbo.FARMAKA WHERE KODIKOS = 'Α01'; SELECT * FROM dbo.FARMAKA WHERE KODIKOS = 'Β01'")
    {
        m_bAllRecordsets = TRUE;
    }
    BOOL InitRecordsetPrint(int nRecordset) override
    {
        seen << nRecordset;
        return TRUE;
    }
    QList<int> seen;
};

TEST_P(GroupedReport, EveryRecordsetOfABatchContinuesTheSameFile)
{
    TwoRecordsets report(CompanyConnection());
    report.m_strGroupFields.Empty();
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(QList<int>({1, 2}), report.seen);
    const QString text = Printed();
    EXPECT_TRUE(text.contains(QStringLiteral("Α01")) && text.contains(QStringLiteral("Β01"))) << text.toStdString();
    // The second recordset goes on in the same file on the next page.
    EXPECT_EQ(2, text.count(QStringLiteral("Ονομασία")));
    EXPECT_EQ(2, report.GetPageNum());
    EXPECT_EQ(1, report.m_nRecordset);
}

TEST_P(GroupedReport, OneValueAddedPrintsNoTotals)
{
    // One record and one totalled column: one value added, no block. Two columns: a block.
    const struct {
        const char* fields;
        bool block;
    } cases[] = {{"KODIKOS, AXIA", false}, {"KODIKOS, POSOTHTA, AXIA", true}};
    for (const auto& c : cases) {
        StockByCategory report(CompanyConnection(), "SELECT * FROM dbo.FARMAKA WHERE KODIKOS = 'Β01'");
        report.InitCall(CString("FARMAKA"), CString(c.fields), CString());
        ASSERT_TRUE(report.DoPreparePrint());
        EXPECT_EQ(c.block ? 2 : 1, Printed().count(QStringLiteral("1234.50"))) << c.fields;
    }
}

TEST_P(GroupedReport, FailuresEndThePrintWithFalseAndAReason)
{
    {
        // A group field the data lacks would never change group: it is named and nothing printed.
        tv::test::MessageBoxAnswers boxes;
        StockByCategory report(CompanyConnection());
        report.m_strGroupFields = CString("KATHG, FARMAKOPOIOS");
        EXPECT_FALSE(report.DoPreparePrint());
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_TRUE(boxes.Shown()[0].text.Find(CString("FARMAKOPOIOS")) >= 0);
        EXPECT_EQ(QByteArray("<missing>"), m_drives.Read(QStringLiteral("C:\\stock.txt")));
    }
    {
        // No columns at all.
        StockByCategory report(CompanyConnection());
        report.m_strFieldList.Empty();
        EXPECT_FALSE(report.DoPreparePrint());
    }
    {
        // No rows: FALSE, or an empty page when asked for one.
        StockByCategory report(CompanyConnection(), "SELECT * FROM dbo.FARMAKA WHERE 1 = 0");
        EXPECT_FALSE(report.DoPreparePrint());
        report.m_bWriteEmptyPage = TRUE;
        report.DoPreparePrint();
        EXPECT_NE(QByteArray("<missing>"), m_drives.Read(QStringLiteral("C:\\stock.txt")));
    }
    {
        // SQL that does not run: the data object reports it.
        tv::test::MessageBoxAnswers boxes;
        StockByCategory report(CompanyConnection(), "SELECT NOTHING FROM dbo.NO_SUCH_TABLE");
        EXPECT_FALSE(report.DoPreparePrint());
    }
    {
        // The site table cannot be read: the columns cannot be built.
        tv::test::MessageBoxAnswers boxes;
        ExecCompany(QStringLiteral("DROP TABLE dbo.TV_USR_PRN_FLD"));
        StockByCategory report(CompanyConnection());
        report.m_strFileName = "C:\\none.txt";
        EXPECT_FALSE(report.DoPreparePrint());
        EXPECT_EQ(QByteArray("<missing>"), m_drives.Read(QStringLiteral("C:\\none.txt")));
    }
}

TEST_P(GroupedReport, PicturesFollowTheCompanyParametersAndCurrency)
{
    ExecCompany(QStringLiteral("INSERT INTO dbo.STO_ETA (NAME, VAL) VALUES ('15DEC_POS_APO', '1'), ('99DEF_KOD_NOM', 'USD'), "
                               "('15DEC_TIM_APO', '3')"));
    StockByCategory report(CompanyConnection());
    ASSERT_TRUE(report.GetPicLenDec());
    EXPECT_EQ(14, report.m_nLenAxia);
    EXPECT_EQ(2, report.m_nDecAxia);
    EXPECT_EQ(1, report.m_nDecPosot);
    EXPECT_EQ(4, report.m_nDecTimMon);

    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(3, report.m_nDecTimApo);
    EXPECT_EQ(CStringEx::MakePicture(14, 3, CString("9"), CString(","), CString("."), TRUE), report.m_strPicTimApo);
    EXPECT_EQ(CStringEx::MakePicture(CTVSession::m_nPicLenAxia, CTVSession::m_nPicDecAxia, CString("9"), CString(","), CString("."), TRUE),
              report.m_strPicAxia);

    // A currency the table does not hold leaves the standard decimals.
    ExecCompany(QStringLiteral("UPDATE dbo.STO_ETA SET VAL = 'XXX' WHERE NAME = '99DEF_KOD_NOM'"));
    StockByCategory other(CompanyConnection());
    ASSERT_TRUE(other.GetPicLenDec());
    EXPECT_EQ(4, other.m_nDecTimMon);
    EXPECT_EQ(2, other.m_nDecAxia);
}

TEST_P(GroupedReport, WideReportsUseCompressedPrint)
{
    tv::test::UseFixturePrinter();
    const struct {
        UINT mode;
        int width;   // of the description column; the others take 6 + 5 + 7 + 9 + 10 and five blanks
        bool compressed;
    } cases[] = {{ID_PRINTOUT_GRAPHIC, 38, false}, {ID_PRINTOUT_GRAPHIC, 39, true},
                 {ID_PRINTOUT_FILE, 39, false},    {ID_PRINTOUT_FILE, 93, false}, {ID_PRINTOUT_FILE, 94, true}};
    for (const auto& c : cases) {
        struct Wide : StockByCategory {
            using StockByCategory::StockByCategory;
            void SetFieldParameters() override { SetLength(CString("PERIGR"), width); }
            int width = 0;
        } report(CompanyConnection(), "SELECT * FROM dbo.FARMAKA WHERE 1 = 0");
        report.width = c.width;
        report.m_nOutputMode = c.mode;
        report.m_strPrinterCode = "EPSON";
        report.DoPreparePrint();
        const CString on = report.m_PrtSetup.GetCompressed(1);
        ASSERT_FALSE(on.IsEmpty());
        EXPECT_EQ(c.compressed, report.m_strSetup == report.m_PrtSetup.GetSetup() + on) << c.mode << " " << report.m_nLineWidth;
        EXPECT_EQ(c.compressed, report.m_strReset == report.m_PrtSetup.GetCompressed(0)) << c.mode << " " << report.m_nLineWidth;
    }
    CTVSession::m_saPrtSetup.RemoveAll();
}

TEST_P(GroupedReport, ExcelOutputGivesCellsWithNumberFormatsGroupAndGrandTotals)
{
    // The code read as a long text still fills its cells.
    struct LongTextCode : StockByCategory {
        using StockByCategory::StockByCategory;
        void SetFieldParameters() override
        {
            StockByCategory::SetFieldParameters();
            SetType(CString("KODIKOS"), FLD_LONGTEXT);
        }
    } report(CompanyConnection());
    // KEIMENO is a column of no width: it has no cell, and the cells after it keep their text.
    report.InitCall(CString("FARMAKA"), CString("KATHG, KODIKOS, PERIGR, KEIMENO, POSOTHTA, AXIA, HMER"), CString("KATHG"));
    report.m_lstFilters.AddTail(CString("Κατηγορίες: όλες"));
    UseExcel(report, "C:\\stock.XLS");
    ASSERT_TRUE(report.DoPreparePrint());

    const QString path = tv::NativePath(QStringLiteral("C:\\stock.XLS"));
    const std::vector<QStringList> expected{{"Απογραφή φαρμάκων", "", "", "", "", ""},
                                            {"Κατηγορίες: όλες", "", "", "", "", ""},
                                            {"Κατηγ.", "Κωδ.", "Ονομασία", "Ποσότ.", "Αξία", "Ημ/νία"},
                                            {"", "", "", "", "ευρώ", ""},
                                            {"ΑΝΑΛΓ", "Α01", "Ασπιρίνη 500mg", "10", "25.5", "01/12/26"},
                                            {"ΑΝΑΛΓ", "Α02", "Depon 500mg", "", "0", "02/12/26"},
                                            {"Σύνολο ΑΝΑΛΓ", "", "", "10", "25.5", ""},
                                            {"ΑΝΤΙΒ", "Β01", "Amoxil 1g", "3", "1234.5", "03/12/26"},
                                            {"ΑΝΤΙΒ", "Β02", "Zinadol 500mg", "2", "30.25", "/  /"},
                                            {"Σύνολο ΑΝΤΙΒ", "", "", "5", "1264.75", ""},
                                            {"", "", "", "15", "1290.25", ""}};
    EXPECT_EQ(Joined(expected), SheetRows("C:\\stock.XLS"));

    QByteArray styles;
    QString error;
    ASSERT_TRUE(tv::office::ReadPackagePart(path, QStringLiteral("xl/styles.xml"), styles, error)) << error.toStdString();
    EXPECT_TRUE(styles.contains("formatCode=\"####0\"")) << styles.constData();      // quantity, picture 99999
    EXPECT_TRUE(styles.contains("formatCode=\"####0.00\"")) << styles.constData();   // amount, picture 99999.99

    // The same object prints again to the same cells.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(report.DoPreparePrint());
    EXPECT_EQ(Joined(expected), SheetRows("C:\\stock.XLS"));
}

TEST_P(GroupedReport, EveryRecordsetOfABatchGoesIntoTheOneWorkbook)
{
    TwoRecordsets report(CompanyConnection());
    report.m_strGroupFields.Empty();
    UseExcel(report, "C:\\stock.XLS");
    ASSERT_TRUE(report.DoPreparePrint());
    // The second recordset goes on below the first on the same sheet after the page's empty
    // row, as the text goes on in the same file; the totals after each recordset run on (the
    // report's own group counter too, which now holds two values).
    const std::vector<QStringList> expected{{"Απογραφή φαρμάκων", "", "", "", "", ""},
                                            {"Κατηγ.", "Κωδ.", "Ονομασία", "Ποσότ.", "Αξία", "Ημ/νία"},
                                            {"", "", "", "", "ευρώ", ""},
                                            {"ΑΝΑΛΓ", "Α01", "Ασπιρίνη 500mg", "10", "25.5", "01/12/26"},
                                            {"", "", "", "10", "25.5", ""},
                                            {"", "", "", "", "", ""},
                                            {"ΑΝΤΙΒ", "Β01", "Amoxil 1g", "3", "1234.5", "03/12/26"},
                                            {"Σύνολο", "", "", "13", "1260", ""},
                                            {"", "", "", "13", "1260", ""}};
    EXPECT_EQ(Joined(expected), SheetRows("C:\\stock.XLS"));
    EXPECT_EQ(QList<int>({1, 2}), report.seen);
    EXPECT_EQ(1, report.m_nRecordset);
}

TEST_P(GroupedReport, AWorkbookThatCannotBeSavedFailsThePrint)
{
    // The workbook's name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(tv::NativePath(QStringLiteral("C:\\stock.XLS"))));
    for (const BOOL all : {FALSE, TRUE}) {
        SCOPED_TRACE(all ? "all recordsets" : "first recordset");
        TwoRecordsets report(CompanyConnection());
        report.m_bAllRecordsets = all;
        UseExcel(report, "C:\\stock.XLS");
        EXPECT_FALSE(report.DoPreparePrint());
        EXPECT_EQ(QList<int>({1, 2}).mid(0, all ? 2 : 1), report.seen);
        EXPECT_EQ(1, report.m_nRecordset);
        EXPECT_TRUE(report.m_XLS.m_bFinished) << "Excel is closed all the same";
    }
}

TV_INSTANTIATE_BACKENDS(GroupedReport);

// ---- without a database ----

class LayoutOnly : public CPrint2TxtEx {
public:
    LayoutOnly()
    {
        for (const char* name : {"KODIKOS", "AXIA"}) {
            FLDPARAM fld;
            fld.strFldName = name;
            fld.nLength = 8;
            m_lstFldParams.AddTail(fld);
            m_lstFields.AddTail(CString(name));
        }
    }
    using CPrint2TxtEx::GroupChanged;
    using CPrint2TxtEx::SetAlign;
    using CPrint2TxtEx::SetEmptyOnZero;
    using CPrint2TxtEx::SetInTotals;
    using CPrint2TxtEx::SetLength;
    using CPrint2TxtEx::SetMask;
    using CPrint2TxtEx::SetTitle;
    using CPrint2TxtEx::SetType;
    using CPrint2TxtEx::SetVisible;
    using CPrint2TxtEx::GetFieldParameters;
    using CPrint2TxtEx::GetFieldPosition;
    using CPrint2TxtEx::GetInTotals;
    using CPrint2TxtEx::GetLength;
    using CPrint2TxtEx::GetMask;
    using CPrint2TxtEx::GetTitle;
    using CPrint2TxtEx::GetType;
    using CPrint2TxtEx::GetVisible;
};

TEST(GroupedReportLayout, FilterTextsShareLinesThatFitTheWidth)
{
    const struct {
        int width;
        int lines;
    } cases[] = {{60, 1}, {55, 1}, {54, 2}};
    for (const auto& c : cases) {
        CStringList list;
        list.AddTail(CString(QString(20, u'α')));
        list.AddTail(CString(QString(30, u'β')));
        CPrint2TxtEx::FiltersInLines(list, c.width);
        EXPECT_EQ(c.lines, list.GetCount()) << c.width;
        if (c.lines == 1) {
            EXPECT_EQ(CString(QString(20, u'α') + QStringLiteral(" --- ") + QString(30, u'β')), list.GetHead());
        }
    }
}

TEST(GroupedReportLayout, SettersMatchNamesExactlyOrWithoutCaseAsEachOneDoes)
{
    LayoutOnly report;
    EXPECT_FALSE(report.SetLength(CString("axia"), 3));
    EXPECT_FALSE(report.SetType(CString("axia"), CPrint2TxtEx::FLD_DOUBLE));
    EXPECT_FALSE(report.SetAlign(CString("axia"), 2));
    EXPECT_FALSE(report.SetEmptyOnZero(CString("axia"), 1));
    EXPECT_TRUE(report.SetTitle(CString("axia"), CString("Αξία")));
    EXPECT_TRUE(report.SetMask(CString("axia"), CString("999.99")));
    EXPECT_TRUE(report.SetInTotals(CString("axia"), 1));
    EXPECT_TRUE(report.SetVisible(CString("axia"), 1));
    EXPECT_TRUE(report.SetLength(CString("AXIA"), 12));
    EXPECT_FALSE(report.GetFieldParameters(CString("axia"), nullptr));
    EXPECT_EQ(12, report.GetLength(CString("axia")));
    EXPECT_EQ(CString("Αξία"), report.GetTitle(CString("Axia")));
    EXPECT_EQ(CString("999.99"), report.GetMask(CString("AXIA")));
    EXPECT_EQ(1, report.GetInTotals(CString("AXIA")));
    EXPECT_EQ(1, report.GetVisible(CString("AXIA")));
    EXPECT_EQ(200, report.GetType(CString("TIMH")));
    EXPECT_EQ(1, report.GetFieldPosition(CString("axia")));
    EXPECT_EQ(-1, report.GetFieldPosition(CString("TIMH")));
}

TEST(GroupedReportLayout, GroupLevelsReportTheFirstChangeOnceARecordWasPrinted)
{
    LayoutOnly report;
    const auto key = [](std::initializer_list<const char*> values) {
        CPrint2TxtEx::GROUP_KEY k;
        for (const char* v : values)
            k.lstValues.AddTail(CString(v));
        k.nCount = static_cast<int>(values.size());
        return k;
    };
    CPrint2TxtEx::GROUP_KEY previous = key({"", ""});
    CPrint2TxtEx::GROUP_KEY current = key({"ΑΝΑΛΓ", "Α"});
    EXPECT_EQ(0, report.GroupChanged(current, previous)) << "the first record";
    EXPECT_EQ(CString("Α"), previous.lstValues.GetTail());
    report.m_bFirstRecord = FALSE;
    const struct {
        std::initializer_list<const char*> values;
        int level;
    } cases[] = {{{"ΑΝΑΛΓ", "Α"}, -1}, {{"ΑΝΑΛΓ", "Β"}, 1}, {{"ΑΝΤΙΒ", "Β"}, 0}, {{"αντιβ", "Β"}, 0}, {{"αντιβ", "Β"}, -1}};
    for (const auto& c : cases) {
        CPrint2TxtEx::GROUP_KEY k = key(c.values);
        EXPECT_EQ(c.level, report.GroupChanged(k, previous)) << *c.values.begin() << *(c.values.begin() + 1);
    }
}

TEST(GroupedReportLayout, ExcelNumberFormatsFollowThePrintPicture)
{
    const struct {
        const char* picture;
        CString format;
    } cases[] = {{"", CString("@")},
                 {"   ", CString("@")},
                 {"999.99", CString("999.99")},
                 {"XXXX", CString("@")},
                 {"@$", CStringEx::CnvCustomPict(CString("@$"), TRUE, TRUE)},
                 {"@I", CStringEx::CnvCustomPict(CString("@I"), TRUE, TRUE)}};
    for (const auto& c : cases)
        EXPECT_EQ(c.format, CPrint2TxtEx::XLSNumberFormat(CString(c.picture))) << c.picture;
}

} // namespace
