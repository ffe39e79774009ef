// A window that plays the owner dialog of data-entry controls in tests: it records every
// message of the data-entry protocol it gets, in order, and answers as the test says.
#pragma once

#include "tvframelib/controls/ControlMessages.h"

#include "platform/mfc/Wnd.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tv::test {

class RecordingOwner : public CWnd {
public:
    // Creates a top-level window of the given size; the test adds its controls to it.
    explicit RecordingOwner(int width = 400, int height = 200);
    ~RecordingOwner() override;

    // The record of each message: "lost(1)", "islost(0)", "modified", "status(text)",
    // "idle(5)", "changed", "enter(text)", "xkill", "close", "command(id,code)", "msgstr(5)".
    std::vector<std::string> log;
    // Answers by message number (WM_CTRLLOSTFOCUS answers 1 unless set).
    std::map<UINT, LRESULT> answers;
    // Records the edit's EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE and EN_UPDATE notices too.
    bool recordEditNotices = false;
    // Called with the XEN_KILLFOCUS record before the answer.
    std::function<void(NMXEDIT*)> onKillFocusRecord;
    // Called with every protocol message before it is answered.
    std::function<void(UINT)> onMessage;
    // Called with the string of WM_CTRLENTER.
    std::function<void(CString*)> onCtrlEnter;

    void Clear() { log.clear(); }
    // The log entries that start with `prefix`.
    std::vector<std::string> Only(const std::string& prefix) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A child pane between an owner and its controls (controls with m_bOwnerIsParent 0).
class RecordingPane : public RecordingOwner {
public:
    RecordingPane(CWnd* parent, const RECT& rect, UINT id);
};

} // namespace tv::test
