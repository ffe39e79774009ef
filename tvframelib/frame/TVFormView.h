// CTVFormView: the form view of the library, a dialog-template view in its own MDI child frame
// that behaves like a record dialog; it opens in the library's MDI child frame (CTVMDIChildWnd)
// or, when the program gives it one, a single-document frame (CTVFrameWnd).
//
// The view joins the form view, the record-editing mixin CInitMDI (record mode, modified flag,
// validation with its questions, toolbar, accelerators, command lists and redirections) and the
// session's registry of open windows (ISessionForm). It opens itself in a new frame, shows the
// record mode in the caption, keeps a multi-line status bar on its frame, follows a fixed
// keyboard protocol, and closes together with the child views it opened.
//
// Invariants:
//  1. Two registered views with the same unique identifier (SetFVUID, else the class name) are
//     never open at once: the second DoModeless brings the first forward and deletes itself.
//  2. A view registered in the session stays registered until its window is destroyed; the
//     parent view is told (WM_MDIDIALOGCLOSED, then WM_CHILDVIEWCLOSED) before the view leaves.
//  3. OK and Cancel close the child views first; a child that refuses keeps the parent open and
//     the remaining children are not asked.
//  4. The view object belongs to its window: it is deleted when the window is destroyed (or by
//     DoModeless when the frame refuses it).
//
// Closing, in order: OnOK/OnCancel validate (the mixin's Validate: save or delete question) ->
// CloseChilds -> the focused control commits (WM_KILLFOCUS) -> DlgClose(1 or 2) -> WM_CLOSE to
// the frame -> OnDestroy (menu reopened, parent told, registry left).
#pragma once

#include "platform/mfc/DocView.h"
#include "tvframelib/controls/XStatusBar.h"
#include "tvframelib/data/SessionWindows.h"
#include "tvframelib/frame/AnchorLayout.h"
#include "tvframelib/frame/InitFrame.h"
#include "tvframelib/frame/InitMDI.h"

#include <vector>

class CTVDocument;
class CTVFormView;

// From a closing form view to its parent view.
constexpr UINT WM_CHILDVIEWCLOSED = 0x8063;
// The timer that closes a form opened in delete mode after its question.
constexpr UINT_PTR TV_FORMVIEW_TIMER = 1002;
// The control id of a form's status bar in its frame.
constexpr UINT TV_FORMVIEW_STATUSBAR = 59393;
constexpr UINT TV_FORMVIEW_OPEN_DELAY = 100;

class CTVFormView : public CFormView, public CInitMDI, public ISessionForm, public IFrameView {
    DECLARE_DYNCREATE(CTVFormView)

protected:
    CTVFormView();
    explicit CTVFormView(UINT templateId);

public:
    ~CTVFormView() override;

    // ---- overridables ---------------------------------------------------------------------------
    // Anchors every child top-left to top-left; derived views re-anchor what should stretch.
    virtual void InitAnchors();
    // After the frame was fitted to the template; empty here.
    virtual void InitialUpdate();
    virtual void OnOK() override;
    virtual void OnCancel() override;
    // Applies the rights of the view's tabs; empty here.
    virtual void TabSecurity(CTVFormView* view, DWORD menuId);
    // Runs the rights editor for the frame's menu (only in a frame with a menu bar).
    void OnSecurity() override;
    // Enables or disables the parent frame and the view.
    BOOL EnableWindow(BOOL enable) override;
    BOOL OnInitDialog() override;

    // ---- opening ---------------------------------------------------------------------------------
    // Opens the view in a new child frame (modal to the main window with TRUE). FALSE when the
    // frame refuses (same identifier open, or creation failed): the view has then deleted
    // itself and must not be touched.
    BOOL DoModeless(BOOL modal = FALSE);
    // The same in a frame the program made (a single-document frame): the frame is taken over
    // and deleted with the view when it refuses.
    BOOL DoModelessIn(CInitFrame* frame, BOOL modal = FALSE);
    // DoModeless(TRUE), TRUE or FALSE; no loop of its own: the frame keeps the others disabled.
    INT_PTR DoModal() override { return DoModeless(TRUE) ? TRUE : FALSE; }

