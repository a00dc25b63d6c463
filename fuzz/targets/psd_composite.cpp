// A Photoshop file of grey, indexed colours or inks, through the picture decoder's own reader of its merged picture.

#include "fuzz/targets/decoded_bitmap.h"
#include "media/image/library/psd_composite_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartDecoding();
    InkPlane inks;
    CheckDecodedBitmap(LoadPsdComposite(InputFile("input.psd", data, size).c_str(), &inks), inks);
    return 0;
}
