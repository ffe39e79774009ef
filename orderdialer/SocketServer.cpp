// The engine's main-thread side: settings, Start, Stop, the notification window's messages.
#include "orderdialer/SocketServer.h"

#include "orderdialer/SocketConnectThread.h"

#include "platform/mfc/WinThread.h"

const CString CSocketServer::kServerNotRunning =
    CString("000 Η εφαρμογή OrderGate ΔΕΝ εκτελείται στη Φαρμακαποθήκη!\n");

namespace {
// The server address until the main dialog sets one: the supplier's server on its LAN.
const char* const kDefaultServerAddress = "192.168.1.10";
} // namespace

BEGIN_MESSAGE_MAP(CSocketServer, CWnd)
    ON_MESSAGE(WM_SOCKET_THREAD_STARTED, OnThreadStarted)
    ON_MESSAGE(WM_SOCKET_THREAD_ENDED, OnThreadEnded)
    ON_MESSAGE(WM_SOCKET_BYTES, OnBytes)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSocketServer::CSocketServer() : m_strServerAddress(kDefaultServerAddress) {}

CSocketServer::~CSocketServer()
{
    Stop();
}

// ---------------------------------------------------------------------------------------------
// Settings

void CSocketServer::SetPort(int port) { m_nPort = port; }
void CSocketServer::SetTimeout(int minutes) { m_nTimeout = minutes; }

void CSocketServer::SetUserPassword(const CString& userName, const CString& password)
{
    m_exchange.m_strUserName = userName;
    m_exchange.m_strPassword = password;
}

void CSocketServer::SetPaths(const CString& orderFile, const CString& answerFile, const CString& siteUrl)
{
    m_exchange.m_strOrderFile = orderFile;
    m_exchange.m_strAnswerFile = answerFile;
    m_exchange.m_strSiteUrl = siteUrl;
}

void CSocketServer::SetUnattended(int unattended) { m_bUnattended = unattended; }
void CSocketServer::SetMode(int mode) { m_exchange.m_nMode = mode; }

void CSocketServer::SetSubCommand(int subCommand, const CString& fileArgument)
{
    m_exchange.m_nSubCommand = subCommand;
    m_exchange.m_strFileArgument = fileArgument;
}

void CSocketServer::SetFileFlags(int parapharmChanges, int parapharmWhole, int pharmChanges)
{
    m_exchange.m_bParapharmChanges = parapharmChanges;
    m_exchange.m_bParapharmWhole = parapharmWhole;
    m_exchange.m_bPharmChanges = pharmChanges;
}

void CSocketServer::SetChoice(int choice)
{
    m_exchange.m_nChoice = choice;
    m_exchange.m_nState = -1;
}

void CSocketServer::SetServerAddress(const CString& address) { m_strServerAddress = address; }
void CSocketServer::SetStatisticsMode(int mode) { m_nStatisticsMode = mode; }
void CSocketServer::SetEventSink(CSocketServerEventSink* sink) { m_pSink = sink; }
void CSocketServer::SetEntryNumber(const CString& entryNumber) { m_exchange.m_strEntryNumber = entryNumber; }
void CSocketServer::SetUpdatePublicKey(const CString& publicKey) { m_exchange.m_strUpdatePublicKey = publicKey; }
void CSocketServer::SetAvailabilityDialog(AvailabilityDialog dialog) { m_availabilityDialog = std::move(dialog); }

void CSocketServer::SetStatisticsInterval(int ms)
{
    m_nStatisticsInterval = ms;
    if (!m_bRunning || !m_hWnd)
        return;
    KillTimer(kStatisticsTimerId);
    if (ms != 0)
        SetTimer(kStatisticsTimerId, static_cast<UINT>(ms));
}

// ---------------------------------------------------------------------------------------------
// Trace, history, dialogs

void CSocketServer::LogText(const CString& text)
{
    if (m_pSink)
        m_pSink->OnServerLog(text);
}

void CSocketServer::AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text)
{
    if (m_pSink)
        m_pSink->OnServerHistoryRecord(date, entryNumber, text);
}

