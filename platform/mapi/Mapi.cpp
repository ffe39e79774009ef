// Simple MAPI over xdg-email and sendmail, with the layer's mail prompts.
#include "platform/mapi/Mapi.h"

#include "platform/rc/Resources.h"
#include "platform/win32/Path.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <atomic>
#include <mutex>

namespace tv::mapi {
namespace {

struct State {
    std::mutex mutex;
    MailHandler handler;
    bool available = true;
    QString composer;
    QString sendmail;
    int timeoutMs = 60000;
    int loads = 0;
};

State& state()
{
    static State s;
    return s;
}

// The one library handle: any non-null value that no real module uses.
HINSTANCE const kMailLibrary = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x4D415049));

void RegisterPrompts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto module = std::make_shared<tv::rc::Module>();
        module->name = QStringLiteral("TVPlatformMail");
        module->kind = static_cast<int>(tv::rc::ModuleKind::Library);
        module->strings[AFX_IDP_FAILED_MAPI_LOAD] =
            QStringLiteral("Δεν είναι δυνατή η φόρτωση της υποστήριξης του συστήματος ταχυδρομείου.");
        module->strings[AFX_IDP_INVALID_MAPI_DLL] =
            QStringLiteral("Η βιβλιοθήκη του συστήματος ταχυδρομείου δεν είναι έγκυρη.");
        module->strings[AFX_IDP_FAILED_MAPI_SEND] =
            QStringLiteral("Το σύστημα ταχυδρομείου δεν μπόρεσε να στείλει το μήνυμα.");
        tv::rc::RegisterModule(module);
    });
}

QString Text(LPCTSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

bool HasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// The addresses one recipient record names (invariant 3 of the header); false when one of
// them is refused.
bool ResolveRecipient(const MapiRecipDesc& r, std::vector<MailRecipient>& out)
{
    QString text = Text(r.lpszAddress).trimmed();
    if (text.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive))
        text = text.mid(5).trimmed();
    if (text.isEmpty())
        text = Text(r.lpszName);
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    bool any = false;
    for (QString part : parts) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        if (HasLineBreak(part) || part.startsWith(QLatin1Char('-')))
            return false;
        out.push_back(MailRecipient{r.ulRecipClass, CString(part)});
        any = true;
    }
    return any;
}

ULONG BuildRequest(const MapiMessage& m, FLAGS flags, ULONG_PTR uiParam, MailRequest& request)
{
    request.flags = flags;
    request.uiParam = uiParam;
    request.subject = CString(Text(m.lpszSubject));
    request.body = CString(Text(m.lpszNoteText));
    for (ULONG i = 0; i < m.nRecipCount && m.lpRecips; ++i) {
        const MapiRecipDesc& r = m.lpRecips[i];
        if (r.ulRecipClass != MAPI_TO && r.ulRecipClass != MAPI_CC && r.ulRecipClass != MAPI_BCC)
            return MAPI_E_BAD_RECIPTYPE;
        if (!ResolveRecipient(r, request.recipients))
            return MAPI_E_UNKNOWN_RECIPIENT;
    }
    for (ULONG i = 0; i < m.nFileCount && m.lpFiles; ++i) {
        const MapiFileDesc& f = m.lpFiles[i];
        MailAttachment a;
        a.path = CString(Text(f.lpszPathName));
        const QString native = tv::NativePath(a.path.qt());
        if (native.isEmpty() || !QFileInfo(native).isFile())
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        a.nativePath = CString(native);
        const QString shown = Text(f.lpszFileName);
        a.name = CString(shown.isEmpty() ? QFileInfo(native).fileName() : shown);
        a.position = f.nPosition;
        request.attachments.push_back(a);
    }
    return SUCCESS_SUCCESS;
}

QString FindProgram(const QString& configured, const char* envName, const QString& fallback,
                    const QStringList& extraDirs)
{
    QString name = configured;
    if (name.isEmpty())
        name = QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(envName));
    if (name.isEmpty())
        name = fallback;
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty() && !extraDirs.isEmpty())
        found = QStandardPaths::findExecutable(name, extraDirs);
    return found;
}

