#pragma once

#include <cstdint>
#include <vector>

#include "base/math/rgb_color.h"

struct QK_image;

/// The colours of an 8-bit image. It owns neither table.
struct QK_palette {
    static constexpr int kMaxColors = 256;
    static constexpr int kInverseSize = 32 * 32 * 32;

    /// The number of colours in use.
    int32_t count = 0;
    /// Always kMaxColors 32-bit pixel words.
    const uint32_t* colors = nullptr;
    /// The nearest entry for each 15-bit pixel; null when it was not built.
    const uint8_t* inverse = nullptr;

    /// The nearest entry; 0 without an inverse table.
    uint8_t IndexFromColor(uint8_t r, uint8_t g, uint8_t b) const {
        return inverse ? inverse[PackPixel15({r, g, b, 0})] : 0;
    }
};

/// A palette that owns its tables.
class QK_Palette : public QK_palette {
public:
    QK_Palette() = default;
    QK_Palette(const QK_Palette&) = delete;
    QK_Palette& operator=(const QK_Palette&) = delete;

    /// Serves every 8-bit image that has no palette of its own. Safe to use from any thread.
    static const QK_Palette* SystemPalette();
    /// `palette`, or the system palette when that is null.
    static const QK_palette& OrSystem(const QK_palette* palette) { return palette ? *palette : *SystemPalette(); }

    // Each returns 0, or -5 when the palette ended up empty.

    /// The system colours.
    int Initialize(bool withInverse);
    /// An even spread of colours: 8 levels of red and of green, 4 of blue.
    int InitializeGeneric(bool withInverse);
    /// Black, white, and 2 to 254 colours found by median cut among the visible pixels of a 32-bit image.
    int InitializeAdaptive(const QK_image* image, int colorCount, bool withInverse);

    void FinishInitialize(bool withInverse);
    void FreeMe();
    bool IsValid() const { return count != 0; }

    /// Shares the tables with `out`. Returns 0, or -5 for an empty palette.
    int FillPalette(QK_palette* out) const;
    const QK_palette* Palette() const { return this; }
    operator const QK_palette*() const { return this; }
    /// The desktop has no palette objects.
    void* PlatformPalette() const { return nullptr; }

private:
    int Adopt(std::vector<uint32_t> newColors, bool withInverse);

    std::vector<uint32_t> fColors;
    std::vector<uint8_t> fInverse;
};
