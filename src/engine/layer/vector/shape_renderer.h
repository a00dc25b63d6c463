#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_render_style.h"
#include "engine/layer/vector/shape_tracer.h"

class MeshRendering;
class ShapeBuffer;

/// Renders one shape of a vector layer into a final frame: first its fill, then its stroke.
class ShapeRenderer {
public:
    ShapeRenderer(MeshLayer& layer, MeshRendering& rendering, const RenderContext& context, int shapeID);
    ~ShapeRenderer();

    void Render();

private:
    /// What is done to a part between drawing it and laying it on the target.
    struct Finish {
        bool IsPlain() const { return fEffects.empty() && !fPointColors && !fTexture && !fOwnColors && !fErases; }

        rgb_color fColor;
        std::vector<M_ShapeStyle*> fEffects;
        bool fPointColors = false;
        const QK_image* fTexture = nullptr;
        bool fOwnColors = false;  ///< The part was not drawn in white.
        bool fErases = false;
    };

    bool CanDrawDirectly() const;
    /// Whether the part is one exact fill at most, which can go straight on the target without its buffer's plane.
    bool CanLayFillDirectly(const XGraphics& g, ShapePart part, const Finish& finish) const;
    /// Where the context's pixels lie on the target.
    QK_Point TargetShift(const XGraphics& g) const;
    void ApplyRenderStyle(XGraphics& g);
    Finish FinishOf(ShapePart part);
    void RenderPart(XGraphics& g, ShapePart part, bool direct);
    void Trace(XGraphics& g, ShapePart part);
    void TraceFill(XGraphics& g);
    void TraceStroke(XGraphics& g);
    QK_Rect EffectArea(const Finish& finish, const QK_Rect& drawn);
    void ApplyFinish(const Finish& finish, const QK_image& view, const QK_Rect& area);
    void Composite(const Finish& finish, ShapeBuffer& buffer, const std::optional<QK_Rect>& laid);

    MeshLayer& fLayer;
    MeshRendering& fRendering;
    const RenderContext fContext;
    const VexoRenderStyle fStyle;
    const int fShapeID;
    const unsigned fSeed;  ///< Differs with the frame, the layer and the shape.
    ShapeTracer fTracer;
    std::unique_ptr<M_ShapeStyle> fFillStrokes;  ///< The render style's, in place of the shape's fill effects.
    std::optional<QK_Rect> fFillPixels;          ///< What the fill covered in the part's buffer, once it is drawn.
};
