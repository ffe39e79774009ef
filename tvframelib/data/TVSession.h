// CTVSession: the process-wide state of an application built on the library.
//
// Invariants:
//  1. All state lives in static members, so every part of the library reaches it without an
//     object; an object of the class carries no data of its own.
//  2. Before any start-up step the members hold the start values given beside them (title
//     "TARVO", language 1253, time-outs 90 and 1800 seconds, amounts/quantities/prices 14 wide
//     with 2/3/5 decimals, VAT and discount rates 6 wide with 2 decimals, exchange rates with 5).
//  3. The members are not guarded: they are written on the user-interface thread during
//     start-up; worker threads only read them.
//  4. The window registry's four arrays m_arrDlg, m_arrID, m_arrMenuID (parallel, in order of
//     registration) and m_arrZOrder (the same unique ids, front-most first) always hold the
//     same set of windows; unique ids start at 1 and are never reused during the process.
//  5. m_saPrtSetup is ordered by ComparePrtSetup (the printer definitions' loader sorts it).
//
// Files: TVSession.cpp (state), SessionRegistry.cpp (window registry and disabled commands),
// SessionMenus.cpp (subsystem menus, menu lookups, last command), SessionCatalog.cpp (the
// subsystem catalogue), SessionLookups.cpp (prefixes, parameter names, pictures, status texts),
// SessionStartup.cpp (Login, LoadMainParams, LoadEtaireia and the main connection),
// SessionMessages.cpp (catalogue and field types), SessionServices.cpp (the services start-up
// takes from other subsystems, SessionServices.h; the window interfaces are in SessionWindows.h).
//
// The output dispatcher m_TextPrnManager is declared here and defined by the printing
// subsystem, which owns its type.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/kits/SortedArray.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"
#include "tvframelib/core/SessionFormats.h"
#include "tvframelib/data/GenMsg.h"
#include "tvframelib/data/SessionRecords.h"

class CMenu;
class CWnd;
class CTextPrnManager;
class IStatusInfoAdapter;

// One subsystem menu (a row of the subsystem menus).
struct MENU_STRUCT {
    int nAppType = 0;                    // APP_TYPE
    int nKppYposys = 0;                  // KPP_YPOSYS, the subsystem code
    CString strPerYposys;                // PER_YPOSYS
    CString strSeparatorGrp;             // SEPARATOR_GRP
    int nResourceID = 0;                 // RESOURCE_ID
    BOOL bActive = FALSE;                // FL_ACTIVE
    CString strKppBasArx = CString("   ");  // KPP_BAS_ARX, three blanks
    CString strDefCodeApo = CString("   "); // DEF_CODE_APO, three blanks
    CString strDefCodeEta = CString("    "); // DEF_CODE_ETA, four blanks
    CStringList lstMenuID{10};           // MENU_ID: the command ids as texts
    CStringList lstDefCode{10};          // DEF_CODE, parallel to lstMenuID

    MENU_STRUCT() = default;
    MENU_STRUCT(const MENU_STRUCT& other) { *this = other; }
    // Copies the scalar and text fields and rebuilds both lists in the source's order.
    MENU_STRUCT& operator=(const MENU_STRUCT& other);
    // The initial values again, both lists emptied.
    void Init();
};

// The description of one subsystem in the subsystem catalogue.
struct SUBSYSTEM_REC {
    UINT nResourceID = 0;
    CString strTitle;   // Greek title
    CString strPicture; // picture file name such as "PE.jpg"
    int nActiveProg = 0;
    int nExtra = 0;     // for the applications
    CString strPrefix;  // table-name prefix such as "PE_"
};

// Receives the status texts that no status bar shows. The first adapter object created is
// registered until it is destroyed; one created while another is registered receives nothing
// unless it calls RegisterAdapter after the other is gone. Copies do not register.
class IStatusInfoAdapter {
public:
    IStatusInfoAdapter() { RegisterAdapter(); }
    IStatusInfoAdapter(const IStatusInfoAdapter&) {}
    IStatusInfoAdapter& operator=(const IStatusInfoAdapter&) { return *this; }
    virtual ~IStatusInfoAdapter() { UnregisterAdapter(); }

    virtual void ShowStatusInfoText(CString text) = 0;
    // Registers this adapter when none is registered; otherwise nothing.
    void RegisterAdapter();
    // Unregisters this adapter when it is the registered one; otherwise nothing.
    void UnregisterAdapter();
};

class CTVSession : public CSessionFormats {
public:
    // How the message catalogue loads its tables.
    enum eMemoryModel {
        MemoryModelLoadAll = 0, // every message, table and field at start-up
        MemoryModelOnDemand = 1 // one table when it is first used
    };

    // Sets m_pTVMainWnd to NULL and drops the session's reference to the main connection.
    CTVSession();
    // Empties the printer definitions, the menu, window-registry and data-type arrays, sets
    // m_pTVMainWnd to NULL and drops the main connection.
    virtual ~CTVSession();
    // An object carries nothing: copying copies nothing.
    CTVSession(const CTVSession&) : CTVSession() {}
    CTVSession& operator=(const CTVSession&) { return *this; }

