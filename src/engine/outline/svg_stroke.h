#pragma once

#include "engine/outline/svg_transform.h"

class M_Mesh;

/// Gives the points of the curves from `firstCurve` on the widths that a stroke drawn in the file's units gets
/// under `transform`, which stretches some directions more than others; the shape's own width is the file's width
/// times `transform.Expansion()`. A corner between edges of different widths gets a point close to it on each
/// edge, so that each edge keeps its width up to the corner.
void WidenStrokesAcross(M_Mesh& mesh, int firstCurve, const SvgTransform& transform, int frame);
