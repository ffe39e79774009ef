/*
 * Drops a month calendar below a date edit and carries the chosen day back into it.
 * CXEdit::CreateCalendar makes the pop-up, whose OnCreate builds, sizes and shows the calendar
 * control and starts an application-wide event filter in place of a mouse capture. Selections
 * travel from the control to the pop-up, on to CXEdit::OnNotify, and from there to the edit's
 * parent as date-picker notices. Requests to close end in DestroyCalendar, which stops the filter
 * and hides the window at once but deletes the objects later, because the request may come from
 * inside their own code.
 */
#include "tvframelib/controls/XEditCalendar.h"

#include "tvframelib/controls/XEdit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

IMPLEMENT_DYNAMIC(CTVMonthCalCtrl, CMonthCalCtrl)
IMPLEMENT_DYNAMIC(CTVMonthCalWnd, CWnd)
IMPLEMENT_DYNCREATE(CXSpinButtonCtrl, CSpinButtonCtrl)

BEGIN_MESSAGE_MAP(CTVMonthCalWnd, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_ACTIVATEAPP, OnActivateApp)
END_MESSAGE_MAP()

namespace {

// Plays the mouse capture of the common control: a press outside the calendar's pop-up goes
// no further and closes it; so does the application losing activation.
class CaptureWatcher : public QObject {
public:
    // Holds a handle instead of a pointer, so each event looks the calendar up afresh and finds
    // nothing once its window is gone.
    explicit CaptureWatcher(HWND calendar) : m_calendar(calendar) {}

    // Installed on the application object, so it sees the events of all its objects, not just the
    // calendar's. Returning true swallows an event, returning false lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The event is passed on, since other parts of the application may need to know of the
        // deactivation too.
        if (type == QEvent::ApplicationDeactivate) {
            RequestClose(true);
            return false;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* popup = PopupWidget();
        // Mouse events also come by for objects that are not widgets, and these pass. So do events
        // of the pop-up and its children, otherwise the calendar could not be clicked.
        if (!widget || !popup || popup == widget || popup->isAncestorOf(widget))
            return false;
        // Only the press asks for closing. The release and double click that belong to it are
        // swallowed as well, so that the widget underneath does not get half a click.
        if (type == QEvent::MouseButtonPress)
            RequestClose(false);
        return true;
    }

private:
    QWidget* PopupWidget() const
    {
        CWnd* calendar = CWnd::FromHandle(m_calendar);
        CWnd* popup = calendar ? calendar->GetParent() : nullptr;
        return popup ? popup->GetWidget() : nullptr;
    }

    // Both ways post instead of sending: closing deletes this watcher through ReleaseCapture,
    // which must not happen while eventFilter is still running. Deactivation takes the way through
    // the pop-up's OnActivateApp; a press goes to the calendar's owner, the edit.
    void RequestClose(bool deactivate)
    {
        CWnd* calendar = CWnd::FromHandle(m_calendar);
        if (!calendar)
            return;
        CWnd* popup = calendar->GetParent();
        if (deactivate && popup) {
            popup->PostMessage(WM_ACTIVATEAPP, 0, 0);
            return;
        }
        CWnd* owner = calendar->GetOwner();
        CWnd* target = owner ? owner : popup;
        if (target)
            target->PostMessage(WM_CLOSECALENDAR, 0, 0);
    }

    HWND m_calendar;
};

} // namespace

// ---- CTVMonthCalCtrl --------------------------------------------------------------------------------

CTVMonthCalCtrl::CTVMonthCalCtrl() = default;

CTVMonthCalCtrl::~CTVMonthCalCtrl()
{
    ReleaseCapture();
}

void CTVMonthCalCtrl::TakeCapture()
{
    // A second call keeps the watcher already installed, and without a window there is no handle
    // to watch.
    if (m_watcher || !GetSafeHwnd())
        return;
    m_watcher = new CaptureWatcher(m_hWnd);
    qApp->installEventFilter(m_watcher);
}

// May be called repeatedly: DestroyCalendar, the pop-up's DestroyWindow and the destructor each
// call it, and the later ones find a null watcher.
void CTVMonthCalCtrl::ReleaseCapture()
{
    if (!m_watcher)
        return;
    qApp->removeEventFilter(m_watcher);
    delete m_watcher;
    m_watcher = nullptr;
}

LRESULT CTVMonthCalCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == m_nPassThroughMsg && message != 0) {
        m_nPassThroughMsg = 0;
        return CMonthCalCtrl::WindowProc(message, wParam, lParam);
    }
    return CMonthCalCtrl::WindowProc(message, wParam, lParam);
}

BOOL CTVMonthCalCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        if (CWnd* popup = GetParent())
            return popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0) != 0;
    }
    return CMonthCalCtrl::PreTranslateMessage(msg);
}

// ---- CTVMonthCalWnd ----------------------------------------------------------------------------------

