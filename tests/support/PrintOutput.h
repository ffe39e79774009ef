// Test helpers for print-outs that end in files or in the print service: a PDF read back as
// text, and a stand-in for the print service's `lp` that records what it was given.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace tv::test {

// The text pdftotext reads from a PDF file; empty when the file is missing or unreadable.
// HasPdfToText tells whether the tool is there (tests skip their reading step without it).
inline bool HasPdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

inline QString PdfText(const QString& path)
{
    if (!QFile::exists(path))
        return {};
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Plays the print service's `lp` (TV_LP) while it lives: each call's arguments, one a line,
// go to Arguments() and the bytes it reads to Bytes(). With `refuse` it says so on its error
// output and ends with code 1, as lp does for a queue it does not know.
class RecordingPrintService {
public:
    explicit RecordingPrintService(bool refuse = false) : m_previous(qgetenv("TV_LP"))
    {
        const QString script = m_dir.filePath(QStringLiteral("lp"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray dir = QFile::encodeName(m_dir.path());
            file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + dir + "/args'\ncat >> '" + dir + "/bytes'\n" +
                       (refuse ? QByteArray("echo 'lp: The printer or class does not exist.' >&2\nexit 1\n") : QByteArray()));
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("TV_LP", QFile::encodeName(script));
    }
    ~RecordingPrintService()
    {
        if (m_previous.isEmpty())
            qunsetenv("TV_LP");
        else
            qputenv("TV_LP", m_previous);
    }
    QStringList Arguments() const { return QString::fromUtf8(Read(QStringLiteral("args"))).split(u'\n', Qt::SkipEmptyParts); }
    QByteArray Bytes() const { return Read(QStringLiteral("bytes")); }

private:
    QByteArray Read(const QString& name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace tv::test
