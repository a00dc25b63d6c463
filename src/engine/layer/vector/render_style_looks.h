#pragma once

#include <memory>

#include "base/math/rgb_color.h"
#include "engine/layer/base/vexo_render_style.h"

class M_ShapeStyle;
class ShapeTracer;

// What a document's render style makes of a shape's fill and line.

/// Whether lines grow with a layer that has scale compensation. Most styles draw them with a tool of a fixed size.
bool KeepsScaleCompensation(const VexoRenderStyle& style);
/// Whether the style draws with brushes or effects, which need the shape in a buffer of its own.
bool NeedsBuffer(const VexoRenderStyle& style);

/// `crayonColor` is carried from shape to shape.
void ApplyLineStyle(const VexoRenderStyle& style, ShapeTracer& shape, rgb_color& crayonColor);

void ApplyFillStyle(const VexoRenderStyle& style, rgb_color& fill, rgb_color background);
/// The effect that shades in a fill of this colour (as it was before `ApplyFillStyle`); null for a style without one.
std::unique_ptr<M_ShapeStyle> MakeFillStrokes(const VexoRenderStyle& style, rgb_color fill, float scale, int seed);
