/*
 * Writes report lines into Excel worksheets through CCmExcelWr, cutting each fixed-width line into
 * cells by the registered column widths. Create comes first, then the columns are registered, and
 * WriteColumnHeadLine or RestoreXLSColumns sets the column count without which the data line
 * writers skip their lines. The writers share m_nCurRow and move it down after a written row.
 * Title, column head and comment rows are remembered by number, so that EndWorksheet can finish
 * borders, heights and frozen panes once the sheet is filled. Finish then saves and closes the
 * file, or in preview leaves Excel to the user.
 */
#include "tvframelib/office/XExcel.h"

#include "platform/win32/Path.h"
#include "tvframelib/controls/XTabCtrl.h"
#include "tvframelib/core/StringEx.h"

#include <QtCore/QFile>

namespace {

const CString kVCenter("Center");

// Alignment code → Excel's horizontal name; any other code leaves the alignment unchanged.
CString AlignName(UINT code)
{
    switch (code) {
    case 0: return CString("Left");
    case 1: return CString("Center");
    case 2: return CString("Right");
    default: return CString();
    }
}

// Plain text lines: leading blanks only → right, trailing only → left, else centre.
UINT SmartAlign(const CString& text)
{
    // An empty text goes left. A text of blanks alone is blank at both ends and is centred, like
    // one with no outer blanks.
    if (text.IsEmpty())
        return 0;
    const bool leading = text[0] == _T(' ');
    const bool trailing = text[text.GetLength() - 1] == _T(' ');
    if (leading && !trailing)
        return 2;
    if (trailing && !leading)
        return 0;
    return 1;
}

// A totals cell that reads as an amount: only digits, separators, signs and percent.
bool NumericLooking(CString text)
{
    // The test looks at characters, not at their order: "1.234,50" and "12%" pass, "Total 5" does
    // not. An empty cell is no amount, which lets WriteSumLine take it into the label.
    text.Trim();
    if (text.IsEmpty())
        return false;
    const CString allowed("0123456789.,-%+");
    for (int i = 0; i < text.GetLength(); ++i)
        if (allowed.Find(text[i]) < 0)
            return false;
    return true;
}

} // namespace

CXExcel::COLUMN_STRUCT& CXExcel::COLUMN_STRUCT::operator=(const COLUMN_STRUCT& other)
{
    // A field added to the struct must be copied here as well, or a saved layout loses it when it
    // is assigned.
    if (this == &other)
        return *this;
    nID = other.nID;
    arrColWidth.Copy(other.arrColWidth);
    arrColAlign.Copy(other.arrColAlign);
    arrColType.Copy(other.arrColType);
    arrColFormat.Copy(other.arrColFormat);
    return *this;
}

CXExcel::CXExcel() = default;

CXExcel::~CXExcel()
{
    m_arrColWidth.RemoveAll();
    m_arrColAlign.RemoveAll();
    m_arrColType.RemoveAll();
    m_arrColFormat.RemoveAll();
    m_arrHeadRows.RemoveAll();
    m_arrColHeadRows.RemoveAll();
    m_arrCommentRows.RemoveAll();
    m_arrColHeadMerge.RemoveAll();
    m_arrSavedCols.RemoveAll();
    // Closes a workbook that was created but never finished; after Finish it is already closed or,
    // in preview, left to the user.
    if (m_pExcel && m_bCreated && !m_bFinished)
        m_pExcel->Close();
    delete m_pExcel;
    m_pExcel = nullptr;
    m_pAppDispatch = nullptr;   // the reference stays with whoever took it
    m_pConnection = nullptr;
}

// ---- set-up ----

void CXExcel::SetMergeLine(int firstColumnAfter, UINT align, const CString& text)
{
    // The number is that of the first column after the merged ones: 3 merges columns 1 and 2. The
    // settings hold for later WriteMergeLine calls until they are set again, and a text that is
    // not empty replaces the label cut from the line.
    m_nMergeCols = firstColumnAfter;
    m_nMergeAlign = align;
    m_strMergeText = text;
}

void CXExcel::SetVisible(int on)
{
    if (m_pExcel)
        m_pExcel->SetUserControl(on);
}

void CXExcel::SetUserControl(int on)
{
    if (m_pExcel)
        m_pExcel->SetUserControl(on);
}

