// Subsystem menus: loading them from the root database, the lookups between menu command ids,
// definition codes and resource ids, the search that reopens a menu path, and the last command.
//
// The lookups scan m_arrEteSSMenu (the chosen company's menus, filled by the applications),
// every record but the last one.
#include "tvframelib/core/CoreText.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/data/SessionIds.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <iterator>

namespace {

// Warehouse basic-file code and the menu ids of its four kinds of file.
const char* const kWarehouseBasArx = "ΑΠΟ";
constexpr int kWarehouseProgram = 9;
struct WarehouseKind {
    const char* menuID;
    UINT kind;
};
constexpr WarehouseKind kWarehouseKinds[] = {{"33920", 1}, {"33921", 2}, {"33922", 3}, {"33926", 4}};

constexpr UINT kScanAlt = 0x38;
constexpr UINT kScanRight = 0x4D;
constexpr UINT kScanDown = 0x50;
constexpr DWORD kKeyUp = 0x0002; // KEYEVENTF_KEYUP

// The position counters of the menu search, one per level, and the current level.
int g_menuCounters[TV_SESSION_MENU_LEVELS];
int g_menuLevel = -1;

// The first record of m_arrEteSSMenu, the last one left out, that `match` accepts; null when none.
template <typename Match>
const MENU_STRUCT* FindScannedMenu(Match match)
{
    for (INT_PTR i = 0; i < CTVSession::m_arrEteSSMenu.GetSize() - 1; ++i) {
        const MENU_STRUCT& menu = CTVSession::m_arrEteSSMenu[i];
        if (match(menu))
            return &menu;
    }
    return nullptr;
}

CString TrimmedRight(CString text)
{
    text.TrimRight();
    return text;
}

// The layer's keyboard input: the key goes to the focused widget, else the active window.
void PostKeyToFocus(BYTE virtualKey, BYTE scanCode, DWORD flags)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    int key = 0;
    switch (virtualKey) {
    case VK_MENU: key = Qt::Key_Alt; break;
    case VK_RIGHT: key = Qt::Key_Right; break;
    case VK_DOWN: key = Qt::Key_Down; break;
    default: return;
    }
    const QEvent::Type type = (flags & kKeyUp) ? QEvent::KeyRelease : QEvent::KeyPress;
    QCoreApplication::postEvent(target, new QKeyEvent(type, key, Qt::NoModifier, scanCode, virtualKey, 0));
}

tv::session::KeystrokeSink& KeystrokeHook()
{
    static tv::session::KeystrokeSink hook;
    return hook;
}

void PressKey(UINT virtualKey, UINT scanCode, int times = 1)
{
    const tv::session::KeystrokeSink& hook = KeystrokeHook();
    const tv::session::KeystrokeSink send = hook ? hook : tv::session::KeystrokeSink(PostKeyToFocus);
    for (int i = 0; i < times; ++i) {
        send(static_cast<BYTE>(virtualKey), static_cast<BYTE>(scanCode), 0);
        send(static_cast<BYTE>(virtualKey), static_cast<BYTE>(scanCode), kKeyUp);
    }
}

// Opens the menu bar and walks down to the item found at level `level`.
void SendMenuPathKeys(int level)
{
    PressKey(VK_MENU, kScanAlt);
    PressKey(VK_RIGHT, kScanRight, g_menuCounters[0] - 1);
    PressKey(VK_DOWN, kScanDown);
    for (int i = 1; i <= level; ++i) {
        PressKey(VK_DOWN, kScanDown, g_menuCounters[i] - 1);
        if (i < level)
            PressKey(VK_RIGHT, kScanRight);
    }
}

