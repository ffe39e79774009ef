// Translation of Qt events into Windows messages: the one place where the layer turns a
// widget's focus, key, mouse, size, paint and close events into WM_ messages.
//
// Keys: a key press becomes WM_KEYDOWN (virtual-key code) and, when the key types a
// character, WM_CHAR, each going through PreTranslateMessage first, as the Windows message
// loop does; PreTranslateMessage taking WM_KEYDOWN also suppresses WM_CHAR. The widget gets
// the Qt event when the message that stands for it (WM_CHAR when there is a character, else
// WM_KEYDOWN; WM_KEYUP for releases) reaches DefWindowProc.
// Focus: WM_KILLFOCUS goes to the window losing the focus with the gaining window, then
// WM_SETFOCUS to the gaining one with the losing window, as on Windows.
#include "platform/mfc/WndPrivate.h"

#include "platform/mfc/KeyTranslation.h"

#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tv {
namespace {

QPointer<QWidget> g_lastFocusOut;     // the widget that lost the focus last (GUI thread)
thread_local int t_simulatedMods = -1;   // modifiers of a key sent by SendKey (-1: none)
// The key press whose character TranslateMessage asked for while its WM_KEYDOWN was taken.
thread_local const Translation* t_charWanted = nullptr;

bool HasKeyboard()
{
    // Without a keyboard of its own the platform only remembers the modifiers of the last key
    // press it was handed, and Qt hands it every key press a program sends to a widget (to
    // look for shortcuts first): a Ctrl+Enter sent once would stay held for the rest of the
    // run. The only keys there are the ones SendKey sends, and those carry their own state.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

UINT vkFromQt(const QKeyEvent* k)
{
    const int key = k->key();
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Semicolon: return VK_OEM_1;
    default: break;
    }
    // Greek letters: the Latin key of the Greek keyboard layout.
    static const char16_t greek[] = u"ΑΒΨΔΕΦΓΗΙΞΚΛΜΝΟΠ;ΡΣΤΘΩςΧΥΖ";
    const QString text = k->text();
    if (text.size() == 1) {
        const QChar up = text[0].toUpper();
        for (int i = 0; i < 26; ++i) {
            if (greek[i] == up.unicode() || (i == 22 && text[0] == QChar(u'ς')))
                return 'A' + static_cast<UINT>(i);
        }
        if (up == QChar(u'Σ'))
            return 'S';
    }
    return 0;
}

// The character a key types as Windows' TranslateMessage makes it (0: none).
char16_t charFromKey(const QKeyEvent* k, UINT vk)
{
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    switch (vk) {
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_DELETE:
    case VK_INSERT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return 0;
    default: break;
    }
    if (ctrl && vk >= 'A' && vk <= 'Z')
        return static_cast<char16_t>(vk - 'A' + 1);
    const QString text = k->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text[0].unicode();
    if (c < 0x20 || c == 0x7F)
        return 0;
    return c;
}

LPARAM keyLParam(const QKeyEvent* k, bool up)
{
    LPARAM l = 1;   // repeat count
    if (k->isAutoRepeat() || up)
        l |= LPARAM(1) << 30;
    if (up)
        l |= LPARAM(1) << 31;
    if (k->modifiers() & Qt::AltModifier)
        l |= LPARAM(1) << 29;
    return l;
}

// Pre-translation, then dispatch; true when pre-translation took the message.
bool processKeyMessage(MSG& msg)
{
    if (CWinThread* thread = AfxGetThread()) {
        if (thread->PreTranslateMessage(&msg))
            return true;
    } else if (CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        return true;
    }
    DispatchMessage(&msg);
    return false;
}

bool translateKey(QObject* receiver, QKeyEvent* k)
{
    QWidget* w = qobject_cast<QWidget*>(receiver);
    auto data = WindowOfWidget(w);
    if (!data)
        return false;
    const UINT vk = vkFromQt(k);
    if (vk == 0)
        return false;
    const bool alt = (k->modifiers() & Qt::AltModifier) && !(k->modifiers() & Qt::ControlModifier);
    Translation t;
    t.hwnd = data->handle;
    t.receiver = receiver;
    t.event = k;
    if (k->type() == QEvent::KeyRelease) {
        MSG msg{data->handle, alt ? WM_SYSKEYUP : WM_KEYUP, vk, keyLParam(k, true), GetTickCount(), {0, 0}};
        t.message = msg.message;
        PushTranslation(&t);
        processKeyMessage(msg);
        PopTranslation(&t);
        return true;
    }
    const char16_t ch = charFromKey(k, vk);
    MSG down{data->handle, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyLParam(k, false), GetTickCount(), {0, 0}};
    t.message = ch ? (alt ? WM_SYSCHAR : WM_CHAR) : down.message;
    PushTranslation(&t);
    const bool taken = processKeyMessage(down);
    const bool translated = t_charWanted == &t;
    if (translated)
        t_charWanted = nullptr;
    if ((!taken || translated) && ch && IsWindow(data->handle)) {
        MSG c{data->handle, alt ? WM_SYSCHAR : WM_CHAR, ch, keyLParam(k, false), GetTickCount(), {0, 0}};
        processKeyMessage(c);
    }
    PopTranslation(&t);
    return true;
}

class KeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusOut) {
            if (auto* w = qobject_cast<QWidget*>(watched))
                g_lastFocusOut = w;
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        if (IsPassingThrough(event))
            return false;
        // Once per event, at the widget that has the focus.
        QWidget* focus = QApplication::focusWidget();
        if (focus ? watched != focus : !qobject_cast<QWidget*>(watched))
            return false;
        return translateKey(watched, static_cast<QKeyEvent*>(event));
    }
};

