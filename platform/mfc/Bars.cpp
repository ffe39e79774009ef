// Toolbars, status bars and bar placement (see Bars.h).
#include "platform/mfc/Bars.h"

#include "platform/mfc/DocView.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/ToolTip.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"

#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace {

QAction* actionAt(const CWnd* bar, int index)
{
    auto* t = qobject_cast<QToolBar*>(bar->GetWidget());
    if (!t || index < 0 || index >= t->actions().size())
        return nullptr;
    return t->actions().at(index);
}

// Applies update-UI to a toolbar button.
class CToolCmdUI : public CCmdUI {
public:
    QAction* action = nullptr;
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        if (action)
            action->setEnabled(on);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        if (action) {
            action->setCheckable(true);
            action->setChecked(check != 0);
        }
    }
    void SetText(LPCTSTR text) override
    {
        CCmdUI::SetText(text);
        if (action)
            action->setText(QString::fromUtf16(text ? text : u""));
    }
};

// Applies update-UI to a status-bar pane.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* bar = nullptr;
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        bar->SetPaneStyle(static_cast<int>(m_nIndex), on ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        bar->SetPaneStyle(static_cast<int>(m_nIndex), check ? style | SBPS_POPOUT : style & ~SBPS_POPOUT);
    }
    void SetText(LPCTSTR text) override
    {
        CCmdUI::SetText(text);
        bar->SetPaneText(static_cast<int>(m_nIndex), text);
    }
};

// The index of a toolbar's action.
int indexOf(const QToolBar* bar, const QAction* action)
{
    return bar && action ? static_cast<int>(bar->actions().indexOf(const_cast<QAction*>(action))) : -1;
}

// A button widget of a toolbar: its tool tip is asked for when it is about to show, and a
// press on its drop-down arrow sends TBN_DROPDOWN instead of a click.
class ButtonWatcher : public QObject {
public:
    ButtonWatcher(HWND bar, QAction* action, QObject* parent) : QObject(parent), m_bar(bar), m_action(action) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandle(m_bar));
        auto* button = qobject_cast<QToolButton*>(object);
        if (!bar || !button)
            return false;
        const int index = indexOf(qobject_cast<QToolBar*>(bar->GetWidget()), m_action);
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            tv::ShowToolTip(button, help->globalPos(), bar->ToolTipTextOf(index));
            return true;
        }
        if (event->type() != QEvent::MouseButtonPress || button->popupMode() != QToolButton::MenuButtonPopup)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.features |= QStyleOptionToolButton::MenuButtonPopup;
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
        if (mouse->button() != Qt::LeftButton || !arrow.contains(mouse->position().toPoint()))
            return false;
        bar->DropDown(index);
        return true;
    }

private:
    HWND m_bar;
    QAction* m_action;
};

// A status-bar pane that its owner draws: every paint becomes WM_DRAWITEM to the bar's parent.
class OwnerDrawPane : public QFrame {
public:
    OwnerDrawPane(QWidget* parent, HWND bar, int index) : QFrame(parent), m_bar(bar), m_index(index) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        CWnd* bar = CWnd::FromHandle(m_bar);
        CWnd* parent = bar ? bar->GetParent() : nullptr;
        if (!parent)
            return;
        QPainter painter(this);
        CDC dc;
        dc.AttachPainter(&painter);
        const QRect r = contentsRect();
        DRAWITEMSTRUCT item;
        item.CtlID = static_cast<UINT>(bar->GetDlgCtrlID());
        item.itemID = static_cast<UINT>(m_index);
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = m_bar;
        item.hDC = dc.m_hDC;
        item.rcItem = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        parent->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        dc.ReleaseDevice();
    }

private:
    HWND m_bar;
    int m_index;
};

// The framework's idle prompt (AFX_IDS_IDLEMESSAGE): what the frame shows when no command is
// pointed at.
constexpr UINT kIdleMessageId = 0xE001;

