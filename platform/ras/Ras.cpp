// Dial-up over pppd, with a scripted back-end for machines without a modem.
#include "platform/ras/Ras.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileDevice>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Keeps a table of dial-ups behind handles and drives each one through a pppd child process or
// through a scripted list of outcomes. RasDial makes a Connection, takes an outcome or starts
// pppd, and files it in the Registry under a new id. Nothing moves in the background: a state
// changes when RasGetConnectStatus is called, which advances the back-end by one step and then
// passes on any new error. RasGetProjectionInfo and RasEnumConnections read what the last status
// query left behind, so callers must poll first. RasHangUp takes the connection out of the table
// and ends its process. The phonebook functions work apart from this, on files in the peers
// folder.
struct Connection {
    QString entry;
    bool scripted = false;
    QString outcome;            // scripted: the outcome of this dial
    // Counts status queries; the scripted back-end uses it as its clock.
    int queries = 0;
    std::unique_ptr<QProcess> pppd;
    // Holds the options file with the password. Resetting the pointer deletes the folder and the
    // file together.
    std::unique_ptr<QTemporaryDir> optionsDir;
    // Grows over the whole life of the process, so a message that arrives split over two reads
    // still matches once its second half is there.
    QByteArray output;          // what pppd logged
    DWORD error = 0;
    // Keeps the notifier to one call per connection, however often the status is queried
    // afterwards.
    bool errorReported = false;
    RASCONNSTATE state = RASCS_OpenPort;
    QString clientIp, serverIp;
    RASDIALFUNC2 notifier = nullptr;
};

struct Registry {
    std::mutex mutex;
    QHash<quintptr, std::shared_ptr<Connection>> connections;
    // Ids start at 1 and only go up, so a null handle is never issued. The all-ones value is set
    // aside for the entry that TV_RAS_ACTIVE presets.
    quintptr next = 1;
    // True once the script has been fixed, by SetScript or by the first scripted dial; from then
    // on TV_RAS_SCRIPT is no longer read.
    bool scriptSet = false;
    bool scripted = false;
    QStringList script;
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

HRASCONN HandleOf(quintptr id) { return reinterpret_cast<HRASCONN>(id); }
quintptr IdOf(HRASCONN handle) { return reinterpret_cast<quintptr>(handle); }

bool Scripted()
{
    // An explicit SetScript wins over the environment, also when it chose pppd. Otherwise it is
    // enough that the variable exists, whatever it holds.
    Registry& r = Reg();
    if (r.scriptSet)
        return r.scripted;
    return qEnvironmentVariableIsSet("TV_RAS_SCRIPT");
}

QString NextOutcome()
{
    Registry& r = Reg();
    // The first scripted dial copies the variable into the registry, because outcomes are used up
    // and the position must survive between dials. Later changes to the variable have no effect
    // until SetScript clears the flag.
    if (!r.scriptSet) {
        r.scriptSet = true;
        r.scripted = true;
        r.script = qEnvironmentVariable("TV_RAS_SCRIPT").split(u',', Qt::SkipEmptyParts);
    }
    // With "busy,connect" the first dial is busy, the second connects, and every later one
    // connects too, since an exhausted list yields "connect".
    return r.script.isEmpty() ? QStringLiteral("connect") : r.script.takeFirst().trimmed();
}

QString Text(LPCTSTR text) { return text ? QString::fromUtf16(text) : QString(); }

// Fills a fixed-size text field and cuts what does not fit, leaving room for the terminator: a
// field of 16 takes at most 15 characters. The size comes from the array type, so a plain pointer
// does not compile here.
template <size_t N>
void Copy(TCHAR (&field)[N], const QString& text)
{
    const QString cut = text.left(static_cast<int>(N) - 1);
    std::memcpy(field, cut.utf16(), static_cast<size_t>(cut.size()) * sizeof(TCHAR));
    field[cut.size()] = 0;
}

QString IpText(const RASIPADDR& a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a.a).arg(a.b).arg(a.c).arg(a.d);
}

