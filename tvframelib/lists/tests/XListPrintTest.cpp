// The editable list's text report on both back-ends: the printed pages byte for byte (a small
// list, a wide one in compressed print, a page break, Greek text in the print file's code
// page), the widths from the list's customisation and the company's code widths, the SQL the
// list's print command chooses, the parent's own cell texts, and the print through the preview.
#include "tvframelib/print/XListPrint2Txt.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/lists/XListCtrl.h"
#include "tvframelib/lists/tests/ListFixture.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/TextPrnManager.h"
#include "tvframelib/print/tests/ReportFixture.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Locale.h"
#include "tests/support/PrintDialogAnswer.h"
#include "tests/support/PrintOutput.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 9), QTime(14, 5, 7));

// One column of the list: caption, field, width in the list, text limit, alignment, field
// type, picture.
struct Col {
    const char* title;
    const char* field;
    int listWidth;
    int limit;
    int align;
    int fieldType;
    const char* picture;
};

const Col kSmall[] = {{"Κωδικός", "CODE", 80, 6, 0, 200, ""},
                      {"Περιγραφή\nείδους", "NAME", 120, 12, 0, 200, ""},
                      {"Τιμή", "PRICE", 60, 8, 2, 5, "999.99"},
                      {"Είδος", "KIND", 0, 2, 0, 200, ""}};

// Left-aligned and right-aligned in exactly n characters, longer texts cut (the report's
// padding, written out here).
QString L(const QString& text, int n) { return text.leftJustified(n, u' ', true); }
QString R(const QString& text, int n) { return text.size() >= n ? text.left(n) : text.rightJustified(n, u' '); }
// Centred in n characters, trimmed first, an odd blank on the left; longer texts as L.
QString C(const QString& text, int n)
{
    const QString t = text.trimmed();
    if (t.size() >= n)
        return L(t, n);
    const QString side((n - t.size()) / 2, u' ');
    return R(side + t + side, n);
}

// The engine's standard page header at kNow: the engine's title and page on the left, date,
// time and page right-aligned in the rest of the line width (cut when longer).
QString StandardHeader(const QString& title, int page, int width)
{
    const QString pageText = QStringLiteral(" - Σελ.") + QString::number(page).rightJustified(6);
    const QString left = title + pageText;
    const QString right = QString(CGRDate().DTOC(tv::ToSystemTime(kNow), 0)) + QStringLiteral(" 14:05") + pageText;
    return left + (width - left.size() > 0 ? R(right, width - left.size()) : QString());
}

// The print file of the given pages: each page's first line after the set-up sequence, the
// reset sequence and a form feed after the page's last line (a full page) or on a line of
// their own (the last page).
QByteArray PrintFile(const std::vector<QStringList>& pages, int linesPerPage, bool oem, const QByteArray& setup, const QByteArray& reset)
{
    auto bytes = [oem](const QString& text) { return oem ? ToOem(CString(text)) : ToAnsi(CString(text)); };
    QByteArray out;
    for (const QStringList& page : pages) {
        for (int i = 0; i < page.size(); ++i) {
            out += (i == 0 ? setup : QByteArray()) + bytes(page[i]);
            if (i + 1 == linesPerPage)
                out += reset + "\r\n\f";
            else
                out += "\r\n";
        }
        if (page.size() < linesPerPage)
            out += reset + "\r\n\f";
    }
    return out;
}

