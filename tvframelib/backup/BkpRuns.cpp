// The two runs: a backup (server backup, compression, pieces, log) and a restore (reassembly,
// extraction, server restore, log).
#include "tvframelib/backup/BkpCommon.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/data/TVSession.h"

// Phase 1 of a backup. The times are stored and the display is ended on failure too; the caller
// decides by the return value and `error`.
BOOL CBkpCommon::SQLServerBackup(CString& error)
{
    if (CBkpRunWindow* w = m_pBackupDlg)
        w->StartWork();
    Status(Msg(302, "302, BACKUP Φάση 1/3: Εκτελείται η διαδικασία Backup στον Server"));
    m_Results.tmServerStart = Now();
    const BOOL done = BackupDB(m_Params.strDatabase, m_Params.strServerPath, m_Params.strDatabase, error);
    m_Results.tmServerEnd = Now();
    // The file is looked for under the database's name in the server folder, so that path has to
    // be reachable from this machine as well.
    m_Results.nOriginalSize = GetFileSize(m_Params.strServerPath + "\\" + m_Params.strDatabase + "." + m_strBackupExt);
    if (CBkpRunWindow* w = m_pBackupDlg) {
        w->EndWork();
        w->SetSizeLabel(1, KiloBytes(m_Results.nOriginalSize), m_crLabelText, m_crLabelBack);
    }
    return done;
}

// Server backup, compression and pieces, each needing the file left by the step before. A failure
// before the pieces are made returns at once without a log entry; from then on the result is
// logged whether it is good or bad.
int CBkpCommon::DoBackupDB()
{
    InitMessages(&m_GenData);
    m_Params.bBackup = 1;
    if (!GetDefaultValues())
        return 3;
    const int type = GetDriveTypeA(m_Params.strDrive);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR || type == DRIVE_RAMDISK) {
        Box(Interrupted(303, "303, Το 'drive' που ορίσατε να πάρετε το BACKUP είναι άγνωστο !"), MB_ICONERROR);
        return 3;
    }
    CString error;
    if (!SQLServerBackup(error)) {
        Box(error.IsEmpty() ? Interrupted(306, "306, Σφάλμα κατά την εκτέλεση του BACKUP !") : error, MB_ICONERROR);
        return 3;
    }
    // Codes other than 1 go through GetResultCode, whereas the earlier failures return 3 directly.
    if (const int zipped = ZipBackupFile(); zipped != 1) {
        Box(Interrupted(378, "378, Σφάλμα κατά την εκτέλεση της συμπίεσης !"), MB_ICONERROR);
        return GetResultCode(zipped);
    }
    // On disks the pieces go to the root of the drive, named by the stamp, and 0 is passed as the
    // piece size; otherwise they go to the prefix already prepared, in pieces of nSliceUnits.
    const bool disks = type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
    const CString prefix = disks ? m_Params.strDrive + "\\" + m_strStamp + "." : m_strSlicePrefix;
    m_Results.tmTransferStart = Now();
    // Emptied first, so that the folder holds no pieces of an earlier backup beside the new ones.
    DeleteFoldersAndFiles(m_strSlicedPath, "*");
    const int sliced = SliceZippedFile(m_strZipPathName, prefix, disks ? 0 : m_Params.nSliceUnits);
    m_Results.tmTransferEnd = Now();
    m_Results.nResult = sliced;
    if (m_nPieceNo > 0)
        m_Results.strDiskCount.Format(CString("%d"), m_nPieceNo);
    LogResults();
    Status(Msg(309, "309, Τέλος BACKUP"));
    if (sliced == 1)
        Box(Msg(307, "307, Το BACKUP ολοκληρώθηκε επιτυχώς !"), MB_ICONINFORMATION);
    return GetResultCode(sliced);
}

