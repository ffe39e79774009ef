// Test helpers for windows and dialogs (see GuiHelpers.h).
#include "tests/support/GuiHelpers.h"

#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "platform/rc/Resources.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace tv::test {

bool RenderToPng(CWnd* wnd, const QString& path)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return false;
    w->ensurePolished();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QPixmap pixmap = w->grab();
    return !pixmap.isNull() && pixmap.save(path, "PNG");
}

MessageBoxAnswers::MessageBoxAnswers() : MessageBoxAnswers(std::vector<int>{}) {}

MessageBoxAnswers::MessageBoxAnswers(std::vector<int> answers) : m_answers(answers.begin(), answers.end())
{
    SetMessageBoxResponder([this](const MessageBoxRequest& req) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back(req);
        if (m_answers.empty())
            return MessageBoxDefault(req.type);
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

MessageBoxAnswers::~MessageBoxAnswers()
{
    SetMessageBoxResponder({});
}

void MessageBoxAnswers::Queue(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<MessageBoxRequest> MessageBoxAnswers::Shown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

size_t MessageBoxAnswers::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown.size();
}

ModalScript::ModalScript(std::function<void(CDialog*)> script) : m_script(std::move(script))
{
    SetModalHook([this](CDialog* dialog) {
        ++m_runs;
        m_script(dialog);
        if (dialog->m_hWnd && dialog->ContinueModal())
            dialog->EndDialog(IDCANCEL);
    });
}

ModalScript::~ModalScript()
{
    SetModalHook({});
}

bool LoadResourceScript(const QString& path, QString* error)
{
    static std::mutex mutex;
    static QStringList loaded;
    std::lock_guard<std::mutex> lock(mutex);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (loaded.contains(absolute))
        return true;
    QString problem;
    auto module = rc::ParseScript(path, {}, &problem);
    if (!module) {
        if (error)
            *error = problem;
        return false;
    }
    module->name = QFileInfo(path).completeBaseName();
    rc::RegisterModule(module);
    loaded << absolute;
    return true;
}

void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        WaitWithMessageLoop([] { return false; }, 5);
}

HANDLE ResumeKeepingHandle(CWinThread* suspended)
{
    if (!suspended)
        return nullptr;
    HANDLE kept = nullptr;
    ::DuplicateHandle(GetCurrentProcess(), suspended->m_hThread, GetCurrentProcess(), &kept, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    suspended->ResumeThread();
    return kept;
}

} // namespace tv::test
