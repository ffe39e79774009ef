// The order client's connection engine: one exchange with the supplier's server on a thread
// of its own, its notification window on the main thread, its statistics and its stop.
//
// CSocketServer (this file) lives on the main thread. It is a server window of the library's
// thread-per-connection design (CTVServerWindow: the hidden notification window, the thread
// list under one critical section, the byte totals, the statistics timer, the stop of each
// thread) that connects instead of accepting. It holds the settings every new connection
// thread receives and the connection counters; the connection thread reports to its window:
//   WM_SOCKET_THREAD_STARTED (1225, sent)  the connect succeeded: one more current and total
//                                          connection; the thread takes its peer's address;
//   WM_SOCKET_THREAD_ENDED (1226, sent)    the thread ends: one current connection less (if it
//                                          was counted), the disconnection traced, an
//                                          unattended run finished, and when "220" never came
//                                          the "000" line written to the error file;
//   WM_SOCKET_BYTES (1227, posted)         bytes sent (wParam 0) or received (1) added up
//                                          (counts that come while one is on its way, or within
//                                          100 ms of the last one, travel together in the next;
//                                          the thread's idle timer hands over the rest within a
//                                          second, its end all of it);
//   WM_TIMER 1                             the statistics handed to the sink.
// CSocketConnectThread (SocketConnectThread.h) runs one exchange; CControlSocket
// (ControlSocket.h) cuts the received bytes into lines for the protocol handler.
//
// Invariants:
//  1. The counters and the window are touched only on the main thread; the thread list only
//     under the server's critical section (appended by Start, removed by the ending thread or
//     by a failed Stop). A thread reaches this object only through the server window's link,
//     so a thread that outlives its stop wait never calls a server that is gone.
//  2. After a successful Start the engine is running (IsActive) until Stop, whether or not
//     the statistics timer runs; Start refuses a second exchange meanwhile.
//  3. Stop ends every thread: WM_QUIT to each, then a wait of up to 5000 ms that handles the
//     main thread's messages (so the ending thread's message 1226 is served). A thread that
//     does not end in time is dropped from the list.
//  4. Calls of the sink may come from the connection thread (trace lines, history records)
//     and from the main thread (everything else); the sink must accept both.
//
// States: stopped (no window, no thread) -> Start -> running (window; one thread from the
// connect to the end of the exchange) -> Stop -> stopped.
#pragma once

#include "orderdialer/OrderDialerIds.h"
#include "orderdialer/ProtocolHandler.h"

#include "tvframelib/net/TVServerWindow.h"

#include <atomic>
#include <functional>

class CSocketConnectThread;

// What the main dialog learns from the engine. Every operation is empty here.
class CSocketServerEventSink {
public:
    virtual ~CSocketServerEventSink() = default;
    // One trace line (already formatted; show it as text, never as a format).
    virtual void OnServerLog(const CString& text) { (void)text; }
    // Running totals of bytes sent and received.
    virtual void OnServerBytesSent(DWORD total) { (void)total; }
    virtual void OnServerBytesReceived(DWORD total) { (void)total; }
    // index kStatTotalConnections or kStatCurrentConnections, and its value.
    virtual void OnServerStatistic(int index, DWORD value) { (void)index; (void)value; }
    // Declared for the main dialog; the engine never calls it.
    virtual void OnServerReceivedLine(const CString& text) { (void)text; }
    // One history record (date yyyymmdd, entry number, text), on the connection thread.
    virtual void OnServerHistoryRecord(const CString& date, const CString& entryNumber, const CString& text)
    {
        (void)date; (void)entryNumber; (void)text;
    }
    // The connection of an unattended run has ended (main thread, inside message 1226).
    virtual void OnServerFinished() {}
};

class CSocketServer : public CTVServerWindow {
public:
    // The modal availability dialog for a received availability file: 1 when the user
    // confirmed it, any other value when not. Runs on the main thread.
    using AvailabilityDialog = std::function<int(const CString& path)>;

