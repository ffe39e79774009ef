// The common controls: list view, tab control, progress bar, date-time picker, scroll bar
// widgets and their classes (see Controls.h).
#include "platform/mfc/Controls.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/ListView.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/win32/Clock.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <set>

namespace tv {

// Builds the Qt widgets behind the common controls and carries out the control classes' calls on
// them. MakeCommonControl picks a widget by the window's kind and connects its signals, so that
// user actions reach the parent as scroll messages or notifications; a click on a list caption
// goes by way of the header and ListViewDefProc. Methods that need the widget look it up on each
// call and answer a value such as FALSE, 0 or -1 when it is missing or of another type. Silent and
// Quiet mute notifications while code, not the user, changes a control.
void NotifyParent(HWND hwnd, UINT code);
void NotifyParentNm(HWND hwnd, NMHDR* header);

namespace {

// Name of the dynamic property that mutes the tab and date-time handlers. Silent further down sets
// it through the same literal, so the two texts must change together.
constexpr const char* kSilent = "tvSilent";

// Sends a click-type notice with the row in iItem and the column in iSubItem, unless the list is
// muted. The header is the first member of the structure, so the receiver can cast its pointer
// back to the full NMITEMACTIVATE.
void listViewNotify(HWND h, ListView* v, UINT code, int item, int subItem)
{
    if (v->Silent())
        return;
    NMITEMACTIVATE nm{};
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = subItem;
    NotifyParentNm(h, &nm.hdr);
}

// Reports a state change of one row, or of the whole list for row -1. It does not look at the mute
// state itself; the signal handlers in MakeCommonControl test it before they come here.
void itemChanged(HWND h, int row, UINT newState, UINT oldState)
{
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    NotifyParentNm(h, &nm.hdr);
}

void listViewSelectionNotify(HWND h, ListView* v, const QItemSelection& selected, const QItemSelection& deselected)
{
    // One notice per row whose selection changed; a change of many rows (select all) is one
    // notice for item -1, as a list view reports it.
    auto rowsOf = [](const QItemSelection& s) {
        // The set names a row once even when several ranges cover it, and hands the rows out in
        // ascending order.
        std::set<int> rows;
        for (const QItemSelectionRange& r : s) {
            if (rows.size() > 256)
                break;
            // Collecting stops at 257 rows, which is enough to know that the limit is passed.
            // Selecting 10000 rows therefore costs 257 insertions and one notice for -1, while
            // exactly 256 rows still get 256 single notices.
            for (int i = r.top(); i <= r.bottom() && rows.size() <= 256; ++i)
                rows.insert(i);
        }
        return rows;
    };
    const std::set<int> on = rowsOf(selected);
    const std::set<int> off = rowsOf(deselected);
    if (on.size() > 256 || off.size() > 256) {
        itemChanged(h, -1, 0, 0);
        return;
    }
    // A parent's handler may destroy the list while it is being told about a row, so the pointer
    // is checked again before it is used for the next one.
    const QPointer<ListView> alive(v);
    // Rows that lost the selection are reported before rows that gained it: moving it from row 3
    // to row 5 gives the notice for 3, then the one for 5.
    for (int row : off) {
        if (!alive)
            return;
        // The focus bit goes into both the old and the new state, so the receiver sees the
        // selection as the one bit that changed.
        const UINT focus = v->FocusRow() == row ? LVIS_FOCUSED : 0;
        itemChanged(h, row, focus, LVIS_SELECTED | focus);
    }
    for (int row : on) {
        if (!alive)
            return;
        const UINT focus = v->FocusRow() == row ? LVIS_FOCUSED : 0;
        itemChanged(h, row, LVIS_SELECTED | focus, focus);
    }
}

// Tells the parent that the focus left one row and reached another. Row -1 stands for no row and
// gets no notice, so the first focus in a list sends one notice instead of two. The selected bit
// is the same in the old and the new state, which leaves the focus as the difference.
void listViewFocusNotify(HWND h, ListView* v, int current, int previous)
{
    if (previous >= 0 && previous != current)
        itemChanged(h, previous, v->RowSelected(previous) ? LVIS_SELECTED : 0,
                    LVIS_FOCUSED | (v->RowSelected(previous) ? LVIS_SELECTED : 0));
    if (current >= 0 && current != previous)
        itemChanged(h, current, LVIS_FOCUSED | (v->RowSelected(current) ? LVIS_SELECTED : 0),
                    v->RowSelected(current) ? LVIS_SELECTED : 0);
}

} // namespace

// The date-time picker. With DTS_SHOWNONE it carries a check box at its left: cleared, the
// control shows no date (its text greyed) and GetTime answers GDT_NONE.
class DateTimeEdit : public QDateTimeEdit {
public:
    // Without `showNone` no check box is made and m_check stays null; the other methods take that
    // to mean that a date is present.
    DateTimeEdit(const QDateTime& value, QWidget* parent, bool showNone) : QDateTimeEdit(value, parent)
    {
        if (!showNone)
            return;
        m_check = new QCheckBox(this);
        m_check->setChecked(true);
        // The box takes no keyboard focus, so clicking it does not pull the focus out of the date
        // fields.
        m_check->setFocusPolicy(Qt::NoFocus);
        const int w = m_check->sizeHint().width();
        // The text begins to the right of the box; without the margin the box would cover it.
        lineEdit()->setTextMargins(w + 2, 0, 0, 0);
    }
    QCheckBox* Check() const { return m_check; }
    bool HasDate() const { return !m_check || m_check->isChecked(); }
    // Does nothing without a check box. ShowState is called here although the toggled handler
    // calls it too, because that handler does not run when the box's signals are blocked or its
    // state stays the same.
    void SetHasDate(bool on)
    {
        if (!m_check)
            return;
        m_check->setChecked(on);
        ShowState();
    }
    // Changes the text colour alone; the date itself is kept, so ticking the box again brings it
    // back. The colour is read from the control's own palette and not from the line edit's, which
    // this method overwrites.
    void ShowState()
    {
        QPalette p = lineEdit()->palette();
        p.setColor(QPalette::Text, palette().color(HasDate() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        lineEdit()->setPalette(p);
    }

protected:
    // The box is a plain child outside any layout, so it is placed by hand after the base class
    // has arranged the edit. It is centred vertically: a 14 pixel box in a 24 pixel control sits
    // at y = 5.
    void resizeEvent(QResizeEvent* event) override
    {
        QDateTimeEdit::resizeEvent(event);
        if (m_check) {
            const QSize s = m_check->sizeHint();
            m_check->setGeometry(3, (height() - s.height()) / 2, s.width(), s.height());
        }
    }

private:
    QCheckBox* m_check = nullptr;
};

// Handles the list view messages that need the widget. TRUE means the message is answered and
// `result` is filled in; FALSE leaves it to the caller, which is also the answer when the window's
// widget is not a ListView.
BOOL ListViewDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* v = qobject_cast<ListView*>(data.widget.data());
    if (!v)
        return FALSE;
    const HWND header = v->Header()->Handle();
    switch (message) {
    case LVM_GETHEADER:
        *result = reinterpret_cast<LRESULT>(header);
        return TRUE;
    case WM_SETFONT:
        // The header shows the list's font; the list keeps it as every window does.
        ::SendMessage(header, WM_SETFONT, wParam, lParam);
        return FALSE;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHEADER*>(lParam);
        // Other notices, and those from windows other than this list's header, are passed on
        // unanswered.
        if (!nm || nm->hdr.hwndFrom != header || nm->hdr.code != HDN_ITEMCLICK)
            return FALSE;
        // A caption click belongs to no row, so the item is -1 and the column travels in the
        // subitem field.
        listViewNotify(data.handle, v, LVN_COLUMNCLICK, -1, nm->iItem);
        *result = 0;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Makes the widget for the window's kind, or returns null when the kind is not one of those tested
// here. The handlers capture the window handle and not `data`, so they do not depend on that
// reference staying valid. Each connection has the widget as its context and ends when the widget
// is destroyed.
QWidget* MakeCommonControl(WindowData& data, QWidget* parent, const QString&)
{
    const HWND h = data.handle;
    const QString& k = data.kind;
    if (k == QLatin1String("scroll")) {
        auto* s = new QScrollBar((data.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        const bool vertical = data.style & SBS_VERT;
        // Qt emits this signal after sliderPosition has moved but before value follows, so the
        // message carries sliderPosition; value would still be the old place.
        QObject::connect(s, &QScrollBar::actionTriggered, s, [h, s, vertical](int action) {
            // SB_ codes: line up/down 0/1, page up/down 2/3, thumb track 5, top 6, bottom 7.
            static const int codes[] = {8, 1, 0, 3, 2, 5, 5, 6, 7};
            const int code = action >= 0 && action < 9 ? codes[action] : 8;
            // The parent is looked up when the action happens, and no message is sent if the
            // window or its parent is gone by then.
            auto d = FindWindowData(h);
            if (d && d->parent)
                ::SendMessage(d->parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                              MAKELONG(static_cast<WORD>(code), static_cast<WORD>(s->sliderPosition())),
                              reinterpret_cast<LPARAM>(h));
        });
        return s;
    }
    if (k == QLatin1String("listview")) {
        auto* v = new ListView(h, parent);
        v->Model()->SetOwnerData(data.style & LVS_OWNERDATA);
        // Captions are shown in report view alone, and there only if the style does not ask for
        // them to be hidden.
        v->horizontalHeader()->setVisible(!(data.style & LVS_NOCOLUMNHEADER) && (data.style & LVS_TYPEMASK) == LVS_REPORT);
        v->setSelectionMode((data.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
        // This and the next connection belong to the selection model the view has at this moment.
        // Giving the view another model later would create a new selection model without these
        // handlers. The mute test stands here because itemChanged has none.
        QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v,
                         [h, v](const QItemSelection& selected, const QItemSelection& deselected) {
                             if (!v->Silent())
                                 listViewSelectionNotify(h, v, selected, deselected);
                         });
        // An invalid index has row -1, which listViewFocusNotify skips; that covers both the first
        // focus and its loss.
        QObject::connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, v,
                         [h, v](const QModelIndex& current, const QModelIndex& previous) {
                             if (!v->Silent())
                                 listViewFocusNotify(h, v, current.row(), previous.row());
                         });
        QObject::connect(v, &QAbstractItemView::clicked, v, [h, v](const QModelIndex& index) {
            listViewNotify(h, v, NM_CLICK, index.row(), index.column());
        });
        QObject::connect(v, &QAbstractItemView::doubleClicked, v, [h, v](const QModelIndex& index) {
            listViewNotify(h, v, NM_DBLCLK, index.row(), index.column());
        });
        // A click on a caption: the header tells the list (HDN_ITEMCLICK), the list its parent.
        MakeHeaderWindow(data, v->Header());
        const HWND header = v->Header()->Handle();
        // The logical index names the column itself, not its place on screen, so the number stays
        // right after the user has dragged columns into another order.
        QObject::connect(v->horizontalHeader(), &QHeaderView::sectionClicked, v, [header](int logical) {
            NMHEADER nm{};
            nm.hdr.code = HDN_ITEMCLICK;
            nm.iItem = logical;
            NotifyParentNm(header, &nm.hdr);
        });
        return v;
    }
    if (k == QLatin1String("tab")) {
        // The widget is the row of tabs and holds no pages; what appears below it is up to the
        // owner of the control.
        auto* container = new QTabBar(parent);
        container->setExpanding(false);
        container->setDrawBase(true);
        // Qt also emits this signal when the first tab is inserted or the current one is removed,
        // not just on a user's click. That is why the CTabCtrl methods that insert, remove or
        // select set the mute property first.
        QObject::connect(container, &QTabBar::currentChanged, container, [h, container](int) {
            if (container->property(kSilent).toBool())
                return;
            NMHDR nm{};
            nm.code = TCN_SELCHANGE;
            NotifyParentNm(h, &nm);
        });
        return container;
    }
    if (k == QLatin1String("progress")) {
        auto* p = new QProgressBar(parent);
        // The range starts as 0 to 100 with the position at 0, the defaults of the Windows
        // control.
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        if (data.style & PBS_VERTICAL)
            p->setOrientation(Qt::Vertical);
        return p;
    }
    if (k == QLatin1String("toolbar")) {
        auto* t = new QToolBar(parent);
        t->setMovable(false);
        t->setFloatable(false);
        t->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return t;
    }
    if (k == QLatin1String("statusbar")) {
        // A status bar is an empty widget with a horizontal layout; its panes have to be added to
        // that layout.
        auto* bar = new QWidget(parent);
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        return bar;
    }
    if (k == QLatin1String("datetime")) {
        auto* e = new DateTimeEdit(LocalNow(), parent, data.style & DTS_SHOWNONE);
        // The time style shares a bit with DTS_UPDOWN, so the whole pattern is compared. A test
        // for non-zero would turn a date picker with up-down arrows into a time picker.
        const bool time = (data.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        const bool longDate = !time && (data.style & DTS_LONGDATEFORMAT);
        // The long format spells out the weekday and the month, and the locale makes those names
        // Greek whatever the system language is.
        if (longDate)
            e->setLocale(QLocale(QLocale::Greek, QLocale::Greece));
        e->setDisplayFormat(time ? QStringLiteral("H:mm:ss") : longDate ? QStringLiteral("dddd, d MMMM yyyy") : QStringLiteral("d/M/yyyy"));
        // The drop-down calendar is for dates; a time picker, or one with the up-down style, keeps
        // the spin arrows.
        e->setCalendarPopup(!(data.style & DTS_UPDOWN) && !time);
        // Reports the present state to the parent unless the control is muted. With the box
        // cleared the notice says GDT_NONE and its time stays zeroed.
        auto notify = [h, e] {
            if (e->property(kSilent).toBool())
                return;
            NMDATETIMECHANGE nm{};
            nm.nmhdr.code = DTN_DATETIMECHANGE;
            nm.dwFlags = e->HasDate() ? GDT_VALID : GDT_NONE;
            if (e->HasDate())
                nm.st = ToSystemTime(e->dateTime());
            NotifyParentNm(h, &nm.nmhdr);
        };
        QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [e, notify](const QDateTime&) {
            // Choosing a date ticks the box, as the picker does.
            if (e->Check() && !e->HasDate()) {
                // Without the blocker, ticking the box would run the toggled handler below and the
                // parent would hear of one change twice.
                const QSignalBlocker block(e->Check());
                e->SetHasDate(true);
            }
            notify();
        });
        if (QCheckBox* check = e->Check())
            QObject::connect(check, &QCheckBox::toggled, e, [e, notify](bool) {
                // The text colour follows the box even while the control is muted; the mute test
                // sits in `notify`.
                e->ShowState();
                notify();
            });
        return e;
    }
    return nullptr;
}

} // namespace tv

using namespace tv;

namespace {

// The window's widget as a W, or null when there is no widget or it is of another type. W must be
// a class with Qt's meta-object. DateTimeEdit declares none, so the code below reaches it with
// dynamic_cast.
template <class W>
W* widgetAs(const CWnd* wnd)
{
    return qobject_cast<W*>(wnd->GetWidget());
}

// Mutes a widget's notifications for the length of a scope. The signals are still emitted and
// other handlers still run; the ones that notify the parent test the property and return. The
// former value is put back at the end, so an inner Silent does not end the muting of an outer one.
// A null object is accepted, and a given object must outlive the scope.
struct Silent {
    explicit Silent(QObject* o) : object(o)
    {
        if (object) {
            old = object->property("tvSilent").toBool();
            object->setProperty("tvSilent", true);
        }
    }
    ~Silent()
    {
        if (object)
            object->setProperty("tvSilent", old);
    }
    QObject* object;
    bool old = false;
};

} // namespace

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

// ---- CProgressCtrl --------------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"msctls_progress32", nullptr, style, rect, parent, id);
}

void CProgressCtrl::SetRange(short lower, short upper)
{
    SetRange32(lower, upper);
}

// An upper bound below the lower one is raised to it, so (50, 10) gives the range 50 to 50.
void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (auto* p = widgetAs<QProgressBar>(this))
        p->setRange(lower, std::max(lower, upper));
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    auto* p = widgetAs<QProgressBar>(this);
    lower = p ? p->minimum() : 0;
    upper = p ? p->maximum() : 0;
}

// Moves the bar to `pos`, held within the range, and returns the position before the move. Without
// a widget the answer is 0, which a caller can't tell from a real position 0.
int CProgressCtrl::SetPos(int pos)
{
    auto* p = widgetAs<QProgressBar>(this);
    if (!p)
        return 0;
    const int old = p->value();
    p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    auto* p = widgetAs<QProgressBar>(this);
    return p ? p->value() : 0;
}

// Returns the position before the move, as SetPos does, not the new one.
int CProgressCtrl::OffsetPos(int delta)
{
    return SetPos(GetPos() + delta);
}

// The step is kept in this object and not in the widget, so it can be set before the window
// exists.
int CProgressCtrl::SetStep(int step)
{
    const int old = m_step;
    m_step = step;
    return old;
}

// Advances by the step and wraps past the end by the amount left over. With a range of 0 to 100,
// position 95 and step 10, next is 105, the bar shows 5 and the call returns 95. Landing exactly
// on 100 stays there.
int CProgressCtrl::StepIt()
{
    auto* p = widgetAs<QProgressBar>(this);
    if (!p)
        return 0;
    const int old = p->value();
    int next = old + m_step;
    if (next > p->maximum())
        next = p->minimum() + (next - p->maximum());
    // One wrap may not be enough for a large step, and a negative step can fall below the range,
    // so the result is still clamped: step 250 from 95 gives 345, then 245, and ends at 100.
    p->setValue(std::clamp(next, p->minimum(), p->maximum()));
    return old;
}

// ---- CDateTimeCtrl ----------------------------------------------------------------------------------

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysDateTimePick32", nullptr, style, rect, parent, id);
}

// GDT_NONE means the box is cleared; `time` is then left as the caller had it, as it is on
// GDT_ERROR. Just GDT_VALID fills it in.
DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    if (!e || !time)
        return GDT_ERROR;
    if (auto* d = dynamic_cast<DateTimeEdit*>(e); d && !d->HasDate())
        return GDT_NONE;
    *time = ToSystemTime(e->dateTime());
    return GDT_VALID;
}

// A null time clears the check box, a time sets the date. Neither tells the parent, since the
// change comes from the program.
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time)
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    if (!e)
        return FALSE;
    auto* d = dynamic_cast<DateTimeEdit*>(e);
    if (!time) {
        // No date: only a control with the check box can show it.
        if (!d || !d->Check())
            return FALSE;
        Silent s(e);
        d->SetHasDate(false);
        return TRUE;
    }
    // The box is ticked here and not left to the dateTimeChanged handler, because setting the date
    // the control already holds emits no signal.
    if (d && d->Check()) {
        Silent s(e);
        d->SetHasDate(true);
    }
    const QDateTime v = FromSystemTime(*time);
    if (!v.isValid())
        return FALSE;
    Silent s(e);
    e->setDateTime(v);
    return TRUE;
}

