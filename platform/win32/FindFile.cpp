// Directory search: FindFirstFile / FindNextFile over a sorted snapshot of the folder.
#include "platform/win32/Error.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstring>
#include <sys/stat.h>

namespace {

struct FoundEntry {
    QString name;
    DWORD attributes;
    FILETIME written;
    FILETIME accessed;
    FILETIME changed;
    ULONGLONG size;
};

class FindObject : public tv::KernelObject {
public:
    std::vector<FoundEntry> entries;
    size_t next = 0;
};

FoundEntry EntryOf(const QString& folder, const QString& name, const struct stat& st)
{
    FoundEntry e;
    e.name = name;
    e.attributes = tv::AttributesOf(folder + QChar(u'/') + name);
    if (name == u"." || name == u"..")
        e.attributes = FILE_ATTRIBUTE_DIRECTORY;
    e.written = tv::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    e.accessed = tv::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    e.changed = tv::FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    e.size = S_ISREG(st.st_mode) ? static_cast<ULONGLONG>(st.st_size) : 0;
    return e;
}

void Fill(const FoundEntry& e, LPWIN32_FIND_DATA data)
{
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = e.attributes;
    data->ftCreationTime = e.changed;
    data->ftLastAccessTime = e.accessed;
    data->ftLastWriteTime = e.written;
    data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.size & 0xFFFFFFFFu);
    const auto length = std::min<qsizetype>(e.name.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, e.name.utf16(), static_cast<size_t>(length) * sizeof(char16_t));
}

bool IsDriveRoot(const QString& native)
{
    const QString win = tv::WindowsPath(native);
    return win.size() == 3 && win[1] == u':' && win[2] == u'\\';
}

} // namespace

HANDLE FindFirstFile(const tv::TextArg& pattern, LPWIN32_FIND_DATA data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    QString text = pattern.qt();
    text.replace(u'\\', u'/');
    const qsizetype slash = text.lastIndexOf(u'/');
    const QString mask = text.mid(slash + 1);
    if (mask.isEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    QString folderText = slash < 0 ? QStringLiteral(".") : text.left(slash + 1);
    if (folderText.size() == 2 && folderText[1] == u':')
        folderText += u'/';
    const tv::ResolvedPath folder = tv::ResolvePath(folderText);
    if (!folder.ok()) {
        SetLastError(folder.error);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (::stat(QFile::encodeName(folder.native).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<FindObject>();
    if (!IsDriveRoot(folder.native)) {
        for (const QString& dots : {QStringLiteral("."), QStringLiteral("..")}) {
            if (tv::WildcardMatch(mask, dots))
                find->entries.push_back(EntryOf(folder.native, dots, st));
        }
    }
    QStringList names = QDir(folder.native).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QString fa = tv::FoldCase(a);
        const QString fb = tv::FoldCase(b);
        return fa == fb ? a < b : fa < fb;
    });
    for (const QString& name : names) {
        if (!tv::WildcardMatch(mask, name))
            continue;
        const QByteArray path = QFile::encodeName(folder.native + QChar(u'/') + name);
        struct stat own;
        if (::lstat(path.constData(), &own) != 0)
            continue; // removed meanwhile
        if (!S_ISLNK(own.st_mode)) {
            find->entries.push_back(EntryOf(folder.native, name, own));
            continue;
        }
        struct stat target;
        const bool resolves = ::stat(path.constData(), &target) == 0;
        FoundEntry e = EntryOf(folder.native, name, resolves ? target : own);
        // "normal" stands only alone: a link is a reparse point with what it leads to
        e.attributes = (resolves ? e.attributes & ~FILE_ATTRIBUTE_NORMAL : 0) | FILE_ATTRIBUTE_REPARSE_POINT;
        find->entries.push_back(e);
    }
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    Fill(find->entries[0], data);
    find->next = 1;
    return tv::MakeHandle(find);
}

BOOL FindNextFile(HANDLE handle, LPWIN32_FIND_DATA data)
{
    const auto find = tv::ObjectFromHandleAs<FindObject>(handle);
    if (!find || !data) {
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(find->entries[find->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    if (!tv::ObjectFromHandleAs<FindObject>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
