// CWnd: creation, destruction, relations, state, geometry and message dispatch.
#include "platform/mfc/Wnd.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/MdiMessages.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/mfc/WndProc.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

using namespace tv;

namespace {

QWidget* widgetOf(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    return data ? data->widget.data() : nullptr;
}

// A popup below a widget in Qt's tree (a window that Windows would call owned), with the
// enabled state of its own and the control that had its focus.
struct OwnedPopup {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
    bool enabled = true;
};

std::vector<OwnedPopup> OwnedPopups(const QWidget* owner)
{
    std::vector<OwnedPopup> popups;
    for (QWidget* child : owner->findChildren<QWidget*>()) {
        if (!child->isWindow())
            continue;
        bool enabled = child->isEnabled();
        const QVariant v = child->property(kHandleProperty);
        if (auto data = v.isValid() ? FindWindowData(reinterpret_cast<HWND>(v.value<quintptr>())) : nullptr)
            enabled = !(data->style & WS_DISABLED);
        popups.push_back({child, child->focusWidget(), enabled});
    }
    return popups;
}

// Sets a window's widget enabled or disabled as Windows does: the window and its controls
// follow, the popups it owns keep their own state (Qt would disable every widget below).
void SetWidgetEnabled(QWidget* w, bool enable)
{
    const std::vector<OwnedPopup> popups = enable ? std::vector<OwnedPopup>{} : OwnedPopups(w);
    w->setEnabled(enable);
    for (const OwnedPopup& popup : popups) {
        if (!popup.window || !popup.enabled)
            continue;
        popup.window->setEnabled(true);
        if (popup.focus && popup.focus->window() == popup.window && popup.window->focusWidget() != popup.focus)
            popup.focus->setFocus(Qt::OtherFocusReason);
    }
}

// A window whose parent is an MDI client area.
bool IsMdiChild(const WindowData& data)
{
    if (!data.IsChild() || !data.parent)
        return false;
    auto parent = FindWindowData(data.parent);
    return parent && parent->className.compare(QLatin1String("MDICLIENT"), Qt::CaseInsensitive) == 0;
}

// Tells the MDI client of an MDI child what happened to the child (WM_MDICHILDNOTIFY); nothing
// for any other window, or while the client itself is being destroyed.
void NotifyMdiClient(const WindowData& data, UINT event)
{
    if (!IsMdiChild(data))
        return;
    auto parent = FindWindowData(data.parent);
    if (!parent || !parent->alive || parent->destroying)
        return;
    ::SendMessage(data.parent, WM_MDICHILDNOTIFY, event, reinterpret_cast<LPARAM>(data.handle));
}

// The rectangle a maximised or minimised child window goes back to when it is restored.
constexpr const char* kNormalRectProperty = "tvNormalRect";

// Maximises, minimises or restores a child window as Windows does. Qt keeps no such state for a
// widget that is not a window (a change of its geometry drops it), so the state of a child is
// its WS_MAXIMIZE / WS_MINIMIZE style. A maximised child fills its parent's client area; the
// rectangle it had is kept and given back on restore (SW_RESTORE, SW_SHOWNORMAL). The change is
// reported by WM_SIZE, also when the size stays the same. FALSE for the commands that only show
// or hide.
bool ShowChildWindow(WindowData& data, QWidget* w, int command)
{
    const bool maximise = command == SW_SHOWMAXIMIZED;
    const bool minimise = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE;
    const bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
    if (!maximise && !minimise && !restore)
        return false;
    const DWORD oldState = data.style & (WS_MAXIMIZE | WS_MINIMIZE);
    const DWORD newState = maximise ? WS_MAXIMIZE : minimise ? WS_MINIMIZE : 0;
    const QSize size = w->size();
    if (!oldState && newState)
        w->setProperty(kNormalRectProperty, w->geometry());
    data.style = (data.style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | newState;
    if (maximise) {
        if (QWidget* parent = w->parentWidget())
            w->setGeometry(parent->rect());
    } else if (restore && oldState) {
        const QRect normal = w->property(kNormalRectProperty).toRect();
        if (normal.isValid())
            w->setGeometry(normal);
    }
    w->show();
    if (w->size() == size && oldState != newState) {
        const UINT type = maximise ? SIZE_MAXIMIZED : minimise ? SIZE_MINIMIZED : SIZE_RESTORED;
        CallWindowProc(data.handle, WM_SIZE, type, MAKELONG(size.width(), size.height()));
    }
    return true;
}

} // namespace

namespace tv {

void ReleaseWindow(const std::shared_ptr<WindowData>& data)
{
    data->alive = false;
    UnregisterWindow(data->handle);
    if (auto parent = FindWindowData(data->parent)) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), data->handle), c.end());
    }
    CWnd* wnd = data->wnd;
    data->wnd = nullptr;
    if (wnd) {
        wnd->m_hWnd = nullptr;
        if (data->ownsWnd)
            delete wnd;
        else
            wnd->PostNcDestroy();
    }
}

WndHook::~WndHook()
{
    // The widget went away without DestroyWindow (its parent widget was deleted): the window
    // ends with it.
    auto data = FindWindowData(m_hwnd);
    if (!data || !data->alive || data->destroying || data->hook != this)
        return;
    data->hook = nullptr;
    data->widget = nullptr;
    ReleaseWindow(data);
}

QWidget* WindowData::ClientWidget() const
{
    return client ? client.data() : widget.data();
}

