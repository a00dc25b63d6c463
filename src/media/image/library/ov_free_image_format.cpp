#include "media/image/library/ov_free_image_format.h"

#include <FreeImage.h>
#include <dlfcn.h>

#include <cstdio>

#include "base/io/qk_path.h"
#include "media/image/library/free_image_decoder.h"
#include "media/input_file.h"

namespace {

// The processor time that decoding may take: many times what the slowest formats need.
constexpr unsigned kBaseSeconds = 10;
constexpr long long kBytesPerFurtherSecond = 100'000;

/// FreeImage refuses sound files of this kind, so they are left to the next back end.
bool IsRunLengthBmp(const char* path) {
    constexpr int kHeaderSizeOffset = 14;
    constexpr int kShortestHeaderWithCompression = 40;
    constexpr int kCompressionOffset = 30;
    constexpr int kRunsOfBytes = 1;
    uint8_t head[kCompressionOffset + 1];
    const InputFile file = OpenInputFile(path);
    return file && std::fread(head, sizeof head, 1, file.get()) == 1 &&
           head[kHeaderSizeOffset] >= kShortestHeaderWithCompression && head[kCompressionOffset] == kRunsOfBytes;
}

class OvIFreeImageSource : public OvImageSource {
public:
    OvIFreeImageSource(const char* path, FREE_IMAGE_FORMAT format) : fPath(path), fFormat(format) {}

    /// A truncated Photoshop file is enough to crash FreeImage, which must not cost the user an open document: it
    /// decodes in a program of its own.
    std::unique_ptr<OvImage> Image(unsigned) override {
        const auto seconds = static_cast<unsigned>(kBaseSeconds + fPath.FileSize() / kBytesPerFurtherSecond);
        return DecodeInFreeImageDecoder(FreeImageDecoder(), fPath, fFormat, seconds);
    }

private:
    QK_Path fPath;
    FREE_IMAGE_FORMAT fFormat;
};

#define PANELVIA_STRING(text) #text
#define PANELVIA_VERSION(number) PANELVIA_STRING(number)

}  // namespace

/// FreeImage and the score of libraries it brings are opened when a picture first comes to it, not at start.
struct OvIFreeImageFormat::Library {
    decltype(&FreeImage_Initialise) initialise = nullptr;
    decltype(&FreeImage_DeInitialise) deinitialise = nullptr;
    decltype(&FreeImage_GetFileType) getFileType = nullptr;

    /// Null, having said why on the standard error once, when FreeImage cannot be opened.
    static const Library* Get() {
        static const Library* const library = []() -> const Library* {
            static Library loaded;
            void* handle = dlopen("libfreeimage.so." PANELVIA_VERSION(FREEIMAGE_MAJOR_VERSION), RTLD_NOW | RTLD_LOCAL);
            if (handle) {
                loaded.initialise = reinterpret_cast<decltype(initialise)>(dlsym(handle, "FreeImage_Initialise"));
                loaded.deinitialise = reinterpret_cast<decltype(deinitialise)>(dlsym(handle, "FreeImage_DeInitialise"));
                loaded.getFileType = reinterpret_cast<decltype(getFileType)>(dlsym(handle, "FreeImage_GetFileType"));
            }
            if (!loaded.initialise || !loaded.deinitialise || !loaded.getFileType) {
                std::fprintf(stderr, "FreeImage could not be loaded: %s\n",
                             handle ? "a function is missing" : dlerror());
                return nullptr;
            }
            return &loaded;
        }();
        return library;
    }
};

OvIFreeImageFormat::OvIFreeImageFormat() = default;

OvIFreeImageFormat::~OvIFreeImageFormat() {
    if (fInitialised)
        Library::Get()->deinitialise();
}

std::unique_ptr<OvImageSource> OvIFreeImageFormat::SourceFromFile(const char* path) const {
    std::call_once(fOpening, [this] {
        if (const Library* library = Library::Get()) {
            library->initialise(FALSE);
            fInitialised = true;
        }
    });
    if (!fInitialised)
        return nullptr;
    const FREE_IMAGE_FORMAT format = Library::Get()->getFileType(path, 0);
    if (format == FIF_UNKNOWN || format == FIF_EXR || (format == FIF_BMP && IsRunLengthBmp(path)))
        return nullptr;
    return std::make_unique<OvIFreeImageSource>(path, format);
}