BOOL CXExcel::RemoveDispatch(LPDISPATCH app)
{
    // The call goes through a wrapper of its own, so m_pExcel and its workbook are not involved.
    CCmExcelWr probe;
    return probe.RemoveDispatch(app);
}

void CXExcel::ReadParameters()
{
    m_GenData.m_bShowErrors = FALSE;   // a missing parameter keeps its default
    m_GenData.SetConnectionPtr(m_pConnection);
    // The value is read into a local and copied on return code 0, so a failed read cannot
    // overwrite the default in the member. The colour reader below works the same way.
    const auto flag = [&](const char* key, BOOL& value) {
        int read = 0;
        if (m_GenData.GetFromSTDParam(CString(key), read) == 0)
            value = read;
    };
    flag("2XLS_EMF_SYNOL", m_bShowTotals);
    flag("2XLS_DO_PREVIEW", m_bDoPreview);
    flag("2XLS_EMF_PATERN", m_bColorPattern);
    const auto colour = [&](const char* key, COLORREF& value) {
        CString text;
        if (m_GenData.GetFromSTDParam(CString(key), text) == 0)
            value = CColourPicker::GetRGBColorFromStr(text);
    };
    colour("2XLS_COLOR_MH", m_clrMainHead);
    colour("2XLS_COLOR_H", m_clrHead);
    colour("2XLS_COLOR_CH", m_clrColHead);
    colour("2XLS_COLOR_S", m_clrSum);
    colour("2XLS_COLOR_L1", m_clrLine1);
    colour("2XLS_COLOR_L2", m_clrLine2);
    colour("2XLS_COLOR_CMTS", m_clrComments);
}

BOOL CXExcel::Create(LPDISPATCH app)
{
    delete m_pExcel;
    m_pExcel = new CCmExcelWr;
    m_pExcel->m_strFileName = m_strFileName;
    // A file export switches preview, totals and colours off and does not read the stored
    // parameters, so they cannot change its output.
    if (m_bFileExport) {
        m_bExcelPreview = FALSE;
        m_bShowTotals = FALSE;
        m_bDoPreview = FALSE;
        m_bColorPattern = FALSE;
    } else {
        ReadParameters();
    }
    if (!m_pExcel->Create(app))
        return FALSE;
    // In an application passed in with open mode 1, writing starts on the next free worksheet; a
    // result of 0 or less keeps the current sheet number.
    if (app && m_pExcel->m_nOpenMode == 1) {
        const short next = m_pExcel->GetNextFreeWorksheet();
        if (next > 0)
            m_nCurWorksheet = next;
    }
    // The dispatch is kept when no application was passed in. The destructor clears this pointer
    // without releasing it.
    if (!app)
        m_pAppDispatch = m_pExcel->GetAppDispatch();
    // In preview the window is shown and the sheet activated before rows are written; a failure
    // here leaves m_bCreated unset, so the destructor does not call Close.
    if (InPreview() && (!m_pExcel->SetVisible(TRUE) || !m_pExcel->ActivateWorksheet(m_nCurWorksheet)))
        return FALSE;
    m_bCreated = TRUE;
    // A preview has no file to save at this point.
    if (InPreview())
        return TRUE;
    if (app && m_pExcel->m_nOpenMode == 1) {
        m_pExcel->Save();
    } else {
        // With no application passed in, an older file of this name is removed first, because
        // Excel's SaveAs asks before it replaces a file.
        if (!app)
            QFile::remove(tv::NativePath(m_strFileName.qt()));
        m_pExcel->SaveAs(m_strFileName, m_nFileFormat);
    }
    return TRUE;
}

// ---- columns ----

void CXExcel::AddXLSColumn(int width, UINT align, short type, const CString& picture)
{
    // The four arrays run in parallel: entry i - 1 describes column i, so each call must add to
    // all of them. A negative width becomes 0, as the array holds unsigned values. The separator
    // is not part of the width; ColumnStart adds it.
    m_arrColWidth.Add(static_cast<UINT>(std::max(0, width)));
    m_arrColAlign.Add(align);
    m_arrColType.Add(static_cast<UINT>(type));
    m_arrColFormat.Add(picture);
}

void CXExcel::ResetXLSColumns()
{
    m_arrColWidth.RemoveAll();
    m_arrColAlign.RemoveAll();
    m_arrColType.RemoveAll();
    m_arrColFormat.RemoveAll();
}

