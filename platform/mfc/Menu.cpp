// Menus over the layer's own item tree (see Menu.h).
#include "platform/mfc/Menu.h"
#include "platform/mfc/KeyInput.h"

#include "platform/mfc/Hooks.h"
#include "platform/mfc/ListView.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionMenuItem>

#include "platform/mfc/Gdi.h"

#include <mutex>
#include <utility>
#include <vector>

namespace tv {

struct MenuItem {
    QString text;
    UINT id = 0;
    UINT flags = 0;
    HMENU popup = nullptr;
};

struct MenuData {
    std::vector<MenuItem> items;
    CMenu* wrapper = nullptr;   // the object made for FromHandle (owned)
    CMenu* owner = nullptr;     // the object that created the menu
    bool popup = false;
};

namespace {

std::mutex g_menuMutex;
PopupMenuResponder g_popupResponder;

// The popup being tracked on this thread: EndMenu marks it ended and closes its widget.
struct Tracking {
    bool ended = false;
    QMenu* shown = nullptr;
    std::vector<int> pendingKeys;   // Up and Down handed to the loop before the popup showed
};
thread_local Tracking* t_tracking = nullptr;

constexpr const char* kMenuHandleProperty = "tvHmenu";

// Hands the keys, the mouse and the item highlights of a shown popup to the thread's
// WH_MSGFILTER chain, as the system's menu loop does; a consumed message goes no further.
class MenuLoopFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        MSG msg{};
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
            msg.message = WM_KEYDOWN;
            msg.wParam = tv::VirtualKeyOf(static_cast<QKeyEvent*>(event));
        } else if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (type == QEvent::MouseButtonPress && mouse->button() != Qt::LeftButton)
                return false;
            msg.message = type == QEvent::MouseMove ? WM_MOUSEMOVE : WM_LBUTTONDOWN;
            const QPoint global = mouse->globalPosition().toPoint();
            msg.pt = POINT{global.x(), global.y()};
        } else {
            return QObject::eventFilter(watched, event);
        }
        return tv::FilterMenuMessage(msg);
    }
};

void reportHighlights(QMenu* menu)
{
    const HMENU handle = reinterpret_cast<HMENU>(menu->property(kMenuHandleProperty).value<quintptr>());
    QObject::connect(menu, &QMenu::hovered, menu, [handle](QAction* action) {
        MSG msg{};
        msg.message = WM_MENUSELECT;
        const UINT flags = MF_HILITE | (action->menu() ? MF_POPUP : 0);
        msg.wParam = MAKELONG(action->data().toUInt(), flags);
        msg.lParam = reinterpret_cast<LPARAM>(handle);
        tv::FilterMenuMessage(msg);
    });
    menu->installEventFilter(new MenuLoopFilter(menu));
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu())
            reportHighlights(sub);
}

QHash<void*, MenuData*>& menus()
{
    static auto* h = new QHash<void*, MenuData*>;
    return *h;
}

MenuData* find(HMENU h)
{
    std::lock_guard<std::mutex> lock(g_menuMutex);
    return menus().value(h, nullptr);
}

HMENU makeMenu(bool popup)
{
    auto* d = new MenuData;
    d->popup = popup;
    std::lock_guard<std::mutex> lock(g_menuMutex);
    menus().insert(d, d);
    return reinterpret_cast<HMENU>(d);
}

void destroyMenu(HMENU h)
{
    MenuData* d = find(h);
    if (!d)
        return;
    for (const MenuItem& i : d->items) {
        if (i.popup)
            destroyMenu(i.popup);
    }
    {
        std::lock_guard<std::mutex> lock(g_menuMutex);
        menus().remove(h);
    }
    if (d->wrapper) {
        d->wrapper->m_hMenu = nullptr;
        delete d->wrapper;
    }
    if (d->owner)
        d->owner->m_hMenu = nullptr;
    delete d;
}

// The item addressed by command id (searched in submenus too) or by position.
MenuItem* locate(HMENU h, UINT item, UINT flags, MenuData** in = nullptr)
{
    MenuData* d = find(h);
    if (!d)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= d->items.size())
            return nullptr;
        if (in)
            *in = d;
        return &d->items[item];
    }
    for (MenuItem& i : d->items) {
        if (!i.popup && !(i.flags & MF_SEPARATOR) && i.id == item) {
            if (in)
                *in = d;
            return &i;
        }
        if (i.popup) {
            if (MenuItem* sub = locate(i.popup, item, flags, in))
                return sub;
        }
    }
    return nullptr;
}

