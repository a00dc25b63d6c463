#pragma once

#include <vector>

#include "engine/layer/base/draw_mode.h"
#include "engine/layer/vector/shape_tracer.h"

class VexoDoc;
struct QK_image;
struct VexoRenderOptions;

/// What a layer has in hand when it draws in the edit view. The status and the options may be null.
struct DrawContext {
    bool IsBusy() const { return fStatus && fStatus->fState != VexoDrawStatus::kIdle; }

    VexoDoc* fDoc;
    XGraphics* fGraphics;
    const QK_image* fScratch;
    VexoLayerDrawMode fMode;
    const VexoDrawStatus* fStatus;
    const VexoRenderOptions* fOptions;
    /// Whether the layer's own opacity is left to a picture of its shapes that is laid down faint as a whole.
    bool fOwnOpacityTaken = false;
    /// Whether the shapes only write the mask, shown by a picture of them: lines kept out of it clear it unseen.
    bool fMaskOnly = false;
};

/// Draws one shape of a vector layer in the edit view, straight onto the view's target.
class ShapePainter {
public:
    /// `drawMode` is the layer's part in the mask. With `highlight` the shape is drawn as a translucent overlay.
    ShapePainter(MeshLayer& layer, const DrawContext& context, int shapeID, unsigned drawMode, bool highlight);

    void Paint();

private:
    /// What is laid over one part of the shape after it was drawn.
    struct Overlay {
        bool Exists() const { return fPointColors || !fEffects.empty(); }
        /// Whether the part's own colour must not show through.
        bool ReplacesColor() const;

        std::vector<M_ShapeStyle*> fEffects;
        bool fPointColors = false;
    };

    bool ShowsEffects() const;
    bool ShowsPointColors() const;
    Overlay OverlayOf(ShapePart part) const;
    void AdjustLook();
    /// The draw mode of a part of `alpha` as the view's one-bit mask takes it.
    unsigned MaskMode(unsigned drawMode, uint8_t alpha) const;
    void SetPaint(rgb_color color, const Overlay& overlay, unsigned drawMode, bool canHighlight);
    void BeginGathering();
    QK_Rect ClearAlphaAround(int margin);
    void ApplyOverlay(const Overlay& overlay, const QK_Rect& area, bool fast);
    void PaintFill(const Overlay& overlay);
    void LoadBrush();
    unsigned StrokeDrawMode() const;
    void PaintStroke(const Overlay& overlay);

    MeshLayer& fLayer;
    const VexoLayer& fOwner;  ///< The layer that the user sees: the host of generated art.
    const DrawContext& fContext;
    XGraphics& fGraphics;
    const int fQuality;
    const unsigned fDrawMode;
    const bool fHighlight;
    ShapeTracer fTracer;
    /// The alphas of the shape's own colours, before the view fades them: what the mask takes them at.
    uint8_t fFillAlpha = 255;
    uint8_t fLineAlpha = 255;
};

/// Tells the edit view that OpenGL cannot show what is being drawn. A fast render, which may run on any thread, does
/// not.
void RequireSoftwareDrawing(const VexoRenderOptions* options);
