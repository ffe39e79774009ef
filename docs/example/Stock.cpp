// Stock: a program on the TVSuite library. Its main window is a dialog of its resource script
// with a list bound to the table ITEMS of a SQLite database, which the program makes and fills
// on its first start ("Data/Stock.sqlite" under the current folder).
//
//   Stock            shows the window until the user closes it
//   Stock --print    also prints what the window shows on standard output, then closes the
//                    window itself (for a run without a screen, where nobody would close it);
//                    the exit status is 0 only when the list showed the table's rows
#include "StockIds.h"

#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/TVWinApp.h"
#include "tvframelib/lists/ADOListCtrl.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModalWait.h"
#include "platform/mfc/MsgBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStringList>

#include <cstdio>

namespace {

// Prints one line of UTF-8; the texts of the library are CStrings (UTF-16).
void Print(const char* what, const CString& text)
{
    std::printf("%s: %s\n", what, text.qt().toUtf8().constData());
}

// A string of the resource script; empty when it has none of that id.
CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The rows of the first start. Prices are decimal(10,2): SQLite keeps them as floating-point
// numbers, PostgreSQL as they are written.
constexpr const char* kCreateItems =
    "CREATE TABLE dbo.ITEMS (CODE varchar(10) NOT NULL PRIMARY KEY, NAME varchar(40) NOT NULL, "
    "UNIT varchar(4) NULL, PRICE decimal(10,2) NULL)";
constexpr const char* kFillItems =
    "INSERT INTO dbo.ITEMS (CODE, NAME, UNIT, PRICE) VALUES "
    "('Γ-200', 'Γάζες 10x10', 'ΚΟΥΤ', 2.10), ('Α-100', 'Ασπιρίνη 500mg', 'ΤΕΜ', 3.90), "
    "('Β-150', 'Βιταμίνη C 1000mg', 'ΤΕΜ', 6.50), ('Ε-300', 'Επίδεσμος 8cm', 'ΤΕΜ', 3.40)";

// Opens the database; on the first start, when it is missing, makes it and its table first.
// FALSE after printing why when neither works.
bool OpenOrCreate(CADODatabase& db, const CString& connection)
{
    if (db.Open(connection)) {
        Print("database", CString("opened"));
        return true;
    }
    // A missing database is refused as SQL Server refuses it: Open answers FALSE, and the
    // error's description says "Cannot open database ...".
    Print("database", CString("missing: ") + db.GetErrorDescription());
    try {
        tv::ado::CreateDatabase(tv::ado::ConnectionString(connection.qt()));
    } catch (const _com_error& e) {
        Print("database", CString("cannot be made: ") + CString(e.Description().qt()));
        return false;
    }
    if (!db.Open(connection) || !db.Execute(CString(kCreateItems)) || !db.Execute(CString(kFillItems))) {
        Print("database", CString("cannot be filled: ") + db.GetErrorDescription());
        // A database half made would be opened as it is next time: it goes, to be made again.
        db.Close();
        try {
            tv::ado::DropDatabase(tv::ado::ConnectionString(connection.qt()));
        } catch (const _com_error&) {
            // what is left, if anything, is reported by the next start
        }
        return false;
    }
    Print("database", CString("made"));
    return true;
}

class CStockDlg : public CDialog {
public:
    CStockDlg(_ConnectionPtr connection, bool printAndClose)
        : CDialog(IDD_STOCK), m_connection(std::move(connection)), m_printAndClose(printAndClose)
    {
    }

    BOOL OnInitDialog() override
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
        if (m_printAndClose) {
            PrintWindow();
            // Nobody answers this dialog: it ends by itself once it is up.
            tv::SetEndsByItself(this, true);
            PostMessage(WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    }

    bool ShowedTheTable() const { return m_rowsShown == 4; }

private:
    // The list's columns, connection and statement, in the order the list needs them.
    void BindList()
    {
        m_list.OnInit(TRUE, FALSE, FALSE);  // one row selected at a time, no check boxes, fixed columns
        struct Column {
            const char* title;
            const char* field;
            int width;  // pixels
            int align;  // 0 left, 1 centre, 2 right
            int type;   // the field's ADO type number
            int key;    // part of the table's key
        };
        static constexpr Column kColumns[] = {{"Κωδικός", "CODE", 70, 0, adVarChar, 1},
                                              {"Περιγραφή", "NAME", 200, 0, adVarChar, 0},
                                              {"Μονάδα", "UNIT", 60, 1, adVarChar, 0},
                                              {"Τιμή", "PRICE", 70, 2, adNumeric, 0}};
        for (const Column& c : kColumns)
            m_list.m_Columns.AddColumn(CString(c.title), CString(c.field), c.width, 40, c.align, CString(), c.type,
                                       0 /* not editable */, 0 /* no message */, 0 /* text editor */, CString(), c.key);
        m_list.DrawCols(FALSE);  // the header from the definitions, with their widths
        m_list.m_pConnection = m_connection;
        m_list.SetDefTable(CString("ITEMS"));
        m_list.SetDefSQL(CString("SELECT CODE, NAME, UNIT, PRICE FROM dbo.ITEMS"));
        m_list.SetBufferMode(FALSE);  // every row at once (TRUE: a page at a time)
    }

    void PrintWindow()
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
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < m_list.GetColumnCount(); ++column)
                cells << m_list.GetItemText(row, column).qt();
            Print("row", CString(cells.join(QStringLiteral(" | "))));
            ++m_rowsShown;
        }
        CString count;
        GetDlgItemText(IDC_STOCK_COUNT, count);
        Print("count", count);
    }

    _ConnectionPtr m_connection;
    CADOListCtrl m_list;
    bool m_printAndClose = false;
    int m_rowsShown = 0;
};

class CStockApp : public CTVWinApp {
public:
    BOOL InitInstance() override
    {
        CTVWinApp::InitInstance();
        const bool printAndClose = QCoreApplication::arguments().contains(QStringLiteral("--print"));
        // SQLite: the file <Data Source>/<Initial Catalog>.sqlite.
        const CString connection(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=Stock")
                                     .arg(QDir::current().absoluteFilePath(QStringLiteral("Data"))));
        CADODatabase db;
        if (!OpenOrCreate(db, connection)) {
            CString text;
            text.Format(LoadText(IDS_STOCK_NO_DATABASE), db.GetErrorDescription());
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
            return FALSE;
        }
        {
            CStockDlg dialog(db.GetActiveConnection(), printAndClose);
            m_pMainWnd = &dialog;
            dialog.DoModal();
            m_pMainWnd = nullptr;
            m_code = !printAndClose || dialog.ShowedTheTable() ? 0 : 1;
        }
        db.Close();
        return FALSE;  // the dialog was the whole program: no message loop after it
    }

    int ExitInstance() override
    {
        CTVWinApp::ExitInstance();
        return m_code;
    }

private:
    int m_code = 1;
};

CStockApp theApp;

} // namespace

// A program on the library starts in AfxWinMain: it makes the QApplication, then runs the
// application object's InitInstance, its message loop (when InitInstance answered TRUE) and
// ExitInstance, whose result is the exit status.
int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
