// What every device driver shares on its line: the deadlines of its waits, reading an answer
// byte by byte under a deadline, discarding stale input, and the letter tables applied to
// Windows-1253 texts on their way to a device.
//
//  1. Every wait has a deadline on the clock: an answer must be complete within the reply
//     deadline from the moment the reader is made, a device that reports itself busy is polled
//     no longer than the busy deadline, and an enquiry that keeps drawing refusals ends with the
//     reply deadline too. A read waits in the port (poll with a time-out), never in a loop of
//     empty reads.
//  2. Answer buffers are bounded: a reader stores at most its capacity and reports overflow, and
//     a driver takes an overflowing answer as a failed exchange.
//  3. Texts travel as Windows-1253 bytes (ToAnsi); device tables map those bytes.
#pragma once

#include "tvframelib/devices/SerialCommPort.h"

#include <QtCore/QByteArray>

#include <array>
#include <chrono>
#include <functional>

// Deadlines of a driver's waits, in milliseconds; tests shorten them.
struct DEVICE_DEADLINES {
    DWORD dwReply = 3000;        // an answer, from the frame written to its last byte
    DWORD dwBusy = 120000;       // a device that keeps reporting busy after a line or report
    DWORD dwEnquiryPause = 300;  // the pause after an enquiry that nothing answered
};

// Reads one answer under a deadline; the port's read time-outs are switched as needed and the
// caller switches them back (Set0Timeout) before its next exchange.
class CDeviceReply {
public:
    CDeviceReply(CSerialCommPort& port, DWORD deadlineMs, int capacity);

    // The next byte; FALSE when the deadline has passed with nothing more. Port failures throw.
    BOOL Next(BYTE& byte);
    // Stores a byte of the answer; FALSE (and the answer marked overflowed) past the capacity.
    BOOL Store(BYTE byte);
    const QByteArray& Bytes() const { return m_bytes; }
    void Forget() { m_bytes.clear(); m_bOverflow = FALSE; }
    BOOL Overflowed() const { return m_bOverflow; }
    int Count() const { return static_cast<int>(m_bytes.size()); }

private:
    CSerialCommPort& m_port;
    std::chrono::steady_clock::time_point m_deadline;
    int m_nCapacity;
    QByteArray m_bytes;
    BOOL m_bOverflow = FALSE;
};

namespace tv::devices {

// Switches the port to Set0Timeout and reads and discards up to `count` pending bytes.
void DiscardInput(CSerialCommPort& port, DWORD count);
// Writes all bytes; TRUE when every byte went out.
BOOL WriteBytes(CSerialCommPort& port, const QByteArray& bytes);
BOOL WriteByte(CSerialCommPort& port, BYTE byte);
// Calls `busy` until it answers FALSE, pausing `pauseMs` between calls, for at most
// `deadlineMs`; TRUE when the device stopped being busy, FALSE at the deadline.
BOOL WaitWhileBusy(const std::function<BOOL()>& busy, DWORD pauseMs, DWORD deadlineMs);

// A byte table: each byte maps to itself unless the table says otherwise.
using ByteTable = std::array<BYTE, 256>;
ByteTable IdentityTable();
// The text's 1253 bytes mapped through the table, as a text again.
CString MapText(const CString& text, const ByteTable& table);
QByteArray MapBytes(const QByteArray& bytes, const ByteTable& table);
// Two hexadecimal characters as a number; -1 when either is no hexadecimal digit.
int HexPair(char high, char low);

} // namespace tv::devices
