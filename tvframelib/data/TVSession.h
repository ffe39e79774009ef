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
//
// Members whose types belong to other subsystems (the main ADO connection, the company record,
// the message catalogue, the printer definitions and the output dispatcher) are added with
// those subsystems.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"
#include "tvframelib/data/GenMsg.h"

class CWnd;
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

class CTVSession {
public:
    // How the message catalogue loads its tables.
    enum eMemoryModel {
        MemoryModelLoadAll = 0, // every message, table and field at start-up
        MemoryModelOnDemand = 1 // one table when it is first used
    };

    // Sets m_pTVMainWnd to NULL (and drops the main connection once it exists).
    CTVSession();
    // Empties the menu, window-registry and data-type arrays and sets m_pTVMainWnd to NULL.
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
    static CString m_strRootConnection;
    static CString m_strConnection;
    static int m_nConnectionTimeOut; // seconds, 90
    static int m_nCommandTimeOut;    // seconds, 1800
    static int m_nOleDBProvider;     // a CADOTypes::DBTypeEnum value, 0
    static eMemoryModel m_eMemoryModel;
    static CString m_strPID;
    static CString m_strServer;

    // Company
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

    // Display pictures: widths and decimals of the numeric picture codes
    static int m_nPicLenAxia;         // amounts, 14
    static int m_nPicLenPosot;        // quantities, 14
    static int m_nPicLenTimMon;       // unit prices, 14
    static int m_nPicLenFPA;          // VAT rates, 6
    static int m_nPicLenEkptosi;      // discount rates, 6
    static UINT m_nPicDecAxia;        // 2
    static UINT m_nPicDecPosot;       // 3
    static UINT m_nPicDecTimMon;      // 5
    static UINT m_nPicDecFPA;         // 2
    static UINT m_nPicDecEkptosi;     // 2
    static UINT m_nDecIsoNom;         // exchange rates, 5
    static CString m_strPicPrnAxia;
    static CString m_strPicPrnPosot;
    static CString m_strPicPrnAxiaMon;
    static CString m_strPicPosFPA;
    static CString m_strPicPosEkp;
    static CString m_strPicPel; // customer codes
    static CString m_strPicPro; // supplier codes
    static CString m_strLogPic;

    // Field types and backup paths
    static CStringArray m_strDataTypes; // "type - comment", one per field type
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

private:
    static CList<UINT, UINT> m_lstuiDisabledID;
    static IStatusInfoAdapter* m_pStatusInfoAdapter;
};
