// The engine's object, messages, work folders and the small drive, folder and file steps.
#include "tvframelib/backup/BkpCommon.h"

#include "platform/mfc/FileException.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/Time.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/TVSession.h"

// Supplies what the backup steps share: message lookup, the run's folders and names, drive checks,
// deletion, and file operations that turn exceptions into codes. GetDefaultValues resolves the
// work path through GetBkpPath and hands it to CreateTempZipDir, which sets the stamp and the
// paths used for the archive and its pieces; it therefore has to succeed before anything is zipped
// or sliced. The coded file steps return 1 or -2, and for failed file operations put the text for
// the user in error instead of showing it.
CBkpCommon::CBkpCommon()
{
    m_Params.bSlicedRestore = 1;
    m_Results.strDiskCount = "-";
}

CBkpCommon::~CBkpCommon()
{
    m_pRecordset = nullptr;
    m_pConnection = nullptr;
}

BOOL CBkpCommon::InitMessages(CGenData* data)
{
    data->LoadMsgs(CString(), m_strMsgGroup);
    return TRUE;
}

// Selects the message group before each lookup, so the result doesn't depend on a group set in
// m_GenData earlier.
CString CBkpCommon::Msg(UINT number, const char* defaultText)
{
    m_GenData.SetMsgGroup(m_strMsgGroup);
    return m_GenData.GetMessageStr(number, CString(defaultText)).strPrompt;
}

CString CBkpCommon::Interrupted(UINT number, const char* defaultText)
{
    return Msg(number, defaultText) + "\n" + Msg(304, "304, Η διαδικασία διακόπτεται ...");
}

int CBkpCommon::Box(const CString& text, UINT type)
{
    return AfxMessageBox(text, type);
}

void CBkpCommon::Status(const CString& text)
{
    if (CBkpRunWindow* w = Window())
        w->SetStatusMsg(text);
}

// The division is on integers and drops the remainder: 2047 bytes show as 1 and 1023 as 0.
CString CBkpCommon::KiloBytes(LONGLONG bytes)
{
    return CStringEx::Transform(static_cast<double>(bytes / 1024), m_strKBPicture, 1, 1) + " KB ";
}

__time64_t CBkpCommon::Now()
{
    return CTime::GetCurrentTime().GetTime();
}

// Folds the three unsuccessful codes 0, -1 and -2 into 3; 1 and other values pass through
// unchanged.
int CBkpCommon::GetResultCode(int result)
{
    return (result == 0 || result == -1 || result == -2) ? 3 : result;
}

// Accepts only ASCII letters, digits, underscore and space, so "a.b" or a name with a backslash
// fails. The name becomes part of a file name, where such characters would change its meaning.
BOOL CBkpCommon::CheckDatabaseName(const CString& name)
{
    // Trims a copy: a name of blanks alone is refused, but blanks around a valid name stay in it.
    if (CString(name).Trim().IsEmpty())
        return FALSE;
    for (int i = 0; i < name.GetLength(); ++i) {
        const TCHAR c = name[i];
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u' ';
        if (!ok)
            return FALSE;
    }
    return TRUE;
}

// ---- work folders ----

BOOL CBkpCommon::GetDefaultValues()
{
    const int type = GetDriveTypeA(m_Params.strDrive);
    // A removable or CD drive keeps the slice size it was given.
    if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM && m_Params.nCompleteMode != 0)
        m_Params.nSliceUnits = 1000;
    m_Params.strWorkPath = GetBkpPath(m_Params.strDrive, m_Params.strWorkPath);
    return CreateTempZipDir();
}

// Turns a configured path into a full one. With drive "D:", both "\Bkp" and "Bkp" become "D:\Bkp",
// while "E:\Bkp" and a network path stay as they are. For removable and CD drives the given path
// is dropped in favour of Temp\Backup under the application folder, as work files can't be kept on
// the disks being changed.
CString CBkpCommon::GetBkpPath(CString drive, CString path)
{
    const int type = GetDriveTypeA(drive);
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) {
        path = CTVSession::m_strAppPath;
        if (path.Right(1) != "\\")
            path += "\\";
        path += "Temp\\Backup";
    }
    // Tested before the single backslash, which a network path would match as well and so get a
    // drive put in front.
    if (path.Left(2) == "\\\\")
        return path;
    if (path.Left(1) == "\\")
        return drive + path;
    if (path.Mid(1, 2) == ":\\")
        return path;
    return drive + "\\" + path;
}

