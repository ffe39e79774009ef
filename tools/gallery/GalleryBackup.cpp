// Backup and restore: the backup, restore and parameters dialogs with sample values, and the file
// browser over a folder of sample archives.
#include "tools/gallery/Gallery.h"

#include "platform/mfc/AnimateCtrl.h"
#include "platform/mfc/Controls.h"
#include "tvframelib/controls/ControlMessages.h"
#include "platform/win32/Path.h"
#include "tvframelib/backup/BackupResource.h"
#include "tvframelib/backup/BkpDialogs.h"
#include "tvframelib/backup/BkpPrBackupRestore.h"
#include "tvframelib/backup/DlgFilesView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// A run dialog shown as it stands during a run, its set-up left out (no database here).
bool RenderRunDialog(CBkpRunDialog& dialog, UINT id, const std::function<void()>& fill, const QString& pngPath, QString* error)
{
    // Both flags go in before Create, because Create handles WM_INITDIALOG before it returns;
    // setting them afterwards would come too late to keep the run's set-up out.
    dialog.m_bPostOpenSent = TRUE;
    dialog.m_bCheckRights = FALSE;  // no rights database here
    if (!dialog.Create(id)) {
        *error = QStringLiteral("dialog %1 cannot be created").arg(id);
        return false;
    }
    // The child controls exist once Create has succeeded, so `fill` cannot run earlier; running it
    // before ShowWindow means the window first appears with its sample values in place.
    fill();
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    // The window goes whether or not the drawing succeeded, while the dialog object still belongs
    // to the caller. *error is written here when creation fails; a failed drawing is reported by
    // the result alone.
    dialog.DestroyWindow();
    return ok;
}

void SetLabels(CWnd& dialog, std::initializer_list<std::pair<int, const char*>> texts)
{
    // Texts are set in list order, so if an id were given twice the later text would stay.
    for (const auto& [id, text] : texts)
        dialog.SetDlgItemText(id, CString(text));
}

void SetStatus(CWnd& dialog, const char* text)
{
    // The message carries the address of this CString, so it must be a named local. SendMessage
    // returns after the handler is done, which keeps the pointer valid; a posted message would
    // arrive after the string is gone.
    const CString status(text);
    dialog.SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&status));
}

// The copying clip shown at one of its frames, as a run shows it.
void ShowClipFrame(CBkpRunDialog& dialog, int animateId, WORD frame)
{
    // The clip is switched on first; the play message below then narrows it to one frame.
    dialog.Animate(TRUE);
    if (CWnd* clip = dialog.GetDlgItem(animateId))
        clip->SendMessage(ACM_PLAY, 1, MAKELONG(frame, frame));
}

} // namespace

TV_GALLERY_PAGE("backup-backup")
{
    CBkpDkBackupDB dialog;
    // The lambda runs inside RenderRunDialog, between creation and drawing, so capturing the local
    // dialog by reference is enough.
    return RenderRunDialog(
        dialog, IDD_BKP_BACKUP,
        [&] {
            dialog.SetWindowText(CString("Εκτέλεση BACKUP"));
            SetLabels(dialog, {{IDC_BKP_SERVER, "PHARMSRV"},
                               {IDC_BKP_DBNAME, "FARM2026"},
                               {IDC_BKP_DRV, "C:"},
                               {IDC_BKP_PATH, "C:\\TARVO\\BACKUP"},
                               {IDC_BKP_FILENBR, "5"},
                               {IDC_BKP_ORIGSIZE, "    182.344 KB "},
                               {IDC_BKP_ZIPSIZE, "     21.907 KB "}});
            SetStatus(dialog, "301, BACKUP Φάση 2/3: Εκτελείται η συμπίεση του Backup αρχείου");
            ShowClipFrame(dialog, IDC_BKP_ANIMATE, 5);
            auto* action = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_BKP_SELACTION));
            action->AddString(CString("101, Αρχικές Επιλογές - Κανονικό"));
            action->SetCurSel(0);
            // The pointers from GetDlgItem are used directly here and below, so the template has
            // to contain these ids.
            dialog.GetDlgItem(IDC_BKP_NEWDRV)->ShowWindow(SW_HIDE);
            dialog.GetDlgItem(IDC_BKP_NEWPATH)->ShowWindow(SW_HIDE);
            dialog.GetDlgItem(IDC_BKP_PROGRESS)->ShowWindow(SW_SHOW);
            // With a progress control's default range of 0 to 100, this position fills 40 percent
            // of the bar, a run caught midway.
            static_cast<CProgressCtrl*>(dialog.GetDlgItem(IDC_BKP_PROGRESS))->SetPos(40);
        },
        pngPath, error);
}

