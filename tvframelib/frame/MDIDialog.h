// CMDIDialog: the dialog base of the library. Every dialog of the library and of the
// applications built on it derives from it, most through the record dialog CADODialog.
//
// It adds to the framework's dialog:
//  - two ways of running: DoModal (the framework's loop; the bars are brought up to date on
//    every turn) and DoModeless inside the session's registry of open windows, where a dialog
//    whose MDI id is already open is reused, a modal-to-caller dialog disables its caller, and
//    the caller receives WM_MDIDIALOGCLOSED when the dialog closes;
//  - the answers to the controls' data-entry protocol (may a control be left, modified notice,
//    status texts, idle text);
//  - its own toolbar, status bar, menu and accelerators (MDIDialogBars.cpp), extra accelerators
//    compared on key-up with exact modifier states, the page keys of tab cards, and the ten
//    function-key commands;
//  - command routing through a disabled list (the rights end there), a forced-enabled list and
//    redirections of single messages or commands to other windows;
//  - the resize engine and a simpler mode in which one child follows the dialog's size.
//
// Invariants:
//  1. A command in the disabled list is never run nor shown enabled, whatever else is set;
//     a command in the enabled list (and not disabled) is handled without any handler running.
//  2. A registered (inserted) dialog is deleted by the registry when it closes
//     (CTVSession::DestroyModlessDialog); it must have been allocated with new.
//  3. The toolbar object is owned: deleted in OnDestroy for a dialog outside the registry,
//     in the destructor otherwise.
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"
#include "tvframelib/controls/XStatusBar.h"
#include "tvframelib/controls/XToolBar.h"
#include "tvframelib/data/SessionWindows.h"
#include "tvframelib/frame/CommandLists.h"
#include "tvframelib/frame/DialogResizeEngine.h"
#include "tvframelib/frame/FrameIds.h"

#include <memory>
#include <vector>

class CMDIDialog : public CDialog, public ISessionDialog, public IXToolBarHost {
    DECLARE_DYNAMIC(CMDIDialog)

public:
    using REC_XTRA_ACCEL = ::REC_XTRA_ACCEL;
    using AfxResizeMap = ::AfxResizeMap;
    using AfxResizeData = ::AfxResizeData;

    CMDIDialog();
    CMDIDialog(LPCTSTR templateName, CWnd* parent);
    // Also stores the template id and takes the main window's large icon (else icon 5000).
    CMDIDialog(UINT templateId, CWnd* parent);
    ~CMDIDialog() override;
    // Copies the settings (not the windows, registry id, resize records, redirections or
    // extra accelerators) and appends the other's disabled and enabled commands.
    CMDIDialog& operator=(const CMDIDialog& other);

    // ---- what derived dialogs override ----------------------------------------------------
    // The part before the first newline of string resource `id`; `defaultText` when empty.
    virtual CString GetStatusText(UINT id, CString defaultText);
    // The part after the first newline of string resource `id`; empty when none.
    virtual CString GetTipText(UINT id);
    // May `control` be left (forwards or backwards)? Base TRUE.
    virtual BOOL CtrlLostFocus(CWnd* control, BOOL forward);
    // Told when the dialog closes: 0 WM_CLOSE, 1 OK, 2 Cancel.
    virtual void DlgClose(int how);
    virtual BOOL InitControls();
    virtual BOOL ToolbarDropDown(UINT command);
    virtual void SetProperty(CString name, CString value);
    virtual CString GetProperty(CString name);
    virtual CString ExecFunction(CString name, CString arguments);
    // The class's static layout map, ended by {-1, 0}; the base's holds only the end.
    virtual const AfxResizeMap* GetDlgResizeMap();

    // ---- ISessionDialog (the registry's view of the dialog) -----------------------------------
    void SetUID(UINT uid) override { m_nUID = uid; }
    UINT GetUID() const { return m_nUID; }
    void SetActiveProg(int program) override { m_nActiveProg = program; }
    int GetActiveProg() const { return m_nActiveProg; }
    UINT GetCaller() override { return m_nCaller; }
    void SetCaller(UINT caller) { m_nCaller = caller; }
    BOOL GetModality() override { return m_bModality; }
    void SetModality(BOOL modal) { m_bModality = modal; }
    BOOL IsAutoMenu() override { return m_bAutoMenu; }
    void SetAutoMenu(BOOL autoMenu) { m_bAutoMenu = autoMenu; }
    void SetAccelID(UINT id) override { m_nAccelID = id; }

