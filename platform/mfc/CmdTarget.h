// CCmdTarget and message maps: how windows, threads and the application name the handlers of
// window messages, commands and notifications.
//
// A class that handles messages declares DECLARE_MESSAGE_MAP() in its body and lists its
// handlers between BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP() in its source file:
//
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         ON_WM_KILLFOCUS()                        // void OnKillFocus(CWnd* newWnd)
//         ON_MESSAGE(WM_USER + 1225, OnConnected)  // LRESULT OnConnected(WPARAM, LPARAM)
//         ON_COMMAND(ID_START, OnStart)            // void OnStart()
//         ON_UPDATE_COMMAND_UI(ID_START, OnUpdateStart)  // void OnUpdateStart(CCmdUI*)
//         ON_BN_CLICKED(IDC_GO, OnGo)
//         ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnDblClk) // void OnDblClk(NMHDR*, LRESULT*)
//     END_MESSAGE_MAP()
//
// Invariants:
//  1. A map is a constant table searched from the most derived class to CCmdTarget; the first
//     entry that matches handles the message. A message no entry handles goes to
//     DefWindowProc (windows) or is dropped (threads).
//  2. Handler names and signatures are the framework's (OnKillFocus(CWnd*), OnChar(UINT, UINT,
//     UINT), OnSize(UINT, int, int), OnTimer(UINT_PTR), ...). Each entry records its signature,
//     and the dispatcher (CmdTarget.cpp, Wnd.cpp) unpacks wParam and lParam for it; handlers
//     are stored as plain member-function pointers, so maps cost no templates.
//  3. Commands are routed by id: OnCmdMsg(id, CN_COMMAND) runs the handler, OnCmdMsg(id,
//     CN_UPDATE_COMMAND_UI, CCmdUI*) lets the handler set enable, check and text.
#pragma once

#include "platform/mfc/Messages.h"
#include "platform/mfc/String.h"

#include <bit>

#include "platform/mfc/Object.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;

typedef void (CCmdTarget::*AFX_PMSG)();

namespace tv {
// Handlers are stored as AFX_PMSG and called back with the signature of their entry; the
// conversion copies the member-function pointer's representation (same size for every
// signature of one class hierarchy).
template <class T>
inline AFX_PMSG ToPmsg(T fn)
{
    static_assert(sizeof(T) == sizeof(AFX_PMSG), "handler of another class hierarchy");
    return std::bit_cast<AFX_PMSG>(fn);
}
template <class T>
inline T FromPmsg(AFX_PMSG fn)
{
    static_assert(sizeof(T) == sizeof(AFX_PMSG), "handler of another class hierarchy");
    return std::bit_cast<T>(fn);
}
} // namespace tv

