// The order client's windows.
#include "tools/gallery/Gallery.h"

#include "orderdialer/DialUpSetupDlg.h"
#include "orderdialer/DlgEleDiath.h"
#include "orderdialer/OrderDialerApp.h"
#include "orderdialer/OrderDialerDlg.h"
#include "orderdialer/OrderDialerMenu.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/mfc/TestAnswers.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace {

// Creates the dialog modeless, shows it, renders it and destroys it.
bool RenderDialog(CDialog& dialog, UINT templateId, const QString& pngPath, QString* error)
{
    // When creation fails there is no window to destroy, so the function leaves at once and the
    // text in `error` carries the template number.
    if (!dialog.Create(templateId)) {
        *error = QStringLiteral("dialog template %1 cannot be created").arg(templateId);
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    // The result is kept in a local because the window has to be drawn while it exists and
    // destroyed before returning. The dialog object itself stays the caller's.
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    return ok;
}

// The main dialog with sample settings, a few trace lines and statistics, on one page.
bool RenderMain(int page, const QString& pngPath, QString* error)
{
    // The settings file is written back when the dialog ends: it and the key of its protected
    // passwords live in a folder of their own.
    QTemporaryDir folder;
    // Set before the dialog is created, so that the protected passwords of this run are tied to
    // the key in the temporary folder.
    tv::SetSecretKeyFile(folder.filePath(QStringLiteral("secret.key")));
    COrderDialerStart start;
    start.m_strIniPath = CString(folder.filePath(QStringLiteral("OrderDialer.ini")));
    start.m_settings.m_nConnectAdsl = 1;
    start.m_settings.m_strUserName = CString("FARM01");
    start.m_settings.m_strServerIpAddress = CString("192.168.1.20");
    start.m_settings.m_strPathParaggel = CString("C:\\Orders\\PARAGG.TXT");
    start.m_settings.m_strPathApantisi = CString("C:\\Orders\\APANTISI.TXT");
    start.m_settings.m_nEnergBtn1 = 1;
    // Declared after `folder`, so it is destroyed before it: the settings file written when the
    // dialog ends still finds its directory.
    COrderDialerDlg dialog;
    dialog.SetStart(start);
    // The prepared answer is installed just for the creation of the dialog, where a question would
    // otherwise wait for a user. It is removed before the result is looked at, so a failed
    // creation does not leave it behind for the next page.
    tv::InstallTestAnswers(QStringLiteral("dialog:133:1000"));
    const BOOL created = dialog.Create(COrderDialerDlg::IDD);
    tv::RemoveTestAnswers();
    if (!created) {
        *error = QStringLiteral("the main dialog cannot be created");
        return false;
    }
    // Cleared ahead of the first OnServerLog call, because the sample lines below pass through the
    // dialog's own handler.
    dialog.m_tracePage.m_bWriteFile = FALSE;
    dialog.OnServerLog(CString("Local IP :127.0.0.1 Server IP :192.168.1.20"));
    dialog.OnServerLog(CString("Συνδέθηκε στην IP 192.168.1.20 και στην Πόρτα 10200."));
    dialog.OnServerLog(CString("[4711] <== 220 OrderGate: Καλώς ήρθατε."));
    dialog.OnServerLog(CString("[4711] ==> APPMD 1"));
    // A line wider than the page: the trace list scrolls sideways.
    dialog.OnServerLog(CString("[4711] <== 250 ΠΑΡΑΓΓΕΛΙΑ 0042 ΠΑΡΑΛΗΦΘΗΚΕ: 2804501 ΑΣΠΙΡΙΝΗ TAB 500MG/TAB BTx20 x12, "
                               "2807702 ΠΑΝΑΔΟΛ TAB 500MG/TAB BTx16 x6, 2813355 ΒΟΛΤΑΡΕΝ EMULGEL 1% GEL 100G x2"));
    // The figures go in through the same handlers as the trace lines, before a page is chosen. The
    // two byte counts differ widely in size, 2500000 against 999, so the statistics page shows
    // both a long and a short number.
    dialog.OnServerStatistic(0, 1);
    dialog.OnServerStatistic(1, 1);
    dialog.OnServerBytesReceived(2500000);
    dialog.OnServerBytesSent(999);
    // Lets events queued by the calls above run before the window is shown and drawn.
    QApplication::processEvents();
    dialog.ShowWindow(SW_SHOW);
    // The page is picked last, after the trace and the statistics are filled. The dialog therefore
    // holds the same data whichever page is asked for, and just the page in front differs.
    dialog.ShowPage(page);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    // Has to come while `folder` still exists, since ending the dialog writes the settings file
    // into it.
    dialog.DestroyWindow();
    // The folder is deleted on return, so the key path is replaced first and later pages do not
    // keep a path into a deleted directory.
    tv::SetSecretKeyFile(QString());
    return ok;
}

} // namespace

TV_GALLERY_PAGE("orderdialer-about")
{
    CAboutDlg about;
    return RenderDialog(about, IDD_ABOUTBOX, pngPath, error);
}

