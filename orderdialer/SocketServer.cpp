// The engine's main-thread side: settings, Start, Stop, the notification window's messages.
#include "orderdialer/SocketServer.h"

#include "orderdialer/SocketConnectThread.h"

#include "platform/mfc/WinThread.h"

// Runs the main thread's half of one exchange. The setters store values here, Start copies them
// into a thread created suspended and then resumes it, and a change to the stored exchange
// settings during a run reaches only the next thread. From then on the thread speaks through
// window messages, which the handlers turn into counters, trace lines and calls of the sink. Stop,
// also called by the destructor, ends the thread while the window still exists and destroys the
// window last.
const CString CSocketServer::kServerNotRunning =
    CString("000 Η εφαρμογή OrderGate ΔΕΝ εκτελείται στη Φαρμακαποθήκη!\n");

namespace {
// The server address until the main dialog sets one: the supplier's server on its LAN.
const char* const kDefaultServerAddress = "192.168.1.10";
// A copy that shares no text data with the original. Sharing would be safe (Qt counts its
// references atomically), but Qt's library is not built for the thread checker, which then takes
// the main thread's release of a text that the ended thread held as a race; own copies keep
// its runs of the engine clean.
CString OwnCopy(const CString& text)
{
    // Building from a character pointer and a length allocates new text; copying the QString
    // itself would only add a reference to the shared data.
    return CString(QString(text.qt().constData(), text.qt().size()));
}

CExchangeSettings OwnCopy(const CExchangeSettings& settings)
{
    // This copy takes the numbers and flags but still shares every text, so the loop below
    // replaces each one. A CString field added to CExchangeSettings must be added to that list
    // too, or it stays shared with the thread.
    CExchangeSettings copy = settings;
    for (CString* text : {&copy.m_strFileArgument, &copy.m_strUserName, &copy.m_strPassword, &copy.m_strOrderFile,
                          &copy.m_strAnswerFile, &copy.m_strSiteUrl, &copy.m_strUpdatePublicKey, &copy.m_strEntryNumber})
        *text = OwnCopy(*text);
    return copy;
}

} // namespace

BEGIN_MESSAGE_MAP(CSocketServer, CTVServerWindow)
    ON_MESSAGE(WM_SOCKET_THREAD_STARTED, OnThreadStarted)
    ON_MESSAGE(WM_SOCKET_THREAD_ENDED, OnThreadEnded)
    ON_MESSAGE(WM_SOCKET_BYTES, OnBytes)
END_MESSAGE_MAP()

CSocketServer::CSocketServer() : m_strServerAddress(kDefaultServerAddress)
{
    SetTimerID(kStatisticsTimerId);
    CTVServerWindow::SetStatisticsInterval(kDefaultStatisticsInterval);
}

