// The common controls: list view, tab control, progress bar, date-time picker, scroll bar
// widgets and their classes (see Controls.h).
#include "platform/mfc/Controls.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/win32/Clock.h"

#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

namespace tv {

void NotifyParent(HWND hwnd, UINT code);
void NotifyParentNm(HWND hwnd, NMHDR* header);

namespace {

constexpr const char* kSilent = "tvSilent";

void listViewNotify(HWND h, QTreeWidget* t, UINT code, int item)
{
    if (t->property(kSilent).toBool())
        return;
    NMITEMACTIVATE nm{};
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = 0;
    if (code == LVN_ITEMCHANGED) {
        nm.uChanged = LVIF_STATE;
        nm.uNewState = item >= 0 && t->topLevelItem(item) && t->topLevelItem(item)->isSelected() ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    }
    NotifyParentNm(h, &nm.hdr);
}

} // namespace

QWidget* MakeCommonControl(WindowData& data, QWidget* parent, const QString&)
{
    const HWND h = data.handle;
    const QString& k = data.kind;
    if (k == QLatin1String("scroll")) {
        auto* s = new QScrollBar((data.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        const bool vertical = data.style & SBS_VERT;
        QObject::connect(s, &QScrollBar::actionTriggered, s, [h, s, vertical](int action) {
            // SB_ codes: line up/down 0/1, page up/down 2/3, thumb track 5, top 6, bottom 7.
            static const int codes[] = {8, 1, 0, 3, 2, 5, 5, 6, 7};
            const int code = action >= 0 && action < 9 ? codes[action] : 8;
            auto d = FindWindowData(h);
            if (d && d->parent)
                ::SendMessage(d->parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                              MAKELONG(static_cast<WORD>(code), static_cast<WORD>(s->sliderPosition())),
                              reinterpret_cast<LPARAM>(h));
        });
        return s;
    }
    if (k == QLatin1String("listview")) {
        auto* t = new QTreeWidget(parent);
        t->setRootIsDecorated(false);
        t->setUniformRowHeights(true);
        t->setColumnCount(0);
        t->setHeaderHidden((data.style & LVS_NOCOLUMNHEADER) || (data.style & LVS_TYPEMASK) != LVS_REPORT);
        t->setSelectionMode((data.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->header()->setStretchLastSection(false);
        QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [h, t] {
            listViewNotify(h, t, LVN_ITEMCHANGED, t->indexOfTopLevelItem(t->currentItem()));
        });
        QObject::connect(t, &QTreeWidget::itemClicked, t, [h, t](QTreeWidgetItem* item) {
            listViewNotify(h, t, NM_CLICK, t->indexOfTopLevelItem(item));
        });
        QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [h, t](QTreeWidgetItem* item) {
            listViewNotify(h, t, NM_DBLCLK, t->indexOfTopLevelItem(item));
        });
        return t;
    }
    if (k == QLatin1String("tab")) {
        auto* container = new QTabBar(parent);
        container->setExpanding(false);
        container->setDrawBase(true);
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
        auto* bar = new QWidget(parent);
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        return bar;
    }
    if (k == QLatin1String("datetime")) {
        auto* e = new QDateTimeEdit(LocalNow(), parent);
        const bool time = (data.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        e->setDisplayFormat(time ? QStringLiteral("H:mm:ss") : QStringLiteral("d/M/yyyy"));
        e->setCalendarPopup(!(data.style & DTS_UPDOWN) && !time);
        QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [h, e](const QDateTime& v) {
            if (e->property(kSilent).toBool())
                return;
            NMDATETIMECHANGE nm{};
            nm.nmhdr.code = DTN_DATETIMECHANGE;
            nm.dwFlags = 0;
            nm.st = ToSystemTime(v);
            NotifyParentNm(h, &nm.nmhdr);
        });
        return e;
    }
    return nullptr;
}

} // namespace tv

using namespace tv;

namespace {

template <class W>
W* widgetAs(const CWnd* wnd)
{
    return qobject_cast<W*>(wnd->GetWidget());
}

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

int CProgressCtrl::OffsetPos(int delta)
{
    return SetPos(GetPos() + delta);
}

int CProgressCtrl::SetStep(int step)
{
    const int old = m_step;
    m_step = step;
    return old;
}

int CProgressCtrl::StepIt()
{
    auto* p = widgetAs<QProgressBar>(this);
    if (!p)
        return 0;
    const int old = p->value();
    int next = old + m_step;
    if (next > p->maximum())
        next = p->minimum() + (next - p->maximum());
    p->setValue(std::clamp(next, p->minimum(), p->maximum()));
    return old;
}

// ---- CDateTimeCtrl ----------------------------------------------------------------------------------

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysDateTimePick32", nullptr, style, rect, parent, id);
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    if (!e || !time)
        return 0xFFFFFFFF;   // GDT_ERROR
    *time = ToSystemTime(e->dateTime());
    return 0;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time)
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    if (!e || !time)
        return FALSE;
    const QDateTime v = FromSystemTime(*time);
    if (!v.isValid())
        return FALSE;
    Silent s(e);
    e->setDateTime(v);
    return TRUE;
}

QDateTime CDateTimeCtrl::GetDateTime() const
{
    auto* e = widgetAs<QDateTimeEdit>(this);
    return e ? e->dateTime() : QDateTime();
}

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
    f.replace(QLatin1String("tt"), QLatin1String("AP"));
    f.remove(QLatin1Char('\''));
    e->setDisplayFormat(f);
    return TRUE;
}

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

