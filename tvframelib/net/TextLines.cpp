#include "tvframelib/net/TextLines.h"

#include <algorithm>
#include <string_view>

namespace tv::net {

qsizetype FindTerminator(QByteArrayView buffer, QByteArrayView terminator, qsizetype from)
{
    if (terminator.isEmpty() || from < 0 || from > buffer.size())
        return -1;
    // The terminator's first byte is looked for with memchr: a general search costs more per
    // line than the line's own handling in a lock-step exchange.
    const std::string_view text(buffer.data(), static_cast<size_t>(buffer.size()));
    const size_t found = text.find(std::string_view(terminator.data(), static_cast<size_t>(terminator.size())),
                                   static_cast<size_t>(from));
    return found == std::string_view::npos ? -1 : static_cast<qsizetype>(found);
}

bool CutLine(QByteArray& buffer, const QByteArray& terminator, bool dropLineFeeds, QByteArray& line)
{
    qsizetype scanned = 0;
    return CutLine(buffer, terminator, dropLineFeeds, line, scanned);
}

bool CutLine(QByteArray& buffer, const QByteArray& terminator, bool dropLineFeeds, QByteArray& line,
             qsizetype& scanned)
{
    if (terminator.isEmpty())
        return false;
    // A terminator may have begun in the last bytes searched.
    const qsizetype from = std::clamp<qsizetype>(scanned - (terminator.size() - 1), 0, buffer.size());
    const qsizetype end = FindTerminator(buffer, terminator, from);
    if (end < 0) {
        scanned = buffer.size();
        return false;
    }
    line = buffer.left(end);
    buffer.remove(0, end + terminator.size());
    scanned = 0;
    if (dropLineFeeds)
        line.replace("\n", "");
    return true;
}

bool CutLengthMessage(QByteArray& buffer, quint32 maxLength, QByteArray& message)
{
    qsizetype start = 0;  // bad lengths are skipped first and removed in one go
    bool found = false;
    while (buffer.size() - start >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData() + start);
        const quint32 length = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        if (length < 1 || length > maxLength) {
            start += 4;
            continue;
        }
        if (buffer.size() - start - 4 < qsizetype(length))
            break;
        message = buffer.mid(start + 4, qsizetype(length));
        start += 4 + qsizetype(length);
        found = true;
        break;
    }
    buffer.remove(0, start);
    return found;
}

} // namespace tv::net
