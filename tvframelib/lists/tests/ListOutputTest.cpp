// The report list's outputs: the tab-separated file, the clipboard text and the printed pages.
#include "ListFixture.h"

#include "tests/support/GuiHelpers.h"
#include "tvframelib/lists/GLPrintDialog.h"
#include "tvframelib/lists/ListsResource.h"

#include "platform/mfc/PrintSpooler.h"
#include "platform/win32/Path.h"

#include "platform/win32/Clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPdfWriter>
#include <gtest/gtest.h>

using tv::test::Boxes;
using tv::test::ListOnParent;

namespace {

// A file that cannot be opened gives a marker text, so a comparison tells it apart from an empty
// file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ListOutput, SavesCaptionsAndRowsInShownOrderAsWindows1253)
{
    ListOnParent f(0);
    f.list.InsertColumnEx(0, CString("Κωδικός"), LVCFMT_LEFT, 0);   // hidden, still saved
    f.list.InsertColumnEx(1, CString("Περιγραφή"), LVCFMT_LEFT, 120);
    f.list.InsertColumnEx(2, CString("Τιμή"), LVCFMT_RIGHT, 60);
    f.list.AddRow("001", "Ασπιρίνη", "2,50");
    // The semicolon and quotes must come out unchanged, without extra quoting, and the empty price
    // must still keep its place.
    f.list.AddRow("002", "Παυσίπονο; \"δυνατό\"", "");
    // Each entry is the column shown at that position: description, price, then code. The first
    // row is therefore saved as name, "2,50", "001".
    int order[] = {1, 2, 0};
    ASSERT_TRUE(f.list.SetColumnOrderArray(3, order));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(f.list.Save(CString(path)));
    // The expected text is spelled as bytes, so the encoding of this source file cannot affect it.
    // The empty price in the second row shows as two tabs side by side, and lines end with CR LF.
    QByteArray expected;
    expected += "\xD0\xE5\xF1\xE9\xE3\xF1\xE1\xF6\xDE\t\xD4\xE9\xEC\xDE\t\xCA\xF9\xE4\xE9\xEA\xFC\xF2\r\n";
    expected += "\xC1\xF3\xF0\xE9\xF1\xDF\xED\xE7\t2,50\t001\r\n";
    expected += "\xD0\xE1\xF5\xF3\xDF\xF0\xEF\xED\xEF; \"\xE4\xF5\xED\xE1\xF4\xFC\"\t\t002\r\n";
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(ListOutput, EmptyListSavesTheCaptionLineOnly)
{
    ListOnParent f(0);
    f.list.InsertColumnEx(0, CString("B"), LVCFMT_LEFT, 50);
    f.list.InsertColumnEx(1, CString("A"), LVCFMT_LEFT, 50);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(f.list.Save(CString(path)));
    // The captions keep the order of insertion, B before A, and the line has its CR LF even with
    // no rows after it.
    EXPECT_EQ(ReadAll(path), QByteArray("B\tA\r\n"));
}

TEST(ListOutput, SaveIntoAMissingFolderFailsWithAMessage)
{
    ListOnParent f(1);
    tv::test::MessageBoxAnswers answers;
    QTemporaryDir dir;
    // The temporary folder exists but the folders below it do not, so the file cannot be created.
    // Save reports that by its result and by exactly one message box.
    EXPECT_FALSE(f.list.Save(CString(dir.filePath(QStringLiteral("no/such/folder/list.txt")))));
    EXPECT_EQ(answers.Count(), 1u);
}

TEST(ListOutput, ClipboardTextLeavesHiddenColumnsOutAndEndsWithNul)
{
    ListOnParent f(0);
    f.list.m_Columns.AddColumn(CString("Κρυφή"), 0, 0, 0, CString(), 0, 0, 0, CString());
    f.list.m_Columns.AddColumn(CString("Είδος"), 80, 0, 0, CString(), 0, 0, 0, CString());
    // Creates the visible columns from the descriptions just added; the first has width 0 and so
    // counts as hidden.
    f.list.DrawCols(FALSE);
    // Single selection is switched off because three rows are selected together below.
    f.list.ModifyStyle(LVS_SINGLESEL, 0);
    for (const char* t : {"α", "β", "γ"})
        f.list.AddRow("κρυφό", t);
    // With nothing selected the text is empty, without even the closing NUL, and no clipboard
    // handle is made.
    EXPECT_TRUE(f.list.CopyLinesText().isEmpty());
    EXPECT_EQ(f.list.CopyLinesFromList(), nullptr);
    for (int row : {0, 1, 2})
        f.list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // Three letters of one byte, each followed by a line feed, make 6 bytes. The NUL is added
    // separately as a counted byte, so that it is part of the comparison.
    EXPECT_EQ(f.list.CopyLinesText(), QByteArray("\xE1\n\xE2\n\xE3\n", 6) + QByteArray(1, '\0'));
}

TEST(ListOutput, PrintsThreePagesWithHeaderAndFooters)
{
    ListOnParent f(2);
    f.list.SetDefHeaderCaption(CString("Διαθεσιμότητα"));
    f.list.SetDefFooterLeft(CString("TARVO"));
    for (int i = 0; i < 400; ++i) {
        CString code;
        code.Format("%03d", i);
        f.list.AddRow(code, CString("Είδος"));
    }
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("list.pdf"));
    // The first print only measures: it fills in m_nPrnBodyHeight, from which the number of rows
    // for exactly three pages is worked out.
    CPrintInfo probe;
    int pages = 0;
    {
        QPdfWriter probeWriter(dir.filePath(QStringLiteral("probe.pdf")));
        // The same resolution as the real print below, so that the measured rows per page hold
        // there too.
        probeWriter.setResolution(300);
        pages = f.list.PrintTo(&probeWriter, &probe);
    }
    ASSERT_GT(pages, 2);
    // Rows for two and a half pages of this list.
    const int perPage = f.list.m_nPrnBodyHeight / f.list.GetRowHeight(0);
    // Needed for the row count below: with one row per page, 1 * 5 / 2 = 2 rows would fill two
    // pages, not three.
    ASSERT_GT(perPage, 2);
    // Integer arithmetic: 41 rows per page would leave 205 / 2 = 102 rows, printed as 41, 41 and
    // 20. Rows are deleted from the end, so the indices of the others do not move.
    while (f.list.GetItemCount() > perPage * 5 / 2)
        f.list.DeleteItem(f.list.GetItemCount() - 1);
    CPrintInfo info;
    {
        // The block ends the writer's life before pdftotext reads the file.
        QPdfWriter writer(pdfPath);
        writer.setResolution(300);
        EXPECT_EQ(f.list.PrintTo(&writer, &info), 3);
    }
    EXPECT_EQ(info.GetMaxPage(), 3u);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The page counts are already checked at this point, so a machine without the tool skips only
    // the checks of the text.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    // The final "-" sends the text to standard output, where it is read below.
    p.start(pdftotext, {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Σελίδα %1 από 3").arg(page))) << page;
    // One header caption for each of the three pages.
    EXPECT_EQ(text.count(QStringLiteral("Διαθεσιμότητα")), 3);
    EXPECT_TRUE(text.contains(tv::LocalNow().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(text.contains(QStringLiteral("TARVO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Στήλη 1")));
}

TEST(ListOutput, APrintThatCannotBeDoneFailsAndSaysWhy)
{
    ListOnParent f(2);
    for (int i = 0; i < 200; ++i)
        f.list.AddRow(CString(QString::number(i)), CString("Είδος"));   // more than one page
    QTemporaryDir dir;
    const QString laserPdf = dir.filePath(QStringLiteral("laser.pdf"));
    const QString toFile = dir.filePath(QStringLiteral("list.pdf"));
    const QString nowhere = dir.filePath(QStringLiteral("missing/list.pdf"));
    tv::print::TestPrinter laser;
    laser.name = QStringLiteral("Laser");
    laser.outputFile = laserPdf;
    const struct {
        const char* name;
        // -1 sets no limit; 1 makes the printer refuse the second page.
        int acceptPages;        // pages the printer takes
        bool printerGoes;       // the printer is removed while the dialog is open
        const QString* file;    // "Σε αρχείο" into this file
        BOOL result;
        QString box;            // empty: none
        const QString* written; // the file that must exist afterwards (null: none)
    } cases[] = {
        {"printed", -1, false, nullptr, TRUE, QString(), &laserPdf},
        {"to a file", -1, false, &toFile, TRUE, QString(), &toFile},
        {"printer gone", -1, true, nullptr, FALSE, QStringLiteral("Η εκτύπωση δεν ολοκληρώθηκε.\nthe printer Laser cannot be opened"), nullptr},
        {"page refused", 1, false, nullptr, FALSE, QStringLiteral("Η εκτύπωση δεν ολοκληρώθηκε.\nthe printer refused page 2"), nullptr},
        {"file cannot be made", -1, false, &nowhere, FALSE,
         QStringLiteral("Το αρχείο %1 δεν μπορεί να δημιουργηθεί.").arg(tv::WindowsPath(nowhere)), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the previous case would spoil the check of which file exists afterwards.
        QFile::remove(laserPdf);
        QFile::remove(toFile);
        laser.acceptPages = c.acceptPages;
        // Installed again for each case, since the list takes `laser` with the acceptPages just
        // set and the "printer gone" case empties the list of printers.
        tv::print::InstallPrinters({laser}, laser.name);
        // Set up before Print, which does not return until its dialog has closed; the script acts
        // from inside that dialog.
        tv::test::ModalScript script([&c](CDialog* d) {
            if (c.file) {
                static_cast<CGLPrintDialog*>(d)->m_strOutputFile = CString(*c.file);
                d->CheckDlgButton(IDC_PRN_TOFILE, BST_CHECKED);
            }
            // The printer vanishes after the dialog has opened and before OK, so the failure comes
            // from the printing itself.
            if (c.printerGoes)
                tv::print::InstallPrinters({}, QString());
            d->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Boxes boxes(IDOK);
        EXPECT_EQ(c.result, f.list.Print());
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            // Exactly one box, checked before texts[0] is read. Only its beginning is compared, so
            // more text may follow.
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_TRUE(boxes.texts[0].qt().startsWith(c.box)) << boxes.texts[0].qt().toStdString();
        }
        // Compares addresses, not paths. A null `written` matches neither file, so a failed print
        // must leave nothing behind, even when the first page had been accepted.
        for (const QString* file : {&laserPdf, &toFile})
            EXPECT_EQ(file == c.written, QFile::exists(*file)) << file->toStdString();
    }
    // Later tests get the system's printers again instead of the ones installed here.
    tv::print::UseSystemPrinters();
}

TEST(ListOutput, EmptyHeaderCaptionPrintsTheWindowThatHoldsTheList)
{
    ListOnParent f(5);
    f.list.AddRow("1");
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("caption.pdf"));
    CPrintInfo info;
    {
        QPdfWriter writer(pdfPath);
        // No header caption is set on this list, so the title of the fixture's parent window has
        // to appear on the single page.
        EXPECT_EQ(f.list.PrintTo(&writer, &info), 1);
    }
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    p.start(pdftotext, {pdfPath, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Κατάλογος ειδών")));
}