// The four pages share RenderMain. Each call builds its own dialog, settings and temporary folder,
// so the pages do not depend on the order they are drawn in.
TV_GALLERY_PAGE("orderdialer-main-trace") { return RenderMain(COrderDialerDlg::kPageTrace, pngPath, error); }
TV_GALLERY_PAGE("orderdialer-main-settings") { return RenderMain(COrderDialerDlg::kPageSettings, pngPath, error); }
TV_GALLERY_PAGE("orderdialer-main-statistics") { return RenderMain(COrderDialerDlg::kPageStatistics, pngPath, error); }
TV_GALLERY_PAGE("orderdialer-main-history") { return RenderMain(COrderDialerDlg::kPageHistory, pngPath, error); }

TV_GALLERY_PAGE("orderdialer-mode-menu")
{
    COrderDialerMenu menu;
    // Set before RenderDialog creates the window, so the value is already there when the dialog
    // sets up its controls.
    menu.m_nEnergBtn1 = 1;
    return RenderDialog(menu, COrderDialerMenu::IDD, pngPath, error);
}

TV_GALLERY_PAGE("orderdialer-mode-menu-mode2")
{
    COrderDialerMenu menu;
    // Same dialog and template as the page above, but with the mode set and m_nEnergBtn1 left as
    // the constructor made it.
    menu.m_nMode = 2;
    return RenderDialog(menu, COrderDialerMenu::IDD, pngPath, error);
}

TV_GALLERY_PAGE("orderdialer-availability")
{
    // A fixed name in the temporary directory: opening with WriteOnly empties a file left there by
    // an earlier run.
    const QString file = QDir::temp().filePath(QStringLiteral("tvgallery-ELDIA.TXT"));
    // Nine tab-separated fields to a line. Empty fields keep their tabs, or the later ones would
    // shift: the last line has nothing between its name and the quantity 2, yet still has four
    // tabs there. The second line alone fills the third and fourth fields, and the four lines end
    // in different numbers: 0, 2, 3 and 1.
    const QString text = QStringLiteral(
        "Α1\tDEPON 500MG TAB 20\t\t\tΑ\t10\t10\tΕκτελείται\t0\r\n"
        "Β2\tPANADOL EXTRA 24\tΒ3\tPANADOL 500MG 20\tΒ\t5\t3\tΜερική εκτέλεση\t2\r\n"
        "Γ4\tΑΣΠΙΡΙΝΗ 100MG\t\t\tΓ\t20\t0\tΈλλειψη\t3\r\n"
        "Δ5\tΑΓΝΩΣΤΟ ΕΙΔΟΣ\t\t\t\t2\t0\t\t1\r\n");
    QFile out(file); // the file is Windows-1253, as the supplier sends it
    // The write is tried after a successful open and returns -1 on failure; either failure ends
    // the page before a dialog is created.
    if (!out.open(QIODevice::WriteOnly) || out.write(ToAnsi(CString(text))) < 0) {
        *error = QStringLiteral("%1 cannot be written").arg(file);
        return false;
    }
    // Closing flushes the buffered bytes, so the dialog, which is given just the file name, finds
    // the complete text on disk.
    out.close();
    CDlgEleDiath dialog;
    dialog.m_strFileName = CString(file);
    const bool ok = RenderDialog(dialog, CDlgEleDiath::IDD, pngPath, error);
    // RenderDialog has destroyed the window by now, so the file is no longer needed. It is removed
    // whether or not the drawing succeeded.
    QFile::remove(file);
    return ok;
}

TV_GALLERY_PAGE("orderdialer-wizard-user")
{
    // No tab is chosen here, so the picture shows the one the wizard opens on.
    CDialUpSetupDlg wizard;
    return RenderDialog(wizard, CDialUpSetupDlg::IDD, pngPath, error);
}

// RenderDialog cannot serve these pages, because ShowTab has to run between showing the window and
// drawing it. A failed Create returns before DestroyWindow, as there.
#define TV_WIZARD_PAGE(name, tab)                                                  \
    TV_GALLERY_PAGE(name)                                                          \
    {                                                                              \
        CDialUpSetupDlg wizard;                                                    \
        if (!wizard.Create(CDialUpSetupDlg::IDD)) {                                \
            *error = QStringLiteral("the wizard cannot be created");               \
            return false;                                                          \
        }                                                                          \
        wizard.ShowWindow(SW_SHOW);                                                \
        wizard.ShowTab(tab);                                                       \
        const bool ok = tv::gallery::Render(&wizard, pngPath);                     \
        wizard.DestroyWindow();                                                    \
        return ok;                                                                 \
    }
// The second argument goes to ShowTab as it stands; the wizard's opening tab has its own page
// above and needs no number.
TV_WIZARD_PAGE("orderdialer-wizard-phone", 1)
TV_WIZARD_PAGE("orderdialer-wizard-modem", 2)
TV_WIZARD_PAGE("orderdialer-wizard-tcpip", 3)
TV_WIZARD_PAGE("orderdialer-wizard-options", 4)
