// Toolbars, status bars and bar placement (see Bars.h).
#include "platform/mfc/Bars.h"

#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"

#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>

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

} // namespace

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    QWidget* w = GetWidget();
    if (!w)
        return CSize();
    const QSize hint = w->sizeHint();
    return CSize(hint.width(), hint.height());
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI) {
        CWnd* owner = GetOwner();
        if (owner && IsWindowVisible())
            OnUpdateCmdUI(owner, static_cast<BOOL>(wParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CToolBar ---------------------------------------------------------------------------------------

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
    const HWND self = m_hWnd;
    size_t image = 0;
    for (int i = 0; i < count; ++i) {
        const UINT id = ids ? ids[i] : 0;
        if (ids && id == ID_SEPARATOR) {
            t->addSeparator();
            continue;
        }
        QAction* a = t->addAction(QString());
        a->setData(id);
        if (image < m_images.size())
            a->setIcon(QIcon(m_images[image++]));
        CString tip;
        if (id && tip.LoadString(id)) {
            // The string's second part (after '\n') is the button's tool tip.
            const int nl = tip.Find(u'\n');
            a->setToolTip(nl >= 0 ? tip.Mid(nl + 1).qt() : tip.qt());
        }
        QObject::connect(a, &QAction::triggered, t, [self, a] {
            CWnd* bar = CWnd::FromHandle(self);
            CWnd* owner = bar ? bar->GetOwner() : nullptr;
            if (owner)
                owner->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(a->data().toUInt()), BN_CLICKED),
                                   reinterpret_cast<LPARAM>(self));
        });
    }
    t->adjustSize();
    return TRUE;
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
    if (a->isSeparator())
        return TBBS_SEPARATOR;
    UINT style = a->isCheckable() ? TBBS_CHECKBOX : TBBS_BUTTON;
    if (a->isChecked())
        style |= TBBS_CHECKED;
    if (!a->isEnabled())
        style |= TBBS_DISABLED;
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
    for (const Pane& p : m_panes) {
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

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.text = CString(text ? text : u"");
    if (QWidget* bar = GetWidget()) {
        if (auto* item = bar->layout()->itemAt(index); item && !p.icon)
            static_cast<QLabel*>(item->widget())->setText(p.text.qt());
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
    if (QLayoutItem* item = bar->layout()->itemAt(index)) {
        const QRect r = item->geometry();
        *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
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

void CWnd::RepositionBars(UINT first, UINT last, UINT idLeft, UINT flags, LPRECT rectParam, LPCRECT rectClient, BOOL)
{
    CRect area;
    if (rectClient)
        area = *rectClient;
    else
        GetClientRect(&area);
    for (HWND h : tv::ChildWindows(m_hWnd)) {
        auto* bar = dynamic_cast<CControlBar*>(FromHandle(h));
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(h));
        if (!bar || id < first || id > last || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        const CSize size = bar->CalcFixedLayout(TRUE, TRUE);
        CRect r = area;
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            r.top = area.bottom - size.cy;
            area.bottom = r.top;
        } else {
            r.bottom = area.top + size.cy;
            area.top = r.bottom;
        }
        if (flags != reposQuery)
            bar->MoveWindow(&r);
    }
    if (flags == reposQuery) {
        if (rectParam)
            *rectParam = area;
        return;
    }
    if (CWnd* left = GetDlgItem(static_cast<int>(idLeft)))
        left->MoveWindow(&area);
}
