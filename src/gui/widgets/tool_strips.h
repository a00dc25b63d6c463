#pragma once

#include <span>

#include "base/math/rgb_color.h"
#include "gui/window/dual_image.h"

/// The four strips of a tool bar, each with its high-resolution twin.
struct ToolStrips {
    /// Draws the icons row by row into cells of one size, in the theme's colours. A null icon leaves its cell empty.
    /// `downIcons`, if there are any, take their place in the down strip, on a plate of `plate` if that is given.
    void Build(std::span<const QK_image* const> icons, int columns, QK_Point cellSize,
               std::span<const QK_image* const> downIcons = {}, const rgb_color* plate = nullptr);

    DualImage fNormal;
    DualImage fDown;
    DualImage fDisabled;
    DualImage fRollover;
};
