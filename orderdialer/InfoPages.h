// The statistics page ("Στατιστικά": four running figures written by the main dialog) and the
// history page ("Ιστορικό": the history file's records, newest first, read once at start).
#pragma once

#include "orderdialer/DialogResize.h"
#include "orderdialer/OrderDialerIds.h"

#include "platform/mfc/Controls.h"

#include <vector>

class CStatisticsPage : public CDialogResize {
public:
    enum { IDD = IDD_STATISTICS_PAGE };
    // Rows of the figures.
    enum { kRowTotal = 0, kRowCurrent = 1, kRowReceived = 2, kRowSent = 3 };

    CStatisticsPage();
    const AfxResizeMap* GetDlgResizeMap() const override;
    // Writes the value with "%d" into the row's value column.
    void SetCount(int row, int value);
    // Writes a ready text into the row's value column.
    void SetValueText(int row, const CString& text);

    CListCtrl m_list;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
};

// One shown row of the history file.
struct CHistoryRow {
    CString date;         // dd/mm/yyyy
    CString entryNumber;  // between the first and the last TAB
    CString result;       // after the last TAB
};

class CHistoryPage : public CDialogResize {
public:
    enum { IDD = IDD_HISTORY_PAGE };

    CHistoryPage();
    const AfxResizeMap* GetDlgResizeMap() const override;
    // The history file (full path), set before the window is created.
    void SetHistoryFile(const CString& path) { m_strHistoryFile = path; }
    // The rows of the history file's lines, newest (last) first.
    static std::vector<CHistoryRow> RowsOf(const std::vector<CString>& lines);
    // One line as a row ("//" as the date of a line without TAB).
    static CHistoryRow RowOf(const CString& line);

    CListCtrl m_list;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    CString m_strHistoryFile;
};
