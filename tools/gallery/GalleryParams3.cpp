// The field dictionary editor, as its template stands before the database fills it.
#include "tools/gallery/Gallery.h"

#include "tvframelib/params/Params2Resource.h"

TV_GALLERY_PAGE("params-field-dictionary")
{
    return tv::gallery::RenderTemplate(IDD_PRM_FLDS_DLG, pngPath, error);
}
