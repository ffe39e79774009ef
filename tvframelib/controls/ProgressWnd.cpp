// CProgressWnd and CShowProgress (see ProgressWnd.h).
#include "tvframelib/controls/ProgressWnd.h"

#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"
#include "tvframelib/controls/ControlMessages.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/core/TVMath.h"
#include "tvframelib/data/TVSession.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QProgressBar>
#include <functional>
#include <algorithm>

namespace {

// Reports the progress of long work in two separate ways. CProgressWnd is a window of its own:
// Create builds, lays out, places and shows it, GoModal also disables the main window, and the
// working code then alternates SetPos or StepIt with PeekAndPump and asks Cancelled whether to
// stop. DestroyWindow saves the position and enables the main window again. CShowProgress owns no
// window; it writes into a dialog's controls and needs InitProgress first, then SetMaxLimit, then
// SetProgress with rising counts.
constexpr UINT IDC_CANCEL = 10;
constexpr UINT IDC_TEXT = 11;
constexpr UINT IDC_PROGRESS = 12;
constexpr int kWidth = 390;
constexpr int kHeight = 130;
constexpr int kMaxText = 511;
const char16_t kSettings[] = u"Settings";
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_FRAME = 0x0400;

// Moves a progress bar of a dialog, whichever way it was made.
void SetBarPos(CWnd* bar, int pos)
{
    if (!bar)
        return;
    if (auto* progress = qobject_cast<QProgressBar*>(bar->GetWidget())) {
        // QProgressBar ignores a value outside its range, so an overshoot is clamped to still
        // reach the end.
        progress->setValue(std::clamp(pos, progress->minimum(), progress->maximum()));
        return;
    }
    bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos), 0);
}

CWnd* MainWindow()
{
    // The pointer alone does not prove that the window still exists. Callers take null as no owner
    // and nothing to disable.
    if (CTVSession::m_pTVMainWnd && ::IsWindow(CTVSession::m_pTVMainWnd->m_hWnd))
        return CTVSession::m_pTVMainWnd;
    return nullptr;
}

} // namespace

IMPLEMENT_DYNAMIC(CProgressWnd, CWnd)

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_CANCEL, OnCancel)
END_MESSAGE_MAP()

CProgressWnd::CProgressWnd()
{
    CommonConstruct();
}

CProgressWnd::CProgressWnd(CWnd* parent, LPCTSTR title, BOOL smooth)
{
    CommonConstruct();
    m_strTitle = CString(title ? title : u"Progress");
    Create(parent, title, smooth);
}

CProgressWnd::~CProgressWnd()
{
    // Called here while this class's override is still in force; from the base destructor the
    // position would not be saved nor the main window enabled again.
    DestroyWindow();
}

void CProgressWnd::CommonConstruct()
{
    m_strTitle = CString("Progress");
    m_strCancelLabel = CString(" Άκυρο ");
}

int CProgressWnd::Percent(int pos, int lower, int upper)
{
    if (upper <= lower)
        return 0;
    // The 64-bit arithmetic keeps the difference and the product by 100 from overflowing an int.
    // Position 5 in 0 to 20 gives 25; a position outside the range is not clamped, so 30 gives
    // 150.
    return static_cast<int>((static_cast<long long>(pos) - lower) * 100 / (static_cast<long long>(upper) - lower));
}

