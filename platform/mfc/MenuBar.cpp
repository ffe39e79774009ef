// The menu bar of a dialog whose template names a menu (see MenuBar.h).
#include "platform/mfc/MenuBar.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/WndPrivate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionMenuItem>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace tv {
namespace {

// The text a checked item on the bar shows before its own.
const QString kCheckMark = QStringLiteral("\u2713 ");

class MenuBar;
// The bars alive (GUI thread only); kept to the end, as menus may change during exit.
std::vector<MenuBar*>& bars()
{
    static auto* list = new std::vector<MenuBar*>;
    return *list;
}

// The bar draws the window's menu as it is whenever it paints, and lays the client area out
// below itself whenever the window's size changes.
class MenuBar : public QWidget {
public:
    MenuBar(HWND hwnd, QWidget* window) : QWidget(window), m_hwnd(hwnd)
    {
        setObjectName(QStringLiteral("tvMenuBar"));
        // The system's menu font and colours, not the dialog's.
        setFont(QApplication::font("QMenuBar"));
        setMouseTracking(true);
        window->installEventFilter(this);
        bars().push_back(this);
    }
    ~MenuBar() override { bars().erase(std::remove(bars().begin(), bars().end(), this), bars().end()); }

    std::vector<MenuBarItem> Items(int width) const
    {
        std::vector<MenuBarItem> items;
        CMenu* menu = Menu();
        const int count = menu ? menu->GetMenuItemCount() : 0;
        const QFontMetrics fm(font());
        const int pad = fm.averageCharWidth();
        const int row = RowHeight();
        int x = 0;
        int y = 0;
        for (int position = 0; position < count; ++position) {
            MenuBarItem item;
            item.position = position;
            const UINT state = menu->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION);
            item.popup = (state & MF_POPUP) != 0;
            // A pop-up's state carries its item count in the high byte.
            const UINT flags = item.popup ? (state & 0xFF) : state;
            item.separator = !item.popup && (flags & MF_SEPARATOR);
            item.enabled = !(flags & (MF_GRAYED | MF_DISABLED));
            item.checked = (flags & MF_CHECKED) != 0;
            CString text;
            if (!item.separator)
                menu->GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
            item.text = text.qt().section(QLatin1Char('\t'), 0, 0);
            const int itemWidth = item.separator ? pad : fm.size(Qt::TextShowMnemonic, Shown(item)).width() + 2 * pad;
            // Items that do not fit across go on to another row, as Windows wraps its bars.
            if (x > 0 && x + itemWidth > width) {
                x = 0;
                y += row;
            }
            item.rect = QRect(x, y, itemWidth, row);
            x += itemWidth;
            items.push_back(item);
        }
        return items;
    }

    int HeightFor(int width) const
    {
        if (!Menu())
            return 0;
        const auto items = Items(width);
        return items.empty() ? RowHeight() : items.back().rect.bottom() + 1;
    }

    // The bar across the top of the window, the client area below it.
    void LayOut()
    {
        QWidget* window = parentWidget();
        const int height = std::min(HeightFor(window->width()), window->height());
        setGeometry(0, 0, window->width(), height);
        if (auto data = FindWindowData(m_hwnd); data && data->client)
            data->client->setGeometry(0, height, window->width(), window->height() - height);
        update();
    }

