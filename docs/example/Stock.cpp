// Stock: a program on the TVSuite library. Its main window is a dialog of its resource script
// with an editable list bound to the table ITEMS of a SQLite database, which the program makes
// and fills on its first start ("Data/Stock.sqlite" under the current folder).
//
//   Stock                     shows the window until the user closes it
//   Stock --print             also prints what the window shows on standard output, then
//                             closes the window itself (for a run without a screen, where
//                             nobody would close it)
//   Stock --edit              edits the price of Α-100 in the list as a user would, writes it
//                             back, reads it back from the database and closes the window
//   Stock --records           adds an item through the window's menu bar, reads it back from the
//                             database, deletes it again through the bar and closes the window
//   Stock --report <folder>   prints the list through the print manager into <folder>/Είδη.pdf,
//                             the list's own pages into <folder>/Σελίδες.pdf, exports it to the
//                             workbook <folder>/Είδη.xlsx, then closes the window
//   Stock --formats           prints number pictures, typed numbers and a date as the library
//                             writes and reads them, and what CString::qt() is
//
// The modes that close the window answer the dialogs and menus they open themselves
// (tv::SetModalHook, tv::SetPopupMenuResponder, tv::SetFileDialogResponder); the exit status is
// 0 only when the mode did all it set out to do.
#include "StockIds.h"
#include "StockWindow.h"

#include "tvframelib/core/GRDate.h"
#include "tvframelib/core/StringEx.h"
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/data/TVWinApp.h"
#include "tvframelib/lists/ADOListCtrl.h"
#include "tvframelib/office/XExcel.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/mfc/MsgBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStringList>

#include <cstdio>

namespace {

// The rows of the first start. Prices are decimal(10,2): SQLite keeps them as floating-point
// numbers, PostgreSQL as they are written. Dates are written 'yyyymmdd', whatever the locale.
constexpr const char* kCreateItems =
    "CREATE TABLE dbo.ITEMS (CODE varchar(10) NOT NULL PRIMARY KEY, NAME varchar(40) NOT NULL, "
    "UNIT varchar(4) NULL, PRICE decimal(10,2) NULL, CHANGED datetime NULL)";
constexpr const char* kFillItems =
    "INSERT INTO dbo.ITEMS (CODE, NAME, UNIT, PRICE, CHANGED) VALUES "
    "('Γ-200', 'Γάζες 10x10', 'ΚΟΥΤ', 2.10, '20260301'), ('Α-100', 'Ασπιρίνη 500mg', 'ΤΕΜ', 3.90, '20260115'), "
    "('Β-150', 'Βιταμίνη C 1000mg', 'ΤΕΜ', 1234.50, '20251120'), ('Ε-300', 'Επίδεσμος 8cm', 'ΤΕΜ', 3.40, NULL)";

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

// Number pictures, numbers typed in the user's locale and a date, as the library writes and
// reads them.
bool PrintFormats()
{
    struct Shown {
        double value;
        const char* picture;
    };
    static constexpr Shown kShown[] = {{1234.5, "999,999.99"}, {1234.5, "@E999,999.99"}, {1234.5, "@E 999,999.99"}, {-3.4, "@E999.99"},
                                       {42, "@Z9999"},         {1234.5, "@E99.9"},       {7, "@+99"}};
    for (const Shown& s : kShown)
        Print("picture", CString(QStringLiteral("%1 with %2 -> [%3]")
                                     .arg(s.value)
                                     .arg(QLatin1String(s.picture))
                                     .arg(CStringEx::Transform(s.value, CString(s.picture), 0, 1).qt())));
    // What the workbook's number format is made of (as Excel shows it in the Greek locale).
    for (const char* picture : {"@E999,999.99", "@E 999,999.99"})
        Print("workbook format", CString(QStringLiteral("%1 -> [%2]").arg(QLatin1String(picture), CXExcel::PictureToNumberFormat(CString(picture)).qt())));
    // A typed number as a cell's write-back reads it: in the locale without a picture, by the
    // picture with one.
    for (const char* typed : {"12,50", "12.50", "1.234,50"})
        Print("typed", CString(QStringLiteral("%1 -> %2").arg(QString::fromUtf8(typed), CADOListCtrl::LocaleNumberText(CString(typed)).qt())));
    Print("typed", CString("12.50 by @E999,999.99 -> ") + CStringEx::UnTransformText(CString("12.50"), CString("@E999,999.99"), 0, 1));
    Print("typed", CString("12,50 by 999,999.99 -> ") + CStringEx::UnTransformText(CString("12,50"), CString("999,999.99"), 0, 1));
    // A whole-number column reads by the same rule, and takes only whole numbers.
    for (const char* typed : {"7.500", "12,5"}) {
        const _variant_t value = CADOListCtrl::NumberValue(CString(typed), CString(), adInteger);
        Print("typed", CString(QStringLiteral("%1 as int -> %2").arg(QString::fromUtf8(typed), value.vt == VT_EMPTY ? QStringLiteral("refused") : static_cast<_bstr_t>(value).qt())));
    }
    Print("date", CString("20260115 -> ") + CGRDate().AnsiToDate(CString("20260115")));
    Print("date", CString("NULL -> [") + CGRDate().AnsiToDate(CString()) + CString("]"));
    // qt() is the CString's own text, not a copy: what is done to it is done to the CString.
    CString title("Αποθήκη");
    title.qt().append(QStringLiteral(" - είδη"));
    Print("qt", title);
    QString copy = title.qt();   // a QString of its own
    copy.clear();
    Print("qt", title);
    return true;
}

class CStockApp : public CTVWinApp {
public:
    BOOL InitInstance() override
    {
        CTVWinApp::InitInstance();
        // The session's title: message boxes carry it, and print-outs at the foot of their pages.
        CTVSession::m_strLogo = LoadText(IDS_STOCK_LOGO);
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.contains(QStringLiteral("--formats"))) {
            m_code = PrintFormats() ? 0 : 1;
            return FALSE;
        }
        Mode mode = Mode::Show;
        QString folder;
        if (arguments.contains(QStringLiteral("--print"))) {
            mode = Mode::Print;
        } else if (arguments.contains(QStringLiteral("--edit"))) {
            mode = Mode::Edit;
        } else if (arguments.contains(QStringLiteral("--records"))) {
            mode = Mode::Records;
        } else if (const qsizetype at = arguments.indexOf(QStringLiteral("--report")); at >= 0) {
            mode = Mode::Report;
            folder = arguments.value(at + 1);
            if (folder.isEmpty() || !QDir().mkpath(folder)) {
                std::fprintf(stderr, "Stock: --report needs a folder it can write to, not \"%s\"\n", folder.toUtf8().constData());
                return FALSE;
            }
        }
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
            CStockDlg dialog(db.GetActiveConnection(), mode, folder);
            m_pMainWnd = &dialog;
            const INT_PTR answer = dialog.DoModal();
            m_pMainWnd = nullptr;
            m_code = mode == Mode::Show || (answer == IDOK && dialog.Done()) ? 0 : 1;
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
