// Tool tips: CToolTipCtrl and the text request (TTN_GETDISPINFO / TTN_NEEDTEXT) that tool
// tips, toolbar buttons and windows with tool tips enabled send when a tip is about to show.
//
//  1. A tool is a window (TTF_IDISHWND: the tool is the whole window, its id the window's
//     handle) or a rectangle of a window's client area with an id. Its text is given, or
//     LPSTR_TEXTCALLBACK: then the text is asked for each time the tip shows.
//  2. The request is WM_NOTIFY to the window that holds the tool (for a window tool, its
//     parent), code TTN_GETDISPINFOW, hdr.hwndFrom the tool tip, hdr.idFrom the tool's id,
//     uFlags the tool's flags. The answer is lpszText (a text, or a string-resource id when
//     hinst is set), else szText; an empty answer shows no tip.
//  3. The tip shows on the widget's tool-tip event over an active tool with a non-empty text;
//     TipTextAt gives the same text without a mouse, for the layer's own callers and tests.
#pragma once

#include "platform/mfc/Wnd.h"

#include <vector>

class QPoint;
class QWidget;

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;
constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOW;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTW;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_DI_SETITEM = 0x8000;

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr int TTDT_AUTOMATIC = 0;
constexpr int TTDT_RESHOW = 1;
constexpr int TTDT_AUTOPOP = 2;
constexpr int TTDT_INITIAL = 3;

// The text of a tool whose owner supplies it on request.
inline LPTSTR const LPSTR_TEXTCALLBACK = reinterpret_cast<LPTSTR>(static_cast<INT_PTR>(-1));

struct NMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};

struct NMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};

using NMTTDISPINFO = NMTTDISPINFOW;
using LPNMTTDISPINFO = NMTTDISPINFOW*;
using TOOLTIPTEXTA = NMTTDISPINFOA;
using TOOLTIPTEXTW = NMTTDISPINFOW;
using TOOLTIPTEXT = NMTTDISPINFOW;

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)

public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;

    using CWnd::Create;
    // The tip window of `parent` (its owner). FALSE without a parent or a second time.
    BOOL Create(CWnd* parent, DWORD style = 0);

    // A tool: the window `wnd` itself (id 0, or TTF_IDISHWND with the window as id) or the
    // rectangle `rect` of its client area with `id`. `text` may be LPSTR_TEXTCALLBACK.
    // FALSE without a tip window or a tool window; an existing tool of the same window and id
    // is replaced.
    BOOL AddTool(CWnd* wnd, LPCTSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR id = 0);
    BOOL AddTool(CWnd* wnd, const CString& text, LPCRECT rect = nullptr, UINT_PTR id = 0)
    {
        return AddTool(wnd, text.GetString(), rect, id);
    }
    // Nothing for an unknown tool.
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(const CString& text, CWnd* wnd, UINT_PTR id = 0) { UpdateTipText(text.GetString(), wnd, id); }
    void SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect);
    // The tool's text, asked for when it is a callback; empty for an unknown tool.
    void GetText(CString& text, CWnd* wnd, UINT_PTR id = 0) const;
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    // An inactive tip shows nothing.
    void Activate(BOOL activate);
    BOOL IsActive() const { return m_active; }
    // Mouse messages for the tip, as the framework relays them; the layer's tip follows the
    // widgets' own tool-tip events, so nothing more is needed.
    void RelayEvent(LPMSG) {}
    void Pop();
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const { return m_maxWidth; }
    void SetDelayTime(UINT duration, int time);
    // The text the tip shows for the mouse at `point` (client coordinates of `wnd`): empty
    // when the tip is inactive, no tool holds the point, or the tool's text is empty.
    CString TipTextAt(CWnd* wnd, CPoint point) const;

private:
    struct Tool {
        HWND hwnd = nullptr;   // the window that holds the tool
        UINT_PTR id = 0;
        UINT flags = 0;
        CRect rect;
        CString text;
        bool callback = false;
    };
    Tool* find(HWND hwnd, UINT_PTR id);
    const Tool* find(HWND hwnd, UINT_PTR id) const;
    CString textOf(const Tool& tool) const;
    void watch(HWND hwnd);

    std::vector<Tool> m_tools;
    BOOL m_active = TRUE;
    int m_maxWidth = -1;
};

namespace tv {

// Asks `notify` for the text of tool `id` (the request of invariant 2, sent from the tip
// window `from`); empty when nobody answers.
CString AskToolTipText(HWND notify, HWND from, UINT_PTR id, UINT flags);
// Shows `text` as the tip of `widget` at the global point (hides the tip for an empty text).
void ShowToolTip(QWidget* widget, const QPoint& global, const CString& text);

} // namespace tv
