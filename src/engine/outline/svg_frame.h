#pragma once

#include <optional>

#include "base/math/qk_bbox.h"

struct SvgTag;

/// The part of the drawing's own coordinates that a viewer shows, from the root element's width, height, view box
/// and aspect ratio, in the units of the imported art (the y axis up); none when the root gives neither a size nor
/// a view box. Strokes, and what lies outside, do not move it.
std::optional<QK_BBox> SvgDrawingFrame(const SvgTag& root);

/// How many of the drawing's own units make a pixel of its size; 1 when the root gives no size.
float SvgUnitsPerPixel(const SvgTag& root);
