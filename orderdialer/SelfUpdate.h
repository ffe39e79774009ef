// Self-update of the order client: compares the version published in the update folder
// ("update.txt") with the program's own file version, asks the user, downloads the package
// (the program's file name with ".exe" replaced by ".zip", or ".zip" appended when it has no
// ".exe") into a private folder made for the run inside the temporary folder, checks its
// Ed25519 signature ("<package>.sig", 64 raw bytes) against the public key of the client's
// settings and that the program it holds is newer than the running one, and writes it next to
// the program.
//
// Result codes of CheckForUpdate:
//   0 package placed next to the program      4 download failed, the signature check failed,
//                                               or the package's program is missing or not
//                                               newer than the running one
//   1 no internet handle or no connection     5 the own version cannot be read
//   2 "update.txt" or the package cannot be   6 published version not newer, or not valid
//     opened                                  7 the user declined, or the package cannot be
//   3 "update.txt" is empty                     placed next to the program
//
// Invariants:
//  1. A package that failed a check is never placed anywhere; the run's private folder (mode
//     0700, the download created in it with O_EXCL | O_NOFOLLOW) is removed when the run ends.
//  2. The bytes checked are the bytes placed: the download is held in memory, verified, and
//     the same bytes are written (atomically) next to the program.
//  3. The package's program (its top entry named as the running program) must carry a file
//     version newer than the running program's: the published "update.txt" is not signed.
//  4. The destination is never the running program itself.
//  5. Every address handle is closed before CheckForUpdate returns.
#pragma once

#include "platform/inet/Internet.h"
#include "platform/mfc/String.h"

class CAutoUpdater {
public:
    CAutoUpdater();
    ~CAutoUpdater();
    CAutoUpdater(const CAutoUpdater&) = delete;
    CAutoUpdater& operator=(const CAutoUpdater&) = delete;

    // The base64 Ed25519 public key packages must be signed with ("UPDATEPUBKEY"); empty or
    // malformed: every package fails the check (result 4).
    void SetPublicKey(const CString& base64Key) { m_strPublicKey = base64Key; }

    // The whole run against the update folder at baseUrl (ending with "/"); the result code.
    int CheckForUpdate(const CString& baseUrl);

    // 1 published newer, -1 older, 0 equal, -21 published text invalid, -22 own text invalid.
    static int CompareVersions(const CString& published, const CString& own);
    // The own version "%d.%d.%d.%d" (or "%d.%d" when the low part is 0, empty when both are 0
    // or the file has no version block).
    static CString GetFileVersion(const CString& programFile);
    // The package name for a program file name: every ".exe" replaced by ".zip", or ".zip"
    // appended when the name holds no ".exe".
    static CString PackageName(const CString& fileName);
    // TRUE when signature (64 bytes) is a valid Ed25519 signature of the file's bytes under the
    // base64 public key; FALSE on any malformed input or an unreadable file.
    static BOOL VerifyPackage(const CString& packagePath, const QByteArray& signature, const CString& base64Key);
    // The same for bytes in memory.
    static BOOL VerifyBytes(const QByteArray& data, const QByteArray& signature, const CString& base64Key);

private:
    // Canonicalises the address and opens it; null when either fails.
    HINTERNET OpenAddress(const CString& url);
    // Reads the whole body into `bytes` and a new file at the native `path` (created with
    // O_EXCL | O_NOFOLLOW, mode 0600); FALSE when a read or write failed, the file could not be
    // created, or the body is too large to be a package.
    BOOL Download(HINTERNET file, const QString& path, QByteArray* bytes);
    // Reads the whole body (each read up to 4096 bytes); FALSE when a read failed.
    BOOL ReadAll(HINTERNET file, QByteArray* bytes, qint64 limit);

    HINTERNET m_hInternet = nullptr;
    CString m_strPublicKey;
};
