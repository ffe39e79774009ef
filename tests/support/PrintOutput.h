// Test helpers for print-outs that end in files or in the print service: a PDF read back by
// poppler's tools (text, pages, paper), a stand-in for the print service's `lp` that records
// what it was given, and one for `lpstat -v` that names the queues' devices.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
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

// The output of a poppler tool; empty when the file is missing or the tool fails.
inline QString PopplerOutput(const char* tool, QStringList arguments, const QString& path)
{
    if (!QFile::exists(path))
        return {};
    QProcess p;
    arguments << path;
    if (QLatin1String(tool) == QLatin1String("pdftotext"))
        arguments << QStringLiteral("-");
    p.start(QStandardPaths::findExecutable(QString::fromLatin1(tool)), arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the whole file, or of page `page` (from 1) alone.
inline QString PdfText(const QString& path, int page = 0)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return PopplerOutput("pdftotext", arguments, path);
}

// What pdfinfo reads of a PDF: its page count and the size of its first page in points
// (0 and an empty size when it cannot be read).
struct PdfInfo {
    int pages = 0;
    double width = 0;
    double height = 0;
    bool Landscape() const { return width > height; }
};
inline PdfInfo ReadPdfInfo(const QString& path)
{
    PdfInfo info;
    for (const QString& line : PopplerOutput("pdfinfo", {}, path).split(u'\n')) {
        const QString value = line.section(u':', 1).trimmed();
        if (line.startsWith(QStringLiteral("Pages:")))
            info.pages = value.toInt();
        if (line.startsWith(QStringLiteral("Page size:"))) {
            // "841.89 x 595.276 pts (A4)"
            const QStringList parts = value.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() >= 3) {
                info.width = parts[0].toDouble();
                info.height = parts[2].toDouble();
            }
        }
    }
    return info;
}

// The rows of a workbook's first worksheet as python3-openpyxl reads them, each cell's value as
// Python writes it (an empty text for an empty cell), the cells of a row joined by tabs; empty
// when the file cannot be read. HasWorkbookReader tells whether the reader is there.
inline QString WorkbookPython()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFile::exists(system) ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}
inline bool HasWorkbookReader()
{
    QProcess p;
    p.start(WorkbookPython(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
inline QStringList WorkbookRows(const QString& path)
{
    QProcess p;
    p.start(WorkbookPython(), {QStringLiteral("-c"),
                               QStringLiteral("import sys, openpyxl\n"
                                              "for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows(values_only=True):\n"
                                              "    sys.stdout.buffer.write(('\\t'.join('' if v is None else str(v) for v in row) + '\\n').encode('utf-8'))\n"),
                               path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A shell script standing in for a program that the environment variable `variable` names,
// while it lives; the script works in Folder() and the variable is restored at the end.
class ScriptedProgram {
public:
    ScriptedProgram(const char* variable, const QString& name, const QByteArray& body) : m_variable(variable), m_previous(qgetenv(variable))
    {
        const QString script = m_dir.filePath(name);
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\ncd '" + QFile::encodeName(m_dir.path()) + "'\n" + body);
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv(variable, QFile::encodeName(script));
    }
    ~ScriptedProgram()
    {
        if (m_previous.isEmpty())
            qunsetenv(m_variable);
        else
            qputenv(m_variable, m_previous);
    }
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;
    QString Folder() const { return m_dir.path(); }
    QByteArray Read(const QString& name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    const char* m_variable;
    QByteArray m_previous;
};

// Plays the print service's `lp` (TV_LP) while it lives: each call's arguments, one a line,
// go to Arguments() and the bytes it reads to Bytes(). With `refuse` it says so on its error
// output and ends with code 1, as lp does for a queue it does not know.
class RecordingPrintService {
public:
    explicit RecordingPrintService(bool refuse = false)
        : m_program("TV_LP", QStringLiteral("lp"),
                    QByteArray("printf '%s\\n' \"$@\" >> args\ncat >> bytes\n") +
                        (refuse ? QByteArray("echo 'lp: The printer or class does not exist.' >&2\nexit 1\n") : QByteArray()))
    {
    }
    QStringList Arguments() const { return QString::fromUtf8(m_program.Read(QStringLiteral("args"))).split(u'\n', Qt::SkipEmptyParts); }
    QByteArray Bytes() const { return m_program.Read(QStringLiteral("bytes")); }
    // The file that holds the bytes, for a reader of their format (a PDF for pdfinfo).
    QString BytesFile() const { return m_program.Folder() + QStringLiteral("/bytes"); }

private:
    ScriptedProgram m_program;
};

// Plays the print service's `lpstat -v` (TV_LPSTAT) while it lives: it prints `lines` (e.g.
// "device for Epson_LQ: parallel:/dev/lp1") and records how it was called in Calls().
class PrintServiceDevices {
public:
    explicit PrintServiceDevices(const QStringList& lines)
        : m_program("TV_LPSTAT", QStringLiteral("lpstat"),
                    "printf '%s\\n' \"$*\" >> calls\ncat <<'EOF'\n" + lines.join(u'\n').toUtf8() + "\nEOF\n")
    {
    }
    QStringList Calls() const { return QString::fromUtf8(m_program.Read(QStringLiteral("calls"))).split(u'\n', Qt::SkipEmptyParts); }

private:
    ScriptedProgram m_program;
};

} // namespace tv::test
