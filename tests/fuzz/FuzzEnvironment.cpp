// The process environment of the fuzz targets and the table of targets.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <zip.h>

namespace tv::fuzz {

namespace {

std::unique_ptr<tv::test::TempDrives> g_drives;
QString g_driveRoot;

// Files of drive C that SetUpEnvironment writes and CleanDrive keeps.
const char* const kProgramFile = "C:\\TV\\OrderDialer.exe";

} // namespace

const std::vector<Target>& Targets()
{
    static const std::vector<Target> targets = {
        {"formula", &FuzzFormula},
        {"ini", &FuzzIniFile},
        {"orderline", &FuzzOrderLine},
        {"recordset_xml", &FuzzRecordsetXml},
        {"rc", &FuzzResourceScript},
        {"archive", &FuzzArchive},
        {"dates", &FuzzDates},
        {"tsql", &FuzzTsql},
        {"tsql_run", &FuzzTsqlRun},
        {"zip", &FuzzZip},
        {"framing", &FuzzFraming},
        {"xlsx", &FuzzXlsx},
        {"import", &FuzzImport},
        {"restore", &FuzzRestore},
        {"ras", &FuzzRas},
        {"printfile", &FuzzPrintFile},
        {"report", &FuzzReport},
        {"avi", &FuzzAvi},
        {"devices", &FuzzDevices},
    };
    return targets;
}

const Target* FindTarget(const QString& name)
{
    for (const Target& t : Targets())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

void SetUpEnvironment()
{
    g_drives = std::make_unique<tv::test::TempDrives>();
    g_driveRoot = g_drives->MapDrive(u'C');
    g_drives->SetProgramFile(QString::fromLatin1(kProgramFile));
    tv::SetClockSource([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0)); });
    UseDefaultMessageBoxes();
}

void UseDefaultMessageBoxes()
{
    tv::SetMessageBoxResponder([](const tv::MessageBoxRequest& box) {
        return box.buttons.empty() ? IDOK : box.buttons.front().first;
    });
}

QString MapDrive(QChar letter)
{
    return g_drives ? g_drives->MapDrive(letter) : QString();
}

void TearDownEnvironment()
{
    tv::SetMessageBoxResponder({});
    tv::SetClockSource({});
    g_drives.reset();
    g_driveRoot.clear();
}

QString DriveRoot() { return g_driveRoot; }

void CleanDrive()
{
    if (g_driveRoot.isEmpty())
        return;
    QDir root(g_driveRoot);
    for (const QString& name : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (name.compare(QLatin1String("TV"), Qt::CaseInsensitive) == 0)
            continue;
        const QString path = root.filePath(name);
        QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

bool WriteDriveFile(const QString& windowsPath, const QByteArray& bytes)
{
    return g_drives && g_drives->Write(windowsPath, bytes);
}

bool WriteZip(const QString& nativePath, const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(nativePath).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK) {
            ok = false;
            continue;
        }
        ok = zipWriteInFileInZip(zip, content.constData(), static_cast<unsigned>(content.size())) == ZIP_OK && ok;
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QStringList FilesOutside(const QStringList& nativeFolders)
{
    QStringList folders;
    for (const QString& folder : nativeFolders) {
        const QString canonical = QDir(folder).canonicalPath();
        if (!canonical.isEmpty())
            folders << canonical + QLatin1Char('/');
    }
    const QString driveC = QDir(g_driveRoot).canonicalPath();
    const QString programFile = driveC + QStringLiteral("/TV/OrderDialer.exe");
    QStringList outside;
    QDirIterator it(QFileInfo(driveC).path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if ((info.isDir() && !info.isSymLink()) || path == programFile)
            continue;
        if (std::none_of(folders.cbegin(), folders.cend(), [&](const QString& f) { return path.startsWith(f); }))
            outside << path;
    }
    return outside;
}

void FuzzFail(const char* target, const QString& text)
{
    std::fprintf(stderr, "fuzz target %s: %s\n", target, qPrintable(text));
    std::fflush(stderr);
    std::abort();
}

std::uint8_t TakeMode(const std::uint8_t*& data, std::size_t& size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    return mode;
}

std::vector<QByteArray> SplitParts(const std::uint8_t* data, std::size_t size, int count)
{
    std::vector<QByteArray> parts;
    const QByteArray all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype start = 0;
    while (static_cast<int>(parts.size()) < count - 1) {
        const qsizetype nul = all.indexOf('\0', start);
        if (nul < 0)
            break;
        parts.push_back(all.mid(start, nul - start));
        start = nul + 1;
    }
    parts.push_back(all.mid(start));
    while (static_cast<int>(parts.size()) < count)
        parts.emplace_back();
    return parts;
}

} // namespace tv::fuzz