CTVMonthCalWnd::CTVMonthCalWnd(CXEdit* edit, DWORD calendarStyle) : m_pEdit(edit), m_dwCalendarStyle(calendarStyle)
{
}

CTVMonthCalWnd::~CTVMonthCalWnd()
{
    // Has to happen here, while the object is still a CTVMonthCalWnd: from a base destructor the
    // call would no longer reach the override that takes down the filter and the calendar's
    // window.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pCalendar;
}

BOOL CTVMonthCalWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context)
{
    return CWnd::Create(nullptr, nullptr, style, rect, parent, id, context);
}

// Runs inside the creation call of the pop-up; returning -1 makes that call fail, and the control
// allocated so far is deleted by the destructor.
int CTVMonthCalWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (!(GetStyle() & WS_POPUP))
        ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    m_pCalendar = new CTVMonthCalCtrl;
    // Visibility is masked out so that the control does not appear at its provisional size of 10
    // by 10; it is shown once it has been placed.
    const DWORD style = (m_dwCalendarStyle & ~WS_VISIBLE) | WS_CHILD;
    if (!m_pCalendar->Create(style, CRect(0, 0, 10, 10), this, IDC_XEDIT_CALENDAR))
        return -1;
    CRect r;
    m_pCalendar->GetMinReqRect(&r);
    // The owner is where CaptureWatcher posts WM_CLOSECALENDAR, so it must be set before
    // TakeCapture.
    m_pCalendar->SetOwner(m_pEdit);
    // A least size of 180 by 160 becomes a calendar of 220 by 160 in a pop-up of 222 by 162, with
    // the calendar at 1, 1.
    r.right += 40;
    m_pCalendar->MoveWindow(&r);
    CRect window = r;
    window.InflateRect(1, 1);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pCalendar->MoveWindow(1, 1, r.Width(), r.Height());
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);   // on top of the others
    m_pCalendar->ShowWindow(SW_SHOW);
    m_pCalendar->TakeCapture();
    return 0;
}

BOOL CTVMonthCalWnd::DestroyWindow()
{
    // The filter goes first, as it works through the calendar's handle, then the child window,
    // then the pop-up. The control object itself lives on until the destructor.
    if (m_pCalendar) {
        m_pCalendar->ReleaseCapture();
        if (m_pCalendar->GetSafeHwnd())
            m_pCalendar->DestroyWindow();
    }
    return CWnd::DestroyWindow();
}

BOOL CTVMonthCalWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && nm->idFrom == IDC_XEDIT_CALENDAR && (nm->code == MCN_SELECT || nm->code == MCN_SELCHANGE)) {
        // Sent, not posted: lParam points to the sender's notice structure, which need not outlive
        // this call.
        const LRESULT answer = m_pEdit && m_pEdit->GetSafeHwnd() ? m_pEdit->SendMessage(WM_NOTIFY, wParam, lParam) : 0;
        if (result)
            *result = answer;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

LRESULT CTVMonthCalWnd::OnActivateApp(WPARAM active, LPARAM)
{
    if (!active && m_pEdit && m_pEdit->GetSafeHwnd())
        m_pEdit->PostMessage(WM_CLOSECALENDAR, 0, 0);
    return 0;
}

BOOL CTVMonthCalWnd::PreTranslateMessage(MSG* msg)
{
    // The answer of the send decides whether the key is consumed. The pop-up still exists when it
    // returns, because DestroyCalendar puts off the deletion.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && m_pEdit && m_pEdit->GetSafeHwnd())
        return m_pEdit->SendMessage(WM_CLOSECALENDAR, 0, 0) != 0;
    return CWnd::PreTranslateMessage(msg);
}

// ---- CXSpinButtonCtrl ----------------------------------------------------------------------------------

CXSpinButtonCtrl::~CXSpinButtonCtrl()
{
    // The edit must drop its pointer to this spin button first, before its window is destroyed and
    // while this object is still whole.
    CWnd* buddy = GetBuddy();
    if (auto* edit = dynamic_cast<CXEdit*>(buddy))
        edit->ForgetSpinCtrl(this);
    if (buddy && buddy->GetSafeHwnd())
        buddy->DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

void CXSpinButtonCtrl::SetBuddy(CXEdit* edit)
{
    CSpinButtonCtrl::SetBuddy(edit);
    if (edit)
        edit->SetSpinCtrl(this);
}

// ---- the edit's side ------------------------------------------------------------------------------------

void CXEdit::SetSpinCtrl(CXSpinButtonCtrl* spin)
{
    // The replaced spin button loses its window but is not deleted here. Setting the same one
    // again must not destroy it, hence the comparison.
    if (m_pSpin && m_pSpin != spin && m_pSpin->GetSafeHwnd())
        m_pSpin->DestroyWindow();
    m_pSpin = spin;
}

// Works as a toggle, so the same button or key opens and closes the calendar.
int CXEdit::BrowseDatePicker()
{
    if (m_pCalendar)
        DestroyCalendar();
    else
        CreateCalendar();
    return 0;
}

BOOL CXEdit::CreateCalendar()
{
    // The member is set before the window exists and is cleared again on failure, because a
    // non-null m_pCalendar means an open calendar to the other methods.
    m_pCalendar = new CTVMonthCalWnd(this, 0);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // A pop-up of the window layer is a top-level window owned by the edit.
    if (!m_pCalendar->CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER,
                               client.left, client.bottom, 10, 10, m_hWnd, nullptr)) {
        delete m_pCalendar;
        m_pCalendar = nullptr;
        return FALSE;
    }
    CRect popup;
    m_pCalendar->GetWindowRect(&popup);
    int x = client.left;
    int y = client.bottom;
    if (m_nAlign & ES_RIGHT)
        x = client.right - popup.Width();
    CRect edit;
    GetWindowRect(&edit);
    // With a screen height of 1080, a client bottom of 1070, a pop-up 162 high and an edit 20
    // high, 1232 is too low, so y becomes 888 and the pop-up ends at 1050, where the edit begins.
    if (y + popup.Height() > GetSystemMetrics(SM_CYSCREEN))
        y -= popup.Height() + edit.Height();
    if (x < 0)
        x = 0;
    // The size set in OnCreate is kept, and the pop-up is not activated, so the keyboard stays
    // with the edit and its PreTranslateMessage.
    m_pCalendar->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    CString text;
    GetWindowText(text);
    COleDateTime date = m_mask.GetDateTime(text);
    // Empty, incomplete or impossible text opens the calendar on today; the text itself is not
    // changed by this.
    if (date.GetStatus() != COleDateTime::valid)
        date = COleDateTime::GetCurrentTime();
    SYSTEMTIME st{};
    date.GetAsSystemTime(st);
    m_pCalendar->GetCalendar()->SetCurSel(st);

    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), DTN_DROPDOWN};
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    return TRUE;
}

