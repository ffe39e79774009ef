// The print-file dialog and its editor: page counting, the page-range copy sent to the
// printer, the roads of the print to ports, queues and files and its refusals, the view road
// into the preview, and editing that keeps the file's bytes.
#include "tvframelib/print/CmDlgAltE.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/PrintResource.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tests/support/PrintOutput.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace {

// Five pages as the writer ends them: a form feed starts every page after the first and ends
// the file; page 2 holds an empty line.
const QByteArray kFivePages = "p1a\r\np1b\r\n\fp2a\r\np2b\r\n\r\n\fp3a\r\n\fp4a\r\n\fp5a\r\n\f";

class PrintFileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.MapDrive(u'C');
        m_drives.Write(QStringLiteral("C:\\Print\\report.txt"), kFivePages);
        m_oldTmp = qgetenv("TMP");
        qputenv("TMP", "C:\\Temp");
        QDir().mkpath(tv::NativePath(QStringLiteral("C:\\Temp")));
        tv::print::SetPrinterChoice([this](_ConnectionPtr, CString& path) {
            ++m_choices;
            path = m_printer;
            return m_printer.IsEmpty() ? FALSE : TRUE;
        });
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& request) {
            m_boxes << QString(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        if (m_dialog.GetSafeHwnd())
            m_dialog.DestroyWindow();
        tv::print::SetPrinterChoice({});
        tv::SetMessageBoxResponder({});
        qputenv("TMP", m_oldTmp);
    }
    void Open()
    {
        m_dialog.m_strFileName = "C:\\Print\\report.txt";
        ASSERT_TRUE(m_dialog.CreateIndirect(PrintTemplate(IDD_CMDLGALTE)));
        m_dialog.ShowWindow(SW_SHOW);
    }
    QByteArray Printed() { return m_drives.Read(QStringLiteral("C:\\Printer\\LPT1.prn")); }
    // The files left in the temporary folder.
    static QStringList TempFiles() { return tv::test::TempDrives::FilesUnder(QStringLiteral("C:\\Temp")); }

    tv::test::TempDrives m_drives;
    CCmDlgAltE m_dialog;
    CString m_printer = "C:\\Printer\\LPT1.prn";
    int m_choices = 0;
    QStringList m_boxes;
    QByteArray m_oldTmp;
};

TEST_F(PrintFileDialog, StartsOnTheButtonsWithTheFileInItsTitle)
{
    Open();
    CString title;
    m_dialog.GetWindowText(title);
    EXPECT_EQ(QStringLiteral("Αρχείο : C:\\Print\\report.txt"), QString(title));
    for (int id : {IDC_ALTE_VIEW, IDC_ALTE_EDIT, IDC_ALTE_PRINT})
        EXPECT_TRUE(m_dialog.GetDlgItem(id)->IsWindowVisible()) << id;
    for (int id : {IDC_ALTE_WHOLE, IDC_ALTE_FROM, IDC_ALTE_TO, IDC_ALTE_CONFIRM, IDC_ALTE_VIEWPAGE, IDC_ALTE_LBL_VIEWPAGE})
        EXPECT_FALSE(m_dialog.GetDlgItem(id)->IsWindowVisible()) << id;
    EXPECT_EQ(5, m_dialog.CountPages());
    m_dialog.m_strFileName = "C:\\Print\\none.txt";
    EXPECT_EQ(0, m_dialog.CountPages());
}

TEST_F(PrintFileDialog, APageRangeIsCopiedToThePrinterWithoutItsEmptyLines)
{
    m_drives.Write(QStringLiteral("C:\\Printer\\.keep"), QByteArray());
    Open();
    const struct {
        const char* from;
        const char* to;
        QByteArray printed;
    } cases[] = {
        {"2", "3", "p2a\r\np2b\r\n\fp3a\r\n\f"},
        {"1", "1", "p1a\r\np1b\r\n\f"},
        {"5", "5", "p5a\r\n\f"},
        {"1", "5", "p1a\r\np1b\r\n\fp2a\r\np2b\r\n\fp3a\r\n\fp4a\r\n\fp5a\r\n\f"},
    };
    for (const auto& c : cases) {
        m_dialog.m_edFrom.SetWindowText(CString(c.from));
        m_dialog.m_edTo.SetWindowText(CString(c.to));
        EXPECT_TRUE(m_dialog.CreateTmp());
        EXPECT_EQ(c.printed, Printed()) << c.from << "-" << c.to;
        EXPECT_FALSE(m_dialog.m_strTmpFileName.IsEmpty());
        EXPECT_EQ(QByteArray("<missing>"), m_drives.Read(QString(m_dialog.m_strTmpFileName))) << "the copy is removed";
    }
    m_dialog.m_edFrom.SetWindowText(CString("3"));
    m_dialog.m_edTo.SetWindowText(CString("2"));
    EXPECT_FALSE(m_dialog.CreateTmp());
    EXPECT_EQ(QStringList{QStringLiteral("Σελίδα Εώς είναι μικρότερη Από")}, m_boxes);
    EXPECT_FALSE(m_dialog.CtrlLostFocus(&m_dialog.m_edTo, TRUE));
    EXPECT_EQ(2, m_boxes.size());
}

