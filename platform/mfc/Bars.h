// Control bars: CToolBar (buttons that send commands, kept up to date by update-UI) and
// CStatusBar (panes with texts and icons), and the placing of bars in a window.
//
//  1. A toolbar button sends WM_COMMAND (its id, BN_CLICKED, the toolbar's handle) to the
//     toolbar's owner. The owner's update-UI handlers enable, check and name the buttons
//     whenever the bar gets WM_IDLEUPDATECMDUI (the owner's idle processing, or
//     OnUpdateCmdUI called directly); a button without a handler is disabled when asked to.
//  2. Status-bar panes are addressed by index; ID_SEPARATOR (0) panes stretch (SBPS_STRETCH)
//     or get the width set with SetPaneInfo; texts of indicator ids come from string resources.
#pragma once

#include "platform/mfc/Wnd.h"

#include <QtGui/QPixmap>

#include <memory>
#include <vector>

class CBitmap;
class CImageList;
class CToolTipCtrl;

struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    BYTE bReserved[6] = {};
    DWORD_PTR dwData = 0;
    INT_PTR iString = 0;
};

struct NMTOOLBARW {
    NMHDR hdr;
    int iItem;           // the button's command id
    TBBUTTON tbButton;
    int cchText;
    LPWSTR pszText;
    RECT rcButton;       // the button, in the toolbar's client coordinates
};
using NMTOOLBAR = NMTOOLBARW;
using LPNMTOOLBAR = NMTOOLBARW*;

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// The framework's idle prompt: what a frame shows when no command is pointed at.
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x4000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | 0x0200;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | 0x0800;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
// The sides a bar docks to (EnableDocking); bars dock at the top or the bottom of their site.
constexpr DWORD CBRS_ALIGN_ANY = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81D;

// WM_WINDOWPOSCHANGING (WinUser.h) is sent to a bar before the layer moves or sizes it; a
// handler may change the new place.

class CMiniFrameWnd;
constexpr DWORD CCS_ADJUSTABLE = 0x0020;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NODIVIDER = 0x0040;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
// Button styles of the toolbar control (the low byte of a CToolBar button style).
constexpr UINT TBSTYLE_BUTTON = 0x00;
constexpr UINT TBSTYLE_SEP = 0x01;
constexpr UINT TBSTYLE_CHECK = 0x02;
constexpr UINT TBSTYLE_DROPDOWN = 0x08;
constexpr UINT TBSTYLE_AUTOSIZE = 0x10;
constexpr UINT BTNS_DROPDOWN = TBSTYLE_DROPDOWN;
constexpr UINT BTNS_AUTOSIZE = TBSTYLE_AUTOSIZE;
constexpr UINT BTNS_WHOLEDROPDOWN = 0x80;
// Extended toolbar style: drop-down buttons get an arrow of their own.
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x00000001;
// TBN_DROPDOWN: a drop-down button (its arrow, or the whole button without arrows) was
// pressed; sent as WM_NOTIFY with an NMTOOLBAR to the toolbar's parent.
constexpr UINT TBN_FIRST = 0u - 700u;
constexpr UINT TBN_DROPDOWN = TBN_FIRST - 10;
constexpr LRESULT TBDDRET_DEFAULT = 0;
constexpr LRESULT TBDDRET_NODEFAULT = 1;
constexpr LRESULT TBDDRET_TREATPRESSED = 2;
constexpr UINT TBBS_BUTTON = 0x00;
constexpr UINT TBBS_SEPARATOR = 0x01;
constexpr UINT TBBS_CHECKBOX = 0x02;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_INDETERMINATE = 0x0200;
constexpr UINT TBBS_PRESSED = 0x0800;
constexpr UINT TBBS_DISABLED = 0x0400;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;
// A status-bar pane drawn by its owner (WM_DRAWITEM to the bar's parent, reflected to the
// bar's DrawItem; itemID is the pane's index).
constexpr UINT SBT_OWNERDRAW = 0x1000;
constexpr UINT reposDefault = 0;
constexpr UINT reposQuery = 1;
constexpr UINT reposExtra = 2;

