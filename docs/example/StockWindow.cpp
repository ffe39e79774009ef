// The example's main window (StockWindow.h): the dialog of the resource script, its editable
// list and the work of the program's modes.
#include "StockWindow.h"

#include "StockIds.h"

#include "tvframelib/data/ADOCommand.h"
#include "tvframelib/data/ADORecordset.h"
#include "tvframelib/lists/GLPrintDialog.h"
#include "tvframelib/lists/ListsIds.h"
#include "tvframelib/lists/ListsResource.h"
#include "tvframelib/params/GrdInPlace.h"
#include "tvframelib/print/Print2Txt.h"

#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/ModalWait.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Locale.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// The window's own message: the mode's work, once the window is up.
constexpr UINT kRunMode = WM_APP + 1;

// The menu's items send the list's own record commands.
static_assert(IDM_STOCK_NEW == ID_RECORD_NEW && IDM_STOCK_OPEN == ID_RECORD_OPEN && IDM_STOCK_DELETE == ID_RECORD_DELETE);

// Digits grouped by threes with the locale's thousands separator, if at all, then the decimals
// after the locale's decimal separator; or nothing (an emptied cell).
bool WellGrouped(const CString& text)
{
    const tv::LocaleProfile& locale = tv::UserLocale();
    const QString thousands = QRegularExpression::escape(locale.thousandSeparator);
    const QString decimal = QRegularExpression::escape(locale.decimalSeparator);
    const QRegularExpression number(QStringLiteral("^\\s*(-?(\\d+|\\d{1,3}(%1\\d{3})+)(%2\\d*)?)?\\s*$").arg(thousands, decimal));
    return number.match(text.qt()).hasMatch();
}

} // namespace

void Print(const char* what, const CString& text)
{
    std::printf("%s: %s\n", what, text.qt().toUtf8().constData());
    std::fflush(stdout);
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The price of an item as the database holds it, read with a statement whose value is a bound
// parameter (a '?' marker): never paste a value into the text of a statement.
CString StoredPrice(_ConnectionPtr connection, const CString& code, bool withDate)
{
    // CADOCommand runs a stored procedure unless it is told that its text is a statement.
    CADOCommand command(CString("SELECT PRICE, CHANGED FROM dbo.ITEMS WHERE CODE = ?"), adCmdText);
    command.SetConnection(connection);
    command.AddParameter(CString("CODE"), adVarChar, adParamInput, 10, code);
    CADORecordset rows;
    rows.SetConnection(connection);
    double price = 0;
    if (!rows.Execute(&command) || rows.IsEOF() || !rows.GetFieldValue("PRICE", price))
        return CString("no price");
    QString text = QString::number(price, 'f', 2);
    if (withDate)
        text += rows.IsFieldNull("CHANGED") ? QStringLiteral(", CHANGED NULL") : QStringLiteral(", CHANGED set");
    return CString(text);
}

BOOL CStockList::CtrlLostFocus(CWnd* control, int forward)
{
    if (IsNumberFieldType(m_Columns.GetColFldType(m_nCurCol)) && !WellGrouped(GetCtrlData())) {
        CString text;
        text.Format(LoadText(IDS_STOCK_BAD_NUMBER), GetCtrlData().GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;  // the editor stays open on the cell
    }
    return CXListCtrl::CtrlLostFocus(control, forward);
}

CStockDlg::CStockDlg(_ConnectionPtr connection, Mode mode, QString folder)
    : CDialog(IDD_STOCK), m_connection(std::move(connection)), m_mode(mode), m_folder(std::move(folder))
{
}

BOOL CStockDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template's "SysListView32" control becomes the list.
    if (!m_list.SubclassDlgItem(IDC_STOCK_LIST, this)) {
        EndDialog(IDABORT);
        return FALSE;
    }
    BindList();
    m_list.LoadItems();
    CString count;
    count.Format(LoadText(IDS_STOCK_COUNT), m_list.GetItemCount());
    SetDlgItemText(IDC_STOCK_COUNT, count);
    if (m_mode != Mode::Show) {
        // Nobody answers this dialog: it ends by itself once its work is done. The work
        // waits until the window is up, as a user would.
        tv::SetEndsByItself(this, true);
        PostMessage(kRunMode, 0, 0);
    }
    return TRUE;
}

LRESULT CStockDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The record commands reach the dialog: from its menu (the MENU line of its template), and
    // from the list, which turns its keys into commands to its parent (Insert: ID_RECORD_NEW,
    // F2: ID_RECORD_OPEN, Delete: ID_RECORD_DELETE). The dialog hands them to the list, which
    // does the record work itself; a command not handed on does nothing.
    if (message == WM_COMMAND && (LOWORD(wParam) == ID_RECORD_NEW || LOWORD(wParam) == ID_RECORD_OPEN || LOWORD(wParam) == ID_RECORD_DELETE)) {
        m_list.SendMessage(message, wParam, lParam);
        ++m_recordCommands;
        return 0;
    }
    if (message == kRunMode) {
        switch (m_mode) {
        case Mode::Print: m_done = PrintWindow(); break;
        case Mode::Edit: m_done = EditPrice(); break;
        case Mode::Report: m_done = PrintAndExport(); break;
        case Mode::Records: m_done = AddAndDelete(); break;
        case Mode::Show: break;
        }
        EndDialog(IDOK);
        return 0;
    }
    // The list asks its parent for the text of each cell it shows or prints (the field's
    // name, the cell with the value's text); an answer other than 0 takes the text as written.
    if (message == WM_ADOLIST_CELLTEXT && *reinterpret_cast<CString*>(wParam) == CString("CHANGED"))
        return ChangedText(*reinterpret_cast<LVITEM*>(lParam));
    return CDialog::WindowProc(message, wParam, lParam);
}