class XListPrint : public tv::test::ItemsDbTest {
protected:
    void SetUp() override
    {
        ItemsDbTest::SetUp();
        if (IsSkipped())
            return;
        tv::SetClockSource([] { return kNow; });
        Exec("CREATE TABLE PRICES (CODE varchar(6) NOT NULL PRIMARY KEY, NAME varchar(40) NULL, NOTE varchar(60) NULL, "
             "PRICE float NULL, KIND varchar(2) NULL)");
        Exec("INSERT INTO PRICES (CODE, NAME, NOTE, PRICE, KIND) VALUES ('A01', 'Ασπιρίνη 500', 'Για πόνο', 2.5, 'X'), "
             "('B02', 'Depon', NULL, NULL, 'Y'), ('C03', 'Γάζες αποστειρωμένες μεγάλες', 'Ψυγείο', 12.75, 'Z')");
        connection = Connection();
        parent.CreateEx(0, u"", u"Αποθήκη", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 400, nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 680, 360), &parent, 1001);
        list.OnInit(TRUE, FALSE, FALSE);
        list.m_pConnection = connection;
        list.SetDefTable(CString("PRICES"));
        list.m_bFocusOnRedraw = 0;
    }
    void TearDown() override
    {
        tv::SetClockSource({});
        tv::SetPopupMenuResponder({});
        tv::SetFileDialogResponder({});
        tv::SetModalHook({});
        tv::print::SetAvailablePrinterChoice({});
        if (list.GetSafeHwnd())
            list.DestroyWindow();
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
        connection.Release();
        ItemsDbTest::TearDown();
    }
    template <size_t N>
    void Columns(const Col (&cols)[N])
    {
        int i = 0;
        for (const Col& c : cols) {
            list.m_Columns.AddColumn(CString(c.title), CString(c.field), c.listWidth, c.limit, c.align, CString(), c.fieldType, 1, CString(), 0,
                                     CString(), i == 0, CString(c.picture), CString());
            list.InsertColumnEx(i++, CString(c.title), LVCFMT_LEFT, c.listWidth);
        }
    }
    // Runs the report straight to C:\Print\out.txt as the print manager would for a file.
    QByteArray Run(CXListPrint2Txt& report, const char* sql, int linesPerPage = 59, BOOL oem = TRUE)
    {
        report.m_pConnection = connection;
        report.m_pListCtrl = &list;
        report.m_strSQL = sql;
        report.m_FldCustLP = list.m_FldCustLP;
        report.m_nOutputMode = ID_PRINTOUT_FILE;
        report.m_strPrinterCode = "EPSON";
        report.m_strFileName = "C:\\Print\\out.txt";
        report.m_nLinesPerPage = linesPerPage;
        report.m_bOEM = oem;
        EXPECT_TRUE(report.DoPreparePrint());
        return m_drives.Read(QStringLiteral("C:\\Print\\out.txt"));
    }

    _ConnectionPtr connection;
    tv::test::RecordingParent parent;
    CXListCtrl list;
};

const char* const kAll = "SELECT CODE, NAME, NOTE, PRICE, KIND FROM PRICES ORDER BY CODE";

TEST_P(XListPrint, ASmallListPrintsItsTitleRulesCaptionsAndOneLinePerRecord)
{
    Columns(kSmall);
    CXListPrint2Txt report;
    const QByteArray out = Run(report, kAll);
    // Widths: the caption (7) over the limit (6); the caption with its line feed as a blank
    // (16) over the limit (12); the limit (8) over the caption; the hidden column none.
    const QStringList page = {StandardHeader(QString(), 1, 33),
                              QStringLiteral("             Αποθήκη             "),
                              QStringLiteral("------- ---------------- --------"),
                              QStringLiteral("Κωδικός Περιγραφή είδους   Τιμή  "),
                              QStringLiteral("------- ---------------- --------"),
                              QStringLiteral("A01     Ασπιρίνη 500         2.50"),
                              QStringLiteral("B02     Depon                0.00"),   // a NULL number: 0 by the picture
                              QStringLiteral("C03     Γάζες αποστειρωμ    12.75")};  // cut to its width
    EXPECT_EQ(PrintFile({page}, 59, true, tv::test::kSetup, tv::test::kReset), out);
    EXPECT_TRUE(out.contains(QByteArray("\x80\xa7\xa6\x9f\xe3\xa1\x9e", 7)))  // "Αποθήκη" in code page 737
        << out.toHex().toStdString();
    EXPECT_EQ((std::vector<UINT>{7, 16, 8, 0}), report.m_arrWidths);
    EXPECT_EQ(33, report.m_nLineWidth);
    EXPECT_EQ(4, report.m_nPageHeadLines);

    // The parent's own texts print as it left them; the same file in Windows text otherwise.
    parent.answers[WM_ADOLIST_CELLTEXT] = 1;
    CXListPrint2Txt asIs;
    const QByteArray raw = Run(asIs, kAll, 59, FALSE);
    EXPECT_TRUE(raw.contains(ToAnsi(CString("A01     Ασπιρίνη 500          2.5\r\n")))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(ToAnsi(CString("B02     Depon                    \r\n")))) << raw.toStdString();
}

