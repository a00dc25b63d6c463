/*
 * Keeps fImage in step with fPath: loading a different path releases the picture, and LoadPicture
 * opens the file when a drawing needs it.
 */
#include "engine/style/effects/texture_effect.h"

#include "engine/vexo_globals.h"
#include "media/image/qk_image_cache.h"

bool TextureEffect::Load(QK_IoStream* stream, const char* activePose, const char* docPath) {
    const QK_Path before = fPath;
    const bool read = DescribedEffect::Load(stream, activePose, docPath);
    if (read)
        VexoGlobals::LocateMissingMedia(fPath, docPath);
    // Compared even after a failed read, which may already have changed the path.
    if (fPath != before)
        ReleaseMedia();
    return read;
}

bool TextureEffect::LoadPicture() {
    if (!fImage.IsValid() && !fPath.IsEmpty()) {
        fPath.GoNative();
        QK_ImageCache::Instance()->LoadImage(fPath, &fImage, 0, true);
    }
    return fImage.IsValid() && !fPath.IsEmpty();
}