std::shared_ptr<WindowData> WindowOfWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHandleProperty);
        if (v.isValid()) {
            auto data = FindWindowData(reinterpret_cast<HWND>(v.value<quintptr>()));
            if (data && data->alive)
                return data;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

std::vector<HWND> ChildWindows(HWND parent)
{
    auto data = FindWindowData(parent);
    if (!data)
        return {};
    return data->children;
}

} // namespace tv

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd) {
        auto data = FindWindowData(m_hWnd);
        if (data && data->wnd == this) {
            // The object goes first: destroy the window without calling back into it.
            data->ownsWnd = false;
            data->wnd = nullptr;
            m_hWnd = nullptr;
            ::DestroyWindow(data->handle);   // on the window's thread, waiting for it
        }
    }
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* self = tv::OpaquePointer(this);
    return self ? self->m_hWnd : nullptr;
}

tv::WindowData* CWnd::Data() const
{
    const CWnd* self = tv::OpaquePointer(this);
    if (!self || !self->m_hWnd)
        return nullptr;
    auto data = FindWindowData(self->m_hWnd);
    return data && data->alive ? data.get() : nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    return data && data->alive ? data->wnd : nullptr;
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    auto data = WindowOfWidget(widget);
    return data ? data->wnd : nullptr;
}

QWidget* CWnd::GetWidget() const
{
    WindowData* d = Data();
    return d ? d->widget.data() : nullptr;
}

CString CWnd::GetClassName() const
{
    WindowData* d = Data();
    return d ? CString(d->className) : CString();
}

// ---- creation and destruction ---------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentHwnd, HMENU menuOrId, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hMenu = menuOrId;
    cs.hwndParent = parentHwnd;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    style = static_cast<DWORD>(cs.style);
    const bool messageOnly = cs.hwndParent == HWND_MESSAGE || !IsGuiThread() ||
                             !qobject_cast<QApplication*>(QCoreApplication::instance());
    std::shared_ptr<WindowData> parentData;
    if (!messageOnly && cs.hwndParent) {
        parentData = FindWindowData(cs.hwndParent);
        if (!parentData || !parentData->alive)
            return FALSE;
    }
    if ((style & WS_CHILD) && !parentData)
        return FALSE;

    auto data = NewWindowData();
    data->wnd = this;
    m_hWnd = data->handle;
    data->style = style & ~WS_VISIBLE;
    data->exStyle = cs.dwExStyle;
    data->className = cs.lpszClass ? QString::fromUtf16(cs.lpszClass) : QString();
    const QString name = cs.lpszName ? QString::fromUtf16(cs.lpszName) : QString();
    if (style & WS_CHILD) {
        data->parent = cs.hwndParent;
        data->id = static_cast<int>(reinterpret_cast<UINT_PTR>(cs.hMenu));
        parentData->children.push_back(data->handle);
    } else if (parentData) {
        data->owner = cs.hwndParent;
    }

    if (messageOnly) {
        data->hook = new WndHook(data->handle);
        data->ownedHook = true;
        data->text = name;
        data->rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    } else {
        InstallKeyFilter();
        GuiQueue();
        // A child sits in its parent's client area; an owned window is a window of its own.
        QWidget* parentWidget = !parentData ? nullptr : (style & WS_CHILD) ? parentData->ClientWidget() : parentData->widget.data();
        QWidget* w = MakeWidgetForClass(*data, parentWidget, name);
        if (!(style & WS_CHILD)) {
            w->setWindowFlags((parentWidget ? Qt::Dialog : Qt::Window) | w->windowFlags());
            if (style & WS_CAPTION)
                w->setWindowTitle(name);
        }
        w->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(data->handle)));
        if (cs.cx > 0 && cs.cy > 0 && cs.x != static_cast<int>(0x80000000))
            w->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
        else if (cs.cx > 0 && cs.cy > 0)
            w->resize(cs.cx, cs.cy);
        if (style & WS_DISABLED)
            w->setEnabled(false);
        else if (w->isWindow() && !w->isEnabled())
            w->setEnabled(true);   // a popup created under a disabled owner starts enabled
        data->widget = w;
        data->hook = new WndHook(data->handle);
        data->hook->setParent(w);
        w->installEventFilter(data->hook);
    }
    OnAttach();
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (m_hWnd && (style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    else if (QWidget* w = GetWidget(); w && (style & WS_CHILD))
        w->hide();   // stays hidden when its parent is shown, as a child without WS_VISIBLE does
    return m_hWnd != nullptr;
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}

BOOL CWnd::DestroyWindow()
{
    auto data = FindWindowData(m_hWnd);
    if (!data || !data->alive)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL DestroyWindow(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive)
        return FALSE;
    if (data->queue != CurrentQueue())
        return static_cast<BOOL>(RunOnQueue(data->queue, [hwnd] { return static_cast<LRESULT>(::DestroyWindow(hwnd)); }));
    if (data->destroying)
        return TRUE;
    data->destroying = true;
    // the client of an MDI child passes activation on while the child is still there
    NotifyMdiClient(*data, WM_DESTROY);
    if (QWidget* w = data->widget.data())
        w->hide();
    CallWindowProc(hwnd, WM_DESTROY, 0, 0);
    // Children first, then the windows this one owns.
    for (HWND child : std::vector<HWND>(data->children))
        ::DestroyWindow(child);
    for (HWND owned : OwnedWindows(hwnd))
        ::DestroyWindow(owned);
    for (auto& [id, qtId] : data->timers)
        data->hook->killTimer(qtId);
    data->timers.clear();
    CallWindowProc(hwnd, WM_NCDESTROY, 0, 0);
    QWidget* w = data->widget.data();
    WndHook* hook = data->hook;
    data->hook = nullptr;
    if (w) {
        w->removeEventFilter(hook);
        w->setProperty(kHandleProperty, QVariant());
        w->deleteLater();
    }
    delete hook;
    data->widget = nullptr;
    ReleaseWindow(data);
    return TRUE;
}

void CWnd::PostNcDestroy() {}

void CWnd::PreSubclassWindow() {}

void CWnd::CalcWindowRect(LPRECT, UINT) {}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive || m_hWnd || data->wnd == this)
        return FALSE;
    if (data->wnd && !data->ownsWnd)
        return FALSE;
    CWnd* plain = data->wnd;
    data->wnd = this;
    data->ownsWnd = false;
    m_hWnd = hwnd;
    if (plain) {
        plain->m_hWnd = nullptr;
        delete plain;
    }
    PreSubclassWindow();
    OnAttach();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    CWnd* item = parent->GetDlgItem(static_cast<int>(id));
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    auto data = FindWindowData(m_hWnd);
    if (!data || data->wnd != this)
        return nullptr;
    HWND h = m_hWnd;
    CWnd* plain = NewObjectForClass(data->className);
    plain->m_hWnd = h;
    data->wnd = plain;
    data->ownsWnd = true;
    m_hWnd = nullptr;
    return h;
}

