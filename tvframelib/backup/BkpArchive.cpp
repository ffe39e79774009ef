// The writing side of a backup: the archive, its pieces on a hard disk or on removable disks,
// and the archive history.
#include "tvframelib/backup/BkpCommon.h"

#include "platform/kits/ZipArchive.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <vector>

// Compresses the database's backup file into a single archive, then cuts that archive into
// numbered pieces on a hard disk or on a series of removable disks. ZipBackupFile fills
// m_strZipPathName through AddFileToZip and records the zipped size, which SliceZippedFile later
// needs as the total of its progress display. SliceZippedFile opens each piece and lets
// MakeSliceOnHD fill it; the two share m_nLastRead to know whether data remains. Old archives are
// pruned only after a complete run. The stamp and path names come from CreateTempZipDir, which
// must have succeeded first.
BOOL CBkpCommon::ZipBackupFile()
{
    const CString name = m_Params.strDatabase + "." + m_strBackupExt;
    if (CBkpRunWindow* w = m_pBackupDlg)
        w->StartWork();
    Status(Msg(301, "301, BACKUP Φάση 2/3: Εκτελείται η συμπίεση του Backup αρχείου"));
    m_Results.tmZipStart = Now();
    // The server path is set anew on each run, so a value placed there earlier is lost.
    m_Params.strServerPath = CTVSession::m_strAppPath + "\\Bkp";
    const BOOL added = AddFileToZip(m_Params.strServerPath, name);
    m_Results.tmZipEnd = Now();
    // GetFileSize gives 0 when there is no archive, so after a failure that deleted it the label
    // shows zero.
    m_Results.nZippedSize = GetFileSize(m_strZipPathName);
    if (CBkpRunWindow* w = m_pBackupDlg) {
        w->SetSizeLabel(0, KiloBytes(m_Results.nZippedSize), m_crLabelText, m_crLabelBack);
        w->EndWork();
    }
    return added;
}

// Writes folder\name as the one entry of a new archive at m_strZipPathName. A failure after the
// archive has been opened deletes it again, so that no partial archive is counted among the kept
// ones.
BOOL CBkpCommon::AddFileToZip(CString folder, CString name)
{
    // The entry name is the bare file name: a name with a folder in it is refused.
    if (name.IsEmpty() || name.FindOneOf(CString("\\/:")) >= 0 || name == "." || name == "..")
        return FALSE;
    const QString source = tv::NativePath(folder + "\\" + name);
    const QString archive = tv::NativePath(m_strZipPathName);
    // Checked before Open, because zipCreate makes the archive file: a missing source must not
    // leave an empty one behind. A folder fails this test too.
    if (!QFileInfo(source).isFile())
        return FALSE;
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(archive).absoluteFilePath())
        return FALSE;  // never write the archive over its own input
    CZipArchive zip;
    if (!zip.Open(archive, CZipArchive::zipCreate))
        return FALSE;
    try {
        const bool added = zip.AddNewFile(source, name, CZipArchive::zipDefaultLevel, 7, BlockSize);
        // Closing stands inside the try because it still writes to the archive; an error here has
        // to delete the file as well. It also comes before DeleteFile, since Windows won't delete
        // a file held open without delete sharing.
        zip.Close();
        if (!added)
            DeleteFile(m_strZipPathName);
        return added;
    } catch (const CZipException&) {
        // The argument tells the library that it is closing after an exception.
        zip.Close(true);
        DeleteFile(m_strZipPathName);
        return FALSE;
    }
}

