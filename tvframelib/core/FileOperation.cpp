/*
 * Copies, moves, renames and deletes files and whole folder trees, keeping the last error for the
 * caller. The public operations wrap recursive Do... workers, which report failure by throwing a
 * heap-allocated CFExeption; the wrapper catches it, stores its text and code through KeepError
 * and returns false, except that a cancelled delete counts as success. The workers share the
 * overwrite and ask flags, a recursion limit that keeps a folder copied into itself from growing
 * without end, and a count of declined deletions. Copy and Replace put the limit back to -1 when
 * they finish.
 */
#include "tvframelib/core/FileOperation.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "tvframelib/core/CoreText.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <unistd.h>

using namespace tv::corefs;

namespace {

const char kWrongOperation[] = "Wrong operation";
const char kNotFound[] = " not found";

bool IsSep(TCHAR c) { return c == u'\\' || c == u'/'; }

// Returns -1 when there is no separator, so callers can use Left(sep + 1) and Mid(sep + 1) without
// a special case: the folder is then empty and the name is the whole text.
int LastSep(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (IsSep(path[i]))
            return i;
    }
    return -1;
}

// The resolved form of an existing path ("" when it does not exist).
QString Canonical(const CString& path) { return QFileInfo(NativePath(path)).canonicalFilePath(); }

// Expects canonical paths; an empty one, meaning the path did not resolve, matches nothing. The
// slash added to the folder keeps "/data2" from counting as below "/data", and the root is handled
// apart because "//" would match no path.
bool IsSameOrBelow(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (path == folder || folder == QLatin1String("/"))
        return true;
    return path.startsWith(folder + QLatin1Char('/'));
}

bool IsLink(const CString& path) { return QFileInfo(NativePath(path)).isSymLink(); }

[[noreturn]] void ThrowLastError() { throw new CFExeption(GetLastError()); }

// The names in a folder (pattern "<folder>\*.*"), "." and ".." left out, as the search gives them.
std::vector<WIN32_FIND_DATA> FolderEntries(const CString& pattern)
{
    // The whole listing is gathered before anything is handled, so the copies and deletions that
    // callers make in the folder cannot disturb a running search. A failed search gives an empty
    // list.
    std::vector<WIN32_FIND_DATA> entries;
    WIN32_FIND_DATA data{};
    const HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const CString name(data.cFileName);
        if (name != "." && name != "..")
            entries.push_back(data);
    } while (FindNextFile(find, &data));
    FindClose(find);
    return entries;
}

} // namespace

CFExeption::CFExeption(DWORD dwErrorCode) : m_sError(tv::SystemMessage(dwErrorCode)), m_dwError(dwErrorCode) {}

CFExeption::CFExeption(CString sErrorText) : m_sError(std::move(sErrorText)), m_dwError(0) {}

CFileOperation::CFileOperation() { Initialize(); }

void CFileOperation::Initialize()
{
    m_sError = "No error";
    m_dwError = 0;
    m_bAskIfReadOnly = true;
    m_bOverwriteMode = false;
    m_bAborted = false;
    // -1 means no limit; 0 stops the descent into subfolders.
    m_nRecursionLimit = -1;
}

// Takes ownership of the exception: e is deleted here and must not be used afterwards.
void CFileOperation::KeepError(CFExeption* e)
{
    m_sError = e->GetErrorText();
    m_dwError = e->GetErrorCode();
    delete e;
}

bool CFileOperation::Copy(CString sSource, CString sDest)
{
    // A folder that already sits directly in the destination needs no work, so this reports
    // success without copying.
    if (CheckSelfCopy(sSource, sDest))
        return true;
    bool ok = true;
    try {
        DoCopy(sSource, sDest, false);
    } catch (CFExeption* e) {
        KeepError(e);
        ok = false;
    }
    // Reset after failures too, since a limit left over from this call would cut short the next
    // folder copy.
    m_nRecursionLimit = -1;
    return ok;
}