void CXExcel::SaveXLSColumns(int id)
{
    COLUMN_STRUCT saved;
    saved.nID = id;
    saved.arrColWidth.Copy(m_arrColWidth);
    saved.arrColAlign.Copy(m_arrColAlign);
    saved.arrColType.Copy(m_arrColType);
    saved.arrColFormat.Copy(m_arrColFormat);
    m_arrSavedCols.Add(saved);
    // The id of the first saved layout is kept because EndWorksheet restores that one; -1 means
    // none has been saved, so it cannot serve as an id.
    if (m_nFirstSavedCols == -1)
        m_nFirstSavedCols = id;
}

void CXExcel::RestoreXLSColumns(int id)
{
    for (INT_PTR i = 0; i < m_arrSavedCols.GetSize(); ++i) {
        const COLUMN_STRUCT& saved = m_arrSavedCols[i];
        // The first layout with the id wins if an id was saved twice. An unknown id leaves the
        // current columns as they are.
        if (saved.nID != id)
            continue;
        m_arrColWidth.Copy(saved.arrColWidth);
        m_arrColAlign.Copy(saved.arrColAlign);
        m_arrColType.Copy(saved.arrColType);
        m_arrColFormat.Copy(saved.arrColFormat);
        // The column count follows the restored widths, so lines can be written straight after a
        // restore without a new column head line.
        m_nColCount = static_cast<int>(m_arrColWidth.GetSize());
        return;
    }
}

void CXExcel::AddXLSColHeadMerge(int line, int firstColumn, int lastColumn, const CString& text)
{
    // The group is only noted here; FinishColumnTitles merges the cells when the sheet ends. The
    // line is the position among the written column head rows, counted from 1, not a sheet row.
    COLUMN_HEAD_MERGE merge;
    merge.nLine = line;
    merge.nFirstCol = firstColumn;
    merge.nLastCol = lastColumn;
    merge.strText = text;
    m_arrColHeadMerge.Add(merge);
}

int CXExcel::GetXLSColumnWidth() const
{
    // Each column counts one separator, the last one included: widths 10 and 5 give 17.
    int width = 0;
    for (INT_PTR i = 0; i < m_arrColWidth.GetSize(); ++i)
        width += static_cast<int>(m_arrColWidth[i]) + 1;
    return width;
}

// ---- cells ----

CString CXExcel::CellName(int column, int row)
{
    CString name;
    // Columns count from 1. Column 28 in row 3 gives 27 / 26 - 1 = 0, "A", and 27 % 26 = 1, "B",
    // so "AB3". Two letters reach as far as column 702, "ZZ".
    if (column <= 26) {
        name = CString(QChar(u'A' + (column - 1)));
    } else {
        name = CString(QChar(u'A' + (column - 1) / 26 - 1));
        name += CString(QChar(u'A' + (column - 1) % 26));
    }
    return name + CString(QString::number(row));
}

CString CXExcel::PictureToNumberFormat(CString picture)
{
    // Turns a picture with decimal point into a format with decimal comma: "999,999.99" becomes
    // "000.000,00" and then "###.##0,00". The "!" holds the place of the commas while the points
    // are replaced; without it the two swaps would run into each other.
    picture.Remove(_T('@'));
    picture.Remove(_T('E'));
    picture.Replace(_T('9'), _T('0'));
    picture.Replace(_T(','), _T('!'));
    picture.Replace(_T('.'), _T(','));
    picture.Replace(_T('!'), _T('.'));
    for (int i = 0; i < picture.GetLength(); ++i) {
        // The digit before the decimal comma stays "0" so that 0,50 keeps its leading zero, and
        // the loop ends there so that the decimals stay "0" too.
        if (picture[i] == _T(',')) {
            if (i > 0)
                picture.SetAt(i - 1, _T('0'));
            break;
        }
        if (picture[i] == _T('0'))
            picture.SetAt(i, _T('#'));
    }
    // A picture without decimals has turned wholly into "#" here, which would show zero as an
    // empty cell; the last place becomes "0", so "9999" gives "###0".
    if (picture.Find(_T('0')) < 0 && !picture.IsEmpty())
        picture.SetAt(picture.GetLength() - 1, _T('0'));
    return picture;
}

