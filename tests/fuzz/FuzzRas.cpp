// Dial-up entries: the input's parts (between NUL bytes) are an entry's name, telephone
// number, area code, device name and type, user name and password; the leading byte gives the
// entry's options. The entry is written into a peers folder on the temporary drive (the
// current folder is the drive's root meanwhile), its dial parameters stored, and the entries
// listed. Nothing may be written outside the peers folder; an entry that was written is listed
// and can be given its dial parameters; its peers file reads, as pppd reads options, as the
// options of the entry and nothing else (the device one word); the connect script, as the
// shell reads it, is the chat program on the entry's own chat script; the chat script has its
// fixed lines.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/ras/Ras.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace tv::fuzz {

namespace {

template <size_t N>
void Copy(TCHAR (&field)[N], const QString& text)
{
    const qsizetype n = std::min<qsizetype>(text.size(), static_cast<qsizetype>(N) - 1);
    std::copy_n(text.utf16(), n, field);
    field[n] = 0;
}

// The words of an options file as pppd reads them: blanks separate words, "#" at a word's
// start comments out the line, '...' and "..." quote, and a backslash starts an escape: an
// octal number of up to three digits, "x" and up to two hex digits, one of "abfnrst" for its
// control byte (\s a blank), a newline that joins the lines, else the next byte itself.
QStringList PppdWords(const QByteArray& text)
{
    QStringList words;
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    const auto hexValue = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    qsizetype i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        QByteArray word;
        char quote = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (!quote && isBlank(c))
                break;
            ++i;
            if (c == '\\' && i < text.size()) {
                const char e = text[i++];
                if (isOctal(e)) {
                    int value = e - '0';
                    for (int n = 1; n < 3 && i < text.size() && isOctal(text[i]); ++n)
                        value = value * 8 + (text[i++] - '0');
                    word += static_cast<char>(value);
                } else if (e == 'x') {
                    int value = 0;
                    for (int n = 0; n < 2 && i < text.size() && hexValue(text[i]) >= 0; ++n)
                        value = value * 16 + hexValue(text[i++]);
                    word += static_cast<char>(value);
                } else if (e != '\n') {
                    const QByteArray from = "abfnrst", to = "\a\b\f\n\r \t";
                    const qsizetype k = from.indexOf(e);
                    word += k < 0 ? e : to[k];
                }
            } else if (quote && c == quote) {
                quote = 0;
            } else if (!quote && (c == '"' || c == '\'')) {
                quote = c;
            } else {
                word += c;
            }
        }
        words << QString::fromUtf8(word);
    }
    return words;
}

// The words of a shell command line, or an empty list when it holds anything the shell would
// act on (an operator, a redirection, an expansion, an unclosed quote) instead of plain words.
QStringList ShellWords(const QString& line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0)
                return {};
            word += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'"') {
            for (++i; i < line.size() && line[i] != u'"'; ++i) {
                if (line[i] == u'$' || line[i] == u'`')
                    return {};
                if (line[i] == u'\\' && i + 1 < line.size() && QStringLiteral("$`\"\\\n").contains(line[i + 1]))
                    ++i;
                word += line[i];
            }
            if (i >= line.size())
                return {};
        } else if (c == u'\\') {
            if (i + 1 >= line.size())
                return {};
            word += line[++i];
        } else if (QStringLiteral(";&|<>()$`*?[\n{}!").contains(c)) {
            return {};
        } else {
            word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void CheckPeersFile(const QString& name, const RASENTRY& e, const QString& peers)
{
    const QString path = QDir(peers).filePath(name);
    const QStringList words = PppdWords(ReadFile(path));
    QStringList expected;
    const QString device = QString::fromUtf16(e.szDeviceName);
    if (!device.isEmpty())
        expected << device;
    expected << QStringLiteral("115200") << QStringLiteral("modem") << QStringLiteral("crtscts") << QStringLiteral("lock")
             << QStringLiteral("noauth") << QStringLiteral("noipdefault");
    const QString connect = words.isEmpty() ? QString() : words.last();
    const QStringList options = words.mid(0, words.size() - 2);
    FuzzCheck(words.size() >= 2 && words[words.size() - 2] == QLatin1String("connect"), "ras",
              QStringLiteral("the peers file of \"%1\" does not end with its connect option: %2").arg(name, words.join(u'|')));
    FuzzCheck(options.mid(0, expected.size()) == expected, "ras",
              QStringLiteral("the peers file of \"%1\" reads as other options: %2").arg(name, options.join(u'|')));
    const QStringList script = ShellWords(connect);
    FuzzCheck(script.size() == 4 && script[0].endsWith(QLatin1String("/chat")) && script[2] == QLatin1String("-f"), "ras",
              QStringLiteral("the connect line of \"%1\" is not one chat call: %2").arg(name, connect));
    const QString chat = QFileInfo(script[3]).absoluteFilePath();
    FuzzCheck(QFileInfo(chat).absolutePath() == QFileInfo(peers).absoluteFilePath() && QFile::exists(chat), "ras",
              QStringLiteral("the connect line of \"%1\" runs the chat script %2").arg(name, chat));
    const QByteArray chatText = ReadFile(chat);
    FuzzCheck(chatText.count('\n') == 8, "ras", QStringLiteral("the chat script of \"%1\" has other lines: %2").arg(name, QString::fromUtf8(chatText)));
}

QStringList Listed()
{
    DWORD bytes = 0;
    DWORD count = 0;
    RasEnumEntries(nullptr, nullptr, nullptr, &bytes, &count);
    std::vector<RASENTRYNAME> entries(count + 1);
    bytes = static_cast<DWORD>(entries.size() * sizeof(RASENTRYNAME));
    QStringList names;
    if (RasEnumEntries(nullptr, nullptr, entries.data(), &bytes, &count) != 0)
        return names;
    for (DWORD i = 0; i < count; ++i)
        names << QString::fromUtf16(entries[i].szEntryName);
    return names;
}

} // namespace

