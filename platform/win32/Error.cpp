// The per-thread last error, errno translation and the system message table.
#include "platform/win32/Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

thread_local DWORD t_lastError = 0;

const std::unordered_map<DWORD, const char*>& MessageTable()
{
    static const std::unordered_map<DWORD, const char*> table = {
        {0, "The operation completed successfully."},
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {4, "The system cannot open the file."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {8, "Not enough storage is available to process this command."},
        {11, "An attempt was made to load a program with an incorrect format."},
        {12, "The access code is invalid."},
        {13, "The data is invalid."},
        {14, "Not enough storage is available to complete this operation."},
        {15, "The system cannot find the drive specified."},
        {16, "The directory cannot be removed."},
        {17, "The system cannot move the file to a different disk drive."},
        {18, "There are no more files."},
        {19, "The media is write protected."},
        {21, "The device is not ready."},
        {24, "The program issued a command but the command length is incorrect."},
        {25, "The drive cannot locate a specific area or track on the disk."},
        {29, "The system cannot write to the specified device."},
        {30, "The system cannot read from the specified device."},
        {31, "A device attached to the system is not functioning."},
        {32, "The process cannot access the file because it is being used by another process."},
        {33, "The process cannot access the file because another process has locked a portion of the file."},
        {38, "Reached the end of the file."},
        {39, "The disk is full."},
        {50, "The request is not supported."},
        {53, "The network path was not found."},
        {55, "The specified network resource or device is no longer available."},
        {64, "The specified network name is no longer available."},
        {67, "The network name cannot be found."},
        {80, "The file exists."},
        {82, "The directory or file cannot be created."},
        {87, "The parameter is incorrect."},
        {109, "The pipe has been ended."},
        {110, "The system cannot open the device or file specified."},
        {111, "The file name is too long."},
        {112, "There is not enough space on the disk."},
        {120, "This function is not supported on this system."},
        {121, "The semaphore timeout period has expired."},
        {122, "The data area passed to a system call is too small."},
        {123, "The filename, directory name, or volume label syntax is incorrect."},
        {128, "There are no child processes to wait for."},
        {131, "An attempt was made to move the file pointer before the beginning of the file."},
        {145, "The directory is not empty."},
        {158, "The segment is already unlocked."},
        {161, "The specified path is invalid."},
        {170, "The requested resource is in use."},
        {183, "Cannot create a file when that file already exists."},
        {203, "The system could not find the environment option that was entered."},
        {206, "The filename or extension is too long."},
        {232, "The pipe is being closed."},
        {234, "More data is available."},
        {267, "The directory name is invalid."},
        {288, "Attempt to release mutex not owned by caller."},
        {298, "Too many posts were made to a semaphore."},
        {317, "The system cannot find message text for message number 0x%1 in the message file for %2."},
        {995, "The I/O operation has been aborted because of either a thread exit or an application request."},
        {997, "Overlapped I/O operation is in progress."},
        {998, "Invalid access to memory location."},
        {1113, "No mapping for the Unicode character exists in the target multi-byte code page."},
        {1400, "Invalid window handle."},
        {1460, "This operation returned because the timeout period expired."},
    };
    return table;
}

// One insert "%N" or "%N!fmt!" at format[i] (format[i] == '%'); appends its text and returns the
// index after it, or -1 when it is not an insert.
qsizetype ExpandInsert(const QString& format, qsizetype i, const QStringList& inserts, QString& out)
{
    qsizetype j = i + 1;
    int number = 0;
    while (j < format.size() && format[j].isDigit() && j - i <= 2) {
        number = number * 10 + format[j].digitValue();
        ++j;
    }
    if (number == 0)
        return -1;
    // A printf form ("%1!d!") is skipped: the inserts arrive already as texts.
    if (j < format.size() && format[j] == u'!') {
        const qsizetype close = format.indexOf(u'!', j + 1);
        if (close > j)
            j = close + 1;
    }
    if (number > inserts.size()) {
        out += format.mid(i, j - i);
        return j;
    }
    out += inserts[number - 1];
    return j;
}

} // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

namespace tv {

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ESPIPE: return ERROR_SEEK;
    case EIO: return ERROR_GEN_FAILURE;
    case ENXIO:
    case ENODEV: return ERROR_DEV_NOT_EXIST;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno(int err)
{
    const DWORD code = ErrorFromErrno(err);
    ::SetLastError(code);
    return code;
}

QString SystemMessage(DWORD code)
{
    const auto& table = MessageTable();
    const auto it = table.find(code);
    if (it == table.end())
        return {};
    return QString::fromUtf8(it->second) + QStringLiteral("\r\n");
}

QString FormatMessageText(const QString& format, const QStringList& inserts, bool ignoreInserts)
{
    QString out;
    out.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar next = format[i + 1];
        if (next.isDigit() && next != u'0') {
            if (ignoreInserts) {
                out += c;
                continue;
            }
            const qsizetype after = ExpandInsert(format, i, inserts, out);
            i = after - 1;
            continue;
        }
        if (ignoreInserts) {
            out += c;
            continue;
        }
        ++i;
        if (next == u'n')
            out += QStringLiteral("\r\n");
        else if (next == u'0')
            return out;
        else
            out += next; // %% %. %! %space
    }
    return out;
}

} // namespace tv

DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD /*languageId*/, LPTSTR buffer,
                    DWORD size, const QStringList* inserts)
{
    QString text;
    const bool ignore = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    const QStringList none;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        text = tv::FormatMessageText(QString::fromUtf16(static_cast<const char16_t*>(source)),
                                     inserts ? *inserts : none, ignore);
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        text = tv::SystemMessage(messageId);
        if (text.isEmpty()) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        text = tv::FormatMessageText(text, inserts ? *inserts : none, ignore);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto length = static_cast<DWORD>(text.size());
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        const DWORD capacity = std::max(length + 1, size);
        auto* memory = static_cast<char16_t*>(std::malloc(capacity * sizeof(char16_t)));
        if (!memory) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(memory, text.utf16(), length * sizeof(char16_t));
        memory[length] = 0;
        *reinterpret_cast<LPTSTR*>(buffer) = memory;
        return length;
    }
    if (length + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.utf16(), length * sizeof(char16_t));
    buffer[length] = 0;
    return length;
}

void* LocalFree(void* memory)
{
    std::free(memory);
    return nullptr;
}
