// The list view widget: model, header and view (see ListView.h).
#include "platform/mfc/ListView.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndPrivate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <algorithm>
#include <memory>

namespace tv {

// Implements a report-style list on Qt's table view while keeping the notifications of a Windows
// list view. ListModel holds the rows itself or, in owner-data mode, just a count and check marks,
// and asks the list control for texts. Appended rows are stored at once but announced to Qt later,
// in one batch, so code that needs the view's geometry or changes the row structure calls Flush
// first. ListHeader routes its painting and height through its window's messages. ListDelegate
// asks the parent window about drawing, between the BeginPaint and EndPaint calls made by
// ListView.
void NotifyParentNm(HWND hwnd, NMHDR* header);

namespace {

// A format other than right or centre falls back to left.
Qt::Alignment AlignmentOf(int format)
{
    const Qt::Alignment h = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    return h | Qt::AlignVCenter;
}

} // namespace

// ---- model ------------------------------------------------------------------------------------------

int ListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; the count given to Qt covers announced rows only, which can be fewer
    // than Rows() after appends.
    if (parent.isValid())
        return 0;
    return m_ownerData ? m_ownerCount : m_announced;
}

// Asking for a stored but unannounced row announces the pending rows first, since Qt would
// otherwise return an invalid index. A call that looks read-only can therefore emit row insertion
// signals.
QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_ownerData && row >= m_announced && row < Rows())
        const_cast<ListModel*>(this)->Flush();
    return QAbstractTableModel::index(row, column, parent);
}

// Announces the waiting rows as one insertion: with 100 announced and 250 stored, it reports rows
// 100 to 249. Does nothing when no row waits, so it is cheap to call before other work.
void ListModel::Flush()
{
    const int rows = static_cast<int>(m_rows.size());
    if (m_ownerData || m_announced >= rows)
        return;
    beginInsertRows(QModelIndex(), m_announced, rows - 1);
    m_announced = rows;
    endInsertRows();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns();
}

// Has three sources: the control's GetItemText in owner-data mode, the text callback for callback
// rows, and the stored texts otherwise. Out-of-range cells give an empty string.
QString ListModel::Text(int row, int column) const
{
    if (row < 0 || row >= Rows() || column < 0)
        return QString();
    if (m_ownerData) {
        auto data = FindWindowData(m_hwnd);
        // The window may be gone or may not be a CListCtrl; the cell is then empty.
        auto* list = data && data->alive ? dynamic_cast<CListCtrl*>(data->wnd) : nullptr;
        return list ? list->GetItemText(row, column).qt() : QString();
    }
    const ListRow& r = m_rows[static_cast<size_t>(row)];
    if (r.callback)
        return column < Columns() ? CallbackText(row, column) : QString();
    // A row can hold fewer texts than there are columns; the missing ones read as empty.
    return column < r.texts.size() ? r.texts[column] : QString();
}

QString ListModel::CallbackText(int row, int column) const
{
    return m_textSource ? m_textSource(row, column, m_rows[static_cast<size_t>(row)].source) : QString();
}

// Turns a callback row into a stored one by fetching its texts while its source and the columns
// still match. Rows already stored are left alone, so repeated calls cost little.
void ListModel::StoreTexts(ListRow& row, int index)
{
    if (!row.callback)
        return;
    // At least one place, so that a list without columns still has room for the item's own text.
    RowTexts texts(std::max(1, Columns()));
    for (int c = 0; c < Columns(); ++c)
        texts[c] = CallbackText(index, c);
    row.texts = std::move(texts);
    row.callback = false;
}

void ListModel::StoreAllTexts()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        StoreTexts(m_rows[i], static_cast<int>(i));
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(Format(index.column())));
    case Qt::DecorationRole:
        // Images and check boxes belong to column 0; a negative image number means no icon.
        if (m_images && index.column() == 0 && Image(index.row()) >= 0)
            return QIcon(m_images->Image(Image(index.row())));
        return QVariant();
    case Qt::CheckStateRole:
        if (m_checkBoxes && index.column() == 0)
            return Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Check marks are the only thing a view can edit through the model; texts change through
    // SetText.
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    return SetChecked(index.row(), value.toInt() == Qt::Checked);
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_captions[static_cast<size_t>(section)];
    // Captions are centred whatever the column's own format is; that format aligns the cells.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

