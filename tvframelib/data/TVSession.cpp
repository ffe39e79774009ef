// CTVSession: the process-wide state and its start values (see TVSession.h).
#include "tvframelib/data/TVSession.h"

// Login identity
CString CTVSession::m_strUserName;
CString CTVSession::m_strUserGroup;
CString CTVSession::m_strUsrEponymia;
int CTVSession::m_nLangID = 1253;
CString CTVSession::m_strRemote("0");
SYSTEMTIME CTVSession::m_stLoginTime = {0, 0, 0, 0, 0, 0, 0, 0};
int CTVSession::m_nOSBrvPID = 0;
CString CTVSession::m_strOSUserName;
CString CTVSession::m_strOSUserPassword;
CString CTVSession::m_strOSComputerName;
CString CTVSession::m_strOSComputerIP;
CString CTVSession::m_strOSComputerMAC;

// Connections and database
CString CTVSession::m_strRootConnection;
CString CTVSession::m_strConnection;
_ConnectionPtr CTVSession::m_ptrConnection;
int CTVSession::m_nConnectionTimeOut = 90;
int CTVSession::m_nCommandTimeOut = 1800;
CTVSession::eMemoryModel CTVSession::m_eMemoryModel = CTVSession::MemoryModelLoadAll;
CString CTVSession::m_strPID;
CString CTVSession::m_strServer;

// Company
ETAIREIAREC CTVSession::m_recEtaireia;
CString CTVSession::m_strDefCodeEtairias;
CString CTVSession::m_strDefCodeApo;

// Application
CString CTVSession::m_strAppPath;
CString CTVSession::m_strLogo("TARVO");
CString CTVSession::m_strVer("2.9.20");
int CTVSession::m_nAppType = 0;
int CTVSession::m_nActiveProg = 0;
CWnd* CTVSession::m_pTVMainWnd = nullptr;
BOOL CTVSession::m_bDisableEscKey = FALSE;
BOOL CTVSession::m_bCursorIns = TRUE;
int CTVSession::m_nPopupMenuID = 0;

// Display pictures
CString CTVSession::m_strPicPrnAxia;
CString CTVSession::m_strPicPrnPosot;
CString CTVSession::m_strPicPrnAxiaMon;
CString CTVSession::m_strPicPosFPA;
CString CTVSession::m_strPicPosEkp;
CString CTVSession::m_strPicPel;
CString CTVSession::m_strPicPro;
CString CTVSession::m_strLogPic;

// Field types and backup paths
CStringArray CTVSession::m_strDataTypes;
CSortedArray<PRTSETUP_REC, const PRTSETUP_REC&> CTVSession::m_saPrtSetup;
CString CTVSession::m_strBkpBkpPath;
CString CTVSession::m_strBkpDataPath;

// Menus and window registry
CArray<MENU_STRUCT, const MENU_STRUCT&> CTVSession::m_arrSSMenu;
CArray<MENU_STRUCT, const MENU_STRUCT&> CTVSession::m_arrEteSSMenu;
UINT CTVSession::m_nLastCommandID = 0;
BOOL CTVSession::m_bReOpen = FALSE;
UINT CTVSession::m_nDisabledID = 0;
CArray<CWnd*, CWnd*> CTVSession::m_arrDlg;
CArray<UINT, UINT> CTVSession::m_arrID;
CArray<UINT, UINT> CTVSession::m_arrMenuID;
CArray<UINT, UINT> CTVSession::m_arrZOrder;
UINT CTVSession::m_nIDCounter = 0;

CGenMsg CTVSession::m_GenMsgs;

CList<UINT, UINT> CTVSession::m_lstuiDisabledID;
IStatusInfoAdapter* CTVSession::m_pStatusInfoAdapter = nullptr;

CTVSession::CTVSession()
{
    m_pTVMainWnd = nullptr;
    m_ptrConnection.Release();
}

CTVSession::~CTVSession()
{
    m_saPrtSetup.RemoveAll();
    m_arrDlg.RemoveAll();
    m_arrID.RemoveAll();
    m_arrZOrder.RemoveAll();
    m_arrMenuID.RemoveAll();
    m_arrSSMenu.RemoveAll();
    m_arrEteSSMenu.RemoveAll();
    m_strDataTypes.RemoveAll();
    m_pTVMainWnd = nullptr;
    m_ptrConnection.Release();
}

int CTVSession::ComparePrtSetup(const PRTSETUP_REC& a, const PRTSETUP_REC& b)
{
    return a.KPP_PRN.CompareNoCase(b.KPP_PRN);
}

MENU_STRUCT& MENU_STRUCT::operator=(const MENU_STRUCT& other)
{
    if (this == &other)
        return *this;
    nAppType = other.nAppType;
    nKppYposys = other.nKppYposys;
    strPerYposys = other.strPerYposys;
    strSeparatorGrp = other.strSeparatorGrp;
    nResourceID = other.nResourceID;
    bActive = other.bActive;
    strKppBasArx = other.strKppBasArx;
    strDefCodeApo = other.strDefCodeApo;
    strDefCodeEta = other.strDefCodeEta;
    lstMenuID.RemoveAll();
    lstMenuID.AddTail(&other.lstMenuID);
    lstDefCode.RemoveAll();
    lstDefCode.AddTail(&other.lstDefCode);
    return *this;
}

void MENU_STRUCT::Init()
{
    *this = MENU_STRUCT();
}
