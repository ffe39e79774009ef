// INI files: the bytes are read as an INI file, and the file is written back and read again. The second write must give the same bytes as the first: a
// file the class wrote reads back as what it holds. Values set in the bytes themselves read back as they were set, and the other values of their key as
// they were.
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

    const std::vector<std::pair<CString, CString>> values = {{CString(u"a"), CString(u"1")}, {CString(u"b"), CString(u"x=Ω")}};
    QByteArray edited;
    FuzzCheck(CIniFile::SetValuesInText(ReadBack(root + QStringLiteral("/in.ini")), CString(u"K"), values, &edited) == TRUE, "ini",
              QStringLiteral("plain values were refused"));
    FuzzCheck(WriteRaw(root + QStringLiteral("/edited.ini"), reinterpret_cast<const std::uint8_t*>(edited.constData()),
                       static_cast<std::size_t>(edited.size())),
              "ini", QStringLiteral("the edited file was not written"));
    CIniFile back(CString(u"C:\\edited.ini"));
    back.ReadFile();
    for (const auto& [name, value] : values)
        FuzzCheck(back.GetValue(CString(u"K"), name, CString(u"<missing>")) == value, "ini",
                  QStringLiteral("value %1 set in the text reads back as \"%2\"").arg(name.qt(), back.GetValue(CString(u"K"), name).qt()));
    // The key holds the values it held and these two; every other key is as it was.
    for (const auto& [name, value] : values)
        ini.SetValue(CString(u"K"), name, value, 1);
    FuzzCheck(back.GetNumValues(CString(u"K")) == ini.GetNumValues(CString(u"K")), "ini",
              QStringLiteral("the key holds %1 values, not %2").arg(back.GetNumValues(CString(u"K"))).arg(ini.GetNumValues(CString(u"K"))));
    ini.DeleteKey(CString(u"K"));
    back.DeleteKey(CString(u"K"));
    ini.SetPath(CString(u"C:\\others-before.ini"));
    ini.WriteFile();
    back.SetPath(CString(u"C:\\others-after.ini"));
    back.WriteFile();
    FuzzCheck(ReadBack(root + QStringLiteral("/others-before.ini")) == ReadBack(root + QStringLiteral("/others-after.ini")), "ini",
              QStringLiteral("setting values of one key changed another key"));
    CleanDrive();
}

} // namespace tv::fuzz
