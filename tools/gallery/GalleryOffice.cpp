// The windows of the data exchange: the import's progress window in its third phase.
#include "tools/gallery/Gallery.h"

#include "tvframelib/office/ImportProgress.h"

TV_GALLERY_PAGE("office-import-progress")
{
    tv::office::ImportProgress progress;
    if (!progress.Window().GetSafeHwnd()) {
        *error = QStringLiteral("the progress window cannot be created");
        return false;
    }
    progress.Window().SetPersistent(FALSE);
    progress.Next(tv::office::ImportProgress::Structure);
    progress.Next(tv::office::ImportProgress::Table);
    progress.Next(tv::office::ImportProgress::Reading);
    return tv::gallery::Render(&progress.Window(), pngPath);
}
