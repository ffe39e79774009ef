// The results log: a report of 19 lines appended for every backup or restore that reached its
// last phase, in the work folder, viewed and deleted by the dialogs' buttons on the same file.
#include "tvframelib/backup/BkpCommon.h"

#include "platform/mfc/FileException.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/StdioFile.h"
#include "platform/mfc/Time.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace {
CString TimeText(__time64_t t)
{
    return CTime(t).Format(CString("%d/%m/%Y %H:%M:%S"));
}

// Gives the time between two moments as hours, minutes and seconds, so 3725 seconds become
// 01:02:05. Hours are not wrapped into days, so 90000 seconds become 25:00:00. An end before the
// start counts as zero.
CString Duration(__time64_t from, __time64_t to)
{
    const long long s = to > from ? to - from : 0;
    CString text;
    text.Format(CString("%02d:%02d:%02d"), static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return text;
}
} // namespace

CString CBkpCommon::LogFilePath(CString name)
{
    // The extension member holds no dot of its own, since one is put in front of it here.
    if (name.Find(u'.') < 0)
        name += "." + m_strLogExt;
    // A name with a folder of its own stands as given; a bare name lies in the work folder.
    if (name.Find(u'\\') >= 0 || name.Find(u'/') >= 0 || m_Params.strWorkPath.IsEmpty())
        return name;
    return m_Params.strWorkPath + "\\" + name;
}

// Fills the array with the report of one run from m_Params and m_Results, emptying it first. It
// writes nothing itself, which is left to LogResults.
void CBkpCommon::BuildLogLines(CStringArray& lines)
{
    const BKP_PARAMS_REC& p = m_Params;
    const BKP_RESULTS_REC& r = m_Results;
    // The division drops the remainder, so 2047 bytes show as 1 KB. The text is padded on the left
    // to 15 places so that the sizes line up.
    auto kb = [this](LONGLONG bytes) {
        return CStringEx::PadL(CStringEx::Transform(static_cast<double>(bytes / 1024), m_strKBPicture, 1, 1), 15);
    };
    CString ratio;
    // The figure is the space saved. For 1000 bytes packed into 250 the percentage is 25 and the
    // line shows 75. An original size of zero would mean a division by zero and takes the other
    // branch.
    if (r.nOriginalSize > 0) {
        const double percent = CTVMath::Round(static_cast<double>(r.nZippedSize) * 100.0 / static_cast<double>(r.nOriginalSize), 0, 0);
        ratio = CStringEx::Transform(100.0 - percent, CString("@E 999"), 1, 1) + " %";
    } else {
        ratio = "- %";  // nothing to compare with
    }
    CString newDatabase;
    // A backup leaves this text empty. A restore shows a dash for the connected database, or the
    // new name followed by its path.
    if (!p.bBackup)
        newDatabase = p.strNewDatabase.IsEmpty() ? CString("-") : p.strNewDatabase + ", " + p.strNewDatabasePath;
    CString outcome;
    // Result 1 is success, 0 failure and -1 cancellation, and another value leaves the text empty.
    // A backup is timed from the server start to the transfer end. A restore runs the phases in
    // the opposite order and is timed from the transfer start to the server end.
    if (r.nResult == 1)
        outcome = Msg(367, "367, Επιτυχής ολοκλήρωση, Διάρκεια :  ")
            + (p.bBackup ? Duration(r.tmServerStart, r.tmTransferEnd) : Duration(r.tmTransferStart, r.tmServerEnd));
    else if (r.nResult == 0)
        outcome = Msg(385, "385, Αποτυχία");
    else if (r.nResult == -1)
        outcome = Msg(386, "386, Ακύρωση");
    // These two texts are fetched once because the end text serves three lines of the report and
    // the size text two.
    const CString end = Msg(359, "359, Τέλος                     ");
    const CString size = Msg(357, "357, Μέγεθος                       ");

    lines.RemoveAll();
    lines.Add(CString(QString(72, u'-')));
    lines.Add(Msg(352, "352, Εκτέλεση       : ") + (p.bBackup ? "BACKUP" : "RESTORE"));
    lines.Add(Msg(353, "353, Server         : ") + p.strServer);
    lines.Add(Msg(354, "354, Βάση Δεδομένων : ") + p.strDatabase);
    lines.Add(Msg(355, "355, Νέα Βάση Δεδομένων : ") + newDatabase);
    lines.Add(Msg(356, "356, Όνομα αρχείου Server (πλήρες) : ") + p.strServerPath + "\\" + p.strDatabase + "." + m_strBackupExt);
    lines.Add(size + ": " + kb(r.nOriginalSize));
    lines.Add(Msg(358, "358, Έναρξη διαδικασίας Server     : ") + TimeText(r.tmServerStart));
    lines.Add(end + "    : " + TimeText(r.tmServerEnd));
    lines.Add(Msg(360, "360, Όνομα συμπιεσμένου αρχείου (πλήρες) : ") + m_strZippedPath + "\\" + m_strZipName);
    lines.Add(size + "      : " + kb(r.nZippedSize));
    lines.Add(Msg(361, "361, Ποσοστό συμπίεσης                   : ") + CStringEx::PadL(ratio, 15));
    lines.Add(Msg(362, "362, Έναρξη συμπίεσης                    : ") + TimeText(r.tmZipStart));
    lines.Add(end + "          : " + TimeText(r.tmZipEnd));
    lines.Add(Msg(363, "363, Μεταφορά από/σε δισκέττες : ") + (p.strDrive == "A:" ? "NAI" : "ΟΧΙ"));
    lines.Add(Msg(364, "364, Αριθμός δισκεττών         : ") + r.strDiskCount);
    lines.Add(Msg(365, "365, Έναρξη μεταφοράς          : ") + TimeText(r.tmTransferStart));
    lines.Add(end + ": " + TimeText(r.tmTransferEnd));
    lines.Add(Msg(366, "366, Τελικό αποτέλεσμα : ") + outcome);
}

