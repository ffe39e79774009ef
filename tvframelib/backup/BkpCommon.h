// CBkpCommon: the backup and restore engine of a company database. One object serves one run
// (a backup, a restore, the server steps of a company copy, or one log operation) and lives on
// the stack of the code that uses it.
//
// The stored form of a backup:
//   work folder\Zipped\<stamp>.zip   the archive, one deflated entry "<database>.dat" without a
//                                     folder; <stamp> is the run's local start "%Y %m %d %H%M",
//                                     followed by "_2", "_3", ... when an archive of that stamp
//                                     exists already (names still sort in time order)
//   work folder\Sliced\<stamp>.NNN    the archive cut into pieces 001, 002, ... (hard disk)
//   <drive>\<stamp>.NNN               one piece per removable disk, labelled DISKn, the final one
//                                     _LAST_DISK_
// Joining the pieces in number order gives the archive byte for byte; pieces hold whole blocks
// of 65,536 bytes up to the piece limit (at least one block).
//
// Invariants:
//  1. Sizes and capacities are 64-bit byte counts.
//  2. The database file goes into the archive from its own folder under its entry name; nothing
//     is copied into the current folder, and an archive is never written over by its own input.
//  3. A restore extracts only the entry "<database>.dat" of the database it restores from, and
//     only when that entry has no folder; any other archive is refused before the server is
//     asked to do anything, so the database is left untouched.
//  4. Database names that reach a path or a statement pass CheckDatabaseName first.
//  5. History pruning deletes only archives named as this engine names them.
//  6. The results log is one file, the work folder's, for writing, viewing and deleting.
//
// Runs (DoBackupDB, DoRestoreDB):
//   backup:  GetDefaultValues -> SQLServerBackup -> ZipBackupFile -> SliceZippedFile -> LogResults
//   restore: GetDefaultValues -> AssembleZippedFile -> InflateZippedFile -> SQLServerRestore -> LogResults
// Every step returns 1 success, 0 failure, -1 cancelled by the user, -2 a file step failed;
// GetResultCode turns a run's outcome into 1 (success) or 3.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/File.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/Error.h"
#include "platform/mfc/String.h"
#include "tvframelib/data/GenData.h"

#include <QtCore/QtGlobal>

// What a run needs of the dialog that started it. The backup and restore dialogs provide it;
// a run without a window (tests, the company copy) passes none.
class CBkpRunWindow {
public:
    virtual ~CBkpRunWindow() = default;
    // The phase text in the status line.
    virtual void SetStatusMsg(const CString& text) = 0;
    // A phase starts: the animation plays, the bar goes to 0 and the work timer runs (1000 ms).
    virtual void StartWork() = 0;
    // A phase ends: the timer stops, the bar runs up to 99 and back to 0, the animation stops.
    virtual void EndWork() = 0;
    // A question interrupts a phase: the timer stops, the bar's position is kept and the
    // animation stops; afterwards all of it goes on where it was.
    virtual void PauseWork(BOOL pause) = 0;
    // The animation alone: opened and played repeatedly, or stopped and closed.
    virtual void Animate(BOOL play) = 0;
    // The byte progress of a copy: caption, bytes done and their total.
    virtual void ShowProgress(const CString& caption, LONGLONG done, LONGLONG total) = 0;
    // The number label (piece or disk) and the size labels (0 archive, 1 the server's file).
    virtual void SetNumberLabel(const CString& text, COLORREF textColour, COLORREF backColour) = 0;
    virtual void SetSizeLabel(int which, const CString& text, COLORREF textColour, COLORREF backColour) = 0;
    // The file-open dialog of a restore: TRUE with the chosen full path, FALSE when cancelled.
    virtual BOOL ChooseRestoreFile(const CString& initialName, const CString& filter, CString& chosen) = 0;
};

struct BKP_PARAMS_REC {
    int nCompleteMode = 0;
    int bBackup = 0;
    int bSlicedRestore = 0;
    int nArchivesKept = 0;
    int nSliceUnits = 0;
    CString strDrive;
    CString strWorkPath;
    CString strDatabase;
    CString strLogName;
    CString strServer;
    CString strServerPath;
    CString strNewDatabase;
    CString strNewDatabasePath;
};