LONG CTabCtrl::InsertItem(int index, LPCTSTR text)
{
    auto* t = widgetAs<QTabBar>(this);
    if (!t || index < 0)
        return -1;
    Silent s(t);
    const int at = t->insertTab(std::min(index, t->count()), text ? QString::fromUtf16(text) : QString());
    return at;
}

LONG CTabCtrl::InsertItem(int index, LPCTSTR text, int image)
{
    const LONG at = InsertItem(index, text);
    if (at >= 0 && m_images && image >= 0) {
        if (auto* t = widgetAs<QTabBar>(this))
            t->setTabIcon(at, QIcon(m_images->Image(image)));
    }
    return at;
}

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
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const QString text = t->tabText(index);
        const int n = std::min<int>(item->cchTextMax - 1, static_cast<int>(text.size()));
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, item->pszText);
        item->pszText[n] = 0;
    }
    if (item->mask & TCIF_PARAM)
        item->lParam = static_cast<LPARAM>(t->tabData(index).toLongLong());
    return TRUE;
}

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
    while (t->count() > 0)
        t->removeTab(0);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    auto* t = widgetAs<QTabBar>(this);
    return t ? t->count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    auto* t = widgetAs<QTabBar>(this);
    return t ? t->currentIndex() : -1;
}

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
    const QRect r = t->tabRect(index);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) const
{
    auto* t = widgetAs<QTabBar>(this);
    if (!rect)
        return;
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

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || column < 0)
        return -1;
    const int count = t->columnCount();
    const int at = std::min(column, count);
    QTreeWidgetItem* header = t->headerItem();
    t->setColumnCount(count + 1);
    // Shift the existing columns' texts to make room.
    for (int c = count; c > at; --c) {
        header->setText(c, header->text(c - 1));
        header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c - 1)));
        t->setColumnWidth(c, t->columnWidth(c - 1));
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = t->topLevelItem(i);
            item->setText(c, item->text(c - 1));
            item->setTextAlignment(c, Qt::Alignment(item->textAlignment(c - 1)));
        }
    }
    header->setText(at, heading ? QString::fromUtf16(heading) : QString());
    const Qt::Alignment align = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    header->setTextAlignment(at, align | Qt::AlignVCenter);
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        t->topLevelItem(i)->setText(at, QString());
        t->topLevelItem(i)->setTextAlignment(at, align | Qt::AlignVCenter);
    }
    if (width >= 0)
        t->setColumnWidth(at, width);
    return at;
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info)
{
    if (!info)
        return -1;
    return InsertColumn(column, (info->mask & LVCF_TEXT) ? info->pszText : nullptr,
                        (info->mask & LVCF_FMT) ? info->fmt : LVCFMT_LEFT, (info->mask & LVCF_WIDTH) ? info->cx : -1);
}

BOOL CListCtrl::DeleteColumn(int column)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || column < 0 || column >= t->columnCount())
        return FALSE;
    const int count = t->columnCount();
    QTreeWidgetItem* header = t->headerItem();
    for (int c = column; c + 1 < count; ++c) {
        header->setText(c, header->text(c + 1));
        t->setColumnWidth(c, t->columnWidth(c + 1));
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            t->topLevelItem(i)->setText(c, t->topLevelItem(i)->text(c + 1));
    }
    t->setColumnCount(count - 1);
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    auto* t = widgetAs<QTreeWidget>(this);
    return t ? t->columnCount() : 0;
}

int CListCtrl::GetColumnWidth(int column) const
{
    auto* t = widgetAs<QTreeWidget>(this);
    return t && column >= 0 && column < t->columnCount() ? t->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || column < 0 || column >= std::max(1, t->columnCount()))
        return FALSE;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        t->resizeColumnToContents(column);
    else
        t->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::InsertItem(int index, LPCTSTR text)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0)
        return -1;
    if (t->columnCount() == 0)
        t->setColumnCount(1);
    Silent s(t);
    auto* item = new QTreeWidgetItem;
    item->setText(0, text ? QString::fromUtf16(text) : QString());
    for (int c = 0; c < t->columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(t->headerItem()->textAlignment(c)));
    const int at = std::min(index, t->topLevelItemCount());
    t->insertTopLevelItem(at, item);
    return at;
}

int CListCtrl::InsertItem(int index, LPCTSTR text, int image)
{
    const int at = InsertItem(index, text);
    CImageList* list = m_images[LVSIL_SMALL] ? m_images[LVSIL_SMALL] : m_images[LVSIL_NORMAL];
    if (at >= 0 && list && image >= 0) {
        if (auto* t = widgetAs<QTreeWidget>(this))
            t->topLevelItem(at)->setIcon(0, QIcon(list->Image(image)));
    }
    return at;
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    if (!item)
        return -1;
    const int at = InsertItem(item->iItem, (item->mask & LVIF_TEXT) ? item->pszText : nullptr,
                              (item->mask & LVIF_IMAGE) ? item->iImage : -1);
    if (at >= 0 && (item->mask & LVIF_PARAM))
        SetItemData(at, static_cast<DWORD_PTR>(item->lParam));
    return at;
}