TEST_P(XListPrint, AWideListPrintsCompressedWithWidthsFromTheCustomisation)
{
    const Col cols[] = {{"Κωδικός", "CODE", 80, 6, 0, 200, ""},
                        {"Περιγραφή", "NAME", 120, 50, 0, 200, ""},
                        {"Σημειώσεις", "NOTE", 120, 40, 1, 200, ""},
                        {"Τιμή", "PRICE", 60, 8, 2, 5, "999.99"},
                        {"Είδος", "KIND", 0, 2, 0, 200, ""}};
    Columns(cols);
    list.m_FldCustLP.SetFieldLength(CString("KIND"), 3);   // a hidden column printed
    CXListPrint2Txt report;
    const QByteArray out = Run(report, kAll);
    // 7 + 35 + 35 (limits stop at 35) + 8 + 3, with four separators: 92 > 80 characters.
    const QString rule = QStringLiteral("-").repeated(7) + " " + QStringLiteral("-").repeated(35) + " " + QStringLiteral("-").repeated(35) + " " +
                         QStringLiteral("-").repeated(8) + " ---";
    ASSERT_EQ(92, rule.size());
    const QString sep(u' ');
    const QStringList page = {StandardHeader(QString(), 1, 92),
                              C(QStringLiteral("Αποθήκη"), 92),
                              rule,
                              C(QStringLiteral("Κωδικός"), 7) + sep + C(QStringLiteral("Περιγραφή"), 35) + sep + C(QStringLiteral("Σημειώσεις"), 35) + sep +
                                  C(QStringLiteral("Τιμή"), 8) + sep + QStringLiteral("Είδ"),
                              rule,
                              L("A01", 7) + sep + L(QStringLiteral("Ασπιρίνη 500"), 35) + sep + C(QStringLiteral("Για πόνο"), 35) + sep +
                                  QStringLiteral("    2.50 X  "),
                              L("B02", 7) + sep + L(QStringLiteral("Depon"), 35) + sep + C(QString(), 35) + sep + QStringLiteral("    0.00 Y  "),
                              L("C03", 7) + sep + L(QStringLiteral("Γάζες αποστειρωμένες μεγάλες"), 35) + sep + C(QStringLiteral("Ψυγείο"), 35) + sep +
                                  QStringLiteral("   12.75 Z  ")};
    // The title's odd blank goes to the left: 43 blanks, the title, 42 blanks.
    ASSERT_EQ(QString(43, u' ') + QStringLiteral("Αποθήκη") + QString(42, u' '), page[1]);
    const QByteArray compressedSetup = QByteArray(tv::test::kSetup) + tv::test::kCompressedOn;
    const QByteArray compressedReset = QByteArray(tv::test::kCompressedOff) + tv::test::kReset;
    EXPECT_EQ(PrintFile({page}, 59, true, compressedSetup, compressedReset), out);

    // A customisation of length 0 hides a column the list shows.
    list.m_FldCustLP.SetFieldLength(CString("NOTE"), 0);
    CXListPrint2Txt narrower;
    Run(narrower, kAll);
    EXPECT_EQ((std::vector<UINT>{7, 35, 0, 8, 3}), narrower.m_arrWidths);
    EXPECT_EQ(56, narrower.m_nLineWidth);
}

TEST_P(XListPrint, APageBreakRepeatsTheHeaderWithTheNextPageNumber)
{
    Columns(kSmall);
    Exec("INSERT INTO PRICES (CODE, NAME, NOTE, PRICE, KIND) VALUES ('D04', 'Ωτοσταγόνες', NULL, 7, 'W')");
    CXListPrint2Txt report;
    const QByteArray out = Run(report, kAll, 8);
    const QStringList header = {QStringLiteral("             Αποθήκη             "), QStringLiteral("------- ---------------- --------"),
                                QStringLiteral("Κωδικός Περιγραφή είδους   Τιμή  "), QStringLiteral("------- ---------------- --------")};
    const QStringList page1 = QStringList{StandardHeader(QString(), 1, 33)} + header +
                              QStringList{QStringLiteral("A01     Ασπιρίνη 500         2.50"), QStringLiteral("B02     Depon                0.00"),
                                          QStringLiteral("C03     Γάζες αποστειρωμ    12.75")};
    const QStringList page2 = QStringList{StandardHeader(QString(), 2, 33)} + header +
                              QStringList{L("D04", 7) + " " + L(QStringLiteral("Ωτοσταγόνες"), 16) + " " + R("7.00", 8)};
    EXPECT_EQ(PrintFile({page1, page2}, 8, true, tv::test::kSetup, tv::test::kReset), out);
    EXPECT_EQ(2, report.GetPageNum());
}