// Fly-by help of a control bar (CBRS_FLYBY): while the mouse is over one of the bar's buttons
// (or a child control with an id of its own) the frame the bar serves shows the command's prompt
// (WM_SETMESSAGESTRING with the id); once the mouse is over no button, it gets the idle prompt
// back. The tracker watches the bar's widget and every widget inside it; the style is read at
// each event, so SetBarStyle takes effect at once.
//  1. Moving straight from one button to the next sends the next id, no idle prompt between.
//  2. The idle prompt is sent once, and only after a prompt of this bar was shown.
class FlyByTracker : public QObject {
public:
    FlyByTracker(HWND bar, QWidget* widget) : QObject(widget), m_bar(bar), m_widget(widget) { Watch(widget); }

    static void Install(CWnd* bar)
    {
        QWidget* widget = bar ? bar->GetWidget() : nullptr;
        if (widget && !widget->property("tvFlyBy").toBool()) {
            widget->setProperty("tvFlyBy", true);
            new FlyByTracker(bar->m_hWnd, widget);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                Watch(static_cast<QWidget*>(child));
            return false;
        case QEvent::Enter:
            // Entering the bar itself comes before entering what lies under the mouse in it.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget != m_widget && Inside(widget))
                Show(HitOf(widget));
            return false;
        case QEvent::Leave:
            if (watched == m_widget)
                Show(0);
            else if (auto* widget = qobject_cast<QWidget*>(watched); widget && Inside(widget))
                LeaveButton();
            return false;
        default:
            return false;
        }
    }

private:
    void Watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        for (QObject* child : widget->children()) {
            if (child->isWidgetType())
                Watch(static_cast<QWidget*>(child));
        }
    }

    bool Inside(const QWidget* widget) const { return m_widget && (widget == m_widget || m_widget->isAncestorOf(widget)); }

    // The command of what the mouse is over: the outermost window with an id of its own inside
    // the bar, else the toolbar button; 0 for the bar itself, separators and plain widgets.
    UINT HitOf(QWidget* widget) const
    {
        UINT hit = 0;
        for (QWidget* w = widget; w && w != m_widget; w = w->parentWidget()) {
            if (auto data = tv::WindowOfWidget(w); data && data->handle != m_bar) {
                const int id = ::GetDlgCtrlID(data->handle);
                hit = id > 0 && id != 0xFFFF ? static_cast<UINT>(id) : 0;
            }
        }
        if (hit)
            return hit;
        auto* toolbar = qobject_cast<QToolBar*>(m_widget.data());
        if (!toolbar || widget->parentWidget() != toolbar)
            return 0;
        for (QAction* a : toolbar->actions()) {
            if (!a->isSeparator() && toolbar->widgetForAction(a) == widget)
                return a->data().toUInt();
        }
        return 0;
    }

    // Leaving a button for the bar's bare area shows no Enter to the bar: the idle prompt comes
    // back unless another button is entered in the same move.
    void LeaveButton()
    {
        m_leaving = true;
        QTimer::singleShot(0, this, [this] {
            if (m_leaving)
                Show(0);
        });
    }

    void Show(UINT hit)
    {
        m_leaving = false;
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(m_bar));
        if (!bar || hit == m_shown)
            return;
        const bool flyBy = (bar->GetBarStyle() & CBRS_FLYBY) != 0;
        if (!flyBy && hit)
            return;
        m_shown = hit;
        if (CWnd* frame = FrameOf(bar))
            frame->SendMessage(WM_SETMESSAGESTRING, hit ? hit : kIdleMessageId, 0);
    }

    // The frame the bar serves: its nearest frame window, else the window it sits in (a dialog,
    // the main window). A floating bar serves the frame it docks to.
    static CWnd* FrameOf(CControlBar* bar)
    {
        CWnd* w = bar->IsFloating() ? bar->GetDockSite() : bar->GetParent();
        for (; w; w = w->GetParent()) {
            if (w->IsKindOf(RUNTIME_CLASS(CFrameWnd)) || !(w->GetStyle() & WS_CHILD))
                return w;
        }
        return nullptr;
    }

    HWND m_bar;
    QPointer<QWidget> m_widget;
    UINT m_shown = 0;   // the prompt this bar shows; 0: none (or the idle prompt)
    bool m_leaving = false;
};

} // namespace

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    QWidget* w = GetWidget();
    if (!w)
        return CSize();
    // A bar given a minimum size (a status bar of several rows) is laid out at least that big.
    const QSize hint = w->sizeHint().expandedTo(w->minimumSize());
    return CSize(hint.width(), hint.height());
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every bar gets one of these early in its life (a bar made from a template gets no
    // WM_CREATE): its fly-by help follows the mouse from then on.
    if (message == WM_CREATE || message == WM_SHOWWINDOW)
        FlyByTracker::Install(this);
    if (message == WM_IDLEUPDATECMDUI) {
        CWnd* owner = GetOwner();
        if (owner && IsWindowVisible())
            OnUpdateCmdUI(owner, static_cast<BOOL>(wParam));
        return 0;
    }
    if (message == WM_SIZEPARENT)
        return OnSizeParent(wParam, lParam);
    if (message == WM_NOTIFY || message == WM_DRAWITEM || message == WM_MEASUREITEM) {
        LRESULT result = 0;
        if (OnWndMsg(message, wParam, lParam, &result))
            return result;
        CWnd* owner = GetOwner();
        return owner && owner != this ? owner->SendMessage(message, wParam, lParam) : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout || !(GetStyle() & WS_VISIBLE))
        return 0;
    CRect area(layout->rect);
    const CSize size = CalcFixedLayout(layout->bStretch, TRUE);
    CRect r = area;
    if (m_barStyle & CBRS_ALIGN_BOTTOM) {
        r.top = area.bottom - size.cy;
        area.bottom = r.top;
    } else {
        r.bottom = area.top + size.cy;
        area.top = r.bottom;
    }
    layout->rect = area;
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max<LONG>(layout->sizeTotal.cx, r.Width());
    if (!layout->bQuery)
        PlaceBar(r);
    return 0;
}

