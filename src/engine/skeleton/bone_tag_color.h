#pragma once

#include <iterator>
#include <optional>

#include "base/math/rgb_color.h"

/// The colour that the user has tagged a bone with; nothing for a plain bone.
constexpr std::optional<rgb_color> BoneTagColor(int tag) {
    constexpr rgb_color kColors[] = {{220, 64, 64, 255}, {240, 160, 0, 255}, {240, 240, 0, 255},
                                     {64, 220, 64, 255}, {64, 64, 220, 255}, {192, 96, 240, 255}};
    return tag >= 1 && tag <= std::ssize(kColors) ? std::optional(kColors[tag - 1]) : std::nullopt;
}
