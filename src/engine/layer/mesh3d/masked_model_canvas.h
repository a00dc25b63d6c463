#pragma once

#include "engine/layer/mesh3d/model_canvas.h"
#include "gfx/image/qk_base_image.h"

class XGraphics;

/// Draws a model in the software view while a mask is open. The rasterizer writes its target straight, past the
/// mask, so the model is drawn apart, into a picture of the target's size that shares the target's depths, and that
/// picture is then laid on the target by the graphics' draw mode, as a picture layer is: only where the mask allows,
/// into the mask, or not shown at all.
class MaskedModelCanvas : public ModelCanvas {
public:
    explicit MaskedModelCanvas(XGraphics& graphics);

    void Finish() override;

private:
    XGraphics& fGraphics;
    /// One row taller than the target, and that row left empty: the rows of a textured polygon take their texels
    /// at their centres, which puts the last one beyond the target's last row.
    QK_BaseImage fDrawn;
};
