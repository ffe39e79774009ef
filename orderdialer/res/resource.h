// Resource ids of OrderDialer's resource script (OrderDialer.rc); the program's other numbers
// are in orderdialer/OrderDialerIds.h, which includes this file.
#pragma once

#define IDD_ABOUTBOX                    100
#define IDS_ABOUTBOX                    101
#define IDP_SOCKETS_INIT_FAILED         103
#define IDR_MAINFRAME                   128
