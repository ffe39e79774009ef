// The reading side of a restore: the archive rebuilt from a complete archive or its pieces (on a
// hard disk or on removable disks), then the server's backup file extracted from it.
#include "tvframelib/backup/BkpCommon.h"

#include "platform/kits/ZipArchive.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/data/TVSession.h"

namespace {
// The first-disk state of a reassembly from removable disks: 1 the next disk is a first disk,
// 2 later disks must carry the first one's stamp. One restore runs at a time in a process.
int g_firstDisk = 1;

// Cuts at the last dot, so just the final extension goes: "A.B.001" gives "A.B". A name without a
// dot comes back whole. GetNextHDSlice and GetNextSlicedDisk compare these titles with the stamp
// to tell the pieces of one archive from those of another.
CString TitleOf(const CString& fileName)
{
    const int dot = fileName.ReverseFind(u'.');
    return dot >= 0 ? fileName.Left(dot) : fileName;
}

// The first file in `root` named as the engine names piece `number`; FALSE when there is none.
// Anything else on the disk (another name, a folder) is passed over: the title of the piece
// becomes the name of the archive joined in the Restore folder.
BOOL FindPieceOnDisk(const CString& root, int number, CString& name)
{
    // At least three digits: piece 7 is looked for as "*.007", piece 1000 as "*.1000".
    CString extension;
    extension.Format(CString("%03d"), number);
    WIN32_FIND_DATA data;
    // `root` must end with a backslash, because the mask is appended to it directly.
    HANDLE find = FindFirstFile(root + "*." + extension, &data);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL found = FALSE;
    do {
        // Overwritten for each candidate, so after FALSE `name` may hold the name of a rejected
        // file and must not be used.
        name = CString(data.cFileName);
        found = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && CBkpCommon::IsPieceName(name, number);
    } while (!found && FindNextFile(find, &data));
    FindClose(find);
    return found;
}
} // namespace

// Puts the state back to "first disk expected". A reassembly that breaks off between two disks,
// for instance when CopyPiece fails, leaves it at 2, and the next first disk would then be held to
// a stamp it did not set.
void CBkpCommon::ResetFirstDisk()
{
    g_firstDisk = 1;
}

// Asks for the kind of archive, then for the file, and splits the choice into folder, title and
// extension. FALSE means that no file was chosen or no restore dialog is attached; bSlicedRestore
// has already been changed by then. `ext` follows the kind picked, not the name of the chosen
// file.
BOOL CBkpCommon::GetRestoreFileName(CString& folder, CString& title, CString& ext)
{
    const CString question = Msg(115, "Το Restore μπορεί να γίνει από πλήρες ή τεμαχισμένο (για E-Mail) Backup.\nΕπιλέξτε:\n\nΝαι:  για πλήρες, '*.zip'\nΌχι:  για τεμαχισμένο, '*.001' (για E-Mail)\n\nΝα γίνει από πλήρες Backup;");
    m_Params.bSlicedRestore = Box(question, MB_YESNO | MB_ICONQUESTION) == IDNO ? 1 : 0;
    CString filter;
    CString initial;
    if (m_Params.bSlicedRestore) {
        ext = "001";
        filter = "Sliced files (*.001)|*.001|";
        initial = m_Params.strWorkPath + "\\" + m_strSlicedFolder + "\\*." + ext;
    } else {
        ext = "zip";
        filter = "Zipped files (*.zip)|*.zip|";
        initial = m_Params.strWorkPath + "\\" + m_strZippedFolder + "\\*." + ext;
    }
    CString chosen;
    CBkpRunWindow* w = m_pRestoreDlg;
    if (!w || !w->ChooseRestoreFile(initial, filter, chosen) || chosen.IsEmpty())
        return FALSE;
    // "C:\Out\A.001" gives the folder "C:\Out", without a trailing backslash, and the title "A". A
    // bare name leaves the folder empty.
    const int slash = chosen.ReverseFind(u'\\');
    const CString name = slash >= 0 ? chosen.Mid(slash + 1) : chosen;
    title = TitleOf(name);
    folder = slash >= 0 ? chosen.Left(slash) : CString();
    return TRUE;
}