// The whole quotient tells how many further lines a wrapped text needs: length 90 on width 40
// gives 2, so 3.2. Three or more further lines share 4.2, and the first test also keeps a zero
// width out of the division.
double CXExcel::RowScale(int length, int totalWidth)
{
    if (totalWidth <= 0 || length == 0)
        return 1.2;
    switch (length / totalWidth) {
    case 0: return 1.2;
    case 1: return 2.2;
    case 2: return 3.2;
    default: return 4.2;
    }
}

int CXExcel::ColumnStart(int column) const
{
    // With widths 10, 5 and 8, column 3 starts at 11 + 6 = 17. The column after the last one is
    // allowed and gives the end of the layout; WriteSumLine and WriteMergeLine use that to cut a
    // label.
    int start = 0;
    for (int i = 1; i < column && i - 1 < m_arrColWidth.GetSize(); ++i)
        start += static_cast<int>(m_arrColWidth[i - 1]) + 1;
    return start;
}

CString CXExcel::CutCell(const CString& line, int column) const
{
    // Columns count from 1. A column that is not registered, or that starts beyond the end of the
    // line, gives an empty text; a cell the line breaks off in keeps the part that is there.
    if (column > m_arrColWidth.GetSize())
        return CString();
    const int start = ColumnStart(column);
    if (start >= line.GetLength())
        return CString();
    CString cell = line.Mid(start, static_cast<int>(m_arrColWidth[column - 1]));
    cell.Trim();
    return cell;
}

CString CXExcel::CutTextCell(const CString& line, int column) const
{
    if (column > m_arrColWidth.GetSize())
        return CString();
    const int start = ColumnStart(column);
    const int width = static_cast<int>(m_arrColWidth[column - 1]);
    // Unlike CutCell, this takes whole cells: one that the line does not fill to its full width
    // comes back empty. The blanks stay, because SmartAlign reads the alignment from them.
    if (start + width > line.GetLength())
        return CString();
    return line.Mid(start, width);
}

BOOL CXExcel::Colour(const CString& first, const CString& last, COLORREF colour)
{
    // Having nothing to colour counts as success, so the chained conditions of the writers go on.
    if (!m_bColorPattern || colour == m_clrNone)
        return TRUE;
    return m_pExcel->SetColor(Sheet(), first, last, colour);
}

BOOL CXExcel::Align(const CString& first, const CString& last, UINT code)
{
    return m_pExcel->SetAligment(Sheet(), first, last, kVCenter, AlignName(code));
}

BOOL CXExcel::WriteValue(int column, const CString& text, const CString& cell)
{
    // An empty text clears the cell and leaves its number format alone.
    if (text.IsEmpty())
        return m_pExcel->SetValue(Sheet(), cell, CString());
    const UINT type = column <= m_arrColType.GetSize() ? m_arrColType[column - 1] : 0;
    // Type 5 is written as a number. Without a picture, a text that IsNumber refuses becomes 0;
    // with one, UnTransform turns the text back into a value by that same picture.
    if (type == 5) {
        const CString picture = m_arrColFormat[column - 1];
        if (picture.IsEmpty()) {
            const double value = CStringEx::IsNumber(text, FALSE) ? text.qt().trimmed().remove(u' ').toDouble() : 0.0;
            return m_pExcel->SetNumberFormat(Sheet(), cell, cell, CString("#.##0,00")) && m_pExcel->SetValue(Sheet(), cell, value);
        }
        return m_pExcel->SetNumberFormat(Sheet(), cell, cell, PictureToNumberFormat(picture)) &&
               m_pExcel->SetValue(Sheet(), cell, CStringEx::UnTransform(text, picture, TRUE, TRUE));
    }
    // The text format must be set before the value, or Excel would convert what looks like a
    // number or date, turning "007" into 7.
    if (type == 7 || type == 200)
        return m_pExcel->SetNumberFormat(Sheet(), cell, cell, CString("@")) && m_pExcel->SetValue(Sheet(), cell, text);
    return TRUE;
}

// ---- rows ----


