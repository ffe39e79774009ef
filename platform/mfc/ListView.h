// The widget behind the list view window class ("SysListView32"): one table view over one model
// that serves stored rows and owner-data rows alike.
//
//  1. Stored rows keep their cell texts, item data, image and check mark in the model; owner-data
//     rows (LVS_OWNERDATA) keep nothing but their count: a cell's text is asked from the window's
//     CListCtrl (its virtual GetItemText) when the cell is painted, so only rows on screen cost
//     anything, whatever their number.
//  2. Rows are addressed by their index; selection and focus live in the view's selection model
//     (whole rows), so a selection of a million rows is one range.
//  3. The view paints every cell through the custom-draw protocol of the list view: NM_CUSTOMDRAW
//     goes to the parent (which reflects it to the control) for the paint, each row and each
//     cell on screen, as the answers ask for; colours and the font the answer left in the record
//     and its device context are used for the cell.
//  4. Notifications to the parent: LVN_ITEMCHANGED (selection, focus and check changes made by the
//     user), LVN_KEYDOWN (before the view handles a key; a nonzero answer keeps the view from
//     handling it too), LVN_COLUMNCLICK, NM_CLICK, NM_DBLCLK.
//     Changes made through the control's functions do not notify, as for the other controls,
//     except check marks, which a list view reports whoever sets them.
//  5. Rows appended at the end are announced to the views together: they count for the control
//     at once (Rows), and the views learn of them (rowCount) at the next event loop turn, before
//     the view paints or takes a key, or as soon as an index of one of them is asked for, so a
//     fill of many rows does not pay the views' bookkeeping row by row.
//  6. Text-callback rows keep no texts: each cell's text is asked from the model's text source
//     (with the row's source value) when it is painted or read, so a fill costs nothing per
//     cell; without a source their texts are empty. Setting a cell's text, or adding or removing a column, first
//     turns such a row into one with stored texts (the control's texts as they were).
//  7. A row's source value stays with the row (through sorts, and when its texts are stored), so
//     the control's owner can find by it what the row was made from; rows made otherwise have
//     kNoSource until SetSource gives them one.
//  8. The header is a window of its own (ListHeader, CHeaderCtrl): a column is a header item,
//     its caption, format and width are the item's, and the view's rows start below the height
//     the header window answers to HDM_LAYOUT.
#pragma once

#include "platform/ado/BigMemory.h"
#include "platform/mfc/Controls.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QVarLengthArray>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <functional>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace tv {

struct WindowData;

// A row's texts, first column first. The first two live in the row itself: the long lists are
// mostly a code and a name, and a million of them then fill with no allocation per row.
// Moving texts onto a row that holds more than two takes the room of those with it: the array's
// own move assignment in Qt 6.4 destroys the target's texts but never frees their room.
class RowTexts : public QVarLengthArray<QString, 2> {
public:
    using QVarLengthArray::QVarLengthArray;
    RowTexts() = default;
    RowTexts(const RowTexts&) = default;
    RowTexts(RowTexts&& other) noexcept : QVarLengthArray(std::move(other)) {}
    RowTexts& operator=(const RowTexts&) = default;
    RowTexts& operator=(RowTexts&& other) noexcept
    {
        if (this != &other) {
            this->~RowTexts();
            new (this) RowTexts(std::move(other));
        }
        return *this;
    }
    ~RowTexts() = default;
};

struct ListRow {
    RowTexts texts;
    LPARAM data = 0;
    static constexpr LPARAM kNoSource = -1;
    LPARAM source = kNoSource; // what the row was made from (invariant 7); a text-callback row
                               // finds its texts by it
    int image = -1;
    bool checked = false;
    bool callback = false; // its texts are asked from the model's text source
};

class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(HWND hwnd, QObject* parent) : QAbstractTableModel(parent), m_hwnd(hwnd) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Announces the rows appended since the last announcement first when `row` is one of them.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Columns.
    int InsertColumn(int at, const QString& caption, int format);
    bool RemoveColumn(int column);
    int Columns() const { return static_cast<int>(m_captions.size()); }
    QString Caption(int column) const;
    void SetCaption(int column, const QString& caption);
    int Format(int column) const;
    void SetFormat(int column, int format);
    // The application value of a column's header item (HDI_LPARAM); 0 out of range.
    LPARAM HeaderData(int column) const;
    bool SetHeaderData(int column, LPARAM value);

    // Rows.
    bool OwnerData() const { return m_ownerData; }
    void SetOwnerData(bool on)
    {
        Flush();
        m_ownerData = on;
    }
    int Rows() const { return m_ownerData ? m_ownerCount : static_cast<int>(m_rows.size()); }
    // Tells the views of the rows appended since the last announcement (invariant 5).
    void Flush();
    // Announces the appended rows at the next turn of the event loop.
    void QueueFlush();
    void SetOwnerCount(int count);
    int InsertRow(int at, const QString& text, int image);
    // Appends a stored row with the texts of its first columns (at least the first); the texts
    // past the last column are dropped. The new row's index, -1 for owner data.
    int AppendRow(RowTexts texts, int image);
    // Room for `rows` stored rows, so that a long fill does not move the rows as it grows.
    void Reserve(int rows);
    // Appends rows whose texts the text source gives when they are asked for (invariant 6);
    // they are announced as appended rows are. The index of the first, -1 for owner data.
    int AppendCallbackRows(const LPARAM* sources, int count);
    // The text of a callback row's cell: (row, column, the row's source value).
    using TextSource = std::function<QString(int row, int column, LPARAM source)>;
    void SetTextSource(TextSource source) { m_textSource = std::move(source); }
    bool RemoveRow(int row);
    void Clear();
    // A row's source value (invariant 7); ListRow::kNoSource for a row without one or out of range.
    LPARAM Source(int row) const;
    // Gives a row a source value; a text-callback row first keeps the texts it shows as stored
    // texts. False for owner data or a row out of range.
    bool SetSource(int row, LPARAM source);
    // A stored row's text; for owner data the control's own GetItemText.
    QString Text(int row, int column) const;
    bool SetText(int row, int column, const QString& text);
    LPARAM ItemData(int row) const;
    bool SetItemData(int row, LPARAM data);
    int Image(int row) const;
    bool SetImage(int row, int image);
    bool Checked(int row) const;
    bool SetChecked(int row, bool checked);
    void SetCheckBoxes(bool on);
    bool CheckBoxes() const { return m_checkBoxes; }
    // Sorts the stored rows by `less` of their item data (stable); selection and focus move
    // with their rows.
    void SortRows(const std::function<bool(LPARAM, LPARAM)>& less);
    // Puts the stored rows in `order` (order[i]: the row that becomes row i) with one layout
    // change; selection and focus move with their rows. False, nothing moved, for owner data
    // or when `order` is not every row once.
    bool Arrange(const std::vector<int>& order);
    void SetImages(CImageList* images) { m_images = images; }

