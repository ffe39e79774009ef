// Message boxes (see MsgBox.h).
#include "platform/mfc/MsgBox.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>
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
    const std::vector<int> ids = MessageBoxButtons(req.type);
    const int def = MessageBoxDefault(req.type);
    QAbstractButton* escape = nullptr;
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int id : ids) {
        QPushButton* b = box.addButton(MessageBoxButtonText(id).qt(), QMessageBox::ActionRole);
        buttons.emplace_back(b, id);
        if (id == def)
            box.setDefaultButton(b);
        if (id == IDCANCEL || (ids.size() == 1 && id == IDOK))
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

int answer(const MessageBoxRequest& req)
{
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        responder = g_responder;
    }
    if (responder)
        return responder(req);
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !QCoreApplication::instance()) {
        std::fprintf(stderr, "message box without a responder answered with its default: %s\n",
                     req.text.toUtf8().constData());
        return MessageBoxDefault(req.type);
    }
    return showReal(req);
}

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
    return static_cast<int>(RunOnGuiThread([&req] { return static_cast<LRESULT>(answer(req)); }));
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
    QApplication::beep();
    return TRUE;
}
