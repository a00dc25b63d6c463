#pragma once

// The body of the targets for our own picture decoders.

#include "fuzz/support/fuzz_input.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/codecs/codecs.h"
#include "media/image/image_limits.h"

/// Decodes the input as the image loader does, through a reader that `create` makes: whole, and reduced to 16 pixels.
inline int DecodePicture(std::unique_ptr<ImgRead> (*create)(), const char* name, const uint8_t* data, size_t size) {
    const std::string path = InputFile(name, data, size);
    for (const int maxSide : {0, 16}) {
        const std::unique_ptr<ImgRead> reader = create();
        FUZZ_CHECK(reader);  // Null only when the format's library cannot be opened: nothing could be tested.
        if (!reader->Start(path.c_str(), maxSide) || !IsLoadableSize(reader->Width(), reader->Height()))
            return 0;
        QK_BaseImage image(reader->Width(), reader->Height());
        if (!image.IsValid())
            return 0;
        reader->Finish(*image.Image());
    }
    return 0;
}