// The list's columns, connection and statement, in the order the list needs them.
void CStockDlg::BindList()
{
    m_list.OnInit(TRUE, FALSE, FALSE);  // one row selected at a time, no check boxes, fixed columns
    struct Column {
        const char* title;
        const char* field;
        int width;            // pixels
        int limit;            // characters
        int align;            // 0 left, 1 centre, 2 right
        int type;             // the field's ADO type number
        int editable;         // edited in place
        int key;              // part of the table's key
        const char* picture;  // how a number is shown
    };
    static constexpr Column kColumns[] = {{"Κωδικός", "CODE", 70, 10, 0, adVarChar, 1, 1, ""},
                                          {"Περιγραφή", "NAME", 180, 40, 0, adVarChar, 1, 0, ""},
                                          {"Μονάδα", "UNIT", 60, 4, 1, adVarChar, 1, 0, ""},
                                          {"Τιμή", "PRICE", 80, 10, 2, adNumeric, 1, 0, "@E999,999.99"},
                                          {"Αλλαγή", "CHANGED", 90, 11, 1, adDBTimeStamp, 0, 0, ""}};
    for (const Column& c : kColumns)
        m_list.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, c.limit, c.align, CString(), c.type, c.editable,
                                   CString() /* no prompt */, XLIST_EDIT_TEXT, CString(), c.key, CString(c.picture),
                                   CString() /* no tool tip */);
    m_list.DrawCols(FALSE);  // the header from the definitions, with their widths
    m_list.m_pConnection = m_connection;
    m_list.SetDefTable(CString("ITEMS"));
    m_list.SetDefSQL(CString("SELECT CODE, NAME, UNIT, PRICE, CHANGED FROM dbo.ITEMS"));
    m_list.SetBufferMode(FALSE);  // every row at once (TRUE: a page at a time)
}

// The date column as "15 Ιαν 2026": the list's own form is the locale's short date with a
// two-digit year. The cell comes with the value as text, "2026-01-15", empty for NULL.
LRESULT CStockDlg::ChangedText(LVITEM& cell)
{
    const QString value = QString::fromUtf16(cell.pszText);
    const QDate date = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
    const QStringList months = tv::UserLocale().abbrevMonthNames;
    const QString text = date.isValid() ? QStringLiteral("%1 %2 %3").arg(date.day()).arg(months[date.month() - 1]).arg(date.year())
                                        : QString();
    const QString cut = text.left(cell.cchTextMax - 1);
    std::copy(cut.utf16(), cut.utf16() + cut.size(), reinterpret_cast<ushort*>(cell.pszText));
    cell.pszText[cut.size()] = 0;
    return 1;
}

