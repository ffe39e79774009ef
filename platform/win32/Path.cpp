// The path layer: Windows paths to native ones, drive and port tables, the program and
// temporary folders, case folding and wildcards.
#include "platform/win32/Path.h"

#include "platform/win32/Error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <array>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace {

struct PathConfig {
    std::mutex lock;
    QString dataRoot;
    std::array<QString, 26> driveRoots;
    std::map<QString, QString> portTargets;
    QString programFile;
    QString tempFolder;
};

PathConfig& Config()
{
    static PathConfig config;
    return config;
}

QString Setting(QString PathConfig::*member)
{
    PathConfig& config = Config();
    std::lock_guard guard(config.lock);
    return config.*member;
}

void Set(QString PathConfig::*member, const QString& value)
{
    PathConfig& config = Config();
    std::lock_guard guard(config.lock);
    config.*member = value;
}

bool Exists(const QString& native)
{
    struct stat st;
    return ::stat(QFile::encodeName(native).constData(), &st) == 0;
}

bool IsDirectory(const QString& native)
{
    struct stat st;
    return ::stat(QFile::encodeName(native).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int DriveIndex(QChar letter)
{
    const char16_t c = QChar(letter).toUpper().unicode();
    if (c < u'A' || c > u'Z')
        return -1;
    return c - u'A';
}

QString DefaultDataRoot()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/tvsuite");
}

QString CleanNative(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    QString clean = QDir::cleanPath(folder);
    return clean;
}

// The root of a drive and whether it is the default one. `dataRoot` is the data root when the
// caller already has it (a scan over all drives), else empty.
QString RootOf(int index, bool* isDefault, const QString& dataRoot = QString())
{
    *isDefault = false;
    {
        PathConfig& config = Config();
        std::lock_guard guard(config.lock);
        if (!config.driveRoots[index].isEmpty())
            return config.driveRoots[index];
    }
    const QChar letter(u'A' + index);
    char variable[] = "TV_DRIVE_?";
    variable[9] = static_cast<char>('A' + index);
    if (qEnvironmentVariableIsSet(variable)) {
        const QString env = qEnvironmentVariable(variable);
        if (!env.isEmpty())
            return CleanNative(env);
    }
    if (letter == u'Z')
        return QStringLiteral("/");
    *isDefault = true;
    return (dataRoot.isEmpty() ? tv::DataRoot() : dataRoot) + QStringLiteral("/drives/") + letter.toLower();
}

// Whether `native` lies inside the drive root `root`.
bool InsideRoot(const QString& native, const QString& root)
{
    if (root == u"/")
        return true;
    return native.startsWith(root) && (native.size() == root.size() || native[root.size()] == u'/');
}

// The drive whose root holds `native` (the longest such root), or -1. A default root counts
// only once its folder exists; that is checked only for a root that would win.
int DriveOf(const QString& native, QString* rootOut)
{
    const QString dataRoot = tv::DataRoot();
    int bestIndex = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < 26; ++i) {
        bool isDefault = false;
        const QString root = RootOf(i, &isDefault, dataRoot);
        if (root.size() <= bestLength || !InsideRoot(native, root))
            continue;
        if (isDefault && !IsDirectory(root))
            continue;
        bestIndex = i;
        bestLength = root.size();
        *rootOut = root;
    }
    return bestIndex;
}

QString EnsuredRoot(int index)
{
    bool isDefault = false;
    const QString root = RootOf(index, &isDefault);
    // The system drive always exists; another default drive exists once its folder does.
    if (isDefault && index == 2 && !IsDirectory(root))
        QDir().mkpath(root);
    return root;
}

bool IsForbiddenChar(QChar c)
{
    return c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' ||
           c == u'*' || c == u':';
}

// Drops trailing dots and blanks of a component, as Windows does ("name. " is "name").
QString TrimComponent(const QString& component)
{
    if (component == u"." || component == u"..")
        return component;
    qsizetype end = component.size();
    while (end > 0 && (component[end - 1] == u'.' || component[end - 1] == u' '))
        --end;
    if (end == 0)
        return component.size() >= 3 ? QStringLiteral(".") : component;
    return component.left(end);
}