void FuzzRas(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const std::vector<QByteArray> parts = SplitParts(data, size, 7);
    const QString peers = DriveRoot() + QStringLiteral("/peers");
    qputenv("TV_RAS_PEERS", QFile::encodeName(peers));
    const QString keys = DriveRoot() + QStringLiteral("/keys");
    tv::SetSecretKeyFile(keys + QStringLiteral("/secret.key"));
    const QString current = QDir::currentPath();
    QDir::setCurrent(DriveRoot());

    QString name = QString::fromUtf8(parts[0]).left(RAS_MaxEntryName);
    RASENTRY e;
    e.dwfOptions = mode & (RASEO_UseCountryAndAreaCodes | RASEO_SpecificIpAddr | RASEO_SpecificNameServers |
                           RASEO_IpHeaderCompression | RASEO_RemoteDefaultGateway);
    if (mode & 0x20)
        e.dwfOptions |= RASEO_SwCompression;
    Copy(e.szLocalPhoneNumber, QString::fromUtf8(parts[1]));
    Copy(e.szAreaCode, QString::fromUtf8(parts[2]));
    Copy(e.szDeviceName, QString::fromUtf8(parts[3]));
    Copy(e.szDeviceType, QString::fromUtf8(parts[4]));
    e.ipaddr = {static_cast<BYTE>(mode), 1, 2, 3};
    TCHAR entryName[RAS_MaxEntryName + 1];
    Copy(entryName, name);
    const DWORD written = RasSetEntryProperties(nullptr, entryName, &e, sizeof e, nullptr, 0);
    if (written == 0) {
        RASDIALPARAMS params;
        Copy(params.szEntryName, name);
        Copy(params.szUserName, QString::fromUtf8(parts[5]));
        Copy(params.szPassword, QString::fromUtf8(parts[6]));
        const DWORD stored = RasSetEntryDialParams(nullptr, &params, (mode & 0x40) ? TRUE : FALSE);
        FuzzCheck(stored == 0, "ras", QStringLiteral("the dial parameters of the written entry \"%1\" give %2").arg(name).arg(stored));
        FuzzCheck(Listed().contains(name), "ras", QStringLiteral("the written entry \"%1\" is not listed").arg(name));
        CheckPeersFile(name, e, peers);
    }
    const QStringList outside = FilesOutside({peers, keys});
    FuzzCheck(outside.isEmpty(), "ras", QStringLiteral("the entry \"%1\" wrote %2").arg(name, outside.join(u',')));
    QDir::setCurrent(current);
    tv::SetSecretKeyFile(QString());
    CleanDrive();
}

} // namespace tv::fuzz