int ListModel::InsertColumn(int at, const QString& caption, int format)
{
    Flush();
    // The callback works by column number, so the texts are stored before the numbers shift;
    // otherwise a callback would be asked for the wrong column afterwards.
    StoreAllTexts();
    at = std::clamp(at, 0, Columns());
    beginInsertColumns(QModelIndex(), at, at);
    // Captions, formats and header data are parallel arrays and must change together between the
    // begin and end calls.
    m_captions.insert(m_captions.begin() + at, caption);
    m_formats.insert(m_formats.begin() + at, format);
    m_headerData.insert(m_headerData.begin() + at, 0);
    for (ListRow& r : m_rows) {
        // Rows too short to reach the new column need no change, as their missing texts already
        // read as empty.
        if (at < r.texts.size())
            r.texts.insert(r.texts.begin() + at, QString());
    }
    endInsertColumns();
    return at;
}

bool ListModel::RemoveColumn(int column)
{
    Flush();
    if (column < 0 || column >= Columns())
        return false;
    // Stored while the old column numbers still hold, for the same reason as in InsertColumn.
    StoreAllTexts();
    beginRemoveColumns(QModelIndex(), column, column);
    m_captions.erase(m_captions.begin() + column);
    m_formats.erase(m_formats.begin() + column);
    m_headerData.erase(m_headerData.begin() + column);
    for (ListRow& r : m_rows) {
        if (column < r.texts.size())
            r.texts.erase(r.texts.begin() + column);
    }
    endRemoveColumns();
    return true;
}

QString ListModel::Caption(int column) const
{
    return column >= 0 && column < Columns() ? m_captions[static_cast<size_t>(column)] : QString();
}

void ListModel::SetCaption(int column, const QString& caption)
{
    if (column < 0 || column >= Columns())
        return;
    m_captions[static_cast<size_t>(column)] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int ListModel::Format(int column) const
{
    return column >= 0 && column < Columns() ? m_formats[static_cast<size_t>(column)] : LVCFMT_LEFT;
}

void ListModel::SetFormat(int column, int format)
{
    if (column < 0 || column >= Columns())
        return;
    m_formats[static_cast<size_t>(column)] = format;
    // The last index also announces waiting rows, so the reported range covers the whole list.
    if (Rows() > 0)
        emit dataChanged(index(0, column), index(Rows() - 1, column), {Qt::TextAlignmentRole});
}

LPARAM ListModel::HeaderData(int column) const
{
    return column >= 0 && column < Columns() ? m_headerData[static_cast<size_t>(column)] : 0;
}

bool ListModel::SetHeaderData(int column, LPARAM value)
{
    if (column < 0 || column >= Columns())
        return false;
    m_headerData[static_cast<size_t>(column)] = value;
    return true;
}

void ListModel::SetOwnerCount(int count)
{
    // A negative count is taken as 0. An unchanged count returns early and spares the views a
    // reset, which would drop their selection.
    count = std::max(0, count);
    if (count == m_ownerCount)
        return;
    beginResetModel();
    m_ownerCount = count;
    // Check marks past the new end are forgotten: at a count of 10, marks on 3, 10 and 12 leave
    // just 3. Growing again does not bring them back.
    m_ownerChecked.erase(m_ownerChecked.lower_bound(count), m_ownerChecked.end());
    endResetModel();
}

int ListModel::InsertRow(int at, const QString& text, int image)
{
    if (m_ownerData)
        return -1;
    // A position out of range is clamped, so -1 inserts at the top and a large number appends.
    at = std::clamp(at, 0, Rows());
    RowTexts texts;
    texts.reserve(std::max(1, Columns()));  // room for every column's text at once
    texts.push_back(text);
    if (at == Rows())
        return AppendRow(std::move(texts), image);
    ListRow row;
    row.texts = std::move(texts);
    row.image = image;
    // An insertion in the middle needs the views to know all earlier rows, or the announced
    // position would not fit their count. m_announced is then brought up to the new size by hand,
    // as this insertion is announced here.
    Flush();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    m_announced = static_cast<int>(m_rows.size());
    endInsertRows();
    return at;
}

// Takes the texts of a whole row, cut to the number of columns but with at least one entry.
// Returns the row's index right away, although the views learn of the row later.
int ListModel::AppendRow(RowTexts texts, int image)
{
    if (m_ownerData)
        return -1;
    if (texts.empty())
        texts.emplace_back();
    if (texts.size() > std::max(1, Columns()))
        texts.resize(std::max(1, Columns()));
    ListRow& row = m_rows.emplace_back();
    row.texts = std::move(texts);
    row.image = image;
    // Appended: announced with the others at the next turn of the event loop.
    QueueFlush();
    return static_cast<int>(m_rows.size()) - 1;
}

void ListModel::Reserve(int rows)
{
    if (!m_ownerData && rows > 0)
        m_rows.reserve(static_cast<size_t>(rows));
}

// Adds rows that hold just a source value; their texts are asked for when needed. Returns the
// index of the first new row, or -1 in owner-data mode, for a negative count or for null sources
// with a positive count.
int ListModel::AppendCallbackRows(const LPARAM* sources, int count)
{
    if (m_ownerData || count < 0 || (count > 0 && !sources))
        return -1;
    if (Columns() == 0)
        InsertColumn(0, QString(), LVCFMT_LEFT);   // a row needs a column, as InsertItem gives it
    const int first = Rows();
    for (int i = 0; i < count; ++i) {
        ListRow& row = m_rows.emplace_back();
        row.source = sources[i];
        row.callback = true;
    }
    if (count > 0)
        QueueFlush();
    return first;
}

// Queues one Flush for any number of appends before the next turn of the event loop, so adding
// thousands of rows costs the views one insertion.
void ListModel::QueueFlush()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so an append made while Flush informs the views can queue another
            // turn.
            m_flushQueued = false;
            Flush();
        },
        Qt::QueuedConnection);
}