// Returns the date the control holds even when the box is cleared; GetTime is the call that tells
// whether it counts.
QDateTime CDateTimeCtrl::GetDateTime() const
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    return e ? e->dateTime() : QDateTime();
}

// Leaves the box to the dateTimeChanged handler, which ticks it when the value differs from the
// one held. An invalid value is refused and changes nothing.
BOOL CDateTimeCtrl::SetDateTime(const QDateTime& value)
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    if (!e || !value.isValid())
        return FALSE;
    Silent s(e);
    e->setDateTime(value);
    return TRUE;
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR format)
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    if (!e || !format)
        return FALSE;
    // Windows' picture letters (d, M, y, h, H, m, s, t) read the same in Qt except "tt".
    QString f = QString::fromUtf16(format);
    // Qt writes the upper-case AM/PM mark as "AP", so "hh:mm tt" becomes "hh:mm AP" and shows
    // 02:30 PM.
    f.replace(QLatin1String("tt"), QLatin1String("AP"));
    f.remove(QLatin1Char('\''));
    e->setDisplayFormat(f);
    return TRUE;
}

// A null bound leaves that side of the range as it was.
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime)
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    if (!e)
        return FALSE;
    if (minTime)
        e->setMinimumDateTime(FromSystemTime(*minTime));
    if (maxTime)
        e->setMaximumDateTime(FromSystemTime(*maxTime));
    return TRUE;
}

