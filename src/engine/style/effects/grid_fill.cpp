/*
 * Lays a grid of triangles over a shape's box, asks a painter for the colour or texture place of
 * its corners, and hands the triangles on in the window's pixels. PrepareScratch comes before
 * drawing, since Draw itself clears nothing. DrawBent is Draw with a warp made of the layer's
 * bones and its curve.
 */
#include "engine/style/effects/grid_fill.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/bone_warp.h"
#include "engine/layer/vector/mesh_layer.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

// A window 120 pixels wide gets 20 cells in a render and 7.5 on the canvas. From 3000 and 1600
// pixels on, the count stays at its cap and the cells grow instead.
float CountCells(int pixels, bool render) {
    constexpr float kRenderCellPixels = 6;
    constexpr float kMostRenderCells = 500;
    constexpr float kCanvasCellPixels = 16;
    constexpr float kMostCanvasCells = 100;
    return render ? std::min(float(pixels) / kRenderCellPixels, kMostRenderCells)
                  : std::min(float(pixels) / kCanvasCellPixels, kMostCanvasCells);
}

}  // namespace

// Keeps references to the graphics and the window, so both must outlive the grid.
GridFill::GridFill(XGraphics& g, const ShapeWindow& window, const QK_BBox& bbox, bool render, float overhang)
    : fCells(CountCells(window.fRect.Width(), render), CountCells(window.fRect.Height(), render)),
      fSize(bbox.Extent().XY() * overhang),
      fGraphics(g),
      fWindow(window) {
    // Drawing space has y pointing up, so the top left corner is half the width to the left and
    // half the height up.
    fTopLeft = bbox.Center2D() + QK_Vector2(-fSize.x, fSize.y) / 2;
}

void GridFill::PrepareScratch(bool clear) const {
    if (clear)
        QK_ImageOps::Clear(&fWindow.fScratch, QK_ColorOps::Clear);
    else
        QK_ImageOps::Blit(&fWindow.fShape, &fWindow.fScratch);
}

void GridFill::Draw(PolyType type, const Painter& paint, const Warp& warp,
                    const TriangleGrid::TriangleSink& fill) const {
    const auto corner = [&](QK_Vector2 place) -> std::optional<QK_polyVertex> {
        const QK_Vector2 point(fTopLeft.x + place.x * fSize.x, fTopLeft.y - place.y * fSize.y);
        QK_Point pixel;
        // The warp moves the corner alone. The painter below gets the unbent point, which makes
        // the colours travel with the shape.
        if (!fGraphics.WorldToScreen(warp ? warp(point) : point, pixel))
            return std::nullopt;
        // The window is in the target's pixels, which are finer than logical ones on a dense screen.
        const int64_t scaling = fGraphics.ViewPixelScaling();
        // The 64-bit product cannot overflow for a corner far off the screen, and the result is
        // saturated to fit an int again.
        pixel.Set(SaturateToInt(pixel.x * scaling - fWindow.fRect.left),
                  SaturateToInt(pixel.y * scaling - fWindow.fRect.top));
        QK_polyVertex vertex = paint(point);
        PlaceOnPixel(vertex, pixel, fWindow.fScratch);
        return vertex;
    };
    TriangleGrid{{1 / fCells.x, 1 / fCells.y}, type}.Draw(corner, fill);
}

void GridFill::DrawBent(PolyType type, const Painter& paint, MeshLayer* layer, VexoDoc& doc,
                        const TriangleGrid::TriangleSink& fill) const {
    const bool smoothlyBound = layer && layer->LayerParentBone() == kNoParentBone;
    const BoneWarp bones(smoothlyBound ? layer : nullptr, doc, doc.CurFrame());
    // At frame 0 the curve bends nothing, except while its own tool is in use.
    const bool alongCurve =
        layer && layer->IsBendingWithCurve() && (doc.CurFrame() != 0 || doc.fCurrentToolName == "QK_FollowCurve");
    const auto warp = [&](QK_Vector2 point) {
        // The bones come first, and the curve bends what they have moved.
        return alongCurve ? layer->BendPointWithCurve(bones(point)) : bones(point);
    };
    Draw(type, paint, warp, fill);
}
