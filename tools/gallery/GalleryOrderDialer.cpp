// The order client's windows.
#include "tools/gallery/Gallery.h"

#include "orderdialer/OrderDialerApp.h"

TV_GALLERY_PAGE("orderdialer-about")
{
    CAboutDlg about;
    if (!about.Create(IDD_ABOUTBOX)) {
        *error = QStringLiteral("the about box cannot be created");
        return false;
    }
    about.ShowWindow(SW_SHOW);
    const bool ok = tv::gallery::Render(&about, pngPath);
    about.DestroyWindow();
    return ok;
}