// ---- CTabCtrl -----------------------------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysTabControl32", nullptr, style, rect, parent, id);
}

// An index past the end appends: with three tabs, index 99 gives 3. The answer is the place the
// tab really got, which the other overloads use for its icon and data.
LONG CTabCtrl::InsertItem(int index, LPCTSTR text)
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t || index < 0)
        return -1;
    // The first tab inserted becomes current at once, which would otherwise reach the parent as a
    // selection change.
    Silent s(t);
    const int at = t->insertTab(std::min(index, t->count()), text ? QString::fromUtf16(text) : QString());
    return at;
}

// The icon is taken from the image list at this moment, so the list has to be set before the tabs
// that use it are inserted.
LONG CTabCtrl::InsertItem(int index, LPCTSTR text, int image)
{
    const LONG at = InsertItem(index, text);
    if (at >= 0 && m_images && image >= 0) {
        if (auto* t = widgetAs<QTabBar>(this))
            t->setTabIcon(at, QIcon(m_images->Image(image)));
    }
    return at;
}

// Fields whose mask bit is missing are not read: the text becomes empty, the image -1 for none.
// The item's lParam is stored as the tab's own data and so moves with the tab when others are
// inserted or removed.
LONG CTabCtrl::InsertItem(int index, const TCITEM* item)
{
    if (!item)
        return -1;
    const LONG at = InsertItem(index, (item->mask & TCIF_TEXT) ? item->pszText : nullptr,
                               (item->mask & TCIF_IMAGE) ? item->iImage : -1);
    if (at >= 0 && (item->mask & TCIF_PARAM)) {
        if (auto* t = widgetAs<QTabBar>(this))
            t->setTabData(at, QVariant::fromValue(static_cast<qlonglong>(item->lParam)));
    }
    return at;
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t || !item || index < 0 || index >= t->count())
        return FALSE;
    // cchTextMax counts the terminating zero, so a buffer of 4 receives "Gen" from "General". A
    // null or empty buffer is skipped, and the call still succeeds.
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const QString text = t->tabText(index);
        const int n = std::min<int>(item->cchTextMax - 1, static_cast<int>(text.size()));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, item->pszText);
        item->pszText[n] = 0;
    }
    // A tab that was given no data answers 0, the value an empty QVariant converts to.
    if (item->mask & TCIF_PARAM)
        item->lParam = static_cast<LPARAM>(t->tabData(index).toLongLong());
    return TRUE;
}