CSocketServer::~CSocketServer()
{
    Stop();
    // A thread dropped by Stop may still reach this object through the link: cut it while the
    // members it would use still exist, not later in the base class.
    ReleaseThreads();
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

// ---------------------------------------------------------------------------------------------
// Trace, history, dialogs

void CSocketServer::LogText(const CString& text)
{
    // The sink is called directly on the thread that logs, and without a sink the text is dropped.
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
    // The lambda may hold path by reference because this call returns only with the dialog's
    // answer, so the caller's text outlives its use.
    return static_cast<int>(tv::RunOnGuiThread([this, &path] { return static_cast<LRESULT>(m_availabilityDialog(path)); }));
}

// ---------------------------------------------------------------------------------------------
// Start and stop

void CSocketServer::FillThread(CSocketConnectThread& thread)
{
    // The link has to be in place before the thread runs, since InitInstance already reports
    // through it.
    thread.SetThreadServer(this);
    thread.SetCriticalSection(GetCriticalSection());
    // Makes GetIdleTimeout return 0, whatever number of minutes m_nTimeout holds.
    thread.m_bConnectingSide = 1;
    thread.m_strServerAddress = OwnCopy(m_strServerAddress);
    thread.m_nPort = m_nPort;
    thread.m_nTimeout = m_nTimeout;
    thread.m_bUnattended = m_bUnattended;
    thread.m_exchange = OwnCopy(m_exchange);
    // State of a single exchange starts afresh here, whatever the stored settings carry.
    // m_bGreeted must begin at 0 because OnThreadEnded writes the error file when it is still 0 at
    // the end.
    thread.m_exchange.m_nState = -1;
    thread.m_exchange.m_bAvailabilityConfirmed = 0;
    thread.m_exchange.m_bGreeted = 0;
}

BOOL CSocketServer::Start()
{
    if (m_bRunning)
        return FALSE;
    // The window comes before the thread, which sends its messages to it.
    if (!CreateNotificationWindow(u"Socket Server Notification Sink")) {
        Log("Failed to create notification window.");
        return FALSE;
    }
    // Suspended, so that InitInstance cannot connect before FillThread has set the address, port
    // and exchange settings.
    auto* thread = static_cast<CSocketConnectThread*>(
        AfxBeginThread(RUNTIME_CLASS(CSocketConnectThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread) {
        Log("Η εφαρμογή απέτυχε να συνδεθεί στην IP %s και στην Πόρτα %d.", m_strServerAddress, m_nPort);
        // Takes back the window made above, so a failed Start leaves the engine stopped and able
        // to start again.
        DestroyNotificationWindow();
        return FALSE;
    }
    // Listed before it is resumed, because ExitInstance takes the thread off the list and a quick
    // end must find it there.
    AppendThread(thread);
    FillThread(*thread);
    // Running before the thread can end, so that a quick end finds the engine in its state.
    m_bRunning = TRUE;
    // A flag left true by an earlier exchange, whose last message was never handled, would make
    // PostBytes hold back this exchange's counts until the thread ends. Both are cleared while the
    // thread is still suspended.
    m_bytesPosted[kBytesSent] = false;
    m_bytesPosted[kBytesReceived] = false;
    thread->ResumeThread();
    Log("Συνδέθηκε στην IP %s και στην Πόρτα %d.", m_strServerAddress, m_nPort);
    if (m_nStatisticsMode == kStatisticsModeTimer)
        StartStatisticsTimer();
    return TRUE;
}

void CSocketServer::OnShuttingDownThread(DWORD threadId)
{
    Log("[%u] Shutting down thread...", threadId);
}

void CSocketServer::OnThreadShutDown(DWORD threadId, BOOL ended)
{
    if (ended)
        Log("[%u] Thread successfully stopped.", threadId);
    else
        Log("[%u] Problem while killing thread.", threadId);
}

void CSocketServer::Stop()
{
    if (!m_bRunning)
        return;
    StopStatisticsTimer();
    // Cleared before the wait below, which handles messages: a sink that calls Stop from
    // OnServerFinished during that wait returns at once instead of closing the threads a second
    // time.
    m_bRunning = FALSE;
    // The window must outlive this call, since the ending thread's message 1226 is served through
    // it.
    CloseListedThreads(kThreadStopWait);
    Log("Το OrderDialer σταμάτησε.");
    DestroyNotificationWindow();
}

// ---------------------------------------------------------------------------------------------
// Notification window

LRESULT CSocketServer::OnThreadStarted(WPARAM wParam, LPARAM)
{
    // The message is sent, not posted, so the thread waits in ExitInstance's counterpart
    // InitInstance until this returns; its object exists and its fields can be written from here.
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
    // A thread whose connect failed never sent 1225 and was not counted. With the counter at 0,
    // subtracting for it would wrap the unsigned value to 4294967295.
    if (thread->m_bCounted && m_nCurrentConnections > 0)
        --m_nCurrentConnections;
    Log("[%u] Αποσυνδεθήκατε από την IP %s.", thread->m_nThreadID, thread->m_strServerAddress);
    if (thread->m_bUnattended && m_pSink)
        m_pSink->OnServerFinished();
    // Covers both a connect that failed and a connection that ended before the greeting, as the
    // flag is still 0 in either case.
    if (!thread->m_exchange.m_bGreeted)
        CProtocolHandler::WriteErrorFile(kServerNotRunning);
    return 0;
}

LRESULT CSocketServer::OnBytes(WPARAM wParam, LPARAM lParam)
{
    // Lets the thread post again in this direction. If 50 bytes are in this message and 30 and 20
    // were counted while it was queued, those two wait in m_unposted and go out together as 50.
    // Any wParam other than kBytesSent counts as received, as in CountBytes.
    m_bytesPosted[wParam == kBytesSent ? kBytesSent : kBytesReceived] = false;
    return OnThreadMessage(wParam, lParam);
}

void CSocketServer::OnStatistics()
{
    if (!m_pSink)
        return;
    // These are totals so far, not changes since the last tick, so a sink can show each value as
    // it comes.
    m_pSink->OnServerStatistic(kStatTotalConnections, m_nTotalConnections);
    m_pSink->OnServerStatistic(kStatCurrentConnections, m_nCurrentConnections);
    m_pSink->OnServerBytesSent(m_nSentBytes);
    m_pSink->OnServerBytesReceived(m_nReceivedBytes);
}
