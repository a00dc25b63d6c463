#pragma once

#include <span>

#include "base/math/rgb_color.h"

/// Hue (0 to 254), saturation and, despite its name, the lightness of the HSL model.
struct hsv_color {
    uint8_t h = 0;
    uint8_t s = 0;
    uint8_t v = 0;
    uint8_t a = 0;

    constexpr bool operator==(const hsv_color&) const = default;
};

/// Conversions of 8-bit colours, and the colours in which the interface is drawn.
class QK_ColorOps {
public:
    QK_ColorOps() = delete;

    static constexpr rgb_color RgbColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }
    static constexpr hsv_color HsvColor(uint8_t h, uint8_t s, uint8_t v, uint8_t a = 255) { return {h, s, v, a}; }
    static constexpr rgb_color InvertColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return RgbColor(255 - r, 255 - g, 255 - b, a);
    }
    static constexpr bool SameColor(const rgb_color& c1, const rgb_color& c2) { return c1 == c2; }
    /// From c1 at t = 0 to c2 at t = 1, with the alpha of c1.
    static rgb_color BlendColors(float t, rgb_color c1, rgb_color c2);

    /// The nearest entry of the system palette.
    static uint8_t PackColor8(const rgb_color& color);
    static constexpr uint16_t PackColor15(const rgb_color& color) { return PackPixel15(color); }
    static constexpr uint16_t PackColor16(const rgb_color& color) { return PackPixel16(color); }
    static constexpr uint32_t PackColor32(const rgb_color& color) { return PackPixel32(color); }
    // The narrow channels are widened by shifting, so white comes back a little dark. Both are opaque.
    static constexpr rgb_color UnpackColor15(uint16_t pixel) {
        return RgbColor(pixel >> 7 & 0xF8, pixel >> 2 & 0xF8, pixel << 3 & 0xF8);
    }
    static constexpr rgb_color UnpackColor16(uint16_t pixel) {
        return RgbColor(pixel >> 8 & 0xF8, pixel >> 3 & 0xFC, pixel << 3 & 0xF8);
    }
    static constexpr rgb_color UnpackColor32(uint32_t pixel) { return UnpackPixel32(pixel); }

    static hsv_color Rgb2Hsv(const rgb_color& color);
    static rgb_color Hsv2Rgb(const hsv_color& color);
    static void Rgb2Hsv(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* l);
    static void Hsv2Rgb(uint8_t h, uint8_t s, uint8_t l, uint8_t* r, uint8_t* g, uint8_t* b);

    static constexpr rgb_color Black{0, 0, 0, 255};
    static constexpr rgb_color White{255, 255, 255, 255};
    static constexpr rgb_color Red{255, 0, 0, 255};
    static constexpr rgb_color Green{0, 255, 0, 255};
    static constexpr rgb_color Blue{0, 0, 255, 255};
    static constexpr rgb_color Cyan{0, 255, 255, 255};
    static constexpr rgb_color Magenta{255, 0, 255, 255};
    static constexpr rgb_color Yellow{255, 255, 0, 255};
    static constexpr rgb_color Clear{0, 0, 0, 0};

    /// The numbers are stored in preferences.
    enum QK_colorTheme : int {
        kThemeLightGray,
        kThemeCharcoal,
        kThemeBlue,
        kThemeGreen,
        kThemeDark,
        kThemeDarkBrightThumbs,
    };

    /// Sets all the interface colours; an unknown theme means the first. Nothing is redrawn.
    static void SetUIColorTheme(QK_colorTheme theme);
    /// Derives Shadow1 and Shadow2 from WindowBackground.
    static void FinalizeColors();

    /// An interface colour under the name of its variable.
    struct NamedColor {
        const char* name;
        rgb_color* color;
    };
    /// Those that a user may override in the preferences: WindowBackground to HighlightColor.
    static std::span<const NamedColor> CustomizableColors();

    // The interface colours, with the values they have until a theme is set. For the main thread only.
    static inline rgb_color WindowBackground{207, 207, 207, 255};
    static inline rgb_color Text{0, 0, 0, 255};
    static inline rgb_color DisabledText{137, 137, 137, 255};
    static inline rgb_color EditableText{0, 0, 0, 255};
    static inline rgb_color SelectedText{245, 248, 250, 255};
    static inline rgb_color TextHighlight{181, 213, 255, 255};
    static inline rgb_color WidgetOutline{123, 123, 123, 255};
    static inline rgb_color WidgetFill{204, 204, 204, 255};
    static inline rgb_color WidgetHighlight{228, 228, 228, 255};
    static inline rgb_color WidgetShadow{163, 163, 163, 255};
    static inline rgb_color WidgetMark{179, 5, 5, 255};
    static inline rgb_color ButtonGradient1{223, 223, 223, 255};
    static inline rgb_color ButtonGradient2{170, 170, 170, 255};
    static inline rgb_color TextBackground{215, 214, 197, 255};
    static inline rgb_color DisabledTextBackground{176, 176, 176, 255};
    static inline rgb_color Selection{114, 121, 184, 255};
    static inline rgb_color BoxOutline{150, 150, 150, 255};
    static inline rgb_color BoxGradient1{207, 207, 207, 255};
    static inline rgb_color BoxGradient2{186, 186, 186, 255};
    static inline rgb_color TabBackground{197, 197, 197, 255};
    static inline rgb_color TabGradient1{216, 216, 216, 255};
    static inline rgb_color TabGradient2{144, 144, 144, 255};
    static inline rgb_color ToolTipBackground{238, 238, 186, 255};
    static inline rgb_color ProgressBackground1{241, 245, 247, 255};
    static inline rgb_color ProgressBackground2{234, 204, 204, 255};
    static inline rgb_color ProgressGradient1{239, 243, 245, 255};
    static inline rgb_color ProgressGradient2{161, 184, 201, 255};
    static inline rgb_color ThumbGradient1{203, 205, 225, 255};
    static inline rgb_color ThumbGradient2{101, 126, 145, 255};
    static inline rgb_color HighlightColor{255, 0, 0, 255};
    static inline rgb_color ScrollViewBackground{207, 207, 207, 255};
    static inline rgb_color Shadow1{128, 128, 128, 255};
    static inline rgb_color Shadow2{64, 64, 64, 255};
};