// Changes the fields named in the mask and leaves the rest of the tab alone.
BOOL CTabCtrl::SetItem(int index, TCITEM* item)
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t || !item || index < 0 || index >= t->count())
        return FALSE;
    if ((item->mask & TCIF_TEXT) && item->pszText)
        t->setTabText(index, QString::fromUtf16(item->pszText));
    if (item->mask & TCIF_PARAM)
        t->setTabData(index, QVariant::fromValue(static_cast<qlonglong>(item->lParam)));
    if ((item->mask & TCIF_IMAGE) && m_images)
        t->setTabIcon(index, QIcon(m_images->Image(item->iImage)));
    return TRUE;
}

BOOL CTabCtrl::DeleteItem(int index)
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t || index < 0 || index >= t->count())
        return FALSE;
    // Removing the current tab makes Qt choose another, and that choice is not reported to the
    // parent.
    Silent s(t);
    t->removeTab(index);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t)
        return FALSE;
    Silent s(t);
    // The later tabs move up after each removal, so it is tab 0 that goes until none is left.
    while (t->count() > 0)
        t->removeTab(0);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    auto* t = widgetAs<QTabBar>(this);
    return t ? t->count() : 0;
}

// -1 means that no tab is current or that there is no tab widget.
int CTabCtrl::GetCurSel() const
{
    auto* t = widgetAs<QTabBar>(this);
    return t ? t->currentIndex() : -1;
}

