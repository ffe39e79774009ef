// Internals of the window layer shared by Wnd.cpp, WndEvents.cpp, MsgQueue.cpp and the
// control and dialog sources. Not for use outside platform/mfc.
//
//  1. The handle registry maps handle numbers to WindowData; entries are shared pointers, so a
//     thread that looked a window up may keep using its data while the owner destroys it
//     (it then finds `alive` false).
//  2. Every thread that owns windows, runs a CWinThread or sends across threads has one
//     ThreadQueue. Posted messages and sent messages wait there until the thread pumps.
//  3. Translation state (the Qt event being turned into messages) is per thread and nests.
#pragma once

#include "platform/mfc/Wnd.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QWidget;
class QEvent;
class CWinThread;

namespace tv {

struct ThreadQueue;

// The property of a window's widget that holds its handle.
constexpr const char* kHandleProperty = "tvHwnd";

// A message sent from another thread, or a call to run on the queue's thread.
struct SentItem {
    MSG msg{};
    std::function<LRESULT()> call;         // set for calls (RunOnThread), else msg is sent
    LRESULT result = 0;
    std::exception_ptr error;              // what a call threw; thrown again in the sender
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;   // notified when done
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentItem>> sent;
    bool quit = false;
    int quitCode = 0;
    bool wakePending = false;
    bool ended = false;
    QPointer<QObject> pump;        // receives wake events in the thread (null: waits use cv)
    CWinThread* winThread = nullptr;
    std::map<UINT_PTR, int> threadTimers;   // thread timer id -> Qt timer id on the pump
    std::map<UINT_PTR, TIMERPROC> threadTimerProcs;