MenuItem makeItem(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuItem i;
    // MF_APPEND shares its bit with MF_OWNERDRAW, which an item keeps.
    i.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP)
        i.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        i.id = static_cast<UINT>(idOrPopup);
    if (text && !(flags & MF_SEPARATOR))
        i.text = QString::fromUtf16(text);
    return i;
}

void fill(HMENU h, const std::vector<rc::MenuItemTemplate>& items)
{
    MenuData* d = find(h);
    for (const auto& t : items) {
        MenuItem i;
        i.text = t.text;
        i.flags = t.flags;
        i.id = t.id;
        if (t.flags & MF_POPUP) {
            i.popup = makeMenu(true);
            fill(i.popup, t.children);
        }
        d->items.push_back(i);
    }
}

// The text of an owner-drawn item's action: a mark and the item's position, so the menu's
// style finds the item again when it measures and draws it.
constexpr char16_t kOwnerDrawMark = u'\x1F';

int ownerDrawnPosition(const QString& text)
{
    if (text.isEmpty() || text.at(0) != QChar(kOwnerDrawMark))
        return -1;
    bool ok = false;
    const int position = text.mid(1).toInt(&ok);
    return ok ? position : -1;
}

// Lets the owner measure (WM_MEASUREITEM) and draw (WM_DRAWITEM) the owner-drawn items of one
// popup; every other item is drawn by the application's style.
class OwnerDrawStyle : public QProxyStyle {
public:
    OwnerDrawStyle(HWND owner, HMENU menu) : m_owner(owner), m_menu(menu) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const MenuItem* item = type == CT_MenuItem ? itemOf(option) : nullptr;
        CWnd* owner = CWnd::FromHandle(m_owner);
        if (!item || !owner)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        MEASUREITEMSTRUCT measure;
        measure.CtlType = ODT_MENU;
        measure.itemID = item->id;
        owner->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        // As the system does, the item is widened by its check-mark column.
        constexpr int kCheckColumn = 15;
        return QSize(static_cast<int>(measure.itemWidth) + kCheckColumn, static_cast<int>(measure.itemHeight));
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const MenuItem* item = element == CE_MenuItem ? itemOf(option) : nullptr;
        CWnd* owner = CWnd::FromHandle(m_owner);
        if (!item || !owner) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        CDC dc;
        dc.AttachPainter(painter);
        DRAWITEMSTRUCT draw;
        draw.CtlType = ODT_MENU;
        draw.itemID = item->id;
        draw.itemAction = ODA_DRAWENTIRE;
        if (option->state & State_Selected)
            draw.itemState |= ODS_SELECTED;
        if (!(option->state & State_Enabled))
            draw.itemState |= ODS_GRAYED | ODS_DISABLED;
        if (item->flags & MF_CHECKED)
            draw.itemState |= ODS_CHECKED;
        draw.hwndItem = reinterpret_cast<HWND>(m_menu);
        draw.hDC = dc.m_hDC;
        const QRect r = option->rect;
        draw.rcItem = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        painter->save();
        owner->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
        painter->restore();
        dc.ReleaseDevice();
    }

private:
    const MenuItem* itemOf(const QStyleOption* option) const
    {
        const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const int position = menuItem ? ownerDrawnPosition(menuItem->text) : -1;
        MenuData* d = position >= 0 ? find(m_menu) : nullptr;
        if (!d || position >= static_cast<int>(d->items.size()))
            return nullptr;
        return &d->items[static_cast<size_t>(position)];
    }

    HWND m_owner;
    HMENU m_menu;
};

