// The frames of the form views: CTVMDIChildWnd, an MDI child of the main frame, and
// CTVFrameWnd, a top-level single-document frame. Both take their behaviour from the mixin
// CInitFrame: the view's window is the frame's client, the view's menu sits on a menu bar in
// a band at the top, the system menu is localised, the view's rights and disabled commands
// are refused, the view decides whether the frame may close, a modal form disables the frame
// of the view that opened it, a form is open only once, and the view's status and idle texts
// are shown on its status bar (or the main frame's info text).
//
// The frame sees its view through IFrameView, which the form view implements.
//
// Invariants:
//  1. A command on the view's list of disabled commands (the rights and the record modes fill
//     it) has no handler in the frame: its items and buttons are greyed and it never runs.
//  2. While a modal form's frame is open, the frame of the view that opened it is disabled;
//     the close of the modal form enables it again.
//  3. Two frames whose views carry the same form id are never open at once: the second
//     brings the first forward (unless it waits behind a modal form) and is not shown.
//  4. Without a view every operation of the mixin does nothing (or answers "not decided").
#pragma once

#include "platform/mfc/Bars.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Wnd.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/controls/XMenuBar.h"
#include "tvframelib/lists/XListCellEditor.h"

#include <functional>

class CInitMDI;
class CStatusBar;

constexpr UINT ID_FILE_CLOSE_FRAME = 57602;
constexpr UINT ID_FRAME_TOOLBAR = 59392;
constexpr UINT ID_FRAME_REBAR = 59396;
constexpr UINT SC_FRAME_SECURITY = 16;

// What a frame needs of the form it shows.
class IFrameView {
public:
    virtual ~IFrameView() = default;

    // The view's window object and its record-editing part.
    virtual CWnd* ViewWnd() = 0;
    virtual CInitMDI* ViewMixin() = 0;
    // Creates the view's window in `frame` (child, visible, bordered, empty rectangle, `id`).
    virtual BOOL CreateViewWindow(CWnd* frame, UINT id) = 0;
    // The form's unique id (two views with the same id are never open at once).
    virtual CString GetFVUID() const = 0;
    // A frame with no caption and no sizing border.
    virtual BOOL IsPlainFrame() const { return FALSE; }
    // Until the view's initial update has run the frame ignores its status texts.
    virtual BOOL IsInitialUpdated() const { return TRUE; }
    // The view that opened this one (its frame is disabled while this one is modal).
    virtual IFrameView* GetParentView() const { return nullptr; }
    // TRUE once the view has begun to close itself: the frame's close then goes through.
    virtual BOOL IsClosing();
    // The view's cancel logic: saves or discards and closes the form itself, or keeps it.
    virtual void OnCancel() = 0;
    // The rights editor of the view (system command 16).
    virtual void OnSecurity() {}
    // The view keeps the menu bar its frame built for it.
    virtual void SetMenuBar(CXMenuBar*) {}
    // The routing of the view's active property page(s): -1 not decided, 0 refused, 1 handled.
    // -1 here; a property view (CTVPropertyView) routes to its pages.
    virtual int PageCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
    // The frame was maximised or restored (a list form refreshes its list without a query).
    virtual void OnFrameSized() {}
    // The view's own command routing.
    virtual BOOL ViewCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
};

class CInitFrame : public IXListEditFrame {
public:
    CInitFrame();
    ~CInitFrame() override;
    CInitFrame(const CInitFrame&) = delete;
    CInitFrame& operator=(const CInitFrame&) = delete;

    // Creates and shows the frame; FALSE without a view, when the form is open already or
    // when the window cannot be created.
    virtual BOOL ShowMdiFrame() = 0;