    // Wakes the thread after something was queued (mutex must not be held).
    void Wake();
    // Whether ProcessQueue has something to do: a sent item, or a posted message before a
    // WM_QUIT was taken (mutex must be held).
    bool HasWorkLocked() const { return !sent.empty() || (!posted.empty() && !quit); }
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The same queue without taking a reference: valid until the thread ends its queue.
ThreadQueue& CurrentQueueRef();
// The GUI thread's queue (made on first use from any thread).
std::shared_ptr<ThreadQueue> GuiQueue();
// The queue of a thread id; null when that thread has none (or has ended).
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);
// Gives the calling thread a pump object (for threads that run Qt event loops).
void EnsurePump();
// Marks the calling thread's queue ended: pending sends to it return 0.
void EndCurrentQueue();
// Handles the sent items waiting in the calling thread's queue.
void ProcessSent();
// Takes one posted message; false when none.
bool TakePosted(MSG& msg);
// The translation and dispatch of one queued message (pre-translation, then dispatch).
void ProcessQueuedMessage(MSG& msg);
// Handles the calling thread's sent and posted messages until its queue is empty.
void ProcessQueue();
// Runs `call` on the thread of `queue` and waits for it (handling sends meanwhile).
LRESULT RunOnQueue(const std::shared_ptr<ThreadQueue>& queue, std::function<LRESULT()> call);

class WndHook;

struct WindowData {
    HWND handle = nullptr;
    CWnd* wnd = nullptr;
    bool ownsWnd = false;          // a plain object made by the layer, deleted with the window
    std::atomic<bool> alive{true};   // read by other threads (sends, posts)
    bool destroying = false;
    QPointer<QWidget> widget;
    WndHook* hook = nullptr;       // lives in the window's thread
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    QString className;
    QString kind;                  // widget kind made for the class ("edit", "button", ...)
    LONG_PTR userData = 0;
    LRESULT (*wndProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;   // a subclassing procedure in place
    CFont* font = nullptr;
    HICON icons[2] = {nullptr, nullptr};
    CMenu* menu = nullptr;
    // A dialog with a menu bar: the bar and, below it, the client area, both inside `widget`;
    // the client parents the children and gives the window's client coordinates. Null
    // for every other window, whose widget is its client area.
    QPointer<QWidget> menuBar;
    QPointer<QWidget> client;
    bool redraw = true;
    std::map<UINT_PTR, int> timers;           // window timer id -> Qt timer id
    std::map<UINT_PTR, TIMERPROC> timerProcs;
    QString text;                  // the text of message-only windows
    RECT rect{0, 0, 0, 0};         // the rectangle of message-only windows
    std::vector<HWND> children;    // child windows in creation (tab) order
    bool ownedHook = false;        // the hook is not a child of the widget (message-only)

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    // The widget of the window's client area (where its children sit and it paints).
    QWidget* ClientWidget() const;
};

std::shared_ptr<WindowData> FindWindowData(HWND hwnd);
// Ends the layer's side of a window: unregisters it, detaches its object (deleting a plain one
// the layer made, else calling PostNcDestroy).
void ReleaseWindow(const std::shared_ptr<WindowData>& data);
// Registers a new window and returns its data (handle assigned).
std::shared_ptr<WindowData> NewWindowData();
void UnregisterWindow(HWND hwnd);
// The window data of the nearest hooked ancestor of `widget` (or itself).
std::shared_ptr<WindowData> WindowOfWidget(const QWidget* widget);
// The top-level windows owned by `owner`.
std::vector<HWND> OwnedWindows(HWND owner);
// All windows whose parent is `parent` (in creation order).
std::vector<HWND> ChildWindows(HWND parent);

// Calls the window's WindowProc on the calling thread (which must be its thread).
LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The Qt side of a window: event filter of its widget, receiver of its timers and of the
// control signals that become notifications.
class WndHook : public QObject {
public:
    explicit WndHook(HWND hwnd) : m_hwnd(hwnd) {}
    ~WndHook() override;
    HWND handle() const { return m_hwnd; }
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    static void DeliverLater(QObject* receiver, QEvent* event);
    HWND m_hwnd;
};

// The Qt event being translated, so that DefWindowProc can hand it to the widget.
struct Translation {
    HWND hwnd = nullptr;
    QObject* receiver = nullptr;
    QEvent* event = nullptr;
    UINT message = 0;        // message whose default delivers the event
    bool delivered = false;
    Translation* outer = nullptr;
};
Translation* CurrentTranslation();
void PushTranslation(Translation* t);
void PopTranslation(Translation* t);
// Gives the event of `t` to its receiver's own processing (once).
void DeliverEvent(Translation* t);
// True while the layer itself hands `event` to a widget (the filter must let it pass).
bool IsPassingThrough(const QEvent* event);

// The current message of the calling thread (for Default()).
struct CurrentMsg {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
CurrentMsg& LastMessage();

// Makes the widget of a window class; sets data.kind. Implemented in Controls.cpp.
QWidget* MakeWidgetForClass(WindowData& data, QWidget* parentWidget, const QString& windowName);
// The default processing of control classes (EN_ notifications, texts); FALSE when the class
// has nothing for the message. Implemented in Controls.cpp.
BOOL ControlDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// A plain CWnd object of the class's kind for windows made by the layer (templates).
CWnd* NewObjectForClass(const QString& className);
// Installs the key filter on the application (once, GUI thread).
void InstallKeyFilter();

// Before a control paints: asks its parent (a dialog: itself) for its colours with the
// WM_CTLCOLOR* message of its kind and applies the brush and text colour answered to the
// widget; a null answer gives the widget back its own colours.
void AskControlColours(WindowData& data, QWidget* widget, const QRect& area);
// The modifiers (MK_SHIFT, MK_CONTROL, 0x20 Alt) of a key being sent by SendKey, -1 otherwise.
int SimulatedModifiers();
// True on the GUI thread.
bool IsGuiThread();

// The letter after the first single '&' of a text, upper-cased (null: none).
QChar MnemonicOf(const QString& text);

// The menu bar of a dialog whose template names a menu (MenuBar.cpp). ShowMenuBar puts the
// bar over the client area of the top-level window `hwnd` before its children are made; the
// window grows by the bar's height, the client area keeps its size. The bar draws the
// window's menu (GetMenu) as it is whenever it paints.
void ShowMenuBar(HWND hwnd);
// After SetMenu or DrawMenuBar: the bar takes the height its items need now; the window
// keeps its size and the client area gives or takes the difference.
void LayOutMenuBar(HWND hwnd);
// Posts a chosen menu item to its window as WM_COMMAND (id in the low word of wParam), as
// TrackPopupMenu and the menu bar do; nothing for id 0 or no window.
void PostMenuCommand(CWnd* owner, UINT id);
// Repaints every bar (a menu's items changed).
void RepaintMenuBars();
// Alt with a character (SC_KEYMENU): opens the bar item whose mnemonic it is; false when the
// window has no bar or no enabled item has that mnemonic.
bool OpenMenuBarItemByKey(HWND hwnd, QChar key);

} // namespace tv