BOOL CXExcel::WriteTitleRow(CString text, COLORREF colour, double sizeStep)
{
    if (!m_pExcel)
        return FALSE;
    text.Trim();
    // At least one column is assumed, so a title can be written before the columns are registered.
    const int columns = std::max(1, static_cast<int>(m_arrColWidth.GetSize()));
    const CString first = CellName(1, m_nCurRow);
    const CString last = CellName(columns, m_nCurRow);
    if (!m_pExcel->Merge(Sheet(), first, last) || !Colour(first, first, colour) ||
        !m_pExcel->SetFont(Sheet(), first, first, TRUE, FALSE, sizeStep) ||
        !m_pExcel->SetAligment(Sheet(), first, first, kVCenter, CString("Center")) || !m_pExcel->SetWrapText(Sheet(), first, first, TRUE) ||
        !m_pExcel->SetValue(Sheet(), first, text))
        return FALSE;
    // The row is noted so that FinishColumnTitles can set its height; Excel does not fit the
    // height of merged cells by itself.
    m_arrHeadRows.Add(static_cast<UINT>(m_nCurRow));
    ++m_nCurRow;
    return TRUE;
}

BOOL CXExcel::WriteMainHeadLine(CString text)
{
    return WriteTitleRow(text, m_clrMainHead, 1);
}

BOOL CXExcel::WriteHeadLine(CString text)
{
    return WriteTitleRow(text, m_clrHead, 0);
}

BOOL CXExcel::WriteColumnHeadLine(CString line)
{
    // The count is set before the test for hidden titles. If it came after, a report without
    // column titles would keep a count of 0 and its data lines would be skipped.
    m_nColCount = static_cast<int>(m_arrColWidth.GetSize());
    if (m_nColCount == 0 || !m_bShowColHeaders)
        return TRUE;
    if (!m_pExcel)
        return FALSE;
    const CString first = CellName(1, m_nCurRow);
    const CString last = CellName(m_nColCount, m_nCurRow);
    // A blank title line takes up a row but is not noted as a column head, so it gets no borders
    // and does not move the frozen panes.
    if (CString(line).Trim().IsEmpty()) {
        if (!m_pExcel->SetValue(Sheet(), first, CString()))
            return FALSE;
        ++m_nCurRow;
        return TRUE;
    }
    CStringList titles;
    for (int i = 1; i <= m_nColCount; ++i)
        titles.AddTail(CutCell(line, i));
    if (!Colour(first, last, m_clrColHead) || !m_pExcel->SetFont(Sheet(), first, last, TRUE, FALSE, 0) ||
        !m_pExcel->SetAligment(Sheet(), first, last, kVCenter, CString("Center")) || !m_pExcel->FillLine(Sheet(), first, last, titles))
        return FALSE;
    m_arrColHeadRows.Add(static_cast<UINT>(m_nCurRow));
    ++m_nCurRow;
    return TRUE;
}

BOOL CXExcel::WriteLine(CString line)
{
    line.TrimRight();
    // Blank lines are dropped while totals are off. With no columns set, the line is skipped and
    // reported as success.
    if ((!m_bShowTotals && line.IsEmpty()) || m_nColCount == 0)
        return TRUE;
    if (!m_pExcel)
        return FALSE;
    const CString first = CellName(1, m_nCurRow);
    const CString last = CellName(m_nColCount, m_nCurRow);
    if (line.IsEmpty()) {
        if (!m_pExcel->SetValue(Sheet(), first, CString()))
            return FALSE;
    } else {
        for (int i = 1; i <= m_nColCount; ++i) {
            const CString cell = CellName(i, m_nCurRow);
            // Code 3 stands for a column without a registered alignment: AlignName returns an
            // empty name for it.
            const UINT align = i <= m_arrColAlign.GetSize() ? m_arrColAlign[i - 1] : 3;
            if (!WriteValue(i, CutCell(line, i), cell) || !Align(cell, cell, align))
                return FALSE;
        }
    }
    return FinishRow(first, last);
}

BOOL CXExcel::FinishRow(const CString& first, const CString& last)
{
    // Shared end of WriteLine and WriteTextLine. The row counter moves last, so a failure before
    // it leaves m_nCurRow on the same row.
    if (!Colour(first, last, AlternateColour()))
        return FALSE;
    // The turn changes once per row, after the colour has been used; changing it earlier would
    // split the colour within a row in the writers that colour cell by cell.
    if (m_bColorPattern)
        m_bLine1Turn = !m_bLine1Turn;
    if (!m_bFileExport && !m_pExcel->SelectCells(Sheet(), first, first))
        return FALSE;
    ++m_nCurRow;
    return TRUE;
}

