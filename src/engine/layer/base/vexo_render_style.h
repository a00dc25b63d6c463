#pragma once

class VexoLayer;

enum VexoFillRenderStyle : int {
    RS_FILL_NORMAL = 0,
    RS_FILL_NONE = 1,
    RS_FILL_BACKGROUND = 2,
    RS_FILL_BACKGROUND_SHOWTHROUGH = 3,
    RS_FILL_CRAYON = 4,
    RS_FILL_HATCHED = 5,
    RS_FILL_PEN = 6,
    RS_FILL_CHALK = 7,
};

enum VexoLineRenderStyle : int {
    RS_LINE_NORMAL = 0,
    RS_LINE_NONE = 1,
    RS_LINE_BLACK = 2,
    RS_LINE_SKETCHY = 3,
    RS_LINE_CRAYON = 4,
    RS_LINE_PEN = 5,
    RS_LINE_CHALK = 6,
};

enum VexoLayerRenderStyle : int { RS_LAYER_NORMAL = 0, RS_LAYER_HEAVY_OUTLINE = 1, RS_LAYER_CUTOUT = 2 };

/// A look that overrides how all layers of a document are rendered.
struct VexoRenderStyle {
    /// Whether the layer style is laid on this layer: once around a whole bone rig, and around each layer outside one.
    static bool ProcessThisLayer(const VexoLayer* layer);

    /// Keeps randomised looks steady from frame to frame. It comes first because scripts refer into the other fields.
    bool fMinimizeRandomness = true;
    VexoFillRenderStyle fFillStyle = RS_FILL_NORMAL;
    VexoLineRenderStyle fLineStyle = RS_LINE_NORMAL;
    VexoLayerRenderStyle fLayerStyle = RS_LAYER_NORMAL;
};