TEST_P(XListPrint, ThePrintCommandChoosesItsSqlAndGoesToTheChosenFile)
{
    Columns(kSmall);
    const CString rootConnection = CTVSession::m_strRootConnection;
    CTVSession::m_strRootConnection = CString(ConnectionString());
    tv::SetPopupMenuResponder([](CMenu*) { return static_cast<UINT>(ID_PRINTOUT_FILE); });
    tv::SetFileDialogResponder([](const CFileDialog&) { return CString("C:\\Print\\list.txt"); });
    tv::print::SetAvailablePrinterChoice([](_ConnectionPtr, BOOL, CString& code, CString& port) {
        code = "EPSON";
        port = "LPT1:";
        return TRUE;
    });
    list.SetSortImage(0, 0);   // ordered by CODE, descending
    const struct {
        const char* printSql;
        const char* defSql;
        QStringList codes;
    } cases[] = {{"", "SELECT CODE, NAME, PRICE, KIND FROM PRICES", {"C03", "B02", "A01"}},
                 {"", "SELECT CODE, NAME, PRICE, KIND FROM PRICES order by CODE", {"A01", "B02", "C03"}},
                 {"SELECT CODE, NAME, PRICE, KIND FROM PRICES WHERE CODE <> 'B02' ORDER BY CODE", "SELECT * FROM NOTHING", {"A01", "C03"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printSql);
        list.m_strPrintSQL = c.printSql;
        list.SetDefSQL(CString(c.defSql));
        EXPECT_TRUE(list.Print());
        const QString text = QString(FromAnsi(m_drives.Read(QStringLiteral("C:\\Print\\list.txt"))));   // Windows text
        QStringList codes;
        for (const QString& line : text.split(QStringLiteral("\r\n")).mid(5))
            if (line.size() > 3 && line.at(0).isLetter())
                codes << line.left(3);
        EXPECT_EQ(c.codes, codes) << text.toStdString();
    }

    // The company's code widths: the code picture's length and the rest of the total.
    Exec("CREATE TABLE dbo.STO_ETA (NAME varchar(30) NOT NULL PRIMARY KEY, VAL varchar(60) NULL, PERIGR varchar(60) NULL)");
    Exec("INSERT INTO dbo.STO_ETA (NAME, VAL, PERIGR) VALUES ('15APO_PIC', '99999999', ''), ('15PLH_XAR_EKT_KOD_PER', '30', '')");
    CXListCtrl codes;
    codes.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 1002);
    codes.OnInit(TRUE, FALSE, FALSE);
    codes.m_pConnection = connection;
    const Col eid[] = {{"Κωδικός είδους", "EID_CODE", 80, 40, 0, 200, ""}, {"Περιγραφή", "EID_PERIGR", 120, 4, 0, 200, ""}};
    int i = 0;
    for (const Col& col : eid) {
        codes.m_Columns.AddColumn(CString(col.title), CString(col.field), col.listWidth, col.limit, col.align, CString(), col.fieldType, 1,
                                  CString(), 0, CString(), 0, CString(), CString());
        codes.InsertColumnEx(i++, CString(col.title), LVCFMT_LEFT, col.listWidth);
    }
    codes.setEidCodePerigrLen();
    codes.m_strPrintSQL = "SELECT CODE AS EID_CODE, NAME AS EID_PERIGR FROM PRICES ORDER BY CODE";
    EXPECT_TRUE(codes.Print());
    const QStringList lines = QString(FromAnsi(m_drives.Read(QStringLiteral("C:\\Print\\list.txt")))).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 7);
    // 8 and 30 - 8 characters whatever the captions and limits say.
    EXPECT_EQ(QStringLiteral("-------- ----------------------"), lines[2]);
    EXPECT_EQ(L(QStringLiteral("Κωδικός"), 8) + " " + C(QStringLiteral("Περιγραφή"), 22), lines[3]);
    EXPECT_EQ(L("C03", 8) + " " + L(QStringLiteral("Γάζες αποστειρωμένες μεγάλες"), 22), lines[7]);
    codes.DestroyWindow();
    CTVSession::m_strRootConnection = rootConnection;
}