// Selects a tab without sending TCN_SELCHANGE, so a caller that relies on its own handler must run
// it itself. Returns the tab selected before.
int CTabCtrl::SetCurSel(int index)
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t || index < 0 || index >= t->count())
        return -1;
    const int old = t->currentIndex();
    Silent s(t);
    t->setCurrentIndex(index);
    return old;
}

BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t || !rect || index < 0 || index >= t->count())
        return FALSE;
    // QRect's right() and bottom() name the last pixel inside, while a RECT names the first one
    // outside. The edges are therefore computed from the size: left 0 and width 80 give right 80,
    // not 79.
    const QRect r = t->tabRect(index);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

// Converts between the control's rectangle and the area for a page below the tabs; the two
// directions undo each other while the tab height stays the same. With tabs 20 high, (0, 0, 200,
// 100) shrinks to (2, 22, 198, 98).
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) const
{
    auto* t = widgetAs<QTabBar>(this);
    if (!rect)
        return;
    // With no tab to measure, a height of 20 is assumed.
    const int tabs = t && t->count() > 0 ? t->tabRect(0).height() : 20;
    if (larger) {
        rect->left -= 2;
        rect->right += 2;
        rect->top -= tabs + 2;
        rect->bottom += 2;
    } else {
        rect->left += 2;
        rect->right -= 2;
        rect->top += tabs + 2;
        rect->bottom -= 2;
    }
}

// Keeps the pointer without taking ownership, so the list must stay alive while tabs are given
// images. Icons already on the tabs are not redrawn from the new list. The former list is returned
// to the caller.
CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    CImageList* old = m_images;
    m_images = list;
    return old;
}

// ---- CListCtrl ----------------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysListView32", nullptr, style, rect, parent, id);
}

namespace {

ListView* listView(const CWnd* wnd)
{
    return qobject_cast<ListView*>(wnd->GetWidget());
}

// The list view's counterpart of Silent: the constructor begins the muting and the destructor ends
// it, on each way out of the scope, early returns included.
struct Quiet {
    explicit Quiet(ListView* v) : view(v)
    {
        if (view)
            view->BeginSilent();
    }
    ~Quiet()
    {
        if (view)
            view->EndSilent();
    }
    ListView* view;
};

// As in CTabCtrl::GetItemRect, right and bottom are the first pixels outside.
RECT toRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

// The question goes out as LVM_GETHEADER, which ListViewDefProc answers. The result is null if the
// window object found for that handle is not a CHeaderCtrl.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER))));
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int)
{
    ListView* v = listView(this);
    if (!v || column < 0)
        return -1;
    const int at = v->Model()->InsertColumn(column, heading ? QString::fromUtf16(heading) : QString(), format);
    // The width is given to the column the model reports, and a negative width means that none was
    // given and becomes 100.
    v->setColumnWidth(at, width >= 0 ? width : 100);
    return at;
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info)
{
    if (!info)
        return -1;
    // Missing mask bits turn into defaults: no caption, left alignment, and a width of -1, which
    // the other overload makes 100.
    return InsertColumn(column, (info->mask & LVCF_TEXT) ? info->pszText : nullptr,
                        (info->mask & LVCF_FMT) ? info->fmt : LVCFMT_LEFT, (info->mask & LVCF_WIDTH) ? info->cx : -1);
}

BOOL CListCtrl::DeleteColumn(int column)
{
    ListView* v = listView(this);
    return v && v->Model()->RemoveColumn(column);
}

int CListCtrl::GetColumnCount() const
{
    ListView* v = listView(this);
    return v ? v->Model()->Columns() : 0;
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const
{
    ListView* v = listView(this);
    if (!v || !info || column < 0 || column >= v->Model()->Columns())
        return FALSE;
    if (info->mask & LVCF_FMT)
        info->fmt = v->Model()->Format(column);
    if (info->mask & LVCF_WIDTH)
        info->cx = v->columnWidth(column);
    // The copy is cut to cchTextMax - 1 characters, to leave room for the terminating zero.
    if ((info->mask & LVCF_TEXT) && info->pszText && info->cchTextMax > 0) {
        const QString text = v->Model()->Caption(column);
        const int n = std::min<int>(info->cchTextMax - 1, static_cast<int>(text.size()));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, info->pszText);
        info->pszText[n] = 0;
    }
    if (info->mask & LVCF_SUBITEM)
        info->iSubItem = column;
    return TRUE;
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info)
{
    ListView* v = listView(this);
    if (!v || !info || column < 0 || column >= v->Model()->Columns())
        return FALSE;
    if (info->mask & LVCF_FMT)
        v->Model()->SetFormat(column, info->fmt);
    // A negative width becomes 0 here, which hides the column; it does not select the default of
    // InsertColumn.
    if (info->mask & LVCF_WIDTH)
        v->setColumnWidth(column, std::max(0, info->cx));
    if ((info->mask & LVCF_TEXT) && info->pszText)
        v->Model()->SetCaption(column, QString::fromUtf16(info->pszText));
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    ListView* v = listView(this);
    return v && column >= 0 && column < v->Model()->Columns() ? v->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    ListView* v = listView(this);
    // Column 0 is accepted even when the list has no columns, and is then created below with an
    // empty caption. SetColumnWidth(0, 200) works on a new list, SetColumnWidth(1, 200) does not.
    if (!v || column < 0 || column >= std::max(1, v->Model()->Columns()))
        return FALSE;
    if (v->Model()->Columns() == 0)
        v->Model()->InsertColumn(0, QString(), LVCFMT_LEFT);
    // Both autosize values are negative numbers, so they must be caught before the clamp below
    // turns them into width 0.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        v->Model()->Flush();  // measure rows appended since the last turn of the event loop too
        v->resizeColumnToContents(column);
    }
    else
        v->setColumnWidth(column, std::max(0, width));
    return TRUE;
}

