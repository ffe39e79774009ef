// CZipFiles: the system's one way to make and unpack zip archives, over the zip kit's
// CZipArchive. The single calls (Open, ExtractFile, AddNewFile, ...) pass the kit's
// CZipException on to the caller; the two whole-list calls (ZipFiles, UnzipFiles) catch it and
// show one Greek warning box.
//
// Invariants:
//  1. At most one archive is open in an object at a time.
//  2. UnzipFiles checks every entry before it writes anything: one entry that would land outside
//     the target folder (a ".." component, a root or drive, a link) fails the whole extraction
//     and nothing at all is written.
#pragma once

#include "platform/kits/ZipArchive.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"

class CZipFiles {
public:
    CZipFiles();
    virtual ~CZipFiles();

    // Opens the archive at `zipPath` in the kit's mode: 1 read-only, 2 create (replacing a file
    // of that name). TRUE when it is open; FALSE when it cannot be opened or is not an archive.
    BOOL Open(CString zipPath, int openMode);
    // Closes the open archive; nothing when none is open.
    void Close();
    // Entries of the open archive; 0 when none is open.
    int GetCount();
    // The stored name of an entry; empty for an index out of range.
    CString GetFileName(int index);
    // Extracts the entry under its stored path into `targetFolder`. FALSE for an index out of
    // range; throws CZipException for an unsafe entry, damaged data or a file system failure.
    BOOL ExtractFile(int index, CString targetFolder);
    // Adds the file with its path as given (drive and root left out) at the default level.
    // FALSE when no archive is open for writing or the file is missing; throws CZipException
    // when it cannot be read or written.
    BOOL AddNewFile(CString filePath);

    // Zips the files of the list into a new archive; missing files are skipped. FALSE (after a
    // warning box for a kit error) when the archive cannot be created or a file not added.
    BOOL ZipFiles(CStringList& files, CString zipPath);
    // Unpacks every entry into `targetFolder` (created when missing). FALSE when the archive
    // cannot be opened, and FALSE after a warning box naming the entry when an entry is unsafe
    // or cannot be extracted.
    BOOL UnzipFiles(CString zipPath, CString targetFolder);

private:
    CZipArchive m_zip;
};
