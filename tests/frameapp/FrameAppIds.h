// Ids of the small frame application that exercises the record dialogs in tests.
#pragma once

#define IDD_FRAMEAPP_CUSTOMER 7100
#define IDD_FRAMEAPP_PHONES 7101
#define IDD_FRAMEAPP_NOTES 7102
#define IDR_FRAMEAPP_CUSTOMER 7110

#define IDC_FA_CODE 7120
#define IDC_FA_NAME 7121
#define IDC_FA_CITY 7122
#define IDC_FA_POSITION 7123
#define IDC_FA_SUBAREA 7124
#define IDC_FA_PHONES 7125
#define IDC_FA_NOTES 7126
#define IDC_FA_LABEL_CODE 7127
#define IDC_FA_LABEL_NAME 7128
#define IDC_FA_LABEL_CITY 7129

#define ID_FA_FIRST 32900
#define ID_FA_PREV 32901
#define ID_FA_NEXT 32902
#define ID_FA_LAST 32903
#define ID_FA_SAVE 32904
#define ID_FA_SHOW_PHONES 32905
#define ID_FA_SHOW_NOTES 32906
// The main window's command that opens the customer card (the card's menu id of the rights).
#define ID_FA_OPEN_CUSTOMERS 32950
#define IDR_FRAMEAPP_MAIN 7111

// The customer form view (a form in an MDI child frame over PELATES).
#define IDD_FRAMEAPP_CUSTOMER_FORM 7103

// The customer card view (a property view with three pages).
#define IDD_FRAMEAPP_CARD_VIEW 7104
#define IDD_FRAMEAPP_PAGE_MAIN 7105
#define IDD_FRAMEAPP_PAGE_PHONE 7106
#define IDD_FRAMEAPP_PAGE_NOTE 7107
#define IDC_FA_TABHOST 7130
#define IDC_FA_PHONE 7131
#define IDC_FA_NOTE 7132
// Page ids of the card's tabs (the tab rights name them).
#define ID_FA_PAGE_MAIN 7140
#define ID_FA_PAGE_PHONE 7141
#define ID_FA_PAGE_NOTE 7142

// The customer tab card (a record dialog with a tab control of two pages).
#define IDD_FRAMEAPP_TAB_CARD 7108
#define IDC_FA_TABS 7133

// The grouped card view: a tab page holding the phone and note pages, and a list page of phones.
#define IDD_FRAMEAPP_PAGE_CONTACT 7109
#define IDD_FRAMEAPP_PAGE_PHONES 7110
#define IDC_FA_CONTACT_HOST 7134
#define IDC_FA_PHONE_GRID 34012
#define ID_FA_PAGE_CONTACT 7143
#define ID_FA_PAGE_PHONES 7144
