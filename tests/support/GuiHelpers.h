// Test helpers for windows and dialogs: render to PNG, answer message boxes and popup menus,
// run modal dialogs with scripted input, load resource scripts. Nothing here ever waits for a
// real user: every modal thing is answered by a script.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinThread.h"

#include <QtCore/QString>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class CWnd;

namespace tv::test {

// Renders the window (with its children) into a PNG file; false when it cannot be written.
bool RenderToPng(CWnd* wnd, const QString& path);

// Answers every message box while it lives: each box is recorded (text, caption, style,
// thread) and answered with the next queued answer, or with its default button when the
// queue is empty. Boxes opened on worker threads are answered on the GUI thread.
class MessageBoxAnswers {
public:
    MessageBoxAnswers();
    explicit MessageBoxAnswers(std::vector<int> answers);
    ~MessageBoxAnswers();
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

    void Queue(int answer);
    // A copy of the boxes shown so far.
    std::vector<MessageBoxRequest> Shown() const;
    size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::vector<MessageBoxRequest> m_shown;
};

// Runs `script` with each modal dialog once it is up (scripted keys, EndDialog, checks) while
// it lives. A script that does not end the dialog leaves it to end by itself; after the
// script a dialog still running is ended with IDCANCEL, so a test never hangs.
class ModalScript {
public:
    explicit ModalScript(std::function<void(CDialog*)> script);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    int Runs() const { return m_runs; }

private:
    std::function<void(CDialog*)> m_script;
    int m_runs = 0;
};

// Parses a resource script and registers it as a program module (once per file); false with
// the parser's message in `error` when the script does not parse.
bool LoadResourceScript(const QString& path, QString* error = nullptr);

// Handles the calling thread's messages and Qt events for `ms` milliseconds.
void PumpFor(int ms);

// Lets a thread created suspended run and returns a handle of the test's own to it, valid
// after an auto-deleting thread object is gone; the caller closes it. Null for a null thread.
HANDLE ResumeKeepingHandle(CWinThread* suspended);

} // namespace tv::test