// The entry's file in the peers folder. Joined by hand: a valid entry name has no separator,
// and the folder is absolute, so nothing here is read as another folder or a resource.
QString EntryFile(const QString& entry, const char* suffix)
{
    return tv::ras::PeersFolder() + u'/' + entry + QLatin1String(suffix);
}

// A word of a pppd options file: in double quotes, with backslash, quote and control bytes
// escaped (pppd reads "\\", "\"" and three-digit octal escapes inside quotes too).
QByteArray PppdWord(const QString& text)
{
    QByteArray word = "\"";
    for (const char byte : text.toUtf8()) {
        // The unsigned value matters: where char is signed, the bytes of a UTF-8 sequence are
        // negative and would pass the test for control bytes below.
        const auto b = static_cast<unsigned char>(byte);
        if (byte == '\\' || byte == '"')
            word += '\\';
        // A newline becomes \012, so it cannot end the option line. Three digits are always
        // written, otherwise a digit following in the text would be read as part of the escape.
        if (b < 0x20 || b == 0x7F)
            word += '\\' + QByteArray::number(b, 8).rightJustified(3, '0');
        else
            word += byte;
    }
    return word + '"';
}

// One word of a /bin/sh command line: in single quotes, a single quote written as '\''.
QString ShellWord(QString text)
{
    // For example, it's becomes 'it'\''s': the quote is closed, an escaped quote is added, and the
    // quoting is opened again.
    return u'\'' + text.replace(u'\'', QLatin1String("'\\''")) + u'\'';
}

// Writes a file through a temporary one that replaces the target on commit, so a failed write
// leaves an existing file as it was.
bool WritePrivate(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions are narrowed before the first byte is written, so the secret is never in a file
    // that others may read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(bytes) == bytes.size() && file.commit();
}

// Tells the notifier about a failure, and about nothing else: progress and success are seen only
// by polling. Call it without holding the registry mutex, since the callback may call back into
// these functions and the mutex is not recursive.
void Report(Connection& c, HRASCONN handle)
{
    if (c.notifier && c.error && !c.errorReported) {
        // Set before the call, so a status query made from inside the callback does not report
        // again.
        c.errorReported = true;
        c.notifier(0, 0, handle, 0, c.state, c.error, 0);
    }
}

// ---- scripted back-end ------------------------------------------------------------------------

void AdvanceScripted(Connection& c)
{
    ++c.queries;
    const QStringList parts = c.outcome.split(u':');
    const QString kind = parts.value(0).toLower();
    static const QHash<QString, DWORD> failures = {{QStringLiteral("busy"), ERROR_LINE_BUSY},
                                                   {QStringLiteral("noanswer"), ERROR_NO_ANSWER},
                                                   {QStringLiteral("nocarrier"), ERROR_NO_CARRIER},
                                                   {QStringLiteral("auth"), ERROR_AUTHENTICATION_FAILURE}};
    // These outcomes fail at the first query. The state stays at RASCS_ConnectDevice rather than
    // RASCS_Disconnected, so a caller must look at the error as well as at the state.
    if (failures.contains(kind)) {
        c.state = RASCS_ConnectDevice;
        c.error = failures.value(kind);
        return;
    }
    if (kind == u"hang") {
        c.state = RASCS_ConnectDevice;
        return;
    }
    if (kind == u"drop") {
        // The first query shows authentication, the second the lost line with error 628.
        c.state = c.queries < 2 ? RASCS_Authenticate : RASCS_Disconnected;
        if (c.state == RASCS_Disconnected)
            c.error = ERROR_PORT_DISCONNECTED;
        return;
    }
    // Any other word takes this path. Query 1 gives RASCS_ConnectDevice, query 2
    // RASCS_Authenticate and query 3 RASCS_Connected.
    if (c.queries <= 2) {
        c.state = c.queries == 1 ? RASCS_ConnectDevice : RASCS_Authenticate;
        return;
    }
    c.state = RASCS_Connected;
    c.clientIp = parts.size() >= 3 ? parts.at(1) : QStringLiteral("127.0.0.1");
    c.serverIp = parts.size() >= 3 ? parts.at(2) : QStringLiteral("127.0.0.1");
}