// ---- CToolBar ---------------------------------------------------------------------------------------

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id)
{
    if (!parent)
        return FALSE;
    m_barStyle = style & 0xFFFF;
    if (!CWnd::CreateEx(0, u"ToolbarWindow32", nullptr, (style & 0xFFFF0000) | WS_CHILD, 0, 0, 0, 0, parent->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    return TRUE;
}

BOOL CToolBar::LoadBitmap(UINT id)
{
    const QPixmap strip = tv::rc::LoadBitmapPixmap(id);
    if (strip.isNull())
        return FALSE;
    const int h = strip.height();
    m_images.clear();
    for (int x = 0; x + h <= strip.width(); x += h)
        m_images.push_back(strip.copy(x, 0, h, h));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    const tv::rc::ToolbarTemplate* t = tv::rc::FindToolbar(tv::rc::Key(id));
    if (!t)
        return FALSE;
    const QPixmap strip = tv::rc::LoadBitmapPixmap(id);
    m_images.clear();
    for (int x = 0; !strip.isNull() && x + t->cx <= strip.width(); x += t->cx)
        m_images.push_back(strip.copy(x, 0, t->cx, std::min(t->cy, strip.height())));
    return SetButtons(t->buttons.data(), static_cast<int>(t->buttons.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    if (!t || count < 0)
        return FALSE;
    t->clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        const UINT id = ids ? ids[i] : 0;
        if (ids && id == ID_SEPARATOR)
            InsertButton(-1, 0, -1, TBBS_SEPARATOR);
        else
            InsertButton(-1, id, image++, TBBS_BUTTON);
    }
    t->adjustSize();
    return TRUE;
}

BOOL CToolBar::InsertButton(int index, UINT id, int image, UINT style, const CString& text)
{
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    if (!t || index > GetCount())
        return FALSE;
    QAction* before = index >= 0 && index < GetCount() ? t->actions().at(index) : nullptr;
    const int at = before ? index : GetCount();
    if (style & TBBS_SEPARATOR) {
        QAction* sep = t->insertSeparator(before);
        sep->setData(id);
        return TRUE;
    }
    auto* a = new QAction(text.qt(), t);
    a->setData(id);
    a->setProperty("tvImage", image);
    a->setCheckable((style & (TBBS_CHECKBOX | TBBS_CHECKED)) != 0);
    a->setChecked((style & TBBS_CHECKED) != 0);
    a->setEnabled(!(style & TBBS_DISABLED));
    CString tip;
    if (id && tip.LoadString(id)) {
        // The string's second part (after '\n') is the button's tool tip.
        const int nl = tip.Find(u'\n');
        a->setToolTip(nl >= 0 ? tip.Mid(nl + 1).qt() : tip.qt());
    }
    a->setProperty("tvDropDown", (style & TBSTYLE_DROPDOWN) != 0);
    t->insertAction(before, a);
    if (!text.IsEmpty())
        t->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ApplyImage(at);
    ConnectButton(at);
    ApplyDropDown(at);
    return TRUE;
}

void CToolBar::ConnectButton(int index)
{
    QAction* a = actionAt(this, index);
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    if (!a || !t)
        return;
    const HWND self = m_hWnd;
    QObject::connect(a, &QAction::triggered, t, [self, a] {
        auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandle(self));
        CWnd* owner = bar ? bar->GetOwner() : nullptr;
        // A drop-down button without an arrow of its own drops down when clicked.
        if (bar && a->property("tvDropDown").toBool() && !(bar->GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS)) {
            const int index = indexOf(qobject_cast<QToolBar*>(bar->GetWidget()), a);
            if (bar->DropDown(index) != TBDDRET_TREATPRESSED)
                return;
        }
        if (owner)
            owner->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(a->data().toUInt()), BN_CLICKED),
                               reinterpret_cast<LPARAM>(self));
    });
    if (QWidget* button = t->widgetForAction(a))
        button->installEventFilter(new ButtonWatcher(self, a, button));
}

