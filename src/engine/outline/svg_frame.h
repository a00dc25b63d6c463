#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "base/math/qk_bbox.h"
#include "base/math/qk_vector2.h"
#include "engine/outline/svg_transform.h"

struct SvgTag;

/// The rectangle in which an "svg" element shows what it holds, as its children's units measure it.
struct SvgViewport {
    /// That of the root element: its view box, or else its width and height; nothing when it gives neither.
    static SvgViewport OfRoot(const SvgTag& root);
    /// That of an "svg" element inside this one, and the map from its children's units to this viewport's: moved to
    /// its x and y, and its view box fitted into its width and height as its aspect ratio says. A width or height
    /// that is absent, or a percentage, is this viewport's extent, or a share of it.
    /// A width, height or view box of no size shows nothing of what it holds.
    std::pair<SvgTransform, SvgViewport> Inner(const SvgTag& element) const;

    /// Which of the viewport's extents a percentage is a share of: its width, its height, or, for a radius, its
    /// diagonal over the root of 2.
    enum class Extent { kAcross, kDown, kDiagonal };
    /// A coordinate or length of an element drawn in this viewport; a percentage is of its extent, or, where the
    /// viewport has no size, the number as it is written. None when the text starts with no number.
    std::optional<float> Length(std::string_view text, Extent extent) const;

    QK_Vector2 size;
    bool shows = true;
};

/// The part of the drawing's own coordinates that a viewer shows, from the root element's width, height, view box
/// and aspect ratio, in the units of the imported art (the y axis up); none when the root gives neither a size nor
/// a view box. Strokes, and what lies outside, do not move it.
std::optional<QK_BBox> SvgDrawingFrame(const SvgTag& root);

/// How many of the drawing's own units make a pixel of its size; 1 when the root gives no size.
float SvgUnitsPerPixel(const SvgTag& root);
