// CDialogResize: the resizable-dialog base of the client's dialogs and pages, and
// CInfobarCtrl, the caption bar above the main dialog's pages.
//
// CDialogResize lays its controls out with the library's resize engine from the static table
// its class returns (GetDlgResizeMap): the client size is taken as it is (the main dialog
// lists its bars as rows), there is no run-time map, no maximum track size and no switch that
// suspends the layout.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Gdi.h"
#include "tvframelib/frame/DialogResizeEngine.h"

class CDialogResize : public CDialog {
public:
    CDialogResize(UINT templateId, CWnd* parent = nullptr);

    // The class's layout table, ended by {-1, 0}; the base's is empty.
    virtual const AfxResizeMap* GetDlgResizeMap() const;
    // Prepares the engine from the table (call from OnInitDialog).
    void InitResizing(BOOL addGrip, BOOL useMinTrackSize, DWORD forcedStyle);
    const CDialogResizeEngine& ResizeEngine() const { return m_resize; }

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    CDialogResizeEngine m_resize;
};

// The caption bar: the current page's title as a drop-down button that opens the page menu,
// followed by a second text (the current operation).
class CInfobarCtrl : public CStatic {
public:
    CInfobarCtrl();
    // Subclasses the static control `id` of `parent` and makes the font.
    BOOL Attach(UINT id, CWnd* parent);
    void SetTitle(const CString& title);
    void SetText(const CString& text);
    CString GetTitle() const { return m_strTitle; }
    CString GetText() const { return m_strText; }
    CRect TitleRect() const { return m_rcTitle; }
    BOOL IsHot() const { return m_bHot; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // Opens the page menu under the bar and sends the chosen command to the parent.
    void OpenPageMenu();

    CFont m_font;
    CString m_strTitle;
    CString m_strText;
    CRect m_rcTitle{0, 0, 0, 0};
    BOOL m_bHot = FALSE;
    BOOL m_bPressed = FALSE;
};