UINT mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

LPARAM pointLParam(QPointF p)
{
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(p.x())), static_cast<WORD>(static_cast<SHORT>(p.y())));
}

// Dispatches one message for a Qt event; true when the event was given to the widget.
bool dispatch(HWND hwnd, QObject* receiver, QEvent* event, UINT message, WPARAM wParam, LPARAM lParam)
{
    Translation t;
    t.hwnd = hwnd;
    t.receiver = receiver;
    t.event = event;
    t.message = message;
    PushTranslation(&t);
    CallWindowProc(hwnd, message, wParam, lParam);
    PopTranslation(&t);
    return t.delivered;
}

} // namespace

void InstallKeyFilter()
{
    // Owned by the application object: it goes with it, and an application object made later
    // gets a filter of its own. Only the GUI thread reads or sets this.
    static QPointer<KeyFilter> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app || !IsGuiThread())
        return;
    installed = new KeyFilter(app);
    app->installEventFilter(installed);
}

bool WndHook::eventFilter(QObject* watched, QEvent* event)
{
    if (IsPassingThrough(event))
        return false;
    auto data = FindWindowData(m_hwnd);
    if (!data || !data->alive)
        return false;
    // A window with a menu bar takes its client messages (the mouse, painting, its client
    // size) from its client widget and the rest from its own widget.
    if (data->client) {
        bool clientEvent = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::ContextMenu: clientEvent = true; break;
        default: break;
        }
        if (watched != (clientEvent ? data->client.data() : data->widget.data()))
            return false;
    } else if (watched != data->widget.data()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusOut: {
        HWND other = nullptr;
        if (auto d = WindowOfWidget(QApplication::focusWidget()); d && d->handle != m_hwnd)
            other = d->handle;
        g_lastFocusOut = widget;
        if (!dispatch(m_hwnd, watched, event, WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0))
            DeliverLater(watched, event);
        return true;
    }
    case QEvent::FocusIn: {
        HWND other = nullptr;
        if (auto d = WindowOfWidget(g_lastFocusOut.data()); d && d->handle != m_hwnd)
            other = d->handle;
        g_lastFocusOut = nullptr;
        if (!dispatch(m_hwnd, watched, event, WM_SETFOCUS, reinterpret_cast<WPARAM>(other), 0))
            DeliverLater(watched, event);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        const bool right = m->button() == Qt::RightButton;
        const bool middle = m->button() == Qt::MiddleButton;
        UINT message = WM_MOUSEMOVE;
        if (event->type() == QEvent::MouseButtonPress)
            message = right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
        else if (event->type() == QEvent::MouseButtonRelease)
            message = right ? WM_RBUTTONUP : middle ? WM_MBUTTONUP : WM_LBUTTONUP;
        else if (event->type() == QEvent::MouseButtonDblClick)
            message = right ? WM_RBUTTONDBLCLK : middle ? WM_MBUTTONDOWN : WM_LBUTTONDBLCLK;   // no middle double clicks
        dispatch(m_hwnd, watched, event, message, mouseFlags(m->buttons(), m->modifiers()), pointLParam(m->position()));
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(event);
        const QPointF global = w->globalPosition();
        const WPARAM wp = MAKELONG(mouseFlags(w->buttons(), w->modifiers()), static_cast<WORD>(static_cast<SHORT>(w->angleDelta().y())));
        dispatch(m_hwnd, watched, event, WM_MOUSEWHEEL, wp, pointLParam(global));
        return true;
    }
    case QEvent::Paint:
        if (!data->redraw)
            return true;
        AskControlColours(*data, widget, static_cast<QPaintEvent*>(event)->rect());
        dispatch(m_hwnd, watched, event, WM_PAINT, 0, 0);
        return true;
    case QEvent::Close:
        event->ignore();
        CallWindowProc(m_hwnd, WM_CLOSE, 0, 0);
        return true;
    case QEvent::Resize: {
        // a child window's state is the layer's own (Qt keeps none for widgets that are not windows)
        const QWidget* window = data->widget.data();
        const bool child = !window || !window->isWindow();
        const bool minimised = child ? (data->style & WS_MINIMIZE) != 0 : window->isMinimized();
        const bool maximised = child ? (data->style & WS_MAXIMIZE) != 0 : window->isMaximized();
        const UINT type = minimised ? SIZE_MINIMIZED : maximised ? SIZE_MAXIMIZED : SIZE_RESTORED;
        CallWindowProc(m_hwnd, WM_SIZE, type, MAKELONG(widget->width(), widget->height()));
        return false;
    }
    case QEvent::Move:
        CallWindowProc(m_hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(widget->x()), static_cast<WORD>(widget->y())));
        return false;
    case QEvent::Show:
        CallWindowProc(m_hwnd, WM_SHOWWINDOW, TRUE, 0);
        return false;
    case QEvent::Hide:
        CallWindowProc(m_hwnd, WM_SHOWWINDOW, FALSE, 0);
        return false;
    case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(event);
        dispatch(m_hwnd, watched, event, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hwnd),
                 pointLParam(QPointF(c->globalPos())));
        return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (widget->isWindow())
            CallWindowProc(m_hwnd, WM_ACTIVATE, event->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return false;
    default:
        return false;
    }
}

