#include "engine/layer/mesh3d/masked_model_canvas.h"

#include "engine/draw/x_graphics.h"
#include "engine/layer/base/view_picture.h"
#include "gfx/raster/qk_raster3d.h"

MaskedModelCanvas::MaskedModelCanvas(XGraphics& graphics) : ModelCanvas(*graphics.Raster3D()), fGraphics(graphics) {
    const QK_image target = BeginViewPicture(fDrawn, graphics);
    if (!fDrawn.IsValid())
        return;
    // Of the target's size, so that the depths stay those that the models drawn before it have written.
    fRaster.SetDest(&target);
}

void MaskedModelCanvas::Finish() {
    // Back to the target, which also marks it as drawn on.
    fGraphics.Raster3D();
    if (!fDrawn.IsValid())
        return;
    LayViewPicture(fGraphics, fDrawn.Image(), {0, 0, fDrawn.Width() - 1, fDrawn.Height() - 2}, 255);
}