void CToolBar::ApplyDropDown(int index)
{
    QAction* a = actionAt(this, index);
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    auto* button = a && t ? qobject_cast<QToolButton*>(t->widgetForAction(a)) : nullptr;
    if (!button)
        return;
    const bool arrow = a->property("tvDropDown").toBool() && (m_exStyle & TBSTYLE_EX_DRAWDDARROWS);
    if (!arrow) {
        button->setPopupMode(QToolButton::DelayedPopup);
        if (QMenu* menu = button->menu(); menu && menu->property("tvArrowOnly").toBool()) {
            button->setMenu(nullptr);
            delete menu;
        }
        return;
    }
    // The arrow is drawn for a button with a menu; the menu itself never opens (the press on
    // the arrow becomes TBN_DROPDOWN).
    if (!button->menu()) {
        auto* menu = new QMenu(button);
        menu->setProperty("tvArrowOnly", true);
        button->setMenu(menu);
    }
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

DWORD CToolBar::SetExtendedStyle(DWORD style)
{
    const DWORD old = std::exchange(m_exStyle, style);
    for (int i = 0; i < GetCount(); ++i)
        ApplyDropDown(i);
    return old;
}

LRESULT CToolBar::DropDown(int index)
{
    QAction* a = actionAt(this, index);
    CWnd* parent = GetParent();
    if (!a || !a->property("tvDropDown").toBool() || !a->isEnabled() || !parent)
        return TBDDRET_NODEFAULT;
    NMTOOLBARW nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = static_cast<int>(a->data().toUInt());
    nm.tbButton.idCommand = nm.iItem;
    nm.tbButton.iBitmap = GetButtonImage(index);
    nm.tbButton.fsStyle = static_cast<BYTE>(GetButtonStyle(index) & 0xFF);
    GetItemRect(index, &nm.rcButton);
    const BOOL wasPressed = IsButtonPressed(index);
    SetButtonPressed(index, TRUE);
    const LRESULT answer = parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    if (IsWindow(m_hWnd))
        SetButtonPressed(index, wasPressed);
    return answer;
}

CToolTipCtrl* CToolBar::GetToolTips()
{
    if (!m_toolTip && GetSafeHwnd()) {
        m_toolTip = std::make_unique<CToolTipCtrl>();
        if (!m_toolTip->Create(this))
            m_toolTip.reset();
    }
    return m_toolTip.get();
}

CString CToolBar::ToolTipTextOf(int index)
{
    QAction* a = actionAt(this, index);
    if (!a || a->isSeparator() || a->property("tvWindow").toBool())
        return CString();
    CToolTipCtrl* tip = GetToolTips();
    const CString asked = tv::AskToolTipText(m_hWnd, tip ? tip->m_hWnd : nullptr, a->data().toUInt(), 0);
    return asked.IsEmpty() ? CString(a->toolTip()) : asked;
}

void CToolBar::ApplyImage(int index)
{
    QAction* a = actionAt(this, index);
    if (!a || a->isSeparator())
        return;
    const int image = a->property("tvImage").isValid() ? a->property("tvImage").toInt() : -1;
    if (image < 0) {
        a->setIcon(QIcon());
        return;
    }
    if (!m_lists[0]) {
        a->setIcon(static_cast<size_t>(image) < m_images.size() ? QIcon(m_images[static_cast<size_t>(image)]) : QIcon());
        return;
    }
    QIcon icon;
    const QPixmap normal = m_lists[0]->Image(image);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Disabled};
    for (int which = 1; which < 3; ++which) {
        const QPixmap p = m_lists[which] ? m_lists[which]->Image(image) : QPixmap();
        if (!p.isNull())
            icon.addPixmap(p, modes[which]);
    }
    a->setIcon(icon);
}

