// The device side of each family of serial devices, for DevicePeer.
//
// Script actions per family (DevicePeer.h):
//   Epson family  Answer: ACK and the answer frame (error code, device status 00, `status` as
//                 the fiscal status, `data` as the fields); Busy: the same with device status
//                 01; Nak: NAK; Garbled: a frame whose status fields are no hexadecimal numbers
//                 (the verifying variant: a wrong checksum, repeated correctly on the driver's
//                 NAK); Cut: ACK and the first bytes of a frame.
//   ICS           Answer: `data`, EOT, CR; Garbled: `data`, EOT and no CR; Cut: half of `data`.
//   EuroSmart     Answer: a 15-byte frame with `error` as its error byte (an 'E' frame when
//                 error is 'E'); Nak: NAK; Garbled: an 'E' frame; Cut: DLE STX and three bytes.
//   Line devices  Answer: `data` and the family's line end; Cut: `data` without it.
// Silent answers nothing, Hangup closes the line. Enquiries (ENQ) are answered from a queue of
// their own (ACK when it is empty; -1 answers nothing).
//
// Each family checks what it receives by its protocol's rule (DevicePeer.h, 4): the Epson frame's
// two checksum digits; the EuroSmart frame's DLE doubling, check byte and sequence (one more
// than the frame before); the SP300 frame's XOR and sum bytes; the ICS command line's "KX" and
// CR. The line devices' protocols carry no check value.
#pragma once

#include "tests/peers/devices/DevicePeer.h"

#include <atomic>
#include <deque>
#include <initializer_list>
#include <mutex>

namespace tv::peers {

// Answers to enquiries, shared by the families that have them.
class EnquiryScript {
public:
    void Enquiries(std::initializer_list<int> replies);
    // The answer once the queue is spent (ACK unless set).
    void OtherwiseEnquiries(int reply);
    QByteArray NextEnquiryReply();

private:
    std::mutex m_lock;
    std::deque<int> m_replies;
    int m_otherwise = 0x06;
};

class EpsonFamily : public DeviceFamily, public EnquiryScript {
public:
    // `verifying`: the device of the verifying exchange (no leading ACK check by the driver,
    // answers repeated on NAK).
    explicit EpsonFamily(bool verifying = false) : m_verifying(verifying) {}
    int RequestLength(const QByteArray& pending) const override;
    QByteArray Respond(const QByteArray& request, DevicePeer& peer) override;
    // A complete answer frame: STX, "EE/DD/FF/", data, checksum, ETX.
    static QByteArray AnswerFrame(int error, int device, int fiscal, const QByteArray& data);

private:
    bool m_verifying;
    QByteArray m_lastAnswer;
};

class IcsFamily : public DeviceFamily {
public:
    int RequestLength(const QByteArray& pending) const override;
    QByteArray Respond(const QByteArray& request, DevicePeer& peer) override;
};

class EuroSmartFamily : public DeviceFamily, public EnquiryScript {
public:
    int RequestLength(const QByteArray& pending) const override;
    QByteArray Respond(const QByteArray& request, DevicePeer& peer) override;
    // The sequence the next frame must carry (1 for a driver that has sent nothing yet).
    void ExpectSequence(int sequence);

private:
    void CheckFrame(const QByteArray& frame, DevicePeer& peer);
    std::atomic<unsigned> m_nextSequence {1};
};

// The SP300 printer: requests are the prefix, a command of the code's length and two check
// bytes. Answer: `data` as it stands, or when empty a reply of the code's length whose fields
// carry `status` (command '0': the sale-state byte 4; '1': the amount due in hundredths at
// byte 42; '6': the receipt number at byte 2). Nak: NAK and a status byte.
class StarFamily : public DeviceFamily {
public:
    int RequestLength(const QByteArray& pending) const override;
    QByteArray Respond(const QByteArray& request, DevicePeer& peer) override;
};

// Devices that speak in lines: the receipt printer (requests end at CR, no answers), the
// barcode collector (a request is what arrives at once; answers end with CR LF) and the scale
// (sends by itself).
class LineFamily : public DeviceFamily {
public:
    enum Kind { Printer, Collector, Scale };
    explicit LineFamily(Kind kind) : m_kind(kind) {}
    int RequestLength(const QByteArray& pending) const override;
    QByteArray Respond(const QByteArray& request, DevicePeer& peer) override;

private:
    Kind m_kind;
};

} // namespace tv::peers
