// A plain blocking order-line client for the peers' own tests: it reads the server's lines and
// sends its own in code page 737, with every wait bounded.
#pragma once

#include "platform/win32/CodePage.h"

#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

namespace tvpeers::testing {

class LineClient
{
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(3000);
    }

    // The next line (without CR LF, decoded), or a null string when none came within ms.
    QString readLine(int ms = 3000)
    {
        const QDeadlineTimer until(ms);
        while (!m_buffer.contains("\r\n")) {
            if (!readChunk(until))
                return {};
        }
        const qsizetype end = m_buffer.indexOf("\r\n");
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        return tv::Decode(tv::CodePage::Oem, line);
    }

    // One receive as it came from the socket (appended to the line buffer too); empty when
    // nothing came within ms.
    QByteArray readChunk(int ms)
    {
        const qsizetype before = m_buffer.size();
        readChunk(QDeadlineTimer(ms));
        return m_buffer.mid(before);
    }

    void sendRaw(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(3000);
    }
    void sendLine(const QString& text) { sendRaw(tv::Encode(tv::CodePage::Oem, text) + "\r\n"); }

    // True when the server closed the connection within ms (unread bytes are dropped).
    bool waitForClose(int ms = 3000)
    {
        const QDeadlineTimer until(ms);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !until.hasExpired()) {
            m_socket.waitForReadyRead(int(std::min<qint64>(until.remainingTime(), 50)));
            m_buffer += m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    void close() { m_socket.disconnectFromHost(); }

private:
    bool readChunk(const QDeadlineTimer& until)
    {
        while (m_socket.bytesAvailable() == 0) {
            if (until.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
                return false;
            m_socket.waitForReadyRead(int(std::min<qint64>(until.remainingTime(), 50)));
        }
        m_buffer += m_socket.readAll();
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace tvpeers::testing