bool CFileOperation::Replace(CString sSource, CString sDest)
{
    if (CheckSelfCopy(sSource, sDest))
        return true;
    const bool askIfReadOnly = m_bAskIfReadOnly;
    // A move deletes its sources without asking about read-only files; the caller's setting is
    // restored below on both outcomes.
    m_bAskIfReadOnly = false;
    bool ok = true;
    try {
        // Moving a folder into itself would delete what was just copied.
        if (CheckPath(sSource) == 2 && IsSameOrBelow(Canonical(sDest), Canonical(sSource)))
            throw new CFExeption(CString(kWrongOperation));
        DoCopy(sSource, sDest, true);
        // For a folder, the copy has already deleted each file it copied, so this removes what is
        // left of the tree. A single file is deleted only here.
        DoDelete(sSource);
    } catch (CFExeption* e) {
        KeepError(e);
        ok = false;
    }
    m_bAskIfReadOnly = askIfReadOnly;
    m_nRecursionLimit = -1;
    return ok;
}

bool CFileOperation::Rename(CString sSource, CString sDest)
{
    try {
        DoRename(sSource, sDest);
    } catch (CFExeption* e) {
        KeepError(e);
        return false;
    }
    return true;
}

bool CFileOperation::Delete(CString sPathName)
{
    try {
        DoDelete(sPathName);
    } catch (CFExeption* e) {
        // Read before KeepError, which deletes the exception. Code 0 is what CanDelete throws when
        // the user cancels, so it ends as an abort and not as a failure.
        const DWORD code = e->GetErrorCode();
        KeepError(e);
        if (code != 0)
            return false;
        m_bAborted = true;
    }
    return true;
}

void CFileOperation::ShowError() { ::MessageBox(nullptr, m_sError, u"Error", MB_OK | MB_ICONERROR); }