// Runs a program with an argument list, feeding `input`; SUCCESS_SUCCESS when it ended
// normally with exit code 0.
ULONG RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(timeoutMs))
        return MAPI_E_FAILURE;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return MAPI_E_FAILURE;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? SUCCESS_SUCCESS
                                                                                   : MAPI_E_FAILURE;
}

ULONG SendThroughPrograms(const MailRequest& request)
{
    State& s = state();
    QString composer, sendmail;
    int timeoutMs = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        composer = s.composer;
        sendmail = s.sendmail;
        timeoutMs = s.timeoutMs;
    }
    if (request.flags & MAPI_DIALOG) {
        const QString program = FindProgram(composer, "TV_MAPI_COMPOSER", QStringLiteral("xdg-email"), {});
        if (program.isEmpty())
            return MAPI_E_FAILURE;
        return RunProgram(program, ComposerArguments(request), QByteArray(), timeoutMs);
    }
    if (request.recipients.empty())
        return MAPI_E_INVALID_RECIPS;
    const QString program = FindProgram(sendmail, "TV_MAPI_SENDMAIL", QStringLiteral("sendmail"),
                                        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
    if (program.isEmpty())
        return MAPI_E_NOT_SUPPORTED;
    const QByteArray boundary = "=_tv_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray mime;
    for (const MailAttachment& a : request.attachments) {
        QFile f(a.nativePath.qt());
        if (!f.open(QIODevice::ReadOnly))
            return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    }
    mime = MimeMessage(request, boundary);
    return RunProgram(program, {QStringLiteral("-t"), QStringLiteral("-oi")}, mime, timeoutMs);
}

} // namespace

HINSTANCE LoadMailLibrary(LPCTSTR name)
{
    RegisterPrompts();
    const QString file = QFileInfo(Text(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (file.compare(QLatin1String("MAPI32.DLL"), Qt::CaseInsensitive) != 0)
        return nullptr;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.available)
        return nullptr;
    ++s.loads;
    return kMailLibrary;
}

void* GetMailProcAddress(HINSTANCE library, const char* name)
{
    if (library != kMailLibrary || !name)
        return nullptr;
    if (qstrcmp(name, "MAPISendMail") == 0)
        return reinterpret_cast<void*>(&MAPISendMail);
    return nullptr;
}

BOOL FreeMailLibrary(HINSTANCE library)
{
    if (library != kMailLibrary)
        return FALSE;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.loads > 0)
        --s.loads;
    return TRUE;
}

int MailLibraryLoadCount()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.loads;
}

void SetMailHandler(MailHandler handler)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.handler = std::move(handler);
}

void SetMailAvailable(bool available)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.available = available;
}

void SetMailPrograms(const QString& composer, const QString& sendmail)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.composer = composer;
    s.sendmail = sendmail;
}

void SetMailProgramTimeout(int ms)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.timeoutMs = ms > 0 ? ms : 60000;
}

QStringList ComposerArguments(const MailRequest& request)
{
    QStringList args{QStringLiteral("--utf8")};
    for (const MailRecipient& r : request.recipients) {
        if (r.recipClass == MAPI_CC)
            args << QStringLiteral("--cc") << r.address.qt();
        else if (r.recipClass == MAPI_BCC)
            args << QStringLiteral("--bcc") << r.address.qt();
    }
    if (!request.subject.IsEmpty())
        args << QStringLiteral("--subject") << request.subject.qt();
    if (!request.body.IsEmpty())
        args << QStringLiteral("--body") << request.body.qt();
    for (const MailAttachment& a : request.attachments)
        args << QStringLiteral("--attach") << a.nativePath.qt();
    for (const MailRecipient& r : request.recipients) {
        if (r.recipClass == MAPI_TO)
            args << r.address.qt();
    }
    return args;
}

} // namespace tv::mapi

ULONG MAPISendMail(LHANDLE, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG)
{
    using namespace tv::mapi;
    if (!message)
        return MAPI_E_INVALID_MESSAGE;
    MailRequest request;
    const ULONG built = BuildRequest(*message, flags, uiParam, request);
    if (built != SUCCESS_SUCCESS)
        return built;
    MailHandler handler;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        handler = s.handler;
    }
    if (handler)
        return handler(request);
    return SendThroughPrograms(request);
}
