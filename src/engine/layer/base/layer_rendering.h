#pragma once

#include "engine/layer/base/layer_image.h"

class VexoDoc;
class VexoLayer;
class XGraphics;
struct VexoRenderOptions;

/// What a container has in hand when it renders a layer.
struct RenderContext {
    VexoDoc* fDoc;
    XGraphics* fGraphics;  ///< Holds the transform of the layer's parent.
    const QK_image* fTarget;
    const QK_image* fScratch;
    VexoRenderOptions* fOptions;
};

/// One layer's way into a target. `RenderLayer` takes the steps in order; a container that has work of its own
/// between them, such as masking, takes them itself.
class LayerRendering {
public:
    /// Calls `PreRender`.
    LayerRendering(VexoLayer& layer, const RenderContext& context);

    /// Gives an image of this size to a layer that asked for none. It has none still when memory is short.
    void ForceImage(int width, int height);
    /// Says that the image, when forced, will be laid over the target normally (`VexoRenderOptions::fLaidOver`).
    void LayNormallyOverTarget() { fLaidNormally = true; }

    /// Whether the layer asked for an image of its own.
    bool HasEffects() const { return fHasEffects; }
    /// Not valid when the layer renders straight into the target.
    LayerImage& Image() { return fImage; }
    /// Where the image's top left corner lies in the target, in both x and y.
    int Offset() const;

    void RenderPasses();
    void RenderPass(int pass);
    /// Applies the effects. An image whose opacity the effects did not lay on keeps its colours premultiplied: Blend
    /// divides them as it lays them down, and Straighten before.
    void ApplyEffects();
    /// Divides the colours of an image that ApplyEffects left premultiplied.
    void Straighten();
    /// Applies the effects, and leaves the image in straight colour.
    void Finish() {
        ApplyEffects();
        Straighten();
    }
    /// Lays the image on the target by the layer's blending mode; a normal one leaves the image empty. A normal mode
    /// also meets `scale`, whose plane lies over the image, before: the image's alphas are scaled by it, or added to it
    /// when it gathers. Other modes leave it alone.
    void Blend(bool accumulateAlpha = true, const AlphaPlane* scale = nullptr);

private:
    VexoLayer& fLayer;
    RenderContext fContext;
    LayerImage fImage;
    bool fHasEffects;
    bool fPremultiplied = false;
    bool fLaidNormally = false;
};

/// Whether a BM_ mode lays an image on its target by plain alpha compositing, as unknown modes do too.
bool BlendsNormally(int blendingMode);

void RenderLayer(VexoLayer& layer, const RenderContext& context);

/// Every `RenderMe` pass of the layer, into the context's target and with no effects.
void RenderAllPasses(VexoLayer& layer, const RenderContext& context);

/// Blends the touched part of an image into a target by a BM_ mode, its top left corner at (offset, offset).
void BlendLayerImage(const LayerImage& image, const QK_image* target, int offset, int blendingMode,
                     bool accumulateAlpha = true);

/// Sets `second` up to draw as `original` does, on the same image, and begins drawing.
void BeginSecondContext(XGraphics& second, XGraphics& original, const VexoRenderOptions& options);