// Signatures of the handlers (how the dispatcher calls an entry's function).
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_v_v,        // void ()                        commands, WM_PAINT, WM_CLOSE, ...
    AfxSig_b_v,        // BOOL ()                        (unused by windows; kept for maps)
    AfxSig_v_u,        // void (UINT)                    ON_COMMAND_RANGE
    AfxSig_b_u,        // BOOL (UINT)                    ON_COMMAND_EX
    AfxSig_cmdui,      // void (CCmdUI*)                 ON_UPDATE_COMMAND_UI
    AfxSig_cmdui_u,    // void (CCmdUI*)                 ..._RANGE (same call)
    AfxSig_l_wl,       // LRESULT (WPARAM, LPARAM)       ON_MESSAGE, ON_REGISTERED_MESSAGE
    AfxSig_v_wl,       // void (WPARAM, LPARAM)          ON_THREAD_MESSAGE
    AfxSig_notify,     // void (NMHDR*, LRESULT*)        ON_NOTIFY, ON_NOTIFY_REFLECT
    AfxSig_notify_u,   // void (UINT, NMHDR*, LRESULT*)  ON_NOTIFY_RANGE
    AfxSig_v_W,        // void (CWnd*)                   OnSetFocus, OnKillFocus
    AfxSig_v_uuu,      // void (UINT, UINT, UINT)        OnChar, OnKeyDown, OnKeyUp, ...
    AfxSig_v_uii,      // void (UINT, int, int)          OnSize
    AfxSig_v_ii,       // void (int, int)                OnMove
    AfxSig_v_up,       // void (UINT, CPoint)            mouse buttons and moves
    AfxSig_b_usp,      // BOOL (UINT, short, CPoint)     OnMouseWheel
    AfxSig_v_p,        // void (UINT_PTR)                OnTimer
    AfxSig_i_cs,       // int (LPCREATESTRUCT)           OnCreate
    AfxSig_b_D,        // BOOL (CDC*)                    OnEraseBkgnd
    AfxSig_v_bu,       // void (BOOL, UINT)              OnShowWindow
    AfxSig_v_ul,       // void (UINT, LPARAM)            OnSysCommand
    AfxSig_h_DWu,      // HBRUSH (CDC*, CWnd*, UINT)     OnCtlColor
    AfxSig_v_mmi,      // void (MINMAXINFO*)             OnGetMinMaxInfo
    AfxSig_v_Mub,      // void (CMenu*, UINT, BOOL)      OnInitMenuPopup
    AfxSig_v_uuM,      // void (UINT, UINT, HMENU)       OnMenuSelect
    AfxSig_v_WP,       // void (CWnd*, CPoint)           OnContextMenu
    AfxSig_v_uuS,      // void (UINT, UINT, CScrollBar*) OnHScroll, OnVScroll
    AfxSig_b_Wuu,      // BOOL (CWnd*, UINT, UINT)       OnSetCursor
    AfxSig_v_uWb,      // void (UINT, CWnd*, BOOL)       OnActivate
    AfxSig_v_b,        // void (BOOL)                    OnEnable
    AfxSig_u_v,        // UINT ()                        OnGetDlgCode
    AfxSig_h_Du,       // HBRUSH (CDC*, UINT)            CtlColor (reflected WM_CTLCOLOR)
    AfxSig_v_iDI,      // void (int, LPDRAWITEMSTRUCT)   OnDrawItem
    AfxSig_v_iMI,      // void (int, LPMEASUREITEMSTRUCT) OnMeasureItem
    AfxSig_v_v_end
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // window message (WM_COMMAND and WM_NOTIFY for commands and notifications)
    UINT nCode;      // control notification or CN_ code
    UINT nID;        // control or command id (first of a range)
    UINT nLastID;    // last id of a range
    UINT_PTR nSig;   // AfxSig, or for registered messages a pointer to the message number
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Extra data of OnCmdMsg for WM_NOTIFY.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget();
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Routes command `id` with code `code` (CN_COMMAND, CN_UPDATE_COMMAND_UI with a CCmdUI*
    // in `extra`, a WM_NOTIFY code with an AFX_NOTIFY* in `extra`, or a control notification)
    // through this object's map. TRUE when a handler took it (or, with `handlerInfo`, when
    // one exists: it is then filled and nothing is called).
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap();

    // Busy cursor while a long operation runs (no-op where no cursor is shown).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Finds the first entry of `map` (and its bases) for message/code/id; null when none.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
    // Calls a command-class entry (commands, update-UI, notifications); TRUE when handled.
    static BOOL DispatchCmdMsg(CCmdTarget* target, UINT id, int code, const AFX_MSGMAP_ENTRY* entry,
                               void* extra);
};

// The state of one user-interface item (menu item, toolbar button, status pane) during an
// update-UI pass. The item's owner overrides Enable/SetCheck/SetText to apply them.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL on = TRUE);
    // 0 clear, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCTSTR text);
    void SetText(const CString& text) { SetText(text.GetString()); }
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks `target` for the state; with no handler and `disableIfNoHandler`, disables the
    // item. TRUE when a handler answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    // What the last pass set (for items that apply their state afterwards).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bTextSet = FALSE;
    CString m_strText;
};

// ---- map declaration and definition --------------------------------------------------------
#define DECLARE_MESSAGE_MAP()                                        \
protected:                                                           \
    static const AFX_MSGMAP* GetThisMessageMap();                    \
    const AFX_MSGMAP* GetMessageMap() const override;                \
                                                                     \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                \
    {                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                              \
        typedef baseClass TheBaseClass;                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                          \
            {0, 0, 0, 0, AfxSig_end, static_cast<AFX_PMSG>(nullptr)}               \
        };                                                                         \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                        \
    }

