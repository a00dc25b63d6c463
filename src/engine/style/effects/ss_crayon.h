#pragma once

#include "base/math/qk_random_number_generator.h"
#include "engine/anim/anim_val.h"
#include "engine/style/effects/described_effect.h"

/// Redraws a fill as a mass of short strokes. The render styles make hatching, pen and chalk of it too.
class SS_Crayon : public DescribedEffect {
public:
    /// The brush of the strokes. Without it in the brush list the effect does nothing.
    static constexpr const char* kBrushName = "Brush502.png";

    /// With a seed of its own.
    SS_Crayon();

    int StyleID() const override { return kStyleCrayon; }
    EffectDescription Description() const override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
    float Padding() const override { return 2 * fLineWidth.value; }

    AnimVal fLineWidth{10.0f / 486};
    AnimVal fDensity{0.9f};
    bool fClearBackground = false;  ///< Strokes of the document's background colour fill the gaps.
    /// Every drawing starts from fSeed. Otherwise no two frames are alike, and the edit view's drawings change every
    /// time.
    bool fReduceRandomness = false;
    int fSeed;

    // For the render styles; never stored.
    bool fSkipEraseStrokes = false;  ///< The background is laid solid, not in strokes.
    bool fBrushStrokes = true;       ///< False for plain lines.
    int fStrokeAlpha = 255;          ///< Below 255, overlapping strokes build up.
    bool fPenJitter = false;         ///< Strokes are long, nearly level and barely bent.

private:
    QK_RandomNumberGenerator fRandom;
};
