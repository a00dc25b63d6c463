/*
 * Gives the rows of a bitmap that FreeImage has decoded, counted from the top, either as they are
 * kept or as 32-bit blue, green, red and alpha. ScanLine finds the stored row, ScanLine32 converts
 * it where its layout differs, and RowAtDepth passes that conversion on to BlitTo. Converted rows
 * share the buffer fLine, so each conversion overwrites the one before.
 */
#include "media/image/library/ov_free_image.h"

#include "base/math/numeric.h"

namespace {

uint8_t ToByte(uint16_t sample) {
    return static_cast<uint8_t>(sample >> 8);
}

// The product is truncated, not rounded: 0.5 gives 127.5 and so 127. Samples above 1 are cut to
// 255.
uint8_t ToByte(float sample) {
    return ClampToByte(TruncateToInt(sample * 255.0f));
}

/// Converts grey, or red, green, blue and perhaps alpha, to the bytes blue, green, red, alpha.
template <typename Sample, int kChannels>
void ConvertDeepRow(const uint8_t* row, std::vector<uint8_t>& line) {
    // With a step of 0, grey gives its one sample to blue, green and red alike. With a step of 1,
    // samples 2, 1 and 0 turn red first into blue first.
    constexpr int kStep = kChannels == 1 ? 0 : 1;
    const auto* samples = reinterpret_cast<const Sample*>(row);
    // The length of the line sets the number of pixels, so the caller must have sized it to four
    // bytes for each.
    for (size_t i = 0; i < line.size(); i += 4, samples += kChannels) {
        line[i] = ToByte(samples[2 * kStep]);
        line[i + 1] = ToByte(samples[kStep]);
        line[i + 2] = ToByte(samples[0]);
        line[i + 3] = kChannels == 4 ? ToByte(samples[kChannels - 1]) : 255;
    }
}

OvImage::ePixelType PixelTypeOf(FREE_IMAGE_TYPE type) {
    switch (type) {
        case FIT_UINT16:
        case FIT_INT16:
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_RGB16:
        case FIT_RGBA16: return OvImage::kWideIntegers;
        case FIT_RGBF:
        case FIT_RGBAF: return OvImage::kFloats;
        default: return OvImage::kBytes;
    }
}

}  // namespace

// The type is read from fBitmap, which is declared first and so already holds the bitmap; the
// parameter is empty by then.
OvIFreeImage::OvIFreeImage(FreeImageBitmap bitmap)
    : fBitmap(std::move(bitmap)), fImageType(FreeImage_GetImageType(fBitmap.get())) {
    fWidth = FreeImage_GetWidth(fBitmap.get());
    fHeight = FreeImage_GetHeight(fBitmap.get());
    fBitsPerPixel = FreeImage_GetBPP(fBitmap.get());
    fRowBytes = FreeImage_GetPitch(fBitmap.get());
    fPixelType = PixelTypeOf(fImageType);
}

uint8_t* OvIFreeImage::RawData() {
    return FreeImage_GetBits(fBitmap.get());
}

uint8_t* OvIFreeImage::ScanLine(unsigned y) {
    return y < fHeight ? FreeImage_GetScanLine(fBitmap.get(), static_cast<int>(fHeight - 1 - y)) : nullptr;
}

uint8_t* OvIFreeImage::ScanLine32(unsigned y) {
    uint8_t* row = ScanLine(y);
    // Such a row is returned in place, so writing to it changes the bitmap itself.
    if (!row || (fImageType == FIT_BITMAP && fBitsPerPixel == 32))
        return row;

    fLine.resize(size_t{fWidth} * 4);
    switch (fImageType) {
        case FIT_BITMAP: return ConvertStandardRow(row) ? fLine.data() : nullptr;
        case FIT_UINT16: ConvertDeepRow<uint16_t, 1>(row, fLine); break;
        case FIT_RGB16: ConvertDeepRow<uint16_t, 3>(row, fLine); break;
        case FIT_RGBA16: ConvertDeepRow<uint16_t, 4>(row, fLine); break;
        case FIT_RGBF: ConvertDeepRow<float, 3>(row, fLine); break;
        case FIT_RGBAF: ConvertDeepRow<float, 4>(row, fLine); break;
        default: return nullptr;
    }
    return fLine.data();
}

const uint8_t* OvIFreeImage::RowAtDepth(unsigned y, unsigned bitsPerPixel) {
    return bitsPerPixel == 32 ? ScanLine32(y) : OvImage::RowAtDepth(y, bitsPerPixel);
}

bool OvIFreeImage::ConvertStandardRow(uint8_t* row) {
    const int width = static_cast<int>(fWidth);
    RGBQUAD* palette = FreeImage_GetPalette(fBitmap.get());
    switch (fBitsPerPixel) {
        case 1: FreeImage_ConvertLine1To32(fLine.data(), row, width, palette); break;
        case 4: FreeImage_ConvertLine4To32(fLine.data(), row, width, palette); break;
        case 8: FreeImage_ConvertLine8To32(fLine.data(), row, width, palette); break;
        case 16:
            // Both 16-bit layouts report the same depth, so the green mask has to tell them apart.
            if (FreeImage_GetGreenMask(fBitmap.get()) == FI16_565_GREEN_MASK)
                FreeImage_ConvertLine16To32_565(fLine.data(), row, width);
            else
                FreeImage_ConvertLine16To32_555(fLine.data(), row, width);
            break;
        case 24: FreeImage_ConvertLine24To32(fLine.data(), row, width); break;
        default: return false;
    }
    return true;
}