    // ---- accessors -------------------------------------------------------------------------
    void SetToolBarID(UINT id) { m_nToolBarID = id; }
    void SetMenuID(UINT id) { m_nMenuID = id; }
    UINT GetMenuID() const { return m_nMenuID; }
    void SetDefCaption(CString caption) { m_strDefCaption = caption; }
    CString GetDefCaption() const { return m_strDefCaption; }
    void SetMdiID(CString id) { m_strMdiID = id; }
    CString GetMdiID() const { return m_strMdiID; }
    BOOL IsWndInserted() const { return m_bInserted; }
    void SetModified(BOOL modified) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    void SetTemplateID(UINT id) { m_nTemplateID = id; }
    UINT GetTemplateID() const { return m_nTemplateID; }
    void SetTabPageID(int id) { m_nTabPageID = id; }
    int GetTabPageID() const { return m_nTabPageID; }
    UINT GetOpeningCommand() const { return m_nOpenCmdID; }
    BOOL IsOpenedByMenu() const { return m_bOpenedByMenu; }

    // ---- running -------------------------------------------------------------------------------
    // Runs the dialog modeless inside the registry (see the .cpp); the object may be deleted
    // before the call returns (reused MDI id, failed creation).
    void DoModeless(int showCommand = SW_SHOW);
    // TRUE when a registered dialog has the same non-empty MDI id (it is restored and focused
    // when enabled).
    BOOL IsMdiDialogOpen();
    // Inserted dialogs without `owner` centre on the main window's client area (never above
    // or left of it); otherwise the framework's centring.
    void CenterWindow(CWnd* owner = nullptr);
    // Puts the registered caller directly behind the active window.
    void BringToFront();

    // ---- controls -------------------------------------------------------------------------------
    // The trimmed text followed by " :" (right-aligned control), else 70 " ." with dot leaders.
    void SetControlText(int id, CString text, BOOL dotLeaders);
    // The first tab-stop control, or with FALSE the last one; null when none.
    CWnd* GetFirstCtrl(BOOL first);
    void SetWidth(int width);
    void SetHeight(int height);
    // The child that follows the dialog's size in the simple mode (null: none); the minimum
    // track size becomes 360 x the present window height.
    void SetResizable(CWnd* child);

    // ---- commands --------------------------------------------------------------------------------
    // TRUE when the disabled list changed; the toolbar button follows.
    BOOL EnableCommand(UINT id, BOOL enable = TRUE);
    BOOL DisableCommand(UINT id, BOOL disable = TRUE);
    void SetEnabledCommand(UINT id, BOOL enable = TRUE);
    BOOL IsCommandDisabled(UINT id) const { return m_commands.IsDisabled(id); }
    void AddMsgRedirect(UINT message, HWND target) { m_commands.AddMsgRedirect(message, target); }
    BOOL GetMsgRedirect(UINT message, HWND& target) const { return m_commands.GetMsgRedirect(message, target); }
    void AddCmdRedirect(UINT command, HWND target) { m_commands.AddCmdRedirect(command, target); }
    BOOL GetCmdRedirect(UINT command, HWND& target) const { return m_commands.GetCmdRedirect(command, target); }
    void SetXtraAccel(UINT command, UINT virtualKey, BOOL ctrl, BOOL shift, BOOL alt)
    {
        m_commands.AddXtraAccel(command, virtualKey, ctrl, shift, alt);
    }
    // FALSE for id 0 or a missing table.
    BOOL CreateAccelerators(UINT id);
    // The table loaded by CreateAccelerators; null before, or when it could not be loaded.
    HACCEL GetAccelerators() const { return m_hAccel; }
    // The previous id.
    UINT SetIdleMessage(UINT id);
    UINT SetIdleMessage(CString text);
    UINT GetIdleMessage() const { return m_nIdleMsgID; }
    UINT GetIdleMessage(CString& text) const;

    // ---- bars and menu (MDIDialogBars.cpp) --------------------------------------------------------
    // FALSE when the dialog already has a toolbar or creation/loading fails.
    BOOL CreateToolBar(UINT id);
    CXToolBar* GetToolBar() const { return m_pToolBar; }
    CXToolBar*& XToolBarSlot() override { return m_pToolBar; }
    void SetDropDownStyle(UINT command);
    LRESULT ExecDropDown(UINT command, CMenu* menu);
    // The status bar with one stretching pane and `rows` text lines; FALSE when it fails.
    BOOL CreateStatusBar(int rows);
    CXStatusBar& GetStatusBar() { return m_wndStatusBar; }
    void SetStatusBarRows(int rows);
    // Moves the controls below the bars and grows the window by the bars' room.
    void RepositionsCtrls();
    // Loads menu `id` as the dialog's menu (0: nothing).
    void LoadMenuID(UINT id);
    // Wraps `text` for a pane `width` pixels wide as the status bar shows it.
    static CString WrapStatusText(CDC* dc, CString text, int width);
    // The tooltip of control `id`; the status bar shows its status text at the same time.
    CString ToolTipFor(UINT id);
    // Sends the idle status text to the dialog itself (WM_SETMESSAGESTRING).
    void ResendIdleText();
    // Shows `text` in the status bar and keeps it as the idle text (WM_SETSTATUSMSG to the
    // dialog itself); without a status bar it goes to the session's status line. Nothing
    // before the dialog's window exists.
    void SetStatusText(const CString& text);
    // Brings the toolbar's and the status bar's command state up to date (each when visible),
    // and the dialog's own push buttons.
    void UpdateBarsState();
    // Runs update-UI for the dialog's push buttons; a disabled command's button stays disabled.
    void UpdateDialogControls();

