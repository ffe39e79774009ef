/*
 * Writes export rows into an xlsx workbook through libxlsxwriter. OpenExcelSink builds the sink
 * and opens it before handing it out, so a caller with a non-null sink can write lines at once.
 * WriteLine cuts a fixed-width line at the column widths and passes the pieces to WriteCell, which
 * chooses between number and text. Close reports whether the file was completed; the destructor
 * closes a workbook that is still open but drops the result.
 */
#include "tvframelib/office/ExportSink.h"

#include "platform/win32/Path.h"

#include <xlsxwriter.h>

namespace tv::office {

namespace {

// The number a formatted value shows: with both separators the last one is the decimal point
// ("1,234.75", "1.234,75"); `ok` false for a text that is no number.
double NumberOf(QString text, bool& ok)
{
    const int comma = text.lastIndexOf(u',');
    const int point = text.lastIndexOf(u'.');
    if (comma >= 0 && point >= 0) {
        const QChar thousands = comma < point ? u',' : u'.';
        text.remove(thousands);
        text.replace(u',', u'.');
    }
    return text.toDouble(&ok);
}

class ExcelSink : public CExportSink {
public:
    ExcelSink(std::vector<XlsColumn> columns, BOOL titleRow) : m_columns(std::move(columns)), m_titleRow(titleRow) {}
    ~ExcelSink() override
    {
        // Close clears m_book, so the workbook, which workbook_close frees, is not closed twice.
        if (m_book)
            workbook_close(m_book);
    }
    BOOL Open(const QString& nativePath)
    {
        m_book = workbook_new(nativePath.toUtf8().constData());
        m_sheet = m_book ? workbook_add_worksheet(m_book, nullptr) : nullptr;
        if (!m_sheet)
            return FALSE;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            // The formats belong to the workbook; m_formats keeps one pointer per column, in
            // column order, for WriteCell.
            lxw_format* format = workbook_add_format(m_book);
            format_set_align(format, m_columns[c].align == 1 ? LXW_ALIGN_CENTER : m_columns[c].align == 2 ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT);
            m_formats.push_back(format);
            worksheet_set_column(m_sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), m_columns[c].width + 1.0, nullptr);
        }
        return TRUE;
    }
    // The first line is the title line: written only when titles were asked for.
    BOOL WriteLine(const CString& line) override
    {
        // The line is counted even when the title is skipped, but m_row stays at 0, so the first
        // data line then takes the top row.
        const bool title = m_lines++ == 0;
        if (title && !m_titleRow)
            return TRUE;
        const QString& text = line;
        int at = 0;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            if (c > 0)
                ++at;   // the separator before every further column
            // Widths 5 and 3 give the cells at 0 to 4 and 6 to 8. A line that ends early gives
            // empty cells, as mid returns an empty text past the end.
            const QString cell = text.mid(at, m_columns[c].width).trimmed();
            at += m_columns[c].width;
            if (!WriteCell(static_cast<lxw_col_t>(c), cell, title))
                return FALSE;
        }
        ++m_row;
        return TRUE;
    }
    BOOL Close() override
    {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        return book && workbook_close(book) == LXW_NO_ERROR ? TRUE : FALSE;
    }

private:
    BOOL WriteCell(lxw_col_t column, const QString& cell, bool title)
    {
        bool number = false;
        const double value = NumberOf(cell, number);
        lxw_format* format = m_formats[column];
        // A title stays text even when it reads as a number.
        if (!title && number && m_columns[column].type == adDouble)
            return worksheet_write_number(m_sheet, m_row, column, value, format) == LXW_NO_ERROR ? TRUE : FALSE;
        return worksheet_write_string(m_sheet, m_row, column, cell.toUtf8().constData(), format) == LXW_NO_ERROR ? TRUE : FALSE;
    }

    std::vector<XlsColumn> m_columns;
    BOOL m_titleRow;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<lxw_format*> m_formats;
    lxw_row_t m_row = 0;
    int m_lines = 0;
};

} // namespace

std::unique_ptr<CExportSink> OpenExcelSink(const CString& path, const std::vector<XlsColumn>& columns, BOOL titleRow)
{
    const QString native = tv::NativePath(path);
    if (native.isEmpty())
        return nullptr;
    auto sink = std::make_unique<ExcelSink>(columns, titleRow);
    if (!sink->Open(native))
        return nullptr;
    return sink;
}

} // namespace tv::office