void addActions(QMenu* menu, HMENU h, CWnd* owner)
{
    MenuData* d = find(h);
    if (!d)
        return;
    bool ownerDrawn = false;
    for (size_t position = 0; position < d->items.size(); ++position) {
        const MenuItem& i = d->items[position];
        if (i.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QString text = i.text;
        QString shortcut;
        const int tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            shortcut = text.mid(tab + 1);
            text = text.left(tab);
        }
        if (i.popup) {
            QMenu* sub = menu->addMenu(text);
            sub->setProperty(kMenuHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(i.popup)));
            addActions(sub, i.popup, owner);
            sub->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        const bool drawn = owner && (i.flags & MF_OWNERDRAW);
        ownerDrawn = ownerDrawn || drawn;
        QAction* a = menu->addAction(drawn ? QString(QChar(kOwnerDrawMark)) + QString::number(position)
                                           : shortcut.isEmpty() ? text : text + QLatin1Char('\t') + shortcut);
        a->setData(i.id);
        a->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
        if ((i.flags & MF_CHECKED) && !drawn) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    if (ownerDrawn) {
        auto* style = new OwnerDrawStyle(owner->m_hWnd, h);
        style->setParent(menu);
        menu->setStyle(style);
    }
}

} // namespace

void PostMenuCommand(CWnd* owner, UINT id)
{
    if (id && owner)
        owner->PostMessage(WM_COMMAND, id, 0);
}

bool FilterMenuMessage(MSG& msg)
{
    if (!t_tracking)
        return false;
    if (CallHooks(WH_MSGFILTER, MSGF_MENU, 0, reinterpret_cast<LPARAM>(&msg)) != 0)
        return true;
    if (!t_tracking->shown && msg.message == WM_KEYDOWN && (msg.wParam == VK_DOWN || msg.wParam == VK_UP))
        t_tracking->pendingKeys.push_back(msg.wParam == VK_DOWN ? Qt::Key_Down : Qt::Key_Up);
    return false;
}

void SetPopupMenuResponder(PopupMenuResponder responder)
{
    std::lock_guard<std::mutex> lock(g_menuMutex);
    g_popupResponder = std::move(responder);
}

void UpdateMenuItems(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!popup || !target)
        return;
    const int count = popup->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = popup->GetMenuItemID(i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;   // separators and popups
        CMenuCmdUI state;
        state.m_pMenu = popup;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(count);
        state.m_nID = id;
        // System commands (SC_...) are left as they are.
        state.DoUpdate(target, disableIfNoHandler && id < 0xF000);
    }
}

} // namespace tv

using namespace tv;

CMenu::~CMenu()
{
    if (!m_wrapper)
        DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* self = tv::OpaquePointer(this);
    return self ? self->m_hMenu : nullptr;
}

tv::MenuData* CMenu::Data() const
{
    return find(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    MenuData* d = find(menu);
    if (!d)
        return nullptr;
    if (d->owner)
        return d->owner;
    if (!d->wrapper) {
        d->wrapper = new CMenu;
        d->wrapper->m_hMenu = menu;
        d->wrapper->m_wrapper = true;
    }
    return d->wrapper;
}

CMenu* CMenu::SystemMenuOf(HWND hwnd)
{
    static std::mutex mutex;
    static QHash<HWND, HMENU> systemMenus;
    std::lock_guard<std::mutex> lock(mutex);
    HMENU h = systemMenus.value(hwnd, nullptr);
    if (!find(h)) {
        h = makeMenu(true);
        MenuData* d = find(h);
        d->items.push_back(MenuItem{QString::fromUtf8("&Επαναφορά"), SC_RESTORE, 0, nullptr});
        d->items.push_back(MenuItem{QString::fromUtf8("Ελα&χιστοποίηση"), SC_MINIMIZE, 0, nullptr});
        d->items.push_back(MenuItem{QString::fromUtf8("&Μεγιστοποίηση"), SC_MAXIMIZE, 0, nullptr});
        d->items.push_back(MenuItem{QString(), 0, MF_SEPARATOR, nullptr});
        d->items.push_back(MenuItem{QString::fromUtf8("&Κλείσιμο\tAlt+F4"), SC_CLOSE, 0, nullptr});
        systemMenus.insert(hwnd, h);
    }
    return FromHandle(h);
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = makeMenu(false);
    find(m_hMenu)->owner = this;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = makeMenu(true);
    find(m_hMenu)->owner = this;
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT id)
{
    return LoadMenu(MAKEINTRESOURCE(id));
}

BOOL CMenu::LoadMenu(LPCTSTR name)
{
    if (m_hMenu)
        return FALSE;
    HMENU h = ::LoadMenu(nullptr, name);
    if (!h)
        return FALSE;
    return Attach(h);
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    HMENU h = m_hMenu;
    if (MenuData* d = find(h); d && d->owner == this)
        d->owner = nullptr;
    m_hMenu = nullptr;
    destroyMenu(h);
    return TRUE;
}

BOOL CMenu::Attach(HMENU menu)
{
    MenuData* d = find(menu);
    if (m_hMenu || !d)
        return FALSE;
    d->owner = this;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (MenuData* d = find(h); d && d->owner == this)
        d->owner = nullptr;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuData* d = find(m_hMenu);
    if (!d)
        return FALSE;
    d->items.push_back(makeItem(flags, idOrPopup, text));
    RepaintMenuBars();
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuData* d = find(m_hMenu);
    if (!d)
        return FALSE;
    size_t at = d->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < d->items.size())
            at = position;
    } else {
        MenuData* in = nullptr;
        MenuItem* item = locate(m_hMenu, position, MF_BYCOMMAND, &in);
        if (!item)
            return FALSE;
        d = in;
        at = static_cast<size_t>(item - d->items.data());
    }
    d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(at), makeItem(flags, idOrPopup, text));
    RepaintMenuBars();
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuItem* item = locate(m_hMenu, position, flags);
    if (!item)
        return FALSE;
    *item = makeItem(flags, idOrPopup, text);
    RepaintMenuBars();
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    MenuData* in = nullptr;
    MenuItem* item = locate(m_hMenu, position, flags, &in);
    if (!item)
        return FALSE;
    in->items.erase(in->items.begin() + (item - in->items.data()));
    RepaintMenuBars();
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    MenuData* in = nullptr;
    MenuItem* item = locate(m_hMenu, position, flags, &in);
    if (!item)
        return FALSE;
    HMENU popup = item->popup;
    in->items.erase(in->items.begin() + (item - in->items.data()));
    if (popup)
        destroyMenu(popup);
    RepaintMenuBars();
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT itemId, UINT flags)
{
    MenuItem* item = locate(m_hMenu, itemId, flags);
    if (!item)
        return 0xFFFFFFFF;
    const UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    RepaintMenuBars();
    return old;
}

