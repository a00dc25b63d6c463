#pragma once

#include "base/math/qk_bbox.h"
#include "engine/draw/triangle_grid.h"
#include "engine/style/effects/effect_support.h"

/// Paints a window's scratch pixels from a grid over the shape's box, so that the paint can bend with the shape.
class GridFill {
public:
    /// The colour or texture coordinates of a point in drawing space, before any bending.
    using Painter = std::function<QK_polyVertex(QK_Vector2 point)>;
    using Warp = std::function<QK_Vector2(QK_Vector2 point)>;

    /// The grid is this much larger than the box, so that it still covers the shape when the two bend differently.
    static constexpr float kOverhang = 1.15f;

    /// Cells are a few pixels across, and larger on the canvas.
    GridFill(XGraphics& g, const ShapeWindow& window, const QK_BBox& bbox, bool render, float overhang = kOverhang);

    /// Starts from the shape's own pixels or, with `clear`, from nothing.
    void PrepareScratch(bool clear) const;
    /// `fill` gets triangles that are placed in the window's scratch image. `warp` may be null.
    void Draw(PolyType type, const Painter& paint, const Warp& warp, const TriangleGrid::TriangleSink& fill) const;
    /// The same, bent by the bones and the curve that bend the layer, which may be null.
    void DrawBent(PolyType type, const Painter& paint, MeshLayer* layer, VexoDoc& doc,
                  const TriangleGrid::TriangleSink& fill) const;

    QK_Vector2 fCells;  ///< Across and down; they need not be whole.
    QK_Vector2 fTopLeft;
    QK_Vector2 fSize;

private:
    XGraphics& fGraphics;
    const ShapeWindow& fWindow;
};