private:
    // The control's text of a text-callback row's cell.
    QString CallbackText(int row, int column) const;
    // Turns a text-callback row into one with stored texts.
    void StoreTexts(ListRow& row, int index);
    void StoreAllTexts();

    HWND m_hwnd;
    TextSource m_textSource;
    std::vector<QString> m_captions;
    std::vector<int> m_formats;
    std::vector<LPARAM> m_headerData;
    std::vector<ListRow, tv::ado::BigAllocator<ListRow>> m_rows;  // a million rows: on huge pages
    int m_announced = 0;          // stored rows the views know of
    bool m_flushQueued = false;
    bool m_ownerData = false;
    int m_ownerCount = 0;
    std::set<int> m_ownerChecked;
    bool m_checkBoxes = false;
    CImageList* m_images = nullptr;
};

// The widget of the list's header window (CHeaderCtrl, see Controls.h). It paints through the
// window (WM_PAINT, whose default is Qt's own painting of the header) and is as high as the
// window's answer to HDM_LAYOUT, which the list view asks for each time it lays out.
class ListHeader : public QHeaderView {
public:
    explicit ListHeader(QWidget* parent);
    HWND Handle() const { return m_hwnd; }
    void SetHandle(HWND hwnd) { m_hwnd = hwnd; }
    // The height of one caption line, as Qt lays the header out.
    int DefaultHeight() const { return QHeaderView::sizeHint().height(); }
    // The height HDM_LAYOUT answered (-1: not asked yet, the default height).
    void SetLayoutHeight(int height);
    // Qt's own painting of the paint event in progress (once per event; nothing outside one).
    void PaintDefault();
    // The margin on either side of an item's right edge that counts as its divider.
    int DividerMargin() const;
    void SetFixedSection(int logical, bool fixed);
    bool FixedSection(int logical) const;
    QSize sizeHint() const override;
    // The section under the mouse (-1: none) and whether the left button went down on the
    // header and is still held: the window paints the hot and pressed faces from them.
    int HotSection() const { return m_hot; }
    bool MousePressed() const { return m_pressed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetHot(int section, bool pressed);

    HWND m_hwnd = nullptr;
    QPaintEvent* m_paint = nullptr;   // the paint event the window is handling
    int m_layoutHeight = -1;
    int m_hot = -1;
    bool m_pressed = false;
};

// Makes the header window of a list view over its header widget: a child of the list with id
// 0, attached to a plain CHeaderCtrl that a caller may replace by subclassing it.
void MakeHeaderWindow(WindowData& list, ListHeader* header);
// The header window's default processing (HDM_ messages, WM_PAINT); FALSE for other messages.
BOOL HeaderDefProc(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

class ListView : public QTableView {
    Q_OBJECT

public:
    ListView(HWND hwnd, QWidget* parent);
    ListModel* Model() const { return m_model; }
    ListHeader* Header() const { return m_header; }
    HWND Handle() const { return m_hwnd; }
    // Lays the header and the viewport out again (after the header's layout changed).
    void RefreshGeometry();
    // The header's place for the view's present size, from the header window's HDM_LAYOUT;
    // the height -1 when the header has no window yet.
    int LayoutHeader() const;
    // Selection helpers over whole rows; silent (no notification).
    void SelectRow(int row, bool select);
    bool RowSelected(int row) const;
    int NextSelected(int after) const;
    int SelectedCount() const;
    void SetFocusRow(int row);
    int FocusRow() const;
    bool Silent() const { return m_silent > 0; }
    void BeginSilent() { ++m_silent; }
    void EndSilent() { --m_silent; }
    // The rectangle of a row (whole width) or a cell in the widget's coordinates.
    QRect RowRect(int row) const;
    QRect CellRect(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    HWND m_hwnd;
    ListModel* m_model;
    ListHeader* m_header;
    int m_silent = 0;
    friend class ListDelegate;
};

// The virtual key of a key event, as WM_KEYDOWN carries it.
UINT VirtualKeyOf(const QKeyEvent* event);

} // namespace tv