TEST_F(PrintFileDialog, TheWholeFileQuestionPrintsAllOrLeadsToTheRange)
{
    m_drives.Write(QStringLiteral("C:\\Printer\\.keep"), QByteArray());
    Open();
    m_dialog.SendMessage(WM_COMMAND, IDC_ALTE_PRINT);
    EXPECT_TRUE(m_dialog.m_edWhole.IsWindowVisible());
    EXPECT_FALSE(m_dialog.GetDlgItem(IDC_ALTE_PRINT)->IsWindowVisible());
    m_dialog.m_edWhole.SetWindowText(CString("O"));
    EXPECT_TRUE(m_dialog.CtrlLostFocus(&m_dialog.m_edWhole, TRUE));
    EXPECT_TRUE(m_dialog.m_edConfirm.IsWindowVisible());
    CString from, to;
    m_dialog.m_edFrom.GetWindowText(from);
    m_dialog.m_edTo.GetWindowText(to);
    EXPECT_EQ(QStringLiteral("1|5"), QString(from).trimmed() + u'|' + QString(to).trimmed());
    EXPECT_EQ(0, m_choices);
    // "O" at the confirmation asks the whole-file question again; "N" there prints it whole.
    m_dialog.m_edConfirm.SetWindowText(CString("O"));
    m_dialog.OnOK();
    EXPECT_EQ(0, m_choices);
    m_dialog.m_edWhole.SetWindowText(CString("N"));
    m_dialog.CtrlLostFocus(&m_dialog.m_edWhole, TRUE);
    EXPECT_EQ(1, m_choices);
    EXPECT_EQ(kFivePages, Printed());
}

TEST_F(PrintFileDialog, WithoutAChosenPrinterNothingIsCopied)
{
    m_printer.Empty();
    Open();
    m_dialog.PrintTheFile(m_dialog.m_strFileName);
    EXPECT_EQ(1, m_choices);
    EXPECT_EQ(QByteArray("<missing>"), Printed());
    EXPECT_TRUE(m_boxes.isEmpty()) << "a cancelled choice is the user's own answer";

    // No way to choose a printer at all: the user is told the file was not printed.
    tv::print::SetPrinterChoice({});
    m_dialog.PrintTheFile(m_dialog.m_strFileName);
    EXPECT_EQ(QByteArray("<missing>"), Printed());
    ASSERT_EQ(1, m_boxes.size());
    EXPECT_TRUE(m_boxes[0].contains(QStringLiteral("δεν εκτυπώθηκε")));
}

