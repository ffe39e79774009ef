// CSocketFile: archive I/O on a connected socket.
#include "platform/mfc/SocketFile.h"

#include "platform/mfc/Socket.h"

IMPLEMENT_DYNAMIC(CSocketFile, CFile)

CSocketFile::CSocketFile(CSocket* socket, BOOL archiveCompatible)
    : m_pSocket(socket), m_bArchiveCompatible(archiveCompatible)
{
}

CSocketFile::~CSocketFile() = default;

UINT CSocketFile::Read(void* buffer, UINT count)
{
    if (!m_pSocket)
        AfxThrowFileException(CFileException::genericException, WSAENOTSOCK);
    if (count == 0)
        return 0;
    const int want = count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(count);
    const int n = m_pSocket->Receive(buffer, want);
    if (n == SOCKET_ERROR)
        AfxThrowFileException(CFileException::genericException, WSAGetLastError());
    return static_cast<UINT>(n);
}

void CSocketFile::Write(const void* buffer, UINT count)
{
    if (!m_pSocket)
        AfxThrowFileException(CFileException::genericException, WSAENOTSOCK);
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const int piece = count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(count);
        const int n = m_pSocket->Send(bytes, piece);
        if (n == SOCKET_ERROR)
            AfxThrowFileException(CFileException::genericException, WSAGetLastError());
        bytes += n;
        count -= static_cast<UINT>(n);
    }
}

BOOL CSocketFile::Open(const CString&, UINT, CFileException*)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CSocketFile::Seek(LONGLONG, UINT)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CSocketFile::GetLength() const
{
    AfxThrowNotSupportedException();
}

void CSocketFile::SetLength(ULONGLONG)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CSocketFile::GetPosition() const
{
    AfxThrowNotSupportedException();
}