    // Login identity
    static CString m_strUserName;
    static CString m_strUserGroup;
    static CString m_strUsrEponymia;
    static int m_nLangID;            // 1253
    static CString m_strRemote;      // "0"
    static SYSTEMTIME m_stLoginTime; // all zero
    static int m_nOSBrvPID;
    static CString m_strOSUserName;
    static CString m_strOSUserPassword;
    static CString m_strOSComputerName;
    static CString m_strOSComputerIP;
    static CString m_strOSComputerMAC;

    // Connections and database
    static CString m_strRootConnection; // holds the built-in account's password: never shown
    static CString m_strConnection;
    static _ConnectionPtr m_ptrConnection; // the main connection
    static int m_nConnectionTimeOut; // seconds, 90
    static int m_nCommandTimeOut;    // seconds, 1800
    // m_nOleDBProvider, the database kind, is in CSessionFormats.
    static eMemoryModel m_eMemoryModel;
    static CString m_strPID;
    static CString m_strServer;

    // Company
    static ETAIREIAREC m_recEtaireia;
    static CString m_strDefCodeEtairias;
    static CString m_strDefCodeApo;

    // Application
    static CString m_strAppPath; // executable's folder, no trailing backslash
    static CString m_strLogo;    // "TARVO"
    static CString m_strVer;     // "2.9.20"
    static int m_nAppType;
    static int m_nActiveProg;
    static CWnd* m_pTVMainWnd;
    static BOOL m_bDisableEscKey;
    static BOOL m_bCursorIns; // 1
    static int m_nPopupMenuID;

    // Display pictures (the widths and decimals of the numeric picture codes are in
    // CSessionFormats)
    static CString m_strPicPrnAxia;
    static CString m_strPicPrnPosot;
    static CString m_strPicPrnAxiaMon;
    static CString m_strPicPosFPA;
    static CString m_strPicPosEkp;
    static CString m_strPicPel; // customer codes
    static CString m_strPicPro; // supplier codes
    static CString m_strLogPic;

    // Field types, printer definitions, output dispatcher and backup paths
    static CStringArray m_strDataTypes; // "type - comment", one per field type
    static CSortedArray<PRTSETUP_REC, const PRTSETUP_REC&> m_saPrtSetup;
    static CTextPrnManager m_TextPrnManager; // defined by the printing subsystem
    static CString m_strBkpBkpPath;
    static CString m_strBkpDataPath;

    // Menus and window registry
    static CArray<MENU_STRUCT, const MENU_STRUCT&> m_arrSSMenu;
    static CArray<MENU_STRUCT, const MENU_STRUCT&> m_arrEteSSMenu;
    static UINT m_nLastCommandID;
    static BOOL m_bReOpen;
    static UINT m_nDisabledID;
    static CArray<CWnd*, CWnd*> m_arrDlg;  // registered modeless dialogs and MDI children
    static CArray<UINT, UINT> m_arrID;     // unique id of each, parallel to m_arrDlg
    static CArray<UINT, UINT> m_arrMenuID; // menu command id of each, parallel to m_arrDlg
    static CArray<UINT, UINT> m_arrZOrder; // unique ids, front-most first
    static UINT m_nIDCounter;

    // The message catalogue and data dictionary
    static CGenMsg m_GenMsgs;

    // Printer codes compared without regard to case: -1, 0 or 1.
    static int ComparePrtSetup(const PRTSETUP_REC& a, const PRTSETUP_REC& b);

    // ---- start-up (SessionStartup.cpp) ----
    // Reads "Tarvo.ini" from the current folder (writing back missing defaults), opens a test
    // connection to the root database and runs the login dialog. TRUE when the user logged in;
    // FALSE when the file cannot be read, the connection fails (error box), ADO is too old
    // (installer started) or the dialog is cancelled: then only m_nOSBrvPID and
    // m_eMemoryModel may have changed.
    static BOOL Login(int clientPID, CString appFolder);
    // Loads catalogue, dictionary and field types and, unless `light`, the subsystem menus,
    // backup paths and printer definitions from the root database. Always TRUE: a step that
    // cannot read its data leaves its part empty (errors are reported by the data classes).
    static BOOL LoadMainParams(int light);
    // A new, closed main connection object with the session's time-outs. FALSE when it cannot
    // be created.
    static BOOL InitDBConnections();
    // (Re)opens the main connection with m_strConnection. FALSE after an error box when it
    // cannot be opened (also when InitDBConnections never ran).
    static BOOL OpenMainConnection();
    // Closes the main connection when it is open.
    static void CloseMainConnection();
    // Runs the company selection, opens its database, records the login and loads the custom
    // messages and pictures. FALSE when cancelled (the main connection is closed) or the
    // database does not open (the connection string and company record stay changed).
    static BOOL LoadEtaireia(int unused);
    // Server process id and server/database of `connection` (both empty when unknown); returns
    // the process id.
    static CString GetConnectionInfo(_ConnectionPtr connection, CString& pid, CString& server);
    // Starts "mdac_typ.exe" from `folder`; TRUE when started.
    static BOOL RunMDACTyp(CString folder, CString params);
    // TRUE: the connection dialog is part of the library.
    static BOOL IsDataLinksRegistered();
    static void PrepareMsgsTable(_ConnectionPtr connection);
    static void LoadGenMsgs(_ConnectionPtr connection);
    static void LoadCustomMsgs(_ConnectionPtr connection);
    // Loads the table and field dictionary and appends one "type - comment" text per field type
    // of zFLDTYPE to m_strDataTypes (not emptied first).
    static void PrepareParamsTable(_ConnectionPtr connection);