// Fills the array by place on screen: order[0] is the logical number of the leftmost column. A
// negative count asks for the full set, and the array must then have room for as many entries as
// there are columns.
BOOL CListCtrl::GetColumnOrderArray(LPINT order, int count) const
{
    ListView* v = listView(this);
    if (!v || !order)
        return FALSE;
    const int n = count < 0 ? v->Model()->Columns() : std::min(count, v->Model()->Columns());
    for (int i = 0; i < n; ++i)
        order[i] = v->horizontalHeader()->logicalIndex(i);
    return TRUE;
}

BOOL CListCtrl::SetColumnOrderArray(int count, LPINT order)
{
    ListView* v = listView(this);
    if (!v || !order || count != v->Model()->Columns())
        return FALSE;
    QHeaderView* h = v->horizontalHeader();
    for (int i = 0; i < count; ++i) {
        if (order[i] < 0 || order[i] >= count)
            return FALSE;
        // Places are filled from the left, so a move does not disturb those already done, and
        // visualIndex is asked again because earlier moves shift the rest. For {2, 1, 0} the first
        // move gives 2, 0, 1, the second 2, 1, 0, and the third changes nothing.
        h->moveSection(h->visualIndex(order[i]), i);
    }
    return TRUE;
}

int CListCtrl::InsertItem(int index, LPCTSTR text)
{
    return InsertItem(index, text, -1);
}

int CListCtrl::InsertItem(int index, LPCTSTR text, int image)
{
    ListView* v = listView(this);
    if (!v || index < 0)
        return -1;
    // A row needs a column to hold its text, so the first insertion into a list without columns
    // makes one.
    if (v->Model()->Columns() == 0)
        v->Model()->InsertColumn(0, QString(), LVCFMT_LEFT);
    // Inserting a row shifts the focus and selection of those below it; the parent is not told of
    // that.
    Quiet q(v);
    return v->Model()->InsertRow(index, text ? QString::fromUtf16(text) : QString(), image);
}

// Data and state go to the row that was really created, whose number may differ from iItem.
int CListCtrl::InsertItem(const LVITEM* item)
{
    if (!item)
        return -1;
    const int at = InsertItem(item->iItem, (item->mask & LVIF_TEXT) ? item->pszText : nullptr,
                              (item->mask & LVIF_IMAGE) ? item->iImage : -1);
    if (at >= 0 && (item->mask & LVIF_PARAM))
        SetItemData(at, static_cast<DWORD_PTR>(item->lParam));
    if (at >= 0 && (item->mask & LVIF_STATE))
        SetItemState(at, item->state, item->stateMask);
    return at;
}

BOOL CListCtrl::DeleteItem(int index)
{
    ListView* v = listView(this);
    if (!v)
        return FALSE;
    Quiet q(v);
    // A deleted row takes its focus with it; no other row is focused or selected instead.
    if (v->FocusRow() == index)
        v->SetFocusRow(-1);
    // The mark follows its row: with the mark on 5, deleting row 3 moves it to 4, deleting row 5
    // clears it to -1, and deleting row 8 leaves it.
    if (m_selectionMark == index)
        m_selectionMark = -1;
    else if (m_selectionMark > index)
        --m_selectionMark;
    return v->Model()->RemoveRow(index);
}

BOOL CListCtrl::DeleteAllItems()
{
    ListView* v = listView(this);
    if (!v)
        return FALSE;
    Quiet q(v);
    m_selectionMark = -1;
    v->Model()->Clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    ListView* v = listView(this);
    return v ? v->Model()->Rows() : 0;
}

// The count has two meanings. In an owner-data list it is the number of rows shown; in other lists
// it is a hint for memory, and GetItemCount does not change.
void CListCtrl::SetItemCount(int count)
{
    ListView* v = listView(this);
    if (!v || count < 0)
        return;
    if (!v->Model()->OwnerData()) {
        // A list that stores its rows makes room for that many, as before a long fill.
        v->Model()->Reserve(count);
        return;
    }
    Quiet q(v);
    if (v->Model()->Columns() == 0)
        v->Model()->InsertColumn(0, QString(), LVCFMT_LEFT);
    v->Model()->SetOwnerCount(count);
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text)
{
    ListView* v = listView(this);
    return v && v->Model()->SetText(index, subItem, text ? QString::fromUtf16(text) : QString());
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    ListView* v = listView(this);
    // An owner-data list keeps its texts with its owner, so there is nothing to return here.
    if (!v || v->Model()->OwnerData())
        return CString();
    return CString(v->Model()->Text(index, subItem));
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    ListView* v = listView(this);
    return v && v->Model()->SetItemData(index, static_cast<LPARAM>(data));
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    ListView* v = listView(this);
    return v ? static_cast<DWORD_PTR>(v->Model()->ItemData(index)) : 0;
}

