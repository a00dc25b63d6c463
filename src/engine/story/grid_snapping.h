#pragma once

#include "engine/story/layer_view.h"

class VexoDoc;

/// The spacing of the edit view's grid, in document units.
float GridSpacing(const VexoDoc& doc);

/// The nearest point of a grid of a QK_gridStyle. An unknown style, or a spacing that is none, leaves the point alone.
QK_Vector2 NearestGridPoint(QK_Vector2 point, int style, float spacing);

/// Snaps a point in a layer's space to the grid that the user sees, in the style of the settings.
QK_Vector2 SnapToGrid(QK_Vector2 point, const LayerView& view, float spacing);
