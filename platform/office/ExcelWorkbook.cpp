#include "platform/office/ExcelWorkbook.h"

#include "platform/office/NumberFormat.h"
#include "platform/office/WorkbookFormula.h"
#include "platform/office/XlsxReader.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace tv::office {

namespace {

lxw_color_t FileColour(long colorRef)
{
    const auto c = static_cast<unsigned long>(colorRef);
    return static_cast<lxw_color_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

uint8_t FileBorder(const ExcelBorder& border)
{
    switch (border.lineStyle) {
    case xl::kNone: return LXW_BORDER_NONE;
    case -4115: return LXW_BORDER_DASHED;
    case -4118: return LXW_BORDER_DOTTED;
    case -4119: return LXW_BORDER_DOUBLE;
    case 4: return LXW_BORDER_DASH_DOT;
    case 5: return LXW_BORDER_DASH_DOT_DOT;
    default: break;
    }
    switch (border.weight) {
    case 1: return LXW_BORDER_HAIR;
    case -4138: return LXW_BORDER_MEDIUM;
    case 4: return LXW_BORDER_THICK;
    default: return LXW_BORDER_THIN;
    }
}

uint8_t FileHorizontal(int value)
{
    switch (value) {
    case xl::kLeft: return LXW_ALIGN_LEFT;
    case xl::kCenter: return LXW_ALIGN_CENTER;
    case xl::kRight: return LXW_ALIGN_RIGHT;
    case xl::kFill: return LXW_ALIGN_FILL;
    case xl::kJustify: return LXW_ALIGN_JUSTIFY;
    case xl::kCenterAcrossSelection: return LXW_ALIGN_CENTER_ACROSS;
    case xl::kDistributed: return LXW_ALIGN_DISTRIBUTED;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t FileVertical(int value)
{
    switch (value) {
    case xl::kTop: return LXW_ALIGN_VERTICAL_TOP;
    case xl::kCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xl::kJustify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case xl::kDistributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

// One file format per distinct cell look, made once per save.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    lxw_format* For(const ExcelCell& cell)
    {
        const QString numberFormat = cell.NumberFormatFor(cell.value);
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                                .arg(numberFormat)
                                .arg(cell.bold)
                                .arg(cell.italic)
                                .arg(cell.fontSize)
                                .arg(cell.color)
                                .arg(cell.horizontal)
                                .arg(cell.vertical)
                                .arg(cell.wrap)
                                .arg(cell.orientation) +
                            QStringLiteral("|%1,%2|%3,%4|%5,%6|%7,%8")
                                .arg(cell.left.lineStyle).arg(cell.left.weight)
                                .arg(cell.top.lineStyle).arg(cell.top.weight)
                                .arg(cell.bottom.lineStyle).arg(cell.bottom.weight)
                                .arg(cell.right.lineStyle).arg(cell.right.weight);
        if (lxw_format* known = m_formats.value(key))
            return known;
        lxw_format* format = workbook_add_format(m_book);
        if (!numberFormat.isEmpty()) {
            const QByteArray code = numberFormat.toUtf8();
            format_set_num_format(format, code.constData());
        }
        if (cell.bold)
            format_set_bold(format);
        if (cell.italic)
            format_set_italic(format);
        if (cell.fontSize != kDefaultFontSize)
            format_set_font_size(format, cell.fontSize);
        if (cell.color != kNoColor) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, FileColour(cell.color));
        }
        if (const uint8_t h = FileHorizontal(cell.horizontal); h != LXW_ALIGN_NONE)
            format_set_align(format, h);
        if (cell.vertical != xl::kBottom)
            format_set_align(format, FileVertical(cell.vertical));
        if (cell.wrap)
            format_set_text_wrap(format);
        if (cell.orientation != 0)
            format_set_rotation(format, static_cast<int16_t>(std::clamp(cell.orientation, -90, 90)));
        format_set_left(format, FileBorder(cell.left));
        format_set_top(format, FileBorder(cell.top));
        format_set_bottom(format, FileBorder(cell.bottom));
        format_set_right(format, FileBorder(cell.right));
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook* m_book;
    QHash<QString, lxw_format*> m_formats;
};

// The formula cells of a sheet whose results are booleans or errors, by their names ("B7"), with
// the kind of cell ("b" or "e") the file gives them.
using ResultKinds = QHash<QByteArray, QByteArray>;

// Writes the cell as it holds `value` (a formula cell: its formula with its result). The writer
// stores a formula's result as a number or a text only: a boolean ("1"/"0") or an error result
// is written as a text and noted in `kinds`, to become its own kind of cell (MarkResultKinds).
bool WriteCell(lxw_worksheet* sheet, int row, int column, const ExcelCell& cell, const _variant_t& value, lxw_format* format,
               ResultKinds& kinds)
{
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(column - 1);
    lxw_error result = LXW_NO_ERROR;
    if (!cell.formula.isEmpty()) {
        const QByteArray formula = cell.formula.toUtf8();
        if (value.vt == VT_R8) {
            result = worksheet_write_formula_num(sheet, r, c, formula.constData(), format, value.dblVal);
        } else {
            QByteArray shown;
            if (value.vt == VT_BOOL) {
                shown = value.boolVal ? "1" : "0";
                kinds.insert((ColumnLetters(column) + QString::number(row)).toLatin1(), "b");
            } else if (value.vt == VT_ERROR) {
                shown = ErrorName(value).toUtf8();
                kinds.insert((ColumnLetters(column) + QString::number(row)).toLatin1(), "e");
            } else {
                shown = ShowValue(value, QString(), tv::UserLocale()).toUtf8();   // a text, or empty: no result
            }
            result = worksheet_write_formula_str(sheet, r, c, formula.constData(), format, shown.constData());
        }
    } else if (value.vt == VT_BSTR) {
        const QByteArray text = value.BstrText().toUtf8();
        result = text.isEmpty() ? worksheet_write_blank(sheet, r, c, format)
                                : worksheet_write_string(sheet, r, c, text.constData(), format);
    } else if (value.vt == VT_R8 || value.vt == VT_DATE) {
        result = worksheet_write_number(sheet, r, c, value.vt == VT_DATE ? ExcelSerialFromOleDate(value.date) : value.dblVal, format);
    } else {
        result = worksheet_write_blank(sheet, r, c, format);
    }
    return result == LXW_NO_ERROR;
}

// The sheet part with the noted cells' results made booleans or errors: each `<c r="B7" ...
// t="str">` of them gets t="b" or t="e"; its value stays.
QByteArray WithResultKinds(const QByteArray& xml, const ResultKinds& kinds)
{
    static const QByteArray kOpen = "<c r=\"";
    QByteArray out;
    out.reserve(xml.size());
    qsizetype from = 0;
    for (qsizetype at = xml.indexOf(kOpen); at >= 0; at = xml.indexOf(kOpen, at + 1)) {
        const qsizetype nameStart = at + kOpen.size();
        const qsizetype nameEnd = xml.indexOf('"', nameStart);
        const qsizetype tagEnd = xml.indexOf('>', nameStart);
        if (nameEnd < 0 || tagEnd < 0)
            break;
        const auto kind = kinds.constFind(xml.mid(nameStart, nameEnd - nameStart));
        const qsizetype type = xml.indexOf(" t=\"str\"", nameEnd);
        if (kind == kinds.constEnd() || type < 0 || type > tagEnd)
            continue;
        out += xml.mid(from, type - from) + " t=\"" + *kind + "\"";
        from = type + 8;
    }
    return out + xml.mid(from);
}

// Rewrites the package at `nativePath` with the noted results of each sheet (by its number)
// made booleans or errors; false with `error` set when it cannot be read or written again.
bool MarkResultKinds(const QString& nativePath, const std::map<int, ResultKinds>& sheets, QString& error)
{
    const QByteArray fileName = QFile::encodeName(nativePath);
    std::vector<std::pair<QByteArray, QByteArray>> parts;
    unzFile in = unzOpen64(fileName.constData());
    bool ok = in != nullptr && unzGoToFirstFile(in) == UNZ_OK;
    while (ok) {
        char name[512];
        unz_file_info64 info{};
        ok = unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK && unzOpenCurrentFile(in) == UNZ_OK;
        if (!ok)
            break;
        QByteArray bytes(static_cast<qsizetype>(info.uncompressed_size), '\0');
        const int got = bytes.isEmpty() ? 0 : unzReadCurrentFile(in, bytes.data(), static_cast<unsigned>(bytes.size()));
        ok = unzCloseCurrentFile(in) == UNZ_OK && got == bytes.size();
        parts.emplace_back(QByteArray(name), std::move(bytes));
        const int next = unzGoToNextFile(in);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = ok && next == UNZ_OK;
    }
    if (in)
        unzClose(in);
    zipFile out = ok ? zipOpen64(fileName.constData(), APPEND_STATUS_CREATE) : nullptr;
    ok = out != nullptr;
    for (auto& [name, bytes] : parts) {
        for (const auto& [number, kinds] : sheets)
            if (name == "xl/worksheets/sheet" + QByteArray::number(number + 1) + ".xml")
                bytes = WithResultKinds(bytes, kinds);
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(out, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
             zipWriteInFileInZip(out, bytes.constData(), static_cast<unsigned>(bytes.size())) == ZIP_OK && zipCloseFileInZip(out) == ZIP_OK;
    }
    if (out)
        ok = zipClose(out, nullptr) == ZIP_OK && ok;
    if (!ok)
        error = QStringLiteral("the workbook %1 cannot be written (its formula results)").arg(nativePath);
    return ok;
}

void WriteSheetLayout(lxw_worksheet* sheet, const ExcelSheet& model)
{
    for (const auto& [column, width] : model.ColumnWidths())
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1), width, nullptr);
    for (const auto& [row, height] : model.RowHeights())
        worksheet_set_row(sheet, static_cast<lxw_row_t>(row - 1), height, nullptr);
    if (model.FrozenRows() > 0 || model.FrozenColumns() > 0)
        worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(model.FrozenRows()), static_cast<lxw_col_t>(model.FrozenColumns()));
    const ExcelPageSetup& page = model.PageSetup();
    if (page.orientation == xl::kLandscape)
        worksheet_set_landscape(sheet);
    worksheet_set_margins(sheet, page.leftMargin / 72.0, page.rightMargin / 72.0, page.topMargin / 72.0,
                          page.bottomMargin / 72.0);
    ExcelArea area;
    if (!page.printArea.isEmpty() && ParseArea(page.printArea, area))
        worksheet_print_area(sheet, static_cast<lxw_row_t>(area.firstRow - 1), static_cast<lxw_col_t>(area.firstColumn - 1),
                             static_cast<lxw_row_t>(area.lastRow - 1), static_cast<lxw_col_t>(area.lastColumn - 1));
    QString header;
    if (!page.leftHeader.isEmpty())
        header += QStringLiteral("&L") + QString(page.leftHeader).replace(QStringLiteral("&"), QStringLiteral("&&"));
    if (!page.rightHeader.isEmpty())
        header += QStringLiteral("&R") + QString(page.rightHeader).replace(QStringLiteral("&"), QStringLiteral("&&"));
    if (!header.isEmpty()) {
        lxw_header_footer_options options{};
        options.margin = page.headerMargin / 72.0;
        const QByteArray text = header.toUtf8();
        worksheet_set_header_opt(sheet, text.constData(), &options);
    }
}

QString CsvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString ExcelCell::NumberFormatFor(const _variant_t& shown) const
{
    if (!numberFormat.isEmpty())
        return InvariantNumberFormat(numberFormat);
    return shown.vt == VT_DATE ? QString::fromLatin1(kDefaultDateFormat) : QString();
}

QString ExcelCell::Text() const
{
    switch (value.vt) {
    case VT_BSTR: return value.BstrText();
    case VT_R8: return QString::number(value.dblVal, 'g', 15);
    case VT_DATE: return QString::number(ExcelSerialFromOleDate(value.date), 'g', 15);
    default: return QString();
    }
}

ExcelSheet::ExcelSheet(QString name) : m_name(std::move(name))
{
    Changed();
}

void ExcelSheet::SetName(const QString& name)
{
    m_name = name;
    Changed();
}

ExcelCell& ExcelSheet::Cell(int row, int column)
{
    Changed();
    return m_cells[{row, column}];
}

void ExcelSheet::Changed()
{
    static std::atomic<quint64> stamps{0};
    m_stamp = ++stamps;
}

const ExcelCell* ExcelSheet::Find(int row, int column) const
{
    const auto found = m_cells.find({row, column});
    return found == m_cells.end() ? nullptr : &found->second;
}

int ExcelSheet::LastRow() const
{
    return m_cells.empty() ? 0 : m_cells.rbegin()->first.first;
}

int ExcelSheet::LastColumn() const
{
    int last = 0;
    for (const auto& entry : m_cells)
        last = std::max(last, entry.first.second);
    return last;
}

double ExcelSheet::RowHeight(int row) const
{
    const auto found = m_rowHeights.find(row);
    return found == m_rowHeights.end() ? kDefaultRowHeight : found->second;
}

double ExcelSheet::ColumnWidth(int column) const
{
    const auto found = m_columnWidths.find(column);
    return found == m_columnWidths.end() ? kDefaultColumnWidth : found->second;
}

void ExcelSheet::Merge(const ExcelArea& area)
{
    const auto overlaps = [&](const ExcelArea& other) {
        return !(other.lastRow < area.firstRow || other.firstRow > area.lastRow || other.lastColumn < area.firstColumn ||
                 other.firstColumn > area.lastColumn);
    };
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(), overlaps), m_merges.end());
    if (area.firstRow != area.lastRow || area.firstColumn != area.lastColumn)
        m_merges.push_back(area);
}

