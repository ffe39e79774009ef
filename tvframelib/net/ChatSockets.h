// The sockets of a chat controller: CClientSocket (one connection, with an input archive
// that loads messages and an output archive that stores them, each over its own socket file)
// and CListeningSocket (the server's listening socket). Both hand their notifications to
// their controller and are owned by it.
#pragma once

#include "platform/mfc/Archive.h"
#include "platform/mfc/Socket.h"
#include "platform/mfc/SocketFile.h"

#include <memory>

class CChatControler;
class CMsg;

namespace tv::chat {
// The socket files and archives of one socket: loading on one file, storing on the other.
struct Archives {
    std::unique_ptr<CSocketFile> fileIn;
    std::unique_ptr<CSocketFile> fileOut;
    std::unique_ptr<CArchive> in;
    std::unique_ptr<CArchive> out;

    void InitIn(CSocket* socket);
    void InitOut(CSocket* socket);
    // Closes both archives and files; a failure of a close is ignored (the unread or unsent
    // bytes are lost).
    void Close();
    // Drops the output archive without writing what it still buffers.
    void AbortOut();
    // Whether the input archive exists and still buffers unread bytes.
    bool InputPending() const { return in && !in->IsBufferEmpty(); }
};
} // namespace tv::chat

class CClientSocket : public CSocket {
    DECLARE_DYNAMIC(CClientSocket)
public:
    explicit CClientSocket(CChatControler* controler);
    ~CClientSocket() override;   // closes the files, then the socket

    // Remembers the text, stores the message and flushes, when there is an output archive;
    // does nothing without one. Throws what the archive throws (CFileException* when the
    // connection fails).
    void SendMsg(CMsg* msg);
    // Loads one message from the input archive (waiting for its bytes). Throws what the
    // archive throws; CArchiveException* genericException without an input archive.
    void ReceiveMsg(CMsg* msg);

    // Makes both files and archives for a connection that serves `port`.
    void InitFiles(UINT port);
    void InitIn();
    void InitOut();
    void CloseFiles();
    // Aborts and deletes the output archive; IsAborted is TRUE afterwards.
    void Abort();
    BOOL IsAborted() const { return m_archives.out == nullptr; }
    // TRUE when the archive exists and its buffer holds nothing unread / unwritten.
    BOOL IsInBufferEmpty() const;
    BOOL IsOutBufferEmpty() const;
    CArchive* GetInArchive() const { return m_archives.in.get(); }
    CArchive* GetOutArchive() const { return m_archives.out.get(); }
    UINT GetPort() const { return m_nPort; }
    CString GetLastOutMsg() const { return m_strLastOut; }
    CChatControler* GetControler() const { return m_pControler; }

    // 1 when the peer has closed or reset the connection (readable with nothing to read, or
    // WSAEINVAL, WSAENETRESET, WSAECONNABORTED, WSAECONNRESET); 0 otherwise, also without a
    // socket.
    int HasConnectionDropped();

    // Each receive notice without error goes to the controller's ProcessPendingRead. A close
    // notice does too, so that the controller reads the end of the stream and lets the
    // connection go.
    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;

    int m_nNextMsg = 0;

private:
    CChatControler* m_pControler;
    tv::chat::Archives m_archives;
    CString m_strLastOut;
    UINT m_nPort = 0;
};

class CListeningSocket : public CSocket {
    DECLARE_DYNAMIC(CListeningSocket)
public:
    explicit CListeningSocket(CChatControler* controler);
    ~CListeningSocket() override;

    void InitFiles();
    void InitIn();
    void InitOut();
    void CloseFiles();
    // Whether the input archive still buffers unread bytes.
    BOOL HasPendingInput() const { return m_archives.InputPending(); }

    // Each accept notice goes to the controller's ProcessPendingAccept.
    void OnAccept(int errorCode) override;

private:
    CChatControler* m_pControler;
    tv::chat::Archives m_archives;
};
