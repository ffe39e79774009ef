// Message boxes (see MsgBox.h).
#include "platform/mfc/MsgBox.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Hooks.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndPrivate.h"

#include <QtGui/QGuiApplication>

#include <algorithm>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <memory>
#include <mutex>

namespace tv {
namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;

QString& buttonText(int id)
{
    static QString texts[12] = {
        QString(),
        QStringLiteral("OK"),
        QString::fromUtf8("Άκυρο"),
        QString::fromUtf8("&Διακοπή"),
        QString::fromUtf8("&Επανάληψη"),
        QString::fromUtf8("&Παράβλεψη"),
        QString::fromUtf8("&Ναι"),
        QString::fromUtf8("&Όχι"),
        QString::fromUtf8("&Κλείσιμο"),
        QString::fromUtf8("Βοήθεια"),
        QString::fromUtf8("&Δοκιμάστε ξανά"),
        QString::fromUtf8("&Συνέχεια"),
    };
    static QString none;
    if (id < 1 || id > 11) {
        none.clear();
        return none;
    }
    return texts[id];
}

int showReal(const MessageBoxRequest& req)
{
    QWidget* parent = nullptr;
    if (CWnd* owner = CWnd::FromHandle(req.owner))
        parent = owner->GetWidget();
    QMessageBox box(parent);
    box.setWindowTitle(req.caption);
    box.setText(req.text);
    switch (req.type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    if (req.icon)
        box.setIconPixmap(IconFromHandle(req.icon).pixmap(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    const int def = MessageBoxDefault(req.type);
    QAbstractButton* escape = nullptr;
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const auto& [id, text] : req.buttons) {
        QPushButton* b = box.addButton(text.qt(), QMessageBox::ActionRole);
        buttons.emplace_back(b, id);
        if (id == def)
            box.setDefaultButton(b);
        if (id == IDCANCEL || (req.buttons.size() == 1 && id == IDOK))
            escape = b;
    }
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    for (auto& [b, id] : buttons) {
        if (box.clickedButton() == b)
            return id;
    }
    return escape ? IDCANCEL : def;
}

// Whether windows can be made at all: a program without a QApplication (a console tool on a
// QCoreApplication, or one with no application object) has no screen to put one on.
bool HasScreen()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Why nobody can see a box, or null when it can be shown: no screen, or the offscreen platform
// (tests), where no user is there to answer it.
const char* WhyUnseen()
{
    if (!HasScreen())
        return "in a program without a screen";
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return "without a responder";
    return nullptr;
}

const char* ButtonName(int id)
{
    static const char* const names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Close", "Help", "Try Again", "Continue"};
    return id >= 1 && id <= 11 ? names[id] : "a button of its own";
}

// The box nobody sees answers in its place; its text and the answer go to stderr. Offscreen
// (tests) that is its default button. In a program without a screen it is the cautious answer
// (MessageBoxCautiousAnswer): a default chosen for a person in front of the box would delete,
// replace or start again on nobody's word.
int AnswerUnseen(const MessageBoxRequest& req, const char* why)
{
    const bool cautious = !HasScreen();
    const int answer = cautious ? MessageBoxCautiousAnswer(req)
                                : req.defaultButton ? req.defaultButton : MessageBoxDefault(req.type);
    if (cautious)
        std::fprintf(stderr, "message box %s answered %s, its cautious answer: %s\n", why, ButtonName(answer),
                     req.text.toUtf8().constData());
    else
        std::fprintf(stderr, "message box %s answered with its default: %s\n", why, req.text.toUtf8().constData());
    std::fflush(stderr);
    return answer;
}

MessageBoxResponder installedResponder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_responder;
}

// Whether the last box of the calling thread was answered by nobody (LastMessageBoxUnanswered).
thread_local bool t_lastUnanswered = false;

// The answer to `req`; *unanswered tells whether nobody gave it (a program without a screen).
int answer(const MessageBoxRequest& req, bool* unanswered)
{
    *unanswered = false;
    if (const MessageBoxResponder responder = installedResponder()) {
        const int chosen = responder(req);
        if (chosen != kNotAnswered)
            return chosen;
    }
    if (const char* why = WhyUnseen()) {
        *unanswered = !HasScreen();
        return AnswerUnseen(req, why);
    }
    return showReal(req);
}

// The box as a window of the asking thread, made only while its hooks look at it.
class HookedBoxWindow {
    static constexpr int kIconId = 20;

public:
    explicit HookedBoxWindow(const MessageBoxRequest& req)
    {
        m_box = makeWindow(nullptr, 0, QStringLiteral("#32770"), req.caption, WS_POPUP | WS_CAPTION);
        makeWindow(m_box, 0xFFFF, QStringLiteral("Static"), req.text, WS_CHILD | WS_VISIBLE);
        makeWindow(m_box, kIconId, QStringLiteral("Static"), QString(), WS_CHILD | WS_VISIBLE | SS_ICON);
        for (const auto& [id, text] : req.buttons)
            makeWindow(m_box, id, QStringLiteral("Button"), text.qt(), WS_CHILD | WS_VISIBLE);
    }
    ~HookedBoxWindow() { ::DestroyWindow(m_box); }
    HookedBoxWindow(const HookedBoxWindow&) = delete;
    HookedBoxWindow& operator=(const HookedBoxWindow&) = delete;

    // Runs the thread's CBT hooks as Windows does for a new box: creation, then activation.
    void RunHooks(const MessageBoxRequest& req)
    {
        CREATESTRUCT cs{};
        cs.hwndParent = req.owner;
        cs.style = static_cast<LONG>(WS_POPUP | WS_CAPTION);
        cs.lpszClass = u"#32770";
        const CString caption = req.caption;
        cs.lpszName = caption.GetString();
        CBT_CREATEWND create;
        create.lpcs = &cs;
        CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(m_box), reinterpret_cast<LPARAM>(&create));
        if (!IsWindow(m_box))
            return;
        CBTACTIVATESTRUCT activate;
        activate.hWndActive = req.owner;
        CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(m_box), reinterpret_cast<LPARAM>(&activate));
    }

