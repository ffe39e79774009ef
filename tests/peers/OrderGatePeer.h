// The scripted order server: a stand-in for the supplier's OrderGate that the order client's
// tests and the main job run against. It listens on 127.0.0.1 only, on an ephemeral port, and
// plays one script per accepted connection (a session), on a thread of its own.
//
// Invariants:
//  1. Every byte received from the client is kept, in order, per session (the transcript),
//     including what arrives after a failed expectation, up to the close.
//  2. Every wait is bounded: each expectation by its time-out, the whole run by the deadline
//     (default 60 s from start()); the server stops by itself when the last session ends or the
//     deadline passes, and closes its listening socket then.
//  3. A failed expectation ends its session at once (the server closes the connection) and is
//     recorded as one failure message naming the session, the step, what was expected and what
//     came. Sessions still to come are then not waited for; each is recorded as "not played".
//
// Session states: waiting for a connection -> playing steps -> end grace (the client may close;
// any line it sends is a failure) -> closed. The thread function run() drives them.
//
// Typical use in a test:
//   tvpeers::OrderGatePeer gate(script);
//   ASSERT_TRUE(gate.start()) << gate.failures().join('\n');
//   client.connectTo("127.0.0.1", gate.port()); ...
//   ASSERT_TRUE(gate.waitForFinished(20000));
//   EXPECT_TRUE(gate.passed()) << gate.report();
//   EXPECT_EQ(gate.transcript(), expectedBytes);
#pragma once

#include "tests/peers/OrderGateScript.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace tvpeers {

class OrderGatePeer
{
public:
    explicit OrderGatePeer(const OrderGateScript& script);
    // One script per connection, in the order the connections are accepted.
    explicit OrderGatePeer(const QList<OrderGateScript>& sessions);
    // Stops the server (bounded) and joins its thread.
    ~OrderGatePeer();
    OrderGatePeer(const OrderGatePeer&) = delete;
    OrderGatePeer& operator=(const OrderGatePeer&) = delete;

    // Before start(): the time the whole run may take (default 60000 ms), and a fixed port for
    // manual runs (default 0: an ephemeral port).
    void setDeadline(int ms);
    void setPort(quint16 port);

    // Listens on 127.0.0.1 and starts playing on the server's thread. Returns false (and
    // records the reason in failures()) when a script is invalid, it was already started, or
    // the port cannot be bound.
    bool start();
    // The port being listened on; 0 before a successful start().
    quint16 port() const;
    static QString address() { return QStringLiteral("127.0.0.1"); }

    // Waits until every session has ended, at most ms. When pumpEvents is set and the calling
    // thread has a Qt event loop, its events are processed meanwhile (the client's
    // notification window may live there). Returns true when the run ended in time.
    bool waitForFinished(int ms, bool pumpEvents = true);
    // Ends the run now; sessions not yet over are recorded as stopped. Bounded (joins the
    // thread within a few seconds). Safe to call more than once.
    void stop();

    bool isFinished() const;
    // True when the run has ended with every session played and no failure.
    bool passed() const;
    QStringList failures() const;
    // Every byte received from the client / sent to it in the given session (empty when the
    // session never had a connection or does not exist).
    QByteArray transcript(int session = 0) const;
    QByteArray sentBytes(int session = 0) const;
    // The client's lines of the session, split at CR LF and decoded from 737.
    QStringList receivedLines(int session = 0) const;
    // The whole conversation as "S: ..." (server) and "C: ..." (client) lines, with the
    // connection events, for failure messages.
    QStringList conversation() const;
    // failures() and conversation() together, ready for a test's failure output.
    QString report() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tvpeers