bool ListModel::RemoveRow(int row)
{
    if (m_ownerData || row < 0 || row >= Rows())
        return false;
    // With the waiting rows announced, the views' count matches the stored rows before one is
    // taken away.
    Flush();
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    m_announced = static_cast<int>(m_rows.size());
    endRemoveRows();
    return true;
}

void ListModel::Clear()
{
    // A reset makes waiting announcements needless; a flush still queued then finds nothing to do.
    beginResetModel();
    m_rows.clear();
    m_announced = 0;
    m_ownerCount = 0;
    m_ownerChecked.clear();
    endResetModel();
}

bool ListModel::SetText(int row, int column, const QString& text)
{
    if (m_ownerData || row < 0 || row >= Rows() || column < 0 || column >= std::max(1, Columns()))
        return false;
    // The row leaves callback mode first, so that its other cells keep the text they showed.
    StoreTexts(m_rows[static_cast<size_t>(row)], row);
    auto& texts = m_rows[static_cast<size_t>(row)].texts;
    if (texts.size() <= column)
        texts.resize(column + 1);
    texts[column] = text;
    // Returning before index() matters here: index() would flush, and filling new rows cell by
    // cell would lose the batching.
    if (row >= m_announced)
        return true;   // the views see it when the row is announced
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
    return true;
}

LPARAM ListModel::Source(int row) const
{
    // In owner-data mode or for a bad row the answer is kNoSource, so that 0 can be a real source
    // value.
    return !m_ownerData && row >= 0 && row < Rows() ? m_rows[static_cast<size_t>(row)].source : ListRow::kNoSource;
}

bool ListModel::SetSource(int row, LPARAM source)
{
    if (m_ownerData || row < 0 || row >= Rows())
        return false;
    ListRow& stored = m_rows[static_cast<size_t>(row)];
    // Texts are fetched from the old source before it is replaced, so a callback row keeps the
    // text it had and no longer follows its source.
    StoreTexts(stored, row);
    stored.source = source;
    return true;
}