BOOL CXExcel::WriteTextLine(CString line)
{
    // The trimmed copy serves the test for a blank line. The cells are cut from the untrimmed
    // line, because trailing blanks decide the alignment and fill the last cell to its width.
    CString trimmed = line;
    trimmed.TrimRight();
    if ((!m_bShowTotals && trimmed.IsEmpty()) || m_nColCount == 0)
        return TRUE;
    if (!m_pExcel)
        return FALSE;
    const CString first = CellName(1, m_nCurRow);
    const CString last = CellName(m_nColCount, m_nCurRow);
    if (trimmed.IsEmpty()) {
        if (!m_pExcel->SetValue(Sheet(), first, CString()))
            return FALSE;
    } else {
        for (int i = 1; i <= m_nColCount; ++i) {
            const CString cell = CellName(i, m_nCurRow);
            const CString text = CutTextCell(line, i);
            if (!m_pExcel->SetNumberFormat(Sheet(), cell, cell, CString("@")) || !m_pExcel->SetValue(Sheet(), cell, text) ||
                !Align(cell, cell, SmartAlign(text)))
                return FALSE;
        }
    }
    return FinishRow(first, last);
}

BOOL CXExcel::WriteSumLine(CString line)
{
    if (!m_bShowTotals || m_nColCount == 0)
        return TRUE;
    if (!m_pExcel)
        return FALSE;
    line.TrimRight();
    const CString first = CellName(1, m_nCurRow);
    const CString last = CellName(m_nColCount, m_nCurRow);
    if (line.IsEmpty()) {
        if (!m_pExcel->SetValue(Sheet(), first, CString()))
            return FALSE;
        ++m_nCurRow;
        return TRUE;
    }
    int labels = 0;
    // Counts the leading columns that form the label. A type 5 column ends the label even when its
    // cell is empty; in other columns a cell that looks like an amount does.
    while (labels < m_nColCount && (labels >= m_arrColType.GetSize() || m_arrColType[labels] != 5) &&
           !NumericLooking(CutCell(line, labels + 1)))
        ++labels;
    if (labels > 0) {
        // With widths 10, 8 and 6 and two label columns, the label is the first 20 characters,
        // separators included. It is trimmed and written right-aligned into the merged cells 1 and
        // 2.
        CString label = line.Left(ColumnStart(labels + 1));
        label.Trim();
        const CString labelEnd = CellName(labels, m_nCurRow);
        if (!m_pExcel->Merge(Sheet(), first, labelEnd) || !Align(first, labelEnd, 2) || !m_pExcel->SetValue(Sheet(), first, label) ||
            !Colour(first, first, AlternateColour()))
            return FALSE;
    }
    // The columns after the label keep their own cells. Those with a value get the totals colour,
    // empty ones the colour of the row. If the label took all columns, the loop does not run.
    for (int i = labels + 1; i <= m_nColCount; ++i) {
        const CString cell = CellName(i, m_nCurRow);
        const CString text = CutCell(line, i);
        if (!WriteValue(i, text, cell) || (!text.IsEmpty() && !Align(cell, cell, 2)) ||
            !Colour(cell, cell, text.IsEmpty() ? AlternateColour() : m_clrSum))
            return FALSE;
    }
    if (m_bColorPattern)
        m_bLine1Turn = !m_bLine1Turn;
    if (!m_pExcel->SetFont(Sheet(), first, last, TRUE, FALSE, 0) || !m_pExcel->SelectCells(Sheet(), first, first))
        return FALSE;
    ++m_nCurRow;
    return TRUE;
}