// ---- pppd back-end ------------------------------------------------------------------------------

void DropOptionsFile(Connection& c)
{
    c.optionsDir.reset();
}

// Derives the state from the process and its collected log. The end of the process is tested
// before the addresses, because the log still holds the address lines of a link that has since
// gone down.
void AdvancePppd(Connection& c)
{
    if (!c.pppd)
        return;
    c.output += c.pppd->readAll();
    static const QRegularExpression local(QStringLiteral("local\\s+IP address\\s+([0-9.]+)"));
    static const QRegularExpression remote(QStringLiteral("remote\\s+IP address\\s+([0-9.]+)"));
    const QString log = QString::fromLocal8Bit(c.output);
    // Either message shows that pppd is past reading its options, so the password file can go well
    // before the link is up.
    if (log.contains(QLatin1String("Connect:")) || log.contains(QLatin1String("Using interface")))
        DropOptionsFile(c);
    if (c.pppd->state() == QProcess::NotRunning) {
        // Also covers a pppd that ended before it logged either message.
        DropOptionsFile(c);
        if (c.state != RASCS_Disconnected) {
            c.state = RASCS_Disconnected;
            // The exit code has a meaning only after a normal exit, so a crash gets its own error.
            c.error = c.pppd->exitStatus() == QProcess::CrashExit ? ERROR_HARDWARE_FAILURE
                                                                  : tv::ras::ErrorOfPppdExit(c.pppd->exitCode());
        }
        return;
    }
    const auto l = local.match(log);
    const auto r = remote.match(log);
    // Both ends must be known before the link counts as connected, so RasGetProjectionInfo never
    // sees just one address.
    if (l.hasMatch() && r.hasMatch()) {
        c.state = RASCS_Connected;
        c.clientIp = l.captured(1);
        c.serverIp = r.captured(1);
    } else {
        c.state = log.contains(QLatin1String("Connect:")) ? RASCS_Authenticate : RASCS_ConnectDevice;
    }
}

// Starts pppd for the entry and returns without waiting for the link. On failure the caller sets
// the error and the final state.
DWORD StartPppd(Connection& c, const RASDIALPARAMS& params)
{
    const QString configured = qEnvironmentVariable("TV_RAS_PPPD");
    // A configured program is taken as it stands, without a search.
    const QString pppd = !configured.isEmpty()
                             ? configured
                             : QStandardPaths::findExecutable(QStringLiteral("pppd"),
                                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                               QStringLiteral("/usr/bin")});
    if (pppd.isEmpty())
        return ERROR_PORT_NOT_AVAILABLE;
    // Checked here so that a missing entry gives error 623 at once instead of a pppd exit code
    // later.
    if (!QFile::exists(EntryFile(c.entry, "")))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // Each dial gets its own folder, so two dials at the same time do not overwrite each other's
    // options.
    c.optionsDir = std::make_unique<QTemporaryDir>();
    if (!c.optionsDir->isValid())
        return ERROR_PORT_NOT_AVAILABLE;
    QByteArray options;
    const QString user = Text(params.szUserName);
    const QString password = Text(params.szPassword);
    if (!user.isEmpty())
        options += "user " + PppdWord(user) + "\n";
    if (!password.isEmpty())
        options += "password " + PppdWord(password) + "\n";
    const QString optionsFile = c.optionsDir->filePath(QStringLiteral("options"));
    // Written even when there is neither user nor password, because the argument list always names
    // this file.
    if (!WritePrivate(optionsFile, options))
        return ERROR_PORT_NOT_AVAILABLE;
    c.pppd = std::make_unique<QProcess>();
    // Error output is merged in, so AdvancePppd finds all messages in one stream.
    c.pppd->setProcessChannelMode(QProcess::MergedChannels);
    c.pppd->start(pppd, tv::ras::PppdArguments(c.entry, optionsFile));
    // Blocks for up to five seconds, but only until the program runs, not until it connects.
    if (!c.pppd->waitForStarted(5000)) {
        DropOptionsFile(c);
        return ERROR_PORT_NOT_AVAILABLE;
    }
    c.state = RASCS_OpenPort;
    return 0;
}

