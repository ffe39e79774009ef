// Gallery pages of the HTML printing dialog.
#include "tools/gallery/Gallery.h"

#include "tvframelib/print/HtmlPrintResource.h"

TV_GALLERY_PAGE("print-html-dialog")
{
    return tv::gallery::RenderTemplate(IDD_PRINT_HTML, pngPath, error);
}
