// Serial device simulators: a device's side of the line on a pseudo-terminal pair.
//
// The driver under test opens the terminal's device file as its COM port (SetPortTarget); the
// simulator reads the master side on a thread of its own, cuts what the driver sends into
// requests with its family's framing, answers each request from a script, and records every
// byte both ways.
//
//  1. A family (DeviceFamily) knows how requests end and how its device frames an answer; the
//     script says, request by request, what the device does: answer, refuse with NAK, report
//     busy, stay silent, send a garbled frame, send half a frame and stop, or hang up the line.
//  2. The transcript lists each request and each answer on its own line, "> " for what the
//     driver sent and "< " for what the device sent, control characters by name (<STX>) and
//     bytes above 7Fh as {C6}; tests compare it with golden files.
//  3. Bytes that never make a complete request are taken as one request once the line has been
//     quiet for 100 ms, so nothing the driver sends goes unrecorded.
//  4. Every request is checked by the protocol's own rule (check values, sequence numbers,
//     lengths), computed here and never taken from the driver. A request that breaks it is a
//     fault: the transcript gets a line "! " and the fault's text, and Faults() lists it, which
//     the device tests check after every test.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tv::peers {

// What the device does with one request of the script.
struct DeviceAction {
    enum Kind { Answer, Nak, Busy, Silent, Garbled, Cut, Hangup };
    Kind kind = Answer;
    QByteArray data;   // the answer's data (fields, text), as the family frames it
    int error = 0;     // the device's error code for families that carry one
    int status = 0;    // a family's status byte (e.g. the fiscal status of the Epson family)

    static DeviceAction Reply(QByteArray data = {}, int error = 0, int status = 0)
    {
        return {Answer, std::move(data), error, status};
    }
    static DeviceAction Of(Kind kind) { return {kind, {}, 0, 0}; }
};

class DevicePeer;

// The device side of one protocol.
class DeviceFamily {
public:
    virtual ~DeviceFamily() = default;
    // The length of the complete request at the start of `pending`; 0 while it is incomplete.
    virtual int RequestLength(const QByteArray& pending) const = 0;
    // What the device sends back for a request; the family takes actions from the peer's
    // script where the request calls for one.
    virtual QByteArray Respond(const QByteArray& request, DevicePeer& peer) = 0;
};

class DevicePeer {
public:
    explicit DevicePeer(std::unique_ptr<DeviceFamily> family);
    ~DevicePeer();

    // The terminal device file that stands for the port ("/dev/pts/N").
    QString DeviceFile() const { return m_deviceFile; }
    // Maps "COM<port>" to this device.
    void AttachAsPort(int port) const;

    // Appends actions for the next requests that call for one.
    void Script(std::initializer_list<DeviceAction> actions);
    // The next action; when the script is spent, the standing action (a plain answer without
    // data unless Otherwise set another).
    DeviceAction NextAction();
    void Otherwise(DeviceAction action);
    // Sends bytes as the device, unasked (a scale sends its frames by itself).
    void Send(const QByteArray& bytes);
    // Closes the line from the device's side: the driver's next read fails.
    void HangUp();
    // Waits until every byte the driver sent has been read and answered and the line has been
    // quiet for `quietMs`, counted from this call at the earliest.
    void Settle(int quietMs = 150);

    // Records a request that breaks the protocol's rule (see 4 above).
    void Fault(const QString& what);
    // The faults so far; TakeFaults also forgets them (for tests that send bad frames on purpose).
    QStringList Faults() const;
    QStringList TakeFaults();

    // The transcript so far (see 2 above); Clear forgets it.
    QByteArray Transcript() const;
    void ClearTranscript();
    // The requests seen so far, raw.
    int RequestCount() const;
    // Bytes as the transcript writes them.
    static QByteArray Printable(const QByteArray& bytes);

private:
    void Run();
    void Record(char direction, const QByteArray& bytes);
    void Write(const QByteArray& bytes);

    std::unique_ptr<DeviceFamily> m_family;
    int m_master = -1;
    int m_slave = -1;
    QString m_deviceFile;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_hungUp {false};
    std::atomic<long long> m_lastActivityMs {0};
    std::atomic<int> m_pendingBytes {0}; // read from the line, not yet a whole request
    mutable std::mutex m_lock;
    std::deque<DeviceAction> m_script;
    DeviceAction m_otherwise = DeviceAction::Reply();
    QByteArray m_transcript;
    QStringList m_faults;
    int m_requests = 0;
};

} // namespace tv::peers
