// CFileFind: directory search with Windows wildcards, as the framework's class.
//
// Use: BOOL more = finder.FindFile(_T("C:\\Data\\*.txt"));
//      while (more) { more = finder.FindNextFile(); ... finder.GetFileName() ... }
// FindFile finds the first entry but does not make it current; each FindNextFile makes the next
// entry current and returns whether another one follows. The accessors describe the current
// entry and return empty/0/FALSE before the first FindNextFile or after Close.
#pragma once

#include "platform/mfc/Object.h"
#include "platform/mfc/Time.h"
#include "platform/win32/FileSystem.h"

#include <vector>

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override = default;

    // An empty name searches "*.*" in the current folder. FALSE with the last error
    // (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND) when nothing matches.
    virtual BOOL FindFile(const CString& name = CString(), DWORD unused = 0);
    // Moves to the next entry; TRUE while another entry follows it. FALSE (last error
    // ERROR_NO_MORE_FILES) when called with nothing left.
    virtual BOOL FindNextFile();
    void Close();

    ULONGLONG GetLength() const;
    virtual CString GetFileName() const;
    // The folder of the search with a trailing backslash + the name.
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    // The folder of the search in Windows form, ending in a backslash.
    virtual CString GetRoot() const;

    virtual BOOL GetLastWriteTime(FILETIME* time) const;
    virtual BOOL GetLastAccessTime(FILETIME* time) const;
    virtual BOOL GetCreationTime(FILETIME* time) const;
    virtual BOOL GetLastWriteTime(CTime& time) const;
    virtual BOOL GetLastAccessTime(CTime& time) const;
    virtual BOOL GetCreationTime(CTime& time) const;

    // "." or "..".
    virtual BOOL IsDots() const;
    virtual BOOL MatchesMask(DWORD mask) const;
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsCompressed() const { return FALSE; }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }

private:
    const WIN32_FIND_DATA* Current() const;

    std::vector<WIN32_FIND_DATA> m_entries;
    size_t m_current = 0; // 1-based index of the current entry; 0: none yet
    CString m_root;
};