// Fills the rest of one piece whose first block the caller has already written and counted in
// pieceBytes. Returns 1 when the piece is full or the archive has ended, otherwise an error code.
// On a return of 1, m_nLastRead tells the two apart: above zero more data remains, zero means the
// end. bytesDone is the archive offset where the current piece began.
int CBkpCommon::MakeSliceOnHD(CFile* archive, CFile* piece, LONGLONG& pieceBytes, LONGLONG& bytesDone, LONGLONG limit, const CString& caption,
                              CString& error)
{
    char buffer[BlockSize];
    error.Empty();
    for (;;) {
        m_nLastRead = ReadFromDisk(archive, buffer, error);
        // A failed read leaves m_nLastRead negative, so it is raised to 0 before it is added to
        // the progress.
        if (CBkpRunWindow* w = m_pBackupDlg)
            w->ShowProgress(caption, bytesDone + pieceBytes + std::max(m_nLastRead, 0), m_Results.nZippedSize);
        if (m_nLastRead <= 0)
            return m_nLastRead == 0 ? 1 : -2;
        pieceBytes += m_nLastRead;
        // The block is read before it is known to fit. With blocks of 400 bytes and a limit of
        // 1000, the count goes 400, 800, 1200; it falls back to 800, and bytesDone grows by 800. A
        // piece of exactly the limit is still accepted.
        if (pieceBytes > limit) {
            pieceBytes -= m_nLastRead;
            bytesDone += pieceBytes;
            try {
                // The block that didn't fit has already moved the file position on. Without the
                // step back, the next piece would begin after it and those bytes would be in no
                // piece.
                archive->Seek(bytesDone, CFile::begin);
            } catch (CFileException* e) {
                e->Delete();
                return -2;
            }
            return 1;
        }
        const int written = WriteToDisk(piece, buffer, m_nLastRead, error);
        if (written != 1)
            return written;
    }
}