// Returns 0 for a path that does not exist, 1 for a file, 2 for a folder and -1 when the
// attributes cannot be read for another reason.
int CFileOperation::CheckPath(CString sPath)
{
    const DWORD attributes = GetFileAttributes(sPath);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

bool CFileOperation::CheckSelfCopy(CString sSource, CString sDest)
{
    if (CheckPath(sSource) != 2)
        return false;
    const QString source = Canonical(sSource);
    const QString dest = Canonical(sDest);
    // True only when the source's parent is the destination: "/a/b" copied into "/a". Equal paths
    // are excluded, so copying a folder into itself still goes ahead.
    return !source.isEmpty() && !dest.isEmpty() && source != dest && QFileInfo(source).path() == dest;
}

void CFileOperation::CheckSelfRecursion(CString sSource, CString sDest)
{
    const QString source = Canonical(sSource);
    const QString dest = Canonical(sDest);
    if (!IsSameOrBelow(dest, source))
        return;
    // Counts how many levels the destination lies below the source: "/a" into "/a/b/c" gives 3 - 1
    // = 2, and a folder into itself gives 0. The root's own slash is not counted, as it adds no
    // level.
    const int levels = static_cast<int>(dest.count(QLatin1Char('/')) - (source == QLatin1String("/") ? 0 : source.count(QLatin1Char('/'))));
    if (levels >= 0)
        m_nRecursionLimit = levels;
}

void CFileOperation::PreparePath(CString& sPath)
{
    if (sPath.IsEmpty() || !IsSep(sPath[sPath.GetLength() - 1]))
        sPath += u'\\';
}

CString CFileOperation::ParseFolderName(CString sPathName)
{
    // "...\Parent\Name\*.*" -> "Name"; empty for a root.
    CString folder = sPathName;
    if (folder.Right(3) == "*.*")
        folder = folder.Left(folder.GetLength() - 3);
    // "C:\A\B\*.*" has become "C:\A\B\" by now; dropping the final separator leaves "B" as the
    // last part.
    if (!folder.IsEmpty() && IsSep(folder[folder.GetLength() - 1]))
        folder = folder.Left(folder.GetLength() - 1);
    const int sep = LastSep(folder);
    CString name = folder.Mid(sep + 1);
    if (sep < 0 && folder.GetLength() == 2 && folder[1] == u':')
        return CString(); // a drive root
    if (sep < 0 || name == "." || name == "..") {
        // A relative or dotted name: the folder's own name as it is on disk.
        const QString canonical = Canonical(folder.IsEmpty() ? CString("/") : folder);
        name = QFileInfo(canonical).fileName();
    }
    return name;
}

bool CFileOperation::IsFileExist(CString sPathName)
{
    // The link test makes a link whose target is missing count as a taken name.
    return GetFileAttributes(sPathName) != INVALID_FILE_ATTRIBUTES || IsLink(sPathName);
}

CString CFileOperation::ChangeFileName(CString sFileName)
{
    const int sep = LastSep(sFileName);
    const CString folder = sFileName.Left(sep + 1);
    const CString file = sFileName.Mid(sep + 1);
    const int dot = file.ReverseFind(u'.');
    const CString name = dot < 0 ? file : file.Left(dot);
    const CString ext = dot < 0 ? CString() : file.Mid(dot);

    // Repeated calls number the copies: "a.txt" gives "Copy of a.txt", then "Copy (1) of a.txt",
    // then "Copy (2) of a.txt". DoFileCopy relies on this to reach a free name.
    if (name.Find("Copy ") < 0)
        return folder + "Copy of " + name + ext;
    const int open = name.Find(u'(');
    // Mid(8) skips "Copy of ", which is eight characters long.
    if (open < 0)
        return folder + "Copy (1) of " + name.Mid(8) + ext;
    const int close = name.Find(u')');
    if (close < 0)
        return folder + "Copy of " + name + ext;
    CString newName;
    // In "Copy (1) of a" the closing bracket is at index 7; close + 5 skips it and " of ", leaving
    // "a".
    newName.Format("%s%d%s%s%s", "Copy (", tv::core::Atoi(name.Mid(open + 1, close - open - 1)) + 1, ") of ",
                   name.Mid(close + 5), ext);
    return folder + newName;
}

void CFileOperation::DoCopy(CString sSource, CString sDest, bool bDelteAfterCopy)
{
    // Must run before the destination subfolder is created, as the limit is measured from the
    // paths given by the caller.
    CheckSelfRecursion(sSource, sDest);
    const int source = CheckPath(sSource);
    if (source <= 0)
        throw new CFExeption(sSource + kNotFound);
    // The destination has to exist already, as a folder or as a file; a new name is not accepted
    // here.
    const int dest = CheckPath(sDest);
    if (dest <= 0)
        throw new CFExeption(sDest + kNotFound);
    if (source == 2 && dest == 1)
        throw new CFExeption(CString(kWrongOperation));

    if (source == 2) {
        CString pattern = sSource;
        PreparePath(pattern);
        pattern += "*.*";
        WIN32_FIND_DATA data{};
        const HANDLE find = FindFirstFile(pattern, &data);
        // Probes that the folder can be listed before anything is created. ERROR_FILE_NOT_FOUND is
        // let through, so a folder without matches is still copied.
        if (find == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
            throw new CFExeption(sSource + kNotFound);
        if (find != INVALID_HANDLE_VALUE)
            FindClose(find);
        PreparePath(sDest);
        const CString name = ParseFolderName(pattern);
        // The source folder is recreated by name inside the destination, merging with one already
        // there. A root has no name, so its contents go straight into the destination.
        if (!name.IsEmpty()) {
            sDest += name + "\\";
            if (!CreateDirectory(sDest) && GetLastError() != ERROR_ALREADY_EXISTS)
                ThrowLastError();
        }
        DoFolderCopy(pattern, sDest, bDelteAfterCopy);
        return;
    }
    if (dest == 1) {
        // The delete flag stays false for a single file because Replace deletes the source itself
        // afterwards. Deleted twice, the missing file would be taken for a folder and
        // RemoveDirectory would fail.
        DoFileCopy(sSource, sDest, false);
        return;
    }
    PreparePath(sDest);
    DoFileCopy(sSource, sDest + sSource.Mid(LastSep(sSource) + 1), false);
}

void CFileOperation::DoFolderCopy(CString sSourceFolder, CString sDestFolder, bool bDelteAfterCopy)
{
    // Relies on sSourceFolder ending in "*.*" and sDestFolder ending in a separator, because names
    // are appended to both directly.
    const CString folder = sSourceFolder.Left(sSourceFolder.GetLength() - 3); // without "*.*"
    for (const WIN32_FIND_DATA& entry : FolderEntries(sSourceFolder)) {
        const CString name(entry.cFileName);
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Links to folders are not followed, so a link pointing back up the tree cannot cause
        // endless recursion.
        if (isFolder && IsLink(folder + name))
            continue;
        if (!isFolder) {
            DoFileCopy(folder + name, sDestFolder + name, bDelteAfterCopy);
            continue;
        }
        // At limit 0 the files of this folder are still copied but its subfolders are not, which
        // keeps the newly made copy from being copied into itself.
        if (m_nRecursionLimit == 0)
            continue;
        const CString dest = sDestFolder + name + "\\";
        if (!CreateDirectory(dest) && GetLastError() != ERROR_ALREADY_EXISTS)
            ThrowLastError();
        if (m_nRecursionLimit > 0)
            --m_nRecursionLimit;
        DoFolderCopy(folder + name + "\\*.*", dest, bDelteAfterCopy);
    }
}

void CFileOperation::DoFileCopy(CString sSourceFile, CString sDestFile, bool bDelteAfterCopy)
{
    if (!m_bOverwriteMode) {
        while (IsFileExist(sDestFile))
            sDestFile = ChangeFileName(sDestFile);
    }
    // Outside overwrite mode the copy fails if the target exists, so a file that appears after the
    // name search is not overwritten.
    if (!CopyFile(sSourceFile, sDestFile, m_bOverwriteMode ? FALSE : TRUE))
        ThrowLastError();
    if (bDelteAfterCopy)
        DoDelete(sSourceFile);
}

void CFileOperation::DoDelete(CString sPathName)
{
    // A link is removed itself, never what it points to.
    if (IsLink(sPathName)) {
        if (::unlink(QFile::encodeName(NativePath(sPathName)).constData()) != 0)
            throw new CFExeption(tv::ErrorFromErrno(errno));
        return;
    }
    if (CheckPath(sPathName) == 1) {
        if (!CanDelete(sPathName)) {
            m_bAborted = true;
            ++m_nDeclined;
            return;
        }
        if (!DeleteFile(sPathName))
            ThrowLastError();
        return;
    }
    // Remembers the count so that the end can tell whether something below was kept. If it goes
    // from 2 to 3 in a nested folder, that folder and each parent up to the starting one accept a
    // failed RemoveDirectory.
    const int declinedBefore = m_nDeclined;
    CString folder = sPathName;
    PreparePath(folder);
    // The contents go first because RemoveDirectory works only on an empty folder.
    for (const WIN32_FIND_DATA& entry : FolderEntries(folder + "*.*"))
        DoDelete(folder + CString(entry.cFileName));
    // A folder that still holds a file the user chose to keep simply stays.
    if (!RemoveDirectory(sPathName) && m_nDeclined == declinedBefore)
        ThrowLastError();
}

void CFileOperation::DoRename(CString sSource, CString sDest)
{
    // The flag lets a file move to another volume by copy and delete. Replacing is not requested,
    // so an existing destination file makes the call fail.
    if (!MoveFileEx(sSource, sDest, MOVEFILE_COPY_ALLOWED))
        ThrowLastError();
}

bool CFileOperation::CanDelete(CString sPathName)
{
    const DWORD attributes = GetFileAttributes(sPathName);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    if (m_bAskIfReadOnly) {
        const CString text = sPathName.Mid(LastSep(sPathName) + 1) + " is read olny. Do you want delete it?";
        const int answer = ::MessageBox(nullptr, text, u"Warning", MB_YESNOCANCEL | MB_ICONQUESTION);
        // "No" keeps this one file and lets the deletion go on; any answer other than yes or no
        // stops the whole operation through the exception below.
        if (answer == IDNO)
            return false;
        if (answer != IDYES) {
            m_bAborted = true;
            ++m_nDeclined;
            throw new CFExeption(DWORD(0));
        }
    }
    // The read-only attribute has to be cleared before DeleteFile can succeed; if that fails, the
    // file is kept.
    return SetFileAttributes(sPathName, FILE_ATTRIBUTE_NORMAL) != FALSE;
}
