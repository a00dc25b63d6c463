// The module that reads OpenEXR files for the program; see open_exr_module.h. It links OpenEXR, and nothing of ours
// but inline functions.

#include "media/image/library/open_exr_module.h"

#include <ImfChannelList.h>
#include <ImfFloatAttribute.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfTestFile.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "base/math/numeric.h"

namespace {

constexpr char kGammaAttribute[] = "zelkoGamma";
// About 1 / 2.2, used when the header has no gamma attribute of its own.
constexpr float kDefaultExponent = 0.45454544f;

/// The library allocates by the sizes in a header before we see them.
constexpr int kLongestSide = 1 << 17;
constexpr int kLongestTileSide = 1 << 13;

uint8_t ToByte(half value) {
    return ClampToByte(TruncateToInt(half(value * 255.0f)));
}

// The limits are global to the library, so the static sets them once. It has to run before a file
// is opened, since the constructor already reads the header.
void LimitSizes() {
    static const bool limited = [] {
        Imf::Header::setMaxImageSize(kLongestSide, kLongestSide);
        Imf::Header::setMaxTileSize(kLongestTileSide, kLongestTileSide);
        return true;
    }();
    (void)limited;
}

}  // namespace

/// Reads its rows from the file as they are asked for.
struct PanelviaExrFile {
    explicit PanelviaExrFile(const char* path) : fFile(path) {
        const Imath::Box2i& window = fFile.dataWindow();
        // Both ends of the window are inclusive: 10 to 19 is 10 pixels.
        fWidth = window.max.x - window.min.x + 1;
        fHeight = window.max.y - window.min.y + 1;
        const Imf::ChannelList& channels = fFile.header().channels();
        for (auto channel = channels.begin(); channel != channels.end(); ++channel) {
            ++fChannels;
            fBitsPerPixel += channel.channel().type == Imf::HALF ? 16 : 32;
        }
        if (const auto* gamma = fFile.header().findTypedAttribute<Imf::FloatAttribute>(kGammaAttribute))
            fExponent = 1 / gamma->value();

        // With no stride between rows they all land in fRow. The library wants the address that x = 0 would have.
        fRow.resize(fWidth);
        // With min.x = 10 and 8 bytes a pixel, the origin lies 80 bytes before fRow, so x = 10
        // lands on fRow[0]. Integers are used because a pointer outside the array would be
        // undefined; a negative min.x wraps round to the right address.
        const uintptr_t origin = reinterpret_cast<uintptr_t>(fRow.data()) - window.min.x * sizeof(Imf::Rgba);
        fFile.setFrameBuffer(reinterpret_cast<Imf::Rgba*>(origin), 1, 0);
    }

    // `y` counts from 0 at the top of the data window, whose first row may have another number.
    void ReadRow(unsigned y) {
        try {
            fFile.readPixels(fFile.dataWindow().min.y + static_cast<int>(y));
        } catch (const std::exception&) {
            // Otherwise the row read before, or part of this one, would show. The caller is not
            // told.
            std::ranges::fill(fRow, Imf::Rgba(0.0f, 0.0f, 0.0f, 0.0f));
        }
    }

    // Zero, negatives and NaN fail the test and give 0, as a fractional power of a negative is
    // NaN. At the default exponent, 0.5 becomes about 0.73 and so 186.
    uint8_t ForDisplay(half linear) const {
        return linear > 0 ? ToByte(half(std::pow(static_cast<float>(linear), fExponent))) : 0;
    }

    Imf::RgbaInputFile fFile;
    unsigned fWidth = 0;
    unsigned fHeight = 0;
    unsigned fChannels = 0;
    unsigned fBitsPerPixel = 0;
    float fExponent = kDefaultExponent;
    // The frame buffer points into this, so it must not be resized after the constructor. Each
    // read overwrites it.
    std::vector<Imf::Rgba> fRow;
};

extern "C" {

bool PanelviaExrIsFile(const char* path) {
    try {
        return Imf::isOpenExrFile(path);
    } catch (const std::exception&) {
        return false;
    }
}

// The caller owns the result and ends it with PanelviaExrClose. No exception may cross this C
// interface, so failure is null.
PanelviaExrFile* PanelviaExrOpen(const char* path) {
    LimitSizes();
    try {
        return new PanelviaExrFile(path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void PanelviaExrClose(PanelviaExrFile* file) {
    delete file;
}

void PanelviaExrDescribe(const PanelviaExrFile* file, unsigned* width, unsigned* height, unsigned* channels,
                         unsigned* bitsPerPixel) {
    *width = file->fWidth;
    *height = file->fHeight;
    *channels = file->fChannels;
    *bitsPerPixel = file->fBitsPerPixel;
}

// Writes 4 bytes a pixel, red first. Alpha is coverage, not light, so it skips the gamma curve.
void PanelviaExrReadBytes(PanelviaExrFile* file, unsigned y, uint8_t* pixels) {
    file->ReadRow(y);
    for (const Imf::Rgba& pixel : file->fRow) {
        *pixels++ = file->ForDisplay(pixel.r);
        *pixels++ = file->ForDisplay(pixel.g);
        *pixels++ = file->ForDisplay(pixel.b);
        *pixels++ = ToByte(pixel.a);
    }
}

// Alpha comes first here, unlike in the bytes, and values stay linear and unclamped.
void PanelviaExrReadFloats(PanelviaExrFile* file, unsigned y, float* pixels) {
    file->ReadRow(y);
    for (const Imf::Rgba& pixel : file->fRow) {
        *pixels++ = pixel.a;
        *pixels++ = pixel.r;
        *pixels++ = pixel.g;
        *pixels++ = pixel.b;
    }
}
}
