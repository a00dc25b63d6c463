/*
 * Holds the interface colours of the themes in one table and copies a theme's column into the
 * static colour variables of QK_ColorOps. Each row pairs a variable's name and address with one
 * value per theme, so the same table serves to set a theme and to list the colours that a user may
 * override. The two shadows are not in the table: FinalizeColors works them out from
 * WindowBackground, so it has to run after that colour changes.
 */
#include <array>

#include "base/math/qk_color_vector.h"
#include "gfx/image/qk_color_ops.h"

namespace {

using Ops = QK_ColorOps;

// Relies on the theme numbers running from 0 without gaps and on this one being the last. A theme
// added after it must take its place here, and each row then needs another value.
constexpr int kThemeCount = Ops::kThemeDarkBrightThumbs + 1;

struct ThemedColor {
    Ops::NamedColor variable;
    // Indexed by theme number, each value as 0xRRGGBB. A row with too few values still compiles,
    // and those left out are 0, which is black.
    uint32_t rgbByTheme[kThemeCount];
};

// clang-format off
constexpr ThemedColor kThemedColors[] = {
    {{"WindowBackground", &Ops::WindowBackground},
     {0xCFCFCF, 0x252525, 0xB7C2C5, 0xEAF3D5, 0x4E4E4E, 0x4E4E4E}},
    {{"Text", &Ops::Text},
     {0x000000, 0xB9B9B9, 0x000000, 0x000000, 0xDBDBDB, 0xDBDBDB}},
    {{"DisabledText", &Ops::DisabledText},
     {0x898989, 0x606060, 0xFFFFFF, 0x829955, 0x3C3C3C, 0x3C3C3C}},
    {{"EditableText", &Ops::EditableText},
     {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
    {{"SelectedText", &Ops::SelectedText},
     {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
    {{"TextHighlight", &Ops::TextHighlight},
     {0xB5D5FF, 0xB5D5FF, 0xB5D5FF, 0xB5D5FF, 0x7098B6, 0x7098B6}},
    {{"WidgetOutline", &Ops::WidgetOutline},
     {0x7B7B7B, 0x0E0E0E, 0x85989F, 0x829955, 0x282828, 0x282828}},
    {{"WidgetFill", &Ops::WidgetFill},
     {0xCCCCCC, 0x464646, 0xCAD3D6, 0xDBE5CD, 0x535353, 0x535353}},
    {{"WidgetHighlight", &Ops::WidgetHighlight},
     {0xE4E4E4, 0x535353, 0xF6F7F8, 0xE2E6DA, 0x646464, 0x646464}},
    {{"WidgetShadow", &Ops::WidgetShadow},
     {0xA3A3A3, 0x2B2B2B, 0x9AAEB4, 0x98A878, 0x464646, 0x464646}},
    {{"WidgetMark", &Ops::WidgetMark},
     {0x4F4F4F, 0x9E9E9E, 0x2E373A, 0x2F4701, 0x282828, 0x282828}},
    {{"ButtonGradient1", &Ops::ButtonGradient1},
     {0xDFDFDF, 0x464646, 0xF1F2F3, 0xB5C694, 0x646464, 0x646464}},
    {{"ButtonGradient2", &Ops::ButtonGradient2},
     {0xAAAAAA, 0x383838, 0x84999E, 0xECF1E1, 0x464646, 0x464646}},
    {{"TextBackground", &Ops::TextBackground},
     {0xD7D6C5, 0x9E9E9E, 0xD7DDDF, 0xF0F4E8, 0xC0C0C0, 0xC0C0C0}},
    {{"DisabledTextBackground", &Ops::DisabledTextBackground},
     {0xB0B0B0, 0x464646, 0x58696E, 0x8EA462, 0x535353, 0x535353}},
    {{"Selection", &Ops::Selection},
     {0x7279B8, 0x9E7D22, 0x8CA6AE, 0x637C32, 0x4E7696, 0x4E7696}},
    {{"BoxOutline", &Ops::BoxOutline},
     {0x969696, 0x252525, 0x75959F, 0xCBDBAB, 0x3C3C3C, 0x3C3C3C}},
    {{"BoxGradient1", &Ops::BoxGradient1},
     {0xCFCFCF, 0x383838, 0xD3DCDF, 0xDAE7C1, 0x535353, 0x535353}},
    {{"BoxGradient2", &Ops::BoxGradient2},
     {0xBABABA, 0x343434, 0x83A0AB, 0xF0F5E7, 0x4E4E4E, 0x4E4E4E}},
    {{"TabBackground", &Ops::TabBackground},
     {0xC5C5C5, 0x383838, 0xD7DDDD, 0xF0F7E1, 0x535353, 0x535353}},
    {{"TabGradient1", &Ops::TabGradient1},
     {0xD8D8D8, 0x383838, 0xEEF2F4, 0xB5C694, 0x535353, 0x535353}},
    {{"TabGradient2", &Ops::TabGradient2},
     {0x909090, 0x1E1E1E, 0x88989E, 0xECF1E1, 0x464646, 0x464646}},
    {{"ToolTipBackground", &Ops::ToolTipBackground},
     {0xEEEEBA, 0xEEEEBA, 0x55A6C1, 0xBBDC7C, 0xEEEEBA, 0xEEEEBA}},
    {{"ProgressBackground1", &Ops::ProgressBackground1},
     {0xF1F5F7, 0x464646, 0xC4CED2, 0xE8F0D8, 0x646464, 0x646464}},
    {{"ProgressBackground2", &Ops::ProgressBackground2},
     {0xEACCCC, 0x383838, 0xB1C3C9, 0xBCE866, 0x464646, 0x464646}},
    {{"ProgressGradient1", &Ops::ProgressGradient1},
     {0xEFF3F5, 0xCD9600, 0x9EB8C0, 0xEBF7D5, 0x4E7696, 0x4E7696}},
    {{"ProgressGradient2", &Ops::ProgressGradient2},
     {0xA1B8C9, 0x9E7D22, 0x77B9CF, 0xF9FCF2, 0x202C36, 0x202C36}},
    {{"ThumbGradient1", &Ops::ThumbGradient1},
     {0xCBCDE1, 0x464646, 0xCDD4D7, 0xB6C696, 0x4E7696, 0x29A4DF}},
    {{"ThumbGradient2", &Ops::ThumbGradient2},
     {0x657E91, 0x383838, 0xA5BEC7, 0x303428, 0x202C36, 0x2674B2}},
    {{"HighlightColor", &Ops::HighlightColor},
     {0xFF0000, 0xCD9600, 0xFF0000, 0xFF0000, 0x4E7696, 0x4E7696}},
    {{"ScrollViewBackground", &Ops::ScrollViewBackground},
     {0xCFCFCF, 0x252525, 0xB7C2C5, 0xEAF3D5, 0x4E4E4E, 0x333333}},
};
// clang-format on

// All but the last.
constexpr auto kCustomizableColors = [] {
    // ScrollViewBackground is left out by its position alone. If a row were added after it, that
    // row would be left out instead and ScrollViewBackground would join the list.
    std::array<Ops::NamedColor, std::size(kThemedColors) - 1> colors{};
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = kThemedColors[i].variable;
    return colors;
}();

}  // namespace

void QK_ColorOps::SetUIColorTheme(QK_colorTheme theme) {
    // The enum is stored as an int, so a number cast from a preference can be out of range. It is
    // checked before it serves as an array index.
    if (theme < 0 || theme >= kThemeCount)
        theme = kThemeLightGray;
    // This also replaces colours that a user has overridden, so overrides have to be applied after
    // this call.
    for (const ThemedColor& themed : kThemedColors) {
        // For example, 0xB5D5FF becomes (181, 213, 255), with the alpha of 255 that RgbColor adds.
        const uint32_t rgb = themed.rgbByTheme[theme];
        *themed.variable.color = RgbColor(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    }
    FinalizeColors();
}

void QK_ColorOps::FinalizeColors() {
    const QK_ColorVector background(WindowBackground);
    // Three quarters of the background, and for Shadow2 halfway back to it: a background of 207
    // gives about 155 for Shadow1 and 181 for Shadow2.
    const QK_ColorVector deepShadow = (QK_ColorVector(Black) + background * 3) / 4;
    Shadow1 = deepShadow;
    Shadow2 = (deepShadow + background) / 2;
}

// The entries point at the live variables, so writing through one changes the interface colour at
// once. The list is a constant that stays valid for the whole run.
std::span<const QK_ColorOps::NamedColor> QK_ColorOps::CustomizableColors() {
    return kCustomizableColors;
}
