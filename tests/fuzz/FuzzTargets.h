// The fuzz targets: one entry function per parser that reads outside input. The libFuzzer
// programs (FuzzMain.cpp, built by the fuzz preset) and the replay test (replay/, built by
// every preset) call the same functions, so an input that once broke a parser is run again in
// every test run.
//
// Invariants:
//  1. An entry function takes any bytes. It returns normally for every input the parser must
//     survive (a rejected input is a normal return); a fault is a crash, a sanitizer report, a
//     hang, or FuzzCheck failing on a broken promise of the parser (a round trip that does not
//     hold, a file written outside its folder).
//  2. Entry functions leave nothing behind between runs: files they write live under the
//     environment's temporary drive and are removed before they return.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tv::fuzz {

using EntryFunction = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;     // the folder name under corpus/ and regressions/
    EntryFunction entry;
};

// Every target, in a fixed order.
const std::vector<Target>& Targets();
// The target of that name; null when there is none.
const Target* FindTarget(const QString& name);

// Sets up what the targets need once per process: a temporary drive C (under $TMPDIR), the
// clock, a program file and a message-box responder that answers every box with its first
// button. Needs a QCoreApplication (or QApplication) to exist.
void SetUpEnvironment();
// Removes what the environment was given (drives, responder, clock); the replay test calls it
// after each case.
void TearDownEnvironment();
// The native folder of the temporary drive C; empty before SetUpEnvironment.
QString DriveRoot();
// Empties the temporary drive, keeping the files SetUpEnvironment wrote.
void CleanDrive();
// Maps another drive letter into the temporary tree; its native folder (the target empties it).
QString MapDrive(QChar letter);
// Answers every message box with its first button again (after a target answered its own).
void UseDefaultMessageBoxes();

// Writes a file of the temporary drive by its Windows path ("C:\\In\\a.txt"), folders created;
// false when it cannot be written.
bool WriteDriveFile(const QString& windowsPath, const QByteArray& bytes);
// Writes a zip archive of stored (not deflated) entries, name and content each, at the native
// path; false when the archive cannot be written.
bool WriteZip(const QString& nativePath, const std::vector<std::pair<QByteArray, QByteArray>>& entries);
// Every file and link of the whole temporary tree (all drives) that lies outside the given
// native folders, canonical paths; the program file counts as inside.
QStringList FilesOutside(const QStringList& nativeFolders);
// Writes a workbook packed from the input's parts (FuzzXlsx.cpp) at the native path.
bool WriteWorkbook(const QString& nativePath, const std::uint8_t* data, std::size_t size);

// Reports a broken promise of a parser: prints the text and aborts, so that the fuzzer keeps
// the input and the replay test fails.
[[noreturn]] void FuzzFail(const char* target, const QString& text);
inline void FuzzCheck(bool condition, const char* target, const QString& text)
{
    if (!condition)
        FuzzFail(target, text);
}

// The entry functions.
void FuzzFormula(const std::uint8_t* data, std::size_t size);
void FuzzIniFile(const std::uint8_t* data, std::size_t size);
void FuzzOrderLine(const std::uint8_t* data, std::size_t size);
void FuzzRecordsetXml(const std::uint8_t* data, std::size_t size);
void FuzzResourceScript(const std::uint8_t* data, std::size_t size);
void FuzzArchive(const std::uint8_t* data, std::size_t size);
void FuzzDates(const std::uint8_t* data, std::size_t size);
void FuzzTsql(const std::uint8_t* data, std::size_t size);
void FuzzTsqlRun(const std::uint8_t* data, std::size_t size);
void FuzzZip(const std::uint8_t* data, std::size_t size);
void FuzzFraming(const std::uint8_t* data, std::size_t size);
void FuzzXlsx(const std::uint8_t* data, std::size_t size);
void FuzzImport(const std::uint8_t* data, std::size_t size);
void FuzzRestore(const std::uint8_t* data, std::size_t size);
void FuzzRas(const std::uint8_t* data, std::size_t size);
void FuzzPrintFile(const std::uint8_t* data, std::size_t size);
void FuzzReport(const std::uint8_t* data, std::size_t size);
void FuzzAvi(const std::uint8_t* data, std::size_t size);
void FuzzDevices(const std::uint8_t* data, std::size_t size);

// Reads the input's leading byte as a mode (0 for an empty input) and advances past it.
std::uint8_t TakeMode(const std::uint8_t*& data, std::size_t& size);
// The rest of the input split at NUL bytes into at most `count` parts (missing parts empty).
std::vector<QByteArray> SplitParts(const std::uint8_t* data, std::size_t size, int count);

} // namespace tv::fuzz
