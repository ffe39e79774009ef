/*
 * Builds a month calendar and a spin control from Qt widgets placed inside a CWnd host, and turns
 * their signals into the window messages a parent expects. Each Create makes the window first and
 * then fills its widget through a layout; later calls find the calendar again by searching that
 * widget. The signal handlers hold window handles and resolve them when they fire. Calendar
 * changes reach the parent through NotifySelection, except while SetCurSel has set a muting
 * property on the calendar. Arrow clicks run Step, which moves the position through SetPos32 and
 * then informs the parent.
 */
#include "platform/mfc/CalendarControls.h"

#include "platform/mfc/String.h"

#include <QtCore/QDate>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

IMPLEMENT_DYNAMIC(CMonthCalCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace {

// Dynamic property on the calendar widget, set by SetCurSel and read by the selectionChanged
// handler, so the mute state needs no field in the class.
const char* const kSilent = "tvSilent";

SYSTEMTIME ToSystemTime(const QDate& d)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    st.wDay = static_cast<WORD>(d.day());
    // Qt counts Monday as 1 to Sunday as 7, while SYSTEMTIME starts with Sunday as 0: Sunday gives
    // 7 % 7 = 0 and Monday stays 1.
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
    return st;
}

// Without a window or a parent the event is dropped. The selection is a single day, so both ends
// of the range are equal. The structure lives on this stack frame, so a parent must copy what it
// wants to keep.
void NotifySelection(HWND h, UINT code, const QDate& date)
{
    CWnd* wnd = CWnd::FromHandle(h);
    CWnd* parent = wnd ? wnd->GetParent() : nullptr;
    if (!parent)
        return;
    NMSELCHANGE nm{};
    nm.nmhdr.hwndFrom = h;
    nm.nmhdr.idFrom = static_cast<UINT_PTR>(wnd->GetDlgCtrlID());
    nm.nmhdr.code = code;
    nm.stSelStart = nm.stSelEnd = ToSystemTime(date);
    parent->SendMessage(WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

QCalendarWidget* CalendarOf(const CWnd* wnd)
{
    QWidget* w = wnd->GetWidget();
    return w ? w->findChild<QCalendarWidget*>() : nullptr;
}

} // namespace

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(u"SysMonthCal32", nullptr, style, rect, parent, id))
        return FALSE;
    QWidget* host = GetWidget();
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(host);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setFirstDayOfWeek(Qt::Monday);
    layout->addWidget(calendar);
    const HWND h = m_hWnd;
    // Qt emits this for changes made by code as well as by the user, hence the check of the
    // property. Passing the calendar as context ends the connection together with the widget.
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar, [h, calendar] {
        if (!calendar->property(kSilent).toBool())
            NotifySelection(h, MCN_SELCHANGE, calendar->selectedDate());
    });
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar,
                     [h](const QDate& date) { NotifySelection(h, MCN_SELECT, date); });
    QObject::connect(calendar, &QCalendarWidget::activated, calendar,
                     [h](const QDate& date) { NotifySelection(h, MCN_SELECT, date); });
    // Scrolling to another month moves the selection there, as the common control does.
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, [calendar](int year, int month) {
        // The day is kept where the new month has it: 31 January scrolled to a 28-day February
        // gives min(31, 28) = 28. If the page already shows the selected month, the dates are
        // equal and nothing is set. Otherwise setting the date raises selectionChanged, which does
        // the notifying.
        const QDate current = calendar->selectedDate();
        const QDate first(year, month, 1);
        const QDate moved(year, month, std::min(current.day(), first.daysInMonth()));
        if (moved != current)
            calendar->setSelectedDate(moved);
    });
    return TRUE;
}

BOOL CMonthCalCtrl::GetMinReqRect(RECT* rect) const
{
    QCalendarWidget* calendar = CalendarOf(this);
    if (!calendar || !rect)
        return FALSE;
    const QSize size = calendar->minimumSizeHint().expandedTo(calendar->sizeHint());
    *rect = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}

// Uses just year, month and day. A date that does not exist, such as 31 February, is refused and
// the selection stays.
BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME& date)
{
    QCalendarWidget* calendar = CalendarOf(this);
    const QDate d(date.wYear, date.wMonth, date.wDay);
    if (!calendar || !d.isValid())
        return FALSE;
    // The mute spans both calls, because a page change can run the handler that itself sets the
    // selection. The page is set explicitly so that the month comes into view even if the date was
    // already selected.
    calendar->setProperty(kSilent, true);
    calendar->setSelectedDate(d);
    calendar->setCurrentPage(d.year(), d.month());
    calendar->setProperty(kSilent, false);
    return TRUE;
}

// On FALSE the caller's date is left untouched; on success the time fields are zero.
BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME& date) const
{
    QCalendarWidget* calendar = CalendarOf(this);
    if (!calendar)
        return FALSE;
    date = ToSystemTime(calendar->selectedDate());
    return TRUE;
}

// ---- spin button --------------------------------------------------------------------------------

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(u"msctls_updown32", nullptr, style, rect, parent, id))
        return FALSE;
    QWidget* host = GetWidget();
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const HWND h = m_hWnd;
    // The up button is added first and so ends up on top in the vertical layout.
    for (int delta : {1, -1}) {
        auto* button = new QToolButton(host);
        button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        // A held arrow repeats its clicked signal, so each repeat makes a full Step with its own
        // message to the parent.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, button, [h, delta] {
            if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(CWnd::FromHandle(h)))
                spin->Step(delta);
        });
    }
    return TRUE;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* previous = GetBuddy();
    // The buddy is remembered by handle and looked up at each use, so no CWnd pointer is held
    // between calls.
    m_buddy = buddy ? buddy->GetSafeHwnd() : nullptr;
    return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return m_buddy ? CWnd::FromHandle(m_buddy) : nullptr;
}

// A lower bound above the upper one is accepted and reverses the arrows, see Step. The current
// position is not adjusted here; the next SetPos32 clamps it.
void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int pos)
{
    const int previous = m_pos;
    // std::clamp needs its bounds in order, so they are sorted first: with the range 100 to 0, a
    // position of 120 becomes 100.
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if ((GetStyle() & UDS_SETBUDDYINT) && GetBuddy())
        GetBuddy()->SetWindowText(CString(tv::Format("%d", m_pos)));
    return previous;
}

int CSpinButtonCtrl::GetPos32() const
{
    return m_pos;
}

void CSpinButtonCtrl::Step(int delta)
{
    // Up moves towards the upper bound, whichever is larger: with the range 100 to 0, an up step
    // from 50 gives 49. At the end of the range the position stays, but the parent is still told.
    SetPos32(m_pos + (m_upper >= m_lower ? delta : -delta));
    // Sent after the move, so a parent that calls GetPos32 in its handler reads the new position.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_VSCROLL, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(delta > 0 ? 0 : 1, m_pos))), reinterpret_cast<LPARAM>(m_hWnd));
}
