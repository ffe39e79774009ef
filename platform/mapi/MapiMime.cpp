// The MIME form of a mail for the transfer program: headers, a UTF-8 body, base64 parts.
#include "platform/mapi/Mapi.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace tv::mapi {
namespace {

bool IsPlainAscii(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// A header text: as it is when printable ASCII, else one RFC 2047 word (UTF-8, base64).
// Line breaks never reach a header.
QByteArray HeaderText(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (IsPlainAscii(s))
        return s.toLatin1();
    return "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
}

// A file name for a quoted parameter: quotes, backslashes and control characters become "_".
QByteArray FileNameParameter(QString s)
{
    for (QChar& c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return HeaderText(s);
}

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

// One address for a header: a display name before "<address>" is encoded on its own, so
// that the address itself stays readable to the transfer program.
QByteArray HeaderAddress(const QString& text)
{
    static const QRegularExpression named(QStringLiteral("^(.*)<([^<>]+)>\\s*$"));
    const QRegularExpressionMatch m = named.match(text);
    if (!m.hasMatch())
        return HeaderText(text);
    const QString name = m.captured(1).trimmed();
    const QByteArray address = "<" + HeaderText(m.captured(2).trimmed()) + ">";
    return name.isEmpty() ? address : HeaderText(name) + " " + address;
}

QByteArray AddressList(const MailRequest& request, ULONG recipClass)
{
    QByteArray list;
    for (const MailRecipient& r : request.recipients) {
        if (r.recipClass != recipClass)
            continue;
        if (!list.isEmpty())
            list += ", ";
        list += HeaderAddress(r.address.qt());
    }
    return list;
}

QByteArray BodyBytes(const QString& body)
{
    QString text = body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

} // namespace

QByteArray MimeMessage(const MailRequest& request, const QByteArray& boundary)
{
    QByteArray out;
    const struct {
        const char* name;
        ULONG recipClass;
    } lists[] = {{"To", MAPI_TO}, {"Cc", MAPI_CC}, {"Bcc", MAPI_BCC}};
    for (const auto& l : lists) {
        const QByteArray addresses = AddressList(request, l.recipClass);
        if (!addresses.isEmpty())
            out += QByteArray(l.name) + ": " + addresses + "\r\n";
    }
    out += "Subject: " + HeaderText(request.subject.qt()) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                Base64Lines(BodyBytes(request.body.qt()));
    if (request.attachments.empty())
        return out + textPart;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    for (const MailAttachment& a : request.attachments) {
        QFile file(a.nativePath.qt());
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QByteArray name = FileNameParameter(a.name.qt());
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += Base64Lines(data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace tv::mapi
