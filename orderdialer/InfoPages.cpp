// The statistics and history pages.
#include "orderdialer/InfoPages.h"

#include "platform/mfc/StdioFile.h"
#include "tvframelib/core/Generic.h"

namespace {

const AfxResizeMap kStatisticsMap[] = {{IDC_STATISTICS_LIST, kResizeSizeX | kResizeSizeY}, {-1, 0}};
const AfxResizeMap kHistoryMap[] = {{IDC_HISTORY_LIST, kResizeSizeX | kResizeSizeY}, {-1, 0}};

// Call after CDialogResize::OnInitDialog, when the list control exists, and before any column or
// row is added through the list object.
void PrepareList(CDialogResize& page, CListCtrl& list, UINT id)
{
    page.InitResizing(FALSE, FALSE, WS_CLIPCHILDREN);
    list.SubclassDlgItem(id, &page);
}

void FinishList(CListCtrl& list)
{
    // Adds to the styles already set instead of replacing them.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CGeneric::AutoSizeColumns(&list);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Statistics

CStatisticsPage::CStatisticsPage() : CDialogResize(IDD) {}

const AfxResizeMap* CStatisticsPage::GetDlgResizeMap() const
{
    return kStatisticsMap;
}

BOOL CStatisticsPage::OnInitDialog()
{
    CDialogResize::OnInitDialog();
    PrepareList(*this, m_list, IDC_STATISTICS_LIST);
    m_list.InsertColumn(0, CString("Μεταβλητές"), LVCFMT_LEFT);
    m_list.InsertColumn(1, CString("Τιμές"), LVCFMT_LEFT);
    // The row order is what callers of SetCount and SetValueText index by: 0 total connections, 1
    // current connections, 2 received, 3 sent. Both arrays and the loop bound must change
    // together.
    static const char* const names[] = {"Συνολικές συνδέσεις: ", "Τρέχουσες συνδέσεις: ", "Ελήφθησαν συνολικά: ",
                                        "Εστάλησαν συνολικά: "};
    static const char* const values[] = {"0", "0", "0 Bytes", "0 Bytes"};
    for (int row = 0; row < 4; ++row) {
        m_list.InsertItem(row, CString(names[row]));
        m_list.SetItemText(row, 1, CString(values[row]));
    }
    FinishList(m_list);
    return TRUE;
}

void CStatisticsPage::SetCount(int row, int value)
{
    SetValueText(row, CString(tv::Format("%d", value)));
}

void CStatisticsPage::SetValueText(int row, const CString& text)
{
    // Before the page's window exists the update is dropped, not stored; OnInitDialog then starts
    // from the zero values.
    if (m_list.GetSafeHwnd())
        m_list.SetItemText(row, 1, text);
}

// ---------------------------------------------------------------------------------------------
// History

CHistoryPage::CHistoryPage() : CDialogResize(IDD) {}

const AfxResizeMap* CHistoryPage::GetDlgResizeMap() const
{
    return kHistoryMap;
}

// Splits at the first and the last TAB, so further TABs stay inside the entry number. With TABs at
// 8 and 13 the entry number is the 13 - 8 - 1 = 4 characters from position 9.
CHistoryRow CHistoryPage::RowOf(const CString& line)
{
    const int first = line.Find(u'\t');
    const int last = line.ReverseFind(u'\t');
    const CString date = first < 0 ? line : line.Left(first);
    CHistoryRow row;
    // A line without a TAB, an empty one included, still gives a row: its whole text goes to the
    // result, beside a date of bare slashes.
    if (first < 0) {
        row.date = CString("//");
        row.result = line;
        return row;
    }
    // Reorders by position alone, yyyymmdd to dd/mm/yyyy; nothing checks that the characters are
    // digits.
    row.date = date.Right(2) + CString("/") + date.Mid(4, 2) + CString("/") + date.Left(4);
    row.entryNumber = line.Mid(first + 1, last - first - 1);
    row.result = line.Mid(last + 1);
    return row;
}

std::vector<CHistoryRow> CHistoryPage::RowsOf(const std::vector<CString>& lines)
{
    std::vector<CHistoryRow> rows;
    rows.reserve(lines.size());
    // Walks backwards, so the last line of the file becomes the top row.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        rows.push_back(RowOf(*it));
    return rows;
}

BOOL CHistoryPage::OnInitDialog()
{
    CDialogResize::OnInitDialog();
    PrepareList(*this, m_list, IDC_HISTORY_LIST);
    m_list.InsertColumn(0, CString("Ημερομηνία"), LVCFMT_LEFT);
    m_list.InsertColumn(1, CString("Αρ.Καταχώρησης"), LVCFMT_LEFT);
    m_list.InsertColumn(2, CString("Αποτέλεσμα"), LVCFMT_LEFT);

    CStdioFile file;
    std::vector<CHistoryRow> rows;
    // The file is read just once, here, so m_strHistoryFile must be set before the dialog is
    // created. If it cannot be opened, a single row carries the message in the result column.
    if (!file.Open(m_strHistoryFile, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
        rows.push_back({CString(), CString(), CString(tv::Format("Δεν βρέθηκε το αρχείο %s.", m_strHistoryFile))});
    } else {
        std::vector<CString> lines;
        CString line;
        try {
            while (file.ReadString(line))
                lines.push_back(line);
        } catch (CFileException* e) {
            // An MFC exception caught by pointer has to be deleted by its catcher. Lines read
            // before the failure are kept and shown.
            e->Delete();
        }
        file.Close();
        rows = RowsOf(lines);
    }
    for (const CHistoryRow& row : rows) {
        // Inserting at the current count appends, which keeps the order made by RowsOf; the
        // returned index addresses the other two columns.
        const int index = m_list.InsertItem(m_list.GetItemCount(), row.date);
        m_list.SetItemText(index, 1, row.entryNumber);
        m_list.SetItemText(index, 2, row.result);
    }
    FinishList(m_list);
    return TRUE;
}