BOOL CToolBar::DeleteButton(int index)
{
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    QAction* a = actionAt(this, index);
    if (!t || !a)
        return FALSE;
    t->removeAction(a);
    delete a;
    return TRUE;
}

BOOL CToolBar::SetButtonWindow(int index, CWnd* child, int width)
{
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    QAction* a = actionAt(this, index);
    if (!t || !a)
        return FALSE;
    QWidget* holder = new QWidget(t);
    holder->setFixedSize(std::max(width, 0), std::max(m_buttonSize.cy, 22));
    holder->setProperty("tvChild", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(child ? child->m_hWnd : nullptr)));
    if (child && child->GetWidget()) {
        QWidget* w = child->GetWidget();
        const QRect g = w->geometry();
        w->setParent(holder);
        w->setGeometry(g.isValid() ? QRect(4, 2, width - 12, 20) : QRect(4, 2, width - 12, 20));
        w->show();
    }
    QAction* widgetAction = t->insertWidget(a, holder);
    widgetAction->setData(a->data());
    widgetAction->setProperty("tvWindow", true);
    t->removeAction(a);
    delete a;
    return TRUE;
}

CWnd* CToolBar::GetButtonWindow(int index) const
{
    QAction* a = actionAt(this, index);
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    if (!a || !t || !a->property("tvWindow").toBool())
        return nullptr;
    QWidget* holder = t->widgetForAction(a);
    return holder ? CWnd::FromHandle(reinterpret_cast<HWND>(holder->property("tvChild").value<quintptr>())) : nullptr;
}

int CToolBar::GetButtonImage(int index) const
{
    QAction* a = actionAt(this, index);
    if (!a || a->isSeparator() || !a->property("tvImage").isValid())
        return -1;
    return a->property("tvImage").toInt();
}

void CToolBar::SetSizes(CSize button, CSize image)
{
    m_buttonSize = button;
    m_imageSize = image;
    if (auto* t = qobject_cast<QToolBar*>(GetWidget()))
        t->setIconSize(QSize(image.cx, image.cy));
}

void CToolBar::SetImageLists(CImageList* normal, CImageList* hot, CImageList* disabled)
{
    m_lists[0] = normal;
    m_lists[1] = hot;
    m_lists[2] = disabled;
    for (int i = 0; i < GetCount(); ++i)
        ApplyImage(i);
}

CImageList* CToolBar::GetImageList(int which) const
{
    return which >= 0 && which < 3 ? m_lists[which] : nullptr;
}

void CToolBar::SetButtonToolTip(int index, const CString& tip)
{
    if (QAction* a = actionAt(this, index))
        a->setToolTip(tip.qt());
}

