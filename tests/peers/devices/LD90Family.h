// The LD90 fiscal printer's side of the line, for DevicePeer.
//
// The printer keeps its day and receipt state: the open-day command opens the day, the
// open-receipt command a receipt, the end of a receipt closes it and advances the receipt
// number, a day end closes the day. Status replies (ESC '+' 0Ah) report that state.
//
// Every request but the error enquiry takes one action of the script:
//   Answer   the printer's own answer (ACK; the counted replies of the enquiries), or `data`
//            as it stands when the action carries data
//   Busy     the same, with the status's busy flag set
//   Nak      NAK; Silent nothing; Cut the first two bytes of the answer; Garbled a counted
//            reply of the wrong shape; Hangup closes the line.
// The error enquiry (ESC '+' 09h) is always answered with a short counted reply.
//
// Journal frames (ESC B0h ':' STX ...) are answered with counted journal replies: the
// identification, the journal status (both areas ready unless `journalReady` says otherwise),
// the journal in blocks of `blockSize` from the requested offset (the next block after each
// acknowledgement, then an empty block), and 'a' to the checks.
//
// Every request is checked (DevicePeer.h, 4): text frames for their brackets, journal frames for
// their length, CRC-16/ARC, ETX and the sequence byte each command must carry.
#pragma once

#include "tests/peers/devices/DevicePeer.h"

#include <mutex>

namespace tv::peers {

class LD90Family : public DeviceFamily {
public:
    int RequestLength(const QByteArray& pending) const override;
    QByteArray Respond(const QByteArray& request, DevicePeer& peer) override;

    // A counted reply: ESC 'r', the 16-bit big-endian count, the payload.
    static QByteArray Counted(const QByteArray& payload);
    // A journal reply of `command` with the sequence and data.
    static QByteArray JournalReply(char command, unsigned char sequence, const QByteArray& data);

    // The printer's state, readable and settable by tests (under the family's lock).
    struct State {
        bool dayOpen = false;
        bool receiptOpen = false;
        int receiptNumber = 41;
        int fiscalDay = 7;
        QByteArray headerOem;         // the header lines as the printer holds them (737)
        QByteArray identity = "LD 90 0012345";
        QByteArray journal;           // the journal's bytes
        int blockSize = 64;
        unsigned char journalSequence = 0x05;
        int journalReady = 3;         // bit 0: area 0 ready, bit 1: area 1 ready
        bool checkRefused = false;    // the reception check answers 'n'
    };
    State state();
    void setState(const State& s);
    // The sequence byte the driver holds, for a driver that did not start afresh (0 at start).
    void ExpectJournalSequence(unsigned char sequence);

private:
    QByteArray Reply(const QByteArray& request, DevicePeer& peer);
    void CheckTextFrame(const QByteArray& request, DevicePeer& peer) const;
    void CheckJournalFrame(const QByteArray& request, DevicePeer& peer);
    void NoteJournalReply(const QByteArray& request, const QByteArray& reply);
    QByteArray Answer(const QByteArray& request);
    QByteArray JournalAnswer(const QByteArray& request);
    QByteArray Status(bool busy) const;

    mutable std::mutex m_lock;
    State m_state;
    unsigned char m_driverSequence = 0;   // the driver's sequence byte, followed from our replies
    int m_journalOffset = 0;   // where the next block starts during a download
    bool m_downloading = false;
};

} // namespace tv::peers
