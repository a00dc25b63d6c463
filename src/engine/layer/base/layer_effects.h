#pragma once

#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_render_style.h"

class Silhouette;

/// Applies a layer's effects to its image, in their fixed order. They work on the rectangle around the visible pixels,
/// which each grows as far as it reaches.
class LayerEffects {
public:
    LayerEffects(VexoLayer& layer, const RenderContext& context, LayerImage& image);

    /// The image is premultiplied before. Returns whether it still is, which is so unless the layer's opacity must be
    /// laid on its alphas: the blend then divides the colours as it lays them down, rather than in a pass of its own.
    [[nodiscard]] bool Apply();

    /// The effect that the job's render style lays on this layer.
    static VexoLayerRenderStyle StyleFor(const VexoLayer& layer, const VexoRenderOptions& options);

private:
    // Sizes are in pixels.
    struct Outline {
        float fWidth;
        rgb_color fColor;
    };
    struct Shadow {
        float fAngle;
        float fOffset;
        float fExpansion;
        float fBlur;
        rgb_color fColor;
    };

    float MeasureScale() const;
    float Pixels(float size) const { return size * fScale * fDocHeight; }
    void Grow(double pixels);
    void LayOver(const Silhouette& under);
    std::optional<Outline> WantedOutline() const;
    std::optional<Shadow> WantedShadow() const;
    rgb_color PaperColor() const;

    void ApplyToVisiblePixels();
    void AutoShade();
    void Blur(float radius);
    void Tint();
    void ShiftHues();
    void Shade();
    void AddOutline(const Outline& outline);
    void AddShadow(const Shadow& shadow);
    void AddPerspectiveShadow();
    void RenderOnGround(LayerImage& ground) const;
    [[nodiscard]] bool Finish();

    VexoLayer& fLayer;
    const RenderContext fContext;
    LayerImage& fImage;
    const float fDocHeight;
    float fScale = 1;  ///< How much larger the layer appears than at the document's own size.
    QK_Rect fArea;
    QK_image fView;  ///< Of fArea.
};
