// Temporary drives for tests.
#include "tests/support/TempDrives.h"

#include "platform/win32/Path.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace tv::test {

TempDrives::TempDrives()
{
    tv::ResetPathOverrides();
    tv::SetDataRoot(m_dir.path() + QStringLiteral("/data"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/temp"));
    tv::SetTempFolder(m_dir.path() + QStringLiteral("/temp"));
    MapDrive(u'C');
}

TempDrives::~TempDrives() { tv::ResetPathOverrides(); }

QString TempDrives::MapDrive(QChar letter)
{
    const QString folder = m_dir.path() + QChar(u'/') + letter.toLower();
    QDir().mkpath(folder);
    tv::SetDriveRoot(letter, folder);
    return folder;
}

void TempDrives::SetProgramFile(const QString& windowsPath)
{
    Write(windowsPath, QByteArray());
    tv::SetProgramFile(windowsPath);
}

bool TempDrives::Write(const QString& path, const QByteArray& bytes)
{
    const QString native = tv::NativePath(path);
    if (native.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(native).path());
    QFile file(native);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray TempDrives::Read(const QString& path) const
{
    QFile file(tv::NativePath(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList TempDrives::FilesUnder(const QString& path)
{
    const QString native = tv::NativePath(path);
    if (native.isEmpty())
        return {};
    const QDir folder(native);
    QStringList files;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << folder.relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace tv::test