// Locates piece m_nPieceNo of `stamp`, leaves its path and length for CopyPiece and moves the
// counter on. `more` tells the caller whether to come back. When the piece is missing the user is
// told, and neither the counter nor `more` changes.
BOOL CBkpCommon::GetNextHDSlice(int& more, CString folder, CString stamp)
{
    CString name;
    name.Format(CString("%s\\%s.%03d"), folder, stamp, m_nPieceNo);
    CFileStatus status;
    if (!CFile::GetStatus(name, status) || (status.m_attribute & CFile::directory)) {
        CString text;
        text.Format(Msg(393, "393, Δεν βρέθηκε το <%s> τεμαχισμένο αρχείο ..."), name);
        MessageBeep(MB_ICONERROR);
        Box(text, MB_ICONERROR);
        return FALSE;
    }
    m_strPieceStamp = stamp;
    m_strPiecePath = name;
    m_nPieceLength = static_cast<LONGLONG>(status.m_size);
    CString number;
    number.Format(CString("%d"), m_nPieceNo);
    if (CBkpRunWindow* w = m_pRestoreDlg)
        w->SetNumberLabel(number, m_crLabelText, m_crLabelBack);
    // Has to come before the scan below, which compares with the number of the next piece. With
    // .001, .002 and .004 present, the call for .002 moves the counter to 3, finds 4 and sets
    // `more`; the following call then reports .003 as missing.
    ++m_nPieceNo;
    // More pieces follow while any piece of this stamp with a higher number is there, so a gap
    // is reported as the missing piece rather than taken for the end of the archive.
    more = 0;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(folder + "\\" + stamp + ".*", &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const CString found(data.cFileName);
            bool numeric = false;
            // An extension that is no number, such as "zip", is passed over. The title is compared
            // as well, because the mask also lets through names like "stamp.x.004".
            const int n = QString(found.Mid(found.ReverseFind(u'.') + 1)).toInt(&numeric);
            if (numeric && n >= m_nPieceNo && TitleOf(found).CompareNoCase(stamp) == 0)
                more = 1;
        } while (!more && FindNextFile(find, &data));
        FindClose(find);
    }
    return TRUE;
}

// Keeps looking at the drive until the wanted piece is there (1, with path and length set for
// CopyPiece) or the user cancels (-1). An unreadable drive, a missing piece and a piece of another
// archive are not failures: each leads to a prompt and another look.
int CBkpCommon::GetNextSlicedDisk(int& more, CString& volumeLabel)
{
    const CString root = m_Params.strDrive + "\\";
    for (;;) {
        TCHAR volume[129] = {};
        CString number;
        number.Format(CString("%03d"), m_nPieceNo);
        UINT answer = IDOK;
        if (!GetVolumeInformation(root, volume, 128, nullptr, nullptr, nullptr, nullptr, 0)) {
            CString text;
            text.Format(Msg(329, "329, Παρακαλώ, τοποθετήστε στο 'drive' <%s>, τη δισκέττα με\nΌνομα: <DISK%d>  ή με\nΌνομα: <%s>, \nαν είναι η τελευταία ή η μοναδική δισκέττα ...\n"),
                        m_Params.strDrive, m_nPieceNo, m_strLastDiskLabel);
            answer = Box(text, MB_OKCANCEL | MB_ICONQUESTION);
        } else {
            CString pieceName;
            CString insert, other;
            insert.Format(Msg(334, "334, Παρακαλώ, τοποθετήστε στο 'drive' <%s>, τη δισκέττα με"), m_Params.strDrive);
            if (FindPieceOnDisk(root, m_nPieceNo, pieceName)) {
                const CString title = TitleOf(pieceName);
                // The first disk decides the stamp, so the comparison below passes for it at once.
                // A later disk with the right number but another title fails there, which keeps
                // pieces of two archives from being joined.
                if (g_firstDisk == 1) {
                    m_strPieceStamp = title;
                    g_firstDisk = 2;
                }
                if (title == m_strPieceStamp) {
                    volumeLabel = CString(volume);
                    m_strPiecePath = root + pieceName;
                    m_nPieceLength = GetFileSize(m_strPiecePath);
                    CString shown;
                    shown.Format(CString("%d"), m_nPieceNo);
                    if (CBkpRunWindow* w = m_pRestoreDlg)
                        w->SetNumberLabel(shown, m_crLabelText, m_crLabelBack);
                    ++m_nPieceNo;
                    // The end of the archive is told by the volume label alone, whatever the piece
                    // number. If the first disk already carries m_strLastDiskLabel, it is the
                    // whole archive. The state then goes back to 1 for the next restore.
                    more = volumeLabel == m_strLastDiskLabel ? 0 : 1;
                    if (!more)
                        g_firstDisk = 1;
                    return 1;
                }
                other.Format(Msg(335, "335, το <%s.%s> τεμαχισμένο αρχείο ..."), m_strPieceStamp, number);
                answer = Box(insert + "\n" + other, MB_OKCANCEL | MB_ICONEXCLAMATION);
            } else if (g_firstDisk == 1) {
                other.Format(Msg(335, "335, το <%s.%s> τεμαχισμένο αρχείο ..."), m_strPieceStamp, number);
                answer = Box(insert + "\n" + other, MB_OKCANCEL | MB_ICONEXCLAMATION);
            } else {
                CString text;
                text.Format(Msg(337, "337, Παρακαλώ, τοποθετήστε στο 'drive' <%s> τη δισκέττα με το <%s.%s>, τεμαχισμένο αρχείο ...\n"), m_Params.strDrive,
                            m_strPieceStamp, number);
                answer = Box(text, MB_OKCANCEL | MB_ICONEXCLAMATION);
            }
        }
        // OK goes round the loop and examines the drive again. Cancel resets counter and state, so
        // that a new attempt begins at piece 1 with a free choice of stamp.
        if (answer == IDCANCEL) {
            m_nPieceNo = 1;
            g_firstDisk = 1;
            return -1;
        }
    }
}