    // Shows the pop-up of the item at `position`, or chooses the item when it is a command.
    void Open(int position)
    {
        CWnd* owner = CWnd::FromHandle(m_hwnd);
        CMenu* menu = Menu();
        if (!owner || !menu)
            return;
        const auto items = Items(width());
        const auto item = std::find_if(items.begin(), items.end(), [position](const MenuBarItem& i) { return i.position == position; });
        if (item == items.end() || item->separator || !item->enabled)
            return;
        CMenu* popup = item->popup ? menu->GetSubMenu(position) : nullptr;
        if (!popup) {
            PostMenuCommand(owner, menu->GetMenuItemID(position));
            return;
        }
        QPointer<MenuBar> self(this);
        m_open = position;
        update();
        const QPoint at = mapToGlobal(item->rect.bottomLeft() + QPoint(0, 1));
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x(), at.y(), owner);
        if (self) {
            m_open = -1;
            update();
        }
    }

    bool OpenByKey(QChar key)
    {
        for (const MenuBarItem& item : Items(width())) {
            if (item.separator || MnemonicOf(item.text) != key.toUpper())
                continue;
            if (!item.enabled)
                return false;
            Open(item.position);
            return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            LayOut();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette palette = QApplication::palette();
        QStyleOptionMenuItem empty;
        empty.initFrom(this);
        empty.palette = palette;
        empty.rect = rect();
        empty.menuItemType = QStyleOptionMenuItem::EmptyArea;
        style()->drawControl(QStyle::CE_MenuBarEmptyArea, &empty, &painter, this);
        for (const MenuBarItem& item : Items(width())) {
            if (item.separator)
                continue;
            QStyleOptionMenuItem option;
            option.initFrom(this);
            option.palette = palette;
            option.state = QStyle::State_None;
            if (item.enabled)
                option.state |= QStyle::State_Enabled;
            if (item.enabled && (item.position == m_open || (m_open < 0 && item.position == m_hot)))
                option.state |= QStyle::State_Selected | QStyle::State_Sunken;
            option.menuItemType = QStyleOptionMenuItem::Normal;
            option.rect = item.rect;
            option.menuRect = rect();
            option.text = Shown(item);
            style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
            if (const int position = ItemAt(event->position().toPoint()); position >= 0)
                Open(position);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        const int hot = ItemAt(event->position().toPoint());
        if (hot != m_hot) {
            m_hot = hot;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void leaveEvent(QEvent*) override
    {
        m_hot = -1;
        update();
    }

private:
    CMenu* Menu() const
    {
        CWnd* window = CWnd::FromHandle(m_hwnd);
        return window ? window->GetMenu() : nullptr;
    }

    int RowHeight() const { return std::max(GetSystemMetrics(SM_CYMENU), QFontMetrics(font()).height() + 4); }

    static QString Shown(const MenuBarItem& item) { return item.checked ? kCheckMark + item.text : item.text; }

    int ItemAt(QPoint point) const
    {
        for (const MenuBarItem& item : Items(width()))
            if (!item.separator && item.rect.contains(point))
                return item.position;
        return -1;
    }

    HWND m_hwnd;
    int m_open = -1;
    int m_hot = -1;
};

MenuBar* barOf(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    return data ? static_cast<MenuBar*>(data->menuBar.data()) : nullptr;
}

} // namespace

void ShowMenuBar(HWND hwnd)
{
    auto data = FindWindowData(hwnd);
    QWidget* window = data ? data->widget.data() : nullptr;
    if (!window || data->client || data->IsChild())
        return;
    auto* client = new QWidget(window);
    client->setAutoFillBackground(window->autoFillBackground());
    if (data->hook)
        client->installEventFilter(data->hook);
    data->client = client;
    auto* bar = new MenuBar(hwnd, window);
    data->menuBar = bar;
    // The client area keeps its size: the window grows by the bar.
    const QSize size(window->width(), window->height() + bar->HeightFor(window->width()));
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
    bar->LayOut();
}

void LayOutMenuBar(HWND hwnd)
{
    if (MenuBar* bar = barOf(hwnd))
        bar->LayOut();
}

void RepaintMenuBars()
{
    if (!IsGuiThread()) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { RepaintMenuBars(); }, Qt::QueuedConnection);
        return;
    }
    for (MenuBar* bar : bars())
        bar->update();
}

bool OpenMenuBarItemByKey(HWND hwnd, QChar key)
{
    MenuBar* bar = barOf(hwnd);
    return bar && bar->OpenByKey(key);
}

QWidget* MenuBarOf(const CWnd* wnd)
{
    return wnd ? barOf(wnd->GetSafeHwnd()) : nullptr;
}

std::vector<MenuBarItem> MenuBarItems(const CWnd* wnd)
{
    MenuBar* bar = wnd ? barOf(wnd->GetSafeHwnd()) : nullptr;
    return bar ? bar->Items(bar->width()) : std::vector<MenuBarItem>{};
}

} // namespace tv
