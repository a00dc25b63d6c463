// An OpenEXR picture, through the image loader as a document's picture is read: whole, and reduced to 16 pixels.

#include "fuzz/support/fuzz_input.h"
#include "gfx/image/qk_base_image.h"
#include "media/image/qk_image_io.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QK_ImageIo::InitImageLoader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputFile("input.exr", data, size);
    for (const int maxSide : {0, 16}) {
        QK_BaseImage image;
        if (QK_ImageIo::LoadImage(path.c_str(), &image, maxSide) == 0)
            FUZZ_CHECK(image.IsValid() && (maxSide == 0 || std::max(image.Width(), image.Height()) <= maxSide));
    }
    return 0;
}