TEST_P(XListPrint, ThePreviewShowsThePagesTheReportWritesOnItsWorker)
{
    Columns(kSmall);
    list.SetDefSQL(CString("SELECT CODE, NAME, PRICE, KIND FROM PRICES ORDER BY CODE"));
    list.LoadItems();
    ASSERT_EQ(3, list.GetItemCount());
    tv::SetPopupMenuResponder([](CMenu*) { return static_cast<UINT>(ID_PRINTOUT_PREVIEW); });
    QStringList shown;
    bool previewed = false;
    tv::SetModalHook([&](CDialog* d) {
        auto* preview = dynamic_cast<CEktReport*>(d);
        ASSERT_NE(nullptr, preview);
        EXPECT_EQ(WAIT_OBJECT_0, tv::WaitWithMessageLoop([&] { return !preview->m_bWaiting; }, 10000));
        for (int row = 0; row < preview->m_List.GetItemCount(); ++row)
            shown << QString(preview->m_List.GetItemText(row, 0));
        previewed = true;
        preview->SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_TRUE(list.Print());
    ASSERT_TRUE(previewed);
    ASSERT_GE(shown.size(), 8);
    EXPECT_EQ((QStringList{QStringLiteral("             Αποθήκη"), QStringLiteral("------- ---------------- --------"),
                           QStringLiteral("Κωδικός Περιγραφή είδους   Τιμή"), QStringLiteral("------- ---------------- --------"),
                           QStringLiteral("A01     Ασπιρίνη 500         2.50"), QStringLiteral("B02     Depon                0.00"),
                           QStringLiteral("C03     Γάζες αποστειρωμ    12.75")}),
              QStringList(shown.mid(1, 7)).replaceInStrings(QRegularExpression(QStringLiteral("\\s+$")), QString()));
    EXPECT_EQ(3, list.GetItemCount());   // the list is as it was
}

TEST_P(XListPrint, AWholeNumberIsShownByItsPictureInTheWindowThePrintOutAndTheWorkbook)
{
    // One list, three outputs, one form: an int column's picture writes its numbers in the
    // window, on the printed page and in the workbook's number format; "7.500" typed in the
    // Greek locale is seven thousand five hundred in all three, as in the database.
    tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
    Exec("CREATE TABLE BALANCES (CODE varchar(6) NOT NULL PRIMARY KEY, NAME varchar(40) NULL, BALANCE int NULL)");
    Exec("INSERT INTO BALANCES (CODE, NAME, BALANCE) VALUES ('K01', 'Παπαδόπουλος', 20000), ('K02', 'Ιωάννου', 3)");
    const Col cols[] = {{"Κωδικός", "CODE", 80, 6, 0, adVarChar, ""},
                        {"Πελάτης", "NAME", 120, 20, 0, adVarChar, ""},
                        {"Υπόλοιπο", "BALANCE", 90, 14, 2, adInteger, "@E9,999,999,999"}};
    Columns(cols);
    list.SetDefTable(CString("BALANCES"));
    list.SetDefSQL(CString("SELECT CODE, NAME, BALANCE FROM BALANCES"));
    list.LoadItems();
    ASSERT_EQ(2, list.GetItemCount());
    const int k02 = list.GetItemText(0, 0) == CString("K02") ? 0 : 1;
    list.SetItemText(k02, 2, CString("7.500"));
    ASSERT_TRUE(list.ItemSaveLast(k02, 3, GLL_KEY_EDIT)) << list.m_strLastError.qt().toStdString();
    EXPECT_EQ(QStringLiteral("7500"), ValueText(OpenQuery(connection, QStringLiteral("SELECT BALANCE FROM BALANCES WHERE CODE = 'K02'"), adOpenStatic,
                                                          adLockReadOnly)
                                                    ->GetFields()
                                                    ->ItemAt(0)
                                                    ->GetValue()));
    EXPECT_EQ(CString("20.000"), list.GetItemText(1 - k02, 2));
    EXPECT_EQ(CString("7.500"), list.GetItemText(k02, 2));

    // The print-out through the print manager, graphic, into a PDF file.
    const QString pdf = tv::NativePath(QStringLiteral("C:\\Print\\Υπόλοιπα.pdf"));
    tv::SetPopupMenuResponder([](CMenu*) { return static_cast<UINT>(ID_PRINTOUT_GRAPHIC); });
    {
        tv::test::PrintDialogAnswer answer(pdf, true);
        EXPECT_TRUE(list.Print());
        EXPECT_EQ(1, answer.Dialogs());
    }
    ASSERT_TRUE(QFile::exists(pdf));
    if (tv::test::HasPdfToText()) {
        const QString text = tv::test::PdfText(pdf);
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("K01 +Παπαδόπουλος +20\\.000(\\s|$)")))) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("K02 +Ιωάννου +7\\.500(\\s|$)")))) << text.toStdString();
    }

    // The export into a workbook: numbers, in the number format made from the picture.
    const QString workbook = tv::NativePath(QStringLiteral("C:\\Print\\Υπόλοιπα.xlsx"));
    tv::SetPopupMenuResponder([](CMenu*) { return static_cast<UINT>(ID_PRINTOUT_EXPORT); });
    tv::SetFileDialogResponder([](const CFileDialog&) { return CString("C:\\Print\\Υπόλοιπα.xlsx"); });
    EXPECT_TRUE(list.Print());
    ASSERT_TRUE(QFile::exists(workbook));
    if (!tv::test::HasWorkbookReader())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QProcess reader;
    reader.start(tv::test::WorkbookPython(), {QStringLiteral("-c"),
                                              QStringLiteral("import sys, openpyxl\n"
                                                             "for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():\n"
                                                             "    c = row[2] if len(row) > 2 else None\n"
                                                             "    if c is not None and isinstance(c.value, (int, float)):\n"
                                                             "        print('%s %r %s' % (row[0].value, c.value, c.number_format))\n"),
                                              workbook});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(QStringLiteral("K01 20000 #,###,###,##0\nK02 7500 #,###,###,##0\n"), QString::fromUtf8(reader.readAllStandardOutput()));
}