QString CStockDlg::RowText(int row)
{
    QStringList cells;
    for (int column = 0; column < m_list.GetColumnCount(); ++column)
        cells << m_list.GetItemText(row, column).qt();
    return cells.join(QStringLiteral(" | "));
}

int CStockDlg::RowOf(const CString& code)
{
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (m_list.GetItemText(row, 0) == code)
            return row;
    return -1;
}

bool CStockDlg::PrintWindow()
{
    CString caption;
    GetWindowText(caption);
    Print("window", caption);
    static const char* const kAlign[] = {"left", "right", "centre", "?"};  // LVCFMT_LEFT, _RIGHT, _CENTER
    QStringList header;
    for (int column = 0; column < m_list.GetColumnCount(); ++column) {
        LVCOLUMN info{};
        info.mask = LVCF_FMT;
        m_list.GetColumn(column, &info);
        header << QStringLiteral("%1 (%2)").arg(m_list.m_Columns.GetColTitle(column).qt(),
                                                QLatin1String(kAlign[info.fmt & 3]));
    }
    Print("columns", CString(header.join(QStringLiteral(" | "))));
    Print("order", m_list.m_strOrderBy);
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        Print("row", CString(RowText(row)));
    CString count;
    GetDlgItemText(IDC_STOCK_COUNT, count);
    Print("count", count);
    return m_list.GetItemCount() == 4;
}

// The price of Α-100 edited in place as a user does it: a click on its price focuses the row
// and the column, F2 starts the edit at the focused cell; the user types into the cell's
// editor and leaves it with Enter; the list writes the row back itself (m_bSelfSave). Here a
// modal hook answers the editor, and types first the price that the Greek locale misreads.
bool CStockDlg::EditPrice()
{
    const CString code("Α-100");
    const int row = RowOf(code);
    if (row < 0)
        return false;
    const QStringList typed = {QStringLiteral("12.50"), QStringLiteral("4,10")};
    tv::SetModalHook([&typed](CDialog* dialog) {
        auto* editor = dynamic_cast<CGrdInPlaceEdit*>(dialog);
        if (!editor)
            return;
        for (const QString& text : typed) {
            editor->m_edEdit.SetWindowText(CString(text));
            Print("typed", CString(text));
            // what Enter does: the list is asked whether the cell may be left
            if (editor->CtrlLostFocus(&editor->m_edEdit, TRUE))
                return;
            Print("refused", CString(text));
        }
        editor->EndDialog(IDCANCEL);
    });
    // the click on the price, then F2: the list sends its parent the record command, which
    // comes back to it
    m_list.SetFocusedItem(row, TRUE, TRUE);
    m_list.m_nFocusedCol = CStockList::kPriceColumn;
    SendMessage(WM_COMMAND, ID_RECORD_OPEN, 0);
    tv::SetModalHook({});
    Print("row", CString(RowText(row)));
    const CString stored = StoredPrice(m_connection, code);
    Print("database", stored);
    return stored == CString("4.10");
}

// The list printed twice and exported once:
//  1. CXListCtrl::Print: the list's text report through the session's print manager, which
//     asks where it goes with its destination menu; "graphic" prints its pages on the
//     printer the print dialog chooses, or into a PDF file.
//  2. CGLListCtrl::Print: the list's rows as the list draws them, after the print dialog.
//  3. CXListCtrl::Print again, to the destination "export", which asks for the workbook's
//     name with a file dialog.
// A user answers the menu and the dialogs; here the program answers them itself.
bool CStockDlg::PrintAndExport()
{
    const QDir folder(m_folder);
    const CString report(folder.absoluteFilePath(QStringLiteral("Είδη.pdf")));
    const CString pages(folder.absoluteFilePath(QStringLiteral("Σελίδες.pdf")));
    const CString workbook(folder.absoluteFilePath(QStringLiteral("Είδη.xlsx")));
    UINT destination = ID_PRINTOUT_GRAPHIC;
    CString pdf = report;
    tv::SetPopupMenuResponder([&destination](CMenu* menu) {
        CString label;
        menu->GetMenuString(destination, label, MF_BYCOMMAND);
        Print("destination", CString(label.qt().remove(u'&')));
        return destination;
    });
    tv::SetModalHook([&pdf](CDialog* dialog) {
        if (auto* print = dynamic_cast<CGLPrintDialog*>(dialog)) {
            // "Σε αρχείο": a PDF file even where a printer is installed
            print->CheckDlgButton(IDC_PRN_TOFILE, BST_CHECKED);
            print->m_strOutputFile = pdf;
            Print("print dialog", CString(QFileInfo(pdf.qt()).fileName()));
            print->OnOK();
        }
    });
    tv::SetFileDialogResponder([&workbook](const CFileDialog&) {
        Print("file dialog", CString(QFileInfo(workbook.qt()).fileName()));
        return workbook;
    });
    const BOOL reported = m_list.Print();
    pdf = pages;
    const BOOL drawn = m_list.CGLListCtrl::Print();
    destination = ID_PRINTOUT_EXPORT;
    const BOOL exported = m_list.Print();
    tv::SetPopupMenuResponder({});
    tv::SetModalHook({});
    tv::SetFileDialogResponder({});
    for (const CString& file : {report, pages, workbook})
        Print("written", CString(QFileInfo(file.qt()).fileName() + (QFileInfo::exists(file.qt()) ? QString() : QStringLiteral(" (missing)"))));
    return reported && drawn && exported && QFileInfo::exists(report.qt()) && QFileInfo::exists(pages.qt()) &&
           QFileInfo::exists(workbook.qt());
}