// Phase 3 of a restore; m_strExtractedName must have been set by InflateZippedFile. `error` is
// emptied first because DoRestoreDB shows its general message 383 only when no text came back.
int CBkpCommon::SQLServerRestore(CString& error)
{
    error.Empty();
    if (CBkpRunWindow* w = m_pRestoreDlg)
        w->StartWork();
    Status(Msg(323, "323, RESTORE Φάση 3/3: Εκτέλεση διαδικασίας RESTORE στον Server"));
    // Replaces the extraction folder that InflateZippedFile stored here, so RestoreDB is given the
    // session's backup path.
    m_Params.strServerPath = CTVSession::m_strBkpBkpPath;
    m_Results.tmServerStart = Now();
    const int result = RestoreDB(m_Params.strServer, m_Params.strDatabase, m_Params.strNewDatabase, m_Params.strServerPath, m_Params.strNewDatabasePath,
                                 m_strExtractedName, error);
    m_Results.tmServerEnd = Now();
    if (CBkpRunWindow* w = m_pRestoreDlg)
        w->EndWork();
    return result;
}

// Reassembly, extraction and server restore, in that order. A failure in the first two returns
// without a log entry; the server's result is logged in each case.
int CBkpCommon::DoRestoreDB()
{
    InitMessages(&m_GenData);
    m_Params.bBackup = 0;
    if (!GetDefaultValues())
        return 3;
    const int type = GetDriveTypeA(m_Params.strDrive);
    if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED && type != DRIVE_REMOTE && type != DRIVE_CDROM) {
        CString text;
        text.Format(Interrupted(380, "380, Το RESTORE δεν μπορεί να ληφθεί από το 'drive' <%s> !"), m_Params.strDrive);
        Box(text, MB_ICONERROR);
        return 3;
    }
    // Names that reach a path or a statement are checked before anything is touched.
    if (!CheckDatabaseName(m_Params.strDatabase) || (!m_Params.strNewDatabase.IsEmpty() && !CheckDatabaseName(m_Params.strNewDatabase))) {
        Box(Interrupted(391, "391, Σφάλμα στις παραμέτρους κλήσης του Restore !\nΕλέγξτε τις παραμέτρους Backup - Restore."), MB_ICONERROR);
        return 3;
    }
    // Comes after the checks, so a refused run leaves the folder as it was, and before the
    // reassembly, so the new archive does not meet old ones.
    DeleteFoldersAndFiles(m_strRestorePath, "*");
    const int assembled = AssembleZippedFile(CString(), m_strRestorePath, type);
    if (assembled != 1) {
        // -1 is the user's own cancel at a disk prompt and gets its own text; 0 and -2 share
        // message 381.
        Box(assembled == -1 ? Interrupted(310, "310, Ζητήσατε ακύρωση !") : Interrupted(381, "Σφάλμα κατά την αντιγραφή / συνένωση του συμπιεσμένου αρχείου !"),
            MB_ICONERROR);
        return GetResultCode(assembled);
    }
    const int inflated = InflateZippedFile();
    if (inflated != 1) {
        Box(inflated == -1 ? Interrupted(310, "310, Ζητήσατε ακύρωση !") : Interrupted(382, "382, Σφάλμα κατά την αποσυμπίεση του αρχείου !"), MB_ICONERROR);
        return GetResultCode(inflated);
    }
    CString error;
    const int restored = SQLServerRestore(error);
    CString text;
    if (restored == 1)
        text = Msg(324, "324, Το RESTORE ολοκληρώθηκε επιτυχώς !");
    else if (restored == -1)
        text = Interrupted(310, "310, Ζητήσατε ακύρωση !");
    else
        text = error.IsEmpty() ? Interrupted(383, "383, Σφάλμα κατά την εκτέλεση του RESTORE στον Server!") : error;
    m_Results.nResult = restored;
    // The counter already points to the next piece: after three pieces it stands at 4 and "3" is
    // stored. A complete archive leaves it at 1, which gives "0".
    if (m_nPieceNo > 0)
        m_Results.strDiskCount.Format(CString("%d"), m_nPieceNo - 1);
    LogResults();
    Status(Msg(328, "328, Τέλος RESTORE"));
    // Only 0 gets the error icon; a cancelled restore is shown as information, like a successful
    // one.
    Box(text, restored == 0 ? MB_ICONERROR : MB_ICONINFORMATION);
    return GetResultCode(restored);
}
