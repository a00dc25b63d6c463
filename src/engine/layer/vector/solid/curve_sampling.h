#pragma once

#include <vector>

#include "base/math/qk_vector3.h"

class M_Curve;

/// A place on a curve from which a solid gets vertices.
struct CurveSample {
    float fFraction;  ///< Of the curve's length.
    QK_Vector2 fPosition;
    QK_Vector3 fNormal;  ///< To the left of the curve's own direction.
};

/// Cuts segments into pieces of about one length; a straight one stays whole.
struct CurveSampling {
    /// Appends the start of each piece, and with `withEnd` the end of the last.
    void Sample(M_Curve& curve, int segment, bool reversed, bool withEnd, std::vector<CurveSample>& samples) const;

    float fPieceLength;
    int fFewestPieces;
    int fMostPieces;
};

/// For the edit view.
inline constexpr CurveSampling kCoarseSampling = {0.1f, 1, 10};

/// For rendering.
constexpr CurveSampling FineSampling(float pieceLength) {
    return {pieceLength, 4, 128};
}