BOOL CListCtrl::DeleteItem(int index)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    Silent s(t);
    delete t->takeTopLevelItem(index);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t)
        return FALSE;
    Silent s(t);
    t->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    auto* t = widgetAs<QTreeWidget>(this);
    return t ? t->topLevelItemCount() : 0;
}

void CListCtrl::SetItemCount(int count)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || count < 0 || !(GetStyle() & LVS_OWNERDATA))
        return;
    Silent s(t);
    while (t->topLevelItemCount() > count)
        delete t->takeTopLevelItem(t->topLevelItemCount() - 1);
    while (t->topLevelItemCount() < count)
        t->addTopLevelItem(new QTreeWidgetItem);
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount() || subItem < 0 || subItem >= std::max(1, t->columnCount()))
        return FALSE;
    t->topLevelItem(index)->setText(subItem, text ? QString::fromUtf16(text) : QString());
    return TRUE;
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount() || subItem < 0)
        return CString();
    return CString(t->topLevelItem(index)->text(subItem));
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    t->topLevelItem(index)->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<quintptr>(data)));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount())
        return 0;
    return t->topLevelItem(index)->data(0, Qt::UserRole).value<quintptr>();
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index >= t->topLevelItemCount())
        return FALSE;
    Silent s(t);
    auto apply = [&](int i) {
        QTreeWidgetItem* item = t->topLevelItem(i);
        if (mask & LVIS_SELECTED)
            item->setSelected(state & LVIS_SELECTED);
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            t->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    };
    if (index < 0) {
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            apply(i);
    } else {
        apply(index);
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount())
        return 0;
    QTreeWidgetItem* item = t->topLevelItem(index);
    UINT state = 0;
    if (item->isSelected())
        state |= LVIS_SELECTED;
    if (t->currentItem() == item)
        state |= LVIS_FOCUSED;
    return state & mask;
}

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
    return TRUE;
}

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
    return TRUE;
}

int CListCtrl::GetNextItem(int start, int flags) const
{
    const int count = GetItemCount();
    for (int i = start + 1; i < count; ++i) {
        const UINT state = GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED);
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
            continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
            continue;
        return i;
    }
    return -1;
}

int CListCtrl::GetSelectedCount() const
{
    auto* t = widgetAs<QTreeWidget>(this);
    return t ? static_cast<int>(t->selectedItems().size()) : 0;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int current = static_cast<int>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(next + 1));
    return current;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    t->scrollToItem(t->topLevelItem(index));
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    const DWORD old = m_exStyle;
    m_exStyle = style;
    if (auto* t = widgetAs<QTreeWidget>(this)) {
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        if (style & LVS_EX_GRIDLINES)
            t->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"));
    }
    return old;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    if (which < 0 || which > 2)
        return nullptr;
    CImageList* old = m_images[which];
    m_images[which] = list;
    if (auto* t = widgetAs<QTreeWidget>(this); t && list)
        t->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
    return old;
}

CImageList* CListCtrl::GetImageList(int which) const
{
    return which >= 0 && which <= 2 ? m_images[which] : nullptr;
}

BOOL CListCtrl::SetBkColor(COLORREF color)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t)
        return FALSE;
    QPalette p = t->palette();
    p.setColor(QPalette::Base, ToQColor(color));
    t->setPalette(p);
    return TRUE;
}

BOOL CListCtrl::SetTextColor(COLORREF color)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t)
        return FALSE;
    QPalette p = t->palette();
    p.setColor(QPalette::Text, ToQColor(color));
    t->setPalette(p);
    return TRUE;
}

BOOL CListCtrl::SetTextBkColor(COLORREF color)
{
    return color == CLR_NONE ? TRUE : SetBkColor(color);
}

BOOL CListCtrl::SetIconSpacing(int, int)
{
    return Data() != nullptr;
}

int CListCtrl::GetTopIndex() const
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t)
        return 0;
    QTreeWidgetItem* item = t->itemAt(0, 0);
    return item ? t->indexOfTopLevelItem(item) : 0;
}

int CListCtrl::GetCountPerPage() const
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t)
        return 0;
    const int row = t->topLevelItemCount() > 0 ? t->visualItemRect(t->topLevelItem(0)).height() : t->fontMetrics().height() + 4;
    return row > 0 ? t->viewport()->height() / row : 0;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT) const
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || !rect || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    QRect r = t->visualItemRect(t->topLevelItem(index));
    r.translate(t->viewport()->pos());
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CListCtrl::GetCheck(int index) const
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    return t->topLevelItem(index)->checkState(0) == Qt::Checked;
}

BOOL CListCtrl::SetCheck(int index, BOOL check)
{
    auto* t = widgetAs<QTreeWidget>(this);
    if (!t || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    t->topLevelItem(index)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}
