// CZipArchive: the zip archive kit the system builds on, over minizip and zlib.
//
// One object holds at most one archive, opened for reading or created for writing. Archives are
// standard zip files (deflate or stored, zip64 where a file needs it) that Info-ZIP's zip and
// unzip read and write: stored names use "/" between folders, names that are not plain ASCII are
// written in UTF-8 with the UTF-8 flag, and Unix permissions travel in the external attributes.
//
// Invariants:
//  1. Extraction never writes outside the target folder: an entry whose name holds a ".."
//     component, starts at a root, names a drive, or that is a link is refused with
//     CZipException::unsafeEntry before anything of it is written, and a folder of the target
//     that leads elsewhere through an existing link is refused the same way.
//  2. A failed extraction leaves no partial file of that entry behind.
//  3. The entries of an open archive are listed in their stored order, indexed from 0.
// Failures that the kit reports as results (false) and those it throws (CZipException) are
// named at each member.
#pragma once

#include "platform/mfc/String.h"

#include <QtCore/QString>
#include <memory>
#include <vector>

class CZipException {
public:
    enum {
        noError = 0,
        genericError = 1,   // an unexpected failure of the zip library
        badZipFile = 2,     // the archive's data is damaged
        badCrc = 3,         // an entry's checksum does not match its data
        unsupported = 4,    // encrypted entries or a compression method other than deflate
        platformError = 5,  // a file system call failed; m_iSystemError holds errno
        unsafeEntry = 6,    // the entry would be written outside the target folder
    };

    CZipException(int cause, CString fileName, int systemError = 0)
        : m_iCause(cause), m_szFileName(std::move(fileName)), m_iSystemError(systemError)
    {
    }
    // A short English description of the cause, with the file name.
    CString GetErrorDescription() const;

    int m_iCause;
    CString m_szFileName;  // the entry or file the error concerns
    int m_iSystemError;
};

class CZipArchive {
public:
    enum OpenMode { zipOpen = 0, zipOpenReadOnly = 1, zipCreate = 2 };
    enum { zipDefaultLevel = -1 };
    // Smartness flags of AddNewFile (only the ones that change what is written here).
    enum { zipsmNotCompSmall = 0x04 };

    CZipArchive();
    virtual ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Opens the archive at the native path: zipOpen and zipOpenReadOnly read an existing archive,
    // zipCreate creates a new one (replacing a file of that name). Closes an archive already open
    // first. Returns false when the file cannot be opened or created or is not a zip archive.
    bool Open(const QString& nativePath, int mode = zipOpen);
    // Closes the archive; a created archive gets its central directory. Nothing when closed.
    // Throws CZipException when the central directory cannot be written, unless `afterException`.
    void Close(bool afterException = false);
    bool IsClosed() const;

    // Entries of an archive opened for reading (0 otherwise).
    int GetCount() const;
    // The stored name of an entry ("Folder/file.txt"); empty for an index out of range.
    CString GetFileName(int index) const;
    // False when the entry could not be written safely under any target folder (see invariant 1)
    // or the index is out of range.
    bool IsSafeEntry(int index) const;

    // Extracts the entry into the native folder `targetFolder` (created when missing): with
    // `fullPath` under its stored path, otherwise under its bare name; `newName` (when not empty)
    // replaces the stored name. An existing file is replaced. Returns false for an index out of
    // range or an archive not open for reading; throws CZipException for an unsafe entry, damaged
    // data, a checksum mismatch or a file system failure.
    bool ExtractFile(int index, const QString& targetFolder, bool fullPath = true,
                     const CString& newName = CString(), unsigned long bufferSize = 65536);

    // Adds the file (or folder) at the native path `sourcePath` under `nameInZip`, compressed at
    // `level` (-1 the default, 0 stored, 1-9). With zipsmNotCompSmall in `smartLevel` files under
    // five bytes are stored. Returns false when the archive is not open for writing or the source
    // does not exist; throws CZipException when the source cannot be read or the archive written.
    bool AddNewFile(const QString& sourcePath, const CString& nameInZip, int level = zipDefaultLevel,
                    int smartLevel = 7, unsigned long bufferSize = 65536);

    // The name a file is stored under: with `fullPath` its path without drive, root, "." and ".."
    // components, "/" between folders; otherwise its bare name. Folders end with "/".
    static CString StoredNameFor(const CString& path, bool fullPath, bool isFolder = false);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
