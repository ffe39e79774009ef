// The Crystal Reports dialog (1319) showing a stock report of a pharmacy in its viewer: the
// report definition and the data come from a SQLite database made for the page.
#include "tools/gallery/Gallery.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/win32/CodePage.h"
#include "tvframelib/office/CmCrystal.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

_ConnectionPtr StockDatabase(const QString& folder)
{
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=crystal").arg(folder));
    tv::ado::CreateDatabase(cs);
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
    c->Execute(_bstr_t("CREATE TABLE EIDH (EID_CODE varchar(10), EID_PERIGR varchar(60), YPOLOIPO int)"), nullptr, adExecuteNoRecords);
    const char* rows[] = {"('2804501', 'ΑΣΠΙΡΙΝΗ TAB 500MG/TAB BTx20', 12)", "('2807702', 'ΠΑΝΑΔΟΛ TAB 500MG/TAB BTx16', 0)",
                          "('2810013', 'ΝΟΥΡΟΦΕΝ ΓΙΑ ΠΑΙΔΙΑ ΠΟΣΙΜΟ ΕΝΑΙΩΡΗΜΑ 100MG/5ML', 7)", "('2813355', 'ΒΟΛΤΑΡΕΝ EMULGEL 1% GEL 100G', 4)"};
    for (const char* row : rows)
        c->Execute(_bstr_t(QStringLiteral("INSERT INTO EIDH VALUES %1").arg(QString::fromUtf8(row))), nullptr, adExecuteNoRecords);
    return c;
}

const char* kStockReport =
    "CRYSTAL-REPORT 1\n"
    "TITLE ΑΠΟΘΗΚΗ ΦΑΡΜΑΚΕΙΟΥ\n"
    "PARAMETER Φαρμακείο STRING\n"
    "SECTION HEADER\nPARAM Φαρμακείο\n"
    "SECTION DETAIL\nFIELD EID_CODE\nFIELD EID_PERIGR\nFIELD YPOLOIPO\n"
    "SECTION FOOTER\nTEXT Τέλος κατάστασης\n";

} // namespace

TV_GALLERY_PAGE("crystal-1319-viewer")
{
    QTemporaryDir folder;
    QFile report(folder.filePath(QStringLiteral("stock.rpt")));
    if (!report.open(QIODevice::WriteOnly) || report.write(tv::Encode(tv::CodePage::Ansi, QString::fromUtf8(kStockReport))) < 0) {
        *error = QStringLiteral("the report definition cannot be written");
        return false;
    }
    report.close();
    auto* dialog = new CCmCrystal();
    dialog->m_pConnection = StockDatabase(folder.path());
    dialog->m_strCaption = CString("Αποθήκη φαρμακείου");
    dialog->m_lstParamValues.AddTail(CString("Φαρμακείο Παπαδόπουλου"));
    if (!dialog->InitCall(CString(report.fileName()), CString("SELECT EID_CODE, EID_PERIGR, YPOLOIPO FROM EIDH ORDER BY EID_CODE"), nullptr)) {
        delete dialog;
        *error = QStringLiteral("the report runtime cannot be started");
        return false;
    }
    dialog->DoModeless(SW_SHOW);
    if (!dialog->m_bViewing) {
        *error = QStringLiteral("the report is not on view");
        return false;
    }
    dialog->ShowWindow(SW_RESTORE);
    dialog->SetWindowPos(nullptr, 0, 0, 760, 420, SWP_NOMOVE | SWP_NOZORDER);
    const bool ok = tv::gallery::Render(dialog, pngPath);
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    return ok;
}