// ---- messages -----------------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (HWND child : ChildWindows(m_hWnd)) {
        ::SendMessage(child, message, wParam, lParam);
        if (deep) {
            if (CWnd* c = FromHandle(child))
                c->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return ::SetTimer(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::Default()
{
    const CurrentMsg& m = LastMessage();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm || !OnNotify(wParam, lParam, &r))
            return FALSE;
        *result = r;
        return TRUE;
    }
    UINT lookup = message;
    UINT ctlColor = 0;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLORSTATIC;
        ctlColor = message - WM_CTLCOLORMSGBOX;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), lookup, 0, 0);
    if (!e && (message == WM_DRAWITEM || message == WM_MEASUREITEM)) {
        LRESULT reflected = 0;
        if (!ReflectOwnerDraw(message, wParam, lParam, &reflected))
            return FALSE;
        *result = reflected;
        return TRUE;
    }
    if (!e && lookup == WM_CTLCOLORSTATIC) {
        // Without a handler of its own the window lets the control answer for itself.
        const auto control = reinterpret_cast<HWND>(lParam);
        return control && control != m_hWnd && ReflectLastMsg(control, result);
    }
    if (!e)
        return FALSE;
    CWnd* self = this;
    auto W = [](WPARAM w) { return CWnd::FromHandle(reinterpret_cast<HWND>(w)); };
    auto pt = [](LPARAM l) { return CPoint(l); };
    switch (e->nSig) {
    case AfxSig_v_v:
        (self->*tv::FromPmsg<void (CWnd::*)()>(e->pfn))();
        break;
    case AfxSig_l_wl:
        r = (self->*tv::FromPmsg<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
        break;
    case AfxSig_v_W:
        (self->*tv::FromPmsg<void (CWnd::*)(CWnd*)>(e->pfn))(W(wParam));
        break;
    case AfxSig_v_uuu:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT, UINT, UINT)>(e->pfn))(
            static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
            HIWORD(static_cast<std::uintptr_t>(lParam)));
        break;
    case AfxSig_v_uii:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT, int, int)>(e->pfn))(
            static_cast<UINT>(wParam), static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        break;
    case AfxSig_v_ii:
        (self->*tv::FromPmsg<void (CWnd::*)(int, int)>(e->pfn))(
            static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        break;
    case AfxSig_v_up:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT, CPoint)>(e->pfn))(static_cast<UINT>(wParam), pt(lParam));
        break;
    case AfxSig_b_usp:
        r = (self->*tv::FromPmsg<BOOL (CWnd::*)(UINT, short, CPoint)>(e->pfn))(
            LOWORD(wParam), static_cast<short>(HIWORD(wParam)), pt(lParam));
        break;
    case AfxSig_v_p:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT_PTR)>(e->pfn))(static_cast<UINT_PTR>(wParam));
        break;
    case AfxSig_i_cs:
        r = (self->*tv::FromPmsg<int (CWnd::*)(LPCREATESTRUCT)>(e->pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_b_D: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        r = (self->*tv::FromPmsg<BOOL (CWnd::*)(CDC*)>(e->pfn))(dc);
        break;
    }
    case AfxSig_v_bu:
        (self->*tv::FromPmsg<void (CWnd::*)(BOOL, UINT)>(e->pfn))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case AfxSig_v_ul:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT, LPARAM)>(e->pfn))(static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_h_DWu: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        HBRUSH b = (self->*tv::FromPmsg<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e->pfn))(
            dc, CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), ctlColor);
        r = reinterpret_cast<LRESULT>(b);
        break;
    }
    case AfxSig_v_mmi:
        (self->*tv::FromPmsg<void (CWnd::*)(MINMAXINFO*)>(e->pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_v_Mub:
        (self->*tv::FromPmsg<void (CWnd::*)(CMenu*, UINT, BOOL)>(e->pfn))(
            CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(static_cast<std::uintptr_t>(lParam)),
            HIWORD(static_cast<std::uintptr_t>(lParam)));
        break;
    case AfxSig_v_uuM:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT, UINT, HMENU)>(e->pfn))(
            LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        break;
    case AfxSig_v_WP:
        (self->*tv::FromPmsg<void (CWnd::*)(CWnd*, CPoint)>(e->pfn))(W(wParam), pt(lParam));
        break;
    case AfxSig_v_uuS:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT, UINT, CScrollBar*)>(e->pfn))(
            LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)),
            reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_b_Wuu:
        r = (self->*tv::FromPmsg<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(e->pfn))(
            W(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
        break;
    case AfxSig_v_uWb:
        (self->*tv::FromPmsg<void (CWnd::*)(UINT, CWnd*, BOOL)>(e->pfn))(
            LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        break;
    case AfxSig_v_b:
        (self->*tv::FromPmsg<void (CWnd::*)(BOOL)>(e->pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_u_v:
        r = (self->*tv::FromPmsg<UINT (CWnd::*)()>(e->pfn))();
        break;
    case AfxSig_v_iDI:
        (self->*tv::FromPmsg<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(e->pfn))(static_cast<int>(wParam),
                                                                           reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_v_iMI:
        (self->*tv::FromPmsg<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(e->pfn))(static_cast<int>(wParam),
                                                                              reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    default:
        return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control) {
        // Menu (0) or accelerator (1): a command that its update-UI disables is not run.
        code = CN_COMMAND;
        CCmdUI state;
        state.m_nID = id;
        state.DoUpdate(this, FALSE);
        if (state.m_bEnableChanged && !state.m_bEnabled)
            return TRUE;
    } else {
        if (ReflectLastMsg(control))
            return TRUE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm->hwndFrom && ReflectLastMsg(nm->hwndFrom, result))
        return TRUE;
    AFX_NOTIFY notify{result, nm};
    return OnCmdMsg(static_cast<UINT>(nm->idFrom), static_cast<int>(MAKELONG(nm->code, WM_NOTIFY)), &notify, nullptr);
}

const MSG* CWnd::GetCurrentMessage()
{
    thread_local MSG msg{};
    const CurrentMsg& m = LastMessage();
    msg.hwnd = m.hwnd;
    msg.message = m.message;
    msg.wParam = m.wParam;
    msg.lParam = m.lParam;
    return &msg;
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    auto data = FindWindowData(child);
    if (!data || !data->alive || !data->wnd || data->queue != CurrentQueue())
        return FALSE;
    const CurrentMsg& m = LastMessage();
    return data->wnd->OnChildNotify(m.message, m.wParam, m.lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND + WM_REFLECT_BASE, HIWORD(wParam), 0);
        if (!e)
            return FALSE;
        if (result)
            *result = 1;
        return DispatchCmdMsg(this, GetDlgCtrlID(), HIWORD(wParam), e, nullptr);
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_CTLCOLORSTATIC + WM_REFLECT_BASE, 0, 0);
        if (!e)
            return FALSE;
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        const HBRUSH brush = (this->*tv::FromPmsg<HBRUSH (CWnd::*)(CDC*, UINT)>(e->pfn))(dc, message - WM_CTLCOLORMSGBOX);
        if (!brush)
            return FALSE;
        if (result)
            *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm)
            return FALSE;
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_NOTIFY + WM_REFLECT_BASE, nm->code, 0);
        if (!e)
            return FALSE;
        LRESULT dummy = 0;
        AFX_NOTIFY notify{result ? result : &dummy, nm};
        return DispatchCmdMsg(this, static_cast<UINT>(nm->idFrom), 0, e, &notify);
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

namespace {

// The next window up from `h` in a pre-translation walk: a child window's parent; for a pop-up
// its owner, which is always a top-level window (a pop-up made over a child window, as a cell
// editor over its list, is owned by that child's top-level window).
HWND NextPreTranslateWindow(HWND h)
{
    HWND up = ::GetParent(h);
    if (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)
        return up;
    while (up && (::GetWindowLongPtr(up, GWL_STYLE) & WS_CHILD))
        up = ::GetParent(up);
    return up;
}

} // namespace

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND h = msg->hwnd; h; h = NextPreTranslateWindow(h)) {
        CWnd* wnd = FromHandle(h);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (h == stop)
            break;
    }
    return FALSE;
}

void CWnd::SendIdleUpdate(BOOL disableIfNoHandler)
{
    SendMessage(WM_IDLEUPDATECMDUI, static_cast<WPARAM>(disableIfNoHandler), 0);
    SendMessageToDescendants(WM_IDLEUPDATECMDUI, static_cast<WPARAM>(disableIfNoHandler), 0, TRUE);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto data = FindWindowData(m_hWnd);
    if (!data || !data->alive)
        return 0;
    Translation* t = CurrentTranslation();
    // Alt with a character (WM_SYSCHAR) is a menu key, never typing: the widget does not get it.
    if (t && t->hwnd == m_hWnd && t->message == message && message != WM_SYSCHAR)
        DeliverEvent(t);
    LRESULT r = 0;
    if (ControlDefProc(*data, message, wParam, lParam, &r))
        return r;
    QWidget* w = data->widget.data();
    switch (message) {
    case WM_SETTEXT: {
        const QString text = lParam ? QString::fromUtf16(reinterpret_cast<LPCTSTR>(lParam)) : QString();
        data->text = text;
        if (w)
            w->setWindowTitle(text);
        NotifyMdiClient(*data, WM_SETTEXT);
        return TRUE;
    }
    case WM_SIZE:
        NotifyMdiClient(*data, WM_SIZE);
        return 0;
    case WM_GETTEXTLENGTH:
        return w && w->isWindow() ? w->windowTitle().size() : data->text.size();
    case WM_GETTEXT: {
        const QString text = w && w->isWindow() ? w->windowTitle() : data->text;
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const int max = static_cast<int>(wParam);
        if (!buffer || max <= 0)
            return 0;
        const int n = std::min<int>(max - 1, static_cast<int>(text.size()));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
        buffer[n] = 0;
        return n;
    }
    case WM_SETFONT: {
        data->font = CFont::FromHandle(reinterpret_cast<HFONT>(wParam));
        if (w && data->font)
            w->setFont(data->font->GetQFont());
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data->font ? static_cast<HFONT>(data->font->GetSafeHandle()) : nullptr);
    case WM_SETREDRAW:
        data->redraw = wParam != 0;
        if (w) {
            w->setUpdatesEnabled(data->redraw);
            if (data->redraw)
                w->update();
        }
        return 0;
    case WM_CLOSE:
        ::DestroyWindow(m_hWnd);
        return 0;
    case WM_SETICON: {
        const int which = wParam ? 1 : 0;
        HICON old = data->icons[which];
        data->icons[which] = reinterpret_cast<HICON>(lParam);
        if (w && w->isWindow() && which == 1)
            w->setWindowIcon(IconFromHandle(data->icons[1]));
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(data->icons[wParam ? 1 : 0]);
    case 0x0170: {   // STM_SETICON: the icon of a static control
        HICON old = data->icons[1];
        data->icons[1] = reinterpret_cast<HICON>(wParam);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setPixmap(IconFromHandle(data->icons[1]).pixmap(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
        return reinterpret_cast<LRESULT>(old);
    }
    case 0x0171:   // STM_GETICON
        return reinterpret_cast<LRESULT>(data->icons[1]);
    case WM_CONTEXTMENU:
        if (data->IsChild() && data->parent)
            return ::SendMessage(data->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_SYSCHAR: {
        // Alt with a character asks the top-level window for the menu item of that mnemonic.
        HWND root = m_hWnd;
        for (auto d = data; d && d->IsChild() && d->parent; d = FindWindowData(d->parent))
            root = d->parent;
        ::SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
            OpenMenuBarItemByKey(m_hWnd, QChar(static_cast<char16_t>(lParam)));
            return 0;
        case SC_CLOSE: return ::SendMessage(m_hWnd, WM_CLOSE, 0, 0);
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); return 0;
        case SC_MAXIMIZE:
            // an MDI child is maximised by its client, which restores the one maximised before
            if (IsMdiChild(*data))
                return ::SendMessage(data->parent, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
            ShowWindow(SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            if (IsMdiChild(*data))
                return ::SendMessage(data->parent, WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
            ShowWindow(SW_RESTORE);
            return 0;
        default: return 0;
        }
    case WM_INITMENUPOPUP:
    case WM_GETDLGCODE:
    default:
        return 0;
    }
}

// Handlers that only do the default processing.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::ReflectOwnerDraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Menu items are the menu owner's own business; a control's item goes back to the control.
    HWND control = nullptr;
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlType != ODT_MENU)
            control = item->hwndItem;
    } else if (const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam); item && item->CtlType != ODT_MENU) {
        CWnd* child = GetDlgItem(static_cast<int>(item->CtlID));
        control = child ? child->m_hWnd : nullptr;
    }
    (void)wParam;
    return control && control != m_hWnd && ReflectLastMsg(control, result);
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
    const CurrentMsg& m = LastMessage();
    LRESULT reflected = 0;
    if (!ReflectOwnerDraw(WM_DRAWITEM, m.wParam, m.lParam, &reflected))
        Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT)
{
    const CurrentMsg& m = LastMessage();
    LRESULT reflected = 0;
    if (!ReflectOwnerDraw(WM_MEASUREITEM, m.wParam, m.lParam, &reflected))
        Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT)
{
    LRESULT reflected = 0;
    if (wnd && wnd != this && ReflectLastMsg(wnd->m_hWnd, &reflected))
        return reinterpret_cast<HBRUSH>(reflected);
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

// ---- identity and relations -------------------------------------------------------------------

int CWnd::GetDlgCtrlID() const
{
    WindowData* d = Data();
    return d ? d->id : 0;
}

int CWnd::SetDlgCtrlID(int id)
{
    WindowData* d = Data();
    if (!d)
        return 0;
    const int old = d->id;
    d->id = id;
    return old;
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* newParent)
{
    auto data = FindWindowData(m_hWnd);
    if (!data)
        return nullptr;
    CWnd* old = GetParent();
    HWND newHwnd = newParent ? newParent->m_hWnd : nullptr;
    if (data->IsChild()) {
        if (auto p = FindWindowData(data->parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), m_hWnd), c.end());
        }
        data->parent = newHwnd;
        if (auto p = FindWindowData(newHwnd))
            p->children.push_back(m_hWnd);
    } else {
        data->owner = newHwnd;
    }
    if (QWidget* w = data->widget.data()) {
        const bool visible = w->isVisible();
        const Qt::WindowFlags flags = w->windowFlags();
        QWidget* parentWidget = nullptr;
        if (auto p = newParent ? FindWindowData(newHwnd) : nullptr)
            parentWidget = data->IsChild() ? p->ClientWidget() : p->widget.data();
        w->setParent(parentWidget, flags);
        if (visible)
            w->show();
    }
    return old;
}

CWnd* CWnd::GetOwner() const
{
    WindowData* d = Data();
    if (!d)
        return nullptr;
    return FromHandle(d->owner ? d->owner : d->parent);
}

void CWnd::SetOwner(CWnd* owner)
{
    if (WindowData* d = Data())
        d->owner = owner ? owner->m_hWnd : nullptr;
}

CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    for (auto d = FindWindowData(h); d && d->IsChild(); d = FindWindowData(h))
        h = d->parent;
    return FromHandle(h);
}

CWnd* CWnd::GetTopLevelParent() const
{
    CWnd* w = GetParentOwner();
    for (CWnd* o = w ? w->GetOwner() : nullptr; o; o = o->GetOwner())
        w = o->GetParentOwner();
    return w;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

CWnd* CWnd::GetWindow(UINT relation) const
{
    auto data = FindWindowData(m_hWnd);
    if (!data)
        return nullptr;
    if (relation == GW_CHILD) {
        const auto kids = ChildWindows(m_hWnd);
        return kids.empty() ? nullptr : FromHandle(kids.front());
    }
    if (relation == GW_OWNER)
        return FromHandle(data->owner);
    const auto siblings = ChildWindows(data->parent);
    if (!data->IsChild() || siblings.empty())
        return nullptr;
    const auto it = std::find(siblings.begin(), siblings.end(), m_hWnd);
    switch (relation) {
    case GW_HWNDFIRST: return FromHandle(siblings.front());
    case GW_HWNDLAST: return FromHandle(siblings.back());
    case GW_HWNDNEXT: return it == siblings.end() || it + 1 == siblings.end() ? nullptr : FromHandle(*(it + 1));
    case GW_HWNDPREV: return it == siblings.begin() || it == siblings.end() ? nullptr : FromHandle(*(it - 1));
    default: return nullptr;
    }
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    std::vector<HWND> stops;
    for (HWND h : ChildWindows(m_hWnd)) {
        auto d = FindWindowData(h);
        if (!d || !(d->style & WS_TABSTOP) || (d->style & WS_DISABLED))
            continue;
        if (d->widget && !d->widget->isVisibleTo(d->widget->parentWidget()))
            continue;
        stops.push_back(h);
    }
    if (stops.empty())
        return nullptr;
    HWND from = control ? control->m_hWnd : nullptr;
    const auto siblings = ChildWindows(m_hWnd);
    auto pos = std::find(siblings.begin(), siblings.end(), from);
    if (pos == siblings.end())
        return FromHandle(previous ? stops.back() : stops.front());
    const int n = static_cast<int>(siblings.size());
    int i = static_cast<int>(pos - siblings.begin());
    for (int step = 0; step < n; ++step) {
        i = previous ? (i - 1 + n) % n : (i + 1) % n;
        if (std::find(stops.begin(), stops.end(), siblings[i]) != stops.end())
            return FromHandle(siblings[i]);
    }
    return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    const auto siblings = ChildWindows(m_hWnd);
    auto pos = std::find(siblings.begin(), siblings.end(), control ? control->m_hWnd : nullptr);
    if (pos == siblings.end())
        return nullptr;
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    int first = static_cast<int>(pos - siblings.begin());
    while (first > 0) {
        auto d = FindWindowData(siblings[first]);
        if (d && (d->style & WS_GROUP))
            break;
        --first;
    }
    int last = first;
    while (last + 1 < static_cast<int>(siblings.size())) {
        auto d = FindWindowData(siblings[last + 1]);
        if (d && (d->style & WS_GROUP))
            break;
        ++last;
    }
    const int count = last - first + 1;
    int i = static_cast<int>(pos - siblings.begin());
    for (int step = 0; step < count; ++step) {
        i = first + ((i - first) + (previous ? count - 1 : 1)) % count;
        auto d = FindWindowData(siblings[i]);
        if (d && !(d->style & WS_DISABLED))
            return FromHandle(siblings[i]);
    }
    return nullptr;
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    if (!wnd)
        return FALSE;
    for (auto d = FindWindowData(wnd->m_hWnd); d && d->IsChild(); d = FindWindowData(d->parent)) {
        if (d->parent == m_hWnd)
            return TRUE;
    }
    return FALSE;
}

DWORD CWnd::GetStyle() const
{
    WindowData* d = Data();
    if (!d)
        return 0;
    DWORD style = d->style;
    if (d->widget && d->widget->isVisible())
        style |= WS_VISIBLE;
    return style;
}

DWORD CWnd::GetExStyle() const
{
    WindowData* d = Data();
    return d ? d->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    WindowData* d = Data();
    if (!d)
        return FALSE;
    const DWORD old = d->style;
    d->style = (d->style & ~remove) | add;
    if ((old ^ d->style) & WS_DISABLED && d->widget)
        SetWidgetEnabled(d->widget.data(), !(d->style & WS_DISABLED));
    return old != d->style;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    WindowData* d = Data();
    if (!d)
        return FALSE;
    const DWORD old = d->exStyle;
    d->exStyle = (d->exStyle & ~remove) | add;
    return old != d->exStyle;
}

LONG_PTR CWnd::GetWindowLongPtr(int index) const
{
    return ::GetWindowLongPtr(m_hWnd, index);
}

LONG_PTR CWnd::SetWindowLongPtr(int index, LONG_PTR value)
{
    return ::SetWindowLongPtr(m_hWnd, index, value);
}

// ---- text, state, focus -------------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(SendMessage(WM_GETTEXTLENGTH, 0, 0));
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const
{
    return static_cast<int>(SendMessage(WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

void CWnd::GetWindowText(CString& text) const
{
    const int length = GetWindowTextLength();
    std::vector<char16_t> buffer(static_cast<size_t>(length) + 1, 0);
    const int n = GetWindowText(buffer.data(), length + 1);
    text = CString(buffer.data(), n);
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetLength();
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    CString text;
    GetDlgItemText(id, text);
    bool ok = false;
    const QString t = text.qt().trimmed();
    const qlonglong v = t.toLongLong(&ok);
    const bool valid = ok && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
    if (translated)
        *translated = valid;
    return valid ? static_cast<UINT>(v) : 0;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    const QString text = isSigned ? QString::number(static_cast<int>(value)) : QString::number(value);
    SetDlgItemText(id, CString(text));
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* item = GetDlgItem(id))
        item->SendMessage(0x00F1 /* BM_SETCHECK */, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? static_cast<UINT>(item->SendMessage(0x00F0 /* BM_GETCHECK */, 0, 0)) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(id, id == checkId ? 1 : 0);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = GetWidget();
    if (w && !w->isWindow())
        return (GetStyle() & WS_MINIMIZE) != 0;   // a child's state is its style (ShowChildWindow)
    return w && w->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    QWidget* w = GetWidget();
    if (w && !w->isWindow())
        return (GetStyle() & WS_MAXIMIZE) != 0;
    return w && w->isMaximized();
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::GetActiveWindow()
{
    return FromWidget(QApplication::activeWindow());
}

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    if (QWidget* w = GetWidget()) {
        w->window()->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        QApplication::setActiveWindow(w->window());
#endif
    }
    return old;
}

BOOL CWnd::SetForegroundWindow()
{
    SetActiveWindow();
    return TRUE;
}

void CWnd::BringWindowToTop()
{
    if (QWidget* w = GetWidget())
        w->raise();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)));
}

void CWnd::SetIcon(HICON icon, BOOL big)
{
    SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? 1 : 0, 0));
}

