#include "media/image/library/free_image_loading.h"

#include <climits>

#include "media/image/image_limits.h"
#include "media/input_file.h"

namespace {

/// A file that counts how often it was asked for more than it had.
struct WatchedFile {
    InputFile file;
    int shortReads = 0;

    static WatchedFile& From(fi_handle handle) { return *static_cast<WatchedFile*>(handle); }

    static unsigned Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
        const auto got = static_cast<unsigned>(std::fread(buffer, size, count, From(handle).file.get()));
        From(handle).shortReads += size > 0 && got < count;
        return got;
    }
    static int Seek(fi_handle handle, long offset, int origin) {
        return std::fseek(From(handle).file.get(), offset, origin);
    }
    static long Tell(fi_handle handle) { return std::ftell(From(handle).file.get()); }
};

/// These decoders make up what a file lacks, and report success. The Targa one reads ahead once in a sound file.
/// The icon one does so however many pixels its header claims; those of binary PNM and Sun files do so too.
int ShortReadsInWholeFile(FREE_IMAGE_FORMAT format) {
    switch (format) {
        case FIF_BMP:
        case FIF_ICO:
        case FIF_PBM:
        case FIF_PBMRAW:
        case FIF_PGM:
        case FIF_PGMRAW:
        case FIF_PPM:
        case FIF_PPMRAW:
        case FIF_PSD:
        case FIF_RAS: return 0;
        case FIF_TARGA: return 1;
        default: return INT_MAX;
    }
}

FreeImageBitmap Load(FREE_IMAGE_FORMAT format, const char* path, int flags) {
    WatchedFile input{OpenInputFile(path)};
    if (!input.file)
        return nullptr;
    FreeImageIO io{WatchedFile::Read, nullptr, WatchedFile::Seek, WatchedFile::Tell};
    FreeImageBitmap bitmap(FreeImage_LoadFromHandle(format, &io, &input, flags));
    if (!bitmap || !IsLoadableSize(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get())) ||
        input.shortReads > ShortReadsInWholeFile(format))
        return nullptr;
    return bitmap;
}

/// Most 32-bit BMP files leave their fourth byte at 0, and do not mean to be invisible.
void MakeOpaqueIfAlphaIsUnused(FIBITMAP* bitmap) {
    if (FreeImage_GetBPP(bitmap) != 32)
        return;
    uint8_t* bytes = FreeImage_GetBits(bitmap);
    const size_t size = size_t{FreeImage_GetPitch(bitmap)} * FreeImage_GetHeight(bitmap);
    for (size_t i = FI_RGBA_ALPHA; i < size; i += 4) {
        if (bytes[i] != 0)
            return;
    }
    for (size_t i = FI_RGBA_ALPHA; i < size; i += 4)
        bytes[i] = 255;
}

}  // namespace

FreeImageBitmap LoadFreeImageBitmap(FREE_IMAGE_FORMAT format, const char* path) {
    try {
        if (FreeImage_FIFSupportsNoPixels(format) && !Load(format, path, FIF_LOAD_NOPIXELS))
            return nullptr;
        FreeImageBitmap bitmap = Load(format, path, format == FIF_JPEG ? JPEG_ACCURATE : 0);
        if (bitmap && format == FIF_BMP)
            MakeOpaqueIfAlphaIsUnused(bitmap.get());
        return bitmap;
    } catch (...) {
        return nullptr;
    }
}
