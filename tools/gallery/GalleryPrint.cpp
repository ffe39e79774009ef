// Printing: the print preview over a sample report of two pages, its find dialog, and the
// print-file dialog on its button screen and on the page-range questions.
#include "tools/gallery/Gallery.h"

#include "platform/win32/Path.h"
#include "tvframelib/print/CmDlgAltE.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/EktReportMdi.h"
#include "tvframelib/frame/TVMainFrame.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/print/PrintResource.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>

namespace {

// A stock report of a pharmacy as the report engine writes it: OEM bytes, CR LF lines, a form
// feed starting the second page and ending the file.
QByteArray SampleReport()
{
    const char* const header[] = {
        "ΦΑΡΜΑΚΕΙΟ ΠΑΠΑΔΟΠΟΥΛΟΥ                                     Σελίδα : %1",
        "ΚΑΤΑΣΤΑΣΗ ΑΠΟΘΕΜΑΤΩΝ                                    15/12/2026 09:12",
        "------------------------------------------------------------------------",
        "Κωδικός   Περιγραφή                                Απόθεμα       Αξία",
        "------------------------------------------------------------------------",
    };
    struct Item { const char* code; const char* name; int stock; const char* value; };
    const Item items[] = {
        {"2801001", "DEPON TAB 500MG/TAB BT x 20", 34, "102,00"},
        {"2801002", "PANADOL TAB 500MG/TAB BT x 24", 18, "66,60"},
        {"2801003", "ASPIRIN PROTECT TAB 100MG x 28", 25, "87,50"},
        {"2801004", "ΒΙΤΑΜΙΝΗ C ΑΝΑΒΡ. ΔΙΣΚΙΑ 1000MG x 20", 12, "54,00"},
        {"2801005", "ΣΙΡΟΠΙ ΓΙΑ ΤΟΝ ΒΗΧΑ 200ML", 7, "48,30"},
        {"2801006", "AMOXIL CAPS 500MG x 12", 9, "39,15"},
        {"2801007", "ΓΑΖΕΣ ΑΠΟΣΤΕΙΡΩΜΕΝΕΣ 10x10 x 12", 40, "36,00"},
        {"2801008", "ΘΕΡΜΟΜΕΤΡΟ ΨΗΦΙΑΚΟ", 6, "59,40"},
        {"2801009", "ΟΙΝΟΠΝΕΥΜΑ ΚΑΘΑΡΟ 95° 250ML", 22, "33,00"},
        {"2801010", "ΕΠΙΔΕΣΜΟΣ ΕΛΑΣΤΙΚΟΣ 8CM", 15, "42,75"},
        {"2801011", "NUROFEN TAB 200MG x 24", 20, "98,00"},
        {"2801012", "ΚΡΕΜΑ ΠΡΟΣΩΠΟΥ SPF 50 50ML", 5, "84,50"},
    };
    // Columns as the report lays them out: code, description, stock and value right-aligned.
    const auto itemLine = [](const Item& item) {
        // The widths add up to 7 + 3 + 40 + 8 + 11 = 69 characters. A negative width pads on the
        // right, a positive one on the left, so a stock of 34 becomes six spaces and "34". arg
        // pads but does not cut: a name longer than 40 would push the numbers out of line.
        return QStringLiteral("%1   %2%3%4")
            .arg(QString::fromUtf8(item.code))
            .arg(QString::fromUtf8(item.name), -40)
            .arg(item.stock, 8)
            .arg(QString::fromUtf8(item.value), 11);
    };
    QByteArray bytes;
    for (int page = 1; page <= 2; ++page) {
        // Puts a form feed between the pages and not before the first; the one that ends the file
        // is added with the total.
        if (page > 1)
            bytes += "\f";
        // Just the first heading line contains %1. Using replace instead of arg lets the other
        // lines pass through unchanged. The line end is added after the conversion, as plain
        // bytes.
        for (const char* line : header)
            bytes += ToOem(CString(QString::fromUtf8(line).replace(QStringLiteral("%1"), QString::number(page)))) + "\r\n";
        // The second page starts five items further on and wraps round: i = 0 gives items[5], and
        // i = 7 gives 12 % 12, so items[0]. Both pages list the same twelve items in a different
        // order.
        for (int i = 0; i < 12; ++i)
            bytes += ToOem(CString(itemLine(items[(i + (page - 1) * 5) % 12]))) + "\r\n";
    }
    // Being after the loop, the rule and the total land on the second page.
    bytes += ToOem(CString("------------------------------------------------------------------------")) + "\r\n";
    // Widths 49 and 20 also make 69, so the total ends under the value column. The amount is fixed
    // text and does not follow the items.
    bytes += ToOem(CString(QStringLiteral("%1%2").arg(QStringLiteral("ΣΥΝΟΛΟ"), 49).arg(QStringLiteral("1.478,40"), 20))) + "\r\n\f";
    return bytes;
}

// Returns false if the file cannot be opened or nothing is written. The file closes as `file`
// leaves scope, so the report is complete on disk before a dialog reads it.
bool WriteSample(const QString& nativePath)
{
    QFile file(nativePath);
    return file.open(QIODevice::WriteOnly) && file.write(SampleReport()) > 0;
}

// Creates `dialog` from its template, lets `fill` set it up, and draws it; a `size` other
// than empty places it clear of the pointer, which rests at the screen's corner.
bool RenderDialog(CDialog& dialog, UINT id, const std::function<void()>& fill, const QString& pngPath, QString* error,
                  QSize size = QSize())
{
    if (!dialog.CreateIndirect(PrintTemplate(id))) {
        *error = QStringLiteral("dialog %1 cannot be created").arg(id);
        return false;
    }
    // A default QSize is -1 by -1 and not valid, so a caller that leaves `size` out keeps the
    // template's own size.
    if (size.isValid()) {
        // Restoring first takes the dialog out of a maximised state, in which the size given next
        // would not hold.
        dialog.ShowWindow(SW_RESTORE);
        dialog.MoveWindow(40, 40, size.width(), size.height());
    } else {
        dialog.ShowWindow(SW_SHOW);
    }
    // Runs after creation, because the controls it touches have no windows before. Callers may
    // pass {}, and calling an empty std::function would throw.
    if (fill)
        fill();
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

// The sample report on drive P while a page draws.
class SampleDrive {
public:
    SampleDrive()
    {
        // The folder member already exists when the constructor's body runs. The drive is mapped
        // first, but the report is written through the folder's real path.
        tv::SetDriveRoot(u'P', m_root.path());
        m_written = WriteSample(m_root.path() + QStringLiteral("/stock.txt"));
    }
    // The body runs before m_root is destroyed, so the drive letter is released before its folder
    // is deleted.
    ~SampleDrive() { tv::SetDriveRoot(u'P', QString()); }
    bool Written() const { return m_written; }

private:
    // Owns the folder and deletes it with the object, so a page declares its SampleDrive ahead of
    // the dialog that reads from P.
    QTemporaryDir m_root;
    bool m_written = false;
};

} // namespace

TV_GALLERY_PAGE("print-preview")
{
    SampleDrive drive;
    if (!drive.Written()) {
        *error = QStringLiteral("the sample report cannot be written");
        return false;
    }
    CEktReport preview;
    preview.m_strFileName = "P:\\stock.txt";
    preview.m_strTitle = "Κατάσταση αποθεμάτων";
    // The item is focused from inside the lambda, when the dialog has been created and shown and
    // the list can take it.
    return RenderDialog(preview, IDD_EKTREPORT, [&] { preview.m_List.SetFocusedItem(6); }, pngPath, error, QSize(760, 520));
}

TV_GALLERY_PAGE("print-preview-mdi")
{
    SampleDrive drive;
    if (!drive.Written()) {
        *error = QStringLiteral("the sample report cannot be written");
        return false;
    }
    // In a main window's MDI client, where it opens maximised.
    CTVMainFrame main;
    // The frame is 820 by 560, and it is the frame, not the preview, that is drawn at the end, so
    // the picture includes everything around the report.
    if (!main.LoadFrame(CString("Brevanto - Φαρμακείο Παπαδόπουλου"), CRect(0, 0, 820, 560))) {
        *error = QStringLiteral("the main frame cannot be created");
        return false;
    }
    main.ShowWindow(SW_SHOW);
    auto* view = new CEktReportMdi;
    view->m_strFileName = "P:\\stock.txt";
    view->m_strTitle = "Κατάσταση αποθεμάτων";
    view->m_strReportId = "Αποθέματα";
    auto* child = new CTVMDIChildWnd;
    // The child is given its main window before DoModelessIn opens the view in it.
    child->m_pMainWnd = &main;
    if (!view->DoModelessIn(child)) {
        *error = QStringLiteral("the MDI preview cannot be opened");
        return false;
    }
    // Arranges the frame again now that the child is open, before the picture is taken.
    main.RecalcLayout();
    view->m_List.SetFocusedItem(6);
    const CString status("Σελίδα 1 / 2\nΚατάσταση αποθεμάτων");
    // The message carries the address of a local string. SendMessage returns after the message is
    // handled, so the string is still alive; a posted message would arrive too late for it.
    view->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&status));
    const bool ok = tv::gallery::Render(&main, pngPath);
    // The child frame is taken down while `main` and the sample drive still exist.
    view->GetParentFrame()->DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("print-find")
{
    CEktReportFind find(nullptr);
    // The search text is put in after creation, since the edit control has no window before.
    return RenderDialog(find, IDD_EKTREPORT_FIND, [&] { find.m_edText.SetWindowText(CString("ΒΙΤΑΜΙΝΗ")); }, pngPath, error);
}