// The spelling on disk of `name` inside `folder`: the exact name when it exists, else the
// first (in sorted order) entry whose folded name equals it, else `name` unchanged.
QString FindEntryNoCase(const QString& folder, const QString& name, bool* found)
{
    *found = true;
    const QString exact = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    if (Exists(exact))
        return name;
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QString folded = tv::FoldCase(name);
    for (const QString& entry : entries) {
        if (tv::FoldCase(entry) == folded)
            return entry;
    }
    *found = false;
    return name;
}

QString Join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Walks `components` from `root` (a native folder), resolving ".", ".." and case.
QString Walk(const QString& root, const QStringList& components)
{
    QStringList done;
    bool missing = false;
    for (const QString& raw : components) {
        const QString component = TrimComponent(raw);
        if (component.isEmpty() || component == u".")
            continue;
        if (component == u"..") {
            if (!done.isEmpty())
                done.removeLast();
            missing = false;
            // Earlier components were found; re-check on the next name.
            continue;
        }
        if (missing) {
            done.append(component);
            continue;
        }
        bool found = false;
        const QString folder = done.isEmpty() ? root : Join(root, done.join(u'/'));
        done.append(FindEntryNoCase(folder, component, &found));
        missing = !found;
    }
    if (done.isEmpty())
        return root;
    return Join(root, done.join(u'/'));
}

bool HasForbidden(const QStringList& components)
{
    for (const QString& c : components) {
        for (QChar ch : c) {
            if (IsForbiddenChar(ch))
                return true;
        }
    }
    return false;
}

QString CanonicalPortName(QString name)
{
    if (name.endsWith(u':'))
        name.chop(1);
    name = name.toUpper();
    if (name == u"PRN")
        return QStringLiteral("LPT1");
    if (name == u"AUX")
        return QStringLiteral("COM1");
    if (name == u"CON" || name == u"NUL")
        return name;
    if (name.size() == 4 && (name.startsWith(u"COM") || name.startsWith(u"LPT")) && name[3] >= u'1' &&
        name[3] <= u'9')
        return name;
    return {};
}

tv::ResolvedPath Refused(DWORD error)
{
    tv::ResolvedPath r;
    r.error = error;
    return r;
}

QString CurrentNative() { return QDir::currentPath(); }

// The drive letter index of the current folder's Windows form, or 2 (C) when it has none.
int CurrentDriveIndex()
{
    // The current folder is an absolute native path as the system gives it, so its drive is
    // found from the drive roots without walking it.
    QString root;
    const int index = DriveOf(QDir::cleanPath(CurrentNative()), &root);
    return index < 0 ? 2 : index;
}

} // namespace

