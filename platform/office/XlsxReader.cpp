#include "platform/office/XlsxReader.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

#include <unzip.h>

#include <map>
#include <memory>

namespace tv::office {

namespace {

// The parts of one workbook, read from its zip container.
class Package {
public:
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool Open(const QString& nativePath, QString& error)
    {
        m_zip = unzOpen64(nativePath.toLocal8Bit().constData());
        if (!m_zip)
            error = QStringLiteral("%1 is not an Excel workbook").arg(nativePath);
        return m_zip != nullptr;
    }
    // The part's bytes; false when it is missing (optional parts), damaged or too large.
    bool Read(const QString& part, QByteArray& bytes, QString& error)
    {
        bytes.clear();
        if (unzLocateFile(m_zip, part.toUtf8().constData(), 2) != UNZ_OK) {
            error = QStringLiteral("the workbook has no part %1").arg(part);
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
            error = QStringLiteral("the workbook part %1 cannot be read").arg(part);
            return false;
        }
        char buffer[16384];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, got);
            if (bytes.size() > kMaxPartBytes) {
                unzCloseCurrentFile(m_zip);
                error = QStringLiteral("the workbook part %1 is too large").arg(part);
                return false;
            }
        }
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (got < 0 || !crcOk) {
            error = QStringLiteral("the workbook part %1 is damaged").arg(part);
            return false;
        }
        return true;
    }

private:
    unzFile m_zip = nullptr;
};

QString XmlError(const QString& part, const QXmlStreamReader& xml)
{
    return QStringLiteral("the workbook part %1 is not well-formed XML (line %2: %3)").arg(part).arg(xml.lineNumber()).arg(xml.errorString());
}

struct SheetRef {
    QString name;
    QString part;
};

// The sheets in order and the defined names of xl/workbook.xml with its relationships.
bool ReadWorkbook(Package& package, std::vector<SheetRef>& sheets, QHash<QString, QString>& names, QString& error)
{
    QByteArray bytes;
    if (!package.Read(QStringLiteral("xl/_rels/workbook.xml.rels"), bytes, error))
        return false;
    QHash<QString, QString> targets;
    QXmlStreamReader rels(bytes);
    while (!rels.atEnd()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != QLatin1String("Relationship"))
            continue;
        QString target = rels.attributes().value(QLatin1String("Target")).toString();
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
    }
    if (rels.hasError())
        return error = XmlError(QStringLiteral("xl/_rels/workbook.xml.rels"), rels), false;

    if (!package.Read(QStringLiteral("xl/workbook.xml"), bytes, error))
        return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            sheets.push_back({xml.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
        } else if (xml.name() == QLatin1String("definedName")) {
            const QString name = xml.attributes().value(QLatin1String("name")).toString().toUpper();
            names.insert(name, xml.readElementText());
        }
    }
    if (xml.hasError())
        return error = XmlError(QStringLiteral("xl/workbook.xml"), xml), false;
    return true;
}

bool ReadSharedStrings(Package& package, QStringList& strings, QString& error)
{
    QByteArray bytes;
    QString missing;
    if (!package.Read(QStringLiteral("xl/sharedStrings.xml"), bytes, missing))
        return true;   // a workbook without text cells has no shared strings
    QXmlStreamReader xml(bytes);
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
            current += xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("rPh")) {
            xml.skipCurrentElement();   // phonetic hints are not part of the text
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    if (xml.hasError())
        return error = XmlError(QStringLiteral("xl/sharedStrings.xml"), xml), false;
    return true;
}

// "C12" → column 2 (0-based), row 11 (0-based); false for anything else.
bool CellPosition(const QString& ref, int& column, int& row)
{
    static const QRegularExpression pattern(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch m = pattern.match(ref);
    if (!m.hasMatch())
        return false;
    column = 0;
    for (const QChar c : m.captured(1).toUpper())
        column = column * 26 + (c.unicode() - u'A' + 1);
    --column;
    row = m.captured(2).toInt() - 1;
    return row >= 0;
}

QString NumberText(const QString& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QString::number(number, 'g', 15) : value;
}

using Cells = std::map<std::pair<int, int>, QString>;   // (row, column) → text

bool ReadCells(Package& package, const QString& part, const QStringList& strings, Cells& cells, QString& error)
{
    QByteArray bytes;
    if (!package.Read(part, bytes, error))
        return false;
    QXmlStreamReader xml(bytes);
    int nextRow = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QString r = xml.attributes().value(QLatin1String("r")).toString();
            nextRow = r.isEmpty() ? nextRow + 1 : r.toInt();
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        int column = 0;
        int row = 0;
        const QString ref = xml.attributes().value(QLatin1String("r")).toString();
        if (!CellPosition(ref, column, row)) {
            error = QStringLiteral("the workbook part %1 has a cell without a valid reference (%2)").arg(part, ref);
            return false;
        }
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        QString value;
        QString inlineText;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.name() == QLatin1String("is")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("t"))
                        inlineText += xml.readElementText();
                    else if (xml.name() == QLatin1String("r")) {
                        while (xml.readNextStartElement())
                            if (xml.name() == QLatin1String("t"))
                                inlineText += xml.readElementText();
                            else
                                xml.skipCurrentElement();
                    } else
                        xml.skipCurrentElement();
                }
            } else
                xml.skipCurrentElement();
        }
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size()) {
                error = QStringLiteral("the workbook cell %1 names a shared string that does not exist").arg(ref);
                return false;
            }
            text = strings.at(index);
        } else if (type == QLatin1String("inlineStr"))
            text = inlineText;
        else if (type == QLatin1String("str") || type == QLatin1String("b"))
            text = value;
        else if (type == QLatin1String("e"))
            text.clear();
        else
            text = NumberText(value);
        if (!text.isEmpty())
            cells[{row, column}] = text;
    }
    if (xml.hasError())
        return error = XmlError(part, xml), false;
    return true;
}

