// AVI clips: the bytes are read as the animation control's clip. A clip that reads has at
// least one frame, every frame the clip's size; a refused one leaves the clip empty and says
// why.
#include "tests/fuzz/FuzzTargets.h"

#include "platform/mfc/AnimateCtrl.h"

namespace tv::fuzz {

void FuzzAvi(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tv::AviClip clip;
    QString error;
    if (!tv::ReadAviClip(bytes, clip, &error)) {
        FuzzCheck(clip.frames.empty(), "avi", QStringLiteral("a refused clip kept frames"));
        FuzzCheck(!error.isEmpty(), "avi", QStringLiteral("a refused clip without an error text"));
        return;
    }
    FuzzCheck(clip.width > 0 && clip.height > 0 && !clip.frames.empty(), "avi",
              QStringLiteral("a clip of %1 x %2 with %3 frames").arg(clip.width).arg(clip.height).arg(clip.frames.size()));
    FuzzCheck(clip.microSecPerFrame > 0, "avi", QStringLiteral("a clip without a frame time"));
    for (const QImage& frame : clip.frames)
        FuzzCheck(frame.width() == clip.width && frame.height() == clip.height, "avi",
                  QStringLiteral("a frame of %1 x %2 in a clip of %3 x %4").arg(frame.width()).arg(frame.height()).arg(clip.width).arg(clip.height));
}

} // namespace tv::fuzz
