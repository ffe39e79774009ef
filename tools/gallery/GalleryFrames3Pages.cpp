// The grouped customer card: its contact tab, a tab page with a sheet of its own, and its list
// page of phones, drawn from the frame application over the small SQLite database of customers.
#include "tools/gallery/Gallery.h"

#include "tests/frameapp/CustomerCardView.h"
#include "tests/frameapp/FrameAppSql.h"

#include <QtCore/QTemporaryDir>

namespace {

// Opens the grouped card, shows tab `tab`, renders the card's frame and closes it.
bool RenderGroupedCard(int tab, const QString& pngPath, QString* error)
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
        auto* card = new frameapp::CCustomerGroupedView(connection, "Π001", TV_MODE_MODIFY);
        if (!card->DoModeless(FALSE)) {
            *error = QStringLiteral("the card cannot be opened");
            return false;
        }
        CFrameWnd* frame = card->GetParentFrame();
        card->SelectTab(tab);
        const bool ok = tv::gallery::Render(frame, pngPath);
        frame->DestroyWindow();
        return ok;
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}

} // namespace

TV_GALLERY_PAGE("frames3-grouped-view-contact")
{
    return RenderGroupedCard(1, pngPath, error);
}

TV_GALLERY_PAGE("frames3-grouped-view-phones")
{
    return RenderGroupedCard(2, pngPath, error);
}
