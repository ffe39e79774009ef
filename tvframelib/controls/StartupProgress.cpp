// The session's start-up progress window: a CProgressWnd without a Cancel button, offered to
// the session as its progress-window service when the library is loaded (an application or a
// test that sets its own service replaces it).
#include "tvframelib/controls/ProgressWnd.h"
#include "tvframelib/data/SessionServices.h"
#include "tvframelib/data/TVSession.h"

namespace {

class StartupProgressWindow : public tv::session::IProgressWindow {
public:
    BOOL Create(const CString& title) override
    {
        m_window.SetButton(FALSE);
        return m_window.Create(CTVSession::m_pTVMainWnd, title.GetString());
    }
    void SetRange(int lower, int upper, int step) override { m_window.SetRange(lower, upper, step); }
    void SetText(const CString& text) override { m_window.SetText(text); }
    int StepIt() override { return m_window.StepIt(); }
    void PeekAndPump(BOOL cancelOnEsc) override { m_window.PeekAndPump(cancelOnEsc); }
    void SetFocus() override
    {
        if (m_window.m_hWnd)
            m_window.SetFocus();
    }
    void Hide() override { m_window.Hide(); }
    BOOL DestroyWindow() override { return m_window.DestroyWindow(); }

private:
    CProgressWnd m_window;
};

const bool g_offered = [] {
    auto& services = tv::session::Services();
    if (!services.progressWindow)
        services.progressWindow = [] { return std::make_unique<StartupProgressWindow>(); };
    return true;
}();

} // namespace

namespace tv::controls {
// The progress window the session's start-up shows (the service offered at load time).
std::unique_ptr<tv::session::IProgressWindow> MakeStartupProgressWindow()
{
    return std::make_unique<StartupProgressWindow>();
}
} // namespace tv::controls