// The layout rectangle the bars of a window share out (WM_SIZEPARENT): each bar takes its
// strip from `rect` and moves there (unless `bQuery`); `sizeTotal` sums what the bars took.
struct AFX_SIZEPARENTPARAMS {
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
    BOOL bQuery;
};

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    // Sends update-UI for the bar's items to `target` (the owner when null).
    virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) = 0;
    // The size the bar wants (width for horizontal bars is the parent's).
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    DWORD GetBarStyle() const { return m_barStyle; }
    void SetBarStyle(DWORD style) { m_barStyle = style; }
    ~CControlBar() override;

    // Docking: the sides (CBRS_ALIGN_TOP / CBRS_ALIGN_BOTTOM) the bar may dock to; 0 keeps it
    // where it is. The bar's parent becomes its dock site.
    void EnableDocking(DWORD dockStyle);
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    CWnd* GetDockSite() const { return m_pDockSite; }
    BOOL IsFloating() const { return m_pFloatFrame != nullptr; }
    // The small tool window that holds the bar while it floats; null while docked.
    CMiniFrameWnd* GetFloatingFrame() const { return m_pFloatFrame; }
    // Takes the bar out of its site into a floating tool window at `topLeft` (screen); the
    // site's bars are laid out again. FALSE when the bar cannot dock (no EnableDocking) or the
    // window cannot be made; a floating bar only moves.
    BOOL Float(CPoint topLeft);
    // Docks the bar back at the side `dockBarId` (AFX_IDW_DOCKBAR_TOP / _BOTTOM, 0: the side
    // it had, else the first it may dock to). FALSE when the side is not allowed.
    BOOL Dock(UINT dockBarId = 0);
    // Moves the bar after WM_WINDOWPOSCHANGING, whose handler may change the place.
    void PlaceBar(const CRect& rect);

protected:
    // Notifications, owner-draw requests and tool-tip requests the bar does not handle itself
    // go on to its owner; WM_SIZEPARENT places the bar (OnSizeParent).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Takes the bar's strip of the layout rectangle (top or bottom after its alignment).
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    DWORD m_barStyle = 0;
    DWORD m_dwDockStyle = 0;
    CWnd* m_pDockSite = nullptr;
    CMiniFrameWnd* m_pFloatFrame = nullptr;

private:
    void DropFloatFrame();
};

// The floating window of a control bar: a small tool window with a caption strip (the bar's
// text, a close button while it has WS_SYSMENU) over the bar. Double-clicking the caption docks
// the bar back; dragging it moves the window; the close button hides it with the bar.
class CMiniFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CMiniFrameWnd)

public:
    static constexpr int kCaptionHeight = 16;
    static constexpr int kBorder = 1;

    CMiniFrameWnd();
    ~CMiniFrameWnd() override;
    // The window for `bar`, owned by `site`, at `topLeft` (screen); FALSE when it cannot be made.
    BOOL CreateFor(CControlBar* bar, CWnd* site, CPoint topLeft);
    // Sizes the window to its bar and caption; the caption follows the text and WS_SYSMENU.
    void RecalcLayout();
    CControlBar* GetBar() const { return m_pBar; }
    // What the caption's double click and close button do.
    void OnCaptionDoubleClick();
    void OnCaptionClose();

