// The example's main window (StockWindow.cpp): a dialog with the editable list of the items,
// which in the program's modes does its work by itself once it is up and closes.
#pragma once

#include "tvframelib/lists/XListCtrl.h"

#include "platform/ado/Ado.h"
#include "platform/mfc/Dialog.h"

#include <QtCore/QString>

// Prints one line of UTF-8 on standard output; the texts of the library are CStrings (UTF-16).
void Print(const char* what, const CString& text);
// A string of the resource script; empty when it has none of that id.
CString LoadText(UINT id);
// The price of an item as the database holds it ("4.10"), with `withDate` followed by whether
// its date is NULL ("4.10, CHANGED NULL"); "no price" when it cannot be read.
CString StoredPrice(_ConnectionPtr connection, const CString& code, bool withDate = false);

// The list of the window: the library's editable list, which also prints itself. It keeps
// users from a number that the Greek locale would misread.
class CStockList : public CXListCtrl {
public:
    static constexpr int kPriceColumn = 3;

    // A number column's text is read in the user's locale when its cell is written back: in the
    // Greek one "." groups thousands, so "12.50" would be stored as 1250. A number whose "."
    // does not group three digits is refused, with a message, before it reaches the cell.
    BOOL CtrlLostFocus(CWnd* control, int forward) override;
};

// What the window is asked to do once it is up.
enum class Mode { Show, Print, Edit, Report, Records };

class CStockDlg : public CDialog {
public:
    // `folder`: where Mode::Report writes its files.
    CStockDlg(_ConnectionPtr connection, Mode mode, QString folder);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Whether the mode did all it set out to do.
    bool Done() const { return m_done; }

private:
    void BindList();
    LRESULT ChangedText(LVITEM& cell);
    QString RowText(int row);
    int RowOf(const CString& code);
    bool PrintWindow();
    bool EditPrice();
    bool PrintAndExport();
    bool AddAndDelete();
    // Chooses `command` on the dialog's menu bar, as the user does.
    void Choose(UINT command);

    _ConnectionPtr m_connection;
    CStockList m_list;
    Mode m_mode = Mode::Show;
    QString m_folder;
    bool m_done = false;
    int m_recordCommands = 0;   // the record commands handed to the list
};
