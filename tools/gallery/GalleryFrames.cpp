// The frames: a record dialog with its toolbar, menu, status bar and a sub-form, drawn from the
// customer card of the frame application over a small SQLite database of sample customers.
#include "tools/gallery/Gallery.h"

#include "tests/frameapp/CustomerCard.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"

#include <QtCore/QTemporaryDir>

TV_GALLERY_PAGE("frames-record-dialog")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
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
