// Resource ids of the example, shared by its resource script (Stock.rc) and its code
// (Stock.cpp). A header that a resource script includes holds only preprocessor lines and
// comments: tvrc reads every other line of it as resource statements.
#pragma once

#define IDD_STOCK 100
#define IDR_STOCK_MENU 110
#define IDC_STOCK_LIST 1000
#define IDC_STOCK_COUNT 1001

#define IDS_STOCK_COUNT 200
#define IDS_STOCK_NO_DATABASE 201
#define IDS_STOCK_BAD_NUMBER 202
#define IDS_STOCK_LOGO 203

// The list's record commands, which the items of the dialog's menu send: ID_RECORD_NEW,
// ID_RECORD_OPEN and ID_RECORD_DELETE of tvframelib/lists/ListsIds.h (a resource script cannot
// include a C++ header, so the numbers stand here; StockWindow.cpp checks that they agree).
#define IDM_STOCK_NEW 60672
#define IDM_STOCK_OPEN 60673
#define IDM_STOCK_DELETE 60679