// Appends the file at m_strPiecePath to `output`, which stays open for the next piece. Returns 1,
// or 0 on failure. EndWork is reached on failure too; otherwise the timer and the clip would run
// on.
int CBkpCommon::CopyPiece(CFile* output, CString& error)
{
    CString caption;
    caption.Format(Msg(1, "-1, RESTORE Φάση 1/3: Μεταφορά από δισκέττες ( Δισκέττα <%s> ...)"), CString());
    CBkpRunWindow* w = m_pRestoreDlg;
    if (w)
        w->StartWork();
    CFile piece;
    if (OpenReadFile(m_strPiecePath, &piece, error) != 1) {
        if (w)
            w->EndWork();
        return 0;
    }
    char buffer[BlockSize];
    LONGLONG copied = 0;
    int result = 1;
    // A block shorter than BlockSize ends the piece. When the length is an exact multiple of
    // BlockSize, one more read returns 0 bytes, and nothing is written for it.
    do {
        m_nLastRead = ReadFromDisk(&piece, buffer, error);
        if (m_nLastRead < 0) {
            result = 0;
            break;
        }
        copied += m_nLastRead;
        if (w)
            w->ShowProgress(CString(), copied, m_nPieceLength);
        if (m_nLastRead > 0 && WriteToDisk(output, buffer, m_nLastRead, error) != 1)
            result = 0;
    } while (result == 1 && m_nLastRead == BlockSize);
    if (CloseFile(&piece, error) != 1)
        result = 0;
    if (w)
        w->EndWork();
    return result;
}