TEST_F(PrintFileDialog, TheFileTakesTheRoadOfEveryPrintOutToThatPrinter)
{
    // A port reaches the print service's queue on its device or the device of its TV_PORT_
    // setting, a queue of the print service takes the bytes raw through lp, a path is written
    // as a file. A port with neither is refused: the user is told why and stays at the question.
    const QString com2 = m_drives.Root() + QStringLiteral("/com2.out");
    tv::SetPortTarget(QStringLiteral("COM2"), com2);
    tv::test::PrintServiceDevices devices({"device for Kitchen_LQ: parallel:/dev/lp0", "device for Epson_LQ: usb://Epson/LQ-590"});
    const struct {
        const char* printer;
        const char* queue;     // the print service's queue that takes the file
        QString file;          // the file that takes it (a Windows or native path)
        const char* refusal;   // what the refusal names
    } cases[] = {
        {"LPT1:", "Kitchen_LQ", {}, nullptr},
        {"Epson_LQ", "Epson_LQ", {}, nullptr},
        {"COM2:", nullptr, com2, nullptr},
        {"C:\\Printer\\LPT1.prn", nullptr, QStringLiteral("C:\\Printer\\LPT1.prn"), nullptr},
        {"COM1:", nullptr, {}, "TV_PORT_COM1"},
    };
    m_drives.Write(QStringLiteral("C:\\Printer\\.keep"), QByteArray());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        m_printer = c.printer;
        m_boxes.clear();
        tv::test::RecordingPrintService lp;
        CCmDlgAltE dialog;
        dialog.m_strFileName = "C:\\Print\\report.txt";
        ASSERT_TRUE(dialog.CreateIndirect(PrintTemplate(IDD_CMDLGALTE)));
        dialog.ShowWindow(SW_SHOW);
        dialog.SendMessage(WM_COMMAND, IDC_ALTE_PRINT);
        dialog.m_edWhole.SetWindowText(CString("N"));
        EXPECT_EQ(dialog.CtrlLostFocus(&dialog.m_edWhole, TRUE), c.refusal ? FALSE : TRUE);
        EXPECT_EQ(lp.Arguments(), c.queue ? QStringList({"-d", c.queue, "-o", "raw"}) : QStringList());
        EXPECT_EQ(lp.Bytes(), c.queue ? kFivePages : QByteArray());
        if (!c.file.isEmpty())
            EXPECT_EQ(m_drives.Read(c.file), kFivePages);
        const QString port = tv::PortName(QString::fromUtf8(c.printer));
        EXPECT_FALSE(!port.isEmpty() && QFile::exists(tv::DataRoot() + QStringLiteral("/ports/") + port)) << "no quiet file in place of the printer";
        EXPECT_EQ(kFivePages, m_drives.Read(QStringLiteral("C:\\Print\\report.txt"))) << "the print file stays";
        if (c.refusal) {
            ASSERT_EQ(1, m_boxes.size());
            EXPECT_TRUE(m_boxes[0].contains(QString::fromUtf8(c.refusal))) << m_boxes[0].toStdString();
            EXPECT_TRUE(dialog.IsWindowVisible() && dialog.m_edWhole.IsWindowVisible()) << "the user stays at the question";
        } else {
            EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(u'|').toStdString();
            EXPECT_FALSE(dialog.IsWindowVisible()) << "printed: the dialog closes";
        }
        dialog.DestroyWindow();
    }
    tv::SetPortTarget(QStringLiteral("COM2"), QString());
}

TEST_F(PrintFileDialog, ARefusedPageRangeLeavesNoCopyAndKeepsTheUser)
{
    // The page-range copy goes whatever becomes of the print; a printer that refuses it is
    // explained, and the range stays for the user to print again.
    tv::test::PrintServiceDevices devices({});
    const struct {
        const char* printer;
        const char* refusal;
    } cases[] = {{"COM2:", "TV_PORT_COM2"}, {"C:\\No such folder\\LPT1.prn", "No such folder"}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        m_printer = c.printer;
        m_boxes.clear();
        m_dialog.m_edFrom.SetWindowText(CString("2"));
        m_dialog.m_edTo.SetWindowText(CString("3"));
        m_dialog.m_edConfirm.SetWindowText(CString("N"));
        m_dialog.OnOK();
        ASSERT_EQ(1, m_boxes.size());
        EXPECT_TRUE(m_boxes[0].contains(QString::fromUtf8(c.refusal))) << m_boxes[0].toStdString();
        EXPECT_TRUE(m_dialog.IsWindowVisible());
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
    }
    // Printed, the dialog closes and no copy is left either.
    m_printer = "C:\\Printer\\LPT1.prn";
    m_drives.Write(QStringLiteral("C:\\Printer\\.keep"), QByteArray());
    m_boxes.clear();
    m_dialog.OnOK();
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_EQ(QByteArray("p2a\r\np2b\r\n\fp3a\r\n\f"), Printed());
    EXPECT_FALSE(m_dialog.IsWindowVisible());
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
}

// Prints the file whole (`range` false) or pages 2-3 of it to `printer`; whether it printed.
// Every box it shows lands in m_boxes.
bool PrintWholeOrRange(CCmDlgAltE& dialog, bool range)
{
    if (!range)
        return dialog.PrintTheFile(dialog.m_strFileName) != FALSE;
    dialog.m_edFrom.SetWindowText(CString("2"));
    dialog.m_edTo.SetWindowText(CString("3"));
    return dialog.CreateTmp() != FALSE;
}

