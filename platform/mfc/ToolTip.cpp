// Tool tips and their text requests (see ToolTip.h).
#include "platform/mfc/ToolTip.h"

#include <QtCore/QPointer>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// Shows the tip of a watched window on its widget's tool-tip event.
class TipWatcher : public QObject {
public:
    // The widget is the watcher's parent, so the watcher is freed with it. Tip and window are kept
    // as handles and looked up at each event; the event passes on when either lookup gives
    // nothing.
    TipWatcher(HWND tip, HWND watched, QObject* parent) : QObject(parent), m_tip(tip), m_watched(watched) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* ctrl = dynamic_cast<CToolTipCtrl*>(CWnd::FromHandle(m_tip));
        CWnd* wnd = CWnd::FromHandle(m_watched);
        if (!ctrl || !wnd)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // An empty text goes through as well: ShowToolTip then hides a tip left from another spot,
        // and the event still counts as handled.
        tv::ShowToolTip(qobject_cast<QWidget*>(object), help->globalPos(), ctrl->TipTextAt(wnd, CPoint(help->pos().x(), help->pos().y())));
        return true;
    }
    HWND watched() const { return m_watched; }

private:
    HWND m_tip;
    HWND m_watched;
};

} // namespace

namespace tv {

CString AskToolTipText(HWND notify, HWND from, UINT_PTR id, UINT flags)
{
    CWnd* target = CWnd::FromHandle(notify);
    if (!target)
        return CString();
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = from;
    info.hdr.idFrom = id;
    info.hdr.code = TTN_GETDISPINFOW;
    // Pointing at szText beforehand lets a handler answer by filling szText alone; if nobody
    // answers, the zeroed buffer gives an empty text.
    info.lpszText = info.szText;
    info.uFlags = flags;
    target->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
    if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACK)
        return CString();
    const auto value = reinterpret_cast<UINT_PTR>(info.lpszText);
    // With hinst set, a value that fits in 16 bits is a resource id and not an address, so it must
    // be sorted out before the pointer is read.
    if (info.hinst && value <= 0xFFFF) {
        CString text;
        text.LoadString(static_cast<UINT>(value));
        return text;
    }
    if (info.lpszText == info.szText) {
        int n = 0;
        // A text may fill all 80 places without a closing zero. The bound is tested before the
        // read, so such a text ends with n = 80.
        while (n < 80 && info.szText[n])
            ++n;
        return CString(QString::fromUtf16(info.szText, n));
    }
    return CString(info.lpszText);
}

void ShowToolTip(QWidget* widget, const QPoint& global, const CString& text)
{
    if (text.IsEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(global, text.qt(), widget);
}

} // namespace tv

CToolTipCtrl::~CToolTipCtrl()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    if (!parent || GetSafeHwnd())
        return FALSE;
    // The window has no size; it supplies the handle that watchers look up and that requests carry
    // as hwndFrom, while QToolTip draws the text.
    return CreateEx(0, u"tooltips_class32", nullptr, WS_POPUP | style, 0, 0, 0, 0, parent->m_hWnd, nullptr);
}

CToolTipCtrl::Tool* CToolTipCtrl::find(HWND hwnd, UINT_PTR id)
{
    for (Tool& t : m_tools)
        if (t.hwnd == hwnd && t.id == id)
            return &t;
    return nullptr;
}

const CToolTipCtrl::Tool* CToolTipCtrl::find(HWND hwnd, UINT_PTR id) const
{
    return const_cast<CToolTipCtrl*>(this)->find(hwnd, id);
}

