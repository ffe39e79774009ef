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
// the message catalogue, the printer definitions and output dispatcher, the menu and window
// registries, the disabled command list) are added with those subsystems.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

class CWnd;
class IStatusInfoAdapter;

class CTVSession {
public:
    // How the message catalogue loads its tables.
    enum eMemoryModel {
        MemoryModelLoadAll = 0, // every message, table and field at start-up
        MemoryModelOnDemand = 1 // one table when it is first used
    };

    // Sets m_pTVMainWnd to NULL (and drops the main connection once it exists).
    CTVSession();
    // Sets m_pTVMainWnd to NULL.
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

    // Backup paths
    static CString m_strBkpBkpPath;
    static CString m_strBkpDataPath;

    // Menus and window registry (scalars)
    static UINT m_nLastCommandID;
    static BOOL m_bReOpen;
    static UINT m_nDisabledID;
    static UINT m_nIDCounter;

private:
    static IStatusInfoAdapter* m_pStatusInfoAdapter;
};