TEST_F(PrintFileDialog, ANameNoQueueAnswersToIsRefusedAndNeverBecomesAFile)
{
    // On both roads (the whole file, a page range) a name of neither folder nor extension is a
    // printer: one that the print service does not list, or lists no longer because it does
    // not answer, is refused by name; a file name is written in the folder it names.
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    tv::test::PrintServiceDevices devices({"device for Epson_LQ: usb://Epson/LQ-590"});
    const struct {
        const char* printer;
        bool serviceStopped;
        const char* refusal;       // what the box names; null when printed
        const char* missing;       // and says of the print service when it did not answer
    } cases[] = {
        {"EPSON_LX", false, "EPSON_LX", nullptr},
        {"Epson_LQ", true, "Epson_LQ", "Unable to connect to server"},
        {"out.txt", false, nullptr, nullptr},
    };
    Open();
    for (const bool range : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.printer) + (range ? " (pages 2-3)" : " (whole)"));
            std::unique_ptr<tv::test::ScriptedProgram> stopped;
            if (c.serviceStopped)
                stopped = std::make_unique<tv::test::ScriptedProgram>(
                    "TV_LPSTAT", QStringLiteral("lpstat"), "echo 'lpstat: Unable to connect to server' >&2\nexit 1\n");
            tv::test::RecordingPrintService lp;
            m_printer = c.printer;
            m_boxes.clear();
            EXPECT_EQ(!c.refusal, PrintWholeOrRange(m_dialog, range));
            EXPECT_TRUE(lp.Arguments().isEmpty()) << lp.Arguments().join(u' ').toStdString();
            const QStringList written = QDir(current.path()).entryList(QDir::Files);
            if (c.refusal) {
                ASSERT_EQ(1, m_boxes.size());
                EXPECT_TRUE(m_boxes[0].contains(QString::fromUtf8(c.refusal))) << m_boxes[0].toStdString();
                EXPECT_EQ(c.missing != nullptr, m_boxes[0].contains(QStringLiteral("δεν απαντά"))) << m_boxes[0].toStdString();
                if (c.missing)
                    EXPECT_TRUE(m_boxes[0].contains(QString::fromUtf8(c.missing))) << m_boxes[0].toStdString();
                EXPECT_TRUE(written.isEmpty()) << "no file in place of the printer: " << written.join(u' ').toStdString();
            } else {
                EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(u'|').toStdString();
                ASSERT_EQ(1, written.size());
                EXPECT_EQ(0, written[0].compare(QStringLiteral("out.txt"), Qt::CaseInsensitive));
                QFile out(current.filePath(written[0]));
                ASSERT_TRUE(out.open(QIODevice::ReadOnly));
                EXPECT_EQ(range ? QByteArray("p2a\r\np2b\r\n\fp3a\r\n\f") : kFivePages, out.readAll());
                out.remove();
            }
            EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
        }
    }
    QDir::setCurrent(previous);
}