    // ---- caption, identifier, parent and children ----------------------------------------------------
    // Stores the text as the default caption and shows it as the frame's title.
    void SetWindowTextA(CString text);
    // The default caption (not the frame's present title).
    void GetWindowTextA(CString& text) const { text = GetDefCaption(); }
    void SetFVUID(CString uid) { m_strFVUID = uid; }
    CString GetFVUID() const override { return m_strFVUID; }
    void SetParentView(CTVFormView* parent) { m_pParentView = parent; }
    CTVFormView* GetParentView() const override { return m_pParentView; }
    void AddChild(CTVFormView* child) { m_arrChildViews.push_back(child); }
    void RemoveChild(CTVFormView* child);
    const std::vector<CTVFormView*>& ChildViews() const { return m_arrChildViews; }
    // Closes the child views with OK (TRUE) or Cancel; FALSE when one refused.
    BOOL CloseChilds(BOOL ok);
    void OnClose();

    // ---- frame and bars --------------------------------------------------------------------------
    // The status bar of `rows` text rows (0 keeps the present count) on the parent frame; FALSE
    // without a parent frame or when the bar cannot be made.
    BOOL CreateStatusBar(int rows);
    void SetStatusBarRows(int rows);
    CXStatusBar& GetStatusBar() { return m_wndStatusBar; }
    // The previous icon; NULL without a parent frame.
    HICON SetIcon(HICON icon, BOOL big);
    // A fixed dialog frame around the view, and back to a sizable one; both size the frame so
    // that the view gets its total size (the template's) beside the frame's bars. Nothing
    // without a parent frame.
    void FreezeView();
    void UnFreezeView();
    void SetMinWndSize(const CSize& size) { m_minTrackSize = size; }
    CSize GetMinWndSize() const { return m_minTrackSize; }
    CTVDocument* GetDocument() const;
    // The parent frame when it is one of the library's form frames; null otherwise.
    CInitFrame* GetFormFrame() const;

    void AddWndAnchor(UINT id, UINT topLeft, UINT bottomRight) override;
    void RemoveWndAnchor(UINT id) override;

    // ---- ISessionForm ------------------------------------------------------------------------------
    ISessionRegistrant* GetRegistrant() override { return this; }
    void ShowParentFrame(int command) override;
    void ActivateParentFrame() override;

    // ---- IFrameView ------------------------------------------------------------------------------
    CWnd* ViewWnd() override { return this; }
    CInitMDI* ViewMixin() override { return this; }
    BOOL CreateViewWindow(CWnd* frame, UINT id) override;
    BOOL IsPlainFrame() const override { return m_bPlainFrame; }
    BOOL IsInitialUpdated() const override { return m_bInitialUpdated; }
    BOOL IsClosing() override { return m_bClosing; }

    // ---- framework overrides -------------------------------------------------------------------------
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    std::vector<CTVFormView*> m_arrChildViews;
    int m_nEntityCode = TV_ENTITY_RECORD_DIALOG;
    BOOL m_bPlainFrame = FALSE;
    BOOL m_bInitialUpdated = FALSE;
    BOOL m_bClosing = FALSE;
    BOOL m_bCloseChilds = TRUE;
    CString m_strFVUID;
    int m_nStatusBarRows = 2;
    BOOL m_bChildClosed = FALSE;
    CTVFormView* m_pParentView = nullptr;

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnCtrlLostFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnToParentFrame(UINT message, WPARAM wParam, LPARAM lParam);
    // The mixin's cancelling flag.
    BOOL& Cancelling() { return CInitMDI::m_bClosing; }
    // The frame's title combined with the record mode ("%s < %s >").
    void FormatCaption();
    // Ctrl+Space: the frame's system menu at the corner of its client area.
    void TrackFrameSystemMenu();
    void KillFocusOfFocusWindow();
    // TRUE while the focus is on the mixin's grid.
    BOOL FocusOnGrid() const;
    // Sends WM_CLOSE to the redirection target, or closes the view's frame with `how`.
    void CloseThroughFrame(int how);

    CXStatusBar m_wndStatusBar;
    CAnchorLayout m_anchors;
    CSize m_minTrackSize;
    HWND m_hFrameWnd = nullptr;

private:
    // The frame's window size that gives the view its total size beside the frame's borders,
    // caption and bars.
    CSize FrameSizeForView(CFrameWnd* frame);
    void FitFrameToView(CFrameWnd* frame);
};
