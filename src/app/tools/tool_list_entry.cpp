/*
 * Works out the colour of a colour entry from its text, afresh on each call, and keeps it in the
 * entry so that a pointer can be returned.
 */
#include "app/tools/tool_list_entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "gfx/image/qk_color_ops.h"

namespace {

/// Colour entries draw their tools a little lighter than the file says.
constexpr float kBrightening = 1.1f;

// Rounded and capped: 100 gives 110, and 240 would give 264 but stays at 255.
uint8_t Brightened(uint8_t component) {
    return uint8_t(std::clamp(std::lround(float(component) / 255.0f * kBrightening * 255.0f), 0L, 255L));
}

}  // namespace

rgb_color* ToolListEntry::Color() {
    if (fKind != kColor)
        return nullptr;
    fColor = QK_ColorOps::WidgetFill;
    if (fText.IsEmpty())
        return &*fColor;
    std::string_view text = fText.View();
    int components[4];
    int read = 0;
    for (; read < 4; ++read) {
        // from_chars does not skip blanks. The min covers text with nothing but blanks left, where
        // the search finds no position.
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), components[read]);
        if (error != std::errc())
            break;
        text.remove_prefix(std::size_t(end - text.data()));
    }
    // All four numbers or none: "255 0 0" keeps the widget fill colour, which is then brightened
    // too.
    if (read == 4) {
        auto clamped = [&](int index) { return uint8_t(std::clamp(components[index], 0, 255)); };
        fColor = rgb_color{clamped(0), clamped(1), clamped(2), clamped(3)};
    }
    fColor->r = Brightened(fColor->r);
    fColor->g = Brightened(fColor->g);
    fColor->b = Brightened(fColor->b);
    return &*fColor;
}