TEST_F(PrintFileDialog, APortThatNeverTakesTheDataIsNotReadyAndTheDialogKeepsAnswering)
{
    // LPT1 is a FIFO nobody reads: the copy gives up after the port's wait, says the port is
    // not ready and leaves no copy; the dialog's events go on meanwhile.
    const QString fifo = m_drives.Root() + QStringLiteral("/lpt1.fifo");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    tv::SetPortTarget(QStringLiteral("LPT1"), fifo);
    tv::SetPortWait(200);
    m_printer = "LPT1:";
    Open();
    for (const bool range : {false, true}) {
        SCOPED_TRACE(range ? "pages 2-3" : "whole");
        m_boxes.clear();
        bool answered = false;
        QTimer::singleShot(20, [&answered] { answered = true; });
        EXPECT_FALSE(PrintWholeOrRange(m_dialog, range));
        EXPECT_TRUE(answered);
        ASSERT_EQ(1, m_boxes.size());
        EXPECT_TRUE(m_boxes[0].contains(QStringLiteral("Η θύρα LPT1 δεν είναι έτοιμη"))) << m_boxes[0].toStdString();
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
        EXPECT_EQ(kFivePages, m_drives.Read(QStringLiteral("C:\\Print\\report.txt"))) << "the print file stays";
    }
    tv::SetPortWait(0);
    tv::SetPortTarget(QStringLiteral("LPT1"), QString());
    struct stat st {};
    EXPECT_TRUE(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(PrintFileDialog, ViewOpensThePreviewAtTheChosenPage)
{
    Open();
    m_dialog.SendMessage(WM_COMMAND, IDC_ALTE_VIEW);
    EXPECT_TRUE(m_dialog.m_bView);
    EXPECT_TRUE(m_dialog.m_edViewPage.IsWindowVisible());
    m_dialog.m_edViewPage.SetWindowText(CString("3"));
    int shownPage = 0;
    QString firstLine;
    tv::SetModalHook([&](CDialog* shown) {
        if (auto* preview = dynamic_cast<CEktReport*>(shown)) {
            shownPage = preview->m_nCurPage;
            firstLine = QString(preview->m_List.GetItemText(0, 0)).trimmed();
            preview->SendMessage(WM_COMMAND, IDCANCEL);
        }
    });
    m_dialog.OnOK();
    tv::SetModalHook({});
    EXPECT_EQ(3, shownPage);
    EXPECT_EQ(QStringLiteral("p3a"), firstLine);
    EXPECT_TRUE(QFile::exists(tv::NativePath(QStringLiteral("C:\\Print\\report.txt"))));
}

class PrintFileEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drives.MapDrive(u'C');
        tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& request) {
            m_boxes << QString(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        if (m_editor.GetSafeHwnd())
            m_editor.DestroyWindow();
        tv::SetMessageBoxResponder({});
    }
    void Open(const QString& path, const QByteArray& bytes)
    {
        m_drives.Write(path, bytes);
        m_editor.m_strFileName = CString(path);
        ASSERT_TRUE(m_editor.CreateIndirect(PrintTemplate(IDD_CMDLGEDITFILE)));
    }
    QString Text()
    {
        CString text;
        m_editor.m_edText.GetWindowText(text);
        return QString(text);
    }

    tv::test::TempDrives m_drives;
    CCmDlgEditFile m_editor;
    QStringList m_boxes;
};

TEST_F(PrintFileEditor, AnOemFileIsEditedAsTextAndSavedInItsOwnBytes)
{
    const QByteArray oem = ToOem(CString("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ\r\nασπιρίνη 500\r\n\fΣελίδα δύο"));
    Open(QStringLiteral("C:\\Print\\report.txt"), oem);
    EXPECT_FALSE(m_editor.m_bAnsi);
    EXPECT_EQ(QStringLiteral("ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ\r\nασπιρίνη 500\r\n\fΣελίδα δύο\r\n"), Text());
    EXPECT_FALSE(m_editor.IsModified());
    ASSERT_TRUE(m_editor.UpdateRecord());
    // Every loaded line ends with a line break, so the saved file does too.
    EXPECT_EQ(oem + "\r\n", m_drives.Read(QStringLiteral("C:\\Print\\report.txt")));

    m_editor.m_edText.SetWindowText(CString("Νέα γραμμή\r\nδεύτερη"));
    EXPECT_TRUE(m_editor.IsModified());
    ASSERT_TRUE(m_editor.UpdateRecord());
    EXPECT_EQ(ToOem(CString("Νέα γραμμή\r\nδεύτερη")), m_drives.Read(QStringLiteral("C:\\Print\\report.txt")));
    m_editor.m_edText.SetWindowText(CString());
    EXPECT_FALSE(m_editor.UpdateRecord());
    EXPECT_EQ(ToOem(CString("Νέα γραμμή\r\nδεύτερη")), m_drives.Read(QStringLiteral("C:\\Print\\report.txt")));
}

TEST_F(PrintFileEditor, ADbeFileIsReadAndWrittenWithoutConversion)
{
    const QByteArray ansi = ToAnsi(CString("ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ\r\n1001;Ασπιρίνη\r\n"));
    Open(QStringLiteral("C:\\Print\\export.dbe"), ansi);
    EXPECT_TRUE(m_editor.m_bAnsi);
    EXPECT_EQ(QStringLiteral("ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ\r\n1001;Ασπιρίνη\r\n"), Text());
    ASSERT_TRUE(m_editor.UpdateRecord());
    EXPECT_EQ(ansi, m_drives.Read(QStringLiteral("C:\\Print\\export.dbe")));
}

TEST_F(PrintFileEditor, AFileOfSixtyFourKilobytesIsNotEdited)
{
    QByteArray line(99, 'x');
    line += "\r\n";
    QByteArray limit;
    while (limit.size() + line.size() <= 0xFFFF)
        limit += line;
    limit += QByteArray(0xFFFF - limit.size(), 'y');
    ASSERT_EQ(0xFFFF, limit.size());
    Open(QStringLiteral("C:\\Print\\big.txt"), limit);
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_EQ(0xFFFF + 2, Text().size());
    m_editor.DestroyWindow();

    CCmDlgEditFile tooBig;
    m_drives.Write(QStringLiteral("C:\\Print\\bigger.txt"), limit + "y");
    tooBig.m_strFileName = "C:\\Print\\bigger.txt";
    ASSERT_TRUE(tooBig.CreateIndirect(PrintTemplate(IDD_CMDLGEDITFILE)));
    EXPECT_EQ(QStringList{QStringLiteral("Max Size 64K")}, m_boxes);
    CString text;
    tooBig.m_edText.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    tooBig.DestroyWindow();
    EXPECT_EQ(limit + "y", m_drives.Read(QStringLiteral("C:\\Print\\bigger.txt")));
}

} // namespace
