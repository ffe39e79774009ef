// The basic-archive lookup and the dialog of an archive's available tabs, filled from a small
// root database of a pharmacy's applications.
#include "tools/gallery/Gallery.h"

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "tvframelib/data/FrameworkSchema.h"
#include "tvframelib/data/TVSession.h"
#include "tvframelib/params/PrmBasArx.h"
#include "tvframelib/params/Params2Resource.h"
#include "tvframelib/params/PrmTabsDiath.h"

#include <QtCore/QTemporaryDir>

#include <functional>

namespace {

// Builds the root database in `folder` and returns the open connection. ADO failures come out as
// _com_error, which RenderOnSample catches. It also loads the static message tables of CTVSession,
// which keep their contents after the page ends.
_ConnectionPtr SampleRoot(const QString& folder)
{
    tv::data::RegisterFrameworkProcedures();
    tv::ado::ConnectionString cs(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=root").arg(folder));
    tv::ado::CreateDatabase(cs);
    _ConnectionPtr c;
    c.CreateInstance();
    c->Open(_bstr_t(cs.Text()), _bstr_t(""), _bstr_t(""), -1);
    // The script creates the tables that the statements below fill, so it has to run first.
    tv::data::RunSchemaScript(c, tv::data::RootSchemaScript());
    // The rows hang together by number. PERIGR_ID in zFIELDS pairs with MsgID in zMessages_App for
    // the same table: KPP_BAS_ARX has 1, and message 1 of PP_BAS_ARX is its caption. A new field
    // needs a row in both.
    const char* statements[] = {
        "INSERT INTO dbo.zFIELDS (TABLENAME, FLDNAME, FLDTYPE, FLDLEN, FLDDEC, PERIGR_ID, WIDTH, ALIGN, COLKEY, VISIBLE, FLDORDER) VALUES "
        "('PP_BAS_ARX', 'KPP_BAS_ARX', 200, 10, 0, 1, 80, 'L', 1, 1, 1), ('PP_BAS_ARX', 'PER_BAS_ARX', 200, 100, 0, 2, 260, 'L', 0, 1, 2), "
        "('PP_TAB_DIATH', 'TAB_CODE', 200, 20, 0, 1, 110, 'L', 1, 1, 1), ('PP_TAB_DIATH', 'TAB_PERIGR', 200, 100, 0, 2, 300, 'L', 0, 1, 2)",
        "INSERT INTO dbo.zMessages_App (LangID, TABLENAME, MsgID, Prompt, PrnLabel) VALUES "
        "(1253, 'PP_BAS_ARX', 1, 'Κωδικός', 'Κωδικός'), (1253, 'PP_BAS_ARX', 2, 'Περιγραφή', 'Περιγραφή αρχείου'), "
        "(1253, 'PP_BAS_ARX', 101, 'Βασικά (Κύρια) Αρχεία', NULL), "
        "(1253, 'PP_TAB_DIATH', 1, 'Tab', 'Κωδικός Tab'), (1253, 'PP_TAB_DIATH', 2, 'Περιγραφή', 'Περιγραφή Tab')",
        "INSERT INTO dbo.PP_BAS_ARX VALUES ('ΑΠΟ', 'Αποθήκη φαρμάκων'), ('ΠΕΛ', 'Πελάτες φαρμακείου'), ('ΠΡΜ', 'Προμηθευτές')",
        ("INSERT INTO dbo.PP_TAB_DIATH VALUES ('ΑΠΟ', 'ΑΠΟ', 'ΓΕΝ', 'Γενικά στοιχεία'), ('ΑΠΟ', 'ΑΠΟ', 'ΤΙΜ', 'Τιμές και εκπτώσεις'), "
         "('ΑΠΟ', 'ΑΠΟ', 'ΚΙΝ', 'Κινήσεις αποθήκης'), ('ΑΠΟ', 'ΑΠΟ', 'ΣΧΟ', 'Σχόλια')"),
    };
    // The literals are UTF-8 and are converted explicitly, so the Greek text does not depend on
    // the system's code page.
    for (const char* statement : statements)
        c->Execute(_bstr_t(QString::fromUtf8(statement)), nullptr, adExecuteNoRecords);
    // The language is set before the three loads and equals the LangID of the message rows
    // inserted above.
    CTVSession::m_nLangID = 1253;
    CTVSession::m_GenMsgs.LoadMsgs(c, CString());
    CTVSession::m_GenMsgs.LoadTables(c);
    CTVSession::m_GenMsgs.LoadFlds(c, CString());
    return c;
}

// Fills a sample root database, lets `make` set up and create `dialog` modeless on it, renders
// the dialog and destroys it.
bool RenderOnSample(CADODialog& dialog, const std::function<BOOL()>& make, const QString& pngPath, QString* error)
{
    QTemporaryDir folder;
    try {
        // The connection is handed over before `make` runs, so the set-up calls in it can already
        // query the database.
        dialog.m_pConnection = SampleRoot(folder.path());
        dialog.m_bCheckRights = FALSE;
        if (!make()) {
            *error = QStringLiteral("the dialog cannot be created");
            return false;
        }
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&dialog, pngPath);
    dialog.DestroyWindow();
    if (!ok)
        *error = QStringLiteral("the page cannot be written");
    return ok;
}

} // namespace

TV_GALLERY_PAGE("params-basic-archives")
{
    CPrmBasArx lookup;
    // The lambda delays both calls until the sample connection is in place. If InitCall fails,
    // DynCreate is not tried and the page reports that the dialog cannot be created.
    return RenderOnSample(
        lookup, [&] { return lookup.InitCall() && lookup.DynCreate(0, nullptr); }, pngPath, error);
}

TV_GALLERY_PAGE("params-tab-availability")
{
    CPrmTabsDiath tabs;
    // The code must be one that SampleRoot inserts: "ΑΠΟ" has four rows in PP_TAB_DIATH. The
    // description repeats that archive's text in PP_BAS_ARX.
    tabs.m_strKppBasArx = CString("ΑΠΟ");
    tabs.m_strPerBasArx = CString("Αποθήκη φαρμάκων");
    return RenderOnSample(tabs, [&] { return tabs.Create(IDD_PRM_TABS_DIATH); }, pngPath, error);
}
