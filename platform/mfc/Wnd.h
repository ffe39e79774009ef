// CWnd: a Windows window over a Qt widget.
//
// A window is a handle (HWND) with a control id, a parent and an owner, styles, a thread and,
// unless it is a message-only window, a QWidget. The CWnd object attached to the handle
// receives its messages through WindowProc and its message map.
//
// Invariants:
//  1. A handle stays valid (IsWindow) from creation until DestroyWindow or until its widget
//     is deleted; handles are never reused, so a stale handle finds no window and every call
//     on it returns 0/FALSE/null.
//  2. Every message reaches the window on the thread that created it: SendMessage from
//     another thread blocks until that thread handled it; PostMessage and timers queue.
//  3. Qt events of the widget are translated once, here, into Windows messages (focus with
//     the other window, keys with virtual-key codes and characters, mouse, size, paint,
//     close). A handler that lets the message reach DefWindowProc (CWnd::OnXxx, Default())
//     gives the event to the widget's own processing at that moment; a handler that does not
//     swallows it.
//  4. Windows with widgets are created on the GUI thread; a window created on another thread,
//     or with parent HWND_MESSAGE, is a message-only window (no widget).
//  5. Each window has exactly one CWnd at a time: windows created from a dialog template get a
//     plain object of the control's class, which SubclassDlgItem replaces by the caller's.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/OwnerDraw.h"

class QWidget;
class CFont;
class CMenu;
class CDC;
class CScrollBar;