namespace tv {

QString FoldCase(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        c = c.toUpper();
    return folded;
}

bool SameNameNoCase(const QString& a, const QString& b) { return FoldCase(a) == FoldCase(b); }

QString DataRoot()
{
    const QString root = Setting(&PathConfig::dataRoot);
    return root.isEmpty() ? DefaultDataRoot() : root;
}

void SetDataRoot(const QString& nativeFolder) { Set(&PathConfig::dataRoot, CleanNative(nativeFolder)); }

void SetDriveRoot(QChar letter, const QString& nativeFolder)
{
    const int index = DriveIndex(letter);
    if (index < 0)
        return;
    PathConfig& config = Config();
    std::lock_guard guard(config.lock);
    config.driveRoots[index] = CleanNative(nativeFolder);
}

QString DriveRoot(QChar letter)
{
    const int index = DriveIndex(letter);
    if (index < 0)
        return {};
    bool isDefault = false;
    return RootOf(index, &isDefault);
}

QString PortName(const QString& path)
{
    QString name = path;
    if (name.startsWith(QStringLiteral("\\\\.\\")) || name.startsWith(QStringLiteral("//./")))
        name = name.mid(4);
    return CanonicalPortName(name);
}

bool IsSafeFileName(const QString& name)
{
    constexpr int kMaxBytes = 200;
    if (name.isEmpty() || name.toUtf8().size() > kMaxBytes)
        return false;
    const auto allowed = [](QChar c) { return c.isLetterOrNumber() || c == u' ' || c == u'.' || c == u'-' || c == u'_'; };
    for (const QChar c : name)
        if (!allowed(c))
            return false;
    const QChar first = name.front();
    const QChar last = name.back();
    if (!(first.isLetterOrNumber() || first == u'_') || last == u' ' || last == u'.')
        return false;
    return CanonicalPortName(name.section(u'.', 0, 0).trimmed()).isEmpty();
}

namespace {
QString PortVariable(const QString& name)
{
    return qEnvironmentVariable(("TV_PORT_" + name).toLatin1().constData());
}
} // namespace

bool IsPortMapped(const QString& port)
{
    const QString name = CanonicalPortName(port);
    if (name.isEmpty())
        return false;
    {
        PathConfig& config = Config();
        std::lock_guard guard(config.lock);
        if (config.portTargets.count(name))
            return true;
    }
    return !PortVariable(name).isEmpty();
}

void SetPortTarget(const QString& port, const QString& nativeTarget)
{
    const QString name = CanonicalPortName(port);
    if (name.isEmpty())
        return;
    PathConfig& config = Config();
    std::lock_guard guard(config.lock);
    if (nativeTarget.isEmpty())
        config.portTargets.erase(name);
    else
        config.portTargets[name] = nativeTarget;
}

QString PortTarget(const QString& port)
{
    const QString name = CanonicalPortName(port);
    if (name.isEmpty())
        return {};
    {
        PathConfig& config = Config();
        std::lock_guard guard(config.lock);
        const auto it = config.portTargets.find(name);
        if (it != config.portTargets.end())
            return it->second;
    }
    const QString env = PortVariable(name);
    if (!env.isEmpty())
        return env;
    if (name == u"NUL")
        return QStringLiteral("/dev/null");
    // A serial port is a device or nothing: what is written to one that no setting maps must
    // not land quietly in a file, which the serial layer would then take for a device.
    if (name.startsWith(u"COM"))
        return {};
    const QString folder = DataRoot() + QStringLiteral("/ports");
    if (!IsDirectory(folder))
        QDir().mkpath(folder);
    return folder + u'/' + name;
}

void ResetPathOverrides()
{
    PathConfig& config = Config();
    std::lock_guard guard(config.lock);
    config.dataRoot.clear();
    for (QString& root : config.driveRoots)
        root.clear();
    config.portTargets.clear();
    config.programFile.clear();
    config.tempFolder.clear();
}

ResolvedPath ResolvePath(const QString& path)
{
    if (path.isEmpty())
        return Refused(ERROR_PATH_NOT_FOUND);
    const QString port = PortName(path);
    if (!port.isEmpty()) {
        ResolvedPath r;
        r.port = port;
        r.discard = port == u"NUL";
        r.native = PortTarget(port);
        if (r.native.isEmpty())
            r.error = ERROR_FILE_NOT_FOUND;   // as Windows answers for a port the machine lacks
        return r;
    }
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.startsWith(QStringLiteral("//")))
        return Refused(ERROR_BAD_NETPATH);

    QString root;
    QString rest;
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter() && p[0].unicode() < 128) {
        const int index = DriveIndex(p[0]);
        if (index < 0)
            return Refused(ERROR_INVALID_DRIVE);
        rest = p.mid(2);
        if (!rest.startsWith(u'/') && CurrentDriveIndex() == index) {
            // "C:name" on the current folder's drive is relative to the current folder.
            root = QStringLiteral("/");
            rest = CurrentNative() + u'/' + rest;
        } else {
            root = EnsuredRoot(index);
        }
    } else if (p.startsWith(u'/') && !path.startsWith(u'\\')) {
        root = QStringLiteral("/");
        rest = p;
    } else if (p.startsWith(u'/')) {
        root = EnsuredRoot(CurrentDriveIndex());
        rest = p;
    } else {
        root = QStringLiteral("/");
        rest = CurrentNative() + u'/' + p;
    }
    const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
    if (HasForbidden(parts))
        return Refused(ERROR_INVALID_NAME);
    ResolvedPath r;
    r.native = Walk(root, parts);
    return r;
}

