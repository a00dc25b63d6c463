#include "media/image/library/ov_free_image_format.h"

#include <FreeImage.h>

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

}  // namespace

OvIFreeImageFormat::OvIFreeImageFormat() {
    FreeImage_Initialise();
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
