#pragma once

class MeshLayer;

/// A vector layer's noise settings, which a render style may override. Sizes are in document heights.
struct HandDrawnLook {
    explicit HandDrawnLook(const MeshLayer& layer);

    /// The seed of the noise at a layer frame.
    int SeedAt(int frame) const;
    /// How often each line is drawn in a final render.
    int CountStrokes() const;

    bool fNoisyFills;
    bool fNoisyLines;
    bool fAnimated;
    bool fSketchy;
    float fAmplitude;
    float fScale;
    int fInterval;
    int fExtraLines;
};
