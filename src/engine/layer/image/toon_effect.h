#pragma once

#include "gfx/image/qk_base_image.h"

/// Levels are from 0 to 255.
struct ToonSettings {
    int fMinEdgeThreshold = 216;  ///< Edges fade from black here to nothing at the maximum. Two zeros give no lines.
    int fMaxEdgeThreshold = 220;
    int fGrayThreshold = 96;  ///< Darker areas are shaded, and below the black threshold inked in.
    int fBlackThreshold = 32;
    int fSaturation = 60;  ///< Added to the picture's, like the lightness.
    int fLightness = 0;
    int fQuantize = 6;  ///< One less than the number of colours; 0 keeps them all.

    bool operator==(const ToonSettings&) const = default;
};

/// Turns a photograph into flat colours with inked lines.
class ToonEffect {
public:
    /// During a preview the slow steps run once, on the first picture given; each later call starts from their result.
    void SetPreview(bool on);
    bool IsPreview() const { return fPreview; }
    bool HasPreviewPicture() const { return fPreviewMedian.IsValid(); }

    /// Replaces the pixels of a 32-bit image.
    void Apply(const QK_image* image, const ToonSettings& settings);

private:
    bool fPreview = false;
    QK_BaseImage fPreviewMedian;
    QK_BaseImage fPreviewEdges;
};