    // Copies the caption and button texts the hooks left into the request.
    void ReadBack(MessageBoxRequest& req) const
    {
        if (!IsWindow(m_box))
            return;
        req.caption = textOf(m_box);
        if (HWND icon = ::GetDlgItem(m_box, kIconId))
            req.icon = reinterpret_cast<HICON>(::SendMessage(icon, STM_GETICON, 0, 0));
        for (auto& [id, text] : req.buttons) {
            if (HWND button = ::GetDlgItem(m_box, id))
                text = textOf(button);
        }
    }

private:
    static HWND makeWindow(HWND parent, int id, const QString& className, const QString& text, DWORD style)
    {
        auto data = NewWindowData();
        auto* wnd = new CWnd;
        data->wnd = wnd;
        data->ownsWnd = true;
        data->className = className;
        data->text = text;
        data->style = style;
        data->id = id;
        data->parent = parent;
        wnd->m_hWnd = data->handle;
        if (auto parentData = FindWindowData(parent))
            parentData->children.push_back(data->handle);
        return data->handle;
    }

    static CString textOf(HWND hwnd)
    {
        auto data = FindWindowData(hwnd);
        return data ? CString(data->text) : CString();
    }

    HWND m_box = nullptr;
};

} // namespace

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_responder = std::move(responder);
}

std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int MessageBoxCautiousAnswer(const MessageBoxRequest& req)
{
    std::vector<int> ids;
    for (const auto& button : req.buttons)
        ids.push_back(button.first);
    if (ids.empty())
        ids = MessageBoxButtons(req.type);
    for (const int id : {IDCANCEL, IDNO, IDABORT, IDOK})
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            return id;
    return req.defaultButton ? req.defaultButton : ids.front();
}

int MessageBoxDefault(UINT type)
{
    const std::vector<int> ids = MessageBoxButtons(type);
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < ids.size() ? ids[index] : ids.front();
}

CString MessageBoxButtonText(int id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return CString(buttonText(id));
}

void SetMessageBoxButtonText(int id, const CString& text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (id >= 1 && id <= 11)
        buttonText(id) = text.qt();
}

int ShowMessageBox(HWND owner, const CString& text, const CString& caption, UINT type)
{
    MessageBoxRequest req;
    req.text = text;
    req.caption = caption;
    req.type = type;
    req.owner = owner;
    req.threadId = GetCurrentThreadId();
    for (int id : MessageBoxButtons(type))
        req.buttons.emplace_back(id, MessageBoxButtonText(id));
    std::unique_ptr<HookedBoxWindow> window;
    if (HasHooks(WH_CBT)) {
        window = std::make_unique<HookedBoxWindow>(req);
        window->RunHooks(req);
        window->ReadBack(req);
    }
    bool unanswered = false;
    const int chosen = static_cast<int>(RunOnGuiThread([&req, &unanswered] { return static_cast<LRESULT>(answer(req, &unanswered)); }));
    t_lastUnanswered = unanswered;
    return chosen;
}

bool LastMessageBoxUnanswered() { return t_lastUnanswered; }

bool AskMessageBoxResponder(const MessageBoxRequest& req, int& answer)
{
    const MessageBoxResponder responder = installedResponder();
    const int chosen =
        responder ? static_cast<int>(RunOnGuiThread([&] { return static_cast<LRESULT>(responder(req)); })) : kNotAnswered;
    t_lastUnanswered = false;
    if (chosen != kNotAnswered) {
        answer = chosen;
        return true;
    }
    // Offscreen the caller's own window still runs (a modal hook may drive it); without a
    // QApplication no window can be made at all.
    if (HasScreen())
        return false;
    answer = AnswerUnseen(req, WhyUnseen());
    t_lastUnanswered = true;
    return true;
}

} // namespace tv

int AfxMessageBox(LPCTSTR text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text ? text : u"", type, helpId);
    return tv::ShowMessageBox(nullptr, CString(text), CString(), type);
}

int AfxMessageBox(const CString& text, UINT type, UINT helpId)
{
    return AfxMessageBox(text.GetString(), type, helpId);
}

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    return AfxMessageBox(CString(text), type, helpId);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(promptId);
    return AfxMessageBox(text.GetString(), type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    const CString cap = caption ? CString(caption) : CString("Σφάλμα");
    return tv::ShowMessageBox(owner, CString(text), cap, type);
}

BOOL MessageBeep(UINT)
{
    // Only a program with a screen has a sound for it.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QApplication::beep();
    return TRUE;
}