// Changes the bits named in `mask` to their values in `state`; a negative index applies the change
// to the whole list.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    ListView* v = listView(this);
    if (!v || index >= v->Model()->Rows())
        return FALSE;
    const int rows = v->Model()->Rows();
    if (mask & LVIS_STATEIMAGEMASK) {
        // The state image number sits in the bits from 12 up, where 1 is an empty box and 2 a
        // ticked one: 0x2000 >> 12 is 2, so the row becomes checked.
        const bool checked = ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
        if (index < 0) {
            for (int i = 0; i < rows; ++i)
                v->Model()->SetChecked(i, checked);
        } else {
            v->Model()->SetChecked(index, checked);
        }
    }
    // Selection and focus changes made from here to the end are not reported to the parent.
    Quiet q(v);
    if (mask & LVIS_SELECTED) {
        const bool select = state & LVIS_SELECTED;
        // Selecting the whole list is done with one range extended to full rows, not row by row.
        // An empty list is left out because it has no first and last index to span.
        if (index < 0) {
            if (!select)
                v->selectionModel()->clearSelection();
            else if (rows > 0)
                v->selectionModel()->select(QItemSelection(v->Model()->index(0, 0), v->Model()->index(rows - 1, 0)),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else {
            // The selection model does not apply the view's single-selection mode to changes made
            // by code, so the former row has to be deselected here.
            if (select && (GetStyle() & LVS_SINGLESEL))
                v->selectionModel()->clearSelection();
            v->SelectRow(index, select);
        }
    }
    if (mask & LVIS_FOCUSED) {
        // Taking the focus away from a row that does not have it changes nothing; otherwise
        // clearing the bit on row 3 would also drop the focus of row 7.
        if (state & LVIS_FOCUSED)
            v->SetFocusRow(index);
        else if (index < 0 || v->FocusRow() == index)
            v->SetFocusRow(-1);
    }
    v->viewport()->update();
    return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    ListView* v = listView(this);
    if (!v || index < 0 || index >= v->Model()->Rows())
        return 0;
    UINT state = 0;
    if ((mask & LVIS_SELECTED) && v->RowSelected(index))
        state |= LVIS_SELECTED;
    if ((mask & LVIS_FOCUSED) && v->FocusRow() == index)
        state |= LVIS_FOCUSED;
    // Without check boxes no state image is reported, so a caller can tell that apart from an
    // unticked box, which gives number 1.
    if ((mask & LVIS_STATEIMAGEMASK) && v->Model()->CheckBoxes())
        state |= INDEXTOSTATEIMAGEMASK(v->Model()->Checked(index) ? 2 : 1);
    return state & mask;
}

// Fills in the fields named in the mask. Text is cut to the buffer as in GetColumn, and is empty
// for an owner-data list because GetItemText returns nothing there.
BOOL CListCtrl::GetItem(LVITEM* item) const
{
    if (!item || item->iItem < 0 || item->iItem >= GetItemCount())
        return FALSE;
    if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const CString text = GetItemText(item->iItem, item->iSubItem);
        const int n = std::min(item->cchTextMax - 1, text.GetLength());
        std::copy_n(text.GetString(), n, item->pszText);
        item->pszText[n] = 0;
    }
    if (item->mask & LVIF_PARAM)
        item->lParam = static_cast<LPARAM>(GetItemData(item->iItem));
    if (item->mask & LVIF_STATE)
        item->state = GetItemState(item->iItem, item->stateMask);
    if (item->mask & LVIF_IMAGE) {
        ListView* v = listView(this);
        item->iImage = v ? v->Model()->Image(item->iItem) : -1;
    }
    return TRUE;
}

// Works on an existing row and does not add one. With LVIF_TEXT set, a null text empties the cell.
BOOL CListCtrl::SetItem(const LVITEM* item)
{
    if (!item || item->iItem < 0 || item->iItem >= GetItemCount())
        return FALSE;
    if (item->mask & LVIF_TEXT)
        SetItemText(item->iItem, item->iSubItem, item->pszText);
    if (item->mask & LVIF_PARAM)
        SetItemData(item->iItem, static_cast<DWORD_PTR>(item->lParam));
    if (item->mask & LVIF_STATE)
        SetItemState(item->iItem, item->state, item->stateMask);
    if (item->mask & LVIF_IMAGE) {
        if (ListView* v = listView(this)) {
            v->Model()->SetImage(item->iItem, item->iImage);
            v->viewport()->update();
        }
    }
    return TRUE;
}

// The search begins after `start`, so -1 begins at the top. The flags select the focused row, the
// selected rows, or with neither flag simply the next row.
int CListCtrl::GetNextItem(int start, int flags) const
{
    ListView* v = listView(this);
    if (!v)
        return -1;
    const int count = v->Model()->Rows();
    if (flags & LVNI_FOCUSED) {
        const int focus = v->FocusRow();
        // The focused row counts only if it lies after `start`. This also covers a list without
        // focus, because -1 is not above any start from -1 up. With both flags set the row must be
        // selected as well.
        if (focus <= start || ((flags & LVNI_SELECTED) && !v->RowSelected(focus)))
            return -1;
        return focus;
    }
    if (flags & LVNI_SELECTED)
        return v->NextSelected(start);
    return start + 1 < count ? start + 1 : -1;
}

int CListCtrl::GetSelectedCount() const
{
    ListView* v = listView(this);
    return v ? v->SelectedCount() : 0;
}

// The position holds the row number plus one, so that row 0 becomes 1 and null is left to mean
// that nothing is selected.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(first + 1));
}

// Returns the row in `pos` and moves `pos` to the next selected one. With rows 2 and 5 selected
// the position is 3, the first call returns 2 and leaves 6, and the second returns 5 and leaves
// null. The position is a plain row number, so deleting rows during the walk makes it point at a
// different row.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int current = static_cast<int>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(next + 1));
    return current;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL)
{
    ListView* v = listView(this);
    if (!v || index < 0 || index >= v->Model()->Rows())
        return FALSE;
    // The leftmost visible column is used as the target and the horizontal scroll is put back
    // afterwards, so that bringing a row into view does not move the list sideways. The column is
    // -1 when the header shows none there, and 0 is used instead.
    const int column = v->Model()->Columns() > 0 ? v->horizontalHeader()->logicalIndexAt(0) : 0;
    const int keepX = v->horizontalScrollBar()->value();
    v->scrollTo(v->Model()->index(index, std::max(0, column)), QAbstractItemView::EnsureVisible);
    v->horizontalScrollBar()->setValue(keepX);
    return TRUE;
}