// Returns a shared pointer, or null for an unknown handle. The caller's copy keeps the connection
// alive after the lock is released, even if it is hung up meanwhile.
std::shared_ptr<Connection> Find(HRASCONN handle)
{
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    return r.connections.value(IdOf(handle));
}

bool ActiveByEnvironment(const QString& entry)
{
    // The last test is needed because an unset variable reads as empty and would equal an empty
    // entry name.
    return Scripted() && qEnvironmentVariable("TV_RAS_ACTIVE").compare(entry, Qt::CaseInsensitive) == 0
           && !entry.isEmpty();
}

} // namespace

namespace tv::ras {

QString PeersFolder()
{
    const QString configured = qEnvironmentVariable("TV_RAS_PEERS");
    if (configured.isEmpty())
        return QStringLiteral("/etc/ppp/peers");
    // A relative folder, also one that Qt would take for a resource (":peers"), is taken in
    // the current folder.
    return configured.startsWith(u'/') ? configured : QDir::currentPath() + u'/' + configured;
}

bool IsValidEntryName(const QString& name)
{
    return tv::IsSafeFileName(name) && !name.endsWith(QLatin1String(".chat"), Qt::CaseInsensitive) &&
           !name.endsWith(QLatin1String(".dial"), Qt::CaseInsensitive);
}

void SetScript(const QStringList& outcomes, bool scripted)
{
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    // An empty list with false clears the flag and hands the choice back to the environment. A
    // non-empty list with false keeps it set and so forces pppd even when TV_RAS_SCRIPT exists.
    r.scriptSet = scripted || !outcomes.isEmpty();
    r.scripted = scripted;
    r.script = outcomes;
}

QStringList PppdArguments(const QString& entry, const QString& optionsFile)
{
    return {QStringLiteral("call"), entry, QStringLiteral("linkname"), entry, QStringLiteral("nodetach"),
            QStringLiteral("file"), optionsFile};
}

QByteArray PeersFileText(const QString& entry, const RASENTRY& e)
{
    QByteArray t;
    t += "# Dial-up entry \"" + entry.toUtf8() + "\" written by OrderDialer.\n";
    const QString device = Text(e.szDeviceName);
    if (!device.isEmpty())
        t += PppdWord(device) + "\n";
    t += "115200\nmodem\ncrtscts\nlock\nnoauth\nnoipdefault\n";
    if (e.dwfOptions & RASEO_SpecificIpAddr)
        t += IpText(e.ipaddr).toUtf8() + ":\n";
    // The next three options are phrased the other way round: the line is added when the flag is
    // missing, to ask for the peer's name servers or to switch a compression off.
    if (!(e.dwfOptions & RASEO_SpecificNameServers))
        t += "usepeerdns\n";
    if (e.dwfOptions & RASEO_RemoteDefaultGateway)
        t += "defaultroute\n";
    if (!(e.dwfOptions & RASEO_IpHeaderCompression))
        t += "novj\n";
    if (!(e.dwfOptions & RASEO_SwCompression))
        t += "nobsdcomp\nnodeflate\n";
    // Quoted twice, for two readers: the path for the shell first, then the whole line for pppd.
    // The order must stay, as pppd removes the outer quotes before the shell sees the inner ones.
    // An entry Shop gives connect "/usr/sbin/chat -v -f '/etc/ppp/peers/Shop.chat'".
    t += "connect " + PppdWord(QStringLiteral("/usr/sbin/chat -v -f ") + ShellWord(EntryFile(entry, ".chat"))) + "\n";
    return t;
}

QByteArray ChatScriptText(const RASENTRY& e)
{
    QString number = Text(e.szLocalPhoneNumber);
    // Only the area code is put in front; the country code is not dialled.
    if (e.dwfOptions & RASEO_UseCountryAndAreaCodes)
        number = Text(e.szAreaCode) + number;
    // Only what a modem dials: digits and the dial modifiers.
    number.remove(QRegularExpression(QStringLiteral("[^0-9*#,wWpPtT]")));
    QByteArray t;
    t += "ABORT BUSY\nABORT \"NO CARRIER\"\nABORT \"NO DIALTONE\"\nABORT \"NO ANSWER\"\nTIMEOUT 60\n";
    t += "\"\" ATZ\nOK ATDT" + number.toLatin1() + "\nCONNECT \"\"\n";
    return t;
}

// Folds pppd's exit codes into the few errors the callers know, for example 19 into 691. Unlisted
// codes become a hardware failure, so an ended process always carries an error, even after exit
// code 0.
DWORD ErrorOfPppdExit(int exitCode)
{
    switch (exitCode) {
    case 0: case 5: return ERROR_USER_DISCONNECTION;
    case 2: case 3: case 6: case 7: return ERROR_PORT_NOT_AVAILABLE;
    case 8: return ERROR_NO_ANSWER;
    case 10: return ERROR_PPP_TIMEOUT;
    case 11: case 19: return ERROR_AUTHENTICATION_FAILURE;
    case 15: case 16: return ERROR_PORT_DISCONNECTED;
    default: return ERROR_HARDWARE_FAILURE;
    }
}

} // namespace tv::ras