#define TV_PMSG(type, fn) tv::ToPmsg(static_cast<type>(fn))

// Window messages with framework handler names.
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AfxSig_i_cs, TV_PMSG(int (CWnd::*)(LPCREATESTRUCT), &ThisClass::OnCreate)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_v_v, TV_PMSG(void (CWnd::*)(), &ThisClass::OnDestroy)},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, AfxSig_v_v, TV_PMSG(void (CWnd::*)(), &ThisClass::OnNcDestroy)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_v_v, TV_PMSG(void (CWnd::*)(), &ThisClass::OnClose)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_v_v, TV_PMSG(void (CWnd::*)(), &ThisClass::OnPaint)},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, AfxSig_b_D, TV_PMSG(BOOL (CWnd::*)(CDC*), &ThisClass::OnEraseBkgnd)},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AfxSig_v_W, TV_PMSG(void (CWnd::*)(CWnd*), &ThisClass::OnSetFocus)},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, AfxSig_v_W, TV_PMSG(void (CWnd::*)(CWnd*), &ThisClass::OnKillFocus)},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, AfxSig_v_uuu, TV_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnChar)},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, AfxSig_v_uuu, TV_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnKeyDown)},
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, AfxSig_v_uuu, TV_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnKeyUp)},
#define ON_WM_SYSKEYDOWN() {WM_SYSKEYDOWN, 0, 0, 0, AfxSig_v_uuu, TV_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnSysKeyDown)},
#define ON_WM_SYSCHAR() {WM_SYSCHAR, 0, 0, 0, AfxSig_v_uuu, TV_PMSG(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnSysChar)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_v_uii, TV_PMSG(void (CWnd::*)(UINT, int, int), &ThisClass::OnSize)},
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, AfxSig_v_ii, TV_PMSG(void (CWnd::*)(int, int), &ThisClass::OnMove)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AfxSig_v_p, TV_PMSG(void (CWnd::*)(UINT_PTR), &ThisClass::OnTimer)},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, AfxSig_v_up, TV_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDown)},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, AfxSig_v_up, TV_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_v_up, TV_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDblClk)},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, AfxSig_v_up, TV_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnRButtonDown)},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, AfxSig_v_up, TV_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnRButtonUp)},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, AfxSig_v_up, TV_PMSG(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMouseMove)},
#define ON_WM_MOUSEWHEEL() {WM_MOUSEWHEEL, 0, 0, 0, AfxSig_b_usp, TV_PMSG(BOOL (CWnd::*)(UINT, short, CPoint), &ThisClass::OnMouseWheel)},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, AfxSig_v_bu, TV_PMSG(void (CWnd::*)(BOOL, UINT), &ThisClass::OnShowWindow)},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, AfxSig_v_ul, TV_PMSG(void (CWnd::*)(UINT, LPARAM), &ThisClass::OnSysCommand)},
#define ON_WM_CTLCOLOR() {WM_CTLCOLORSTATIC, 0, 0, 0, AfxSig_h_DWu, TV_PMSG(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor)},
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, AfxSig_v_iDI, TV_PMSG(void (CWnd::*)(int, LPDRAWITEMSTRUCT), &ThisClass::OnDrawItem)},
#define ON_WM_MEASUREITEM() {WM_MEASUREITEM, 0, 0, 0, AfxSig_v_iMI, TV_PMSG(void (CWnd::*)(int, LPMEASUREITEMSTRUCT), &ThisClass::OnMeasureItem)},
#define ON_WM_GETMINMAXINFO() {WM_GETMINMAXINFO, 0, 0, 0, AfxSig_v_mmi, TV_PMSG(void (CWnd::*)(MINMAXINFO*), &ThisClass::OnGetMinMaxInfo)},
#define ON_WM_INITMENUPOPUP() {WM_INITMENUPOPUP, 0, 0, 0, AfxSig_v_Mub, TV_PMSG(void (CWnd::*)(CMenu*, UINT, BOOL), &ThisClass::OnInitMenuPopup)},
#define ON_WM_MENUSELECT() {WM_MENUSELECT, 0, 0, 0, AfxSig_v_uuM, TV_PMSG(void (CWnd::*)(UINT, UINT, HMENU), &ThisClass::OnMenuSelect)},
#define ON_WM_CONTEXTMENU() {WM_CONTEXTMENU, 0, 0, 0, AfxSig_v_WP, TV_PMSG(void (CWnd::*)(CWnd*, CPoint), &ThisClass::OnContextMenu)},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, AfxSig_v_uuS, TV_PMSG(void (CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnHScroll)},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, AfxSig_v_uuS, TV_PMSG(void (CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnVScroll)},
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, AfxSig_b_Wuu, TV_PMSG(BOOL (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnSetCursor)},
#define ON_WM_ACTIVATE() {WM_ACTIVATE, 0, 0, 0, AfxSig_v_uWb, TV_PMSG(void (CWnd::*)(UINT, CWnd*, BOOL), &ThisClass::OnActivate)},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, AfxSig_v_b, TV_PMSG(void (CWnd::*)(BOOL), &ThisClass::OnEnable)},
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, AfxSig_u_v, TV_PMSG(UINT (CWnd::*)(), &ThisClass::OnGetDlgCode)},