TEST_P(XListPrint, ComputedAmountsReachTheWorkbookAsTheSpreadsheetReadsThem)
{
    // Amounts through the roads that change their type (a CASE of a decimal(9,2) and an int,
    // decimal(12,2), whose first row is whole; a SUM over a view; money) exported into a
    // workbook and read back by LibreOffice, each cell's stored number against the value
    // Python's decimal module gives (12 + -0.05 = 11.95; -7 as a decimal(12,2) is -7.00).
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    tv::ScopedUserLocale greek(tv::GreekWindowsProfile());
    Exec("CREATE TABLE AMTS (CODE varchar(6) NOT NULL PRIMARY KEY, D decimal(9,2) NULL, M money NULL, I int NULL)");
    Exec("INSERT INTO AMTS (CODE, D, M, I) VALUES ('K01', 12, 5, 3), ('K02', -0.05, -12.3456, -7), ('K03', 1234567.89, 0.0001, 0)");
    Exec("CREATE VIEW AMTSV AS SELECT CODE, D, M, I FROM AMTS");
    const Col cols[] = {{"Κωδικός", "CODE", 80, 6, 0, adVarChar, ""},
                        {"Ποσό", "CD", 100, 16, 2, adNumeric, "@E9,999,999,999.99"},
                        {"Σύνολο", "S", 100, 16, 2, adNumeric, "@E9,999,999,999.99"},
                        {"Αξία", "M", 100, 16, 2, adCurrency, "@E9,999,999.9999"}};
    Columns(cols);
    list.SetDefTable(CString("AMTS"));
    list.SetDefSQL(CString("SELECT CODE, CASE WHEN I > 0 THEN D ELSE I END AS CD, (SELECT SUM(D) FROM AMTSV WHERE CODE <= A.CODE) AS S, M "
                           "FROM AMTS A"));
    list.LoadItems();
    ASSERT_EQ(3, list.GetItemCount());
    const QString workbook = tv::NativePath(QStringLiteral("C:\\Print\\Ποσά.xlsx"));
    tv::SetPopupMenuResponder([](CMenu*) { return static_cast<UINT>(ID_PRINTOUT_EXPORT); });
    tv::SetFileDialogResponder([](const CFileDialog&) { return CString("C:\\Print\\Ποσά.xlsx"); });
    EXPECT_TRUE(list.Print());
    ASSERT_TRUE(QFile::exists(workbook));
    QTemporaryDir out;
    QProcess office;
    office.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + out.filePath(QStringLiteral("profile")),
                                             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                             // comma, quote, UTF-8, from line 1, stored values rather than as shown
                                             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false"),
                                             QStringLiteral("--outdir"), out.path(), workbook});
    ASSERT_TRUE(office.waitForFinished(120000));
    QFile csv(out.filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << office.readAllStandardError().toStdString();
    QStringList records;
    for (const QString& line : QString::fromUtf8(csv.readAll()).split(u'\n'))
        if (line.startsWith(QStringLiteral("K0")))
            records << line.trimmed();
    EXPECT_EQ((QStringList{QStringLiteral("K01,12,12,5"), QStringLiteral("K02,-7,11.95,-12.3456"), QStringLiteral("K03,0,1234579.84,0.0001")}), records);
}

} // namespace

TV_INSTANTIATE_BACKENDS(XListPrint);
