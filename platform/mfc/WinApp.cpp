// CWinApp: application object, its loop and its profile file (see WinApp.h).
#include "platform/mfc/WinApp.h"

#include "platform/mfc/MsgBox.h"
#include "platform/mfc/TestAnswers.h"
#include "platform/mfc/WndPrivate.h"
#include "platform/rc/Resources.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

CWinApp* g_app = nullptr;
std::mutex g_profileMutex;

// The lines of an INI file, as Windows-1253 text without line ends.
QStringList readIniLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = tv::Decode(tv::CodePage::Ansi, f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeIniLines(const QString& path, const QStringList& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    f.write(tv::Encode(tv::CodePage::Ansi, text));
    return f.commit();
}

bool isSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return false;
    *name = t.mid(1, end - 1).trimmed();
    return true;
}

// Finds `entry` of `section`: the line index of the entry (-1 when absent) and the index
// after the section's last line (-1 when the section is absent).
void findEntry(const QStringList& lines, const QString& section, const QString& entry, int* entryLine, int* sectionEnd)
{
    *entryLine = -1;
    *sectionEnd = -1;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            if (inSection)
                return;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!lines[i].trimmed().isEmpty())
            *sectionEnd = i + 1;
        const int eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines[i].left(eq).trimmed().compare(entry, Qt::CaseInsensitive) == 0 && *entryLine < 0)
            *entryLine = i;
    }
}

QString fromT(LPCTSTR s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCTSTR appName)
{
    g_app = this;
    if (appName) {
        m_appName = CString(appName);
        m_pszAppName = m_appName.GetString();
    }
    m_hInstance = AfxGetInstanceHandle();
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

void CWinApp::SetCommandLine(int argc, char** argv)
{
    // The caller's text is given back as it came: no quotes are added around an argument
    // that holds a blank (a "~" line with a quoted path in its last token stays intact).
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts << QString::fromUtf8(argv[i]);
    m_cmdLine = CString(parts.join(QLatin1Char(' ')));
    m_cmdLineBuffer.assign(m_cmdLine.GetString(), m_cmdLine.GetString() + m_cmdLine.GetLength() + 1);
    m_lpCmdLine = m_cmdLineBuffer.data();
    if (argc > 0) {
        m_exeName = CString(QFileInfo(QString::fromUtf8(argv[0])).completeBaseName());
        m_pszExeName = m_exeName.GetString();
    }
}

int CWinApp::Run()
{
    tv::GuiQueue();
    auto* app = QCoreApplication::instance();
    if (!app)
        return ExitInstance();
    // Idle processing whenever the loop is about to wait, as the framework's Run does.
    LONG idleCount = 0;
    bool inIdle = false;
    QMetaObject::Connection idle;
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, app, [this, &idleCount, &inIdle] {
            if (inIdle)
                return;
            inIdle = true;
            if (!OnIdle(idleCount++))
                idleCount = 0;
            inIdle = false;
        });
    }
    // WM_QUIT on the GUI thread ends QApplication's loop.
    const int code = QCoreApplication::exec();
    QObject::disconnect(idle);
    auto q = tv::CurrentQueue();
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        m_msgCur.wParam = static_cast<WPARAM>(q->quit ? q->quitCode : code);
        q->quit = false;   // the GUI thread's queue serves whatever runs after the loop
    }
    return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count)
{
    return CWinThread::OnIdle(count);
}

namespace {
std::atomic<DWORD> g_commonControls{0};
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    constexpr DWORD known = 0x0000FFFF;
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX) || !(init->dwICC & known))
        return FALSE;
    g_commonControls.fetch_or(init->dwICC & known);
    return TRUE;
}

DWORD RegisteredCommonControls()
{
    return g_commonControls.load();
}

IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

CWinAppEx::CWinAppEx(BOOL resourceSmartUpdate) : m_bResourceSmartUpdate(resourceSmartUpdate) {}

CWinAppEx::~CWinAppEx() = default;

int CWinApp::DoMessageBox(LPCTSTR prompt, UINT type, UINT)
{
    CString caption = m_pszAppName ? CString(m_pszAppName) : CString();
    CWnd* owner = AfxGetMainWnd();
    return tv::ShowMessageBox(owner ? owner->m_hWnd : nullptr, CString(prompt), caption, type);
}

void CWinApp::SetRegistryKey(LPCTSTR key)
{
    m_registryKey = CString(key);
    m_pszRegistryKey = m_registryKey.GetString();
}