TV_GALLERY_PAGE("print-alte")
{
    SampleDrive drive;
    CCmDlgAltE buttons;
    buttons.m_strFileName = "P:\\stock.txt";
    // This page makes two pictures. If the first fails, its error stands and the second is not
    // tried.
    if (!RenderDialog(buttons, IDD_CMDLGALTE, {}, pngPath, error))
        return false;
    // The page-range questions after "O" to the whole-file question.
    CCmDlgAltE range;
    range.m_strFileName = "P:\\stock.txt";
    QString rangePng = pngPath;
    // A path ending in "alte.png" becomes "alte-range.png". The path has to contain ".png", or the
    // second picture would overwrite the first.
    rangePng.replace(QStringLiteral(".png"), QStringLiteral("-range.png"));
    return RenderDialog(range, IDD_CMDLGALTE, [&] {
        // Plays the user's steps in order: press print, answer the whole-file question, leave the
        // field. The answer has to be in the edit before CtrlLostFocus is called for it, as that
        // call moves the dialog on to the page-range questions.
        range.SendMessage(WM_COMMAND, IDC_ALTE_PRINT);
        range.m_edWhole.SetWindowText(CString("O"));
        range.CtrlLostFocus(&range.m_edWhole, TRUE);
    }, rangePng, error);
}

TV_GALLERY_PAGE("print-editfile")
{
    SampleDrive drive;
    CCmDlgEditFile editor;
    editor.m_strFileName = "P:\\stock.txt";
    // No fill is needed, as the file name is set before creation; the size replaces the
    // template's.
    return RenderDialog(editor, IDD_CMDLGEDITFILE, {}, pngPath, error, QSize(760, 480));
}