CMenu* CWnd::GetMenu() const
{
    WindowData* d = Data();
    return d ? d->menu : nullptr;
}

BOOL CWnd::SetMenu(CMenu* menu)
{
    WindowData* d = Data();
    if (!d)
        return FALSE;
    d->menu = menu;
    if (d->menuBar)
        LayOutMenuBar(m_hWnd);
    return TRUE;
}

void CWnd::DrawMenuBar()
{
    if (WindowData* d = Data(); d && d->menuBar)
        LayOutMenuBar(m_hWnd);
}

CMenu* CWnd::GetSystemMenu(BOOL) const
{
    WindowData* d = Data();
    if (!d)
        return nullptr;
    return CMenu::SystemMenuOf(m_hWnd);
}

// ---- geometry -----------------------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    WindowData* d = Data();
    if (!d)
        return;
    if (QWidget* w = d->widget.data()) {
        // A top-level window's rectangle includes its frame, as GetWindowRect reports it: the
        // client area is what the frame leaves.
        // A window without a caption or border (a bare pop-up) has no frame: its rectangle is
        // its client area, whatever margins the windowing system reports.
        QMargins frame;
        if (w->isWindow() && (d->style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))) {
            const QRect outer = w->frameGeometry();
            const QRect inner = w->geometry();
            frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        }
        const QSize size(std::max(0, width - frame.left() - frame.right()), std::max(0, height - frame.top() - frame.bottom()));
        // A window without a sizing frame is still sized by the program, as on Windows.
        if (w->minimumSize() == w->maximumSize() && w->minimumSize() != size)
            w->setFixedSize(size);
        w->setGeometry(x + frame.left(), y + frame.top(), size.width(), size.height());
        // The client area below a menu bar follows at once, shown or not (a hidden widget
        // hears of its new size only when it shows).
        if (d->menuBar)
            LayOutMenuBar(m_hWnd);
        if (repaint)
            w->update();
    } else {
        d->rect = RECT{x, y, x + width, y + height};
    }
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowData* d = Data();
    if (!d)
        return FALSE;
    QWidget* w = d->widget.data();
    CRect r;
    if (w && w->isWindow())
        r = CRect(w->frameGeometry().left(), w->frameGeometry().top(), w->frameGeometry().left() + w->frameGeometry().width(),
                  w->frameGeometry().top() + w->frameGeometry().height());
    else if (w)
        r = CRect(w->x(), w->y(), w->x() + w->width(), w->y() + w->height());
    else
        r = d->rect;
    if (!(flags & SWP_NOMOVE))
        r.MoveToXY(x, y);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    MoveWindow(&r, !(flags & SWP_NOREDRAW));
    if (w && !(flags & SWP_NOZORDER)) {
        const HWND after = insertAfter ? insertAfter->m_hWnd : HWND_TOP;
        if (after == HWND_TOP || after == HWND_TOPMOST)
            w->raise();
        else if (after == HWND_BOTTOM)
            w->lower();
        else if (QWidget* a = insertAfter->GetWidget())
            w->stackUnder(a);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    WindowData* d = Data();
    QWidget* w = d ? d->ClientWidget() : nullptr;
    if (!w || !point)
        return;
    const QPoint p = w->mapToGlobal(QPoint(point->x, point->y));
    point->x = p.x();
    point->y = p.y();
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    if (!rect)
        return;
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    WindowData* d = Data();
    QWidget* w = d ? d->ClientWidget() : nullptr;
    if (!w || !point)
        return;
    const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y));
    point->x = p.x();
    point->y = p.y();
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    if (!rect)
        return;
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    CWnd* owner = alternateOwner ? alternateOwner : GetOwner();
    QRect area;
    if (owner && owner->GetWidget() && owner->GetWidget()->isVisible())
        area = owner->GetWidget()->window()->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty())
        return;
    QRect r = w->frameGeometry();
    r.moveCenter(area.center());
    w->move(r.topLeft());
}