BOOL CBkpCommon::LogResults()
{
    CStringArray lines;
    BuildLogLines(lines);
    CStdioFile file;
    CFileException error;
    // The flags create a missing file but keep the contents of an existing one, so earlier reports
    // survive.
    if (!file.Open(LogFilePath(m_Params.strLogName), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeText, &error)) {
        TCHAR text[512] = {};
        error.GetErrorMessage(text, 511);
        Box(CString(text), MB_ICONEXCLAMATION);
        return FALSE;
    }
    try {
        // An existing file opens at its start. Without this step the new report would overwrite
        // the oldest one.
        file.SeekToEnd();
        for (INT_PTR i = 0; i < lines.GetSize(); ++i)
            file.WriteString(lines[i] + "\n");
        // Closing stays inside the try block because buffered text may be written only now, and a
        // full disk can show up at this point.
        file.Close();
        return TRUE;
    } catch (CFileException* e) {
        // The exception arrives as a pointer and has to be freed by its own Delete. Abort then
        // closes the file without throwing again.
        e->Delete();
        file.Abort();
        MessageBeep(MB_ICONEXCLAMATION);
        Box(Msg(368, "368, Σφάλμα επεξεργασίας αρχείου καταγραφής στοιχείων BACKUP / RESTORE !"), MB_ICONEXCLAMATION);
        return FALSE;
    }
}

BOOL CBkpCommon::LogFileView(CString name)
{
    const CString path = LogFilePath(name);
    const QString native = tv::NativePath(path);
    // Only the log itself is opened, with the program the desktop associates with text files.
    int shell = 2;
    // The numbers follow the ShellExecute convention, where a value above 32 means success, 2 a
    // missing file and 31 a missing association. A folder with that name is not a file and is
    // reported as missing.
    if (QFileInfo(native).isFile())
        shell = QDesktopServices::openUrl(QUrl::fromLocalFile(native)) ? 42 : 31;
    if (shell > 32)
        return TRUE;
    CString text;
    switch (shell) {
    case 2:
        text = "' " + path + " '\n" + Msg(372, "372, Η διαδρομή (path) ή το αρχείο ή κάποιο άλλο απαραίτητο αρχείο δεν βρέθηκε !");
        break;
    default:
        text = Msg(374, "374, Η κατάληξη (extention) του αρχείου είναι άγνωστη !");
        break;
    }
    Box(text, MB_ICONERROR);
    return FALSE;
}

BOOL CBkpCommon::LogFileDelete(CString name)
{
    const CString path = LogFilePath(name);
    // Answering No is not an error, so it returns TRUE as a finished deletion does.
    if (Box(Msg(369, "369, Θέλετε όπωσδήποτε να διαγράψετε τα περιεχόμενα του αρχείου καταγραφής του BACKUP - RESTORE ;"), MB_YESNO | MB_ICONQUESTION)
        == IDNO)
        return TRUE;
    // The whole file is removed, and LogResults creates it again with the next report.
    if (DeleteFile(path))
        return TRUE;
    // The code is read before the message calls below, since they may replace it.
    const DWORD code = GetLastError();
    Box("' " + path + " '\n" + Msg(372, "372, Η διαδρομή (path) ή το αρχείο ή κάποιο άλλο απαραίτητο αρχείο δεν βρέθηκε !") + "\n"
            + CString(tv::SystemMessage(code)),
        MB_ICONINFORMATION);
    return FALSE;
}