void WndHook::DeliverLater(QObject* receiver, QEvent* event)
{
    // Focus changes always reach the widget (its focus state must follow the application's).
    Translation t;
    t.receiver = receiver;
    t.event = event;
    DeliverEvent(&t);
}

void SendKey(UINT vk, UINT modifiers, char16_t ch)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    Qt::KeyboardModifiers mods;
    if (modifiers & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (modifiers & MK_CONTROL)
        mods |= Qt::ControlModifier;
    if (modifiers & 0x20)
        mods |= Qt::AltModifier;
    int key = 0;
    QString text;
    switch (vk) {
    case VK_RETURN: key = Qt::Key_Return; text = QStringLiteral("\r"); break;
    case VK_ESCAPE: key = Qt::Key_Escape; text = QString(QChar(27)); break;
    case VK_TAB: key = (modifiers & MK_SHIFT) ? Qt::Key_Backtab : Qt::Key_Tab; text = QStringLiteral("\t"); break;
    case VK_BACK: key = Qt::Key_Backspace; text = QString(QChar(8)); break;
    case VK_DELETE: key = Qt::Key_Delete; break;
    case VK_INSERT: key = Qt::Key_Insert; break;
    case VK_HOME: key = Qt::Key_Home; break;
    case VK_END: key = Qt::Key_End; break;
    case VK_PRIOR: key = Qt::Key_PageUp; break;
    case VK_NEXT: key = Qt::Key_PageDown; break;
    case VK_LEFT: key = Qt::Key_Left; break;
    case VK_RIGHT: key = Qt::Key_Right; break;
    case VK_UP: key = Qt::Key_Up; break;
    case VK_DOWN: key = Qt::Key_Down; break;
    case VK_SPACE: key = Qt::Key_Space; text = QStringLiteral(" "); break;
    case VK_OEM_PERIOD: key = Qt::Key_Period; text = (modifiers & MK_CONTROL) ? QString() : QStringLiteral("."); break;
    default:
        if (vk >= VK_F1 && vk <= VK_F12)
            key = Qt::Key_F1 + static_cast<int>(vk - VK_F1);
        else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            key = static_cast<int>(vk);
        break;
    }
    if (ch)
        text = QString(QChar(ch));
    else if (key >= Qt::Key_A && key <= Qt::Key_Z && !(modifiers & MK_CONTROL))
        text = (modifiers & MK_SHIFT) ? QString(QChar(key)) : QString(QChar(key)).toLower();
    else if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(modifiers & MK_CONTROL))
        text = QString(QChar(key));
    const int savedMods = t_simulatedMods;
    t_simulatedMods = static_cast<int>(modifiers);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QWidget* releaseTarget = QApplication::focusWidget() ? QApplication::focusWidget() : target;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(releaseTarget, &release);
    t_simulatedMods = savedMods;
}