// Differs from GetBkpPath in the last case: a relative path is placed under the current directory,
// not under the prefix.
CString CBkpCommon::MakePath(CString prefix, CString path)
{
    if (path.Left(2) == "\\\\" || path.Mid(1, 2) == ":\\")
        return path;
    if (path.Left(1) == "\\")
        return prefix + path;
    TCHAR folder[MAX_PATH + 1] = {};
    GetCurrentDirectory(MAX_PATH + 1, folder);
    CString current(folder);
    // Windows ends the current directory with a backslash only when it is a root, such as "C:\".
    if (current.Right(1) != "\\")
        current += "\\";
    return current + path;
}

// Creates the work folders and fixes the names for one run. All names are cleared first, so a
// failure can't leave those of an earlier run in use.
BOOL CBkpCommon::CreateTempZipDir()
{
    m_strZippedPath.Empty();
    m_strSlicedPath.Empty();
    m_strRestorePath.Empty();
    m_strStamp.Empty();
    m_strZipName.Empty();
    m_strZipPathName.Empty();
    m_strSlicePrefix.Empty();
    if (!CreateDir(m_Params.strWorkPath))
        return FALSE;
    m_strZippedPath = m_Params.strWorkPath + "\\" + m_strZippedFolder;
    m_strSlicedPath = m_Params.strWorkPath + "\\" + m_strSlicedFolder;
    m_strRestorePath = m_Params.strWorkPath + "\\" + m_strRestoreFolder;
    if (!CreateDir(m_strZippedPath) || !CreateDir(m_strSlicedPath) || !CreateDir(m_strRestorePath))
        return FALSE;

    // Two runs in one minute keep both archives: the later one gets a suffix after the stamp.
    const CString stamp = CTime::GetCurrentTime().Format(m_strStampFormat);
    m_strStamp = stamp;
    // The first archive of a minute has the plain stamp, the next one "_2", then "_3", until no
    // archive has that name.
    for (int n = 2; GetFileAttributes(m_strZippedPath + "\\" + m_strStamp + ".zip") != INVALID_FILE_ATTRIBUTES; ++n)
        m_strStamp.Format(CString("%s_%d"), stamp, n);
    m_strZipName = m_strStamp + ".zip";
    m_strZipPathName = m_strZippedPath + "\\" + m_strZipName;
    // Ends in a dot, so that the piece number added later becomes the extension.
    m_strSlicePrefix = m_strSlicedPath + "\\" + m_strStamp + ".";
    return TRUE;
}

// Creates a folder together with its missing parents. For "C:\a\b" without "C:\a", the first
// attempt fails with path not found, the call for "C:\a" creates the parent, and the second
// attempt succeeds.
BOOL CBkpCommon::CreateDir(CString path)
{
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return TRUE;
    if (CreateDirectory(path))
        return TRUE;
    // Read at once, before another system call can replace the error code.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        const int last = path.ReverseFind(u'\\');
        // Ends the recursion at the drive: the parent of "C:\a" is "C:", which has no backslash.
        if (last <= 0 || path.Left(last).Find(u'\\') < 0)
            return FALSE;
        if (!CreateDir(path.Left(last)))
            return FALSE;
        return CreateDirectory(path);
    }
    Box("'" + path + "'\n" + Msg(390, "Η διαδρομή που δώσατε δεν είναι σωστή !"), MB_ICONWARNING);
    return FALSE;
}

// ---- drives, folders and files ----

int CBkpCommon::GetDriveTypeA(CString drive)
{
    const int type = static_cast<int>(GetDriveType(drive + "\\"));
    // A removable drive above LargeRemovable is treated as a fixed one, so it isn't handled like a
    // series of small disks. An unready drive reports 0 and stays removable.
    if (type == DRIVE_REMOVABLE && GetDisketteAvailSpace(drive + "\\") > LargeRemovable)
        return DRIVE_FIXED;
    return type;
}

LONGLONG CBkpCommon::GetDisketteAvailSpace(CString root)
{
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpace(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return 0;
    // Computed from the total clusters, so this is the size of the volume and not its free space.
    return static_cast<LONGLONG>(totalClusters) * bytesPerSector * sectorsPerCluster;
}

// TRUE when something other than "." and ".." matches. With a root and "*" it therefore tells
// whether a disk holds anything.
BOOL CBkpCommon::DirExist(CString pattern)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL found = FALSE;
    do {
        const CString name(data.cFileName);
        if (name != "." && name != "..")
            found = TRUE;
    } while (!found && FindNextFile(find, &data));
    FindClose(find);
    return found;
}

LONGLONG CBkpCommon::GetFileSize(CString path)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return 0;
    // A missing file gives 0 as well, so callers can't tell it from an empty one.
    return static_cast<LONGLONG>(status.m_size);
}

BOOL CBkpCommon::ResetFileReadOnly(CString path)
{
    // Replaces all attributes, so hidden and system flags go along with read-only.
    return SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
}

