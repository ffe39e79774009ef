// The socket framings: received bytes cut into length-prefixed messages and into command lines,
// as CTVSocket cuts them. The bytes arrive in pieces whose sizes the leading byte picks; the
// messages and lines cut must be the same however the stream was split, each message's length
// within the allowed range, and what is left in the buffer never a whole message or line.
#include "tests/fuzz/FuzzTargets.h"

#include "tvframelib/net/NetIds.h"
#include "tvframelib/net/TextLines.h"

#include <algorithm>

namespace tv::fuzz {

namespace {

// The stream as receives would hand it over: pieces of 1 to `largest` bytes, their sizes
// taken in turn from the stream's own bytes (so that one input tries many splits).
std::vector<QByteArray> Pieces(const QByteArray& stream, int largest)
{
    std::vector<QByteArray> pieces;
    qsizetype at = 0;
    while (at < stream.size()) {
        const int size = 1 + static_cast<unsigned char>(stream[at]) % largest;
        pieces.push_back(stream.mid(at, size));
        at += size;
    }
    return pieces;
}

// Small limits reach the range checks with short inputs; the socket's own limit is kept too.
quint32 LimitFor(std::uint8_t mode)
{
    switch (mode % 4) {
    case 0: return TVSOCKET_MAX_MESSAGE;
    case 1: return 1;
    case 2: return 16;
    default: return 300;
    }
}

std::vector<QByteArray> Messages(const std::vector<QByteArray>& pieces, quint32 limit, QByteArray& rest)
{
    std::vector<QByteArray> messages;
    QByteArray message;
    rest.clear();
    for (const QByteArray& piece : pieces) {
        rest += piece;
        while (tv::net::CutLengthMessage(rest, limit, message)) {
            FuzzCheck(!message.isEmpty() && quint32(message.size()) <= limit, "framing",
                      QStringLiteral("a message of %1 bytes was cut with the limit %2").arg(message.size()).arg(limit));
            messages.push_back(message);
        }
    }
    return messages;
}

void CheckLengthFraming(const QByteArray& stream, std::uint8_t mode)
{
    const quint32 limit = LimitFor(mode);
    QByteArray whole;
    const std::vector<QByteArray> once = Messages({stream}, limit, whole);
    QByteArray split;
    const std::vector<QByteArray> inPieces = Messages(Pieces(stream, 1 + mode % 64), limit, split);
    FuzzCheck(once == inPieces, "framing", QStringLiteral("the messages depend on how the stream was split"));
    FuzzCheck(whole == split, "framing", QStringLiteral("the bytes left depend on how the stream was split"));
    // what is left is the start of one message whose length is in range
    if (whole.size() >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(whole.constData());
        const quint32 length = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        FuzzCheck(length >= 1 && length <= limit && whole.size() < qsizetype(4 + length), "framing",
                  QStringLiteral("a complete message or a bad length was left in the buffer"));
    }
}

// Lines cut from a buffer that grows piece by piece (remembering what was searched) are the
// lines cut from the whole stream at once.
void CheckLineFraming(const QByteArray& stream, std::uint8_t mode)
{
    const QByteArray terminator = (mode & 0x40) ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
    const bool dropLineFeeds = (mode & 0x80) != 0;
    std::vector<QByteArray> once;
    QByteArray whole = stream;
    QByteArray line;
    while (tv::net::CutLine(whole, terminator, dropLineFeeds, line))
        once.push_back(line);
    std::vector<QByteArray> inPieces;
    QByteArray buffer;
    qsizetype scanned = 0;
    for (const QByteArray& piece : Pieces(stream, 1 + mode % 64)) {
        buffer += piece;
        while (tv::net::CutLine(buffer, terminator, dropLineFeeds, line, scanned))
            inPieces.push_back(line);
    }
    FuzzCheck(once == inPieces, "framing", QStringLiteral("the lines depend on how the stream was split"));
    FuzzCheck(whole == buffer && !buffer.contains(terminator), "framing", QStringLiteral("a whole line was left in the buffer"));
}

} // namespace

void FuzzFraming(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = TakeMode(data, size);
    const QByteArray stream(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (mode & 0x20)
        CheckLineFraming(stream, mode);
    else
        CheckLengthFraming(stream, mode);
}

} // namespace tv::fuzz
