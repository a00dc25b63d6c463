#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/math/qk_bbox.h"

/// What a first pass over an SVG file's tags finds: whether it is one whole drawing, and its frame.
struct SvgStructure {
    std::string fault;             ///< Why the file cannot be read; empty when it can.
    std::optional<QK_BBox> frame;  ///< See SvgDrawingFrame.
    float unitsPerPixel = 1;       ///< See SvgUnitsPerPixel.
};

/// The file must hold one root "svg" element, and every element that it opens must be closed, in order: a file cut
/// short, or with its tags out of step, is refused rather than drawn in part.
SvgStructure CheckSvgStructure(std::string_view text);