TV_GALLERY_PAGE("backup-restore")
{
    CBkpDkRestoreDB dialog;
    return RenderRunDialog(
        dialog, IDD_BKP_RESTORE,
        [&] {
            dialog.SetWindowText(CString("Εκτέλεση RESTORE"));
            SetLabels(dialog, {{IDC_BKP_SERVER, "PHARMSRV"},
                               {IDC_BKP_DBNAME, "FARM2026"},
                               {IDC_BKP_DRV, "C:"},
                               {IDC_BKP_PATH, "C:\\TARVO\\BACKUP"},
                               {IDC_RES_NEWDBNAME, "FARM2026_COPY"},
                               {IDC_RES_NEWDBPATH, "D:\\SQLDATA"}});
            SetStatus(dialog, "Για την αποδοχή των παραμέτρων και έναρξη του RESTORE πατήστε [Enter]");
            dialog.CheckDlgButton(IDC_RES_INITSEL, BST_CHECKED);
            auto* choice = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_RES_NEWDBSEL));
            choice->AddString(CString("Όχι"));
            choice->AddString(CString("Ναι"));
            // In an unsorted list index 1 is the second string added, "Ναι", which agrees with the
            // new database name and path filled in above. Swapping the two AddString calls would
            // select "Όχι" instead.
            choice->SetCurSel(1);
            dialog.SetControlText(IDC_RES_LBL_NEWDBSEL, CString("Δημιουργία νέας ΒΔ"), TRUE);
            dialog.GetDlgItem(IDC_BKP_NEWDRV)->ShowWindow(SW_HIDE);
            dialog.GetDlgItem(IDC_BKP_NEWPATH)->ShowWindow(SW_HIDE);
        },
        pngPath, error);
}

TV_GALLERY_PAGE("backup-parameters")
{
    // No dialog object is needed: the page is drawn from the template id, and `error` is handed on
    // for the helper to fill.
    return tv::gallery::RenderTemplate(IDD_BKP_PARAMS, pngPath, error);
}

TV_GALLERY_PAGE("backup-filesview")
{
    // Removes the folder and its files when it goes out of scope. It is declared before the
    // dialog, so it is destroyed after it and the files stay in place as long as the dialog
    // exists.
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Bkp");
    // mkpath also creates the missing parents, so this call makes Bkp itself, which the files
    // written below need.
    QDir().mkpath(folder + QStringLiteral("/Zipped"));
    QDir().mkpath(folder + QStringLiteral("/Sliced"));
    for (const char* name : {"2026 12 10 2130.zip", "2026 12 11 2130.zip", "2026 12 12 2130.zip", "Αποτελέσματα.txt"}) {
        QFile file(folder + u'/' + QString::fromUtf8(name));
        // 180000 bytes come to about 176 KB per file, giving the browser a real size to list. A
        // file that cannot be opened is simply missing from the folder.
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(180000, 'x'));
    }
    // Maps drive G: to the temporary folder, so "G:\Bkp" below leads to the Bkp folder just
    // filled. It has to be in place before the dialog is created and looks for its folder.
    tv::SetDriveRoot(u'G', root.path());
    CDlgFilesView dialog;
    dialog.m_strFolder = "G:\\Bkp";
    dialog.m_bCheckRights = FALSE;  // no rights database here
    bool ok = dialog.Create(IDD_FILESVIEW);
    if (ok) {
        dialog.ShowWindow(SW_SHOW);
        ok = tv::gallery::Render(&dialog, pngPath);
        dialog.DestroyWindow();
    } else {
        *error = QStringLiteral("the file browser cannot be created");
    }
    // The drive mapping outlives this function, so it is reset on the success and the failure path
    // alike, after the window is gone and before `root` deletes the folder. An early return above
    // would leave G: pointing at a deleted folder.
    tv::SetDriveRoot(u'G', QString());
    return ok;
}
