// Window messages and limits of the networking subsystem.
#pragma once

#include "platform/mfc/Messages.h"

// CTVSocket to its owner window.
constexpr UINT WM_TVSOCKET_RECEIVED = WM_USER + 1;      // 1025: wParam the line or message, lParam the id
constexpr UINT WM_TVSOCKET_CLOSED = WM_USER + 2;        // 1026: close message when m_bCloseMessage is set
constexpr UINT WM_TVSOCKET_CLOSED_ID = WM_USER + 3;     // 1027: close message with lParam the id
constexpr UINT WM_TVSOCKET_ACCEPT = WM_USER + 4;        // 1028: a connection waits to be accepted

constexpr int TVSOCKET_RECEIVE_SIZE = 4096;             // bytes read per receive notification
constexpr DWORD TVSOCKET_MAX_MESSAGE = 99999;           // longest length-prefixed message

// Notification window of a thread-per-connection server (CTVServerWindow and its kin).
constexpr UINT WM_TVSERVER_NEWTHREAD = WM_USER + 200;     // 1224: start a worker thread without a socket
constexpr UINT WM_TVSERVER_THREADSTART = WM_USER + 201;   // 1225: wParam the thread that started (sent)
constexpr UINT WM_TVSERVER_THREADCLOSE = WM_USER + 202;   // 1226: wParam the thread that ends (sent)
constexpr UINT WM_TVSERVER_THREADBYTES = WM_USER + 203;   // 1227: wParam 0 sent / 1 received, lParam bytes (posted)

constexpr WPARAM TVSERVER_BYTES_SENT = 0;
constexpr WPARAM TVSERVER_BYTES_RECEIVED = 1;

constexpr UINT_PTR TVSERVER_STATISTICS_TIMER = 1;         // default id of the statistics timer
constexpr int TVSERVER_STATISTICS_INTERVAL = 5000;        // default statistics interval, ms
constexpr UINT TVSERVER_IDLE_CHECK_INTERVAL = 1000;       // idle check of a worker thread, ms
constexpr DWORD TVSERVER_THREAD_STOP_WAIT = 5000;         // longest wait for one thread at a stop, ms
constexpr int TVSERVER_RECEIVE_SIZE = 4096;               // bytes read per receive notification
constexpr int TVSERVER_MAX_COMMAND = 1 << 20;             // longest unfinished command kept, bytes

// Command server defaults.
constexpr int TVSERVER_DEFAULT_IDLE_MINUTES = 5;
constexpr int TVSERVER_DEFAULT_CONNECTION_TIMEOUT = 90;
constexpr int TVSERVER_DEFAULT_COMMAND_TIMEOUT = 3600;

// CChatControler and its sockets.
constexpr UINT CHAT_FIRST_LAST_PORT = 701;              // m_nLastPort of a new controller
constexpr UINT CHAT_LOWEST_PORT = 700;                  // proposed ports below this are moved up
constexpr UINT CHAT_HIGHEST_PORT = 65535;               // the port search never goes past this
constexpr int CHAT_PORT_SEARCH_LIMIT = 1000;            // sub-server attempts of one port search
constexpr int CHAT_LISTEN_BACKLOG = 5;
constexpr int CHAT_CONNECT_ATTEMPTS = 4;                // the first and three more
constexpr int CHAT_ARCHIVE_BUFFER = 4096;               // bytes of each archive's buffer
constexpr int CHAT_CLIENT_DRAIN_BLOCK = 1024;           // discard blocks of a client's shut-down
constexpr int CHAT_SERVER_DRAIN_BLOCK = 16384;          // discard blocks of a server's shut-down
constexpr DWORD CHAT_BLOCKING_TIMEOUT_MS = 30000;       // longest wait for the rest of a message
constexpr int CHAT_WSAENETRESET = 10052;

// CSockDlg's notices from its controller.
constexpr UINT WM_SOCKDLG_MESSAGE = WM_APP + 0x40;      // 32832: wParam the connection, lParam the text's position
constexpr UINT WM_SOCKDLG_CONNECTION = WM_APP + 0x41;   // 32833: wParam the connection, lParam its position