LPARAM ListModel::ItemData(int row) const
{
    return !m_ownerData && row >= 0 && row < Rows() ? m_rows[static_cast<size_t>(row)].data : 0;
}

bool ListModel::SetItemData(int row, LPARAM data)
{
    if (m_ownerData || row < 0 || row >= Rows())
        return false;
    m_rows[static_cast<size_t>(row)].data = data;
    return true;
}

int ListModel::Image(int row) const
{
    return !m_ownerData && row >= 0 && row < Rows() ? m_rows[static_cast<size_t>(row)].image : -1;
}

bool ListModel::SetImage(int row, int image)
{
    if (m_ownerData || row < 0 || row >= Rows())
        return false;
    m_rows[static_cast<size_t>(row)].image = image;
    return true;
}

bool ListModel::Checked(int row) const
{
    if (row < 0 || row >= Rows())
        return false;
    return m_ownerData ? m_ownerChecked.count(row) > 0 : m_rows[static_cast<size_t>(row)].checked;
}

// Serves both the program and clicks, which arrive through setData. Setting the mark to what it
// already is succeeds without telling the views or the parent.
bool ListModel::SetChecked(int row, bool checked)
{
    if (row < 0 || row >= Rows())
        return false;
    const bool was = Checked(row);
    if (m_ownerData) {
        if (checked)
            m_ownerChecked.insert(row);
        else
            m_ownerChecked.erase(row);
    } else {
        m_rows[static_cast<size_t>(row)].checked = checked;
    }
    if (was == checked)
        return true;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
    // A list view reports every change of a check mark as a change of the state image.
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    // State image 2 stands for checked and 1 for unchecked, so checking a row reports new 2 and
    // old 1.
    nm.uNewState = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    nm.uOldState = INDEXTOSTATEIMAGEMASK(checked ? 1 : 2);
    // Sent last, when the mark is stored and the views are informed, because the parent may read
    // or change the list in its handler.
    NotifyParentNm(m_hwnd, &nm.hdr);
    return true;
}

void ListModel::SetCheckBoxes(bool on)
{
    if (on == m_checkBoxes)
        return;
    m_checkBoxes = on;
    if (Rows() > 0)
        emit dataChanged(index(0, 0), index(Rows() - 1, 0), {Qt::CheckStateRole});
}

// Sorts row numbers by item data and then moves the rows once through Arrange. Rows that compare
// equal keep their order. The function must be a strict ordering that returns false for equal
// values, as std::stable_sort requires.
void ListModel::SortRows(const std::function<bool(LPARAM, LPARAM)>& less)
{
    if (m_ownerData || m_rows.size() < 2)
        return;
    // the item data side by side, so that a comparison reads no row
    std::vector<LPARAM> data(m_rows.size());
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = m_rows[i].data;
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(data[static_cast<size_t>(a)], data[static_cast<size_t>(b)]); });
    Arrange(order);
}

