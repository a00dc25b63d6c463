#pragma once

class QK_Message;
struct QK_image;

/// Corrections of a photograph, which documents and scripts ask for in an image layer's metadata.
struct PictureAdjustments {
    PictureAdjustments() = default;
    explicit PictureAdjustments(const QK_Message& metadata);

    bool operator==(const PictureAdjustments&) const = default;
    bool ChangesColors() const { return fEqualize || fShadowCorrection > 1 || fBlackAndWhite || fSepia; }
    void ApplyToColors(const QK_image* image) const;

    int fQuarterTurns = 0;  ///< Clockwise.
    bool fEqualize = false;
    float fShadowCorrection = 0;  ///< Acts above 1.
    bool fBlackAndWhite = false;
    bool fSepia = false;
};
