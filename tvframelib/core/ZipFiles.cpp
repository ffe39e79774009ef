/*
 * Makes and unpacks zip archives through one kit archive object shared by all the methods, so
 * entries are listed, added or extracted between Open and Close. Archive, source and target paths
 * are turned into native form before the kit opens or reads them. The two whole-list calls run the
 * full sequence on that same object. There a kit exception becomes a log line, a warning box and
 * FALSE, while a plain FALSE from the kit ends the work without a box.
 */
#include "tvframelib/core/ZipFiles.h"

#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/FileLayerBridge.h"

#include <QtCore/QFileInfo>
#include <QtCore/QtDebug>

namespace {

constexpr unsigned long kBufferSize = 65536;
constexpr int kSmartLevel = 7;
const char kZipErrorText[] = "Σφάλμα κατά το Zip αρχείου : %s";
const char kUnzipErrorText[] = "Σφάλμα κατά το Unzip αρχείου : %s";

// Closes what the failed operation left open and shows its warning naming `name`.
BOOL AbandonWithWarning(CZipArchive& zip, const char* format, const CString& name, const CZipException& e)
{
    zip.Close(true);
    // The kit's own description goes to the log only; the box names just the file or entry.
    qWarning("zip: %s", qPrintable(e.GetErrorDescription().qt()));
    CString text;
    text.Format(CString(format), name);
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    return FALSE;
}

} // namespace

CZipFiles::CZipFiles() = default;

CZipFiles::~CZipFiles() = default;

BOOL CZipFiles::Open(CString zipPath, int openMode)
{
    return m_zip.Open(tv::corefs::NativePath(zipPath), openMode) ? TRUE : FALSE;
}

void CZipFiles::Close() { m_zip.Close(); }

int CZipFiles::GetCount() { return m_zip.GetCount(); }

CString CZipFiles::GetFileName(int index) { return m_zip.GetFileName(index); }

BOOL CZipFiles::ExtractFile(int index, CString targetFolder)
{
    return m_zip.ExtractFile(index, tv::corefs::NativePath(targetFolder), true, CString(), kBufferSize) ? TRUE
                                                                                                        : FALSE;
}

BOOL CZipFiles::AddNewFile(CString filePath)
{
    const QString native = tv::corefs::NativePath(filePath);
    // The stored name is built from the path as given, but whether it is a folder has to be asked
    // of the native path.
    const CString stored = CZipArchive::StoredNameFor(filePath, true, QFileInfo(native).isDir());
    return m_zip.AddNewFile(native, stored, CZipArchive::zipDefaultLevel, kSmartLevel, kBufferSize) ? TRUE : FALSE;
}

BOOL CZipFiles::ZipFiles(CStringList& files, CString zipPath)
{
    // Declared outside the try so that the handler can name the file in work; it is still empty if
    // Open itself throws.
    CString current;
    try {
        if (!Open(zipPath, CZipArchive::zipCreate))
            return FALSE;
        BOOL ok = TRUE;
        for (POSITION pos = files.GetHeadPosition(); pos;) {
            const CString file = files.GetNext(pos);
            // Skipped files do not affect the result: a list with only missing files still returns
            // TRUE.
            if (!QFileInfo::exists(tv::corefs::NativePath(file)))
                continue;
            current = file;
            if (!AddNewFile(file)) {
                ok = FALSE;
                break;
            }
        }
        // Also reached after a failed add, and kept inside the try so that an exception while
        // closing gets the same warning.
        m_zip.Close();
        return ok;
    } catch (const CZipException& e) {
        return AbandonWithWarning(m_zip, kZipErrorText, current, e);
    }
}

BOOL CZipFiles::UnzipFiles(CString zipPath, CString targetFolder)
{
    CString current;
    try {
        if (!Open(zipPath, CZipArchive::zipOpenReadOnly))
            return FALSE;
        const int count = m_zip.GetCount();
        // Every entry is checked before the first one is written.
        for (int i = 0; i < count; ++i) {
            current = m_zip.GetFileName(i);
            // Thrown here so that an unsafe entry takes the same way out as a kit error, with
            // current already naming it for the box.
            if (!m_zip.IsSafeEntry(i))
                throw CZipException(CZipException::unsafeEntry, current);
        }
        const QString target = tv::corefs::NativePath(targetFolder);
        BOOL ok = TRUE;
        for (int i = 0; i < count; ++i) {
            current = m_zip.GetFileName(i);
            if (!m_zip.ExtractFile(i, target, true, CString(), kBufferSize)) {
                ok = FALSE;
                break;
            }
        }
        m_zip.Close();
        return ok;
    } catch (const CZipException& e) {
        return AbandonWithWarning(m_zip, kUnzipErrorText, current, e);
    }
}