BOOL CBkpCommon::DeleteFoldersAndFiles(CString folder, CString pattern)
{
    return DeleteMatches(folder, pattern, true);
}

// Deletes what matches pattern in folder and, with the same pattern, in matching subfolders.
// Finding nothing counts as success; the first entry that can't be removed ends the search in its
// folder with FALSE.
BOOL CBkpCommon::DeleteMatches(CString folder, CString pattern, bool clearReadOnly)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern.IsEmpty() ? folder : folder + "\\" + pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return TRUE;
    BOOL result = TRUE;
    do {
        const CString name(data.cFileName);
        if (name == "." || name == "..")
            continue;
        const CString path = folder + "\\" + name;
        // Comes before the folder test because a junction has both attributes, and descending into
        // it would delete the files at its target.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link goes itself; what it points to, wherever that is, is never touched.
            const BOOL removed = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectory(path) : DeleteFile(path);
            if (!removed) {
                result = FALSE;
                break;
            }
            continue;
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            result = DeleteMatches(path, pattern, clearReadOnly);
            // Succeeds only on an empty folder, so anything left behind by the recursive call is
            // noticed here.
            if (!RemoveDirectory(path)) {
                result = FALSE;
                break;
            }
            continue;
        }
        // DeleteFile refuses a read-only file, so the attribute has to go first.
        if (clearReadOnly && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
            ResetFileReadOnly(path);
        if (!DeleteFile(path)) {
            result = FALSE;
            break;
        }
    } while (FindNextFile(find, &data));
    FindClose(find);
    return result;
}

// ---- coded file steps ----

int CBkpCommon::OpenReadFile(CString name, CFile* file, CString& error)
{
    // Others may still read the file, but can't change it while it is being copied.
    if (file && file->Open(name, CFile::modeRead | CFile::shareDenyWrite))
        return 1;
    error.Format(Msg(395, "395, Σφάλμα ανοίγματος αρχείου !\n\nΑρχείο :   %s\n"), name);
    return -2;
}

int CBkpCommon::OpenWriteFile(CString name, CFile* file, CString& error)
{
    // An existing file of this name is emptied.
    if (file && file->Open(name, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return 1;
    error.Format(Msg(395, "395, Σφάλμα ανοίγματος αρχείου !\n\nΑρχείο :   %s\n"), name);
    return -2;
}

int CBkpCommon::ReadFromDisk(CFile* file, char* buffer, CString& error)
{
    error.Empty();
    if (!file || !buffer)
        return -2;
    try {
        // buffer must hold BlockSize bytes. Fewer are returned near the end of the file and 0 at
        // the end, which callers take as the signal to stop.
        return static_cast<int>(file->Read(buffer, BlockSize));
    } catch (CFileException* e) {
        // MFC throws a pointer, which the handler has to free.
        e->Delete();
        error.Format(Msg(387, "387, Σφάλμα ανάγνωσης από αρχείο !\nΚωδικός :   %d\nΑρχείο :   %s\n"), 0,
                     file->GetFilePath());
        return -2;
    }
}

int CBkpCommon::WriteToDisk(CFile* file, const char* buffer, int count, CString& error)
{
    error.Empty();
    if (!file || !buffer)
        return -2;
    try {
        file->Write(buffer, static_cast<UINT>(count));
        // Flushed after each block, so that a write error is reported with the block concerned.
        file->Flush();
        return 1;
    } catch (CFileException* e) {
        e->Delete();
        error.Format(Msg(387, "387, Σφάλμα εγγραφής σε αρχείο !\nΚωδικός :   %d\nΑρχείο :   %s\n"), 0,
                     file->GetFileName());
        return -2;
    }
}

int CBkpCommon::CloseFile(CFile* file, CString& error)
{
    if (!file)
        return 1;
    // Taken before Close, which clears the path that the error text needs.
    const CString path = file->GetFilePath();
    try {
        file->Close();
        return 1;
    } catch (CFileException* e) {
        e->Delete();
        // Abort releases the handle without throwing again.
        file->Abort();
        error.Format(Msg(396, "396, Σφάλμα κατά το κλείσιμο αρχείου !\n\nΑρχείο :   %s\n"), path);
        return -2;
    }
}

int CBkpCommon::AskToReplace(CString database)
{
    CString text;
    text.Format(Msg(346, "346, Θέλετε να αντικαταστήσετε τη Βάση Δεδομένων '%s';"), database);
    CBkpRunWindow* w = m_pRestoreDlg;
    // The running display is paused while the question is open and resumed whatever the answer;
    // without a restore window only the box appears.
    if (w)
        w->PauseWork(TRUE);
    const int answer = Box(text, MB_ICONWARNING | MB_YESNO);
    if (w)
        w->PauseWork(FALSE);
    return answer;
}