// order[i] names the old row that goes to position i. The list must name each row exactly once; a
// wrong length, a number out of range or a duplicate returns false before anything has changed.
bool ListModel::Arrange(const std::vector<int>& order)
{
    if (m_ownerData || order.size() != m_rows.size())
        return false;
    // The inverse of order, also used to detect duplicates: order 2, 0, 1 gives newPos 1, 2, 0, so
    // old row 0 ends at position 1.
    std::vector<int> newPos(order.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) {
        const int old = order[i];
        if (old < 0 || static_cast<size_t>(old) >= order.size() || newPos[static_cast<size_t>(old)] >= 0)
            return false;
        newPos[static_cast<size_t>(old)] = static_cast<int>(i);
    }
    if (order.size() < 2)
        return true;
    Flush();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after layoutAboutToBeChanged, since views store their selection and current item as
    // persistent indexes in answer to that signal. Remapping them keeps both on the same rows
    // after the move.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newPos[static_cast<size_t>(i.row())], i.column()));
    changePersistentIndexList(from, to);
    // in place, cycle by cycle: row order[i] moves to i (no second array of rows)
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        // Lifts out one row to open a gap, fills the gap from the row that belongs there, and
        // follows the gap until the cycle closes. For order 2, 0, 1, old row 2 moves to 0, old row
        // 1 to 2, and the carried row 0 lands at 1.
        ListRow carried = std::move(m_rows[start]);
        size_t at = start;
        for (;;) {
            placed[at] = true;
            const size_t from = static_cast<size_t>(order[at]);
            if (from == start)
                break;
            m_rows[at] = std::move(m_rows[from]);
            at = from;
        }
        m_rows[at] = std::move(carried);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

// ---- header widget ------------------------------------------------------------------------------

ListHeader::ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Without a pressed button Qt sends mouse moves just to widgets that track the mouse, and the
    // hot section depends on them.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void ListHeader::SetHot(int section, bool pressed)
{
    // Moves within one section change nothing and cause no repaint.
    if (section == m_hot && pressed == m_pressed)
        return;
    m_hot = section;
    m_pressed = pressed;
    viewport()->update();
}

void ListHeader::mousePressEvent(QMouseEvent* event)
{
    // The state is recorded before Qt's handler runs, so code reached from that handler already
    // sees the new section.
    if (event->button() == Qt::LeftButton)
        SetHot(logicalIndexAt(event->position().toPoint()), true);
    QHeaderView::mousePressEvent(event);
}

void ListHeader::mouseMoveEvent(QMouseEvent* event)
{
    // The pressed state ends when a move arrives without the left button, which covers a release
    // the header did not receive.
    SetHot(logicalIndexAt(event->position().toPoint()), m_pressed && (event->buttons() & Qt::LeftButton));
    QHeaderView::mouseMoveEvent(event);
}

void ListHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetHot(logicalIndexAt(event->position().toPoint()), false);
    QHeaderView::mouseReleaseEvent(event);
}

void ListHeader::leaveEvent(QEvent* event)
{
    // Leaving clears the hot section but keeps the pressed state, as a drag may go on outside.
    SetHot(-1, m_pressed);
    QHeaderView::leaveEvent(event);
}

void ListHeader::SetLayoutHeight(int height)
{
    if (height == m_layoutHeight)
        return;
    m_layoutHeight = height;
    // The height reaches the layout through sizeHint, so the layout has to be told to ask again.
    updateGeometry();
}

void ListHeader::SetFixedSection(int logical, bool fixed)
{
    if (logical < 0 || logical >= count())
        return;
    setSectionResizeMode(logical, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
}

bool ListHeader::FixedSection(int logical) const
{
    return logical >= 0 && logical < count() && sectionResizeMode(logical) == QHeaderView::Fixed;
}

QSize ListHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // A negative layout height means that none was given, and Qt's own height stays. Zero is a
    // real value and collapses the header.
    if (m_layoutHeight >= 0)
        s.setHeight(m_layoutHeight);
    return s;
}

// Half the width of a divider's grip, as hitTest uses it: with a margin of 4, a divider at 100 is
// hit from 96 to 104. At least 1, so a style without a grip still leaves something to catch.
int ListHeader::DividerMargin() const
{
    return std::max(1, style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this));
}

void ListHeader::paintEvent(QPaintEvent* event)
{
    auto data = FindWindowData(m_hwnd);
    // Without a live window, or when a paint is already under way, Qt paints directly; the second
    // test also stops the message from calling itself without end.
    if (!data || !data->alive || m_paint) {
        QHeaderView::paintEvent(event);
        return;
    }
    m_paint = event;
    // Sends the paint through the window procedure, so that a handler there can draw around or
    // instead of the default. HeaderDefProc answers it by calling PaintDefault, which needs
    // m_paint set.
    CallWindowProc(m_hwnd, WM_PAINT, 0, 0);
    m_paint = nullptr;
}

void ListHeader::PaintDefault()
{
    QPaintEvent* event = m_paint;
    // Outside a paint event there is nothing to draw with, so a stray WM_PAINT is ignored.
    if (!event)
        return;
    m_paint = nullptr;   // once: a second default in the same paint finds nothing to do
    QHeaderView::paintEvent(event);
    m_paint = event;
}

