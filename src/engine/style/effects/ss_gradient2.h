#pragma once

#include "engine/style/effects/described_effect.h"
#include "engine/style/effects/gradient_entry.h"

/// A gradient through any number of colours, which runs between the shape's two effect handles.
class SS_Gradient2 : public DescribedEffect {
public:
    enum Type : int { kLinear = 0, kRadial = 1, kReflected = 2, kAngle = 3 };

    /// From white to black.
    SS_Gradient2();

    int StyleID() const override { return kStyleGradient2; }
    EffectDescription Description() const override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
    int Duration() const override { return LongestChannel(); }
    bool IsPositionDependent() const override { return true; }
    bool CanDisplayOnCanvas() const override { return true; }
    bool IsSeeThrough() const override { return fThroughAlpha; }

    int GradientType() const { return fGradientType; }
    int CountEntries() const { return int(fEntries.size()); }
    /// Null when out of range.
    GradientEntry* GetEntry(int index) const;
    /// Appends a stop that is keyed at `frame`; sort afterwards.
    GradientEntry* AddEntry(float location, rgb_color color, int frame = 0);
    /// By their current locations. Stops at one place keep their order, and make a hard edge.
    void SortEntries();
    void PurgeEntries() { fEntries.clear(); }
    /// The colour at a location, from the sorted stops. Without any, `color` is left alone.
    void ValueToColor(float location, QK_ColorVector& color) const;

    int fGradientType = kLinear;
    bool fThroughAlpha = false;  ///< Translucent stops make the shape itself translucent in renders.
    GradientStops fEntries;

protected:
    void FrameChanged() override { SortEntries(); }
};

/// The gradient as a computed texture, for QK_Raster: `u` is the location, and `effect` an SS_Gradient2.
rgb_color SS_Gradient2TextureCallback(float u, float v, void* effect);
