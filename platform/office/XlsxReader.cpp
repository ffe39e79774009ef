#include "platform/office/XlsxReader.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

#include <unzip.h>

#include <algorithm>
#include <iterator>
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

// A range's first and last rows and columns, 0-based.
struct RangeBounds {
    int firstRow, firstColumn, lastRow, lastColumn;
};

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
    if (!ParseCellName(ref, row, column))
        return false;
    --row;
    --column;
    return true;
}

QString NumberText(const QString& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QString::number(number, 'g', 15) : value;
}

bool ReadCells(Package& package, const QString& part, const QStringList& strings, SheetCells& cells, QString& error)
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

// The cells of the range as the range gives them (invariant 5): the first row names the
// columns, which run to the last column holding a cell; the rows run to the last row holding
// a cell, each to its own last cell. Only the cells inside the range are looked at, and what
// they would lay out is counted before anything is made: more than kMaxGridCells is refused
// with an error naming the range.
bool FillRange(const SheetCells& cells, const QString& name, const RangeBounds& a, WorkbookRange& range, QString& error)
{
    const auto inside = [&](const std::pair<int, int>& at) { return at.second >= a.firstColumn && at.second <= a.lastColumn; };
    const auto begin = cells.lower_bound({a.firstRow, a.firstColumn});
    const auto end = cells.upper_bound({a.lastRow, a.lastColumn});
    int usedRow = -1, usedColumn = -1;
    qint64 laidOut = 0;   // the cells of the rows after the first, each to its last cell
    for (auto it = begin; it != end; ++it) {
        if (!inside(it->first))
            continue;
        const auto [row, column] = it->first;
        const auto next = std::next(it);
        const bool lastOfRow = next == end || next->first.first != row || !inside(next->first);
        if (row > a.firstRow && lastOfRow)
            laidOut += column - a.firstColumn + 1;
        usedRow = std::max(usedRow, row);
        usedColumn = std::max(usedColumn, column);
    }
    if (usedRow < 0)
        return true;
    laidOut += usedColumn - a.firstColumn + 1;
    if (laidOut > kMaxGridCells) {
        error = QStringLiteral("the workbook's range %1 is too large: its rows would hold %2 cells, more than %3")
                    .arg(name).arg(laidOut).arg(kMaxGridCells);
        return false;
    }
    for (int c = a.firstColumn; c <= usedColumn; ++c)
        range.columns << QString();
    range.rows.resize(static_cast<size_t>(usedRow - a.firstRow));
    for (auto it = begin; it != end; ++it) {
        if (!inside(it->first))
            continue;
        const auto [row, column] = it->first;
        if (row == a.firstRow) {
            range.columns[column - a.firstColumn] = it->second;
            continue;
        }
        QStringList& cellsOfRow = range.rows[static_cast<size_t>(row - a.firstRow - 1)];
        while (cellsOfRow.size() < column - a.firstColumn)
            cellsOfRow << QString();
        cellsOfRow << it->second;
    }
    return true;
}

bool ReadSheetOf(Opened& book, int sheet, SheetCells& cells, QString& error)
{
    if (sheet < 0 || sheet >= static_cast<int>(book.sheets.size())) {
        error = QStringLiteral("the workbook has no sheet number %1").arg(sheet + 1);
        return false;
    }
    return ReadCells(book.package, book.sheets[static_cast<size_t>(sheet)].part, book.strings, cells, error);
}

} // namespace

bool ParseCellName(const QString& name, int& row, int& column)
{
    int i = 0;
    const QString text = name.trimmed().toUpper();
    if (i < text.size() && text[i] == u'$')
        ++i;
    column = 0;
    while (i < text.size() && text[i] >= u'A' && text[i] <= u'Z') {
        column = column * 26 + (text[i].unicode() - u'A' + 1);
        if (column > kMaxSheetColumns)
            return false;
        ++i;
    }
    if (column == 0)
        return false;
    if (i < text.size() && text[i] == u'$')
        ++i;
    const QString digits = text.mid(i);
    if (digits.isEmpty() || digits.size() > 7)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    row = digits.toInt();
    return row >= 1 && row <= kMaxSheetRows;
}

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
    int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    const QString last = m.captured(4).isEmpty() ? m.captured(3) : m.captured(4);
    if (!m.hasMatch() || !CellPosition(m.captured(3), firstColumn, firstRow) || !CellPosition(last, lastColumn, lastRow)) {
        error = formula.isEmpty() ? QStringLiteral("the workbook has no range named %1").arg(name)
                                  : QStringLiteral("the workbook's range %1 (%2) is not a cell range").arg(name, formula);
        return false;
    }
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    const QString sheetName = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
    int sheet = -1;
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (book.sheets[i].name.compare(sheetName, Qt::CaseInsensitive) == 0)
            sheet = static_cast<int>(i);
    if (sheet < 0) {
        error = QStringLiteral("the workbook has no sheet %1 for the range %2").arg(sheetName, name);
        return false;
    }
    SheetCells cells;
    if (!ReadSheetOf(book, sheet, cells, error))
        return false;
    return FillRange(cells, name, {firstRow, firstColumn, lastRow, lastColumn}, range, error);
}

bool ReadSheet(const QString& nativePath, int sheet, SheetCells& cells, QString& error)
{
    cells.clear();
    Opened book;
    if (OpenWorkbook(nativePath, book, error) && ReadSheetOf(book, sheet, cells, error))
        return true;
    cells.clear();
    return false;
}

bool ReadSheetCells(const QString& nativePath, int sheet, std::vector<QStringList>& rows, QString& error)
{
    rows.clear();
    SheetCells cells;
    if (!ReadSheet(nativePath, sheet, cells, error))
        return false;
    int lastRow = -1, lastColumn = -1;
    for (const auto& [position, text] : cells) {
        lastRow = std::max(lastRow, position.first);
        lastColumn = std::max(lastColumn, position.second);
    }
    if (static_cast<qint64>(lastRow + 1) * (lastColumn + 1) > kMaxGridCells) {
        error = QStringLiteral("the workbook's sheet number %1 is too large for a grid (%2 rows, %3 columns)")
                    .arg(sheet + 1).arg(lastRow + 1).arg(lastColumn + 1);
        return false;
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