CString CToolBar::GetButtonToolTip(int index) const
{
    QAction* a = actionAt(this, index);
    return a ? CString(a->toolTip()) : CString();
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    QAction* a = actionAt(this, index);
    if (!t || !a)
        return;
    t->adjustSize();
    const QRect r = t->actionGeometry(a);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

BOOL CToolBar::SetButtonPressed(int index, BOOL pressed)
{
    QAction* a = actionAt(this, index);
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    if (!a || !t || a->isSeparator())
        return FALSE;
    a->setProperty("tvPressed", pressed != FALSE);
    if (auto* b = qobject_cast<QAbstractButton*>(t->widgetForAction(a)))
        b->setDown(pressed != FALSE);
    return TRUE;
}

BOOL CToolBar::IsButtonPressed(int index) const
{
    QAction* a = actionAt(this, index);
    return a && a->property("tvPressed").toBool();
}

int CToolBar::GetCount() const
{
    auto* t = qobject_cast<QToolBar*>(GetWidget());
    return t ? static_cast<int>(t->actions().size()) : 0;
}

UINT CToolBar::GetItemID(int index) const
{
    QAction* a = actionAt(this, index);
    return a && !a->isSeparator() ? a->data().toUInt() : ID_SEPARATOR;
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        QAction* a = actionAt(this, i);
        if (a && !a->isSeparator() && a->data().toUInt() == id)
            return i;
    }
    return -1;
}

UINT CToolBar::GetButtonStyle(int index) const
{
    QAction* a = actionAt(this, index);
    if (!a)
        return 0;
    if (a->isSeparator() || a->property("tvWindow").toBool())
        return TBBS_SEPARATOR;
    UINT style = a->isCheckable() ? TBBS_CHECKBOX : TBBS_BUTTON;
    if (a->isChecked())
        style |= TBBS_CHECKED;
    if (!a->isEnabled())
        style |= TBBS_DISABLED;
    if (a->property("tvIndeterminate").toBool())
        style |= TBBS_INDETERMINATE;
    if (a->property("tvPressed").toBool())
        style |= TBBS_PRESSED;
    if (a->property("tvDropDown").toBool())
        style |= TBSTYLE_DROPDOWN;
    return style;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    QAction* a = actionAt(this, index);
    if (!a || a->isSeparator())
        return;
    a->setCheckable(style & (TBBS_CHECKBOX | TBBS_CHECKED));
    a->setChecked(style & TBBS_CHECKED);
    a->setEnabled(!(style & TBBS_DISABLED));
    a->setProperty("tvIndeterminate", (style & TBBS_INDETERMINATE) != 0);
    a->setProperty("tvDropDown", (style & TBSTYLE_DROPDOWN) != 0);
    SetButtonPressed(index, (style & TBBS_PRESSED) != 0);
    ApplyDropDown(index);
}

CString CToolBar::GetButtonText(int index) const
{
    QAction* a = actionAt(this, index);
    return a ? CString(a->text()) : CString();
}

BOOL CToolBar::SetButtonText(int index, LPCTSTR text)
{
    QAction* a = actionAt(this, index);
    if (!a || a->isSeparator())
        return FALSE;
    a->setText(QString::fromUtf16(text ? text : u""));
    if (auto* t = qobject_cast<QToolBar*>(GetWidget()))
        t->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return TRUE;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        target = GetOwner();
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        QAction* a = actionAt(this, i);
        if (!a || a->isSeparator())
            continue;
        CToolCmdUI state;
        state.action = a;
        state.m_pOther = this;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(count);
        state.m_nID = a->data().toUInt();
        state.DoUpdate(target, disableIfNoHandler);
    }
}

BOOL CToolBar::PressButton(int index)
{
    QAction* a = actionAt(this, index);
    if (!a || a->isSeparator() || !a->isEnabled())
        return FALSE;
    a->trigger();
    return TRUE;
}

// ---- CStatusBar ---------------------------------------------------------------------------------------

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, id);
}

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id)
{
    if (!parent)
        return FALSE;
    m_barStyle = style & 0xFFFF;
    return CWnd::CreateEx(0, u"msctls_statusbar32", nullptr, (style & 0xFFFF0000) | WS_CHILD, 0, 0, 0, 0,
                          parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (!GetWidget() || count < 0)
        return FALSE;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids ? ids[i] : 0;
        if (p.id == ID_SEPARATOR && i == 0)
            p.style = SBPS_STRETCH;
        if (p.id != ID_SEPARATOR)
            p.text.LoadString(p.id);
        m_panes.push_back(p);
    }
    Relayout();
    return TRUE;
}

