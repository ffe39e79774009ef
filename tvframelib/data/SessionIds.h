// Message numbers, resource ids and fixed texts of the session.
#pragma once

#include "platform/mfc/Messages.h"

// Sent to the main window: open again the menu path to the command in wParam (lParam 0).
constexpr UINT WM_REOPENMENU = 0x804A;

// Show kinds of CTVSession::ChangeModlessDialog.
constexpr UINT TV_SESSION_SHOW_RESTORED = 1;
constexpr UINT TV_SESSION_SHOW_MINIMIZED = 6;

// Login dialog templates: for an 800-pixel-wide screen, and for any other.
constexpr UINT IDD_TV_LOGIN_800 = 11678;
constexpr UINT IDD_TV_LOGIN = 146;
// Accelerator table of the company selection.
constexpr UINT IDR_TV_ETAIREIES_ACCEL = 5013;

// Size of the subsystem-menu table and depth of the menu search.
constexpr int TV_SESSION_MENU_RECORDS = 256;
constexpr int TV_SESSION_MENU_LEVELS = 30;

// The start-up file and its keys.
#define TV_STARTUP_FILE "Tarvo.ini"
#define TV_BUILTIN_ACCOUNT "TARVO"

// Texts of the start-up.
#define TV_STARTUP_NO_FILE "ΔΕΝ βρέθηκε το αρχείο εκκίνησης (tarvo.ini)"
#define TV_STARTUP_UPGRADE "Παρακαλώ περιμένετε...\nΓίνεται αναβάθμιση της εφαρμoγής με επανεκκίνηση."
#define TV_STARTUP_MDAC_FOLDER "Install"
#define TV_STARTUP_MDAC_PARAMS "/Q:A /C:\"dasetup /Q\""
#define TV_STARTUP_PROGRESS_TITLE "%s - Αρχικοποίηση"
#define TV_STARTUP_WAIT "Παρακαλώ περιμένετε... \n"
#define TV_STARTUP_STEP_SERVER "Σύνδεση με τον SERVER."
#define TV_STARTUP_STEP_MESSAGES "Φορτώνονται τα μηνύματα."
#define TV_STARTUP_STEP_PARAMS "Φορτώνονται οι παράμετροι."
#define TV_STARTUP_STEP_MENUS "Φορτώνονται τα στοιχεία των υποσυστημάτων."
#define TV_STARTUP_STEP_BACKUP "Φορτώνονται τα Paths για το BACKUP."
#define TV_STARTUP_STEP_PRINTERS "Αρχικοποίηση εκτυπωτών."
