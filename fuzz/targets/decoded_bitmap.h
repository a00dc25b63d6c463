#pragma once

// The body of the targets for the picture decoder's own readers, which run in its process.

#include <optional>

#include "fuzz/support/fuzz_input.h"
#include "media/image/image_limits.h"
#include "media/image/library/free_image_loading.h"

/// Checks what the decoder would send of a bitmap that a reader made, and sends its rows as the decoder does: a
/// picture of a size the program loads, and inks, where there are any, for each of its pixels.
inline void CheckDecodedBitmap(std::optional<FreeImageBitmap> bitmap, const InkPlane& inks) {
    if (!bitmap || !*bitmap)
        return;
    const unsigned width = FreeImage_GetWidth(bitmap->get());
    const unsigned height = FreeImage_GetHeight(bitmap->get());
    FUZZ_CHECK(IsLoadableSize(width, height));
    FUZZ_CHECK(inks.empty() || inks.size() == size_t{width} * height * 4);
    OvIFreeImage image(std::move(*bitmap));
    for (unsigned y = 0; y < height; ++y)
        FUZZ_CHECK(image.ScanLine32(y));
}

/// FreeImage's set-up, once for the run, as the decoder makes it once for its picture.
inline void StartDecoding() {
    static const bool started = [] {
        FreeImage_Initialise();
        SilenceLibtiff();
        return true;
    }();
    (void)started;
}