// The full style is stored and returned by the next call, but three of its bits act on the view:
// grid lines, check boxes and movable columns.
DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    const DWORD old = m_exStyle;
    m_exStyle = style;
    if (ListView* v = listView(this)) {
        v->setShowGrid(style & LVS_EX_GRIDLINES);
        v->Model()->SetCheckBoxes(style & LVS_EX_CHECKBOXES);
        v->horizontalHeader()->setSectionsMovable(style & LVS_EX_HEADERDRAGDROP);
    }
    return old;
}

// Accepts the slots 0 to 2 and keeps the pointer without owning the list. The rows show the small
// images if there are any, else the normal ones, and the icon size follows the list shown.
CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    if (which < 0 || which > 2)
        return nullptr;
    CImageList* old = m_images[which];
    m_images[which] = list;
    if (ListView* v = listView(this)) {
        CImageList* shown = m_images[LVSIL_SMALL] ? m_images[LVSIL_SMALL] : m_images[LVSIL_NORMAL];
        v->Model()->SetImages(shown);
        if (shown)
            v->setIconSize(QSize(shown->GetImageSize().cx, shown->GetImageSize().cy));
    }
    return old;
}

CImageList* CListCtrl::GetImageList(int which) const
{
    return which >= 0 && which <= 2 ? m_images[which] : nullptr;
}

BOOL CListCtrl::SetBkColor(COLORREF color)
{
    ListView* v = listView(this);
    if (!v)
        return FALSE;
    QPalette p = v->palette();
    p.setColor(QPalette::Base, ToQColor(color));
    v->setPalette(p);
    return TRUE;
}

COLORREF CListCtrl::GetBkColor() const
{
    ListView* v = listView(this);
    if (!v)
        return CLR_NONE;
    const QColor c = v->palette().color(QPalette::Base);
    return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()), static_cast<unsigned>(c.blue()));
}

BOOL CListCtrl::SetTextColor(COLORREF color)
{
    ListView* v = listView(this);
    if (!v)
        return FALSE;
    QPalette p = v->palette();
    p.setColor(QPalette::Text, ToQColor(color));
    v->setPalette(p);
    return TRUE;
}

// There is no separate colour behind the text: a colour given here fills the list's whole
// background and replaces that of SetBkColor. CLR_NONE asks for no text background and leaves
// things as they are.
BOOL CListCtrl::SetTextBkColor(COLORREF color)
{
    return color == CLR_NONE ? TRUE : SetBkColor(color);
}

// The spacing is not used; the answer just tells whether the window exists.
BOOL CListCtrl::SetIconSpacing(int, int)
{
    return Data() != nullptr;
}

int CListCtrl::GetTopIndex() const
{
    ListView* v = listView(this);
    if (!v || v->Model()->Rows() == 0)
        return 0;
    // Rows still waiting to be laid out are brought in first, or the row found at the top edge
    // could be out of date.
    v->Model()->Flush();
    const int row = v->rowAt(0);
    return row < 0 ? 0 : row;
}

// Counts the rows that fit completely: a viewport of 205 pixels with rows of 20 gives 10.
int CListCtrl::GetCountPerPage() const
{
    ListView* v = listView(this);
    if (!v)
        return 0;
    const int row = v->verticalHeader()->defaultSectionSize();
    return row > 0 ? v->viewport()->height() / row : 0;
}

// The last argument, which names a part of the item, is ignored, and the rectangle of the full row
// is returned.
BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT) const
{
    ListView* v = listView(this);
    if (!v || !rect || index < 0 || index >= v->Model()->Rows())
        return FALSE;
    *rect = toRect(v->RowRect(index));
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int, LPRECT rect) const
{
    ListView* v = listView(this);
    if (!v || !rect || index < 0 || index >= v->Model()->Rows() || subItem < 0 || subItem >= v->Model()->Columns())
        return FALSE;
    *rect = toRect(v->CellRect(index, subItem));
    return TRUE;
}

// The horizontal distance is applied in pixels, while the vertical one is converted from pixels to
// rows. With rows of 20, a cy of 45 moves two rows and 15 moves none, since the division drops the
// remainder.
BOOL CListCtrl::Scroll(CSize size)
{
    ListView* v = listView(this);
    if (!v)
        return FALSE;
    v->Model()->Flush();
    if (size.cx)
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + size.cx);
    // At least 1, because the height is used as a divisor.
    const int row = std::max(1, v->verticalHeader()->defaultSectionSize());
    if (size.cy)
        v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + size.cy / row);
    return TRUE;
}

int CListCtrl::GetScrollPos(int bar) const
{
    ListView* v = listView(this);
    if (!v)
        return 0;
    return bar == SB_VERT ? v->verticalScrollBar()->value() : v->horizontalScrollBar()->value();
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
{
    ListView* v = listView(this);
    if (!v || !compare)
        return FALSE;
    Quiet q(v);
    // The callback answers negative, zero or positive, and the sort wants a strict "comes before".
    // Equal items must give false, so the test is < 0; with <= 0 two equal items would each come
    // before the other.
    v->Model()->SortRows([&](LPARAM a, LPARAM b) { return compare(a, b, static_cast<LPARAM>(data)) < 0; });
    return TRUE;
}

BOOL CListCtrl::ArrangeItems(const std::vector<int>& order)
{
    ListView* v = listView(this);
    if (!v)
        return FALSE;
    Quiet q(v);
    return v->Model()->Arrange(order) ? TRUE : FALSE;
}

// Stores the mark without checking it against the rows; DeleteItem and DeleteAllItems keep it up
// to date afterwards.
int CListCtrl::SetSelectionMark(int index)
{
    const int old = m_selectionMark;
    m_selectionMark = index;
    return old;
}

BOOL CListCtrl::GetCheck(int index) const
{
    ListView* v = listView(this);
    return v && v->Model()->Checked(index);
}

BOOL CListCtrl::SetCheck(int index, BOOL check)
{
    ListView* v = listView(this);
    return v && v->Model()->SetChecked(index, check);
}