BOOL CXExcel::WriteMergeLine(CString line)
{
    if (m_nColCount == 0)
        return TRUE;
    if (!m_pExcel)
        return FALSE;
    const CString first = CellName(1, m_nCurRow);
    // A blank line takes up a row without merging and without changing the colour turn.
    if (CString(line).TrimRight().IsEmpty()) {
        if (!m_pExcel->SetValue(Sheet(), first, CString()))
            return FALSE;
        ++m_nCurRow;
        return TRUE;
    }
    // Columns 1 .. merged are one cell; with m_nMergeCols out of range every column is.
    const int merged = (m_nMergeCols < 1 || m_nMergeCols > m_nColCount) ? m_nColCount : m_nMergeCols - 1;
    // With five columns, m_nMergeCols 3 merges columns 1 and 2, 1 merges none, and 6 merges all
    // five.
    if (merged > 0) {
        CString text = m_strMergeText;
        if (text.IsEmpty()) {
            // Without a set text, the label is what the line holds up to the start of the first
            // column that is not merged.
            text = line.Left(ColumnStart(merged + 1));
            text.Trim();
        }
        const CString mergedEnd = CellName(merged, m_nCurRow);
        if (!m_pExcel->Merge(Sheet(), first, mergedEnd) || !Align(first, mergedEnd, m_nMergeAlign) ||
            !m_pExcel->SetValue(Sheet(), first, text) || !Colour(first, first, AlternateColour()))
            return FALSE;
    }
    for (int i = merged + 1; i <= m_nColCount; ++i) {
        const CString cell = CellName(i, m_nCurRow);
        const CString text = CutCell(line, i);
        const UINT align = i <= m_arrColAlign.GetSize() ? m_arrColAlign[i - 1] : 3;
        if (!WriteValue(i, text, cell) || (!text.IsEmpty() && !Align(cell, cell, align)) || !Colour(cell, cell, AlternateColour()))
            return FALSE;
    }
    if (m_bColorPattern)
        m_bLine1Turn = !m_bLine1Turn;
    if (!m_pExcel->SelectCells(Sheet(), first, first))
        return FALSE;
    ++m_nCurRow;
    return TRUE;
}

BOOL CXExcel::WriteCommentsLine(CString text, UINT align)
{
    if (!m_pExcel)
        return FALSE;
    text.Trim();
    if (text.Left(1) == CString("="))
        text = CString(" ") + text;   // so that Excel does not read it as a formula
    // As with titles, a comment can come before the columns are registered and then takes one
    // cell.
    const int columns = std::max(1, static_cast<int>(m_arrColWidth.GetSize()));
    const CString first = CellName(1, m_nCurRow);
    const CString last = CellName(columns, m_nCurRow);
    if (!m_pExcel->Merge(Sheet(), first, last) || !Colour(first, first, m_clrComments) || !Align(first, first, align) ||
        !m_pExcel->SetWrapText(Sheet(), first, first, TRUE) || !m_pExcel->SetValue(Sheet(), first, text))
        return FALSE;
    if (!m_bFileExport && !m_pExcel->SelectCells(Sheet(), first, first))
        return FALSE;
    // Noted for the row height, which is set at the end of the sheet from the length of the text.
    m_arrCommentRows.Add(static_cast<UINT>(m_nCurRow));
    ++m_nCurRow;
    return TRUE;
}

// ---- worksheets and end ----

void CXExcel::SetWorksheetName(const CString& name)
{
    if (m_pExcel)
        m_pExcel->SetWorksheetName(Sheet(), name);
}

void CXExcel::FinishColumnTitles(int totalWidth, int& freezeRow)
{
    const INT_PTR count = m_arrColHeadRows.GetSize();
    for (INT_PTR n = 0; n < count; ++n) {
        const int row = static_cast<int>(m_arrColHeadRows[n]);
        const CString first = CellName(1, row);
        const CString last = CellName(m_nColCount, row);
        // Thin continuous lines: style 1, weight 2.
        m_pExcel->SetBorders(Sheet(), first, last, 1, 2, FALSE, TRUE, FALSE, TRUE, TRUE, FALSE);
        // Head rows that follow each other directly form one block; this call goes to the first
        // row of a block and the next one to its last.
        if (n == 0 || static_cast<int>(m_arrColHeadRows[n - 1]) + 1 != row)
            m_pExcel->SetBorders(Sheet(), first, last, 1, 2, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE);
        if (n == count - 1 || static_cast<int>(m_arrColHeadRows[n + 1]) != row + 1) {
            m_pExcel->SetBorders(Sheet(), first, last, 1, 2, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE);
            // The first block decides where the panes freeze: head rows 3, 4 and 9 give row 4.
            if (freezeRow == 0)
                freezeRow = row;
        }
        for (INT_PTR g = 0; g < m_arrColHeadMerge.GetSize(); ++g) {
            const COLUMN_HEAD_MERGE& group = m_arrColHeadMerge[g];
            if (group.nLine != n + 1 || group.nFirstCol < 1 || group.nLastCol < group.nFirstCol)
                continue;
            // The further cells are emptied before the merge, since Excel keeps just the upper
            // left value and warns when others hold data. With no group text, the title of the
            // first column stays.
            for (int c = group.nFirstCol + 1; c <= group.nLastCol; ++c)
                m_pExcel->SetValue(Sheet(), CellName(c, row), CString());
            if (!group.strText.IsEmpty())
                m_pExcel->SetValue(Sheet(), CellName(group.nFirstCol, row), group.strText);
            m_pExcel->Merge(Sheet(), CellName(group.nFirstCol, row), CellName(group.nLastCol, row));
        }
    }
    // Runs after the widths are final, because the height depends on how often the text wraps
    // within totalWidth.
    for (const CUIntArray* rows : {&m_arrHeadRows, &m_arrCommentRows})
        for (INT_PTR i = 0; i < rows->GetSize(); ++i) {
            const CString cell = CellName(1, static_cast<int>((*rows)[i]));
            const int length = m_pExcel->GetValue(Sheet(), cell).GetLength();
            m_pExcel->SetRowHeight(Sheet(), cell, RowScale(length, totalWidth));
        }
}