    // ---- subsystem menus and catalogue (SessionMenus.cpp, SessionCatalog.cpp) ----
    // Rebuilds m_arrSSMenu (256 records, more when the result has more groups) from
    // TV_GetSubsys on a root connection; FALSE (after the data classes' report) when the
    // procedure does not open.
    static BOOL LoadSubSystemsMenues();
    // The definition code of `menuID` (or of the subsystem of m_nDisabledID when
    // `byDisabledID`), with the other non-blank codes of its subsystem, comma-separated, in
    // `otherCodes`. Empty texts when no subsystem matches.
    static CString GetMnuDefCode(CString menuID, CString& otherCodes, int byDisabledID);
    // The menu id of `defCode` in the subsystem of basic-file code `basArx`, its resource id in
    // `resourceID`. Empty texts when no subsystem matches.
    static CString GetMnuIDFromDefCode(CString defCode, CString basArx, CString& resourceID);
    // For program 9: 1 to 4 by the warehouse menu id of `defCode`; 0 otherwise.
    static UINT GetArxFromCode(UINT program, CString defCode);
    // The default warehouse code of the subsystem of `resourceID`; empty when none.
    static CString GetDefaultCodeApo(unsigned long resourceID);
    // The catalogue record of the subsystem opened by `commandID`; the empty record when the id
    // is not catalogued.
    static SUBSYSTEM_REC GetSubSystemInfoFromCmdID(unsigned long commandID);
    static SUBSYSTEM_REC SetSubSystemRec(UINT resourceID, CString title, CString picture, int program, CString prefix);
    // Finds `commandID` in `menu` (searched depth first) and sends the keystrokes that open the
    // menu bar with the path to it highlighted. FALSE when not found (or for a null menu).
    static BOOL SearchMenuForID(CMenu* menu, UINT commandID, int firstCall);
    static UINT SetLastCommandID(UINT commandID);
    static UINT GetLastCommandID();
    // Sends WM_REOPENMENU with the last command to the main window (nothing without either).
    static void ReOpenMenu();
    static void SetReopen(int flag);

    // ---- window registry and disabled commands (SessionRegistry.cpp) ----
    // `dialog` must implement ISessionDialog (SessionWindows.h); other windows are ignored.
    static void AddModlessDialog(CWnd* dialog);
    // `form` must implement ISessionForm; other windows are ignored.
    static void AddMdiChildDlg(CWnd* form);
    // Show kind 1 (restored/activated) or 6 (minimised); an unknown id or kind does nothing.
    static void ChangeModlessDialog(UINT uid, UINT showKind);
    // Unregisters, destroys the window and deletes the dialog; nothing when it is not a
    // registered ISessionDialog (a form passed here is left alone).
    static void DestroyModlessDialog(CWnd* dialog);
    // Unregisters every entry of the form; the form object is not deleted.
    static void RemoveMdiChildDlg(CWnd* form);
    // NULL when not registered.
    static CWnd* GetDlgFromUID(UINT uid);
    // The first enabled and visible window of the menu id; NULL when none.
    static CWnd* GetDlgFromMID(UINT menuID);
    // The first enabled, visible dialog after the front-most entry of the z-order; NULL when none.
    static CWnd* GetFirstZDlg();
    static void SetDisabledCommandID(UINT commandID, int disable);
    static void ResetDisabledCommands();
    static BOOL IsCommandDisabled(UINT commandID);

    // ---- lookups, pictures and status texts (SessionLookups.cpp) ----
    // The table-name prefix of m_nActiveProg; empty for programs without one.
    static CString GetProthema();
    // The table name with the active program's prefix (see the .cpp); `unused` has no effect.
    static CString GetTableName(CString table, CString unused = CString());
    // The company-parameter name for the active program; empty where it has none.
    static CString GetStoEta(CString name);
    // Loads the company's pictures and decimals from its parameters and currency.
    static void LoadPics(_ConnectionPtr connection);
    static IStatusInfoAdapter* GetStatusInfoAdapter();
    static void SetStatusInfoAdapter(IStatusInfoAdapter* adapter);
    // Passes `text` to the registered adapter; nothing without one.
    static void ShowStatusInfoText(CString text);

private:
    static CList<UINT, UINT> m_lstuiDisabledID;
    static IStatusInfoAdapter* m_pStatusInfoAdapter;
};
