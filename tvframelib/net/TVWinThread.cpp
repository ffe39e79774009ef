#include "tvframelib/net/TVWinThread.h"

#include "tvframelib/net/TVThreadServer.h"

IMPLEMENT_DYNCREATE(CTVWinThread, CTVConnectionThread)

BEGIN_MESSAGE_MAP(CTVWinThread, CTVConnectionThread)
    ON_THREAD_MESSAGE(WM_TVSERVER_THREADSTART, OnThreadStart)
    ON_THREAD_MESSAGE(WM_TVSERVER_THREADBYTES, OnThreadMessage)
END_MESSAGE_MAP()

CTVWinThread::CTVWinThread() = default;

CTVWinThread::~CTVWinThread() = default;

BOOL CTVWinThread::InitInstance()
{
    try {
        SendToServer(WM_TVSERVER_THREADSTART, reinterpret_cast<WPARAM>(static_cast<CTVConnectionThread*>(this)), 0);
        if (!Initialize())
            return FALSE;
    } catch (...) {
        // The start counts as made; the idle check below still ends a silent thread.
    }
    StartIdleTimer();
    return TRUE;
}

void CTVWinThread::SafeStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
    }
}

int CTVWinThread::ExitInstance()
{
    SafeStep([this] { EndOfProcess(); });
    SafeStep([this] {
        CallServer([this](CTVServerWindow& server) {
            if (auto* threadServer = DYNAMIC_DOWNCAST(CTVThreadServer, &server))
                threadServer->RemoveThread(this);
        });
    });
    SafeStep([this] {
        SendToServer(WM_TVSERVER_THREADCLOSE, reinterpret_cast<WPARAM>(static_cast<CTVConnectionThread*>(this)), 0);
    });
    SafeStep([this] { BeforeRemoveThread(); });
    StopIdleTimer();
    const SOCKET unused = TakeSocket();
    if (unused != INVALID_SOCKET) {
        CAsyncSocket socket;
        if (socket.Attach(unused, 0))
            socket.Close();
    }
    return CTVConnectionThread::ExitInstance();
}

BOOL CTVWinThread::Initialize()
{
    return TRUE;
}

BOOL CTVWinThread::StartTheProcess()
{
    return TRUE;
}

void CTVWinThread::EndOfProcess() {}

void CTVWinThread::BeforeRemoveThread() {}

SOCKET CTVWinThread::TakeSocket()
{
    const SOCKET socket = m_hSocket;
    m_hSocket = INVALID_SOCKET;
    return socket;
}

int CTVWinThread::GetIdleTimeout()
{
    int minutes = 0;
    CallServer([&minutes](CTVServerWindow& server) {
        if (auto* threadServer = DYNAMIC_DOWNCAST(CTVThreadServer, &server))
            minutes = threadServer->GetTimeout();
    });
    return minutes;
}

void CTVWinThread::PostStatusMessage(const CString& text)
{
    CString escaped = text;
    escaped.Replace("%", "%%");
    const DWORD threadId = m_nThreadID;
    CallServer([&](CTVServerWindow& server) {
        if (auto* threadServer = DYNAMIC_DOWNCAST(CTVThreadServer, &server))
            threadServer->AddTraceLine("[%u] %s", threadId, escaped);
    });
}

void CTVWinThread::PostStatusMessage(const char* text)
{
    PostStatusMessage(CString(text ? text : ""));
}

void CTVWinThread::OnThreadStart(WPARAM, LPARAM) {}

void CTVWinThread::OnThreadMessage(WPARAM, LPARAM) {}