UINT CMenu::CheckMenuItem(UINT itemId, UINT flags)
{
    MenuItem* item = locate(m_hMenu, itemId, flags);
    if (!item)
        return 0xFFFFFFFF;
    const UINT old = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    RepaintMenuBars();
    return old;
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT itemId, UINT flags)
{
    MenuData* d = find(m_hMenu);
    if (!d)
        return FALSE;
    bool found = false;
    for (size_t pos = 0; pos < d->items.size(); ++pos) {
        MenuItem& i = d->items[pos];
        const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(pos) : i.id;
        if (key < first || key > last || (i.flags & MF_SEPARATOR))
            continue;
        if (key == itemId) {
            i.flags |= MF_CHECKED | MFT_RADIOCHECK;
            found = true;
        } else {
            i.flags &= ~MF_CHECKED;
        }
    }
    RepaintMenuBars();
    return found;
}

BOOL CMenu::SetDefaultItem(UINT itemId, BOOL byPosition)
{
    MenuItem* item = locate(m_hMenu, itemId, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!item)
        return FALSE;
    item->flags |= MF_DEFAULT;
    return TRUE;
}

int CMenu::GetMenuItemCount() const
{
    MenuData* d = find(m_hMenu);
    return d ? static_cast<int>(d->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    MenuData* d = find(m_hMenu);
    if (!d || position < 0 || position >= static_cast<int>(d->items.size()))
        return 0;
    const MenuItem& i = d->items[static_cast<size_t>(position)];
    if (i.popup)
        return static_cast<UINT>(-1);
    return (i.flags & MF_SEPARATOR) ? 0 : i.id;
}

UINT CMenu::GetMenuState(UINT itemId, UINT flags) const
{
    const MenuItem* item = locate(m_hMenu, itemId, flags);
    if (!item)
        return 0xFFFFFFFF;
    UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_OWNERDRAW);
    if (item->popup) {
        MenuData* sub = find(item->popup);
        state |= MF_POPUP | (sub ? static_cast<UINT>(sub->items.size()) << 8 : 0);
    }
    return state;
}

int CMenu::GetMenuString(UINT itemId, CString& text, UINT flags) const
{
    const MenuItem* item = locate(m_hMenu, itemId, flags);
    text = item ? CString(item->text) : CString();
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    MenuData* d = find(m_hMenu);
    if (!d || position < 0 || position >= static_cast<int>(d->items.size()))
        return nullptr;
    return FromHandle(d->items[static_cast<size_t>(position)].popup);
}