void CWnd::Invalidate(BOOL)
{
    if (QWidget* w = GetWidget())
        w->update();
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::UpdateWindow()
{
    if (QWidget* w = GetWidget(); w && w->isVisible())
        w->repaint();
}

BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT)
{
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    if (rect)
        Data()->ClientWidget()->repaint(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        w->repaint();
    return TRUE;
}

void CWnd::SetRedraw(BOOL redraw)
{
    SendMessage(WM_SETREDRAW, redraw ? 1 : 0, 0);
}

CDC* CWnd::GetDC()
{
    return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* dc)
{
    delete dc;
    return 1;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    CString cap = caption ? CString(caption) : CString();
    if (!caption) {
        // The framework's CWnd::MessageBox takes the program's name as the default caption.
        if (LPCTSTR app = AfxGetAppName())
            cap = CString(app);
        else
            cap = CString("Σφάλμα");
    }
    return tv::ShowMessageBox(m_hWnd, CString(text), cap, type);
}

int CWnd::MessageBox(const CString& text, const CString& caption, UINT type)
{
    return MessageBox(text.GetString(), caption.GetString(), type);
}

// ---- handle-level functions -----------------------------------------------------------------------

HWND GetFocus()
{
    auto data = WindowOfWidget(QApplication::focusWidget());
    return data ? data->handle : nullptr;
}

HWND SetFocus(HWND hwnd)
{
    HWND old = ::GetFocus();
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive)
        return old;
    if (data->queue != CurrentQueue())
        return reinterpret_cast<HWND>(RunOnQueue(data->queue, [hwnd] { return reinterpret_cast<LRESULT>(::SetFocus(hwnd)); }));
    QWidget* w = data->widget.data();
    if (!w)
        return old;
    QWidget* top = w->window();
    if (!top->isActiveWindow() && top->isVisible()) {
        top->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        QApplication::setActiveWindow(top);
#endif
    }
    w->setFocus(Qt::OtherFocusReason);
    return old;
}

