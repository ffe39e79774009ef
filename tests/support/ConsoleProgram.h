// Runs a program without windows (a QCoreApplication only) that is built beside the test
// programs: without QT_QPA_PLATFORM, so that it has no platform at all, and ended when it has
// not finished in time (a loop that asks nobody again and again).
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

namespace tv::test {

struct ConsoleRun {
    bool found = false;     // the program is there
    bool finished = false;  // it ended by itself within the time
    int exitCode = -1;
    QString out;
    QString err;
};

inline ConsoleRun RunConsoleProgram(const char* program, const QStringList& arguments, int milliseconds = 60000)
{
    ConsoleRun run;
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(program));
    run.found = QFileInfo::exists(path);
    if (!run.found)
        return run;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(path, arguments);
    run.finished = p.waitForFinished(milliseconds) && p.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace tv::test
