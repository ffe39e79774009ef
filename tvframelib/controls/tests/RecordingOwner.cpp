/*
 * Turns the messages a test window receives into short text entries, kept in order of arrival, and
 * chooses each reply. WindowProc runs the onMessage hook first, then logs the message and returns
 * a fixed 0, the test's entry in `answers` or a fallback; what it does not consume goes on to
 * CWnd. The pane variant shares all this but lives in a child window, so it tells the base
 * constructor to create none.
 */
#include "tvframelib/controls/tests/RecordingOwner.h"

#include "platform/mfc/String.h"

namespace tv::test {

RecordingOwner::RecordingOwner(int width, int height)
{
    answers[WM_CTRLLOSTFOCUS] = 1;
    // A width of 0 leaves the object without a window, so that RecordingPane can create its own
    // child window afterwards.
    if (width > 0)
        CreateEx(0, u"", u"owner", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr);
}

RecordingOwner::~RecordingOwner()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

std::vector<std::string> RecordingOwner::Only(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& e : log) {
        // Searching backwards from position 0 can match at the start alone, so "lost" does not
        // pick up "islost(0)".
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e);
    }
    return out;
}

LRESULT RecordingOwner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto answer = [&](LRESULT fallback) {
        auto it = answers.find(message);
        return it == answers.end() ? fallback : it->second;
    };
    // WM_NOTIFY and ordinary window traffic lie below WM_APP and so do not reach the hook.
    if (onMessage && (message >= WM_APP || message == WM_CLOSE || message == WM_COMMAND))
        onMessage(message);
    switch (message) {
    case WM_CTRLLOSTFOCUS:
        log.push_back("lost(" + std::to_string(lParam) + ")");
        return answer(1);
    case WM_CTRLFOCUSISLOST:
        log.push_back("islost(" + std::to_string(lParam) + ")");
        return 0;
    case WM_SETMODIFIED:
        log.push_back("modified");
        return 0;
    case WM_SETSTATUSMSG:
        log.push_back("status(" + reinterpret_cast<CString*>(lParam)->toStdString() + ")");
        return 0;
    case WM_SETIDLEMESSAGE:
        log.push_back("idle(" + std::to_string(wParam) + ")");
        return answer(0);
    case WM_CTRLCHANGED:
        log.push_back("changed");
        return 0;
    case WM_CTRLENTER: {
        auto* text = reinterpret_cast<CString*>(lParam);
        log.push_back("enter(" + text->toStdString() + ")");
        if (onCtrlEnter)
            onCtrlEnter(text);
        return answer(0);
    }
    case WM_SETMESSAGESTRING:
        log.push_back("msgstr(" + std::to_string(wParam) + ")");
        return 0;
    case WM_CLOSE:
        log.push_back("close");
        return 0;
    case WM_COMMAND:
        // Menu commands have a zero lParam and are logged in any case. With the flag set,
        // EN_CHANGE (0x0300) from control 31 logs "command(31,768)".
        if (!recordEditNotices && HIWORD(wParam) >= EN_SETFOCUS && HIWORD(wParam) <= EN_UPDATE && lParam)
            return CWnd::WindowProc(message, wParam, lParam);
        log.push_back("command(" + std::to_string(LOWORD(wParam)) + "," + std::to_string(HIWORD(wParam)) + ")");
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && nm->code == XEN_KILLFOCUS) {
            log.push_back("xkill");
            if (onKillFocusRecord)
                onKillFocusRecord(reinterpret_cast<NMXEDIT*>(lParam));
            return 0;
        }
        if (nm)
            log.push_back("notify(" + std::to_string(static_cast<int>(nm->code)) + ")");
        return CWnd::WindowProc(message, wParam, lParam);
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

RecordingPane::RecordingPane(CWnd* parent, const RECT& rect, UINT id) : RecordingOwner(0, 0)
{
    Create(u"", nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

} // namespace tv::test