BOOL CXEdit::DestroyCalendar()
{
    if (!m_pCalendar)
        return FALSE;
    CTVMonthCalWnd* calendar = m_pCalendar;
    // Cleared before anything else, so that a close request arriving during the steps below finds
    // no calendar and returns FALSE.
    m_pCalendar = nullptr;
    // The calendar may be closing from inside its own notification: its window goes at once
    // out of sight and the objects are deleted when the event loop comes back.
    calendar->GetCalendar()->ReleaseCapture();
    if (calendar->GetSafeHwnd())
        calendar->ShowWindow(SW_HIDE);
    // The lambda captures the local pointer and uses the application as context, so the deletion
    // goes ahead even if the edit is destroyed in the meantime.
    QTimer::singleShot(0, qApp, [calendar] { delete calendar; });
    if (GetSafeHwnd())
        SetFocus();
    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), DTN_CLOSEUP};
    if (CWnd* parent = GetParent(); parent && GetSafeHwnd())
        parent->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    return TRUE;
}

LRESULT CXEdit::OnDestroyCalendar(WPARAM, LPARAM)
{
    return DestroyCalendar();
}

BOOL CXEdit::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm)
        return FALSE;
    if (m_pCalendar && nm->idFrom == IDC_XEDIT_CALENDAR) {
        if (nm->code == MCN_SELCHANGE || nm->code == MCN_SELECT) {
            const SYSTEMTIME st = reinterpret_cast<NMSELCHANGE*>(lParam)->stSelStart;
            // The edit gets the date before the parent is told, so a parent that reads the edit's
            // text in its handler finds the new one.
            SetDateTime(st);
            NMDATETIMECHANGE change{};
            change.nmhdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), DTN_DATETIMECHANGE};
            change.dwFlags = 0;
            change.st = st;
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
            // MCN_SELCHANGE leaves the calendar open, so moving about in it updates the edit again
            // and again; only MCN_SELECT closes it.
            if (nm->code == MCN_SELECT)
                DestroyCalendar();
            if (result)
                *result = TRUE;
            return TRUE;
        }
        if (nm->code == MCN_GETDAYSTATE) {
            if (result)
                *result = TRUE;
            return TRUE;
        }
    }
    // Any other notice goes on to the parent in the edit's name.
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    // The sender's own structure is overwritten, so the parent sees the edit's handle and id
    // whichever child the notice came from.
    nm->hwndFrom = m_hWnd;
    nm->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    const LRESULT answer = parent->SendMessage(WM_NOTIFY, nm->idFrom, lParam);
    if (result)
        *result = answer;
    return TRUE;
}

BOOL CXEdit::PreTranslateMessage(MSG* msg)
{
    if (m_pCalendar && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // The key is used up by closing: Tab does not also move the focus on, nor does Enter or
        // Esc go any further.
        DestroyCalendar();
        return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}