void CXExcel::EndWorksheet()
{
    if (!m_pExcel)
        return;
    // Formatting uses the layout that was saved first, whichever one the last lines were written
    // with.
    if (m_arrSavedCols.GetSize() > 0)
        RestoreXLSColumns(m_nFirstSavedCols);
    if (m_nColCount == 0)
        return;
    // The columns are fitted before their widths are added up below; in the other order the row
    // heights would be worked out from the old widths.
    m_pExcel->SetAutoFit(Sheet(), CString("A1"), CellName(m_nColCount, m_nCurRow));
    // Without a column head row the sheet ends here: no borders, no title or comment heights, no
    // frozen panes.
    if (m_arrColHeadRows.GetSize() == 0)
        return;
    const int titleRow = static_cast<int>(m_arrColHeadRows[0]);
    double total = 0;
    for (int c = 1; c <= m_nColCount; ++c) {
        const CString cell = CellName(c, titleRow);
        total += std::max(0.0, m_pExcel->GetColumnWidth(Sheet(), cell, cell));
    }
    int freezeRow = 0;
    FinishColumnTitles(static_cast<int>(total), freezeRow);
    if (m_bFreezePanes && freezeRow > 0) {
        // Excel freezes what lies above the active cell, so the row below the titles must be
        // selected first.
        const CString below = CellName(1, freezeRow + 1);
        m_pExcel->SelectCells(Sheet(), below, below);
        m_pExcel->SetFreezePanes(1, TRUE);
    }
}

BOOL CXExcel::InitNextWorksheet()
{
    // The old sheet is finished first, as that needs the columns and row lists cleared below.
    // Afterwards the count is 0, so the caller must register or restore columns before writing
    // data lines. Saved layouts are kept.
    EndWorksheet();
    ++m_nCurWorksheet;
    m_nColCount = 0;
    m_nCurRow = 1;
    ResetXLSColumns();
    m_arrHeadRows.RemoveAll();
    m_arrColHeadRows.RemoveAll();
    m_arrCommentRows.RemoveAll();
    m_arrColHeadMerge.RemoveAll();
    if (InPreview() && (!m_pExcel || !m_pExcel->ActivateWorksheet(m_nCurWorksheet)))
        return FALSE;
    return TRUE;
}

BOOL CXExcel::Finish()
{
    if (!m_pExcel)
        return FALSE;
    EndWorksheet();
    // A preview is not saved and counts as success; otherwise the result is that of Save, taken
    // before the workbook is closed.
    const BOOL saved = InPreview() || m_pExcel->Save();
    // Tells the destructor not to close the workbook again.
    m_bFinished = TRUE;
    if (InPreview())
        m_pExcel->SetUserControl(TRUE);
    else
        m_pExcel->Close();
    return saved;
}

void CXExcel::Save()
{
    if (m_pExcel)
        m_pExcel->Save();
}

void CXExcel::SaveAs(const CString& fileName, short fileFormat)
{
    if (m_pExcel)
        m_pExcel->SaveAs(fileName, fileFormat);
}

void CXExcel::Quit()
{
    if (!m_pExcel)
        return;
    // Saves and closes at once; unlike Finish, this does not run EndWorksheet, so the current
    // sheet gets no borders, heights or frozen panes.
    m_pExcel->Save();
    m_pExcel->Close();
}

BOOL CXExcel::SQLQueryExport(const CString& connection, const CString& sql, const CString& destination)
{
    // The query goes to the current sheet, and the call gives FALSE as long as Create has not made
    // the wrapper.
    return m_pExcel && m_pExcel->SQLQueryExport(Sheet(), connection, sql, destination);
}
