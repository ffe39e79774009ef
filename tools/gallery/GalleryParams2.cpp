// Parameter cards: password change, companies denied to a user, the other parameters card, the
// metering-date question, the message card and the table card, as their templates stand before
// the database fills them.
#include "tools/gallery/Gallery.h"

#include "tvframelib/params/Params2Resource.h"

TV_GALLERY_PAGE("params-password-change")
{
    return tv::gallery::RenderTemplate(IDD_PRM_ALAG_KOD_XRH, pngPath, error);
}

TV_GALLERY_PAGE("params-denied-companies")
{
    return tv::gallery::RenderTemplate(IDD_PRM_PRO_XRH_BAS, pngPath, error);
}

TV_GALLERY_PAGE("params-other-parameters")
{
    return tv::gallery::RenderTemplate(IDD_PRM_LOIPES_PARAM, pngPath, error);
}

TV_GALLERY_PAGE("params-metering-dates")
{
    return tv::gallery::RenderTemplate(IDD_HY_ASK_KATAMET_DT, pngPath, error);
}

TV_GALLERY_PAGE("params-message-card")
{
    return tv::gallery::RenderTemplate(IDD_PRM_MSG_DLG, pngPath, error);
}

TV_GALLERY_PAGE("params-table-card")
{
    return tv::gallery::RenderTemplate(IDD_PRM_TBL_KARTELA, pngPath, error);
}