namespace tv {
struct WindowData;
}

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    // Null for a null object (the framework allows the call on null).
    HWND GetSafeHwnd() const;

    // The CWnd attached to `hwnd`; null when the handle is not a window.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }
    // The window of `widget` or of its nearest ancestor that is a window; null when none.
    static CWnd* FromWidget(const QWidget* widget);

    // ---- creation -------------------------------------------------------------------------
    // Creates the window. `className` picks the widget ("Edit", "Button", "Static",
    // "ComboBox", "ListBox", "SysListView32", ...; a registered class or empty gives a plain
    // widget). WS_CHILD windows need a parent. FALSE when a child has no parent window or the
    // handler of WM_CREATE answered -1.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    // Destroys the window and its children (WM_DESTROY, WM_NCDESTROY, PostNcDestroy).
    // FALSE when there is no window.
    virtual BOOL DestroyWindow();
    // Attaches this object to an existing window whose object is a plain one (see invariant 5).
    // FALSE when the handle is not a window or this object already has one.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    BOOL Attach(HWND hwnd) { return SubclassWindow(hwnd); }
    HWND Detach() { return UnsubclassWindow(); }

    // ---- messages -------------------------------------------------------------------------
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Sends to every child (and their children when `deep`).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // ---- identity and relations -----------------------------------------------------------
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    // The parent of a child window, the owner of a top-level one; null when none.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    // The window of the nearest ancestor that is not a child.
    CWnd* GetParentOwner() const;
    CWnd* GetTopLevelParent() const;
    // The direct child with this id, null when none.
    CWnd* GetDlgItem(int id) const;
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return GetWindow(relation); }
    // The next (or previous) enabled, visible WS_TABSTOP child after `control`, wrapping.
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
    BOOL IsChild(const CWnd* wnd) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    LONG_PTR GetWindowLongPtr(int index) const;
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value);
    // The widget, null for message-only windows and for windows that no longer exist.
    QWidget* GetWidget() const;
    // The window class name given at creation ("Edit", "Button", ...).
    CString GetClassName() const;

    // ---- text, state, focus -----------------------------------------------------------------
    void SetWindowText(LPCTSTR text);
    void SetWindowText(const CString& text) { SetWindowText(text.GetString()); }
    void SetWindowText(const char* text) { SetWindowText(CString(text)); }
    void GetWindowText(CString& text) const;
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCTSTR text);
    void SetDlgItemText(int id, const CString& text) { SetDlgItemText(id, text.GetString()); }
    int GetDlgItemText(int id, CString& text) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // TRUE when the window was disabled before the call.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // TRUE when the window was visible before the call.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    // The previous focus window, null when none had it.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    void SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    // A dialog with a menu bar: the bar shows the menu's items again and takes the height they need.
    void DrawMenuBar();
    CMenu* GetSystemMenu(BOOL revert) const;

    // ---- geometry (pixels; window rectangles in screen coordinates) ----------------------------
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr, UINT flags = 0);
    // WM_SETREDRAW: while off, the widget is not repainted.
    void SetRedraw(BOOL redraw = TRUE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // ---- message boxes ----------------------------------------------------------------------
    // Shows a message box owned by this window (see MsgBox.h); the button id chosen.
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = 0);
    int MessageBox(const CString& text, const CString& caption, UINT type = 0);
    int MessageBox(const CString& text) { return MessageBox(text.GetString(), nullptr, 0); }

    // ---- framework overridables ----------------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    virtual void CalcWindowRect(LPRECT clientRect, UINT adjustType = 0);
    // Walks PreTranslateMessage from the window of `msg` up to (and including) `stop`.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    // Sends WM_IDLEUPDATECMDUI to this window and its descendants.
    void SendIdleUpdate(BOOL disableIfNoHandler);
    // Reflects a control's notification back to it; TRUE when its map handled it.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Hands WM_DRAWITEM / WM_MEASUREITEM of a control (not of a menu) to that control's
    // OnChildNotify; FALSE when it is no control of this window or did not handle it.
    BOOL ReflectOwnerDraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Places the control bars with ids first..last along the client area's edges (toolbars at
    // the top, status bars at the bottom) and gives the pane `idLeft` the rest. With reposQuery
    // nothing moves and `rectParam` receives the rest of the client area.
    void RepositionBars(UINT first, UINT last, UINT idLeft, UINT flags = 0, LPRECT rectParam = nullptr,
                        LPCRECT rectClient = nullptr, BOOL stretch = TRUE);

    // Update-UI of the window's menu popup: asks `target` (or this window) for every item.
    void UpdateMenuUI(CMenu* popup, CCmdTarget* target = nullptr, BOOL disableIfNoHandler = TRUE);

    // Handlers with the framework's names; the base versions do the default processing.
    virtual int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnSysChar(UINT ch, UINT repeat, UINT flags);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnShowWindow(BOOL show, UINT status);
    void OnSysCommand(UINT id, LPARAM lParam);
    // The default colour request and owner-draw handling reflect to the control concerned
    // (the window of the request, or the child with the item's control id).
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnEnable(BOOL enable);
    UINT OnGetDlgCode();

    // The default processing of the message being handled.
    LRESULT Default();
    // The message being handled on the calling thread (window, message, wParam, lParam).
    static const MSG* GetCurrentMessage();

    // The window data behind the handle; null when there is no window. For the layer.
    tv::WindowData* Data() const;

protected:
    DECLARE_MESSAGE_MAP()

    friend struct tv::WindowData;
    // Called when this object is attached to a new window's handle, before WM_CREATE.
    virtual void OnAttach() {}
};

// Window-procedure level functions on handles, for code that works with HWNDs.
HWND GetFocus();
HWND SetFocus(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL DestroyWindow(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCTSTR text);
int GetWindowText(HWND hwnd, LPTSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value)); }
HWND GetDesktopWindow();
// A class name for CreateEx with the given class style, cursor, background and icon (all
// windows of the layer share one behaviour; the name is stable for the same arguments).
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);
int GetSystemMetrics(int index);
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// System metrics used by the layouts.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;

namespace tv {

// Factory of the CWnd object for a window class name: lets a library register custom
// window classes (a template control with that class gets an object of the given kind).
using WindowFactory = CWnd* (*)();
void RegisterWindowClass(const QString& className, WindowFactory factory, const char* qtKind = nullptr);

// Delivers a key press (and the character it types) to the focus window as the user's
// keyboard would: through PreTranslateMessage, WM_KEYDOWN, WM_CHAR and WM_KEYUP. For tests
// and scripted input. `modifiers`: MK_SHIFT, MK_CONTROL; Alt as 0x20.
void SendKey(UINT vk, UINT modifiers = 0, char16_t ch = 0);
// Types the text into the focus window, one character at a time.
void SendText(const QString& text);

} // namespace tv
