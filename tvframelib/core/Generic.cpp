/*
 * Provides the desktop services of a Windows-style program through Qt and freedesktop conventions:
 * starting programs and documents, file and folder dialogs, menu shortcuts, waiting with live
 * events and listing files. Starts go through ShellOpen to Launch, while shortcuts are desktop
 * entry files whose folder comes from SpecialFolderOf and whose quoting is undone again when a
 * target is read back. Three process-wide hooks can take the place of the process start and the
 * two dialogs. They are plain shared objects without a lock, so they should be set before other
 * threads use these services.
 */
#include "tvframelib/core/Generic.h"

#include "platform/win32/Path.h"
#include "platform/win32/Sync.h"
#include "platform/win32/System.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

#include <cstring>
#include <sys/stat.h>

namespace tv::generic {

namespace {
// Created on first use, so a setter can run during static initialisation of another source file.
// The reference lets SetLauncher and Launch share one object; the other two hooks work alike.
Launcher& LauncherHook()
{
    static Launcher hook;
    return hook;
}
FolderChooser& FolderHook()
{
    static FolderChooser hook;
    return hook;
}
FileChooser& FileHook()
{
    static FileChooser hook;
    return hook;
}
} // namespace

// An empty launcher brings back the real process start, since Launch tests the hook before calling
// it. The choosers below behave the same way.
void SetLauncher(Launcher launcher) { LauncherHook() = std::move(launcher); }
void SetFolderChooser(FolderChooser chooser) { FolderHook() = std::move(chooser); }
void SetFileChooser(FileChooser chooser) { FileHook() = std::move(chooser); }

QStringList QtNameFilters(const CString& mfcFilter)
{
    const QStringList parts = mfcFilter.qt().split(QLatin1Char('|'));
    QStringList filters;
    // The MFC filter is a row of text and pattern pairs. 'Logs|*.txt;*.log|All|*.*||' gives 'Logs
    // (*.txt *.log)' and 'All (*.*)', and the empty pair made by the closing bars ends the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (text.isEmpty() && patterns.isEmpty())
            break;
        // A text that already has a parenthesis is taken to show its own patterns and is passed on
        // unchanged.
        filters << (text.contains(QLatin1Char('(')) ? text : text + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

} // namespace tv::generic

namespace {

using tv::corefs::NativePath;

bool Launch(const QString& program, const QStringList& args)
{
    if (tv::generic::LauncherHook())
        return tv::generic::LauncherHook()(program, args);
    // The program runs on its own: the result tells whether it started, not how it ended.
    return QProcess::startDetached(program, args);
}

// The shell's open verb: an executable file runs with its parameters; a document, folder or URL
// goes to the desktop's opener. False when there is nothing to start or it did not start.
bool ShellOpen(const CString& file, const CString& params)
{
    const QString text = file.qt();
    if (text.isEmpty())
        return false;
    // A scheme of one letter is a drive such as 'C:', not a URL. An existing file wins over the
    // URL reading when its name happens to contain a colon.
    if (QUrl(text).scheme().size() > 1 && !QFileInfo::exists(NativePath(file)))
        return Launch(QStringLiteral("xdg-open"), {text});
    QString native = NativePath(file);
    // A bare name is looked up in the program search path, as the shell would do; a name with a
    // separator is not. The lookup gives an empty text when nothing is found, which the next test
    // catches.
    if (!QFileInfo::exists(native) && !text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('/')))
        native = QStandardPaths::findExecutable(text);
    const QFileInfo fi(native);
    if (native.isEmpty() || !fi.exists())
        return false;
    // The parameters are split with quotes respected and reach executables alone; for documents
    // and folders they are dropped.
    if (fi.isFile() && fi.isExecutable())
        return Launch(fi.absoluteFilePath(), QProcess::splitCommand(params.qt()));
    return Launch(QStringLiteral("xdg-open"), {fi.absoluteFilePath()});
}

QString SpecialFolder(int csidl)
{
    // The low byte holds the folder number; flags such as CSIDL_FLAG_CREATE lie above it and must
    // be masked off. An unlisted number gives an empty text, which callers treat as failure.
    switch (csidl & 0xFF) {
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU: return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case CSIDL_FONTS: return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    case CSIDL_STARTUP: return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    default: return QString();
    }
}

HRESULT ShGetFolderPath(HWND, int csidl, HANDLE, DWORD, LPSTR path)
{
    const QString folder = SpecialFolder(csidl);
    const QByteArray bytes = folder.toUtf8();
    // The length must stay below MAX_PATH to leave room for the terminating zero, as the caller's
    // buffer is expected to hold MAX_PATH bytes.
    if (folder.isEmpty() || bytes.size() >= MAX_PATH || !path)
        return E_FAIL;
    if ((csidl & CSIDL_FLAG_CREATE) && !QDir().mkpath(folder))
        return E_FAIL;
    // The extra byte copies the zero that QByteArray keeps behind its data.
    std::memcpy(path, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return S_OK;
}

QString SpecialFolderOf(UINT folderId)
{
    char buffer[MAX_PATH] = {};
    const PFN_SHGetFolderPathA get = CGeneric::GetFuncPtr_SHGetFolderPathA();
    // Goes through the same function pointer that callers of the class get, so both see the same
    // folders. The bytes are UTF-8 in both directions.
    if (!get || FAILED(get(nullptr, static_cast<int>(folderId), nullptr, 0, buffer)))
        return QString();
    return QString::fromUtf8(buffer);
}

QString ShortcutFile(const QString& special, LPCTSTR group, LPCTSTR name)
{
    // CreateMenuShortcut and RemoveMenuShortcut both build the path here; a change in one place
    // alone would leave shortcuts that cannot be removed.
    return special + QLatin1Char('/') + CString(group).qt() + QLatin1Char('/') + CString(name).qt() +
           QStringLiteral(".desktop");
}

// A value of a desktop entry: backslash, line feed, tab and carriage return escaped.
QString EscapeValue(const QString& value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString UnescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        // An unknown escape yields the character itself, which is also how a doubled backslash
        // becomes a single one.
        default: out += next;
        }
    }
    return out;
}

// One argument of an Exec key, quoted where the desktop entry rules ask for it.
QString QuoteExecArgument(const QString& arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = arg;
    // A percent sign starts a field code in an Exec key, so a literal one is doubled.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument needs quotes, or it would vanish from the command line.
    bool quote = text.isEmpty();
    for (QChar c : text)
        quote = quote || reserved.contains(c);
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // These four characters keep a special meaning inside double quotes and need a backslash.
        // EscapeValue later doubles that backslash again, as the value has its own layer of
        // escaping.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// The program of an Exec value (after the value's own unescaping).
QString FirstExecArgument(const QString& exec)
{
    QString arg;
    qsizetype i = 0;
    // A quoted program may contain spaces: for '"/opt/my app" -x' the result is /opt/my app.
    // Without quotes the program ends at the first space.
    if (exec.startsWith(QLatin1Char('"'))) {
        for (i = 1; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
                ++i;
            arg += exec[i];
        }
    } else {
        arg = exec.section(QLatin1Char(' '), 0, 0);
    }
    return arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

BOOL CGeneric::RunMDACTyp(CString folder, CString params)
{
    CString program("mdac_typ.exe");
    if (!folder.IsEmpty()) {
        // A separator is added unless the folder already ends in one. With an empty folder the
        // bare name remains, and ShellOpen searches the program path for it.
        const TCHAR last = folder[folder.GetLength() - 1];
        program = folder + (last == u'\\' || last == u'/' ? CString() : CString("\\")) + program;
    }
    return ShellOpen(program, params) ? TRUE : FALSE;
}

CString CGeneric::GetMyComputerName()
{
    TCHAR buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // The size includes the terminating zero, matching the buffer. A failed call gives an empty
    // text.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerName(buffer, &size) ? CString(buffer) : CString();
}

CString CGeneric::GetTmpPath()
{
    // TMP comes before TEMP, and the first one that is set decides. If its value has 1024
    // characters or more, the result is empty and the other is not tried.
    for (const char* variable : {"TMP", "TEMP"}) {
        if (!qEnvironmentVariableIsSet(variable))
            continue;
        const QString value = qEnvironmentVariable(variable);
        return value.size() < 1024 ? CString(value) : CString();
    }
    return CString();
}

void CGeneric::GetAppDir(CString& result)
{
    // The trailing backslash is part of the result, so callers can append a file name directly.
    result = tv::ProgramFolder() + QLatin1Char('\\');
}

CString CGeneric::BrowseForFolder(HWND, LPCTSTR title, UINT flags)
{
    const QString caption = title ? CString(title).qt() : QString();
    // The flags reach the hook alone; Qt's own dialog gets just the caption. A cancelled dialog
    // gives an empty text.
    if (tv::generic::FolderHook())
        return tv::generic::FolderHook()(caption, flags);
    return QFileDialog::getExistingDirectory(nullptr, caption);
}

PFN_SHGetFolderPathA CGeneric::GetFuncPtr_SHGetFolderPathA() { return &ShGetFolderPath; }

long CGeneric::CreateMenuShortcut(LPCTSTR target, LPCTSTR workingFolder, LPCTSTR name, LPCTSTR group,
                                  UINT folderId)
{
    const QString special = SpecialFolderOf(folderId);
    // The working folder is the one text that may be null; it is simply left out of the entry.
    if (special.isEmpty() || !target || !name || !group)
        return E_FAIL;
    const QString file = ShortcutFile(special, group, name);
    // The group is a subfolder of the menu folder and must exist before the file can be written.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return E_FAIL;
    const QString program = NativePath(CString(target));
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    entry += QStringLiteral("Name=") + EscapeValue(CString(name).qt()) + QLatin1Char('\n');
    entry += QStringLiteral("Comment=") + EscapeValue(CString(name).qt()) + QLatin1Char('\n');
    // Two layers are applied: quoting for the command line first, then escaping for the file.
    // GetShortcutTarget removes them in the opposite order.
    entry += QStringLiteral("Exec=") + EscapeValue(QuoteExecArgument(program)) + QLatin1Char('\n');
    if (workingFolder && *workingFolder)
        entry += QStringLiteral("Path=") + EscapeValue(NativePath(CString(workingFolder))) + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\n");
    if (!tv::corefs::WriteFileAtomic(file, entry.toUtf8()))
        return E_FAIL;
    ::chmod(QFile::encodeName(file).constData(), 0755);
    return S_OK;
}

void CGeneric::RemoveMenuShortcut(LPCTSTR name, LPCTSTR group)
{
    // Looks in the programs folder alone, so a shortcut created under another folder, such as the
    // desktop, is not found. The group folder stays in place even when it becomes empty.
    const QString special = SpecialFolderOf(CSIDL_PROGRAMS);
    if (special.isEmpty() || !name || !group)
        return;
    QFile::remove(ShortcutFile(special, group, name));
}

CString CGeneric::GetShortcutTarget(LPCTSTR shortcutFile)
{
    if (!shortcutFile)
        return CString();
    QFile file(NativePath(CString(shortcutFile)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return CString();
    bool inEntry = false;
    bool application = false;
    QString exec;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups of a desktop entry can have an Exec key of their own, so keys count
            // just within the main group.
            inEntry = line.trimmed() == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The split is at the first equals sign, so the value may contain more of them.
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type"))
            application = value == QLatin1String("Application");
        else if (key == QLatin1String("Exec") && exec.isEmpty())
            exec = UnescapeValue(value);
    }
    // Decided after the whole file is read, because Type may stand below Exec. Links and folders
    // give an empty text.
    if (!application || exec.isEmpty())
        return CString();
    return CString(FirstExecArgument(exec));
}

BOOL CGeneric::MakeSureDirectoryPathExists(LPCTSTR path)
{
    if (!path || !*path)
        return FALSE;
    const CString text(path);
    // Creates each parent in turn, cutting the path before every separator. Starting at 1 skips a
    // leading slash, which would leave an empty name. The results are ignored because parents that
    // already exist make mkdir fail.
    for (int i = 1; i < text.GetLength(); ++i) {
        if (text[i] == u'\\' || text[i] == u'/')
            ::mkdir(QFile::encodeName(NativePath(text.Left(i))).constData(), 0777);
    }
    return ::mkdir(QFile::encodeName(NativePath(text)).constData(), 0777) == 0 ? TRUE : FALSE;
}

CString CGeneric::GenFileOpen(BOOL open, CString defaultExt, CString fileName, CString filter)
{
    const QStringList filters = tv::generic::QtNameFilters(filter);
    QString chosen;
    if (tv::generic::FileHook()) {
        // The hook receives the name filters already converted to Qt's form, but the file name as
        // the caller gave it, not turned into a native path.
        chosen = tv::generic::FileHook()(open != FALSE, defaultExt.qt(), fileName.qt(), filters);
    } else {
        QFileDialog dialog;
        dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultExt.qt());
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (!fileName.IsEmpty())
            dialog.selectFile(NativePath(fileName));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return CString();
    CString path(chosen);
    // The dot is searched in the file name alone, so a dot in a folder name is not taken for an
    // extension.
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const CString ext(dot < 0 ? QString() : name.mid(dot + 1));
    // Case is ignored, so 'A.DOC' is kept when the default is 'doc'.
    if (ext.CompareNoCase(defaultExt) == 0 || defaultExt.IsEmpty())
        return path;
    if (dot < 0)
        return path + "." + defaultExt;
    // The old extension is cut off and its dot kept: 'notes.txt' with the default 'doc' becomes
    // 'notes.doc'. The default must therefore come without a dot of its own.
    return path.Left(path.GetLength() - ext.GetLength()) + defaultExt;
}

BOOL CGeneric::IsShellExec(CString windowTitle)
{
    // Without a QApplication there are no widgets to ask, as in a console program.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Titles must match exactly, and the windows searched are those of this process; hidden ones
    // count too.
    for (const QWidget* w : windows) {
        if (w->windowTitle() == windowTitle.qt())
            return TRUE;
    }
    return FALSE;
}

BOOL CGeneric::ExecProgram(CString file, CString params, int)
{
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // Override cursors form a stack in Qt, so this call needs exactly one restore below, whether
    // or not the start succeeded.
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool started = ShellOpen(file, params);
    if (gui)
        QApplication::restoreOverrideCursor();
    return started ? TRUE : FALSE;
}

BOOL CGeneric::WaitWithMessageLoop(HANDLE handle, int milliseconds)
{
    // The slice between two looks at the thread's events while the handle is waited for.
    constexpr qint64 kSliceMs = 10;
    QElapsedTimer sinceInput;
    sinceInput.start();
    for (;;) {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        // The time limit counts from the last handled event, not from the call. With a limit of
        // 500 ms, an event after 400 ms allows another 500, so steady input can hold the wait
        // open.
        if (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents))
            sinceInput.restart();
        // A negative limit waits without end, in slices so that events are still handled.
        const qint64 left = milliseconds < 0 ? kSliceMs : milliseconds - sinceInput.elapsed();
        // A limit of 25 ms with no events is waited for in about 10, 10 and 5 ms. The clamp also
        // keeps a limit already passed from turning into a huge unsigned wait.
        const DWORD result = WaitForSingleObject(handle, static_cast<DWORD>(std::clamp<qint64>(left, 0, kSliceMs)));
        if (result != WAIT_TIMEOUT)
            return TRUE; // signalled, abandoned, or the wait failed
        // Tested after the wait, so the handle is looked at at least once, even with a limit of 0.
        if (milliseconds >= 0 && sinceInput.elapsed() >= milliseconds)
            return FALSE;
    }
}

// Event handlers run inside this call, so the caller's own code can be entered again before it
// returns.
void CGeneric::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void CGeneric::AutoSizeColumns(CListCtrl* list)
{
    constexpr int kMinimumWidth = 10;
    if (!list)
        return;
    // Each column is resized three times below, and with drawing off the steps in between are not
    // shown. Every way out after this point must turn it on again.
    list->SetRedraw(FALSE);
    const int columns = list->GetColumnCount();
    for (int column = 0; column < columns; ++column) {
        // The list can measure only by resizing, so each width is set and read back: first for the
        // contents, then for the header. The larger one is applied, but at least 10.
        list->SetColumnWidth(column, LVSCW_AUTOSIZE);
        const int contents = list->GetColumnWidth(column);
        list->SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        const int withHeader = list->GetColumnWidth(column);
        list->SetColumnWidth(column, std::max({contents, withHeader, kMinimumWidth}));
    }
    list->SetRedraw(TRUE);
}

void CGeneric::GetDirList(CStringList& list, CString folder, CString base)
{
    if (folder.GetLength() >= MAX_PATH)
        return;
    // Paths written with slashes alone keep slashes; any backslash, or no separator at all,
    // selects the backslash form.
    const bool nativeForm = folder.Find(u'/') >= 0 && folder.Find(u'\\') < 0;
    const CString separator(nativeForm ? "/" : "\\");
    // Subfolders are neither listed nor entered, and a folder that does not exist adds nothing.
    const QFileInfoList entries = QDir(NativePath(folder))
                                      .entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        CString path = folder + separator + CString(entry.fileName());
        // The length of base is cut off without comparing the text, so base must be the beginning
        // of folder. With folder 'C:\data' and base 'C:\', the file a.txt is listed as
        // 'DATA\A.TXT'.
        path = path.Mid(base.GetLength());
        list.AddTail(path.MakeUpper());
    }
}
