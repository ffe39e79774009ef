// CSocketFile: a CFile over a connected CSocket, so that a CArchive can read and write a
// connection.
//
//  1. Read waits (pumping the thread's messages, as CSocket does) until some bytes or the
//     peer's close arrive: the bytes received, 0 when the peer has closed its side. Write
//     sends every byte. A socket error throws a heap CFileException* (genericException, with
//     the Winsock code in m_lOsError).
//  2. The socket is not owned: Close and Abort only detach it.
//  3. A stream has no position or length: Seek, GetLength, SetLength, GetPosition, and the
//     file-only calls throw CNotSupportedException*.
#pragma once

#include "platform/mfc/File.h"

class CSocket;

class CSocketFile : public CFile {
    DECLARE_DYNAMIC(CSocketFile)
public:
    // `archiveCompatible` is kept for the framework's signature; the archive form is the
    // only one.
    explicit CSocketFile(CSocket* socket, BOOL archiveCompatible = TRUE);
    ~CSocketFile() override;

    // Throws genericException without a socket (after Close) and on a receive error.
    UINT Read(void* buffer, UINT count) override;
    // Throws genericException without a socket and on a send error.
    void Write(const void* buffer, UINT count) override;
    void Flush() override {}
    void Close() override { m_pSocket = nullptr; }
    void Abort() override { m_pSocket = nullptr; }

    BOOL Open(const CString& fileName, UINT openFlags, CFileException* error = nullptr) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;

    CSocket* GetSocket() const { return m_pSocket; }

protected:
    CSocket* m_pSocket;
    BOOL m_bArchiveCompatible;
};