// Fills `menu` with the header of the current row of `data`.
void ReadMenuHeader(CGenData& data, MENU_STRUCT& menu)
{
    menu.nAppType = tv::core::Atoi(data.GetStrField(CString("APP_TYPE")).qt());
    menu.nKppYposys = tv::core::Atoi(data.GetStrField(CString("KPP_YPOSYS")).qt());
    menu.strPerYposys = data.GetStrField(CString("PER_YPOSYS"));
    menu.strSeparatorGrp = data.GetStrField(CString("SEPARATOR_GRP"));
    menu.nResourceID = data.GetIntField(CString("RESOURCE_ID"));
    menu.bActive = data.GetBoolField(CString("FL_ACTIVE"));
    menu.strKppBasArx = data.GetStrField(CString("KPP_BAS_ARX"));
    menu.strDefCodeApo = data.GetStrField(CString("DEF_CODE_APO"));
    menu.strDefCodeEta = data.GetStrField(CString("DEF_CODE_ETA"));
}

// Reads the groups of the open result into m_arrSSMenu, one record per group of rows with the
// same APP_TYPE and KPP_YPOSYS texts. Groups beyond the 256 records of the table are appended,
// so no subsystem of the result is lost.
void ReadMenuGroups(CGenData& data)
{
    INT_PTR next = 0;
    MENU_STRUCT work;
    while (!data.ADOIsEOF()) {
        work.Init();
        ReadMenuHeader(data, work);
        const CString appType = data.GetStrField(CString("APP_TYPE"));
        const CString subsystem = data.GetStrField(CString("KPP_YPOSYS"));
        while (!data.ADOIsEOF() && data.GetStrField(CString("APP_TYPE")) == appType && data.GetStrField(CString("KPP_YPOSYS")) == subsystem) {
            work.lstMenuID.AddTail(data.GetStrField(CString("MENU_ID")));
            work.lstDefCode.AddTail(data.GetStrField(CString("DEF_CODE")));
            data.ADOMoveNext();
        }
        CTVSession::m_arrSSMenu.SetAtGrow(next++, work);
    }
}

} // namespace

namespace tv::session {
void SetKeystrokeSink(KeystrokeSink sink)
{
    KeystrokeHook() = std::move(sink);
}
} // namespace tv::session

BOOL CTVSession::LoadSubSystemsMenues()
{
    m_arrSSMenu.RemoveAll();
    m_arrSSMenu.SetSize(TV_SESSION_MENU_RECORDS);

    CCmRootConnection root;
    if (!root.OpenRootConnection())
        return FALSE;
    CGenData data;
    data.SetConnectionPtr(root.m_pConnection);
    if (!data.ADOOpenRecordset(CString("TV_GetSubsys (' ')"), adOpenStatic, adUseClient, adCmdStoredProc, TRUE)) {
        root.CloseRootConnection();
        return FALSE;
    }
    if (!data.IsRecSetEmpty()) {
        data.ADOMoveFirst();
        ReadMenuGroups(data);
    }
    data.ADOCloseRecordset();
    root.CloseRootConnection();
    return TRUE;
}

CString CTVSession::GetMnuDefCode(CString menuID, CString& otherCodes, int byDisabledID)
{
    CString result;
    otherCodes.Empty();
    const MENU_STRUCT* subsystem = FindScannedMenu([&](const MENU_STRUCT& menu) {
        return byDisabledID ? menu.nResourceID == static_cast<int>(m_nDisabledID) : menu.lstMenuID.Find(menuID) != nullptr;
    });
    if (!subsystem)
        return result;
    POSITION ids = subsystem->lstMenuID.GetHeadPosition();
    POSITION codes = subsystem->lstDefCode.GetHeadPosition();
    while (ids && codes) {
        const CString id = subsystem->lstMenuID.GetNext(ids);
        const CString code = subsystem->lstDefCode.GetNext(codes);
        if (TrimmedRight(id) == menuID)
            result = code;
        else if (!TrimmedRight(code).IsEmpty())
            otherCodes += code + CString(",");
    }
    if (otherCodes.Right(1) == CString(","))
        otherCodes = otherCodes.Left(otherCodes.GetLength() - 1);
    return result;
}

