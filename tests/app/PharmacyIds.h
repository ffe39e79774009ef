// Resource ids of the pharmacy back office (shared by its resource script and its code).
#pragma once

#define IDR_PHARMACY_MAIN 200

// Commands of the subsystem menus; the subsystem rows of the root database name them.
#define ID_PHARMACY_PRODUCTS 33920
#define ID_PHARMACY_EXIT 57665

#define IDS_PHARMACY_TITLE 300
#define IDS_PHARMACY_PRODUCTS 301