void CStockDlg::Choose(UINT command)
{
    CString label;
    GetMenu()->GetMenuString(command, label, MF_BYCOMMAND);
    Print("menu", CString(label.qt().remove(u'&').section(u'\t', 0, 0)));
    // The menu is the dialog's menu bar. Alt+Ε opens its pop-up "&Είδη", as the user's keys
    // do, and the pop-up responder answers it with the item. The item chosen comes to the
    // dialog as WM_COMMAND, posted: the command is done once the dialog's messages are handled.
    tv::SetPopupMenuResponder([command](CMenu*) { return command; });
    const int before = m_recordCommands;
    m_list.SetFocus();
    tv::SendKey('E', 0x20, u'ε');   // Alt (0x20) with the key of Ε
    tv::SetPopupMenuResponder({});
    tv::WaitWithMessageLoop([this, before] { return m_recordCommands > before; }, 30000);
}

// A new item added through the dialog's menu, then deleted again. "Νέο είδος" sends the
// dialog ID_RECORD_NEW, which it hands to the list: the list adds a row and opens an editor
// on each editable cell in turn (a modal hook types into them here); the date CHANGED is not
// editable and stays empty, so the row is written with a NULL date. "Διαγραφή" sends
// ID_RECORD_DELETE: the list asks first (a message box, answered Yes here) and deletes the row.
bool CStockDlg::AddAndDelete()
{
    const QStringList typed = {QStringLiteral("Δ-400"), QStringLiteral("Γάντια νιτριλίου"), QStringLiteral("ΚΟΥΤ"), QStringLiteral("7,50")};
    qsizetype next = 0;
    tv::SetModalHook([&typed, &next](CDialog* dialog) {
        auto* editor = dynamic_cast<CGrdInPlaceEdit*>(dialog);
        if (!editor)
            return;
        if (next < typed.size()) {
            editor->m_edEdit.SetWindowText(CString(typed[next++]));
            if (editor->CtrlLostFocus(&editor->m_edEdit, TRUE))   // Enter
                return;
        }
        editor->EndDialog(IDCANCEL);
    });
    tv::SetMessageBoxResponder([](const tv::MessageBoxRequest& box) {
        Print("asked", box.text);
        return IDYES;
    });
    const CString code("Δ-400");
    Choose(ID_RECORD_NEW);
    if (RowOf(code) >= 0)
        Print("row", CString(RowText(RowOf(code))));
    // the row as the database holds it: the date column left empty is NULL
    const CString added = StoredPrice(m_connection, code, true);
    Print("database", added);
    if (RowOf(code) >= 0) {
        m_list.SetFocusedItem(RowOf(code), TRUE, TRUE);
        Choose(ID_RECORD_DELETE);
    }
    tv::SetModalHook({});
    tv::SetMessageBoxResponder({});
    Print("rows", CString(QString::number(m_list.GetItemCount())));
    Print("database", StoredPrice(m_connection, code));
    return added == CString("7.50, CHANGED NULL") && RowOf(code) < 0 && StoredPrice(m_connection, code) == CString("no price");
}
