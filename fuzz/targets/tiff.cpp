// A TIFF file through the picture decoder's own reading: the checks that the file holds its picture's parts and, where
// it claims a picture far larger than itself, the rows of it, and the reading of the samples of the kinds that
// FreeImage misreads, through libtiff.

#include <dlfcn.h>

#include <algorithm>

#include "fuzz/targets/decoded_bitmap.h"
#include "media/image/library/tiff_extent.h"

namespace {

/// The decoder runs in an address space of 1 GB, where room for a picture or a tile claimed larger than this, with its
/// inks and its rows, cannot be made; under the sanitizers it can, and the run would end for the memory alone.
constexpr uint64_t kMostPixels = kMaxImagePixels / 8;

/// Whether the file's first picture, or a tile of it, claims more pixels than the decoder has room for, through the
/// libtiff that FreeImage brings, as the decoder reaches it.
bool ClaimsMoreThanTheDecoderHolds(const char* path) {
    using Open = void* (*)(const char* path, const char* mode);
    using Close = void (*)(void* tiff);
    using GetField = int (*)(void* tiff, uint32_t tag, ...);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "TIFFOpen"));
    static const auto close = reinterpret_cast<Close>(dlsym(RTLD_DEFAULT, "TIFFClose"));
    static const auto getField = reinterpret_cast<GetField>(dlsym(RTLD_DEFAULT, "TIFFGetField"));
    FUZZ_CHECK(open && close && getField);
    void* tiff = open(path, "r");
    if (!tiff)
        return false;
    const auto claimed = [&](uint32_t widthTag, uint32_t heightTag) {
        uint32_t width = 0;
        uint32_t height = 0;
        return getField(tiff, widthTag, &width) && getField(tiff, heightTag, &height) ? uint64_t{width} * height : 0;
    };
    constexpr uint32_t kWidthTag = 256;
    constexpr uint32_t kHeightTag = 257;
    constexpr uint32_t kTileWidthTag = 322;
    constexpr uint32_t kTileLengthTag = 323;
    const bool tooMany = std::max(claimed(kWidthTag, kHeightTag), claimed(kTileWidthTag, kTileLengthTag)) > kMostPixels;
    close(tiff);
    return tooMany;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartDecoding();
    const std::string path = InputFile("input.tif", data, size);
    if (TiffEndsBeforeItsPicture(path.c_str()) || TiffClaimsMoreThanItHolds(path.c_str()) ||
        ClaimsMoreThanTheDecoderHolds(path.c_str()))
        return 0;
    InkPlane inks;
    CheckDecodedBitmap(LoadTiffSamples(path.c_str(), &inks), inks);
    return 0;
}
