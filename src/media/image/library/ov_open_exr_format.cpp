#include "media/image/library/ov_open_exr_format.h"

#include <ImfChannelList.h>
#include <ImfFloatAttribute.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfTestFile.h>

#include <algorithm>
#include <string>

#include "base/math/numeric.h"
#include "media/image/image_limits.h"

namespace {

constexpr char kGammaAttribute[] = "zelkoGamma";
constexpr float kDefaultExponent = 0.45454544f;

/// The library allocates by the sizes in a header before we see them.
constexpr int kLongestSide = 1 << 17;
constexpr int kLongestTileSide = 1 << 13;

uint8_t ToByte(half value) {
    return ClampToByte(TruncateToInt(half(value * 255.0f)));
}

/// Reads its rows from the file as they are asked for.
class OvIOpenEXR : public OvImage {
public:
    explicit OvIOpenEXR(const char* path) : fFile(path) {
        const Imath::Box2i& window = fFile.dataWindow();
        fWidth = window.max.x - window.min.x + 1;
        fHeight = window.max.y - window.min.y + 1;
        fOrder = kRGBA;
        fPixelType = kFloats;
        CountChannels();
        if (const auto* gamma = fFile.header().findTypedAttribute<Imf::FloatAttribute>(kGammaAttribute))
            fExponent = 1 / gamma->value();

        // With no stride between rows they all land in fRow. The library wants the address that x = 0 would have.
        fRow.resize(fWidth);
        const uintptr_t origin = reinterpret_cast<uintptr_t>(fRow.data()) - window.min.x * sizeof(Imf::Rgba);
        fFile.setFrameBuffer(reinterpret_cast<Imf::Rgba*>(origin), 1, 0);
    }

    uint8_t* ScanLine(unsigned y) override {
        if (!ReadRow(y))
            return nullptr;
        fLine.clear();
        for (const Imf::Rgba& pixel : fRow)
            fLine.insert(fLine.end(), {ForDisplay(pixel.r), ForDisplay(pixel.g), ForDisplay(pixel.b), ToByte(pixel.a)});
        return fLine.data();
    }

    /// Alpha first, and linear.
    float* ScanLineFloat(unsigned y) override {
        if (!ReadRow(y))
            return nullptr;
        fFloatLine.clear();
        for (const Imf::Rgba& pixel : fRow)
            fFloatLine.insert(fFloatLine.end(), {pixel.a, pixel.r, pixel.g, pixel.b});
        return fFloatLine.data();
    }

protected:
    const uint8_t* RowAtDepth(unsigned y, unsigned bitsPerPixel) override {
        return bitsPerPixel == 32 ? ScanLine(y) : nullptr;
    }

private:
    void CountChannels() {
        fChannels = 0;
        fBitsPerPixel = 0;
        const Imf::ChannelList& channels = fFile.header().channels();
        for (auto channel = channels.begin(); channel != channels.end(); ++channel) {
            ++fChannels;
            fBitsPerPixel += channel.channel().type == Imf::HALF ? 16 : 32;
        }
    }

    /// A row that the file lacks is transparent, so that an unfinished render still shows what it has.
    bool ReadRow(unsigned y) {
        if (y >= fHeight)
            return false;
        try {
            fFile.readPixels(fFile.dataWindow().min.y + static_cast<int>(y));
        } catch (const std::exception&) {
            std::ranges::fill(fRow, Imf::Rgba(0.0f, 0.0f, 0.0f, 0.0f));
        }
        return true;
    }

    uint8_t ForDisplay(half linear) const {
        return linear > 0 ? ToByte(half(std::pow(static_cast<float>(linear), fExponent))) : 0;
    }

    Imf::RgbaInputFile fFile;
    float fExponent = kDefaultExponent;
    std::vector<Imf::Rgba> fRow;
    std::vector<uint8_t> fLine;
};

class OvIOpenEXRSource : public OvImageSource {
public:
    explicit OvIOpenEXRSource(const char* path) : fPath(path) {}

    const char* Type() const override { return "exr"; }

    std::unique_ptr<OvImage> Image(unsigned) override {
        try {
            auto image = std::make_unique<OvIOpenEXR>(fPath.c_str());
            return IsLoadableSize(image->Width(), image->Height()) ? std::move(image) : nullptr;
        } catch (const std::exception&) {
            return nullptr;
        }
    }

private:
    std::string fPath;
};

}  // namespace

OvIOpenEXRFormat::OvIOpenEXRFormat() {
    Imf::Header::setMaxImageSize(kLongestSide, kLongestSide);
    Imf::Header::setMaxTileSize(kLongestTileSide, kLongestTileSide);
}

std::unique_ptr<OvImageSource> OvIOpenEXRFormat::SourceFromFile(const char* path) const {
    if (!Imf::isOpenExrFile(path))
        return nullptr;
    auto source = std::make_unique<OvIOpenEXRSource>(path);
    return source->Image(0) ? std::move(source) : nullptr;
}