CString CTVSession::GetMnuIDFromDefCode(CString defCode, CString basArx, CString& resourceID)
{
    CString result;
    resourceID.Empty();
    basArx.TrimRight();
    const MENU_STRUCT* subsystem =
        FindScannedMenu([&](const MENU_STRUCT& menu) { return TrimmedRight(menu.strKppBasArx).CompareNoCase(basArx) == 0; });
    if (!subsystem)
        return result;
    resourceID.Format("%d", subsystem->nResourceID);
    if (subsystem->lstMenuID.GetCount() == 1)
        return subsystem->lstMenuID.GetHead();

    defCode.TrimRight();
    const bool hadCode = !defCode.IsEmpty();
    if (hadCode)
        defCode += CString(",");
    CString firstBlank;
    bool blankFound = false;
    POSITION ids = subsystem->lstMenuID.GetHeadPosition();
    POSITION codes = subsystem->lstDefCode.GetHeadPosition();
    while (ids && codes) {
        const CString id = subsystem->lstMenuID.GetNext(ids);
        CString code = TrimmedRight(subsystem->lstDefCode.GetNext(codes));
        if (code.IsEmpty() && !blankFound) {
            firstBlank = id;
            blankFound = true;
        }
        if (!code.IsEmpty())
            code += CString(",");
        if (code.CompareNoCase(defCode) == 0)
            return id;
    }
    return hadCode ? firstBlank : result;
}

UINT CTVSession::GetArxFromCode(UINT program, CString defCode)
{
    if (program != kWarehouseProgram)
        return 0;
    CString resourceID;
    const CString menuID = GetMnuIDFromDefCode(defCode, CString(kWarehouseBasArx), resourceID);
    for (const WarehouseKind& kind : kWarehouseKinds) {
        if (menuID == CString(kind.menuID))
            return kind.kind;
    }
    return 0;
}

CString CTVSession::GetDefaultCodeApo(unsigned long resourceID)
{
    const MENU_STRUCT* subsystem =
        FindScannedMenu([resourceID](const MENU_STRUCT& menu) { return static_cast<unsigned long>(menu.nResourceID) == resourceID; });
    return subsystem ? subsystem->strDefCodeApo : CString();
}

BOOL CTVSession::SearchMenuForID(CMenu* menu, UINT commandID, int firstCall)
{
    if (firstCall) {
        std::fill(std::begin(g_menuCounters), std::end(g_menuCounters), 0);
        g_menuLevel = -1;
    }
    if (!menu || g_menuLevel + 1 >= TV_SESSION_MENU_LEVELS)
        return FALSE;
    const int count = menu->GetMenuItemCount();
    const int level = ++g_menuLevel;
    for (int position = 0; position < count; ++position) {
        const UINT state = menu->GetMenuState(position, MF_BYPOSITION);
        CMenu* submenu = menu->GetSubMenu(position);
        g_menuCounters[level] += 1;
        if (level > 0 && position > 0) {
            if (state & MF_MENUBARBREAK)
                g_menuCounters[level] -= 1;
            if (state & MF_MENUBREAK)
                g_menuCounters[level] -= 1;
            if ((state & MF_SEPARATOR) && !submenu)
                g_menuCounters[level] -= 1;
        }
        if (state == 0xFFFFFFFF)
            return FALSE;
        if (menu->GetMenuItemID(position) == commandID) {
            SendMenuPathKeys(level);
            return TRUE;
        }
        if (submenu && SearchMenuForID(submenu, commandID, 0))
            return TRUE;
    }
    g_menuCounters[level] = 0;
    --g_menuLevel;
    return FALSE;
}

UINT CTVSession::SetLastCommandID(UINT commandID)
{
    m_nLastCommandID = commandID;
    return m_nLastCommandID;
}

UINT CTVSession::GetLastCommandID()
{
    return m_nLastCommandID;
}

void CTVSession::ReOpenMenu()
{
    if (m_nLastCommandID != 0 && m_pTVMainWnd)
        m_pTVMainWnd->SendMessage(WM_REOPENMENU, m_nLastCommandID, 0);
}

void CTVSession::SetReopen(int flag)
{
    m_bReOpen = flag;
}
