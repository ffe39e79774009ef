// Workbook names and contents (see WorkbookFiles.h).
#include "platform/office/WorkbookFiles.h"

#include <QtCore/QFile>

namespace tv::office {

namespace {
const QByteArray kZipSignature("PK\x03\x04", 4);
const QByteArray kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The ending after the name's last point; Windows and native separators both end a folder.
QString Suffix(const QString& name)
{
    // A point followed by a separator belongs to a folder: "old.xls\report" has no suffix, while
    // "a.b.xls" gives "xls" and "report." gives an empty one.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.indexOf(u'\\', dot) >= 0 || name.indexOf(u'/', dot) >= 0)
        return QString();
    return name.mid(dot + 1);
}
} // namespace

bool HasWorkbookExtension(const QString& name)
{
    const QString suffix = Suffix(name);
    // The whole suffix has to match, so "xlsm" does not count.
    return suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String(kWorkbookExtension), Qt::CaseInsensitive) == 0;
}

bool HasSpreadsheetExtension(const QString& name)
{
    return HasWorkbookExtension(name) || Suffix(name).compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

FileContent ContentOf(const QString& nativePath)
{
    QFile file(nativePath);
    if (nativePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return FileContent::Missing;
    // Reads at most 8 bytes, the longer signature. A shorter file simply yields fewer and cannot
    // equal the compound-file signature, so an empty file is reported as Text.
    const QByteArray head = file.read(kCompoundFileSignature.size());
    if (head.startsWith(kZipSignature))
        return FileContent::OfficeOpenXml;
    if (head == kCompoundFileSignature)
        return FileContent::BinaryXls;
    return FileContent::Text;
}

} // namespace tv::office