// Lists connected entries in the usual two calls: the first, with a null or short buffer, gets the
// size in *bytes and error 603, the second gets the records. With nothing to list, the first call
// already succeeds.
DWORD RasEnumConnections(RASCONN* connections, LPDWORD bytes, LPDWORD count)
{
    if (!bytes || !count)
        return ERROR_INVALID_SIZE;
    QList<QPair<quintptr, QString>> active;
    {
        Registry& r = Reg();
        std::lock_guard lock(r.mutex);
        for (auto it = r.connections.cbegin(); it != r.connections.cend(); ++it)
            if (it.value()->state == RASCS_Connected)
                active.append({it.key(), it.value()->entry});
    }
    const QString preset = qEnvironmentVariable("TV_RAS_ACTIVE");
    // Passing the variable's own value makes the name comparison trivially true; what remains is
    // whether the scripted back-end is on and a name is set.
    if (ActiveByEnvironment(preset))
        active.append({0, preset});
    const DWORD needed = static_cast<DWORD>(active.size() * sizeof(RASCONN));
    *count = static_cast<DWORD>(active.size());
    if (!connections || *bytes < needed) {
        *bytes = needed;
        return active.isEmpty() ? 0 : ERROR_BUFFER_TOO_SMALL;
    }
    for (int i = 0; i < active.size(); ++i) {
        connections[i] = RASCONN{};
        // Id 0 marks the preset entry and turns into the all-ones handle, which the other
        // functions recognise without a table lookup.
        connections[i].hrasconn = HandleOf(active[i].first ? active[i].first : ~quintptr(0));
        Copy(connections[i].szEntryName, active[i].second);
    }
    return 0;
}

DWORD RasDial(void*, LPCTSTR, const RASDIALPARAMS* params, DWORD, void* notifier, HRASCONN* connection)
{
    if (!params || !connection)
        return ERROR_INVALID_SIZE;
    auto c = std::make_shared<Connection>();
    c->entry = Text(params->szEntryName);
    c->notifier = reinterpret_cast<RASDIALFUNC2>(notifier);
    c->scripted = Scripted();
    // The name is checked before it is used, since it becomes part of a path and an argument of
    // pppd. A refused name uses up no scripted outcome.
    DWORD error = tv::ras::IsValidEntryName(c->entry) ? 0 : ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    if (!error && c->scripted)
        c->outcome = NextOutcome();
    else if (!error)
        error = StartPppd(*c, *params);
    Registry& r = Reg();
    quintptr id = 0;
    {
        std::lock_guard lock(r.mutex);
        id = r.next++;
        // A failed dial is filed too. Its handle stays valid for reading the error until RasHangUp
        // removes it.
        r.connections.insert(id, c);
    }
    *connection = HandleOf(id);
    // Runs after the handle has been stored and the lock released, so the callback gets a handle
    // that it can query or hang up.
    if (error) {
        c->error = error;
        c->state = RASCS_Disconnected;
        Report(*c, *connection);
    }
    return error;
}

