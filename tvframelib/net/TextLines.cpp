#include "tvframelib/net/TextLines.h"

#include <algorithm>

namespace tv::net {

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
    const qsizetype end = buffer.indexOf(terminator, from);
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

} // namespace tv::net