HWND GetParent(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    if (!data)
        return nullptr;
    return data->IsChild() ? data->parent : data->owner;
}

HWND GetDlgItem(HWND dialog, int id)
{
    for (HWND child : ChildWindows(dialog)) {
        auto d = FindWindowData(child);
        if (d && d->alive && d->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    return data ? data->id : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive)
        return FALSE;
    const BOOL wasDisabled = (data->style & WS_DISABLED) != 0;
    if (enable)
        data->style &= ~WS_DISABLED;
    else
        data->style |= WS_DISABLED;
    if (QWidget* w = data->widget.data()) {
        if (data->queue == CurrentQueue())
            SetWidgetEnabled(w, enable != 0);
    }
    if (static_cast<bool>(wasDisabled) == static_cast<bool>(enable))
        ::SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    return data && data->alive && !(data->style & WS_DISABLED);
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive)
        return FALSE;
    if (QWidget* w = data->widget.data())
        return w->isVisible();
    return (data->style & WS_VISIBLE) != 0;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    auto data = FindWindowData(hwnd);
    if (!data || !data->alive)
        return FALSE;
    if (data->queue != CurrentQueue())
        return static_cast<BOOL>(RunOnQueue(data->queue, [=] { return static_cast<LRESULT>(::ShowWindow(hwnd, command)); }));
    const BOOL wasVisible = IsWindowVisible(hwnd);
    QWidget* w = data->widget.data();
    if (command == SW_HIDE)
        data->style &= ~WS_VISIBLE;
    else
        data->style |= WS_VISIBLE;
    if (!w)
        return wasVisible;
    if (!w->isWindow() && ShowChildWindow(*data, w, command))
        return wasVisible;
    switch (command) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: w->showMinimized(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_RESTORE: w->showNormal(); break;
    default: w->show(); break;
    }
    return wasVisible;
}