DWORD RasGetConnectStatus(HRASCONN connection, RASCONNSTATUS* status)
{
    if (!status)
        return ERROR_INVALID_SIZE;
    if (IdOf(connection) == ~quintptr(0)) {
        status->rasconnstate = RASCS_Connected;
        status->dwError = 0;
        return 0;
    }
    auto c = Find(connection);
    if (!c)
        return ERROR_INVALID_HANDLE_RAS;
    // Disconnected is final. Without this test a scripted or ended connection would be advanced
    // again on each query.
    if (c->state != RASCS_Disconnected) {
        if (c->scripted)
            AdvanceScripted(*c);
        else
            AdvancePppd(*c);
    }
    // The local shared pointer keeps the connection alive through this call, even when the
    // callback hangs it up, so the reads below remain valid.
    Report(*c, connection);
    status->rasconnstate = c->state;
    status->dwError = c->error;
    Copy(status->szDeviceType, QStringLiteral("modem"));
    return 0;
}

DWORD RasHangUp(HRASCONN connection)
{
    if (IdOf(connection) == ~quintptr(0))
        return 0;
    // Taken out under the lock but ended outside it, because the waits below can last about four
    // seconds and would block every other call. A second hang-up finds nothing and gets the
    // invalid-handle error.
    std::shared_ptr<Connection> c;
    {
        Registry& r = Reg();
        std::lock_guard lock(r.mutex);
        c = r.connections.take(IdOf(connection));
    }
    if (!c)
        return ERROR_INVALID_HANDLE_RAS;
    if (c->pppd && c->pppd->state() != QProcess::NotRunning) {
        // A polite stop comes first, so pppd can take the link down itself; it is killed only
        // after three seconds without an exit.
        c->pppd->terminate();
        if (!c->pppd->waitForFinished(3000))
            c->pppd->kill();
        c->pppd->waitForFinished(1000);
    }
    DropOptionsFile(*c);
    return 0;
}

DWORD RasGetErrorString(UINT error, LPTSTR buffer, DWORD size)
{
    static const QHash<UINT, const char*> texts = {
        {ERROR_CANNOT_OPEN_PHONEBOOK, "The system could not open the phone book file."},
        {ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "The system could not find the phone book entry for this connection."},
        {ERROR_CANNOT_WRITE_PHONEBOOK, "The system could not update the phone book file."},
        {ERROR_PORT_DISCONNECTED, "The connection was terminated by the remote computer before it could be completed."},
        {ERROR_HARDWARE_FAILURE, "The modem (or other connecting device) has been disconnected due to hardware failure."},
        {ERROR_USER_DISCONNECTION, "The connection was closed."},
        {ERROR_PORT_NOT_AVAILABLE, "The modem (or other connecting device) is already in use or is not configured properly."},
        {ERROR_LINE_BUSY, "The phone line is busy."},
        {ERROR_NO_ANSWER, "There was no answer."},
        {ERROR_NO_CARRIER, "The remote computer did not respond."},
        {ERROR_NO_DIALTONE, "There is no dial tone."},
        {ERROR_AUTHENTICATION_FAILURE, "Access was denied because the username and/or password was invalid on the domain."},
        {ERROR_PPP_TIMEOUT, "A response was not received from the remote computer within the timeout period."},
    };
    // Unknown codes are refused rather than given a general text, so callers need their own
    // fallback.
    if (!buffer || size == 0 || !texts.contains(error))
        return ERROR_INVALID_SIZE;
    // The size counts characters, terminator included: a size of 10 yields at most 9 characters of
    // the text.
    const QString text = QString::fromLatin1(texts.value(error)).left(static_cast<int>(size) - 1);
    std::memcpy(buffer, text.utf16(), static_cast<size_t>(text.size()) * sizeof(TCHAR));
    buffer[text.size()] = 0;
    return 0;
}