// Cuts the archive at m_strZipPathName into files named prefix plus a number. Zero units means
// removable disks, one piece to a disk; otherwise a piece holds at most units * SliceUnitBytes
// once past its first block. Returns 1 when done, 0 when a disk label can't be written, -1 when
// the user cancels and -2 on a file error.
int CBkpCommon::SliceZippedFile(CString /*archive*/, CString prefix, int units)
{
    const bool onDisks = units == 0;
    Status(CString());
    InitilizeValues();
    LONGLONG bytesDone = 0;
    // Widened before the multiplication, so that a large piece size doesn't overflow 32 bits. For
    // disks this is 0 until GetNextEmptyDisk puts in the capacity.
    LONGLONG limit = static_cast<LONGLONG>(units) * SliceUnitBytes;
    if (onDisks) {
        const int disk = GetNextEmptyDisk(m_Params.strDrive + "\\", limit);
        if (disk != 1)
            return disk;
    }
    const CString phase = onDisks ? Msg(311, "311, BACKUP Φάση 3/3: Μεταφορά σε δισκέττες")
                                  : Msg(339, "339, BACKUP Φάση 3/3: Δημιουργία (τεμαχισμένου) αρχείου στο δίσκο");
    Status(phase);

    CString error;
    CFile archive;
    if (OpenReadFile(m_strZipPathName, &archive, error) != 1) {
        Box(error, MB_ICONERROR);
        return -2;
    }
    char buffer[BlockSize];
    int result = 1;
    bool cancelled = false;
    do {
        CString number;
        number.Format(CString("%d"), m_nPieceNo + 1);
        if (CBkpRunWindow* w = m_pBackupDlg) {
            w->Animate(TRUE);
            w->SetNumberLabel(number, m_crLabelText, m_crLabelBack);
        }
        CString caption = number;
        if (onDisks)
            caption.Format(Msg(389, "389, Δισκέττα <%d>"), m_nPieceNo + 1);

        // The first block is read before the piece is created, so an empty archive makes no piece.
        // On later passes this reads again the block that overflowed the previous piece.
        m_nLastRead = ReadFromDisk(&archive, buffer, error);
        if (m_nLastRead < 0) {
            result = -2;
            break;
        }
        if (m_nLastRead == 0)
            break;
        ++m_nPieceNo;
        CString pieceName;
        // Piece 7 gets the ending 007, the form that IsPieceName recognises.
        pieceName.Format(CString("%s%03d"), prefix, m_nPieceNo);
        CFile piece;
        LONGLONG pieceBytes = m_nLastRead;
        result = OpenWriteFile(pieceName, &piece, error);
        if (result == 1)
            result = WriteToDisk(&piece, buffer, m_nLastRead, error);
        if (result == 1)
            result = MakeSliceOnHD(&archive, &piece, pieceBytes, bytesDone, limit, caption, error);
        CString closeError;
        // The piece is closed after a failure too, and before its disk is labelled or changed. An
        // earlier error keeps its own code and text; the close error counts only if all went well
        // until then.
        const int closed = CloseFile(&piece, closeError);
        if (result == 1 && closed != 1) {
            result = closed;
            error = closeError;
        }
        if (result != 1)
            break;
        // In a do-while, continue goes to the condition, so the loop still ends after the last
        // piece.
        if (!onDisks)
            continue;
        // Nothing is left to read, so this is the last disk and gets its own label. The disks
        // before it are labelled DISK1, DISK2 and so on.
        if (m_nLastRead == 0) {
            if (!SetVolLabel(m_strLastDiskLabel))
                result = 0;
            break;
        }
        CString label;
        label.Format(CString("DISK%d"), m_nPieceNo);
        if (!SetVolLabel(label)) {
            result = 0;
            break;
        }
        CString ask;
        ask.Format(Msg(313, "313, Παρακαλώ, Τοποθετήστε στο 'drive' <%s>, την επόμενη 'φορμαρισμένη' δισκέττα !"), m_Params.strDrive);
        if (CBkpRunWindow* w = m_pBackupDlg)
            w->Animate(FALSE);
        if (Box(ask, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) {
            result = -1;
            break;
        }
        // Overwrites limit with the capacity of the new disk, so disks of different sizes can
        // follow each other.
        result = GetNextEmptyDisk(m_Params.strDrive + "\\", limit);
        if (CBkpRunWindow* w = m_pBackupDlg)
            w->Animate(TRUE);
        cancelled = result == -1;  // the disk request showed its own box
    } while (m_nLastRead > 0 && result == 1);

    CString closeError;
    CloseFile(&archive, closeError);
    if (CBkpRunWindow* w = m_pBackupDlg)
        w->ShowProgress(CString(), 0, 0);

    switch (result) {
    case 1:
        // Reached only when all pieces are written; a failed or cancelled run deletes no older
        // archive.
        DeleteNArchives(m_Params.nArchivesKept, m_strZippedPath);
        break;
    case -1:
        if (onDisks && !cancelled)
            Box(Interrupted(310, "310, Ζητήσατε ακύρωση !"), MB_ICONERROR);
        break;
    case 0:
        if (onDisks) {
            CString text;
            text.Format(Msg(312, "312, Σφάλμα κατά την μεταφορά σε δισκέττες !\n"), Msg(304, "304, Η διαδικασία διακόπτεται ..."));
            Box(text, MB_ICONERROR);
        }
        break;
    default:
        Box(error, MB_ICONERROR);
        result = -2;
        break;
    }
    return result;
}

// Asks until the drive holds a formatted, empty disk, then returns 1 with its size in capacity, or
// -1 when the user cancels. The cancel message is shown here, so callers needn't repeat it.
int CBkpCommon::GetNextEmptyDisk(CString root, LONGLONG& capacity)
{
    CString text;
    for (;;) {
        DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
        if (!GetDiskFreeSpace(root, &spc, &bps, &freeClusters, &total)) {
            text.Format(Msg(314, "314, Παρακαλώ, Τοποθετήστε στο 'drive' <%s>, μια 'φορμαρισμένη' δισκέττα !"), m_Params.strDrive);
            if (Box(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
                break;
            continue;
        }
        bool ready = true;
        while (DirExist(root + "*")) {
            ready = false;
            // The disk already carries this run's stamp. Deletion isn't offered, because it would
            // destroy a piece just written.
            if (!CheckFileName(root)) {
                text.Format(Msg(318, "318, Η δισκέττα που τοποθετήσατε έχει ήδη χρησιμοποιηθεί στο τρέχον BACKUP !\nΠαρακαλώ, τοποθετήστε μια άλλη άδεια δισκέττα στο 'drive' <%s>"),
                            m_Params.strDrive);
            } else if (Box(Msg(315, "315, Υπάρχουν αρχεία στη δισκέττα !\nΘέλετε να τα διαγράψετε ;"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                if (DeleteFilesOnFloppy(root, "*")) {
                    ready = true;
                    break;
                }
                CString failed;
                failed.Format(Msg(392, "392, Η διαγραφή απέτυχε !\nΗ δισκέττα είναι κατεστραμένη ή έχει προστασία εγγραφής."), m_Params.strDrive);
                Box(failed, MB_ICONWARNING);
                text.Format(Msg(317, "317, Παρακαλώ, τοποθετήστε μια άδεια δισκέττα\nστο 'drive' <%s> !"), m_Params.strDrive);
            } else {
                text.Format(Msg(317, "317, Παρακαλώ, τοποθετήστε μια άδεια δισκέττα\nστο 'drive' <%s> !"), m_Params.strDrive);
            }
            if (Box(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) {
                Box(Interrupted(310, "310, Ζητήσατε ακύρωση !"), MB_ICONERROR);
                return -1;
            }
            // The user may have changed the disk while the box was open, so its contents are
            // looked up again.
            ready = !DirExist(root + "*");
            if (ready)
                break;
        }
        (void)ready;
        // Sizes are read again because the disk may differ from the one queried at the top; if it
        // can't be read, everything starts over.
        if (!GetDiskFreeSpace(root, &spc, &bps, &freeClusters, &total))
            continue;
        // Total rather than free clusters will do, as the disk is empty by now. For example, 2847
        // clusters of one 512-byte sector give 1457664 bytes.
        capacity = static_cast<LONGLONG>(total) * bps * spc;
        return 1;
    }
    Box(Interrupted(310, "310, Ζητήσατε ακύρωση !"), MB_ICONERROR);
    return -1;
}

// Returns FALSE when the last file listed, without its extension, is named after the current
// stamp. An empty or unreadable disk gives TRUE.
BOOL CBkpCommon::CheckFileName(CString root)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(root + "*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return TRUE;
    CString lastTitle;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        CString name(data.cFileName);
        const int dot = name.ReverseFind(u'.');
        lastTitle = dot >= 0 ? name.Left(dot) : name;
    } while (FindNextFile(find, &data));
    FindClose(find);
    return !(lastTitle == m_strStamp && !lastTitle.IsEmpty());
}

// Drops the trailing backslash because DeleteMatches adds its own. Read-only files are not
// unlocked, so one of them makes the deletion fail.
BOOL CBkpCommon::DeleteFilesOnFloppy(CString root, CString pattern)
{
    if (root.Right(1) == "\\")
        root = root.Left(root.GetLength() - 1);
    return DeleteMatches(root, pattern, false);
}

BOOL CBkpCommon::SetVolLabel(CString label)
{
    if (SetVolumeLabel(m_Params.strDrive + "\\", label))
        return TRUE;
    Box(Msg(321, "321, Σφάλμα εγγραφής στη δισκέττα !"), MB_ICONERROR);
    return FALSE;
}

namespace {
// Whether `name` is a run's stamp ("yyyy mm dd hhmm", "_n" after it for a later run of the
// same minute), a dot and `extension`, compared without regard to case.
bool IsStampWith(const CString& name, const QString& extension)
{
    static const QRegularExpression stamp(QStringLiteral("^[0-9]{4} [0-9]{2} [0-9]{2} [0-9]{4}(?:_[0-9]+)?$"));
    const QString text(name);
    const qsizetype dot = text.lastIndexOf(u'.');
    // A name without a dot gives -1 and one that starts with its only dot gives 0; both fail the
    // first test.
    return dot > 0 && text.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0 && stamp.match(text.left(dot)).hasMatch();
}
} // namespace

// Keeps DeleteNArchives away from other files in the folder, including zip files not named by a
// stamp.
BOOL CBkpCommon::IsArchiveName(const CString& name)
{
    return IsStampWith(name, QStringLiteral("zip")) ? TRUE : FALSE;
}

// Number 7 is compared as "007" and 12 as "012"; zero and negative numbers match nothing.
BOOL CBkpCommon::IsPieceName(const CString& name, int number)
{
    return number > 0 && IsStampWith(name, QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'))) ? TRUE : FALSE;
}

// Deletes the oldest archives until keep of them remain. Zero or less switches the pruning off
// rather than deleting everything.
void CBkpCommon::DeleteNArchives(int keep, CString folder)
{
    if (keep <= 0)
        return;
    std::vector<QString> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(folder + "\\*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name(data.cFileName);
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsArchiveName(name))
            names.push_back(QString(name));
    } while (FindNextFile(find, &data));
    FindClose(find);
    // "_n" sorts after "." so a second archive of one minute counts as the newer one.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Signed, so that fewer archives than keep gives a negative surplus and no deletion. With 7
    // archives and keep 5 it is 2, and the sorted names 0 and 1 go.
    const int surplus = static_cast<int>(names.size()) - keep;
    for (int i = 0; i < surplus; ++i) {
        if (!DeleteFile(folder + "\\" + CString(names[static_cast<size_t>(i)])))
            break;
    }
}
