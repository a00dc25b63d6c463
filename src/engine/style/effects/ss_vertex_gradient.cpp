/*
 * Paints a shape by sampling the blended colour of its points on a grid, drawing the grid as
 * Gouraud triangles into the scratch image and compositing that into the layer.
 */
#include "engine/style/effects/ss_vertex_gradient.h"

#include <algorithm>

#include "engine/mesh/m_shape.h"
#include "engine/style/effects/grid_fill.h"
#include "gfx/raster/qk_raster.h"

void SS_VertexGradient::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox bbox, const QK_image* scratch,
                                 VexoDoc* doc, MeshLayer*, float, M_Shape* shape, bool render) {
    constexpr float kFewestRenderCells = 50;

    const auto window = ShapeWindow::At(g, scratch, rect);
    // Each grid point takes its colour from `shape`, so a preview, which has none, draws nothing.
    if (!window || !doc || !shape)
        return;

    GridFill grid(*g, *window, bbox, render);
    // A render has at least 50 cells each way, so 12 by 80 becomes 50 by 80; fCoarse counts on the
    // canvas only.
    if (render)
        grid.fCells.Set(std::max(grid.fCells.x, kFewestRenderCells), std::max(grid.fCells.y, kFewestRenderCells));
    else if (fCoarse)
        grid.fCells /= 2;

    QK_Raster raster;
    raster.SetDest(&window->fScratch);
    grid.PrepareScratch(true);
    grid.Draw(
        kPolyGouraudAlpha, [shape](QK_Vector2 point) { return ColoredVertex(shape->ColorAtPoint(point)); }, nullptr,
        [&](QK_poly& triangle) { raster.DrawPoly_f(&triangle); });
    window->Composite(render, true);
}
