// The frames: a record dialog with its toolbar, menu, status bar and a sub-form, drawn from the
// customer card of the frame application over a small SQLite database of sample customers.
#include "tools/gallery/Gallery.h"

#include "tests/frameapp/CustomerCard.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tvframelib/data/FrameworkSchema.h"

#include <QtCore/QTemporaryDir>

namespace {

_ConnectionPtr SampleDatabase(const QTemporaryDir& folder)
{
    tv::data::RegisterFrameworkProcedures();
    _ConnectionPtr connection;
    connection.CreateInstance();
    connection->Open(_bstr_t(QStringLiteral("Provider=SQLOLEDB;Backend=SQLite;Data Source=%1;Initial Catalog=Gallery")
                                 .arg(folder.path())),
                     _bstr_t(""), _bstr_t(""), 0);
    frameapp::CreateTables(connection);
    for (const char* sql : {"INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π001', 'Φαρμακείο Παπαδόπουλου', 'Αθήνα')",
                            "INSERT INTO PELATES (KOD, EPONYMIA, POLI) VALUES ('Π002', 'Αλεξίου Μαρία', 'Πάτρα')",
                            "INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Π001', '210 1234567')",
                            "INSERT INTO PEL_TEL (KOD, TEL) VALUES ('Π001', '697 1234567')"})
        connection->Execute(_bstr_t(sql), nullptr, adCmdText);
    return connection;
}

} // namespace

TV_GALLERY_PAGE("frames-record-dialog")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = SampleDatabase(folder);
        frameapp::CCustomerCard card(connection);
        card.m_bCheckRights = FALSE;
        if (!card.Create(IDD_FRAMEAPP_CUSTOMER)) {
            *error = QStringLiteral("the customer card cannot be created");
            return false;
        }
        card.ShowWindow(SW_SHOW);
        card.SendMessage(WM_SETMESSAGESTRING, ID_FA_NEXT, 0);
        const bool ok = tv::gallery::Render(&card, pngPath);
        card.DestroyWindow();
        return ok;
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}