private:
    CControlBar* m_pBar = nullptr;
    struct Caption;
    Caption* m_caption = nullptr;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar();
    ~CToolBar() override;
    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
    // Loads toolbar resource `id` and the bitmap of the same id. FALSE when the toolbar
    // resource does not exist (a missing bitmap leaves the buttons without images).
    BOOL LoadToolBar(UINT id);
    BOOL LoadBitmap(UINT id);
    // Buttons by command id (ID_SEPARATOR for separators); null `ids` with `count` makes
    // that many empty buttons.
    BOOL SetButtons(const UINT* ids, int count);
    int GetCount() const;
    UINT GetItemID(int index) const;
    // -1 when no button has the id.
    int CommandToIndex(UINT id) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    CString GetButtonText(int index) const;
    BOOL SetButtonText(int index, LPCTSTR text);
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;
    // Presses a button as a click would (sends its command when enabled); FALSE when disabled.
    BOOL PressButton(int index);

    // ---- building by hand (the toolbar control's messages) ----
    // Inserts a button before `index` (appends for a negative index or one past the end);
    // `image` indexes the image lists (-1: none); style TBBS_SEPARATOR makes a separator, an
    // empty text shows none. FALSE for an index beyond the end.
    BOOL InsertButton(int index, UINT id, int image, UINT style, const CString& text = CString());
    // FALSE for a bad index.
    BOOL DeleteButton(int index);
    // Turns button `index` into a separator `width` pixels wide that keeps its id and holds
    // `child` (may be null: an empty gap). FALSE for a bad index.
    BOOL SetButtonWindow(int index, CWnd* child, int width);
    CWnd* GetButtonWindow(int index) const;
    // The image index of a button; -1 for separators and bad indexes.
    int GetButtonImage(int index) const;
    void SetSizes(CSize button, CSize image);
    CSize GetButtonSize() const { return m_buttonSize; }
    CSize GetImageSize() const { return m_imageSize; }
    // The images of the buttons in their normal, hot and disabled states (the lists are not
    // owned; null: that state shows the normal image). Without lists the bitmap's images serve.
    void SetImageLists(CImageList* normal, CImageList* hot, CImageList* disabled);
    CImageList* GetImageList(int which) const;
    void SetButtonToolTip(int index, const CString& tip);
    CString GetButtonToolTip(int index) const;
    // The button's rectangle in the bar's client coordinates (empty for a bad index).
    void GetItemRect(int index, LPRECT rect) const;
    // TRUE when the button is pressed down (TB_PRESSBUTTON) or its menu is open.
    BOOL SetButtonPressed(int index, BOOL pressed);
    BOOL IsButtonPressed(int index) const;

    // ---- drop-down buttons and tool tips ----
    // The toolbar control's extended style (TBSTYLE_EX_DRAWDDARROWS); the previous one.
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const { return m_exStyle; }
    // The control itself: the framework's toolbar and its control are one window here.
    CToolBar& GetToolBarCtrl() { return *this; }
    // Sends TBN_DROPDOWN for button `index` to the parent, the button pressed meanwhile (as a
    // click on its arrow does); the parent's answer, TBDDRET_NODEFAULT for a bad index or a
    // button without the drop-down style.
    LRESULT DropDown(int index);
    // The text of button `index`'s tool tip as it would show now: asked of the bar with
    // TTN_GETDISPINFOW (id = the command; the owner answers what the bar does not), else the
    // string resource's tip part; empty for separators and bad indexes.
    CString ToolTipTextOf(int index);
    // The tool tip the bar's buttons ask through (made on first use).
    CToolTipCtrl* GetToolTips();

private:
    void ApplyImage(int index);
    void ConnectButton(int index);
    void ApplyDropDown(int index);
    DWORD m_exStyle = 0;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    std::vector<QPixmap> m_images;
    CImageList* m_lists[3] = {nullptr, nullptr, nullptr};
    CSize m_buttonSize{23, 22};
    CSize m_imageSize{16, 15};
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)

public:
    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT id = AFX_IDW_STATUS_BAR);
    // Panes for the ids; a pane's text is the string resource of its id (empty when none).
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const;
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
    BOOL SetPaneText(int index, const CString& text, BOOL update = TRUE) { return SetPaneText(index, text.GetString(), update); }
    CString GetPaneText(int index) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    // Shows an icon in the pane (null removes it). FALSE for a bad index.
    BOOL SetPaneIcon(int index, HICON icon);
    HICON GetPaneIcon(int index) const;
    void GetItemRect(int index, LPRECT rect) const;
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;
    // Draws an owner-drawn pane (SBT_OWNERDRAW); the base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
        HICON icon = nullptr;
    };
    std::vector<Pane> m_panes;
    void Relayout();
};