void CStatusBar::Relayout()
{
    QWidget* bar = GetWidget();
    if (!bar)
        return;
    auto* layout = static_cast<QHBoxLayout*>(bar->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const Pane& p : m_panes) {
        if (p.style & SBT_OWNERDRAW) {
            auto* pane = new OwnerDrawPane(bar, m_hWnd, index++);
            pane->setFrameStyle((p.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
            pane->setMinimumHeight(bar->fontMetrics().height() + 4);
            if (p.width > 0 && !(p.style & SBPS_STRETCH))
                pane->setFixedWidth(p.width + 6);
            layout->addWidget(pane, (p.style & SBPS_STRETCH) ? 1 : 0);
            pane->show();
            continue;
        }
        ++index;
        auto* label = new QLabel(bar);
        label->setTextFormat(Qt::PlainText);
        label->setText(p.text.qt());
        if (p.icon)
            label->setPixmap(tv::IconFromHandle(p.icon).pixmap(16, 16));
        label->setFrameStyle((p.style & SBPS_NOBORDERS) ? QFrame::NoFrame
                                                        : QFrame::Panel | ((p.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken));
        label->setEnabled(!(p.style & SBPS_DISABLED));
        if (p.width > 0 && !(p.style & SBPS_STRETCH))
            label->setFixedWidth(p.width + 6);
        layout->addWidget(label, (p.style & SBPS_STRETCH) ? 1 : 0);
        label->show();
    }
}

int CStatusBar::GetCount() const
{
    return static_cast<int>(m_panes.size());
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[static_cast<size_t>(i)].id == id)
            return i;
    }
    return -1;
}

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.text = CString(text ? text : u"");
    if (QWidget* bar = GetWidget()) {
        QLayoutItem* item = bar->layout()->itemAt(index);
        if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr; label && !p.icon)
            label->setText(p.text.qt());
        else if (item && item->widget() && update)
            item->widget()->update();
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].text : CString();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (index < 0 || index >= GetCount()) {
        id = style = 0;
        width = 0;
        return;
    }
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = width;
    Relayout();
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount() || m_panes[static_cast<size_t>(index)].style == style)
        return;
    m_panes[static_cast<size_t>(index)].style = style;
    Relayout();
}

BOOL CStatusBar::SetPaneIcon(int index, HICON icon)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    m_panes[static_cast<size_t>(index)].icon = icon;
    Relayout();
    return TRUE;
}

HICON CStatusBar::GetPaneIcon(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].icon : nullptr;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    QWidget* bar = GetWidget();
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    if (!bar || index < 0 || index >= GetCount())
        return;
    // The panes' places follow the bar's size even before the bar has been shown.
    if (bar->layout()->geometry() != bar->rect())
        bar->layout()->setGeometry(bar->rect());
    if (QLayoutItem* item = bar->layout()->itemAt(index)) {
        const QRect r = item->geometry();
        *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
}

void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CControlBar::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        target = GetOwner();
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_panes[static_cast<size_t>(i)].id;
        if (id == ID_SEPARATOR)
            continue;
        CStatusCmdUI state;
        state.bar = this;
        state.m_pOther = this;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(GetCount());
        state.m_nID = id;
        // Panes without a handler keep their state (indicators are not commands).
        state.DoUpdate(target, FALSE);
        (void)disableIfNoHandler;
    }
}

// ---- placing the bars -------------------------------------------------------------------------------------

void CWnd::RepositionBars(UINT first, UINT last, UINT idLeft, UINT flags, LPRECT rectParam, LPCRECT rectClient, BOOL stretch)
{
    AFX_SIZEPARENTPARAMS layout{};
    CRect client;
    if (rectClient)
        client = *rectClient;
    else
        GetClientRect(&client);
    layout.rect = client;
    layout.bStretch = stretch;
    layout.bQuery = flags == reposQuery;
    // Each bar in the range takes its strip of what is left (WM_SIZEPARENT).
    for (HWND h : tv::ChildWindows(m_hWnd)) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(h));
        CWnd* child = FromHandle(h);
        if (!child || id < first || id > last || id == idLeft)
            continue;
        child->SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (flags == reposQuery) {
        if (rectParam)
            *rectParam = layout.rect;
        return;
    }
    if (CWnd* left = GetDlgItem(static_cast<int>(idLeft)))
        left->MoveWindow(&layout.rect);
}
