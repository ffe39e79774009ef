// Resource ids of the pharmacy back office (shared by its resource script and its code).
#pragma once

#define IDR_PHARMACY_MAIN 200
#define IDR_PHARMACY_PRODUCTS 201

// The list's record commands (the library's ids, checked in ProductsView.cpp).
#define ID_PHARMACY_RECORD_NEW 60672
#define ID_PHARMACY_RECORD_OPEN 60673
#define ID_PHARMACY_RECORD_REFRESH 60675
#define ID_PHARMACY_RECORD_DELETE 60679
#define ID_PHARMACY_RECORD_PRINT 60684

// Commands of the menus; the subsystem rows of the root database name the products list's.
// The last menu is the help menu: the frame numbers it and puts the window menu before it.
#define ID_PHARMACY_PRODUCTS 33920
#define ID_PHARMACY_EXIT 57665
#define ID_PHARMACY_ABOUT 57664
#define ID_PHARMACY_EXPORT 33930
#define ID_PHARMACY_PRODUCT_CARD 33931
#define ID_PHARMACY_BACKUP 33932
#define ID_PHARMACY_RESTORE 33933

#define IDS_PHARMACY_TITLE 300
#define IDS_PHARMACY_PRODUCTS 301
#define IDS_PHARMACY_ABOUT 302
#define IDS_PHARMACY_EXPORTED 303
#define IDS_PHARMACY_NOT_EXPORTED 304
#define IDS_PHARMACY_CATEGORIES 305
#define IDS_PHARMACY_BAD_PRICE 306
#define IDS_PHARMACY_BAD_CATEGORY 307
#define IDS_PHARMACY_CHANGED_MEANWHILE 308

// The product's record dialog (the changed fields' ids are consecutive, name to price).
#define IDD_PHARMACY_PRODUCT 210
#define IDC_PRODUCT_CODE 1101
#define IDC_PRODUCT_NAME 1102
#define IDC_PRODUCT_CATEGORY 1103
#define IDC_PRODUCT_PRICE 1104
#define IDC_PRODUCT_CATEGORY_NAME 1105