// ---- delegate: the custom-draw protocol ---------------------------------------------------------------

class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void BeginPaint();
    void EndPaint();
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    LRESULT Notify(DWORD stage, int row, int column, const QRect& rect, UINT state, NMLVCUSTOMDRAW& cd) const;
    CDC* DcFor(QPainter* painter) const;

    // The members below are mutable because Qt's paint is const, yet one row's answer has to last
    // across its cells.
    ListView* m_view;
    mutable std::unique_ptr<CDC> m_dc;
    mutable QPainter* m_dcPainter = nullptr;
    mutable LRESULT m_paintAnswer = CDRF_DODEFAULT;
    mutable int m_itemRow = -1;
    mutable LRESULT m_itemAnswer = CDRF_DODEFAULT;
};

// Keeps one DC per painter, so the cells of a paint share it; a different painter gets a new one.
CDC* ListDelegate::DcFor(QPainter* painter) const
{
    if (!m_dc || m_dcPainter != painter) {
        m_dc = std::make_unique<CDC>();
        m_dc->AttachPainter(painter);
        m_dcPainter = painter;
    }
    return m_dc.get();
}

// Fills in the common part of a custom-draw notice and sends it to the list's parent. Without a
// live window or a parent the answer is CDRF_DODEFAULT, and drawing goes on normally.
LRESULT ListDelegate::Notify(DWORD stage, int row, int column, const QRect& rect, UINT state, NMLVCUSTOMDRAW& cd) const
{
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    cd.nmcd.dwDrawStage = stage;
    // QRect's right and bottom are inclusive and RECT's are not: a cell at 10 with width 50 has
    // right() 59 and is sent as 60.
    cd.nmcd.rc = RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    // The stage for the whole paint passes row -1, which is sent as item 0 with item data 0.
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(std::max(row, 0));
    cd.nmcd.uItemState = state;
    cd.nmcd.lItemlParam = m_view->Model()->ItemData(row);
    cd.iSubItem = column;
    auto data = FindWindowData(m_view->Handle());
    if (!data || !data->alive || !data->parent)
        return CDRF_DODEFAULT;
    cd.nmcd.hdr.hwndFrom = m_view->Handle();
    cd.nmcd.hdr.idFrom = static_cast<UINT_PTR>(data->id);
    return ::SendMessage(data->parent, WM_NOTIFY, static_cast<WPARAM>(data->id), reinterpret_cast<LPARAM>(&cd.nmcd.hdr));
}

void ListDelegate::BeginPaint()
{
    // Forgets the row of the last paint, so that the same row is asked about again in this one.
    m_itemRow = -1;
    NMLVCUSTOMDRAW cd{};
    cd.clrText = CLR_DEFAULT;
    cd.clrTextBk = CLR_DEFAULT;
    CDC dc;   // the paint's own stage carries a DC that measures only
    cd.nmcd.hdc = dc.GetSafeHdc();
    m_paintAnswer = Notify(CDDS_PREPAINT, -1, 0, m_view->viewport()->rect(), 0, cd);
}