void SendText(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        // A key without a Qt key code: the character's own virtual key where it has one.
        const QChar up = c.toUpper();
        const int key = (up >= QLatin1Char('A') && up <= QLatin1Char('Z')) || c.isDigit() ? up.unicode() : 0;
        QKeyEvent keyed(QEvent::KeyPress, key ? key : Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &keyed);
    }
}

int SimulatedModifiers()
{
    return t_simulatedMods;
}

} // namespace tv

BOOL TranslateMessage(const MSG* msg)
{
    const tv::Translation* t = tv::CurrentTranslation();
    if (!msg || !t || t->hwnd != msg->hwnd || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    if (t->message != WM_CHAR && t->message != WM_SYSCHAR)
        return FALSE; // the key types no character
    tv::t_charWanted = t;
    return TRUE;
}

SHORT GetKeyState(int vk)
{
    const int sim = tv::SimulatedModifiers();
    Qt::KeyboardModifiers mods;
    if (sim >= 0) {
        if (sim & MK_SHIFT)
            mods |= Qt::ShiftModifier;
        if (sim & MK_CONTROL)
            mods |= Qt::ControlModifier;
        if (sim & 0x20)
            mods |= Qt::AltModifier;
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && tv::HasKeyboard()) {
        mods = QGuiApplication::queryKeyboardModifiers();
    }
    const SHORT down = static_cast<SHORT>(0x8000);
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return (mods & Qt::ShiftModifier) ? down : 0;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return (mods & Qt::ControlModifier) ? down : 0;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return (mods & Qt::AltModifier) ? down : 0;
    case VK_LBUTTON: return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? down : 0;
    case VK_RBUTTON: return (QGuiApplication::mouseButtons() & Qt::RightButton) ? down : 0;
    default: return 0;
    }
}

SHORT GetAsyncKeyState(int vk)
{
    return GetKeyState(vk);
}

namespace tv {

UINT VirtualKeyOf(const QKeyEvent* event)
{
    return event ? vkFromQt(event) : 0;
}

} // namespace tv
