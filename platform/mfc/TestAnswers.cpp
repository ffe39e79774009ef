// TV_TEST_ANSWERS: the layer's modal hook, box responder and menu responder fed from a list.
#include "platform/mfc/TestAnswers.h"

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModalWait.h"
#include "platform/mfc/MsgBox.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace tv {
namespace {

// Feeds scripted answers to modal dialogs, message boxes and popup menus. InstallTestAnswers
// parses the list into g_answers and registers OnModal, OnBox and OnMenu; each of them asks TakeIf
// for the entry at the front and leaves the queue alone when it does not fit. One entry out of
// turn therefore holds back those behind it. g_lock guards every access to the queue.
struct Answer {
    bool dialog = false;
    int templateId = 0;
    int controlId = 0;  // dialog: the control; box: the button
    QString text;
};

std::mutex g_lock;
std::deque<Answer> g_answers;

// Accepts decimal numbers from 0 up, with blanks around them; -1 and 12a fail.
bool ParseId(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok && *value >= 0;
}

bool Parse(const QString& list, std::deque<Answer>* out, QString* error)
{
    for (const QString& raw : list.split(u',', Qt::SkipEmptyParts)) {
        // The split skips only truly empty parts: a part made of blanks trims to nothing and is
        // refused below.
        const QString entry = raw.trimmed();
        const QStringList parts = entry.split(u':');
        Answer a;
        a.text = entry;
        bool ok = false;
        // For example, dialog:102:1 gives templateId 102 and controlId 1, while msgbox:6 gives
        // controlId 6 and leaves dialog false.
        if (parts.size() == 3 && parts.at(0) == u"dialog") {
            a.dialog = true;
            ok = ParseId(parts.at(1), &a.templateId) && ParseId(parts.at(2), &a.controlId);
        } else if (parts.size() == 2 && parts.at(0) == u"msgbox") {
            ok = ParseId(parts.at(1), &a.controlId);
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("TV_TEST_ANSWERS: \"%1\" is neither dialog:<template id>:<control id> nor "
                                        "msgbox:<button id>").arg(entry);
            return false;
        }
        out->push_back(a);
    }
    return true;
}

// Takes the next answer when `fits` accepts it.
template <typename Fits>
bool TakeIf(Fits fits, Answer* taken)
{
    // The test and the removal share one lock, so two threads cannot take the same answer. `fits`
    // runs under it and must not call anything that locks g_lock again.
    std::lock_guard lock(g_lock);
    if (g_answers.empty() || !fits(g_answers.front()))
        return false;
    *taken = g_answers.front();
    g_answers.pop_front();
    return true;
}

bool MenuHolds(CMenu* menu, UINT command)
{
    const int count = menu ? menu->GetMenuItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (menu->GetMenuItemID(i) == command)
            return true;
        if (CMenu* sub = menu->GetSubMenu(i); sub && MenuHolds(sub, command))
            return true;
    }
    return false;
}

void OnModal(CDialog* dialog)
{
    Answer a;
    if (!TakeIf([dialog](const Answer& n) { return n.dialog && static_cast<UINT>(n.templateId) == dialog->m_nTemplateId; },
                &a)) {
        ReportWaitingDialog(dialog);
        return;
    }
    CWnd* control = dialog->GetDlgItem(a.controlId);
    if (control && !control->IsWindowEnabled())
        std::fprintf(stderr, "TV_TEST_ANSWERS: %s presses a disabled control\n", a.text.toUtf8().constData());
    // Posted, not sent, so the hook does not wait for the command to be handled. A missing or
    // disabled control does not stop it.
    dialog->PostMessage(WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(static_cast<unsigned>(a.controlId), BN_CLICKED))),
                        reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
}

int OnBox(const MessageBoxRequest&)
{
    Answer a;
    return TakeIf([](const Answer& n) { return !n.dialog; }, &a) ? a.controlId : kNotAnswered;
}

UINT OnMenu(CMenu* menu)
{
    Answer a;
    // Only the command is matched, at any submenu depth; templateId is not compared.
    return TakeIf([menu](const Answer& n) { return n.dialog && MenuHolds(menu, static_cast<UINT>(n.controlId)); }, &a)
               ? static_cast<UINT>(a.controlId)
               : kMenuNotAnswered;
}

} // namespace

bool InstallTestAnswers(const QString& answers, QString* error)
{
    // Parsed into a local queue first, so a malformed list leaves the earlier answers and hooks in
    // place.
    std::deque<Answer> parsed;
    if (!Parse(answers, &parsed, error))
        return false;
    {
        std::lock_guard lock(g_lock);
        g_answers = std::move(parsed);
    }
    SetModalHook(&OnModal);
    SetMessageBoxResponder(&OnBox);
    SetPopupMenuResponder(&OnMenu);
    return true;
}

void RemoveTestAnswers()
{
    SetModalHook({});
    SetMessageBoxResponder({});
    SetPopupMenuResponder({});
    std::lock_guard lock(g_lock);
    g_answers.clear();
}

bool InstallTestAnswersFromEnvironment()
{
    // A variable set to an empty text still installs the hooks, with no answers.
    if (!qEnvironmentVariableIsSet("TV_TEST_ANSWERS"))
        return true;
    QString error;
    if (InstallTestAnswers(qEnvironmentVariable("TV_TEST_ANSWERS"), &error))
        return true;
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return false;
}

QStringList PendingTestAnswers()
{
    std::lock_guard lock(g_lock);
    QStringList pending;
    for (const Answer& a : g_answers)
        pending << a.text;
    return pending;
}

} // namespace tv