void ListDelegate::EndPaint()
{
    // The DC wraps a painter that ends with the table's paint event, so it must be dropped before
    // the next one.
    m_dc.reset();
    m_dcPainter = nullptr;
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const int row = index.row();
    const int column = index.column();
    UINT state = (o.state & QStyle::State_Selected) ? CDIS_SELECTED : 0;
    if (m_view->FocusRow() == row)
        state |= CDIS_FOCUS;
    NMLVCUSTOMDRAW cd{};
    cd.clrText = CLR_DEFAULT;
    cd.clrTextBk = CLR_DEFAULT;
    LRESULT answer = CDRF_DODEFAULT;
    CDC* dc = nullptr;
    // The parent is asked about items just when its answer at the start of the paint requested it;
    // otherwise no DC is made.
    if (m_paintAnswer & CDRF_NOTIFYITEMDRAW) {
        dc = DcFor(painter);
        cd.nmcd.hdc = dc->GetSafeHdc();
        // Qt calls this for each cell, but the item stage belongs to the row: it is sent at the
        // row's first cell, and the answer is reused for the rest.
        if (row != m_itemRow) {
            m_itemRow = row;
            m_itemAnswer = Notify(CDDS_ITEMPREPAINT, row, 0, m_view->RowRect(row), state, cd);
        }
        if (m_itemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
            cd.clrText = CLR_DEFAULT;
            cd.clrTextBk = CLR_DEFAULT;
            // Takes out the font chosen for the previous cell, since the DC is shared; that font
            // would otherwise show up in this cell's notice.
            dc->SelectObject(static_cast<CFont*>(nullptr));
            answer = Notify(CDDS_ITEMPREPAINT | CDDS_SUBITEM, row, column, option.rect, state, cd);
        }
    }
    if (answer & CDRF_SKIPDEFAULT)
        return;
    if (!(cd.nmcd.uItemState & CDIS_SELECTED))
        o.state &= ~QStyle::State_Selected;
    if (cd.clrTextBk != CLR_DEFAULT && cd.clrTextBk != CLR_NONE && !(o.state & QStyle::State_Selected))
        o.backgroundBrush = QBrush(ToQColor(cd.clrTextBk));
    // Both palette entries are set, so the chosen colour is used whether or not the cell is drawn
    // as selected.
    if (cd.clrText != CLR_DEFAULT && cd.clrText != CLR_NONE) {
        o.palette.setColor(QPalette::Text, ToQColor(cd.clrText));
        o.palette.setColor(QPalette::HighlightedText, ToQColor(cd.clrText));
    }
    if ((answer & CDRF_NEWFONT) && dc && dc->GetCurrentFont())
        o.font = dc->GetCurrentFont()->GetQFont();
    o.textElideMode = Qt::ElideRight;
    QStyle* style = m_view->style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, m_view);
    // Sent after the cell is drawn, with the same DC, so that the parent can paint over it.
    if ((answer & CDRF_NOTIFYPOSTPAINT) && dc)
        Notify(CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, row, column, option.rect, state, cd);
}

// ---- view -------------------------------------------------------------------------------------------

ListView::ListView(HWND hwnd, QWidget* parent)
    : QTableView(parent), m_hwnd(hwnd), m_model(new ListModel(hwnd, this)), m_header(new ListHeader(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new ListDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_header->setHighlightSections(false);
    // Allows columns to shrink to nothing, which the header reports as HHT_ONDIVOPEN at their
    // divider.
    m_header->setMinimumSectionSize(0);
    m_header->setStretchLastSection(false);
    m_header->setSectionsClickable(true);
    m_header->setDefaultAlignment(Qt::AlignCenter);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Vertical scrolling goes by whole rows, horizontal scrolling by pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
}

void ListView::RefreshGeometry()
{
    updateGeometries();
}

// Asks the header's window for its height through HDM_LAYOUT, so a handler there can change it.
// Returns -1, meaning Qt's own height, while the header has no window or when the layout is
// refused.
int ListView::LayoutHeader() const
{
    if (!m_header->Handle())
        return -1;
    RECT area{0, 0, width(), height()};
    WINDOWPOS place{};
    HDLAYOUT layout{&area, &place};
    if (!::SendMessage(m_header->Handle(), HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)))
        return -1;
    return std::max(0, place.cy);
}

void ListView::updateGeometries()
{
    // The rows start below the header's height, as its window lays it out.
    m_header->SetLayoutHeight(LayoutHeader());
    QTableView::updateGeometries();
}

void ListView::SelectRow(int row, bool select)
{
    if (row < 0 || row >= m_model->Rows())
        return;
    // index() announces waiting rows, so a row that was just appended can be selected at once.
    const QItemSelection range(m_model->index(row, 0), m_model->index(row, std::max(0, m_model->Columns() - 1)));
    BeginSilent();
    selectionModel()->select(range, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                         QItemSelectionModel::Rows);
    EndSilent();
}

bool ListView::RowSelected(int row) const
{
    if (row < 0 || row >= m_model->Rows())
        return false;
    // A selection range counts by its rows alone; its columns are not compared.
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        if (row >= r.top() && row <= r.bottom())
            return true;
    }
    return false;
}