// Leaves one archive, named after m_strPieceStamp, in the output folder for InflateZippedFile.
// Returns 1 when done, 0 on failure or when no file was chosen, -1 when a disk prompt was
// cancelled and -2 when the output could not be opened. The first piece is located before the
// output is opened, because it settles the stamp that names the output.
int CBkpCommon::AssembleZippedFile(CString /*unused*/, CString outputFolder, int driveType)
{
    const bool disks = driveType == DRIVE_REMOVABLE || driveType == DRIVE_CDROM;
    InitilizeValues();
    m_nPieceNo = 1;
    int more = 0;
    CString label;
    CString folder, title, ext;
    if (disks) {
        const int got = GetNextSlicedDisk(more, label);
        if (got != 1)
            return got;
    } else {
        if (!GetRestoreFileName(folder, title, ext))
            return 0;
        // A complete archive needs no joining. The stamp takes its title so that InflateZippedFile
        // finds the copy; FALSE lets the copy replace an existing file.
        if (!m_Params.bSlicedRestore) {
            m_strPieceStamp = title;
            m_Results.tmTransferStart = Now();
            return CopyFile(folder + "\\" + title + "." + ext, outputFolder + "\\" + title + ".zip", FALSE) ? 1 : 0;
        }
        if (!GetNextHDSlice(more, folder, title))
            return 0;
    }
    m_Results.tmTransferStart = Now();
    CString error;
    CFile output;
    if (OpenWriteFile(outputFolder + "\\" + m_strPieceStamp + ".zip", &output, error) != 1)
        return -2;
    int result = 1;
    // `more` describes the piece located last, so it is tested after that piece is copied and
    // before another is sought.
    for (;;) {
        if (CopyPiece(&output, error) != 1) {
            result = 0;
            break;
        }
        if (more != 1)
            break;
        if (disks) {
            const int got = GetNextSlicedDisk(more, label);
            if (got != 1) {
                result = got;
                break;
            }
        } else if (!GetNextHDSlice(more, folder, title)) {
            result = 0;
            break;
        }
    }
    // A failed close changes success only; a cancel keeps its -1, by which DoRestoreDB picks its
    // message.
    if (CloseFile(&output, error) != 1 && result == 1)
        result = 0;
    m_Results.tmTransferEnd = Now();
    if (result != 1) {
        // A partly joined archive must not stay behind under the name of a whole one.
        DeleteFile(outputFolder + "\\" + m_strPieceStamp + ".zip");
        return result;
    }
    m_Results.nZippedSize = GetFileSize(outputFolder + "\\" + m_strPieceStamp + ".zip");
    if (CBkpRunWindow* w = m_pRestoreDlg)
        w->SetSizeLabel(0, KiloBytes(m_Results.nZippedSize), m_crLabelText, m_crLabelBack);
    return 1;
}

// Needs the archive and the stamp left by AssembleZippedFile. On success m_strExtractedName holds
// the file name for SQLServerRestore. An archive that does not open, one that is refused and a
// failed extraction all return 0.
int CBkpCommon::InflateZippedFile()
{
    if (CBkpRunWindow* w = m_pRestoreDlg)
        w->StartWork();
    Status(Msg(379, "379, RESTORE Φάση 2/3: Εκτελείται η αποσυμπίεση αρχείου"));
    m_Results.tmZipStart = Now();
    m_Params.strServerPath = CTVSession::m_strAppPath + "\\Bkp";
    // Only the backup of the database being restored is taken, and only as a bare name: an
    // archive of another database, or one with anything else in it, is refused.
    const CString expected = m_Params.strDatabase + "." + m_strBackupExt;
    int result = 0;
    CZipArchive zip;
    if (zip.Open(tv::NativePath(m_strRestorePath + "\\" + m_strPieceStamp + ".zip"), CZipArchive::zipOpenReadOnly)) {
        if (zip.GetCount() == 1 && zip.GetFileName(0).CompareNoCase(expected) == 0 && zip.IsSafeEntry(0)) {
            // The file is written under `expected` rather than the entry's own spelling, since the
            // name test above ignores case.
            try {
                // The old file goes only when the new one is there to replace it.
                if (zip.ExtractFile(0, tv::NativePath(m_Params.strServerPath), false, expected, BlockSize)) {
                    m_strExtractedName = expected;
                    result = 1;
                }
            } catch (const CZipException&) {
                result = 0;
            }
        }
        zip.Close(true);
    }
    m_Results.tmZipEnd = Now();
    if (result == 1)
        m_Results.nOriginalSize = GetFileSize(m_Params.strServerPath + "\\" + m_strExtractedName);
    if (CBkpRunWindow* w = m_pRestoreDlg) {
        w->SetSizeLabel(1, KiloBytes(m_Results.nOriginalSize), m_crLabelText, m_crLabelBack);
        w->EndWork();
    }
    return result;
}
