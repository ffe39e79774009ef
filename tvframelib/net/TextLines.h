// Cutting a stream of received bytes into text lines, shared by the line-oriented sockets.
#pragma once

#include <QtCore/QByteArray>

namespace tv::net {

// Cuts the first complete line off the front of `buffer`: the bytes before the first
// `terminator` (CR for commands, CR LF for the order line) go to `line`, the terminator is
// dropped, and with `dropLineFeeds` every LF inside the line is removed too (`line` may then
// be empty: callers skip empty lines). FALSE, with `buffer` unchanged, when no terminator has
// arrived yet or the terminator is empty. One line at a time, so that a handler that receives
// again while it runs finds the rest of the buffer in order.
bool CutLine(QByteArray& buffer, const QByteArray& terminator, bool dropLineFeeds, QByteArray& line);

} // namespace tv::net
