// INI files: the bytes are read as an INI file, and the file is written back and read again. The second write must give the same bytes as the first: a
// file the class wrote reads back as what it holds.
#include "tests/fuzz/FuzzTargets.h"

#include "tvframelib/core/IniFile.h"

#include <QtCore/QFile>

namespace tv::fuzz {

namespace {

QByteArray ReadBack(const QString& native)
{
    QFile file(native);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteRaw(const QString& native, const std::uint8_t* data, std::size_t size)
{
    QFile file(native);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

} // namespace

void FuzzIniFile(const std::uint8_t* data, std::size_t size)
{
    const QString root = DriveRoot();
    if (!WriteRaw(root + QStringLiteral("/in.ini"), data, size))
        return;
    CIniFile ini(CString(u"C:\\in.ini"));
    FuzzCheck(ini.ReadFile() == TRUE, "ini", QStringLiteral("an existing file was not read"));
    ini.SetPath(CString(u"C:\\first.ini"));
    ini.WriteFile();
    const QByteArray first = ReadBack(root + QStringLiteral("/first.ini"));

    CIniFile again(CString(u"C:\\first.ini"));
    again.ReadFile();
    again.SetPath(CString(u"C:\\second.ini"));
    again.WriteFile();
    const QByteArray second = ReadBack(root + QStringLiteral("/second.ini"));
    FuzzCheck(first == second, "ini",
              QStringLiteral("a written file reads back differently (%1 bytes, then %2)").arg(first.size()).arg(second.size()));
    CleanDrive();
}

} // namespace tv::fuzz