struct BKP_RESULTS_REC {
    int nResult = 0;
    __time64_t tmTransferEnd = 0;
    __time64_t tmTransferStart = 0;
    __time64_t tmServerEnd = 0;
    __time64_t tmServerStart = 0;
    __time64_t tmZipEnd = 0;
    __time64_t tmZipStart = 0;
    LONGLONG nOriginalSize = 0;
    LONGLONG nZippedSize = 0;
    CString strDiskCount;
};

class CBkpCommon {
public:
    CBkpCommon();
    virtual ~CBkpCommon();
    CBkpCommon(const CBkpCommon&) = delete;
    CBkpCommon& operator=(const CBkpCommon&) = delete;

    enum { BlockSize = 65536, SliceUnitBytes = 1024000 };
    static constexpr LONGLONG LargeRemovable = 100000000;

    // ---- messages and preparation ----
    BOOL InitMessages(CGenData* data);
    // Work folder, sub-folders, stamp and names of a run; FALSE when a folder cannot be made.
    BOOL GetDefaultValues();
    CString GetBkpPath(CString drive, CString path);
    // A full path for `path`: a path with a drive (":\" at its second character) or a UNC path
    // comes back as it is, one beginning with a backslash gets `prefix` in front, any other is
    // taken in the current folder.
    CString MakePath(CString prefix, CString path);
    BOOL CreateTempZipDir();
    BOOL CreateDir(CString path);
    void InitilizeValues() { m_nPieceNo = 0; }

    // ---- drives, folders, files ----
    // Windows drive type of the drive's root; a removable drive over 100,000,000 bytes is fixed.
    int GetDriveTypeA(CString drive);
    // Capacity of the drive in bytes; 0 when it cannot be read.
    LONGLONG GetDisketteAvailSpace(CString root);
    BOOL DirExist(CString pattern);
    // Length of the file; 0 when it is missing.
    LONGLONG GetFileSize(CString path);
    BOOL ResetFileReadOnly(CString path);
    BOOL DeleteFoldersAndFiles(CString folder, CString pattern);

    // ---- coded file steps: 1, or -2 with the message in `error` ----
    int OpenReadFile(CString name, CFile* file, CString& error);
    int OpenWriteFile(CString name, CFile* file, CString& error);
    // Bytes read (0 at the end), or -2.
    int ReadFromDisk(CFile* file, char* buffer, CString& error);
    int WriteToDisk(CFile* file, const char* buffer, int count, CString& error);
    int CloseFile(CFile* file, CString& error);

    static int GetResultCode(int result);
    // A name a database may have: letters A-Z (either case), digits, "_" and blanks, not empty
    // or blank. Everything else (separators, dots, quotes, brackets) is refused.
    static BOOL CheckDatabaseName(const CString& name);

    int AskToReplace(CString database);

    // ---- the archive and its pieces ----
    BOOL ZipBackupFile();
    BOOL AddFileToZip(CString folder, CString name);
    int SliceZippedFile(CString archive, CString prefix, int units);
    int GetNextEmptyDisk(CString root, LONGLONG& capacity);
    BOOL CheckFileName(CString root);
    BOOL DeleteFilesOnFloppy(CString root, CString pattern);
    BOOL SetVolLabel(CString label);
    void DeleteNArchives(int keep, CString folder);
    // Whether a file name is one of the engine's archive names ("yyyy mm dd hhmm[_n].zip").
    static BOOL IsArchiveName(const CString& name);
    // Whether a file name is the engine's name of piece `number` ("yyyy mm dd hhmm[_n].NNN",
    // the number in three digits or more). A piece found on a removable disk is taken only
    // under such a name, since its title names the archive that the pieces are joined into.
    static BOOL IsPieceName(const CString& name, int number);

    // ---- reassembly and extraction ----
    BOOL GetRestoreFileName(CString& folder, CString& title, CString& ext);
    BOOL GetNextHDSlice(int& more, CString folder, CString stamp);
    int GetNextSlicedDisk(int& more, CString& volumeLabel);
    int AssembleZippedFile(CString unused, CString outputFolder, int driveType);
    int InflateZippedFile();
    static void ResetFirstDisk();

    // ---- the results log ----
    BOOL LogResults();
    BOOL LogFileView(CString name);
    BOOL LogFileDelete(CString name);
    // The log's full path: the work folder and the name, ".txt" added to a name without a dot.
    CString LogFilePath(CString name);
    // The 19 lines of the run's report.
    void BuildLogLines(CStringArray& lines);

