// tvpeer: the peers of the order client as a command-line program, for manual runs and the
// main job. Everything listens on 127.0.0.1 only and ends by itself at its deadline.
//
//   tvpeer ordergate --script FILE [--port N] [--port-file FILE] [--deadline MS]
//                    [--transcript FILE]
//       Plays the script (one session) for the first client that connects. Prints
//       "PORT <n>" once listening (and writes the number to the port file), then, at the end,
//       the report. The transcript file receives every byte the client sent.
//       Exit code 0 when the script passed, 1 when it failed, 2 on bad arguments.
//   tvpeer update-site --folder DIR [--prefix /path/] [--port N] [--port-file FILE]
//                      [--deadline MS]
//       Serves the folder until the deadline (default 120000 ms); prints "URL <url>" and,
//       at the end, one line per request.
//   tvpeer sign FILE         writes FILE.sig with the test signing key
//   tvpeer public-key        prints the test public key in base64
#include "tests/peers/OrderGatePeer.h"
#include "tests/peers/PackageSigner.h"
#include "tests/peers/UpdateSite.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>

#include <cstdio>

namespace {

constexpr int kBadArguments = 2;

void Print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintError(const QString& text)
{
    std::fputs(("tvpeer: " + text + '\n').toUtf8().constData(), stderr);
}

// "--name value" pairs after the command. Returns false on a stray word or a missing value.
bool ParseOptions(const QStringList& args, QHash<QString, QString>* options)
{
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (!args.at(i).startsWith(QLatin1String("--")) || i + 1 >= args.size())
            return false;
        options->insert(args.at(i).mid(2), args.at(i + 1));
    }
    return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool IntOption(const QHash<QString, QString>& options, const QString& name, int fallback, int* value)
{
    if (!options.contains(name)) {
        *value = fallback;
        return true;
    }
    bool ok = false;
    *value = options.value(name).toInt(&ok);
    return ok && *value >= 0;
}

int RunOrderGate(const QHash<QString, QString>& options)
{
    int port = 0;
    int deadline = 0;
    if (!options.contains(QStringLiteral("script")) || !IntOption(options, QStringLiteral("port"), 0, &port)
        || port > 65535 || !IntOption(options, QStringLiteral("deadline"), 60000, &deadline)) {
        PrintError(QStringLiteral("ordergate needs --script FILE; --port and --deadline take numbers"));
        return kBadArguments;
    }
    const tvpeers::OrderGateScript script = tvpeers::OrderGateScript::fromFile(options.value(QStringLiteral("script")));
    if (!script.isValid()) {
        PrintError(script.error());
        return kBadArguments;
    }
    tvpeers::OrderGatePeer gate(script);
    gate.setPort(quint16(port));
    gate.setDeadline(deadline);
    if (!gate.start()) {
        PrintError(gate.failures().join(u'\n'));
        return 1;
    }
    Print(QStringLiteral("PORT %1").arg(gate.port()));
    if (options.contains(QStringLiteral("port-file"))
        && !WriteFile(options.value(QStringLiteral("port-file")), QByteArray::number(gate.port()) + '\n'))
        PrintError(QStringLiteral("cannot write the port file"));
    gate.waitForFinished(deadline + 5000);
    gate.stop();
    if (options.contains(QStringLiteral("transcript"))
        && !WriteFile(options.value(QStringLiteral("transcript")), gate.transcript()))
        PrintError(QStringLiteral("cannot write the transcript"));
    Print(gate.report());
    return gate.passed() ? 0 : 1;
}

int RunUpdateSite(const QHash<QString, QString>& options)
{
    int port = 0;
    int deadline = 0;
    if (!options.contains(QStringLiteral("folder")) || !IntOption(options, QStringLiteral("port"), 0, &port)
        || port > 65535 || !IntOption(options, QStringLiteral("deadline"), 120000, &deadline)) {
        PrintError(QStringLiteral("update-site needs --folder DIR; --port and --deadline take numbers"));
        return kBadArguments;
    }
    tvpeers::UpdateSite site(options.value(QStringLiteral("folder")),
                             options.value(QStringLiteral("prefix"), QStringLiteral("/")));
    site.setPort(quint16(port));
    site.setDeadline(deadline);
    if (!site.start()) {
        PrintError(site.error());
        return 1;
    }
    Print(QStringLiteral("URL ") + site.url());
    if (options.contains(QStringLiteral("port-file"))
        && !WriteFile(options.value(QStringLiteral("port-file")), QByteArray::number(site.port()) + '\n'))
        PrintError(QStringLiteral("cannot write the port file"));
    const QDeadlineTimer until(deadline);
    while (!until.hasExpired())
        QThread::msleep(50);
    site.stop();
    for (const QString& line : site.requestLog())
        Print(line);
    return 0;
}

int Sign(const QStringList& args)
{
    if (args.size() != 1) {
        PrintError(QStringLiteral("sign needs one file"));
        return kBadArguments;
    }
    QString error;
    if (!tvpeers::SignFile(args.first(), tvpeers::TestSigningKeys().secretKey, &error)) {
        PrintError(error);
        return 1;
    }
    Print(QStringLiteral("signed %1.sig with public key %2").arg(args.first(), tvpeers::TestSigningKeys().publicKeyBase64()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("sign"))
        return Sign(rest);
    if (command == QLatin1String("public-key")) {
        Print(tvpeers::TestSigningKeys().publicKeyBase64());
        return 0;
    }
    QHash<QString, QString> options;
    if (!ParseOptions(rest, &options)) {
        PrintError(QStringLiteral("options are --name value pairs"));
        return kBadArguments;
    }
    if (command == QLatin1String("ordergate"))
        return RunOrderGate(options);
    if (command == QLatin1String("update-site"))
        return RunUpdateSite(options);
    PrintError(QStringLiteral("usage: tvpeer ordergate|update-site|sign|public-key ..."));
    return kBadArguments;
}