CString CWinApp::GetProfilePath() const
{
    QString name = fromT(m_pszProfileName);
    if (name.isEmpty())
        name = (m_pszAppName ? fromT(m_pszAppName) : QStringLiteral("app")) + QStringLiteral(".ini");
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(name) && !(name.size() > 1 && name[1] == QLatin1Char(':')))
        return CString(name);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!m_registryKey.IsEmpty())
        base += QLatin1Char('/') + m_registryKey.qt();
    return CString(base + QLatin1Char('/') + QFileInfo(name).fileName());
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    const QString def = fromT(defaultValue);
    if (!section || !entry)
        return CString(def);
    std::lock_guard<std::mutex> lock(g_profileMutex);
    const QStringList lines = readIniLines(GetProfilePath());
    int line = -1, end = -1;
    findEntry(lines, fromT(section), fromT(entry), &line, &end);
    if (line < 0)
        return CString(def);
    QString value = lines[line].mid(lines[line].indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return CString(value);
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    if (!section)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_profileMutex);
    const QString path = GetProfilePath();
    QStringList lines = readIniLines(path);
    const QString sec = fromT(section);
    if (!entry) {
        // A null entry deletes the whole section.
        QStringList out;
        bool skipping = false;
        for (const QString& l : lines) {
            QString name;
            if (isSection(l, &name))
                skipping = name.compare(sec, Qt::CaseInsensitive) == 0;
            if (!skipping)
                out << l;
        }
        return writeIniLines(path, out);
    }
    int line = -1, end = -1;
    findEntry(lines, sec, fromT(entry), &line, &end);
    if (!value) {
        if (line >= 0)
            lines.removeAt(line);
        return writeIniLines(path, lines);
    }
    if (line >= 0) {
        // The entry keeps the name the file gives it.
        lines[line] = lines[line].left(lines[line].indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + fromT(value);
        return writeIniLines(path, lines);
    }
    const QString text = fromT(entry) + QLatin1Char('=') + fromT(value);
    if (line >= 0) {
        lines[line] = text;
    } else if (end >= 0) {
        lines.insert(end, text);
    } else {
        lines << (QLatin1Char('[') + sec + QLatin1Char(']')) << text;
    }
    return writeIniLines(path, lines);
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    const CString text = GetProfileString(section, entry, nullptr);
    if (text.IsEmpty()) {
        // Absent (or empty) entries give the default, as Windows does.
        std::lock_guard<std::mutex> lock(g_profileMutex);
        const QStringList lines = readIniLines(GetProfilePath());
        int line = -1, end = -1;
        findEntry(lines, fromT(section), fromT(entry), &line, &end);
        if (line < 0)
            return static_cast<UINT>(defaultValue);
        return 0;
    }
    // Leading digits (with a sign) as GetPrivateProfileInt reads them; "0x" is hexadecimal.
    const QString t = text.qt().trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    long long v = 0;
    int base = 10;
    if (t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            break;
        v = (v * base + d) & 0xFFFFFFFFLL;
    }
    return static_cast<UINT>(negative ? -v : v);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    const QString text = QString::number(value);
    return WriteProfileString(section, entry, reinterpret_cast<LPCTSTR>(text.utf16()));
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    if (CWinThread* t = AfxGetThread())
        return t->GetMainWnd();
    return g_app ? g_app->m_pMainWnd : nullptr;
}

LPCTSTR AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : nullptr;
}

namespace {

// Why the window system cannot be reached, or empty: the platform named by "-platform" or
// QT_QPA_PLATFORM (X11 or Wayland when none is named) needs its display variable.
QString MissingDisplay(int argc, char** argv)
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            platform = QString::fromUtf8(argv[i + 1]);
    }
    const bool x11 = qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty() && x11 && wayland)
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
                              "(QT_QPA_PLATFORM=offscreen runs the program without a screen)");
    if (platform.startsWith(QLatin1String("xcb")) && x11)
        return QStringLiteral("no display: the platform \"%1\" needs DISPLAY, which is not set").arg(platform);
    if (platform.startsWith(QLatin1String("wayland")) && wayland)
        return QStringLiteral("no display: the platform \"%1\" needs WAYLAND_DISPLAY, which is not set").arg(platform);
    return {};
}

} // namespace

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    std::unique_ptr<QApplication> qapp;
    if (!QCoreApplication::instance()) {
        // Without a display no window, not even a box, can say why the program ends.
        if (const QString why = MissingDisplay(argc, argv); !why.isEmpty()) {
            const QString program = argc > 0 ? QFileInfo(QString::fromUtf8(argv[0])).completeBaseName() : QString();
            std::fprintf(stderr, "%s: %s\n", program.toUtf8().constData(), why.toUtf8().constData());
            return -1;
        }
        qapp = std::make_unique<QApplication>(argc, argv);
    }
    app->SetCommandLine(argc, argv);
    if (!app->m_pszAppName) {
        app->m_pszAppName = app->m_pszExeName;
    }
    tv::GuiQueue();
    if (!tv::InstallTestAnswersFromEnvironment())
        return -1;
    int code = 0;
    if (!app->InitInstance()) {
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    // What the exit left to be deleted later (the notifiers of sockets closed on the way) goes
    // while the application object still stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

HINSTANCE AfxGetInstanceHandle()
{
    return tv::rc::ProgramModule();
}

namespace {
std::mutex g_promptContextLock;
}

tv::PromptContextScope::PromptContextScope(DWORD* context, DWORD promptContext, UINT promptId)
{
    if (!context || promptId == 0)
        return;
    const std::lock_guard lock(g_promptContextLock);
    m_context = context;
    m_saved = *context;
    m_value = promptContext;
    *context = promptContext;
}

tv::PromptContextScope::~PromptContextScope()
{
    if (!m_context)
        return;
    const std::lock_guard lock(g_promptContextLock);
    if (*m_context == m_value)
        *m_context = m_saved;
}