    // Replaces the frame's menu by the view's menu on the menu bar.
    void LoadMenuA();
    // Applies the rights rows of `menuId` and `entityCode` to the view's command list.
    void MenuSecurity(DWORD menuId, int entityCode);
    // Rebuilds the frame's system menu as the main frame's (nothing without a view).
    void UpdateSysMenu();
    // The frame refuses to close while this is FALSE (and brings no open twin forward).
    void SetCanClose(BOOL canClose) { m_bCanClose = canClose; }
    // A list of the view starts (FALSE) or ends (TRUE) an edit in its modeless editor.
    void EnableForListEdit(BOOL enable) override { m_bEnable = enable; }

    // Breaks `text` into lines at blanks so that each line fits `width` as `measure` finds it;
    // a single word wider than `width` stays on a line of its own.
    static CString BreakToWidth(const CString& text, int width, const std::function<int(const CString&)>& measure);

    CWnd* m_pFrameWnd = nullptr;
    IFrameView* m_pView = nullptr;
    CWnd* m_pMainWnd = nullptr;
    CXMenuBar m_wndMenuBar;
    CControlBar* m_pReBar = nullptr; // owned; the band that holds the menu bar
    BOOL m_bModal = FALSE;
    BOOL m_bCanClose = TRUE;
    // Cleared while a list of the view edits a cell in its modeless editor (the view's other
    // controls are disabled meanwhile).
    BOOL m_bEnable = TRUE;
    // The frame object deletes itself when its window is gone (as frame windows do); an
    // owner that keeps the object clears it.
    BOOL m_bAutoDelete = TRUE;

protected:
    void SetModal(BOOL modal);
    // 1 created, 0 failed, -1 no view (the default client is created instead).
    int CreateClient(UINT id = AFX_IDW_PANE_FIRST);
    BOOL CreateMenuBar(UINT menuId);
    // TRUE: the close request was handled (ignored or passed to the view).
    BOOL Close();
    LRESULT SetIdleMessage(WPARAM id);
    BOOL ToolTipText(UINT command, CString& tip);
    LRESULT ToolbarDropDown(UINT command);
    void SetActiveProg(BOOL activating);
    BOOL FrameWindowIsOpen();
    void Size(UINT type);
    void EnterIdle();
    // WM_SETMESSAGESTRING: wParam a command id, or 0 with lParam the address of a string object.
    LRESULT SetMessageString(WPARAM id, LPARAM text);
    // Shows the status text of `id`, or `text` when `id` is 0, on pane 0 of the view's status bar.
    void ShowMessageText(UINT id, const CString& text);
    LRESULT SetStatusMsg(WPARAM wParam, LPARAM text);
    int CmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
    void MenuSelect(UINT itemId);
    void Move() {}

    // The messages the two frames answer alike; FALSE when the frame's own handling applies.
    BOOL FrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Places the bars and the view in the frame's client area.
    void RecalcLayout();

private:
    CStatusBar* ViewStatusBar() const;
    void ShowStatusText(const CString& text);
    CWnd* ParentViewFrame() const;
};

class CTVMDIChildWnd : public CFrameWnd, public CInitFrame {
    DECLARE_DYNCREATE(CTVMDIChildWnd)

public:
    CTVMDIChildWnd();
    BOOL ShowMdiFrame() override;
    void PostNcDestroy() override;
    // The bars and the view are placed by the mixin.
    void RecalcLayout(BOOL notify = TRUE) override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The frame becomes (or stops being) the active child.
    void OnUpdateFrameMenu(BOOL activating);
};

class CTVFrameWnd : public CFrameWnd, public CInitFrame {
    DECLARE_DYNCREATE(CTVFrameWnd)

public:
    CTVFrameWnd();
    BOOL ShowMdiFrame() override;
    void PostNcDestroy() override;
    // The bars and the view are placed by the mixin.
    void RecalcLayout(BOOL notify = TRUE) override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Where a maximised frame goes: below the main window's bars, x 2 and y 110, 12 pixels
    // narrower and 140 lower than the maximised window.
    static CRect MaximisedPlace(const CRect& maximised);

    BOOL m_bInMaximize = FALSE;
};