    CSocketServer();
    ~CSocketServer() override; // Stop()

    // ---- settings of the next exchange (main thread) ----------------------------------------
    void SetPort(int port);
    void SetTimeout(int minutes);
    void SetUserPassword(const CString& userName, const CString& password);
    void SetPaths(const CString& orderFile, const CString& answerFile, const CString& siteUrl);
    void SetUnattended(int unattended);
    void SetMode(int mode);
    void SetSubCommand(int subCommand, const CString& fileArgument);
    // "ENERG_BTN1", "ENERG_BTN2", "ENERG_BTN3".
    void SetFileFlags(int parapharmChanges, int parapharmWhole, int pharmChanges);
    // Also resets the initial state to -1.
    void SetChoice(int choice);
    void SetServerAddress(const CString& address);
    void SetStatisticsMode(int mode);
    void SetEventSink(CSocketServerEventSink* sink);
    // SetStatisticsInterval (CTVServerWindow): while running, timer 1 restarts with the new
    // interval (not at all when it is 0).
    // The calling application's entry number written into history records.
    void SetEntryNumber(const CString& entryNumber);
    // The key that update packages are checked against ("UPDATEPUBKEY").
    void SetUpdatePublicKey(const CString& publicKey);
    // The availability dialog; without one an availability list counts as not confirmed.
    void SetAvailabilityDialog(AvailabilityDialog dialog);

    // IsActive (CTVServerWindow): the running flag.
    // Starts one exchange. FALSE when the engine is running already, the window cannot be
    // made or the thread cannot be started (both traced).
    BOOL Start();
    // Ends the exchange and destroys the window; nothing when the engine is not running.
    void Stop();

    // Formats a trace line printf-style and hands it to the sink (when one is set). Any thread.
    template <typename... Args>
    void Log(const char* format, const Args&... args)
    {
        LogText(CString(tv::Format(QString::fromUtf8(format), args...)));
    }
    void LogText(const CString& text);
    // Hands one history record to the sink. Any thread.
    void AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text);
    // Runs the availability dialog on the main thread and waits for its answer.
    int ShowAvailabilityDialog(const CString& path);

    // Connection counters, read on the main thread (the byte totals are GetSentBytes and
    // GetReceivedBytes, the listed threads GetThreadCount).
    DWORD CurrentConnections() const { return m_nCurrentConnections; }
    DWORD TotalConnections() const { return m_nTotalConnections; }

    // The text of the error file when the server never greeted.
    static const CString kServerNotRunning;

protected:
    LRESULT OnThreadStarted(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadEnded(WPARAM wParam, LPARAM lParam);
    LRESULT OnBytes(WPARAM wParam, LPARAM lParam);
    // Timer 1: total and current connections, bytes sent and received, to the sink.
    void OnStatistics() override;
    void OnShuttingDownThread(DWORD threadId) override;
    void OnThreadShutDown(DWORD threadId, BOOL ended) override;
    DECLARE_MESSAGE_MAP()

private:
    friend class CSocketConnectThread;
    // Fills a new thread with the settings of the next exchange.
    void FillThread(CSocketConnectThread& thread);

    CExchangeSettings m_exchange;   // mode, choice, paths, credentials, flags of the next exchange
    CString m_strServerAddress;
    int m_nPort = kDefaultServerPort;
    int m_nTimeout = kDefaultIdleTimeoutMinutes;
    int m_bUnattended = 0;
    int m_nStatisticsMode = 0;

    // Per direction (kBytesSent, kBytesReceived): a message 1227 is on its way. The connection
    // thread adds up its counts meanwhile and posts the sum once this is clear again.
    std::atomic<bool> m_bytesPosted[2] = {false, false};
    DWORD m_nCurrentConnections = 0;
    DWORD m_nTotalConnections = 0;

    CSocketServerEventSink* m_pSink = nullptr;
    AvailabilityDialog m_availabilityDialog;
};