int CSocketServer::ShowAvailabilityDialog(const CString& path)
{
    if (!m_availabilityDialog)
        return 0;
    return static_cast<int>(tv::RunOnGuiThread([this, &path] { return static_cast<LRESULT>(m_availabilityDialog(path)); }));
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void CSocketServer::FillThread(CSocketConnectThread& thread)
{
    thread.m_pServer = this;
    thread.m_hNotifyWnd = m_hWnd;
    thread.m_bConnectingSide = 1;
    thread.m_strServerAddress = m_strServerAddress;
    thread.m_nPort = m_nPort;
    thread.m_nTimeout = m_nTimeout;
    thread.m_bUnattended = m_bUnattended;
    thread.m_exchange = m_exchange;
    thread.m_exchange.m_nState = -1;
    thread.m_exchange.m_bAvailabilityConfirmed = 0;
    thread.m_exchange.m_bGreeted = 0;
}

BOOL CSocketServer::Start()
{
    if (m_bRunning)
        return FALSE;
    if (!CreateEx(0, AfxRegisterWndClass(0), u"Socket Server Notification Sink", WS_POPUP, 0, 0, 0, 0, nullptr,
                  nullptr)) {
        Log("Failed to create notification window.");
        return FALSE;
    }
    auto* thread = static_cast<CSocketConnectThread*>(
        AfxBeginThread(RUNTIME_CLASS(CSocketConnectThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread) {
        Log("Η εφαρμογή απέτυχε να συνδεθεί στην IP %s και στην Πόρτα %d.", m_strServerAddress, m_nPort);
        DestroyWindow();
        return FALSE;
    }
    m_lock.Lock();
    m_threads.AddTail(thread);
    m_lock.Unlock();
    FillThread(*thread);
    // Running before the thread can end, so that a quick end finds the engine in its state.
    m_bRunning = 1;
    thread->ResumeThread();
    Log("Συνδέθηκε στην IP %s και στην Πόρτα %d.", m_strServerAddress, m_nPort);
    if (m_nStatisticsMode == kStatisticsModeTimer && m_nStatisticsInterval != 0)
        SetTimer(kStatisticsTimerId, static_cast<UINT>(m_nStatisticsInterval));
    return TRUE;
}

void CSocketServer::RemoveThread(CSocketConnectThread* thread)
{
    m_lock.Lock();
    if (POSITION pos = m_threads.Find(thread))
        m_threads.RemoveAt(pos);
    m_lock.Unlock();
}

int CSocketServer::ThreadCount()
{
    m_lock.Lock();
    const int count = static_cast<int>(m_threads.GetCount());
    m_lock.Unlock();
    return count;
}

void CSocketServer::StopThread()
{
    // Id and handle are read under the lock: the thread cannot leave the list (and delete
    // itself) meanwhile. The handle stays valid after the thread has ended.
    m_lock.Lock();
    CSocketConnectThread* thread = m_threads.GetHead();
    const DWORD id = thread->m_nThreadID;
    const HANDLE handle = thread->m_hThread;
    m_lock.Unlock();

    Log("[%u] Shutting down thread...", id);
    ::SetThreadPriority(handle, THREAD_PRIORITY_HIGHEST);
    ::PostThreadMessage(id, WM_QUIT, 0, 0);
    if (tv::WaitWithMessageLoop(handle, kThreadStopWait, true) == WAIT_OBJECT_0) {
        Log("[%u] Thread successfully stopped.", id);
        return;
    }
    Log("[%u] Problem while killing thread.", id);
    RemoveThread(thread);
}

void CSocketServer::Stop()
{
    if (!m_bRunning)
        return;
    KillTimer(kStatisticsTimerId);
    m_bRunning = 0;
    for (;;) {
        m_lock.Lock();
        const bool empty = m_threads.IsEmpty();
        m_lock.Unlock();
        if (empty)
            break;
        StopThread();
    }
    Log("Το OrderDialer σταμάτησε.");
    DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Notification window

LRESULT CSocketServer::OnThreadStarted(WPARAM wParam, LPARAM)
{
    auto* thread = reinterpret_cast<CSocketConnectThread*>(wParam);
    ++m_nCurrentConnections;
    ++m_nTotalConnections;
    thread->m_bCounted = true;
    CString address;
    UINT port = 0;
    if (thread->m_socket.GetPeerName(address, port))
        thread->m_strServerAddress = address;
    return 0;
}

LRESULT CSocketServer::OnThreadEnded(WPARAM wParam, LPARAM)
{
    auto* thread = reinterpret_cast<CSocketConnectThread*>(wParam);
    if (thread->m_bCounted && m_nCurrentConnections > 0)
        --m_nCurrentConnections;
    Log("[%u] Αποσυνδεθήκατε από την IP %s.", thread->m_nThreadID, thread->m_strServerAddress);
    if (thread->m_bUnattended && m_pSink)
        m_pSink->OnServerFinished();
    if (!thread->m_exchange.m_bGreeted)
        CProtocolHandler::WriteErrorFile(kServerNotRunning);
    return 0;
}

LRESULT CSocketServer::OnBytes(WPARAM wParam, LPARAM lParam)
{
    const auto count = static_cast<DWORD>(lParam);
    m_bytesPosted[wParam == kBytesSent ? kBytesSent : kBytesReceived] = false;
    if (wParam == kBytesSent)
        m_nBytesSent += count;
    else
        m_nBytesReceived += count;
    return 0;
}

void CSocketServer::OnTimer(UINT_PTR id)
{
    if (id == kStatisticsTimerId && m_pSink) {
        m_pSink->OnServerStatistic(kStatTotalConnections, m_nTotalConnections);
        m_pSink->OnServerStatistic(kStatCurrentConnections, m_nCurrentConnections);
        m_pSink->OnServerBytesSent(m_nBytesSent);
        m_pSink->OnServerBytesReceived(m_nBytesReceived);
    }
    CWnd::OnTimer(id);
}