QString NativePath(const QString& path)
{
    const ResolvedPath r = ResolvePath(path);
    if (!r.ok()) {
        ::SetLastError(r.error);
        return {};
    }
    return r.native;
}

QString WindowsPath(const QString& path)
{
    const ResolvedPath r = ResolvePath(path);
    if (!r.port.isEmpty())
        return r.port + u':';
    if (!r.ok())
        return {};
    const QString& native = r.native;
    QString bestRoot;
    const int bestIndex = DriveOf(native, &bestRoot);
    if (bestIndex < 0)
        return native;
    QString tail = bestRoot == u"/" ? native.mid(1) : native.mid(bestRoot.size() + 1);
    tail.replace(u'/', u'\\');
    return QString(QChar(u'A' + bestIndex)) + QStringLiteral(":\\") + tail;
}

DWORD NotFoundError(const QString& nativePath)
{
    const qsizetype slash = nativePath.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : nativePath.left(slash);
    return IsDirectory(folder) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

QString ProgramFile()
{
    QString file = Setting(&PathConfig::programFile);
    if (file.isEmpty()) {
        file = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    }
    return WindowsPath(file);
}

QString ProgramFolder()
{
    const QString file = ProgramFile();
    const qsizetype slash = file.lastIndexOf(u'\\');
    if (slash < 0)
        return file;
    // "C:\" keeps its backslash only as a root; the folder of "C:\x.exe" is "C:".
    return file.left(slash);
}

void SetProgramFile(const QString& path)
{
    Set(&PathConfig::programFile, path.isEmpty() ? QString() : NativePath(path));
}

QString TempFolder()
{
    const QString folder = Setting(&PathConfig::tempFolder);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

void SetTempFolder(const QString& nativeFolder) { Set(&PathConfig::tempFolder, CleanNative(nativeFolder)); }

namespace {

// Wildcard matching with a memo of (pattern position, name position) results, so that a
// pattern with many "*" costs at most pattern length x name length steps.
class Matcher {
public:
    Matcher(const QString& pattern, const QString& name)
        : m_p(pattern), m_n(name), m_memo(static_cast<size_t>((pattern.size() + 1) * (name.size() + 1)), -1)
    {
    }
    bool At(qsizetype pi, qsizetype ni)
    {
        signed char& known = m_memo[static_cast<size_t>(pi * (m_n.size() + 1) + ni)];
        if (known < 0)
            known = Compute(pi, ni) ? 1 : 0;
        return known == 1;
    }

private:
    bool Compute(qsizetype pi, qsizetype ni)
    {
        if (pi == m_p.size())
            return ni == m_n.size();
        const QChar pc = m_p[pi];
        if (pc == u'*')
            return At(pi + 1, ni) || (ni < m_n.size() && At(pi, ni + 1));
        if (pc == u'?') {
            // A "?" at the end of the name or before its dot may match nothing, as on Windows.
            if (ni < m_n.size() && At(pi + 1, ni + 1))
                return true;
            return (ni == m_n.size() || m_n[ni] == u'.') && At(pi + 1, ni);
        }
        return ni < m_n.size() && pc.toUpper() == m_n[ni].toUpper() && At(pi + 1, ni + 1);
    }

    const QString& m_p;
    const QString& m_n;
    std::vector<signed char> m_memo;
};

bool MatchFrom(const QString& pattern, const QString& name) { return Matcher(pattern, name).At(0, 0); }

} // namespace

bool WildcardMatch(const QString& pattern, const QString& name)
{
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    if (pattern.endsWith(QStringLiteral(".*")) && !name.contains(u'.') &&
        MatchFrom(pattern, name + u'.'))
        return true;
    if (pattern.endsWith(u'.') && !pattern.endsWith(QStringLiteral(".."))) {
        if (name.contains(u'.'))
            return false;
        return MatchFrom(pattern.left(pattern.size() - 1), name);
    }
    return MatchFrom(pattern, name);
}

} // namespace tv
