// Files and folders as Windows sees them: CreateFile with share modes, attributes, copy, move,
// delete, folders, the current and temporary folders, directory search and drive queries.
//
//  1. Every name goes through the path layer (Path.h): Windows and native paths are both taken,
//     existing components are found without regard to case.
//  2. Failures return what the Windows function returns (FALSE, INVALID_HANDLE_VALUE,
//     INVALID_FILE_ATTRIBUTES, 0) and set the Windows code that Windows sets (GetLastError).
//  3. Read-only is the absence of every write permission bit; it is enforced by the layer
//     itself (also for a process that runs as root): a read-only file cannot be opened for
//     writing, replaced or deleted (ERROR_ACCESS_DENIED), as on Windows.
//  4. Share modes are enforced between the opens of this process: an open whose access the
//     other opens do not share, or that does not share theirs, fails with
//     ERROR_SHARING_VIOLATION; so does deleting, renaming or replacing an open file that was not
//     opened with FILE_SHARE_DELETE.
#pragma once

#include "platform/win32/TextArg.h"
#include "platform/win32/Handle.h"

#include <QtCore/QString>

#include <functional>

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x00000004;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    TCHAR cFileName[MAX_PATH];
    TCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

namespace tv {

// A port that does not take the data (a FIFO nobody reads, a printer that is off line) never
// holds the thread for ever: opening or writing it waits at most PortWait() for the device,
// then fails with ERROR_NOT_READY. The wait starts again whenever the device takes some bytes.
// PortWait is 30 seconds unless SetPortWait set another (tests set a short one; 0 restores
// the default).
void SetPortWait(DWORD milliseconds);
DWORD PortWait();
// The wait itself: until `ready` says true (true) or `milliseconds` pass (false). The message
// layer installs one that handles the waiting thread's messages meanwhile, so that its windows
// keep answering; without one (or with an empty one) the thread sleeps between the checks.
using PortWaiter = std::function<bool(const std::function<bool()>& ready, DWORD milliseconds)>;
void SetPortWaiter(PortWaiter waiter);
bool WaitForPort(const std::function<bool()>& ready, DWORD milliseconds);

// An open file (or port) behind a HANDLE; CFile and CreateFile use it.
class FileObject : public KernelObject {
public:
    ~FileObject() override;
    // Opens as CreateFile does. Null on failure with *error set (ERROR_FILE_NOT_FOUND,
    // ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_FILE_EXISTS,
    // ERROR_INVALID_NAME, ...); *existed tells whether the file was there before.
    static std::shared_ptr<FileObject> Open(const QString& path, DWORD access, DWORD share,
                                            DWORD disposition, DWORD flags, DWORD* error, bool* existed);
    // A port is opened without blocking; one that takes no writer (a FIFO nobody reads) fails
    // with ERROR_NOT_READY after PortWait().
    // Read fills up to `count` bytes (fewer only at the end of the file; a port gives what it
    // has, nothing when it has had nothing for PortWait()); Write writes all or fails
    // (ERROR_DISK_FULL, ERROR_NOT_READY for a port that took nothing for PortWait(), ...) with
    // *done the bytes written;
    // both fail with ERROR_ACCESS_DENIED when the file was not opened for that access.
    // Flush syncs the file to the disk.
    BOOL Read(void* buffer, DWORD count, DWORD* done) override;
    BOOL Write(const void* buffer, DWORD count, DWORD* done) override;
    BOOL Flush() override;
    // Moves the position; false with ERROR_NEGATIVE_SEEK before the start, ERROR_INVALID_PARAMETER
    // for a bad method. *position (may be null) receives the new position.
    bool Seek(LONGLONG offset, DWORD method, ULONGLONG* position);
    // Length and position; ~0 on failure (last error set).
    ULONGLONG Length() const;
    ULONGLONG Position() const;
    // Cuts or extends the file at `length` (ERROR_ACCESS_DENIED when not open for writing).
    bool SetLength(ULONGLONG length);
    // Closes now (also done by the destructor); false with the last error when the close failed.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    const QString& NativePath() const { return m_native; }
    bool IsPort() const { return m_port; }

private:
    FileObject() = default;
    int m_fd = -1;
    QString m_native;
    DWORD m_access = 0;
    DWORD m_share = 0;
    bool m_port = false;
    quint64 m_dev = 0;
    quint64 m_ino = 0;
    friend struct ShareRegistryAccess;
};

// FILETIME (100 ns since 1601 UTC) from and to Unix seconds and nanoseconds.
FILETIME FileTimeFromUnix(qint64 seconds, qint64 nanoseconds = 0);
qint64 UnixFromFileTime(const FILETIME& ft);

// The Windows attributes of an existing native path; INVALID_FILE_ATTRIBUTES when it is missing.
DWORD AttributesOf(const QString& nativePath);

// The drive type GetDriveType reports for a letter (tests set removable or CD-ROM drives);
// DRIVE_UNKNOWN removes the override.
void SetDriveType(QChar letter, UINT type);
// The capacity GetDiskFreeSpace reports for a drive's medium (tests insert a diskette of a given
// size: 512-byte sectors, one a cluster, all of them free); 0 removes the override.
void SetDriveCapacity(QChar letter, ULONGLONG bytes);

// Replaces the file at `path` with `bytes` so that a crash or failure leaves the old file or
// the new one, never a mixture: the bytes go to a temporary file in the same folder, which is
// flushed, synced and renamed over the target, then the folder is synced. A read-only target
// is refused (ERROR_ACCESS_DENIED). Returns false with `error` (may be null) naming the file
// and the cause, and GetLastError set; the target and its folder are left as they were.
bool AtomicWriteFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The form for writers that only take a path: `build` writes the new file at the path it is
// given (in a private temporary folder, under the target's name) and returns false with its
// text in `error` when it cannot; the file then replaces the target as AtomicWriteFile does.
// False with `error` (may be null) when either step fails; the target is left as it was.
bool AtomicWriteBuilt(const QString& path, const std::function<bool(const QString& scratchPath, QString& error)>& build, QString* error = nullptr);

// The streaming form: Open, Write as often as needed, Commit. Destroying or Cancel-ling an
// uncommitted writer removes the temporary file and leaves the target untouched.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `path`; false with ErrorText() on failure.
    bool Open(const QString& path);
    // Appends bytes; false once anything failed (later writes do nothing).
    bool Write(const char* data, qsizetype length);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // Syncs and renames over the target; false with ErrorText() (the target is unchanged).
    bool Commit();
    void Cancel();
    bool IsOpen() const { return m_fd >= 0; }
    DWORD LastError() const { return m_error; }
    QString ErrorText() const { return m_errorText; }

private:
    bool Fail(DWORD error, const QString& what);
    int m_fd = -1;
    QString m_target;
    QString m_temp;
    QString m_display;
    DWORD m_error = 0;
    QString m_errorText;
};

