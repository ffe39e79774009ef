// CXExcel: turns the fixed-width text lines of a report into formatted rows of an Excel
// worksheet, through one CCmExcelWr it owns. The report engine hands it every line with the
// line's kind; the writer cuts the line into cells by the widths of the registered columns,
// writes numbers as numbers with a number format derived from the column's numeric picture and
// texts as text, and formats each kind of row with the colours of the "2XLS_" company
// parameters. At the end of a worksheet it fits the columns, draws the column-title block,
// enlarges wrapped title and comment rows and freezes the panes below the column titles.
//
//  1. Column i of a line covers the positions p(i) .. p(i) + width(i) - 1, with p(1) = 0 and
//     one separator character after every column.
//  2. Rows are numbered from 1; m_nCurRow is the next row to write. A row writer that fails at
//     an Excel call returns FALSE with m_nCurRow unchanged and leaves the cells written so far.
//  3. Without a column count (m_nColCount 0: no column titles and no restored column set yet)
//     detail, text, totals and merge lines write nothing and succeed.
//  4. A colour equal to white (m_clrNone) is never applied; colours are applied only when
//     m_bColorPattern is on. The alternating colour flips after every detail, text, totals and
//     merge row while colours are on, across worksheets.
//  5. In preview (m_bExcelPreview or "2XLS_DO_PREVIEW") Excel is visible, worksheets are
//     created when missing, the workbook is never saved and Excel is left to the user at the
//     end; otherwise the workbook is saved under m_strFileName and Excel is quit.
//
// State: constructed → Create (m_bCreated) → rows and worksheets → Finish (m_bFinished), or
// Quit after a failed row. The destructor quits an Excel that was created and not finished.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "tvframelib/data/GenData.h"
#include "tvframelib/office/CmExcelWr.h"

class CXExcel {
public:
    // A saved column set.
    struct COLUMN_STRUCT {
        int nID = 0;
        CUIntArray arrColWidth;
        CUIntArray arrColAlign;
        CUIntArray arrColType;
        CStringArray arrColFormat;
        COLUMN_STRUCT() = default;
        COLUMN_STRUCT(const COLUMN_STRUCT& other) { *this = other; }
        COLUMN_STRUCT& operator=(const COLUMN_STRUCT& other);
    };
    // A group title over column-title cells: its column-title row (counted from 1 on the
    // worksheet), its first and last column (1-based) and its text.
    struct COLUMN_HEAD_MERGE {
        int nLine = 0;
        int nFirstCol = 0;
        int nLastCol = 0;
        CString strText;
    };

    CXExcel();
    CXExcel(const CXExcel&) = delete;
    CXExcel& operator=(const CXExcel&) = delete;
    virtual ~CXExcel();

    // ---- set-up ----
    void SetFreezePanes(int on) { m_bFreezePanes = on; }
    void ShowColumnHeaders(int on) { m_bShowColHeaders = on; }
    void SetFileExport(int on) { m_bFileExport = on; }
    void SetMergeLine(int firstColumnAfter, UINT align, const CString& text);
    void SetCurrentWorksheet(short sheet) { m_nCurWorksheet = sheet; }
    short GetCurrentWorksheet() const { return m_nCurWorksheet; }
    // Both set Excel's UserControl; the result is dropped.
    void SetVisible(int on);
    void SetUserControl(int on);
    LPDISPATCH GetAppDispatch() const { return m_pAppDispatch; }
    // TRUE when the running Excel `app` was quit and released and the caller must forget it.
    // Uses no state of this object.
    BOOL RemoveDispatch(LPDISPATCH app);
    // Starts writing into Excel `app` (reused) or a new Excel; FALSE when Excel cannot be
    // started or attached, or showing it fails.
    BOOL Create(LPDISPATCH app = nullptr);

    // ---- columns ----
    void AddXLSColumn(int width, UINT align, short type, const CString& picture);
    void ResetXLSColumns();
    void SaveXLSColumns(int id);
    void RestoreXLSColumns(int id);
    void AddXLSColHeadMerge(int line, int firstColumn, int lastColumn, const CString& text);
    // The width of the text line the current column set covers.
    int GetXLSColumnWidth() const;

    // ---- rows ----
    BOOL WriteMainHeadLine(CString text);
    BOOL WriteHeadLine(CString text);
    BOOL WriteColumnHeadLine(CString line);
    BOOL WriteLine(CString line);
    BOOL WriteSumLine(CString line);
    BOOL WriteTextLine(CString line);
    BOOL WriteCommentsLine(CString text, UINT align);
    BOOL WriteMergeLine(CString line);