// User-defined and registered messages.
#define ON_MESSAGE(message, fn) {message, 0, 0, 0, AfxSig_l_wl, TV_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::fn)},
#define ON_REGISTERED_MESSAGE(messageVar, fn) \
    {WM_REGISTERED_FIRST, 0, 0, 0, reinterpret_cast<UINT_PTR>(&messageVar), TV_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::fn)},
#define ON_THREAD_MESSAGE(message, fn) {message, 0, 0, 0, AfxSig_v_wl, TV_PMSG(void (CWinThread::*)(WPARAM, LPARAM), &ThisClass::fn)},
#define ON_REGISTERED_THREAD_MESSAGE(messageVar, fn) \
    {WM_REGISTERED_FIRST + 1, 0, 0, 0, reinterpret_cast<UINT_PTR>(&messageVar), TV_PMSG(void (CWinThread::*)(WPARAM, LPARAM), &ThisClass::fn)},

// Commands and update-UI.
#define ON_COMMAND(id, fn) {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_v_v, TV_PMSG(void (CCmdTarget::*)(), &ThisClass::fn)},
#define ON_COMMAND_EX(id, fn) {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_b_u, TV_PMSG(BOOL (CCmdTarget::*)(UINT), &ThisClass::fn)},
#define ON_COMMAND_RANGE(first, last, fn) {WM_COMMAND, static_cast<UINT>(CN_COMMAND), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_v_u, TV_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI(id, fn) {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_cmdui, TV_PMSG(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn) {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_cmdui_u, TV_PMSG(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn)},

// Control notifications (WM_COMMAND with a code) and WM_NOTIFY.
#define ON_CONTROL(code, id, fn) {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_v_v, TV_PMSG(void (CCmdTarget::*)(), &ThisClass::fn)},
#define ON_CONTROL_RANGE(code, first, last, fn) {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_v_u, TV_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::fn)},
#define ON_NOTIFY(code, id, fn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_notify, TV_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::fn)},
#define ON_NOTIFY_RANGE(code, first, last, fn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_notify_u, TV_PMSG(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::fn)},
// Reflected to the control that sent them (handled in the control's own map).
#define ON_CONTROL_REFLECT(code, fn) {WM_COMMAND + WM_REFLECT_BASE, static_cast<UINT>(code), 0, 0, AfxSig_v_v, TV_PMSG(void (CCmdTarget::*)(), &ThisClass::fn)},
// The parent's colour request (WM_CTLCOLOR*) handled by the control itself: HBRUSH CtlColor(CDC*, UINT);
// a null brush leaves the request to the parent.
#define ON_WM_CTLCOLOR_REFLECT() {WM_CTLCOLORSTATIC + WM_REFLECT_BASE, 0, 0, 0, AfxSig_h_Du, TV_PMSG(HBRUSH (CWnd::*)(CDC*, UINT), &ThisClass::CtlColor)},
#define ON_NOTIFY_REFLECT(code, fn) {WM_NOTIFY + WM_REFLECT_BASE, static_cast<UINT>(code), 0, 0, AfxSig_notify, TV_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::fn)},

#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