DWORD RasGetProjectionInfo(HRASCONN connection, RASPROJECTION projection, void* info, LPDWORD size)
{
    if (projection != RASP_PppIp || !info || !size || *size < sizeof(RASPPPIP))
        return ERROR_INVALID_SIZE;
    auto* ip = static_cast<RASPPPIP*>(info);
    if (IdOf(connection) == ~quintptr(0)) {
        Copy(ip->szIpAddress, QStringLiteral("127.0.0.1"));
        Copy(ip->szServerIpAddress, QStringLiteral("127.0.0.1"));
        return 0;
    }
    auto c = Find(connection);
    if (!c)
        return ERROR_INVALID_HANDLE_RAS;
    // Tested before the addresses are copied, because a dropped connection still holds its old
    // ones.
    if (c->state != RASCS_Connected)
        return ERROR_PROJECTION_NOT_COMPLETE;
    ip->dwError = 0;
    Copy(ip->szIpAddress, c->clientIp);
    Copy(ip->szServerIpAddress, c->serverIp);
    return 0;
}

DWORD RasEnumEntries(LPCTSTR, LPCTSTR, RASENTRYNAME* entries, LPDWORD bytes, LPDWORD count)
{
    if (!bytes || !count)
        return ERROR_INVALID_SIZE;
    QDir folder(tv::ras::PeersFolder());
    // A missing folder is an empty phonebook, not an error.
    if (!folder.exists()) {
        *count = 0;
        return 0;
    }
    QStringList names;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Readable, QDir::Name))
        if (tv::ras::IsValidEntryName(name))
            names << name;
    const DWORD needed = static_cast<DWORD>(names.size() * sizeof(RASENTRYNAME));
    *count = static_cast<DWORD>(names.size());
    if (!entries || *bytes < needed) {
        *bytes = needed;
        return names.isEmpty() ? 0 : ERROR_BUFFER_TOO_SMALL;
    }
    for (int i = 0; i < names.size(); ++i) {
        entries[i] = RASENTRYNAME{};
        Copy(entries[i].szEntryName, names.at(i));
    }
    return 0;
}

