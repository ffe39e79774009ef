// Floating and docking of control bars: a bar leaves its dock site for a small tool window of
// its own and comes back to the side it may dock to; the site lays its bars out again each time.
#include "platform/mfc/Bars.h"
#include "platform/mfc/DocView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

IMPLEMENT_DYNAMIC(CMiniFrameWnd, CWnd)

namespace {

// The site lays its bars out on WM_SIZE, whatever kind of window it is.
void RelayoutSite(CWnd* site)
{
    if (!site || !site->GetSafeHwnd())
        return;
    CRect client;
    site->GetClientRect(&client);
    site->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELONG(client.Width(), client.Height()));
}

} // namespace

// ---- the caption strip of a floating bar ------------------------------------------------------------

struct CMiniFrameWnd::Caption : QWidget {
    Caption(CMiniFrameWnd* frame, QWidget* parent)
        : QWidget(parent)
        , m_frame(frame)
        , m_close(new QToolButton(this))
    {
        setObjectName(QStringLiteral("tvFloatCaption"));
        m_close->setObjectName(QStringLiteral("tvFloatClose"));
        m_close->setText(QStringLiteral("×"));
        m_close->setAutoRaise(true);
        QObject::connect(m_close, &QToolButton::clicked, this, [this] { m_frame->OnCaptionClose(); });
    }
    void Sync(const QString& text, bool closeBox)
    {
        m_text = text;
        m_close->setVisible(closeBox);
        const int side = height();
        m_close->setGeometry(width() - side, 0, side, side);
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
        QFont f = font();
        f.setPixelSize(height() - 5);
        p.setFont(f);
        const int right = m_close->isVisible() ? m_close->x() : width();
        p.drawText(QRect(3, 0, right - 6, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(m_text, Qt::ElideRight, right - 6));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_grab = e->globalPosition().toPoint() - window()->pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            window()->move(e->globalPosition().toPoint() - m_grab);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_frame->OnCaptionDoubleClick();
    }

    CMiniFrameWnd* m_frame;
    QToolButton* m_close;
    QString m_text;
    QPoint m_grab;
};

// ---- the floating window ----------------------------------------------------------------------------

CMiniFrameWnd::CMiniFrameWnd() = default;

CMiniFrameWnd::~CMiniFrameWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CMiniFrameWnd::CreateFor(CControlBar* bar, CWnd* site, CPoint topLeft)
{
    if (!bar || !site)
        return FALSE;
    CString title;
    bar->GetWindowText(title);
    if (!CreateEx(WS_EX_TOOLWINDOW, u"", title, WS_POPUP | WS_CAPTION | WS_SYSMENU, topLeft.x, topLeft.y, 1, 1,
                  site->GetSafeHwnd(), nullptr))
        return FALSE;
    m_pBar = bar;
    QWidget* w = GetWidget();
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    m_caption = new Caption(this, w);
    return TRUE;
}

void CMiniFrameWnd::RecalcLayout()
{
    QWidget* w = GetWidget();
    if (!w || !m_pBar || !m_caption)
        return;
    const CSize size = m_pBar->CalcFixedLayout(FALSE, TRUE);
    const int width = std::max<int>(size.cx, 2 * kCaptionHeight) + 2 * kBorder;
    w->resize(width, size.cy + kCaptionHeight + 2 * kBorder);
    m_caption->setGeometry(kBorder, kBorder, width - 2 * kBorder, kCaptionHeight);
    // The bar first: what it does on being placed can change the window's styles.
    m_pBar->PlaceBar(CRect(kBorder, kBorder + kCaptionHeight, kBorder + size.cx, kBorder + kCaptionHeight + size.cy));
    CString title;
    m_pBar->GetWindowText(title);
    SetWindowText(title);
    m_caption->Sync(QString::fromUtf16(title.GetString()), (GetStyle() & WS_SYSMENU) != 0);
}

void CMiniFrameWnd::OnCaptionDoubleClick()
{
    if (m_pBar)
        m_pBar->Dock();   // deletes this window
}

void CMiniFrameWnd::OnCaptionClose()
{
    if (m_pBar)
        m_pBar->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
}

// ---- docking of a bar -------------------------------------------------------------------------------

CControlBar::~CControlBar()
{
    if (m_pFloatFrame) {
        if (GetSafeHwnd())
            DestroyWindow();
        // Nothing of the floating window runs now (the bar is going, not its caption's handler):
        // it goes at once, so it cannot outlive the program's last event loop.
        CMiniFrameWnd* frame = m_pFloatFrame;
        m_pFloatFrame = nullptr;
        delete frame;
    }
}

void CControlBar::DropFloatFrame()
{
    CMiniFrameWnd* frame = m_pFloatFrame;
    m_pFloatFrame = nullptr;
    if (!frame)
        return;
    // The window goes later: this may run from its own caption's double click.
    if (QWidget* w = frame->GetWidget())
        w->hide();
    QMetaObject::invokeMethod(qApp, [frame] { delete frame; }, Qt::QueuedConnection);
}

void CControlBar::EnableDocking(DWORD dockStyle)
{
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
    if (m_dwDockStyle && !m_pDockSite)
        m_pDockSite = GetParent();
}

BOOL CControlBar::Float(CPoint topLeft)
{
    if (!m_dwDockStyle || !m_pDockSite || !GetSafeHwnd())
        return FALSE;
    if (m_pFloatFrame) {
        m_pFloatFrame->SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    auto* frame = new CMiniFrameWnd;
    if (!frame->CreateFor(this, m_pDockSite, topLeft)) {
        delete frame;
        return FALSE;
    }
    m_pFloatFrame = frame;
    SetParent(frame);
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOWNA);
    ShowWindow(SW_SHOWNA);
    RelayoutSite(m_pDockSite);
    return TRUE;
}

BOOL CControlBar::Dock(UINT dockBarId)
{
    if (!m_pDockSite || !GetSafeHwnd())
        return FALSE;
    DWORD side = 0;
    if (dockBarId == AFX_IDW_DOCKBAR_TOP)
        side = CBRS_ALIGN_TOP;
    else if (dockBarId == AFX_IDW_DOCKBAR_BOTTOM)
        side = CBRS_ALIGN_BOTTOM;
    else if (dockBarId == 0)
        side = (m_barStyle & CBRS_ALIGN_ANY & m_dwDockStyle) ? (m_barStyle & CBRS_ALIGN_ANY)
             : (m_dwDockStyle & CBRS_ALIGN_TOP)              ? CBRS_ALIGN_TOP
                                                              : (m_dwDockStyle & CBRS_ALIGN_BOTTOM);
    if (!side || !(side & m_dwDockStyle))
        return FALSE;
    // The borders go with the side: a top bar keeps its top border style, a bottom bar its own.
    if (!(m_barStyle & side)) {
        const DWORD border = (m_barStyle & CBRS_ALIGN_ANY) == CBRS_ALIGN_TOP ? CBRS_TOP : CBRS_BOTTOM;
        m_barStyle = (m_barStyle & ~(CBRS_ALIGN_ANY | border)) | (side == CBRS_ALIGN_TOP ? CBRS_TOP : CBRS_BOTTOM);
    }
    if (m_pFloatFrame) {
        SetParent(m_pDockSite);
        DropFloatFrame();
        ShowWindow(SW_SHOWNA);
    }
    RelayoutSite(m_pDockSite);
    return TRUE;
}

void CControlBar::PlaceBar(const CRect& rect)
{
    WINDOWPOS pos{m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), 0};
    SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    MoveWindow(pos.x, pos.y, pos.cx, pos.cy);
}

// ---- the frame's side -------------------------------------------------------------------------------

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId)
{
    if (!bar || !bar->GetSafeHwnd())
        return;
    // Bars dock only where the frame allows it too.
    const DWORD allowed = bar->GetDockStyle() & m_dwDockStyle;
    if (!allowed)
        return;
    if (dockBarId == 0 && !(bar->GetBarStyle() & allowed))
        dockBarId = (allowed & CBRS_ALIGN_TOP) ? AFX_IDW_DOCKBAR_TOP : AFX_IDW_DOCKBAR_BOTTOM;
    if ((dockBarId == AFX_IDW_DOCKBAR_TOP && !(allowed & CBRS_ALIGN_TOP))
        || (dockBarId == AFX_IDW_DOCKBAR_BOTTOM && !(allowed & CBRS_ALIGN_BOTTOM)))
        return;
    bar->Dock(dockBarId);
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD)
{
    if (bar && m_dwDockStyle)
        bar->Float(point);
}
