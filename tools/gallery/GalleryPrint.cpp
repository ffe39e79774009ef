// Printing: the print preview over a sample report of two pages, its find dialog, and the
// print-file dialog on its button screen and on the page-range questions.
#include "tools/gallery/Gallery.h"

#include "platform/win32/Path.h"
#include "tvframelib/print/CmDlgAltE.h"
#include "tvframelib/print/EktReport.h"
#include "tvframelib/print/PrintResource.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// A stock report of a pharmacy as the report engine writes it: OEM bytes, CR LF lines, a form
// feed starting the second page and ending the file.
QByteArray SampleReport()
{
    const char* const header[] = {
        "ΦΑΡΜΑΚΕΙΟ ΠΑΠΑΔΟΠΟΥΛΟΥ                                     Σελίδα : %1",
        "ΚΑΤΑΣΤΑΣΗ ΑΠΟΘΕΜΑΤΩΝ                                    15/12/2026 09:12",
        "------------------------------------------------------------------------",
        "Κωδικός   Περιγραφή                              Απόθεμα      Αξία",
        "------------------------------------------------------------------------",
    };
    const char* const items[] = {
        "2801001   DEPON TAB 500MG/TAB BT x 20                 34     102,00",
        "2801002   PANADOL TAB 500MG/TAB BT x 24               18      66,60",
        "2801003   ASPIRIN PROTECT TAB 100MG x 28              25      87,50",
        "2801004   ΒΙΤΑΜΙΝΗ C ΑΝΑΒΡ. ΔΙΣΚΙΑ 1000MG x 20         12      54,00",
        "2801005   ΣΙΡΟΠΙ ΓΙΑ ΤΟΝ ΒΗΧΑ 200ML                     7      48,30",
        "2801006   AMOXIL CAPS 500MG x 12                       9      39,15",
        "2801007   ΓΑΖΕΣ ΑΠΟΣΤΕΙΡΩΜΕΝΕΣ 10x10 x 12            40      36,00",
        "2801008   ΘΕΡΜΟΜΕΤΡΟ ΨΗΦΙΑΚΟ                           6      59,40",
        "2801009   ΟΙΝΟΠΝΕΥΜΑ ΚΑΘΑΡΟ 95° 250ML                  22      33,00",
        "2801010   ΕΠΙΔΕΣΜΟΣ ΕΛΑΣΤΙΚΟΣ 8CM                     15      42,75",
        "2801011   NUROFEN TAB 200MG x 24                      20      98,00",
        "2801012   ΚΡΕΜΑ ΠΡΟΣΩΠΟΥ SPF 50 50ML                   5      84,50",
    };
    QByteArray bytes;
    for (int page = 1; page <= 2; ++page) {
        if (page > 1)
            bytes += "\f";
        for (const char* line : header)
            bytes += ToOem(CString(QString::fromUtf8(line).replace(QStringLiteral("%1"), QString::number(page)))) + "\r\n";
        for (int i = 0; i < 12; ++i)
            bytes += ToOem(CString(items[(i + (page - 1) * 5) % 12])) + "\r\n";
    }
    bytes += ToOem(CString("------------------------------------------------------------------------")) + "\r\n";
    bytes += ToOem(CString("                                           ΣΥΝΟΛΟ        1.478,40")) + "\r\n\f";
    return bytes;
}

bool WriteSample(const QString& nativePath)
{
    QFile file(nativePath);
    return file.open(QIODevice::WriteOnly) && file.write(SampleReport()) > 0;
}

} // namespace

TV_GALLERY_PAGE("print-preview")
{
    QTemporaryDir root;
    tv::SetDriveRoot(u'P', root.path());
    if (!WriteSample(root.path() + QStringLiteral("/stock.txt"))) {
        *error = QStringLiteral("the sample report cannot be written");
        return false;
    }
    CEktReport preview;
    preview.m_strFileName = "P:\\stock.txt";
    preview.m_strTitle = "Κατάσταση αποθεμάτων";
    bool ok = preview.CreateIndirect(PrintTemplate(IDD_EKTREPORT));
    if (ok) {
        preview.ShowWindow(SW_RESTORE);
        preview.MoveWindow(40, 40, 760, 520);  // clear of the pointer, which rests at the corner
        preview.m_List.SetFocusedItem(6);
        ok = tv::gallery::Render(&preview, pngPath);
        preview.DestroyWindow();
    } else {
        *error = QStringLiteral("the print preview cannot be created");
    }
    tv::SetDriveRoot(u'P', QString());
    return ok;
}

TV_GALLERY_PAGE("print-find")
{
    CEktReportFind find(nullptr);
    if (!find.CreateIndirect(PrintTemplate(IDD_EKTREPORT_FIND))) {
        *error = QStringLiteral("the find dialog cannot be created");
        return false;
    }
    find.m_edText.SetWindowText(CString("ΒΙΤΑΜΙΝΗ"));
    find.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&find, pngPath);
    find.DestroyWindow();
    return ok;
}

TV_GALLERY_PAGE("print-alte")
{
    QTemporaryDir root;
    tv::SetDriveRoot(u'P', root.path());
    WriteSample(root.path() + QStringLiteral("/stock.txt"));
    CCmDlgAltE buttons;
    buttons.m_strFileName = "P:\\stock.txt";
    bool ok = buttons.CreateIndirect(PrintTemplate(IDD_CMDLGALTE));
    if (ok) {
        buttons.ShowWindow(SW_SHOW);
        ok = tv::gallery::Render(&buttons, pngPath);
        buttons.DestroyWindow();
    }
    CCmDlgAltE range;
    range.m_strFileName = "P:\\stock.txt";
    if (ok && range.CreateIndirect(PrintTemplate(IDD_CMDLGALTE))) {
        range.ShowWindow(SW_SHOW);
        range.SendMessage(WM_COMMAND, IDC_ALTE_PRINT);
        range.m_edWhole.SetWindowText(CString("O"));
        range.CtrlLostFocus(&range.m_edWhole, TRUE);
        QString rangePng = pngPath;
        rangePng.replace(QStringLiteral(".png"), QStringLiteral("-range.png"));
        ok = tv::gallery::Render(&range, rangePng);
        range.DestroyWindow();
    }
    if (!ok)
        *error = QStringLiteral("the print-file dialog cannot be created");
    tv::SetDriveRoot(u'P', QString());
    return ok;
}

TV_GALLERY_PAGE("print-editfile")
{
    QTemporaryDir root;
    tv::SetDriveRoot(u'P', root.path());
    WriteSample(root.path() + QStringLiteral("/stock.txt"));
    CCmDlgEditFile editor;
    editor.m_strFileName = "P:\\stock.txt";
    bool ok = editor.CreateIndirect(PrintTemplate(IDD_CMDLGEDITFILE));
    if (ok) {
        editor.ShowWindow(SW_RESTORE);
        editor.MoveWindow(40, 40, 760, 480);
        ok = tv::gallery::Render(&editor, pngPath);
        editor.DestroyWindow();
    } else {
        *error = QStringLiteral("the editor cannot be created");
    }
    tv::SetDriveRoot(u'P', QString());
    return ok;
}
