#include "engine/layer/mesh3d/masked_model_canvas.h"

#include "engine/draw/x_graphics.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_poly.h"
#include "gfx/raster/qk_raster3d.h"

MaskedModelCanvas::MaskedModelCanvas(XGraphics& graphics)
    : ModelCanvas(*graphics.Raster3D()), fGraphics(graphics), fDrawn(graphics.Width(), graphics.Height() + 1) {
    QK_image target;
    if (!fDrawn.IsValid() ||
        QK_ImageOps::FillImage(fDrawn.Image(), {0, 0, graphics.Width() - 1, graphics.Height() - 1}, &target) != 0) {
        fDrawn.Free();
        return;
    }
    QK_ImageOps::ClearUncached(fDrawn.Image());
    // Of the target's size, so that the depths stay those that the models drawn before it have written.
    fRaster.SetDest(&target);
}

void MaskedModelCanvas::Finish() {
    // Back to the target, which also marks it as drawn on.
    fGraphics.Raster3D();
    if (!fDrawn.IsValid())
        return;
    // The target whole, in view space: half heights from its centre, y up. A row takes the texels at its centre,
    // a column those of its pixel, so texel (x, y) lands on pixel (x, y).
    const float width = float(fDrawn.Width());
    const float height = float(fDrawn.Height() - 1);
    QK_poly cover;
    cover.type = kPolyTextureFiltered;
    cover.count = 4;
    constexpr int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int corner = 0; corner < 4; ++corner) {
        const auto [right, bottom] = kCorners[corner];
        QK_polyVertex& vertex = cover.vertices[corner];
        vertex.x = (float(right) * width - width / 2) / (height / 2);
        vertex.y = 1 - 2 * float(bottom);
        vertex.u = float(right);
        vertex.v = float(bottom) * height / (height + 1);
        vertex.w = 1;
    }
    const rgb_color color = fGraphics.Color();
    fGraphics.SetColor(color.r, color.g, color.b, 255);
    fGraphics.SetMipMap(nullptr);
    fGraphics.DisableTextureTint();
    fGraphics.SetColorBrush(false);
    fGraphics.SetTexture(fDrawn.Image());
    fGraphics.DrawPoly(&cover, true);
    fGraphics.SetTexture(nullptr);
    fGraphics.SetColor(color);
}