// Temporary files that no other user can foresee, replace or read. PrivateTempFolder gives
// this process's own folder in the native folder `base`: "TV-" and six random characters,
// mode 0700, made on first use and made anew when it has gone or is no longer a folder of
// ours that only we can enter; it is removed at exit when it is empty. CreateTempFile creates
// a new empty file, `prefix` and six random characters, exclusively (mode 0600) in a native
// folder. Both return the native path, or an empty one with the last error set.
QString PrivateTempFolder(const QString& base);
QString CreateTempFile(const QString& folder, const QString& prefix);

// Test seam: a hook asked before each step of an atomic replace; a non-zero Windows code makes
// that step fail with it. Null removes the hook.
enum class AtomicWriteStep { Create, Write, Sync, Rename };
using AtomicWriteFaultHook = std::function<DWORD(AtomicWriteStep step, const QString& nativeTarget)>;
void SetAtomicWriteFaultHook(AtomicWriteFaultHook hook);

} // namespace tv

// Opens or creates a file or port. INVALID_HANDLE_VALUE on failure with the last error set.
// CREATE_ALWAYS and OPEN_ALWAYS set ERROR_ALREADY_EXISTS on success when the file existed.
HANDLE CreateFile(const tv::TextArg& name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                  DWORD disposition, DWORD flags, HANDLE templateFile);
// The new low 32 bits of the position (high ones in *distanceHigh when given);
// INVALID_SET_FILE_POINTER with the last error set on failure (ERROR_NEGATIVE_SEEK).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// The low 32 bits of the length (high ones in *high); INVALID_FILE_SIZE with the last error.
DWORD GetFileSize(HANDLE file, LPDWORD high);
BOOL SetEndOfFile(HANDLE file);

// Attributes: INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND.
DWORD GetFileAttributes(const tv::TextArg& name);
// READONLY clears every write bit, its absence gives the owner write access back; the other
// attributes are accepted and not kept. Folders keep their permissions.
BOOL SetFileAttributes(const tv::TextArg& name, DWORD attributes);
// Copies contents, read-only attribute and last-write time. With failIfExists an existing
// target fails with ERROR_FILE_EXISTS; a read-only target fails with ERROR_ACCESS_DENIED.
BOOL CopyFile(const tv::TextArg& existing, const tv::TextArg& target, BOOL failIfExists);
// Renames a file or folder; an existing target fails with ERROR_ALREADY_EXISTS. Files move
// across file systems, folders do not (ERROR_NOT_SAME_DEVICE).
BOOL MoveFile(const tv::TextArg& existing, const tv::TextArg& target);
// MOVEFILE_REPLACE_EXISTING replaces a file (not a folder, not a read-only file:
// ERROR_ACCESS_DENIED); without MOVEFILE_COPY_ALLOWED a move to another file system fails with
// ERROR_NOT_SAME_DEVICE. MOVEFILE_DELAY_UNTIL_REBOOT is not supported (ERROR_NOT_SUPPORTED).
BOOL MoveFileEx(const tv::TextArg& existing, const tv::TextArg& target, DWORD flags);
// Fails on a read-only file or a folder (ERROR_ACCESS_DENIED), on an open file not shared for
// deleting (ERROR_SHARING_VIOLATION), and on a missing one (ERROR_FILE_NOT_FOUND/PATH_NOT_FOUND).
BOOL DeleteFile(const tv::TextArg& name);
// ERROR_ALREADY_EXISTS when the name exists; ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectory(const tv::TextArg& name, LPSECURITY_ATTRIBUTES attributes = nullptr);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file, ERROR_SHARING_VIOLATION for the current
// folder, ERROR_FILE_NOT_FOUND for a missing one. A symbolic link to a folder is removed itself,
// as Windows removes one; the folder it points to and its contents stay.
BOOL RemoveDirectory(const tv::TextArg& name);

