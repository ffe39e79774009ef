// The forms: a form view in its own frame with its status bar, a property view with its tabs
// and a tab card, drawn from the frame application over a small SQLite database of customers.
#include "tools/gallery/Gallery.h"

#include "tests/frameapp/CustomerCardView.h"
#include "tests/frameapp/CustomerForm.h"
#include "tests/frameapp/CustomerTabCard.h"
#include "tests/frameapp/FrameAppIds.h"
#include "tests/frameapp/FrameAppSql.h"
#include "tvframelib/frame/GRPreviewView.h"
#include "tvframelib/controls/ControlMessages.h"

#include <QtCore/QTemporaryDir>

#include <functional>

namespace {

// Opens `form` in its frame, lets `prepare` fill it, renders the frame and closes it.
bool RenderForm(CTVFormView* form, const QString& pngPath, QString* error, const std::function<void()>& prepare)
{
    // The form must be open before its frame is asked for below. When opening fails, the reason
    // goes to `error`, and neither `prepare` nor the rendering runs.
    if (!form->DoModeless(FALSE)) {
        *error = QStringLiteral("the form cannot be opened");
        return false;
    }
    CFrameWnd* frame = form->GetParentFrame();
    // An empty function tests false, so a caller with nothing to fill passes nullptr, as the
    // property view does.
    if (prepare)
        prepare();
    const bool ok = tv::gallery::Render(frame, pngPath);
    // The callers allocate the form with new and never delete it, so after this line they use only
    // the returned bool. The rendering result is kept in `ok` because the frame is gone by the
    // time it is returned.
    frame->DestroyWindow();
    return ok;
}

} // namespace

TV_GALLERY_PAGE("frames3-form-view")
{
    // Declared outside the try block so that the folder outlives `connection`: the pointer to the
    // database is released before the directory holding its file is removed.
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
        auto* form = new frameapp::CCustomerForm(connection, "Π001", TV_MODE_MODIFY);
        return RenderForm(form, pngPath, error, [form] {
            // Runs inside RenderForm, after the form has opened and before it is rendered. The bar
            // is created before the message that gives it a text.
            form->CreateStatusBar(2);
            const CString prompt("Η επωνυμία του πελάτη όπως τυπώνεται στα παραστατικά");
            // The message carries only the address of the local `prompt`. That works because
            // SendMessage returns after the handler has run; a posted message would arrive when
            // the string is already gone.
            form->SendMessage(WM_SETSTATUSMSG, 0, reinterpret_cast<LPARAM>(&prompt));
        });
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}

TV_GALLERY_PAGE("frames3-property-view")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
        auto* card = new frameapp::CCustomerCardView(connection, "Π001", TV_MODE_MODIFY);
        return RenderForm(card, pngPath, error, nullptr);
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}

TV_GALLERY_PAGE("frames3-tab-card")
{
    QTemporaryDir folder;
    try {
        _ConnectionPtr connection = frameapp::OpenSampleDatabase(folder.path());
        // Unlike the two forms above, the card lives on the stack and is rendered as a window
        // itself, without a parent frame, so this page creates, shows and destroys it directly
        // instead of going through RenderForm.
        frameapp::CCustomerTabCard card(connection, "Π001", TV_MODE_MODIFY);
        if (!card.Create(IDD_FRAMEAPP_TAB_CARD)) {
            *error = QStringLiteral("the tab card cannot be created");
            return false;
        }
        card.ShowWindow(SW_SHOW);
        const bool ok = tv::gallery::Render(&card, pngPath);
        card.DestroyWindow();
        return ok;
    } catch (const _com_error& e) {
        *error = e.Description().qt();
        return false;
    }
}

TV_GALLERY_PAGE("frames3-preview-view")
{
    CPrintInfo info;
    info.SetMaxPage(3);
    CWnd host;
    if (!host.CreateEx(0, nullptr, nullptr, WS_OVERLAPPEDWINDOW, 0, 0, 640, 360, nullptr, nullptr)) {
        *error = QStringLiteral("the preview's host cannot be created");
        return false;
    }
    auto* preview = new CGRPreviewView; // deleted with its window
    if (!preview->CreatePreview(&host, &info)) {
        *error = QStringLiteral("the preview cannot be created");
        host.DestroyWindow();
        return false;
    }
    // Pages are laid side by side with a 20 pixel gap, their width taken from the area's height.
    // With a height of 320 and a left edge of 0, the width is 320 * 7 / 10 = 224, so page 0 starts
    // at 20 and page 1 at 20 + 224 + 20 = 264.
    preview->DrawPages = [](CDC* dc, const CRect& area, UINT, UINT count) {
        const int width = area.Height() * 7 / 10;
        for (UINT i = 0; i < count; ++i) {
            // The right edge is passed as 0 and set on the next line, once the left edge is known.
            CRect page(area.left + 20 + static_cast<int>(i) * (width + 20), area.top + 10, 0, area.bottom - 10);
            page.right = page.left + width;
            dc->FillSolidRect(&page, RGB(255, 255, 255));
        }
    };
    // This is MFC's command for switching between one and two pages. It is sent, not posted, so
    // the switch is done before the host is shown and rendered.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE, 0);
    host.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&host, pngPath);
    host.DestroyWindow();
    return ok;
}
