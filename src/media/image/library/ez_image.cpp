/*
 * Loads the first image of a file through the library's world of sources and copies it into a
 * caller's buffer.
 */
#include "media/image/library/ez_image.h"

#include "base/io/qk_path.h"
#include "media/image/library/ov_image_world.h"
#include "media/image/library/ov_memory_bitmap.h"

int EzImage::Load(const char* path) {
    // Dropped first, so a failed load leaves no earlier image behind.
    fImage.reset();
    if (!QK_Path(path).FileExists())
        return 1;
    if (const std::unique_ptr<OvImageSource> source = OvImageWorld::World().SourceFromFile(path))
        fImage = source->Image(0);
    return fImage ? 0 : 1;
}

int EzImage::CopyToARGB32(char* pixels, unsigned rowBytes, bool flip) {
    // Without an image the buffer is left untouched.
    if (fImage) {
        OvIMemoryBitmap32 destination(Width(), Height(), pixels, rowBytes, flip);
        fImage->BlitTo(&destination);
    }
    return 0;
}