void CToolTipCtrl::watch(HWND hwnd)
{
    // A window without a widget gets no watcher, yet AddTool keeps its tool, so GetText and
    // TipTextAt still answer for it.
    CWnd* wnd = CWnd::FromHandle(hwnd);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget)
        return;
    for (QObject* child : widget->children())
        if (auto* w = dynamic_cast<TipWatcher*>(child); w && w->watched() == hwnd)
            return;
    widget->installEventFilter(new TipWatcher(m_hWnd, hwnd, widget));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect, UINT_PTR id)
{
    if (!GetSafeHwnd() || !wnd || !wnd->GetSafeHwnd())
        return FALSE;
    Tool tool;
    if (!rect && id == 0) {
        // The whole window: its parent is asked for callback texts.
        CWnd* parent = wnd->GetParent();
        // A window without a parent is asked itself.
        tool.hwnd = parent ? parent->m_hWnd : wnd->m_hWnd;
        tool.id = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        tool.flags = TTF_IDISHWND;
    } else {
        tool.hwnd = wnd->m_hWnd;
        tool.id = id;
        if (rect)
            tool.rect = *rect;
    }
    // The callback marker is not a readable address, so it is compared before a string is made
    // from the pointer.
    tool.callback = text == LPSTR_TEXTCALLBACK;
    if (!tool.callback)
        tool.text = CString(text ? text : u"");
    if (Tool* existing = find(tool.hwnd, tool.id))
        *existing = tool;
    else
        m_tools.push_back(tool);
    watch(wnd->m_hWnd);
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    if (!wnd)
        return;
    for (auto it = m_tools.begin(); it != m_tools.end(); ++it) {
        // With id 0 a window tool is found by its handle, whatever parent it was stored under; the
        // second test finds rectangles. The watcher stays on the widget, and TipTextAt gives it an
        // empty text once no tool matches.
        const bool byWindow = (it->flags & TTF_IDISHWND) && id == 0 && it->id == reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        if (byWindow || (it->hwnd == wnd->m_hWnd && it->id == id)) {
            m_tools.erase(it);
            return;
        }
    }
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR id)
{
    for (Tool& t : m_tools) {
        const bool byWindow = (t.flags & TTF_IDISHWND) && id == 0 && wnd && t.id == reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        if (byWindow || (wnd && t.hwnd == wnd->m_hWnd && t.id == id)) {
            // A tool can change kind here: a given text ends the requests, the marker starts them
            // again.
            t.callback = text == LPSTR_TEXTCALLBACK;
            t.text = t.callback ? CString() : CString(text ? text : u"");
            return;
        }
    }
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect)
{
    if (Tool* t = wnd && rect ? find(wnd->m_hWnd, id) : nullptr)
        t->rect = *rect;
}

CString CToolTipCtrl::textOf(const Tool& tool) const
{
    // The answer to a request is not stored, so the owner can give a different text each time.
    return tool.callback ? tv::AskToolTipText(tool.hwnd, m_hWnd, tool.id, tool.flags) : tool.text;
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR id) const
{
    text.Empty();
    for (const Tool& t : m_tools) {
        const bool byWindow = (t.flags & TTF_IDISHWND) && id == 0 && wnd && t.id == reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        if (byWindow || (wnd && t.hwnd == wnd->m_hWnd && t.id == id)) {
            text = textOf(t);
            return;
        }
    }
}

void CToolTipCtrl::Activate(BOOL activate)
{
    m_active = activate;
    if (!activate)
        Pop();
}

void CToolTipCtrl::Pop()
{
    QToolTip::hideText();
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    return std::exchange(m_maxWidth, width);
}

void CToolTipCtrl::SetDelayTime(UINT, int) {}

CString CToolTipCtrl::TipTextAt(CWnd* wnd, CPoint point) const
{
    if (!m_active || !wnd)
        return CString();
    for (const Tool& t : m_tools) {
        // Tools are tried in the order they were added and the first match ends the search, even
        // with an empty text. A window tool matches at every point, so one added before a
        // rectangle of the same window wins inside that rectangle too.
        if ((t.flags & TTF_IDISHWND) && t.id == reinterpret_cast<UINT_PTR>(wnd->m_hWnd))
            return textOf(t);
        if (!(t.flags & TTF_IDISHWND) && t.hwnd == wnd->m_hWnd && t.rect.PtInRect(point))
            return textOf(t);
    }
    return CString();
}