    // ---- resize engine ----------------------------------------------------------------------------
    void AddToResizeMap(int controlId, DWORD flags) { m_resize.AddToResizeMap(controlId, flags); }
    void InitResizing(BOOL addGrip = TRUE, BOOL minimumFromCurrent = TRUE, DWORD style = 0);
    const CDialogResizeEngine& ResizeEngine() const { return m_resize; }
    void SetNoLayout(BOOL noLayout) { m_bNoLayout = noLayout; }

    // ---- framework overrides ----------------------------------------------------------------------
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL ContinueModal() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Drop-down presses of the toolbar (ToolbarDropDown) and tool-tip text requests (ANSI and
    // wide: GetTipText, the status text shown at the same time); the rest as the framework.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Fields the derived dialogs and their callers set directly.
    int m_nDlgMode = 0;         // record mode: 1 new, 2 delete, 4 modify, 8 view
    BOOL m_bClosing = FALSE;    // 1 while Cancel runs (a record dialog stores its validation here)
    BOOL m_bForwardStatus = FALSE;
    BOOL m_bTabPage = FALSE;
    int m_nStatusBarRows = 2;
    int m_nToolBarImageMode = 0;
    CString m_strUserName;
    CString m_strUsrEponymia;
    CString m_strUserGroup;
    int m_nLangID = 0;
    int m_nAppType = 0;

protected:
    // Handlers (those of the bars in MDIDialogBars.cpp).
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show, UINT status);
    void OnSetFocus(CWnd* oldWnd);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnDestroy();
    void OnClose();
    void OnPaint();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);
    LRESULT OnEnterIdle(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetStatusMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetModified(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetIdleMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    void OnToolBarCheck();
    void OnUpdateToolBarMenu(CCmdUI* cmdUI);
    void OnStatusBarCheck();
    void OnUpdateStatusBarMenu(CCmdUI* cmdUI);
    void OnTarvoF3() {}
    void OnTarvoF4() {}
    void OnTarvoF5() {}
    void OnTarvoF6() {}
    void OnTarvoF7() {}
    void OnTarvoF8() {}
    void OnTarvoF9() {}
    void OnTarvoF10() {}
    void OnTarvoF11() {}
    void OnTarvoF12() {}
    DECLARE_MESSAGE_MAP()

protected:
    // Sends WM_KILLFOCUS to the focus window, so its leave processing runs first.
    void KillFocusOfFocusWindow();

    CXToolBar* m_pToolBar = nullptr; // owned
    CXStatusBar m_wndStatusBar;
    CString m_strDefCaption;
    UINT m_nMenuID = 0;
    UINT m_nToolBarID = 0;
    UINT m_nAccelID = 0;
    HACCEL m_hAccel = nullptr;
    BOOL m_bModified = FALSE;

private:
    void Construct();
    void DeleteToolBar();
    // Ends the dialog the framework's way, or through the registry when inserted.
    void CloseDialog(BOOL ok);
    void ShowTextInStatusBar(const CString& text);
    BOOL OnToolTipNotify(NMHDR* header, LRESULT* result);

    UINT m_nOpenCmdID = 0;
    BOOL m_bOpenedByMenu = TRUE;
    BOOL m_bNoLayout = FALSE;
    int m_nTabPageID = 0;
    UINT m_nUID = 0;
    UINT m_nCaller = 0;
    BOOL m_bModality = FALSE;
    BOOL m_bUseMaxSize = FALSE;
    CSize m_minTrack{-1, -1};
    CSize m_maxTrack{0, 0};
    CString m_strMdiID;
    UINT m_nTemplateID = 0;
    UINT m_nIdleMsgID = AFX_IDS_IDLEMESSAGE;
    CString m_strIdleText;
    BOOL m_bInserted = FALSE;
    BOOL m_bAutoMenu = TRUE;
    int m_nActiveProg = 0;
    CWnd* m_pResizable = nullptr;
    CSize m_windowSize{0, 0};
    CSize m_resizableSize{0, 0};
    HICON m_hIcon = nullptr;
    BOOL m_bOwnIcon = FALSE;
    CCommandLists m_commands;
    CDialogResizeEngine m_resize;
};
