// Cutting a stream of received bytes into text lines, shared by the line-oriented sockets, and
// into length-prefixed messages.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace tv::net {

// Where the first `terminator` at or after `from` begins in `buffer`; -1 when none has arrived
// (or the terminator is empty).
qsizetype FindTerminator(QByteArrayView buffer, QByteArrayView terminator, qsizetype from);

// Cuts the first complete line off the front of `buffer`: the bytes before the first
// `terminator` (CR for commands, CR LF for the order line) go to `line`, the terminator is
// dropped, and with `dropLineFeeds` every LF inside the line is removed too (`line` may then
// be empty: callers skip empty lines). FALSE, with `buffer` unchanged, when no terminator has
// arrived yet or the terminator is empty. One line at a time, so that a handler that receives
// again while it runs finds the rest of the buffer in order.
bool CutLine(QByteArray& buffer, const QByteArray& terminator, bool dropLineFeeds, QByteArray& line);
// The same for a buffer that grows by receives: `scanned` counts the leading bytes already
// searched in vain (0 for a new buffer), so each byte is looked at once however slowly a long
// line arrives. It is kept up to date; the buffer may only be appended to between calls.
bool CutLine(QByteArray& buffer, const QByteArray& terminator, bool dropLineFeeds, QByteArray& line,
             qsizetype& scanned);

// Length framing: a 4-byte little-endian length L, then L bytes. Takes the first complete
// message off the front of `buffer` into `message`. A length outside 1..`maxLength` is dropped
// with its 4 bytes and the next 4 bytes are read as a length. FALSE, with `buffer` holding
// only the start of a message (or fewer than 4 bytes), when no complete message is there.
bool CutLengthMessage(QByteArray& buffer, quint32 maxLength, QByteArray& message);

} // namespace tv::net