_variant_t ExcelWorkbook::Value(const ExcelSheet& sheet, int row, int column) const
{
    return Results().Value(sheet, row, column);
}

FormulaResults& ExcelWorkbook::Results() const
{
    std::vector<std::pair<const ExcelSheet*, quint64>> stamps;
    stamps.reserve(sheets.size());
    for (const auto& sheet : sheets)
        stamps.emplace_back(sheet.get(), sheet->Stamp());
    if (!m_kept.results || stamps != m_kept.stamps) {
        m_kept.results = std::make_shared<FormulaResults>(*this);
        m_kept.stamps = std::move(stamps);
    }
    return *m_kept.results;
}

bool ExcelWorkbook::SaveXlsx(const QString& nativePath, QString& error) const
{
    const QFileInfo target(nativePath);
    if (!QDir().mkpath(target.absolutePath())) {
        error = QStringLiteral("the folder of %1 cannot be made").arg(nativePath);
        return false;
    }
    // Written apart and moved over the old file only when complete (invariant 5).
    return tv::AtomicWriteBuilt(nativePath, [&](const QString& scratch, QString& why) { return WriteXlsx(scratch, nativePath, why); }, &error);
}

bool ExcelWorkbook::WriteXlsx(const QString& nativePath, const QString& shownPath, QString& error) const
{
    const QByteArray fileName = QFile::encodeName(nativePath);
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book) {
        error = QStringLiteral("the workbook %1 cannot be written").arg(shownPath);
        return false;
    }
    FormatCache formats(book);
    FormulaResults& results = Results();
    bool cellsOk = true;
    std::map<int, ResultKinds> kinds;   // by the sheet's number
    for (const auto& model : sheets) {
        ResultKinds& sheetKinds = kinds[static_cast<int>(&model - sheets.data())];
        const QByteArray name = model->Name().toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
        if (!sheet)
            sheet = workbook_add_worksheet(book, nullptr);  // a name Excel would refuse
        if (!sheet) {
            cellsOk = false;
            break;
        }
        for (const auto& [position, cell] : model->Cells())
            cellsOk = WriteCell(sheet, position.first, position.second, cell, results.Value(*model, position.first, position.second),
                                formats.For(cell), sheetKinds) &&
                      cellsOk;
        for (const ExcelArea& area : model->Merges()) {
            const ExcelCell* first = model->Find(area.firstRow, area.firstColumn);
            const ExcelCell look = first ? *first : ExcelCell();
            lxw_format* format = formats.For(look);
            worksheet_merge_range(sheet, static_cast<lxw_row_t>(area.firstRow - 1), static_cast<lxw_col_t>(area.firstColumn - 1),
                                  static_cast<lxw_row_t>(area.lastRow - 1), static_cast<lxw_col_t>(area.lastColumn - 1), "", format);
            // The merge writes its first cell as text: the cell's own value goes back over it.
            WriteCell(sheet, area.firstRow, area.firstColumn, look, results.Value(*model, area.firstRow, area.firstColumn), format,
                      sheetKinds);
        }
        WriteSheetLayout(sheet, *model);
    }
    const lxw_error closed = workbook_close(book);
    if (!cellsOk || closed != LXW_NO_ERROR) {
        error = QStringLiteral("the workbook %1 cannot be written (%2)").arg(shownPath, QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    std::erase_if(kinds, [](const auto& entry) { return entry.second.isEmpty(); });
    QString why;
    if (!kinds.empty() && !MarkResultKinds(nativePath, kinds, why)) {
        error = why.replace(nativePath, shownPath);
        return false;
    }
    return true;
}

bool ExcelWorkbook::SaveCsv(const QString& nativePath, const ExcelSheet& sheet, QString& error) const
{
    // Excel saves CSV for a program (SaveAs without Local) in the language of its automation
    // interface, US English, whatever the regional settings: '.' decimals, ',' thousands and
    // between the fields, the cells' own date formats.
    const tv::LocaleProfile shownAs = tv::EnglishUsWindowsProfile();
    FormulaResults& results = Results();
    QByteArray text;
    const int lastRow = sheet.LastRow();
    const int lastColumn = sheet.LastColumn();
    for (int r = 1; r <= lastRow; ++r) {
        QStringList fields;
        for (int c = 1; c <= lastColumn; ++c) {
            const ExcelCell* cell = sheet.Find(r, c);
            if (!cell) {
                fields << QString();
                continue;
            }
            const _variant_t value = results.Value(sheet, r, c);
            fields << CsvField(ShowValue(value, cell->NumberFormatFor(value), shownAs));
        }
        text += tv::Encode(tv::CodePage::Ansi, fields.join(u',')) + "\r\n";
    }
    return tv::AtomicWriteFile(nativePath, text, &error);
}

bool ExcelWorkbook::LoadXlsx(const QString& nativePath, ExcelWorkbook& book, QString& error)
{
    QStringList names;
    if (!ReadSheetNames(nativePath, names, error))
        return false;
    ExcelWorkbook loaded;
    for (int i = 0; i < names.size(); ++i) {
        SheetCells cells;
        if (!ReadSheet(nativePath, i, cells, error))
            return false;
        auto sheet = std::make_shared<ExcelSheet>(names[i]);
        for (const auto& [position, text] : cells) {
            // Numbers come as their shortest digits; a text such as "inf" or "nan" stays a text.
            bool number = false;
            const double value = text.toDouble(&number);
            number = number && std::isfinite(value);
            sheet->Cell(position.first + 1, position.second + 1).value = number ? _variant_t(value) : _variant_t(text);
        }
        loaded.sheets.push_back(sheet);
    }
    book = std::move(loaded);
    return true;
}

QString ColumnLetters(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

bool ParseArea(const QString& text, ExcelArea& area)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    const QString last = parts.size() == 2 ? parts[1] : parts[0];
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (ParseCellName(parts[0], r1, c1) && ParseCellName(last, r2, c2)) {
        area = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
        return true;
    }
    // Whole columns: "A:C".
    if (parts.size() == 2 && ParseCellName(parts[0] + QStringLiteral("1"), r1, c1) && ParseCellName(parts[1] + QStringLiteral("1"), r2, c2)) {
        area = {1, std::min(c1, c2), kMaxSheetRows, std::max(c1, c2)};
        return true;
    }
    return false;
}

} // namespace tv::office