DWORD RasEnumDevices(RASDEVINFO* devices, LPDWORD bytes, LPDWORD count)
{
    if (!bytes || !count)
        return ERROR_INVALID_SIZE;
    QStringList names;
    const QString configured = qEnvironmentVariable("TV_RAS_DEVICES");
    if (!configured.isEmpty()) {
        // The configured list replaces the search, so named devices are returned whether they
        // exist or not.
        names = configured.split(u',', Qt::SkipEmptyParts);
    } else {
        const QStringList found = QDir(QStringLiteral("/dev")).entryList(
            {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System | QDir::Files, QDir::Name);
        for (const QString& n : found)
            names << QStringLiteral("/dev/") + n;
    }
    const DWORD needed = static_cast<DWORD>(names.size() * sizeof(RASDEVINFO));
    *count = static_cast<DWORD>(names.size());
    if (!devices || *bytes < needed) {
        *bytes = needed;
        return names.isEmpty() ? 0 : ERROR_BUFFER_TOO_SMALL;
    }
    for (int i = 0; i < names.size(); ++i) {
        Copy(devices[i].szDeviceType, QStringLiteral("modem"));
        Copy(devices[i].szDeviceName, names.at(i));
    }
    return 0;
}

DWORD RasGetCountryInfo(RASCTRYINFO* info, LPDWORD size)
{
    struct Country { DWORD id; const char* name; };
    // The order of the table is the order of enumeration: each record names the id after it, and
    // the last one gives 0. A caller can start at 1, go on to 7, and stop at 0.
    static const Country countries[] = {
        {1, "United States of America"}, {7, "Russia"}, {20, "Egypt"}, {30, "Greece"}, {31, "Netherlands"},
        {32, "Belgium"}, {33, "France"}, {34, "Spain"}, {39, "Italy"}, {40, "Romania"}, {41, "Switzerland"},
        {43, "Austria"}, {44, "United Kingdom"}, {46, "Sweden"}, {49, "Germany"}, {61, "Australia"},
        {90, "Turkey"}, {351, "Portugal"}, {355, "Albania"}, {357, "Cyprus"}, {359, "Bulgaria"}, {389, "North Macedonia"},
    };
    if (!info || !size)
        return ERROR_INVALID_SIZE;
    const size_t n = sizeof(countries) / sizeof(countries[0]);
    for (size_t i = 0; i < n; ++i) {
        if (countries[i].id != info->dwCountryID)
            continue;
        const QString name = QString::fromLatin1(countries[i].name);
        // The name lies directly behind the record, with its terminator. "Russia" needs 7
        // characters of 2 bytes on top of the record's size.
        const DWORD needed = static_cast<DWORD>(sizeof(RASCTRYINFO) + (name.size() + 1) * sizeof(TCHAR));
        if (*size < needed) {
            *size = needed;
            return ERROR_BUFFER_TOO_SMALL;
        }
        info->dwSize = sizeof(RASCTRYINFO);
        info->dwCountryCode = countries[i].id;
        info->dwNextCountryID = i + 1 < n ? countries[i + 1].id : 0;
        info->dwCountryNameOffset = sizeof(RASCTRYINFO);
        auto* text = reinterpret_cast<TCHAR*>(reinterpret_cast<char*>(info) + sizeof(RASCTRYINFO));
        std::memcpy(text, name.utf16(), static_cast<size_t>(name.size()) * sizeof(TCHAR));
        text[name.size()] = 0;
        *size = needed;
        return 0;
    }
    return ERROR_INVALID_COUNTRY;
}

DWORD RasGetEntryProperties(LPCTSTR, LPCTSTR, RASENTRY* entry, LPDWORD size, void*, LPDWORD)
{
    if (!size)
        return ERROR_INVALID_SIZE;
    // A short buffer is answered like a null one, with the needed size.
    if (!entry || *size < sizeof(RASENTRY)) {
        *size = sizeof(RASENTRY);
        return ERROR_BUFFER_TOO_SMALL;
    }
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
}

DWORD RasSetEntryProperties(LPCTSTR, LPCTSTR entryName, const RASENTRY* entry, DWORD size, void*, DWORD)
{
    const QString name = Text(entryName);
    if (!entry || size < sizeof(RASENTRY))
        return ERROR_INVALID_SIZE;
    if (!tv::ras::IsValidEntryName(name))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    if (!QDir().mkpath(tv::ras::PeersFolder()))
        return ERROR_CANNOT_WRITE_PHONEBOOK;
    QSaveFile peers(EntryFile(name, ""));
    QSaveFile chat(EntryFile(name, ".chat"));
    const QByteArray peersText = tv::ras::PeersFileText(name, *entry);
    const QByteArray chatText = tv::ras::ChatScriptText(*entry);
    // The chat script is committed first: the peers file is what makes an entry visible, so a new
    // entry is not listed before its script exists.
    if (!chat.open(QIODevice::WriteOnly) || chat.write(chatText) != chatText.size() || !chat.commit())
        return ERROR_CANNOT_WRITE_PHONEBOOK;
    if (!peers.open(QIODevice::WriteOnly) || peers.write(peersText) != peersText.size() || !peers.commit())
        return ERROR_CANNOT_WRITE_PHONEBOOK;
    return 0;
}

DWORD RasSetEntryDialParams(LPCTSTR, const RASDIALPARAMS* params, BOOL removePassword)
{
    if (!params)
        return ERROR_INVALID_SIZE;
    const QString name = Text(params->szEntryName);
    // Parameters can be stored only for an entry whose peers file exists.
    if (!tv::ras::IsValidEntryName(name) || !QFile::exists(EntryFile(name, "")))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    QByteArray text = "user=" + Text(params->szUserName).toUtf8() + "\n";
    // The file is rewritten whole, so leaving this line out removes a password stored earlier.
    if (!removePassword) {
        const CString stored = tv::ProtectSecret(CString(Text(params->szPassword)));
        // An empty result for a non-empty password means that protecting it failed. Stopping here
        // keeps the old file instead of storing a blank password as if all had gone well.
        if (stored.IsEmpty() && params->szPassword[0])
            return ERROR_CANNOT_WRITE_PHONEBOOK;
        text += "password=" + stored.qt().toUtf8() + "\n";
    }
    return WritePrivate(EntryFile(name, ".dial"), text) ? 0 : ERROR_CANNOT_WRITE_PHONEBOOK;
}