    // ---- the server ----
    BOOL IfDatabaseExists(CString database);
    BOOL DropDatabase(CString database, CString& error, BOOL showErrors);
    BOOL BackupDB(CString database, CString serverPath, CString unused, CString& error);
    int RestoreDB(CString server, CString database, CString newDatabase, CString backupPath, CString newPath, CString backupFile,
                  CString& error);
    int GetDBLoggedHosts(CStringList& hosts, CString& error);
    int GetServerDatabases(CMapStringToString* databases, CString unused);
    // The earlier wait for the other users of `database` (see WaitUsersLogoff2): 1 nobody else
    // works in it, 0 the listing failed (its error in `text`), -1 the user stopped waiting.
    int WaitUsersLogoff(CString server, CString database, int pause, CString& text);
    // Makes the server's disk dump device TRV_<database> on <folder>\<file>.dat, dropping an
    // earlier one of that name. FALSE with the COM error text (343 or 344) when a statement fails.
    BOOL CreateBackupDevice(CString database, CString folder, CString file, CString& error);

    // ---- the runs ----
    int DoBackupDB();
    int DoRestoreDB();

    CGenData m_GenData;
    CBkpRunWindow* m_pBackupDlg = nullptr;
    CBkpRunWindow* m_pRestoreDlg = nullptr;
    BKP_PARAMS_REC m_Params;
    BKP_RESULTS_REC m_Results;
    _ConnectionPtr m_pConnection;
    _RecordsetPtr m_pRecordset;
    CString m_strDevicePrefix = "TRV_";
    CString m_strBackupExt = "dat";
    CString m_strStampFormat = "%Y %m %d %H%M";
    CString m_strSlicePrefix;
    CString m_strSlicedPath;
    CString m_strRestorePath;
    CString m_strPiecePath;
    CString m_strPieceStamp;
    CString m_strLastDiskLabel = "_LAST_DISK_";
    CString m_strStamp;
    CString m_strZipPathName;
    CString m_strZippedPath;
    CString m_strZipName;
    int m_nNormalTimeout = 30;
    int m_nLongTimeout = 18000;
    int m_nLogoffPause = 1000;
    int m_nPieceNo = 0;
    int m_nLastRead = 0;
    LONGLONG m_nPieceLength = 0;
    CString m_strExtractedName;
    CString m_strRestoreFolder = "Restore";
    CString m_strSlicedFolder = "Sliced";
    CString m_strZippedFolder = "Zipped";
    CString m_strLogExt = "txt";
    CString m_strKBPicture = "@E 99,999,999";
    CString m_strBytePicture = "@E 99,999,999,999";
    CString m_strMsgGroup = "BACKUP";
    COLORREF m_crLabelText = RGB(255, 255, 128);
    COLORREF m_crLabelBack = RGB(0, 112, 112);

private:
    CString Msg(UINT number, const char* defaultText);
    // A message, a line break and message 304.
    CString Interrupted(UINT number, const char* defaultText);
    CBkpRunWindow* Window() const { return m_pBackupDlg ? m_pBackupDlg : m_pRestoreDlg; }
    void Status(const CString& text);
    CString KiloBytes(LONGLONG bytes);
    int Box(const CString& text, UINT type);
    // Deletes what the pattern matches in the folder, emptying and removing sub-folders. A link
    // (to a folder or a file) is removed itself and never followed.
    BOOL DeleteMatches(CString folder, CString pattern, bool clearReadOnly);
    int MakeSliceOnHD(CFile* archive, CFile* piece, LONGLONG& pieceBytes, LONGLONG& bytesDone, LONGLONG limit, const CString& caption,
                      CString& error);
    int CopyPiece(CFile* output, CString& error);
    BOOL SQLServerBackup(CString& error);
    int SQLServerRestore(CString& error);
    // SQL Server runs the whole-database statements from "master"; here the root database
    // stands in for it. A connection inside `database` is reopened on the root database (its
    // owner reconnects after the run); FALSE with the text of message 348 when that fails.
    BOOL LeaveDatabase(const CString& database, CString& error);
    int GetBkpContents(CString folder, CString name, CStringList& files, CString& error);
    int WaitUsersLogoff2(CString server, CString database, int pause, CString& text);
    // The wait of both forms; `ask` is the default text of message 349 that the form shows.
    int WaitForOthers(const CString& database, int pause, CString& text, const char* ask);
    CString ComErrorText(UINT number, const char* defaultText, const _com_error& e, const CString& statement = CString());
    static __time64_t Now();
};
