// Progress of long operations: CProgressWnd, a small captioned window with a message, a bar
// and a Cancel button that the operation keeps alive with PeekAndPump, and CShowProgress,
// which writes counts and an estimate of the time left into a record dialog's controls.
//
//  1. The caption shows "<title> [n%]" with n = (pos - lower) * 100 / (upper - lower), 0 for
//     an empty or reversed range (never a division by zero).
//  2. A text given without arguments is shown as it stands: it is never read as a format.
//  3. The window's position is kept in the application's profile, section "Settings", keys
//     "X" and "Y"; a position off the screen (or none) centres the window.
//  4. Every function that needs the window does nothing (returning the stored value) when it
//     does not exist. Windows are made and used on the user-interface thread; a worker reaches
//     them through the layer's GUI invoker (tv::RunOnGuiThread).
//  5. The estimate of CShowProgress is refreshed at most every interval items (max / 250, at
//     least 1): remaining = elapsed since the last refresh x ((max - count) / interval).
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"

#include <memory>


class CProgressWnd : public CWnd {
    DECLARE_DYNAMIC(CProgressWnd)

public:
    CProgressWnd();
    CProgressWnd(CWnd* parent, LPCTSTR title, BOOL smooth = FALSE);
    ~CProgressWnd() override;

    using CWnd::Create;
    // FALSE when the window or one of its controls cannot be made.
    BOOL Create(CWnd* parent, LPCTSTR title, BOOL smooth = FALSE);
    // Makes the window when needed (owned by the application's main window), disables that
    // window while it is up. FALSE when the window cannot be made.
    BOOL GoModal(LPCTSTR title = u"Progress", BOOL smooth = FALSE);

    void SetRange(int lower, int upper, int step = 1);
    // The bar's previous step; the stored step without a window.
    int SetStep(int step);
    // The bar's previous position; the stored position without a window.
    int SetPos(int pos);
    int OffsetPos(int delta);
    int StepIt();
    // The text as it stands (a literal, never a format).
    void SetText(LPCTSTR text);
    void SetText(const CString& text) { SetText(text.GetString()); }
    // printf-style text of the caller's own format and arguments, cut at 511 characters.
    template <typename... Args>
    void SetText(LPCTSTR format, const Args&... args)
    {
        CString text;
        text.Format(CString(format), args...);
        SetText(text.GetString());
    }
    void Clear();
    void Hide();
    void Show();
    // The cancelled flag, cleared by the call.
    BOOL Cancelled();

    void SetCentered(BOOL centre = TRUE) { m_bCenter = centre; }
    void SetButton(BOOL show = TRUE) { m_bCancelShown = show; }
    void SetProgress(BOOL show = TRUE) { m_bBarShown = show; }
    void SetPercent(BOOL show = TRUE) { m_bPercent = show; }
    void SetPersistent(BOOL persist = TRUE) { m_bPersistent = persist; }

    // Handles the waiting messages; Esc cancels when asked. A quit message is posted again.
    void PeekAndPump(BOOL cancelOnEsc = TRUE);
    void SetWindowSize(int lines, int width = 390);
    BOOL DestroyWindow() override;

    int GetPos() const { return m_nPos; }
    int GetPercent() const { return m_nPercent; }
    BOOL IsModal() const { return m_bModal; }
    CString GetText() const;

    // The percentage shown for a position of a range (0 for an empty or reversed range).
    static int Percent(int pos, int lower, int upper);

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnCancel();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

private:
    void CommonConstruct();
    void SaveCurrentSettings();
    void PlaceWindow();
    void UpdateCaption();

    CStatic m_Text;
    CProgressCtrl m_wndProgress;
    CButton m_CancelButton;
    CString m_strTitle;
    CString m_strCancelLabel;
    CFont m_font;
    int m_nNumTextLines = 4;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 1;
    int m_nPos = 0;
    int m_nPercent = 0;
    BOOL m_bPercent = TRUE;
    BOOL m_bCancelShown = TRUE;
    BOOL m_bBarShown = TRUE;
    BOOL m_bCenter = TRUE;
    BOOL m_bPersistent = TRUE;
    BOOL m_bCancelled = FALSE;
    BOOL m_bModal = FALSE;
    BOOL m_bEscCancels = FALSE;
    CWnd* m_pDisabledMain = nullptr;
};

class CShowProgress {
public:
    CShowProgress() = default;
    CShowProgress(const CShowProgress&) = default;
    CShowProgress& operator=(const CShowProgress&) = default;
    virtual ~CShowProgress();

    // Binds the dialog (its status bar is reached with WM_SETSTATUSMSG) and its bar and
    // percentage controls by id (either may be missing), starts the clock and shows the text.
    void InitProgress(CWnd* dialog, UINT progressId, UINT percentId, const CString& text, const CString& picture);
    void SetMaxLimit(int max);
    void SetMeasurementInterval(int interval) { m_nInterval = interval > 0 ? interval : 1; }
    // Shows "text [count] / [max]" and the percentage with the estimate of the time left.
    // Nothing is divided when max is not positive (the percentage is then 0).
    void SetProgress(const CString& text, int count);
    void ResetCounters();
    void ResetAll();

    // The last percentage text and estimate (hours are whole hours, not taken modulo 24).
    CString GetPercentText() const { return m_strPercent; }
    WORD m_wHours = 0;
    WORD m_wMinutes = 0;
    WORD m_wSeconds = 0;
    WORD m_wMilliseconds = 0;

protected:
    // Milliseconds of the tick clock (the system's by default).
    virtual DWORD Ticks() const;

private:
    void ResetProgress();
    void ShowStatus(const CString& text);
    void Estimate(int count);

    CWnd* m_pDialog = nullptr;
    CWnd* m_pProgress = nullptr;
    CWnd* m_pPercent = nullptr;
    CString m_strText;
    CString m_strPicture;
    CString m_strPercent;
    int m_nMax = 0;
    DWORD m_dwLastTick = 0;
    DWORD m_dwNowTick = 0;
    int m_nNextRefresh = 0;
    int m_nInterval = 1;
};

namespace tv::session {
class IProgressWindow;
}

namespace tv::controls {
// The session's start-up progress window over CProgressWnd (no Cancel button); offered as the
// session's progress-window service when the library loads.
std::unique_ptr<tv::session::IProgressWindow> MakeStartupProgressWindow();
} // namespace tv::controls