struct Opened {
    Package package;
    std::vector<SheetRef> sheets;
    QHash<QString, QString> names;
    QStringList strings;
};

bool OpenWorkbook(const QString& nativePath, Opened& book, QString& error)
{
    return book.package.Open(nativePath, error) && ReadWorkbook(book.package, book.sheets, book.names, error) &&
           ReadSharedStrings(book.package, book.strings, error);
}

} // namespace

bool ReadNamedRange(const QString& nativePath, const QString& name, WorkbookRange& range, QString& error)
{
    range = WorkbookRange();
    Opened book;
    if (!OpenWorkbook(nativePath, book, error))
        return false;
    const QString formula = book.names.value(name.toUpper());
    // Sheet1!$A$1:$C$4 or 'My sheet'!$A$1:$C$4
    static const QRegularExpression pattern(QStringLiteral("^(?:'((?:[^']|'')+)'|([^!']+))!(\\$?[A-Za-z]+\\$?[0-9]+)(?::(\\$?[A-Za-z]+\\$?[0-9]+))?$"));
    const QRegularExpressionMatch m = pattern.match(formula.trimmed());
    if (!m.hasMatch()) {
        error = formula.isEmpty() ? QStringLiteral("the workbook has no range named %1").arg(name)
                                  : QStringLiteral("the workbook's range %1 (%2) is not a cell range").arg(name, formula);
        return false;
    }
    const QString sheetName = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
    int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    CellPosition(m.captured(3), firstColumn, firstRow);
    if (m.captured(4).isEmpty()) {
        lastColumn = firstColumn;
        lastRow = firstRow;
    } else {
        CellPosition(m.captured(4), lastColumn, lastRow);
    }
    QString part;
    for (const SheetRef& sheet : book.sheets)
        if (sheet.name.compare(sheetName, Qt::CaseInsensitive) == 0)
            part = sheet.part;
    if (part.isEmpty()) {
        error = QStringLiteral("the workbook has no sheet %1 for the range %2").arg(sheetName, name);
        return false;
    }
    Cells cells;
    if (!ReadCells(book.package, part, book.strings, cells, error))
        return false;
    const auto text = [&](int row, int column) {
        const auto found = cells.find({row, column});
        return found == cells.end() ? QString() : found->second;
    };
    for (int c = firstColumn; c <= lastColumn; ++c)
        range.columns << text(firstRow, c);
    for (int r = firstRow + 1; r <= lastRow; ++r) {
        QStringList row;
        for (int c = firstColumn; c <= lastColumn; ++c)
            row << text(r, c);
        range.rows.push_back(row);
    }
    return true;
}

bool ReadSheetCells(const QString& nativePath, int sheet, std::vector<QStringList>& rows, QString& error)
{
    rows.clear();
    Opened book;
    if (!OpenWorkbook(nativePath, book, error))
        return false;
    if (sheet < 0 || sheet >= static_cast<int>(book.sheets.size())) {
        error = QStringLiteral("the workbook has no sheet number %1").arg(sheet + 1);
        return false;
    }
    Cells cells;
    if (!ReadCells(book.package, book.sheets[sheet].part, book.strings, cells, error))
        return false;
    int lastRow = -1, lastColumn = -1;
    for (const auto& [position, text] : cells) {
        lastRow = std::max(lastRow, position.first);
        lastColumn = std::max(lastColumn, position.second);
    }
    for (int r = 0; r <= lastRow; ++r) {
        QStringList row;
        for (int c = 0; c <= lastColumn; ++c) {
            const auto found = cells.find({r, c});
            row << (found == cells.end() ? QString() : found->second);
        }
        rows.push_back(row);
    }
    return true;
}

bool ReadSheetNames(const QString& nativePath, QStringList& names, QString& error)
{
    names.clear();
    Opened book;
    if (!OpenWorkbook(nativePath, book, error))
        return false;
    for (const SheetRef& sheet : book.sheets)
        names << sheet.name;
    return true;
}

bool ReadPackagePart(const QString& nativePath, const QString& part, QByteArray& bytes, QString& error)
{
    Package package;
    return package.Open(nativePath, error) && package.Read(part, bytes, error);
}

} // namespace tv::office
