#include "media/image/library/ov_free_image_format.h"

#include <dlfcn.h>

#include "base/io/qk_path.h"
#include "media/image/library/free_image_loading.h"
#include "media/image/library/isolated_run.h"
#include "media/image/library/ov_memory_bitmap.h"

namespace {

// The processor time that decoding may take: many times what the slowest formats need.
constexpr unsigned kBaseSeconds = 10;
constexpr long long kBytesPerFurtherSecond = 100'000;

/// Where FreeImage uses the system's libtiff, that prints a hundred lines about unknown tags for every file.
void SilenceLibtiff() {
    using SetHandler = void* (*)(void* handler);
    for (const char* name : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"}) {
        if (const auto setHandler = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, name)))
            setHandler(nullptr);
    }
}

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

/// Comes before the 32-bit rows that the decoding process hands back.
struct DecodedSize {
    unsigned width;
    unsigned height;
};

/// Writes nothing for pixels that have no conversion.
void SendImage(OvImage&& image, std::FILE* output) {
    if (!image.ScanLine32(0))
        return;
    const DecodedSize size{image.Width(), image.Height()};
    std::fwrite(&size, sizeof size, 1, output);
    for (unsigned y = 0; y < size.height; ++y)
        std::fwrite(image.ScanLine32(y), sizeof(uint32_t), size.width, output);
}

std::unique_ptr<OvImage> ReceiveImage(std::FILE* input) {
    DecodedSize size{};
    if (!input || std::fread(&size, sizeof size, 1, input) != 1)
        return nullptr;
    auto image = OvIMemoryBitmap32::Create(size.width, size.height);
    if (!image || std::fread(image->RawData(), image->RowBytes(), size.height, input) != size.height)
        return nullptr;
    return image;
}

class OvIFreeImageSource : public OvImageSource {
public:
    OvIFreeImageSource(const char* path, FREE_IMAGE_FORMAT format) : fPath(path), fFormat(format) {}

    /// A truncated Photoshop file is enough to crash FreeImage, which must not cost the user an open document.
    std::unique_ptr<OvImage> Image(unsigned) override {
        const auto decode = [&](std::FILE* output) {
            if (FreeImageBitmap bitmap = LoadFreeImageBitmap(fFormat, fPath))
                SendImage(OvIFreeImage(std::move(bitmap)), output);
        };
        const auto seconds = static_cast<unsigned>(kBaseSeconds + fPath.FileSize() / kBytesPerFurtherSecond);
        return ReceiveImage(RunIsolated(decode, seconds).get());
    }

private:
    QK_Path fPath;
    FREE_IMAGE_FORMAT fFormat;
};

}  // namespace

OvIFreeImageFormat::OvIFreeImageFormat() {
    FreeImage_Initialise();
    SilenceLibtiff();
}

OvIFreeImageFormat::~OvIFreeImageFormat() {
    FreeImage_DeInitialise();
}

std::unique_ptr<OvImageSource> OvIFreeImageFormat::SourceFromFile(const char* path) const {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path);
    if (format == FIF_UNKNOWN || format == FIF_EXR || (format == FIF_BMP && IsRunLengthBmp(path)))
        return nullptr;
    return std::make_unique<OvIFreeImageSource>(path, format);
}