// Pass -1 to start, then the last result, until -1 comes back. Ranges are in no fixed order, so
// the lowest candidate is taken: with rows 2 to 4 and 8 selected, after 3 comes 4, then 8.
int ListView::NextSelected(int after) const
{
    int best = -1;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        const int candidate = std::max(r.top(), after + 1);
        if (candidate <= r.bottom() && (best < 0 || candidate < best))
            best = candidate;
    }
    return best;
}

int ListView::SelectedCount() const
{
    // Ranges of one row may overlap (a row selected twice in two ranges); count rows once.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int end = -1;
    for (const auto& [top, bottom] : spans) {
        // Skips rows already counted: spans 2 to 5 and 4 to 7 give 4 rows and then 2 more, 6 in
        // all.
        const int from = std::max(top, end + 1);
        if (bottom >= from)
            count += bottom - from + 1;
        end = std::max(end, bottom);
    }
    return count;
}

// NoUpdate moves the focus without touching the selection. A row out of range removes the focus;
// otherwise it goes to the leftmost column, or column 0 when there is none.
void ListView::SetFocusRow(int row)
{
    BeginSilent();
    if (row < 0 || row >= m_model->Rows())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(m_model->index(row, std::max(0, horizontalHeader()->logicalIndex(0))),
                                          QItemSelectionModel::NoUpdate);
    EndSilent();
}

int ListView::FocusRow() const
{
    const QModelIndex i = selectionModel()->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QRect ListView::RowRect(int row) const
{
    if (row < 0 || row >= m_model->Rows())
        return QRect();
    // Qt has no position for unannounced rows, so they are announced before the geometry is read.
    m_model->Flush();
    const int top = rowViewportPosition(row);
    // A list scrolled 30 pixels to the right has its rows start at -30.
    const int left = -horizontalOffset();
    int width = 0;
    for (int i = 0; i < m_model->Columns(); ++i)
        width += columnWidth(i);
    QRect r(left, top, width, rowHeight(row));
    // Moves from viewport to view coordinates: with the viewport 20 pixels down, below the header,
    // a row at 0 is reported at 20.
    return r.translated(viewport()->pos());
}

QRect ListView::CellRect(int row, int column) const
{
    if (row < 0 || row >= m_model->Rows() || column < 0 || column >= m_model->Columns())
        return QRect();
    m_model->Flush();
    QRect r(columnViewportPosition(column), rowViewportPosition(row), columnWidth(column), rowHeight(row));
    return r.translated(viewport()->pos());
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    m_model->Flush();
    NMLVKEYDOWN nm{};
    nm.hdr.code = LVN_KEYDOWN;
    nm.wVKey = static_cast<WORD>(VirtualKeyOf(event));
    nm.flags = 0;
    // The parent's handler may destroy this view, so no member may be used after SendMessage until
    // this pointer has been checked.
    const QPointer<ListView> alive(this);
    LRESULT handled = 0;
    if (auto data = FindWindowData(m_hwnd); data && data->alive && data->parent) {
        nm.hdr.hwndFrom = m_hwnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(data->id);
        handled = ::SendMessage(data->parent, WM_NOTIFY, static_cast<WPARAM>(data->id), reinterpret_cast<LPARAM>(&nm.hdr));
    }
    // A key the control's owner reports handled is not moved on by the view itself.
    if (!alive || handled)
        return;
    // Typed characters never start the view's own search; the control's WM_CHAR has them.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier) &&
        event->key() != Qt::Key_Space)
        return;
    QTableView::keyPressEvent(event);
}

void ListView::paintEvent(QPaintEvent* event)
{
    // Rows announced during the paint would change the table while it draws, so this is done
    // first.
    m_model->Flush();
    // The cast relies on the delegate set in the constructor; another kind of delegate must not be
    // installed on this view.
    auto* delegate = static_cast<ListDelegate*>(itemDelegate());
    delegate->BeginPaint();
    QTableView::paintEvent(event);
    delegate->EndPaint();
}

} // namespace tv