    // ---- worksheets and end ----
    void SetWorksheetName(const CString& name);
    BOOL InitNextWorksheet();
    void EndWorksheet();
    // Ends the report: the last worksheet finished, the workbook saved (not in preview), Excel
    // closed or left to the user. FALSE when the workbook could not be saved.
    BOOL Finish();
    void Save();
    void SaveAs(const CString& fileName, short fileFormat);
    void Quit();
    BOOL SQLQueryExport(const CString& connection, const CString& sql, const CString& destination);

    // The cell name of column `column` (1-based, at most 702) in row `row`: "C12", "AB7".
    static CString CellName(int column, int row);
    // The Excel number format of a numeric picture: "999,999.99" → "###.##0,00".
    static CString PictureToNumberFormat(CString picture);
    // The scale factor of a title or comment row of `length` characters over columns of total
    // width `totalWidth`.
    static double RowScale(int length, int totalWidth);

    _ConnectionPtr m_pConnection;
    BOOL m_bExcelPreview = FALSE;
    CString m_strFileName;
    short m_nFileFormat = 0;
    CCmExcelWr* m_pExcel = nullptr;
    short m_nCurWorksheet = 1;
    int m_nCurRow = 1;
    int m_nColCount = 0;
    BOOL m_bFinished = FALSE;
    BOOL m_bCreated = FALSE;
    BOOL m_bShowTotals = FALSE;
    BOOL m_bDoPreview = FALSE;
    BOOL m_bColorPattern = FALSE;
    BOOL m_bFreezePanes = TRUE;
    BOOL m_bShowColHeaders = TRUE;
    BOOL m_bFileExport = FALSE;
    BOOL m_bLine1Turn = FALSE;
    COLORREF m_clrLine1 = RGB(255, 255, 255);
    COLORREF m_clrLine2 = RGB(255, 255, 255);
    COLORREF m_clrSum = RGB(255, 255, 255);
    COLORREF m_clrHead = RGB(255, 255, 255);
    COLORREF m_clrMainHead = RGB(255, 255, 255);
    COLORREF m_clrColHead = RGB(255, 255, 255);
    COLORREF m_clrComments = RGB(255, 255, 255);
    COLORREF m_clrNone = RGB(255, 255, 255);
    CUIntArray m_arrColWidth;
    CUIntArray m_arrColAlign;
    CUIntArray m_arrColType;
    CStringArray m_arrColFormat;
    CUIntArray m_arrHeadRows;
    CUIntArray m_arrColHeadRows;
    CUIntArray m_arrCommentRows;
    CGenData m_GenData;
    LPDISPATCH m_pAppDispatch = nullptr;
    int m_nMergeCols = 1;
    UINT m_nMergeAlign = 0;
    CString m_strMergeText;
    int m_nFirstSavedCols = -1;
    CArray<COLUMN_HEAD_MERGE, const COLUMN_HEAD_MERGE&> m_arrColHeadMerge;
    CArray<COLUMN_STRUCT, const COLUMN_STRUCT&> m_arrSavedCols;

private:
    BOOL InPreview() const { return m_bDoPreview || m_bExcelPreview; }
    void ReadParameters();
    // Start position of column i (1-based) in the line (invariant 1).
    int ColumnStart(int column) const;
    // The text of column i for detail, totals, merge and title lines (trimmed), or for plain
    // text lines (untrimmed, empty unless the column is wholly inside the line).
    CString CutCell(const CString& line, int column) const;
    CString CutTextCell(const CString& line, int column) const;
    COLORREF AlternateColour() const { return m_bLine1Turn ? m_clrLine1 : m_clrLine2; }
    // Ends a written row from cell `first` to `last`: its alternating colour, the selection
    // that follows the rows (not in a file export) and the next row.
    BOOL FinishRow(const CString& first, const CString& last);
    // Sets the interior colour when colours are on and it is not white (invariant 4).
    BOOL Colour(const CString& first, const CString& last, COLORREF colour);
    BOOL Align(const CString& first, const CString& last, UINT code);
    // Writes a cell's value by the column's type (numbers with their format, texts as text).
    BOOL WriteValue(int column, const CString& text, const CString& cell);
    // The main title and heading rows.
    BOOL WriteTitleRow(CString text, COLORREF colour, double sizeStep);
    void FinishColumnTitles(int totalWidth, int& freezeRow);
    short Sheet() const { return m_nCurWorksheet; }
};
