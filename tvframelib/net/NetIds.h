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
