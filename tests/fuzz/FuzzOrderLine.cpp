// The order line: the received bytes are cut into lines as the connection cuts them and each
// line goes to the protocol handler of an exchange whose mode and choice the leading byte
// picks. Whatever the server sends, every file the handler writes stays on drive C.
// The line splitter is checked on its own too: the lines it cuts, with their terminators, and
// what it leaves give back the bytes it was given.
#include "tests/fuzz/FuzzTargets.h"

#include "orderdialer/ProtocolHandler.h"
#include "tvframelib/net/TextLines.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace tv::fuzz {

namespace {

// The connection side of the handler: sends succeed unless the mode asks otherwise, the
// availability dialog answers "Εκτέλεση", the self-update reports that nothing was done.
class FuzzLink : public CProtocolLink {
public:
    explicit FuzzLink(bool failSends) : m_failSends(failSends) {}
    BOOL SendBytes(const QByteArray&) override { return m_failSends ? FALSE : TRUE; }
    void CountSent(int) override {}
    void CloseConnection() override { closed = true; }
    void Trace(const CString&) override {}
    void AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text) override
    {
        CProtocolHandler::AppendHistoryRecord(CString(u"C:\\History.txt"), date, entryNumber, text);
    }
    void EndExchange(int) override { ended = true; }
    int ShowAvailabilityDialog(const CString&) override { return 1; }
    int CheckForUpdate(const CString&, const CString&) override { return 0; }

    bool closed = false;
    bool ended = false;

private:
    bool m_failSends;
};

void CheckSplitter(const QByteArray& input, const QByteArray& terminator)
{
    QByteArray buffer = input;
    QByteArray joined;
    QByteArray line;
    while (tv::net::CutLine(buffer, terminator, false, line))
        joined += line + terminator;
    FuzzCheck(joined + buffer == input, "orderline", QStringLiteral("the line splitter lost or added bytes"));
    FuzzCheck(!buffer.contains(terminator), "orderline", QStringLiteral("the line splitter left a whole line behind"));
    buffer = input;
    while (tv::net::CutLine(buffer, terminator, true, line))
        FuzzCheck(!line.contains('\n'), "orderline", QStringLiteral("a line feed was left in a cut line"));
}

// Every file and folder below the environment's root lies on drive C (or is the program file
// the environment made).
void CheckNothingOutsideDriveC()
{
    const QString driveC = QDir(DriveRoot()).canonicalPath();
    const QString root = QFileInfo(driveC).path();
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            continue;
        FuzzCheck(path.startsWith(driveC + QLatin1Char('/')), "orderline",
                  QStringLiteral("a file was written outside drive C: %1").arg(path));
    }
}

} // namespace

void FuzzOrderLine(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckSplitter(input, QByteArrayLiteral("\r\n"));
    CheckSplitter(input, QByteArrayLiteral("\r"));

    QFile order(DriveRoot() + QStringLiteral("/Paragg.txt"));
    if (order.open(QIODevice::WriteOnly | QIODevice::Truncate))
        order.write("\xc5\xdf\xe4\xef\xf2 1\t\xd0\xef\xf3\xfc\xf4\xe7\xf4\xe1 3\r\n\xc5\xdf\xe4\xef\xf2 2\t2\r\n");
    order.close();

    CExchangeSettings exchange;
    exchange.m_nMode = 1 + (mode & 3) % 3;
    exchange.m_nSubCommand = (mode >> 2) & 3;
    exchange.m_nChoice = ((mode >> 4) & 7) % 7;
    exchange.m_strUserName = CString(u"FARM01");
    exchange.m_strPassword = CString(u"secret");
    exchange.m_strOrderFile = CString(u"C:\\Paragg.txt");
    exchange.m_strAnswerFile = CString(u"C:\\Answers\\Apantisi.txt");
    exchange.m_strFileArgument = CString(u"ARG-17");
    exchange.m_strSiteUrl = CString(u"http://127.0.0.1:9/");
    exchange.m_bParapharmChanges = mode & 1;
    exchange.m_bPharmChanges = (mode >> 1) & 1;
    exchange.m_strEntryNumber = CString(u"17");
    FuzzLink link((mode & 0x80) != 0);
    {
        CProtocolHandler handler(exchange, link);
        QByteArray buffer = input;
        QByteArray line;
        while (!link.closed && tv::net::CutLine(buffer, QByteArrayLiteral("\r\n"), false, line)) {
            if (!line.isEmpty())
                handler.ProcessReceivedLine(line);
        }
    }
    CheckNothingOutsideDriveC();
    CleanDrive();
}

} // namespace tv::fuzz
