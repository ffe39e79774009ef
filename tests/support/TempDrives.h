// Temporary drives for tests: while a TempDrives object lives, drive C (and any other drive a
// test asks for), the layer's data root, the temporary folder and the program file all point
// into one fresh temporary folder, so a test can use Windows paths ("C:\Data\x.txt") and never
// writes outside it. Everything is restored (and the folder removed) at destruction.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

namespace tv::test {

class TempDrives {
public:
    TempDrives();
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    // The native temporary folder that holds everything.
    QString Root() const { return m_dir.path(); }
    // Maps a drive letter to <root>/<letter> (created) and returns that native folder.
    QString MapDrive(QChar letter);
    // Makes `windowsPath` (e.g. "C:\TV\OrderDialer.exe") the program file; its folder and an
    // empty file are created.
    void SetProgramFile(const QString& windowsPath);
    // Writes or reads a file by its Windows (or native) path; folders are created on write.
    // Read returns "<missing>" for a file that cannot be read.
    bool Write(const QString& path, const QByteArray& bytes);
    QByteArray Read(const QString& path) const;
    // The files in the folder at a Windows (or native) path and in every folder below it, as
    // paths relative to it ("TV-ab12cd/TVx1y2z3"); empty folders are not listed.
    static QStringList FilesUnder(const QString& path);

private:
    QTemporaryDir m_dir;
};

} // namespace tv::test
