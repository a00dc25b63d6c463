/*
 * Each initializer collects pixel words and passes them to Adopt, which drops the old tables,
 * takes the new list and may have the inverse table built. The base's pointers lead into the
 * vectors owned here, so they are set after resizing and reset when the vectors go.
 */
#include "gfx/image/qk_palette.h"

#include <algorithm>

#include "base/math/system_colors.h"
#include "base/result_codes.h"
#include "gfx/image/median_cut.h"
#include "gfx/image/qk_color_ops.h"

const QK_Palette* QK_Palette::SystemPalette() {
    struct Built : QK_Palette {
        Built() { Initialize(true); }
    };
    static const Built palette;
    return &palette;
}

int QK_Palette::Initialize(bool withInverse) {
    return Adopt({SystemColors().begin(), SystemColors().end()}, withInverse);
}

int QK_Palette::InitializeGeneric(bool withInverse) {
    // The bits of an index are RRRGGGBB.
    std::vector<uint32_t> spread;
    for (int index = 0; index < kMaxColors; ++index) {
        // Each field is stretched to 0 to 255: index 37, bits 001 001 01, gives red 36, green 36
        // and blue 85.
        spread.push_back(
            PackPixel32(QK_ColorOps::RgbColor((index >> 5) * 255 / 7, (index >> 2 & 7) * 255 / 7, (index & 3) * 85)));
    }
    return Adopt(std::move(spread), withInverse);
}

int QK_Palette::InitializeAdaptive(const QK_image* image, int colorCount, bool withInverse) {
    if (!image || !image->Is32Bit())
        return Adopt({}, withInverse);
    std::vector<uint32_t> found = {PackPixel32(QK_ColorOps::Black), PackPixel32(QK_ColorOps::White)};
    // Black and white take two entries, so a request for 300 is cut to 254 to stay within 256.
    for (rgb_color color : MedianCut(*image, std::clamp(colorCount, 2, kMaxColors - 2)))
        found.push_back(PackPixel32(color));
    return Adopt(std::move(found), withInverse);
}

int QK_Palette::Adopt(std::vector<uint32_t> newColors, bool withInverse) {
    FreeMe();
    if (newColors.empty())
        return kResultReadFailed;
    count = static_cast<int32_t>(newColors.size());
    fColors = std::move(newColors);
    // Unused entries repeat the first colour, so any byte is a valid index; count still excludes
    // them.
    fColors.resize(kMaxColors, fColors.front());
    colors = fColors.data();
    FinishInitialize(withInverse);
    return kResultOk;
}

void QK_Palette::FinishInitialize(bool withInverse) {
    if (!withInverse || !IsValid())
        return;
    fInverse.resize(kInverseSize);
    for (uint16_t cell = 0; cell < kInverseSize; ++cell)
        fInverse[cell] = NearestColorIndex({colors, colors + count}, QK_ColorOps::UnpackColor15(cell));
    inverse = fInverse.data();
}

void QK_Palette::FreeMe() {
    static_cast<QK_palette&>(*this) = {};
    // Assigning new vectors gives the memory back, which clear() would not.
    fColors = std::vector<uint32_t>();
    fInverse = std::vector<uint8_t>();
}

int QK_Palette::FillPalette(QK_palette* out) const {
    *out = *Palette();
    return IsValid() ? kResultOk : kResultReadFailed;
}