BOOL SetWindowText(HWND hwnd, LPCTSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    ::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
    return TRUE;
}

int GetWindowText(HWND hwnd, LPTSTR buffer, int maxCount)
{
    return static_cast<int>(::SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    return static_cast<int>(::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    QWidget* w = widgetOf(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        FindWindowData(hwnd)->ClientWidget()->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        w->update();
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    auto data = FindWindowData(hwnd);
    if (!data || !rect)
        return FALSE;
    QWidget* w = data->widget.data();
    if (!w) {
        *rect = data->rect;
        return TRUE;
    }
    if (w->isWindow()) {
        const QRect g = w->frameGeometry();
        *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        return TRUE;
    }
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    *rect = RECT{p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    auto data = FindWindowData(hwnd);
    if (!data || !rect)
        return FALSE;
    if (QWidget* w = data->ClientWidget())
        *rect = RECT{0, 0, w->width(), w->height()};
    else
        *rect = RECT{0, 0, data->rect.right - data->rect.left, data->rect.bottom - data->rect.top};
    return TRUE;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    auto data = FindWindowData(hwnd);
    if (!data)
        return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(CWnd::FromHandle(hwnd) ? CWnd::FromHandle(hwnd)->GetStyle() : data->style);
    case GWL_EXSTYLE: return data->exStyle;
    case GWL_ID: return data->id;
    case GWLP_USERDATA: return data->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(tv::GetWindowProc(hwnd));
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    auto data = FindWindowData(hwnd);
    if (!data)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
        old = data->style;
        if (CWnd* w = CWnd::FromHandle(hwnd))
            w->ModifyStyle(data->style, static_cast<DWORD>(value));
        else
            data->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        old = data->exStyle;
        data->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        old = data->id;
        data->id = static_cast<int>(value);
        break;
    case GWLP_USERDATA:
        old = data->userData;
        data->userData = value;
        break;
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(tv::SetWindowProc(hwnd, reinterpret_cast<WNDPROC>(value)));
        break;
    default:
        break;
    }
    return old;
}

HWND GetDesktopWindow()
{
    return nullptr;
}

LPCTSTR AfxRegisterWndClass(UINT, HCURSOR, HBRUSH, HICON)
{
    return u"AfxWnd";
}

int GetSystemMetrics(int index)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN: return screen ? screen->geometry().width() : 1024;
    case SM_CYSCREEN: return screen ? screen->geometry().height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
    }
}
