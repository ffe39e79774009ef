#include "tvframelib/net/TextLines.h"

namespace tv::net {

bool CutLine(QByteArray& buffer, const QByteArray& terminator, bool dropLineFeeds, QByteArray& line)
{
    if (terminator.isEmpty())
        return false;
    const qsizetype end = buffer.indexOf(terminator);
    if (end < 0)
        return false;
    line = buffer.left(end);
    buffer.remove(0, end + terminator.size());
    if (dropLineFeeds)
        line.replace("\n", "");
    return true;
}

} // namespace tv::net