// The current folder in Windows form ("C:\Data"). Returns the length without the terminator;
// when `size` is too small, the size needed with the terminator (buffer untouched).
DWORD GetCurrentDirectory(DWORD size, LPTSTR buffer);
// FALSE with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND / ERROR_DIRECTORY.
BOOL SetCurrentDirectory(const tv::TextArg& name);
// The temporary folder in Windows form with a trailing backslash; lengths as GetCurrentDirectory.
DWORD GetTempPath(DWORD size, LPTSTR buffer);
// Writes "<path>\<first 3 of prefix><hex unique>.TMP" to `buffer` (MAX_PATH characters).
// unique 0: a free number is chosen and the empty file is created; otherwise only the name is
// made. Returns the number used; 0 with the last error when the folder is missing or nothing
// could be created.
UINT GetTempFileName(const tv::TextArg& path, const tv::TextArg& prefix, UINT unique, LPTSTR buffer);
// The running program's file in Windows form (module null or the program's own). Copies at
// most size-1 characters and a terminator; a cut name returns `size` with
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, LPTSTR buffer, DWORD size);
// The full Windows form of a name; `filePart` (may be null) points at its last component.
// Lengths as GetCurrentDirectory; 0 with the last error for a refused name.
DWORD GetFullPathName(const tv::TextArg& name, DWORD size, LPTSTR buffer, LPTSTR* filePart);

// Directory search with Windows wildcards in the last component. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND (no match) or ERROR_PATH_NOT_FOUND (no folder). Names come sorted
// without regard to case, "." and ".." first outside a drive's root. A symbolic link carries
// FILE_ATTRIBUTE_REPARSE_POINT with the attributes of what it leads to (DIRECTORY for a
// folder), as Windows reports one; a link that leads nowhere is listed with that alone.
HANDLE FindFirstFile(const tv::TextArg& pattern, LPWIN32_FIND_DATA data);
// FALSE with ERROR_NO_MORE_FILES after the last; ERROR_INVALID_HANDLE for a bad handle.
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data);
BOOL FindClose(HANDLE find);

// DRIVE_FIXED for a drive whose root folder exists, DRIVE_NO_ROOT_DIR otherwise, or the type a
// test set; DRIVE_NO_ROOT_DIR for a malformed root. Takes "C:\", "C:" or "C".
UINT GetDriveType(const tv::TextArg& root);
// A bit per present drive (bit 0 = A): drive C always, Z (the native root) always, and every
// other letter whose root folder exists or whose type a test set.
DWORD GetLogicalDrives();
// The present drives as "C:\\", NUL, "Z:\\", NUL, NUL. Returns the length without the final
// NUL; when `size` is too small, the size needed (buffer untouched).
DWORD GetLogicalDriveStrings(DWORD size, LPTSTR buffer);
// Volume data of a drive root ("C:\\"): the label (kept with the drive's root folder), a
// serial number derived from the folder, 255 as the longest name, no flags, and the file-system
// name ("NTFS"; "FAT32" for a removable drive). Every output may be null. FALSE with
// ERROR_PATH_NOT_FOUND when the drive has no root folder, ERROR_INVALID_NAME for a bad root.
BOOL GetVolumeInformation(const tv::TextArg& root, LPTSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                          LPDWORD maximumComponentLength, LPDWORD fileSystemFlags, LPTSTR fileSystemName,
                          DWORD fileSystemNameSize);
// Sets (empty or null: removes) the label of a drive; at most 32 characters
// (ERROR_INVALID_NAME otherwise); failures as GetVolumeInformation.
BOOL SetVolumeLabel(const tv::TextArg& root, const tv::TextArg& label);

// Space of the file system that holds the folder; FALSE with the last error when it is missing.
// Each output may be null.
BOOL GetDiskFreeSpaceEx(const tv::TextArg& folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                        PULARGE_INTEGER totalFree);
// The old form, with counts capped at 32 bits (512-byte sectors, 8 sectors a cluster).
BOOL GetDiskFreeSpace(const tv::TextArg& root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                      LPDWORD freeClusters, LPDWORD totalClusters);