BOOL CProgressWnd::Create(CWnd* parent, LPCTSTR title, BOOL smooth)
{
    m_strTitle = CString(title ? title : u"Progress");
    constexpr UINT CS_OWNDC = 0x0020;
    constexpr UINT CS_VREDRAW = 0x0001;
    constexpr UINT CS_HREDRAW = 0x0002;
    LPCTSTR cls = AfxRegisterWndClass(CS_OWNDC | CS_HREDRAW | CS_VREDRAW, nullptr, GetSysColorBrush(COLOR_BTNFACE));
    // The font outlives the window, so a second Create reuses it.
    if (!m_font.GetSafeHandle())
        m_font.CreatePointFont(80, "MS Sans Serif");
    CWnd* owner = parent ? parent : MainWindow();
    if (!CreateEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, cls, m_strTitle.GetString(), WS_POPUP | WS_CAPTION, 0, 0, kWidth,
                  kHeight, owner ? owner->m_hWnd : nullptr, nullptr))
        return FALSE;
    // A placeholder: SetWindowSize gives the three controls their real rectangles below.
    const CRect small(0, 0, 10, 10);
    if (!m_Text.Create(u"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, small, this, IDC_TEXT))
        return FALSE;
    if (!m_wndProgress.Create(WS_CHILD | WS_VISIBLE | (smooth ? PBS_SMOOTH : 0), small, this, IDC_PROGRESS))
        return FALSE;
    if (!m_CancelButton.Create(m_strCancelLabel.GetString(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                               small, this, IDC_CANCEL))
        return FALSE;
    m_Text.SetFont(&m_font, TRUE);
    m_CancelButton.SetFont(&m_font, TRUE);
    // Applies a range and step that were set before the window existed.
    m_wndProgress.SetRange32(m_nLower, m_nUpper);
    m_wndProgress.SetStep(m_nStep);
    // The order matters: the layout needs the controls, centring needs the final size, and showing
    // comes last so that the window appears complete. SW_SHOWNA leaves the activation where it is.
    SetWindowSize(m_nNumTextLines, kWidth);
    PlaceWindow();
    ShowWindow(SW_SHOWNA);
    return TRUE;
}

void CProgressWnd::PlaceWindow()
{
    // Persistence comes before m_bCenter: with it on, the fixed corner at 20, 20 is not used. Only
    // the top left corner is tested against the primary screen, and the default of -1 fails that
    // test, which leads to centring.
    if (m_bPersistent) {
        CWinApp* app = AfxGetApp();
        const int x = app ? static_cast<int>(app->GetProfileInt(kSettings, u"X", -1)) : -1;
        const int y = app ? static_cast<int>(app->GetProfileInt(kSettings, u"Y", -1)) : -1;
        if (x >= 0 && x < GetSystemMetrics(SM_CXSCREEN) && y >= 0 && y < GetSystemMetrics(SM_CYSCREEN)) {
            SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            return;
        }
        CenterWindow();
        return;
    }
    if (m_bCenter)
        CenterWindow();
    else
        SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CProgressWnd::GoModal(LPCTSTR title, BOOL smooth)
{
    CWnd* main = MainWindow();
    // An existing window is kept as it is, and title and smooth are then ignored.
    if (!m_hWnd && !Create(main, title, smooth))
        return FALSE;
    // Only a window that was enabled is disabled and remembered, so DestroyWindow will not enable
    // one that other code had disabled.
    if (main && main != this && main->IsWindowEnabled()) {
        main->EnableWindow(FALSE);
        m_pDisabledMain = main;
    }
    EnableWindow(TRUE);
    m_bModal = TRUE;
    return TRUE;
}

void CProgressWnd::SetWindowSize(int lines, int width)
{
    // Stored even without a window, because Create lays out with this count. The width is not
    // stored.
    m_nNumTextLines = std::max(lines, 1);
    if (!m_hWnd)
        return;
    const int cxEdge = GetSystemMetrics(SM_CXEDGE);
    const int cyEdge = GetSystemMetrics(SM_CYEDGE);
    CClientDC dc(this);
    // The measurements below hold only for the font the controls use, so it is selected first.
    CFont* old = dc.SelectObject(&m_font);
    CString probe("M");
    for (int i = 1; i < m_nNumTextLines; ++i)
        probe += CString("\nM");
    CRect textRect(0, 0, width, 0);
    dc.DrawText(probe, &textRect, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
    // With the button hidden two blanks are measured instead of the label, which leaves nearly the
    // whole row to the bar.
    const CSize button = dc.GetTextExtent(m_bCancelShown ? m_strCancelLabel + CString(" ") : CString("  "));
    dc.SelectObject(old);
    textRect = CRect(10, 10, 10 + width, 10 + textRect.Height());
    const CSize buttonSize(button.cx + 4 * cxEdge, button.cy + 3 * cyEdge);
    const CRect buttonRect(textRect.right - buttonSize.cx, textRect.bottom + 10, textRect.right,
                           textRect.bottom + 10 + buttonSize.cy);
    const CRect barRect(textRect.left, buttonRect.top + cyEdge, buttonRect.left - 10, buttonRect.bottom - cyEdge);

    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    // SetWindowPos takes the outer size, so the frame and caption are measured and added to the
    // client size. The 30 in the height is three gaps of 10: above the text, between text and
    // button, and below the button.
    const int frameX = window.Width() - client.Width();
    const int frameY = window.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, textRect.Width() + 20 + frameX, textRect.Height() + buttonSize.cy + 30 + frameY,
                 SWP_NOMOVE | SWP_NOZORDER);
    m_wndProgress.MoveWindow(&barRect);
    // SetProgress and SetButton only store their flags; on an existing window they take effect
    // here, at the next layout.
    m_wndProgress.ShowWindow(m_bBarShown ? SW_SHOW : SW_HIDE);
    m_CancelButton.MoveWindow(&buttonRect);
    m_CancelButton.ShowWindow(m_bCancelShown ? SW_SHOW : SW_HIDE);
    m_Text.MoveWindow(&textRect);
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nStep = step;
    if (!m_hWnd)
        return;
    m_wndProgress.SetRange32(lower, upper);
    m_wndProgress.SetStep(step);
}

int CProgressWnd::SetStep(int step)
{
    const int previous = m_nStep;
    m_nStep = step;
    if (!m_hWnd)
        return previous;
    return m_wndProgress.SetStep(step);
}

void CProgressWnd::UpdateCaption()
{
    if (!m_bPercent) {
        SetWindowText(m_strTitle.GetString());
        return;
    }
    CString caption;
    // The title goes in as an argument, so a percent sign in it is not read as a format. Title
    // "Copy" at 25 gives "Copy [25%]".
    caption.Format(CString("%s [%d%%]"), m_strTitle, m_nPercent);
    SetWindowText(caption.GetString());
}

int CProgressWnd::SetPos(int pos)
{
    if (!m_hWnd)
        return m_nPos;
    // A hidden window comes back with the next position, also after a cancel, so the work should
    // ask Cancelled before it reports again.
    Show();
    m_nPos = pos;
    const int percent = Percent(pos, m_nLower, m_nUpper);
    // The caption is rewritten only when the whole percentage changes, not at each of many small
    // steps.
    if (percent != m_nPercent) {
        m_nPercent = percent;
        UpdateCaption();
    }
    return m_wndProgress.SetPos(pos);
}

int CProgressWnd::OffsetPos(int delta)
{
    return SetPos(m_nPos + delta);
}

int CProgressWnd::StepIt()
{
    // Steps through SetPos rather than the bar's own stepping, so that the stored position,
    // percentage and caption move with the bar.
    return SetPos(m_nPos + m_nStep);
}

// The formatting overload ends here too, so the length limit covers both.
void CProgressWnd::SetText(LPCTSTR text)
{
    if (!m_hWnd)
        return;
    CString shown(text ? text : u"");
    if (shown.GetLength() > kMaxText)
        shown = shown.Left(kMaxText);
    m_Text.SetWindowText(shown.GetString());
}

CString CProgressWnd::GetText() const
{
    CString text;
    if (m_Text.m_hWnd)
        m_Text.GetWindowText(text);
    return text;
}

void CProgressWnd::Clear()
{
    SetText(u"");
    // This also shows a hidden window again, since SetPos calls Show.
    SetPos(0);
    m_bCancelled = FALSE;
    m_nPos = 0;
    if (m_hWnd)
        UpdateWindow();
}

void CProgressWnd::Hide()
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    ShowWindow(SW_HIDE);
    ModifyStyle(WS_VISIBLE, 0);
}

void CProgressWnd::Show()
{
    if (!m_hWnd || IsWindowVisible())
        return;
    ShowWindow(SW_SHOWNA);
    ModifyStyle(0, WS_VISIBLE);
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
}

BOOL CProgressWnd::Cancelled()
{
    // Reading consumes the flag: a second call gives FALSE, so the caller must keep the result if
    // it is needed twice.
    const BOOL cancelled = m_bCancelled;
    m_bCancelled = FALSE;
    return cancelled;
}

void CProgressWnd::OnCancel()
{
    m_bCancelled = TRUE;
    Hide();
    // The close is posted, not sent, so that the window is not destroyed while its own click
    // handler is still running. WindowProc turns the message into DestroyWindow.
    if (m_bModal)
        PostMessage(WM_CLOSE);
    if (CWnd* main = MainWindow())
        main->SetForegroundWindow();
}

BOOL CProgressWnd::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

LRESULT CProgressWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wParam == VK_ESCAPE && m_bEscCancels) {
        OnCancel();
        return 0;
    }
    if (message == WM_CLOSE && m_bModal) {
        DestroyWindow();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CProgressWnd::PreTranslateMessage(MSG* msg)
{
    // Catches Esc before the message is dispatched; WindowProc has the same test for a WM_CHAR
    // that reaches the window directly. Both act only while PeekAndPump has m_bEscCancels set.
    if (msg && msg->message == WM_CHAR && msg->wParam == VK_ESCAPE && m_bEscCancels) {
        OnCancel();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

namespace {

// While a modal progress window pumps: a left-button release inside its Cancel button's window
// rectangle cancels, whichever window the release was meant for.
class CancelClickWatcher : public QObject {
public:
    explicit CancelClickWatcher(std::function<bool(const QPoint&)> onRelease) : m_onRelease(std::move(onRelease)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Returning true swallows the release, so the click that cancelled is not handled a second
        // time by its target.
        return mouse->button() == Qt::LeftButton && m_onRelease(mouse->globalPosition().toPoint());
    }

private:
    std::function<bool(const QPoint&)> m_onRelease;
};

} // namespace

void CProgressWnd::PeekAndPump(BOOL cancelOnEsc)
{
    // Takes the focus so that Esc is delivered to this window.
    if (m_bModal && m_hWnd && GetFocus() != this)
        SetFocus();
    m_bEscCancels = cancelOnEsc;
    CancelClickWatcher watcher([this](const QPoint& global) {
        // m_bCancelled stops a second release in the same pump from cancelling again.
        if (m_bCancelled || !m_bModal || !m_bCancelShown || !m_CancelButton.GetSafeHwnd())
            return false;
        CRect button;
        m_CancelButton.GetWindowRect(&button);
        if (!button.PtInRect(CPoint(global.x(), global.y())))
            return false;
        OnCancel();
        return true;
    });
    // Decided once, because m_bModal can turn FALSE while messages are pumped; the filter must be
    // removed whenever it was installed, as the watcher lives on this stack frame.
    const bool watch = m_bModal && QCoreApplication::instance();
    if (watch)
        QCoreApplication::instance()->installEventFilter(&watcher);
    int exitCode = 0;
    // Nothing is pumped while a cancel is waiting to be read; Cancelled or Clear resets the flag
    // and lets messages flow again.
    const BOOL running = m_bCancelled ? TRUE : ::PumpWaitingMessages(&exitCode);
    if (watch)
        QCoreApplication::instance()->removeEventFilter(&watcher);
    m_bEscCancels = FALSE;
    // The pump has taken the quit message from the queue; without posting it again the
    // application's outer loop would not end.
    if (!running)
        PostQuitMessage(exitCode);
}

void CProgressWnd::SaveCurrentSettings()
{
    CWinApp* app = AfxGetApp();
    if (!m_bPersistent || !m_hWnd || !app)
        return;
    CRect rect;
    GetWindowRect(&rect);
    app->WriteProfileInt(kSettings, u"X", rect.left);
    app->WriteProfileInt(kSettings, u"Y", rect.top);
}

BOOL CProgressWnd::DestroyWindow()
{
    if (!m_hWnd)
        return TRUE;
    // Must come first, since the rectangle can be read only while the window exists.
    SaveCurrentSettings();
    if (m_bModal) {
        m_bModal = FALSE;
        // Enabled before this window goes away, so that Windows can activate the main window
        // instead of one of another application.
        if (m_pDisabledMain && ::IsWindow(m_pDisabledMain->m_hWnd))
            m_pDisabledMain->EnableWindow(TRUE);
        m_pDisabledMain = nullptr;
    }
    return CWnd::DestroyWindow();
}

// ---- CShowProgress ------------------------------------------------------------------------------

CShowProgress::~CShowProgress()
{
    m_pProgress = nullptr;
    m_pPercent = nullptr;
}

DWORD CShowProgress::Ticks() const
{
    return GetTickCount();
}

void CShowProgress::ShowStatus(const CString& text)
{
    if (!m_pDialog || !::IsWindow(m_pDialog->m_hWnd))
        return;
    // SendMessage returns only after the message is handled, so the address of a local string
    // stays valid for the receiver.
    CString status = text;
    m_pDialog->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&status));
}

void CShowProgress::ResetProgress()
{
    m_strPercent = CString("0 %");
    SetBarPos(m_pProgress, 0);
    if (m_pPercent)
        m_pPercent->SetWindowText(m_strPercent.GetString());
}

void CShowProgress::InitProgress(CWnd* dialog, UINT progressId, UINT percentId, const CString& text,
                                 const CString& picture)
{
    m_pDialog = dialog;
    m_pProgress = dialog ? dialog->GetDlgItem(static_cast<int>(progressId)) : nullptr;
    m_pPercent = dialog ? dialog->GetDlgItem(static_cast<int>(percentId)) : nullptr;
    m_strText = text;
    m_strPicture = picture;
    // This sets the maximum to 0, so SetMaxLimit has to be called after InitProgress, and again
    // after any later reset.
    ResetCounters();
    ShowStatus(m_strText);
}

void CShowProgress::SetMaxLimit(int max)
{
    m_nMax = max;
    // Gives about 250 refreshes over the run: a maximum of 10000 gives 40, while 100 gives 0 and
    // is raised to 1. An interval from an earlier SetMeasurementInterval is overwritten.
    m_nInterval = std::max(max / 250, 1);
    m_nNextRefresh = m_nInterval;
}

void CShowProgress::ResetCounters()
{
    m_nMax = 0;
    m_nNextRefresh = 0;
    m_wHours = m_wMinutes = m_wSeconds = m_wMilliseconds = 0;
    m_dwLastTick = m_dwNowTick = Ticks();
    ResetProgress();
}

void CShowProgress::ResetAll()
{
    m_strText.Empty();
    ResetCounters();
    ShowStatus(m_strText);
}

void CShowProgress::Estimate(int count)
{
    // The test is for equality, so the counts passed in must land on each multiple of the interval
    // for the estimate to be refreshed.
    if (count == m_nNextRefresh) {
        m_dwNowTick = Ticks();
        // Unsigned subtraction stays right when the tick counter wraps round to 0.
        const DWORD elapsed = m_dwNowTick - m_dwLastTick;
        if (elapsed != 0) {
            // With a maximum of 1000 and interval 4, count 400 leaves 600 / 4 = 150 intervals; if
            // the last one took 200 ms, 30000 ms remain.
            const double remaining =
                CTVMath::Round(static_cast<double>(elapsed) * static_cast<double>((m_nMax - count) / m_nInterval), 0, 0);
            const auto ms = static_cast<unsigned long long>(std::max(remaining, 0.0));
            m_dwLastTick = m_dwNowTick;
            // For example 3725500 ms splits into 1 hour, 2 minutes, 5 seconds and 500
            // milliseconds.
            m_wHours = static_cast<WORD>(ms / 3600000);
            m_wMinutes = static_cast<WORD>(ms / 60000 % 60);
            m_wSeconds = static_cast<WORD>(ms / 1000 % 60);
            m_wMilliseconds = static_cast<WORD>(ms % 1000);
        }
        m_nNextRefresh += m_nInterval;
        return;
    }
    // Before the first interval is complete there is no measurement, so the time shown is zero.
    if (count <= m_nInterval)
        m_wHours = m_wMinutes = m_wSeconds = m_wMilliseconds = 0;
}

void CShowProgress::SetProgress(const CString& text, int count)
{
    ShowStatus(text + CString(" [") + CStringEx::Transform(count, m_strPicture, 1, 1) + CString("] / [") +
               CStringEx::Transform(m_nMax, m_strPicture, 1, 1) + CString("]  "));
    int percent = 0;
    if (count >= 1 && m_nMax > 0) {
        // Dividing as double keeps the fraction that integer division would lose; the cast then
        // rounds down, so 1 of 3 gives 33 and 999 of 1000 gives 99.
        percent = static_cast<int>(static_cast<double>(count) / m_nMax * 100.0);
        // Has to run before the text is formatted, which reads the time fields it sets.
        Estimate(count);
        m_strPercent.Format(CString("%02d %%,  Εκτιμώμενος χρόνος: %02d:%02d:%02d"), percent, m_wHours, m_wMinutes,
                            m_wSeconds);
    } else {
        m_strPercent = CString("0 %");
    }
    SetBarPos(m_pProgress, percent);
    if (m_pPercent)
        m_pPercent->SetWindowText(m_strPercent.GetString());
}