QMenu* CMenu::BuildQMenu(QWidget* parent, CWnd* owner) const
{
    auto* menu = new QMenu(parent);
    menu->setProperty(kMenuHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(m_hMenu)));
    addActions(menu, m_hMenu, owner);
    return menu;
}

QImage tv::RenderPopupMenu(CMenu* popup, CWnd* owner, int selected)
{
    if (!popup || !find(popup->m_hMenu))
        return QImage();
    QMenu* menu = popup->BuildQMenu(nullptr, owner);
    menu->ensurePolished();
    menu->adjustSize();
    if (selected >= 0 && selected < menu->actions().size())
        menu->setActiveAction(menu->actions().at(selected));
    const QImage image = menu->grab().toImage();
    delete menu;
    return image;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT)
{
    if (!find(m_hMenu))
        return FALSE;
    Tracking tracking;
    Tracking* const outer = std::exchange(t_tracking, &tracking);
    // The owner updates the items first, as Windows sends WM_INITMENUPOPUP; keys it hands
    // to the loop meanwhile reach the popup once it shows.
    if (owner && !(flags & TPM_NONOTIFY))
        owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hMenu), 0);
    // Keys already waiting in the queue (a Down synthesised to highlight the first item)
    // belong to the menu's loop, not to the window that had the focus.
    for (MSG& key : tv::TakePostedKeys())
        tv::FilterMenuMessage(key);
    PopupMenuResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_menuMutex);
        responder = g_popupResponder;
    }
    UINT chosen = responder ? responder(this) : kMenuNotAnswered;
    if (chosen == kMenuNotAnswered) {
        chosen = 0;
        if (QGuiApplication::platformName() != QLatin1String("offscreen") && !tracking.ended) {
            QMenu* menu = BuildQMenu(owner ? owner->GetWidget() : nullptr, owner);
            if (tv::HasHooks(WH_MSGFILTER))
                reportHighlights(menu);
            tracking.shown = menu;
            QTimer::singleShot(0, menu, [menu, keys = tracking.pendingKeys] {
                for (int key : keys) {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QCoreApplication::sendEvent(menu, &press);
                }
            });
            QAction* a = menu->exec(QPoint(x, y));
            chosen = a ? a->data().toUInt() : 0;
            delete menu;
        }
    }
    t_tracking = outer;
    if (tracking.ended)
        chosen = 0;
    if (chosen && (flags & TPM_RETURNCMD))
        return static_cast<BOOL>(chosen);
    PostMenuCommand(owner, chosen);
    return (flags & TPM_RETURNCMD) ? 0 : TRUE;
}

void CMenuCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void CMenuCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CMenuCmdUI::SetText(LPCTSTR text)
{
    CCmdUI::SetText(text);
    if (!m_pMenu)
        return;
    MenuItem* item = locate(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
    if (item)
        item->text = QString::fromUtf16(text ? text : u"");
    RepaintMenuBars();
}

BOOL EndMenu()
{
    if (!t_tracking)
        return FALSE;
    t_tracking->ended = true;
    if (t_tracking->shown)
        t_tracking->shown->close();
    return TRUE;
}

HMENU CreateMenu()
{
    return makeMenu(false);
}

HMENU CreatePopupMenu()
{
    return makeMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!find(menu))
        return FALSE;
    destroyMenu(menu);
    return TRUE;
}

HMENU LoadMenu(HINSTANCE, LPCTSTR name)
{
    if (!name)
        return nullptr;
    const rc::MenuTemplate* t = rc::FindMenu(rc::KeyOf(name));
    if (!t)
        return nullptr;
    HMENU h = makeMenu(false);
    fill(h, t->items);
    return h;
}

BOOL IsMenu(HMENU menu)
{
    return find(menu) != nullptr;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuData* d = find(menu);
    if (!d || position < 0 || position >= static_cast<int>(d->items.size()))
        return nullptr;
    return d->items[static_cast<size_t>(position)].popup;
}

void CWnd::UpdateMenuUI(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler)
{
    tv::UpdateMenuItems(popup, target ? target : this, disableIfNoHandler);
}
