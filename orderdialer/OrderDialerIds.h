// The order client's numbers in one place: the connection engine's window messages, timers
// and limits, and the program's resource and command ids.
#pragma once

#include "orderdialer/res/resource.h"
#include "platform/mfc/Messages.h"
#include "tvframelib/net/NetIds.h"

// ---- connection engine (CSocketServer's notification window) ----------------------------------
// The numbers of the library's thread-per-connection servers (tvframelib/net/NetIds.h).
// From the connection thread after a successful connect (SendMessage); wParam the thread.
constexpr UINT WM_SOCKET_THREAD_STARTED = WM_TVSERVER_THREADSTART;   // WM_USER + 1225
// From the connection thread when it ends (SendMessage); wParam the thread.
constexpr UINT WM_SOCKET_THREAD_ENDED = WM_TVSERVER_THREADCLOSE;     // WM_USER + 1226
// From the connection thread per send or receive (PostMessage); wParam 0 sent, 1 received;
// lParam the byte count.
constexpr UINT WM_SOCKET_BYTES = WM_TVSERVER_THREADBYTES;            // WM_USER + 1227

constexpr WPARAM kBytesSent = TVSERVER_BYTES_SENT;
constexpr WPARAM kBytesReceived = TVSERVER_BYTES_RECEIVED;

constexpr UINT_PTR kStatisticsTimerId = TVSERVER_STATISTICS_TIMER;
constexpr int kDefaultStatisticsInterval = TVSERVER_STATISTICS_INTERVAL; // ms
constexpr int kStatisticsModeTimer = 2;           // statistics mode that starts the timer
constexpr DWORD kThreadStopWait = TVSERVER_THREAD_STOP_WAIT;            // ms, per thread at Stop
constexpr int kDefaultServerPort = 9802;
constexpr int kDefaultIdleTimeoutMinutes = 5;
constexpr int kReceiveChunk = TVSERVER_RECEIVE_SIZE; // bytes per receive
// A received line longer than this (no CR LF within it) ends the exchange: no peer of the
// order line sends one, and the buffer must not grow without bound.
constexpr int kMaxReceivedLine = 1 << 20;

// Statistic indexes of CSocketServerEventSink::OnServerStatistic.
constexpr int kStatTotalConnections = 0;
constexpr int kStatCurrentConnections = 1;

// Resource ids (IDD_ABOUTBOX, IDS_ABOUTBOX, IDP_SOCKETS_INIT_FAILED, IDR_MAINFRAME) are in
// res/resource.h, shared with the resource script.

// ---- commands of the application object (from the notification-area icon's menu) ------------
constexpr UINT ID_APP_RESTORE = 32771;
constexpr UINT ID_EXCHANGE_START = 32772;
constexpr UINT ID_EXCHANGE_STOP = 32773;
constexpr UINT ID_APP_CLOSE = 32774;
constexpr UINT ID_APP_ABOUT = 57664;
